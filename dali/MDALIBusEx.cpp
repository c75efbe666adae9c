/*
 * Turns light operations such as scene recall, dimming and colour into ordered DALI commands. The
 * public operations chain their parts through i32DALIThen, the parts send through i32Send, and the
 * frames pass u32OnDALIOut on their way to the bus. That override decodes the 16-bit gear frames
 * and keeps two records, the last DTR value and the fade times per group. Later operations read
 * the fade cache to leave out a FADE TIME that would change nothing. A DTR must be loaded before
 * the command that uses it, and device type 8 enabled right before each colour command.
 */
#include "MDALIBusEx.h"

#include <cmath>

#include "MDALICommand.h"
#include "MTime.h"

namespace {
const int kBroadcast = 255;
const u32 kNotSet24 = 0xFFFFFF;
const u32 kNotSetXY = 0xFFFFFFFF;
// STORE DTR AS SCENE right after loading the DTR: twice, and without a DTR
// preload of its own.
const u32 kFlagsStoreScene = 4;

bool bSceneValid(int scene) { return scene >= 0 && scene <= 15; }
bool bFadeValid(int fade) { return fade >= 0 && fade <= 15; }
// A group above 15 means broadcast.
int iGroupAddress(int group) { return (group < 0 || group > 15) ? kBroadcast : group; }
// Entry 0 stands for broadcast, so group 0 uses entry 1 and group 15 entry 16.
int iCacheEntry(int group) { return (group < 0 || group > 15) ? 0 : group + 1; }
// The interface's codes of a frame it put on the bus.
bool bCarried(u32 code) {
  return code == DALI_SENT_NO_ANSWER || code == DALI_ANSWER || code == DALI_NO_BACKWARD_FRAME;
}
}  // namespace

MDALIBusEx::MDALIBusEx() : m_u8DTRMirror(0) {
  // -1 equals no fade time from 0 to 15, so the first operation with a valid fade sends it.
  for (auto& e : m_ai32FadeCache) e.store(-1);
}

MDALIBusEx::~MDALIBusEx() {}

i32 MDALIBusEx::i32Send(u32 command, u32 value, int mode, int address, u32 flags) {
  return i32SendDALICommand(command, value, (u8)mode, (u8)address, flags, 4);
}

i32 MDALIBusEx::i32EnableDT8() { return i32Send(DALI_ENABLE_DEVICE_TYPE, 8, ADDR_NONE, 0); }

// FADE TIME to the group (broadcast above 15) when it differs from the cache,
// or always; the cache follows the frames the bus carried (u32OnDALIOut).
i32 MDALIBusEx::i32SetFadeIfChanged(int fade, int group, bool always) {
  // "No answer" stands for nothing sent here; callers use it as the start of their chain, where
  // the next frame's outcome replaces it.
  if (!bFadeValid(fade)) return DALI_RES_NO_ANSWER;
  if (!always && GetLastFadeTime((u8)iGroupAddress(group)) == fade) return DALI_RES_NO_ANSWER;
  // The fade time is the value for the DTR, loaded ahead of the store. u32OnDALIOut sees both
  // frames and updates the cache, so nothing is written to it here.
  return i32Send(DALI_STORE_DTR_AS_FADE_TIME, (u32)fade, ADDR_GROUP, iGroupAddress(group));
}

int MDALIBusEx::RecallScene(int scene, int fade, int group) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  // The fade goes to broadcast even when the scene goes to one group, so entry 0 is compared. If
  // it held 4 and SetLightLevel then gave group 2 a fade of 7, entry 0 is now -1 and a recall with
  // fade 4 sends the fade again.
  const i32 r = i32SetFadeIfChanged(fade, kBroadcast, false);
  return i32DALIThen(r, i32Send(DALI_GO_TO_SCENE + scene, 0, ADDR_GROUP, iGroupAddress(group)));
}

int MDALIBusEx::RecallScene_Sequencer(int scene, int fade, int group) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  const i32 r = i32SetFadeIfChanged(fade, kBroadcast, true);
  return i32DALIThen(r, i32Send(DALI_GO_TO_SCENE + scene, 0, ADDR_GROUP, iGroupAddress(group)));
}

int MDALIBusEx::SetLightLevel(int percent, int group, int fade) {
  // Unlike a scene recall, this sets the fade time of the addressed group alone and compares that
  // group's own entry.
  const i32 r = i32SetFadeIfChanged(fade, group, false);
  return i32DALIThen(r, i32Send(DALI_PSEUDO_PERCENT, (u32)percent, ADDR_GROUP, iGroupAddress(group)));
}

int MDALIBusEx::SaveScene(int scene, int group, int level, int flag) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  const int g = iGroupAddress(group);
  i32 r;
  if (flag && level != 255) {
    r = i32Send(DALI_STORE_ACTUAL_LEVEL_IN_DTR, 0, ADDR_GROUP, g);
  } else {
    // 255 bypasses the percent conversion, because it is MASK and not a level.
    r = i32Send(DALI_DTR, level == 255 ? 255 : u32GetDSIVal((u32)level, true), ADDR_NONE, 0);
  }
  // The DTR already holds the level, either loaded by the panel or taken by each gear from its own
  // output; a preload here would overwrite it.
  return i32DALIThen(r, i32Send(DALI_STORE_DTR_AS_SCENE + scene, 0, ADDR_GROUP, g, kFlagsStoreScene));
}

int MDALIBusEx::RemoveFromScene(int scene, int mode, int address) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  return i32Send(DALI_REMOVE_FROM_SCENE + scene, 0, mode, address);
}

void MDALIBusEx::vFollowLink() {
  const u32 now = u32PortPresentCount();
  u32 seen = m_u32FadeLinkCount.load();
  // The exchange succeeds for one caller per new count, so a second thread that saw the same
  // change does not wipe entries stored since.
  if (seen != now && m_u32FadeLinkCount.compare_exchange_strong(seen, now))
    for (auto& e : m_ai32FadeCache) e.store(-1);
}

int MDALIBusEx::GetLastFadeTime(u8 group) {
  vFollowLink();
  return m_ai32FadeCache[iCacheEntry(group)].load();
}

int MDALIBusEx::SetLastFadeTime(u8 group, int fade) {
  vFollowLink();
  if (group > 15) {
    for (auto& e : m_ai32FadeCache) e.store(fade);
  } else {
    // With all entries at 4, a fade of 7 for group 2 leaves entry 3 at 7 and the other sixteen at
    // -1, so their next fade is sent again.
    vForgetFadeTimesOtherThan(fade);
    m_ai32FadeCache[group + 1].store(fade);
  }
  return fade;
}

void MDALIBusEx::vForgetFadeTimesOtherThan(int fade) {
  vFollowLink();
  // An entry equal to the new fade time stays true for the gear it shares.
  for (auto& e : m_ai32FadeCache)
    if (fade < 0 || e.load() != fade) e.store(-1);
}

void MDALIBusEx::vNoteFadeTimeStored(const tagDALIFRAME& f) {
  const i32 dtr = m_u8DTRMirror.load();
  // The gear stored a value the panel does not know, so no entry can be relied on.
  if (dtr < 0) {
    vForgetFadeTimesOtherThan(-1);
    return;
  }
  // Stored from the DTR: a value above 15 is taken as 15.
  const int fade = (dtr & 0xFF) > 15 ? 15 : (dtr & 0xFF);
  // A broadcast sets all entries and a group its own. A store to a single device has no entry, but
  // that device may belong to any group, so only entries equal to its new fade time stay.
  if (f.eAddress == tagDALIFRAME::BROADCAST)
    SetLastFadeTime(kBroadcast, fade);
  else if (f.eAddress == tagDALIFRAME::GROUP)
    SetLastFadeTime(f.u8Address, fade);
  else
    vForgetFadeTimesOtherThan(fade);
}

u32 MDALIBusEx::u32OnDALIOut(u32 frame, bool wait) {
  const u32 kind = m_u32Kind;
  const u32 code = MARMDALIBus::u32OnDALIOut(frame, wait);
  tagDALIFRAME f;
  // Raw 24-bit frames and other kinds must not reach the 16-bit decoder, which would misread them.
  // Direct arc power changes neither the DTR nor a fade time.
  if (kind != DALI_KIND_GEAR || m_bRawFrame24 || !bDALIDecodeFrame(static_cast<u16>(frame), &f) ||
      f.bDirectArcPower)
    return code;
  // Only what the interface put on the bus is in the gear: a frame refused
  // (no interface, a lost link), timed out or answered garbled may or may
  // not have reached them.
  const bool carried = bCarried(code);
  // Frame 0xA305 puts 5 in the mirror; a following 0xFF2E is STORE DTR AS FADE TIME to broadcast
  // and sets all entries to 5. If the first was not carried, the mirror is -1 and the second
  // clears the cache instead.
  if (f.eAddress == tagDALIFRAME::SPECIAL && f.u32Code == DALI_DTR) vNoteDTR(carried ? f.u8Data : -1);
  if (f.eAddress != tagDALIFRAME::SPECIAL && f.u32Code == DALI_STORE_DTR_AS_FADE_TIME) {
    if (carried)
      vNoteFadeTimeStored(f);
    else
      vForgetFadeTimesOtherThan(-1);
  }
  return code;
}

// ---- live DT8 colour ----

i32 MDALIBusEx::i32XYPart(u32 xy, int mode, int address) {
  const u32 x = xy >> 16, y = xy & 0xFFFF;
  // For xy 0x54003555 the x part loads DTR 0x00 and DTR1 0x54, the y part DTR 0x55 and DTR1 0x35.
  // Both use the same registers, so x must be taken over before y is loaded.
  i32 r = i32Send(DALI_DTR, x & 0xFF, ADDR_NONE, 0);
  r = i32DALIThen(r, i32Send(DALI_DTR1, x >> 8, ADDR_NONE, 0));
  r = i32DALIThen(r, i32EnableDT8());
  r = i32DALIThen(r, i32Send(DALI_DT8_SET_TEMPORARY_X_COORDINATE, 0, mode, address));
  r = i32DALIThen(r, i32Send(DALI_DTR, y & 0xFF, ADDR_NONE, 0));
  r = i32DALIThen(r, i32Send(DALI_DTR1, y >> 8, ADDR_NONE, 0));
  // The enable holds for the next application extended command only, so the one sent for x does
  // not cover y.
  r = i32DALIThen(r, i32EnableDT8());
  return i32DALIThen(r, i32Send(DALI_DT8_SET_TEMPORARY_Y_COORDINATE, 0, mode, address));
}

// Three channel bytes 0xAABBCC into DTR, DTR1 and DTR2, then the DT8 command.
i32 MDALIBusEx::i32ChannelsPart(u32 channels, u32 command, int mode, int address) {
  // An rgb of 0xFF8000 gives DTR 255, DTR1 128 and DTR2 0.
  i32 r = i32Send(DALI_DTR, (channels >> 16) & 0xFF, ADDR_NONE, 0);
  r = i32DALIThen(r, i32Send(DALI_DTR1, (channels >> 8) & 0xFF, ADDR_NONE, 0));
  r = i32DALIThen(r, i32Send(DALI_DTR2, channels & 0xFF, ADDR_NONE, 0));
  r = i32DALIThen(r, i32EnableDT8());
  return i32DALIThen(r, i32Send(command, 0, mode, address));
}

i32 MDALIBusEx::i32RGBPart(u32 rgb, int mode, int address) {
  return i32ChannelsPart(rgb, DALI_DT8_SET_TEMPORARY_RGB_DIMLEVEL, mode, address);
}

i32 MDALIBusEx::i32WAFPart(u32 waf, int mode, int address) {
  return i32ChannelsPart(waf, DALI_DT8_SET_TEMPORARY_WAF_DIMLEVEL, mode, address);
}

i32 MDALIBusEx::i32Activate(int mode, int address) {
  // The temporary colour becomes live only with ACTIVATE, itself a device type 8 command that
  // needs its own enable.
  const i32 r = i32EnableDT8();
  return i32DALIThen(r, i32Send(DALI_DT8_ACTIVATE, 0, mode, address));
}

int MDALIBusEx::SetXY(u32 xy, int mode, int address, bool activate) {
  i32 r = i32XYPart(xy, mode, address);
  r = i32DALIThen(r, i32EnableDT8());
  if (activate) r = i32DALIThen(r, i32Send(DALI_DT8_ACTIVATE, 0, mode, address));
  return r;
}

// DTR1 high byte, DTR low byte, then SET TEMPORARY COLOUR TEMPERATURE.
i32 MDALIBusEx::i32MirekPart(u32 mirek, int mode, int address, bool activate) {
  // 2700 K arrives as 370 mirek, 0x0172: DTR1 gets 0x01 and DTR 0x72.
  i32 r = i32Send(DALI_DTR1, mirek >> 8, ADDR_NONE, 0);
  r = i32DALIThen(r, i32Send(DALI_DTR, mirek & 0xFF, ADDR_NONE, 0));
  r = i32DALIThen(r, i32EnableDT8());
  r = i32DALIThen(r, i32Send(DALI_DT8_SET_TEMPORARY_COLOUR_TEMPERATURE, 0, mode, address));
  if (activate) r = i32DALIThen(r, i32Activate(mode, address));
  return r;
}

int MDALIBusEx::SetColorTemperatureMirek(int mirek, int mode, int address, bool activate) {
  if (mirek < 50) mirek = 50;
  if (mirek > 1000) mirek = 1000;
  return i32MirekPart((u32)mirek, mode, address, activate);
}

int MDALIBusEx::SetColorTemperature(int kelvin, int mode, int address, bool activate) {
  if (kelvin == 0) return DALI_RES_NO_ANSWER;  // nothing to send
  i64 mirek;
  if (kelvin == 65535) {
    mirek = 0xFFFF;  // MASK
  } else {
    // Kept to the 16 bits the gear takes; 0xFFFF stays MASK.
    mirek = 1000000 / (i64)kelvin;
    // A negative kelvin or one above 1000000 divides to 0 or less and becomes 1; kelvin 10 gives
    // 100000 and becomes 0xFFFE. The 50-1000 limit of SetColorTemperatureMirek does not apply
    // here.
    if (mirek < 1) mirek = 1;
    if (mirek > 0xFFFE) mirek = 0xFFFE;
  }
  return i32MirekPart((u32)mirek, mode, address, activate);
}

int MDALIBusEx::SetColorTemperatureStepUpDown(int mode, int address, bool warmer, int steps) {
  i32 r = DALI_RES_NO_ANSWER;
  for (int i = 0; i < steps; ++i) {
    // Each step needs its own enable, so three steps are three pairs of commands.
    r = i32DALIThen(r, i32EnableDT8());
    r = i32DALIThen(
        r, i32Send(warmer ? DALI_DT8_COLOUR_TEMPERATURE_STEP_WARMER : DALI_DT8_COLOUR_TEMPERATURE_STEP_COOLER,
                   0, mode, address));
  }
  return r;
}

i32 MDALIBusEx::SetRGB(u32 rgb, u32 mode, u32 address, bool activate) {
  i32 r = i32RGBPart(rgb, (int)mode, (int)address);
  if (activate) r = i32DALIThen(r, i32Activate((int)mode, (int)address));
  return r;
}

i32 MDALIBusEx::SetWAF(u32 waf, u32 mode, u32 address, bool activate) {
  i32 r = i32WAFPart(waf, (int)mode, (int)address);
  if (activate) r = i32DALIThen(r, i32Activate((int)mode, (int)address));
  return r;
}

i32 MDALIBusEx::SetRGBWAF(u32 rgb, u32 waf, int mode, int address, bool activate) {
  i32 r = i32RGBPart(rgb, mode, address);
  // RGB and WAF are both set before the single ACTIVATE, so they change together.
  r = i32DALIThen(r, i32WAFPart(waf, mode, address));
  if (activate) r = i32DALIThen(r, i32Activate(mode, address));
  return r;
}

// ---- colour scenes ----

// The scene level: MASK, or the actual level, then STORE DTR AS SCENE.
i32 MDALIBusEx::i32StoreSceneLevel(int scene, int mode, int address, bool levelMask) {
  const i32 r = levelMask ? i32Send(DALI_DTR, 255, ADDR_NONE, 0)
                          : i32Send(DALI_STORE_ACTUAL_LEVEL_IN_DTR, 0, mode, address);
  return i32DALIThen(r, i32Send(DALI_STORE_DTR_AS_SCENE + scene, 0, mode, address, kFlagsStoreScene));
}

i32 MDALIBusEx::StoreXYScene(int scene, u32 xy, int mode, int address, bool levelMask) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  if (xy == kNotSetXY) {
    i32 r = RemoveFromScene(scene, mode, address);
    // The removal comes first; the actual level is then stored again, without any colour being
    // sent.
    if (!levelMask) r = i32DALIThen(r, i32StoreSceneLevel(scene, mode, address, false));
    return r;
  }
  i32 r = i32XYPart(xy, mode, address);
  r = i32DALIThen(r, i32EnableDT8());
  // The level is loaded after the colour, whose coordinates used the DTR too. The scene store
  // takes the temporary colour along, so ACTIVATE has to wait until after it.
  r = i32DALIThen(r, i32StoreSceneLevel(scene, mode, address, levelMask));
  return i32DALIThen(r, i32Activate(mode, address));
}

i32 MDALIBusEx::StoreRGBScene(int scene, u32 rgb, int mode, int address, bool activate, bool levelMask) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  i32 r = DALI_RES_NO_ANSWER;
  if (rgb == kNotSet24) {
    r = RemoveFromScene(scene, mode, address);
    activate = false;
  }
  r = i32DALIThen(r, i32RGBPart(rgb, mode, address));
  r = i32DALIThen(r, i32StoreSceneLevel(scene, mode, address, levelMask));
  if (activate) r = i32DALIThen(r, i32Activate(mode, address));
  return r;
}

i32 MDALIBusEx::StoreRGBWAFScene(int scene, u32 rgb, u32 waf, int mode, int address, bool activate,
                                 bool levelMask) {
  if (!bSceneValid(scene)) return DALI_RES_BAD_ADDRESS;
  // Both must be unset to remove the target; if only one is, its three channels go out as 255.
  if (rgb == kNotSet24 && waf == kNotSet24) {
    i32 r = RemoveFromScene(scene, mode, address);
    if (!levelMask) r = i32DALIThen(r, i32StoreSceneLevel(scene, mode, address, false));
    return r;
  }
  i32 r = i32RGBPart(rgb, mode, address);
  r = i32DALIThen(r, i32WAFPart(waf, mode, address));
  r = i32DALIThen(r, i32StoreSceneLevel(scene, mode, address, levelMask));
  if (activate) r = i32DALIThen(r, i32Activate(mode, address));
  return r;
}

// ---- RGB zones ----

int MDALIBusEx::SetRGBLevel(u32 level_rgb, int zone, int fade, bool withLevel, bool zoneZero) {
  i32 r = DALI_RES_NO_ANSWER;
  if (bFadeValid(fade) && GetLastFadeTime(zone < 0 || zone > 15 ? 255 : (u8)zone) != fade) {
    // To the group numbered zone as it is: a zone above 15 is refused, not sent.
    r = i32Send(DALI_STORE_DTR_AS_FADE_TIME, (u32)fade, ADDR_GROUP, zone);
  }
  if (withLevel) {
    // Integer division rounds down: a level byte of 128 gives 50 percent, which GetDALIVal turns
    // into 229.
    u32 p = (level_rgb >> 24) * 100 / 255;
    r = i32DALIThen(r, i32Send(DALI_PSEUDO_LEVEL, (u32)GetDALIVal(p), ADDR_GROUP, zoneZero ? 3 : zone));
  }
  int red = zoneZero ? 0 : 3 * zone + 4;
  // Zone 3 uses groups 13 to 15. Zone 4 would start at group 16, so its colours are left out,
  // though a master level may already have been sent.
  if (!zoneZero && red > 13) return r;
  const u32 channel[3] = {(level_rgb >> 16) & 0xFF, (level_rgb >> 8) & 0xFF, level_rgb & 0xFF};
  for (int i = 0; i < 3; ++i)
    r = i32DALIThen(r,
                    i32Send(DALI_PSEUDO_LEVEL, (u32)GetDALIVal(channel[i] * 100 / 255), ADDR_GROUP, red + i));
  return r;
}

int MDALIBusEx::GetDALIVal(double percent) {
  // Written as a negation so that NaN gives 0 as well; the logarithm needs a value above 0.
  if (!(percent > 0)) return 0;
  // The logarithmic dimming curve: 0.1 percent gives 1, 1 percent 85 and 100 percent 254. Smaller
  // percentages can fall below 0 and are cut to 0.
  int level = MfwRound((std::log10(percent) + 1) * 253.0 / 3.0 + 1);
  if (level < 0) return 0;
  if (level > 254) return 254;
  return level;
}
