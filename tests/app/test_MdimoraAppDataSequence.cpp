// The sequence facade: the active sequence of each mode, the week plan's
// switch at the change of day, the active sequence's name, and the settings
// that forward to the sequencer and the test machine.
#include <cstring>
#include <string>

#include "AppDataFixture.h"

namespace {

class SequenceFacade : public AppDataTest {
 protected:
  // Sets the system date to the day whose weekday entry is d (1-7).
  void Day(int d) {
    for (int day = 1; day <= 7; day++) {
      g_SystemTime.u16Year = 2024;
      g_SystemTime.u8Month = 1;
      g_SystemTime.u8Day = static_cast<u8>(day);
      MTime t;
      t.vGetSystemTime();
      if (t.u8GetDayOfWeek() == d) return;
    }
    FAIL() << "no day with weekday " << d;
  }
  std::string Name() {
    const u8* s = data->pu8GetActiveSequenceName();
    return s ? reinterpret_cast<const char*>(s) : "(null)";
  }
};

TEST_F(SequenceFacade, ActiveSequenceByMode) {
  const struct {
    i32 mode;
    u16 active;
    Sequence* (*want)(MdimoraAppData&);
  } cases[] = {
      {1, 7, [](MdimoraAppData& d) { return &d.m_atUserSequence[7]; }},
      {1, 99, [](MdimoraAppData&) { return static_cast<Sequence*>(nullptr); }},
      {2, 6, [](MdimoraAppData& d) { return &d.m_atWeekdayProgram[6]; }},
      {2, 98, [](MdimoraAppData&) { return static_cast<Sequence*>(nullptr); }},
      {1, APP_ACTIVE_SEQUENCE, [](MdimoraAppData&) { return static_cast<Sequence*>(nullptr); }},
      {3, APP_ACTIVE_SEQUENCE, [](MdimoraAppData&) { return static_cast<Sequence*>(nullptr); }},
  };
  for (const auto& c : cases) {
    data->m_i32SequenceMode = c.mode;
    data->m_u16ActiveSequence = c.active;
    EXPECT_EQ(data->ptGetActiveSequence(), c.want(*data)) << c.mode << " " << c.active;
  }
  // With none active the week plan does not switch, and there is no name.
  EXPECT_EQ(data->m_u8WeekPlanCurrent, 7);
  EXPECT_EQ(data->pu8GetActiveSequenceName(), nullptr);
  data->m_i32SequenceMode = 2;
  data->m_u16ActiveSequence = 98;
  EXPECT_EQ(data->pu8GetActiveSequenceName(), nullptr);
}

// The switch is the sequencer tick's: looking at the active sequence and
// drawing its status text at the change of day start and stop nothing.
TEST_F(SequenceFacade, WeekPlanSwitchesProgramAtTheChangeOfDay) {
  auto tick = [&] { data->m_tSequencer.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0); };
  data->m_i32SequenceMode = 3;
  data->m_u16ActiveSequence = 0;
  Day(2);
  data->m_au8WeekPlan[1] = 1;
  data->m_au8WeekPlan[2] = 4;
  EXPECT_EQ(data->ptGetActiveSequence(), &data->m_atWeekdayProgram[1]);
  tick();
  EXPECT_EQ(data->m_u8WeekPlanCurrent, 1);

  // Stopped plan: the old program is stopped and reset, the new one not started.
  data->m_u8WeekPlanState = 2;
  data->m_atWeekdayProgram[1].m_u8State = SEQSTATE_RUNNING;
  data->m_atWeekdayProgram[1].m_i32NextEvent = 3;
  Day(3);
  EXPECT_EQ(data->ptGetActiveSequence(), &data->m_atWeekdayProgram[4]);
  data->m_tSequencer.GetSequenceText(-1, MSequencer::TEXT_STATE | MSequencer::TEXT_LOOPS);
  EXPECT_EQ(data->m_u8WeekPlanCurrent, 1) << "a look switched the plan";
  EXPECT_EQ(data->m_atWeekdayProgram[1].m_u8State, SEQSTATE_RUNNING) << "a look stopped the programme";
  tick();
  EXPECT_EQ(data->m_u8WeekPlanCurrent, 4);
  EXPECT_EQ(data->m_atWeekdayProgram[1].m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(data->m_atWeekdayProgram[1].m_i32NextEvent, 0);
  EXPECT_EQ(data->m_atWeekdayProgram[4].m_u8State, SEQSTATE_IDLE);

  // A running plan starts the new day's programme at the tick.
  data->m_u8WeekPlanState = 1;
  Day(2);
  data->m_tSequencer.GetSequenceText(-1, MSequencer::TEXT_STATE);
  EXPECT_EQ(data->m_atWeekdayProgram[1].m_u8State, SEQSTATE_IDLE);
  tick();
  EXPECT_EQ(data->m_u8WeekPlanCurrent, 1);
  EXPECT_EQ(data->m_atWeekdayProgram[1].m_u8State, SEQSTATE_RUNNING);
  data->m_atWeekdayProgram[1].m_u8State = SEQSTATE_IDLE;
  data->m_u8WeekPlanState = 2;
  Day(3);

  // A day without program: the off record, and its name.
  std::strcpy(data->m_au8WeekdayProgramName[4], "Weekend");
  EXPECT_EQ(Name(), "Schedule list (SDLL) (Weekend)");
  data->m_au8WeekPlan[2] = 7;
  EXPECT_EQ(data->ptGetActiveSequence(), &data->m_tOffSequence);
  EXPECT_EQ(Name(), "Schedule list (SDLL) (OFF)");

  // Only the requests for the active sequence move the plan's state.
  data->vStopSequence(5);
  EXPECT_EQ(data->m_u8WeekPlanState, 2);
  data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
  EXPECT_EQ(data->m_u8WeekPlanState, 1);
  data->vStopSequence(APP_ACTIVE_SEQUENCE);
  EXPECT_EQ(data->m_u8WeekPlanState, 2);
}

TEST_F(SequenceFacade, NamesOfOtherModes) {
  std::strcpy(data->m_au8UserSequenceName[3], "Party");
  data->m_i32SequenceMode = 1;
  data->m_u16ActiveSequence = 3;
  EXPECT_EQ(Name(), "Party");
  data->m_i32SequenceMode = 2;
  EXPECT_EQ(Name(), "Schedule 4");
}

TEST_F(SequenceFacade, SettingsForwardToTheEngines) {
  data->vSetSequencerInhibitTime(30);
  EXPECT_EQ(data->m_tSequencer.m_u32InhibitTime, 30u);
  data->m_tSequencer.m_u32InhibitTime = 12;  // the sequencer counts down
  EXPECT_EQ(data->i32GetSequencerInhibitTime(), 12);

  data->m_tTestMachine.m_bResultChanged = 1;
  EXPECT_TRUE(data->bGetNeedUpdateTestResult());
  data->vClearNeedUpdateTestResult();
  EXPECT_FALSE(data->bGetNeedUpdateTestResult());
  EXPECT_EQ(data->m_tTestMachine.m_bResultChanged, 0);

  data->vSetFooterMenuBarVisibiliety(false);
  data->vSetPageNumberingVisibiliety(true);
  EXPECT_FALSE(data->bGetFooterMenuBarVisibiliety());
  EXPECT_TRUE(data->bGetPageNumberingVisibiliety());
}

}  // namespace
