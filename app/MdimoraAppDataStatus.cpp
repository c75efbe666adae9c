// Status flags (light and dim, for the broadcast, the 16 groups and the 64
// short addresses of both buses), the device masks they propagate through, and
// the last values sent per broadcast and group. Every light command the panel
// sends or hears passes through vSetStatusFlagsAccordingCmd.
#include "MdimoraAppData.h"

namespace {
const int kBroadcast = 16;  // mirror index of the broadcast entry

// Mirror index of a target: 16 broadcast, 0-15 a group, -1 none (short
// addresses have no mirrors). A group number above 15 means broadcast.
int iMirrorIndex(int addrType, int addr) {
  if (addrType == ADDR_BROADCAST) return kBroadcast;
  if (addrType == ADDR_GROUP) return (addr >= 0 && addr <= 15) ? addr : kBroadcast;
  return -1;
}

// The constant has to be 64 bits wide, because shifting a plain int by 32 or more is undefined.
// The address must be 0 to 63.
u64 u64Bit(int a) { return 1ULL << a; }

// The value 255 means "leave this flag alone" in all the flag setters here; any other nonzero
// value sets the bit and 0 clears it.
void vSetBit(u64& word, int a, int value) {
  if (value == 255) return;
  if (value)
    word |= u64Bit(a);
  else
    word &= ~u64Bit(a);
}
}  // namespace

// ---- last values ----------------------------------------------------------------

u32 MdimoraAppData::u32GetLast_RGB(int addrType, int addr) {
  const int i = iMirrorIndex(addrType, addr);
  // A short address has index -1 and no mirror of its own, so it reads the broadcast value, just
  // as the broadcast and a group above 15 do. The xy and LWAF getters work the same way.
  return (i >= 0 && i < kBroadcast) ? m_au32LastRGB[i] : m_u32LastRGBBroad;
}

u32 MdimoraAppData::u32GetLast_XY(int addrType, int addr) {
  const int i = iMirrorIndex(addrType, addr);
  return (i >= 0 && i < kBroadcast) ? m_au32LastXY[i] : m_u32LastXYBroad;
}

u32 MdimoraAppData::u32GetLast_LWAF(int addrType, int addr) {
  const int i = iMirrorIndex(addrType, addr);
  return (i >= 0 && i < kBroadcast) ? m_au32LastLWAF[i] : m_u32LastLWAFBroad;
}

// Writes the mirrors of one group (0-15) or of the broadcast and every group
// (16 or more). A not-set colour (0xFFFFFF, xy 0xFFFFFFFF) and a level below 0
// leave their mirror as it is.
void MdimoraAppData::vWriteMirrors(int group, u32 rgb, u32 xy, u32 waf, int level) {
  auto write = [&](u32& lastRGB, u32& lastXY, u32& lastLWAF) {
    if (rgb != 0xFFFFFF) lastRGB = rgb;
    if (xy != 0xFFFFFFFF) lastXY = xy;
    // One word holds two things: the level in the top byte and WAF in the lower 24 bits. Each
    // write keeps the other part: level 100 written to 0x00112233 gives 0x64112233, and a later
    // WAF write leaves the 0x64 in place.
    if (waf != 0xFFFFFF) lastLWAF = (lastLWAF & 0xFF000000u) | (waf & 0xFFFFFF);
    if (level >= 0) lastLWAF = (lastLWAF & 0xFFFFFF) | static_cast<u32>(level & 0xFF) << 24;
  };
  // Short addresses arrive as -1 from iMirrorIndex and write nothing.
  if (group < 0) return;
  if (group >= kBroadcast) {
    write(m_u32LastRGBBroad, m_u32LastXYBroad, m_u32LastLWAFBroad);
    // A broadcast reaches the groups as well, so their mirrors must follow; otherwise a group
    // getter would still return the value from before the broadcast.
    for (int g = 0; g < 16; g++) write(m_au32LastRGB[g], m_au32LastXY[g], m_au32LastLWAF[g]);
  } else {
    write(m_au32LastRGB[group], m_au32LastXY[group], m_au32LastLWAF[group]);
  }
}

// The four vSetLast setters share vWriteMirrors and pass the not-set value for the parts they do
// not own, so setting a colour cannot disturb the level or another colour.
void MdimoraAppData::vSetLast_RGB(u32 addrType, u32 addr, u32 rgb) {
  vWriteMirrors(iMirrorIndex(static_cast<int>(addrType), static_cast<int>(addr)), rgb, 0xFFFFFFFF, 0xFFFFFF,
                -1);
}
void MdimoraAppData::vSetLast_XY(int addrType, int addr, u32 xy) {
  vWriteMirrors(iMirrorIndex(addrType, addr), 0xFFFFFF, xy, 0xFFFFFF, -1);
}
void MdimoraAppData::vSetLast_WAF(int addrType, int addr, u32 waf) {
  vWriteMirrors(iMirrorIndex(addrType, addr), 0xFFFFFF, 0xFFFFFFFF, waf, -1);
}
void MdimoraAppData::vSetLast_LightLevel(int addrType, int addr, u8 level) {
  vWriteMirrors(iMirrorIndex(addrType, addr), 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFF, level);
}

// ---- flag setters and getters --------------------------------------------------------

void MdimoraAppData::vSetStatusFlagsBroad(int light, int dim) {
  if (light != 255) m_i32StatusLightBroad = light ? 1 : 0;
  if (dim != 255) m_i32StatusDimBroad = dim ? 1 : 0;
}

void MdimoraAppData::vSetStatusFlagsGroup(int group, int light, int dim) {
  // Bit 0 of a group's word is light and bit 1 is dim. With the word at 3, light 0 and dim 255
  // give 2: light is cleared and dim is kept.
  auto set = [&](u32& w) {
    if (light != 255) w = (w & ~1u) | (light ? 1u : 0u);
    if (dim != 255) w = (w & ~2u) | (dim ? 2u : 0u);
  };
  // Here 255 means all 16 groups, and numbers from 16 to 254 are ignored. That differs from
  // iMirrorIndex, which takes a group above 15 as the broadcast.
  if (group == 255) {
    for (u32& w : m_au32StatusFlagsGroup) set(w);
  } else if (group >= 0 && group <= 15) {
    set(m_au32StatusFlagsGroup[group]);
  }
}

// Address 255 is every address of both buses; an address 0-63 is that address
// of bus 0 or 1, or of both buses for 255 (or any other bus but 222). Other
// addresses are not in the data model.
void MdimoraAppData::vSetStatusFlagsShort(int bus, int addr, int light, int dim) {
  if (bus == DALI_BUS_NONE) return;
  if (addr != 255 && (addr < 0 || addr > 63)) return;
  for (int b = 0; b < 2; b++) {
    // The bus only narrows a single address: address 5 on bus 1 skips b = 0, while address 255
    // covers both buses whatever bus is given.
    if (addr != 255 && (bus == 0 || bus == 1) && b != bus) continue;
    for (int a = 0; a < 64; a++) {
      if (addr != 255 && a != addr) continue;
      vSetBit(m_au64StatusLightShort[b], a, light);
      vSetBit(m_au64StatusDimShort[b], a, dim);
    }
  }
}

bool MdimoraAppData::bGetStatusFlags(int bus, int addrType, int addr, int& light, int& dim) {
  // With no bus selected both flags read 1, without a look at the stored state.
  if (bus == DALI_BUS_NONE) {
    light = dim = 1;
    return true;
  }
  if (addrType == ADDR_GROUP && addr >= 0 && addr <= 15) {
    light = m_au32StatusFlagsGroup[addr] & 1;
    dim = (m_au32StatusFlagsGroup[addr] >> 1) & 1;
    return true;
  }
  if (addrType == ADDR_SHORT) {
    if (addr < 0 || addr > 63) return false;
    // A bus other than 0 reads the second bus, so a query for both buses returns the flags of bus
    // 1.
    const int b = bus == 0 ? 0 : 1;
    light = static_cast<int>((m_au64StatusLightShort[b] >> addr) & 1);
    dim = static_cast<int>((m_au64StatusDimShort[b] >> addr) & 1);
    return true;
  }
  // Groups 0 to 15 have returned already, so a group that gets here is out of range and is
  // answered with the broadcast flags.
  if (addrType == ADDR_BROADCAST || addrType == ADDR_GROUP) {
    light = m_i32StatusLightBroad;
    dim = m_i32StatusDimBroad;
    return true;
  }
  // On false, light and dim are not written; the caller's variables keep what they held.
  return false;
}

// ---- device masks ------------------------------------------------------------------

void MdimoraAppData::vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask() {
  // The masks are built up by OR over both buses, so they must start at zero or groups of removed
  // devices would stay in them.
  m_u16GroupContainRgbDeviceMask = 0;
  m_u16GroupContainXyDeviceMask = 0;
  m_au64ShortAddressIsUsedMask[0] = m_au64ShortAddressIsUsedMask[1] = 0;
  u16 used = 0;
  for (int b = 0; b < 2; b++) {
    MDALIBusEx& bus = b ? m_tDALIBusB : m_tDALIBusA;
    for (u32 a = 0; a < 64; a++) {
      const DALIBallast* dev = bus.ptGetDeviceAt(a, 3, 255);
      if (!dev) {
        // An empty address must lose its old groups, since the propagation walks this table and
        // would go on counting a device that is gone.
        m_au16ShortToGroup[a][b] = 0;
        continue;
      }
      m_au64ShortAddressIsUsedMask[b] |= u64Bit(static_cast<int>(a));
      m_au16ShortToGroup[a][b] = dev->m_u16GroupMask;
      used |= dev->m_u16GroupMask;
      // The colour feature bits are looked at for device type 8 only. A device in groups 1 and 3
      // (mask 0x000A) marks both groups at once.
      if (dev->m_u8DeviceType == 8) {
        if (dev->m_u8ColourFeatures & 0xFC) m_u16GroupContainRgbDeviceMask |= dev->m_u16GroupMask;
        if (dev->m_u8ColourFeatures & 0x01) m_u16GroupContainXyDeviceMask |= dev->m_u16GroupMask;
      }
    }
  }
  m_u16GroupIsUsedMask = used;
}

void MdimoraAppData::vTakeGroupsFromDevices() {
  u32 blind = 0, tc = 0;
  for (MDALIBusEx* bus : {&m_tDALIBusA, &m_tDALIBusB})
    for (u32 a = 0; a < 64; a++) {
      const DALIBallast* dev = bus->ptGetDeviceAt(a, 3, 255);
      if (!dev) continue;
      if (dev->m_u8DeviceType == 240) blind |= dev->m_u16GroupMask;
      if (dev->m_u8DeviceType == 8 && (dev->m_u8ColourFeatures & 0x02)) tc |= dev->m_u16GroupMask;
    }
  // The flash is written only when one of the two masks really differs, not on each call. The new
  // masks are stored before the save, so that it can include them.
  const bool changed = blind != m_u32GroupType240Mask || tc != m_u32GroupTcDeviceMask;
  m_u32GroupType240Mask = blind;
  m_u32GroupTcDeviceMask = tc;
  // A failed save is told by the save itself; the masks stay in use and the
  // next save writes them.
  if (changed) (void)bSaveAll();
  vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
  // After the groups are taken over, the light and dim flags of all devices, groups and the
  // broadcast start again from 0, as the earlier states may belong to another assignment.
  vSetStatusFlagsShort(255, 255, 0, 0);
  vSetStatusFlagsGroup(255, 0, 0);
  vSetStatusFlagsBroad(0, 0);
  for (u8 g = 0; g < 16; ++g) vSetAutomaticallyColorModeOfGroupInAllScenes(g);
}

// ---- propagation ----------------------------------------------------------------------

void MdimoraAppData::vSetStatusFlagsCrossDependencies(int addrType, int addr, int light, int dim) {
  // Flags travel down to the devices first and then up again. If group 2 is switched off and one
  // of its devices is also in group 5, that device goes dark, and the step back up clears the
  // light flag of group 5 too. For a short address the caller has already set the device, so only
  // the way up is left.
  if (addrType == ADDR_GROUP && addr > 15) addrType = ADDR_BROADCAST;
  if (addrType == ADDR_BROADCAST) {
    vSetStatusFlagsGroup(255, light, dim);
    vSetStatusFlagsShort(DALI_BUS_BOTH, 255, light, dim);
  } else if (addrType == ADDR_GROUP && addr >= 0) {
    for (int b = 0; b < 2; b++)
      for (int a = 0; a < 64; a++)
        if (m_au16ShortToGroup[a][b] & (1u << addr)) {
          vSetBit(m_au64StatusLightShort[b], a, light);
          vSetBit(m_au64StatusDimShort[b], a, dim);
        }
  }
  vSetStatusFlagsToGroupDependencies();
  // This must come after the group step, because it reads the group light flags just worked out
  // there.
  vSetStatusFlagsGroupToBroadDependencies();
}

void MdimoraAppData::vSetStatusFlagsToGroupDependencies() {
  for (int g = 0; g < 16; g++) {
    // Groups without a device keep the flags they were given directly.
    if (!(m_u16GroupIsUsedMask & (1u << g))) continue;
    // Light and dim start as true and one device without the flag turns them false, over both
    // buses together.
    bool allLit = true, allDim = true, any = false;
    for (int b = 0; b < 2; b++)
      for (int a = 0; a < 64; a++) {
        if (!(m_au16ShortToGroup[a][b] & (1u << g))) continue;
        any = true;
        allLit = allLit && ((m_au64StatusLightShort[b] >> a) & 1);
        allDim = allDim && ((m_au64StatusDimShort[b] >> a) & 1);
      }
    // Without this check a group with no member in the table would count as fully lit.
    if (!any) continue;
    // Light is set or cleared, but dim is only ever set: if not every device is dim, 255 leaves
    // the group's dim flag as it was. Two devices, one lit and one dark, give light 0.
    vSetStatusFlagsGroup(g, allLit ? 1 : 0, allDim ? 1 : 255);
  }
}

// One used group that is not lit is enough to clear the broadcast light flag. This step never sets
// the flag and does not touch dim; setting is left to vSetStatusFlagsBroad.
void MdimoraAppData::vSetStatusFlagsGroupToBroadDependencies() {
  for (int g = 0; g < 16; g++)
    if ((m_u16GroupIsUsedMask & (1u << g)) && !(m_au32StatusFlagsGroup[g] & 1)) {
      m_i32StatusLightBroad = 0;
      return;
    }
}

// ---- the update for one command -----------------------------------------------------------

// Steps for one target: the flags and level of the command (sceneLevel is the
// scene's level of the target for GO TO SCENE), the target's flags, the
// propagation. lastLight keeps the last light value written.
void MdimoraAppData::vApplyCmdToTarget(u32 cmd, int value, int bus, int addrType, int addr, int sceneLevel,
                                       int& lastLight) {
  // For short addresses 255 is let through, as it stands for all of them.
  if (addrType == ADDR_SHORT && addr != 255 && (addr < 0 || addr > 63)) return;
  int light, dim, level = -1;
  if (bDALIIsGoToScene(cmd)) {
    const tagScene& scene = m_atScene[cmd - DALI_GO_TO_SCENE];
    // A scene level above 100, or a scene not in use, means no change for this target: mirrors,
    // flags and lastLight stay as they are.
    if (sceneLevel < 0 || sceneLevel > 100 || !scene.u8Used) return;
    light = sceneLevel ? 1 : 0;
    dim = sceneLevel ? 0 : 1;
    level = static_cast<int>(MDALIBus::u32GetDSIVal(static_cast<u32>(sceneLevel), true));
  } else {
    switch (cmd) {
      case DALI_OFF:
        light = 0;
        dim = 1;
        level = 0;
        break;
      case DALI_UP:
        // UP and DOWN do not tell whether the lamp is on, so light stays unchanged and only the
        // dim flag is written.
        light = 255;
        dim = 0;
        break;
      case DALI_DOWN:
        light = 255;
        dim = 1;
        break;
      case DALI_RECALL_MAX_LEVEL:
        light = 1;
        dim = 1;
        level = 100;
        break;
      // The resulting level is not known here, so level stays -1 and the mirror keeps its last
      // value; ON AND STEP UP is handled alike.
      case DALI_RECALL_MIN_LEVEL:
        light = 1;
        dim = 1;
        break;
      case DALI_ON_AND_STEP_UP:
        light = 1;
        dim = 1;
        break;
      case DALI_PSEUDO_PERCENT:
        light = value ? 1 : 0;
        dim = value ? 0 : 1;
        level = value;
        break;
      case DALI_PSEUDO_LEVEL:
        light = value ? 1 : 0;
        dim = value ? 0 : 1;
        level = static_cast<int>(MDALIBus::u32GetDSIVal(static_cast<u32>(value), true));
        break;
      default:
        // Other commands have no effect on light or dim, and lastLight is left alone so that the
        // caller reports no change.
        return;
    }
  }
  if (level >= 0) vWriteMirrors(iMirrorIndex(addrType, addr), 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFF, level);

  if (addrType == ADDR_BROADCAST) {
    // The target's own flags come first, because the propagation may correct them: a broadcast
    // light flag set here is cleared again if a used group turns out not to be lit.
    vSetStatusFlagsBroad(light, dim);
  } else if (addrType == ADDR_GROUP) {
    vSetStatusFlagsGroup(addr, light, dim);
  } else if (addrType == ADDR_SHORT) {
    vSetStatusFlagsShort(bus, addr, light, dim);
  } else {
    return;
  }
  lastLight = light;
  vSetStatusFlagsCrossDependencies(addrType, addr, light, dim);
}

void MdimoraAppData::vSetStatusFlagsAccordingCmd(u32 cmd, int value, int bus, int addrType, int addr,
                                                 bool markScene) {
  if (bus == DALI_BUS_NONE) return;
  if (addrType == ADDR_GROUP && (addr < 0 || addr > 15)) {
    addrType = ADDR_BROADCAST;
    addr = 0;
  }
  // Stays 255 as long as no target has written a definite light value; only then is the change
  // flag at the end left unset.
  int lastLight = 255;

  if (bDALIIsGoToScene(cmd)) {
    const tagScene& s = m_atScene[cmd - DALI_GO_TO_SCENE];
    // The active scene is noted before the target is looked at, so it is also noted for a short
    // address, for which nothing else is done here: scenes hold levels for the broadcast and the
    // groups only.
    if (markScene) m_i32ActiveSceneCmd = i32SceneKeyOfCommand(cmd);
    if (addrType == ADDR_BROADCAST) {
      // Entry 0 of a scene belongs to the broadcast and entry g + 1 to group g. This call also
      // writes the broadcast values into all 16 group mirrors, so the group loop has to follow it;
      // in the other order the groups' own values would be lost.
      vWriteMirrors(kBroadcast, s.au32RGB[0], s.au32XY[0], s.au32WAF[0], s.au8Level[0]);
      for (int g = 0; g < 16; g++)
        vWriteMirrors(g, s.au32RGB[g + 1], s.au32XY[g + 1], s.au32WAF[g + 1], s.au8Level[g + 1]);
      // Each group is applied with its own level, since a scene can light one group and switch off
      // another: level 40 gives light 1 and dim 0, level 0 gives light 0 and dim 1.
      for (int g = 0; g < 16; g++)
        vApplyCmdToTarget(cmd, value, bus, ADDR_GROUP, g, s.au8Level[g + 1], lastLight);
    } else if (addrType == ADDR_GROUP) {
      vWriteMirrors(addr, s.au32RGB[addr + 1], 0xFFFFFFFF, s.au32WAF[addr + 1], s.au8Level[addr + 1]);
      vApplyCmdToTarget(cmd, value, bus, ADDR_GROUP, addr, s.au8Level[addr + 1], lastLight);
    }
  } else {
    // Switching off, UP, DOWN and a direct level of 0 end the recalled scene.
    const bool ends =
        cmd == DALI_OFF || cmd == DALI_UP || cmd == DALI_DOWN || (cmd >= DALI_PSEUDO_LEVEL && value == 0);
    if (markScene && ends) m_i32ActiveSceneCmd = -1;
    vApplyCmdToTarget(cmd, value, bus, addrType, addr, -1, lastLight);
  }
  if (lastLight != 255) m_bStatusFlagsChanged = 1;
}
