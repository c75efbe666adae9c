// The program on a factory-fresh home: every sheet reached from the settings
// menu by taps that shows a help key ("?") opens the help window with it,
// and the help window's close key gives the sheet back.
#include <gtest/gtest.h>

#include "AppRunFixture.h"
#include "HomeLayouts.h"
#include "MPropSheet.h"
#include "MdimoraWnd.h"

using namespace homelayout;

namespace {

class HelpKeys : public AppRunTest {
 protected:
  // A tap in the middle of the rectangle, pen down and up through the
  // framework's queue.
  static void Tap(const MRect& r) {
    const i64 at = (r.left + r.right) / 2 | static_cast<i64>((r.top + r.bottom) / 2) << 16;
    MfwPostMessage(MFWMSG_PENDOWN, 3, at);
    MfwFrameworkStepRun();
    MfwPostMessage(MFWMSG_PENUP, 0, at);
  }
  bool TapKey(int id) {
    MdimoraWnd& wnd = GetApp()->m_tMainWnd;
    MRect r{-1, -1, -1, -1};
    wnd.GetControlRect(id, &r);
    // On a page the footer keys are buttons of their own.
    for (int i = 0; i < wnd.m_u8FooterButtonCount && r.left < 0; ++i)
      if (wnd.m_atFooterButton[i].m_u16Id == id) r = wnd.m_atFooterButton[i].m_rcWindow;
    if (r.left < 0) return false;
    Tap(r);
    return Passes([] { return true; }, 3);
  }
};

TEST_F(HelpKeys, EveryHelpKeyOfTheSettingsMenusSheetsOpensTheHelp) {
  MdimoraWnd& wnd = GetApp()->m_tMainWnd;
  MHelpWnd& help = GetApp()->m_tHelpWnd;
  ASSERT_TRUE(Passes([] { return true; }, 3));
  data->m_u8ConfigLock = 0;
  wnd.m_u8Locked = 0;
  const int menuKeys[] = {ID_MENU_SCENES,     ID_MENU_CIRCADIAN,    ID_MENU_WEEKLY_PLAN,
                          ID_MENU_SCHEDULES,  ID_MENU_SEQUENCES,    ID_MENU_COLOUR_SCENES,
                          ID_MENU_ADDRESSING, ID_MENU_CONFIGURATION};
  int helpKeys = 0;
  for (int key : menuKeys) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(TapKey(ID_SETTINGS));
    ASSERT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_SETTINGS));
    ASSERT_TRUE(TapKey(key));
    ASSERT_TRUE(Passes([] { return true; }, 5));
    auto* sheet = dynamic_cast<MPropSheet*>(wnd.m_pActivePage);
    if (sheet && sheet->m_btnHelp.IsWindowVisible() && MfwIsWindowAlive(&sheet->m_btnHelp)) {
      ++helpKeys;
      Tap(sheet->m_btnHelp.m_rcWindow);
      ASSERT_TRUE(Passes([&] { return theSystem.m_WndList.IsWindowInList(&help); }));
      EXPECT_EQ(theSystem.FindWindowFromPoint(400, 240), static_cast<MWnd*>(&help.m_View));
      Tap(help.m_btnClose.m_rcWindow);
      ASSERT_TRUE(Passes([&] { return !theSystem.m_WndList.IsWindowInList(&help); }));
      EXPECT_EQ(wnd.m_pActivePage, sheet);
    }
    ASSERT_TRUE(TapKey(ID_HOME));
    // Home may ask to save a page left as it was: nothing changed here.
    ASSERT_TRUE(Passes([] { return theSystem.GetSysModalWnd() == nullptr; }));
  }
  EXPECT_GE(helpKeys, 1) << "the scene editor shows one";
}

}  // namespace
