// The data model's scene records: comparison, reset, the colour mode of a
// group per scene (chosen from the installed colour gear) and the recall of a
// scene as a direct level.
#include <cstring>

#include "LTrace.h"
#include "MdimoraAppData.h"

// Only stored content decides: u8Used takes no part, and of the display colours entry 0 alone is
// compared, so scenes that differ just in the other display entries or in u8Used count as equal. A
// field added to tagScene has to be added here too, or changes to it go unnoticed.
bool tagScene::operator==(tagScene o) const {
  return std::memcmp(au8Level, o.au8Level, sizeof au8Level) == 0 &&
         std::memcmp(au32Tc, o.au32Tc, sizeof au32Tc) == 0 &&
         std::memcmp(au32XY, o.au32XY, sizeof au32XY) == 0 &&
         std::memcmp(au32RGB, o.au32RGB, sizeof au32RGB) == 0 &&
         au32DisplayColor[0] == o.au32DisplayColor[0] &&
         std::memcmp(au32WAF, o.au32WAF, sizeof au32WAF) == 0 &&
         std::memcmp(au8ColorMode, o.au8ColorMode, sizeof au8ColorMode) == 0;
}

void MdimoraAppData::vResetScene(u8 scene) {
  if (scene >= 16) return;
  tagScene& s = m_atScene[scene];
  // Clearing u8Used is what takes the scene out of use: i32TransferGoToSCENEnToDirectLightControl
  // then returns 0 and vApplyCmdToTarget returns early. Levels, xy values and colour modes keep
  // their old contents.
  s.u8Used = 0;
  for (int g = 0; g < 16; g++) s.au32Tc[g] = 0xFFFF;
  for (int i = 0; i < 17; i++) {
    s.au32RGB[i] = 0xFFFFFF;
    s.au32DisplayColor[i] = 0x9191AA;
    s.au32WAF[i] = 0xFFFFFF;
  }
}

u8 MdimoraAppData::u8GetColorModeOfGroupInScene(u8 group, u8 scene) {
  if (group >= 16 || scene >= 16) return 0;
  return m_atScene[scene].au8ColorMode[group];
}

void MdimoraAppData::vSetColorModeOfGroupInScene(u8 group, u8 scene, u8 mode) {
  if (group >= 16 || scene >= 16) return;
  m_atScene[scene].au8ColorMode[group] = mode;
}

void MdimoraAppData::vSetAutomaticallyColorModeOfGroupInAllScenes(u8 group) {
  if (group >= 16) return;
  int rgb = 0, tc = 0, xy = 0;
  for (int b = 0; b < 2; b++) {
    MDALIBusEx& bus = b ? m_tDALIBusB : m_tDALIBusA;
    for (u32 a = 0; a < 64; a++) {
      const DALIBallast* dev = bus.ptGetDeviceAt(a, 3, 8);
      if (!dev || !(dev->m_u16GroupMask & (1u << group))) continue;
      // One device may count under several headings: features 0x03 raise both tc and xy.
      if (dev->m_u8ColourFeatures & 0xFC) rgb++;
      if (dev->m_u8ColourFeatures & 0x02) tc++;
      if (dev->m_u8ColourFeatures & 0x01) xy++;
    }
  }
  u8 mode = (rgb ? COLORCAP_RGBWAF : 0) | (tc ? COLORCAP_TC : 0) | (xy ? COLORCAP_XY : 0);
  if (mode) {
    // The most frequent capability becomes the active mode. RGBWAF wins its ties, and Tc wins a
    // tie with xy: counts rgb 1, tc 2, xy 2 give COLORMODE_TC, with all three capability bits set.
    if (rgb >= xy && rgb >= tc)
      mode |= COLORMODE_RGBWAF;
    else if (xy > tc)
      mode |= COLORMODE_XY;
    else
      mode |= COLORMODE_TC;
  }
  // A group without colour gear gets mode 0 in all scenes, and a mode set earlier by
  // vSetColorModeOfGroupInScene is overwritten.
  for (tagScene& s : m_atScene) s.au8ColorMode[group] = mode;
  debugmsg("color mode of Group[%d] set to 0x%x\n", group, mode);
}

int MdimoraAppData::i32TransferGoToSCENEnToDirectLightControl(u32& cmd, int& value, int addrType, int addr) {
  const u16 n = static_cast<u16>(cmd - 16);
  if (n > 15) return -1;
  u8 level;
  if (addrType == ADDR_BROADCAST)
    level = m_atScene[n].au8Level[0];
  else if (addrType == ADDR_GROUP && addr >= 0 && addr <= 15)
    level = m_atScene[n].au8Level[1 + addr];
  else
    return -1;
  // Returning 0 means a valid scene command with nothing to recall for this target; cmd and value
  // are then untouched, as they are for -1.
  if (level > 100 || !m_atScene[n].u8Used) return 0;
  cmd = DALI_PSEUDO_LEVEL;
  value = level;
  return 1;
}
