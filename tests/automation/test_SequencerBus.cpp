// The sequencer on the real data model against the interface simulator: the
// frames each sequence sends on both buses and the tick they go out on, with
// a clock the test sets; the weekly plan over a change of day; and a short
// sequence played by the program's own system loop and 200 ms timer.
#include "AppRunFixture.h"
#include "LDevice.h"
#include "LHostTest.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"
#include "SequencerScript.h"

namespace {

class SequencerBus : public AppSimTest {
 protected:
  void Tick() { data->m_tSequencer.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0); }
  // What went out since the last call, as "A[...] B[...]", empty for nothing;
  // the events' commands go out paced, and are sent to their end first.
  std::string Sent() {
    SendPaced();
    const std::string a = Frames(0), b = Frames(1);
    sim.vClearLog();
    if (a.empty() && b.empty()) return "";
    return "A[" + a + "] B[" + b + "]";
  }
};

TEST_F(SequencerBus, EachEventGoesOutOnBothBusesOnItsTick) {
  struct Row {
    const char* what;
    std::vector<Ev> events;
    i32 loops, length, sceneGroup;
    std::vector<Step> script;
    std::vector<std::string> sent;
  };
  const Row rows[] = {
      {"scene 3 with fade 2, then scene 5 without a fade time",
       {{0, 3, 2, EVENT_SCENE, 0}, {2, 5, 16, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       Ticks(0, 3),
       {"@0 A[A302 FF2E FF2E FF13] B[A302 FF2E FF2E FF13]", "@2 A[FF15] B[FF15]"}},
      {"scene on the group a key set",
       {{0, 1, 16, EVENT_SCENE, 0}},
       0,
       3600,
       4,
       Ticks(0, 1),
       {"@0 A[8911] B[8911]"}},
      {"all off", {{0, 16, 0, EVENT_SCENE, 0}}, 0, 3600, 4, Ticks(0, 1), {"@0 A[FF00] B[FF00]"}},
      {"colour on zone 2",
       {{1, 0x2, 16, EVENT_COLOR, 0x00FF8000}},
       0,
       3600,
       255,
       Ticks(0, 2),
       {"@1 A[8EFE 90E5 9200] B[8EFE 90E5 9200]"}},
      {"child sequence", {{1, 7, 0, EVENT_SEQUENCE, 0}}, 0, 3600, 255, Ticks(0, 2), {"@1 A[FF19] B[FF19]"}},
      {"two passes of 4 s, then the last event once more",
       {{0, 1, 16, EVENT_SCENE, 0}, {2, 2, 16, EVENT_SCENE, 0}},
       2,
       4,
       255,
       Ticks(0, 14),
       {"@0 A[FF11] B[FF11]", "@2 A[FF12] B[FF12]", "@6 A[FF11] B[FF11]", "@7 A[FF12] B[FF12]",
        "@10 A[FF12] B[FF12]"}},
      {"paused and resumed: the current scene again at once, the pause not counted",
       {{0, 1, 16, EVENT_SCENE, 0}, {3, 2, 16, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       Ticks(0, 1) + std::vector<Step>{{2, 'p'}} + Ticks(3, 10) + std::vector<Step>{{11, 's'}} +
           Ticks(11, 13),
       {"@0 A[FF11] B[FF11]", "@11 A[FF11] B[FF11]", "@12 A[FF12] B[FF12]"}},
      {"rewound",
       {{0, 1, 16, EVENT_SCENE, 0}, {3, 2, 16, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       Ticks(0, 3) + std::vector<Step>{{4, 'r'}} + Ticks(4, 7),
       {"@0 A[FF11] B[FF11]", "@3 A[FF12] B[FF12]", "@4 A[FF11] B[FF11]", "@7 A[FF12] B[FF12]"}},
      {"inhibited scenes stay off the bus until a child's start clears the inhibit time",
       {{0, 1, 16, EVENT_SCENE, 0}, {2, 2, 16, EVENT_SCENE, 0}, {4, 7, 0, EVENT_SEQUENCE, 0}},
       0,
       3600,
       255,
       Ticks(0, 0) + std::vector<Step>{{1, 'i'}} + Ticks(1, 5),
       {"@0 A[FF11] B[FF11]", "@4 A[FF19] B[FF19]"}},
  };
  data->m_u32ApplicationType = APPTYPE_COLOR;
  // The device tables know the gear, and gear on both buses in the three
  // channel groups 7-9 of colour zone 1: a command to a group goes only where
  // the group holds gear.
  TablesFromInstallation();
  for (u8 bus = 0; bus < 2; ++bus) {
    DALIBallast* d = data->ptGetDALIBus(bus)->AddDevice(255, 20, 6, 0);
    ASSERT_NE(d, nullptr);
    d->m_u16GroupMask = 1 << 7 | 1 << 8 | 1 << 9;
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (int s = 0; s < SEQSLOT_COUNT; ++s) data->ptGetSequenceSlot(s)->vResetRunState();
    Sequence& s = *data->ptGetSequenceSlot(1);
    s.vReset();
    for (const Ev& e : r.events) s.bAddEntry(e.time, e.target, e.value, e.kind, e.color, false);
    s.m_i32Loops = r.loops;
    s.m_i32Length = r.length;
    s.m_i32SceneGroup = r.sceneGroup;
    Sequence& child = *data->ptGetSequenceSlot(7);
    child.vReset();
    child.bAddEntry(0, 9, 16, EVENT_SCENE, 0, false);
    // From midnight, so the sequence event's time is also its time of day.
    const MTime t0 = tAt(2026, 3, 10, 0, 0, 0);
    g_SystemTime = t0;
    data->vStartSequence(1, -1);
    SendPaced();
    sim.vClearLog();
    std::vector<std::string> sent;
    for (const Step& st : r.script) {
      g_SystemTime = t0 + dSeconds(static_cast<u32>(st.at));
      switch (st.op) {
        case 't':
          Tick();
          break;
        case 'p':
          data->vStopSequence(1);
          break;
        case 's':
          data->vStartSequence(1, -1);
          break;
        case 'r':
          data->vResetSequence(1);
          break;
        case 'i':
          data->vSetSequencerInhibitTime(600);
          break;
      }
      const std::string now = Sent();
      if (!now.empty()) sent.push_back("@" + std::to_string(st.at) + " " + now);
    }
    EXPECT_EQ(sent, r.sent);
    data->vStopSequence(1);
    data->vResetSequence(1);
  }
}

// Monday runs SDL1, Tuesday is an OFF day; the sequencer's tick switches the
// plan at midnight by itself, with nothing that shows the status.
TEST_F(SequencerBus, TheWeeklyPlanSwitchesToTheOffProgrammeAtMidnight) {
  Sequence& sdl1 = *data->ptGetSequenceSlot(99);
  sdl1.bAddEntry(0, 2, 16, EVENT_SCENE, 0, false);
  sdl1.bAddEntry(60, 4, 16, EVENT_SCENE, 0, false);
  data->m_i32SequenceMode = 3;
  data->m_u16ActiveSequence = 0;
  data->m_au8WeekPlan[1] = 0;  // Monday
  data->m_au8WeekPlan[2] = 7;  // Tuesday
  const MTime t0 = tAt(2024, 1, 1, 23, 59, 58);
  ASSERT_EQ(t0.u8WeekDay, 2);
  g_SystemTime = t0;
  data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
  EXPECT_EQ(data->m_u8WeekPlanState, 1);
  EXPECT_EQ(sdl1.m_u8State, SEQSTATE_RUNNING);
  SendPaced();
  sim.vClearLog();
  std::vector<std::string> sent;
  for (u32 s = 0; s <= 6; ++s) {
    g_SystemTime = t0 + dSeconds(s);
    for (int i = 0; i < 5; ++i) {
      Tick();
      const std::string now = Sent();
      if (!now.empty()) {
        char b[32];
        std::snprintf(b, sizeof b, "%02d:%02d:%02d ", g_SystemTime.u8Hour, g_SystemTime.u8Minute,
                      g_SystemTime.u8Second);
        sent.push_back(b + now);
      }
    }
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"23:59:58 A[FF14] B[FF14]", "00:00:01 A[FF00] B[FF00]"}));
  EXPECT_EQ(sdl1.m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(data->ptGetSequenceSlot(APP_SLOT_OFF)->m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(data->m_u8WeekPlanCurrent, 7);

  // A stopped plan stops the OFF programme as well.
  data->vStopSequence(APP_ACTIVE_SEQUENCE);
  EXPECT_EQ(data->ptGetSequenceSlot(APP_SLOT_OFF)->m_u8State, SEQSTATE_PAUSED);
}

// The program itself: its main window starts the 200 ms timer, the system
// loop refreshes the clock from the real-time clock and delivers the ticks.
class SequencerLoop : public AppRunTest {};

TEST_F(SequencerLoop, AShortSequenceRunsOnTheProgramsOwnTimer) {
  ASSERT_TRUE(Passes([] { return true; }));
  EXPECT_NE(theSystem.GetTimerPeriod(&data->m_tSequencer, MSequencer::TIMER_TICK), 0xFFFFFFFFu);
  Sequence& s = *data->ptGetSequenceSlot(2);
  s.bAddEntry(0, 3, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(5, 16, 0, EVENT_SCENE, 0, false);
  // The cached clock follows the real-time clock once its second moves.
  hosttest::AdvanceMs(1000);
  const u8 second = static_cast<u8>(RTCTimeGet(1));
  ASSERT_TRUE(Passes([&] { return g_SystemTime.u8Second == second; }));
  sim.vClearLog();
  data->vStartSequence(2, -1);
  EXPECT_TRUE(Passes([&] { return Frames(1) == "FF13"; }));
  EXPECT_EQ(Frames(0), "FF13");
  // Four seconds later nothing more, at five seconds all off.
  hosttest::AdvanceMs(4000);
  const u8 later = static_cast<u8>(RTCTimeGet(1));
  ASSERT_TRUE(Passes([&] { return g_SystemTime.u8Second == later && s.m_tLastTick == g_SystemTime; }));
  EXPECT_EQ(Frames(1), "FF13");
  hosttest::AdvanceMs(1000);
  EXPECT_TRUE(Passes([&] { return Frames(1) == "FF13 FF00"; }));
  EXPECT_EQ(Frames(0), "FF13 FF00");
  EXPECT_EQ(sim.tGear(0, 1).u8Level, 0);
  EXPECT_EQ(s.m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(s.m_i32NextEvent, 2);
}

}  // namespace
