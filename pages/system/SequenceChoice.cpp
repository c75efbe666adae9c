/*
 * Forms the display text of a sequence, schedule or plan entry and passes chooser requests to an
 * installed hook. While no hook is set, bChooseSequence returns false and leaves the choice
 * untouched.
 */
#include "SequenceChoice.h"

#include <cstdio>

#include "MdimoraAppData.h"

namespace {
SEQUENCECHOOSER g_pfnChooser = nullptr;
}  // namespace

void vSetSequenceChooser(SEQUENCECHOOSER chooser) { g_pfnChooser = chooser; }

bool bChooseSequence(MWnd* owner, tagSEQCHOICE& choice) {
  return g_pfnChooser && g_pfnChooser(owner, choice);
}

void vSequenceText(char* buf, int size, u16 index, bool schedules, bool sequences, bool plan) {
  if (!buf || size <= 0 || index == 65535) return;
  MdimoraAppData* data = ptGetAppData();
  // A kind that is not offered counts zero entries, so the later kinds move down: with schedules
  // alone, index 0 gives SDL1.
  const int nSeq = sequences ? APP_NO_OF_USER_SEQUENCES : 0;
  const int nSdl = schedules ? APP_NO_OF_WEEKDAY_PROGRAMS : 0;
  const int i = index;
  if (i < nSeq)
    std::snprintf(buf, size, "SQ%d:\n%s", i + 1, data ? data->m_au8UserSequenceName[i] : "");
  else if (i < nSeq + nSdl)
    std::snprintf(buf, size, "SDL%d:\n%s", i - nSeq + 1, data ? data->m_au8WeekdayProgramName[i - nSeq] : "");
  else if (plan)
    std::snprintf(buf, size, "SDLL%d :\n%s", i - nSeq - nSdl + 1, "Schedule list (SDLL)");
  else
    buf[0] = 0;
}
