// Value controls through the headless host: the up and down keys within the
// limits, with and without wrap-around, auto-repeat (after the first delay,
// so a tap steps once) and acceleration on the fake clock, the numeric pad
// on a press of the value, owner drawing, bounded texts, and nothing left
// behind when a control goes while a key is held or its pad runs.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessHost.h"
#include "LHost.h"
#include "MDialogTmplWnd.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MValueCtrl.h"
#include "NotifyRecorder.h"

namespace {

// Drives value controls with scripted pen input and checks the resulting value, the notifications
// their parent receives and the timers left in the global table. A test creates its control under
// a recording parent, queues taps and waits on the host, and runs them with RunScript. Script
// lambdas capture locals by reference, so the script has to run before those locals go out of
// scope.
const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }
// The control at 100, 40, 200 x 40: key column 380..400 (k = 20).
const int kUpX = 390, kUpY = 45, kDownY = 75, kValueX = 200, kValueY = 60;

bool HasTimer(MCmdTarget* t) {
  for (const tagMTIMER& e : m_Timer)
    if (e.pTarget == t) return true;
  return false;
}

class ValueCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_parent.Create(&m_host.MainWnd(), 10, 0, 0, 800, 130, U(""), MWS_VISIBLE | MWS_ENABLED);
  }
  // The parent starts at 0, 0, so the control covers x 200 to 400 and y 40 to 80; x 390 lands on
  // the keys, with y 45 on the up key and y 75 on the down key.
  void Make(MValueCtrl& v, u32 style = 0) {
    v.Create(&m_parent, 20, 200, 40, 200, 40, nullptr, MWS_VISIBLE | MWS_ENABLED | style);
  }
  HeadlessHost m_host;
  NotifyRecorder m_parent;
};

TEST_F(ValueCtrlTest, KeysStepWithinTheLimits) {
  struct Case {
    const char* what;
    u32 controlStyle;
    int min, max, start;
    bool up;
    int value, changes;
  } cases[] = {
      {"wrap past the maximum", MVCS_WRAP, 0, 23, 23, true, 0, 1},
      {"wrap past the minimum", MVCS_WRAP, 0, 23, 0, false, 23, 1},
      {"stop at the maximum", 0, 0, 23, 23, true, 23, 0},
      {"stop at the minimum", 0, 0, 23, 0, false, 0, 0},
      {"a plain step", 0, 0, 23, 5, true, 6, 1},
      {"a plain step down", 0, -10, 23, -9, false, -10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_parent.Clear();
    MValueCtrl v;
    // Without repeat a tap is one step: from 23 with limits 0 to 23 it wraps to 0 and reports one
    // change, or without wrap stays at 23 and reports none.
    v.m_u32ControlStyle = c.controlStyle | MVCS_NOREPEAT;
    v.m_i32Min = c.min;
    v.m_i32Max = c.max;
    Make(v);
    v.SetValue(c.start, false);
    m_host.Tap(kUpX, c.up ? kUpY : kDownY);
    EXPECT_TRUE(m_host.RunScript());
    EXPECT_EQ(v.GetValue(), c.value);
    EXPECT_EQ(m_parent.Count(NN_VALUECHANGED), c.changes);
    EXPECT_EQ(m_parent.Count(NN_CLICKED), 1) << "the release reports a click";
    v.DestroyWindow();
  }
}

TEST_F(ValueCtrlTest, SetValueClampsKeepsTheRequestAndSendsNothing) {
  MValueCtrl v;
  Make(v);
  // The untouched limits are 0 and 100, so 150 becomes 100 and -3 becomes 0, while the requested
  // value keeps the unclamped 150.
  EXPECT_EQ(v.SetValue(150, true), 100);
  EXPECT_EQ(v.m_i32RequestedValue, 150);
  EXPECT_EQ(v.SetValue(-3, false), 0);
  EXPECT_EQ(m_parent.Count(NN_VALUECHANGED), 0);
  v.DestroyWindow();
}

// Every change of a control with the time it happened, through the parent.
struct TimedParent : NotifyRecorder {
  MValueCtrl* ctrl = nullptr;
  std::vector<std::pair<u32, int>> changes;
  i64 OnNotify(u16 code, i64 l) override {
    // The control already holds its new value when it notifies, so it can be read back here; ctrl
    // has to be set before the first change.
    if (code == NN_VALUECHANGED) changes.emplace_back(HostMonotonicMs(), ctrl->GetValue());
    return NotifyRecorder::OnNotify(code, l);
  }
};

TEST_F(ValueCtrlTest, HeldKeyRepeatsAfterTheFirstDelayAndAcceleratesAfterASecond) {
  TimedParent parent;
  parent.Create(&m_host.MainWnd(), 11, 0, 0, 800, 130, U(""), MWS_VISIBLE | MWS_ENABLED);
  MValueCtrl v;
  parent.ctrl = &v;
  v.m_u32ControlStyle = MVCS_ACCELERATE;
  v.Create(&parent, 20, 200, 40, 200, 40, nullptr, MWS_VISIBLE | MWS_ENABLED);
  u32 t0 = 0;
  m_host.Call([&] { t0 = HostMonotonicMs(); })
      .PenDown(kUpX, kUpY)
      .When([&] { return v.GetValue() >= 11; })
      .PenUp(kUpX, kUpY)
      .Wait(300);
  EXPECT_TRUE(m_host.RunScript());
  // One step at the press, the first repeat after the buttons' first delay,
  // then one every 100 ms; the steps double only after a second of holding.
  const int want[][2] = {{0, 1},   {450, 2}, {550, 3},  {650, 4},  {750, 5},
                         {850, 6}, {950, 7}, {1050, 9}, {1150, 11}};
  // Stops the test on a mismatch, because the loop below indexes changes by the length of want.
  // The pen lifts once the value reaches 11, so a tenth entry would mean a repeat after the
  // release.
  ASSERT_EQ(parent.changes.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(parent.changes[i].second, want[i][1]) << "change " << i;
    EXPECT_NEAR(static_cast<double>(parent.changes[i].first - t0), want[i][0], 20.0) << "change " << i;
  }
  EXPECT_FALSE(HasTimer(&v)) << "the release stops the repeat";
  EXPECT_EQ(v.GetValue(), 11);
  v.DestroyWindow();
  parent.DestroyWindow();
}

TEST_F(ValueCtrlTest, ATapOfUpTo400MsStepsOnce) {
  // Held for ms, then lifted: how far an accelerating key with wrap-around
  // over the hours moves from 7 (as the frame light's and the pickers' hours).
  const struct {
    u32 ms;
    bool up;
    int value;
  } cases[] = {{60, true, 8},   {250, true, 8}, {300, true, 8},  {350, true, 8}, {400, true, 8},
               {400, false, 6}, {520, true, 9}, {520, false, 5}, {900, true, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + (c.up ? " ms up" : " ms down"));
    m_parent.Clear();
    MValueCtrl v;
    v.m_u32ControlStyle = MVCS_ACCELERATE | MVCS_WRAP;
    v.m_i32Max = 23;
    Make(v);
    v.SetValue(7, false);
    const int y = c.up ? kUpY : kDownY;
    // The first repeat comes at 450 ms, so 400 ms gives just the press, 7 to 8. By 520 ms one
    // repeat has been added, giving 9, and by 900 ms five have, at 450, 550, 650, 750 and 850,
    // giving 13.
    m_host.PenDown(kUpX, y).Wait(c.ms).PenUp(kUpX, y).Wait(300);
    EXPECT_TRUE(m_host.RunScript());
    EXPECT_EQ(v.GetValue(), c.value);
    EXPECT_EQ(m_parent.Count(NN_CLICKED), 1);
    v.DestroyWindow();
  }
}

TEST_F(ValueCtrlTest, ControlDestroyedWhileAKeyIsHeldLeavesNoTimer) {
  MValueCtrl* v = new MValueCtrl;
  Make(*v);
  // The script ends with the pen still down, so the repeat timer is pending when the control goes.
  m_host.PenDown(kUpX, kUpY).Wait(40);
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_TRUE(HasTimer(v));
  v->DestroyWindow();
  EXPECT_FALSE(HasTimer(v));
  delete v;
  // 500 ms is longer than the first delay of 450 ms, so a timer that survived would fire at the
  // deleted control here.
  m_host.PenUp(kUpX, kUpY).Wait(500);
  EXPECT_TRUE(m_host.RunScript());
}

// Looks the button up in the current system-modal window and gives null when there is none. The
// cast assumes that this window is a template dialog, which holds while the pad is the modal
// window.
MWnd* PadButton(int id) {
  MWnd* top = theSystem.GetSysModalWnd();
  return top ? static_cast<MDialogTmplWnd*>(top)->GetDlgItem(id) : nullptr;
}
bool PadShown() { return PadButton(MDLG_OK) != nullptr; }

TEST_F(ValueCtrlTest, NumericPadOnAPressOfTheValue) {
  struct Case {
    const char* what;
    std::vector<int> buttons;
    int value, changes;
  } cases[] = {
      {"typed and confirmed", {MNUMPAD_ID_DIGIT0 + 4, MNUMPAD_ID_DIGIT0 + 2, MDLG_OK}, 42, 1},
      {"escaped", {MNUMPAD_ID_DIGIT0 + 4, MDLG_CANCEL}, 7, 0},
      {"clamped to the maximum",
       {MNUMPAD_ID_DIGIT0 + 5, MNUMPAD_ID_DIGIT0 + 0, MNUMPAD_ID_DIGIT0 + 0, MDLG_OK},
       100,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_parent.Clear();
    MValueCtrl v;
    v.m_u32ControlStyle = MVCS_NUMPAD;
    Make(v);
    v.SetValue(7, false);
    m_host.Tap(kValueX, kValueY).When(PadShown);
    // The button is looked up when the step runs, since the pad does not exist while the script is
    // being queued; id is captured by value because the loop variable is gone by then.
    for (int id : c.buttons) m_host.TapWindow([id] { return PadButton(id); });
    EXPECT_TRUE(m_host.RunScript());
    EXPECT_FALSE(PadShown());
    EXPECT_EQ(v.GetValue(), c.value);
    EXPECT_EQ(m_parent.Count(NN_VALUECHANGED), c.changes);
    v.DestroyWindow();
  }
}

TEST_F(ValueCtrlTest, ControlDestroyedWhileItsPadRunsIsNotTouched) {
  MValueCtrl* v = new MValueCtrl;
  v->m_u32ControlStyle = MVCS_NUMPAD;
  Make(*v);
  m_host.Tap(kValueX, kValueY)
      .When(PadShown)
      .TapWindow([] { return PadButton(MNUMPAD_ID_DIGIT0 + 3); })
      .Call([&] {
        // Runs while the pad is up, with the digit 3 typed but not confirmed, so the pad has to
        // end without notifying for the deleted control.
        v->DestroyWindow();
        delete v;
      })
      .Wait(100);
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_FALSE(PadShown());
  EXPECT_EQ(m_parent.Count(NN_VALUECHANGED), 0);
}

TEST_F(ValueCtrlTest, OwnerDrawnValueAndBoundedTexts) {
  struct Seen : NotifyRecorder {
    int value = -1;
    MRect area{};
    i64 OnNotify(u16 code, i64 l) override {
      if (code == NN_VALUEDRAW) {
        const tagMVALUEDRAW* d = reinterpret_cast<const tagMVALUEDRAW*>(l);
        value = d->i32Value;
        area = d->rcValue;
      }
      return 0;
    }
  } owner;
  owner.Create(&m_host.MainWnd(), 11, 0, 200, 800, 100, U(""), MWS_VISIBLE | MWS_ENABLED);
  MValueCtrl v;
  v.Create(&owner, 21, 100, 220, 200, 40, nullptr, MWS_VISIBLE | MWS_ENABLED | MWS_OWNERDRAWVALUE);
  v.SetValue(33, true);
  EXPECT_EQ(owner.value, 33);
  // The control runs from x 100 to 300: the value area starts one pixel in and ends at 277, which
  // is 3 pixels short of the 20 pixel key column.
  EXPECT_EQ(owner.area.left, 101);
  EXPECT_EQ(owner.area.right, 300 - 20 - 3);

  const std::string longText(300, 'u');
  v.SetUnit(U(longText.c_str()));
  EXPECT_EQ(strlen(reinterpret_cast<const char*>(v.m_au8Unit)), 19u);
  EXPECT_EQ(strlen(reinterpret_cast<const char*>(v.SetMagicValue(5, U(longText.c_str())))), 99u);
  v.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
