// The colour scene page as the main window shows it (the sheet embedded at
// 0, 0, 800 x 405), touched with the pen: selecting, previewing, storing and
// reverting scene colours for one group and for all groups, checked in the
// data model and at the simulator's gear.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "ColorSceneWnd.h"
#include "GroupSelect.h"
#include "MSystemMgr.h"
#include "PageFooter.h"
#include "RgbWafDlg.h"
#include "ScenePageTest.h"

namespace {

const char* const kGear =
    "gear A short=3 type=8 groups=2 colour=rgbwaf level=0\n"
    "gear A short=4 type=8 groups=3 colour=rgbwaf level=0\n"
    "gear B short=1 type=8 groups=2 colour=rgbwaf level=0\n";

class ColourScenes : public ScenePageTest {
 protected:
  void SetUp() override {
    ScenePageTest::SetUp();
    cur_ColorScene_addr = 255;
  }
  void TearDown() override {
    sheet.DestroyWindow();
    cur_ColorScene_addr = 255;
    cur_selected_Scene = -1;
    ScenePageTest::TearDown();
  }
  void Open() {
    Data().m_u16GroupContainRgbDeviceMask = 0x000C;  // groups 2 and 3
    Data().m_u16GroupIsUsedMask = 0x000C;
    ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
    Host().Run(3);
  }
  ColorSceneDlg& Page() { return *sheet.ptPage(); }
  // The centre of scene button k.
  void TapScene(int k) {
    Host().Tap(20 + 96 * (k % 8) + 42, (k < 8 ? 50 : 316) + 39);
    ASSERT_TRUE(Host().RunScript());
  }
  // The group choice: the next group with RGB gear from the current one.
  void ChooseNextGroup() {
    Host().Tap(380 + 60, 15 + 13);
    WhenModal(GROUPSELECT_TEMPLATE);
    TapIdOf(GROUPSELECT_TEMPLATE, GROUPSELECT_NEXT);
    Host().Call([&] { SaveScreen("group_select"); });
    TapIdOf(GROUPSELECT_TEMPLATE, 100);
    ASSERT_TRUE(Host().RunScript());
  }
  void vSetEntry(int scene, int slot, u32 rgb, u32 shown, u8 level, u32 waf) {
    tagScene& s = Data().m_atScene[scene];
    s.au32RGB[slot] = rgb;
    s.au32DisplayColor[slot] = shown;
    s.au8Level[slot] = level;
    s.au32WAF[slot] = waf;
  }
  ColorSceneWnd sheet;
};

TEST(ColourSceneTargets, NextAndPreviousGroupWithRgbGear) {
  const u16 mask = 1u << 3 | 1u << 9;
  const struct {
    u8 from, next, prev;
  } cases[] = {{255, 3, 9}, {3, 9, 255}, {9, 255, 3}, {0, 3, 255}, {20, 3, 9}, {15, 255, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColorScene_find_next_address_with_DT8_RGB_device(c.from, mask), c.next) << int(c.from);
    EXPECT_EQ(ColorScene_find_prev_address_with_DT8_RGB_device(c.from, mask), c.prev) << int(c.from);
  }
}

TEST_F(ColourScenes, ASecondSceneOnlyDeselectsTheFirstAndReverts) {
  StartWithSimulator(kGear);
  vSetEntry(5, 3, 0x102030, 0x203040, 60, 0xFFFFFF);
  vSetEntry(3, 3, 0x7F007F, 0x800080, 40, 0xFFFFFF);
  Open();
  ChooseNextGroup();
  EXPECT_EQ(cur_ColorScene_addr, 2);
  SaveScreen("group2");
  Sim().vClearLog();
  TapScene(5);
  EXPECT_EQ(cur_selected_Scene, 5);
  EXPECT_TRUE(Page().m_tReset.IsWindowVisible());
  // The scene's colour plays on group 2 of both buses.
  EXPECT_EQ(Sim().tGear(0, 0).tColour.au8RGBWAF[0], 0x10);
  EXPECT_EQ(Sim().tGear(1, 0).tColour.au8RGBWAF[2], 0x30);
  EXPECT_EQ(Sim().tGear(0, 1).tColour.au8RGBWAF[0], 255);
  // A canvas touch goes into the entry at once; the blinking label says Save.
  Host().Tap(400, 180);
  Host().Wait(600);
  ASSERT_TRUE(Host().RunScript());
  // The marker went to the scene's colour, found on strip 1.
  EXPECT_EQ(Page().m_tCanvas.m_u8Strip, 1);
  EXPECT_EQ(Data().m_atScene[5].au32RGB[3], u32ColorStripFormula(1200, 40));
  const std::string label = reinterpret_cast<const char*>(Page().m_atScene[5].m_au8Text);
  EXPECT_TRUE(label == "   S5 \nSave" || label == "   S5 \n    ") << label;
  SaveScreen("scene5_selected");
  TapScene(3);
  EXPECT_EQ(cur_selected_Scene, -1);
  EXPECT_EQ(Data().m_atScene[5].au32RGB[3], 0x102030u);
  EXPECT_EQ(Data().m_atScene[5].au32DisplayColor[3], 0x203040u);
  EXPECT_STREQ(reinterpret_cast<const char*>(Page().m_atScene[5].m_au8Text), "S5");
  EXPECT_FALSE(Page().m_tReset.IsWindowVisible());
  // The revert programmed the stored colour back into the gear's scene 5.
  EXPECT_EQ(Sim().tGear(0, 0).atSceneColour[5].au8RGBWAF[0], 0x10);
  TapScene(3);
  EXPECT_EQ(cur_selected_Scene, 3);
}

TEST_F(ColourScenes, StoringWithoutACanvasTouchChangesNothing) {
  StartWithSimulator(kGear);
  vSetEntry(4, 3, 0x102030, 0x203040, 60, 0x010203);
  Open();
  ChooseNextGroup();
  TapScene(4);
  const tagScene before = Data().m_atScene[4];
  Sim().vClearLog();
  TapScene(4);
  EXPECT_EQ(cur_selected_Scene, -1);
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "");
  EXPECT_TRUE(Data().m_atScene[4] == before);
  EXPECT_EQ(Data().m_atScene[4].au32DisplayColor[3], 0x203040u);
  // The corners: level and WAF.
  EXPECT_STREQ(Page().m_atScene[4].pszTopRight(), "60%");
  EXPECT_STREQ(Page().m_atScene[4].pszTopLeft(), "WAF");
}

TEST_F(ColourScenes, AStoreAfterACanvasTouchProgramsTheScene) {
  StartWithSimulator(kGear);
  Open();
  ChooseNextGroup();
  TapScene(9);
  Host().Tap(400, 180);
  ASSERT_TRUE(Host().RunScript());
  const tagSimColour other = Sim().tGear(0, 1).atSceneColour[9];
  TapScene(9);
  const tagScene& s = Data().m_atScene[9];
  EXPECT_EQ(s.au32RGB[3], 0x7F007Fu);
  EXPECT_NE(s.au32DisplayColor[3], 0x9191AAu);
  EXPECT_EQ(Sim().tGear(0, 0).atSceneColour[9].au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(1, 0).atSceneColour[9].au8RGBWAF[2], 0x7F);
  // The entry's level was MASK: the colour goes in with the level the group
  // shows (full, as the page lit it), so GO TO SCENE recalls it.
  EXPECT_EQ(s.au8Level[3], 100);
  EXPECT_EQ(Sim().tGear(0, 0).au8Scene[9], 254);
  EXPECT_EQ(Sim().tGear(1, 0).au8Scene[9], 254);
  // Group 3 and the broadcast slot are not touched.
  EXPECT_EQ(s.au32RGB[4], 0xFFFFFFu);
  EXPECT_EQ(s.au32RGB[0], 0xFFFFFFu);
  const tagSimColour now = Sim().tGear(0, 1).atSceneColour[9];
  EXPECT_EQ(std::memcmp(&now, &other, sizeof other), 0);
  // Deselected: the canvas holds no chosen colour.
  EXPECT_EQ(Page().m_tCanvas.m_i32PenX, -1);
  EXPECT_EQ(Page().m_atScene[9].m_u8BackgroundColor, (s.au32DisplayColor[3] >> 16 & 0xE0) |
                                                         (s.au32DisplayColor[3] >> 11 & 0x1C) |
                                                         (s.au32DisplayColor[3] >> 6 & 0x03));
  SaveScreen();
}

TEST_F(ColourScenes, AllGroupsShowDisagreementAndStoreTheBroadcastIntoEveryRgbGroup) {
  StartWithSimulator(kGear);
  vSetEntry(1, 0, 0x102030, 0x203040, 80, 0xFFFFFF);
  vSetEntry(1, 3, 0x102030, 0x203040, 80, 0xFFFFFF);
  vSetEntry(1, 4, 0x7F007F, 0x800080, 80, 0xFFFFFF);
  vSetEntry(2, 0, 0x102030, 0x203040, 80, 0xFFFFFF);
  vSetEntry(2, 3, 0x102030, 0x203040, 80, 0xFFFFFF);
  vSetEntry(2, 4, 0x102030, 0x203040, 80, 0xFFFFFF);
  Open();
  EXPECT_EQ(cur_ColorScene_addr, 255);
  EXPECT_GT(Page().m_atScene[1].m_PassiveBitmap.m_Image.width, 0);
  EXPECT_EQ(Page().m_atScene[2].m_PassiveBitmap.m_Image.width, 0);
  SaveScreen("all_groups");
  TapScene(1);
  Sim().vClearLog();
  TapScene(1);
  const tagScene& s = Data().m_atScene[1];
  for (int slot : {0, 3, 4}) EXPECT_EQ(s.au32RGB[slot], 0x102030u) << slot;
  EXPECT_EQ(s.au32RGB[1], 0xFFFFFFu);  // group 0 holds no RGB gear
  EXPECT_EQ(Page().m_atScene[1].m_PassiveBitmap.m_Image.width, 0);
  // The store reaches every gear of the groups with RGB gear.
  EXPECT_EQ(Sim().tGear(0, 0).atSceneColour[1].au8RGBWAF[0], 0x10);
  EXPECT_EQ(Sim().tGear(0, 1).atSceneColour[1].au8RGBWAF[0], 0x10);
  EXPECT_EQ(Sim().tGear(1, 0).atSceneColour[1].au8RGBWAF[0], 0x10);
}

// "All" stores into the colour gear only: a plain lamp keeps the level its
// scene holds. Reverting an entry whose colour was never set sends nothing.
TEST_F(ColourScenes, AllLeavesPlainGearInTheSceneAndAnUnsetEntryRevertsSilently) {
  StartWithSimulator(
      "gear A short=3 type=8 groups=2 colour=rgbwaf level=0\n"
      "gear A short=5 type=6 groups=0 level=0\n");
  Sim().vWithBuses([](CSimBus* b) { b[0].m_atGear[1].au8Scene[1] = 200; });
  Data().m_u16GroupContainRgbDeviceMask = 0x0004;
  Open();
  Data().m_u16GroupContainRgbDeviceMask = 0x0004;
  TapScene(1);
  Host().Tap(400, 180);
  ASSERT_TRUE(Host().RunScript());
  TapScene(1);
  EXPECT_EQ(Sim().tGear(0, 1).au8Scene[1], 200);  // the plain lamp's level stays
  EXPECT_EQ(Sim().tGear(0, 0).atSceneColour[1].au8RGBWAF[0], 0x7F);
  EXPECT_NE(Sim().tGear(0, 0).au8Scene[1], 255);
  EXPECT_LE(Data().m_atScene[1].au8Level[3], 100);
  // Scene 7 of group 2 was never set: touched on the canvas, then left.
  ChooseNextGroup();
  ASSERT_EQ(cur_ColorScene_addr, 2);
  TapScene(7);
  Host().Tap(200, 200);
  ASSERT_TRUE(Host().RunScript());
  Sim().vClearLog();
  TapScene(3);  // deselects 7, which reverts it
  EXPECT_EQ(cur_selected_Scene, -1);
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Data().m_atScene[7].au32RGB[3], 0xFFFFFFu);
}

TEST_F(ColourScenes, ResetThenStoreRemovesTheGroupFromTheScene) {
  StartWithSimulator(kGear);
  vSetEntry(6, 3, 0x102030, 0x203040, 60, 0xFFFFFF);
  Open();
  ChooseNextGroup();
  TapScene(6);
  Host().Tap(580 + 57, 15 + 13);  // reset
  ASSERT_TRUE(Host().RunScript());
  TapScene(6);
  const tagScene& s = Data().m_atScene[6];
  EXPECT_EQ(s.au32RGB[3], 0xFFFFFFu);
  EXPECT_EQ(s.au32WAF[3], 0xFFFFFFu);
  EXPECT_EQ(s.au32DisplayColor[3], 0x9191AAu);
  EXPECT_EQ(s.au8Level[3], 255);
  EXPECT_EQ(Sim().tGear(0, 0).au8Scene[6], 255);
  EXPECT_STREQ(Page().m_atScene[6].pszTopRight(), "");
  EXPECT_STREQ(Page().m_atScene[6].pszTopLeft(), "");
}

TEST_F(ColourScenes, StripArrowsWrapAndTheMarkerStaysOnItsStrip) {
  Open();
  Host().Tap(400, 180);
  ASSERT_TRUE(Host().RunScript());
  const struct {
    int key;
    u8 strip;
    const char* number;
  } steps[] = {{FOOTER_KEY_PREV_CARD, 2, "3"},
               {FOOTER_KEY_NEXT_CARD, 0, "1"},
               {FOOTER_KEY_NEXT_CARD, 1, "2"},
               {FOOTER_KEY_NEXT_CARD, 2, "3"},
               {FOOTER_KEY_NEXT_CARD, 0, "1"}};
  for (const auto& st : steps) {
    PostFooterKey(sheet, st.key);
    Host().Run(3);
    EXPECT_EQ(Page().m_tCanvas.m_u8Strip, st.strip);
    EXPECT_STREQ(reinterpret_cast<const char*>(Page().m_tStripNumber.m_au8Text), st.number);
    // The marker belongs to strip 0, where the pen went down.
    EXPECT_EQ(Page().m_tCanvas.m_u8PenDownStrip, 0);
  }
}

TEST_F(ColourScenes, MoreRefinesTheSelectedEntryInTheRgbwafDialog) {
  StartWithSimulator(kGear);
  vSetEntry(7, 3, 0x102030, 0x203040, 60, 0xFFFFFF);
  Open();
  ChooseNextGroup();
  TapScene(7);
  Host().Tap(710 + 40, 15 + 13);  // more
  WhenModal(RgbWafDlg::TEMPLATE_ID).Wait(20);
  Host().Call([&] { SaveScreen("rgbwaf"); });
  TapIdOf(RgbWafDlg::TEMPLATE_ID, 1356);  // red MASK: not on the strips
  TapIdOf(RgbWafDlg::TEMPLATE_ID, 100);
  ASSERT_TRUE(Host().RunScript());
  const tagScene& s = Data().m_atScene[7];
  EXPECT_EQ(s.au32RGB[3], 0xFF2030u);
  EXPECT_EQ(s.au32DisplayColor[3], 0x9191AAu);
  EXPECT_EQ(s.au8Level[3], 60);
  EXPECT_EQ(Page().m_tCanvas.m_i32PenX, -1);
  EXPECT_EQ(cur_selected_Scene, 7);
  // Stored with the refined colour.
  TapScene(7);
  EXPECT_EQ(Sim().tGear(0, 0).atSceneColour[7].au8RGBWAF[1], 0x20);
}

TEST_F(ColourScenes, LeavingByHomeRevertsAnUnstoredSceneAndSavesTheConfiguration) {
  StartWithSimulator(kGear);
  vSetEntry(8, 3, 0x102030, 0x203040, 60, 0xFFFFFF);
  Open();
  ChooseNextGroup();
  TapScene(8);
  Host().Tap(400, 180);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_NE(Data().m_atScene[8].au32RGB[3], 0x102030u);
  const std::string config = m_home.Path() + "ConfigData.bin";
  std::remove(config.c_str());
  EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, FOOTER_KEY_HOME), 1);
  EXPECT_EQ(Data().m_atScene[8].au32RGB[3], 0x102030u);
  EXPECT_EQ(Data().m_atScene[8].au32DisplayColor[3], 0x203040u);
  EXPECT_EQ(Sim().tGear(0, 0).atSceneColour[8].au8RGBWAF[0], 0x10);
  EXPECT_TRUE(std::ifstream(config).good());
}

}  // namespace
