// The emergency edition as an installer meets it: the program started in
// application mode 3 on a factory-fresh home against the simulator's
// emergency units, the units installed by the device search through taps,
// and the wall clock the test's. A scheduled test and a restart or a clock
// set back inside its minute, an interface that answers only its version
// while units wait for their evaluation, and a result mail that meets a full
// mail queue; the simulator's bus log, the stored files, the e-mail page's
// status and the screens (PNGs in the build tree) show what happened.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppRunFixture.h"
#include "AppSimFixture.h"
#include "DevSearchDlg.h"
#include "HTTPServer.h"
#include "HeadlessHost.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "MDialogTmplWnd.h"
#include "MFont.h"
#include "MKeybWnd.h"
#include "MListCtrl.h"
#include "MMailQueue.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MTestMail.h"
#include "MVarnixWnd.h"
#include "MdimoraApp.h"
#include "NamePageEm.h"
#include "PageFixture.h"
#include "PageFooter.h"
#include "SMTPMail.h"
#include "SmtpTestServer.h"
#include "SystemPage.h"
#include "SystemWnd.h"
#include "TestBookEntries.h"
#include "eMailDlg.h"

namespace {

using Clock = std::chrono::steady_clock;
long MsSince(Clock::time_point t0) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// A1 and B2 in test group G1 (DALI group 10), A6 in G3 (group 12).
const char* kUnits = R"(
gear A short=1 type=1 groups=10
gear A short=6 type=1 groups=12
gear B short=2 type=1 groups=10
)";

class EmergencyJourney : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kUnits);
    std::filesystem::create_directory_symlink(VANTOR_BINARY_DIR "/resource", home.Path() + "resource");
    m_tWall = tAt(7, 40, 0);
  }
  void TearDown() override {
    Stop();
    vSetHostOptions(tagHOSTOPTIONS{});
    StopSim();
  }

  // The program's own start in the emergency edition on the home as it
  // stands (the first time a factory-fresh one).
  void Start() {
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    hosttest::SetWallClock(m_tWall);
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = 3;
    vSetHostOptions(options);
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    m_host->Run(3);
    ASSERT_EQ(theSystem.GetApp()->m_pMainWnd, &Wnd());
  }
  void Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    vStopTheProgram();
    m_host.reset();
  }
  // A Tuesday (2026-05-12) at this time of the panel's clock.
  static time_t tAt(int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 12;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
  }
  // A restart of the panel (a power return): the program stopped and started
  // again on the same home, the clock going on.
  void Restart() {
    Stop();
    Start();
  }
  MVarnixWnd& Wnd() { return GetApp()->m_tVarnixWnd; }
  MdimoraAppData& Data() { return GetApp()->m_tAppData; }

  // A tap on a key of the window's skin, and the script run to its end.
  void TapKey(int id) {
    QueueTapKey(id);
    ASSERT_TRUE(m_host->RunScript());
  }
  // The same tap queued behind the script: the steps after it run in
  // whatever it opens.
  void QueueTapKey(int id) {
    MRect r{-1, -1, -1, -1};
    Wnd().GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id;
    m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  HeadlessHost& QueueTapModal(int id) {
    return m_host->When([id] { return ptTopModalCtrl(id) != nullptr; }).TapWindow([id] {
      return ptTopModalCtrl(id);
    });
  }

  // Keys typed on a USB keyboard.
  void QueueTyped(const std::string& text) {
    for (unsigned char c : text) m_host->Key(c);
  }
  SystemWnd* ptSheet() { return dynamic_cast<SystemWnd*>(Wnd().m_pActivePage); }

  // Settings (the factory panel has no lock), "Addressing/grouping", the
  // search that keeps the units' addresses and groups, run to its end, and
  // back to the status page: the units are installed as the search found them.
  void InstallTheUnitsBySearch() {
    TapKey(MVarnixWnd::ID_SETTINGS);
    ASSERT_EQ(Wnd().m_i32Page, MVarnixWnd::PAGE_SETTINGS);
    TapKey(MVarnixWnd::ID_ADDRESSING);
    auto* sheet = dynamic_cast<DevSearchWnd*>(Wnd().m_pActivePage);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->ptPage(), nullptr);
    m_host->Run(2);
    DevSearchDlg* page = sheet->ptPage();
    DevSearchDlg::s_u32PumpPasses = 1;
    m_host->TapWindow([page] { return page->GetDlgItem(IDC_SEARCH_METHOD_GROUPING); });
    m_host->TapWindow([page] { return page->GetDlgItem(IDC_SEARCH_START); });
    m_host->When([] {
      usleep(2000);
      MWnd* w = ptTopModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
      return w && w->IsWindowEnabled();
    });
    QueueTapModal(IDC_PROGRESS_EDIT_GROUPS);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
    DevSearchDlg::s_u32PumpPasses = 2000;
    TapKey(MVarnixWnd::ID_INFO);
    ASSERT_EQ(Wnd().m_i32Page, MVarnixWnd::PAGE_STATUS);
    ASSERT_NE(Data().m_tDALIBusA.ptGetDeviceAt(1, 3, 1), nullptr);
    ASSERT_NE(Data().m_tDALIBusA.ptGetDeviceAt(6, 3, 1), nullptr);
    ASSERT_NE(Data().m_tDALIBusB.ptGetDeviceAt(2, 3, 1), nullptr);
    // The clock went on in real time meanwhile.
    m_tWall = HostWallNow();
  }

  // "Commissioning Test" on the settings menu, OK: a function test of every
  // unit; back to the status page.
  void StartCommissioningTest() {
    TapKey(MVarnixWnd::ID_SETTINGS);
    QueueTapKey(MVarnixWnd::ID_COMMISSIONING_TEST);
    QueueTapModal(MDLG_OK);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(2);
    ASSERT_TRUE(Data().bIsTestRunning(255, 0));
    TapKey(MVarnixWnd::ID_INFO);
  }
  // n seconds on the wall clock, each with its time message.
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) {
      hosttest::SetWallClock(++m_tWall);
      m_host->Run(2);
    }
  }
  void SetClock(time_t t) {
    m_tWall = t;
    hosttest::SetWallClock(m_tWall);
    m_host->Run(2);
  }
  std::tm Local() const {
    std::tm now{};
    localtime_r(&m_tWall, &now);
    return now;
  }
  // G1's weekly function test at the next minute of the panel's clock.
  void ScheduleG1ForTheNextMinute() {
    const std::tm now = Local();
    Data().m_u32FunctionTestSchedule = 1;
    Data().m_u32DurationTestSchedule = 0;
    MTime at = kMTimeEpoch;
    at.u8WeekDay = static_cast<u8>(now.tm_wday + 1);
    at.u8Hour = static_cast<u8>(now.tm_hour);
    at.u8Minute = static_cast<u8>(now.tm_min + 1);
    Data().m_atTestScheduleTime[0] = at;
    ASSERT_TRUE(Data().bSaveAll());
  }
  // The starts of a function test of G1 (group 10) on bus A as the
  // simulator saw them.
  int G1Starts() {
    const std::string a = Frames(0);
    int n = 0;
    for (size_t p = a.find("95E3 95E3"); p != std::string::npos; p = a.find("95E3 95E3", p + 1)) ++n;
    return n;
  }
  std::string Screen(const std::string& name) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::create_directories(VANTOR_BINARY_DIR "/screens");
    const std::string path =
        std::string(VANTOR_BINARY_DIR) + "/screens/EmergencyJourney." + t->name() + "." + name + ".png";
    HeadlessHost::SaveScreen(path);
    return path;
  }
  static std::string FileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Every stored record of TestStatus.bin is idle (no test left running).
  bool NoTestStored() {
    const std::string s = home.Read("TestStatus.bin");
    if (s.size() != 3584) return false;
    for (int i = 0; i < 128; ++i)
      if (s[static_cast<size_t>(i) * 28] != 0) return false;
    return true;
  }

  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  time_t m_tWall = 0;
};

TEST_F(EmergencyJourney, AScheduledTestStartsOnceThroughARestartAndAClockSetBackInsideItsMinute) {
  Start();
  InstallTheUnitsBySearch();
  SetClock(tAt(8, 1, 50));
  ScheduleG1ForTheNextMinute();
  sim.vClearLog();
  Seconds(20);  // 08:02:10
  EXPECT_EQ(G1Starts(), 1) << sim.tBusLogText();
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 10));
  // The installer cancels it at once (running key, Yes).
  QueueTapKey(MVarnixWnd::ID_RUNNING);
  QueueTapModal(MDLG_YES);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(2);
  ASSERT_FALSE(Data().bIsTestRunning(255, 0));
  EXPECT_TRUE(NoTestStored());

  // A power return 26 s later, inside the same minute: nothing starts.
  sim.vClearLog();
  m_tWall += 26;  // 08:02:36
  Restart();
  Seconds(30);  // into 08:03
  EXPECT_EQ(G1Starts(), 0) << sim.tBusLogText();
  EXPECT_FALSE(Data().bIsTestRunning(255, 0));
  EXPECT_TRUE(NoTestStored());

  // The panel's clock set back onto the minute: nothing starts, now or when
  // the clock passes the minute again.
  sim.vClearLog();
  SetClock(m_tWall - 60);  // 08:02:06
  Seconds(70);
  EXPECT_EQ(G1Starts(), 0) << sim.tBusLogText();

  // A restart with the clock before the minute, then the minute once more:
  // its start is remembered across the restart.
  m_tWall -= 90;  // 08:01:46
  Restart();
  sim.vClearLog();
  Seconds(30);
  EXPECT_EQ(G1Starts(), 0) << sim.tBusLogText();
  Screen("status");
  EXPECT_EQ(Data().m_tTestBook.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 0)
      << "a cancelled test stores nothing";
}

TEST_F(EmergencyJourney,
       TapsStayFastWhileTheInterfaceAnswersOnlyItsVersionAndTheUnitsAreEvaluatedWhenItIsBack) {
  Start();
  InstallTheUnitsBySearch();
  StartCommissioningTest();

  // The interface stops answering bus requests but still answers its
  // version (a DALI side without bus power) while the units fall due.
  tagSimFaults busless;
  busless.bNoAnswer = true;
  sim.vSetFaults(busless);
  Seconds(45);
  ASSERT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  EXPECT_TRUE(DALIPort.m_tBootloader.bReadVersion()) << "the version is still answered";
  // For as long as it lasts (beyond the probes, one a second), every
  // second's evaluation pass fails at once, and a tap on the protocol key
  // or back is handled in a few passes: neither waits a bus time-out (1 s).
  long slowest = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; MsSince(start) < 3000; ++i) {
    const Clock::time_point t0 = Clock::now();
    Seconds(1);
    TapKey(i % 2 ? MVarnixWnd::ID_INFO : MVarnixWnd::ID_PROTOCOL);
    slowest = std::max(slowest, MsSince(t0));
    usleep(100000);
  }
  EXPECT_LT(slowest, 500);
  EXPECT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  // No unit was taken for faulty because the interface was away.
  EXPECT_EQ(Data().m_tTestBook.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 0);
  EXPECT_EQ(Data().i32GetNoOfFaultyBallasts(), 0);
  EXPECT_TRUE(Data().bIsTestRunning(255, 0));
  Screen("absent");

  // Back: the probe (once a second) is answered and the units are evaluated,
  // one a second.
  sim.vSetFaults(tagSimFaults());
  for (int i = 0; i < 150 && !DALIPort.bInterfacePresent(); ++i) {
    usleep(20000);
    m_host->Run(1);
  }
  EXPECT_TRUE(DALIPort.bInterfacePresent());
  for (int i = 0; i < 10 && Data().bIsTestRunning(255, 0); ++i) Seconds(1);
  EXPECT_FALSE(Data().bIsTestRunning(255, 0));
  const std::vector<TestEntry> e = BookEntries(Data().m_tTestBook);
  ASSERT_EQ(e.size(), 3u);
  for (const TestEntry& t : e) EXPECT_EQ(t.u32Result, 0u) << int(t.u8Device);
  EXPECT_EQ(Data().i32GetNoOfFaultyBallasts(), 0);
  m_host->Run(30);
  Screen("back");
}

TEST_F(EmergencyJourney, AResultMailThatMeetsAFullMailQueueWaitsAndGoesOutAfterARestart) {
  vSetMailTimeouts(2, 30, 20);
  SmtpTestServer smtp;
  ASSERT_TRUE(smtp.Start(home.Path()));
  Start();
  InstallTheUnitsBySearch();
  // The e-mail settings: a mail after every test, to the loopback server.
  tagMailSettings mail = Data().tGetMailSettings();
  mail.u32Flags = 3;
  mail.strServer = "127.0.0.1:" + std::to_string(smtp.Port());
  mail.strTo = "service@example.org";
  mail.strFrom = "panel@example.org";
  Data().vSetMailSettings(mail);
  ASSERT_TRUE(Data().bSaveAll());

  // The mail queue is full: one mail held by a server that never greets,
  // four behind it.
  auto mute = std::make_unique<StalledServer>(StalledServer::NEVER_GREETS);
  tagMailJob stalled;
  stalled.strTo = mail.strTo;
  stalled.strFrom = mail.strFrom;
  stalled.strServer = "127.0.0.1:" + std::to_string(mute->Port());
  stalled.strSubject = "stalled";
  stalled.strBody = "stalled\r\n";
  // (The sender's thread takes the first one off the queue when it gets to it.)
  for (int round = 0; round < 5; ++round) {
    while (MMailQueue::tGet().bHasRoom()) ASSERT_TRUE(MMailQueue::tGet().bPost(stalled));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(MMailQueue::tGet().bHasRoom());

  // A function test of every unit ends: its result mail finds no room and
  // waits; the results are in the book.
  StartCommissioningTest();
  testing::internal::CaptureStderr();
  Seconds(45);
  const std::string trace = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(Data().bIsTestRunning(255, 0));
  EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), 3u);
  EXPECT_NE(trace.find("[mail] result mail waits: Too many mails waiting to be sent"), std::string::npos)
      << trace;
  std::string status;
  ASSERT_TRUE(MMailSettingsForm::bTakeStatus(&status));
  EXPECT_EQ(status, "Result mail:\nWaiting until the mail queue has room");

  // A power return while it waits: the mail is kept with the test state.
  Restart();
  Seconds(3);
  EXPECT_EQ(FileText(smtp.ReceivedPath()), "");
  // The installer opens the e-mail card; the stalled mails fail, the result
  // mail goes out with the newest results, and the card says how it went.
  TapKey(MVarnixWnd::ID_SETTINGS);
  TapKey(MVarnixWnd::ID_CONFIGURATION);
  ASSERT_NE(ptSheet(), nullptr);
  TapKey(FOOTER_KEY_PREV_CARD);
  m_host->Run(3);
  ASSERT_EQ(ptSheet()->GetPageWnd(), &ptSheet()->m_tMailDlg);
  mute.reset();
  for (int i = 0; i < 100 && FileText(smtp.ReceivedPath()).find("Last Test Result") == std::string::npos;
       ++i) {
    Seconds(1);
    usleep(50000);
  }
  ASSERT_TRUE(MMailQueue::tGet().bWaitIdle(20000));
  const std::string received = FileText(smtp.ReceivedPath());
  EXPECT_NE(received.find("Last Test Result: OK"), std::string::npos) << received;
  EXPECT_NE(received.find("A1 (G1)"), std::string::npos) << received;
  EXPECT_NE(received.find("A6 (G3)"), std::string::npos) << received;
  EXPECT_NE(received.find("B2 (G1)"), std::string::npos) << received;
  EXPECT_EQ(received.find("stalled"), std::string::npos) << "the stalled mails were never sent";
  std::string card;
  for (int i = 0; i < 50 && card.find("No error") == std::string::npos; ++i) {
    usleep(20000);
    m_host->Run(2);
    const u8* t = ptSheet()->m_tMailDlg.GetDlgItemText(EMAIL_ID_STATUS);
    card = t ? reinterpret_cast<const char*>(t) : "";
  }
  EXPECT_EQ(card, "Result mail:\nNo error");
  Screen("email");
  TapKey(MVarnixWnd::ID_INFO);
  // Handed over: a later restart sends it no second time.
  Restart();
  Seconds(3);
  ASSERT_TRUE(MMailQueue::tGet().bWaitIdle(20000));
  EXPECT_EQ(FileText(smtp.ReceivedPath()), received);
  vSetMailTimeouts(15, 40, 15);
}

TEST_F(EmergencyJourney, NamesTypedOnAUsbKeyboardReplaceTheOfferedTextAndALongPanelNameKeepsTheStatusLine) {
  Start();
  InstallTheUnitsBySearch();
  TapKey(MVarnixWnd::ID_SETTINGS);
  TapKey(MVarnixWnd::ID_CONFIGURATION);
  ASSERT_NE(ptSheet(), nullptr);
  m_host->Run(3);

  // The system card: the panel's name, "Vantor" erased and a long one typed.
  const std::string longName =
      "Emergency lighting of the north wing, staircases B and C, the car park and the loading bay, floors "
      "1-4";
  TapKey(FOOTER_KEY_NEXT_CARD);
  m_host->Run(3);
  ASSERT_EQ(ptSheet()->GetPageWnd(), &ptSheet()->m_tSystemPage);
  SystemPage* system = &ptSheet()->m_tSystemPage;
  m_host->TapWindow([system] { return system->GetDlgItem(SystemPage::IDC_NAME); });
  m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; });
  for (int i = 0; i < 6; ++i) m_host->Key(0xFF08);
  QueueTyped(longName);
  m_host->Key(0xFF0D);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(3);

  // The names card: the first unit's walk offers "A1: ?" selected; the typed
  // name replaces it, as taps on the keys do; Escape ends the walk.
  TapKey(FOOTER_KEY_NEXT_CARD);
  m_host->Run(3);
  ASSERT_EQ(ptSheet()->GetPageWnd(), &ptSheet()->m_tNamePageEm);
  NamePageEm* names = &ptSheet()->m_tNamePageEm;
  m_host->TapAt(
      [names] { return tListRowPoint(dynamic_cast<MListCtrl*>(names->GetDlgItem(NAMEPAGEEM_ID_UNITS)), 0); });
  m_host->TapWindow([names] { return names->GetDlgItem(NAMEPAGEEM_ID_EDIT_UNIT); });
  m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; })
      .Wait(60)
      .Call([&] { Screen("keyboard"); });
  QueueTyped(
      "Flur S\xFC"
      "d");
  m_host->Key(0xFF0D);
  m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; });
  m_host->Key(0xFF1B);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(3);
  EXPECT_STREQ(Data().m_tDALIBusA.ptGetDeviceAt(1, 3, 1)->m_szText1,
               "Flur S\xFC"
               "d");
  Screen("names");

  // Home: leaving the sheet stores both names.
  TapKey(MVarnixWnd::ID_INFO);
  m_host->Run(3);
  const std::string stored = home.Read("ConfigData.bin");
  EXPECT_NE(stored.find("Flur S\xFC"
                        "d"),
            std::string::npos);
  EXPECT_EQ(stored.find("?Flur"), std::string::npos);
  EXPECT_NE(stored.find(longName), std::string::npos);
  // The status page: the name on one line, shortened, above "System Status:".
  u8* t = nullptr;
  Wnd().GetControlText(MVarnixWnd::ID_SYSTEM_NAME, &t);
  ASSERT_NE(t, nullptr);
  const std::string shown = reinterpret_cast<const char*>(t);
  const std::string first = shown.substr(0, shown.find('\n'));
  EXPECT_EQ(shown.substr(first.size()), "\n \nSystem Status:");
  EXPECT_EQ(longName.compare(0, first.size() - 3, first, 0, first.size() - 3), 0) << first;
  EXPECT_EQ(first.substr(first.size() - 3), "...");
  tagFONT font;
  ASSERT_TRUE(MfwSelectFont(&font, 10, 0));  // the skin's font, as the label draws it
  EXPECT_LE(MfwGetTextLength(&font, reinterpret_cast<const u8*>(first.c_str())), 800);
  Screen("status");
}

}  // namespace
