// The active sequence's name and the small settings that forward to the
// engines: the sequencer's inhibit time and the test machine's result flag.
#include <cstdio>

#include "MAppText.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

u8* MdimoraAppData::pu8GetActiveSequenceName() {
  static char s_au8Name[2 * APP_TEXT_FIELD + 8];
  const u16 active = m_u16ActiveSequence;
  if (active == APP_ACTIVE_SEQUENCE) return nullptr;
  if (m_i32SequenceMode == 1)
    return active < APP_NO_OF_USER_SEQUENCES ? reinterpret_cast<u8*>(m_au8UserSequenceName[active]) : nullptr;
  if (m_i32SequenceMode == 3) {
    MTime now;
    now.vGetSystemTime();
    const u8 day = now.u8GetDayOfWeek();
    const u8 plan = (day >= 1 && day <= 7) ? m_au8WeekPlan[day - 1] : 7;
    const char* today = plan < APP_NO_OF_WEEKDAY_PROGRAMS ? m_au8WeekdayProgramName[plan]
                                                          : pszAppText(205, "OFF", EMPTY_TEXT_MISSING);
    std::snprintf(s_au8Name, sizeof s_au8Name, "%s (%.*s)",
                  pszAppText(518, "Schedule list (SDLL)", EMPTY_TEXT_MISSING), APP_TEXT_FIELD, today);
    return reinterpret_cast<u8*>(s_au8Name);
  }
  return active < APP_NO_OF_WEEKDAY_PROGRAMS ? reinterpret_cast<u8*>(m_au8WeekdayProgramName[active])
                                             : nullptr;
}

// The sequencer's status texts come from the application's resources.
const u8* MdimoraAppData::SequencerHost::pu8LoadString(u16 id) {
  MApplication* app = theSystem.GetApp();
  return app ? app->LoadStringResource(id) : nullptr;
}

// The sequencer counts the inhibit time down itself: the setting goes to it.
void MdimoraAppData::vSetSequencerInhibitTime(u32 t) {
  m_u32SequencerInhibitTime = t;
  m_tSequencer.m_u32InhibitTime = t;
}

i32 MdimoraAppData::i32GetSequencerInhibitTime() { return static_cast<i32>(m_tSequencer.m_u32InhibitTime); }

bool MdimoraAppData::bGetNeedUpdateTestResult() { return m_tTestMachine.m_bResultChanged != 0; }

void MdimoraAppData::vClearNeedUpdateTestResult() {
  m_tTestMachine.m_bResultChanged = 0;
  m_bNeedUpdateTestResult = 0;
}
