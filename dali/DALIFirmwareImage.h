// The firmware image of the DALI interface: the version this panel carries,
// where an image states its own version, and the memory layout of the
// simulated interface that the generated image is built for.
//
// The firmware states its version in an identity block at a fixed flash
// address: the four bytes "KVXF", then major, minor and patch. The panel does
// not read it (it asks the running interface), but the image generator writes
// it and the simulator's boot loader reads it back from the flashed bytes,
// so what runs after an update is what was flashed.
#pragma once
#include "LTypes.h"

// The firmware version the panel carries (1.3.10); older interfaces are updated.
const u32 kDaliFirmwareVersion = 0x01030A;

const u32 kFirmwareIdentAddress = 0x0100;
const u8 kFirmwareIdentMagic[4] = {'K', 'V', 'X', 'F'};
const u32 kFirmwareIdentSize = 7;

// Layout of the simulated interface: one flash area for the firmware (the
// boot loader itself lies outside it), one EEPROM area, the two checksum
// bytes at the end of the flash area.
const u32 kSimFlashFirst = 0x0000;
const u32 kSimFlashLast = 0x1FFF;
const u32 kSimEepromFirst = 0x0000;
const u32 kSimEepromLast = 0x01FF;
const u16 kSimPageSize = 128;
const u32 kSimSumAddress = 0x1FFE;
const u32 kSimXorAddress = 0x1FFF;
const u8 kSimSumSeed = 0x5A;
const u8 kSimXorSeed = 0xC3;

// Writes the identity block into an image of 'size' bytes; false when it
// does not fit.
bool bPutFirmwareIdent(u8* image, u32 size, u32 version);
// Reads the version from the identity block; false when the block is absent.
bool bGetFirmwareIdent(const u8* image, u32 size, u32& version);
