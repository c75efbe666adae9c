// The colour event dialog over its compiled template: its owner sees every
// colour change at once (OFF before the dialog ends), a one-zone panel
// always edits zone 1, the heading names the highest zone of the mask, and
// the timing button edits time and fade in the event editor.
#include <gtest/gtest.h>

#include <string>

#include "EventWnd.h"
#include "MSystemMgr.h"
#include "NotifyRecorder.h"
#include "ScenePageTest.h"
#include "ZoneColorWnd.h"

namespace {

// The owner is a NotifyRecorder under the host's main window, so a test can look at the dialog at
// the moment a notification arrives.
class ZoneColour : public ScenePageTest {
 protected:
  void SetUp() override {
    ScenePageTest::SetUp();
    theSystem.SetLanguage(1, false);
    ASSERT_TRUE(owner.Create(&Host().MainWnd(), 77, 0, 0, 10, 10, reinterpret_cast<const u8*>(""),
                             MWS_VISIBLE | MWS_ENABLED));
  }
  void TearDown() override {
    // The owner goes first, while the main window it was created under is still there.
    owner.DestroyWindow();
    ScenePageTest::TearDown();
  }
  static std::string Text(ZoneColorWnd& d, int id) {
    const u8* t = d.GetDlgItemText(id);
    // A std::string cannot be built from a null pointer, so a missing text reads as empty.
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  static bool Shown(ZoneColorWnd& d, int id) {
    // An id without a control counts as hidden.
    return d.GetDlgItem(id) && d.GetDlgItem(id)->IsWindowVisible();
  }
  NotifyRecorder owner;
};

TEST_F(ZoneColour, OffReachesTheOwnerBeforeTheDialogEnds) {
  ZoneColorWnd dlg;
  dlg.m_u32Color = 0x00FF8000;
  dlg.m_u8ZoneMask = 5;
  std::vector<u32> seen;
  bool running = false;
  // The colour and the running state are read inside the notification, because after CreateModal
  // returns they could no longer show that the owner heard before the end.
  owner.m_onNotify = [&](u16 code, i64 lParam) {
    if (code == NN_CLICKED && lParam == reinterpret_cast<i64>(&dlg)) {
      seen.push_back(dlg.m_u32Color);
      running = dlg.IsRunning();
    }
  };
  Host().When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Wait(60).Call([&] {
    EXPECT_TRUE(Shown(dlg, ZoneColorWnd::ID_ZONE_FIRST));
    EXPECT_FALSE(Shown(dlg, ZoneColorWnd::ID_OFF));
    SaveScreen("zones");
  });
  // OFF is offered in the one-zone form only.
  Host().Call([&] {
    // OFF was hidden with the zone boxes shown, so the form is switched while the dialog is open
    // and before the tap is played.
    dlg.m_bZoneBoxes = 0;
    dlg.UpdateControls(true);
  });
  TapId(ZoneColorWnd::ID_OFF);
  TapId(ZoneColorWnd::ID_RGBW);
  TapId(MDLG_OK);
  // The queued steps play inside this modal loop. The recorder is passed as parent here so that it
  // receives the clicks.
  EXPECT_EQ(dlg.CreateModal(&owner, ZONECOLORWND_TEMPLATE, MDLG_CENTER, nullptr), MDLG_OK);
  // One entry only: OFF notifies with colour 0, and the RGBW tap adds no second click.
  EXPECT_EQ(seen, std::vector<u32>{0u});
  EXPECT_TRUE(running);
  EXPECT_EQ(dlg.m_u32Color, 0u);
  EXPECT_EQ(dlg.m_bRGBW, 1);
  EXPECT_EQ(dlg.m_u8ZoneMask, 5);
}

TEST_F(ZoneColour, TheHeadingNamesTheHighestZoneAndAOneZonePanelEditsZoneOne) {
  // Bit n of the mask stands for zone n + 1: 6 is binary 110, zones 2 and 3, so the heading is
  // "Zone 3". Type 2 replaces mask 12 by 1.
  struct {
    u32 type;
    u8 mask;
    const char* heading;
    u8 after;
  } cases[] = {
      {1, 0, "Zone 0", 0}, {1, 1, "Zone 1", 1}, {1, 6, "Zone 3", 6}, {1, 9, "Zone 4", 9}, {2, 12, "", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.mask));
    NewHost();
    theSystem.SetLanguage(1, false);
    Data().m_u32ApplicationType = static_cast<i32>(c.type);
    ZoneColorWnd dlg;
    dlg.m_bZoneBoxes = 0;
    dlg.m_u8ZoneMask = c.mask;
    std::string heading;
    bool headingShown = false;
    // Text and visibility are copied while the dialog is still modal.
    Host().When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
      heading = Text(dlg, ZoneColorWnd::ID_HEADING);
      headingShown = Shown(dlg, ZoneColorWnd::ID_HEADING);
    });
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, ZONECOLORWND_TEMPLATE), MDLG_OK);
    EXPECT_EQ(dlg.m_u8ZoneMask, c.after);
    if (c.type == 2) {
      EXPECT_FALSE(headingShown);
    } else {
      EXPECT_EQ(heading, c.heading);
    }
  }
}

TEST_F(ZoneColour, TimingEditsTimeAndFadeInTheEventEditor) {
  // One step up turns 120 into 121 only in the form with time; the fade drops from 3 to 2 in both.
  struct {
    u8 withTime;
    u16 templateId;
    i32 time;
  } cases[] = {{1, EVENTWND_TIME_FADE, 121}, {0, EVENTWND_FADE, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateId);
    NewHost();
    ZoneColorWnd dlg;
    dlg.m_bWithTime = c.withTime;
    dlg.m_i32Time = 120;
    dlg.m_i32MaxTime = 300;
    dlg.m_u8Fade = 3;
    TapId(ZoneColorWnd::ID_TIMING);
    WhenModal(c.templateId);
    Host().Wait(60).Call([&] { SaveScreen(std::to_string(c.templateId)); });
    if (c.withTime) TapIdOf(c.templateId, EventWnd::ID_SECONDS_UP);
    TapIdOf(c.templateId, EventWnd::ID_FADE_DOWN);
    // Both dialogs close with MDLG_OK, so the template id makes sure the editor on top is closed
    // first.
    TapIdOf(c.templateId, MDLG_OK);
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, ZONECOLORWND_TEMPLATE), MDLG_OK);
    EXPECT_EQ(dlg.m_i32Time, c.time);
    EXPECT_EQ(dlg.m_u8Fade, 2);
  }
}

}  // namespace
