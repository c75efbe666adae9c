// The group scene editor built from its compiled template and touched by
// control id: level and colour temperature steps (clicks and auto-repeat),
// numeric entries, clear, the scene colour dialog on a swatch, the live
// preview of a loaded scene and the scene store, checked at the simulator's
// gear of each group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GroupPage.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "ScenePageTest.h"
#include "SelectGroupColorMode.h"
#include "SingleColorSceneDlg.h"
#include "XY.h"

namespace {

// One gear per group 0-3 on bus A: plain, colour temperature, RGBWAF, xy;
// group 5 has gear too but is left out of the used mask.
const char* const kGear =
    "gear A short=1 type=6 groups=0 level=0\n"
    "gear A short=2 type=8 groups=1 colour=tc level=0\n"
    "gear A short=3 type=8 groups=2 colour=rgbwaf level=0\n"
    "gear A short=4 type=8 groups=3 colour=xy level=0\n"
    "gear A short=6 type=6 groups=5 level=0\n";

class GroupScene : public ScenePageTest {
 protected:
  void TearDown() override {
    cur_ColorScene_addr = 255;
    ScenePageTest::TearDown();
  }
  // Scene 2 with a colour mode per group 0-3 and groups 0-3 in use.
  void vPrepare(GroupPage& page) {
    Data().m_u16GroupIsUsedMask = 0x000F;
    tagScene& s = Data().m_atScene[2];
    s.au8ColorMode[1] = COLORCAP_TC | COLORMODE_TC;
    s.au8ColorMode[2] = COLORCAP_RGBWAF | COLORMODE_RGBWAF;
    s.au8ColorMode[3] = COLORCAP_XY | COLORMODE_XY;
    s.au8Level[1] = 90;
    s.au8Level[2] = 50;
    s.au8Level[3] = 255;
    s.au8Level[4] = 20;
    s.au32Tc[1] = 1000;
    s.au32RGB[3] = 0x7F007F;
    s.au32WAF[3] = 0x102030;
    s.au32DisplayColor[3] = 0x800080;
    s.au32XY[4] = 0x4CCC5555;
    page.SetScene(2);
    page.m_u8FirstGroup = 0;
  }
  // Whether a frame of the log addresses group 5 (0x8A / 0x8B).
  static bool bToGroup5(const std::string& log) {
    for (size_t p = 0; p < log.size();
         p = log.find(' ', p) == std::string::npos ? log.size() : log.find(' ', p) + 1)
      if (log.compare(p, 2, "8A") == 0 || log.compare(p, 2, "8B") == 0) return true;
    return false;
  }
  std::string Text(GroupPage& page, int id) {
    const u8* t = page.GetDlgItemText(id);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
};

TEST(GroupPageSteps, LevelAndColourTemperatureStepsKeepTheirRanges) {
  const struct {
    u8 from, up, down;
  } levels[] = {{0, 3, 0},     {2, 5, 0},      {3, 6, 0},     {4, 7, 1},
                {98, 100, 95}, {100, 100, 97}, {255, 100, 0}, {150, 100, 100}};
  for (const auto& c : levels) {
    EXPECT_EQ(GroupPage::u8LevelUp(c.from), c.up) << int(c.from);
    EXPECT_EQ(GroupPage::u8LevelDown(c.from), c.down) << int(c.from);
  }
  const struct {
    u32 from, tickUp, tickDown, clickUp, clickDown;
  } tcs[] = {{1000, 1050, 1000, 1001, 1000},
             {1020, 1070, 1000, 1021, 1019},
             {19990, 20000, 19940, 19991, 19989},
             {20000, 20000, 19950, 20000, 19999},
             {65535, 20000, 20000, 20000, 20000}};
  for (const auto& c : tcs) {
    EXPECT_EQ(GroupPage::u32TcTick(c.from, true), c.tickUp) << c.from;
    EXPECT_EQ(GroupPage::u32TcTick(c.from, false), c.tickDown) << c.from;
    EXPECT_EQ(GroupPage::u32TcClick(c.from, true), c.clickUp) << c.from;
    EXPECT_EQ(GroupPage::u32TcClick(c.from, false), c.clickDown) << c.from;
  }
}

TEST_F(GroupScene, HoldingLevelUpStepsOnEveryTickAndNotOnTheRelease) {
  StartWithSimulator(kGear);
  GroupPage page;
  vPrepare(page);
  page.LoadScene();
  std::vector<int> seen;
  int atTop = 0;
  HoldId(GroupPage::ID_LEVEL_UP + 0, [&] {
    const int v = page.m_tWorkScene.au8Level[1];
    if (seen.empty() || seen.back() != v) seen.push_back(v);
    // Held on past 100 for a while: the ticks there change nothing.
    if (v == 100) ++atTop;
    return v == 100 && atTop > 150;
  });
  Host().Call([&] {
    EXPECT_EQ(Text(page, GroupPage::ID_LEVEL_VALUE + 0), "100 %");
    SaveScreen();
  });
  TapId(GroupPage::ID_LEVEL_DOWN + 2);  // MASK steps down to 0
  Host().Call([&] {
    EXPECT_EQ(page.GetDlgItemCheck(GroupPage::ID_OFF + 2), 1);
    EXPECT_EQ(page.GetDlgItemCheck(GroupPage::ID_MASK + 2), 0);
    EXPECT_EQ(Text(page, GroupPage::ID_LEVEL_VALUE + 2), "0 %");
  });
  TapId(GroupPage::ID_MASK + 1);
  Host().Call([&] { EXPECT_EQ(Text(page, GroupPage::ID_LEVEL_VALUE + 1), ""); });
  Host().Call([&] { page.EndDialog(MDLG_OK); });
  RunPage(page, GroupPage::TEMPLATE_ID);
  EXPECT_FALSE(Host().PassLimitHit());
  EXPECT_EQ(seen, (std::vector<int>{90, 93, 96, 99, 100}));
  EXPECT_EQ(page.m_tWorkScene.au8Level[1], 100);
  EXPECT_EQ(page.m_tWorkScene.au8Level[3], 0);
  EXPECT_EQ(page.m_tWorkScene.au8Level[2], 255);
  // Live on the gear, nothing stored yet.
  EXPECT_EQ(Sim().tGear(0, 0).u8Level, 254);
  EXPECT_EQ(Sim().tGear(0, 2).u8Level, 0);
  EXPECT_EQ(Sim().tGear(0, 0).au8Scene[2], 255);
  EXPECT_EQ(Data().m_atScene[2].au8Level[1], 90);
  EXPECT_TRUE(page.SceneChanged());
}

TEST_F(GroupScene, ColourTemperatureClicksAndTheNumericPad) {
  StartWithSimulator(kGear);
  GroupPage page;
  vPrepare(page);
  page.LoadScene();
  Sim().vClearLog();
  // 1000 K stepped down by a click stays 1000 K and is sent again.
  TapId(GroupPage::ID_TC_DOWN + 1);
  Host().Call([&] {
    EXPECT_EQ(Text(page, GroupPage::ID_TC_VALUE + 1), "1000 Tc");
    EXPECT_NE(Frames(0), "");
    EXPECT_EQ(Sim().tGear(0, 1).tColour.u16Mirek, 1000);
  });
  // 0 on the pad is MASK; an entry out of range keeps the value.
  const struct {
    std::vector<int> digits;
    u32 tc;
    const char* shown;
  } entries[] = {{{0}, 65535, " MASK\nTc"}, {{3, 0, 0, 0}, 3000, "3000 Tc"}, {{9, 9, 9}, 3000, "3000 Tc"}};
  for (const auto& e : entries) {
    TapId(GroupPage::ID_TC_VALUE + 1);
    WhenModal(MNUMPAD_TEMPLATE);
    for (int d : e.digits) TapIdOf(MNUMPAD_TEMPLATE, MNUMPAD_ID_DIGIT0 + d);
    TapIdOf(MNUMPAD_TEMPLATE, 100);
    Host().When([&] { return theSystem.GetSysModalWnd() == &page; }).Call([&, e] {
      EXPECT_EQ(page.m_tWorkScene.au32Tc[1], e.tc);
      EXPECT_EQ(Text(page, GroupPage::ID_TC_VALUE + 1), e.shown);
    });
  }
  Host().Call([&] { SaveScreen(); });
  Host().Call([&] { page.EndDialog(MDLG_OK); });
  RunPage(page, GroupPage::TEMPLATE_ID);
  EXPECT_FALSE(Host().PassLimitHit());
  EXPECT_EQ(Sim().tGear(0, 1).tColour.u16Mirek, 333);  // 3000 K
}

TEST_F(GroupScene, ClearChangesOnlyTheWorkingCopy) {
  StartWithSimulator(kGear);
  GroupPage page;
  vPrepare(page);
  page.LoadScene();
  Sim().vClearLog();
  for (int row : {1, 2, 3}) TapId(GroupPage::ID_CLEAR + row);
  Host().Call([&] {
    EXPECT_EQ(Text(page, GroupPage::ID_XY_VALUE + 3), "  MASK\nxy");
    SaveScreen();
  });
  Host().Call([&] { page.EndDialog(MDLG_OK); });
  RunPage(page, GroupPage::TEMPLATE_ID);
  const tagScene& w = page.m_tWorkScene;
  EXPECT_EQ(w.au32Tc[1], 65535u);
  EXPECT_EQ(w.au32RGB[3], 0xFFFFFFu);
  EXPECT_EQ(w.au32WAF[3], 0xFFFFFFu);
  EXPECT_EQ(w.au32DisplayColor[3], 0x9191AAu);
  EXPECT_EQ(w.au32XY[4], 0xFFFFFFFFu);
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Data().m_atScene[2].au32RGB[3], 0x7F007Fu);
  EXPECT_TRUE(page.SceneChanged());
}

TEST_F(GroupScene, TheSwatchTakesTheColourPickedInTheSceneColourDialog) {
  StartWithSimulator(kGear);
  GroupPage page;
  vPrepare(page);
  page.LoadScene();
  Sim().vClearLog();
  TapId(GroupPage::ID_SWATCH + 2);
  WhenModal(SingleColorSceneDlg::TEMPLATE_ID);
  Host().Call([] { EXPECT_EQ(cur_ColorScene_addr, 2); });
  // Strip 0 at (600, 180): between blue and red.
  Host().Tap(600, 180);
  Host().Call([&] { SaveScreen("colour"); });
  TapIdOf(SingleColorSceneDlg::TEMPLATE_ID, SingleColorSceneDlg::ID_BACK);
  Host().When([&] { return theSystem.GetSysModalWnd() == &page; }).Call([&] { SaveScreen(); });
  Host().Call([&] { page.EndDialog(MDLG_OK); });
  RunPage(page, GroupPage::TEMPLATE_ID);
  EXPECT_EQ(page.m_tWorkScene.au32RGB[3], u32ColorStripFormula(600, 40));
  EXPECT_NE(page.m_tWorkScene.au32DisplayColor[3], 0x800080u);
  // The level and WAF the dialog was given come back unchanged.
  EXPECT_EQ(page.m_tWorkScene.au8Level[3], 255);
  EXPECT_EQ(page.m_tWorkScene.au32WAF[3], 0x102030u);
  // The release played the colour on group 2 only.
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[0], (u32ColorStripFormula(600, 40) >> 16) & 0xFF);
  EXPECT_EQ(Sim().tGear(0, 1).tColour.au8RGBWAF[0], 255);
}

TEST_F(GroupScene, LoadPreviewsAndSaveStoresOnlyTheUsedGroupsByTheirColourMode) {
  StartWithSimulator(kGear);
  GroupPage page;
  vPrepare(page);
  tagScene& s = Data().m_atScene[2];
  s.au32Tc[1] = 65535;  // MASK: the gear's scene loses its colour temperature
  s.au8Level[6] = 70;   // group 5: has gear, not used
  Sim().vClearLog();
  page.LoadScene();
  // Preview: the level of every used group, the colour of each one's mode.
  EXPECT_GT(Sim().tGear(0, 0).u8Level, 0);
  EXPECT_GT(Sim().tGear(0, 1).u8Level, 0);
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[3], 0x10);
  EXPECT_EQ(Sim().tGear(0, 3).tColour.u16X, 0x4CCC);
  EXPECT_EQ(Sim().tGear(0, 4).u8Level, 0);  // group 5 is not used
  EXPECT_FALSE(bToGroup5(Frames(0))) << Frames(0);
  Sim().vClearLog();
  EXPECT_EQ(page.Save(2), GroupPage::SAVE_STORED);
  EXPECT_FALSE(page.SceneChanged());
  const std::string saved = Frames(0);
  // Group 1 (Tc MASK): REMOVE FROM SCENE 2 before its level is stored.
  const size_t remove = saved.find("8352");
  ASSERT_NE(remove, std::string::npos) << saved;
  EXPECT_LT(remove, saved.find("8342")) << saved;
  EXPECT_FALSE(bToGroup5(saved)) << saved;
  EXPECT_NE(Sim().tGear(0, 0).au8Scene[2], 255);  // group 0: 90 %
  EXPECT_NE(Sim().tGear(0, 1).au8Scene[2], 255);  // group 1: 50 %, no Tc
  EXPECT_EQ(Sim().tGear(0, 1).atSceneColour[2].u16Mirek, 0xFFFF);
  EXPECT_EQ(Sim().tGear(0, 2).atSceneColour[2].au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(0, 2).atSceneColour[2].au8RGBWAF[5], 0x30);
  // Group 2's colour at level MASK goes in with the gear's level (unknown
  // here, so 100 % first): the scene recalls the colour, and the editor and
  // the scene hold that level.
  EXPECT_EQ(Sim().tGear(0, 2).au8Scene[2], 254);
  EXPECT_EQ(Data().m_atScene[2].au8Level[3], 100);
  EXPECT_EQ(page.m_tWorkScene.au8Level[3], 100);
  EXPECT_EQ(Sim().tGear(0, 3).atSceneColour[2].u16X, 0x4CCC);
  EXPECT_EQ(Sim().tGear(0, 4).au8Scene[2], 255);  // group 5: nothing stored
  ASSERT_EQ(Data().i32SetRGBWAF(0x00FF00, 0xFFFFFF, 2, 2, true, 255), DALI_RES_NO_ANSWER);
  ASSERT_EQ(Data().i32SetLightLevel(0, 2, 255), DALI_RES_NO_ANSWER);
  ASSERT_EQ(Data().i32RecallScene(2, 255, 255), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Sim().tGear(0, 2).u8Level, 254);
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[1], 0x00);
  // A scene number above 15 stores nothing.
  Sim().vClearLog();
  EXPECT_EQ(page.Save(16), GroupPage::SAVE_NOTHING_SET);
  EXPECT_EQ(Frames(0), "");
}

TEST_F(GroupScene, TheXyDialogAndTheColourModeOfARow) {
  StartWithSimulator(kGear);
  GroupPage page;
  vPrepare(page);
  Data().m_atScene[2].au8ColorMode[3] = COLORCAP_XY | COLORCAP_TC | COLORMODE_XY;
  page.LoadScene();
  // x up by one step in the xy dialog, taken on OK and played on group 3.
  TapId(GroupPage::ID_XY_VALUE + 3);
  WhenModal(XY::TEMPLATE_ID);
  TapIdOf(XY::TEMPLATE_ID, 1381);
  Host().Call([&] { SaveScreen("xy"); });
  TapIdOf(XY::TEMPLATE_ID, 100);
  Host().When([&] { return theSystem.GetSysModalWnd() == &page; }).Call([&] {
    EXPECT_EQ(Text(page, GroupPage::ID_XY_VALUE + 3), "   x:0.310\ny:0.333");
  });
  // The group name: the colour mode dialog; Cancel keeps the mode, Tc is taken.
  TapId(GroupPage::ID_GROUP_NAME + 3);
  WhenModal(SelectGroupColorMode::TEMPLATE_ID);
  TapIdOf(SelectGroupColorMode::TEMPLATE_ID, 1370);
  TapIdOf(SelectGroupColorMode::TEMPLATE_ID, 101);
  Host().When([&] { return theSystem.GetSysModalWnd() == &page; }).Call([&] {
    EXPECT_EQ(page.m_tWorkScene.au8ColorMode[3], COLORCAP_XY | COLORCAP_TC | COLORMODE_XY);
  });
  TapId(GroupPage::ID_GROUP_NAME + 3);
  WhenModal(SelectGroupColorMode::TEMPLATE_ID);
  TapIdOf(SelectGroupColorMode::TEMPLATE_ID, 1370);
  TapIdOf(SelectGroupColorMode::TEMPLATE_ID, 100);
  Host().When([&] { return theSystem.GetSysModalWnd() == &page; }).Call([&] {
    EXPECT_TRUE(page.GetDlgItem(GroupPage::ID_TC_VALUE + 3)->IsWindowVisible());
    EXPECT_FALSE(page.GetDlgItem(GroupPage::ID_XY_VALUE + 3)->IsWindowVisible());
    SaveScreen();
  });
  Host().Call([&] { page.EndDialog(MDLG_OK); });
  RunPage(page, GroupPage::TEMPLATE_ID);
  EXPECT_FALSE(Host().PassLimitHit());
  EXPECT_EQ(page.m_tWorkScene.au8ColorMode[3], COLORCAP_XY | COLORCAP_TC | COLORMODE_TC);
  EXPECT_NEAR(static_cast<double>(page.m_tWorkScene.au32XY[4] >> 16) / 65535.0, 0.31, 0.0001);
  EXPECT_EQ(page.m_tWorkScene.au32XY[4] & 0xFFFF, 0x5555u);
  EXPECT_EQ(Sim().tGear(0, 3).tColour.u16X, page.m_tWorkScene.au32XY[4] >> 16);
  // Only the working copy changed.
  EXPECT_EQ(Data().m_atScene[2].au8ColorMode[3], COLORCAP_XY | COLORCAP_TC | COLORMODE_XY);
  EXPECT_EQ(Data().m_atScene[2].au32XY[4], 0x4CCC5555u);
}

}  // namespace
