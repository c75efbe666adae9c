// DALI commands as data: one entry per opcode (or run of opcodes such as the
// sixteen scenes) with its name, its device type, and whether it must be
// received twice, takes its value from DTR and expects a backward frame.
// The encoder, the bus object and the interface simulator all look up here.
#pragma once
#include <cstddef>

#include "LTypes.h"

struct tagDALICMD {
  u16 u16First;      // 0-255 opcode; 256-275 special command
  u16 u16Last;       // last code of the run (u16First for a single command)
  u8 u8DeviceType;   // 0 every gear; 1 emergency, 8 colour: only after ENABLE DEVICE TYPE
  bool bTwice;       // configuration command: acts only when received twice
  bool bPreloadDTR;  // stores DTR into a setting; the encoder may send DTR first
  bool bAnswer;      // a backward frame is expected
  const char* pszName;
};

// The whole table, in code order per device type.
const tagDALICMD* ptDALICommandTable(size_t* count);
// The entry of a code for a device type (0 for the commands every gear
// knows, and for every code below 224). Null for unknown codes.
const tagDALICMD* ptDALIFindCommand(u32 code, u8 deviceType);

// Ostra frames (24-bit): the rules depend on the instance of the command.
bool bDALIOstraNeedSendTwice(u32 code, u32 instance);
bool bDALIOstraHasAnswer(u32 code, u32 instance);

// Address bytes of the special commands 256-275 (0xA1 + 2 * (code - 256)).
extern const int iSpecialCmdCodes[20];
enum {
  DALI_TERMINATE = 256,
  DALI_DTR = 257,
  DALI_INITIALISE = 258,
  DALI_RANDOMISE = 259,
  DALI_COMPARE = 260,
  DALI_WITHDRAW = 261,
  DALI_SEARCHADDRH = 264,
  DALI_SEARCHADDRM = 265,
  DALI_SEARCHADDRL = 266,
  DALI_PROGRAM_SHORT_ADDRESS = 267,
  DALI_VERIFY_SHORT_ADDRESS = 268,
  DALI_QUERY_SHORT_ADDRESS = 269,
  DALI_PHYSICAL_SELECTION = 270,
  DALI_ENABLE_DEVICE_TYPE = 272,
  DALI_DTR1 = 273,
  DALI_DTR2 = 274,
  DALI_WRITE_MEMORY_LOCATION = 275,
};

// A 16-bit forward frame taken apart again.
struct tagDALIFRAME {
  enum { BROADCAST, GROUP, SHORT, SPECIAL } eAddress;
  u8 u8Address;  // group 0-15 or short address 0-63
  bool bDirectArcPower;
  u32 u32Code;  // opcode 0-255 or special 256-275 (0 for direct arc power)
  u8 u8Data;    // the data byte (the level of direct arc power)
};
// False for address bytes that are no command (reserved specials).
bool bDALIDecodeFrame(u16 frame, tagDALIFRAME* out);
