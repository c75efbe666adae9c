// Bytes from the DALI interface are outside input: the Yn parser, the monitor
// dispatch and the answer decoding must take any bytes in any chunking.
#include <cstddef>
#include <cstdint>

#include "LDALI.h"

namespace {
int Heard(u16 code, u32 frame) { return static_cast<int>(code ^ frame) & 1; }

void Decode(void*, const YnFRAME& f, i32) {
  u8 byte;
  u8DecodeDALIAnswer(f, f.u8Len ? f.au8Data[0] & 1 : 0, &byte);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static LDALI port;  // never opened: only its parser and dispatch run
  SetDALICmdHandler(0, &Heard);
  SetDALICmdHandler(1, &Heard);
  if (size == 0) return 0;
  // The first byte chooses how the reads cut the stream.
  const size_t chunk = (data[0] % 32) + 1;
  CYnParser parser;
  for (size_t i = 1; i < size; i += chunk) {
    const i32 n = static_cast<i32>(size - i < chunk ? size - i : chunk);
    port.i32YnFrameHandler(data + i, n);
    parser.i32Feed(data + i, n, &Decode, nullptr);
  }
  return 0;
}
