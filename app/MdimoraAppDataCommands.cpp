// The one road by which the panel switches, dims and colours lights: each
// operation sends through bus A, bus B or both (bus A first), and where it is a
// light or scene command, keeps the last values and the status flags.
#include <cmath>
#include <initializer_list>

#include "LDevice.h"
#include "LTrace.h"
#include "MDALICommand.h"
#include "MdimoraAppData.h"

namespace {
// DALI_BUS_BOTH satisfies this test and bSendsOnB alike, so an operation needs just two plain ifs
// in a row, and their order puts bus A before bus B.
bool bSendsOnA(int bus) { return bus == DALI_BUS_A || bus == DALI_BUS_BOTH; }
bool bSendsOnB(int bus) { return bus == DALI_BUS_B || bus == DALI_BUS_BOTH; }
bool bValidBus(int bus) { return bus == DALI_BUS_A || bus == DALI_BUS_B || bus == DALI_BUS_BOTH; }
}  // namespace

// With both buses selected, the result is bus B's, which replaces bus A's; a caller that needs
// both outcomes sends to each bus separately and joins the results. 0xFFFF comes back when the
// selection is no valid bus.
u32 MdimoraAppData::u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrType, u8 addr, u32 flags) {
  auto send = [&](MDALIBusEx& b, int n, u8 a) {
    debugmsg("MdimoraAppData::SendDALICommand(%d:%d) bus:%d, addr:%d, addr_type:%d\n", static_cast<int>(cmd),
             static_cast<int>(value), n, a, addrType);
    return static_cast<u32>(b.i32SendDALICommand(cmd, value, addrType, a, flags, 4));
  };
  // A short address above 63 is a device number of bus B.
  if (addrType == ADDR_SHORT && addr != 255 && bus != DALI_BUS_NONE && addr > 63)
    return send(m_tDALIBusB, 1, static_cast<u8>(addr - 64));
  if (!bValidBus(bus)) return 0xFFFF;
  u32 r = 0xFFFF;
  if (bSendsOnA(bus)) r = send(m_tDALIBusA, 0, addr);
  if (bSendsOnB(bus)) r = send(m_tDALIBusB, 1, addr);
  return r;
}

// The status flags are set before the frames go out, so they show the level asked for, whatever
// the buses answer. Callers pass group 255 when they mean all lights instead of one group.
i32 MdimoraAppData::i32SetLightLevel(int percent, int group, int fade) {
  debugmsg("-> MdimoraAppData::SetLightLevel(%d%%) group:%d\n", percent, group);
  vSetStatusFlagsAccordingCmd(DALI_PSEUDO_PERCENT, percent, DALI_BUS_BOTH, ADDR_GROUP, group, false);
  // Bus A's result gets a statement of its own because C++ leaves the evaluation order of
  // arguments open: with both calls inside i32DALIThen, bus B might send first. The same pattern
  // is used in the other operations that go to both buses.
  const i32 a = m_tDALIBusA.SetLightLevel(percent, group, fade);
  return i32DALIThen(a, m_tDALIBusB.SetLightLevel(percent, group, fade));
}

// Scene recall on bus A, then bus B, with the plain or the sequencer's form of
// the bus extension; then the status of the group (0-15) or the broadcast.
i32 MdimoraAppData::i32RecallSceneOnBoth(int (MDALIBusEx::*recall)(int, int, int), int scene, int fade,
                                         int group) {
  const i32 a = (m_tDALIBusA.*recall)(scene, fade, group);
  const i32 r = i32DALIThen(a, (m_tDALIBusB.*recall)(scene, fade, group));
  // A scene outside 0-15 is still handed to the buses but touches no flags, since DALI_GO_TO_SCENE
  // + scene would then name some other command.
  if (scene >= 0 && scene <= 15) {
    // The cast turns a negative group into a very large number, so one comparison catches both
    // ends: -1 and 255 are both treated as broadcast, 7 as group 7.
    const bool toGroup = static_cast<u32>(group) <= 15;
    vSetStatusFlagsAccordingCmd(DALI_GO_TO_SCENE + scene, 0, DALI_BUS_BOTH,
                                toGroup ? ADDR_GROUP : ADDR_BROADCAST, toGroup ? group : 0, false);
  }
  return r;
}

i32 MdimoraAppData::i32RecallScene(int scene, int fade, int group) {
  return i32RecallSceneOnBoth(&MDALIBusEx::RecallScene, scene, fade, group);
}

// The sequencer's host runs this inside vQueueBurst: the frames are then recorded for later
// sending, while the status flags are set at once.
i32 MdimoraAppData::i32RecallSceneSequencer(int scene, int fade, int group) {
  return i32RecallSceneOnBoth(&MDALIBusEx::RecallScene_Sequencer, scene, fade, group);
}

i32 MdimoraAppData::i32SaveScene(int scene, int group, int level) {
  debugmsg("SaveScene(S%d, G%d, val=%d)\n", scene, group, level);
  const i32 a = m_tDALIBusA.SaveScene(scene, group, level, 1);
  return i32DALIThen(a, m_tDALIBusB.SaveScene(scene, group, level, 1));
}

// x sits in the upper 16 bits of xy and y in the lower 16, the same packing that u32ReadGroupXY
// returns.
i32 MdimoraAppData::i32StoreXYScene(int scene, u32 xy, int addrType, int addr, bool levelMask) {
  debugmsg("StoreXYScene(x: 0x%x,y: 0x%x)\n", xy >> 16, xy & 0xFFFF);
  const i32 a = m_tDALIBusA.StoreXYScene(scene, xy, addrType, addr, levelMask);
  return i32DALIThen(a, m_tDALIBusB.StoreXYScene(scene, xy, addrType, addr, levelMask));
}

// Each word packs three channels from bit 16 down: red, green, blue in rgb and white, amber, free
// colour in waf. An rgb of 0xFF8000 is 255, 128, 0.
i32 MdimoraAppData::i32StoreRGBWAFScene(int scene, u32 rgb, u32 waf, int addrType, int addr, bool activate,
                                        bool levelMask) {
  debugmsg("StoreRGBWAFScene(%d,%d,%d  %d,%d,%d)\n", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF,
           (waf >> 16) & 0xFF, (waf >> 8) & 0xFF, waf & 0xFF);
  const i32 a = m_tDALIBusA.StoreRGBWAFScene(scene, rgb, waf, addrType, addr, activate, levelMask);
  return i32DALIThen(a, m_tDALIBusB.StoreRGBWAFScene(scene, rgb, waf, addrType, addr, activate, levelMask));
}

// 255 means that no level was given, so the last known one is used. If that is above 100, and so
// no percentage, the lights are really driven to 100 % and 100 is returned. For example, 255 with
// a last level of 40 returns 40 and sends nothing. 'sent' may be null; it stays at "no answer"
// unless a level was sent.
u8 MdimoraAppData::u8ColourSceneLevel(u8 level, int group, i32* sent) {
  if (sent) *sent = DALI_RES_NO_ANSWER;
  if (level != 255) return level;
  const bool one = group >= 0 && group <= 15;
  const u8 now = u8GetLast_LightLevel(one ? ADDR_GROUP : ADDR_BROADCAST, one ? group : 0);
  if (now <= 100) return now;
  const i32 r = i32SetLightLevel(100, one ? group : 255, 255);
  if (sent) *sent = r;
  return 100;
}

namespace {
// QUERY COLOUR VALUE of the first colour gear of the group with one of the
// feature bits, for each DTR selector: the answer byte, and with 'low' the
// byte it leaves in DTR (QUERY CONTENT DTR) below it. False when there is no
// such gear or a query fails.
bool bReadColourValues(MDALIBusEx* const buses[2], int group, u8 features, const u32* selects, int n,
                       bool low, u32* out) {
  // The group serves as a shift count below, where a negative value would be undefined behaviour.
  if (group < 0 || group > 15) return false;
  for (int i = 0; i < 2; ++i) {
    MDALIBusEx* b = buses[i];
    // The lowest matching short address on bus A speaks for the group; bus B is searched only when
    // bus A has none. Once a gear is chosen, a failed query ends the whole read instead of trying
    // the next gear, and 'out' may then be partly filled.
    for (u32 a = 0; a < 64; ++a) {
      const DALIBallast* d = b->ptGetDeviceAt(a, ADDR_SHORT, 255);
      if (!d || d->m_u8DeviceType != 8 || !(d->m_u8ColourFeatures & features) ||
          !(d->m_u16GroupMask >> group & 1))
        continue;
      // The order within a round matters. DTR is loaded anew each time because the query may
      // overwrite it, and ENABLE DEVICE TYPE comes last before the query because it holds only for
      // the command that follows it.
      for (int k = 0; k < n; ++k) {
        // A selector or device type that did not reach the gear would read
        // another value.
        if (!bDALICarried(b->i32SendDALICommand(DALI_DTR, selects[k], ADDR_NONE, 0, DALI_FLAG_STANDARD, 4)) ||
            !bDALICarried(
                b->i32SendDALICommand(DALI_ENABLE_DEVICE_TYPE, 8, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4)))
          return false;
        const i32 high = b->i32SendDALICommand(DALI_DT8_QUERY_COLOUR_VALUE, 0, ADDR_SHORT, static_cast<u8>(a),
                                               DALI_FLAG_STANDARD, 4);
        if (high < 0) return false;
        out[k] = static_cast<u32>(high);
        if (!low) continue;
        // The low byte has to be fetched now, before the next round loads DTR with another
        // selector. Answers 0x50 and then 0x1E combine to 0x501E.
        const i32 l = b->i32SendDALICommand(DALI_QUERY_CONTENT_DTR, 0, ADDR_SHORT, static_cast<u8>(a),
                                            DALI_FLAG_STANDARD, 4);
        if (l < 0) return false;
        out[k] = out[k] << 8 | static_cast<u32>(l);
      }
      return true;
    }
  }
  return false;
}
}  // namespace

// 0xFFFFFFFF means that no colour could be read; i32SetXYCoords likewise keeps that value out of
// the mirrors.
u32 MdimoraAppData::u32ReadGroupXY(int group) {
  // QUERY COLOUR VALUE answers the high byte of the value DTR selects (0 x,
  // 1 y) and leaves the low byte in DTR, which QUERY CONTENT DTR reads.
  MDALIBusEx* const buses[2] = {&m_tDALIBusA, &m_tDALIBusB};
  const u32 selects[2] = {0, 1};
  u32 v[2];
  if (!bReadColourValues(buses, group, 0x01, selects, 2, true, v)) return 0xFFFFFFFF;
  return v[0] << 16 | v[1];
}

bool MdimoraAppData::bReadGroupRGBWAF(int group, u8 out[6]) {
  // DTR 9-14 select the red ... free-colour channel; each answers in one byte.
  MDALIBusEx* const buses[2] = {&m_tDALIBusA, &m_tDALIBusB};
  const u32 selects[6] = {9, 10, 11, 12, 13, 14};
  u32 v[6];
  // The answers are collected in a local array first, so the caller's six bytes stay untouched
  // when the read fails.
  if (!bReadColourValues(buses, group, 0xFC, selects, 6, false, v)) return false;
  for (int i = 0; i < 6; ++i) out[i] = static_cast<u8>(v[i]);
  return true;
}

i32 MdimoraAppData::i32StoreRGBScene(int scene, u32 rgb, int addrType, int addr, bool activate,
                                     bool levelMask) {
  debugmsg("StoreRGBScene(%d,%d,%d)\n", (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  const i32 a = m_tDALIBusA.StoreRGBScene(scene, rgb, addrType, addr, activate, levelMask);
  return i32DALIThen(a, m_tDALIBusB.StoreRGBScene(scene, rgb, addrType, addr, activate, levelMask));
}

i32 MdimoraAppData::i32RemoveFromScene(int scene, int addrType, int addr) {
  debugmsg("RemoveFromScene(%d,%d,%d)\n", scene, addrType, addr);
  const i32 a = m_tDALIBusA.RemoveFromScene(scene, addrType, addr);
  return i32DALIThen(a, m_tDALIBusB.RemoveFromScene(scene, addrType, addr));
}

i32 MdimoraAppData::i32SetRGBLevel(u32 levelRgb, int zone, int fade, bool withLevel) {
  const bool zoneZero = m_u32ApplicationType == APPTYPE_DORVEX;
  const i32 a = m_tDALIBusA.SetRGBLevel(levelRgb, zone, fade, withLevel, zoneZero);
  return i32DALIThen(a, m_tDALIBusB.SetRGBLevel(levelRgb, zone, fade, withLevel, zoneZero));
}

i32 MdimoraAppData::i32SetColorTemperatureMirek(int mirek, int addrType, int addr, bool activate) {
  const i32 a = m_tDALIBusA.SetColorTemperatureMirek(mirek, addrType, addr, activate);
  return i32DALIThen(a, m_tDALIBusB.SetColorTemperatureMirek(mirek, addrType, addr, activate));
}

// An invalid bus selection returns 0 with nothing sent, as in i32SetColorTemperature, whereas the
// xy, RGB and WAF setters return -1.
i32 MdimoraAppData::i32SetColorTemperatureStepUpDown(int bus, int addrType, int addr, bool warmer,
                                                     int steps) {
  if (!bValidBus(bus)) return 0;
  // Starting from "no answer" gives i32DALIThen a first result to join when only bus B is
  // selected.
  i32 r = DALI_RES_NO_ANSWER;
  if (bSendsOnA(bus)) {
    debugmsg("bus0:SetColorTemperatureStepUpDown(%d, %d, %d)\n", addrType, addr, warmer);
    r = m_tDALIBusA.SetColorTemperatureStepUpDown(addrType, addr, warmer, steps);
  }
  if (bSendsOnB(bus)) {
    debugmsg("bus1:SetColorTemperatureStepUpDown(%d, %d, %d)\n", addrType, addr, warmer);
    r = i32DALIThen(r, m_tDALIBusB.SetColorTemperatureStepUpDown(addrType, addr, warmer, steps));
  }
  return r;
}

i32 MdimoraAppData::i32SetColorTemperature(int kelvin, int bus, int addrType, int addr, bool activate) {
  if (!bValidBus(bus)) return 0;
  i32 r = DALI_RES_NO_ANSWER;
  if (bSendsOnA(bus)) {
    debugmsg("bus0:MdimoraAppData::SetColorTemperature(addr_type:%d, addr:%d, Tc:%d)\n", addrType, addr,
             kelvin);
    r = m_tDALIBusA.SetColorTemperature(kelvin, addrType, addr, activate);
  }
  if (bSendsOnB(bus)) {
    debugmsg("bus1:MdimoraAppData::SetColorTemperature(addr_type:%d, addr:%d, Tc:%d)\n", addrType, addr,
             kelvin);
    r = i32DALIThen(r, m_tDALIBusB.SetColorTemperature(kelvin, addrType, addr, activate));
  }
  return r;
}

// The xy colour goes to every selected bus: a result of -1 (no answer
// expected, which is how the colour sequence ends) is no failure.
i32 MdimoraAppData::i32SetXYCoords(u32 xy, int addrType, int addr, u8 bus) {
  // The mirrors are written before the bus selection is checked, so they keep the colour asked for
  // even if nothing is sent. Slot 16 takes broadcasts and group numbers outside 0-15, slots 0-15
  // the groups; a short address writes none. 0xFFFFFF fills the RGB and WAF places as "no value".
  if (xy != 0xFFFFFFFF) {
    if (addrType == ADDR_BROADCAST || (addrType == ADDR_GROUP && (addr < 0 || addr > 15)))
      vWriteMirrors(16, 0xFFFFFF, xy, 0xFFFFFF, -1);
    else if (addrType == ADDR_GROUP)
      vWriteMirrors(addr, 0xFFFFFF, xy, 0xFFFFFF, -1);
  }
  if (!bValidBus(bus)) return -1;
  i32 r = -1;
  const int x = static_cast<int>(xy >> 16), y = static_cast<int>(xy & 0xFFFF);
  if (bSendsOnA(bus)) {
    debugmsg("SetXY(x: %d,y: %d, AddrFlag 0x%x, Addr: 0x%x, bus 0)\n", x, y, addrType, addr);
    r = m_tDALIBusA.SetXY(xy, addrType, addr, true);
  }
  if (bSendsOnB(bus)) {
    debugmsg("SetXY(x: %d,y: %d, AddrFlag 0x%x, Addr: 0x%x, bus 1)\n", x, y, addrType, addr);
    r = i32DALIThen(r, m_tDALIBusB.SetXY(xy, addrType, addr, true));
  }
  return r;
}

// The level follows the colour; only an invalid bus selection stops it. A
// group or broadcast target gets it on both buses, a short address on the
// selected bus (a device number above 63 on bus B).
i32 MdimoraAppData::i32SetXYCoordsLightLevel(u32 xy, u8 percent, int addrType, int addr, u8 bus) {
  const i32 colour = i32SetXYCoords(xy, addrType, addr, bus);
  if (!bValidBus(bus)) return -1;
  debugmsg("SetXY(x: %d,y: %d, light level: %d, AddrFlag 0x%x, Addr: 0x%x, bus: %d0)\n",
           static_cast<int>(xy >> 16), static_cast<int>(xy & 0xFFFF), percent, addrType, addr, bus);
  // The selection is passed on as it is, since u32SendDALICommand itself moves a number above 63
  // to bus B.
  if (addrType == ADDR_SHORT) {
    vSetStatusFlagsAccordingCmd(DALI_PSEUDO_PERCENT, percent, bus, ADDR_SHORT, addr, false);
    return i32DALIThen(colour,
                       static_cast<i32>(u32SendDALICommand(bus, DALI_PSEUDO_PERCENT, percent, ADDR_SHORT,
                                                           static_cast<u8>(addr), DALI_FLAG_STANDARD)));
  }
  // Anything but a group from 0 to 15 becomes 255, the broadcast form of SetLightLevel; a group
  // target of 20 therefore reaches all lights.
  const int group = (addrType == ADDR_GROUP && addr >= 0 && addr <= 15) ? addr : 255;
  debugmsg("-> MdimoraAppData::SetLightLevel(%d%%) group:%d\n", percent, group);
  vSetStatusFlagsAccordingCmd(DALI_PSEUDO_PERCENT, percent, DALI_BUS_BOTH, ADDR_GROUP, group, false);
  // The colour's result is joined first, so the value returned covers the colour and the level on
  // both buses.
  const i32 a = i32DALIThen(colour, m_tDALIBusA.SetLightLevel(percent, group, 255));
  return i32DALIThen(a, m_tDALIBusB.SetLightLevel(percent, group, 255));
}

// 0xFFFFFF counts as "no value" and leaves the last stored colour in place; vRecordWAF treats its
// word the same way.
void MdimoraAppData::vRecordRGB(u32 addrType, u32 addr, u32 rgb) {
  if (rgb != 0xFFFFFF) vSetLast_RGB(addrType, addr, rgb);
}

void MdimoraAppData::vRecordWAF(u32 addrType, u32 addr, u32 waf) {
  if (waf != 0xFFFFFF) vSetLast_WAF(static_cast<int>(addrType), static_cast<int>(addr), waf);
}

i32 MdimoraAppData::i32SetRGB(u32 rgb, u32 addrType, u32 addr, bool activate, u8 bus) {
  vRecordRGB(addrType, addr, rgb);
  if (!bValidBus(bus)) return -1;
  i32 r = -1;
  if (bSendsOnA(bus)) r = m_tDALIBusA.SetRGB(rgb, addrType, addr, activate);
  if (bSendsOnB(bus)) r = i32DALIThen(r, m_tDALIBusB.SetRGB(rgb, addrType, addr, activate));
  return r;
}

i32 MdimoraAppData::i32SetWAF(u32 waf, int addrType, int addr, bool activate, u8 bus) {
  vRecordWAF(static_cast<u32>(addrType), static_cast<u32>(addr), waf);
  if (!bValidBus(bus)) return -1;
  i32 r = -1;
  const int w = (waf >> 16) & 0xFF, a = (waf >> 8) & 0xFF, f = waf & 0xFF;
  if (bSendsOnA(bus)) {
    debugmsg("SetWAF(%d,%d,%d) bus0 addr_type:%d addr:%d\n", w, a, f, addrType, addr);
    r = m_tDALIBusA.SetWAF(waf, addrType, addr, activate);
  }
  if (bSendsOnB(bus)) {
    debugmsg("SetWAF(%d,%d,%d) bus1 addr_type:%d addr:%d\n", w, a, f, addrType, addr);
    r = i32DALIThen(r, m_tDALIBusB.SetWAF(waf, addrType, addr, activate));
  }
  return r;
}

// The two halves are recorded independently: rgb 0xFFFFFF with waf 0x800000 updates only the
// stored WAF, though both words are still handed to the bus.
i32 MdimoraAppData::i32SetRGBWAF(u32 rgb, u32 waf, int addrType, int addr, bool activate, u8 bus) {
  vRecordRGB(static_cast<u32>(addrType), static_cast<u32>(addr), rgb);
  vRecordWAF(static_cast<u32>(addrType), static_cast<u32>(addr), waf);
  if (!bValidBus(bus)) return -1;
  i32 r = -1;
  const int R = (rgb >> 16) & 0xFF, G = (rgb >> 8) & 0xFF, B = rgb & 0xFF;
  const int W = (waf >> 16) & 0xFF, A = (waf >> 8) & 0xFF, F = waf & 0xFF;
  if (bSendsOnA(bus)) {
    debugmsg("SetRGBWAF(%d,%d,%d  %d,%d,%d) bus0 addr_type:%d addr:%d\n", R, G, B, W, A, F, addrType, addr);
    r = m_tDALIBusA.SetRGBWAF(rgb, waf, addrType, addr, activate);
  }
  if (bSendsOnB(bus)) {
    debugmsg("SetRGBWAF(%d,%d,%d  %d,%d,%d) bus1 addr_type:%d addr:%d\n", R, G, B, W, A, F, addrType, addr);
    r = i32DALIThen(r, m_tDALIBusB.SetRGBWAF(rgb, waf, addrType, addr, activate));
  }
  return r;
}

i32 MdimoraAppData::i32RgbPlusMinus(int delta, u32 addrType, u32 addr, u8 bus) {
  // A true modulo in signed arithmetic: the stored index may come from a file.
  i64 index = (static_cast<i64>(m_u32RgbPlusMinusIndex) + delta) % APP_RGB_TABLE_SIZE;
  // In C++ the remainder takes the sign of the dividend: from index 0 a delta of -1 gives -1,
  // which this turns into the last entry. The index thus stays within the table for any delta.
  if (index < 0) index += APP_RGB_TABLE_SIZE;
  // The step is kept before the bus check, so the position moves on even when the selection is
  // invalid and nothing is sent.
  m_u32RgbPlusMinusIndex = static_cast<u32>(index);
  const u32 colour = m_au32RgbPlusMinusTable[index];
  vRecordRGB(addrType, addr, colour);
  if (!bValidBus(bus)) return -1;
  i32 r = -1;
  if (bSendsOnA(bus)) r = m_tDALIBusA.SetRGB(colour, addrType, addr, true);
  if (bSendsOnB(bus)) r = i32DALIThen(r, m_tDALIBusB.SetRGB(colour, addrType, addr, true));
  return r;
}

// A null table keeps the present colours and only rewinds the index. A table shorter than
// APP_RGB_TABLE_SIZE replaces just its first entries, a longer one is cut. After the rewind, a
// delta of +1 selects entry 1, not entry 0.
void MdimoraAppData::vSetRgbPlusMinusTable(const u32* table, u32 count) {
  if (table) {
    if (count > APP_RGB_TABLE_SIZE) count = APP_RGB_TABLE_SIZE;
    for (u32 i = 0; i < count; i++) m_au32RgbPlusMinusTable[i] = table[i];
  }
  m_u32RgbPlusMinusIndex = 0;
}

i32 MdimoraAppData::i32SetColorTemperature_active_groups_only(int kelvin, int groupMask) {
  // Zero also has to leave here because the conversion below divides by kelvin.
  if (kelvin == 0) return DALI_RES_NO_ANSWER;  // nothing to send
  u32 mirek;
  // 65535 is passed through as 0xFFFF; the division would turn it into 15 mirek. Other values are
  // converted and cut to whole mirek: 3000 K gives 333.
  if (kelvin == 65535)
    mirek = 0xFFFF;
  else
    mirek = static_cast<u32>(static_cast<i64>(std::trunc(1000000.0 / kelvin)));
  // Each frame goes to bus A, then bus B; the outcome is that of every frame.
  i32 r = DALI_RES_NO_ANSWER;
  // Each bus is addressed by its own call because u32SendDALICommand, given both, would return bus
  // B's result alone.
  auto both = [&](u32 cmd, u32 value, u8 addrType, u8 addr) {
    for (u8 bus : {DALI_BUS_A, DALI_BUS_B})
      r = i32DALIThen(
          r, static_cast<i32>(u32SendDALICommand(bus, cmd, value, addrType, addr, DALI_FLAG_STANDARD)));
  };
  // The value is loaded once by broadcast and then serves every group: 333 mirek is 0x014D, so
  // DTR1 gets 0x01 and DTR 0x4D. Both must be loaded before the first set command, which takes its
  // value from them.
  both(DALI_DTR1, (mirek >> 8) & 0xFF, ADDR_BROADCAST, 0);
  both(DALI_DTR, mirek & 0xFF, ADDR_BROADCAST, 0);
  // All chosen groups first receive the temporary colour and only then the activation, so they
  // change close together instead of one after another.
  for (u32 cmd :
       {static_cast<u32>(DALI_DT8_SET_TEMPORARY_COLOUR_TEMPERATURE), static_cast<u32>(DALI_DT8_ACTIVATE)})
    for (u8 g = 0; g < 16; g++) {
      if (!(groupMask & (1 << g))) continue;
      // This must stay directly before the group command. The gear accepts a device type command
      // only right after it, and vKeepGroups drops exactly this preceding frame along with the
      // command of a group it filters out.
      both(DALI_ENABLE_DEVICE_TYPE, 8, ADDR_BROADCAST, 0);
      both(cmd, 0, ADDR_GROUP, g);
    }
  return r;
}

// Red shows faulty ballasts in modes 1 and 2. Without faults mode 2 shows green and mode 1 stays
// dark; any other mode writes 0, which also clears a colour set earlier.
void MdimoraAppData::vUpdateFrameLight() {
  u32 colour = 0;
  if (m_u32FrameLightMode == 1 || m_u32FrameLightMode == 2) {
    if (m_tTestMachine.GetNoOfFaultyBallasts() > 0)
      colour = 0xFF0000;
    else if (m_u32FrameLightMode == 2)
      colour = 0x00FF00;
  }
  LCDBacklightSetFeature(FRAMELIGHT_COLOUR, colour);
}
