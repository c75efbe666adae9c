// A sequence started by its scene key in the program itself, timed at the
// interface simulator: a factory-fresh home, the program's own start, the
// keys tapped through the framework's pen messages, and the panel's clock a
// test clock that follows the real time from a second the test chose (the
// serial link and the simulator's bus run on real time). Each event must go
// out at its time, counted from the clock second the sequence started in,
// whether it sends a fade time first or not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "AppRunFixture.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MDALIBus.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"

using namespace homelayout;

namespace {
using Clock = std::chrono::steady_clock;

class SequenceTiming : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kAppInstallation);
    ASSERT_FALSE(std::filesystem::exists(home.Path() + "ConfigData.bin"));
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource",
                                              home.Path() + "resource", ec);
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);
    hosttest::SetWallClock(kStart);
    m_tLast = Clock::now();
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    // From here the panel's clock moves with the real time alone.
    m_host->PassMs(0);
    Passes(100);
  }
  void TearDown() override {
    if (m_bStarted) vStopTheProgram();
    m_host.reset();
    StopSim();
  }
  MdimoraWnd& Wnd() { return GetApp()->m_tMainWnd; }
  MdimoraAppData& Data() { return GetApp()->m_tAppData; }
  // The panel's clock in ms.
  static u64 WallMs() {
    return static_cast<u64>(HostWallNow()) * 1000u + (1000u - HostWallMsToNextSecond()) % 1000u;
  }
  // Passes of the system loop, the panel's clock moved on by the real time
  // each took.
  void Passes(int n) {
    for (int i = 0; i < n; ++i) {
      const Clock::time_point now = Clock::now();
      hosttest::AdvanceMs(
          static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_tLast).count()));
      m_tLast += std::chrono::duration_cast<std::chrono::milliseconds>(now - m_tLast);
      m_host->Run(1);
      usleep(2000);
    }
  }
  // A tap on a key of the home page; the panel's clock when its release
  // was carried out.
  u64 Tap(int id) {
    MRect r{-1, -1, -1, -1};
    Wnd().tFrameWnd().GetControlRect(id, &r);
    EXPECT_GE(r.left, 0) << "no key " << id;
    m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    while (!m_host->ScriptDone()) Passes(1);
    const u64 at = WallMs();
    Passes(1);
    return at;
  }
  static constexpr time_t kStart = 1751284807;  // 30.06.2025 12:00:07 UTC
  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  Clock::time_point m_tLast;
};

// SQ1: scene 1 at 0 s without a fade time, scene 2 at 3 s with a fade of
// 2 s, scene 3 at 6 s without one, all off at 9 s. The OFF key first, whose
// frames set the simulator's log against the panel's clock; then the scene
// key that starts SQ1, tapped 600 ms into a clock second: the first event
// goes out in the first tick after the start, each later one in the first
// tick of its second counted from the start's (never before it), the faded
// one with its fade time just before its GO TO SCENE, on both buses.
TEST_F(SequenceTiming, AFadedEventGoesOutAtItsTimeAsTheOthersDo) {
  Sequence& s = *Data().ptGetSequenceSlot(0);
  s.bAddEntry(0, 1, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(3, 2, 4, EVENT_SCENE, 0, false);  // fade index 4: 2 s
  s.bAddEntry(6, 3, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(9, 16, 0, EVENT_SCENE, 0, false);
  // Scene 3 stored with every group at 80 %.
  for (u8& level : Data().m_atScene[3].au8Level) level = 80;
  Data().m_atScene[3].u8Used = 1;
  Data().m_atSceneKeyConfig[0].i32Action = SKA_SEQUENCE;
  Data().m_atSceneKeyConfig[0].ai32Param[5] = 0;

  sim.vClearLog();
  const u64 off = Tap(ID_OFF);
  Passes(20);
  std::vector<tagSimLogEntry> log = sim.tBusLog();
  ASSERT_FALSE(log.empty());
  // The simulator's ms as the panel's clock.
  const i64 shift = static_cast<i64>(off) - static_cast<i64>(log[0].u64Ms);
  sim.vClearLog();
  while (WallMs() % 1000 < 600) Passes(1);
  const u64 second = WallMs() / 1000 * 1000;
  const u64 started = Tap(ID_SCENE_FIRST);
  // Scene 3 lit every group, the sequence's all off puts them out: group 0's
  // status follows both, as for the keys and heard frames.
  int on = -1, up = -1;
  while (WallMs() < second + 8500) Passes(1);
  ASSERT_TRUE(Data().bGetStatusFlags(0, ADDR_GROUP, 0, on, up));
  EXPECT_EQ(on, 1);
  while (WallMs() < second + 10500) Passes(1);
  ASSERT_TRUE(Data().bGetStatusFlags(0, ADDR_GROUP, 0, on, up));
  EXPECT_EQ(on, 0) << "the sequence's all off";
  ASSERT_EQ(Data().ptGetSequenceSlot(0)->m_u8State, SEQSTATE_RUNNING);

  log = sim.tBusLog();
  const struct {
    int at;  // s
    u32 frame;
    const char* before;  // the frames of the same event before it on its bus
  } events[] = {{0, 0xFF11, ""}, {3, 0xFF12, "A304 FF2E FF2E"}, {6, 0xFF13, ""}, {9, 0xFF00, ""}};
  for (const auto& e : events) {
    SCOPED_TRACE("the event at " + std::to_string(e.at) + " s");
    // The event at 0 s is due at the start itself.
    const i64 due = e.at == 0 ? static_cast<i64>(started) : static_cast<i64>(second) + e.at * 1000;
    for (int bus = 0; bus < 2; ++bus) {
      std::string before;
      size_t k = 0;
      for (; k < log.size() && !(log[k].iBus == bus && log[k].u32Frame == e.frame); ++k) {
        if (log[k].iBus != bus || static_cast<i64>(log[k].u64Ms) + shift < due) continue;
        char b[8];
        std::snprintf(b, sizeof b, "%s%04X", before.empty() ? "" : " ", log[k].u32Frame);
        before += b;
      }
      ASSERT_LT(k, log.size()) << "bus " << bus << ": " << Frames(bus);
      const i64 sent = static_cast<i64>(log[k].u64Ms) + shift;
      EXPECT_GE(sent, due) << "bus " << bus << ": " << (due - sent) << " ms early";
      // A tick of 200 ms, and the bus time of the frames before it.
      EXPECT_LE(sent, due + 700) << "bus " << bus << ": " << (sent - due) << " ms late";
      EXPECT_EQ(before, e.before) << "bus " << bus;
    }
  }
  EXPECT_EQ(Frames(0), "FF11 A304 FF2E FF2E FF12 FF13 FF00");
  EXPECT_EQ(Frames(1), "FF11 A304 FF2E FF2E FF12 FF13 FF00");
}

}  // namespace
