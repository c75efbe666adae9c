// The combined lamps' channel codes, their stepping over the gear and groups
// in use, and the direct levels of a colour at a brightness.
#include <gtest/gtest.h>

#include "CombinedLamp.h"
#include "MdimoraAppData.h"

namespace {

TEST(CombinedLamp, CodesDecodeAndEncodeBack) {
  const struct {
    u8 code, bus, address, kind;
  } cases[] = {{0, 0, 0, 3},     {63, 0, 63, 3},    {64, 1, 0, 3},      {127, 1, 63, 3},
               {128, 255, 0, 2}, {143, 255, 15, 2}, {144, 222, 255, 3}, {255, 222, 255, 3}};
  for (const auto& c : cases) {
    u8 bus, address, kind;
    vDecompresAddressCombinedLamp(c.code, &bus, &address, &kind);
    EXPECT_EQ(bus, c.bus) << int(c.code);
    EXPECT_EQ(address, c.address) << int(c.code);
    EXPECT_EQ(kind, c.kind) << int(c.code);
    EXPECT_EQ(u8CompresAddressCombinedLamp(bus, address, kind), c.code < 144 ? c.code : 255) << int(c.code);
  }
  char text[16];
  for (const auto& [code, offset, want] :
       {std::tuple<u8, u32, const char*>{3, 0, "A3"}, {64, 1, "B1"}, {130, 1, "G3"}, {200, 0, "n.a."}}) {
    vGenerateSubaddressTextCombinedLampPage(code, offset, text, sizeof text);
    EXPECT_STREQ(text, want);
  }
  vGenerateLampTextCombinedLampPage(4, 0, text, sizeof text);
  EXPECT_STREQ(text, "err");
}

TEST(CombinedLamp, LevelsKeepTheHueOrSwitchOff) {
  const struct {
    u32 colour;
    u8 brightness, r, g, b;
  } cases[] = {
      {0x0101FE, 50, 0, 0, 0},         // red and green come out at 0: all off
      {0xFE0000, 255, 254, 0, 0},      // the zero components do not count
      {0xFFFFFF, 255, 254, 254, 254},  // a component of 255 is full, not above
      {0xFFFFFF, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    u8 r = 1, g = 1, b = 1;
    vLogConvertCombinedLampColorsWithBrightness(c.colour, c.brightness, r, g, b);
    EXPECT_EQ(r, c.r) << std::hex << c.colour;
    EXPECT_EQ(g, c.g) << std::hex << c.colour;
    EXPECT_EQ(b, c.b) << std::hex << c.colour;
  }
}

// With A3, A7 and G2 in use.
class CombinedLampSteps : public testing::Test {
 protected:
  void SetUp() override {
    DALIBallast* a3 = d.m_tDALIBusA.AddDevice(255, 3, 6, 0);
    a3->m_u16GroupMask = 1 << 2;
    d.m_tDALIBusA.AddDevice(255, 7, 6, 0);
    d.vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
    ASSERT_EQ(d.u16GetGroupIsUsedMask(), 1 << 2);
  }
  u8& Red() { return d.m_au8CombinedLampRed[lamp.m_u8CombinedLamp]; }
  MdimoraAppData d;
  MCombinedLamp lamp;
};

TEST_F(CombinedLampSteps, NextPreviousAndKindWalkTheCodesInUse) {
  std::vector<int> next, prev;
  for (int i = 0; i < 4; i++) lamp.vNextSubaddressCombinedLamp(d, 0), next.push_back(Red());
  EXPECT_EQ(next, (std::vector<int>{3, 7, 130, 255}));
  for (int i = 0; i < 4; i++) lamp.vPrevSubaddressCombinedLamp(d, 0), prev.push_back(Red());
  EXPECT_EQ(prev, (std::vector<int>{130, 7, 3, 255}));
  // Bus B holds nothing: from A3 the next kind is the first group in use.
  Red() = 3;
  lamp.vChangeSubaddressTypeCombinedLamp(d, 0);
  EXPECT_EQ(Red(), 130);
  lamp.vChangeSubaddressTypeCombinedLamp(d, 0);
  EXPECT_EQ(Red(), 255);
  lamp.vChangeSubaddressTypeCombinedLamp(d, 0);
  EXPECT_EQ(Red(), 3);
}

TEST_F(CombinedLampSteps, AnEditEndsRestoredOrSaved) {
  d.m_au8CombinedLampGreen[0] = 7;
  lamp.vEnterLearnModeCombinedLamp(d);
  lamp.vNextSubaddressCombinedLamp(d, 0);
  lamp.vEnterLearnModeCombinedLamp(d);  // the first change keeps the codes, later ones do not
  lamp.vNextSubaddressCombinedLamp(d, 1);
  EXPECT_EQ(Red(), 3);
  EXPECT_EQ(d.m_au8CombinedLampGreen[0], 130);
  lamp.vExitLearnModeCombinedLamp(d, 0);
  EXPECT_EQ(Red(), 255);
  EXPECT_EQ(d.m_au8CombinedLampGreen[0], 7);
  EXPECT_EQ(lamp.m_u8CombinedLampLearn, 0);
}

}  // namespace
