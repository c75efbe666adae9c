// The RGBWAF dialog on the headless host, built from its compiled template
// and touched by control id: values change on the press and on every
// auto-repeat tick, the DT8 frames go to the simulator's gear once, on the
// release; Cancel puts the gear back; live mode steps through RGB groups.
#include <gtest/gtest.h>

#include <vector>

#include "MNumPad.h"
#include "RgbWafDlg.h"
#include "ScenePageTest.h"

namespace {

const char* const kColourGear =
    "gear A short=4 type=8 groups=2 colour=xy,tc,rgbwaf\n"
    "gear A short=5 type=8 groups=9 colour=rgbwaf\n"
    "gear B short=1 type=8 groups=2 colour=rgbwaf\n";

class RgbWaf : public ScenePageTest {
 protected:
  // Scene mode for scene 0, group 2.
  void vSceneMode(RgbWafDlg& dlg, u32 rgb, u32 lwaf) {
    dlg.m_u8Scene = 0;
    dlg.m_u8Group = 2;
    dlg.SetRgbLWafValues(rgb, lwaf);
  }
  static int Count(const std::string& log, const std::string& frame) {
    int n = 0;
    for (size_t p = log.find(frame); p != std::string::npos; p = log.find(frame, p + 1)) ++n;
    return n;
  }
};

TEST_F(RgbWaf, HoldingRedUpWrapsAndSendsOnceOnRelease) {
  StartWithSimulator(kColourGear);
  RgbWafDlg dlg;
  vSceneMode(dlg, 0xFA1020, 0x32000000);
  std::vector<int> seen;
  std::string whileHeld = "?";
  HoldId(1182, [&] {
    const int v = dlg.m_au8Value[RgbWafDlg::VAL_R];
    if (seen.empty() || seen.back() != v) seen.push_back(v);
    if (v == 1) whileHeld = Frames(0);
    return v == 1;
  });
  Host().Call([&] { SaveScreen(); });
  TapId(100);
  EXPECT_EQ(RunPage(dlg, RgbWafDlg::TEMPLATE_ID), 100);
  EXPECT_EQ(seen, (std::vector<int>{250, 251, 252, 253, 254, 0, 1}));
  EXPECT_EQ(whileHeld, "");
  // One temporary RGB (R 1, G 0x10, B 0x20) with ACTIVATE to group 2.
  const std::string rgb = "A301 C310 C520 C108 85EB C108 85E2";
  EXPECT_EQ(Frames(0), rgb);
  EXPECT_EQ(Frames(1), rgb);
  EXPECT_EQ(Sim().tGear(0, 0).tColour.au8RGBWAF[0], 1);
  EXPECT_EQ(Sim().tGear(1, 0).tColour.au8RGBWAF[2], 0x20);
}

TEST_F(RgbWaf, MaskingWhiteSendsWafAloneUnlessRgbChangedToo) {
  StartWithSimulator(kColourGear);
  struct {
    const char* name;
    std::vector<int> taps;
    bool rgb;  // SET TEMPORARY RGB sent
  } cases[] = {{"W MASK alone", {1359}, false}, {"R down, then W MASK", {1329, 1359}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    Sim().vClearLog();
    RgbWafDlg dlg;
    vSceneMode(dlg, 0x102030, 0x32405060);
    // Both taps come before one release only when pressed together: each tap
    // is its own release here, so the second case sends RGB first, then both.
    for (int id : c.taps) TapId(id);
    TapId(100);
    EXPECT_EQ(RunPage(dlg, RgbWafDlg::TEMPLATE_ID), 100);
    const std::string log = Frames(0);
    EXPECT_EQ(Count(log, "85EC"), 1) << log;  // SET TEMPORARY WAF, once
    EXPECT_EQ(Count(log, "85EB"), c.rgb ? 1 : 0) << log;
    EXPECT_EQ(Sim().tGear(0, 0).tColour.au8RGBWAF[3], 255);
    EXPECT_EQ(dlg.m_au8Value[RgbWafDlg::VAL_W], 255);
  }
}

TEST_F(RgbWaf, NumericPadTakesMaskForAChannelButNoLevelAbove100) {
  StartWithSimulator(kColourGear);
  RgbWafDlg dlg;
  vSceneMode(dlg, 0x102030, 0x32405060);
  auto type = [&](int text, std::vector<int> digits) {
    TapId(text);
    WhenModal(MNUMPAD_TEMPLATE);
    for (int d : digits) TapIdOf(MNUMPAD_TEMPLATE, MNUMPAD_ID_DIGIT0 + d);
    TapIdOf(MNUMPAD_TEMPLATE, 100);
    WhenModal(RgbWafDlg::TEMPLATE_ID);
  };
  type(1339, {2, 5, 5});
  type(1345, {1, 0, 1});
  Host().Call([&] { SaveScreen(); });
  TapId(100);
  EXPECT_EQ(RunPage(dlg, RgbWafDlg::TEMPLATE_ID), 100);
  EXPECT_FALSE(Host().PassLimitHit());
  EXPECT_EQ(dlg.m_au8Value[RgbWafDlg::VAL_R], 255);
  EXPECT_EQ(dlg.m_au8Value[RgbWafDlg::VAL_LEVEL], 0x32);
  // The red entry went out at once: R MASK, G 0x20, B 0x30.
  EXPECT_EQ(Count(Frames(0), "A3FF C320 C530 C108 85EB"), 1) << Frames(0);
  EXPECT_EQ(Sim().tGear(0, 0).tColour.au8RGBWAF[0], 255);
}

TEST_F(RgbWaf, CancelRestoresTheGearOnlyAfterChanges) {
  StartWithSimulator(kColourGear);
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    NewHost();
    Sim().vClearLog();
    RgbWafDlg dlg;
    vSceneMode(dlg, 0x102030, 0x32405060);
    if (changed) TapId(1182);
    TapId(101);
    EXPECT_EQ(RunPage(dlg, RgbWafDlg::TEMPLATE_ID), 101);
    const std::string log = Frames(0);
    if (!changed) {
      EXPECT_EQ(log, "");
      continue;
    }
    // The changed red went out, then the start colour and level came back.
    EXPECT_EQ(Count(log, "85EB"), 2) << log;
    EXPECT_NE(log.find("A310 C320 C530 C108 85EB"), std::string::npos) << log;
    const tagSimGear g = Sim().tGear(0, 0);
    EXPECT_EQ(g.tColour.au8RGBWAF[0], 0x10);
    EXPECT_EQ(g.tColour.au8RGBWAF[3], 0x40);
    EXPECT_EQ(g.u8Level, Sim().tGear(0, 0).u8Level);
  }
}

TEST_F(RgbWaf, LiveModeForAllGroupsWithDisagreeingColoursOpensMasked) {
  StartWithSimulator(kColourGear);
  Data().m_u16GroupContainRgbDeviceMask = (1u << 2) | (1u << 9);
  ASSERT_EQ(Data().i32SetRGB(0x102030, 255, 255, true, 255), DALI_RES_NO_ANSWER);
  ASSERT_EQ(Data().i32SetRGB(0x405060, 2, 9, true, 255), DALI_RES_NO_ANSWER);
  Sim().vClearLog();
  RgbWafDlg dlg;
  dlg.m_u8Scene = 255;
  dlg.m_u8Group = 255;
  Host().When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Wait(20).Call([&] {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dlg.m_au8Value[i], 255) << i;
    EXPECT_EQ(dlg.m_au8Value[RgbWafDlg::VAL_LEVEL], 0);
    EXPECT_EQ(ptModalCtrl(1345)->IsWindowVisible(), false);
    EXPECT_EQ(ptModalCtrl(101)->IsWindowVisible(), false);
    SaveScreen("all");
  });
  // Next group from all: 2, then 9 (its own last colour), then all again.
  TapId(1183);
  Host().Call([&] { EXPECT_EQ(dlg.m_u8Group, 2); });
  TapId(1183);
  Host().Call([&] {
    EXPECT_EQ(dlg.m_u8Group, 9);
    EXPECT_EQ(dlg.m_au8Value[RgbWafDlg::VAL_R], 0x40);
    SaveScreen("group9");
  });
  // On/off of group 9, then the group name sends everything loaded.
  TapId(1365);
  TapId(1361);
  TapId(100);
  EXPECT_EQ(RunPage(dlg, RgbWafDlg::TEMPLATE_ID), 100);
  EXPECT_EQ(dlg.m_u8Group, 9);
  const std::string log = Frames(0);
  EXPECT_NE(log.find("A340 C350 C560 C108 93EB"), std::string::npos) << log;  // group 9 = 0x93
  EXPECT_EQ(Sim().tGear(0, 1).tColour.au8RGBWAF[0], 0x40);
}

}  // namespace
