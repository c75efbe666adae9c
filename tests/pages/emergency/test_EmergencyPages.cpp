// The emergency edition's pages and dialogs built from their compiled
// templates on the headless host and reached by taps: the test protocol with
// its dialogs (a test started from a row, a report saved to the USB stick
// below the host root), the schedule dialogs, the emergency features page
// and the naming page in a one-page sheet, the indicator-lamp and group pages
// against the simulator's gear, the identification tool and the status
// information dialog. Each screen is saved as a PNG in the build tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommToolDlg.h"
#include "DevicePagesFixture.h"
#include "EMFeaturesPage.h"
#include "FailAddrSelPage.h"
#include "LHostTest.h"
#include "MKeybWnd.h"
#include "MListCtrl.h"
#include "MMessageBox.h"
#include "MOnePageSheet.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "NamePageEm.h"
#include "PageFixture.h"
#include "PageFooter.h"
#include "SaveTestResultDlg.h"
#include "StartTestDlg.h"
#include "StatusInfoDlg.h"
#include "StatusWnd.h"
#include "TestScheduleDlg.h"
#include "eZonePage.h"

namespace {

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// The device pages' fixture (English texts, the build's images, device
// records from the simulator's gear), with an empty test book.
class EmergencyPages : public DevicePagesTest {
 protected:
  void SetUp() override {
    DevicePagesTest::SetUp();
    Data().m_tTestBook.vEraseTestBook();
    m_strConfigBefore = Config();
  }
  std::string Config() { return FileText(m_home.Path() + "ConfigData.bin"); }
  bool ConfigStored() { return Config() != m_strConfigBefore; }
  // A result in the test book: a function test of device n.
  void Result(int device, u32 result, u16 groups = 1 << 10) {
    TestEntry e;
    e.u8Kind = 2;
    e.u8Device = static_cast<u8>(device);
    e.u16GroupMask = groups;
    e.u32Result = result;
    e.tTestStart = MTime(tagMTIME{0, 30, 9, 5, 5, 3, 2026});
    ASSERT_TRUE(Data().m_tTestBook.bStore(&e));
  }
  // The page as the emergency main window embeds it (800 x 446).
  template <class P>
  void Embed(P& page, u16 id) {
    ASSERT_TRUE(page.bCreateEmbedded(&Host().MainWnd(), id, MRect{0, 0, 800, 446}));
    Host().Run(2);
  }
  MListCtrl* List(MDialogTmplWnd& page, int id) { return dynamic_cast<MListCtrl*>(page.GetDlgItem(id)); }
  // A tap on the middle of a row's cell of a list of a page.
  void TapCell(MDialogTmplWnd& page, int listId, int row, int column) {
    Host().TapAt([this, &page, listId, row, column] {
      MListCtrl* list = List(page, listId);
      if (!list) return tagMPOINT{-1, -1};
      const MRect& r = list->m_rcWindow;
      for (int y = r.top; y <= r.bottom; y += 2)
        for (int x = r.left + 2; x < r.right - 30; x += 10) {
          int hit = -1, col = -1;
          bool header = false;
          MRect cell;
          if (list->CalculateClick(x, y, &hit, &col, &header, &cell) && !header && hit == row &&
              col == column)
            return tagMPOINT{x + 4, y + 4};
        }
      return tagMPOINT{-1, -1};
    });
  }
  // The main window's footer key released over an embedded page.
  i64 Footer(MWnd& page, int key) { return page.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, key); }
  std::string m_strConfigBefore;
};

// ---- the test protocol ------------------------------------------------------

TEST_F(EmergencyPages, TheProtocolListsResultsNewestFirstAndKeepsTheSelectionWhenResultsArrive) {
  Device(0, 5, 1)->m_szText1[0] = 0;
  std::strcpy(Device(0, 5, 1)->m_szText1, "Exit hall");
  for (int i = 0; i < 30; ++i) Result(5, i == 3 || i == 20 ? 2 : 0, static_cast<u16>(1 << (10 + i % 6)));
  StatusWnd page;
  Embed(page, STATUSWND_TEMPLATE);
  MListCtrl* list = List(page, STATUSWND_ID_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->NoOfItems(), 30);
  SaveScreen("book");
  // Row 0 is the newest entry: i = 29, test group 29 % 6 + 1 = 6.
  const u8* newest = page.ptRowEntry(0);
  ASSERT_NE(newest, nullptr);
  TestEntry e;
  std::memcpy(static_cast<void*>(&e), newest, sizeof e);
  EXPECT_EQ(e.u16GroupMask, 1 << 15);
  EXPECT_EQ(page.ptRowEntry(30), nullptr);  // past the oldest: no repeated row

  // "Error" from row 0 goes to the newest failure (i = 20, row 9), then the
  // next older one (i = 3, row 26); from there nothing older has failed.
  const int expected[] = {9, 26, 26};
  for (int want : expected) {
    TapCtrl(page, STATUSWND_ID_ERROR);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(list->GetSelectedItem(), want);
  }
  EXPECT_GE(26, list->m_i32TopIndex);
  SaveScreen("error_row");

  // Three new results while scrolled down: the same entry stays selected and
  // the same rows stay in view.
  const int top = list->m_i32TopIndex;
  for (int i = 0; i < 3; ++i) Result(5, 0);
  page.UpdateList(true);
  EXPECT_EQ(list->NoOfItems(), 33);
  EXPECT_EQ(list->GetSelectedItem(), 29);
  EXPECT_EQ(list->m_i32TopIndex, top + 3);
  page.DestroyWindow();
}

TEST_F(EmergencyPages, TouchingTheTestCellStartsTheChosenTestOnThatRowsUnit) {
  StartWithSimulator("gear A short=5 type=1 groups=10\ngear A short=6 type=1 groups=10\n");
  RecordsFromGear();
  Result(6, 0);
  Result(5, 0);  // row 0
  StatusWnd page;
  Embed(page, STATUSWND_TEMPLATE);
  TapCell(page, STATUSWND_ID_LIST, 1, 2);
  WhenModal(STARTTEST_TEMPLATE).Wait(40).Call([this] { SaveScreen("start_test"); });
  TapId(STARTTEST_ID_DURATION);
  TapId(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_SHORT, 6));
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_SHORT, 5));
  EXPECT_EQ(Data().i32GetCurrentTestType(ADDR_SHORT, 6), TEST_DURATION);
  // Cancel starts nothing.
  TapCell(page, STATUSWND_ID_LIST, 0, 3);
  TapId(MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_SHORT, 5));
  page.DestroyWindow();
}

TEST_F(EmergencyPages, SendWritesTheChosenReportToTheUsbStickUnderItsTimeName) {
  char name[SAVERESULT_FILENAME_SIZE];
  SaveTestResultDlg::vFileName(MTime(tagMTIME{9, 8, 7, 5, 5, 3, 2026}), name, sizeof name);
  EXPECT_STREQ(name, "20260305_070809.txt");

  const std::string stick = m_home.Path() + "host/media/sda1/";
  // A stick mounted below the host root.
  std::filesystem::create_directories(stick);
  std::ofstream(m_home.File("host/proc/mounts")) << "/dev/sda1 /media/sda1 vfat rw 0 0\n";
  Device(0, 5, 1);
  Result(5, 1);
  std::tm at{};
  at.tm_year = 2026 - 1900;
  at.tm_mon = 2;
  at.tm_mday = 5;
  at.tm_hour = 7;
  at.tm_min = 8;
  at.tm_sec = 9;
  at.tm_isdst = -1;
  hosttest::SetWallClock(std::mktime(&at));
  Host().Run(2);
  StatusWnd page;
  Embed(page, STATUSWND_TEMPLATE);
  std::string shown;
  TapCtrl(page, STATUSWND_ID_SEND);
  WhenModal(SAVERESULT_TEMPLATE).Call([&] {
    shown = reinterpret_cast<const char*>(ptModalCtrl(SAVERESULT_ID_FILENAME)->GetWindowText());
  });
  TapId(SAVERESULT_ID_ALL);
  Host().Call([this] { SaveScreen("save_dialog"); });
  TapId(MDLG_OK);
  Host()
      .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Wait(40)
      .Call([this] { SaveScreen("written"); });
  TapId(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(shown, "20260305_070809.txt");
  const std::string report = FileText(stick + "20260305_070809.txt");
  EXPECT_NE(report.find("All Test Protocol Entries"), std::string::npos) << report;
  EXPECT_NE(report.find("A5 (G1)"), std::string::npos) << report;
  page.DestroyWindow();
}

// ---- the schedule dialogs -----------------------------------------------------

TEST_F(EmergencyPages, TheScheduleShowsOneIntervalAndOkStoresASingleFlag) {
  Data().m_u32FunctionTestSchedule = 10;  // bits 1 and 3: every 2nd week wins
  Data().m_u32DurationTestSchedule = 0;
  Data().m_tStatusCheckTime = kMTimeEpoch;
  TestScheduleDlg dlg;
  bool second = false, manual = false;
  std::string comm;
  WhenModal(TESTSCHEDULE_TEMPLATE).Call([&] {
    second = dynamic_cast<MCheckBox*>(ptModalCtrl(1002))->GetCheck();
    manual = dynamic_cast<MCheckBox*>(ptModalCtrl(1004))->GetCheck();
    comm = reinterpret_cast<const char*>(ptModalCtrl(TESTSCHEDULE_ID_COMM_TIME)->GetWindowText());
  });
  Host().Wait(40).Call([this] { SaveScreen("schedule"); });
  TapId(1006);  // quarterly
  // The communication test at 06:45 through the time picker.
  TapId(TESTSCHEDULE_ID_COMM_TIME);
  WhenModal(MPICK_TMPL_TIME).Call([] {
    auto* p = dynamic_cast<MTimePickerDlg*>(theSystem.GetSysModalWnd());
    p->SetDlgItemValue(MPICK_ID_HOUR, 6, false);
    p->SetDlgItemValue(MPICK_ID_MINUTE, 45, false);
    p->SetDlgItemValue(MPICK_ID_SECOND, 30, false);
  });
  TapId(MDLG_OK);
  WhenModal(TESTSCHEDULE_TEMPLATE);
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(dlg, TESTSCHEDULE_TEMPLATE), MDLG_OK);
  EXPECT_TRUE(second);
  EXPECT_TRUE(manual);
  EXPECT_EQ(comm, "00:00");
  EXPECT_EQ(Data().m_u32FunctionTestSchedule, 2u);
  EXPECT_EQ(Data().m_u32DurationTestSchedule, 2u);
  EXPECT_EQ(Data().m_tStatusCheckTime.u8Hour, 6);
  EXPECT_EQ(Data().m_tStatusCheckTime.u8Minute, 45);
  EXPECT_EQ(Data().m_tStatusCheckTime.u8Second, 0);
  EXPECT_TRUE(ConfigStored());
}

TEST_F(EmergencyPages, ExtendedGroupTimesReachMemoryButCancelOfTheScheduleStoresNothing) {
  TestScheduleDlg dlg;
  TapId(TESTSCHEDULE_ID_EXTENDED);
  WhenModal(EXTSCHEDULE_TEMPLATE).Call([] {
    auto* ext = dynamic_cast<MDialogTmplWnd*>(theSystem.GetSysModalWnd());
    ext->DlgItemSelectItem(EXTSCHEDULE_ID_WEEKDAY_FIRST + 1, 4, false);   // G2 on Thursday
    ext->DlgItemSelectItem(EXTSCHEDULE_ID_WEEKDAY_FIRST + 2, -1, false);  // G3: none chosen
  });
  Host().Wait(40).Call([this] { SaveScreen("extended"); });
  TapId(MDLG_OK);
  WhenModal(TESTSCHEDULE_TEMPLATE);
  TapId(MDLG_CANCEL);
  const u8 g3 = Data().m_atTestScheduleTime[2].u8WeekDay;
  EXPECT_EQ(RunPage(dlg, TESTSCHEDULE_TEMPLATE), MDLG_CANCEL);
  EXPECT_EQ(Data().m_atTestScheduleTime[1].u8WeekDay, 5);
  EXPECT_EQ(Data().m_atTestScheduleTime[2].u8WeekDay, g3);  // no weekday 0
  EXPECT_FALSE(ConfigStored());
}

// ---- the features and naming pages in a one-page sheet ---------------------------

template <class P>
class OnePage : public MOnePageSheet {
 public:
  OnePage() : MOnePageSheet(U("Emergency"), 0) {}
  P m_tPage;

 protected:
  MWnd* ptCreatePage(const MRect& r) override {
    return m_tPage.bCreateEmbedded(this, r) ? &m_tPage : nullptr;
  }
  // The sheet holds its page by value: the window goes, the object stays.
  bool OnDestroyPropPage(MWnd* page) override {
    if (page) MPropSheet::OnDestroyPropPage(page);
    return true;
  }
};

TEST_F(EmergencyPages, FeaturesProgramTheProlongTimeAndSendRestAndInhibitToBothBuses) {
  StartWithSimulator("gear A short=5 type=1\ngear B short=2 type=1\ngear A short=62 type=6\n");
  OnePage<EMFeaturesPage> sheet;
  ASSERT_TRUE(sheet.Create(&Host().MainWnd(), 5029, 0, 0, 800, 446, U(""), MWS_VISIBLE | MWS_ENABLED));
  sheet.SetActivePage(0, 0, true);
  Host().Run(2);
  EMFeaturesPage& page = sheet.m_tPage;
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(EMFEATURES_ID_LAMPS)),
               "Send failure status to DALI A A62/A63");
  EXPECT_EQ(page.GetDlgItemSelectedItem(EMFEATURES_ID_PROLONG), 3);
  SaveScreen();
  const struct {
    int button;
    const char* frames;
  } cases[] = {{EMFEATURES_ID_PROGRAM, "A30A C101 FFEF FFEF"},
               {EMFEATURES_ID_REST, "C101 FFE0 FFE0"},
               {EMFEATURES_ID_INHIBIT, "C101 FFE1 FFE1"},
               {EMFEATURES_ID_RESET_INHIBIT, "C101 FFE2 FFE2"}};
  page.DlgItemSelectItem(EMFEATURES_ID_PROLONG, 4, false);  // 5 min.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Sim().vClearLog();
    TapCtrl(page, c.button);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Frames(0), c.frames);
    EXPECT_EQ(Frames(1), c.frames);
  }
  EXPECT_EQ(Data().m_i32EmergencyOption, 4);
  // The prolong time both buses carried is stored at once.
  EXPECT_TRUE(ConfigStored());

  // The lamps switched on send nothing; switched off, OFF to both once.
  const struct {
    bool on;
    const char* frames;
  } lamps[] = {{true, ""}, {false, "7D00 7F00"}};
  for (const auto& l : lamps) {
    Sim().vClearLog();
    TapCtrl(page, EMFEATURES_ID_LAMPS);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Data().m_bIndicatorLampsOn, l.on ? 1 : 0);
    EXPECT_EQ(Frames(0), l.frames);
  }
  sheet.DestroyWindow();
}

TEST_F(EmergencyPages, TheNamingPageNamesUnitsAndTestGroups) {
  for (auto& name : Data().m_au8GroupName) name[0] = 0;
  std::strcpy(Data().m_au8GroupName[1], "Stairs");
  {
    // No unit: an empty list, and its Edit does nothing.
    OnePage<NamePageEm> sheet;
    ASSERT_TRUE(sheet.Create(&Host().MainWnd(), 5029, 0, 0, 800, 446, U(""), MWS_VISIBLE | MWS_ENABLED));
    sheet.SetActivePage(0, 0, true);
    Host().Run(2);
    NamePageEm& page = sheet.m_tPage;
    EXPECT_EQ(page.GetDlgItemNumberOfItems(NAMEPAGEEM_ID_UNITS), 0);
    EXPECT_EQ(page.GetDlgItemNumberOfItems(NAMEPAGEEM_ID_GROUPS), 6);
    char text[200];
    const char* groups[] = {"G1:  ", "G2:  Stairs", "G3:  "};
    for (int r = 0; r < 3; ++r) {
      page.vGroupRowText(r, text, sizeof text);
      EXPECT_STREQ(text, groups[r]);
    }
    TapCtrl(page, NAMEPAGEEM_ID_EDIT_UNIT);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    EXPECT_NE(theSystem.GetSysModalWnd(), &theSystem.GetKeybWnd());
    sheet.DestroyWindow();
  }
  NewHost();
  std::strcpy(Device(0, 7, 1)->m_szText1, "Corridor");
  Device(1, 3, 1);
  Device(0, 8, 6);  // not an emergency unit
  OnePage<NamePageEm> sheet;
  ASSERT_TRUE(sheet.Create(&Host().MainWnd(), 5029, 0, 0, 800, 446, U(""), MWS_VISIBLE | MWS_ENABLED));
  sheet.SetActivePage(0, 0, true);
  Host().Run(2);
  NamePageEm& page = sheet.m_tPage;
  EXPECT_EQ(page.GetDlgItemNumberOfItems(NAMEPAGEEM_ID_UNITS), 2);
  char text[200];
  page.vUnitRowText(0, text, sizeof text);
  EXPECT_STREQ(text, "A7:  Corridor");
  page.vUnitRowText(1, text, sizeof text);
  EXPECT_STREQ(text, "B3:  ?");  // the name a new record gets
  SaveScreen();
  // The group name on the keyboard, at most 25 characters kept.
  page.DlgItemSelectItem(NAMEPAGEEM_ID_GROUPS, 1, false);
  TapCtrl(page, NAMEPAGEEM_ID_EDIT_GROUP);
  Host().When([] { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); });
  for (int i = 0; i < 10; ++i) Host().Key(MKEY_BACKSPACE);
  for (char c : std::string("Escape route north wing 2B")) Host().Key(static_cast<u8>(c));
  Host().Key(MKEY_RETURN);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_STREQ(Data().m_au8GroupName[1], "Escape route north wing 2");
  sheet.DestroyWindow();
}

// ---- the indicator-lamp page ------------------------------------------------------

TEST_F(EmergencyPages, TheLampPageOffersOnlyDevicesOfTypeZeroAndStoresThemWhenLeft) {
  StartWithSimulator("gear A short=62 type=0\ngear A short=5 type=1\ngear A short=7 type=6\n");
  RecordsFromGear();
  FailAddrSelPage page;
  Embed(page, FAILADDR_TEMPLATE);
  // Both lamps land on the one device of type 0 (63 wraps round to it).
  EXPECT_EQ(page.i32LampAddress(0), 62);
  EXPECT_EQ(page.i32LampAddress(1), 62);
  EXPECT_EQ(Frames(0), "FF06 7D05 FF06 7D05");
  SaveScreen();
  for (int key : {FAILADDR_ID_NEXT1, FAILADDR_ID_PREV1}) {
    Sim().vClearLog();
    TapCtrl(page, key);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(page.i32LampAddress(0), 62);
    EXPECT_EQ(Frames(0), "FF06 7D05");
  }
  EXPECT_EQ(Footer(page, FOOTER_KEY_HOME), 1);
  EXPECT_EQ(Data().m_u8IndicatorLampAddrA, 62);
  EXPECT_EQ(Data().m_u8IndicatorLampAddrB, 62);
  EXPECT_TRUE(ConfigStored());
  page.DestroyWindow();
}

TEST_F(EmergencyPages, WithoutADeviceOfTypeZeroTheLampAddressesStayAsStored) {
  StartWithSimulator("gear A short=5 type=1\n");
  RecordsFromGear();
  Data().m_u8IndicatorLampAddrA = 62;
  Data().m_u8IndicatorLampAddrB = 0;
  for (int visit = 0; visit < 2; ++visit) {
    FailAddrSelPage page;
    Embed(page, FAILADDR_TEMPLATE);
    EXPECT_EQ(page.i32LampAddress(0), -1);
    TapCtrl(page, FAILADDR_ID_NEXT2);
    ASSERT_TRUE(Host().RunScript());
    if (visit == 0) SaveScreen();
    EXPECT_EQ(Footer(page, FOOTER_KEY_PREV_CARD), 1);
    page.DestroyWindow();
  }
  EXPECT_EQ(Data().m_u8IndicatorLampAddrA, 62);
  EXPECT_EQ(Data().m_u8IndicatorLampAddrB, 0);
  EXPECT_EQ(Frames(0).find("05"), std::string::npos) << Frames(0);  // no RECALL MAX LEVEL
}

// ---- the emergency group page --------------------------------------------------------

TEST_F(EmergencyPages, GroupPagePlacesUngroupedUnitsAndWritesOnlyTheDifferences) {
  StartWithSimulator(
      "gear A short=13 type=1\ngear A short=4 type=1 groups=10,13\ngear B short=1 type=1 groups=11\n");
  RecordsFromGear();
  eZonePage page;
  Embed(page, EZONEPAGE_TEMPLATE);
  // A13 in no test group opens in G2 (13 mod 6 = 1); A4 is in G1 and G4.
  EXPECT_EQ(page.m_bModified, 1);
  EXPECT_EQ(page.GetNoOfAddr(0), 1);
  EXPECT_EQ(page.GetNoOfAddr(1), 2);  // A13 and B1
  EXPECT_EQ(page.GetNoOfAddr(3), 1);
  EXPECT_EQ(page.GetAddr(0, 0), 4);
  EXPECT_EQ(page.GetAddr(0, 3), 4);
  EXPECT_EQ(page.i32Selected(), 4);  // the first unit of bus A
  SaveScreen("opened");

  // Leaving with changes asks; Cancel stays.
  Host().When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; });
  TapId(MDLG_CANCEL);
  EXPECT_EQ(Footer(page, FOOTER_KEY_HOME), 0);
  ASSERT_TRUE(Host().ScriptDone());

  // The selector's label dragged onto G3, then save: ADD TO GROUP 12 for A4
  // and ADD TO GROUP 11 for A13 (placed on opening).
  MRect from = page.m_rcSelector, to;
  page.GetDlgItemWindowRect(EZONEPAGE_ID_LIST_FIRST + 2, &to);
  const int fx = (from.left + from.right) / 2, fy = (from.top + from.bottom) / 2;
  const int tx = (to.left + to.right) / 2, ty = (to.top + to.bottom) / 2;
  Host().PenDown(fx, fy).PenMove((fx + tx) / 2, (fy + ty) / 2).PenMove(tx, ty).PenUp(tx, ty);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.GetNoOfAddr(2), 1);
  Sim().vClearLog();
  for (int round = 0; round < 2; ++round) {
    Host().When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; });
    TapId(MDLG_OK);
    EXPECT_EQ(Footer(page, EZONEPAGE_ID_SAVE), 0);
    ASSERT_TRUE(Host().ScriptDone());
    if (round == 0) {
      EXPECT_EQ(Frames(0), "096C 096C 1B6B 1B6B");
    } else {
      EXPECT_EQ(Frames(0), "");  // saving again sends nothing
    }
    Sim().vClearLog();
  }
  EXPECT_EQ(GearGroups(0, 4), (1 << 10) | (1 << 12) | (1 << 13));
  EXPECT_EQ(GearGroups(0, 13), 1 << 11);

  // Remove: the row of A4 in G4 goes at once; a later save sends nothing.
  page.DlgItemSelectItem(EZONEPAGE_ID_LIST_FIRST + 3, 0, false);
  TapCtrl(page, EZONEPAGE_ID_REMOVE);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.GetNoOfAddr(3), 0);
  EXPECT_EQ(GearGroups(0, 4), (1 << 10) | (1 << 12));
  Sim().vClearLog();
  Host().When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; });
  TapId(MDLG_OK);
  Footer(page, EZONEPAGE_ID_SAVE);
  EXPECT_EQ(Frames(0), "");
  SaveScreen("saved");
  // Saved: leaving asks nothing and stores the configuration.
  EXPECT_EQ(Footer(page, FOOTER_KEY_NEXT_CARD), 1);
  EXPECT_TRUE(ConfigStored());
  page.DestroyWindow();
}

// ---- the identification tool and the status information dialog ----------------------

TEST_F(EmergencyPages, TheIdentificationToolTurnsSixBinaryDigitsIntoAnAddress) {
  const struct {
    const char* digits;  // G green (1), R red (0), C clear
    const char* shown;
  } cases[] = {
      {"GRRRRG", "33"}, {"RRRRRR", "0"}, {"GGGGGGR", "63"}, {"GRRRRGCGG", "33"}, {"GRRRRGCRRRRRG", "1"}};
  // The pixels of the six lamps (left to right) as the screen shows them.
  auto lamps = [] {
    std::vector<u64> out;
    for (int id = COMMTOOL_ID_LAMP_LAST + 5; id >= COMMTOOL_ID_LAMP_LAST; --id)
      out.push_back(HeadlessHost::RegionHash(ptModalCtrl(id)->m_rcWindow));
    return out;
  };
  std::vector<u64> empty, red, afterClear, last;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    NewHost();
    afterClear.clear();
    CommToolDlg dlg;
    WhenModal(COMMTOOL_TEMPLATE).Wait(40).Call([&] { empty = lamps(); });
    for (const char* p = c.digits; *p; ++p) {
      TapId(*p == 'G' ? COMMTOOL_ID_ONE : *p == 'R' ? COMMTOOL_ID_ZERO : COMMTOOL_ID_CLEAR);
      if (*p == 'C') Host().Wait(40).Call([&] { afterClear = lamps(); });
    }
    std::string shown;
    Host().Wait(40).Call([&] {
      shown = reinterpret_cast<const char*>(ptModalCtrl(COMMTOOL_ID_ADDRESS)->GetWindowText());
      last = lamps();
      SaveScreen(c.digits);
    });
    TapId(MDLG_CANCEL);
    EXPECT_EQ(RunPage(dlg, COMMTOOL_TEMPLATE), MDLG_CANCEL);
    EXPECT_EQ(shown, c.shown);
    if (std::string(c.digits) == "RRRRRR") red = last;
    if (std::strchr(c.digits, 'C')) {
      // "clear" leaves six empty lamps, as the tool opened.
      EXPECT_EQ(afterClear, empty);
    }
    if (std::string(c.digits) == "GRRRRGCRRRRRG") {
      // Red drawn where green was shows red, as on a fresh lamp.
      ASSERT_EQ(red.size(), 6u);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(last[i], red[i]) << "lamp " << i;
      EXPECT_NE(last[5], red[5]);  // the last digit is green
    }
  }
}

TEST_F(EmergencyPages, TheStatusInformationListsWhatRuns) {
  auto show = [this](const char* name) {
    StatusInfoDlg dlg;
    std::string sq, voltage;
    // The values are drawn as they are set, before the dialog's face: the
    // screen is saved once the dialog is drawn whole.
    WhenModal(STATUSINFO_TEMPLATE).Wait(40).Call([&] {
      sq = reinterpret_cast<const char*>(ptModalCtrl(STATUSINFO_ID_SQ)->GetWindowText());
      voltage = reinterpret_cast<const char*>(ptModalCtrl(STATUSINFO_ID_VOLTAGE)->GetWindowText());
      SaveScreen(name);
    });
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, STATUSINFO_TEMPLATE), MDLG_OK);
    EXPECT_EQ(voltage, ": unknown");
    return sq;
  };
  EXPECT_EQ(show("idle"), ": no runnig SQ");
  EXPECT_EQ(StatusInfoDlg::strRunningSchedules(Data()), ": no runnig SDL");
  EXPECT_EQ(StatusInfoDlg::strWeeklyPlan(Data()), ": no runnig SDLL");
  EXPECT_EQ(StatusInfoDlg::strCircadian(Data()), ": no");

  Data().m_atUserSequence[1].m_u8State = SEQSTATE_RUNNING;
  Data().m_atUserSequence[14].m_u8State = SEQSTATE_RUNNING;
  Data().m_atWeekdayProgram[2].m_u8State = SEQSTATE_RUNNING;
  Data().m_u8WeekPlanState = 1;
  Data().m_bDaylightOn = 1;
  NewHost();
  EXPECT_EQ(show("running"), ": SQ2, SQ15");
  EXPECT_EQ(StatusInfoDlg::strRunningSchedules(Data()), ": SDL3");
  EXPECT_EQ(StatusInfoDlg::strWeeklyPlan(Data()), ": SDLL1");
  EXPECT_EQ(StatusInfoDlg::strCircadian(Data()), ": yes");
  // All 99: the whole text, however long.
  for (Sequence& s : Data().m_atUserSequence) s.m_u8State = SEQSTATE_RUNNING;
  const std::string all = StatusInfoDlg::strRunningSequences(Data());
  EXPECT_EQ(all.substr(0, 9), ": SQ1, SQ");
  EXPECT_EQ(all.substr(all.size() - 6), ", SQ99");
  EXPECT_EQ(all.size(), 1u + 9 * 5 + 90 * 6 - 1);  // 585 characters
}

}  // namespace
