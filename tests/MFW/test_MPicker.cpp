// The time picker and the date-and-time picker through the headless host:
// value controls stepped, OK and Cancel tapped, the fields read back, the
// clock and the time zone set through the host seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "LDevice.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MComboBox.h"
#include "MListCtrl.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "MTime.h"
#include "MValueCtrl.h"
#include "TempDir.h"

namespace {

// Sets the panel's clock to the local time t, as the system loop then reads it.
void SetClock(tagMTIME t) {
  ASSERT_TRUE(RTCTimeSet(&t));
  // Emptied after the clock is set, so that journal lines checked later come from the picker and
  // not from this preparation. The script run by the zone call in SetUp is wiped out the same way.
  hosttest::ClearJournal();
}

// Steps the value control id by delta as its keys do, notifying the dialog.
void Step(MDialogTmplWnd& dlg, int id, int delta) {
  auto* v = dynamic_cast<MValueCtrl*>(dlg.GetDlgItem(id));
  // A failed assertion leaves only Step, not the calling test, which then goes on with the value
  // unstepped.
  ASSERT_NE(v, nullptr) << id;
  v->UpdateValue(delta, true, true);
}

std::string Text(MDialogTmplWnd& dlg, int id) {
  const u8* t = dlg.GetDlgItemText(id);
  // A null text reads as empty, because a std::string must not be built from a null pointer.
  return t ? reinterpret_cast<const char*>(t) : "";
}

TEST(TimePicker, StepsFillAndButtons) {
  // Without MDLG_PICKER_1 the picker opens on the preset 7:30:00. Steps of +2, -5 and +1 turn that
  // into 9:25:01, and 7 + 16 gives hour 23. On Cancel the stepped hour is dropped and m_u8Hour
  // keeps 7. With MDLG_PICKER_1 the clock's 13:14:15 replaces the preset.
  const struct {
    const char* what;
    u32 flags;
    std::vector<std::pair<int, int>> steps;  // control id, delta
    int button, result;
    int hour, minute, second;
  } cases[] = {
      {"preset shown and kept", 8, {}, MDLG_OK, MDLG_OK, 7, 30, 0},
      {"stepped fields",
       8,
       {{MPICK_ID_HOUR, 2}, {MPICK_ID_MINUTE, -5}, {MPICK_ID_SECOND, 1}},
       MDLG_OK,
       MDLG_OK,
       9,
       25,
       1},
      {"placed at the bottom", 16, {{MPICK_ID_HOUR, 16}}, MDLG_OK, MDLG_OK, 23, 30, 0},
      {"Cancel keeps the fields", 8, {{MPICK_ID_HOUR, 3}}, MDLG_CANCEL, MDLG_CANCEL, 7, 30, 0},
      {"filled from the system time", 8 | MDLG_PICKER_1, {}, MDLG_OK, MDLG_OK, 13, 14, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessHost host;
    // The values run second, minute, hour, day, weekday, month, year: 13:14:15 on 4 July 2024, a
    // Thursday, which is 5 when Sunday counts as 1.
    SetClock({15, 14, 13, 4, 5, 7, 2024});
    MTimePickerDlg dlg;
    dlg.m_u8Hour = 7;
    dlg.m_u8Minute = 30;
    dlg.m_u8Second = 0;
    std::vector<int> shown;
    // CreateModal returns after the dialog has closed, so whatever happens inside it is scripted
    // beforehand. Waiting for the modal window makes sure the controls exist; the start values are
    // read before the first step changes them.
    host.When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
      for (int id : {MPICK_ID_HOUR, MPICK_ID_MINUTE, MPICK_ID_SECOND})
        shown.push_back(dlg.GetDlgItemValue(id));
      for (const auto& s : c.steps) Step(dlg, s.first, s.second);
    });
    // The button is passed as a lookup, since it does not exist until CreateModal has built the
    // dialog.
    host.TapWindow([&dlg, &c] { return dlg.GetDlgItem(c.button); });
    EXPECT_EQ(dlg.CreateModal(&host.MainWnd(), MPICK_TMPL_TIME, c.flags, nullptr), c.result);
    EXPECT_FALSE(host.PassLimitHit());
    const std::vector<int> start =
        (c.flags & MDLG_PICKER_1) ? std::vector<int>{13, 14, 15} : std::vector<int>{7, 30, 0};
    EXPECT_EQ(shown, start);
    EXPECT_EQ(dlg.m_u8Hour, c.hour);
    EXPECT_EQ(dlg.m_u8Minute, c.minute);
    EXPECT_EQ(dlg.m_u8Second, c.second);
  }
}

// Gives each test its own temporary root and keeps the dialog as a member, so that the fields can
// still be checked after Run has returned. A test that needs another panel time changes m_tClock
// before it calls Run.
class DatePicker : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone is stored in etc/timezone below the root, so the folder has to exist before the
    // zone is set.
    m_root.Write("etc/.keep", "");
    HostSetRoot(m_root.Path());
    ASSERT_EQ(MfwSetSystemTimeZone(0), 0);
  }
  // Runs the picker preset to 31.2.2023 10:20:30 with flags; during the run
  // check sees it once the dialog is up, then the button is tapped.
  int Run(u32 flags, std::function<void(MTimeAndDatePickerDlg&)> check, int button) {
    HeadlessHost host;
    theSystem.SetLanguage(1, false);  // the weekday names below are the English ones
    SetClock(m_tClock);
    // Taken after SetClock, so that a later comparison shows whether the dialog changed the clock.
    m_u64Wall = HostWallNow();
    // February 2023 has 28 days, so the preset is no real date until a test steps the day by -3.
    m_dlg.m_u8Day = 31;
    m_dlg.m_u8Month = 2;
    m_dlg.m_u16Year = 2023;
    m_dlg.m_u8Hour = 10;
    m_dlg.m_u8Minute = 20;
    m_dlg.m_u8Second = 30;
    host.When([&] { return theSystem.GetSysModalWnd() == &m_dlg; }).Call([&] { check(m_dlg); });
    host.TapWindow([this, button] { return m_dlg.GetDlgItem(button); });
    const int r =
        m_dlg.CreateModal(&host.MainWnd(), MPICK_TMPL_TIME_DATE, flags, reinterpret_cast<const u8*>(" "));
    EXPECT_FALSE(host.PassLimitHit());
    return r;
  }
  TempDir m_root;
  MTimeAndDatePickerDlg m_dlg;
  tagMTIME m_tClock{0, 0, 12, 1, 1, 1, 2025};
  time_t m_u64Wall = 0;
};

TEST_F(DatePicker, AnImpossibleDateDisablesOkUntilCorrected) {
  std::string before, after;
  int okBefore = -1, okAfter = -1;
  auto check = [&](MTimeAndDatePickerDlg& d) {
    before = Text(d, MPICK_ID_WEEKDAY);
    okBefore = d.IsDlgItemEnabled(MDLG_OK);
    // 31 - 3 = 28 makes the date valid. The weekday and the OK state are read straight afterwards,
    // so the dialog has to refresh both while it handles the step.
    Step(d, MPICK_ID_DAY, -3);
    after = Text(d, MPICK_ID_WEEKDAY);
    okAfter = d.IsDlgItemEnabled(MDLG_OK);
    // The selection takes effect with OK: the zone was 0 from SetUp and is expected to be 2 after
    // the run.
    d.DlgItemSelectItem(MPICK_ID_ZONE, 2, false);
    Step(d, MPICK_ID_HOUR, 1);
  };
  EXPECT_EQ(Run(0x20008, check, MDLG_OK), MDLG_OK);
  EXPECT_EQ(before, "-");
  EXPECT_EQ(okBefore, 0);
  EXPECT_EQ(after, "Tuesday");
  EXPECT_EQ(okAfter, 1);
  EXPECT_EQ(m_dlg.m_u8Day, 28);
  EXPECT_EQ(m_dlg.m_u8Month, 2);
  EXPECT_EQ(m_dlg.m_u16Year, 2023);
  EXPECT_EQ(m_dlg.m_u8Hour, 11);
  // 28 February 2023 is a Tuesday, stored as 3 because Sunday counts as 1.
  EXPECT_EQ(m_dlg.m_u8WeekDay, 3);
  EXPECT_EQ(MfwGetSystemTimeZone(), 2);
}

// Whether the rectangle shows more than one colour (a text over its ground).
bool Varied(const MRect& r) {
  // The top left pixel is the reference, and the right and bottom edges belong to the rectangle.
  // One differing pixel is enough.
  const u32 first = HeadlessHost::Pixel(r.left, r.top);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (HeadlessHost::Pixel(x, y) != first) return true;
  return false;
}

TEST_F(DatePicker, TheZoneFieldAndItsListShowTheNames) {
  bool field = false, listShown = false;
  std::vector<bool> rows;
  auto check = [&](MTimeAndDatePickerDlg& d) {
    auto* combo = dynamic_cast<MComboBox*>(d.GetDlgItem(MPICK_ID_ZONE));
    // This returns from the lambda alone; field and listShown then stay false and fail the checks
    // after Run.
    ASSERT_NE(combo, nullptr);
    // The dialog's controls draw on posted requests; these two are drawn here.
    combo->RedrawWindow();
    const MRect& w = combo->m_rcWindow;
    // The field's text area, right of the drop button.
    field = Varied({w.left + MCOMBO_BUTTON_WIDTH + 2, w.top + 2, w.right - 2, w.bottom - 2});
    listShown = combo->ShowList();
    combo->m_List.RedrawWindow();
    HeadlessHost::SaveScreen(std::string(VANTOR_BINARY_DIR) + "/date_time_picker_zones.png");
    const MListCtrl& list = combo->m_List;
    const MRect& c = list.m_rcClient;
    const int pitch = list.m_i32RowHeight + list.m_i32RowGap;
    // Looks at six rows at most and stops at the first one that does not fit wholly into the
    // client area, as a clipped row could miss its text.
    for (int row = 0; row < 6 && c.top + (row + 1) * pitch <= c.bottom; ++row)
      rows.push_back(
          Varied({c.left + 2, c.top + row * pitch + 1, c.left + 120, c.top + (row + 1) * pitch - 2}));
    combo->HideList();
  };
  EXPECT_EQ(Run(0x20008, check, MDLG_CANCEL), MDLG_CANCEL);
  EXPECT_TRUE(field) << "the selected zone's name in the field";
  ASSERT_TRUE(listShown);
  // With no rows the loop below would pass without having checked anything.
  ASSERT_FALSE(rows.empty());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i]) << "row " << i;
}

TEST_F(DatePicker, OkSetsTheClockOnlyWithItsFlag) {
  for (u32 flags : {0x8u, 0x20008u}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(Run(
                  flags, [](MTimeAndDatePickerDlg& d) { Step(d, MPICK_ID_DAY, -3); }, MDLG_OK),
              MDLG_OK);
    EXPECT_EQ(m_dlg.m_u8Day, 28);
    // OK applies the selected zone with either flag value, so the zone script runs once even when
    // the clock is left alone.
    std::vector<std::string> want{"/etc/init.d/timezone.sh"};
    // Setting the clock applies the zone again, then saves the clock.
    if (flags & MDLG_PICKER_2)
      want.insert(want.end(), {"/etc/init.d/timezone.sh", "/etc/init.d/save-rtc.sh"});
    EXPECT_EQ(hosttest::JournalLines(), want);
    if (flags & MDLG_PICKER_2) {
      EXPECT_EQ(RTCTimeGet(4), 28);
      EXPECT_EQ(RTCTimeGet(6), 2);
      EXPECT_EQ(RTCTimeGet(7), 2023);
      EXPECT_EQ(RTCTimeGet(3), 10);
    } else {
      // Run had set the clock to 2025, and without the flag the picker's 2023 must not reach it.
      EXPECT_EQ(RTCTimeGet(7), 2025);
    }
  }
}

TEST_F(DatePicker, FilledFromTheSystemTimeAndCancelChangesNothing) {
  // Set before Run, which passes it to SetClock: 4 July 2024, 05:06:07. The flag bit 0x10000 makes
  // the picker show this instead of Run's preset.
  m_tClock = {7, 6, 5, 4, 5, 7, 2024};
  std::vector<int> shown;
  std::string weekday;
  auto check = [&](MTimeAndDatePickerDlg& d) {
    for (int id :
         {MPICK_ID_DAY, MPICK_ID_MONTH, MPICK_ID_YEAR, MPICK_ID_HOUR, MPICK_ID_MINUTE, MPICK_ID_SECOND})
      shown.push_back(d.GetDlgItemValue(id));
    weekday = Text(d, MPICK_ID_WEEKDAY);
    Step(d, MPICK_ID_YEAR, 1);
    d.DlgItemSelectItem(MPICK_ID_ZONE, 3, false);
  };
  EXPECT_EQ(Run(0x30008, check, MDLG_CANCEL), MDLG_CANCEL);
  EXPECT_EQ(shown, (std::vector<int>{4, 7, 2024, 5, 6, 7}));
  EXPECT_EQ(weekday, "Thursday");
  // Neither the preset 2023 nor the stepped 2025: the fill from the clock has written the field,
  // and Cancel drops just the step.
  EXPECT_EQ(m_dlg.m_u16Year, 2024);
  EXPECT_EQ(MfwGetSystemTimeZone(), 0);
  EXPECT_TRUE(hosttest::Journal().empty());
  EXPECT_EQ(HostWallNow(), m_u64Wall);
}

}  // namespace
