// The program on a factory-fresh home when its DALI interface goes away:
// the simulator behind the panel's fixed serial path hangs up and comes
// back, or falls silent and answers again, while scene keys are tapped
// through the real message path. The frames are read at the simulator, the
// start line on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "AppSimFixture.h"
#include "LHostLoop.h"
#include "LNetServices.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"

namespace {
using Clock = std::chrono::steady_clock;
long MsSince(Clock::time_point t0) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

class InterfaceRoad : public SimFixture {
 protected:
  // Starts the program against the simulator, which 'before' may fault
  // first; returns the program's standard output of the start.
  std::string Start(void (*before)(CDaliSim&) = nullptr) {
    StartSim(kAppInstallation);
    const std::string link = home.Path() + "dali-interface";
    std::string err;
    EXPECT_TRUE(sim.bLink(link, &err)) << err;
    CRS232::vSetDevicePath(link);
    if (before) before(sim);
    theSystem.vResetForTest();
    vSetHTTPListenSettings("127.0.0.1", 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    started = true;
    return testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    if (started) MfwFrameworkStop();
    vSetHTTPListenSettings("", 80);
    StopSim();
  }
  template <class P>
  bool Passes(P pred, int max = 150) {
    return RunPassesUntil(pred, max);
  }
  // A tap on the home screen's first scene key (scene 1, GO TO SCENE 0 by
  // broadcast), pen down and up through the framework's queue; returns the
  // milliseconds the passes that handle it took.
  long TapSceneKey() {
    MRect r{-1, -1, -1, -1};
    GetApp()->m_tMainWnd.GetControlRect(5002, &r);
    EXPECT_GE(r.left, 0);
    const i64 at = (r.left + r.right) / 2 | static_cast<i64>((r.top + r.bottom) / 2) << 16;
    const Clock::time_point t0 = Clock::now();
    MfwPostMessage(MFWMSG_PENDOWN, 3, at);
    for (int i = 0; i < 3; ++i) MfwFrameworkStepRun();
    MfwPostMessage(MFWMSG_PENUP, 3, at);
    for (int i = 0; i < 5; ++i) MfwFrameworkStepRun();
    return MsSince(t0);
  }
  bool SceneRecalledOnBothBuses() {
    return Frames(0).find("FF10") != std::string::npos && Frames(1).find("FF10") != std::string::npos;
  }
  // The scene key's fade time (0: DTR 0, STORE DTR AS FADE TIME twice) went
  // out on both buses before GO TO SCENE 0.
  bool FadeTimeSentOnBothBuses() {
    return Frames(0) == "A300 FF2E FF2E FF10" && Frames(1) == "A300 FF2E FF2E FF10";
  }
  bool started = false;
};

TEST_F(InterfaceRoad, TheStartLineNamesTheBusesThatReallyOpened) {
  EXPECT_NE(Start().find("DALI bus A open, bus B open"), std::string::npos);
}

TEST_F(InterfaceRoad, ASilentInterfaceAtStartLeavesTheBusesClosed) {
  const std::string out = Start([](CDaliSim& s) { s.vSetSilent(true); });
  EXPECT_NE(out.find("DALI bus A closed, bus B closed"), std::string::npos) << out;
  // An interface that never reported a version is not sent a firmware.
  EXPECT_EQ(out.find("Updating co-processor"), std::string::npos) << out;
}

TEST_F(InterfaceRoad, ScenesReachTheBusesAgainAfterTheInterfaceHungUpAndCameBack) {
  Start();
  ASSERT_TRUE(Passes([] { return true; }));
  sim.vClearLog();
  TapSceneKey();
  EXPECT_TRUE(SceneRecalledOnBothBuses()) << sim.tBusLogText();

  sim.vHangUp();
  ASSERT_TRUE(Passes([] { return DALIPort.u8LinkState() == LDALI::LINK_LOST; }));
  // The tap is handled at once: nothing waits on the missing interface.
  EXPECT_LT(TapSceneKey(), 900);

  sim.vClearLog();
  std::string err;
  ASSERT_TRUE(sim.bComeBack(&err)) << err;
  ASSERT_TRUE(Passes([] { return DALIPort.bInterfacePresent(); }, 300));
  TapSceneKey();
  EXPECT_TRUE(SceneRecalledOnBothBuses()) << sim.tBusLogText();
}

TEST_F(InterfaceRoad, ASilentInterfaceStopsHoldingTheScreenAndIsFoundAgain) {
  Start();
  ASSERT_TRUE(Passes([] { return true; }));
  sim.vSetSilent(true);
  // The taps' frames wait their time-out until three exchanges in a row went
  // unanswered; a busy machine may let the first tap's frames go out apart.
  for (int i = 0; i < 3 && DALIPort.u8LinkState() != LDALI::LINK_ABSENT; ++i) TapSceneKey();
  ASSERT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  EXPECT_LT(TapSceneKey(), 900);  // then a tap no longer waits

  sim.vClearLog();
  sim.vSetSilent(false);
  ASSERT_TRUE(Passes([] { return DALIPort.bInterfacePresent(); }));
  TapSceneKey();
  EXPECT_TRUE(SceneRecalledOnBothBuses()) << sim.tBusLogText();
}
TEST_F(InterfaceRoad, AnInterfaceThatAnswersOnlyItsVersionNeverHoldsATapOnceMarkedAbsent) {
  Start();
  ASSERT_TRUE(Passes([] { return true; }));
  // Bus requests go unanswered while the version still is (a DALI side
  // without bus power).
  tagSimFaults busless;
  busless.bNoAnswer = true;
  sim.vSetFaults(busless);
  for (int i = 0; i < 3 && DALIPort.u8LinkState() != LDALI::LINK_ABSENT; ++i) TapSceneKey();
  ASSERT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  // Its probes, one a second, get no answer: no tap waits a time-out again.
  long slowest = 0;
  const Clock::time_point start = Clock::now();
  while (MsSince(start) < 3500) {
    slowest = std::max(slowest, TapSceneKey());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  EXPECT_LT(slowest, 500);
  EXPECT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);

  sim.vClearLog();
  sim.vSetFaults(tagSimFaults());
  ASSERT_TRUE(Passes([] { return DALIPort.bInterfacePresent(); }));
  TapSceneKey();
  EXPECT_TRUE(SceneRecalledOnBothBuses()) << sim.tBusLogText();
}

// The scene key's fade time is first sent while the interface refuses every
// frame with its error status: the gear's fade time is not known, so the next
// tap sends it again. Once carried, a tap sends no fade time; after a hang-up
// and the interface's return (other controllers may have changed it
// meanwhile) the next tap sends it again.
TEST_F(InterfaceRoad, AFadeTimeIsTakenAsStoredOnlyWhenTheBusCarriedIt) {
  Start();
  ASSERT_TRUE(Passes([] { return true; }));
  tagSimFaults refused;
  refused.iForceStatus = 4;  // an interface error for every frame
  sim.vSetFaults(refused);
  TapSceneKey();
  sim.vSetFaults(tagSimFaults());
  ASSERT_TRUE(DALIPort.bInterfacePresent());
  sim.vClearLog();
  TapSceneKey();
  EXPECT_TRUE(FadeTimeSentOnBothBuses()) << sim.tBusLogText();
  sim.vClearLog();
  TapSceneKey();
  EXPECT_EQ(Frames(0) + "|" + Frames(1), "FF10|FF10");

  sim.vHangUp();
  ASSERT_TRUE(Passes([] { return DALIPort.u8LinkState() == LDALI::LINK_LOST; }));
  std::string err;
  ASSERT_TRUE(sim.bComeBack(&err)) << err;
  ASSERT_TRUE(Passes([] { return DALIPort.bInterfacePresent(); }, 300));
  sim.vClearLog();
  TapSceneKey();
  EXPECT_TRUE(FadeTimeSentOnBothBuses()) << sim.tBusLogText();
}

// A scene key tapped while the interface is silent, and again once it is
// marked absent: its fade time never reached the gear. When the interface
// answers again, the next tap sends it.
TEST_F(InterfaceRoad, AFadeTimeSentWhileTheLinkWasAbsentIsSentAgainWhenItIsBack) {
  Start();
  ASSERT_TRUE(Passes([] { return true; }));
  sim.vSetSilent(true);
  for (int i = 0; i < 3 && DALIPort.u8LinkState() != LDALI::LINK_ABSENT; ++i) TapSceneKey();
  ASSERT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  TapSceneKey();
  sim.vSetSilent(false);
  ASSERT_TRUE(Passes([] { return DALIPort.bInterfacePresent(); }));
  sim.vClearLog();
  TapSceneKey();
  EXPECT_TRUE(FadeTimeSentOnBothBuses()) << sim.tBusLogText();
}
}  // namespace
