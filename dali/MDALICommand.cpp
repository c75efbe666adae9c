/*
 * Answers questions about DALI codes from constant tables and splits 16-bit frames into target and
 * command. DALI_COMMANDS is expanded here into the rows that ptDALIFindCommand searches; 24-bit
 * Ostra codes have a rule list of their own. The decoder's code can be passed to the lookup,
 * together with the device type enabled before it.
 */
#include "MDALICommand.h"

namespace {
#define DALI_CMD_TABLE_ROW(name, first, last, type, twice, dtr, answer, text) \
  {first, last, type, twice, dtr, answer, text},
#define DALI_CMD_TABLE_GAP(first, last, type, twice, dtr, answer, text) \
  {first, last, type, twice, dtr, answer, text},
const tagDALICMD g_atCommands[] = {DALI_COMMANDS(DALI_CMD_TABLE_ROW, DALI_CMD_TABLE_GAP)};
#undef DALI_CMD_TABLE_ROW
#undef DALI_CMD_TABLE_GAP

// Ostra frames: which codes go twice and which are answered depends on the
// instance. instance: -1 any, 0 only instance 0, 1 any other, 2 only 2.
struct tagOSTRARULE {
  i8 i8Instance;
  u16 u16First, u16Last;
  bool bTwice, bAnswer;
};
const tagOSTRARULE g_atOstraRules[] = {
    {-1, 256, 256, true, false}, {-1, 258, 258, true, false}, {0, 64, 69, true, false},
    {1, 32, 33, true, false},    {-1, 0, 1, false, true},     {0, 32, 34, false, true},
    {0, 80, 92, false, true},    {1, 48, 52, false, true},    {2, 64, 65, false, true},
};

// The same code can differ by instance: 33 is answered on instance 0 but sent twice on any other.
bool bOstraRule(u32 code, u32 instance, bool twice) {
  for (const tagOSTRARULE& r : g_atOstraRules) {
    if (!(twice ? r.bTwice : r.bAnswer)) continue;
    if (code < r.u16First || code > r.u16Last) continue;
    if (r.i8Instance == 0 && instance != 0) continue;
    if (r.i8Instance == 1 && instance == 0) continue;
    if (r.i8Instance == 2 && instance != 2) continue;
    return true;
  }
  return false;
}
}  // namespace

bool bDALIOstraNeedSendTwice(u32 code, u32 instance) { return bOstraRule(code, instance, true); }
bool bDALIOstraHasAnswer(u32 code, u32 instance) { return bOstraRule(code, instance, false); }

const int iSpecialCmdCodes[20] = {0xA1, 0xA3, 0xA5, 0xA7, 0xA9, 0xAB, 0xAD, 0xAF, 0xB1, 0xB3,
                                  0xB5, 0xB7, 0xB9, 0xBB, 0xBD, 0xBF, 0xC1, 0xC3, 0xC5, 0xC7};

const tagDALICMD* ptDALICommandTable(size_t* count) {
  *count = sizeof g_atCommands / sizeof g_atCommands[0];
  return g_atCommands;
}

const tagDALICMD* ptDALIFindCommand(u32 code, u8 deviceType) {
  // Only codes 224-255 depend on the device type, and they have no fallback: type 6 finds nothing
  // there, while DTR (257) is found with any type.
  if (code < 224 || code > 255) deviceType = 0;
  for (const tagDALICMD& c : g_atCommands)
    if (c.u8DeviceType == deviceType && code >= c.u16First && code <= c.u16Last) return &c;
  return nullptr;
}

bool bDALIDecodeFrame(u16 frame, tagDALIFRAME* out) {
  const u8 a = static_cast<u8>(frame >> 8);
  out->u8Data = static_cast<u8>(frame);
  out->u8Address = 0;
  // The low bit of the address byte tells a level (0) from a command (1).
  out->bDirectArcPower = !(a & 1);
  out->u32Code = out->bDirectArcPower ? 0 : out->u8Data;
  if (a < 0x80) {
    out->eAddress = tagDALIFRAME::SHORT;
    out->u8Address = a >> 1;
  } else if (a < 0xA0) {
    out->eAddress = tagDALIFRAME::GROUP;
    // 0x85 is a command to group 2: shifted right it is 0x42, and the low four bits are 2.
    out->u8Address = (a >> 1) & 15;
  } else if (a >= 0xFE) {
    out->eAddress = tagDALIFRAME::BROADCAST;
  } else {
    // Specials have odd address bytes 0xA1-0xC7; the rest is reserved.
    if (!(a & 1) || a > 0xC7) return false;
    out->eAddress = tagDALIFRAME::SPECIAL;
    out->bDirectArcPower = false;
    // 0xA3 gives 257, the DTR.
    out->u32Code = 256 + (a - 0xA1) / 2;
  }
  return true;
}
