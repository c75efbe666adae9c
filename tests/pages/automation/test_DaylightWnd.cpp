// The daylight page on the main window's page area: the marker of the
// control's clock on the graph, the test switch starting the accelerated day
// at 01:00, the group choice acting at once with Cancel restoring it, and
// leaving the page storing the active switch and ending the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DaylightWnd.h"
#include "HeadlessHost.h"
#include "LPath.h"
#include "MSystemMgr.h"
#include "SequencePagesFixture.h"

namespace {

TEST(DaylightGraph, MarkerAndDotPositions) {
  struct {
    i32 minutes, x;
  } markers[] = {{30, -1}, {59, -1}, {60, 86}, {720, 349}, {1379, 610}, {1380, -1}, {1410, -1}};
  for (const auto& m : markers) EXPECT_EQ(MMyWnd::i32MarkerX(m.minutes), m.x) << m.minutes;
  struct {
    i32 kelvin, y;
  } dots[] = {{1500, 415}, {6000, 104}, {3750, 260}, {1000, 415}, {0, 415}, {9000, 104}};
  for (const auto& d : dots) EXPECT_EQ(MMyWnd::i32DotY(d.kelvin), d.y) << d.kelvin;
}

class DaylightPage : public SequencePagesTest {
 protected:
  void TearDown() override {
    sheet.DestroyWindow();
    SequencePagesTest::TearDown();
  }
  DaylightDlg& OpenDaylight() {
    EXPECT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
    Host().Run(2);
    return *sheet.ptPage();
  }
  bool ConfigSaved() {
    struct stat st;
    return stat((GetHomePath(0) + "ConfigData.bin").c_str(), &st) == 0;
  }
  DaylightWnd sheet;
};

TEST_F(DaylightPage, TheTestSwitchRunsTheDayFromOneOClockOnTheGraph) {
  DaylightDlg& page = OpenDaylight();
  TapCtrl(page, DaylightDlg::ID_TEST);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_bDaylightSimulation, 1);
  EXPECT_EQ(Data().m_tDaylightTime.u8Hour, 0);
  EXPECT_EQ(Data().m_tDaylightTime.u8Minute, 45);
  // The control's next second: the test clock shows 01:00.
  Data().vUpdateDayLight(false);
  EXPECT_EQ(Data().m_tDaylightTime.u8Hour, 1);
  EXPECT_EQ(Data().m_tDaylightTime.u8Minute, 0);
  Host().Run(10);
  SaveScreen("test_run");
  const int x = MMyWnd::i32MarkerX(60);
  EXPECT_TRUE(HeadlessHost::IsPixel(x, 200, MMyWnd::MARKER_COLOUR));
  EXPECT_TRUE(HeadlessHost::IsPixel(x, MMyWnd::i32DotY(static_cast<i32>(Data().m_u32DaylightTc)), 0));
  // The graph's black border runs along its top row too; nothing from under
  // the page shows through there.
  EXPECT_TRUE(HeadlessHost::IsRectFilled(MRect{0, 0, 799, 0}, 0));
  EXPECT_TRUE(page.GetDlgItemCheck(DaylightDlg::ID_TEST));
}

TEST_F(DaylightPage, TheGroupChoiceActsAtOnceAndCancelRestoresIt) {
  struct {
    const char* what;
    int closeWith;
    i32 after;
  } cases[] = {{"Cancel restores broadcast", MDLG_CANCEL, -1},
               {"OK keeps every group but G3", MDLG_OK, 0x7FFFFFF7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Data().m_Daylight_controlled_Group = -1;
    Data().m_bDaylightSimulation = 1;
    sheet.DestroyWindow();
    DaylightDlg& page = OpenDaylight();
    Data().m_bDaylightSimulation = 1;
    TapCtrl(page, DaylightDlg::ID_EDIT);
    WhenModal(DAYLIGHTMENU_TEMPLATE);
    Host().Call([&] { EXPECT_EQ(Data().m_bDaylightSimulation, 0); });
    TapIdOf(DAYLIGHTMENU_TEMPLATE, DaylightConfigMenu::ID_GROUP);
    Host().Call([&] { EXPECT_EQ(Data().m_Daylight_controlled_Group, 0x7FFFFFFF); });
    TapIdOf(DAYLIGHTMENU_TEMPLATE, DaylightConfigMenu::ID_FIRST_GROUP + 3);
    Host().Wait(60).Call([&] {
      EXPECT_EQ(Data().m_Daylight_controlled_Group, 0x7FFFFFF7);
      SaveScreen("groups");
    });
    TapIdOf(DAYLIGHTMENU_TEMPLATE, c.closeWith);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Data().m_Daylight_controlled_Group, c.after);
  }
}

TEST_F(DaylightPage, LeavingStoresTheActiveSwitchAndEndsTheTest) {
  DaylightDlg& page = OpenDaylight();
  TapCtrl(page, DaylightDlg::ID_ACTIVE);
  TapCtrl(page, DaylightDlg::ID_TEST);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_bDaylightOn, 1);
  EXPECT_FALSE(ConfigSaved());
  Data().m_bDaylightRefresh = 0;
  EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5032), 1);
  EXPECT_EQ(Data().m_bDaylightOn, 1);
  EXPECT_EQ(Data().m_bDaylightSimulation, 0);
  EXPECT_EQ(Data().m_bDaylightRefresh, 1);
  EXPECT_TRUE(ConfigSaved());
}

}  // namespace
