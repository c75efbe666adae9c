/*
 * Lets the user set the panel's clock and time zone. OnInitDialog copies the system time into the
 * member fields and keeps a snapshot of them with its tick. An arrow click or repeat goes through
 * i64OnPageNotify to bStep, which changes one field, and UpdateControls then rewrites the texts
 * and enables or disables OK. OK runs bApply, which hands zone and clock to the host layer. The
 * fields hold the edited date and time between these steps, while the chosen zone stays in its
 * combo until OK.
 */
#include "MTimeAndDatePickerDlgNew.h"

#include <cstdio>

#include "LDevice.h"
#include "MAppText.h"
#include "MApplication.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
const int kFont = 10;
const int kArrowPosition = 261;
const int kArrowStyle = 11;
const u8 kValueBackground = 219;

// The three id tables run in parallel: index i is the same field in each, in the order hour,
// minute, second, day, month, year. OnInitDialog walks them with one index.
const int kDownButtons[] = {
    MTimeAndDatePickerDlgNew::IDC_HOUR_DOWN,   MTimeAndDatePickerDlgNew::IDC_MINUTE_DOWN,
    MTimeAndDatePickerDlgNew::IDC_SECOND_DOWN, MTimeAndDatePickerDlgNew::IDC_DAY_DOWN,
    MTimeAndDatePickerDlgNew::IDC_MONTH_DOWN,  MTimeAndDatePickerDlgNew::IDC_YEAR_DOWN};
const int kUpButtons[] = {MTimeAndDatePickerDlgNew::IDC_HOUR_UP,   MTimeAndDatePickerDlgNew::IDC_MINUTE_UP,
                          MTimeAndDatePickerDlgNew::IDC_SECOND_UP, MTimeAndDatePickerDlgNew::IDC_DAY_UP,
                          MTimeAndDatePickerDlgNew::IDC_MONTH_UP,  MTimeAndDatePickerDlgNew::IDC_YEAR_UP};
const int kValues[] = {MTimeAndDatePickerDlgNew::IDC_HOUR,   MTimeAndDatePickerDlgNew::IDC_MINUTE,
                       MTimeAndDatePickerDlgNew::IDC_SECOND, MTimeAndDatePickerDlgNew::IDC_DAY,
                       MTimeAndDatePickerDlgNew::IDC_MONTH,  MTimeAndDatePickerDlgNew::IDC_YEAR};

// v stepped by one in min..max, wrapping at both ends.
template <class T>
T Wrap(T v, int step, int min, int max) {
  // The sum is taken in int, so a u8 field at 0 stepped down gives -1 and not 255. Hours run
  // 0..23: 23 + 1 = 24 becomes 0, and -1 becomes 23. Days run 1..31: 1 - 1 = 0 becomes 31.
  int n = static_cast<int>(v) + step;
  if (n < min) n = max;
  if (n > max) n = min;
  return static_cast<T>(n);
}

const char* FrameworkText(int id) {
  const u8* t = theSystem.LoadStringResource(id, theSystem.m_pu8FrameworkBlob);
  return t ? reinterpret_cast<const char*>(t) : "";
}

const char* AppText(int id) {
  MApplication* app = theSystem.GetApp();
  const u8* t = app ? app->LoadStringResource(id) : nullptr;
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

MTimeAndDatePickerDlgNew::MTimeAndDatePickerDlgNew()
    : m_u8Day(1),
      m_u8Month(1),
      m_u8WeekDay(0),
      m_u16Year(FIRST_YEAR),
      m_u8Hour(0),
      m_u8Minute(0),
      m_u8Second(0) {}
MTimeAndDatePickerDlgNew::~MTimeAndDatePickerDlgNew() = default;

const tagPAGECTRL* MTimeAndDatePickerDlgNew::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_HOUR, MFW_CLASS_STATICTEXT},      {IDC_MINUTE, MFW_CLASS_STATICTEXT},
      {IDC_SECOND, MFW_CLASS_STATICTEXT},    {IDC_DAY, MFW_CLASS_STATICTEXT},
      {IDC_MONTH, MFW_CLASS_STATICTEXT},     {IDC_YEAR, MFW_CLASS_STATICTEXT},
      {IDC_HOUR_DOWN, MFW_CLASS_BUTTON},     {IDC_HOUR_UP, MFW_CLASS_BUTTON},
      {IDC_MINUTE_DOWN, MFW_CLASS_BUTTON},   {IDC_MINUTE_UP, MFW_CLASS_BUTTON},
      {IDC_SECOND_DOWN, MFW_CLASS_BUTTON},   {IDC_SECOND_UP, MFW_CLASS_BUTTON},
      {IDC_DAY_DOWN, MFW_CLASS_BUTTON},      {IDC_DAY_UP, MFW_CLASS_BUTTON},
      {IDC_MONTH_DOWN, MFW_CLASS_BUTTON},    {IDC_MONTH_UP, MFW_CLASS_BUTTON},
      {IDC_YEAR_DOWN, MFW_CLASS_BUTTON},     {IDC_YEAR_UP, MFW_CLASS_BUTTON},
      {IDC_DATE_LINE, MFW_CLASS_STATICTEXT}, {IDC_ZONE_LABEL, MFW_CLASS_STATICTEXT},
      {IDC_ZONE, MFW_CLASS_COMBO},           {MDLG_OK, MFW_CLASS_BUTTON},
      {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool MTimeAndDatePickerDlgNew::OnInitDialog() {
  MPageDlg::OnInitDialog();
  MTime now;
  theSystem.GetSystemTime(&now);
  m_u8Day = now.u8Day;
  m_u8Month = now.u8Month;
  m_u8WeekDay = now.u8WeekDay;
  m_u16Year = now.u16Year;
  if (m_u16Year < FIRST_YEAR) m_u16Year = FIRST_YEAR;
  if (m_u16Year > LAST_YEAR) m_u16Year = LAST_YEAR;
  m_u8Hour = now.u8Hour;
  m_u8Minute = now.u8Minute;
  m_u8Second = now.u8Second;
  // The snapshot is taken after the year was limited, so the limiting does not count as an edit
  // later. A clock in 1970 opens as 2000 in both the fields and the snapshot.
  m_tOpened = tFields();
  m_u32OpenTick = SysGetTicks();
  for (int i = 0; i < 6; i++) {
    for (int id : {kDownButtons[i], kUpButtons[i]}) {
      SetDlgItemBitmap(id, id == kDownButtons[i] ? IDB_PREV_SMALL : IDB_NEXT_SMALL, kArrowPosition, false);
      SetDlgItemStyle(id, kArrowStyle);
      SetDlgItemAutoRepeat(id, REPEAT_MS);
    }
    SetDlgItemStyle(kValues[i], GetDlgItemStyle(kValues[i]) | MWS_NOBORDER);
    SetDlgItemBkgndColor(kValues[i], kValueBackground);
  }
  for (int id : {static_cast<int>(IDC_ZONE_LABEL), static_cast<int>(IDC_DATE_LINE), static_cast<int>(MDLG_OK),
                 static_cast<int>(MDLG_CANCEL)})
    SetDlgItemFont(id, kFont, false);
  SetDlgItemNumberOfColumns(IDC_ZONE, 1);
  // The zone combo is given a row count and no texts; i64OnPageNotify draws a zone's name when the
  // list asks for it.
  SetDlgItemNumberOfItems(IDC_ZONE, ZONES);
  SetDlgItemGridLines(IDC_ZONE, false, false);
  const int zone = theSystem.GetSystemTimeZone();
  DlgItemSelectItem(IDC_ZONE, zone >= 0 && zone < ZONES ? zone : 0, false);
  UpdateControls();
  return true;
}

void MTimeAndDatePickerDlgNew::UpdateControls() {
  char s[120];
  const struct {
    int id;
    const char* format;
    int value;
  } texts[] = {{IDC_HOUR, " %d\nhour", m_u8Hour},     {IDC_MINUTE, "  %d\nmin", m_u8Minute},
               {IDC_SECOND, "  %d\nsec", m_u8Second}, {IDC_DAY, "  %d\nDay", m_u8Day},
               {IDC_MONTH, " %d\nMonth", m_u8Month},  {IDC_YEAR, " %d\nYear", m_u16Year}};
  // Each field's text is the application's string of the control's id in
  // the current language; the built-in English where the blob lacks it.
  for (const auto& t : texts) {
    std::snprintf(s, sizeof s, pszAppNumberFormat(t.id, t.format), t.value);
    SetDlgItemText(t.id, MfwText(s), true);
  }
  MTime t;
  t.u8Day = m_u8Day;
  t.u8Month = m_u8Month;
  t.u16Year = m_u16Year;
  // The day steps through 1 to 31 whatever the month, so 31 April can come up here. The weekday
  // serves as the test of the date: a result outside 1..7 means that the date does not exist.
  m_u8WeekDay = t.u8GetDayOfWeek();
  const bool valid = m_u8WeekDay >= 1 && m_u8WeekDay <= 7;
  // Weekday 1 gives string 282 + 1 - 1 = 282, Sunday, and 7 gives 288, Saturday.
  if (valid)
    std::snprintf(s, sizeof s, "%s %02d.%02d.%d %02d:%02d:%02d",
                  FrameworkText(IDS_FIRST_WEEKDAY + m_u8WeekDay - 1), m_u8Day, m_u8Month, m_u16Year, m_u8Hour,
                  m_u8Minute, m_u8Second);
  else
    std::snprintf(s, sizeof s, "%s", AppText(IDS_INCORRECT_DATE));
  SetDlgItemText(IDC_DATE_LINE, MfwText(s), true);
  EnableDlgItem(MDLG_OK, valid, true);
}

// Changes the fields only; the caller has to run UpdateControls afterwards. True means that the id
// was an arrow, even when the year stood at its limit and nothing moved.
bool MTimeAndDatePickerDlgNew::bStep(int id) {
  switch (id) {
    case IDC_HOUR_DOWN:
    case IDC_HOUR_UP:
      m_u8Hour = Wrap(m_u8Hour, id == IDC_HOUR_UP ? 1 : -1, 0, 23);
      return true;
    case IDC_MINUTE_DOWN:
    case IDC_MINUTE_UP:
      m_u8Minute = Wrap(m_u8Minute, id == IDC_MINUTE_UP ? 1 : -1, 0, 59);
      return true;
    case IDC_SECOND_DOWN:
    case IDC_SECOND_UP:
      m_u8Second = Wrap(m_u8Second, id == IDC_SECOND_UP ? 1 : -1, 0, 59);
      return true;
    case IDC_DAY_DOWN:
    case IDC_DAY_UP:
      // Changing to a shorter month does not correct the day. UpdateControls keeps OK disabled
      // until day and month fit again.
      m_u8Day = Wrap(m_u8Day, id == IDC_DAY_UP ? 1 : -1, 1, 31);
      return true;
    case IDC_MONTH_DOWN:
    case IDC_MONTH_UP:
      m_u8Month = Wrap(m_u8Month, id == IDC_MONTH_UP ? 1 : -1, 1, 12);
      return true;
    case IDC_YEAR_DOWN:
      // Unlike the other fields the year does not wrap: 2000 stepped down stays 2000.
      if (m_u16Year > FIRST_YEAR) m_u16Year--;
      return true;
    case IDC_YEAR_UP:
      if (m_u16Year < LAST_YEAR) m_u16Year++;
      return true;
    default:
      return false;
  }
}

i64 MTimeAndDatePickerDlgNew::i64OnPageNotify(u16 code, i64 lParam) {
  // With these codes lParam points to a list cell, with the ones below to a window. They must be
  // dealt with before lParam is read as an MWnd.
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT || code == NN_LIST_SELECTED) {
    auto* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    if (!cell || cell->u32Id != IDC_ZONE) return 0;
    if (code == NN_LIST_SELECTED) {
      DlgItemRedrawText(IDC_ZONE);
      return 0;
    }
    if (!cell->pDC || cell->i32Row < 0 || cell->i32Row >= ZONES) return 0;
    MRect rc = cell->rect;
    rc.left += 4;
    cell->pDC->TextOut(&rc, const_cast<u8*>(MfwText(FrameworkText(IDS_FIRST_ZONE + cell->i32Row))),
                       MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, cell->bSelected ? 255 : 0);
    return 0;
  }
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  // The id is read only while the window is alive. Otherwise -1 stands in, which matches no arrow
  // and not OK, so the message goes on to the base class.
  const int id = MfwIsWindowAlive(from) ? from->m_u16Id : -1;
  if ((code == NN_CLICKED || code == NN_BUTTONREPEAT) && bStep(id)) {
    UpdateControls();
    return 0;
  }
  // A clock the host refused was told: the dialog ends as cancelled.
  if (code == NN_CLICKED && id == MDLG_OK && !bApply()) {
    EndDialog(MDLG_CANCEL);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// Works out the weekday anew instead of copying m_u8WeekDay, so it fits the date even before
// UpdateControls has run, as when the snapshot is taken.
MTime MTimeAndDatePickerDlgNew::tFields() const {
  MTime t;
  t.u8Second = m_u8Second;
  t.u8Minute = m_u8Minute;
  t.u8Hour = m_u8Hour;
  t.u8Day = m_u8Day;
  t.u8Month = m_u8Month;
  t.u16Year = m_u16Year;
  t.u8WeekDay = t.u8GetDayOfWeek();
  return t;
}

// OK: a changed zone goes to the host and is stored; the clock is set from
// the fields by the rule every date and time dialog shares (the fields plus
// the time since the dialog read them; unchanged fields leave it alone). A
// zone or a clock the host refused is told over the dialog and changes
// nothing: the panel keeps the host's. False when the clock was refused.
bool MTimeAndDatePickerDlgNew::bApply() {
  const int zone = GetDlgItemSelectedItem(IDC_ZONE);
  if (zone >= 0 && zone < ZONES && zone != theSystem.GetSystemTimeZone()) {
    // A return value other than the requested zone is taken as a refusal. It does not stop the
    // clock from being set below, and only an accepted zone is saved.
    if (theSystem.SetSystemTimeZone(zone) != zone)
      MfwTellClockRefused(this, MPICK_IDS_ZONE_REFUSED);
    else if (MdimoraAppData* data = ptGetAppData())
      data->bSaveAll();
  }
  // Any result but a refusal counts as success, also when unchanged fields left the clock alone.
  // The OK click then goes on to the base class.
  if (MfwSetClockFromFields(tFields(), m_tOpened, m_u32OpenTick) != MFW_CLOCK_REFUSED) return true;
  MfwTellClockRefused(this, MPICK_IDS_CLOCK_REFUSED);
  return false;
}
