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
#include <sys/stat.h>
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
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppRunFixture.h"
#include "AppSimFixture.h"
#include "DevSearchDlg.h"
#include "HTTPServer.h"
#include "HeadlessHost.h"
#include "LDevice.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "MDialogTmplWnd.h"
#include "MFont.h"
#include "MKeybWnd.h"
#include "MListCtrl.h"
#include "MMailQueue.h"
#include "MMessageBox.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "MTestMachine.h"
#include "MTestMail.h"
#include "MValueCtrl.h"
#include "MVarnixWnd.h"
#include "MdimoraApp.h"
#include "NamePageEm.h"
#include "PageFixture.h"
#include "PageFooter.h"
#include "SMTPMail.h"
#include "SaveTestResultDlg.h"
#include "SavedScreens.h"
#include "SmtpTestServer.h"
#include "StatusWnd.h"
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
  // stands (the first time a factory-fresh one). The message boxes it shows
  // once it is up (as many as the test expects) are read and answered OK.
  void Start(int boxes = 0) {
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    hosttest::SetWallClock(m_tWall);
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = 3;
    vSetHostOptions(options);
    vSetHTTPListenSettings("127.0.0.1", 0);
    m_vTold.clear();
    for (int i = 0; i < boxes; ++i) {
      m_host->When([] { return ptBox() != nullptr; }).Wait(60).Call([this] {
        m_vTold.push_back(ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "");
        Screen("told" + std::to_string(m_vTold.size()));
      });
      m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
    }
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    if (boxes) {
      ASSERT_TRUE(m_host->RunScript());
    }
    m_host->Run(3);
    ASSERT_EQ(theSystem.GetApp()->m_pMainWnd, &Wnd());
    ASSERT_EQ(ptBox(), nullptr);
  }
  static MMessageBox* ptBox() { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()); }
  void Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    vStopTheProgram();
    m_host.reset();
  }
  // A Tuesday (2026-05-12) at this time of the panel's clock.
  static time_t tAt(int hour, int minute, int second) { return tDate(5, 12, hour, minute, second); }
  // A day of 2026 at this time of the panel's clock.
  static time_t tDate(int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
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
  std::string Screen(const std::string& name) { return SaveScreen(name); }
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

  // The status text the panel serves as Status.txt.
  std::string StatusText() {
    std::vector<u8> buf(4096, 0);
    const u32 n = Data().u32GetStatusFile(buf.data(), static_cast<int>(buf.size()));
    return std::string(reinterpret_cast<const char*>(buf.data()), n);
  }
  // The starts of a duration test of G1 (group 10) on a bus.
  int G1DurationStarts(int bus) {
    const std::string f = Frames(bus);
    int n = 0;
    for (size_t p = f.find("95E4 95E4"); p != std::string::npos; p = f.find("95E4 95E4", p + 1)) ++n;
    return n;
  }
  // A tap on the up or down key of a value field of the dialog on top.
  void QueueStep(int id, bool up) {
    m_host->TapAt([id, up] {
      MWnd* w = ptTopModalCtrl(id);
      auto* v = dynamic_cast<MValueCtrl*>(w);
      if (!v) return tagMPOINT{-1, -1};
      const MRect& r = v->m_rcWindow;
      const int h = r.bottom - r.top;
      return tagMPOINT{r.right - v->m_i32KeyWidth / 2, up ? r.top + h / 4 : r.bottom - h / 4};
    });
  }

  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  time_t m_tWall = 0;
  std::vector<std::string> m_vTold;
};

// A damaged TestBook.bin is kept aside and told; the book the panel starts
// in its place is one its own next start takes whole, so the results stored
// after it are there after every restart, and nothing more is kept aside.
TEST_F(EmergencyJourney, ResultsStoredAfterADamagedTestBookWasKeptAsideSurviveEveryRestart) {
  std::mt19937 rng(58);
  std::string garbage(FLASH_TESTBOOK_FILE, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  home.Write("TestBook.bin", garbage);
  Start(1);
  ASSERT_EQ(m_vTold.size(), 1u);
  EXPECT_NE(m_vTold[0].find("TestBook.bin.damaged.1"), std::string::npos) << m_vTold[0];
  EXPECT_EQ(home.Read("TestBook.bin.damaged.1"), garbage);
  InstallTheUnitsBySearch();
  size_t stored = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    StartCommissioningTest();
    Seconds(45);
    ASSERT_FALSE(Data().bIsTestRunning(255, 0));
    stored += 3;
    ASSERT_EQ(BookEntries(Data().m_tTestBook).size(), stored);
    // A power return: no box, nothing kept aside, every result still there.
    Restart();
    EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
    EXPECT_FALSE(home.Exists("TestBook.bin.damaged.2"));
    EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), stored);
    EXPECT_EQ(StatusText().find("Damaged="), std::string::npos);
  }
  TapKey(MVarnixWnd::ID_PROTOCOL);
  m_host->Run(3);
  Screen("protocol");
}

// A book whose first word was damaged is kept aside and its results taken
// into the book made in its place; while the flash takes no writes that
// book waits in memory, and the damaged file stays where it was: the next
// start, with the flash writable again, finds every result in it once more.
TEST_F(EmergencyJourney, ADamagedBookTheFlashCannotReplaceStaysInPlaceWithItsResults) {
  Start();
  InstallTheUnitsBySearch();
  StartCommissioningTest();
  Seconds(45);
  ASSERT_FALSE(Data().bIsTestRunning(255, 0));
  const size_t results = BookEntries(Data().m_tTestBook).size();
  ASSERT_GE(results, 3u);
  Stop();
  std::string damaged = home.Read("TestBook.bin");
  ASSERT_EQ(damaged.size(), static_cast<size_t>(FLASH_TESTBOOK_FILE));
  damaged.replace(0, 4, 4, '\0');
  home.Write("TestBook.bin", damaged);
  ASSERT_EQ(::mkdir(home.File("TestBook.bin.new").c_str(), 0755), 0);
  Start(1);
  ASSERT_EQ(m_vTold.size(), 1u);
  EXPECT_NE(m_vTold[0].find("TestBook.bin.damaged.1"), std::string::npos) << m_vTold[0];
  EXPECT_EQ(home.Read("TestBook.bin.damaged.1"), damaged);
  EXPECT_EQ(home.Read("TestBook.bin"), damaged) << "the damaged book left its place unreplaced";
  EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), results);
  // Switched off and on with the flash writable again: the platform layer
  // starts afresh, as in a new process, and finds the damaged book again.
  Stop();
  ASSERT_EQ(::rmdir(home.File("TestBook.bin.new").c_str()), 0);
  HWSystemInit();
  Start(1);
  EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), results);
  Restart();
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
  EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), results);
}

// A directory in the place of TestBook.bin, which no write could replace, is
// moved aside and told; the book is made in its place and keeps the results.
TEST_F(EmergencyJourney, ADirectoryWhereTheBookBelongsIsMovedAsideForTheBook) {
  ASSERT_EQ(::mkdir(home.File("TestBook.bin").c_str(), 0755), 0);
  home.Write("TestBook.bin/inside", "kept");
  Start(1);
  ASSERT_EQ(m_vTold.size(), 1u);
  EXPECT_NE(m_vTold[0].find("TestBook.bin.damaged.1"), std::string::npos) << m_vTold[0];
  EXPECT_EQ(home.Read("TestBook.bin.damaged.1/inside"), "kept");
  InstallTheUnitsBySearch();
  StartCommissioningTest();
  Seconds(45);
  ASSERT_FALSE(Data().bIsTestRunning(255, 0));
  EXPECT_FALSE(FlashFile_IsWritePending(1));
  Restart();
  EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), 3u);
}

// Results the flash cannot take (TestBook.bin and TestStatus.bin cannot be
// replaced) are told in the panel's box as kept, stay in the book the panel
// shows, and reach the files without a further test: by the retry of the
// tick once the obstacle is gone, or at the orderly end of the program when
// it is gone only then. The restart after reads them back from the files.
TEST_F(EmergencyJourney, ResultsTheFlashCannotTakeAreKeptToldAndWrittenOnceItCan) {
  // The third: the flash took no writes from the start, so the new book
  // itself has waited since then; its first result is told all the same.
  enum { BY_THE_RETRY, AT_THE_ORDERLY_END, BLOCKED_FROM_THE_START };
  for (int end : {BY_THE_RETRY, AT_THE_ORDERLY_END, BLOCKED_FROM_THE_START}) {
    SCOPED_TRACE(end == BY_THE_RETRY         ? "by the retry"
                 : end == AT_THE_ORDERLY_END ? "at the orderly end"
                                             : "blocked from the start");
    for (const char* f : {"TestBook.bin", "TestStatus.bin", "ConfigData.bin"})
      std::remove(home.File(f).c_str());
    if (end == BLOCKED_FROM_THE_START) {
      ASSERT_EQ(::mkdir(home.File("TestBook.bin.new").c_str(), 0755), 0);
    }
    Start();
    InstallTheUnitsBySearch();
    const std::string book = home.Read("TestBook.bin");
    ASSERT_EQ(book.size(), end == BLOCKED_FROM_THE_START ? 0u : 0xA0000u);
    ASSERT_EQ(BookEntries(Data().m_tTestBook).size(), 0u);
    // Blocked from the start, the book alone: its results are all there
    // is to tell.
    if (end != BLOCKED_FROM_THE_START) {
      for (const char* f : {"TestBook.bin.new", "TestStatus.bin.new"})
        ASSERT_EQ(::mkdir(home.File(f).c_str(), 0755), 0);
    }
    // "Commissioning Test", OK: the box comes while the test runs (its status
    // is saved at the start); the clock goes on a second every other pass
    // until the test has ended with the box up.
    TapKey(MVarnixWnd::ID_SETTINGS);
    QueueTapKey(MVarnixWnd::ID_COMMISSIONING_TEST);
    QueueTapModal(MDLG_OK);
    std::string told;
    bool drawnOnThePanel = false;
    int passes = 0;
    m_host
        ->When([&] {
          if (++passes % 2 == 0) hosttest::SetWallClock(++m_tWall);
          return ptBox() != nullptr && !Data().bIsTestRunning(255, 0);
        })
        .Call([&] {
          told = ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "";
          drawnOnThePanel = theSystem.GetSysModalWnd() == ptBox();
          Screen("results-kept");
        });
    m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(5);
    EXPECT_EQ(ptBox(), nullptr);
    EXPECT_TRUE(drawnOnThePanel);
    EXPECT_EQ(told,
              "The test results could not be saved yet. They are kept and saved as soon as the flash can be "
              "written; they are lost if the panel is switched off before.");
    // The panel's book holds the three results, the file not yet.
    EXPECT_EQ(BookEntries(Data().m_tTestBook).size(), 3u);
    EXPECT_TRUE(home.Read("TestBook.bin") == book);

    if (end != AT_THE_ORDERLY_END) {
      for (const char* f : {"TestBook.bin.new", "TestStatus.bin.new"}) {
        if (end != BLOCKED_FROM_THE_START || std::strcmp(f, "TestBook.bin.new") == 0) {
          ASSERT_EQ(::rmdir(home.File(f).c_str()), 0);
        }
      }
      Seconds(MTestMachine::kPendingWriteSeconds + 1);
    } else {
      // Tries while the obstacle stays write nothing and tell nothing more.
      Seconds(2 * MTestMachine::kPendingWriteSeconds + 1);
      EXPECT_EQ(ptBox(), nullptr);
      EXPECT_TRUE(home.Read("TestBook.bin") == book);
      for (const char* f : {"TestBook.bin.new", "TestStatus.bin.new"})
        ASSERT_EQ(::rmdir(home.File(f).c_str()), 0);
      theSystem.GetApp()->vOnShutdown();  // what the platform calls once the program's loop has ended
    }
    EXPECT_EQ(ptBox(), nullptr);
    EXPECT_FALSE(home.Read("TestBook.bin") == book);
    EXPECT_TRUE(NoTestStored());
    ASSERT_FALSE(Data().bIsTestRunning(255, 0));
    Restart();
    const std::vector<TestEntry> e = BookEntries(Data().m_tTestBook);
    ASSERT_EQ(e.size(), 3u);
    for (const TestEntry& t : e) EXPECT_EQ(t.u8Kind, 2);
    EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
    EXPECT_FALSE(Data().bIsTestRunning(255, 0));
    Stop();
  }
}

// The start of a scheduled test that TestStatus.bin cannot take is kept and
// written once the file can be, by the retry or by a reboot (the panel's
// shutdown gives the program no orderly end): a restart inside the test's
// minute re-arms the running test from the file and starts it no second time.
TEST_F(EmergencyJourney, AScheduledStartTheStatusFileCannotTakeIsWrittenOnceItCan) {
  for (bool byReboot : {false, true}) {
    SCOPED_TRACE(byReboot ? "by a reboot" : "by the retry");
    for (const char* f : {"TestBook.bin", "TestStatus.bin", "ConfigData.bin"})
      std::remove(home.File(f).c_str());
    m_tWall = tAt(7, 40, 0);
    Start();
    InstallTheUnitsBySearch();
    SetClock(tAt(8, 1, 55));
    ScheduleG1ForTheNextMinute();  // 08:02
    ASSERT_EQ(::mkdir(home.File("TestStatus.bin.new").c_str(), 0755), 0);
    sim.vClearLog();
    int passes = 0;
    m_host->When([&] {
      if (++passes % 2 == 0) hosttest::SetWallClock(++m_tWall);
      return ptBox() != nullptr;
    });
    m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
    m_tWall = HostWallNow();
    ASSERT_EQ(G1Starts(), 1) << sim.tBusLogText();
    ASSERT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 10));
    EXPECT_TRUE(NoTestStored()) << "the start is not in the file yet";
    ASSERT_EQ(::rmdir(home.File("TestStatus.bin.new").c_str()), 0);
    if (byReboot) {
      Seconds(2);
      EXPECT_TRUE(NoTestStored()) << "no retry yet";
      SysReboot();  // as the pages that end in a restart call it
    } else {
      Seconds(MTestMachine::kPendingWriteSeconds + 1);
    }
    EXPECT_FALSE(NoTestStored()) << "the running test is written";
    ASSERT_EQ(Local().tm_min, 2);
    ASSERT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 10)) << "the test is still running before the restart";
    sim.vClearLog();
    Restart();
    Seconds(3);
    EXPECT_EQ(G1Starts(), 0) << sim.tBusLogText();
    EXPECT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 10));
    Stop();
  }
}

// The clock dialog stepped a day forward over midnight onto the first
// week's Monday 23:00 of a quarter (the factory G1 slot, quarterly duration
// tests): the daily communication test of 00:00 in the same gap does not keep
// G1 from its duration test, which goes to the group on both buses.
TEST_F(EmergencyJourney, AClockSetADayForwardOverMidnightStartsTheQuartersDurationTest) {
  m_tWall = tDate(7, 5, 22, 40, 0);  // Sunday 5 July 2026
  Start();
  InstallTheUnitsBySearch();
  ASSERT_EQ(Data().m_u32DurationTestSchedule, 2u);
  ASSERT_EQ(Data().m_atTestScheduleTime[0].u8WeekDay, 2);
  ASSERT_EQ(Data().m_atTestScheduleTime[0].u8Hour, 23);
  SetClock(tDate(7, 5, 23, 1, 10));
  Seconds(2);
  sim.vClearLog();
  // Settings, the clock: day up, minute down, OK: Monday 6 July 23:00.
  TapKey(MVarnixWnd::ID_SETTINGS);
  QueueTapKey(MVarnixWnd::ID_CLOCK);
  m_host->When([] { return ptTopModalCtrl(MPICK_ID_DAY) != nullptr; });
  QueueStep(MPICK_ID_DAY, true);
  QueueStep(MPICK_ID_MINUTE, false);
  m_host->Wait(40).Call([this] { Screen("clock"); });
  QueueTapModal(MDLG_OK);
  ASSERT_TRUE(m_host->RunScript());
  m_tWall = HostWallNow();
  const std::tm now = Local();
  ASSERT_EQ(now.tm_mday, 6);
  ASSERT_EQ(now.tm_hour, 23);
  ASSERT_EQ(now.tm_min, 0);
  Seconds(8);
  EXPECT_EQ(G1DurationStarts(0), 1) << sim.tBusLogText();
  EXPECT_EQ(G1DurationStarts(1), 1) << sim.tBusLogText();
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 10));
  EXPECT_EQ(Data().i32GetCurrentTestType(ADDR_GROUP, 10), TEST_DURATION);
  EXPECT_FALSE(Data().bIsTestRunning(ADDR_SHORT, 6)) << "A6 had its communication test and is idle";
  TapKey(MVarnixWnd::ID_INFO);
  Screen("status");
}

// The clock dialog of the settings menu after a look of a few seconds: OK
// sets the clock to the fields plus the time since the dialog read them, so
// a step moves it by the step alone; a look and OK leave it alone (the host's
// clock is not set at all). The panel's clock stands still here while the
// dialog's time runs on in real time, so the look shows as a gain.
TEST_F(EmergencyJourney, TheClockDialogMovesTheClockByTheStepsAloneAfterALook) {
  const struct {
    const char* what;
    bool minuteDown;
  } cases[] = {{"a look", false}, {"a look, then a minute down", true}};
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetClock(tAt(9, 0, 0));
    hosttest::ClearJournal();
    TapKey(MVarnixWnd::ID_SETTINGS);
    QueueTapKey(MVarnixWnd::ID_CLOCK);
    Clock::time_point opened;
    long lookedMs = 0;
    m_host->When([] { return ptTopModalCtrl(MPICK_ID_MINUTE) != nullptr; }).Call([&] {
      opened = Clock::now();
    });
    m_host->Wait(3000);
    if (c.minuteDown) QueueStep(MPICK_ID_MINUTE, false);
    tagMTIME fields{};
    m_host->Call([&] {
      lookedMs = MsSince(opened);
      auto value = [](int id) {
        auto* v = dynamic_cast<MValueCtrl*>(ptTopModalCtrl(id));
        return v ? v->GetValue() : -1;
      };
      fields = {static_cast<u8>(value(MPICK_ID_SECOND)),
                static_cast<u8>(value(MPICK_ID_MINUTE)),
                static_cast<u8>(value(MPICK_ID_HOUR)),
                static_cast<u8>(value(MPICK_ID_DAY)),
                0,
                static_cast<u8>(value(MPICK_ID_MONTH)),
                static_cast<u16>(value(MPICK_ID_YEAR))};
    });
    QueueTapModal(MDLG_OK);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(2);
    const std::vector<std::string> journal = hosttest::JournalLines();
    const bool set = std::find(journal.begin(), journal.end(), "/etc/init.d/save-rtc.sh") != journal.end();
    EXPECT_EQ(set, c.minuteDown) << "the host's clock set";
    if (c.minuteDown) {
      // The clock as the fields shown at OK alone would set it, through the
      // same host road: the look is what the dialog adds.
      const time_t set = HostWallNow();
      ASSERT_TRUE(RTCTimeSet(&fields));
      EXPECT_NEAR(static_cast<double>(set - HostWallNow()), lookedMs / 1000.0, 1.0);
    }
    TapKey(MVarnixWnd::ID_INFO);
  }
}

// A panel switched off before G1's minute and on again after it starts the
// test once at its start, as a clock step over the minute would, and says
// so in its status; a second start inside that minute starts nothing more,
// and a panel off for more than a day starts nothing and says that.
TEST_F(EmergencyJourney, ATestWhoseMinutePassedWhileThePanelWasOffStartsAtTheNextStartAndIsRecorded) {
  Start();
  InstallTheUnitsBySearch();
  SetClock(tAt(8, 1, 50));
  ScheduleG1ForTheNextMinute();  // 08:02
  Seconds(3);
  Stop();  // off at 08:01:53
  sim.vClearLog();
  m_tWall = tAt(8, 5, 10);
  Start();
  Seconds(3);
  EXPECT_EQ(G1Starts(), 1) << sim.tBusLogText();
  EXPECT_NE(Frames(1).find("95E3 95E3"), std::string::npos) << "B2 of G1";
  EXPECT_TRUE(Data().bIsTestRunning(ADDR_GROUP, 10));
  EXPECT_NE(
      StatusText().find("Started late= the scheduled tests from 12.05.2026 08:02 at 12.05.2026 08:05\r\n"),
      std::string::npos)
      << StatusText();
  // Once: a restart inside the same minute starts nothing more.
  sim.vClearLog();
  Restart();
  Seconds(3);
  EXPECT_EQ(G1Starts(), 0) << sim.tBusLogText();
  // The test ends as any other; its record holds the late start.
  Seconds(45);
  ASSERT_FALSE(Data().bIsTestRunning(255, 0));
  const std::vector<TestEntry> e = BookEntries(Data().m_tTestBook);
  ASSERT_EQ(e.size(), 2u);
  for (const TestEntry& t : e) {
    EXPECT_EQ(t.u8Kind, 2);
    EXPECT_EQ(t.tTestStart.u8Hour, 8);
    EXPECT_EQ(t.tTestStart.u8Minute, 5);
  }
  Screen("status");

  // Off from Tuesday to Thursday: nothing is caught up, and that is noted,
  // also after a further restart.
  Stop();
  sim.vClearLog();
  m_tWall = tDate(5, 14, 8, 3, 0);
  Start();
  Seconds(3);
  EXPECT_EQ(G1Starts(), 0);
  Restart();
  EXPECT_NE(StatusText().find("Not started= the scheduled tests from 12.05.2026 "), std::string::npos)
      << StatusText();
  EXPECT_NE(StatusText().find(" to 14.05.2026 08:02 (more than a day)\r\n"), std::string::npos)
      << StatusText();
}

// A panel switched off before G1's minute whose TestStatus.bin is found
// damaged at the next start (after the minute): nothing of the file is
// taken, so no test is started on a guess and no result mail goes out on its
// bytes; the file is kept aside as it was, told in a box, on stderr and in
// the status, and the last day, which the catch-up cannot place, is noted as
// not started. The next start finds the panel's own new file and tells nothing more.
TEST_F(EmergencyJourney, ADamagedTestStatusIsKeptAsideToldAndTheLastDayNotedNotStartedOnAGuess) {
  Start();
  InstallTheUnitsBySearch();
  SetClock(tAt(8, 1, 50));
  ScheduleG1ForTheNextMinute();  // 08:02
  Seconds(3);
  Stop();
  const std::string sound = home.Read("TestStatus.bin");
  ASSERT_EQ(sound.size(), 3584u);
  std::mt19937 rng(63);
  auto random = [&rng](size_t n) {
    std::string b(n, '\0');
    for (char& c : b) c = static_cast<char>(rng());
    return b;
  };
  std::string badState = sound;
  badState[5 * 28] = 7;  // a state no record has
  const struct {
    const char* what;
    std::string content;
    bool directory;
  } shapes[] = {
      {"random bytes", random(3584), false},
      {"100 random bytes", random(100), false},
      {"zero length", "", false},
      {"erased (all 0xFF)", std::string(3584, '\xFF'), false},
      {"the panel's file and 5 bytes more", sound + "12345", false},
      {"the panel's file with a record out of range", badState, false},
      {"a directory", "", true},
  };
  int kept = 0;
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home.File("TestStatus.bin"));
    if (c.directory)
      std::filesystem::create_directory(home.File("TestStatus.bin"));
    else
      home.Write("TestStatus.bin", c.content);
    const std::string aside = "TestStatus.bin.damaged." + std::to_string(++kept);
    sim.vClearLog();
    m_tWall = tAt(8, 5 + kept, 10);
    testing::internal::CaptureStderr();
    Start(1);
    Seconds(3);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(m_vTold.size(), 1u);
    EXPECT_EQ(m_vTold[0], "The stored test status was damaged. It was kept aside as " + aside +
                              ". Scheduled tests whose time passed while the panel was off were not started; "
                              "see the status.");
    EXPECT_NE(log.find("TestStatus.bin is damaged"), std::string::npos) << log;
    EXPECT_EQ(log.find("[mail]"), std::string::npos) << log;
    EXPECT_FALSE(Data().m_tTestMachine.m_bMailWaiting);
    // Nothing started: no frame of a test start on either bus.
    EXPECT_EQ(G1Starts(), 0) << sim.tBusLogText();
    EXPECT_EQ(Frames(1).find("95E3"), std::string::npos) << sim.tBusLogText();
    EXPECT_FALSE(Data().bIsTestRunning(255, 0));
    // Kept aside as it was; the panel's own file in its place.
    if (c.directory)
      EXPECT_TRUE(std::filesystem::is_directory(home.File(aside)));
    else
      EXPECT_EQ(home.Read(aside), c.content);
    EXPECT_TRUE(NoTestStored());
    const std::string status = StatusText();
    EXPECT_NE(status.find("\r\nDamaged= TestStatus.bin kept aside as " + aside + "\r\n"), std::string::npos)
        << status;
    char note[200];
    std::snprintf(
        note, sizeof note,
        "Not started= the scheduled tests from 11.05.2026 08:%02d to 12.05.2026 08:%02d whose minutes "
        "passed while the panel was off (TestStatus.bin damaged)\r\n",
        5 + kept, 4 + kept);
    EXPECT_NE(status.find(note), std::string::npos) << status;
    EXPECT_EQ(status.find("Started late="), std::string::npos) << status;
    Stop();
  }
  Screen("status");

  // The next start takes the panel's own file: no box, nothing kept aside
  // anew, the note still there.
  m_tWall = tAt(8, 20, 10);
  Start();
  Seconds(2);
  EXPECT_EQ(Data().m_tTestMachine.strStatusKeptAside(), "");
  EXPECT_FALSE(home.Exists("TestStatus.bin.damaged." + std::to_string(kept + 1)));
  const std::string status = StatusText();
  EXPECT_EQ(status.find("Damaged="), std::string::npos) << status;
  EXPECT_NE(status.find("(TestStatus.bin damaged)\r\n"), std::string::npos) << status;
  TapKey(MVarnixWnd::ID_INFO);
  Screen("after");
}

// The protocol's report saved to a stick where a FIFO and a link lie under
// the file's name and its temporary name: neither is followed or waited on,
// the report is a whole file of its own, synced, and "saved" is said only
// then; a sync that fails is told as the error it is.
TEST_F(EmergencyJourney, TheReportOnAStickWithAFifoAndALinkInPlaceIsWrittenWholeAndSynced) {
  Start();
  InstallTheUnitsBySearch();
  StartCommissioningTest();
  Seconds(45);
  ASSERT_EQ(BookEntries(Data().m_tTestBook).size(), 3u);
  const std::string mounts = "/dev/root / ext4 rw 0 0\n/dev/sda1 /media/sda1 vfat rw 0 0\n";
  ASSERT_TRUE(HostWriteHostFile("/proc/mounts", mounts.data(), mounts.size()));
  const std::string stick = HostPath("/media/sda1") + "/";
  std::filesystem::create_directories(stick);
  const std::string target = home.Write("target", "not the report");
  const struct {
    const char* what;
    bool fifoAtName;  // else the link lies at the name and the FIFO at the temporary name
    int syncResult;
    bool saved;
  } cases[] = {
      {"fifo at the name, link at the temporary name", true, 0, true},
      {"link at the name, fifo at the temporary name", false, 0, true},
      {"the sync fails", true, 1, false},
  };
  ::alarm(120);  // a save that waits on a FIFO ends the binary instead of hanging it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TapKey(MVarnixWnd::ID_PROTOCOL);
    m_host->Run(2);
    std::string name, told;
    m_host->TapWindow([this] { return Wnd().m_tStatusWnd.GetDlgItem(STATUSWND_ID_SEND); });
    m_host->When([] { return ptTopModalCtrl(SAVERESULT_ID_FILENAME) != nullptr; }).Call([&] {
      const u8* t = ptTopModalCtrl(SAVERESULT_ID_FILENAME)->GetWindowText();
      name = t ? reinterpret_cast<const char*>(t) : "";
      if (name.empty()) return;
      for (const std::string& n : {stick + name, stick + name + ".new"}) ::unlink(n.c_str());
      const std::string fifo = stick + name + (c.fifoAtName ? "" : ".new");
      const std::string link = stick + name + (c.fifoAtName ? ".new" : "");
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
      ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
      hosttest::SetCommandResult(c.syncResult);
      hosttest::ClearJournal();
    });
    QueueTapModal(MDLG_OK);
    m_host->When([] { return ptBox() != nullptr; }).Wait(40).Call([&] {
      told = ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "";
      hosttest::SetCommandResult(0);
      Screen(std::string("told ") + c.what);
    });
    m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
    ASSERT_TRUE(m_host->RunScript());
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(told, c.saved ? "The file '" + name + "' has been written to the USB memory stick successfully."
                            : std::string("Error writing to the USB memory stick!"));
    bool synced = false;
    for (const std::string& l : hosttest::JournalLines()) synced = synced || l == "sync";
    EXPECT_TRUE(synced);
    EXPECT_EQ(FileText(target), "not the report");
    struct stat st {};
    ASSERT_EQ(::lstat((stick + name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(FileText(stick + name).find("A6 (G3)"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stick + name + ".new")));
  }
  ::alarm(0);
}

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
  // Below one time-out, with room for a sanitizer build on a busy machine:
  // a step that waited a time-out takes a whole second more.
  EXPECT_LT(slowest, 900);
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
