// What lies behind a dialog comes back whole when the dialog closes: the
// sequence page behind the timeline settings and their time picker, the home
// keys behind the PIN pad; each reached from a factory-fresh panel's home
// screen by taps, the screen compared pixel by pixel before and after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "BacklightFramelightDlg.h"
#include "DaylightWnd.h"
#include "EthernetDlg.h"
#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "MColorPickerCtrl.h"
#include "MDisplaySettingsWnd.h"
#include "MMessageBox.h"
#include "MNumPad.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "MWndList.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "SaveBackupDlg.h"
#include "SceneSelect.h"
#include "ScreenCompare.h"
#include "SelectGroupColorMode.h"
#include "SequencePage.h"
#include "SequenceWnd.h"
#include "SystemPage.h"
#include "SystemWnd.h"
#include "TimelinePage.h"

using namespace homelayout;

namespace {

class ScreensBehindDialogs : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
  }
  void TearDown() override {
    wnd.DestroyWindow();
    PageTest::TearDown();
  }
  // The configuration sheet's card of this page, reached from home by the
  // settings and configuration keys and the footer's next key; null when
  // no card shows it.
  template <class Page>
  Page* ptConfigurationCard() {
    Data().m_u8ConfigLock = 0;
    TapKey(wnd, ID_SETTINGS);
    TapKey(wnd, ID_MENU_CONFIGURATION);
    Host().Run(3);
    auto* sheet = dynamic_cast<SystemWnd*>(wnd.m_pActivePage);
    if (!sheet) return nullptr;
    for (int i = 0; i < 5 && !dynamic_cast<Page*>(sheet->GetPageWnd()); ++i) {
      TapFooter(wnd, ID_FOOTER_NEXT);
      Host().Run(3);
    }
    Host().Run(3);
    return dynamic_cast<Page*>(sheet->GetPageWnd());
  }
  MdimoraWnd wnd;
};

// The sequence page, its timeline settings opened by the page's settings key
// and the time picker by a tap on the duration: Cancel on the picker gives
// back the settings over the same dimmed page, Cancel on the settings the
// page as it was before them.
TEST_F(ScreensBehindDialogs, TheSequencePageComesBackWholeAfterTheTimePicker) {
  Data().m_u8ConfigLock = 0;
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_SEQUENCES);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SEQUENCES);
  auto* sheet = dynamic_cast<SequenceWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  SequencePage& page = *sheet->ptPage();
  Host().Run(3);
  const Screen plain = GrabScreen();
  Screen underSettings, underPicker;
  TapCtrl(page, SequencePage::ID_SETTINGS);
  WhenModal(TIMELINEPAGE_TEMPLATE).Wait(60).Call([&] {
    underSettings = GrabScreen();
    SaveScreen("timeline settings");
  });
  TapIdOf(TIMELINEPAGE_TEMPLATE, TimelinePage::ID_DURATION);
  WhenModal(MPICK_TMPL_TIME).Wait(60).Call([&] { SaveScreen("time picker"); });
  TapIdOf(MPICK_TMPL_TIME, MDLG_CANCEL);
  WhenModal(TIMELINEPAGE_TEMPLATE).Wait(60).Call([&] {
    underPicker = GrabScreen();
    SaveScreen("timeline settings again");
  });
  TapIdOf(TIMELINEPAGE_TEMPLATE, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  SaveScreen("page again");
  ASSERT_FALSE(underPicker.empty());
  EXPECT_EQ(ScreenDifferences(underSettings, underPicker), "");
  EXPECT_EQ(ScreenDifferences(plain, GrabScreen()), "");
}

// The daylight page's edit key opens the circadian settings; Cancel gives
// back the page as it was, the key without a pressed look.
TEST_F(ScreensBehindDialogs, TheDaylightPageComesBackWholeAfterItsSettings) {
  Data().m_u8ConfigLock = 0;
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_CIRCADIAN);
  auto* sheet = dynamic_cast<DaylightWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->ptPage(), nullptr);
  Host().Run(3);
  // The circadian control's new value, as each minute brings it, draws the
  // graph again under the switches and the edit key: the page stays as it
  // was drawn whole.
  const Screen fresh = GrabScreen();
  Data().m_bDaylightTcSet = 1;
  Host().Run(10);
  EXPECT_EQ(ScreenDifferences(fresh, GrabScreen()), "") << "after the graph's own redraw";
  const Screen page = GrabScreen();
  Screen underDialog;
  MRect dlg{};
  TapCtrl(*sheet->ptPage(), DaylightDlg::ID_EDIT);
  WhenModal(DAYLIGHTMENU_TEMPLATE).Wait(60).Call([&] {
    underDialog = GrabScreen();
    dlg = theSystem.GetSysModalWnd()->m_rcWindow;
    SaveScreen("circadian settings");
  });
  TapIdOf(DAYLIGHTMENU_TEMPLATE, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  SaveScreen("page again");
  EXPECT_EQ(ScreenDifferences(page, GrabScreen()), "");
  // Beside the dialog the daylight picture shows, dimmed: as many shades as
  // on the page itself, each pixel darker than there.
  ASSERT_FALSE(underDialog.empty());
  std::set<u32> shadesBefore, shadesUnder;
  int lighter = 0;
  auto brightness = [](u32 c) { return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255); };
  for (int y = 50; y < 400; ++y)
    for (int x = 5; x < 630; ++x) {
      if (x >= dlg.left - 3 && x <= dlg.right + 3 && y >= dlg.top - 3 && y <= dlg.bottom + 3) continue;
      const int i = y * 800 + x;
      shadesBefore.insert(page[i]);
      shadesUnder.insert(underDialog[i]);
      lighter += brightness(page[i]) > 0 && brightness(underDialog[i]) >= brightness(page[i]);
    }
  EXPECT_GT(shadesBefore.size(), 20u);
  EXPECT_GE(shadesUnder.size() * 2, shadesBefore.size()) << "the picture behind the dialog";
  EXPECT_EQ(lighter, 0) << "pixels beside the dialog not dimmed";
}

// The settings key of a locked panel asks the PIN over the home screen:
// Cancel gives back the home keys with their texts and images, and a wrong
// PIN the same after its message.
TEST_F(ScreensBehindDialogs, TheHomeKeysComeBackWholeAfterThePinPad) {
  Data().m_u8ConfigLock = 1;
  wnd.m_u8Locked = 1;
  Host().Run(3);
  const Screen home = GrabScreen();
  Screen padShown, padTyped;
  MRect pad{};
  QueueTapKey(wnd, ID_SETTINGS);
  WhenModal(MNUMPAD_TEMPLATE).Wait(60).Call([&] {
    padShown = GrabScreen();
    pad = theSystem.GetSysModalWnd()->m_rcWindow;
    SaveScreen("pin pad");
  });
  TapId(MNUMPAD_ID_DIGIT0 + 1);
  Host().Wait(60).Call([&] {
    padTyped = GrabScreen();
    SaveScreen("pin pad typed");
  });
  TapId(MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  // A typed digit changes the caption's text, not the frame: its corners
  // and the lines beside them stay as they were drawn.
  ASSERT_FALSE(padTyped.empty());
  for (int x : {pad.left, pad.right - 6})
    for (int y : {pad.top, pad.bottom - 6})
      for (int dy = 0; dy < 7; ++dy)
        for (int dx = 0; dx < 7; ++dx) {
          const int i = (y + dy) * 800 + x + dx;
          EXPECT_EQ(padShown[i], padTyped[i]) << "corner pixel " << x + dx << "," << y + dy;
        }
  Host().Run(3);
  SaveScreen("home again");
  EXPECT_NE(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_SETTINGS));
  EXPECT_EQ(ScreenDifferences(home, GrabScreen()), "");
}

// The frame light's colour, from home: settings, configuration, the display
// card's "Framelight", a colour key. On the palette card a tapped field
// leaves every field of the palette in its own colour; after the value card
// and back, another tap the same. OK gives back the frame-light dialog as it
// was before the picker, its icons included.
TEST_F(ScreensBehindDialogs, ThePaletteStaysWholeAndTheFrameLightDialogComesBack) {
  auto* display = ptConfigurationCard<MDisplaySettingsWnd>();
  ASSERT_NE(display, nullptr);
  auto picker = [] { return static_cast<MColorPickerCtrl*>(ptModalCtrl(FRAMELIGHT_ID_PICKER)); };
  // Every field of the palette shows its own colour (its centre pixel).
  auto paletteWhole = [&](const char* when) {
    MColorPickerCtrl* p = picker();
    ASSERT_NE(p, nullptr);
    const MRect& r = p->m_rcPage;
    const int w = r.right - r.left, h = r.bottom - r.top;
    int wrong = 0;
    for (int row = 0; row < MCP_ROWS; ++row)
      for (int col = 0; col < MCP_COLUMNS; ++col) {
        const int x = r.left + col * w / MCP_COLUMNS + w / (2 * MCP_COLUMNS);
        const int y = r.top + row * h / MCP_ROWS + h / (2 * MCP_ROWS);
        wrong += !HeadlessHost::IsPixel(x, y, static_cast<u8>(p->m_au32Palette[row * MCP_COLUMNS + col]));
      }
    EXPECT_EQ(wrong, 0) << when;
  };
  auto tapField = [&](int col, int row) {
    Host().TapAt([=] {
      MColorPickerCtrl* p = picker();
      if (!p) return tagMPOINT{-1, -1};
      const MRect& r = p->m_rcPage;
      const int w = r.right - r.left, h = r.bottom - r.top;
      return tagMPOINT{r.left + col * w / MCP_COLUMNS + w / (2 * MCP_COLUMNS),
                       r.top + row * h / MCP_ROWS + h / (2 * MCP_ROWS)};
    });
  };
  // The card tabs of the picker: card 1 ("RGB" values) and back to card 0.
  auto tapCard = [&](int card) {
    Host().TapAt([=] {
      MColorPickerCtrl* p = picker();
      if (!p) return tagMPOINT{-1, -1};
      const i32 font = p->m_DC.SetFont(9);
      int x = p->m_rcWindow.left;
      for (int i = 0; i < card; ++i) x += p->GetCardTextLen(i, 0) + MPS_CARD_PIECE;
      p->m_DC.SetFont(font);
      return tagMPOINT{x + 8, p->m_rcWindow.top + 20};
    });
    Host().Wait(40);
  };
  Screen dialog, afterPicker;
  MRect colourKey{};
  SaveScreen("display card");
  TapCtrl(*display, DISPLAY_ID_FRAMELIGHT);
  WhenModal(BACKLIGHTFRAMELIGHT_TEMPLATE).Wait(60).Call([&] {
    dialog = GrabScreen();
    if (MWnd* k = ptModalCtrl(FRAMELIGHT_ID_COLOUR1)) colourKey = k->m_rcWindow;
    SaveScreen("frame light dialog");
  });
  TapIdOf(BACKLIGHTFRAMELIGHT_TEMPLATE, FRAMELIGHT_ID_COLOUR1);
  WhenModal(FRAMELIGHTPICKER_TEMPLATE).Wait(60);
  tapField(5, 7);
  Host().Wait(40).Call([&] {
    paletteWhole("after a tap on the palette");
    SaveScreen("picker, a field tapped");
  });
  tapCard(1);
  Host().Call([&] { SaveScreen("picker, values"); });
  tapCard(0);
  tapField(30, 4);
  Host().Wait(40).Call([&] {
    paletteWhole("after the values and another tap");
    SaveScreen("picker, back on the palette");
  });
  TapIdOf(FRAMELIGHTPICKER_TEMPLATE, MDLG_OK);
  WhenModal(BACKLIGHTFRAMELIGHT_TEMPLATE).Wait(60).Call([&] {
    afterPicker = GrabScreen();
    SaveScreen("frame light dialog again");
  });
  TapIdOf(BACKLIGHTFRAMELIGHT_TEMPLATE, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_FALSE(afterPicker.empty());
  // The dialog as before, but for the colour key that shows the new colour.
  Screen before = dialog, after = afterPicker;
  for (Screen* s : {&before, &after})
    for (int y = colourKey.top; y <= colourKey.bottom; ++y)
      for (int x = colourKey.left; x <= colourKey.right; ++x) (*s)[y * 800 + x] = 0;
  EXPECT_EQ(ScreenDifferences(before, after), "");
}

// The TCP/IP card, from home: its link picture paints its ground in the
// page's own colour as the screen shows it, so the picture stands on the
// page with no box of another shade around it.
TEST_F(ScreensBehindDialogs, TheLinkPictureStandsOnThePagesOwnColour) {
  auto* page = ptConfigurationCard<EthernetDlg>();
  ASSERT_NE(page, nullptr);
  SaveScreen("tcp ip card");
  MWnd* picture = page->GetDlgItem(EthernetDlg::IDC_LINK_BITMAP);
  ASSERT_NE(picture, nullptr);
  const MRect& r = picture->m_rcWindow;
  const u32 ground = HeadlessHost::Rgb(page->m_u8BackgroundColor);
  // The picture's top corners and its middle column's top: its ground.
  for (int x : {r.left + 1, (r.left + r.right) / 2, r.right - 2})
    EXPECT_EQ(BackBufferPixel(x, r.top + 1), ground) << "x " << x;
}

// The System card, from home: the factory-reset question dims the card
// behind it as the other questions do (no is answered, nothing is reset),
// and the USB backup dialog stands out white.
TEST_F(ScreensBehindDialogs, TheSystemCardsQuestionDimsItAndTheBackupDialogIsWhite) {
  // The program's main window is the main window of the boxes without an owner.
  Host().App().m_pMainWnd = &wnd;
  auto* page = ptConfigurationCard<SystemPage>();
  ASSERT_NE(page, nullptr);
  // A point of the card's own ground beside the box, and its colour undimmed.
  const int gx = page->m_rcWindow.left + 3, gy = page->m_rcWindow.bottom - 3;
  const u32 bright = BackBufferPixel(gx, gy);
  u32 underQuestion = bright, backupBody = 0;
  TapCtrl(*page, SystemPage::IDC_FACTORY_RESET);
  Host()
      .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Wait(60)
      .Call([&] {
        underQuestion = BackBufferPixel(gx, gy);
        SaveScreen("factory reset question");
      });
  TapId(103);  // "no"
  ASSERT_TRUE(Host().RunScript());
  EXPECT_NE(underQuestion, bright) << "the card behind the question is dimmed";
  TapCtrl(*page, SystemPage::IDC_USB_BACKUP);
  WhenModal(SaveBackupDlg::IDD).Wait(60).Call([&] {
    const MRect& r = theSystem.GetSysModalWnd()->m_rcWindow;
    backupBody = BackBufferPixel(r.left + 6, r.bottom - 6);
    SaveScreen("usb backup");
  });
  TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(backupBody, HeadlessHost::Rgb(255));
  EXPECT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_CONFIGURATION));
}

// The scene editor, from home: settings, Scenes, a level stepped; the home
// key or the sheet's close key asks to save. Every answer ends the dimming:
// staying (Cancel, or Yes and then Cancel on the scene chooser) gives back
// the editor as it was before the question, its button column and scroll
// bar included; leaving gives the settings menu or the home screen as they
// were drawn on the way in.
TEST_F(ScreensBehindDialogs, EveryAnswerToTheLeaveQuestionEndsItsDimming) {
  const struct {
    const char* name;
    bool closeKey;  // the sheet's close key, else the footer's home key
    int answer;
    int chooser;  // the scene chooser's key after Yes, 0 none
    bool stays;
  } cases[] = {{"home_cancel", false, PAGE_ANSWER_CANCEL, 0, true},
               {"home_yes_cancel", false, PAGE_ANSWER_YES, MDLG_CANCEL, true},
               {"home_no", false, PAGE_ANSWER_NO, 0, false},
               {"home_yes_ok", false, PAGE_ANSWER_YES, MDLG_OK, false},
               {"close_cancel", true, PAGE_ANSWER_CANCEL, 0, true},
               {"close_yes_cancel", true, PAGE_ANSWER_YES, MDLG_CANCEL, true},
               {"close_no", true, PAGE_ANSWER_NO, 0, false},
               {"close_yes_ok", true, PAGE_ANSWER_YES, MDLG_OK, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wnd.DestroyWindow();
    NewHost();
    // A scene saved reaches its gear on the interface (without one it is not
    // stored and the editor stays).
    if (c.chooser == MDLG_OK) StartWithSimulator("gear A short=1 type=6 groups=0 level=0\n");
    theSystem.SetLanguage(1, false);
    Data().m_u8ConfigLock = 0;
    Data().m_u16GroupIsUsedMask = 0x000F;
    Data().m_atScene[0].au8Level[1] = 10;  // what the level key changes
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
    const Screen home = GrabScreen();
    TapKey(wnd, ID_SETTINGS);
    Host().Run(3);
    const Screen settings = GrabScreen();
    TapKey(wnd, ID_MENU_SCENES);
    auto* sheet = dynamic_cast<GroupWnd*>(wnd.m_pActivePage);
    ASSERT_NE(sheet, nullptr);
    Host().TapWindow([sheet] { return sheet->m_tPage.GetDlgItem(GroupPage::ID_LEVEL_UP); });
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    const Screen editor = GrabScreen();
    if (c.closeKey)
      Host().TapWindow([sheet] { return &sheet->m_btnClose; });
    else
      QueueTapFooter(wnd, ID_HOME);
    Host().When([] { return ptModalCtrl(PAGE_ANSWER_YES) != nullptr; }).Wait(40).Call([&] {
      SaveScreen(std::string("leave question ") + c.name);
    });
    TapId(c.answer);
    if (c.chooser) {
      WhenModal(SceneSelect::TEMPLATE_ID).Wait(40);
      TapIdOf(SceneSelect::TEMPLATE_ID, c.chooser);
    }
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    SaveScreen(std::string("after ") + c.name);
    ASSERT_EQ(wnd.m_u32CurLayout == LAYOUT_SCENES, c.stays);
    const Screen after = GrabScreen();
    // A stored scene lights its key on the home screen: there the screen is
    // checked against itself drawn anew.
    if (c.chooser == MDLG_OK && !c.closeKey) {
      theSystem.GetWndList()->PostUpdateMessage(nullptr, nullptr);
      Host().Run(3);
      EXPECT_EQ(ScreenDifferences(after, GrabScreen()), "");
    } else {
      EXPECT_EQ(ScreenDifferences(c.stays ? editor : c.closeKey ? settings : home, after), "");
    }
  }
}

// The USB backup dialog, from home: settings, configuration, the System
// card, "USB backup". Load and Save without a stick each tell so in a
// message box above the dialog: while it shows, the dialog's frame and
// title bar stay whole (nothing of the card below is drawn over them), and
// OK gives back the dialog as it was.
TEST_F(ScreensBehindDialogs, TheBackupDialogStaysWholeUnderItsMessages) {
  // The boxes have no owner of their own: the program's main window is it.
  Host().App().m_pMainWnd = &wnd;
  auto* page = ptConfigurationCard<SystemPage>();
  ASSERT_NE(page, nullptr);
  for (int key : {SaveBackupDlg::IDC_LOAD, SaveBackupDlg::IDC_SAVE}) {
    SCOPED_TRACE(key == SaveBackupDlg::IDC_LOAD ? "load" : "save");
    Screen dialog, underBox, afterBox;
    MRect dlg{}, box{};
    TapCtrl(*page, SystemPage::IDC_USB_BACKUP);
    WhenModal(SaveBackupDlg::IDD).Wait(60).Call([&] {
      dialog = GrabScreen();
      dlg = theSystem.GetSysModalWnd()->m_rcWindow;
    });
    TapIdOf(SaveBackupDlg::IDD, key);
    Host()
        .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Wait(60)
        .Call([&] {
          underBox = GrabScreen();
          box = theSystem.GetSysModalWnd()->m_rcWindow;
          SaveScreen(key == SaveBackupDlg::IDC_LOAD ? "no stick on load" : "no stick on save");
        });
    TapId(MDLG_OK);
    WhenModal(SaveBackupDlg::IDD).Wait(60).Call([&] {
      afterBox = GrabScreen();
      SaveScreen("usb backup again");
    });
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    ASSERT_TRUE(Host().RunScript());
    ASSERT_FALSE(afterBox.empty());
    EXPECT_EQ(ScreenDifferences(dialog, afterBox), "");
    // The dialog's rows and columns outside the box, under the box, as they
    // were before it: its title bar, its frame, its bottom border.
    Screen before = dialog, under = underBox;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x) {
        const bool inDialog = x >= dlg.left && x <= dlg.right && y >= dlg.top && y <= dlg.bottom;
        const bool inBox = x >= box.left - 3 && x <= box.right + 3 && y >= box.top - 3 && y <= box.bottom + 3;
        if (!inDialog || inBox) before[y * 800 + x] = under[y * 800 + x] = 0;
      }
    EXPECT_EQ(ScreenDifferences(before, under), "");
  }
}

// The scene editor, from home: settings, Scenes, the name of a group whose
// gear takes xy and Tc; its colour mode dialog, xy chosen, OK. The sheet's
// button column and scroll bar come back as they were; only the group's row
// shows its new colour value.
TEST_F(ScreensBehindDialogs, TheSceneEditorsColumnComesBackAfterTheColourMode) {
  Data().m_u8ConfigLock = 0;
  Data().m_u16GroupIsUsedMask = 0x000F;
  Data().m_atScene[0].au8ColorMode[3] = COLORCAP_XY | COLORCAP_TC | COLORMODE_TC;
  wnd.DestroyWindow();
  wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
  Host().Run(3);
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_SCENES);
  auto* sheet = dynamic_cast<GroupWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  Host().Run(3);
  const Screen editor = GrabScreen();
  Host().TapWindow([sheet] { return sheet->m_tPage.GetDlgItem(GroupPage::ID_GROUP_NAME + 3); });
  WhenModal(SelectGroupColorMode::TEMPLATE_ID).Wait(40).Call([&] { SaveScreen("colour mode"); });
  TapIdOf(SelectGroupColorMode::TEMPLATE_ID, 1386);  // xy
  TapIdOf(SelectGroupColorMode::TEMPLATE_ID, MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  SaveScreen("editor after the colour mode");
  EXPECT_EQ(sheet->m_tPage.m_tWorkScene.au8ColorMode[3] & 0xF0, COLORMODE_XY);
  // The column right of the page, from the cards' line down to the footer.
  Screen before = editor, after = GrabScreen();
  for (Screen* s : {&before, &after})
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x)
        if (x < sheet->m_rcPage.right || y < sheet->m_rcPage.top || y > sheet->m_rcWindow.bottom)
          (*s)[y * 800 + x] = 0;
  EXPECT_EQ(ScreenDifferences(before, after), "");
}

}  // namespace
