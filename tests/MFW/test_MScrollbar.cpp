// Scroll bars driven through the framework's router: position rules, the
// arrows, page areas and thumb, auto-repeat timing, attaching to a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackBuffer.h"
#include "HeadlessHost.h"
#include "LPath.h"
#include "MControlRegistry.h"
#include "MDialog.h"
#include "MScrollWnd.h"
#include "MScrollbar.h"
#include "NotifyRecorder.h"
#include "SavedScreens.h"
#include "TemplateBlob.h"

namespace {

// A bar 44 x 400 at (700, 40): arrows of 29 pixels, the track from y 69 to 411.
constexpr int kL = 700, kT = 40, kW = 44, kH = 400;
// The middle of the bar's width, x 722, so a press there lies inside the bar whatever part of its
// height is aimed at.
constexpr int kX = kL + kW / 2;
// 430 lies in the lower arrow, y 411 to 440, and 50 in the upper one, y 40 to 69; both keep clear
// of the track.
constexpr int kDownArrowY = 430, kUpArrowY = 50;

// A scroll window that logs what a bar asks of it. UpdateScrollbar just records the side, so the
// bar keeps the range the test gave it, while OnNotify records the code and still hands it to the
// base, so that attaching takes its normal course.
class ScrollWndProbe : public MScrollWnd {
 public:
  std::vector<u16> m_updates;
  std::vector<u16> m_codes;
  void UpdateScrollbar(u16 which) override { m_updates.push_back(which); }
  i64 OnNotify(u16 code, i64 lParam) override {
    m_codes.push_back(code);
    return MScrollWnd::OnNotify(code, lParam);
  }
};

// The host is declared before the parent window, so it is built first and destroyed last, and the
// parent never outlives it. A bar local to a test goes before both.
class ScrollbarTest : public ::testing::Test {
 protected:
  // The parent starts at 0, 0 and covers the whole 800 x 480 screen, so the coordinates given to a
  // bar are also the pen and pixel coordinates used in the tests.
  void SetUp() override {
    parent.Create(&host.MainWnd(), 1, 0, 0, 800, 480, T(""), MWS_VISIBLE | MWS_ENABLED);
  }
  // Creates the bar, sets its range and draws it (the bar takes the pen
  // only after a drawing).
  void Make(MScrollbar& bar, int max, int page, int pos, int x = kL, int y = kT, int w = kW, int h = kH,
            u32 style = MWS_VISIBLE | MWS_ENABLED) {
    bar.Create(&parent, 30, x, y, w, h, T(""), style);
    bar.m_i32Max = max;
    bar.m_i32PageLength = page;
    // The position comes after the maximum and the page length because SetScrollPos clips to the
    // range in force; set first, it could be cut by the old one.
    bar.SetScrollPos(pos, false);
    bar.RedrawWindow();
    host.Run(1);
    // Cleared last, so that notifications caused by the setup do not show up in the list a test
    // compares.
    parent.Clear();
  }

  HeadlessHost host;
  NotifyRecorder parent;
};

// The highest position is max + 1 - page, the one at which the last page just fits, and it never
// drops below the minimum of 0.
TEST_F(ScrollbarTest, PositionStaysInsideTheRange) {
  struct Case {
    const char* name;
    int max, page, pos, expect;
  } cases[] = {
      {"above the last page", 9, 5, 100, 5},
      {"below the minimum", 9, 5, -3, 0},
      {"inside", 9, 5, 3, 3},
      {"range smaller than the page: the minimum", 4, 5, 3, 0},
      {"page 0: up to max + 1", 0, 0, 7, 1},
  };
  // With max 9 and page 5 a position of 100 becomes 9 + 1 - 5 = 5. With max 4 and page 5 the limit
  // is 0, so 3 becomes 0. With max 0 and page 0 it is 1, so 7 becomes 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MScrollbar bar;
    bar.m_i32Max = c.max;
    bar.SetPageLength(c.page, false);
    bar.SetScrollPos(c.pos, false);
    EXPECT_EQ(bar.GetScrollPos(), c.expect);
    EXPECT_TRUE(bar.CheckPos());
  }
}

// With max 9 and page 5 the thumb is 171 of the track's 342 pixels long. At position 0 it ends at
// y 240, so a press at 300 pages down; at position 4 it starts near 205, so a press at 100 pages
// up. A page step is page - 1, here 4, which keeps one line in view. For page 1 that would be 0,
// so m_i32PageStep decides instead.
TEST_F(ScrollbarTest, ArrowsAndPageAreasStepThePositionAndTellTheParent) {
  struct Case {
    const char* name;
    int max, page, pageStep, pos, pressY, expect;
    // The expected codes in order: 230 comes with a press on an active bar, 205 to 208 with a step
    // that really moved the position, and 209 with the release, which an inactive bar sends too.
    std::vector<u16> codes;
  } cases[] = {
      {"lower page area: page - 1", 9, 5, 1, 0, 300, 4, {230, 207, 209}},
      {"upper page area", 9, 5, 1, 4, 100, 0, {230, 208, 209}},
      {"page 1: the page step", 9, 1, 3, 0, 300, 3, {230, 207, 209}},
      {"down arrow", 9, 5, 1, 0, kDownArrowY, 1, {230, 205, 209}},
      {"up arrow at the minimum: no step", 9, 5, 1, 0, kUpArrowY, 0, {230, 209}},
      {"page area at the end of the range", 9, 5, 1, 5, 400, 5, {230, 209}},
      {"page 0: inactive", 9, 0, 1, 0, 300, 0, {209}},
      {"range not larger than the page: inactive", 4, 5, 1, 0, 300, 0, {209}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MScrollbar bar;
    bar.m_i32PageStep = c.pageStep;
    Make(bar, c.max, c.page, c.pos);
    host.PenDown(kX, c.pressY).PenUp(kX, c.pressY);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(bar.GetScrollPos(), c.expect);
    EXPECT_EQ(parent.Codes(), c.codes);
    // The release has to stop the auto-repeat the press may have started; a timer left behind
    // would go on stepping the bar.
    EXPECT_FALSE(HasTimer(&bar, MSCROLLBAR_TIMER_REPEAT));
    bar.DestroyWindow();
  }
}

// The same rules turned by 90 degrees. The track is again 342 pixels long, so at position 0 the
// thumb covers x 129 to 300 and at position 5 x 300 to 471. A press at 400 is then right of it and
// pages from 0 to 4; one at 140 is left of it and pages from 5 to 1.
TEST_F(ScrollbarTest, HorizontalBarStepsAlongX) {
  // 400 x 44 at (100, 400): arrows of 29 pixels, the track from x 129 to 471.
  struct Case {
    const char* name;
    int pos, pressX, expect;
    std::vector<u16> codes;
  } cases[] = {
      {"right arrow", 0, 490, 1, {230, 205, 209}},
      {"left arrow", 3, 110, 2, {230, 206, 209}},
      {"page area right of the thumb", 0, 400, 4, {230, 207, 209}},
      {"page area left of the thumb", 5, 140, 1, {230, 208, 209}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MScrollbar bar;
    Make(bar, 9, 5, c.pos, 100, 400, 400, 44, MWS_VISIBLE | MWS_ENABLED | MSBS_HORIZONTAL);
    // y 422 is the middle of the bar's height, 400 + 44 / 2.
    host.Tap(c.pressX, 422);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(bar.GetScrollPos(), c.expect);
    EXPECT_EQ(parent.Codes(), c.codes);
    bar.DestroyWindow();
  }
}

// The press steps at once. The repeat timer ticks every 100 ms and its first three ticks are
// skipped, so the second step follows after 400 ms and later ones after 100 ms each.
TEST_F(ScrollbarTest, HeldArrowRepeatsAfterThreeTicksAndStopsWithTheBar) {
  MScrollbar bar;
  Make(bar, 99, 10, 0);
  host.PenDown(kX, kDownArrowY).Wait(700);
  ASSERT_TRUE(host.RunScript());
  const std::vector<u32> ticks = parent.TicksOf(NN_SB_LINEDOWN);
  ASSERT_GE(ticks.size(), 4u);
  EXPECT_EQ(ticks[1] - ticks[0], 400u);
  EXPECT_EQ(ticks[2] - ticks[1], 100u);
  EXPECT_EQ(ticks[3] - ticks[2], 100u);
  // One notification stands for one step. The range ends at 99 + 1 - 10 = 90, far beyond what 700
  // ms can reach, so no step is lost to clipping.
  EXPECT_EQ(bar.GetScrollPos(), static_cast<int>(ticks.size()));
  // Destroyed while held: the timer goes with it.
  bar.DestroyWindow();
  EXPECT_FALSE(HasTimer(&bar, MSCROLLBAR_TIMER_REPEAT));
  // A second destroy of the same window must do no harm.
  bar.DestroyWindow();
}

// Position 5 is already the last one for max 9 and page 5. The step changes nothing, so there is
// no 205, and without a first step the repeat is not started either.
TEST_F(ScrollbarTest, HeldArrowAtTheEndOfTheRangePostsNothingAndStartsNoTimer) {
  MScrollbar bar;
  Make(bar, 9, 5, 5);
  // The timer is looked for while the pen is still down; after the release its absence would prove
  // nothing about the press.
  host.PenDown(kX, kDownArrowY)
      .Call([&] { EXPECT_FALSE(HasTimer(&bar, MSCROLLBAR_TIMER_REPEAT)); })
      .Wait(600)
      .PenUp(kX, kDownArrowY);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(parent.Codes(), (std::vector<u16>{230, 209}));
  EXPECT_EQ(bar.GetScrollPos(), 5);
}

// The moves to y 20 and y 470 leave the bar, which spans 40 to 440, yet they must reach it because
// the press was inside. The position follows the pen's own place on the track, not the distance
// from where the thumb was grabbed: 100 pixels of travel from the press would give 100 * 10 / 342
// = 2, not 3.
TEST_F(ScrollbarTest, DraggingTheThumbFollowsThePenAndTellsTheAttachedWindowAtRelease) {
  MScrollbar bar;
  Make(bar, 9, 5, 0);  // thumb from 69 to 240
  std::vector<int> seen;
  auto pos = [&] { seen.push_back(bar.GetScrollPos()); };
  host.PenDown(kX, 100).PenMove(kX, 20).Call(pos).PenMove(kX, 470).Call(pos).PenMove(kX, 200).Call(pos).PenUp(
      kX, 200);
  ASSERT_TRUE(host.RunScript());
  // Above the track: the minimum; below: max + 1 - page; (200 - 69) * 10 / 342.
  EXPECT_EQ(seen, (std::vector<int>{0, 5, 3}));
  // The press and each of the three moves send 230; a drag sends none of the step codes, and 209
  // comes once, at the release.
  EXPECT_EQ(parent.Codes(), (std::vector<u16>{230, 230, 230, 230, 209}));
}

// At position 0 the thumb covers y 69 to 240, so the pixel at 100 is black and the one at 300 is
// not. At position 5 it covers 240 to 411 and the two change places.
TEST_F(ScrollbarTest, ThumbShowsThePositionAndTheVisibleShare) {
  struct Case {
    int pos;
    bool blackAt100, blackAt300;
  } cases[] = {{0, true, false}, {5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    MScrollbar bar;
    Make(bar, 9, 5, c.pos);  // the thumb is half the track long
    EXPECT_EQ(HeadlessHost::IsPixel(kX, 100, 0), c.blackAt100);
    EXPECT_EQ(HeadlessHost::IsPixel(kX, 300, 0), c.blackAt300);
    bar.DestroyWindow();
  }
}

TEST_F(ScrollbarTest, BarWithoutTrackSurvivesADrag) {
  MScrollbar bar;
  // 30 x 40: arrows of 20 pixels leave an empty track at y 60.
  Make(bar, 9, 5, 2, kL, kT, 30, 40);
  // The low 16 bits carry x, the high 16 bits y. With x 650, left of the bar, neither arrow claims
  // the point, while y 60 is where the empty track and its thumb lie. The router would not bring
  // such a point to the bar, so the messages are sent directly.
  const i64 onThumbBesideTheArrows = (kL - 50) | (60 << 16);
  bar.i64SendMsg(MFWMSG_PENDOWN, 3, onThumbBesideTheArrows);
  // Without a drag under way the move below would not reach the calculation under test and the
  // test would pass for nothing.
  ASSERT_TRUE(bar.m_bDragging);
  // Turning y into a position divides by the track's length, which is 0 here; the position has to
  // stay at 2 instead.
  bar.i64SendMsg(MFWMSG_PENMOVE, 3, kX | (300 << 16));
  bar.i64SendMsg(MFWMSG_PENUP, 3, kX | (300 << 16));
  EXPECT_EQ(bar.GetScrollPos(), 2);
}

TEST_F(ScrollbarTest, AttachingToAWindow) {
  {
    SCOPED_TRACE("a window that does not take the bar empties its range");
    MScrollbar bar;
    Make(bar, 9, 5, 3);
    NotifyRecorder other;
    other.Create(&parent, 2, 0, 0, 10, 10, T(""), MWS_VISIBLE | MWS_ENABLED);
    tagMSCROLLATTACH seen{nullptr, 0};
    // The struct is copied during the call, because lParam points to data of the sender that need
    // not exist afterwards.
    other.m_onNotify = [&](u16 code, i64 lParam) {
      if (code == NN_SB_ATTACH) seen = *reinterpret_cast<const tagMSCROLLATTACH*>(lParam);
    };
    // The call succeeds even though the window ignores the offer; the refusal shows in the emptied
    // range alone.
    EXPECT_TRUE(bar.SetNotificationWindow(&other));
    ASSERT_EQ(other.Codes(), (std::vector<u16>{NN_SB_ATTACH}));
    EXPECT_EQ(seen.pBar, &bar);
    EXPECT_EQ(seen.u16Orientation, MSB_VERTICAL);
    EXPECT_EQ(bar.m_i32Max, 0);
    EXPECT_EQ(bar.m_i32PageLength, 0);
    EXPECT_EQ(bar.GetScrollPos(), 1);  // the empty range keeps positions 0..1
  }
  for (u32 style : {0u, static_cast<u32>(MSBS_HORIZONTAL)}) {
    SCOPED_TRACE(style ? "horizontal bar into a scroll window" : "vertical bar into a scroll window");
    MScrollbar bar;
    Make(bar, 9, 5, 3, kL, kT, kW, kH, MWS_VISIBLE | MWS_ENABLED | style);
    ScrollWndProbe view;
    view.Create(&parent, 3, 0, 0, 300, 300, T(""), MWS_VISIBLE | MWS_ENABLED);
    bar.SetNotificationWindow(&view);
    const u16 which = style ? MSB_HORIZONTAL : MSB_VERTICAL;
    // The window is asked to update exactly once, and for the side that matches the bar's style.
    EXPECT_EQ(view.m_updates, (std::vector<u16>{which}));
    EXPECT_EQ(view.GetScrollBar(which), &bar);
    EXPECT_EQ(bar.m_i32Max, 9);
    EXPECT_EQ(bar.GetScrollPos(), 3);

    // The window goes: the bar is detached and its release tells nobody.
    view.DestroyWindow();
    view.DestroyWindow();
    EXPECT_EQ(bar.GetNotificationWindow(), nullptr);
    // Emptied after the window has gone, so whatever is logged from here on was sent to a
    // destroyed window.
    view.m_codes.clear();
    bar.i64SendMsg(MFWMSG_PENDOWN, 3, kX | (300 << 16));
    bar.i64SendMsg(MFWMSG_PENUP, 3, kX | (300 << 16));
    host.Run(1);
    EXPECT_TRUE(view.m_codes.empty());
    // The press still tells the parent with 230, while the 209 of the release went to the
    // notification window and now has no receiver.
    EXPECT_EQ(parent.Codes(), (std::vector<u16>{230}));
    parent.Clear();
  }
}

// The home path is set before the bar is made, since Make draws it at once and the images are
// found through that path. At position 0 the thumb ends at y 240, so the middle rectangle, y 300
// to 400, shows plain track. An area filled with just the background colour means that its image
// was not drawn.
TEST_F(ScrollbarTest, ArrowsAndTrackAreTheFrameworksImages) {
  vSetHomePath(std::string(VANTOR_BINARY_DIR) + "/");
  MScrollbar bar;
  Make(bar, 9, 5, 0);
  // Up arrow, track below the thumb, down arrow: each shows its image.
  for (MRect r : {MRect{kL + 1, kT + 1, kL + kW - 1, kT + 28}, MRect{kL + 1, 300, kL + kW - 1, 400},
                  MRect{kL + 1, kT + kH - 28, kL + kW - 1, kT + kH - 1}})
    EXPECT_FALSE(HeadlessHost::IsRectFilled(r, bar.m_u8BackgroundColor)) << r.top;
  vSetHomePath("");
}

// Every pixel of the screen, row by row.
std::vector<u32> Screen() {
  std::vector<u32> px;
  // Row order puts pixel x, y at index y * 800 + x, which the comparison of two screens relies on.
  px.reserve(800 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) px.push_back(BackBufferPixel(x, y));
  return px;
}

TEST_F(ScrollbarTest, AFlatBarFromATemplateDrawsInsideItself) {
  // A template's vertical bar in a wide, flat rectangle: arrows taller than
  // the bar and a track of negative length. Nothing of it lands outside its
  // own rectangle, let alone outside its dialog.
  TemplateBlob blob;
  blob.Dialog(450, 255, 200, 100, "Flat", {{60, 30, 10, 10, 60, 12, ""}});
  MDialog dlg;
  dlg.m_pu8ResourceBlob = blob.Data();
  MRect bar{};
  // The -1 stays if the callback never gets as far as counting, and both checks at the end then
  // fail; a start value of 0 would let the outside check pass unseen.
  int changedOutside = -1, changedInside = -1;
  // The script is queued before CreateModal, which does not return until the dialog is closed. The
  // condition holds the steps back until the dialog is up.
  host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
      .Call([&] {
        MWnd* b = dlg.GetDlgItem(60);
        // A failed ASSERT leaves just this callback; the script still goes on to the key that
        // follows.
        ASSERT_NE(b, nullptr);
        // Kept as a copy, because the bar is gone by the time the checks after CreateModal read
        // it.
        bar = b->m_rcWindow;
        // A range, so the bar has a thumb to show.
        auto* sb = static_cast<MScrollbar*>(b);
        sb->m_i32Max = 9;
        sb->SetPageLength(5, false);
        // The dialog without the bar, then the bar drawn on top of it.
        b->ShowWindow(false, false);
        dlg.RedrawWindow();
        const std::vector<u32> without = Screen();
        b->SetWindowBackgroundColor(0x03, false);
        b->ShowWindow(true, true);
        SaveScreen("flat_scrollbar");
        const std::vector<u32> with = Screen();
        changedOutside = changedInside = 0;
        for (int y = 0; y < 480; ++y)
          for (int x = 0; x < 800; ++x)
            if (with[y * 800 + x] != without[y * 800 + x])
              ++(MfwPtInRect(bar, x, y) ? changedInside : changedOutside);
      })
      .Key(0xFF1B);
  dlg.CreateModal(&host.MainWnd(), 450, MDLG_CENTER | MDLG_NO_DIM, nullptr);
  // Guards the premise: were the template's units to give a taller bar, the case of arrows larger
  // than the bar would not be tested at all.
  ASSERT_GT(bar.right - bar.left, 3 * (bar.bottom - bar.top)) << "a wide, flat bar";
  EXPECT_GT(changedInside, 0) << "the bar draws itself";
  EXPECT_EQ(changedOutside, 0) << "and nothing beside it";
}

TEST_F(ScrollbarTest, TemplatesBuildScrollBars) {
  MWnd* w = GetNewWindow(MFW_CLASS_SCROLLBAR);
  ASSERT_NE(w, nullptr);
  // The factory hands back a plain MWnd pointer, so the cast is what proves that the class id
  // built a scroll bar.
  EXPECT_NE(dynamic_cast<MScrollbar*>(w), nullptr);
  DeleteWindow(w);
}

}  // namespace
