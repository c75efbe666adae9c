// Identity block of the interface firmware.
#include "DALIFirmwareImage.h"

#include <cstring>

bool bPutFirmwareIdent(u8* image, u32 size, u32 version) {
  // The block's last byte is at 0x106, so an image under 263 bytes is refused before anything is
  // written.
  if (!image || size < kFirmwareIdentAddress + kFirmwareIdentSize) return false;
  u8* p = image + kFirmwareIdentAddress;
  memcpy(p, kFirmwareIdentMagic, sizeof kFirmwareIdentMagic);
  // Most significant byte first: 0x01030A becomes 1, 3, 10; bits 24 to 31 are dropped.
  p[4] = static_cast<u8>(version >> 16);
  p[5] = static_cast<u8>(version >> 8);
  p[6] = static_cast<u8>(version);
  return true;
}

bool bGetFirmwareIdent(const u8* image, u32 size, u32& version) {
  if (!image || size < kFirmwareIdentAddress + kFirmwareIdentSize) return false;
  const u8* p = image + kFirmwareIdentAddress;
  // On a mismatch 'version' keeps the caller's value.
  if (memcmp(p, kFirmwareIdentMagic, sizeof kFirmwareIdentMagic) != 0) return false;
  version = static_cast<u32>(p[4]) << 16 | static_cast<u32>(p[5]) << 8 | p[6];
  return true;
}
