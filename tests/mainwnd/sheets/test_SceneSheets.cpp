// The scene editor sheet and the colour scene page reached from the home
// screen as the installer reaches them (settings, then the menu keys),
// touched with the pen: four groups edited live and stored, leaving with
// unsaved changes, a colour scene chosen, previewed and stored, and the way
// back from the colour scene page to the editor. Checked at the simulator's
// gear; each screen is saved as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ColorSceneWnd.h"
#include "GroupSelect.h"
#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MWndList.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "SceneSelect.h"

using namespace homelayout;

namespace {

// Group 0 plain, group 1 colour temperature, group 2 RGBWAF, group 3 xy.
const char* const kGear =
    "gear A short=1 type=6 groups=0 level=0\n"
    "gear A short=2 type=8 groups=1 colour=tc level=0\n"
    "gear A short=3 type=8 groups=2 colour=rgbwaf level=0\n"
    "gear A short=4 type=8 groups=3 colour=xy level=0\n"
    "gear B short=1 type=8 groups=2 colour=rgbwaf level=0\n";

class SceneSheets : public PageTest {
 protected:
  void TearDown() override {
    wnd.DestroyWindow();
    cur_ColorScene_addr = 255;
    cur_selected_Scene = -1;
    PageTest::TearDown();
  }
  void Open() {
    Data().m_u8ConfigLock = 0;
    Data().m_u16GroupIsUsedMask = 0x000F;
    Data().m_u16GroupContainRgbDeviceMask = 0x0004;
    for (tagScene& s : Data().m_atScene) {
      s.au8ColorMode[1] = COLORCAP_TC | COLORMODE_TC;
      s.au8ColorMode[2] = COLORCAP_RGBWAF | COLORMODE_RGBWAF;
      s.au8ColorMode[3] = COLORCAP_XY | COLORMODE_XY;
    }
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
  }
  // From the home screen through the settings menu to a configuration page.
  void OpenFromHome(int menuKey, u32 layout) {
    Open();
    TapKey(wnd, ID_SETTINGS);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
    TapKey(wnd, menuKey);
    ASSERT_EQ(wnd.m_u32CurLayout, layout);
  }
  GroupWnd& Sheet() { return *dynamic_cast<GroupWnd*>(wnd.m_pActivePage); }
  GroupPage& Page() { return Sheet().m_tPage; }
  // A tap on a control of the editor page (not modal: it is embedded).
  void TapPage(int id) {
    Host().TapWindow([this, id] { return Page().GetDlgItem(id); });
  }
  MdimoraWnd wnd;
};

TEST_F(SceneSheets, FourGroupsEditedLiveAndStoredAsAnotherScene) {
  StartWithSimulator(kGear);
  Data().m_atScene[0].au32Tc[1] = 4000;
  Data().m_atScene[0].au8Level[1] = 0;
  Data().m_atScene[0].au32XY[4] = 0x4CCC5555;
  OpenFromHome(ID_MENU_SCENES, LAYOUT_SCENES);
  ASSERT_NE(wnd.m_pActivePage, nullptr);
  EXPECT_EQ(Sheet().GetActivePage(), 0);
  SaveScreen("editor");
  Sim().vClearLog();
  // Row 0: level up from 0; row 1: Tc up by a click; row 3: OFF.
  TapPage(GroupPage::ID_LEVEL_UP + 0);
  TapPage(GroupPage::ID_LEVEL_UP + 0);
  ASSERT_TRUE(Host().RunScript());
  Sim().vClearLog();
  TapPage(GroupPage::ID_TC_UP + 1);
  ASSERT_TRUE(Host().RunScript());
  // 4001 K as 249 mirek (DTR1, DTR), SET TEMPORARY COLOUR TEMPERATURE and
  // ACTIVATE to group 1, each after ENABLE DEVICE TYPE 8, on both buses.
  EXPECT_EQ(Frames(0), "C300 A3F9 C108 83E7 C108 83E2");
  EXPECT_EQ(Frames(1), "C300 A3F9 C108 83E7 C108 83E2");
  TapPage(GroupPage::ID_LEVEL_UP + 1);
  TapPage(GroupPage::ID_OFF + 3);
  ASSERT_TRUE(Host().RunScript());
  const tagScene& w = Page().m_tWorkScene;
  EXPECT_EQ(w.au8Level[1], 6);
  EXPECT_EQ(w.au32Tc[1], 4001u);
  EXPECT_EQ(w.au8Level[2], 100);  // MASK steps up to 100
  EXPECT_EQ(w.au8Level[4], 0);
  // Live on the gear of groups 0 and 1.
  EXPECT_GT(Sim().tGear(0, 0).u8Level, 0);
  EXPECT_EQ(Sim().tGear(0, 1).tColour.u16Mirek, 1000000 / 4001);
  // Row 2: the swatch's colour dialog, a touch on the strip, back.
  TapPage(GroupPage::ID_SWATCH + 2);
  WhenModal(5359);
  Host().Tap(400, 180);
  Host().Call([&] { SaveScreen("swatch_dialog"); });
  TapIdOf(5359, 10105);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(w.au32RGB[3], 0x7F007Fu);
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(1, 0).tColour.au8RGBWAF[2], 0x7F);
  SaveScreen("edited");
  // Save as scene 1 (S2 here), flagged for the status evaluation.
  TapPage(GroupPage::ID_SAVE);
  WhenModal(SceneSelect::TEMPLATE_ID);
  TapIdOf(SceneSelect::TEMPLATE_ID, SceneSelect::ID_NEXT);
  TapIdOf(SceneSelect::TEMPLATE_ID, SceneSelect::ID_FLAG);
  Host().Call([&] { SaveScreen("save_as"); });
  TapIdOf(SceneSelect::TEMPLATE_ID, 100);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Sheet().m_u8Scene, 1);
  EXPECT_EQ(Data().m_atScene[1].u8Used, 1);
  EXPECT_EQ(Data().m_atScene[1].au8Level[1], 6);
  EXPECT_EQ(Data().m_atScene[0].au8Level[1], 0);
  EXPECT_EQ(Data().m_i32ActiveSceneCmd, 5003);
  EXPECT_FALSE(Page().SceneChanged());
  // The gear's scene 1: levels, colour temperature, RGB, xy.
  EXPECT_NE(Sim().tGear(0, 0).au8Scene[1], 255);
  EXPECT_EQ(Sim().tGear(0, 1).atSceneColour[1].u16Mirek, 1000000 / 4001);
  EXPECT_EQ(Sim().tGear(0, 2).atSceneColour[1].au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(1, 0).atSceneColour[1].au8RGBWAF[0], 0x7F);
  EXPECT_EQ(Sim().tGear(0, 3).atSceneColour[1].u16X, 0x4CCC);
  EXPECT_EQ(Sim().tGear(0, 3).au8Scene[1], 0);
  EXPECT_EQ(Sim().tGear(0, 0).au8Scene[0], 255);
  SaveScreen("stored");
}

TEST_F(SceneSheets, CardArrowsAndLoadingAScene) {
  std::snprintf(Data().m_au8GroupName[4], sizeof Data().m_au8GroupName[4], "Hall");
  Data().m_atScene[5].au8Level[5] = 42;
  OpenFromHome(ID_MENU_SCENES, LAYOUT_SCENES);
  TapFooter(wnd, ID_FOOTER_NEXT);
  EXPECT_EQ(Sheet().GetActivePage(), 1);
  EXPECT_EQ(Page().m_u8FirstGroup, 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(Page().GetDlgItemText(GroupPage::ID_GROUP_NAME)), "Hall");
  TapPage(GroupPage::ID_LOAD);
  WhenModal(SceneSelect::TEMPLATE_ID);
  for (int i = 0; i < 5; i++) TapIdOf(SceneSelect::TEMPLATE_ID, SceneSelect::ID_NEXT);
  TapIdOf(SceneSelect::TEMPLATE_ID, 100);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Sheet().m_u8Scene, 5);
  EXPECT_EQ(Page().m_tWorkScene.au8Level[5], 42);
  EXPECT_STREQ(reinterpret_cast<const char*>(Page().GetDlgItemText(GroupPage::ID_LEVEL_VALUE)), "42 %");
  EXPECT_EQ(Data().m_i32ActiveSceneCmd, 5007);
  SaveScreen("card2_scene6");
  // Previous card, twice: round to the last card.
  QueueTapFooter(wnd, ID_FOOTER_PREV);
  TapFooter(wnd, ID_FOOTER_PREV);
  EXPECT_EQ(Sheet().GetActivePage(), 3);
  EXPECT_EQ(Page().m_u8FirstGroup, 12);
}

// Leaving with an unsaved edit, by the home key or by the sheet's own close
// key: both ask the same question; the close key goes back to the settings
// menu and never leaves an empty page, and staying keeps the editor whole.
TEST_F(SceneSheets, LeavingWithUnsavedChangesAsksToSave) {
  const struct {
    const char* name;
    bool closeKey;        // the sheet's close key, else the footer's home key
    int answer;           // of the message box
    int chooser;          // 0 none, 100 OK, 101 Cancel
    bool leaves, stored;  // the main window left the sheet; scene 0 holds the edit
  } cases[] = {{"no", false, PAGE_ANSWER_NO, 0, true, false},
               {"cancel", false, PAGE_ANSWER_CANCEL, 0, false, false},
               {"yes_then_cancel", false, PAGE_ANSWER_YES, 101, false, false},
               {"yes", false, PAGE_ANSWER_YES, 100, true, true},
               {"close_no", true, PAGE_ANSWER_NO, 0, true, false},
               {"close_cancel", true, PAGE_ANSWER_CANCEL, 0, false, false},
               {"close_yes_then_cancel", true, PAGE_ANSWER_YES, 101, false, false},
               {"close_yes", true, PAGE_ANSWER_YES, 100, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    // On the interface: a scene saved reaches the gear (without one it is
    // not stored, and the editor says so).
    StartWithSimulator(kGear);
    theSystem.SetLanguage(1, false);
    Data().m_atScene[0].au8Level[1] = 10;
    ASSERT_TRUE(Data().bSaveAll());
    const std::string before = FileText(m_home.Path() + "ConfigData.bin");
    OpenFromHome(ID_MENU_SCENES, LAYOUT_SCENES);
    TapPage(GroupPage::ID_LEVEL_UP);
    if (c.closeKey)
      Host().TapWindow([this] { return &Sheet().m_btnClose; });
    else
      QueueTapFooter(wnd, ID_HOME);
    std::string question;
    Host().When([] { return ptModalCtrl(PAGE_ANSWER_YES) != nullptr; }).Wait(40).Call([&] {
      if (auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()))
        question = reinterpret_cast<const char*>(box->m_pu8Text);
      SaveScreen(std::string("ask_") + c.name);
    });
    TapId(c.answer);
    if (c.chooser) {
      WhenModal(SceneSelect::TEMPLATE_ID);
      TapIdOf(SceneSelect::TEMPLATE_ID, c.chooser);
    }
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    EXPECT_EQ(question, "Save changes before closing?");
    EXPECT_EQ(wnd.m_u32CurLayout != LAYOUT_SCENES, c.leaves);
    if (c.leaves) {
      EXPECT_EQ(wnd.m_u32CurLayout, c.closeKey ? LAYOUT_SETTINGS : 0u);
    }
    // Staying keeps the editor with its page and the edit.
    if (!c.leaves) {
      ASSERT_NE(wnd.m_pActivePage, nullptr);
      EXPECT_EQ(Sheet().GetPageWnd(), &Page());
      EXPECT_TRUE(Page().SceneChanged());
      SaveScreen(std::string("stayed_") + c.name);
    }
    EXPECT_EQ(Data().m_atScene[0].au8Level[1], c.stored ? 13 : 10);
    EXPECT_EQ(FileText(m_home.Path() + "ConfigData.bin") != before, c.stored);
    wnd.DestroyWindow();
  }
  // Unchanged: no question, the main window leaves.
  NewHost();
  OpenFromHome(ID_MENU_SCENES, LAYOUT_SCENES);
  TapFooter(wnd, ID_HOME);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  NewHost();
  OpenFromHome(ID_MENU_SCENES, LAYOUT_SCENES);
  Host().TapWindow([this] { return &Sheet().m_btnClose; });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
}

// The captions of the message box's keys as drawn, and whether each kept
// clear of its key's frame (a few pixels inside it on both sides).
std::vector<std::pair<std::string, bool>> g_keyCaptions;
void OnKeyCaption(const tagMTEXTFIT* f) {
  if (f->u8Kind != MFW_FIT_TEXT || !f->pu8Text || !f->pWnd || !dynamic_cast<MMessageBox*>(f->pWnd->m_pParent))
    return;
  const MRect& key = f->pWnd->m_rcWindow;
  const bool clear = f->bFits && f->rcInk.left >= key.left + 3 && f->rcInk.right <= key.right - 3;
  g_keyCaptions.push_back({reinterpret_cast<const char*>(f->pu8Text), clear});
}

// The question and its keys in the panel's languages: the question a text of
// its own language, each key's caption within its key.
TEST_F(SceneSheets, TheLeaveQuestionSpeaksThePanelsLanguage) {
  const struct {
    int language;
    const char* code;
    const char* question;
    const char* cancel;
  } cases[] = {{1, "en", "Save changes before closing?", "Cancel"},
               {0, "de",
                "\xC4nderungen vor dem Schlie\xDF"
                "en speichern?",
                "Abbrechen"},
               {13, "ru",
                "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xE8\xE7\xEC\xE5\xED\xE5\xED\xE8\xFF "
                "\xEF\xE5\xF0\xE5\xE4 \xE7\xE0\xEA\xF0\xFB\xF2\xE8\xE5\xEC?",
                "\xCE\xF2\xEC\xE5\xED\xE0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    NewHost();
    theSystem.SetLanguage(c.language, false);
    OpenFromHome(ID_MENU_SCENES, LAYOUT_SCENES);
    TapPage(GroupPage::ID_LEVEL_UP);
    ASSERT_TRUE(Host().RunScript());
    g_keyCaptions.clear();
    MfwSetTextFitObserver(OnKeyCaption);
    Host().TapWindow([this] { return &Sheet().m_btnClose; });
    std::string question;
    Host().When([] { return ptModalCtrl(PAGE_ANSWER_YES) != nullptr; }).Wait(40).Call([&] {
      if (auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()))
        question = reinterpret_cast<const char*>(box->m_pu8Text);
      SaveScreen(std::string("question_") + c.code);
    });
    TapId(PAGE_ANSWER_CANCEL);
    ASSERT_TRUE(Host().RunScript());
    MfwSetTextFitObserver(nullptr);
    EXPECT_EQ(question, c.question);
    bool cancelDrawn = false;
    for (const auto& k : g_keyCaptions) {
      EXPECT_TRUE(k.second) << k.first;
      cancelDrawn |= k.first == c.cancel;
    }
    EXPECT_TRUE(cancelDrawn);
    wnd.DestroyWindow();
  }
  theSystem.SetLanguage(1, false);
}

TEST_F(SceneSheets, AColourSceneChosenPreviewedAndStored) {
  StartWithSimulator(kGear);
  OpenFromHome(ID_MENU_COLOUR_SCENES, LAYOUT_COLOUR_SCENE_PAGE);
  ASSERT_NE(wnd.m_pActivePage, nullptr);
  SaveScreen("colour_scenes");
  // Group 2, the only one with RGB gear.
  Host().Tap(380 + 60, 15 + 13);
  WhenModal(GROUPSELECT_TEMPLATE);
  TapIdOf(GROUPSELECT_TEMPLATE, GROUPSELECT_NEXT);
  TapIdOf(GROUPSELECT_TEMPLATE, 100);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(cur_ColorScene_addr, 2);
  // Scene 4 selected: played on the group; a colour chosen on the canvas.
  Host().Tap(20 + 96 * 4 + 42, 50 + 39);
  Host().Tap(600, 180);
  Host().Wait(600);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(cur_selected_Scene, 4);
  const u32 chosen = Data().m_atScene[4].au32RGB[3];
  EXPECT_NE(chosen, 0xFFFFFFu);
  EXPECT_EQ(Sim().tGear(0, 2).tColour.au8RGBWAF[0], (chosen >> 16) & 0xFF);
  SaveScreen("colour_scene_selected");
  Host().Tap(20 + 96 * 4 + 42, 50 + 39);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(cur_selected_Scene, -1);
  EXPECT_EQ(Sim().tGear(0, 2).atSceneColour[4].au8RGBWAF[0], (chosen >> 16) & 0xFF);
  EXPECT_EQ(Sim().tGear(1, 0).atSceneColour[4].au8RGBWAF[2], chosen & 0xFF);
  SaveScreen("colour_scene_stored");
  // Home saves the configuration and leaves.
  TapFooter(wnd, ID_HOME);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
}

TEST_F(SceneSheets, BackFromTheColourScenePageOpensTheEditorOnTheHandedOverGroupAndScene) {
  Open();
  Data().m_u32PageHandOver = 6 | 3 << 8;
  wnd.m_u32CurLayout = LAYOUT_COLOUR_SCENE_PAGE;
  wnd.vSetPageContent(LAYOUT_COLOUR_SCENE_PAGE, true);
  Host().Run(3);
  EXPECT_EQ(cur_ColorScene_addr, 6);
  EXPECT_EQ(cur_selected_Scene, 3);
  EXPECT_EQ(Data().m_u32PageHandOver, -1);
  ASSERT_EQ(wnd.m_atFooterButton[0].m_u16Id, ID_BACK);
  SaveScreen("handed_over");
  TapFooter(wnd, ID_BACK);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SCENES);
  EXPECT_EQ(Sheet().m_u8Scene, 3);
  EXPECT_EQ(Sheet().GetActivePage(), 1);
  EXPECT_EQ(Page().m_u8FirstGroup, 4);
  EXPECT_EQ(Data().m_u32PageHandOver, -1);
  SaveScreen("back_in_editor");
}

}  // namespace
