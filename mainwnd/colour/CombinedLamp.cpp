/*
 * Packs a DALI address into one byte and uses such bytes as the three channels of an RGB lamp.
 * Stepping searches the codes for gear in use, and vStep swaps the code in the configuration while
 * moving the light from the old load to the new. For an edit that can be undone,
 * vEnterLearnModeCombinedLamp must run before the first step and vExitLearnModeCombinedLamp after
 * the last, with the same lamp selected. Sending a colour turns it into three levels, one for each
 * address the channels decode to.
 */
#include "CombinedLamp.h"

#include <cstdio>

#include "MDALIBusEx.h"
#include "MdimoraAppData.h"

namespace {
const u8 kBusB = 64, kGroups = 128, kPastGroups = 144;

// The codes in stepping order: none (-1), then 0-143.
int iOrder(u8 code) { return code >= kPastGroups ? -1 : code; }
}  // namespace

// The bus is the field to test for none, since kind is then still ADDR_SHORT. Code 70 gives bus B,
// address 6; code 130 gives group 2 on both buses.
void vDecompresAddressCombinedLamp(u8 code, u8* bus, u8* address, u8* kind) {
  if (code < kBusB) {
    *bus = DALI_BUS_A, *address = code, *kind = ADDR_SHORT;
  } else if (code < kGroups) {
    *bus = DALI_BUS_B, *address = static_cast<u8>(code - kBusB), *kind = ADDR_SHORT;
  } else if (code < kPastGroups) {
    *bus = DALI_BUS_BOTH, *address = static_cast<u8>(code - kGroups), *kind = ADDR_GROUP;
  } else {
    *bus = COMBINED_NONE_BUS, *address = 255, *kind = ADDR_SHORT;
  }
}

// Inverse of the decoder: bus B, address 6 gives 70. A group's bus is ignored, while a short
// address needs one definite bus, so one on both buses gives none.
u8 u8CompresAddressCombinedLamp(u8 bus, u8 address, u8 kind) {
  if (kind == ADDR_GROUP && address < 16) return static_cast<u8>(kGroups + address);
  if (kind == ADDR_SHORT && address < 64 && bus == DALI_BUS_A) return address;
  if (kind == ADDR_SHORT && address < 64 && bus == DALI_BUS_B) return static_cast<u8>(kBusB + address);
  return COMBINED_NONE;
}

bool u8CompressedAddressExistCombinedLamp(const MdimoraAppData& data, u8 code) {
  if (code < kBusB) return data.u64GetShortAddressIsUsedMask(0) >> code & 1;
  if (code < kGroups) return data.u64GetShortAddressIsUsedMask(1) >> (code - kBusB) & 1;
  if (code < kPastGroups) return data.u16GetGroupIsUsedMask() >> (code - kGroups) & 1;
  return true;
}

void vLogConvertCombinedLampColorsWithBrightness(u32 colour, u8 brightness, u8& red, u8& green, u8& blue) {
  // Colour 0xFF8000 at brightness 51: p is 20, so the components ask for 20, about 10.1 and 0
  // percent before the curve turns them into levels.
  const double p = brightness * 100.0 / 255.0;
  const u32 c[3] = {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
  u8 out[3];
  bool distorted = false;
  for (int i = 0; i < 3; i++) {
    // A component of 255 is above 254's full share; it is taken as full.
    const double share = c[i] >= 254 ? 1.0 : c[i] / 254.0;
    out[i] = static_cast<u8>(MDALIBusEx::GetDALIVal(share * p));
    if (c[i] && !out[i]) distorted = true;
  }
  if (distorted) out[0] = out[1] = out[2] = 0;
  red = out[0], green = out[1], blue = out[2];
}

void vGenerateSubaddressTextCombinedLampPage(u8 code, u32 offset, char* text, int size) {
  u8 bus, address, kind;
  vDecompresAddressCombinedLamp(code, &bus, &address, &kind);
  const unsigned n = address + offset;
  if (bus == COMBINED_NONE_BUS)
    std::snprintf(text, static_cast<size_t>(size), "n.a.");
  else
    std::snprintf(text, static_cast<size_t>(size), "%c%u", kind == ADDR_GROUP ? 'G' : bus ? 'B' : 'A', n);
}

void vGenerateLampTextCombinedLampPage(u8 lamp, u32 offset, char* text, int size) {
  if (lamp > 3)
    std::snprintf(text, static_cast<size_t>(size), "err");
  else
    std::snprintf(text, static_cast<size_t>(size), "L%u", lamp + offset);
}

// Returns a reference into the configuration, so an assignment through it is the edit itself. The
// lamp index wraps to 0-3, and any ch other than 0 or 1 means blue.
u8& MCombinedLamp::u8Channel(MdimoraAppData& data, u8 lamp, int ch) {
  lamp &= 3;
  return ch == 0   ? data.m_au8CombinedLampRed[lamp]
         : ch == 1 ? data.m_au8CombinedLampGreen[lamp]
                   : data.m_au8CombinedLampBlue[lamp];
}

void MCombinedLamp::vStep(MdimoraAppData& data, int ch, u8 code) {
  // The reference still holds the old code here; it has to be decoded before the assignment below,
  // or the old load would stay lit.
  u8& channel = u8Channel(data, m_u8CombinedLamp, ch);
  u8 bus, address, kind;
  vDecompresAddressCombinedLamp(channel, &bus, &address, &kind);
  // The lamp's channels, live: no record of the gear follows them.
  if (bus != COMBINED_NONE_BUS)
    (void)data.u32SendDALICommand(bus, DALI_RECALL_MIN_LEVEL, 0, kind, address, DALI_FLAG_STANDARD);
  channel = code;
  vDecompresAddressCombinedLamp(channel, &bus, &address, &kind);
  if (bus != COMBINED_NONE_BUS)
    (void)data.u32SendDALICommand(bus, DALI_RECALL_MAX_LEVEL, 0, kind, address, DALI_FLAG_STANDARD);
}

void MCombinedLamp::vNextSubaddressCombinedLamp(MdimoraAppData& data, int ch) {
  u8 code = COMBINED_NONE;
  // From none the scan starts at 0; from 143 it does not run and the result is none.
  for (int c = iOrder(u8Channel(data, m_u8CombinedLamp, ch)) + 1; c < kPastGroups; c++)
    if (u8CompressedAddressExistCombinedLamp(data, static_cast<u8>(c))) {
      code = static_cast<u8>(c);
      break;
    }
  vStep(data, ch, code);
}

void MCombinedLamp::vPrevSubaddressCombinedLamp(MdimoraAppData& data, int ch) {
  const int from = iOrder(u8Channel(data, m_u8CombinedLamp, ch));
  u8 code = COMBINED_NONE;
  // None counts as one past the last group, so stepping back from it starts at 143; from 0 the
  // scan is empty and gives none.
  for (int c = (from < 0 ? kPastGroups : from) - 1; c >= 0; c--)
    if (u8CompressedAddressExistCombinedLamp(data, static_cast<u8>(c))) {
      code = static_cast<u8>(c);
      break;
    }
  vStep(data, ch, code);
}

void MCombinedLamp::vChangeSubaddressTypeCombinedLamp(MdimoraAppData& data, int ch) {
  // The kinds in turn: bus A, bus B, groups, none; the first code in use of
  // the next kind that has one.
  const u8 code = u8Channel(data, m_u8CombinedLamp, ch);
  const int kind = code < kBusB ? 0 : code < kGroups ? 1 : code < kPastGroups ? 2 : 3;
  static const int kFirst[4] = {0, kBusB, kGroups, kPastGroups};
  u8 next = COMBINED_NONE;
  // k stops at 3 instead of wrapping past none: from bus B with no group in use the result is
  // none, and the next call starts again at bus A.
  for (int k = (kind + 1) % 4; k != 3 && next == COMBINED_NONE; k++)
    for (int c = kFirst[k]; c < kFirst[k + 1]; c++)
      if (u8CompressedAddressExistCombinedLamp(data, static_cast<u8>(c))) {
        next = static_cast<u8>(c);
        break;
      }
  vStep(data, ch, next);
}

void MCombinedLamp::vEnterLearnModeCombinedLamp(MdimoraAppData& data) {
  // A repeated call must not overwrite the backup with codes already changed.
  if (m_u8CombinedLampLearn) return;
  m_u8CombinedLampLearn = 1;
  for (int ch = 0; ch < 3; ch++) data.m_au8CombinedLampBackup[ch] = u8Channel(data, m_u8CombinedLamp, ch);
}

void MCombinedLamp::vExitLearnModeCombinedLamp(MdimoraAppData& data, u8 save) {
  if (!m_u8CombinedLampLearn) return;
  m_u8CombinedLampLearn = 0;
  if (save) {
    // A failed write is told by the save itself; the running configuration
    // stays in use and the next save writes it.
    (void)data.bSaveAll();
    return;
  }
  // Only the codes go back; no command is sent, so the gear keeps the levels that stepping left.
  for (int ch = 0; ch < 3; ch++) u8Channel(data, m_u8CombinedLamp, ch) = data.m_au8CombinedLampBackup[ch];
}

void MCombinedLamp::vSendCmdRgbToCurrentCombinedLamp(MdimoraAppData& data, u16 cmdRed, u16 cmdGreen,
                                                     u16 cmdBlue, u16 valueRed, u16 valueGreen,
                                                     u16 valueBlue) {
  const u16 cmd[3] = {cmdRed, cmdGreen, cmdBlue}, value[3] = {valueRed, valueGreen, valueBlue};
  for (int ch = 0; ch < 3; ch++) {
    u8 bus, address, kind;
    vDecompresAddressCombinedLamp(u8Channel(data, m_u8CombinedLamp, ch), &bus, &address, &kind);
    if (bus == COMBINED_NONE_BUS) continue;
    // The lamp's channels, live: no record of the gear follows them.
    (void)data.u32SendDALICommand(bus, cmd[ch], value[ch], kind, address, DALI_FLAG_STANDARD);
    // The flags are set for each channel's own address; the colour page asks for them by the same
    // address to decide whether the lamp is on.
    data.vSetStatusFlagsAccordingCmd(cmd[ch], value[ch], bus, kind, address, false);
  }
}

void MCombinedLamp::vSendColour(MdimoraAppData& data, u32 colour, u8 brightness) {
  u8 r, g, b;
  vLogConvertCombinedLampColorsWithBrightness(colour, brightness, r, g, b);
  vSendCmdRgbToCurrentCombinedLamp(data, DALI_PSEUDO_LEVEL, DALI_PSEUDO_LEVEL, DALI_PSEUDO_LEVEL, r, g, b);
}
