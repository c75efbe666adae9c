// Writes the firmware image of the simulated DALI interface as raw bytes; the
// build turns it into resource/DALI_KVX_embedded.hex with objcopy. The image
// carries the panel's current firmware version in its identity block, a
// blank page (which the update skips) and code-like filler elsewhere.
//
//   fwimage <out.bin>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DALIFirmwareImage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fwimage <out.bin>\n");
    return 2;
  }
  const u32 kImageSize = 0x0C00;
  const u32 kBlankFirst = 0x0180;
  std::vector<u8> image(kImageSize, 0xFF);
  u32 seed = 0x1030A;
  for (u32 a = 0; a < kImageSize; a++) {
    seed = seed * 1103515245u + 12345u;
    image[a] = static_cast<u8>(seed >> 16);
  }
  for (u32 a = kBlankFirst; a < kBlankFirst + kSimPageSize; a++) image[a] = 0xFF;
  if (!bPutFirmwareIdent(image.data(), kImageSize, kDaliFirmwareVersion)) return 1;
  const char name[] = "Vantor DALI interface firmware";
  memcpy(&image[kFirmwareIdentAddress + kFirmwareIdentSize], name, sizeof name);

  FILE* f = fopen(argv[1], "wb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  bool ok = fwrite(image.data(), 1, image.size(), f) == image.size();
  ok = fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
