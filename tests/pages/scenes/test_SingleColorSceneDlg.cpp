// The scene colour dialog touched through the real pen messages: a release
// on the canvas plays the colour on the group and the caller keeps it, the
// strip buttons step round the three strips, and the more button closes the
// dialog for reopening whatever the RGBWAF dialog answered.
#include <gtest/gtest.h>

#include "MSystemMgr.h"
#include "RgbWafDlg.h"
#include "ScenePageTest.h"
#include "SingleColorSceneDlg.h"

namespace {

const char* const kGear = "gear A short=4 type=8 groups=2 colour=rgbwaf\n";

class SceneColour : public ScenePageTest {
 protected:
  void TearDown() override {
    cur_ColorScene_addr = 255;
    ScenePageTest::TearDown();
  }
  void vPrepare(SingleColorSceneDlg& dlg, u32 rgb) {
    dlg.m_u8Group = 2;
    dlg.m_u8Scene = 1;
    cur_ColorScene_addr = 2;
    dlg.m_tCanvas.m_u32Color = rgb;
    dlg.m_tCanvas.m_u32PixelColor = 0x9191AA;
    dlg.m_tCanvas.m_u32LWAF = 0x32000000;
  }
};

TEST_F(SceneColour, BackAfterAReleaseKeepsTheReleasedColour) {
  StartWithSimulator(kGear);
  SingleColorSceneDlg dlg;
  vPrepare(dlg, 0x7F007F);
  Host().When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
    // The stored colour is found on strip 0 and marked.
    EXPECT_EQ(dlg.m_tCanvas.m_i32PenX, 400);
    EXPECT_EQ(dlg.m_tCanvas.m_i32PenY, 181);
  });
  // Strip forward (5038) to strip 1, then a touch at (400, 180).
  TapId(SingleColorSceneDlg::ID_STRIP_FORWARD);
  Host().Tap(400, 180);
  Host().Call([&] { SaveScreen(); });
  TapId(SingleColorSceneDlg::ID_BACK);
  EXPECT_EQ(RunPage(dlg, SingleColorSceneDlg::TEMPLATE_ID), SingleColorSceneDlg::ID_BACK);
  EXPECT_EQ(dlg.m_tCanvas.m_u32Color, 0x007F7Fu);
  EXPECT_EQ(dlg.m_u8Reopen, 0);
  EXPECT_EQ(Frames(0), "A300 C37F C57F C108 85EB C108 85E2");
  EXPECT_EQ(Sim().tGear(0, 0).tColour.au8RGBWAF[2], 0x7F);
}

TEST_F(SceneColour, StripButtonsStepRoundTheStrips) {
  struct {
    int button;
    u8 from, to;
  } cases[] = {{SingleColorSceneDlg::ID_STRIP_BACK, 0, 2},
               {SingleColorSceneDlg::ID_STRIP_BACK, 2, 1},
               {SingleColorSceneDlg::ID_STRIP_FORWARD, 2, 0},
               {SingleColorSceneDlg::ID_STRIP_FORWARD, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " from " << int(c.from));
    NewHost();
    SingleColorSceneDlg dlg;
    vPrepare(dlg, 0xFFFFFF);
    Host().When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
      dlg.m_tCanvas.m_u8Strip = c.from;
    });
    TapId(c.button);
    Host().Call([&] { EXPECT_EQ(dlg.m_tCanvas.m_u8Strip, c.to); });
    TapId(SingleColorSceneDlg::ID_BACK);
    RunPage(dlg, SingleColorSceneDlg::TEMPLATE_ID);
    EXPECT_FALSE(Host().PassLimitHit());
    // A colour that is not set has no marker.
    EXPECT_EQ(dlg.m_tCanvas.m_i32PenX, -1);
  }
}

TEST_F(SceneColour, MoreClosesForReopeningEvenAfterCancel) {
  SingleColorSceneDlg dlg;
  vPrepare(dlg, 0x102030);
  TapId(SingleColorSceneDlg::ID_MORE);
  WhenModal(RgbWafDlg::TEMPLATE_ID).Wait(20);
  Host().Call([&] { SaveScreen("rgbwaf"); });
  TapIdOf(RgbWafDlg::TEMPLATE_ID, 101);
  EXPECT_EQ(RunPage(dlg, SingleColorSceneDlg::TEMPLATE_ID), SingleColorSceneDlg::ID_MORE);
  EXPECT_EQ(dlg.m_u8Reopen, 1);
  EXPECT_EQ(dlg.m_tCanvas.m_u32Color, 0x102030u);
  EXPECT_EQ(dlg.m_tCanvas.m_u32LWAF, 0x32000000u);
}

TEST_F(SceneColour, MoreWithANewColourMovesTheMarker) {
  SingleColorSceneDlg dlg;
  vPrepare(dlg, 0x102030);
  TapId(SingleColorSceneDlg::ID_MORE);
  WhenModal(RgbWafDlg::TEMPLATE_ID);
  // Red MASK: the colour can no longer be found on the strips.
  TapIdOf(RgbWafDlg::TEMPLATE_ID, 1356);
  TapIdOf(RgbWafDlg::TEMPLATE_ID, 100);
  EXPECT_EQ(RunPage(dlg, SingleColorSceneDlg::TEMPLATE_ID), SingleColorSceneDlg::ID_MORE);
  EXPECT_EQ(dlg.m_tCanvas.m_u32Color, 0xFF2030u);
  EXPECT_EQ(dlg.m_tCanvas.m_u32PixelColor, 0x9191AAu);
  EXPECT_EQ(dlg.m_tCanvas.m_i32PenX, -1);
  EXPECT_EQ(dlg.m_tCanvas.m_u8Strip, 0);
}

}  // namespace
