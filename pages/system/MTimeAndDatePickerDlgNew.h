// The date and time dialog (template 104): hour, minute, second, day, month
// and year stepped with arrow buttons (held, they repeat every 200 ms), the
// date line with its weekday, and the time zone. OK applies a changed zone
// (stored with the configuration) and, when the user changed a field, sets
// the panel's clock to the fields plus the time that passed since the last
// change, so an edit loses no time and a look at the clock leaves it as it
// is; both go through the host layer, and what the host refuses is told in a
// box over the dialog, which then ends without it. A day its month does not have shows "incorrect
// Date" and keeps OK disabled; the year stays within the years the panel's
// clock holds.
#pragma once
#include "MPageDlg.h"
#include "MTime.h"

class MTimeAndDatePickerDlgNew : public MPageDlg {
 public:
  enum {
    IDD = 104,
    IDC_HOUR = 1143,
    IDC_MINUTE = 1144,
    IDC_SECOND = 1145,
    IDC_DAY = 1146,
    IDC_MONTH = 1147,
    IDC_YEAR = 1148,
    IDC_HOUR_DOWN = 1140,
    IDC_HOUR_UP = 1134,
    IDC_MINUTE_DOWN = 1141,
    IDC_MINUTE_UP = 1135,
    IDC_SECOND_DOWN = 1142,
    IDC_SECOND_UP = 1136,
    IDC_DAY_DOWN = 1059,
    IDC_DAY_UP = 1295,
    IDC_MONTH_DOWN = 1060,
    IDC_MONTH_UP = 1061,
    IDC_YEAR_DOWN = 1062,
    IDC_YEAR_UP = 1063,
    IDC_DATE_LINE = 1009,
    IDC_ZONE_LABEL = 1241,
    IDC_ZONE = 1007,
    IDB_PREV_SMALL = 5356,
    IDB_NEXT_SMALL = 5357,
    IDS_INCORRECT_DATE = 5305,
    IDS_FIRST_WEEKDAY = 282,  // framework strings 282 Sunday .. 288 Saturday
    IDS_FIRST_ZONE = 300,     // framework strings 300 .. 305
    ZONES = 6,
    REPEAT_MS = 200,
    FIRST_YEAR = 2000,
    LAST_YEAR = 2099,
  };

  MTimeAndDatePickerDlgNew();
  ~MTimeAndDatePickerDlgNew() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  // Writes the six values and the date line; OK is enabled only for a date
  // that exists.
  void UpdateControls();

  // One arrow's step on the values (the button's id); false for another id.
  bool bStep(int buttonId);

  u8 m_u8Day, m_u8Month, m_u8WeekDay;
  u16 m_u16Year;
  u8 m_u8Hour, m_u8Minute, m_u8Second;

 protected:
  // The fields as the dialog opened with them, and the tick they were read at.
  MTime m_tOpened;
  u32 m_u32OpenTick = 0;
  MTime tFields() const;

  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  bool bApply();
};
