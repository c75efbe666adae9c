// A skinnable page driven through the framework's router: which control a
// press reaches, what the page tells itself, the repeat and blink timers, a
// few pixels, and the links between page and skin.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BackBuffer.h"
#include "BlobFixture.h"
#include "HeadlessHost.h"
#include "LDevice.h"
#include "LInterfaceFrameSink.h"
#include "LPath.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "TempDir.h"

namespace {

// One notification with the time it came. Equality leaves the tick out, so expected lists can
// write 0 there and the timing tests read it separately.
struct Note {
  u16 code;
  i64 id;
  u32 tick;
  bool operator==(const Note& o) const { return code == o.code && id == o.id; }
};

// The page: records what it tells itself; paints owner-drawn controls.
class Page : public MSkinableWnd {
 public:
  std::vector<Note> m_notes;
  std::vector<tagMSKINDRAW> m_drawn;
  i64 OnNotify(u16 code, i64 lParam) override {
    // For an owner-draw request lParam is a pointer to the drawing data; for the other codes it is
    // logged as the control's id. The requests get a list of their own, so redraws do not disturb
    // the expected notes.
    if (code == NN_SKW_OWNERDRAW) {
      const tagMSKINDRAW* d = reinterpret_cast<const tagMSKINDRAW*>(lParam);
      // Stored by value, as the sender's struct need not outlive the call.
      m_drawn.push_back(*d);
      MRect r{d->left, d->top, d->right, d->bottom};
      d->pDC->FillSolidRect(&r, 3, MDC_TEST_AREA);
    } else {
      m_notes.push_back({code, lParam, SysGetTicks()});
    }
    // Each code goes on to the base class, so recording does not replace the page's own handling.
    return MSkinableWnd::OnNotify(code, lParam);
  }
  int Count(u16 code) const {
    int n = 0;
    for (const Note& x : m_notes) n += x.code == code;
    return n;
  }
};

// Counts clicks by the frames the interface sends. The length is tested before data[1] is read, as
// shorter frames may pass here too.
class ClickCounter : public IInterfaceFrameSink {
 public:
  int m_iClicks = 0;
  void vSendFrame(u8 cmd, const u8* data, int len) override {
    if (cmd == 0x60 && len >= 2 && data[1] == 1) ++m_iClicks;
  }
};

// Looks for a timer by target and id together, since different windows may use the same id.
bool HasTimer(const MCmdTarget* t, u16 id) {
  for (const tagMTIMER& e : m_Timer)
    if (e.pTarget == t && e.u16Id == id) return true;
  return false;
}

// A string id: the text blob maps it to a file name, and a control given it as its image id shows
// that picture.
enum { kKeyBmp = 900 };

class SkinTest : public ::testing::Test {
 protected:
  // The home path, the pictures and the text blob are in place before the page is created or
  // draws. The blob names .bmp files while .png files are written; the colours found on screen
  // later show that the names still lead to these pictures.
  void SetUp() override {
    vSetHomePath(home.Path());
    WriteSolidPng(home.File("resource/key.png"), 20, 20, 0xFF0000);
    WriteSolidPng(home.File("resource/blink_on.png"), 10, 10, 0x00FF00);
    WriteSolidPng(home.File("resource/blink_off.png"), 10, 10, 0x0000FF);
    blob = TextBlob(
        1,
        {{kKeyBmp, "key.bmp"}, {MSKW_BLINK_BMP_ON, "blink_on.bmp"}, {MSKW_BLINK_BMP_OFF, "blink_off.bmp"}});
    page.m_pu8ResourceBlob = blob.data();
    page.Create(&host.MainWnd(), 5, 0, 0, 800, 480, MfwText(""), MWS_VISIBLE | MWS_ENABLED);
    EnableSystemSound(1);
    vSetInterfaceFrameSink(&clicks);
  }
  // The sink is a bare pointer to a member of this fixture, so it is taken out before the members
  // are destroyed.
  void TearDown() override {
    vSetInterfaceFrameSink(nullptr);
    vSetHomePath("");
  }
  void Show() { page.SetSkin(&skin, true); }
  static u32 Colour(u8 c) { return HeadlessHost::Rgb(c); }

  // Members are destroyed from the bottom up: the skin goes before the page that shows it, and the
  // page before the host it lives on and the blob it points into.
  TempDir home;
  std::vector<u8> blob;
  HeadlessHost host;
  Page page;
  MSkin skin;
  ClickCounter clicks;
};

// The slots are searched from the highest down, so a press finds the control drawn last. Controls
// 1 and 2 share x 150 to 300 and y 120 to 200: the point 200, 150 belongs to both and goes to 2,
// while 110, 110 lies in 1 alone.
TEST_F(SkinTest, APressReachesTheTopmostPressableControlAndTheReleaseUsesThePressPoint) {
  skin.AddControl(1, MSKC_TEXT, 100, 100, 200, 100, MfwText(""), 0, 0);
  skin.AddControl(2, MSKC_TEXT | MSKC_HIGHLIGHT, 150, 120, 200, 100, MfwText(""), 0, 0);  // over 1
  skin.AddControl(3, MSKC_LABEL | MSKC_BACKGROUND | MSKC_TEXT, 500, 100, 100, 100, MfwText(""), 0, 0);
  skin.AddControl(4, MSKC_IMAGE, 500, 300, 100, 100, MfwText(""), kKeyBmp, 0);
  skin.AddControl(5, MSKC_TEXT | MSKC_DISABLED, 100, 300, 100, 100, MfwText(""), 0, 0);
  Show();
  // Both overlapping controls are drawn, the higher slot last.
  EXPECT_EQ(HeadlessHost::Pixel(120, 110), Colour(158));
  EXPECT_EQ(HeadlessHost::Pixel(200, 150), Colour(146));
  EXPECT_EQ(HeadlessHost::Pixel(550, 150), Colour(158));  // a label is drawn
  EXPECT_EQ(HeadlessHost::Pixel(550, 350), 0xFF0000u);    // its image
  // Without the visible bit only the background is drawn.
  page.RemoveControlStyle(4, MSKC_VISIBLE, true);
  EXPECT_EQ(HeadlessHost::Pixel(550, 350), Colour(158));

  struct Case {
    const char* name;
    int downX, downY, upX, upY;
    // Code 300 is the press and 302 the release, each with the control's id.
    std::vector<Note> notes;
    int clicks;
  };
  const std::vector<Case> cases = {
      {"overlap: the higher slot", 200, 150, 200, 150, {{300, 2, 0}, {302, 2, 0}}, 1},
      {"the lower control alone", 110, 110, 110, 110, {{300, 1, 0}, {302, 1, 0}}, 1},
      {"slide off and release: still released", 110, 110, 790, 470, {{300, 1, 0}, {302, 1, 0}}, 1},
      {"a label cannot be pressed", 550, 150, 550, 150, {}, 0},
      {"an invisible control cannot be pressed", 550, 350, 550, 350, {}, 0},
      {"a disabled control cannot be pressed", 150, 350, 150, 350, {}, 0},
      {"outside every control: no notification, no click", 20, 450, 20, 450, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.m_notes.clear();
    clicks.m_iClicks = 0;
    // The release names the control that was pressed, wherever the pen is lifted: down at 110, 110
    // and up at 790, 470 still releases control 1.
    host.PenDown(c.downX, c.downY, 64).PenUp(c.upX, c.upY);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(page.m_notes, c.notes);
    EXPECT_EQ(clicks.m_iClicks, c.clicks);
  }
}

TEST_F(SkinTest, PressedAndLatchedControlsShowThePressedLook) {
  skin.AddControl(1, MSKC_TEXT, 100, 100, 100, 100, MfwText(""), 0, 0);
  Show();
  // Looked at while the pen is down: the middle of the control turns from colour 158 to 219 and is
  // back at 158 after the release.
  host.PenDown(150, 150).Call([] { EXPECT_EQ(HeadlessHost::Pixel(150, 150), Colour(219)); }).PenUp(150, 150);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(HeadlessHost::Pixel(150, 150), Colour(158));
  // The style from before the change is returned, so MSKC_LATCHED is not in the result yet.
  EXPECT_EQ(page.SetControlStyle(1, MSKC_LATCHED, true), static_cast<u32>(MSKC_TEXT | MSKC_VISIBLE));
  EXPECT_EQ(HeadlessHost::Pixel(150, 150), Colour(219));
  // Disabled wins over latched.
  page.SetControlStyle(1, MSKC_DISABLED, true);
  EXPECT_EQ(HeadlessHost::Pixel(150, 150), Colour(146));
}

// A delay of 5 lets five ticks pass and repeats on the sixth, so every 600 ms at 100 ms a tick. In
// 13 ticks that gives repeats at 6 and 12; the next, at 18, is past the release.
TEST_F(SkinTest, AHeldRepeatingControlRepeatsEveryDelayPlusOneTicks) {
  skin.AddControl(10, MSKC_TEXT | MSKC_REPEAT, 100, 100, 100, 100, MfwText(""), 0, 5);
  // It has the same delay but lacks MSKC_REPEAT, which shows that the style and not the delay
  // switches repeating on.
  skin.AddControl(11, MSKC_TEXT, 300, 100, 100, 100, MfwText(""), 0, 5);  // no repeat style
  Show();
  for (int id : {10, 11}) {
    SCOPED_TRACE(id);
    page.m_notes.clear();
    const int x = id == 10 ? 150 : 350;
    host.PenDown(x, 150).Wait(1300).PenUp(x, 150);
    ASSERT_TRUE(host.RunScript());
    std::vector<u32> at;
    for (const Note& n : page.m_notes)
      if (n.code == NN_SKW_REPEAT) at.push_back(n.tick);
    if (id == 10) {
      ASSERT_EQ(at.size(), 2u);  // 13 ticks held, a delay of 5: after ticks 6 and 12
      EXPECT_EQ(at[1] - at[0], 600u);
    } else {
      EXPECT_TRUE(at.empty());
    }
  }
}

// A key that repeats every other tick (delay 1) waits for the first delay
// before its first repeat: a tap of up to 300 ms gives none, whatever the
// control timer's phase at the press; a hold repeats from 400-500 ms on,
// then every 200 ms.
TEST_F(SkinTest, AQuickRepeatWaitsForTheFirstDelay) {
  skin.AddControl(10, MSKC_TEXT | MSKC_REPEAT, 100, 100, 100, 100, MfwText(""), 0, 1);
  Show();
  // The control timer runs freely, so a press can fall anywhere between two of its ticks; the
  // phases move the press within that interval.
  for (u32 phase : {0u, 40u, 80u})
    for (u32 held : {100u, 200u, 300u, 1000u}) {
      SCOPED_TRACE("phase " + std::to_string(phase) + ", held " + std::to_string(held));
      host.Wait(phase);
      ASSERT_TRUE(host.RunScript());
      page.m_notes.clear();
      // The wait after the release would catch a repeat that comes late, once the pen is already
      // up.
      host.PenDown(150, 150).Wait(held - 20).PenUp(150, 150).Wait(300);
      ASSERT_TRUE(host.RunScript());
      std::vector<u32> at;
      u32 down = 0;
      for (const Note& n : page.m_notes) {
        if (n.code == NN_SKW_PRESSED) down = n.tick;
        // Measured from the press, not from the start of the script, so the phase does not enter
        // the result.
        if (n.code == NN_SKW_REPEAT) at.push_back(n.tick - down);
      }
      if (held <= 300) {
        EXPECT_TRUE(at.empty());
        continue;
      }
      // In a hold of 1000 ms a first repeat at 450 puts the others at 650 and 850; a fourth would
      // be due at 1050, after the release.
      ASSERT_EQ(at.size(), 3u);
      EXPECT_GE(at[0], 400u);
      EXPECT_LE(at[0], 500u);
      EXPECT_EQ(at[1] - at[0], 200u);
      EXPECT_EQ(at[2] - at[1], 200u);
    }
}

TEST_F(SkinTest, LosingTheFocusStopsTheRepeatWithoutRedrawing) {
  skin.AddControl(10, MSKC_TEXT | MSKC_REPEAT, 100, 100, 100, 100, MfwText(""), 0, 1);
  Show();
  MWnd other;
  other.Create(&host.MainWnd(), 6, 700, 0, 10, 10, MfwText(""), MWS_VISIBLE | MWS_ENABLED);
  // 550 ms is past the latest first repeat at 500, so the repeat is known to run before the focus
  // is taken away. The pen is not lifted in this script: the focus change alone has to end the
  // repeating.
  host.PenDown(150, 150)
      .Wait(550)
      .Call([&] {
        EXPECT_GT(page.Count(NN_SKW_REPEAT), 0);
        // Emptied at the moment of the change, so the count after the wait covers just the time
        // without focus.
        page.m_notes.clear();
        theSystem.SetFocus(&other);
      })
      .Wait(1000);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(page.Count(NN_SKW_REPEAT), 0);
  EXPECT_FALSE(skin.ptFindControl(10)->bIsPressed());
  EXPECT_EQ(HeadlessHost::Pixel(150, 150), Colour(219));  // the look stays until the next redraw
}

TEST_F(SkinTest, IdentificationKeysBlinkUntilLatched) {
  // 400 pixels wide from x 0, so its left quarter is x 0 to 100 with the middle at 50, 50.
  skin.AddControl(MSKW_BLINK_CTRL_A, MSKC_TEXT, 0, 0, 400, 100, MfwText(""), 0, 0);
  Show();
  const int qx = 50, qy = 50;  // middle of the left quarter
  // The release starts the blinking. The tap at x 200 is in the control but away from the quarter
  // that is sampled.
  host.Tap(200, 50);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(page.Count(NN_SKW_RELEASED), 1);
  ASSERT_TRUE(HasTimer(&page, MSKW_TIMER_BLINK_A));
  EXPECT_FALSE(HasTimer(&page, MSKW_TIMER_BLINK_B));
  std::vector<u32> seen;
  // Two looks 600 ms apart fall into different halves of the blinking: first the green picture,
  // then the blue one.
  host.Wait(600).Call([&] { seen.push_back(HeadlessHost::Pixel(qx, qy)); }).Wait(600).Call([&] {
    seen.push_back(HeadlessHost::Pixel(qx, qy));
  });
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(seen, (std::vector<u32>{0x00FF00, 0x0000FF}));
  // Latched (the page shows it on), the next release stops the blinking.
  page.SetControlStyle(MSKW_BLINK_CTRL_A, MSKC_LATCHED, false);
  host.Tap(200, 50);
  ASSERT_TRUE(host.RunScript());
  EXPECT_FALSE(HasTimer(&page, MSKW_TIMER_BLINK_A));
}

// The style asks for an image too, but the page paints colour 3 itself, and that is what the
// screen shows. The request carries edges, not sizes: 100 + 50 = 150 and 100 + 40 = 140.
TEST_F(SkinTest, OwnerDrawnControlsAreDrawnByTheOwner) {
  skin.AddControl(20, MSKC_IMAGE | MSKC_OWNERDRAW, 100, 100, 50, 40, MfwText(""), 0, 0);
  Show();
  ASSERT_EQ(page.m_drawn.size(), 1u);
  EXPECT_EQ(page.m_drawn[0].i32Id, 20);
  EXPECT_EQ(page.m_drawn[0].pDC, &page.m_DC);
  EXPECT_EQ(page.m_drawn[0].right, 150);
  EXPECT_EQ(page.m_drawn[0].bottom, 140);
  EXPECT_EQ(HeadlessHost::Pixel(120, 120), Colour(3));
}

// Accessors that change something return the value from before the change, and 0 if there is
// nothing to change.
TEST_F(SkinTest, AccessorsFindControlsByIdAndIgnoreUnknownOnes) {
  skin.AddControl(7, MSKC_TEXT, 10, 10, 20, 20, MfwText("old"), 0, 0);
  Show();
  page.SetControlText(7, MfwText(std::string(300, 'z').c_str()), false);
  u8* text = nullptr;
  EXPECT_EQ(page.GetControlText(7, &text), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text)).size(), 199u);
  page.SetControlText(7, nullptr, false);  // keeps the text
  EXPECT_EQ(page.GetControlText(7, &text), 7);
  EXPECT_EQ(text[0], 'z');
  EXPECT_EQ(page.SetControlColors(7, 2, 99, false), 219);
  // The colours have the indexes 0 to 6, so 7 is refused.
  EXPECT_EQ(page.SetControlColors(7, 7, 99, false), 0);  // no such colour: nothing stored
  EXPECT_EQ(skin.ptFindControl(7)->m_au8Colors[2], 99);
  // True if at least one of the given bits is set: the control has MSKC_TEXT but not MSKC_IMAGE.
  EXPECT_TRUE(page.IsControlStyleSet(7, MSKC_TEXT | MSKC_IMAGE));
  EXPECT_EQ(page.RemoveControlStyle(7, MSKC_TEXT, false), static_cast<u32>(MSKC_TEXT | MSKC_VISIBLE));
  EXPECT_FALSE(page.IsControlStyleSet(7, MSKC_TEXT));
  MRect r{};
  page.GetControlRect(7, &r);
  EXPECT_EQ(r.right, 30);
  // A null rectangle is accepted and ignored.
  page.GetControlRect(7, nullptr);

  // An id nobody has: nothing happens, 0 comes back.
  const MSkinableCtrl before = *skin.ptFindControl(7);
  EXPECT_EQ(page.GetControlText(8, &text), 0);
  // The caller's pointer is set to null and does not keep the text of the last successful call.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(page.SetControlStyle(8, 0xFFFFFFFF, true), 0u);
  EXPECT_EQ(page.SetControlColors(8, 1, 1, true), 0);
  page.SetControlFont(8, 3, true);
  page.SetControlBitmap(8, 5, nullptr, true);
  page.ResetControl(8, true);
  page.RedrawControl(8);
  // Values no real control has here, so a rectangle that was written to would be noticed.
  r = MRect{-1, -1, -1, -1};
  page.GetControlRect(8, &r);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(skin.ptFindControl(7)->m_u32Style, before.m_u32Style);
  // Without a skin every accessor is a no-op.
  page.SetSkin(nullptr, false);
  EXPECT_EQ(page.SetControlStyle(7, MSKC_LATCHED, true), 0u);
  EXPECT_FALSE(page.IsControlStyleSet(7, MSKC_VISIBLE));
}

// Page and skin point at each other, so whichever is destroyed first has to clear the other's
// pointer.
TEST_F(SkinTest, PageAndSkinForgetEachOther) {
  // A skin attached before Create is cleared by it.
  Page early;
  early.SetSkin(&skin, false);
  early.Create(&host.MainWnd(), 9, 0, 0, 10, 10, MfwText(""), MWS_VISIBLE | MWS_ENABLED);
  EXPECT_EQ(early.GetSkin(), nullptr);
  EXPECT_EQ(skin.m_pOwner, nullptr);
  early.DestroyWindow();

  // The skin goes first: the page stops drawing it.
  {
    // Destroyed at the end of this block while the page is still showing it.
    MSkin temp;
    temp.AddControl(1, MSKC_TEXT, 0, 0, 10, 10, MfwText(""), 0, 0);
    page.SetSkin(&temp, true);
  }
  EXPECT_EQ(page.GetSkin(), nullptr);
  page.RedrawWindow();
  // Neither the redraw nor the press may touch the skin that has gone.
  host.Tap(5, 5);
  ASSERT_TRUE(host.RunScript());

  // The page goes first: the skin no longer names it.
  Show();
  page.DestroyWindow();
  EXPECT_EQ(skin.m_pOwner, nullptr);
  // The page's control timer goes with its window.
  EXPECT_FALSE(HasTimer(&page, MSKW_TIMER_CONTROLS));
}

// The press is remembered across the rebuild, yet the new control 2 takes slot 0, where the
// pressed control 1 had been. The release must name neither: 1 no longer exists, and 2 was never
// pressed.
TEST_F(SkinTest, APageRebuiltBetweenPressAndReleaseReportsNoRelease) {
  skin.AddControl(1, MSKC_TEXT, 100, 100, 100, 100, MfwText(""), 0, 0);
  Show();
  host.PenDown(150, 150)
      .Call([&] {
        skin.RemoveAllControls();
        skin.AddControl(2, MSKC_TEXT, 300, 300, 10, 10, MfwText(""), 0, 0);
      })
      .PenUp(150, 150);
  ASSERT_TRUE(host.RunScript());
  EXPECT_EQ(page.m_notes, (std::vector<Note>{{300, 1, 0}}));
}

}  // namespace
