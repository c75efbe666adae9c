// The application end to end: the framework starts the panel's application
// object against the interface simulator; the test drives system-loop passes
// and reads the simulator's bus log and gear.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "AppRunFixture.h"
#include "AppSimFixture.h"
#include "HTTPServer.h"
#include "LHostLoop.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "MPropSheet.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"

namespace {

const char* kInstallation = R"(
gear A short=0 type=6 groups=0 level=0
gear A short=1 type=6 groups=1 level=0
gear B short=0 type=6 groups=3 level=0
gear B short=5 type=6 groups=1 level=0
)";

int g_iSaverRuns = 0;
int g_iShownWhileRunning = -1;
int CountingSaver(MApplication*) {
  ++g_iSaverRuns;
  g_iShownWhileRunning = GetApp()->m_tAppData.m_u8ScreenSaverShown;
  return 1;
}

class AppStart : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kInstallation);
    // The HTTP server's document folder with one page.
    const std::string docs = home.Path() + "HttpServerRes/";
    ASSERT_EQ(mkdir(docs.c_str(), 0755), 0);
    FILE* f = std::fopen((docs + "hello.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("panel here\n", f);
    std::fclose(f);
    theSystem.vResetForTest();
    // The application starts the HTTP server as the program does, here on a
    // free loopback port.
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    app = GetApp();
    data = &app->m_tAppData;
  }
  void TearDown() override {
    vStopTheProgram();
    StopSim();
  }
  // System-loop passes every 20 ms until pred holds (at most about 2 s).
  template <class P>
  bool Passes(P pred) {
    return RunPassesUntil(pred, 100);
  }

  MdimoraApp* app = nullptr;
  MdimoraAppData* data = nullptr;
};

TEST_F(AppStart, StartUpOpensBothBusesAndCreatesTheMainWindow) {
  EXPECT_EQ(theSystem.GetApp(), app);
  EXPECT_STREQ(reinterpret_cast<const char*>(app->tGetAppName()), "Vantor");
  EXPECT_STREQ(data->m_au8FriendlyName, "Vantor");
  EXPECT_EQ(data->m_tDALIBusA.m_u8Open, 1);
  EXPECT_EQ(data->m_tDALIBusB.m_u8Open, 1);
  EXPECT_EQ(app->m_pMainWnd, static_cast<MWnd*>(&app->m_tMainWnd));
  EXPECT_EQ(app->m_tMainWnd.m_u16Id, 123);
  EXPECT_EQ(app->m_tMainWnd.m_rcWindow.right - app->m_tMainWnd.m_rcWindow.left, 800);
  EXPECT_EQ(app->m_tMainWnd.m_rcWindow.bottom - app->m_tMainWnd.m_rcWindow.top, 480);
  EXPECT_TRUE(theSystem.m_WndList.IsWindowInList(&app->m_tMainWnd));
  EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&app->m_tVarnixWnd));
  EXPECT_EQ(app->m_i32HelpWndId, 5176);
  EXPECT_EQ(theSystem.m_u32IdleTimeout, 120000u);
  EXPECT_FALSE(theSystem.m_bRoundButtons);
  // The start-up leaves the lights as they are: no frame reached either bus.
  EXPECT_EQ(Order(), "");
  EXPECT_EQ(sim.tGear(0, 0).u8Level, 0);
}

// The program's data model is built by static construction before main: its
// times start at the epoch whatever order the statics are built in, and the
// start-up's defaults follow.
TEST_F(AppStart, TheStaticDataModelsTimesStartAtTheEpoch) {
  auto expectTime = [](const MTime& t, u8 hour, u8 weekday, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(t.u16Year, 2000);
    EXPECT_EQ(t.u8Month, 1);
    EXPECT_EQ(t.u8Day, 1);
    EXPECT_EQ(t.u8WeekDay, weekday);
    EXPECT_EQ(t.u8Hour, hour);
    EXPECT_EQ(t.u8Minute, 0);
    EXPECT_EQ(t.u8Second, 0);
  };
  expectTime(data->m_tDaylightTime, 0, 1, "daylight time");
  expectTime(data->m_tFrameLightDayStart, 7, 1, "frame light by day");
  expectTime(data->m_tFrameLightNightStart, 19, 1, "frame light by night");
  expectTime(data->m_tReservedTimeB, 19, 1, "reserved time");
  expectTime(data->m_tStatusCheckTime, 0, 1, "status check");
  for (int i = 0; i < 6; i++)
    expectTime(data->m_atTestScheduleTime[i], 23, static_cast<u8>(i + 2), "test schedule");
  EXPECT_FALSE(data->m_tDaylightTime.bIsEmpty());
}

// Help through the application the framework started: a property sheet's
// help button shows the sheet's page in the full-screen help window with the
// application's help window id, and its close button ends it.
class HelpSheet : public MPropSheet {
 public:
  MWnd m_tPage;
  MWnd* OnCreatePropPage(int, int) override {
    m_tPage.Create(this, 500, m_rcPage.left, m_rcPage.top, m_rcPage.right - m_rcPage.left,
                   m_rcPage.bottom - m_rcPage.top, reinterpret_cast<const u8*>(""),
                   MWS_VISIBLE | MWS_ENABLED);
    return &m_tPage;
  }
  bool OnDestroyPropPage(MWnd* page) override {
    if (page) page->DestroyWindow();
    return true;
  }
  bool ValidatePageIndex(int page, int sub) override { return page == 0 && sub == 0; }
  int GetNumberOfPages() override { return 1; }
  int GetHelpPageID(int, int) override { return 201; }  // the framework's page on using help
};

TEST_F(AppStart, APropertySheetsHelpButtonOpensTheHelpWindow) {
  ASSERT_TRUE(Passes([] { return true; }));
  MHelpWnd& help = app->m_tHelpWnd;
  EXPECT_EQ(app->m_pHelpWnd, &help);
  HelpSheet sheet;
  sheet.Create(&app->m_tMainWnd, 60, 0, 0, 800, 480, reinterpret_cast<const u8*>(""),
               MWS_VISIBLE | MWS_ENABLED);
  sheet.SetActivePage(0, 0, true);
  ASSERT_TRUE(Passes([] { return true; }));
  ASSERT_TRUE(sheet.m_btnHelp.IsWindowEnabled());

  auto tap = [&](MWnd& w) {
    const i64 at =
        ((w.m_rcWindow.left + w.m_rcWindow.right) / 2) | ((w.m_rcWindow.top + w.m_rcWindow.bottom) / 2) << 16;
    MfwPostMessage(MFWMSG_PENDOWN, 3, at);
    MfwFrameworkStepRun();
    MfwPostMessage(MFWMSG_PENUP, 0, at);
  };
  EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&help));
  tap(sheet.m_btnHelp);
  ASSERT_TRUE(Passes([&] { return theSystem.m_WndList.IsWindowInList(&help); }));
  EXPECT_EQ(help.m_u16Id, 5176);
  EXPECT_EQ(help.m_View.m_i32Page, 201);
  EXPECT_EQ(help.m_rcWindow.left, 0);
  EXPECT_EQ(help.m_rcWindow.top, 0);
  EXPECT_EQ(help.m_rcWindow.right, 799);
  EXPECT_EQ(help.m_rcWindow.bottom, 479);
  EXPECT_EQ(theSystem.FindWindowFromPoint(400, 240), static_cast<MWnd*>(&help.m_View));

  tap(help.m_btnClose);
  EXPECT_TRUE(Passes([&] { return !theSystem.m_WndList.IsWindowInList(&help); }));
  sheet.DestroyWindow();
}

// The start-up starts the HTTP server on its document folder; it answers in
// the passes of the system loop.
TEST_F(AppStart, StartUpStartsTheHttpServerThatAnswersInTheSystemLoop) {
  const int port = HTTPServerPort();
  ASSERT_GT(port, 0);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u16>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const char req[] = "GET /hello.txt HTTP/1.0\r\n\r\n";
  ASSERT_EQ(send(fd, req, sizeof req - 1, 0), static_cast<ssize_t>(sizeof req - 1));
  std::string answer;
  Passes([&] {
    char buf[512];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) answer.append(buf, static_cast<size_t>(n));
    return n == 0;  // the server closed the connection after its answer
  });
  close(fd);
  EXPECT_EQ(answer.compare(0, 13, "HTTP/1.0 200 "), 0) << answer.substr(0, 80);
  EXPECT_NE(answer.find("\r\n\r\npanel here\n"), std::string::npos) << answer;
}

TEST_F(AppStart, TheMainWindowFollowsTheApplicationMode) {
  struct {
    i32 mode;
    MWnd* want;
  } cases[] = {{0, &app->m_tMainWnd},   {1, &app->m_tMainWnd}, {2, &app->m_tMainWnd},
               {3, &app->m_tVarnixWnd}, {7, &app->m_tMainWnd}, {-1, &app->m_tMainWnd}};
  for (const auto& c : cases) {
    data->m_u32ApplicationType = c.mode;
    EXPECT_EQ(app->ptMainWindowOfMode(), c.want) << c.mode;
  }
}

TEST_F(AppStart, ASceneOfTheDataModelReachesTheGearOfBothBuses) {
  // Group 1 at 40 % on both buses, stored as scene 2, then everything up.
  EXPECT_EQ(data->i32SetLightLevel(40, 1, 255), DALI_RES_NO_ANSWER);
  EXPECT_EQ(data->i32SaveScene(2, 1, 40), DALI_RES_NO_ANSWER);
  EXPECT_EQ(data->i32SetLightLevel(100, 255, 255), DALI_RES_NO_ANSWER);
  const u8 arc40 = static_cast<u8>(MDALIBusEx::GetDALIVal(40));
  EXPECT_EQ(sim.tGear(0, 1).au8Scene[2], arc40);
  EXPECT_EQ(sim.tGear(1, 1).au8Scene[2], arc40);
  EXPECT_EQ(sim.tGear(0, 0).au8Scene[2], 255);  // not in group 1

  data->m_atScene[2].u8Used = 1;
  data->m_atScene[2].au8Level[0] = 255;
  data->m_atScene[2].au8Level[1 + 1] = 40;
  EXPECT_EQ(data->i32RecallScene(2, 255, 255), DALI_RES_NO_ANSWER);
  EXPECT_EQ(sim.tGear(0, 1).u8Level, arc40);
  EXPECT_EQ(sim.tGear(1, 1).u8Level, arc40);
  EXPECT_EQ(sim.tGear(0, 0).u8Level, 254);
  EXPECT_EQ(sim.tGear(1, 0).u8Level, 254);
  int light = 0, dim = 0;
  ASSERT_TRUE(data->bGetStatusFlags(255, 2, 1, light, dim));
  EXPECT_EQ(light, 1);
  EXPECT_EQ(dim, 0);
}

// A frame heard on bus B travels the reader thread and the mailbox, wakes the
// system loop through its descriptor and reaches the status flags in the
// pass that wake brings: no timer polls the mailbox.
TEST_F(AppStart, AFrameHeardOnABusReachesTheStatusFlags) {
  ASSERT_TRUE(Passes([] { return true; }));  // the main window's creation
  EXPECT_EQ(data->m_i32StatusLightBroad, 0);
  while (bHostTakeWake()) {
  }
  sim.vInject(1, 0xFF05);  // broadcast RECALL MAX LEVEL from another controller
  struct pollfd p = {iHostWakeFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  ASSERT_TRUE(bHostTakeWake());
  MfwFrameworkStepRun();
  EXPECT_EQ(data->m_i32StatusLightBroad, 1);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
  int light = 0, dim = 0;
  data->bGetStatusFlags(1, 3, 5, light, dim);
  EXPECT_EQ(light, 1);
}

TEST_F(AppStart, IdleTimeOutRunsTheScreenSaver) {
  MdimoraApp::vSetScreenSaverRunner(CountingSaver);
  struct {
    const char* name;
    bool modalOpen;
    u8 saverOn;
    int runs;
  } cases[] = {{"saver on", false, 1, 1}, {"saver off", false, 0, 0}, {"modal dialog open", true, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_iSaverRuns = 0;
    g_iShownWhileRunning = -1;
    data->m_u8ScreenSaverOn = c.saverOn;
    if (c.modalOpen) theSystem.SetSysModal(&app->m_tMainWnd);
    theSystem.m_u32IdleTimeout = 0;
    app->i64OnMessage(MFWMSG_IDLETIMEOUT, 0, 0);
    if (c.modalOpen) theSystem.ReleaseSysModal();
    EXPECT_EQ(g_iSaverRuns, c.runs);
    EXPECT_EQ(g_iShownWhileRunning, c.runs ? 1 : -1);
    EXPECT_EQ(data->m_u8ScreenSaverShown, 0);
    EXPECT_EQ(theSystem.m_u32IdleTimeout, c.modalOpen ? 120000u : 0u);
  }
  MdimoraApp::vSetScreenSaverRunner(nullptr);
}

TEST_F(AppStart, TodaysDailyProgramStartsOnItsMessage) {
  g_SystemTime.u16Year = 2024;
  g_SystemTime.u8Month = 1;
  g_SystemTime.u8Day = 3;                                  // a Wednesday
  data->m_atWeekdayProgram[1].m_u32WeekdayMask = 1u << 2;  // Tuesday
  data->m_atWeekdayProgram[5].m_u32WeekdayMask = 1u << 3;  // Wednesday
  data->m_i32SequenceMode = 1;
  data->m_u16ActiveSequence = 7;

  data->m_u32ApplicationType = APPTYPE_EMERGENCY;
  app->i64OnMessage(MdimoraApp::MSG_START_TODAYS_PROGRAM, 0, 0);
  EXPECT_EQ(data->m_i32SequenceMode, 1);

  data->m_u32ApplicationType = APPTYPE_BASIC;
  app->i64OnMessage(MdimoraApp::MSG_START_TODAYS_PROGRAM, 0, 0);
  EXPECT_EQ(data->m_i32SequenceMode, 2);
  EXPECT_EQ(data->m_u16ActiveSequence, 5);
  EXPECT_EQ(data->m_atWeekdayProgram[5].m_u8State, SEQSTATE_RUNNING);

  g_SystemTime.u8Day = 7;  // Sunday: no program has its bit
  data->m_u16ActiveSequence = 3;
  app->i64OnMessage(MdimoraApp::MSG_START_TODAYS_PROGRAM, 0, 0);
  EXPECT_EQ(data->m_u16ActiveSequence, 3);
}

}  // namespace

namespace {

// The program started on a fresh home with start options or an installation
// file, stopped, and its stored configuration read back.
class AppStartOnAFreshHome : public SimFixture {
 protected:
  void SetUp() override { StartSim(kInstallation); }
  void TearDown() override {
    if (m_bStarted) MfwFrameworkStop();
    vSetHostOptions(tagHOSTOPTIONS{});
    vSetHTTPListenSettings("", 80);
    StopSim();
  }
  void Start(const tagHOSTOPTIONS& options) {
    vSetHostOptions(options);
    theSystem.vResetForTest();
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    data = &GetApp()->m_tAppData;
  }
  void Stop() {
    MfwFrameworkStop();
    StopHTTPServer();
    m_bStarted = false;
  }
  MdimoraAppData* data = nullptr;
  bool m_bStarted = false;
};

// --application-mode and --language hold for the run: saves during the run
// keep the stored mode and language, so the next plain start is the panel
// it was, its default names included; a language chosen during the run is
// stored as usual.
TEST_F(AppStartOnAFreshHome, StartOptionsHoldForTheirRunOnly) {
  tagHOSTOPTIONS run;
  run.i32ApplicationMode = 3;
  run.i32Language = 0;  // German
  Start(run);
  EXPECT_EQ(data->m_u32ApplicationType, 3u);
  EXPECT_EQ(theSystem.GetLanguage(), 0);
  ASSERT_TRUE(data->bSaveAll());
  EXPECT_EQ(data->m_u32ApplicationType, 3u) << "the run keeps its mode";
  Stop();

  Start(tagHOSTOPTIONS{});
  EXPECT_EQ(data->m_u32ApplicationType, 0u);
  EXPECT_EQ(theSystem.GetLanguage(), 1);
  EXPECT_EQ(theSystem.GetApp()->m_pMainWnd, &GetApp()->m_tMainWnd);
  // The default names the run stored are in the stored language, as the
  // screen that shows them.
  EXPECT_STREQ(reinterpret_cast<const char*>(data->m_au8SceneName[0]), "Scene A");
  EXPECT_STREQ(reinterpret_cast<const char*>(data->m_au8GroupName[0]), "Group A");
  Stop();

  // Chosen on the display page during a run with the option: stored.
  run.i32ApplicationMode = -1;
  Start(run);
  theSystem.SetLanguage(3, false);  // Italiano
  ASSERT_TRUE(data->bSaveAll());
  Stop();
  Start(tagHOSTOPTIONS{});
  EXPECT_EQ(theSystem.GetLanguage(), 3);
}

// The service code comes from the installation file beside the program,
// only from one that its owner alone may read and that holds one number;
// no code opens a lock without it.
TEST_F(AppStartOnAFreshHome, TheServiceCodeIsTheInstallationsOwnOrNone) {
  const std::string file = home.Path() + "service.code";
  struct {
    const char* name;
    const char* content;  // null: no file
    mode_t mode;
    u32 code;
  } cases[] = {
      {"no file", nullptr, 0600, 0},
      {"owner only", "2468\n", 0600, 2468},
      {"readable by others", "2468\n", 0644, 0},
      {"writable by the group", "2468", 0620, 0},
      {"not a number", "24x8\n", 0600, 0},
      {"zero", "0000\n", 0600, 0},
      {"too long", "123456789\n", 0600, 0},
      {"empty", "", 0600, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(file.c_str());
    if (c.content) {
      FILE* f = std::fopen(file.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(c.content, f);
      std::fclose(f);
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    }
    Start(tagHOSTOPTIONS{});
    EXPECT_EQ(data->bPinOpensLock(2468, data->m_u32ConfigPin), c.code == 2468);
    EXPECT_FALSE(data->bPinOpensLock(3857, data->m_u32ConfigPin));
    EXPECT_FALSE(data->bPinOpensLock(0, data->m_u32ConfigPin));
    EXPECT_TRUE(data->bPinOpensLock(7395, data->m_u32ConfigPin));
    Stop();
  }
  // A link to an owner-only file is not followed.
  const std::string target = home.Path() + "elsewhere.code";
  FILE* f = std::fopen(target.c_str(), "w");
  std::fputs("2468\n", f);
  std::fclose(f);
  ::chmod(target.c_str(), 0600);
  ::unlink(file.c_str());
  ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
  Start(tagHOSTOPTIONS{});
  EXPECT_FALSE(data->bPinOpensLock(2468, data->m_u32ConfigPin));
}

}  // namespace
