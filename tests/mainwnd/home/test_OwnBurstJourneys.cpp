// What the panel sends by itself, as an installer sets it up and a user
// meets it, in the program itself on a factory-fresh home against the
// interface simulator. Circadian control: the devices found by the search,
// the control switched on for every group by touch on the daylight page, and
// then the full minute (or the test run's every second) while the home
// screen or the daylight page is touched; the colour-temperature gear are
// only on bus B, in groups 1 and 3. The bus log shows which groups the update
// reached and that a tap's own frames went out between the update's, which go
// one a pass; the gear show the colour temperature they took. When the
// interface is silent or gone, the updates neither hold the loop nor pile up,
// and the first one after its return reaches the gear. The power-up action,
// chosen by touch, goes out one frame a pass after the panel starts again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DaylightWnd.h"
#include "PowerUpConfigPage.h"
#include "ProgramJourney.h"
#include "SystemPage.h"
#include "SystemWnd.h"

using namespace homelayout;

namespace {

// Bus A: LED gear in groups 0 and 1; bus B: colour-temperature gear in
// groups 1 and 3.
const char* kInstallation = R"(
gear A short=0 type=6 groups=0
gear A short=1 type=6 groups=1
gear B short=0 type=8 colour=tc groups=1
gear B short=1 type=8 colour=tc groups=3
)";

// The panel's clock on 21 June 2026 (midsummer: the time of day is used as
// it is).
time_t tAt(int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 21;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class OwnBurstJourney : public ProgramJourneyTest {
 protected:
  // The simulator behind a fixed path the panel opens, so that it can hang
  // up and come back; the program started on the fresh home, its devices
  // found by the search that keeps addresses and groups, and circadian
  // control switched on for every group on the daylight page.
  void StartAndSetUpByTouch() {
    StartSim(kInstallation);
    const std::string link = home.Path() + "dali-interface";
    std::string err;
    ASSERT_TRUE(sim.bLink(link, &err)) << err;
    CRS232::vSetDevicePath(link);
    ASSERT_FALSE(std::filesystem::exists(home.Path() + "ConfigData.bin"));
    Start(APPTYPE_BASIC);
    hosttest::SetWallClock(tAt(12, 0, 0));
    Search(IDC_SEARCH_METHOD_GROUPING, IDC_PROGRESS_CANCEL);
    QueueTapFooter(ID_HOME);
    ASSERT_TRUE(m_host->RunScript());
    ASSERT_EQ(Data().u16GroupsWithGear(0, true), 0);
    ASSERT_EQ(Data().u16GroupsWithGear(1, true), 1 << 1 | 1 << 3);

    DaylightDlg* page = OpenDaylightPage();
    ASSERT_NE(page, nullptr);
    QueueTapCtrl(*page, DaylightDlg::ID_ACTIVE);
    QueueTapCtrl(*page, DaylightDlg::ID_EDIT);
    QueueTapModal(DaylightConfigMenu::ID_GROUP);
    QueueTapModal(MDLG_OK);
    ASSERT_TRUE(m_host->RunScript());
    Screen("daylight_page");
    QueueTapFooter(ID_HOME);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
    ASSERT_EQ(Home().m_u32CurLayout, 0u);
    EXPECT_EQ(Data().m_bDaylightOn, 1);
    EXPECT_EQ(Data().m_Daylight_controlled_Group, 0x7FFFFFFF);
    EXPECT_TRUE(std::filesystem::exists(home.Path() + "ConfigData.bin"));
  }
  DaylightDlg* OpenDaylightPage() {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_CIRCADIAN);
    EXPECT_EQ(Home().m_u32CurLayout, static_cast<u32>(LAYOUT_CIRCADIAN));
    auto* sheet = dynamic_cast<DaylightWnd*>(Home().m_pActivePage);
    return sheet ? sheet->ptPage() : nullptr;
  }

  // One pass of the loop: a short pause first, as the serial link and the
  // sender's 20 ms steps run on real time. Returns the panel's frames at the
  // simulator so far.
  size_t Pass() {
    usleep(2000);
    m_host->Run(1);
    return sim.tBusLog().size();
  }
  // The clock set to hh:mm:50 and what that jump sends let out, then to
  // hh:mm:59 (the same minute: nothing is sent) with the log cleared, and the
  // passes until the next minute's update waits to go. False when it never
  // came.
  bool ToTheFullMinute(int hour, int minute) {
    Drain();
    hosttest::SetWallClock(tAt(hour, minute, 50));
    Pass();
    Drain();
    hosttest::SetWallClock(tAt(hour, minute, 59));
    sim.vClearLog();
    for (int i = 0; i < 400; ++i) {
      Pass();
      if (Data().m_tPacedSender.nBursts()) return g_SystemTime.u8Minute == (minute + 1) % 60;
    }
    return false;
  }
  // Passes until nothing waits to go and the script is done.
  void Drain(int max = 3000) {
    for (int i = 0; i < max && (Data().m_tPacedSender.nBursts() || !m_host->ScriptDone()); ++i) Pass();
  }

  // The mirek value the gear took, and the one the last update computed.
  u16 Mirek(int bus, size_t gear) { return sim.tGear(bus, gear).tColour.u16Mirek; }
  u16 ComputedMirek() { return static_cast<u16>(1000000 / Data().m_u32DaylightTc); }
};

// The frames of a bus as a list.
std::vector<std::string> Words(const std::string& frames) {
  std::vector<std::string> w;
  for (size_t p = 0; p + 4 <= frames.size(); p += 5) w.push_back(frames.substr(p, 4));
  return w;
}
size_t IndexOf(const std::vector<std::string>& w, const std::string& f) {
  for (size_t i = 0; i < w.size(); ++i)
    if (w[i] == f) return i;
  return w.size();
}
size_t LastIndexOf(const std::vector<std::string>& w, const std::string& f) {
  for (size_t i = w.size(); i-- > 0;)
    if (w[i] == f) return i;
  return w.size();
}

// At 12:30:00 the update goes to groups 1 and 3 of bus B only, one frame a
// pass; a tap on the first scene key two frames into it is handled in the
// pass of its release: its frames go out on both buses before the update's
// last. The gear take the computed colour temperature all the same.
TEST_F(OwnBurstJourney, ATapInTheFullMinuteIsAnsweredAtOnceAndTheUpdateReachesOnlyTheColourGear) {
  StartAndSetUpByTouch();
  ASSERT_TRUE(ToTheFullMinute(12, 29));
  std::vector<size_t> perPass;
  size_t before = sim.tBusLog().size();
  int tapPass = -1, releasePass = -1;
  std::string handledWhen;
  for (int pass = 0; pass < 3000 && (Data().m_tPacedSender.nBursts() || !m_host->ScriptDone()); ++pass) {
    if (tapPass < 0 && before >= 2) {
      QueueTapKey(ID_SCENE_FIRST);
      tapPass = pass;
    }
    const size_t now = Pass();
    perPass.push_back(now - before);
    before = now;
    if (tapPass >= 0 && releasePass < 0 && m_host->ScriptDone()) {
      releasePass = pass;
      handledWhen = Frames(1);
      EXPECT_GT(Data().m_tPacedSender.nWaiting(), 0u) << "the update had not ended";
      Screen("tapped_in_the_minute");
    }
  }
  ASSERT_GE(releasePass, 0);
  // The release's pass sent the key's scene on both buses.
  EXPECT_LT(IndexOf(Words(handledWhen), "FF10"), Words(handledWhen).size()) << handledWhen;
  EXPECT_EQ(Data().m_i32ActiveSceneCmd, ID_SCENE_FIRST);

  // Bus A holds no colour gear: only the tap's frames.
  EXPECT_EQ(Words(Frames(0)).back(), "FF10");
  EXPECT_EQ(Frames(0).find("C108"), std::string::npos) << Frames(0);
  // Bus B: the temperature and ACTIVATE to groups 1 and 3 only, the tap's
  // scene before the update's last frame.
  const std::vector<std::string> b = Words(Frames(1));
  for (const char* f : {"83E7", "87E7", "83E2", "87E2"}) EXPECT_LT(IndexOf(b, f), b.size()) << f;
  for (const std::string& f : b) {
    if (f.size() == 4 && f[0] == '8' && (f.substr(2) == "E7" || f.substr(2) == "E2")) {
      EXPECT_TRUE(f[1] == '3' || f[1] == '7') << "a group without colour gear: " << f;
    }
  }
  EXPECT_LT(IndexOf(b, "FF10"), LastIndexOf(b, "87E2")) << Frames(1);
  // No pass waited on more than one of the update's frames; the tap's own
  // (fade time and scene, four a bus) went out in the release's pass.
  for (size_t i = 0; i < perPass.size(); ++i) {
    if (static_cast<int>(i) == releasePass) {
      EXPECT_LE(perPass[i], 9u) << "pass " << i;
    } else {
      EXPECT_LE(perPass[i], 1u) << "pass " << i;
    }
  }
  EXPECT_EQ(Mirek(1, 0), ComputedMirek());
  EXPECT_EQ(Mirek(1, 1), ComputedMirek());
}

// With "Test!" ticked the test clock steps a quarter of an hour a second
// and each step sends; a tap on "active" in the middle of a step's frames
// toggles it in the pass of its release. The steps never pile up, and once
// the test run ends the gear take the real clock's value.
TEST_F(OwnBurstJourney, InTheTestRunATapIsAnsweredAtOnceAndTheStepsDoNotPileUp) {
  StartAndSetUpByTouch();
  DaylightDlg* page = OpenDaylightPage();
  ASSERT_NE(page, nullptr);
  QueueTapCtrl(*page, DaylightDlg::ID_TEST);
  ASSERT_TRUE(m_host->RunScript());
  ASSERT_EQ(Data().m_bDaylightSimulation, 1);
  sim.vClearLog();
  size_t before = Pass(), mostBursts = 0;
  int taps = 0, passes = 0;
  bool inFlight = false;
  for (; passes < 1500; ++passes) {
    // A tap once a step's frames have begun to go out.
    if (m_host->ScriptDone() && taps < 2 && Data().m_tPacedSender.nWaiting() > 2 && inFlight) {
      const u8 active = Data().m_bDaylightOn;
      QueueTapCtrl(*page, DaylightDlg::ID_ACTIVE);
      int release = 0;
      while (!m_host->ScriptDone() && release < 10) {
        const size_t now = Pass();
        EXPECT_LE(now - before, 1u);
        before = now;
        ++release;
      }
      EXPECT_EQ(release, 2) << "down and up, one pass each";
      EXPECT_NE(Data().m_bDaylightOn, active) << "tap " << taps;
      EXPECT_GT(Data().m_tPacedSender.nWaiting(), 0u) << "the step's frames had not ended";
      ++taps;
    }
    const size_t now = Pass();
    EXPECT_LE(now - before, 1u) << "pass " << passes;
    inFlight = now > before;
    before = now;
    if (Data().m_tPacedSender.nBursts() > mostBursts) mostBursts = Data().m_tPacedSender.nBursts();
  }
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(Data().m_bDaylightOn, 1) << "off and on again";
  EXPECT_LE(mostBursts, 2u);
  Screen("test_run");
  // The test run ended: the next second sends the real clock's value.
  QueueTapCtrl(*page, DaylightDlg::ID_TEST);
  ASSERT_TRUE(m_host->RunScript());
  EXPECT_EQ(Data().m_bDaylightSimulation, 0);
  for (int i = 0; i < 60; ++i) Pass();
  Drain();
  EXPECT_EQ(Mirek(1, 0), ComputedMirek());
  EXPECT_EQ(Mirek(1, 1), ComputedMirek());
  EXPECT_EQ(Frames(0), "") << "bus A holds no colour gear";
}

// The interface falls silent, or its device goes away, for three full
// minutes: each minute's update costs at most one unanswered frame, nothing
// piles up, and a tap is still handled. The first minute after it is back
// reaches the gear.
TEST_F(OwnBurstJourney, ASilentOrMissingInterfaceNeitherHoldsNorPilesUpTheUpdates) {
  StartAndSetUpByTouch();
  struct {
    const char* what;
    std::function<void()> fault, mend;
    u8 link;
  } rows[] = {
      {"silent", [this] { Silent(); }, [this] { Back(); }, LDALI::LINK_ABSENT},
      {"device gone", [this] { sim.vHangUp(); },
       [this] {
         std::string err;
         ASSERT_TRUE(sim.bComeBack(&err)) << err;
         for (int i = 0; i < 4000 && !DALIPort.bInterfacePresent(); ++i) Pass();
         ASSERT_TRUE(DALIPort.bInterfacePresent());
       },
       LDALI::LINK_LOST},
  };
  int minute = 30;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Drain();
    r.fault();
    size_t mostWaiting = 0;
    const u32 givenUp = Data().m_tPacedSender.u32GivenUp();
    for (int m = 0; m < 3; ++m, ++minute) {
      ASSERT_TRUE(ToTheFullMinute(12, minute));
      for (int i = 0; i < 300; ++i) {
        Pass();
        mostWaiting = std::max(mostWaiting, Data().m_tPacedSender.nWaiting());
      }
      EXPECT_EQ(Data().m_tPacedSender.nBursts(), 0u) << "minute " << minute;
    }
    EXPECT_LE(mostWaiting, 10u);
    EXPECT_GE(Data().m_tPacedSender.u32GivenUp(), givenUp + 3);
    EXPECT_EQ(DALIPort.u8LinkState(), r.link);
    // A tap is handled: the loop runs.
    Data().m_i32ActiveSceneCmd = 0;
    QueueTapKey(ID_SCENE_FIRST + 1);
    ASSERT_TRUE(m_host->RunScript());
    EXPECT_EQ(Data().m_i32ActiveSceneCmd, ID_SCENE_FIRST + 1);

    r.mend();
    ASSERT_TRUE(ToTheFullMinute(12, minute++));
    Drain();
    EXPECT_NE(Frames(1).find("87E2"), std::string::npos) << Frames(1);
    EXPECT_EQ(Mirek(1, 0), ComputedMirek());
    EXPECT_EQ(Mirek(1, 1), ComputedMirek());
  }
}

// "Broadcast OFF" chosen as the action at power-up on the configuration's
// system card; the panel killed and started again: OFF goes out three times
// on both buses over the first ticks, never two frames in one pass.
TEST_F(OwnBurstJourney, ThePowerUpActionChosenByTouchGoesOutOneFrameAPassAfterTheStart) {
  StartSim(kInstallation);
  Start(APPTYPE_BASIC);
  TapKey(ID_SETTINGS);
  TapKey(ID_MENU_CONFIGURATION);
  auto* sheet = dynamic_cast<SystemWnd*>(Home().m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  for (int i = 0; i < 8 && sheet->i32CardKind(sheet->GetActivePage()) != SystemWnd::CARD_SYSTEM; i++) {
    QueueTapFooter(ID_FOOTER_NEXT);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
  }
  ASSERT_EQ(sheet->i32CardKind(sheet->GetActivePage()), SystemWnd::CARD_SYSTEM);
  m_host->TapWindow([sheet]() -> MWnd* {
    auto* page = dynamic_cast<MDialogTmplWnd*>(sheet->GetPageWnd());
    return page ? page->GetDlgItem(SystemPage::IDC_POWER_UP) : nullptr;
  });
  QueueTapModal(POWERUP_OFF);
  QueueTapModal(MDLG_OK);
  ASSERT_TRUE(m_host->RunScript());
  QueueTapFooter(ID_HOME);
  ASSERT_TRUE(m_host->RunScript());
  ASSERT_EQ(Data().m_u32PowerUpAction, static_cast<u32>(POWERUP_ACTION_OFF));

  sim.vClearLog();
  KillAndStartAgain();
  size_t before = sim.tBusLog().size();
  for (int pass = 0; pass < 800; ++pass) {
    const size_t now = Pass();
    EXPECT_LE(now - before, 1u) << "pass " << pass;
    before = now;
  }
  EXPECT_EQ(Frames(0), "FF00 FF00 FF00");
  EXPECT_EQ(Frames(1), "FF00 FF00 FF00");
  EXPECT_EQ(Data().m_tPacedSender.nBursts(), 0u);
}

}  // namespace
