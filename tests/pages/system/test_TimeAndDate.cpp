// The date and time dialog on the headless host: the six values stepped by
// taps with their wraps, the date line and its weekday, OK kept disabled for
// a day the month lacks, and what OK hands to the host layer: the time zone
// file and script below the host root, and the clock, which in tests is the
// fake wall clock (the machine's own clock and zone are never set).
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "LHost.h"
#include "LHostTest.h"
#include "MComboBox.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTime.h"
#include "MTimeAndDatePickerDlgNew.h"
#include "PageFixture.h"
#include "SettingsPageTest.h"

namespace {

using Dlg = MTimeAndDatePickerDlgNew;

bool JournalHas(const std::string& line) {
  for (const std::string& l : hosttest::JournalLines())
    if (l == line) return true;
  return false;
}

class DateAndTime : public SettingsPageTest {
 protected:
  // The panel's clock, as local time: the framework's cached time the
  // dialog opens with follows it.
  void SetNow(int day, int month, int year, int hour, int minute, int second) {
    struct tm t {};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    const time_t now = mktime(&t);
    hosttest::SetWallClock(now);
    // The framework's cached time follows the clock at its next second.
    MTime m;
    m.u8Day = static_cast<u8>(day);
    m.u8Month = static_cast<u8>(month);
    m.u16Year = static_cast<u16>(year);
    m.u8Hour = static_cast<u8>(hour);
    m.u8Minute = static_cast<u8>(minute);
    m.u8Second = static_cast<u8>(second);
    m.u8WeekDay = m.u8GetDayOfWeek();
    g_SystemTime = m;
  }
  static Dlg* Top() { return dynamic_cast<Dlg*>(theSystem.GetSysModalWnd()); }
  static std::string Text(int id) {
    MWnd* w = ptModalCtrl(id);
    return w ? reinterpret_cast<const char*>(w->GetWindowText()) : "<none>";
  }
  void Taps(int id, int n) {
    for (int i = 0; i < n; i++) TapId(id);
  }
};

TEST_F(DateAndTime, ArrowsStepTheValuesWithTheirWraps) {
  const struct {
    const char* name;
    int button, taps;
    int field;
    const char* shown;
  } cases[] = {
      {"hour down from 0", Dlg::IDC_HOUR_DOWN, 1, Dlg::IDC_HOUR, " 23\nhour"},
      {"hour up from 0", Dlg::IDC_HOUR_UP, 24, Dlg::IDC_HOUR, " 0\nhour"},
      {"minute up from 59", Dlg::IDC_MINUTE_UP, 1, Dlg::IDC_MINUTE, "  0\nmin"},
      {"second down from 0", Dlg::IDC_SECOND_DOWN, 1, Dlg::IDC_SECOND, "  59\nsec"},
      {"day down from 1", Dlg::IDC_DAY_DOWN, 1, Dlg::IDC_DAY, "  31\nDay"},
      {"day up from 1", Dlg::IDC_DAY_UP, 31, Dlg::IDC_DAY, "  1\nDay"},
      {"month down from 1", Dlg::IDC_MONTH_DOWN, 1, Dlg::IDC_MONTH, " 12\nMonth"},
      {"month up from 1", Dlg::IDC_MONTH_UP, 12, Dlg::IDC_MONTH, " 1\nMonth"},
      {"year up", Dlg::IDC_YEAR_UP, 2, Dlg::IDC_YEAR, " 2026\nYear"},
      {"year up at the clock's last year", Dlg::IDC_YEAR_UP, 80, Dlg::IDC_YEAR, " 2099\nYear"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost(20000);
    theSystem.SetLanguage(1, false);
    SetNow(1, 1, 2024, 0, 59, 0);
    Dlg dlg;
    Taps(c.button, c.taps);
    std::string shown;
    Host().Wait(40).Call([&] { shown = Text(c.field); });
    TapId(MDLG_CANCEL);
    EXPECT_EQ(RunPage(dlg, Dlg::IDD), MDLG_CANCEL);
    EXPECT_EQ(shown, c.shown);
  }
  // The first year the clock holds is a bound too.
  SetNow(1, 1, 2000, 0, 0, 0);
  Dlg dlg;
  EXPECT_TRUE(dlg.bStep(Dlg::IDC_YEAR_DOWN));
  EXPECT_EQ(dlg.m_u16Year, 2000);
}

TEST_F(DateAndTime, HeldArrowRepeatsEvery200Milliseconds) {
  SetNow(10, 5, 2024, 12, 0, 0);
  // Where the arrow lies on the screen (the dialog opens at the same place).
  MRect r{};
  {
    Dlg probe;
    ASSERT_TRUE(probe.CreateModeless(&Host().MainWnd(), Dlg::IDD, 8));
    r = probe.GetDlgItem(Dlg::IDC_MINUTE_UP)->m_rcWindow;
    probe.DestroyWindow();
  }
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  Dlg dlg;
  int held = -1;
  WhenModal(Dlg::IDD);
  Host().PenDown(x, y);
  Host().Wait(1000).Call([&] { held = Top()->m_u8Minute; });
  Host().PenUp(x, y);
  TapId(MDLG_CANCEL);
  RunPage(dlg, Dlg::IDD);
  EXPECT_TRUE(Host().ScriptDone());
  // In the second the arrow was held: the first delay of 450 ms, then a
  // repeat every 200 ms (at about 460, 660 and 860 ms).
  EXPECT_EQ(held, 3);
}

TEST_F(DateAndTime, ADayTheMonthLacksShowsIncorrectDateAndKeepsOkDisabled) {
  const struct {
    const char* name;
    int day, month, year;
    const char* line;
  } cases[] = {
      {"31 April", 31, 4, 2024, "incorrect Date"},
      {"29 February 2023", 29, 2, 2023, "incorrect Date"},
      {"29 February 2024", 29, 2, 2024, "Thursday 29.02.2024 08:05:09"},
      {"31 December", 31, 12, 2024, "Tuesday 31.12.2024 08:05:09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    hosttest::Reset();
    theSystem.SetLanguage(1, false);
    SetNow(c.day, c.month, c.year, 8, 5, 9);
    Dlg dlg;
    std::string line;
    bool ok = false;
    WhenModal(Dlg::IDD).Wait(60).Call([&] {
      line = Text(Dlg::IDC_DATE_LINE);
      ok = ptModalCtrl(MDLG_OK)->IsWindowEnabled();
      SaveScreen(c.name);
    });
    TapId(MDLG_OK);  // a disabled OK does nothing
    Host().Wait(40);
    Host().Call([] {
      if (Top()) Top()->EndDialog(MDLG_CANCEL);
    });
    const int result = RunPage(dlg, Dlg::IDD);
    const bool valid = std::string(c.line) != "incorrect Date";
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(ok, valid);
    EXPECT_EQ(result, valid ? MDLG_OK : MDLG_CANCEL);
    // Nothing was stepped: OK leaves the clock as it is.
    EXPECT_FALSE(JournalHas("/etc/init.d/save-rtc.sh"));
  }
}

TEST_F(DateAndTime, OkSetsTheClockAndAChangedZoneThroughTheHost) {
  const struct {
    const char* name;
    int pickZone;  // -1: the zone is left
    bool zoneApplied;
  } cases[] = {{"clock only", -1, false}, {"zone and clock", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    hosttest::Reset();
    theSystem.SetLanguage(1, false);
    ASSERT_EQ(MfwSetSystemTimeZone(1), 1);
    hosttest::ClearJournal();
    ::unlink(HostPath("/etc/timezone").c_str());
    ASSERT_TRUE(Data().bSaveAll());
    const std::string stored = FileText(m_home.Path() + "ConfigData.bin");
    SetNow(30, 6, 2025, 23, 59, 58);
    Dlg dlg;
    Taps(Dlg::IDC_SECOND_UP, 3);  // 58 -> 01
    if (c.pickZone >= 0) {
      PickRow(Dlg::IDC_ZONE, c.pickZone);
      Host().Call([this] { SaveScreen("zone picked"); });
    }
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, Dlg::IDD), MDLG_OK);
    // The clock: the local time typed, through the host layer.
    struct tm want {};
    want.tm_year = 2025 - 1900;
    want.tm_mon = 5;
    want.tm_mday = 30;
    want.tm_hour = 23;
    want.tm_min = 59;
    want.tm_sec = 1;
    want.tm_isdst = -1;
    EXPECT_NEAR(static_cast<double>(HostWallNow()), static_cast<double>(mktime(&want)), 1.0);
    EXPECT_TRUE(JournalHas("/etc/init.d/save-rtc.sh"));
    EXPECT_EQ(theSystem.GetSystemTimeZone(), c.zoneApplied ? c.pickZone : 1);
    EXPECT_EQ(FileText(HostPath("/etc/timezone")).empty(), !c.zoneApplied);
    EXPECT_EQ(FileText(m_home.Path() + "ConfigData.bin") != stored, c.zoneApplied);
  }
}

}  // namespace
