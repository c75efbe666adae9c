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
#include "SystemWnd.h"

using namespace homelayout;

namespace {

class InputJourney : public AppJourneyTest {
 protected:
  // Settings, Configuration, and the cards stepped through until the one
  // shown is card (of the configuration sheet); null when it never came.
  template <class Card>
  Card* OpenCard(Card SystemWnd::*card) {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_CONFIGURATION);
    auto* sheet = dynamic_cast<SystemWnd*>(Wnd().m_pActivePage);
    if (!sheet) return nullptr;
    for (int i = 0; i < 12 && sheet->GetPageWnd() != &(sheet->*card); ++i) TapKey(ID_FOOTER_NEXT);
    return sheet->GetPageWnd() == &(sheet->*card) ? &(sheet->*card) : nullptr;
  }
};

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

}  // namespace
