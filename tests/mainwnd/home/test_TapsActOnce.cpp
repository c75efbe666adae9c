// Keys that repeat while held act once per ordinary tap: taps of 100, 200 and
// 300 ms and a hold, reached from a factory-fresh panel's home screen by
// touches on the fake clock: the xy dialog's "x" step key of the scene
// editor, counted on the dialog's value, and the colour page's target keys,
// counted on the target they step through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "MDT8ColorPage.h"
#include "MSystemMgr.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "XY.h"

using namespace homelayout;

namespace {

const int kTaps[] = {100, 200, 300};
const int kHoldMs = 1000;

class TapsActOnce : public PageTest {
 protected:
  void TearDown() override {
    if (open) wnd.DestroyWindow();
    PageTest::TearDown();
  }
  void Open() {
    theSystem.SetLanguage(1, false);
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    open = true;
    Host().Run(3);
  }
  // The pen held on a point for about ms (the release comes in the pass
  // after the wait), and the passes that answer it.
  void Press(tagMPOINT at, int ms) {
    Host().PenDown(at.x, at.y).Wait(static_cast<u32>(ms - HeadlessHost::kPassMs)).PenUp(at.x, at.y);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
  }
  MdimoraWnd wnd;
  bool open = false;
};

// The scene editor's xy dialog: settings, Scenes, the xy value of the group
// in xy mode. Each tap on "x" up moves x by one step (0.01), a hold moves
// it on from the first delay on at the key's period.
TEST_F(TapsActOnce, TheXyDialogsStepKeyStepsOncePerTap) {
  Data().m_u8ConfigLock = 0;
  Data().m_u16GroupIsUsedMask = 0x000F;
  Data().m_atScene[0].au8ColorMode[3] = COLORCAP_XY | COLORMODE_XY;
  Open();
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_SCENES);
  auto* sheet = dynamic_cast<GroupWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  auto openXy = [&] {
    Host().TapWindow([sheet] { return sheet->m_tPage.GetDlgItem(GroupPage::ID_XY_VALUE + 3); });
    WhenModal(XY::TEMPLATE_ID).Wait(40);
  };
  // The dialog runs its own loop: its key is found on a first opening, the
  // taps are scripted on the second.
  tagMPOINT at{-1, -1};
  openXy();
  Host().Call([&] {
    if (MWnd* up = ptModalCtrl(1381))  // "x" up
      at = {(up->m_rcWindow.left + up->m_rcWindow.right) / 2,
            (up->m_rcWindow.top + up->m_rcWindow.bottom) / 2};
  });
  TapIdOf(XY::TEMPLATE_ID, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_GE(at.x, 0);
  float x0 = 0;
  std::vector<int> steps;
  auto x = [] {
    float x = 0, y = 0;
    if (auto* dlg = dynamic_cast<XY*>(theSystem.GetSysModalWnd())) dlg->GetXYValues(x, y);
    return x;
  };
  openXy();
  // Held about ms (the release comes in the pass after the wait): the steps
  // x took, in hundredths.
  auto press = [&](int ms) {
    Host()
        .Call([&] { x0 = x(); })
        .PenDown(at.x, at.y)
        .Wait(static_cast<u32>(ms - HeadlessHost::kPassMs))
        .PenUp(at.x, at.y)
        .Wait(60)
        .Call([&] { steps.push_back(static_cast<int>(std::lround((x() - x0) * 100))); });
  };
  press(100);  // from "no x" (masked) to 0
  for (int ms : kTaps) press(ms);
  press(kHoldMs);
  Host().Call([&] { SaveScreen("xy dialog after the taps"); });
  TapIdOf(XY::TEMPLATE_ID, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  // Each tap one step; held, the press and then a repeat every 75 ms (a
  // tick in the pass after each period) from the first delay of 450 ms on.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(std::vector<int>(steps.begin() + 1, steps.end()), (std::vector<int>{1, 1, 1, 1 + 7}));
}

// The colour page in the page cycle, the home bar's next key from home. A
// tap on the next or previous target key steps one target; a hold steps on.
TEST_F(TapsActOnce, TheColourPagesTargetKeysStepOneTargetPerTap) {
  std::fill(std::begin(Data().m_au8LayoutOrder), std::end(Data().m_au8LayoutOrder), NO_POSITION);
  Data().m_au8LayoutOrder[0] = 0;
  Data().m_au8LayoutOrder[LAYOUT_DT8] = 1;
  Data().m_u16GroupContainRgbDeviceMask = 0x00FF;  // groups 0-7, then all
  Open();
  TapKey(wnd.tFrameWnd(), ID_NEXT);
  Host().Run(3);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_DT8);
  MDT8ColorPage* page = wnd.ptDT8Page();
  ASSERT_NE(page, nullptr);
  // The targets in order: all (255), then groups 0-7.
  auto index = [&] { return page->m_u8Dt8TargetAddr == 255 ? 0 : page->m_u8Dt8TargetAddr + 1; };
  for (int id : {MDT8ColorPage::ID_NEXT, MDT8ColorPage::ID_PREV}) {
    const int dir = id == MDT8ColorPage::ID_NEXT ? 1 : -1;
    for (int ms : kTaps) {
      SCOPED_TRACE(std::string(dir > 0 ? "next, " : "previous, ") + std::to_string(ms) + " ms");
      const int before = index();
      Press(tKeyCentre(wnd.tFrameWnd(), id), ms);
      EXPECT_EQ(index(), (before + dir + 9) % 9);
    }
  }
  const int before = index();
  Press(tKeyCentre(wnd.tFrameWnd(), MDT8ColorPage::ID_NEXT), kHoldMs);
  EXPECT_GE((index() - before + 9) % 9, 3) << "a hold steps on while held";
  SaveScreen("colour page after the taps");
}

}  // namespace
