// Takes the "text" value out of arbitrary bytes as a JSON message (cut at the
// first NUL, as the text is a C string). The parse answers 0, -2 or -3, and
// the text found always stays terminated inside its buffer.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSeeds.h"
#include "JsonText.h"

#ifdef VANTOR_FUZZ_SEEDS
#include <cstdio>

// Seeds: an object, an array of objects, nested values and a long text.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      "{\"text\":\"hello\"}",
      "[{\"text\":\"one\"},{\"id\":2,\"text\":\"two\"}]",
      "[{\"k\":{\"text\":\"inner\"}},{\"text\":[1,2,{\"text\":\"x\"}]}]",
      "{\"text\":\"a text longer than the buffer that holds the value, cut\"}",
      "{\"a\":true,\"b\":null,\"text\":12.5}",
  };
  return bWriteFuzzSeeds(argv[1], seeds) ? 0 : 1;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::memset(g_buf, 'X', sizeof g_buf);
  g_buf[sizeof g_buf - 1] = 0;
  const int r = json_wrapper(text.c_str());
  if (r != 0 && r != -2 && r != -3) abort();
  if (strnlen(g_buf, sizeof g_buf) >= sizeof g_buf) abort();
  return 0;
}
#endif
