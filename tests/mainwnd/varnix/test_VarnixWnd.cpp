// The emergency edition's main window started headless in application mode 3
// against the simulator's emergency gear: the status page, the settings
// password, the identification repeated on the bus, a function test started
// by touches and one started by the schedule at its time (the wall clock is
// the test's), their results in the test protocol, and the running tests'
// text in the footer. Each screen is saved as a PNG in the build tree.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "BackBuffer.h"
#include "CommToolDlg.h"
#include "DevSearchDlg.h"
#include "LHostTest.h"
#include "MCheckBox.h"
#include "MKeybWnd.h"
#include "MListCtrl.h"
#include "MMailQueue.h"
#include "MMessageBox.h"
#include "MNumPad.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "MTestBook.h"
#include "MVarnixWnd.h"
#include "PageFixture.h"
#include "PageFooter.h"
#include "SMTPMail.h"
#include "SaveTestResultDlg.h"
#include "StartTestDlg.h"
#include "StatusInfoDlg.h"
#include "SystemWnd.h"
#include "TestScheduleDlg.h"

namespace {

const char* kInstallation = R"(
gear A short=5 type=1 groups=10
gear A short=6 type=1 groups=12 testfail=8
gear B short=2 type=1 groups=10
gear A short=62 type=6
gear A short=63 type=6
)";

class VarnixWnd : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
  }
  // The data model on the simulator in mode 3, with the units as the device
  // search records them, and the wall clock at a Tuesday morning.
  void StartEmergency() {
    StartWithSimulator(kInstallation);
    Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
    for (int bus = 0; bus < 2; ++bus)
      for (size_t i = 0; i < Sim().nGear(bus); ++i) {
        const tagSimGear g = Sim().tGear(bus, i);
        MDALIBusEx& b = bus ? Data().m_tDALIBusB : Data().m_tDALIBusA;
        DALIBallast* d = b.AddDevice(255, g.u8Short, g.u8DeviceType, 0);
        d->m_u16GroupMask = g.u16Groups;
      }
    std::strcpy(Data().m_au8FriendlyName, "Hall 2");
    std::strcpy(Data().m_tDALIBusA.ptGetDeviceAt(5, 3, 1)->m_szText1, "Exit hall");
    m_tWall = 1778572800;  // 2026-05-12 08:00:00 UTC
    hosttest::SetWallClock(m_tWall);
  }
  void Open() {
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    // The time message goes to the application's main window: this one, as
    // in the program.
    m_pHostMain = Host().App().m_pMainWnd;
    Host().App().m_pMainWnd = &wnd;
    Host().Run(3);
  }
  void TearDown() override {
    if (m_pHostMain) Host().App().m_pMainWnd = m_pHostMain;
    if (wnd.m_pParent) wnd.DestroyWindow();
    PageTest::TearDown();
  }
  // Settings, "Addressing/grouping" (the device search), a run of the method
  // to its end (atEnd then runs with the dialog open), "Edit Groups".
  void SearchAndEditGroups(int method, std::function<void()> atEnd) {
    TapKey(wnd, MVarnixWnd::ID_SETTINGS);
    TapKey(wnd, MVarnixWnd::ID_ADDRESSING);
    ASSERT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_SEARCH);
    auto* sheet = dynamic_cast<DevSearchWnd*>(wnd.m_pActivePage);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->ptPage(), nullptr);
    Host().Run(2);
    SaveScreen("search");
    DevSearchDlg::s_u32PumpPasses = 1;
    TapCtrl(*sheet->ptPage(), method);
    TapCtrl(*sheet->ptPage(), IDC_SEARCH_START);
    Host()
        .When([] {
          usleep(2000);
          MWnd* w = ptModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
          return w && w->IsWindowEnabled();
        })
        .Call([&] {
          if (atEnd) atEnd();
          SaveScreen("search completed");
        });
    TapId(IDC_PROGRESS_EDIT_GROUPS);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    DevSearchDlg::s_u32PumpPasses = 2000;
  }
  // The settings key, "Commissioning Test" and OK on its question: a
  // function test of all units, started once the script runs.
  void QueueCommissioningTest() {
    TapKey(wnd, MVarnixWnd::ID_SETTINGS);
    MRect r;
    wnd.GetControlRect(MVarnixWnd::ID_COMMISSIONING_TEST, &r);
    Host().Tap(r.left + 5, r.top + 5);
    WhenModal(STARTTEST_ALL_TEMPLATE);
    TapId(MDLG_OK);
  }
  // n seconds on the wall clock, one time message each.
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) {
      hosttest::SetWallClock(++m_tWall);
      Host().Run(1);
    }
  }
  std::string Text(int id) {
    u8* t = nullptr;
    wnd.GetControlText(id, &t);
    return t ? reinterpret_cast<const char*>(t) : "<none>";
  }
  u8 TextColour(int id) {
    MSkinableCtrl* c = wnd.GetSkin() ? wnd.GetSkin()->ptFindControl(id) : nullptr;
    return c ? c->m_au8Colors[MSKC_COL_TEXT] : 0;
  }
  int Entries() {
    int n = 0;
    Data().m_tTestBook.tGotoLastEntry(&n, TESTBOOK_TESTENTRY);
    return n;
  }
  // The timer of 500 ms on the clock the simulator's tests run on.
  void Ms(u32 ms) {
    Host().SetPassLimit(static_cast<int>(ms) * 4 + 1000);
    ASSERT_TRUE(Host().Wait(ms).RunScript());
  }
  // The window open five seconds before the minute at which a weekly
  // function test of G3 (unit A6) is scheduled; nothing runs yet.
  void ScheduleG3ForTheNextMinute() {
    StartEmergency();
    std::tm now{};
    localtime_r(&m_tWall, &now);
    Data().m_u32FunctionTestSchedule = 1;  // weekly
    Data().m_u32DurationTestSchedule = 0;
    MTime at = kMTimeEpoch;
    at.u8WeekDay = static_cast<u8>(now.tm_wday + 1);
    at.u8Hour = static_cast<u8>(now.tm_hour);
    at.u8Minute = static_cast<u8>((now.tm_min + 1) % 60);
    if (at.u8Minute == 0) at.u8Hour = static_cast<u8>((at.u8Hour + 1) % 24);
    Data().m_atTestScheduleTime[2] = at;  // G3: unit A6
    Data().m_tStatusCheckTime.u8Hour = static_cast<u8>((now.tm_hour + 12) % 24);
    Open();
    m_tWall += 55 - now.tm_sec;
    Seconds(1);
    EXPECT_FALSE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
  }
  // A page of the window drawn in the dark of the home screens (no pixel of
  // the dialogs' plain grey between its controls) with its title in light ink.
  ::testing::AssertionResult DarkPageWithLightText(MDialogTmplWnd& page, int title) {
    const MRect below{0, PAGE_BOTTOM - 8, 799, PAGE_BOTTOM - 1};
    if (!HeadlessHost::IsRectFilled(below, 0))
      return ::testing::AssertionFailure() << "the page's foot is not dark";
    MWnd* t = page.GetDlgItem(title);
    if (!t) return ::testing::AssertionFailure() << "no title " << title;
    const MRect& r = t->m_rcWindow;
    int light = 0, plain = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        light += HeadlessHost::IsPixel(x, y, 0xFF);
        plain += HeadlessHost::IsPixel(x, y, 146);
      }
    if (light == 0 || plain > 0)
      return ::testing::AssertionFailure() << "title: " << light << " light, " << plain << " grey pixels";
    return ::testing::AssertionSuccess();
  }
  static constexpr int PAGE_BOTTOM = MVarnixWnd::PAGE_HEIGHT;
  MVarnixWnd wnd;
  MWnd* m_pHostMain = nullptr;
  time_t m_tWall = 0;
};

TEST_F(VarnixWnd, StatusPageShowsOkOrErrorInTheStatusColour) {
  StartEmergency();
  const struct {
    int faulty;
    const char* status;
    const char* units;
    u8 colour;
  } cases[] = {{0, "OK", "3 Emergency units installed", MdimoraAppData::tGetColor(1)},
               {1, "ERROR", "ERROR", MdimoraAppData::tGetColor(2)}};
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Data().m_tTestMachine.InitDeviceTestStatus(6, c.faulty > 0);
    wnd.SetPageContent(MVarnixWnd::PAGE_STATUS, true);
    Host().Run(2);
    EXPECT_EQ(Text(MVarnixWnd::ID_SYSTEM_STATUS), c.status);
    EXPECT_EQ(Text(MVarnixWnd::ID_UNITS), c.units);
    EXPECT_EQ(Text(MVarnixWnd::ID_SYSTEM_NAME), "Hall 2\n \nSystem Status:");
    for (int id : {MVarnixWnd::ID_SYSTEM_STATUS, MVarnixWnd::ID_SYSTEM_NAME, MVarnixWnd::ID_DATE_TIME,
                   MVarnixWnd::ID_UNITS})
      EXPECT_EQ(TextColour(id), c.colour) << id;
    SaveScreen(c.status);
  }
}

// The units line at the foot of the status page turns from the installed
// units to ERROR in place when the commissioning test started by touches
// finds A6's lamp failure: nothing of the old text stays (the line and the
// rows round it are pixel for pixel what a fresh drawing of the page shows).
TEST_F(VarnixWnd, TheUnitsLineTurnsToErrorWithoutLeavingPixelsOfTheOldText) {
  StartEmergency();
  Open();
  QueueCommissioningTest();
  ASSERT_TRUE(Host().RunScript());
  TapKey(wnd, MVarnixWnd::ID_INFO);
  EXPECT_EQ(Text(MVarnixWnd::ID_UNITS), "3 Emergency units installed");
  const MRect line{0, 410, 799, MVarnixWnd::FOOTER_Y - 1};
  const auto pixels = [&line] {
    std::vector<u32> px;
    for (int y = line.top; y <= line.bottom; ++y)
      for (int x = line.left; x <= line.right; ++x) px.push_back(HeadlessHost::Pixel(x, y));
    return px;
  };
  const std::vector<u32> ok = pixels();
  Seconds(48);
  Ms(600);
  ASSERT_EQ(Text(MVarnixWnd::ID_UNITS), "ERROR");
  SaveScreen("units_line_error");
  const std::vector<u32> changed = pixels();
  EXPECT_NE(changed, ok);
  wnd.SetPageContent(MVarnixWnd::PAGE_STATUS, true);
  Host().Run(2);
  const std::vector<u32> fresh = pixels();
  size_t diff = 0, first = 0;
  for (size_t i = 0; i < fresh.size(); ++i)
    if (fresh[i] != changed[i] && !diff++) first = i;
  const int w = line.right - line.left + 1;
  EXPECT_EQ(diff, 0u) << "first at " << line.left + static_cast<int>(first) % w << ","
                      << line.top + static_cast<int>(first) / w;
}

TEST_F(VarnixWnd, SettingsAskTheMaskedPasswordAndOpenOnlyForTheConfigurationPin) {
  Data().m_u8ConfigLock = 1;
  Data().m_u32ServiceCode = 3857;  // the home screen's master code opens nothing here
  Open();
  const struct {
    const char* typed;
    bool opens;
  } cases[] = {{"1234", false}, {"3857", false}, {"7395", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TapKey(wnd, MVarnixWnd::ID_INFO);  // re-arms the lock
    ASSERT_EQ(wnd.m_u8Locked, 1);
    bool masked = false;
    MRect r;
    wnd.GetControlRect(MVarnixWnd::ID_SETTINGS, &r);
    Host().Tap(r.left + 5, r.top + 5);
    WhenModal(MNUMPAD_TEMPLATE).Call([&] {
      masked = dynamic_cast<MNumPad*>(theSystem.GetSysModalWnd())->m_bMasked;
    });
    for (const char* p = c.typed; *p; p++) TapId(MNUMPAD_ID_DIGIT0 + (*p - '0'));
    if (c.opens) Host().Call([this] { SaveScreen("password"); });
    TapId(MDLG_OK);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_TRUE(masked);
    EXPECT_EQ(wnd.m_i32Page, c.opens ? MVarnixWnd::PAGE_SETTINGS : MVarnixWnd::PAGE_STATUS);
  }
  SaveScreen("settings");
  // Between the settings pages the lock stays open; home re-arms it.
  TapKey(wnd, MVarnixWnd::ID_SETTINGS);
  EXPECT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_SETTINGS);
  // The identification tool's key reads its own text in every language of
  // the edition, not the colour scenes' text of the same number.
  MApplication* app = theSystem.GetApp();
  for (int language : {1, 0, 3, 4, 8, 9}) {
    SCOPED_TRACE(language);
    theSystem.SetLanguage(language, false);
    TapKey(wnd, MVarnixWnd::ID_SETTINGS);
    u8* text = nullptr;
    wnd.GetControlText(MVarnixWnd::ID_IDENT_TOOL, &text);
    ASSERT_NE(text, nullptr);
    const std::string key = reinterpret_cast<const char*>(text);
    if (language == 1) {
      EXPECT_EQ(key, "Identification Tool");
    }
    EXPECT_EQ(key, reinterpret_cast<const char*>(app->LoadStringResource(MVarnixWnd::STR_IDENT_TOOL)));
    EXPECT_NE(key, reinterpret_cast<const char*>(app->LoadStringResource(MVarnixWnd::ID_IDENT_TOOL)));
  }
  theSystem.SetLanguage(1, false);
  TapKey(wnd, MVarnixWnd::ID_INFO);
  EXPECT_EQ(wnd.m_u8Locked, 1);
}

TEST_F(VarnixWnd, IdentificationRepeatsEveryThreeSecondsUntilSwitchedOff) {
  StartEmergency();
  Open();
  TapKey(wnd, MVarnixWnd::ID_SETTINGS);
  Sim().vClearLog();
  TapKey(wnd, MVarnixWnd::ID_IDENT_A);
  EXPECT_TRUE(wnd.IsControlStyleSet(MVarnixWnd::ID_IDENT_A, MSKC_LATCHED));
  SaveScreen("identifying");
  Ms(520);  // the next tick of 500 ms has sent it
  EXPECT_EQ(Frames(0), "C101 FFF0 FFF0");
  EXPECT_EQ(Frames(1), "");
  Sim().vClearLog();
  Ms(3000);  // once more after 3 s
  EXPECT_EQ(Frames(0), "C101 FFF0 FFF0");
  TapKey(wnd, MVarnixWnd::ID_IDENT_A);
  EXPECT_FALSE(wnd.IsControlStyleSet(MVarnixWnd::ID_IDENT_A, MSKC_LATCHED));
  Sim().vClearLog();
  Ms(3500);
  EXPECT_EQ(Frames(0), "");
}

TEST_F(VarnixWnd, AFunctionTestStartedByTouchesEndsInTheTestProtocol) {
  StartEmergency();
  Open();
  // The running key with no test running asks nothing and stops nothing.
  TapKey(wnd, MVarnixWnd::ID_RUNNING);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  TapKey(wnd, MVarnixWnd::ID_SETTINGS);
  MRect r;
  wnd.GetControlRect(MVarnixWnd::ID_COMMISSIONING_TEST, &r);
  Host().Tap(r.left + 5, r.top + 5);
  WhenModal(STARTTEST_ALL_TEMPLATE).Wait(40).Call([this] { SaveScreen("all_units"); });
  TapId(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
  EXPECT_EQ(Data().i32GetCurrentTestType(ADDR_BROADCAST, 0), TEST_FUNCTION);
  // The start command of the function test by broadcast on both buses.
  EXPECT_NE(Frames(0).find("C101 FFE3 FFE3"), std::string::npos) << Frames(0);
  EXPECT_NE(Frames(1).find("C101 FFE3 FFE3"), std::string::npos) << Frames(1);
  // The footer's text: function tests in G1 (A5, B2) and G3 (A6).
  char groups[40], types[40];
  MVarnixWnd::vRunningTestTexts(Data(), groups, sizeof groups, types, sizeof types);
  EXPECT_STREQ(groups, "G1,3");
  EXPECT_STREQ(types, "FT");
  Ms(600);
  EXPECT_EQ(wnd.m_u8RunIndicatorShown, 1);
  SaveScreen("running");

  Seconds(48);
  EXPECT_EQ(Entries(), 3);
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
  Ms(600);
  EXPECT_EQ(wnd.m_u8RunIndicatorShown, 0);
  TapKey(wnd, MVarnixWnd::ID_INFO);
  EXPECT_EQ(Text(MVarnixWnd::ID_SYSTEM_STATUS), "ERROR");  // A6 has a lamp failure
  SaveScreen("error");
  TapKey(wnd, MVarnixWnd::ID_PROTOCOL);
  ASSERT_EQ(wnd.m_pActivePage, &wnd.m_tStatusWnd);
  EXPECT_EQ(wnd.m_tStatusWnd.GetDlgItemNumberOfItems(STATUSWND_ID_LIST), 3);
  Host().Run(2);
  SaveScreen("protocol");
  // The status cells: "OK" stands clear of both grid lines of its row; a
  // failed row says in words what failed, left of its cause images.
  {
    auto* list = dynamic_cast<MListCtrl*>(wnd.m_tStatusWnd.GetDlgItem(STATUSWND_ID_LIST));
    ASSERT_NE(list, nullptr);
    const MRect& cl = list->m_rcClient;
    const int h = list->m_i32RowHeight, left = cl.left + 120 + 180 + 170 + 5, right = cl.right - 2;
    const u32 grid = HeadlessHost::Rgb(list->m_u8GridColor);
    int okRows = 0, failedRows = 0;
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(row);
      // The row's first pixel row: h rows of its own, then a grid line.
      const int top = cl.top + list->m_i32HeaderHeight + row * (h + 1);
      const u32 ground = BackBufferPixel(cl.left + 2, top + h / 2);
      auto ink = [&](int y, int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x) n += BackBufferPixel(x, y) != ground && BackBufferPixel(x, y) != grid;
        return n;
      };
      const u8* entry = wnd.m_tStatusWnd.ptRowEntry(row);
      ASSERT_NE(entry, nullptr);
      u32 result = 0;
      std::memcpy(&result, entry + offsetof(TestEntry, u32Result), sizeof result);
      if (result == 0) {
        ++okRows;
        EXPECT_EQ(ink(top, left, right), 0) << "the row under the upper grid line";
        EXPECT_EQ(ink(top + h - 1, left, right), 0) << "the row over the lower grid line";
      } else {
        ++failedRows;
        // At the cell's left: a line of text across the row.
        int inked = 0;
        for (int y = top + 1; y < top + h - 1; ++y) inked += ink(y, left, left + 40);
        EXPECT_GT(inked, 40) << "the failure's text";
      }
    }
    EXPECT_GT(okRows, 0);
    EXPECT_GT(failedRows, 0);
  }

  // Cancelling tests: the question comes only while tests run; Yes stops them.
  ASSERT_TRUE(Data().bStartTest(TEST_DURATION, ADDR_SHORT, 5));
  wnd.GetControlRect(MVarnixWnd::ID_RUNNING, &r);
  Host().Tap(r.left + 5, r.top + 5);
  // The screen once the question is drawn.
  Host()
      .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Wait(40)
      .Call([this] { SaveScreen("cancel_tests"); });
  TapId(MDLG_YES);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
}

TEST_F(VarnixWnd, AScheduledFunctionTestStartsAtItsTimeOnTheTestsClock) {
  ScheduleG3ForTheNextMinute();
  Seconds(10);  // the minute turns
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 12));
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_GROUP, 10));
  Seconds(48);
  EXPECT_EQ(Entries(), 1);
}

// A fresh emergency panel finds its units by touch: settings, "Addressing/
// grouping" opens the device search, a system extension addresses the new
// units and stores them as it ends, and "Edit Groups" leads to the groups.
TEST_F(VarnixWnd, AFreshPanelSearchesItsUnitsAndGoesOnToTheGroups) {
  StartWithSimulator(
      "gear A short=none type=1 random=0x200000 keeprandom=255\n"
      "gear A short=none type=1 random=0x100000 keeprandom=255\n"
      "gear B short=none type=1\n");
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  NewHost(500000);
  theSystem.SetLanguage(1, false);
  const std::string config = m_home.Path() + "ConfigData.bin";
  ASSERT_FALSE(std::filesystem::exists(config));
  Open();
  bool storedAtTheEnd = false;
  SearchAndEditGroups(IDC_SEARCH_METHOD_EXTEND, [&] { storedAtTheEnd = std::filesystem::exists(config); });
  EXPECT_TRUE(storedAtTheEnd);
  EXPECT_EQ(Sim().tGear(0, 1).u8Short, 0);
  EXPECT_EQ(Sim().tGear(0, 0).u8Short, 1);
  EXPECT_EQ(Sim().tGear(1, 0).u8Short, 0);
  for (int a : {0, 1}) {
    const DALIBallast* d = Data().m_tDALIBusA.ptGetDeviceAt(a, 3, 255);
    ASSERT_NE(d, nullptr) << a;
    EXPECT_EQ(d->m_u8DeviceType, 1);
  }
  EXPECT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_GROUPS);
  Host().Run(2);
  SaveScreen("groups");
}

// From the groups (reached through the search) the lamps are the next card
// and back; each page answers before it is left.
TEST_F(VarnixWnd, TheGroupAndLampPagesAreReachedThroughTheSearchAndAnswerBeforeLeaving) {
  StartEmergency();
  NewHost(500000);
  theSystem.SetLanguage(1, false);
  Open();
  SearchAndEditGroups(IDC_SEARCH_METHOD_GROUPING, nullptr);
  ASSERT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_GROUPS);
  Host().Run(2);
  // Every unit is in a test group: nothing to ask; the lamps are next.
  TapKey(wnd, FOOTER_KEY_NEXT_CARD);
  ASSERT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_LAMPS);
  Host().Run(2);
  SaveScreen("lamps");
  EXPECT_TRUE(DarkPageWithLightText(wnd.m_tFailAddrSelPage, FAILADDR_ID_TITLE));
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  EXPECT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_GROUPS);
  TapKey(wnd, MVarnixWnd::ID_PROTOCOL);
  EXPECT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_PROTOCOL);
  Host().Run(2);
  EXPECT_TRUE(DarkPageWithLightText(wnd.m_tStatusWnd, STATUSWND_ID_TITLE));
}

TEST_F(VarnixWnd, TheConfigurationSheetShowsTheEmergencyCardsAndLeavingStoresTheConfiguration) {
  StartEmergency();
  Open();
  TapKey(wnd, MVarnixWnd::ID_SETTINGS);
  TapKey(wnd, MVarnixWnd::ID_CONFIGURATION);
  ASSERT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_CONFIGURATION);
  Host().Run(3);
  auto* sheet = dynamic_cast<SystemWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->m_pParent, &wnd);
  EXPECT_EQ(sheet->m_rcWindow.bottom - sheet->m_rcWindow.top, MVarnixWnd::PAGE_HEIGHT);
  // No user page files: display, system, names, TCP/IP, emergency, e-mail.
  ASSERT_EQ(sheet->GetNumberOfPages(), 6);
  EXPECT_STREQ(reinterpret_cast<const char*>(sheet->GetCardText(4, 0, nullptr)), "Emergency");
  EXPECT_STREQ(reinterpret_cast<const char*>(sheet->GetCardText(5, 0, nullptr)), "eMail");
  EXPECT_EQ(sheet->GetPageWnd(), &sheet->m_tDisplaySettingsWnd);
  SaveScreen("configuration");

  // The footer's card keys are the sheet's: back from the first card to the
  // e-mail card, back to the emergency features, forward to the e-mail card.
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  Host().Run(3);
  EXPECT_EQ(sheet->GetActivePage(), 5);
  EXPECT_EQ(sheet->GetPageWnd(), &sheet->m_tMailDlg);
  SaveScreen("email");
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  Host().Run(3);
  EXPECT_EQ(sheet->GetPageWnd(), &sheet->m_tFeaturesPage);
  SaveScreen("features");
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  Host().Run(3);
  EXPECT_EQ(sheet->GetPageWnd(), &sheet->m_tNamePageEm);
  SaveScreen("names");

  // The test-log key leaves the sheet, which stores the configuration.
  const std::string config = m_home.Path() + "ConfigData.bin";
  std::filesystem::remove(config);
  TapKey(wnd, MVarnixWnd::ID_PROTOCOL);
  EXPECT_EQ(wnd.m_i32Page, MVarnixWnd::PAGE_PROTOCOL);
  EXPECT_FALSE(MfwIsWindowAlive(sheet));
  EXPECT_TRUE(std::filesystem::exists(config));
}

TEST_F(VarnixWnd, AScheduledMinuteInsideABlockedPassIsCaughtUp) {
  ScheduleG3ForTheNextMinute();
  // One pass that took three minutes: the scheduled minute fell inside it.
  m_tWall += 180;
  Seconds(1);
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 12));
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_GROUP, 10));
  Seconds(48);
  EXPECT_EQ(Entries(), 1);
  Seconds(70);
  EXPECT_EQ(Entries(), 1) << "started once";
}

// The running-test text's two lines, from above the footer down to the
// screen's edge, left of the blinking running image.
const MRect kStatusText{662, 430, 745, 479};

TEST_F(VarnixWnd, TheRunningTestTextIsErasedBeforeItIsDrawnAndGoesWhenTheTestsEnd) {
  StartEmergency();
  Open();
  Ms(600);
  const u64 idle = HeadlessHost::RegionHash(kStatusText);
  // A duration test of A6 (G3), started through the data model's facade as
  // the test log page starts one unit; duration tests outlast the test.
  ASSERT_TRUE(Data().bStartTest(TEST_DURATION, ADDR_SHORT, 6));
  Ms(600);
  const u64 drawn = HeadlessHost::RegionHash(kStatusText);
  EXPECT_NE(drawn, idle);
  SaveScreen("dt_g3");
  // Another text in its place: the same pixels as after a full redraw.
  ASSERT_TRUE(Data().bStartTest(TEST_DURATION, ADDR_SHORT, 5));
  Ms(600);
  const u64 changed = HeadlessHost::RegionHash(kStatusText);
  wnd.RedrawWindow();
  Ms(600);
  EXPECT_EQ(changed, HeadlessHost::RegionHash(kStatusText));
  SaveScreen("dt_g13");
  // The tests end: the text is gone.
  ASSERT_TRUE(Data().bStopTest(false, ADDR_BROADCAST, 0));
  Ms(600);
  EXPECT_EQ(HeadlessHost::RegionHash(kStatusText), idle);
  SaveScreen("ended");
}

TEST_F(VarnixWnd, CancellingTheRunningTestsStartsNothingASecondLater) {
  StartEmergency();
  Open();
  // A function test of all units, then a duration test of G1 asked for while
  // it runs: queued on A5 and B2.
  ASSERT_TRUE(Data().bStartTest(TEST_FUNCTION, ADDR_BROADCAST, 0));
  EXPECT_FALSE(Data().bStartTest(TEST_DURATION, ADDR_GROUP, 10));
  Sim().vClearLog();
  MRect r;
  wnd.GetControlRect(MVarnixWnd::ID_RUNNING, &r);
  Host().Tap(r.left + 5, r.top + 5);
  TapId(MDLG_YES);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
  Sim().vClearLog();
  Seconds(3);
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_BROADCAST, 0)) << "the queued duration test stays dropped";
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "");
}

TEST_F(VarnixWnd, TheEMailCardSendsOffTheGuiThreadAndStaysAlive) {
  StartEmergency();
  // A server that takes the connection and never greets: the socket listens
  // and nothing accepts it.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  const std::string server = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  vSetMailTimeouts(1, 3, 1);
  Open();
  TapKey(wnd, MVarnixWnd::ID_SETTINGS);
  TapKey(wnd, MVarnixWnd::ID_CONFIGURATION);
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  Host().Run(3);
  auto* sheet = dynamic_cast<SystemWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  eMailDlg& card = sheet->m_tMailDlg;
  ASSERT_EQ(sheet->GetPageWnd(), &card);
  // The card is its template: no OK or Cancel of its own.
  EXPECT_EQ(card.GetDlgItem(MDLG_OK), nullptr);
  EXPECT_EQ(card.GetDlgItem(MDLG_CANCEL), nullptr);
  SaveScreen("card");

  // The server typed on the keyboard, then "send test email".
  MKeybWnd& kb = theSystem.GetKeybWnd();
  TapCtrl(card, EMAIL_ID_SERVER);
  Host().When([&] { return theSystem.GetSysModalWnd() == &kb; });
  for (int i = 0; i < 40; ++i) Host().Key(MKEY_BACKSPACE);
  for (char c : server) Host().Key(static_cast<u8>(c));
  Host().Key(MKEY_RETURN);
  Host().When([&] { return theSystem.GetSysModalWnd() != &kb; });
  TapCtrl(card, EMAIL_ID_SEND_TEST);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(MMailQueue::tGet().bIdle()) << "the mail is still on its way";
  // Meanwhile the card reacts at once.
  const auto before = std::chrono::steady_clock::now();
  TapCtrl(card, EMAIL_ID_IF_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_TRUE(dynamic_cast<MCheckBox*>(card.GetDlgItem(EMAIL_ID_IF_OK))->GetCheck());
  // The outcome shows on the card once it arrives.
  ASSERT_TRUE(MMailQueue::tGet().bWaitIdle(15000));
  Ms(600);
  const char* status = reinterpret_cast<const char*>(card.GetDlgItem(EMAIL_ID_STATUS)->GetWindowText());
  EXPECT_EQ(std::string(status).rfind("Send test mail:\n", 0), 0u) << status;
  EXPECT_GT(std::strlen(status), std::strlen("Send test mail:\n")) << status;
  SaveScreen("status");

  // Leaving the card stores its edits, as the sheet's other cards do.
  TapKey(wnd, FOOTER_KEY_NEXT_CARD);
  Host().Run(3);
  EXPECT_EQ(Data().tGetMailSettings().u32Flags & 1, 1u);
  EXPECT_EQ(Data().tGetMailSettings().strServer, server);
  TapKey(wnd, FOOTER_KEY_PREV_CARD);
  Host().Run(3);
  ASSERT_EQ(sheet->GetPageWnd(), &card);
  EXPECT_TRUE(dynamic_cast<MCheckBox*>(card.GetDlgItem(EMAIL_ID_IF_OK))->GetCheck());
  vSetMailTimeouts(15, 40, 15);
  close(fd);
}

}  // namespace

// The date line under the question to cancel the tests: the time goes on
// (the text changes each second) but the dimmed line is not drawn over.
// The footer's running field is the footer's bar while nothing runs; the
// running tests' two lines are drawn inside the footer in light ink; the date
// line's text stands whole inside its 15 rows.
TEST_F(VarnixWnd, TheRunningTextAndTheDateLineAreWholeAndLightOnTheDarkScreen) {
  StartEmergency();
  Open();
  Ms(600);
  const MRect slot{644, MVarnixWnd::FOOTER_Y, 799, 479};
  const u32 bar = HeadlessHost::Pixel(560, 465);  // the empty fourth slot
  int other = 0;
  for (int y = slot.top; y <= slot.bottom; ++y)
    for (int x = slot.left; x <= slot.right; ++x) other += HeadlessHost::Pixel(x, y) != bar;
  EXPECT_EQ(other, 0) << "the idle running field is not the footer's bar";
  const MRect above{600, 400, 799, MVarnixWnd::FOOTER_Y - 1};
  const u64 idleAbove = HeadlessHost::RegionHash(above);

  ASSERT_TRUE(Data().bStartTest(TEST_DURATION, ADDR_SHORT, 6));
  ASSERT_TRUE(Data().bStartTest(TEST_DURATION, ADDR_SHORT, 5));
  Ms(600);
  SaveScreen("running");
  int light = 0, dark = 0;
  for (int y = slot.top; y <= slot.bottom; ++y)
    for (int x = 662; x < 745; ++x) {
      light += HeadlessHost::IsPixel(x, y, 0xFF);
      dark += HeadlessHost::IsPixel(x, y, 0);
    }
  EXPECT_GT(light, 40) << "the running text is not in light ink";
  EXPECT_EQ(dark, 0) << "black ink in the running field";
  EXPECT_EQ(HeadlessHost::RegionHash(above), idleAbove) << "the running text reaches above the footer";
  // The indicator blinks: its two images one at a time, never over each other.
  const MRect image{746, 453, 799, 479};
  const u64 first = HeadlessHost::RegionHash(image);
  Ms(500);
  const u64 second = HeadlessHost::RegionHash(image);
  Ms(500);
  EXPECT_NE(first, second);
  EXPECT_EQ(HeadlessHost::RegionHash(image), first);
  // Behind the question of the running key the field stays, dimmed.
  QueueTapKey(wnd, MVarnixWnd::ID_RUNNING);
  int kept = -1;
  Host()
      .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Wait(600)
      .Call([&] {
        kept = 0;
        const u32 dimmedBar = HeadlessHost::Pixel(560, 465);
        for (int y = slot.top; y <= slot.bottom; ++y)
          for (int x = 662; x < 745; ++x) kept += HeadlessHost::Pixel(x, y) != dimmedBar;
        SaveScreen("running_under_question");
      });
  TapId(103);  // No
  ASSERT_TRUE(Host().RunScript());
  EXPECT_GT(kept, 40) << "the running text is gone behind the question";

  // The date line in the status colour: no ink in its first row (a text cut
  // at its top has ink there), and ink in the rows below.
  const u32 ink = HeadlessHost::Rgb(MdimoraAppData::tGetColor(1));
  int top = -1;
  for (int y = 0; y < 15 && top < 0; ++y)
    for (int x = 0; x < 800; ++x)
      if (HeadlessHost::Pixel(x, y) == ink) {
        top = y;
        break;
      }
  EXPECT_GT(top, 0) << "the date line's text starts in row " << top;
}

// The dialogs of the settings menu, its clock key and the protocol's "send"
// open by their keys over the window drawn dimmed; each screen is saved once
// the dialog is drawn, and Cancel closes it.
TEST_F(VarnixWnd, TheMenuAndProtocolDialogsOpenByTheirKeys) {
  StartEmergency();
  Open();
  const struct {
    int page;  // the footer key that shows the page
    int key;   // skin key of the window, or 0 for the protocol's "send"
    u16 dialog;
    const char* name;
  } cases[] = {
      {MVarnixWnd::ID_SETTINGS, MVarnixWnd::ID_TEST_TIMES, TESTSCHEDULE_TEMPLATE, "test_times"},
      {MVarnixWnd::ID_SETTINGS, MVarnixWnd::ID_IDENT_TOOL, COMMTOOL_TEMPLATE, "identification_tool"},
      {MVarnixWnd::ID_SETTINGS, MVarnixWnd::ID_CLOCK, MPICK_TMPL_TIME_DATE, "clock"},
      {MVarnixWnd::ID_PROTOCOL, 0, SAVERESULT_TEMPLATE, "send"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TapKey(wnd, c.page);
    bool opened = false;
    if (c.key) {
      QueueTapKey(wnd, c.key);
    } else {
      TapCtrl(wnd.m_tStatusWnd, STATUSWND_ID_SEND);
    }
    WhenModal(c.dialog).Wait(40).Call([&] {
      opened = true;
      SaveScreen(c.name);
    });
    TapId(MDLG_CANCEL);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_TRUE(opened);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  }
}

// The protocol's "send" with no USB stick: the error box stands over the
// protocol dimmed, as every dialog does.
TEST_F(VarnixWnd, TheUsbErrorOfTheProtocolDimsThePageBehindIt) {
  StartEmergency();
  Open();
  TapKey(wnd, MVarnixWnd::ID_PROTOCOL);
  ASSERT_EQ(wnd.m_pActivePage, &wnd.m_tStatusWnd);
  Host().Run(2);
  MWnd* title = wnd.m_tStatusWnd.GetDlgItem(STATUSWND_ID_TITLE);
  ASSERT_NE(title, nullptr);
  const int gx = title->m_rcWindow.right + 20, gy = title->m_rcWindow.top + 2;
  const u32 bright = BackBufferPixel(gx, gy);
  u32 underBox = bright;
  std::string text;
  TapCtrl(wnd.m_tStatusWnd, STATUSWND_ID_SEND);
  TapIdOf(SAVERESULT_TEMPLATE, MDLG_OK);
  Host()
      .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Wait(40)
      .Call([&] {
        underBox = BackBufferPixel(gx, gy);
        text =
            reinterpret_cast<const char*>(static_cast<MMessageBox*>(theSystem.GetSysModalWnd())->m_pu8Text);
        SaveScreen("usb error");
      });
  TapId(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(text, "Error writing to the USB memory stick!");
  EXPECT_NE(underBox, bright) << "the protocol behind the box is dimmed";
}

TEST_F(VarnixWnd, TheDateLineStaysDimmedWhileAMessageBoxIsOpen) {
  StartEmergency();
  Open();
  QueueCommissioningTest();
  ASSERT_TRUE(Host().RunScript());
  ASSERT_TRUE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
  TapKey(wnd, MVarnixWnd::ID_INFO);
  const MRect dateLine{0, 0, 799, 14};
  std::string before, after;
  u64 dimmed = 0;
  bool same = false;
  MRect r;
  wnd.GetControlRect(MVarnixWnd::ID_RUNNING, &r);
  Host().Tap(r.left + 5, r.top + 5);
  Host()
      .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Call([&] {
        dimmed = HeadlessHost::RegionHash(dateLine);
        before = Text(MVarnixWnd::ID_DATE_TIME);
        hosttest::SetWallClock(m_tWall += 2);
      })
      .Wait(60)
      .Call([&] { hosttest::SetWallClock(m_tWall += 1); })
      .Wait(60)
      .Call([&] {
        after = Text(MVarnixWnd::ID_DATE_TIME);
        same = HeadlessHost::RegionHash(dateLine) == dimmed;
        SaveScreen("date_under_question");
      });
  TapId(103);  // No
  ASSERT_TRUE(Host().RunScript());
  EXPECT_NE(before, after);  // the time messages came
  EXPECT_TRUE(same);
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_BROADCAST, 0));
}

// The protocol's column headers in black on the heading row's lavender
// (white there stood out at only 3:1), drawn alike with an empty book and
// with the results of a test of all units: the same ink, none of it white.
TEST_F(VarnixWnd, TheProtocolHeadersAreBlackWithAnEmptyAndAFilledBook) {
  StartEmergency();
  Open();
  auto headerInk = [this](const char* name) {
    TapKey(wnd, MVarnixWnd::ID_PROTOCOL);
    Host().Run(2);
    SaveScreen(name);
    MListCtrl* list = dynamic_cast<MListCtrl*>(wnd.m_tStatusWnd.GetDlgItem(STATUSWND_ID_LIST));
    int white = 0, black = 0;
    if (!list) return std::make_pair(white, black);
    const MRect& lr = list->m_rcWindow;
    // Inside the columns, clear of their grid lines.
    for (int y = lr.top + 2; y < lr.top + STATUSWND_HEADER_HEIGHT - 2; ++y)
      for (int x = lr.left + 8; x < lr.left + 110; ++x) {
        white += HeadlessHost::IsPixel(x, y, 0xFF);
        black += HeadlessHost::IsPixel(x, y, 0);
      }
    return std::make_pair(white, black);
  };
  const auto empty = headerInk("protocol_empty");
  EXPECT_GT(empty.second, 0);
  EXPECT_EQ(empty.first, 0);
  ASSERT_TRUE(Data().bStartTest(TEST_FUNCTION, ADDR_BROADCAST, 0));
  Seconds(48);
  ASSERT_EQ(Entries(), 3);
  TapKey(wnd, MVarnixWnd::ID_INFO);
  const auto filled = headerInk("protocol_filled");
  EXPECT_EQ(filled, empty);
}
