// The xy colour dialog: the step rules in single precision, the packed word,
// typed entries limited to 0..1, and the dialog touched by control id with
// its xy and level frames checked at the simulator's DT8 gear.
#include <gtest/gtest.h>

#include "MNumPad.h"
#include "ScenePageTest.h"
#include "XY.h"

namespace {

TEST(XYSteps, KeepXPlusYBelowOneAndWrap) {
  const float mask = 1.0f;
  struct {
    const char* name;
    bool up;
    float c, other, result;
  } cases[] = {
      {"0.30 up beside 0.70", true, 0.30f, 0.70f, 0.0f},
      {"0.30 up beside 0.40", true, 0.30f, 0.40f, 0.30f + 0.01f},
      {"0.00 down beside 0.40", false, 0.00f, 0.40f, 0.99f - 0.40f},
      {"0.99 up beside MASK", true, 0.99f, mask, 0.0f},
      {"0.00 down beside MASK", false, 0.00f, mask, 0.99f},
      {"MASK down beside MASK", false, mask, mask, 0.99f},
      {"MASK down beside 0.40", false, mask, 0.40f, 0.99f - 0.40f},
      {"MASK up beside 0.40", true, mask, 0.40f, 0.0f},
      {"0.20 down beside 0.995", false, 0.20f, 0.995f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.up ? XY::fStepUp(c.c, c.other) : XY::fStepDown(c.c, c.other), c.result);
  }
}

TEST(XYSteps, PackedWordAndTypedEntries) {
  XY xy(0, 2, 0x4CCC5555, 50);
  float x = 0, y = 0;
  xy.GetXYValues(x, y);
  char t[32];
  snprintf(t, sizeof t, "%1.3f %1.3f", static_cast<double>(x), static_cast<double>(y));
  EXPECT_STREQ(t, "0.300 0.333");
  EXPECT_EQ(xy.GetXYValues(), 0x4CCC5555u);
  EXPECT_EQ(XY(0, 2, 0xFFFFFFFF, 255).GetXYValues(), 0xFFFFFFFFu);
  struct {
    float v, old, other, result;
  } entries[] = {
      {0.25f, 0.1f, 0.5f, 0.25f},  // fits beside y
      {0.60f, 0.1f, 0.5f, 0.1f},   // x + y above 1: kept
      {1.0f, 0.1f, 0.5f, 1.0f},    // MASK
      {0.9f, 0.1f, 1.0f, 0.9f},    // beside MASK
      {7.5f, 0.1f, 1.0f, 1.0f},    // above 1: limited, never sent raw
      {-0.3f, 0.1f, 0.5f, 0.0f},   // below 0: limited
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.v);
    EXPECT_EQ(XY::fEntry(e.v, e.old, e.other), e.result);
  }
}

const char* const kXyGear = "gear A short=4 type=8 groups=2 colour=xy,tc\n";

class XYDialog : public ScenePageTest {};

TEST_F(XYDialog, StepsGoLiveOnReleaseAndCancelRestores) {
  StartWithSimulator(kXyGear);
  // The gear shows the starting point (x 0.30, y 0.333) at level 50.
  ASSERT_EQ(Data().i32SetXYCoordsLightLevel(0x4CCC5555, 50, 2, 2, 255), DALI_RES_NO_ANSWER);
  Sim().vClearLog();
  XY dlg(0, 2, 0x4CCC5555, 50);
  TapId(1381);  // x up: 0.31
  Host().Call([&] {
    // x 0.2999 + 0.01 = 20315 (0x4F5B) in DTR1:DTR, SET TEMPORARY X to group 2.
    EXPECT_NE(Frames(0).find("A35B C34F C108 85E0"), std::string::npos) << Frames(0);
    EXPECT_EQ(Sim().tGear(0, 0).tColour.u16X, 0x4F5B);
    Sim().vClearLog();
    SaveScreen();
  });
  TapId(1335);  // level down: 49 %
  Host().Call([&] { Sim().vClearLog(); });
  TapId(101);
  EXPECT_EQ(RunPage(dlg, XY::TEMPLATE_ID), 101);
  EXPECT_FALSE(Host().PassLimitHit());
  const tagSimGear g = Sim().tGear(0, 0);
  EXPECT_EQ(g.tColour.u16X, 0x4CCC);
  EXPECT_EQ(g.tColour.u16Y, 0x5555);
  EXPECT_EQ(Data().u8GetLast_LightLevel(2, 2), 50);
}

// The scene's xy and level are MASK: Cancel puts back what the group showed
// as the dialog opened, not MASK (which would leave the stepped colour):
// what the panel last sent, or else what the gear say they show.
TEST_F(XYDialog, CancelOnAMaskEntryRestoresThePreview) {
  for (bool known : {true, false}) {
    SCOPED_TRACE(known ? "sent by the panel" : "read from the gear");
    StartWithSimulator(kXyGear);
    NewHost();
    if (known) {
      ASSERT_EQ(Data().i32SetXYCoordsLightLevel(0x4CCC5555, 50, 2, 2, 255), DALI_RES_NO_ANSWER);
    } else {
      Sim().vWithBuses([](CSimBus* b) {
        b[0].m_atGear[0].tColour.u16X = 0x4CCC;
        b[0].m_atGear[0].tColour.u16Y = 0x5555;
      });
      DALIBallast* d = Data().ptGetDALIBus(0)->AddDevice(255, 4, 8, 0);
      d->m_u16GroupMask = 1u << 2;
      d->m_u8ColourFeatures = 0x03;
      ASSERT_EQ(Data().i32SetLightLevel(50, 2, 255), DALI_RES_NO_ANSWER);
    }
    XY dlg(0, 2, 0xFFFFFFFF, 255);
    TapId(1382);  // y up from MASK: 0
    TapId(1381);  // x up: 0.01
    Host().Call([&] { EXPECT_NE(Sim().tGear(0, 0).tColour.u16X, 0x4CCC); });
    TapId(101);
    EXPECT_EQ(RunPage(dlg, XY::TEMPLATE_ID), 101);
    const tagSimGear g = Sim().tGear(0, 0);
    EXPECT_EQ(g.tColour.u16X, 0x4CCC);
    EXPECT_EQ(g.tColour.u16Y, 0x5555);
    EXPECT_EQ(Data().u8GetLast_LightLevel(2, 2), 50);
  }
}

TEST_F(XYDialog, CancelWithoutChangesSendsNothing) {
  StartWithSimulator(kXyGear);
  ASSERT_EQ(Data().i32SetXYCoordsLightLevel(0x4CCC5555, 50, 2, 2, 255), DALI_RES_NO_ANSWER);
  Sim().vClearLog();
  XY dlg(0, 2, 0x4CCC5555, 50);
  TapId(101);
  EXPECT_EQ(RunPage(dlg, XY::TEMPLATE_ID), 101);
  EXPECT_EQ(Frames(0), "");
}

TEST_F(XYDialog, TypedCoordinateBesideMaskIsTaken) {
  StartWithSimulator(kXyGear);
  XY dlg(0, 2, 0x4CCC5555, 50);
  TapId(1383);  // x MASK first, so y may take any entry up to 1
  TapId(1388);
  WhenModal(MNUMPAD_TEMPLATE);
  TapIdOf(MNUMPAD_TEMPLATE, MNUMPAD_ID_DIGIT0 + 5);
  TapIdOf(MNUMPAD_TEMPLATE, 100);
  WhenModal(XY::TEMPLATE_ID);
  TapId(100);
  EXPECT_EQ(RunPage(dlg, XY::TEMPLATE_ID), 100);
  EXPECT_EQ(dlg.m_fX, 1.0f);
  EXPECT_EQ(dlg.m_fY, 0.5f);
  EXPECT_EQ(dlg.GetXYValues(), 0xFFFF8000u);
}

}  // namespace
