// The weekly plan page: the programme chosen for each day in its combo box
// is stored on leaving, the run switch starts the plan and so the programme
// of the day on the sequencer (on the test's clock), a day set to OFF runs
// the OFF programme, and switching the plan off pauses and rewinds every
// sequence and programme and stays off when the page is opened again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "LHostTest.h"
#include "LPath.h"
#include "MComboBox.h"
#include "MSystemMgr.h"
#include "ScheduleList.h"
#include "SequencePagesFixture.h"

namespace {

class WeeklyPlan : public SequencePagesTest {
 protected:
  void TearDown() override {
    if (m_pPage) {
      m_pPage->DestroyWindow();
      delete m_pPage;
      m_pPage = nullptr;
    }
    SequencePagesTest::TearDown();
  }
  ScheduleList& OpenPlan() {
    if (m_pPage) {
      m_pPage->DestroyWindow();
      delete m_pPage;
    }
    m_pPage = new ScheduleList;
    EXPECT_TRUE(m_pPage->bCreateEmbedded(&Host().MainWnd(), SCHEDULELIST_TEMPLATE));
    Host().Run(2);
    return *m_pPage;
  }
  // Opens the day's combo box and taps the row of the item.
  void Choose(int comboId, int item) {
    TapCtrl(*m_pPage, comboId);
    Host().TapAt([this, comboId, item] {
      auto* combo = static_cast<MComboBox*>(m_pPage->GetDlgItem(comboId));
      if (!combo || !combo->IsListShown()) return tagMPOINT{-1, -1};
      const int pitch = combo->m_List.m_i32RowHeight + combo->m_List.m_i32RowGap;
      return tagMPOINT{combo->m_rcList.left + 40, combo->m_rcList.top + item * pitch + pitch / 2};
    });
  }
  // The wall clock and the framework's time at a local time of day.
  static void SetClock(int y, int mo, int d, int h, int mi, int s) {
    struct tm tm {};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
    tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
    tm.tm_isdst = -1;
    hosttest::SetWallClock(mktime(&tm));
    MTime& t = g_SystemTime;
    t.u16Year = static_cast<u16>(y), t.u8Month = static_cast<u8>(mo), t.u8Day = static_cast<u8>(d);
    t.u8Hour = static_cast<u8>(h), t.u8Minute = static_cast<u8>(mi), t.u8Second = static_cast<u8>(s);
    t.u8WeekDay = t.u8GetDayOfWeek();
  }
  // One sequencer tick followed by the status refresh the main window makes,
  // which resolves today's programme of the plan.
  void Tick() {
    Data().m_tSequencer.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0);
    Data().m_tSequencer.GetSequenceText(-1, MSequencer::TEXT_STATE | MSequencer::TEXT_LOOPS);
  }
  u8 State(int slot) { return Data().ptGetSequenceSlot(slot)->m_u8State; }
  bool ConfigSaved() {
    struct stat st;
    return stat((GetHomePath(0) + "ConfigData.bin").c_str(), &st) == 0;
  }

 private:
  ScheduleList* m_pPage = nullptr;
};

TEST_F(WeeklyPlan, ThePlanSetOnThePageRunsTheProgrammeOfTheDay) {
  for (int p = 0; p < 7; ++p) {
    Sequence& s = *Data().ptGetSequenceSlot(SEQSLOT_FIRST_SCHEDULE + p);
    s.vReset();
    s.bAddEntry(0, static_cast<u8>(p + 1), 16, EVENT_SCENE, 0, false);
  }
  for (u8& d : Data().m_au8WeekPlan) d = 0;
  // Saturday 6 January 2024, two seconds before Sunday.
  SetClock(2024, 1, 6, 23, 59, 58);
  ScheduleList& page = OpenPlan();
  Choose(ScheduleList::ID_MONDAY + 5, 2);                   // Saturday: SDL3
  Choose(ScheduleList::ID_SUNDAY, ScheduleList::ITEM_OFF);  // Sunday: OFF
  Choose(ScheduleList::ID_MONDAY, 4);                       // Monday: SDL5
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  SaveScreen("chosen");
  EXPECT_EQ(page.GetDlgItemSelectedItem(ScheduleList::ID_MONDAY + 5), 2);
  EXPECT_EQ(page.GetDlgItemSelectedItem(ScheduleList::ID_SUNDAY), ScheduleList::ITEM_OFF);

  // The switch starts the plan as shown: today, Saturday, runs SDL3 (slot
  // 101), though the plan is stored only when the page is left.
  TapCtrl(page, ScheduleList::ID_ACTIVE);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_i32SequenceMode, 3);
  EXPECT_EQ(Data().m_u16ActiveSequence, 0);
  EXPECT_EQ(Data().m_u8WeekPlanState, 1);
  Tick();
  EXPECT_EQ(State(101), SEQSTATE_RUNNING);
  EXPECT_EQ(Data().ptGetSequenceSlot(101)->m_i32NextEvent, 1);  // its scene went out

  // Past midnight Sunday is OFF: Saturday's programme is paused and
  // rewound, the OFF programme runs.
  SetClock(2024, 1, 7, 0, 0, 1);
  Tick();
  EXPECT_EQ(State(101), SEQSTATE_IDLE);
  EXPECT_EQ(Data().ptGetSequenceSlot(101)->m_i32NextEvent, 0);
  EXPECT_EQ(State(SEQSLOT_OFF), SEQSTATE_RUNNING);

  // Leaving stores the plan (Sunday byte 0, Monday byte 1, Saturday byte 6).
  EXPECT_FALSE(ConfigSaved());
  EXPECT_EQ(page.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5030), 1);
  EXPECT_EQ(Data().m_au8WeekPlan[0], ScheduleList::ITEM_OFF);
  EXPECT_EQ(Data().m_au8WeekPlan[1], 4);
  EXPECT_EQ(Data().m_au8WeekPlan[6], 2);
  EXPECT_TRUE(ConfigSaved());
}

TEST_F(WeeklyPlan, SwitchingThePlanOffStopsEverySequenceAndStaysOff) {
  Data().m_au8WeekPlan[1] = 0;  // Monday SDL1
  Data().ptGetSequenceSlot(99)->bAddEntry(0, 2, 16, EVENT_SCENE, 0, false);
  SetClock(2024, 1, 1, 12, 0, 0);
  ScheduleList& page = OpenPlan();
  EXPECT_FALSE(page.GetDlgItemCheck(ScheduleList::ID_ACTIVE));
  TapCtrl(page, ScheduleList::ID_ACTIVE);
  ASSERT_TRUE(Host().RunScript());
  Tick();
  // A user sequence and the OFF programme were started elsewhere.
  Data().vStartSequence(5, -1);
  Data().m_tSequencer.StartSequence(SEQSLOT_OFF, -1);
  EXPECT_EQ(State(5), SEQSTATE_RUNNING);
  TapCtrl(page, ScheduleList::ID_ACTIVE);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u8WeekPlanState, 2);
  for (int slot : {5, 99, static_cast<int>(SEQSLOT_OFF)}) {
    EXPECT_EQ(State(slot), SEQSTATE_IDLE) << slot;
    EXPECT_EQ(Data().ptGetSequenceSlot(slot)->m_i32NextEvent, 0) << slot;
  }
  ScheduleList& again = OpenPlan();
  EXPECT_FALSE(again.GetDlgItemCheck(ScheduleList::ID_ACTIVE));
  EXPECT_EQ(again.GetDlgItemSelectedItem(ScheduleList::ID_MONDAY), 0);
  SaveScreen("reopened");
}

}  // namespace
