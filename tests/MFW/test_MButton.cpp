// Buttons and check boxes driven through the framework's router: what the
// parent hears, when, what is drawn, and how the repeat timer lives and dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "HeadlessHost.h"
#include "LDevice.h"
#include "LInterfaceFrameSink.h"
#include "LPath.h"
#include "MButton.h"
#include "MCheckBox.h"
#include "MControlRegistry.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "NotifyRecorder.h"
#include "TempDir.h"

namespace {

// The button's own codes (the base window also reports 4 and 211).
std::vector<u16> ButtonCodes(const NotifyRecorder& parent) {
  std::vector<u16> v;
  for (const Heard& h : parent.m_heard)
    if (h.code >= NN_BUTTONDOWN && h.code <= NN_CLICKED) v.push_back(h.code);
  return v;
}

// Counts the click sounds: the beeper frame of system sound 1.
class SoundCounter : public IInterfaceFrameSink {
 public:
  int m_iClicks = 0;
  void vSendFrame(u8 cmd, const u8* data, int len) override {
    if (cmd == 0x60 && len >= 2 && data[1] == 1) ++m_iClicks;
  }
};

constexpr int kL = 100, kT = 100, kW = 120, kH = 60;
constexpr int kCx = kL + kW / 2, kCy = kT + kH / 2;

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Create(&host.MainWnd(), 1, 0, 0, 800, 480, T(""), MWS_VISIBLE | MWS_ENABLED);
    EnableSystemSound(1);
    vSetInterfaceFrameSink(&sounds);
  }
  void TearDown() override { vSetInterfaceFrameSink(nullptr); }
  void Make(MButton& b, u32 style = MWS_VISIBLE | MWS_ENABLED, MCmdTarget* owner = nullptr) {
    b.Create(owner ? owner : &parent, 50, kL, kT, kW, kH, T(""), style);
    b.RedrawWindow();
  }
  u32 Centre() { return HeadlessHost::Pixel(kCx, kCy); }

  HeadlessHost host;
  NotifyRecorder parent;
  SoundCounter sounds;
};

TEST_F(ButtonTest, PenSequencesAndWhatTheParentHears) {
  struct Case {
    const char* name;
    u32 style;
    bool parent;
    int upX, upY;
    std::vector<u16> codes;
    bool checkedAfter;
    u8 lookWhileHeld;
  };
  const u32 on = MWS_VISIBLE | MWS_ENABLED;
  const std::vector<Case> cases = {
      {"release inside", on, true, kCx, kCy, {1, 3}, false, 219},
      {"release outside still clicks", on, true, 700, 400, {1, 3}, false, 219},
      {"toggle flips on release inside", on | MBS_TOGGLE, true, kCx, kCy, {1, 3}, true, 219},
      {"toggle flips on release outside", on | MBS_TOGGLE, true, 5, 5, {1, 3}, true, 219},
      {"disabled hears and shows nothing", MWS_VISIBLE, true, kCx, kCy, {}, false, 146},
      {"no parent: no notification, pressed look", on, false, kCx, kCy, {}, false, 219},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent.m_heard.clear();
    MButton b;
    // Without a parent window: a top-level button of the application.
    Make(b, c.style, c.parent ? nullptr : static_cast<MCmdTarget*>(&host.App()));
    host.PenDown(kCx, kCy)
        .Call([&] { EXPECT_EQ(Centre(), HeadlessHost::Rgb(c.lookWhileHeld)); })
        .PenUp(c.upX, c.upY);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(ButtonCodes(parent), c.codes);
    EXPECT_EQ(b.GetCheck(), c.checkedAfter);
    EXPECT_FALSE(b.IsPressed());
    for (const Heard& h : parent.m_heard) {
      if (h.code <= NN_CLICKED) {
        EXPECT_EQ(h.lParam, reinterpret_cast<i64>(&b));
      }
    }
    b.DestroyWindow();
  }
}

TEST_F(ButtonTest, SlidingOffShowsTheReleasedLookAndBackThePressedOne) {
  MButton b;
  Make(b);
  std::vector<u32> looks;
  auto look = [&] { looks.push_back(Centre()); };
  host.PenDown(kCx, kCy)
      .Call(look)
      .PenMove(kL + kW + 1, kCy)
      .Call(look)
      .PenMove(kL + kW, kCy)
      .Call(look)
      .PenUp(kCx, kCy)
      .Call(look);
  ASSERT_TRUE(host.RunScript());
  const u32 pressed = HeadlessHost::Rgb(219), released = HeadlessHost::Rgb(146);
  EXPECT_EQ(looks, (std::vector<u32>{pressed, released, pressed, released}));
}

TEST_F(ButtonTest, AutoRepeatTicksWithAClickUntilRelease) {
  // The first repeat waits for the first delay (450 ms, a tick coming in the
  // first pass after it, 460) or one period when that is longer; then one
  // comes every period. A tap of up to 300 ms so acts once, by its click,
  // whatever the period. The wait starts one pass after the press.
  struct Case {
    i32 period;
    u32 wait;
    std::vector<u32> repeats;
  };
  for (const Case& c :
       {Case{75, 80, {}}, Case{75, 180, {}}, Case{75, 280, {}}, Case{200, 280, {}},
        Case{200, 980, {460, 660, 860}}, Case{75, 620, {460, 540, 620}}, Case{500, 1100, {500, 1000}}}) {
    SCOPED_TRACE(std::to_string(c.period) + " ms held " + std::to_string(c.wait + 20));
    parent.m_heard.clear();
    sounds.m_iClicks = 0;
    MButton b;
    Make(b);
    b.SetAutoRepeat(c.period);
    host.PenDown(kCx, kCy).Wait(c.wait).PenUp(kCx, kCy).Wait(600);
    ASSERT_TRUE(host.RunScript());
    ASSERT_FALSE(parent.m_heard.empty());
    ASSERT_EQ(parent.m_heard.front().code, NN_BUTTONDOWN);
    const u32 down = parent.m_heard.front().tick;
    std::vector<u32> repeats;
    for (const Heard& h : parent.m_heard)
      if (h.code == NN_BUTTONREPEAT) repeats.push_back(h.tick - down);
    EXPECT_EQ(repeats, c.repeats);
    // The press clicks (the program's pen flags), and so does each repeat.
    EXPECT_EQ(sounds.m_iClicks, 1 + static_cast<int>(c.repeats.size()));
    EXPECT_EQ(ButtonCodes(parent).back(), NN_CLICKED);
    EXPECT_FALSE(HasTimer(&b, MBUTTON_TIMER_REPEAT));
    b.DestroyWindow();
  }
}

TEST_F(ButtonTest, HidingOrDisablingAHeldButtonStopsTheRepeat) {
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    parent.m_heard.clear();
    MButton b;
    Make(b);
    b.SetAutoRepeat(200);
    host.PenDown(kCx, kCy)
        .Wait(600)
        .Call([&] {
          if (hide)
            b.ShowWindow(false, false);
          else
            b.EnableWindow(false, false);
        })
        .Wait(1000);
    ASSERT_TRUE(host.RunScript());
    int repeats = 0;
    for (const Heard& h : parent.m_heard) repeats += h.code == NN_BUTTONREPEAT;
    EXPECT_EQ(repeats, 1);
    EXPECT_FALSE(HasTimer(&b, MBUTTON_TIMER_REPEAT));
    b.DestroyWindow();
  }
}

TEST_F(ButtonTest, DestroyingTheButtonFromTheParentsAnswerIsSafe) {
  // The parent closes the page on the press: the button must not touch
  // itself afterwards nor leave a timer behind.
  MButton* b = new MButton;
  Make(*b);
  b->SetAutoRepeat(200);
  parent.m_onNotify = [&](u16 code, i64) {
    if (code == NN_BUTTONDOWN) DeleteWindow(b);
  };
  host.PenDown(kCx, kCy).Wait(500).PenUp(kCx, kCy);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(ButtonCodes(parent), (std::vector<u16>{NN_BUTTONDOWN}));
  for (int i = 0; i < MFW_TIMER_COUNT; ++i) EXPECT_EQ(m_Timer[i].pTarget, nullptr);
}

TEST_F(ButtonTest, DestroyKillsTheRepeatEvenWhenThePeriodWasCleared) {
  MButton b;
  Make(b);
  b.SetAutoRepeat(200);
  host.PenDown(kCx, kCy).Wait(100);
  ASSERT_TRUE(host.RunScript());
  ASSERT_TRUE(HasTimer(&b, MBUTTON_TIMER_REPEAT));
  b.SetAutoRepeat(0);
  b.DestroyWindow();
  EXPECT_FALSE(HasTimer(&b, MBUTTON_TIMER_REPEAT));
  b.DestroyWindow();  // twice is harmless
}

TEST_F(ButtonTest, CheckedToggleLooksPressedAtRestAndReleasedWhileHeld) {
  MButton b;
  Make(b, MWS_VISIBLE | MWS_ENABLED | MBS_TOGGLE);
  EXPECT_EQ(Centre(), HeadlessHost::Rgb(146));
  EXPECT_FALSE(b.SetCheck(true, true));
  EXPECT_EQ(Centre(), HeadlessHost::Rgb(219));
  host.PenDown(kCx, kCy).Call([&] { EXPECT_EQ(Centre(), HeadlessHost::Rgb(146)); }).PenUp(kCx, kCy);
  ASSERT_TRUE(host.RunScript());
  EXPECT_FALSE(b.GetCheck());
  EXPECT_EQ(Centre(), HeadlessHost::Rgb(146));
  // The same state again changes nothing and draws nothing.
  HeadlessHost::DrewSomething();
  EXPECT_FALSE(b.SetCheck(false, true));
  EXPECT_FALSE(HeadlessHost::DrewSomething());
}

TEST_F(ButtonTest, CaptionTurnsBlackWhilePressedAndBitmapFlag0x100HidesIt) {
  // Pixels of a colour inside the button, clear of its frame.
  auto count = [](u8 colour) {
    int n = 0;
    for (const Px& p : PixelsOf(HeadlessHost::Rgb(colour)))
      n += p.first > kL + 4 && p.first < kL + kW - 4 && p.second > kT + 4 && p.second < kT + kH - 4;
    return n;
  };
  MButton b;
  b.Create(&parent, 50, kL, kT, kW, kH, T("MMMM"), MWS_VISIBLE | MWS_ENABLED | MBS_WRAPPED);
  b.RedrawWindow();
  ASSERT_GT(count(219), 0) << "the caption in its text colour";
  EXPECT_EQ(count(0), 0);
  host.PenDown(kCx, kCy).Call([&] { EXPECT_GT(count(0), 0); }).PenUp(kCx, kCy);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(count(0), 0);
  b.m_u32BitmapFlags = MBUTTON_BMP_NOCAPTION;
  b.RedrawWindow();
  EXPECT_EQ(count(219), 0);
  b.DestroyWindow();
}

TEST_F(ButtonTest, AWindowOverTheCaptionKeepsItsPixels) {
  // A window over the right half of a wrapped caption, then the button's own
  // repaint (client area only, as a pressed look is drawn) after something
  // else was drawn last: no caption pixel lands on the window.
  MButton b;
  b.Create(&parent, 50, kL, kT, kW, kH, T("MMMMMMMM"), MWS_VISIBLE | MWS_ENABLED | MBS_WRAPPED);
  MWnd cover;
  const MRect rc = {kCx, kT + 10, kL + kW + 20, kT + kH - 10};
  cover.Create(&parent, 51, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, T(""),
               MWS_VISIBLE | MWS_ENABLED | MWS_NOBORDER | MWS_NOCAPTION);
  b.RedrawWindow();
  cover.RedrawWindow();
  ASSERT_TRUE(HeadlessHost::IsRectFilled(rc, cover.m_u8BackgroundColor));
  MDC other;  // a drawing elsewhere leaves an empty covering list
  MRect elsewhere = {600, 400, 610, 410};
  other.FillSolidRect(&elsewhere, 3, MDC_TEST_AREA);
  b.RedrawClientArea();
  EXPECT_TRUE(HeadlessHost::IsRectFilled(rc, cover.m_u8BackgroundColor));
  int visible = 0;
  for (const Px& p : PixelsOf(HeadlessHost::Rgb(219))) visible += p.first < kCx && p.first > kL;
  EXPECT_GT(visible, 0) << "the caption left of the window is drawn";
  // A transparent text in a format rectangle of a context of its own, too.
  MDC dc;
  dc.m_pWnd = &b;
  dc.m_u8TextColor = 0x03;
  MRect text = {kL + 4, kT + 4, kL + kW - 4, kT + kH - 4};
  other.FillSolidRect(&elsewhere, 3, MDC_TEST_AREA);
  dc.TextOut(&text, const_cast<u8*>(T("MMMMMMMM MMMMMMMM")), MFW_TA_LEFT | MFW_TA_TOP | MFW_TF_TRANSPARENT,
             0x03);
  EXPECT_TRUE(HeadlessHost::IsRectFilled(rc, cover.m_u8BackgroundColor));
  EXPECT_FALSE(PixelsOf(HeadlessHost::Rgb(0x03)).empty());
  cover.DestroyWindow();
  b.DestroyWindow();
}

TEST_F(ButtonTest, ImagesFollowThePressedLook) {
  TempDir dir;
  const std::string red = WriteSolidPng(dir.Path() + "passive.png", 20, 20, 0xFF0000);
  const std::string blue = WriteSolidPng(dir.Path() + "pressed.png", 20, 20, 0x0000FF);
  const int px = kL + 10, py = kT + 10;  // inside the images, clear of the frame
  struct Case {
    const char* name;
    bool passive, pressed;
    u32 atRest, whileHeld;
  };
  const u32 fill = HeadlessHost::Rgb(146), held = HeadlessHost::Rgb(219);
  const std::vector<Case> cases = {
      {"both", true, true, 0xFF0000, 0x0000FF},
      {"passive only: no image while pressed", true, false, 0xFF0000, held},
      {"pressed only: no image at all", false, true, fill, held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MButton b;
    if (c.passive && c.pressed) {
      EXPECT_TRUE(b.SetBitmaps_passive_pressed(T(red.c_str()), T(blue.c_str()), 0x105, 0));
    } else if (c.passive) {
      EXPECT_TRUE(b.SetBitmap(T(red.c_str()), 0x105, 0, 0));
    } else {
      EXPECT_TRUE(b.SetBitmap(T(blue.c_str()), 0x105, 1, 0));
    }
    EXPECT_EQ(b.m_i32BitmapId, -1);
    Make(b);
    EXPECT_EQ(HeadlessHost::Pixel(px, py), c.atRest);
    host.PenDown(kCx, kCy).Call([&] { EXPECT_EQ(HeadlessHost::Pixel(px, py), c.whileHeld); }).PenUp(kCx, kCy);
    ASSERT_TRUE(host.RunScript());
    b.DestroyWindow();
  }
}

// An image larger than its button is drawn whole inside the button, scaled
// down and centred; one that fits stays unscaled at the top-left corner.
TEST_F(ButtonTest, AnImageNeverReachesPastItsButton) {
  TempDir dir;
  struct Case {
    const char* name;
    int w, h;
  };
  const std::vector<Case> cases = {{"fits", 40, 30}, {"too tall", 44, 180}, {"too wide", 300, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string img = WriteSolidPng(dir.Path() + c.name + ".png", c.w, c.h, 0xFF0000);
    FreshBackBuffer();
    MButton b;
    ASSERT_TRUE(b.SetBitmap(T(img.c_str()), 2, 2, 0));
    Make(b);
    int left = 800, top = 480, right = -1, bottom = -1;
    for (const Px& p : PixelsOf(0xFF0000)) {
      left = std::min(left, p.first);
      right = std::max(right, p.first);
      top = std::min(top, p.second);
      bottom = std::max(bottom, p.second);
    }
    ASSERT_GE(right, 0) << "the image is drawn";
    EXPECT_GE(left, kL);
    EXPECT_GE(top, kT);
    EXPECT_LE(right, kL + kW);
    EXPECT_LE(bottom, kT + kH);
    if (c.w <= kW && c.h <= kH) {
      EXPECT_EQ(right - left + 1, c.w);
      EXPECT_EQ(bottom - top + 1, c.h);
    } else {
      // Scaled whole: one side spans the button, the proportions kept.
      EXPECT_TRUE(right - left + 1 >= kW - 2 || bottom - top + 1 >= kH - 2);
      EXPECT_NEAR(static_cast<double>(right - left + 1) / (bottom - top + 1), static_cast<double>(c.w) / c.h,
                  0.25 * c.w / c.h);
    }
    b.DestroyWindow();
  }
}

// A disabled button's caption is half-way between its text and face colours,
// so it reads as inactive; an enabled one keeps its text colour.
TEST_F(ButtonTest, ADisabledCaptionIsDimmed) {
  auto count = [](u32 rgb) {
    int n = 0;
    for (const Px& p : PixelsOf(rgb))
      n += p.first > kL + 4 && p.first < kL + kW - 4 && p.second > kT + 4 && p.second < kT + kH - 4;
    return n;
  };
  // 219 (110 110 11) and 146 (100 100 10) meet at 101 101 10 = 182.
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    FreshBackBuffer();
    MButton b;
    b.Create(&parent, 50, kL, kT, kW, kH, T("MMMM"), MWS_VISIBLE | (enabled ? MWS_ENABLED : 0) | MBS_WRAPPED);
    b.RedrawWindow();
    EXPECT_EQ(count(HeadlessHost::Rgb(219)) > 0, enabled);
    EXPECT_EQ(count(HeadlessHost::Rgb(182)) > 0, !enabled);
    b.DestroyWindow();
  }
}

TEST_F(ButtonTest, ImageFilesAndResourcesThatFailChangeNothingElse) {
  TempDir dir;
  const std::string red = WriteSolidPng(dir.Path() + "passive.png", 20, 20, 0xFF0000);
  MButton b;
  Make(b);
  ASSERT_TRUE(b.SetBitmap(T(red.c_str()), 2, 0, 0));
  // A missing passive file: 0 and the pressed image is not touched.
  EXPECT_FALSE(b.SetBitmaps_passive_pressed(T("missing.png"), T(red.c_str()), 7, 0));
  EXPECT_EQ(b.m_PressedBitmap.m_Image.width, 0);
  EXPECT_EQ(b.m_u32BitmapFlags, 2u);
  // A resource id nobody has: 0, id and flags stored, the image kept.
  b.m_PassiveBitmap.m_Image.LoadFromFile(T(red.c_str()));
  EXPECT_FALSE(b.SetBitmap(4242, 9, true));
  EXPECT_EQ(b.m_i32BitmapId, 4242);
  EXPECT_EQ(b.m_u32BitmapFlags, 9u);
  EXPECT_EQ(b.m_PassiveBitmap.m_Image.width, 20);
  // A copied bitmap outlives the caller's.
  MBitmap* mine = new MBitmap;
  ASSERT_TRUE(mine->LoadFromFile(T(red.c_str()), 0));
  EXPECT_TRUE(b.SetBitmap(mine, 2, false));
  delete mine;
  b.RedrawWindow();
  EXPECT_EQ(HeadlessHost::Pixel(kL + 10, kT + 10), 0xFF0000u);
  EXPECT_FALSE(b.SetBitmap(static_cast<MBitmap*>(nullptr), 2, false));
}

TEST_F(ButtonTest, LanguageChangeReloadsThePassiveImageByItsId) {
  TempDir home;
  vSetHomePath(home.Path());
  WriteSolidPng(home.File("resource/System/check.png"), 20, 20, 0x00FF00);
  MButton b;
  Make(b);
  ASSERT_TRUE(
      b.SetBitmap(MCHECKBOX_BMP_CHECKED, 0x105, true));  // a framework record, through the application
  EXPECT_EQ(HeadlessHost::Pixel(kL + 10, kT + 10), 0x00FF00u);
  WriteSolidPng(home.File("resource/System/check.png"), 20, 20, 0xFF00FF);
  b.OnSysSettingsChanged(1);
  b.RedrawWindow();
  EXPECT_EQ(HeadlessHost::Pixel(kL + 10, kT + 10), 0xFF00FFu);
  EXPECT_EQ(b.m_i32BitmapId, MCHECKBOX_BMP_CHECKED);
  vSetHomePath("");
}

TEST_F(ButtonTest, TemplatesBuildButtonsAndCheckBoxes) {
  MWnd* b = GetNewWindow(MFW_CLASS_BUTTON);
  MWnd* c = GetNewWindow(MFW_CLASS_CHECKBOX);
  ASSERT_NE(dynamic_cast<MButton*>(b), nullptr);
  ASSERT_NE(dynamic_cast<MCheckBox*>(c), nullptr);
  EXPECT_EQ(b->m_u16ClassCode, 23);
  EXPECT_EQ(c->m_u16ClassCode, 27);
  // A template button takes the system's round-button setting.
  for (bool round : {false, true}) {
    theSystem.m_bRoundButtons = round;
    MfwFindControlClass(MFW_CLASS_BUTTON)->pfnBeforeCreate(b, nullptr);
    EXPECT_EQ(static_cast<MButton*>(b)->m_bRound != 0, round);
  }
  DeleteWindow(b);
  DeleteWindow(c);
}

// ---- check boxes --------------------------------------------------------------

class CheckBoxTest : public ButtonTest {
 protected:
  void SetUp() override {
    ButtonTest::SetUp();
    vSetHomePath(home.Path());
    WriteSolidPng(home.File("resource/System/check.png"), 28, 28, 0x00FF00);
    WriteSolidPng(home.File("resource/System/uncheck.png"), 28, 28, 0xFF0000);
    WriteSolidPng(home.File("resource/System/checkdis.png"), 28, 28, 0x808080);
  }
  void TearDown() override {
    vSetHomePath("");
    ButtonTest::TearDown();
  }
  void Make(MCheckBox& c, u32 style) {
    c.Create(&parent, 60, kL, kT, 200, 40, T(""), style);
    c.RedrawWindow();
  }
  // The image's middle: the box is centred vertically at the left edge.
  u32 Box() { return HeadlessHost::Pixel(kL + 14, kT + 20); }
  int Heard235() {
    int n = 0;
    for (const Heard& h : parent.m_heard) n += h.code == NN_CHECKCHANGED;
    return n;
  }
  TempDir home;
};

TEST_F(CheckBoxTest, PressTogglesOnlyWithTheSelfToggleStyleAndAlwaysPosts) {
  for (bool self : {true, false}) {
    SCOPED_TRACE(self ? "self-toggling" : "owner sets the state");
    parent.m_heard.clear();
    MCheckBox c;
    Make(c, MWS_VISIBLE | MWS_ENABLED | (self ? MCBS_SELFTOGGLE : 0));
    EXPECT_EQ(Box(), 0xFF0000u);
    // Straight to the handler: the notification is queued, not sent.
    EXPECT_EQ(c.i64SendMsg(MFWMSG_PENDOWN, 3, (kL + 5) | (kT + 5) << 16), 1);
    EXPECT_EQ(Heard235(), 0);
    host.Run(1);
    EXPECT_EQ(Heard235(), 1);
    EXPECT_EQ(c.GetCheck(), self);
    EXPECT_EQ(Box(), self ? 0x00FF00u : 0xFF0000u);
    c.DestroyWindow();
  }
}

TEST_F(CheckBoxTest, SetCheckRedrawsOnlyTheImageOnAChange) {
  MCheckBox c;
  Make(c, MWS_VISIBLE | MWS_ENABLED | MCBS_SELFTOGGLE);
  HeadlessHost::DrewSomething();
  EXPECT_FALSE(c.SetCheck(false, true));
  EXPECT_FALSE(HeadlessHost::DrewSomething());
  EXPECT_FALSE(c.SetCheck(true, true));
  EXPECT_EQ(Box(), 0x00FF00u);
  // Without the redraw flag the state changes and the screen does not.
  EXPECT_TRUE(c.SetCheck(false, false));
  EXPECT_FALSE(HeadlessHost::DrewSomething() && Box() != 0x00FF00u);
  EXPECT_FALSE(c.GetCheck());
}

TEST_F(CheckBoxTest, DisabledBoxShowsTheDisabledImageAndIgnoresThePen) {
  MCheckBox c;
  Make(c, MWS_VISIBLE | MCBS_SELFTOGGLE);
  c.SetCheck(true, false);
  c.RedrawWindow();
  EXPECT_EQ(Box(), 0x808080u);
  host.Tap(kL + 5, kT + 5);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(Heard235(), 0);
  EXPECT_TRUE(c.GetCheck());
}

}  // namespace
