// The time picker and the date-and-time picker: framework dialogs laid out by
// templates of the framework blob. The caller presets the public fields, runs
// the dialog with CreateModal and reads the fields back on result 100.
// Placement flag 0x10000 fills the fields from the system time first; 0x20000
// (date-and-time picker) also sets the panel's clock on OK.
#pragma once
#include "MDialog.h"
#include "MTime.h"

// Sets the panel's clock from the fields of a date and time dialog, the rule
// every dialog that sets the clock follows: the fields stood still from the
// moment they were read (at readTick, SysGetTicks) while the clock ran on, so
// the clock becomes the fields plus the time since then and moves by the
// user's steps alone. Fields equal to those read (a look and OK, a step and
// back) leave the clock alone, as does a date that does not exist
// (MFW_CLOCK_UNCHANGED); MFW_CLOCK_SET when the clock was set,
// MFW_CLOCK_REFUSED when the host refused the time (the clock runs on as it
// was: the dialog says so with MfwTellClockRefused).
enum { MFW_CLOCK_UNCHANGED = 0, MFW_CLOCK_SET = 1, MFW_CLOCK_REFUSED = -1 };
[[nodiscard]] int MfwSetClockFromFields(const MTime& fields, const MTime& read, u32 readTick);
// The box of a clock or time zone the host refused, over the dialog that set
// it; its text is the framework's, in the panel's language.
enum { MPICK_IDS_CLOCK_REFUSED = 3030, MPICK_IDS_ZONE_REFUSED = 3031 };
void MfwTellClockRefused(MWnd* dialog, int textId);

enum {
  MPICK_TMPL_TIME = 168,
  MPICK_TMPL_TIME_DATE = 102,
  MPICK_ID_HOUR = 1244,
  MPICK_ID_MINUTE = 1245,
  MPICK_ID_SECOND = 1246,
  MPICK_ID_WEEKDAY = 1237,
  MPICK_ID_DAY = 1238,
  MPICK_ID_MONTH = 1239,
  MPICK_ID_YEAR = 1240,
  MPICK_ID_ZONE = 1007,
};

class MTimePickerDlg : public MDialog {
 public:
  MTimePickerDlg();
  bool OnInitDialog() override;
  i64 OnNotify(u16 code, i64 lParam) override;

  u8 m_u8Hour;
  u8 m_u8Minute;
  u8 m_u8Second;
};

class MTimeAndDatePickerDlg : public MDialog {
 public:
  MTimeAndDatePickerDlg();
  bool OnInitDialog() override;
  i64 OnNotify(u16 code, i64 lParam) override;

  u8 m_u8Day;
  u8 m_u8Month;
  u8 m_u8WeekDay;
  u16 m_u16Year;
  u8 m_u8Hour;
  u8 m_u8Minute;
  u8 m_u8Second;

 private:
  // The weekday line and OK after a change of the date controls.
  void vDateChanged(bool redraw);

  // The fields as the dialog read them and when, for the clock set on OK.
  MTime m_tRead;
  u32 m_u32ReadTick = 0;
};
