// The scene records of the data model: the colour mode a group gets from its
// colour gear, the comparison the scene editor asks, the reset after a device
// search and the recall of a scene as a direct level.
#include <cstring>
#include <string>
#include <vector>

#include "AppDataFixture.h"

namespace {

// DT8 colour-type features: bit 0 xy, bit 1 colour temperature, bits 2-7 primaries and RGBWAF channels.
const u8 kXy = 0x01, kTc = 0x02, kRgb = 0x04, kWaf = 0x20;

class Scenes : public AppDataTest {};

// The expected bytes are built from two halves. The low four bits collect the kinds of colour gear
// in the group (1 xy, 2 colour temperature, 8 RGBWAF), and the high four hold the one kind chosen
// with the same values. The kind with the most devices wins. In the first case two RGBWAF devices
// beat one xy device, so 0x80 | 0x08 | 0x01 = 0x89. In a tie RGBWAF goes before xy, and colour
// temperature before xy.
TEST_F(Scenes, AutomaticColourModeOfAGroupFromItsColourGear) {
  struct Dev {
    int bus;
    u8 shortAddress;
    u16 groups;
    u8 type;
    u8 features;
  };
  // Group membership is a bit mask with bit n for group n, so one device can belong to several
  // groups.
  const u16 g2 = 1u << 2;
  const struct {
    const char* name;
    std::vector<Dev> devices;
    u8 mode;
  } cases[] = {
      {"two RGBWAF devices and one xy device",
       {{0, 1, g2, 8, kRgb}, {1, 2, g2, 8, kWaf}, {0, 3, g2, 8, kXy}},
       0x89},
      {"one colour-temperature device", {{1, 9, g2, 8, kTc}}, 0x22},
      {"xy and colour temperature tie: colour temperature", {{0, 1, g2, 8, kXy}, {0, 2, g2, 8, kTc}}, 0x23},
      {"more xy than colour temperature", {{0, 1, g2, 8, kXy}, {1, 1, g2, 8, kXy}, {0, 2, g2, 8, kTc}}, 0x13},
      {"RGBWAF ties with xy: RGBWAF", {{0, 1, g2, 8, kRgb}, {0, 2, g2, 8, kXy}}, 0x89},
      {"one device counts in every kind it has", {{0, 1, g2, 8, kXy | kTc | kRgb}}, 0x8B},
      {"no colour gear", {{0, 1, g2, 6, 0}}, 0},
      {"features of gear that is not DT8 do not count", {{0, 1, g2, 6, kXy | kTc}}, 0},
      {"colour gear of other groups does not count", {{0, 1, 1u << 3, 8, kRgb}, {1, 4, 1u << 1, 8, kTc}}, 0},
      {"DT8 gear without colour features", {{0, 1, g2 | 1u << 5, 8, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh data model, or the gear of the cases before it would be counted too.
    SetUp();
    // The marker in group 3 shows whether the call for group 2 writes into a neighbouring entry.
    for (tagScene& s : data->m_atScene) s.au8ColorMode[3] = 0x55;  // another group's modes
    for (const Dev& d : c.devices) Gear(d.bus, d.shortAddress, d.groups, d.type, d.features);
    data->vSetAutomaticallyColorModeOfGroupInAllScenes(2);
    for (u8 scene = 0; scene < 16; scene++) {
      EXPECT_EQ(data->u8GetColorModeOfGroupInScene(2, scene), c.mode) << "scene " << int(scene);
      EXPECT_EQ(data->u8GetColorModeOfGroupInScene(3, scene), 0x55) << "scene " << int(scene);
    }
  }
  // Group numbers outside 0-15 change nothing.
  data->vSetAutomaticallyColorModeOfGroupInAllScenes(16);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(16, 0), 0);
}

TEST_F(Scenes, ColourModeOfOneGroupInOneScene) {
  data->vSetColorModeOfGroupInScene(4, 7, 0x23);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(4, 7), 0x23);
  // The mode array has no broadcast entry: group 4 is at index 4, while in the 17-entry arrays it
  // would be at index 5.
  EXPECT_EQ(data->m_atScene[7].au8ColorMode[4], 0x23);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(4, 6), 0);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(5, 7), 0);
  // One call has the group out of range and the other the scene. Neither may touch the stored
  // 0x23, and reading with such a number gives 0.
  data->vSetColorModeOfGroupInScene(16, 7, 0x89);
  data->vSetColorModeOfGroupInScene(4, 16, 0x89);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(4, 7), 0x23);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(16, 7), 0);
  EXPECT_EQ(data->u8GetColorModeOfGroupInScene(4, 16), 0);
}

// Which changes make a working copy differ from the stored scene.
TEST_F(Scenes, ComparisonLeavesOutTheUsedFlagAndTheGroupSwatches) {
  const tagScene stored = data->m_atScene[5];
  // Mind the two index schemes. Levels, xy, RGB, W/A/F and swatches have 17 entries, broadcast at
  // 0 and group g at g + 1, so group 15 is at 16. Colour temperatures and modes have 16 entries
  // with group g at g. Of the swatches only the broadcast one counts in the comparison.
  const struct {
    const char* name;
    void (*change)(tagScene&);
    bool equal;
  } cases[] = {
      {"unchanged", [](tagScene&) {}, true},
      {"used flag", [](tagScene& s) { s.u8Used = 1; }, true},
      {"swatch of group 0", [](tagScene& s) { s.au32DisplayColor[1] = 0x123456; }, true},
      {"swatch of group 15", [](tagScene& s) { s.au32DisplayColor[16] = 0; }, true},
      {"broadcast swatch", [](tagScene& s) { s.au32DisplayColor[0] = 0x123456; }, false},
      {"broadcast level", [](tagScene& s) { s.au8Level[0] = 40; }, false},
      {"level of group 15", [](tagScene& s) { s.au8Level[16] = 0; }, false},
      {"colour temperature of group 15", [](tagScene& s) { s.au32Tc[15] = 2700; }, false},
      {"xy of group 15", [](tagScene& s) { s.au32XY[16] = 0x10002000; }, false},
      {"RGB of broadcast", [](tagScene& s) { s.au32RGB[0] = 0xFF0000; }, false},
      {"W/A/F of group 7", [](tagScene& s) { s.au32WAF[8] = 0x00FF00; }, false},
      {"colour mode of group 15", [](tagScene& s) { s.au8ColorMode[15] = 0x22; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagScene copy = stored;
    c.change(copy);
    // Both operand orders and the negated operator are checked, so that the three cannot drift
    // apart when a field is added to one of them.
    EXPECT_EQ(copy == stored, c.equal);
    EXPECT_EQ(stored == copy, c.equal);
    EXPECT_EQ(copy != stored, !c.equal);
  }
}

TEST_F(Scenes, ResetClearsColoursAndUseButKeepsLevelsXyAndModes) {
  // Every field gets a value other than the one the reset writes, so that a cleared field can be
  // told from a kept one.
  for (tagScene& s : data->m_atScene) {
    s.u8Used = 1;
    for (int i = 0; i < 17; i++) {
      s.au8Level[i] = static_cast<u8>(i);
      s.au32XY[i] = 0x1000u + i;
      s.au32RGB[i] = 0x20u + i;
      s.au32DisplayColor[i] = 0x30u + i;
      s.au32WAF[i] = 0x40u + i;
    }
    for (int g = 0; g < 16; g++) {
      s.au32Tc[g] = 3000u + g;
      s.au8ColorMode[g] = static_cast<u8>(0x80 | g);
    }
  }
  // These are copies, because the reset changes the record in place.
  const tagScene before = data->m_atScene[3];
  const tagScene neighbour = data->m_atScene[4];
  data->vResetScene(3);
  const tagScene& s = data->m_atScene[3];
  EXPECT_EQ(s.u8Used, 0);
  for (int i = 0; i < 17; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.au32RGB[i], 0xFFFFFFu);
    EXPECT_EQ(s.au32WAF[i], 0xFFFFFFu);
    EXPECT_EQ(s.au32DisplayColor[i], 0x9191AAu);
    EXPECT_EQ(s.au8Level[i], before.au8Level[i]);
    EXPECT_EQ(s.au32XY[i], before.au32XY[i]);
  }
  for (int g = 0; g < 16; g++) {
    EXPECT_EQ(s.au32Tc[g], 0xFFFFu);
    EXPECT_EQ(s.au8ColorMode[g], before.au8ColorMode[g]);
  }
  // A byte comparison is used because operator== leaves out the used flag and the group swatches,
  // and a change to those in scene 4 would go unnoticed.
  EXPECT_EQ(std::memcmp(&data->m_atScene[4], &neighbour, sizeof neighbour), 0);
  // A scene number outside 0-15 resets nothing.
  const tagScene last = data->m_atScene[15];
  // Scene 15 is the one watched, since a number cut down to the valid range would end there.
  data->vResetScene(16);
  data->vResetScene(255);
  EXPECT_EQ(std::memcmp(&data->m_atScene[15], &last, sizeof last), 0);
}

// GO TO SCENE commands are 16 plus the scene number, so 20 recalls scene 4 and 31 scene 15. The
// call looks up the level stored for the addressed group or for broadcast and turns the recall
// into a direct level.
TEST_F(Scenes, SceneRecallAsADirectLevel) {
  tagScene& s4 = data->m_atScene[4];
  s4.u8Used = 1;
  s4.au8Level[0] = 70;       // broadcast
  s4.au8Level[1 + 1] = 40;   // group 1
  s4.au8Level[1 + 2] = 255;  // group 2 is not in the scene
  s4.au8Level[1 + 3] = 100;
  s4.au8Level[1 + 4] = 101;
  s4.au8Level[1 + 15] = 0;
  data->m_atScene[0].u8Used = 1;
  data->m_atScene[0].au8Level[0] = 30;
  data->m_atScene[15].u8Used = 1;
  data->m_atScene[15].au8Level[1 + 1] = 60;
  // The level is valid but u8Used stays unset, so command 22 finds nothing to convert.
  data->m_atScene[6].au8Level[1 + 1] = 50;  // a scene not in use
  const struct {
    const char* name;
    u32 cmd;
    // Kind 2 addresses a group and 255 is broadcast, for which the address makes no difference in
    // these cases (0 and 7).
    int addrType, addr;
    // 1 means converted, 0 a valid recall for which the scene has no usable level, and -1 a
    // command or address the conversion does not handle.
    int result;
    int value;  // when the result is 1
  } cases[] = {
      {"group 1 of scene 4", 20, 2, 1, 1, 40},
      {"broadcast of scene 4", 20, 255, 0, 1, 70},
      {"scene 0", 16, 255, 7, 1, 30},
      {"scene 15", 31, 2, 1, 1, 60},
      {"level 100", 20, 2, 3, 1, 100},
      {"level 0", 20, 2, 15, 1, 0},
      {"group not in the scene", 20, 2, 2, 0, 0},
      {"level above 100", 20, 2, 4, 0, 0},
      {"scene not in use", 22, 2, 1, 0, 0},
      {"group 16", 20, 2, 16, -1, 0},
      {"group -1", 20, 2, -1, -1, 0},
      {"short address", 20, 3, 1, -1, 0},
      {"address kind 0", 20, 0, 1, -1, 0},
      {"scene 16", 32, 2, 1, -1, 0},
      {"a command below GO TO SCENE", 15, 2, 1, -1, 0},
      {"the scene number is taken as 16 bits", 0x10014, 2, 1, 1, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    u32 cmd = c.cmd;
    int value = -7;
    EXPECT_EQ(data->i32TransferGoToSCENEnToDirectLightControl(cmd, value, c.addrType, c.addr), c.result);
    // On success the command becomes 999 and the value the level. Otherwise both arguments keep
    // what the caller passed, which the -7 makes visible. For 0x10014 only the low 16 bits count:
    // 0x0014 is 20, hence scene 4.
    EXPECT_EQ(cmd, c.result == 1 ? 999u : c.cmd);
    EXPECT_EQ(value, c.result == 1 ? c.value : -7);
  }
}

}  // namespace
