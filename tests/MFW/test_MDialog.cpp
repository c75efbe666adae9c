// Dialogs run through the headless host: scripted taps and keys reach them
// through the router while their modal loop runs; results, vetoes, nesting,
// dimming, the caption and border pixels, the system-modal stack, the end of
// the loop when the host stops, and the wait of a loop at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "HeadlessHost.h"
#include "LDevice.h"
#include "LPath.h"
#include "MButton.h"
#include "MControlRegistry.h"
#include "MDialog.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "TempDir.h"
#include "TemplateBlob.h"

namespace {

// Stands in for the button class: a release sends NN_CLICKED to the parent.
class ClickCtrl : public MWnd {
 public:
  ClickCtrl() { m_u16ClassCode = 23; }
  bool OnPenDown(int, int) override { return true; }
  void OnPenUp(int, int) override {
    // The button's own address travels in lParam, so a handler can read the sender's id. This is a
    // send: OuterDlg runs a whole inner dialog inside it, and the call returns after that dialog
    // has ended.
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(this));
  }
  static MWnd* New(u16) { return new ClickCtrl; }
};

class Recorder : public MCmdTarget {
 public:
  std::vector<u16> m_codes;
  i64 i64OnMessage(u16 msg, u16 wParam, i64) override {
    if (msg == MFWMSG_NOTIFY) m_codes.push_back(wParam);
    return 0;
  }
};

// Adds two switches to the plain dialog: one refuses a close while it is set, the other ends the
// dialog from inside its own creation when it is not 0.
class TestDlg : public MDialog {
 public:
  bool m_bVeto = false;
  int m_iEndInInit = 0;
  // The base is asked first, so whatever it does on a close is done even when the veto then
  // refuses it, and a refusal by the base stands.
  bool OnCloseDialog(int code) override { return MDialog::OnCloseDialog(code) && !m_bVeto; }
  bool OnInitDialog() override {
    MDialog::OnInitDialog();
    if (m_iEndInInit) EndDialog(m_iEndInInit);
    return true;
  }
};

enum { kDlg = 400, kInner = 401 };

// Each test queues its script on m_host first and then calls CreateModal, which holds the test
// body until the dialog has ended. Checks that need the live dialog therefore sit in Call steps;
// checks on the result and the clean-up follow the call.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MfwRegisterControlClass(tagMCONTROLCLASS{23, &ClickCtrl::New, nullptr, nullptr});
    // Three buttons in one row, 40 wide with gaps of 5: 5 to 45, 50 to 90 and 95 to 135 in a width
    // of 150. Ids 100 and 101 equal MDLG_OK and MDLG_CANCEL; 102 just notifies.
    m_blob.Dialog(kDlg, 255, 150, 80, "Question",
                  {{100, 23, 5, 40, 40, 20, "OK"},
                   {101, 23, 50, 40, 40, 20, "Cancel"},
                   {102, 23, 95, 40, 40, 20, "More"}});
    m_blob.Dialog(kInner, 255, 100, 60, "Inner", {{100, 23, 5, 30, 40, 20, "OK"}});
  }
  // Must run before the dialog is created. The dialog gets a bare pointer into m_blob, which
  // outlives the dialogs because they are locals of the test bodies.
  void Prepare(MDialog& d) { d.m_pu8ResourceBlob = m_blob.Data(); }
  static bool StackEmpty() {
    return theSystem.GetSysModalWnd() == nullptr && theSystem.m_i32SysModalTop == 0;
  }
  static bool InTree(MWnd* w) { return theSystem.m_WndList.IsWindowInList(w); }
  HeadlessHost m_host;
  TemplateBlob m_blob;
};

TEST_F(DialogTest, ButtonsAndKeysEndTheDialogWithTheirCode) {
  struct Case {
    const char* what;
    std::vector<int> taps;  // button ids, in order
    std::vector<u32> keys;
    int result;
    bool tapDialog = false;  // a tap on the dialog's own area before the keys
  } cases[] = {
      {"OK", {100}, {}, 100},
      {"Cancel", {101}, {}, 101},
      {"102 only notifies, Escape ends", {102}, {0xFF1B}, 101, true},
      {"Return", {}, {0xFF0D}, 100},
      {"other keys are ignored", {}, {'a', 0xFF08, 0xFF1B}, 101},
      // The tapped button has the focus: the keys it does not take go on to
      // the dialog.
      {"Escape after a tap on 102", {102}, {'a', 0xFF1B}, 101},
      {"Return after a tap on 102", {102}, {0xFF0D}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDlg dlg;
    Prepare(dlg);
    Recorder target;
    dlg.m_pNotifyTarget = &target;
    // Holds the script until the dialog is on top of the modal stack. Its controls do not exist
    // before that, so the tap steps take a function that looks the button up late.
    m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; });
    for (int id : c.taps) m_host.TapWindow([&dlg, id] { return dlg.GetDlgItem(id); });
    if (!c.keys.empty()) {
      m_host.Call([&] { EXPECT_TRUE(dlg.IsRunning()); });
      // Two ways to settle the focus before the keys. The point 10 right and 50 down from the
      // corner misses the buttons, which start 5 * 26 / 7 = 18 pixels in; without that tap the
      // button tapped last must have the focus.
      if (c.tapDialog)
        m_host.TapAt([&] { return tagMPOINT{dlg.m_rcWindow.left + 10, dlg.m_rcWindow.top + 50}; });
      else if (!c.taps.empty())
        m_host.Call([&] { EXPECT_EQ(theSystem.GetFocus(), dlg.GetDlgItem(c.taps.back())); });
    }
    for (u32 k : c.keys) m_host.Key(k);
    EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), c.result);
    EXPECT_TRUE(m_host.ScriptDone());
    EXPECT_FALSE(m_host.PassLimitHit());
    EXPECT_FALSE(InTree(&dlg));
    EXPECT_TRUE(StackEmpty());
    m_host.Run(1);  // posted notifications arrive
    auto has = [&](u16 code) { return std::count(target.m_codes.begin(), target.m_codes.end(), code); };
    EXPECT_EQ(target.m_codes.front(), NN_DLGINIT);
    EXPECT_EQ(has(NN_DLGCLOSE), 1);
    // Buttons that end the dialog report their click as well: the OK case expects one NN_CLICKED,
    // the Return case gives the same result 100 with none.
    EXPECT_EQ(has(NN_CLICKED), static_cast<long>(c.taps.size()));
  }
}

TEST_F(DialogTest, TheFrameworksTimePickerTemplateWithRealButtons) {
  MfwRegisterButtonClasses();
  MfwSetLanguageIndex(1);
  for (int button : {100, 101}) {
    MDialog dlg;  // no blob of its own: the template comes through the application
    // Filled by a script step, because the button is gone with the window once CreateModal has
    // returned.
    MRect ok{};
    m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
        .Call([&] { dlg.GetDlgItemWindowRect(100, &ok); })
        .TapWindow([&] { return dlg.GetDlgItem(button); });
    EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), 168, MDLG_CENTER, nullptr), button);
    // 190 + 609 = 799, so the dialog is centred across columns 0 to 799, and 155 + 325 = 480 puts
    // it within half a pixel of the middle of 480 rows.
    EXPECT_EQ((std::vector<int>{dlg.m_rcWindow.left, dlg.m_rcWindow.top, dlg.m_rcWindow.right,
                                dlg.m_rcWindow.bottom}),
              (std::vector<int>{190, 155, 609, 325}));
    EXPECT_EQ((std::vector<int>{ok.left, ok.top, ok.right - ok.left, ok.bottom - ok.top}),
              (std::vector<int>{223, 261, 167, 50}));
    EXPECT_EQ(reinterpret_cast<const char*>(dlg.GetWindowText()), std::string("Entry time: (hh:mm:ss)"));
  }
  EXPECT_FALSE(m_host.PassLimitHit());
}

// A null, empty or single-blank text counts as no text and leaves the template's caption, while
// blanks around a real text are kept.
TEST_F(DialogTest, ACallersTextReplacesTheTemplatesCaption) {
  struct Case {
    const char* text;
    const char* caption;
  } cases[] = {
      {nullptr, "Question"}, {"", "Question"}, {" ", "Question"}, {"Address", "Address"}, {" IP ", " IP "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "null");
    TestDlg dlg;
    Prepare(dlg);
    std::string shown;
    m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
        .Call([&] { shown = reinterpret_cast<const char*>(dlg.GetWindowText()); })
        .Key(0xFF1B);
    EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, reinterpret_cast<const u8*>(c.text)),
              101);
    EXPECT_EQ(shown, c.caption);
  }
}

// Return and a tap on 101 are both refused first. GetResult must still be 0 then, so a refused end
// leaves no code behind, and the same tap works once the veto is lifted.
TEST_F(DialogTest, AVetoKeepsTheDialogRunningUntilItIsLifted) {
  TestDlg dlg;
  Prepare(dlg);
  dlg.m_bVeto = true;
  m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
      .Key(0xFF0D)
      .TapWindow([&] { return dlg.GetDlgItem(101); })
      .Call([&] {
        EXPECT_TRUE(dlg.IsRunning());
        EXPECT_EQ(dlg.GetResult(), 0);
        dlg.m_bVeto = false;
      })
      .TapWindow([&] { return dlg.GetDlgItem(101); });
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), 101);
  EXPECT_FALSE(m_host.PassLimitHit());
}

// Opens the inner dialog from its handler of button 102.
class OuterDlg : public MDialog {
 public:
  MDialog* m_pInner = nullptr;
  std::vector<std::string>* m_pOrder = nullptr;
  i64 OnNotify(u16 code, i64 lParam) override {
    MWnd* sender = reinterpret_cast<MWnd*>(lParam);
    // The code is tested first because lParam need not be a window for other notifications; the id
    // may be read after that test and not before.
    if (code == NN_CLICKED && sender->m_u16Id == 102) {
      m_pOrder->push_back("open inner");
      // Runs the inner loop to its end inside the handler, so the outer loop stands still in the
      // middle of delivering the click. The return 0 below keeps this click from the base, which
      // would forward it.
      const int r = m_pInner->CreateModal(this, kInner, MDLG_CENTER, nullptr);
      m_pOrder->push_back("inner returned " + std::to_string(r));
      return 0;
    }
    return MDialog::OnNotify(code, lParam);
  }
};

// The outer dialog is ended while the inner loop is running. Its window must still be in the tree
// after the wait, since its own loop cannot act until the inner one returns. Escape then ends the
// inner with 101, and the outer returns the 100 it was given earlier.
TEST_F(DialogTest, NestedDialogsEndInReverseOrderAndTheOuterEndsWhenItsLoopResumes) {
  OuterDlg outer;
  MDialog inner;
  Prepare(outer);
  Prepare(inner);
  std::vector<std::string> order;
  outer.m_pInner = &inner;
  outer.m_pOrder = &order;
  m_host.When([&] { return theSystem.GetSysModalWnd() == &outer; })
      .TapWindow([&] { return outer.GetDlgItem(102); })
      .When([&] { return theSystem.GetSysModalWnd() == &inner; })
      .Call([&] {
        EXPECT_TRUE(outer.m_bDimmed);
        outer.EndDialog(MDLG_OK);
        order.push_back("outer ended");
      })
      .Wait(100)
      .Call([&] { EXPECT_TRUE(InTree(&outer)); })
      .Key(0xFF1B);
  EXPECT_EQ(outer.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), 100);
  EXPECT_EQ(inner.GetResult(), 101);
  EXPECT_EQ(order, (std::vector<std::string>{"open inner", "outer ended", "inner returned 101"}));
  EXPECT_TRUE(StackEmpty());
  EXPECT_FALSE(m_host.PassLimitHit());
}

TEST_F(DialogTest, TheOwnerIsDimmedWhileTheDialogRunsUnlessFlagOneIsGiven) {
  TempDir home;
  vSetHomePath(home.Path());
  // The dimming layer is an image under the home path; a black one as large as the screen makes a
  // dimmed pixel differ from colour 146.
  WriteSolidPng(home.File("resource/FADING_LAYER.png"), 800, 480, 0x000000);
  for (u32 flags : {8u, 9u}) {
    SCOPED_TRACE(flags);
    m_host.Run(1);
    ASSERT_TRUE(HeadlessHost::IsPixel(20, 20, 146));  // the main window, outside any dialog
    const bool dims = !(flags & 1);
    MDialog dlg;
    Prepare(dlg);
    // Proves that the step below ran; otherwise its checks would pass by not being reached.
    bool seen = false;
    m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
        .Call([&] {
          seen = true;
          EXPECT_EQ(m_host.MainWnd().m_bDimmed != 0, dims);
          EXPECT_EQ(HeadlessHost::IsPixel(20, 20, 146), !dims);
        })
        .Key(0xFF1B);
    dlg.CreateModal(&m_host.MainWnd(), kDlg, flags, nullptr);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(m_host.MainWnd().m_bDimmed);
    // The owner repaints in full once the dialog has left the screen.
    m_host.Run(1);
    EXPECT_TRUE(HeadlessHost::IsPixel(20, 20, 146));
  }
  vSetHomePath("");
}

TEST_F(DialogTest, CaptionStripAndBorderOrNeitherWithFlag128) {
  for (u32 flags : {8u, 8u | 128u}) {
    SCOPED_TRACE(flags);
    const bool framed = !(flags & 128);
    MDialog dlg;
    Prepare(dlg);
    m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
        .Wait(40)
        .Call([&] {
          const MRect& r = dlg.m_rcWindow;
          const int mid = (r.left + r.right) / 2;
          // The same pixel is asked for twice: border colour 219 with a frame, background 146
          // without, so each round expects one true and one false answer.
          EXPECT_EQ(HeadlessHost::IsPixel(mid, r.top, 219), framed);   // border
          EXPECT_EQ(HeadlessHost::IsPixel(mid, r.top, 146), !framed);  // background
          EXPECT_EQ(HeadlessHost::IsPixel(r.left, (r.top + r.bottom) / 2, 219), framed);
          EXPECT_TRUE(HeadlessHost::IsPixel(mid, r.bottom - 8, 146));
          if (framed) {
            // The strip in the caption colour with the caption text in white on it.
            const MRect strip{r.left + 5, r.top + 3, r.right - 5, r.top + 28};
            // White pixels come from the whole screen, so those outside the strip are dropped. A
            // lower bound is enough, as the exact number depends on the font.
            const PxSet white = PixelsOf(HeadlessHost::Rgb(255));
            int inStrip = 0;
            for (const Px& p : white)
              inStrip += p.first >= strip.left && p.first <= strip.right && p.second >= strip.top &&
                         p.second <= strip.bottom;
            EXPECT_GT(inStrip, 20);
            EXPECT_EQ(dlg.m_rcClient.top, r.top + 2 + 28);
          }
          EXPECT_EQ(dlg.m_u32Style & MWS_NOBORDER, framed ? 0u : static_cast<u32>(MWS_NOBORDER));
        })
        .Key(0xFF1B);
    EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, flags, nullptr), 101);
  }
}

TEST_F(DialogTest, WhenTheHostStopsTheLoopTheDialogReturnsZeroAndIsGone) {
  // No script step ends this dialog, so the pass limit does. The result 0 is neither MDLG_OK nor
  // MDLG_CANCEL, and the clean-up must be as full as after a normal end.
  m_host.SetPassLimit(200);
  MDialog dlg;
  Prepare(dlg);
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), 0);
  EXPECT_TRUE(m_host.PassLimitHit());
  EXPECT_FALSE(InTree(&dlg));
  EXPECT_TRUE(StackEmpty());
  EXPECT_FALSE(m_host.MainWnd().m_bDimmed);
}

TEST_F(DialogTest, AnEndDuringCreationEndsTheLoopAfterItsFirstPass) {
  TestDlg dlg;
  Prepare(dlg);
  dlg.m_iEndInInit = 101;
  const int before = m_host.Passes();
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER | MDLG_NO_DIM, nullptr), 101);
  EXPECT_LE(m_host.Passes() - before, 2);
  EXPECT_FALSE(InTree(&dlg));
  EXPECT_TRUE(StackEmpty());
}

// The first EndDialog leaves the window for the loop to take down; the second destroys it on the
// spot. dlg can still be used after that, because the object is a local of the test and just its
// window is gone.
TEST_F(DialogTest, ASecondEndDestroysTheDialogAtOnceAndItsCodeWins) {
  MDialog dlg;
  Prepare(dlg);
  m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
    dlg.EndDialog(MDLG_OK);
    EXPECT_TRUE(InTree(&dlg));
    dlg.EndDialog(MDLG_CANCEL);
    EXPECT_FALSE(InTree(&dlg));
    EXPECT_TRUE(StackEmpty());
  });
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), 101);
  EXPECT_FALSE(m_host.PassLimitHit());
}

// The owner passed is a control, yet dimming goes to the page that holds it, while m_pParent stays
// the control itself.
TEST_F(DialogTest, ADialogOfAControlOnAPageDimsThePage) {
  MWnd page, control;
  page.Create(&m_host.MainWnd(), 5, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
  control.Create(&page, 6, 10, 10, 50, 20, reinterpret_cast<const u8*>(""), 3);
  MDialog dlg;
  Prepare(dlg);
  m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
      .Call([&] {
        EXPECT_TRUE(page.m_bDimmed);
        EXPECT_FALSE(control.m_bDimmed);
        EXPECT_FALSE(m_host.MainWnd().m_bDimmed);
        EXPECT_EQ(dlg.m_pParent, &control);
      })
      .Key(0xFF0D);
  EXPECT_EQ(dlg.CreateModal(&control, kDlg, MDLG_CENTER, nullptr), 100);
  EXPECT_FALSE(page.m_bDimmed);
  page.DestroyWindow();
}

TEST_F(DialogTest, TheDialogLeavesTheStackByIdentityEvenWithAWindowAboveIt) {
  MDialog dlg;
  Prepare(dlg);
  MWnd list;
  m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
    list.Create(&m_host.MainWnd(), 7, 10, 10, 50, 50, reinterpret_cast<const u8*>(""), 3);
    // Puts another window above the dialog, so simply popping the top entry at the end would
    // remove the list and leave the dialog behind.
    theSystem.SetSysModal(&list);
    dlg.EndDialog(MDLG_OK);
  });
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), 100);
  EXPECT_NE(theSystem.GetSysModalWnd(), &dlg);
  for (MWnd* w : theSystem.m_pSysModalWnd) EXPECT_NE(w, &dlg);
  list.DestroyWindow();
}

// No EndDialog is called, so there is no code to return and the result is 0. The loop has to
// notice that its window has gone, or it would run on to the pass limit.
TEST_F(DialogTest, ADialogDestroyedFromOutsideEndsItsLoop) {
  MDialog dlg;
  Prepare(dlg);
  m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] { dlg.DestroyWindow(); });
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER, nullptr), 0);
  EXPECT_FALSE(m_host.PassLimitHit());
  EXPECT_TRUE(StackEmpty());
  EXPECT_FALSE(m_host.MainWnd().m_bDimmed);
}

// CreateModeless returns at once, so no modal loop drives the queued keys and RunScript has to.
// The dialog still takes its place on the modal stack and the focus, as a modal one does.
TEST_F(DialogTest, AModelessDialogIgnoresEndsAndKeysUntilItIsDestroyed) {
  MDialog dlg;
  Prepare(dlg);
  EXPECT_TRUE(dlg.CreateModeless(&m_host.MainWnd(), kDlg, 8));
  EXPECT_EQ(theSystem.GetSysModalWnd(), &dlg);
  EXPECT_EQ(theSystem.GetFocus(), &dlg);
  dlg.EndDialog(MDLG_OK);
  m_host.Key(0xFF0D).Key(0xFF1B);
  ASSERT_TRUE(m_host.RunScript());
  EXPECT_TRUE(InTree(&dlg));
  EXPECT_EQ(dlg.GetResult(), 0);
  EXPECT_FALSE(m_host.MainWnd().m_bDimmed);
  dlg.DestroyWindow();
  EXPECT_TRUE(StackEmpty());
}

TEST_F(DialogTest, NotificationsWithShortLivedDataAreSentOnTheRestPosted) {
  MDialog dlg;
  Recorder target;
  dlg.m_pNotifyTarget = &target;
  // The first eight codes must arrive inside OnNotify, the last four with the next pass. The
  // second count, again 1, also shows that a sent code is not posted as well.
  for (u16 code : {5, 240, 245, 246, 249, 251, 252, 270, 4, 211, 235, 230}) {
    target.m_codes.clear();
    dlg.OnNotify(code, 0);
    const bool sent = code >= 240 || code == 5;
    EXPECT_EQ(target.m_codes.size(), sent ? 1u : 0u) << code;
    m_host.Run(1);
    EXPECT_EQ(target.m_codes.size(), 1u) << code;
  }
}

// Counts its timer ticks with the time they came.
class TimerDlg : public MDialog {
 public:
  std::vector<u32> m_ticks;
  u32 m_u32Start = 0;
  bool OnInitDialog() override {
    m_u32Start = SysGetTicks();
    bSetTimer(1, 25);
    return MDialog::OnInitDialog();
  }
  void OnTimer(u16) override { m_ticks.push_back(SysGetTickDiff(m_u32Start)); }
  bool OnDestroy() override {
    bKillTimer(1);
    return MDialog::OnDestroy();
  }
};

TEST_F(DialogTest, ADialogAtRestWaitsBetweenPassesAndItsTimersStillFireOnTime) {
  TimerDlg dlg;
  Prepare(dlg);
  // Passes take no time of their own: only the waits move the clock.
  m_host.SetWaitsMoveClock(true);
  // With passes of 0 ms the ticks fall on exact multiples of 25 and can be compared for equality.
  // Escape waits for the four ticks that are checked.
  m_host.PassMs(0).When([&] { return dlg.m_ticks.size() >= 4; }).Key(0xFF1B);
  EXPECT_EQ(dlg.CreateModal(&m_host.MainWnd(), kDlg, MDLG_CENTER | MDLG_NO_DIM, nullptr), 101);
  ASSERT_GE(dlg.m_ticks.size(), 4u);
  EXPECT_EQ(std::vector<u32>(dlg.m_ticks.begin(), dlg.m_ticks.begin() + 4),
            (std::vector<u32>{25, 50, 75, 100}));
  // At rest the loop sleeps from one deadline to the next (the timer's tick,
  // the clock's second), not a fixed 20 ms.
  ASSERT_FALSE(m_host.Waits().empty());
  // Four ticks span four periods of 25. One of them may be split by the clock's second, for
  // instance into waits of 10 and 15, so three whole ones are the least to expect.
  int wholePeriods = 0;
  for (u32 w : m_host.Waits()) {
    EXPECT_GT(w, 0u);
    EXPECT_LE(w, 25u);
    if (w == 25) ++wholePeriods;
  }
  EXPECT_GE(wholePeriods, 3);
  EXPECT_FALSE(m_host.PassLimitHit());
}

TEST_F(DialogTest, WithoutOwnerTheMainWindowOwnsTheDialog) {
  MDialog dlg;
  Prepare(dlg);
  m_host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
      .Call([&] { EXPECT_EQ(dlg.m_pParent, &m_host.MainWnd()); })
      .Key(0xFF0D);
  EXPECT_EQ(dlg.CreateModal(nullptr, kDlg, MDLG_CENTER, nullptr), 100);
}

}  // namespace
