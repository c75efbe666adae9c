/*
 * Runs two modal pickers, one for a time and one for a date, time and zone, and carries edited
 * fields into the clock. On opening, each fills its controls from its members, which MDLG_PICKER_1
 * first loads from the system time. OK copies the controls back to the members before the dialog
 * ends. The date picker also keeps its opening values and their tick, so that OK can tell whether
 * the fields were edited and add the time spent in the dialog.
 */
#include "MPicker.h"

#include "LDevice.h"
#include "MListCtrl.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MTime.h"

namespace {
const u8 kDash[] = "-";
const u8 kEmpty[] = "";
const int kZoneCount = 6;

struct tagRANGE {
  int id, min, max;
};

// Sets up one value control: limits, value, style 3 and no unit. The font is
// only set when font is not negative.
void vSetupValue(MDialogTmplWnd* dlg, const tagRANGE& r, int value, bool redraw, int font) {
  if (font >= 0) dlg->SetDlgItemFont(r.id, font, false);
  dlg->SetDlgItemMinMax(r.id, r.min, r.max);
  dlg->SetDlgItemValue(r.id, value, redraw);
  dlg->SetDlgItemControlStyle(r.id, 3, false);
  dlg->SetDlgItemUnit(r.id, kEmpty);
}

// The sending control's id of a notification, -1 when there is none.
int iSenderId(i64 lParam) {
  // For a click lParam is the sender's window pointer, but the draw notifications pass a list cell
  // there, so the code must be known to be NN_CLICKED before this is called.
  MWnd* w = reinterpret_cast<MWnd*>(lParam);
  return w ? static_cast<int>(w->m_u16Id) : -1;
}

u8 u8Value(MDialogTmplWnd* dlg, int id) { return static_cast<u8>(dlg->GetDlgItemValue(id)); }
}  // namespace

// Leaves the clock alone when the fields equal those read at opening or the date gives no weekday
// from 1 to 7. Otherwise the edited time is moved on by the time passed since readTick, so that a
// minute spent in the dialog does not set the clock a minute slow.
int MfwSetClockFromFields(const MTime& fields, const MTime& read, u32 readTick) {
  MTime t = fields;
  t.u8WeekDay = t.u8GetDayOfWeek();
  if (t == read || t.u8WeekDay < 1 || t.u8WeekDay > 7) return MFW_CLOCK_UNCHANGED;
  // Rounds milliseconds to the nearest second before the split: 3725400 gives 3725 s, that is 5
  // seconds, 2 minutes, 1 hour and 0 days.
  u32 s = (SysGetTickDiff(readTick) + 500) / 1000;
  tagMTIMEDIFF since{};
  since.u8Seconds = static_cast<u8>(s % 60);
  s /= 60;
  since.u8Minutes = static_cast<u8>(s % 60);
  s /= 60;
  since.u8Hours = static_cast<u8>(s % 24);
  since.u16Days = static_cast<u16>(s / 24);
  t = t + since;
  return RTCTimeSet(&t) ? MFW_CLOCK_SET : MFW_CLOCK_REFUSED;
}

void MfwTellClockRefused(MWnd* dialog, int textId) {
  const u8* text = MfwLoadStringResource(textId, theSystem.m_pu8FrameworkBlob);
  if (!text) return;
  theSystem.ShowMessageBox(dialog, text, MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
}

// ---- time picker ---------------------------------------------------------------
MTimePickerDlg::MTimePickerDlg() : m_u8Hour(0), m_u8Minute(0), m_u8Second(0) {
  m_pu8ResourceBlob = theSystem.m_pu8FrameworkBlob;
}

bool MTimePickerDlg::OnInitDialog() {
  if (m_u32PlacementFlags & MDLG_PICKER_1) {
    MTime now;
    theSystem.GetSystemTime(&now);
    m_u8Hour = now.u8Hour;
    m_u8Minute = now.u8Minute;
    m_u8Second = now.u8Second;
  }
  vSetupValue(this, {MPICK_ID_HOUR, 0, 23}, m_u8Hour, true, 10);
  vSetupValue(this, {MPICK_ID_MINUTE, 0, 59}, m_u8Minute, true, 10);
  vSetupValue(this, {MPICK_ID_SECOND, 0, 59}, m_u8Second, true, 10);
  return true;
}

// Cancel ends the dialog without reading the controls, so the members keep the values it opened
// with.
i64 MTimePickerDlg::OnNotify(u16 code, i64 lParam) {
  if (code == 20 || code != NN_CLICKED) return 0;
  const int id = iSenderId(lParam);
  if (id == MDLG_OK) {
    m_u8Hour = u8Value(this, MPICK_ID_HOUR);
    m_u8Minute = u8Value(this, MPICK_ID_MINUTE);
    m_u8Second = u8Value(this, MPICK_ID_SECOND);
    EndDialog(MDLG_OK);
  } else if (id == MDLG_CANCEL) {
    EndDialog(MDLG_CANCEL);
  }
  return 0;
}

// ---- date-and-time picker ------------------------------------------------------
MTimeAndDatePickerDlg::MTimeAndDatePickerDlg()
    : m_u8Day(1), m_u8Month(1), m_u8WeekDay(0), m_u16Year(2000), m_u8Hour(0), m_u8Minute(0), m_u8Second(0) {
  m_pu8ResourceBlob = theSystem.m_pu8FrameworkBlob;
}

bool MTimeAndDatePickerDlg::OnInitDialog() {
  if (m_u32PlacementFlags & MDLG_PICKER_1) {
    MTime now;
    theSystem.GetSystemTime(&now);
    m_u8Day = now.u8Day;
    m_u8Month = now.u8Month;
    m_u8WeekDay = now.u8WeekDay;
    m_u16Year = now.u16Year;
    m_u8Hour = now.u8Hour;
    m_u8Minute = now.u8Minute;
    m_u8Second = now.u8Second;
  }
  m_tRead.u8Day = m_u8Day;
  m_tRead.u8Month = m_u8Month;
  m_tRead.u16Year = m_u16Year;
  m_tRead.u8Hour = m_u8Hour;
  m_tRead.u8Minute = m_u8Minute;
  m_tRead.u8Second = m_u8Second;
  // The tick belongs to the values just stored; on OK the elapsed time is measured from here.
  m_u32ReadTick = SysGetTicks();
  vSetupValue(this, {MPICK_ID_DAY, 1, 31}, m_u8Day, false, -1);
  vSetupValue(this, {MPICK_ID_MONTH, 1, 12}, m_u8Month, false, -1);
  vSetupValue(this, {MPICK_ID_YEAR, 2000, 2099}, m_u16Year, false, -1);
  // Reads day, month and year back from their controls, so it must follow their setup.
  vDateChanged(false);
  vSetupValue(this, {MPICK_ID_HOUR, 0, 23}, m_u8Hour, false, -1);
  vSetupValue(this, {MPICK_ID_MINUTE, 0, 59}, m_u8Minute, false, -1);
  vSetupValue(this, {MPICK_ID_SECOND, 0, 59}, m_u8Second, false, -1);
  SetDlgItemNumberOfItems(MPICK_ID_ZONE, kZoneCount);
  SetDlgItemNumberOfColumns(MPICK_ID_ZONE, 1);
  SetDlgItemGridLines(MPICK_ID_ZONE, false, false);
  DlgItemSelectItem(MPICK_ID_ZONE, theSystem.GetSystemTimeZone(), false);
  return true;
}

// The day control allows 31 in every month, so the three fields can form a date that does not
// exist. The weekday decides: 1 to 7 enables OK and shows string 282 to 288, anything else
// disables OK and shows a dash.
void MTimeAndDatePickerDlg::vDateChanged(bool redraw) {
  MTime date;
  date.u8Day = u8Value(this, MPICK_ID_DAY);
  date.u8Month = u8Value(this, MPICK_ID_MONTH);
  date.u16Year = static_cast<u16>(GetDlgItemValue(MPICK_ID_YEAR));
  const u8 weekday = date.u8GetDayOfWeek();
  if (weekday >= 1 && weekday <= 7) {
    EnableDlgItem(MDLG_OK, true, redraw);
    SetDlgItemText(MPICK_ID_WEEKDAY, 281 + weekday, redraw);
  } else {
    EnableDlgItem(MDLG_OK, false, redraw);
    SetDlgItemText(MPICK_ID_WEEKDAY, kDash, redraw);
  }
}

i64 MTimeAndDatePickerDlg::OnNotify(u16 code, i64 lParam) {
  if (code == NN_VALUECHANGED) {
    vDateChanged(true);
  } else if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    const tagMLISTCELL* cell = reinterpret_cast<const tagMLISTCELL*>(lParam);
    if (cell && cell->u32Id == MPICK_ID_ZONE && cell->pDC) {
      // Row 0 takes string 300, row 5, the last zone, string 305.
      const u8* name = MfwLoadStringResource(300 + cell->i32Row, m_pu8ResourceBlob);
      static const u8 kMissing[] = "?";
      // The name sits in the cell, in the colour the list or field prepared
      // (white on a selected row), over the cell's own background.
      MRect rc = cell->rect;
      cell->pDC->TextOut(&rc, const_cast<u8*>(name ? name : kMissing),
                         MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, cell->pDC->m_u8TextColor);
    }
  } else if (code == NN_CLICKED) {
    const int id = iSenderId(lParam);
    if (id == MDLG_OK) {
      // A zone or a clock the host refused is told over the dialog; with
      // the clock refused it ends as cancelled, its fields not taken, and
      // the panel runs on with the host's clock.
      const int zone = GetDlgItemSelectedItem(MPICK_ID_ZONE);
      // The zone is applied on every OK, with or without MDLG_PICKER_2, and is not put back if the
      // clock is refused afterwards. A refused zone alone does not change the dialog's result.
      const bool zoneRefused = theSystem.SetSystemTimeZone(zone) != zone;
      if (zoneRefused) MfwTellClockRefused(this, MPICK_IDS_ZONE_REFUSED);
      MTime t;
      t.u8Day = u8Value(this, MPICK_ID_DAY);
      t.u8Month = u8Value(this, MPICK_ID_MONTH);
      t.u16Year = static_cast<u16>(GetDlgItemValue(MPICK_ID_YEAR));
      t.u8Hour = u8Value(this, MPICK_ID_HOUR);
      t.u8Minute = u8Value(this, MPICK_ID_MINUTE);
      t.u8Second = u8Value(this, MPICK_ID_SECOND);
      t.u8WeekDay = t.u8GetDayOfWeek();
      // Filled before the clock is tried, so callers must go by the dialog's result: after a
      // refused clock the members hold the typed values too.
      m_u8Day = t.u8Day;
      m_u8Month = t.u8Month;
      m_u16Year = t.u16Year;
      m_u8Hour = t.u8Hour;
      m_u8Minute = t.u8Minute;
      m_u8Second = t.u8Second;
      m_u8WeekDay = t.u8WeekDay;
      // Only MDLG_PICKER_2 lets the dialog set the clock itself. MFW_CLOCK_UNCHANGED is no
      // refusal, so OK on unedited fields still ends with MDLG_OK.
      const bool clockRefused = (m_u32PlacementFlags & MDLG_PICKER_2) &&
                                MfwSetClockFromFields(t, m_tRead, m_u32ReadTick) == MFW_CLOCK_REFUSED;
      if (clockRefused) MfwTellClockRefused(this, MPICK_IDS_CLOCK_REFUSED);
      EndDialog(clockRefused ? MDLG_CANCEL : MDLG_OK);
    } else if (id == MDLG_CANCEL) {
      EndDialog(MDLG_CANCEL);
    }
  }
  return MDialog::OnNotify(code, lParam);
}
