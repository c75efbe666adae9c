// Status flags, device masks and last values of the data model over one small
// installation: bus A short 0 in groups 2 and 5, short 1 in group 5; bus B
// short 3 in group 2.
#include <cstdio>
#include <string>

#include "AppDataFixture.h"

namespace {

class Status : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    Gear(0, 0, 0x0024);
    Gear(0, 1, 0x0020);
    Gear(1, 3, 0x0004);
    data->vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
  }
  // Every target lit at 100 % (RECALL MAX LEVEL by broadcast) or dark (OFF).
  void Start(bool lit) {
    data->vSetStatusFlagsAccordingCmd(lit ? 5 : 0, 0, 255, ADDR_BROADCAST, 0, false);
    data->m_bStatusFlagsChanged = 0;
  }
  std::string Short(int bus, int a) {
    int l = 0, d = 0;
    data->bGetStatusFlags(bus, ADDR_SHORT, a, l, d);
    return std::to_string(l) + std::to_string(d);
  }
  // "broadcast light dim | group words 2 3 5 | shorts A0 A1 A3 B1 B3 (light dim)
  //  | level bytes broadcast, group 2, group 5 | changed flag".
  std::string Snapshot() {
    char s[200];
    const MdimoraAppData& m = *data;
    std::snprintf(s, sizeof s, "B%d%d g%u%u%u A%s,%s,%s B%s,%s L%u/%u/%u C%d", m.m_i32StatusLightBroad,
                  m.m_i32StatusDimBroad, m.m_au32StatusFlagsGroup[2], m.m_au32StatusFlagsGroup[3],
                  m.m_au32StatusFlagsGroup[5], Short(0, 0).c_str(), Short(0, 1).c_str(), Short(0, 3).c_str(),
                  Short(1, 1).c_str(), Short(1, 3).c_str(), m.m_u32LastLWAFBroad >> 24,
                  m.m_au32LastLWAF[2] >> 24, m.m_au32LastLWAF[5] >> 24, m.m_bStatusFlagsChanged);
    return s;
  }
};

// One row per rule: the command kind, its target and bus, from a lit or a dark
// installation, and the whole status afterwards.
struct tagCmdCase {
  const char* name;
  bool lit;
  u32 cmd;
  int value, bus, kind, addr;
  std::string after;
};

TEST_F(Status, EveryCommandKindSetsTheFlagsOfItsTargetAndPropagates) {
  const int arc254 = static_cast<int>(MDALIBus::u32GetDSIVal(254, true));
  const std::string lvl254 = std::to_string(arc254);
  const std::string arcAll = "L" + lvl254 + "/" + lvl254 + "/" + lvl254;
  const tagCmdCase cases[] = {
      // OFF by broadcast: every target dark, every level byte 0.
      {"off broadcast", true, 0, 0, 255, ADDR_BROADCAST, 0, "B01 g222 A01,01,01 B01,01 L0/0/0 C1"},
      // A group number above 15 is the broadcast.
      {"off group 20", true, 0, 0, 255, ADDR_GROUP, 20, "B01 g222 A01,01,01 B01,01 L0/0/0 C1"},
      {"max broadcast", false, 5, 0, 255, ADDR_BROADCAST, 0, "B11 g333 A11,11,11 B11,11 L100/100/100 C1"},
      // UP keeps the light flags: group 2 and its devices only lose the dim
      // flag; group 5 keeps its dim flag (not all its devices lost theirs).
      {"up group 2", true, 1, 0, 255, ADDR_GROUP, 2, "B11 g133 A10,11,11 B11,10 L100/100/100 C0"},
      {"down group 2", false, 2, 0, 255, ADDR_GROUP, 2, "B01 g222 A01,01,01 B01,01 L0/0/0 C0"},
      // A direct level to group 2 lights its devices; group 5 is recomputed
      // from its devices (one is still dark), so the broadcast is dark too.
      {"50 % group 2", false, 998, 50, 255, ADDR_GROUP, 2, "B01 g122 A10,01,01 B01,10 L0/50/0 C1"},
      {"0 % group 5", true, 998, 0, 255, ADDR_GROUP, 5, "B01 g232 A01,01,11 B11,11 L100/100/0 C1"},
      {"min group 5", false, 6, 0, 255, ADDR_GROUP, 5, "B01 g223 A11,11,01 B01,01 L0/0/0 C1"},
      {"on step up bcast", false, 8, 0, 255, ADDR_BROADCAST, 0, "B11 g333 A11,11,11 B11,11 L0/0/0 C1"},
      // A heard arc level: converted as a level in percent.
      {"arc 254 broadcast", false, 999, 254, 255, ADDR_BROADCAST, 0,
       "B10 g111 A10,10,10 B10,10 " + arcAll + " C1"},
      // A short address on one bus; its groups follow from their devices.
      {"0 % short A1", true, 998, 0, 0, ADDR_SHORT, 1, "B01 g332 A11,01,11 B11,11 L100/100/100 C1"},
      // Both buses: that address on bus A and on bus B, not every address.
      {"off short 3 both", true, 0, 0, 255, ADDR_SHORT, 3, "B01 g233 A11,11,01 B11,01 L100/100/100 C1"},
      {"bus none", true, 0, 0, 222, ADDR_BROADCAST, 0, "B11 g333 A11,11,11 B11,11 L100/100/100 C0"},
      {"no status meaning", true, 9, 0, 255, ADDR_BROADCAST, 0, "B11 g333 A11,11,11 B11,11 L100/100/100 C0"},
      {"short out of range", true, 0, 0, 0, ADDR_SHORT, 64, "B11 g333 A11,11,11 B11,11 L100/100/100 C0"},
  };
  for (const tagCmdCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.lit);
    data->vSetStatusFlagsAccordingCmd(c.cmd, c.value, c.bus, c.kind, c.addr, false);
    EXPECT_EQ(Snapshot(), c.after);
  }
}

TEST_F(Status, SceneRecallTakesFlagsLevelsAndColoursFromTheScene) {
  tagScene& s4 = data->m_atScene[4];
  s4.u8Used = 1;
  s4.au8Level[1 + 5] = 0;  // group 5 off; every other slot not in the scene
  s4.au32RGB[0] = 0x112233;
  s4.au32RGB[1 + 5] = 0x445566;
  s4.au32XY[0] = 0x10002000;
  s4.au32WAF[1 + 2] = 0x0A0B0C;
  tagScene& s6 = data->m_atScene[6];  // not used
  s6.au32RGB[0] = 0x778899;
  s6.au8Level[0] = 40;

  struct {
    const char* name;
    u32 cmd;
    int kind, addr;
    const char* after;
    u32 rgb2, rgb5, lwaf2;
  } cases[] = {
      // Group 5 goes dark with its devices; group 2 follows its devices; group 3
      // (not in the scene) keeps its flags; the broadcast goes dark.
      {"scene 4 broadcast", 20, ADDR_BROADCAST, 0, "B01 g232 A01,01,11 B11,11 L255/255/0 C1", 0x112233,
       0x445566, 0xFF0A0B0C},
      {"scene 4 group 5", 20, ADDR_GROUP, 5, "B01 g232 A01,01,11 B11,11 L100/100/0 C1", 0xFFFFFF, 0x445566,
       0x64FFFFFF},
      // An unused scene changes no flag, but its colours reach the mirrors.
      {"scene 6 broadcast", 22, ADDR_BROADCAST, 0, "B11 g333 A11,11,11 B11,11 L40/255/255 C0", 0x778899,
       0x778899, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start(true);
    data->vSetLast_RGB(255, 0, 0);
    data->m_u32LastRGBBroad = 0xFFFFFF;
    for (int g = 0; g < 16; g++) {
      data->m_au32LastRGB[g] = 0xFFFFFF;
      data->m_au32LastLWAF[g] |= 0xFFFFFF;
    }
    data->vSetStatusFlagsAccordingCmd(c.cmd, 0, 255, c.kind, c.addr, true);
    EXPECT_EQ(Snapshot(), c.after);
    EXPECT_EQ(data->m_au32LastRGB[2], c.rgb2);
    EXPECT_EQ(data->m_au32LastRGB[5], c.rgb5);
    EXPECT_EQ(data->m_au32LastLWAF[2], c.lwaf2);
    EXPECT_EQ(data->i16get_active_scene(), static_cast<i16>(c.cmd));
  }
  EXPECT_EQ(data->m_u32LastXYBroad, 0x10002000u);
  // A marked OFF clears the active scene.
  data->vSetStatusFlagsAccordingCmd(0, 0, 255, ADDR_BROADCAST, 0, true);
  EXPECT_EQ(data->i16get_active_scene(), -4987);
}

TEST_F(Status, GettersAndSettersOfFlags) {
  struct {
    int bus, kind, addr;
    bool found;
    int light, dim;
  } gets[] = {
      {222, ADDR_GROUP, 0, true, 1, 1},  // no bus: both flags set
      {0, 7, 0, false, -1, -1},          // unknown kind: outputs untouched
      {0, ADDR_SHORT, 64, false, -1, -1}, {0, ADDR_SHORT, 63, true, 0, 1},
      {0, ADDR_GROUP, 5, true, 0, 1},     {0, ADDR_GROUP, 16, true, 0, 1},  // broadcast
      {1, ADDR_BROADCAST, 0, true, 0, 1},
  };
  for (const auto& g : gets) {
    SCOPED_TRACE(std::to_string(g.bus) + "/" + std::to_string(g.kind) + "/" + std::to_string(g.addr));
    int l = -1, d = -1;
    EXPECT_EQ(data->bGetStatusFlags(g.bus, g.kind, g.addr, l, d), g.found);
    EXPECT_EQ(l, g.light);
    EXPECT_EQ(d, g.dim);
  }

  struct {
    int bus, addr;
    const char* after;  // A0 A63 B0 B63 as light+dim
  } shorts[] = {
      {0, 255, "00 00 00 00"},  // address 255 clears both buses
      {0, 5, "11 11 11 11"},     {1, 0, "11 11 00 11"},
      {0, 63, "11 00 11 11"},    {255, 0, "00 11 00 11"},  // both buses, that address
      {222, 255, "11 11 11 11"}, {0, 64, "11 11 11 11"},   // outside the data model
      {0, -1, "11 11 11 11"},
  };
  for (const auto& c : shorts) {
    SCOPED_TRACE(std::to_string(c.bus) + "/" + std::to_string(c.addr));
    data->vSetStatusFlagsShort(255, 255, 1, 1);
    data->vSetStatusFlagsShort(c.bus, c.addr, 0, 0);
    EXPECT_EQ(Short(0, 0) + " " + Short(0, 63) + " " + Short(1, 0) + " " + Short(1, 63), c.after);
  }

  data->vSetStatusFlagsGroup(255, 1, 255);
  data->vSetStatusFlagsGroup(16, 0, 0);
  data->vSetStatusFlagsGroup(-1, 0, 0);
  for (int g = 0; g < 16; g++) EXPECT_EQ(data->m_au32StatusFlagsGroup[g], 3u) << g;
}

TEST_F(Status, MasksAreRebuiltFromBothBuses) {
  Gear(1, 10, 0x0080, 8, 0x05);  // xy and primaries
  Gear(0, 20, 0x0100, 8, 0x02);  // colour temperature only
  Gear(0, 63, 0x8000, 1);
  data->vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
  EXPECT_EQ(data->u16GetGroupContainRgbDeviceMask(), 0x0080);
  EXPECT_EQ(data->i16GetGroupContainXyDeviceMask(), 0x0080);
  EXPECT_EQ(data->u16GetGroupIsUsedMask(), 0x81A4);
  EXPECT_EQ(data->u64GetShortAddressIsUsedMask(0), (1ULL << 0) | (1ULL << 1) | (1ULL << 20) | (1ULL << 63));
  EXPECT_EQ(data->u64GetShortAddressIsUsedMask(1), (1ULL << 3) | (1ULL << 10));
  EXPECT_EQ(data->m_au16ShortToGroup[10][1], 0x0080);
  EXPECT_EQ(data->m_au16ShortToGroup[10][0], 0);
}

TEST_F(Status, LastValuesPerBroadcastAndGroup) {
  data->vSetLast_RGB(255, 0, 0x112233);
  EXPECT_EQ(data->u32GetLast_RGB(2, 7), 0x112233u);
  data->vSetLast_RGB(2, 7, 0x445566);
  struct {
    int kind, addr;
    u32 rgb;
  } reads[] = {{2, 16, 0x112233}, {255, 0, 0x112233}, {2, 7, 0x445566}, {3, 7, 0x112233}, {3, 70, 0x112233}};
  for (const auto& r : reads)
    EXPECT_EQ(data->u32GetLast_RGB(r.kind, r.addr), r.rgb) << r.kind << "/" << r.addr;

  data->vSetLast_XY(2, 3, 0xFFFFFFFF);  // not set: nothing changes
  EXPECT_EQ(data->u32GetLast_XY(2, 3), 0xFFFFFFFFu);
  data->vSetLast_XY(3, 3, 0x00010002);  // short address: no mirror
  EXPECT_EQ(data->u32GetLast_XY(2, 3), 0xFFFFFFFFu);

  data->vSetLast_WAF(255, 0, 0x0A0B0C);
  data->vSetLast_LightLevel(255, 0, 0);
  for (int g = 0; g < 16; g++) EXPECT_EQ(data->u32GetLast_LWAF(2, g), 0x000A0B0Cu) << g;
  EXPECT_EQ(data->u32GetLast_LWAF(255, 0), 0x000A0B0Cu);
  data->vSetLast_LightLevel(2, 4, 77);
  EXPECT_EQ(data->u8GetLast_LightLevel(2, 4), 77);
  EXPECT_EQ(data->u32GetLast_WAF(2, 4), 0x0A0B0Cu);
}

}  // namespace
