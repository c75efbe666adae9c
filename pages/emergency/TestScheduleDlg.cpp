/*
 * Lets the user set when the automatic tests run. TestScheduleDlg fills its check boxes and time
 * field from the data model when it opens and writes them back in vStore on OK; ExtScheduleDlg
 * does the same for six pairs of weekday and time. Both keep their own copies of the times, so a
 * picked time reaches the data model only through OK. Each i64OnPageNotify handles the touches
 * first and leaves the rest to MPageDlg. The interval tables and the two box functions are
 * inverses of each other and have to change together.
 */
#include "TestScheduleDlg.h"

#include <cstdio>

#include "MDC.h"
#include "MListCtrl.h"
#include "MPicker.h"
#include "MResource.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
// Entry i is the value stored for box 1000 + i, so the order must match the boxes and
// i32FunctionBox, which maps back. Box 1003 is entry 3 and stores 8.
const u32 kFunctionInterval[4] = {0, 1, 2, 8};
// The same pairing for the boxes from 1004 on: box 1007 is entry 3 and stores 4, which
// i32DurationBox turns back into 1007.
const u32 kDurationInterval[5] = {0, 1, 2, 4, 8};

const tagPAGECTRL kScheduleUsed[] = {
    {1000, MFW_CLASS_CHECKBOX},
    {1001, MFW_CLASS_CHECKBOX},
    {1002, MFW_CLASS_CHECKBOX},
    {1003, MFW_CLASS_CHECKBOX},
    {1004, MFW_CLASS_CHECKBOX},
    {1005, MFW_CLASS_CHECKBOX},
    {1006, MFW_CLASS_CHECKBOX},
    {1007, MFW_CLASS_CHECKBOX},
    {1008, MFW_CLASS_CHECKBOX},
    {TESTSCHEDULE_ID_COMM_TIME, MFW_CLASS_STATICTEXT},
    {1212, MFW_CLASS_STATICTEXT},
    {1213, MFW_CLASS_STATICTEXT},
    {1214, MFW_CLASS_STATICTEXT},
    {1215, MFW_CLASS_STATICTEXT},
    {TESTSCHEDULE_ID_EXTENDED, MFW_CLASS_BUTTON},
    {MDLG_OK, MFW_CLASS_BUTTON},
    {MDLG_CANCEL, MFW_CLASS_BUTTON},
};
const tagPAGECTRL kExtUsed[] = {
    {1200, MFW_CLASS_COMBO},         {1201, MFW_CLASS_COMBO},      {1202, MFW_CLASS_COMBO},
    {1203, MFW_CLASS_COMBO},         {1204, MFW_CLASS_COMBO},      {1205, MFW_CLASS_COMBO},
    {1206, MFW_CLASS_STATICTEXT},    {1207, MFW_CLASS_STATICTEXT}, {1208, MFW_CLASS_STATICTEXT},
    {1209, MFW_CLASS_STATICTEXT},    {1210, MFW_CLASS_STATICTEXT}, {1211, MFW_CLASS_STATICTEXT},
    {1214, MFW_CLASS_STATICTEXT},    {1219, MFW_CLASS_STATICTEXT}, {MDLG_OK, MFW_CLASS_BUTTON},
    {MDLG_CANCEL, MFW_CLASS_BUTTON},
};

// The id of the control a click, check-box change or touch trigger comes
// from; -1 for the other codes, whose lParam is no control.
int i32SenderId(u16 code, i64 lParam) {
  // The code is tested before the cast because lParam is not a window for every code: for
  // NN_DRAWITEM it is a list cell, and no id can be read from that.
  if (!lParam || (code != NN_CLICKED && code != NN_CHECKCHANGED && code != NN_TEXTTRIGGER)) return -1;
  return reinterpret_cast<MWnd*>(lParam)->m_u16Id;
}

void vShowHourMinute(MDialogTmplWnd* dlg, int id, const MTime& t, bool redraw) {
  char text[8];
  // The remainders hold each part to two digits, so the text takes six bytes at most, terminator
  // included.
  std::snprintf(text, sizeof text, "%02d:%02d", t.u8Hour % 100, t.u8Minute % 100);
  dlg->SetDlgItemText(id, reinterpret_cast<const u8*>(text), redraw);
}

// The time picker preset with t: true with the picked values in t.
bool bPickTime(MWnd* owner, MTime* t, bool keepSeconds) {
  // The picker works on its own fields, so t changes only after OK and a cancelled pick leaves the
  // caller's time as it was.
  MTimePickerDlg picker;
  picker.m_u8Hour = t->u8Hour;
  picker.m_u8Minute = t->u8Minute;
  // Without keepSeconds the seconds are zero in the preset and again in the result, whatever the
  // picker returns.
  picker.m_u8Second = keepSeconds ? t->u8Second : 0;
  if (picker.CreateModal(owner, MPICK_TMPL_TIME, MDLG_CENTER, nullptr) != MDLG_OK) return false;
  t->u8Hour = picker.m_u8Hour;
  t->u8Minute = picker.m_u8Minute;
  t->u8Second = keepSeconds ? picker.m_u8Second : 0;
  return true;
}
}  // namespace

// ---- TestScheduleDlg ------------------------------------------------------------

TestScheduleDlg::TestScheduleDlg() : m_tCommTestTime(kMTimeEpoch) {}
TestScheduleDlg::~TestScheduleDlg() = default;

const tagPAGECTRL* TestScheduleDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kScheduleUsed / sizeof kScheduleUsed[0]);
  return kScheduleUsed;
}

int TestScheduleDlg::i32FunctionBox(u32 interval) {
  // The lowest set bit wins, so a value with several bits still gives one box: 3 gives 1001. A
  // value with none of these bits, such as 0 or 4, falls through to the manual box.
  if (interval & 1) return 1001;
  if (interval & 2) return 1002;
  if (interval & 8) return 1003;
  return 1000;
}

int TestScheduleDlg::i32DurationBox(u32 interval) {
  if (interval & 1) return 1005;
  if (interval & 2) return 1006;
  if (interval & 4) return 1007;
  if (interval & 8) return 1008;
  return 1004;
}

bool TestScheduleDlg::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  MdimoraAppData* d = ptGetAppData();
  if (!d) return false;
  for (int id = 1212; id <= 1215; ++id) SetDlgItemFont(id, 10, false);
  const int f = i32FunctionBox(d->m_u32FunctionTestSchedule);
  const int du = i32DurationBox(d->m_u32DurationTestSchedule);
  // One box in each group ends up checked, because f lies in 1000 to 1003 and du in 1004 to 1008.
  for (int id = 1000; id <= 1008; ++id) SetDlgItemCheck(id, id == f || id == du, false);
  SetDlgItemTriggerMode(TESTSCHEDULE_ID_COMM_TIME, true);
  m_tCommTestTime = d->m_tStatusCheckTime;
  vShowCommTime(false);
  return ok;
}

void TestScheduleDlg::vShowCommTime(bool redraw) {
  vShowHourMinute(this, TESTSCHEDULE_ID_COMM_TIME, m_tCommTestTime, redraw);
}

void TestScheduleDlg::vStore() {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return;
  // Zero is the manual setting and remains if no box of a group is checked. If several were, the
  // highest one would win, as the loops do not stop at the first.
  u32 f = 0, du = 0;
  for (int i = 0; i < 4; ++i)
    if (GetDlgItemCheck(TESTSCHEDULE_ID_FUNCTION_FIRST + i)) f = kFunctionInterval[i];
  for (int i = 0; i < 5; ++i)
    if (GetDlgItemCheck(TESTSCHEDULE_ID_DURATION_FIRST + i)) du = kDurationInterval[i];
  d->m_u32FunctionTestSchedule = f;
  d->m_u32DurationTestSchedule = du;
  // The page shows only hours and minutes, so seconds left in the loaded time are dropped before
  // it is stored.
  m_tCommTestTime.u8Second = 0;
  d->m_tStatusCheckTime = m_tCommTestTime;
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  (void)d->bSaveAll();
}

i64 TestScheduleDlg::i64OnPageNotify(u16 code, i64 lParam) {
  const int id = i32SenderId(code, lParam);
  if ((code == NN_CLICKED || code == NN_CHECKCHANGED) && id >= 1000 && id <= 1008) {
    // Two groups of exclusive boxes: only the touched one stays checked.
    const int first = id <= 1003 ? 1000 : 1004, last = id <= 1003 ? 1003 : 1008;
    // Touching a box that is already checked checks it again, so a group cannot be left without a
    // choice.
    for (int b = first; b <= last; ++b) SetDlgItemCheck(b, b == id, true);
  }
  if (code == NN_CLICKED && id == TESTSCHEDULE_ID_EXTENDED) {
    ExtScheduleDlg ext;
    ext.CreateModal(this, EXTSCHEDULE_TEMPLATE, MDLG_CENTER, nullptr);
  }
  // Storing comes before the base class gets the click, while the boxes can still be read.
  if (code == NN_CLICKED && id == MDLG_OK) vStore();
  if (id == TESTSCHEDULE_ID_COMM_TIME && code == TESTSCHEDULE_NOTIFY_TOUCH) {
    if (bPickTime(this, &m_tCommTestTime, false)) vShowCommTime(true);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// ---- ExtScheduleDlg -------------------------------------------------------------

ExtScheduleDlg::ExtScheduleDlg()
    : m_atTestGroupTime{kMTimeEpoch, kMTimeEpoch, kMTimeEpoch, kMTimeEpoch, kMTimeEpoch, kMTimeEpoch} {}
ExtScheduleDlg::~ExtScheduleDlg() = default;

const tagPAGECTRL* ExtScheduleDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kExtUsed / sizeof kExtUsed[0]);
  return kExtUsed;
}

bool ExtScheduleDlg::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  MdimoraAppData* d = ptGetAppData();
  if (!d) return false;
  for (int i = 0; i < 6; ++i) {
    SetDlgItemFont(EXTSCHEDULE_ID_LABEL_FIRST + i, 10, false);
    m_atTestGroupTime[i] = d->m_atTestScheduleTime[i];
    SetDlgItemTriggerMode(EXTSCHEDULE_ID_TIME_FIRST + i, true);
    vShowTime(i, false);
    const int combo = EXTSCHEDULE_ID_WEEKDAY_FIRST + i;
    SetDlgItemNumberOfColumns(combo, 1);
    SetDlgItemNumberOfItems(combo, 7);
    DlgItemSetRowHeight(combo, EXTSCHEDULE_ROW_HEIGHT);
    const int weekday = m_atTestGroupTime[i].u8WeekDay;
    // Weekdays are stored as 1 to 7 and rows count from 0, so weekday 1 is row 0 and weekday 7 is
    // row 6. Any other stored value scrolls to no row.
    if (weekday >= 1 && weekday <= 7) DlgItemScrollToListItem(combo, weekday - 1, true, false);
  }
  return ok;
}

void ExtScheduleDlg::vShowTime(int group, bool redraw) {
  vShowHourMinute(this, EXTSCHEDULE_ID_TIME_FIRST + group, m_atTestGroupTime[group], redraw);
}

i64 ExtScheduleDlg::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    // The row becomes part of the string number below, so it must stay within the seven weekdays:
    // row 6 gives string 296, the last one.
    if (cell && cell->pDC && cell->i32Row >= 0 && cell->i32Row < 7 &&
        cell->u32Id >= EXTSCHEDULE_ID_WEEKDAY_FIRST && cell->u32Id < EXTSCHEDULE_ID_WEEKDAY_FIRST + 6) {
      const u8* name =
          MfwLoadStringResource(EXTSCHEDULE_WEEKDAY_STRING + cell->i32Row, MfwGetFrameworkBlob());
      // Font 12, centred in rows and fields as tall as it needs: the
      // accents of Č and Ú keep clear of the row's top.
      MRect r = cell->rect;
      cell->pDC->SetFont(12);
      if (name)
        cell->pDC->TextOut(&r, const_cast<u8*>(name), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                           cell->pDC->m_u8TextColor);
    }
    return 0;
  }
  const int id = i32SenderId(code, lParam);
  if (code == TESTSCHEDULE_NOTIFY_TOUCH && id >= EXTSCHEDULE_ID_TIME_FIRST &&
      id < EXTSCHEDULE_ID_TIME_FIRST + 6) {
    const int g = id - EXTSCHEDULE_ID_TIME_FIRST;
    // Seconds are kept here, unlike for the communication test, although the field shows only
    // hours and minutes.
    if (bPickTime(this, &m_atTestGroupTime[g], true)) vShowTime(g, true);
    return 0;
  }
  if (code == NN_CLICKED && id == MDLG_OK) {
    if (MdimoraAppData* d = ptGetAppData()) {
      for (int i = 0; i < 6; ++i) {
        // The reverse of the mapping in OnInitDialog: row 0 becomes weekday 1. The whole time is
        // then copied, so seconds and the other fields go along with it.
        const int item = GetDlgItemSelectedItem(EXTSCHEDULE_ID_WEEKDAY_FIRST + i);
        // No weekday chosen keeps the old one: weekday 0 would match no day.
        if (item >= 0 && item < 7) m_atTestGroupTime[i].u8WeekDay = static_cast<u8>(item + 1);
        d->m_atTestScheduleTime[i] = m_atTestGroupTime[i];
      }
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
