// Feeds arbitrary bytes to the Intel HEX import as a file. The first byte
// picks the addressing mode and whether the update's 0..0xFFFF window
// applies; the image must never grow past the window or the size cap, and
// nothing may be written outside it (the sanitizers watch that).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "C_MemoryBlock.h"

namespace {
int FileFd() {
  static int fd = memfd_create("hexfuzz", 0);
  return fd;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int mode = data[0] % 3;
  bool window = (data[0] & 0x80) == 0;
  data++;
  size--;

  // Straight to the line parser, as a NUL-terminated line.
  std::vector<u8> line(data, data + size);
  line.push_back(0);
  LineRecord rec;
  C_MemoryBlock lineImage(0x100);
  if (lineImage.ConvertLine_Intelhex(line.data(), &rec)) {
    lineImage.AddLineRec2Buffer(&rec, mode, 0, window ? 0xFF : -1);
  }
  lineImage.ConvertLine_Motorola(line.data(), &rec);

  int fd = FileFd();
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  C_MemoryBlock image(0x10000);
  image.bImportIntelHex(reinterpret_cast<const u8*>(path.c_str()), mode, 0, window ? 0xFFFF : -1);
  // The window is counted in the file's units: 64 KiB of bytes, words or dwords.
  if (window && image.i32GetSize() > 0x10000 << mode) abort();
  if (image.i32GetSize() > C_MemoryBlock::kMaxSize || image.i32GetSize() % 4 != 0) abort();
  u8 text[64];
  image.ErrorMessage(text, image.GetErrorNr(), sizeof text);
  return 0;
}

#ifdef VANTOR_FUZZ_SEEDS
// Seeds: a few sound files, byte window and no window, with the record kinds.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string seeds[] = {
      std::string(1, '\x00') + ":0400100001020304E2\n:020000040001F9\n:0100000055AA\n:00000001FF\n",
      std::string(1, '\x80') + ":020000021000EC\n:01001000559A\n",
      std::string(1, '\x01') + ":10000000000102030405060708090A0B0C0D0E0F78\n:10000800101112131415161718191A1B1C1D1E1F70\n",
      std::string(1, '\x00') + "S1130000285F245F2212226A000424290008237C2A\n",
  };
  int n = 0;
  for (const std::string& seed : seeds) {
    std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 1;
    fwrite(seed.data(), 1, seed.size(), f);
    fclose(f);
  }
  return 0;
}
#endif
