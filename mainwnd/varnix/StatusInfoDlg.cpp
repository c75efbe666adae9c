/*
 * Fills the value fields of a dialog once, when it opens, with texts built from the application
 * data. OnInitDialog lets the base class initialise first, then gets each text from a static
 * function and writes it to its control. The sequence and schedule texts share one helper that
 * scans a range of slots. Nothing here refreshes the texts later, so they show the state at
 * opening.
 */
#include "StatusInfoDlg.h"

#include <cstdio>

#include "LTrace.h"
#include "MdimoraAppData.h"

namespace {
// Has static storage, so the pointer handed out by ptUsedControls stays valid.
const tagPAGECTRL kUsed[] = {
    {STATUSINFO_ID_SQ, MFW_CLASS_STATICTEXT},      {STATUSINFO_ID_SDL, MFW_CLASS_STATICTEXT},
    {STATUSINFO_ID_SDLL, MFW_CLASS_STATICTEXT},    {STATUSINFO_ID_CIRCADIAN, MFW_CLASS_STATICTEXT},
    {STATUSINFO_ID_VOLTAGE, MFW_CLASS_STATICTEXT}, {MDLG_OK, MFW_CLASS_BUTTON},
};

// ":" and " <prefix><n>," for each running slot, without the last comma;
// the text for none when nothing runs. The text grows with the count, so
// all 99 sequences fit.
std::string strRunning(MdimoraAppData& d, int firstSlot, int count, const char* prefix, const char* none) {
  std::string s = ":";
  for (int i = 0; i < count; ++i) {
    // An empty slot is skipped but still counts: the number shown is the position in the range,
    // starting at 1, not the slot index.
    const Sequence* q = d.ptGetSequenceSlot(firstSlot + i);
    if (q && q->m_u8State == SEQSTATE_RUNNING) s += " " + std::string(prefix) + std::to_string(i + 1) + ",";
  }
  // One entry adds at least three characters, so a shorter text is the bare colon. With slots 0
  // and 2 running, ": SQ1, SQ3," becomes ": SQ1, SQ3".
  if (s.size() < 3) return none;
  if (s.back() == ',') s.pop_back();
  return s;
}
}  // namespace

StatusInfoDlg::StatusInfoDlg() = default;
StatusInfoDlg::~StatusInfoDlg() = default;

const tagPAGECTRL* StatusInfoDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

std::string StatusInfoDlg::strRunningSequences(MdimoraAppData& d) {
  return strRunning(d, 0, APP_NO_OF_USER_SEQUENCES, "SQ", ": no runnig SQ");
}
std::string StatusInfoDlg::strRunningSchedules(MdimoraAppData& d) {
  return strRunning(d, APP_SLOT_FIRST_PROGRAM, APP_NO_OF_WEEKDAY_PROGRAMS, "SDL", ": no runnig SDL");
}
std::string StatusInfoDlg::strWeeklyPlan(MdimoraAppData& d) {
  if (d.m_u8WeekPlanState != 1) return ": no runnig SDLL";
  // The state can only be 1 here, so the text is ": SDLL1".
  return ": SDLL" + std::to_string(d.m_u8WeekPlanState);
}
std::string StatusInfoDlg::strCircadian(MdimoraAppData& d) { return d.m_bDaylightOn ? ": yes" : ": no"; }
std::string StatusInfoDlg::strBusVoltage() { return ": unknown"; }

bool StatusInfoDlg::OnInitDialog() {
  debugmsg("StatusInfoDlg::OnInitDialog\n");
  const bool ok = MPageDlg::OnInitDialog();
  SetMDialogBackgroundColor(STATUSINFO_BACKGROUND, false);
  SetDlgItemFont(MDLG_OK, 10, false);
  MdimoraAppData* d = ptGetAppData();
  // Without application data the value fields stay untouched and the base class's result is
  // returned.
  if (!d) return ok;
  // The array owns the strings, which keeps the c_str() pointers valid during the loop.
  const struct {
    int id;
    std::string text;
  } values[] = {{STATUSINFO_ID_SQ, strRunningSequences(*d)},
                {STATUSINFO_ID_SDL, strRunningSchedules(*d)},
                {STATUSINFO_ID_SDLL, strWeeklyPlan(*d)},
                {STATUSINFO_ID_CIRCADIAN, strCircadian(*d)},
                {STATUSINFO_ID_VOLTAGE, strBusVoltage()}};
  for (const auto& v : values) SetDlgItemText(v.id, reinterpret_cast<const u8*>(v.text.c_str()), true);
  return true;
}

i64 StatusInfoDlg::i64OnPageNotify(u16 code, i64 lParam) {
  // Only traced; the base class handles every code.
  if (code == NN_CHECKCHANGED) debugmsg("NN_CHECKCHANGED\n");
  return MPageDlg::i64OnPageNotify(code, lParam);
}
