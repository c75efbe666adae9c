// The DT8 colour page as the main window's child on the headless host: the
// wheel's colour formula, stepping through the groups with RGB gear, the
// target's name, and the keys touched through the real pen messages with the
// frames checked at the interface simulator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "BackBuffer.h"
#include "MDT8ColorPage.h"
#include "ScenePageTest.h"

namespace {

TEST(ColorWheel, ColourByDistanceAndAngle) {
  struct {
    short x, y;
    int rgb;
  } cases[] = {
      {0, 10, 0x555555},  {150, 0, 0xFE0000}, {75, 130, 0x7F7F00}, {0, -150, 0x3F00BF},
      {178, 0, -1},       {126, 126, -1},     {16, 0, 0x555555},   {17, 0, 0x555555},
      {132, 0, 0xFE0000}, {133, 0, 0xFE0000}, {-150, 0, 0x007F7F}, {177, 0, 0xFE0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(i32GetColorFromColorWheel(c.x, c.y, 85), c.rgb);
  }
}

const char* const kGear =
    "gear A short=4 type=8 groups=3 colour=rgbwaf\n"
    "gear A short=5 type=8 groups=9 colour=rgbwaf\n"
    "gear B short=1 type=6 groups=0\n";

class DT8ColorPage : public ScenePageTest {
 protected:
  std::unique_ptr<MWnd> Create(u32 options = 0) {
    std::unique_ptr<MWnd> page(ptCreateDT8ColorPage(&Host().MainWnd(), options));
    Host().Run(3);
    return page;
  }
  MDT8ColorPage& Page(std::unique_ptr<MWnd>& w) { return *static_cast<MDT8ColorPage*>(w.get()); }
  // A tap on a key of the page, and the passes that answer it.
  void Tap(MDT8ColorPage& p, int id) {
    QueueTapKey(p, id);
    Host().Run(4);
  }
};

TEST_F(DT8ColorPage, NextAndPreviousStepThroughTheRgbGroups) {
  Data().m_u16GroupContainRgbDeviceMask = (1u << 3) | (1u << 9);
  auto w = Create();
  MDT8ColorPage& p = Page(w);
  const int next[] = {3, 9, 255, 3};
  for (int g : next) {
    Tap(p, MDT8ColorPage::ID_NEXT);
    EXPECT_EQ(p.m_u8Dt8TargetAddr, g);
    EXPECT_EQ(p.m_u8Dt8TargetKind, g == 255 ? 255 : 2);
  }
  Tap(p, MDT8ColorPage::ID_PREV);  // from 3 down: all
  EXPECT_EQ(p.m_u8Dt8TargetAddr, 255);
  Tap(p, MDT8ColorPage::ID_PREV);
  EXPECT_EQ(p.m_u8Dt8TargetAddr, 9);
  // No dimming keys without the layout option.
  MRect r = {-1, -1, -1, -1};
  p.GetControlRect(MDT8ColorPage::ID_DIM_UP, &r);
  EXPECT_EQ(r.left, -1);
  SaveScreen();
}

TEST_F(DT8ColorPage, TargetNames) {
  auto w = Create();
  MDT8ColorPage& p = Page(w);
  std::strcpy(Data().m_au8GroupName[3], "Twenty character nam");  // 20 characters
  std::strcpy(Data().m_au8GroupName[4], "Fourteen chars");        // 14 characters
  struct {
    u8 kind, addr, bus, lamp;
    const char* text;
  } cases[] = {{2, 3, 255, 0, "Twenty charac."},
               {2, 4, 255, 0, "Fourteen chars"},
               {255, 255, 255, 0, "All"},
               {3, 7, 1, 0, "B8"},
               {3, 7, 0, 0, "A8"},
               {255, 255, 255, 1, "Combined Lamp 3"},
               {9, 1, 255, 0, "All"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    p.m_u8Dt8TargetKind = c.kind, p.m_u8Dt8TargetAddr = c.addr, p.m_u8Dt8TargetBus = c.bus;
    p.m_u8CombinedLampMode = c.lamp, p.m_u8CombinedLamp = 2;
    char text[64];
    p.vGenerateAddressTextPageDT8ColorCtrl(text, sizeof text, 1);
    EXPECT_STREQ(text, c.text);
  }
}

TEST_F(DT8ColorPage, OnOffKeyAndWheelSendToTheTarget) {
  StartWithSimulator(kGear);
  Data().m_u16GroupContainRgbDeviceMask = (1u << 3) | (1u << 9);
  auto w = Create(1);
  MDT8ColorPage& p = Page(w);
  // Group 3 is the target; its gear is on (level 254), so the key switches
  // it off with a direct level 0 to group 3 (0x86) on both buses.
  Data().vSetStatusFlagsGroup(3, 1, 255);
  Tap(p, MDT8ColorPage::ID_NEXT);
  EXPECT_TRUE(p.IsControlStyleSet(MDT8ColorPage::ID_ON_OFF, MSKC_LATCHED));
  // The lit key shows its own lit face to its edges: no column of the home
  // bar's lit keys' yellow (238, 204, 89) at its left edge.
  {
    MRect r{};
    p.GetControlRect(MDT8ColorPage::ID_ON_OFF, &r);
    for (int x = r.left; x < r.left + 3; ++x)
      for (int y = r.top + 10; y < r.bottom - 10; ++y)
        EXPECT_NE(BackBufferPixel(x, y), 0xEECC59u) << x << "," << y;
  }
  Sim().vClearLog();
  Tap(p, MDT8ColorPage::ID_ON_OFF);
  EXPECT_EQ(Frames(0), "8600");
  EXPECT_EQ(Sim().tGear(0, 0).u8Level, 0);
  EXPECT_FALSE(p.IsControlStyleSet(MDT8ColorPage::ID_ON_OFF, MSKC_LATCHED));
  // The wheel at radius 150, angle 0: pure red to group 3.
  Sim().vClearLog();
  Host().Tap(MDT8ColorPage::WHEEL_CX + 150, MDT8ColorPage::WHEEL_CY);
  Host().Run(4);
  EXPECT_EQ(p.m_i32Dt8LastColour, 0xFE0000);
  EXPECT_EQ(Frames(0), "A3FE C300 C500 C108 87EB C108 87E2");
  EXPECT_EQ(Sim().tGear(0, 0).tColour.au8RGBWAF[0], 0xFE);
  // A release in the wheel's key but outside the wheel sends nothing.
  Sim().vClearLog();
  Host().Tap(245, 50);
  Host().Run(4);
  EXPECT_EQ(Frames(0), "");
  SaveScreen();
}

// A combined lamp follows the RGB groups in the target cycle; the wheel,
// the dimming keys and the on/off key drive its three channels with direct
// levels.
TEST_F(DT8ColorPage, ACombinedLampIsATargetDrivenByDirectLevels) {
  StartWithSimulator("gear A short=3 type=6\ngear A short=4 type=6\ngear A short=5 type=6\n");
  Data().m_au8CombinedLampRed[1] = 3;
  Data().m_au8CombinedLampGreen[1] = 4;
  Data().m_au8CombinedLampBlue[1] = 5;
  Data().m_u16GroupContainRgbDeviceMask = 1u << 9;
  auto w = Create(1);
  MDT8ColorPage& p = Page(w);
  Tap(p, MDT8ColorPage::ID_NEXT);  // group 9, then the lamp, then all
  Tap(p, MDT8ColorPage::ID_NEXT);
  ASSERT_EQ(p.m_u8CombinedLampMode, 1);
  EXPECT_EQ(p.m_u8CombinedLamp, 1);
  Sim().vClearLog();
  Host().Tap(MDT8ColorPage::WHEEL_CX + 150, MDT8ColorPage::WHEEL_CY);  // red at full brightness
  Host().Run(4);
  EXPECT_EQ(Frames(0), "06FE 0800 0A00");
  EXPECT_EQ(Data().m_au32CombinedLampColour[1], 0xFE0000u);
  EXPECT_TRUE(p.IsControlStyleSet(MDT8ColorPage::ID_ON_OFF, MSKC_LATCHED));
  SaveScreen("combined_lamp");
  // Dimming down: brightness 252, which the logarithmic curve still shows
  // at the top level; 30 steps further red is lower.
  Sim().vClearLog();
  Tap(p, MDT8ColorPage::ID_DIM_DOWN);
  EXPECT_EQ(Data().m_au8CombinedLampBrightness[1], 252);
  EXPECT_EQ(Frames(0), "06FE 0800 0A00");
  Data().m_au8CombinedLampBrightness[1] = 93;
  Sim().vClearLog();
  Tap(p, MDT8ColorPage::ID_DIM_DOWN);  // 90: 35 %, level 216
  EXPECT_EQ(Frames(0), "06D8 0800 0A00");
  // The lamp is on (red is): the key switches it off and keeps the
  // brightness, and on again at that brightness.
  Sim().vClearLog();
  Tap(p, MDT8ColorPage::ID_ON_OFF);
  EXPECT_EQ(Frames(0), "0600 0800 0A00");
  EXPECT_EQ(Data().m_au8CombinedLampBrightness[1], 90);
  EXPECT_FALSE(p.IsControlStyleSet(MDT8ColorPage::ID_ON_OFF, MSKC_LATCHED));
  Sim().vClearLog();
  Tap(p, MDT8ColorPage::ID_ON_OFF);
  EXPECT_EQ(Frames(0), "06D8 0800 0A00");
  EXPECT_TRUE(p.IsControlStyleSet(MDT8ColorPage::ID_ON_OFF, MSKC_LATCHED));
  Tap(p, MDT8ColorPage::ID_ON_OFF);
  EXPECT_FALSE(p.IsControlStyleSet(MDT8ColorPage::ID_ON_OFF, MSKC_LATCHED));
  // Past the last lamp the target is all again; back from all is the lamp.
  Tap(p, MDT8ColorPage::ID_NEXT);
  EXPECT_EQ(p.m_u8CombinedLampMode, 0);
  EXPECT_EQ(p.m_u8Dt8TargetKind, 255);
  Tap(p, MDT8ColorPage::ID_PREV);
  EXPECT_EQ(p.m_u8CombinedLampMode, 1);
  Tap(p, MDT8ColorPage::ID_PREV);
  EXPECT_EQ(p.m_u8CombinedLampMode, 0);
  EXPECT_EQ(p.m_u8Dt8TargetAddr, 9);
}

}  // namespace
