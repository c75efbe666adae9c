// Touches and keys as a user gives them to the program itself, started on a
// factory-fresh home against the interface simulator: the frame light's hour
// field stepped by taps and holds of its step key, the panel's name typed on
// a USB keyboard in the languages of every code page, and Escape on the
// RGBWAF dialog of the colour page after a touch on each kind of its keys.
// What was stored is read back after a start on the same home; the screens
// are saved as PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppJourneyFixture.h"
#include "BacklightFramelightDlg.h"
#include "ColorSceneWnd.h"
#include "HomeLayouts.h"
#include "MDT8ColorPage.h"
#include "MDisplaySettingsWnd.h"
#include "MKeyCodes.h"
#include "MKeybWnd.h"
#include "MNumPad.h"
#include "MValueCtrl.h"
#include "RgbWafDlg.h"
#include "SystemPage.h"

using namespace homelayout;

namespace {

class InputJourney : public AppJourneyTest {};

// ---- the step keys of a value field -------------------------------------------------

// The frame light's day start (7 h on a fresh panel): its hour field's up or
// down key held for ms, then OK; the configuration left by the home key. The
// field's value is read in every pass of the hold, with its time since the
// press. A tap of up to 400 ms steps once; a hold steps on after the first
// delay, one hour at a time, and in larger steps only after about a second.
TEST_F(InputJourney, AStepKeyTappedUpTo400MsStepsOnceAndAHoldSpeedsUpAfterASecond) {
  const struct {
    int ms;
    bool up;
  } cases[] = {{100, true}, {300, true}, {400, true}, {400, false}, {900, true}, {1300, false}};
  Start();
  ASSERT_EQ(Data().m_tFrameLightDayStart.u8Hour, 7);
  auto openDialog = [this] {
    MDisplaySettingsWnd* card = OpenCard(&SystemWnd::m_tDisplaySettingsWnd);
    ASSERT_NE(card, nullptr);
    QueueTap([card] { return card->GetDlgItem(DISPLAY_ID_FRAMELIGHT); });
    WhenModal(BACKLIGHTFRAMELIGHT_TEMPLATE).Wait(40);
  };
  // The dialog runs its own loop: its keys are found on a first opening,
  // which Cancel ends; the holds are scripted on the openings after it.
  MRect field{-1, -1, -1, -1};
  int keyWidth = 0;
  openDialog();
  Host().Call([&] {
    if (auto* v = dynamic_cast<MValueCtrl*>(ptTopModalCtrl(FRAMELIGHT_ID_HOUR1)))
      field = v->m_rcWindow, keyWidth = v->m_i32KeyWidth;
  });
  QueueTapModal(MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  TapKey(ID_HOME);
  ASSERT_GT(keyWidth, 0);
  const int keyX = field.right - keyWidth / 2, h = field.bottom - field.top;

  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + (c.up ? " ms up" : " ms down"));
    const int keyY = c.up ? field.top + h / 4 : field.bottom - h / 4;
    const int before = Data().m_tFrameLightDayStart.u8Hour;
    struct Change {
      u32 ms;
      int delta;  // in hours, the wrap-around taken out
    };
    std::vector<Change> changes;
    int last = before, shown = -1;
    u32 pressed = 0;
    auto sample = [&] {
      auto* v = dynamic_cast<MValueCtrl*>(ptTopModalCtrl(FRAMELIGHT_ID_HOUR1));
      if (!v || v->GetValue() == last) return;
      int d = (v->GetValue() - last + 24) % 24;
      if (d > 12) d -= 24;
      changes.push_back({HostMonotonicMs() - pressed, d});
      last = v->GetValue();
    };
    openDialog();
    Host().Call([&] { pressed = HostMonotonicMs(); }).PenDown(keyX, keyY);
    Host().When([&] {
      sample();
      return HostMonotonicMs() - pressed >= static_cast<u32>(c.ms);
    });
    Host().PenUp(keyX, keyY);
    Host().When([&] {
      sample();
      return HostMonotonicMs() - pressed >= static_cast<u32>(c.ms) + 300;
    });
    Host().Call([&] {
      if (auto* v = dynamic_cast<MValueCtrl*>(ptTopModalCtrl(FRAMELIGHT_ID_HOUR1))) shown = v->GetValue();
      SaveScreen(std::to_string(c.ms) + (c.up ? "up" : "down"));
    });
    QueueTapModal(MDLG_OK);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    TapKey(ID_HOME);

    const int sign = c.up ? 1 : -1;
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0].delta, sign) << "the press steps one hour";
    if (c.ms <= 400) {
      EXPECT_EQ(changes.size(), 1u) << "a tap steps once";
    } else {
      EXPECT_GE(changes.size(), 4u) << "a hold steps on after the first delay";
    }
    bool larger = false;
    for (size_t i = 1; i < changes.size(); ++i) {
      EXPECT_GE(changes[i].ms, 440u) << "no repeat before the first delay, change " << i;
      if (changes[i].ms < 1000) {
        EXPECT_EQ(changes[i].delta, sign) << "one hour at a time, change " << i;
      }
      if (changes[i].delta == 2 * sign) larger = true;
    }
    EXPECT_EQ(larger, c.ms > 1000) << "larger steps come only after about a second";
    EXPECT_EQ(Data().m_tFrameLightDayStart.u8Hour, shown) << "OK takes the hour shown";
  }
  // The hour the last row left is what a start on the same home reads.
  const int stored = Data().m_tFrameLightDayStart.u8Hour;
  Restart();
  EXPECT_EQ(Data().m_tFrameLightDayStart.u8Hour, stored);
}

// ---- a USB keyboard ------------------------------------------------------------------

// A character beyond Latin-1 as the GTK host hands it on: its Unicode key
// symbol (Latin-1 characters come as themselves).
constexpr u32 U(u32 codePoint) { return MKEY_UNICODE | codePoint; }
// Cyrillic_ka as a keyboard layout names it; the host hands on the
// character a key types, never such a symbol.
constexpr u32 kLayoutKeysymKa = 0x6CB;

// The panel's name on the System card, typed on a USB keyboard in each
// language over the name it had, then Return; the configuration left by the
// home key. Each character the language's code page and font hold goes in
// as its byte in that code page, as the on-screen keyboard types it; one the
// panel cannot show types nothing, and never another letter. The name
// stored is what the next start reads.
TEST_F(InputJourney, AUsbKeyboardTypesEveryLetterOfTheLanguagesCodePage) {
  const struct {
    const char* code;
    int language;
    std::vector<u32> keys;
    std::string stored;
  } cases[] = {
      // Cyrillic in code page 1251; ü is not in it.
      {"ru",
       13,
       {U(0x41A), U(0x443), U(0x445), U(0x43D), U(0x44F), ' ', U(0x401), U(0x436), ' ', 0xFC},
       "\xCA\xF3\xF5\xED\xFF \xA8\xE6 "},
      // Polish in code page 1250 (the Latin-1 ó as the same letter); å is not in it.
      {"pl",
       29,
       {U(0x141), 0xF3, U(0x17C), 'k', 'o', ' ', U(0x15B), U(0x107), U(0x144), U(0x105), U(0x119), 0xE5},
       "\xA3\xF3\xBFko \x9C\xE6\xF1\xB9\xEA"},
      // Turkish in code page 1254: the Latin-1 eth is not in it, and never
      // becomes the g with breve that stands at its byte there.
      {"tr", 11, {'I', U(0x15F), U(0x131), 'k', ' ', U(0x11F), U(0x130), ' ', 0xF0}, "I\xFE\xFDk \xF0\xDD "},
      // Finnish and Czech, Latin-1 letters as themselves.
      {"fi", 10, {0xC4, 0xE4, 'n', 0xE4, ' ', 0xE5, 0xF6}, "\xC4\xE4n\xE4 \xE5\xF6"},
      {"cs",
       20,
       {U(0x10C), 'e', U(0x159), U(0x16F), ' ', 0xE9, U(0x17E)},
       "\xC8"
       "e\xF8\xF9 \xE9\x9E"},
      // German with the euro sign of code page 1252; a Cyrillic letter, and
      // a key symbol of a layout that no host hands on (Cyrillic_ka as
      // such), type nothing.
      {"de",
       0,
       {'G', 'r', 0xF6, 0xDF, 'e', ' ', '5', U(0x20AC), U(0x41A), kLayoutKeysymKa},
       "Gr\xF6\xDF"
       "e 5\x80"},
  };
  std::string previous;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    tagHOSTOPTIONS options;
    options.i32Language = c.language;
    Stop();
    Start(options);
    if (!previous.empty()) {
      EXPECT_EQ(std::string(Data().m_au8FriendlyName), previous) << "stored by the last run";
    }
    SystemPage* card = OpenCard(&SystemWnd::m_tSystemPage);
    ASSERT_NE(card, nullptr);
    QueueTap([card] { return card->GetDlgItem(SystemPage::IDC_NAME); });
    Host().When([] { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); });
    for (int i = 0; i < 40; ++i) QueueUsbKey(MKEY_BACKSPACE);
    for (u32 k : c.keys) QueueUsbKey(k);
    Host().Wait(60).Call([this, &c] { SaveScreen(std::string(c.code) + "-keyboard"); });
    QueueUsbKey(MKEY_RETURN);
    Host().When([] { return theSystem.GetSysModalWnd() == nullptr; }).Wait(60).Call([this, &c] {
      SaveScreen(std::string(c.code) + "-card");
    });
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(card->GetDlgItemText(SystemPage::IDC_NAME))),
              c.stored);
    TapKey(ID_HOME);
    EXPECT_EQ(std::string(Data().m_au8FriendlyName), c.stored);
    previous = c.stored;
  }
  Restart();
  EXPECT_EQ(std::string(Data().m_au8FriendlyName), previous);
}

// ---- Escape on the RGBWAF dialog ---------------------------------------------------------

// What a way out of the dialog left: whether it closed, the layout and the
// colour page's target, the screen, and the colour gear's level and colour
// at the simulator (bus A, short address 4, group 2).
struct Left {
  bool closed;
  u32 layout;
  int target;
  u64 screen;
  int level;
  std::string colour;
  bool operator==(const Left& o) const {
    return closed == o.closed && layout == o.layout && target == o.target && screen == o.screen &&
           level == o.level && colour == o.colour;
  }
};

class RgbWafEscape : public InputJourney {
 protected:
  // The dialog's control of the id, tapped; queued.
  void Touch(int id) {
    QueueTapModal(id);
    Host().Wait(60);
  }
  // The screen is left out where the page blinks (the selected scene key
  // of the colour scene page).
  Left LeftBehind(bool screen = true) {
    Left l{theSystem.GetSysModalWnd() == nullptr, Wnd().m_u32CurLayout, -1, 0, -1, ""};
    if (MDT8ColorPage* p = Wnd().ptDT8Page()) l.target = p->m_u8Dt8TargetKind << 8 | p->m_u8Dt8TargetAddr;
    // Below the date and time field, whose colon blinks.
    if (screen) l.screen = HeadlessHost::RegionHash(MRect{0, 36, 799, 479});
    for (size_t i = 0; i < sim.nGear(0); ++i) {
      const tagSimGear g = sim.tGear(0, i);
      if (g.u8Short != 4) continue;
      l.level = g.u8Level;
      for (u8 c : g.tColour.au8RGBWAF) l.colour += std::to_string(c) + " ";
    }
    return l;
  }
};

// On the colour page (layout 14, in the cycle of a fresh panel), the dialog
// of its RGBWAF key, one of its keys touched, and then Escape or the
// dialog's exit key: Escape leaves all as the exit key does, whatever was
// touched. The RGBWAF value texts open the numeric pad, which its own
// Escape closes first.
TEST_F(RgbWafEscape, EscapeClosesTheLiveDialogAsItsExitKeyDoesWhateverWasTouched) {
  enum {
    R_UP = 1182,
    R_MASK = 1356,
    R_TEXT = 1339,
    GROUP_NAME = 1361,
    NEXT_GROUP = 1183,
    DIM_UP = 1184,
    ON_OFF = 1365
  };
  const struct {
    const char* what;
    std::vector<int> touched;
  } cases[] = {
      {"nothing", {}},
      {"R up", {R_UP}},
      {"R up twice and MASK", {R_UP, R_UP, R_MASK}},
      {"R's value and the pad's Escape", {R_TEXT}},
      {"the group's name", {GROUP_NAME}},
      {"the next group", {NEXT_GROUP}},
      {"dim up and on/off", {DIM_UP, ON_OFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Left by[2];
    for (int escape = 0; escape < 2; ++escape) {
      StartFresh();
      for (int i = 0; i < 20 && Wnd().m_u32CurLayout != LAYOUT_DT8; ++i) TapKey(ID_NEXT);
      ASSERT_EQ(Wnd().m_u32CurLayout, static_cast<u32>(LAYOUT_DT8));
      QueueTapKey(MDT8ColorPage::ID_RGBWAF);
      WhenModal(RgbWafDlg::TEMPLATE_ID).Wait(60);
      for (int id : c.touched) {
        Touch(id);
        if (id == R_TEXT) {
          WhenModal(MNUMPAD_TEMPLATE).Wait(40);
          Host().Key(MKEY_ESCAPE);
          Host().When([] {
            MWnd* t = theSystem.GetSysModalWnd();
            return t && t->m_u16Id == RgbWafDlg::TEMPLATE_ID;
          });
        }
      }
      const std::string row = std::to_string(&c - cases);
      Host().Call(
          [this, escape, row] { SaveScreen(row + (escape ? "-before-escape" : "-before-exit-key")); });
      if (escape)
        QueueUsbKey(MKEY_ESCAPE);
      else
        QueueTapModal(MDLG_OK);  // the exit key: in live mode Cancel is not shown
      Host().Wait(300);
      ASSERT_TRUE(Host().RunScript());
      Host().Run(3);
      by[escape] = LeftBehind();
      SaveScreen(row + (escape ? "-after-escape" : "-after-exit-key"));
    }
    EXPECT_TRUE(by[1].closed) << "Escape closed the dialog";
    EXPECT_TRUE(by[1] == by[0]) << "Escape left the page, the target and the gear as the exit key";
  }
}

// In the colour scene page's RGBWAF dialog (scene mode, reached by "more"
// on a selected scene) Escape is Cancel: the gear goes back to what it
// showed and the scene keeps its colour, after any touch. (The page's
// selected scene key blinks, so its screen is looked at, not compared.)
TEST_F(RgbWafEscape, EscapeCancelsTheSceneDialogAsItsCancelKeyDoes) {
  enum { R_UP = 1182, W_MASK = 1359, LEVEL_OFF = 1360 };
  const struct {
    const char* what;
    std::vector<int> touched;
  } cases[] = {{"nothing", {}}, {"R up", {R_UP}}, {"W MASK and level OFF", {W_MASK, LEVEL_OFF}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Left by[2];
    u32 rgb[2] = {0, 0};
    for (int escape = 0; escape < 2; ++escape) {
      StartFresh();
      TapKey(ID_SETTINGS);
      TapKey(ID_MENU_COLOUR_SCENES);
      auto* sheet = dynamic_cast<ColorSceneWnd*>(Wnd().m_pActivePage);
      ASSERT_NE(sheet, nullptr);
      ColorSceneDlg* page = sheet->ptPage();
      ASSERT_NE(page, nullptr);
      QueueTap([page] { return &page->m_atScene[1]; });
      Host().Wait(60);
      QueueTap([page] { return page->m_tMore.IsWindowVisible() ? &page->m_tMore : nullptr; });
      WhenModal(RgbWafDlg::TEMPLATE_ID).Wait(60);
      for (int id : c.touched) Touch(id);
      if (escape)
        QueueUsbKey(MKEY_ESCAPE);
      else
        QueueTapModal(MDLG_CANCEL);
      Host().Wait(300);
      ASSERT_TRUE(Host().RunScript());
      Host().Run(3);
      by[escape] = LeftBehind(false);
      rgb[escape] = Data().m_atScene[1].au32RGB[0];
      SaveScreen(std::to_string(&c - cases) + (escape ? "-after-escape" : "-after-cancel"));
    }
    EXPECT_TRUE(by[1].closed);
    EXPECT_TRUE(by[1] == by[0]) << "Escape left the page and the gear as Cancel";
    EXPECT_EQ(rgb[1], rgb[0]);
  }
}

}  // namespace
