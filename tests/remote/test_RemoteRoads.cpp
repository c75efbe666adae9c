// Remote actions beside the panel's own keys, in the program itself: a
// factory-fresh home, the program's own start on the interface simulator,
// its HTTP server on a loopback port asked over real sockets, taps through
// the framework's pen messages and keys. The scheduler page must show what a
// remote start, stop or rewind of the sequence did, so that the next tap
// does what its picture says; a host name given on the System page counts
// as the panel's own for remote actions at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "AppRunFixture.h"
#include "BusMonitorReactions.h"
#include "ConfigRows.h"
#include "HTTPServer.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "MDialogTmplWnd.h"
#include "MKeyCodes.h"
#include "MKeybWnd.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"
#include "PageFixture.h"
#include "PowerUpConfigPage.h"
#include "SavedScreens.h"
#include "SequenceSelect.h"
#include "SequenceStatus.h"
#include "SystemWnd.h"
#include "TempDir.h"

using namespace homelayout;

namespace {

class RemoteRoads : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kAppInstallation);
    ASSERT_FALSE(std::filesystem::exists(home.Path() + "ConfigData.bin"));
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource",
                                              home.Path() + "resource", ec);
    ASSERT_FALSE(ec) << ec.message();
    // A document of the panel's own for the actions to ride on.
    const std::string docs = home.Path() + "HttpServerRes/";
    ASSERT_EQ(mkdir(docs.c_str(), 0755), 0);
    std::ofstream(docs + "index.htm") << "<html>panel</html>";
    chmod((docs + "index.htm").c_str(), 0644);
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    port = HTTPServerPort();
    ASSERT_GT(port, 0);
    theSystem.SetLanguage(1, false);
    Run(300);
    sim.vClearLog();
  }
  void TearDown() override {
    if (m_bStarted) vStopTheProgram();
    m_host.reset();
    StopSim();
  }
  MdimoraWnd& Wnd() { return GetApp()->m_tMainWnd; }
  MdimoraAppData& Data() { return GetApp()->m_tAppData; }

  // One pass of the system loop with the HTTP server's poll, which the
  // headless host's passes leave out.
  void Pass() {
    m_host->Run(1);
    TCPIPDoPoll();
  }
  // Passes for about ms on the real clock.
  void Run(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      Pass();
      usleep(10000);
    }
  }
  // A request over a socket, read to its end while the loop runs: the
  // status code of the answer, 0 for none.
  int Request(const std::string& head) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u16>(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) != 0) {
      close(fd);
      return 0;
    }
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[4096];
    for (int i = 0; i < 1000; ++i) {
      Pass();
      const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        got.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) break;
      usleep(2000);
    }
    close(fd);
    // The passes that carry the action out to the screen and the buses.
    Run(100);
    return got.size() > 12 && got.compare(0, 5, "HTTP/") == 0 ? std::stoi(got.substr(9, 3)) : 0;
  }
  // A client that is no browser (no headers at all).
  int Get(const std::string& path) { return Request("GET " + path + " HTTP/1.0\r\n\r\n"); }
  // The panel's own page in a browser, reached by this host name.
  int GetAs(const std::string& host, const std::string& path) {
    return Request("GET " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
                   "\r\nSec-Fetch-Site: same-origin\r\nConnection: close\r\n\r\n");
  }

  // A tap on a key of the home page's skin, or on the footer button of that
  // id where an embedded page shows the footer.
  void TapKey(int id) {
    for (MButton& b : Wnd().m_atFooterButton)
      if (b.m_u16Id == id && b.IsWindowVisible()) {
        m_host->Tap((b.m_rcWindow.left + b.m_rcWindow.right) / 2,
                    (b.m_rcWindow.top + b.m_rcWindow.bottom) / 2);
        ASSERT_TRUE(m_host->RunScript());
        Run(60);
        return;
      }
    MRect r{-1, -1, -1, -1};
    Wnd().tFrameWnd().GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id << " on layout " << Wnd().m_u32CurLayout;
    m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(m_host->RunScript());
    Run(60);
  }
  void NextUntil(u32 layout) {
    for (int i = 0; i < 20 && Wnd().m_u32CurLayout != layout; i++) TapKey(ID_NEXT);
    ASSERT_EQ(Wnd().m_u32CurLayout, layout);
  }

  // The System card of the configuration sheet, reached by taps (settings,
  // configuration, the cards stepped through); null when it was not reached.
  SystemPage* OpenSystemCard() {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_CONFIGURATION);
    auto* sheet = dynamic_cast<SystemWnd*>(Wnd().m_pActivePage);
    if (!sheet) return nullptr;
    for (int i = 0; i < 8 && sheet->GetPageWnd() != &sheet->m_tSystemPage; ++i) TapKey(ID_FOOTER_NEXT);
    return sheet->GetPageWnd() == &sheet->m_tSystemPage ? &sheet->m_tSystemPage : nullptr;
  }

  // The panel's name typed on the System card of the configuration sheet,
  // the sheet left by the home key.
  void Rename(const std::string& name) {
    SystemPage* page = OpenSystemCard();
    ASSERT_NE(page, nullptr);
    m_host->TapWindow([page] { return page->GetDlgItem(SystemPage::IDC_NAME); });
    m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; });
    for (int i = 0; i < 40; ++i) m_host->Key(MKEY_BACKSPACE);
    for (unsigned char c : name) m_host->Key(c);
    m_host->Key(MKEY_RETURN);
    m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) == nullptr; });
    ASSERT_TRUE(m_host->RunScript());
    Run(60);
    TapKey(ID_HOME);
    ASSERT_STREQ(Data().m_au8FriendlyName, name.c_str());
  }

  // A restart of the program on the same home, as a new process starts:
  // nothing the last run held in memory is left.
  void Restart(int ms = 300) {
    vStopTheProgram();
    m_bStarted = false;
    // The old host's end unhooks the loop: it goes before the new one.
    m_host.reset();
    m_host = std::make_unique<HeadlessHost>(2000000);
    // A panel starts at any second of the clock, so the first pass already
    // brings the time message (the test clock would start on a full minute).
    hosttest::SetWallClock(HostWallNow() + 17);
    vForgetGivenHostName();
    hosttest::UseRealTime(true);
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    port = HTTPServerPort();
    ASSERT_GT(port, 0);
    Run(ms);
  }

  // A power cut and the program's start on the same home: the files stay
  // as they were on disk at the cut, whatever the stopped run would have
  // stored on an orderly shutdown; the new run goes on for about ms.
  void PowerCut(int ms = 300) {
    std::vector<std::pair<std::filesystem::path, std::string>> onDisk;
    for (const auto& e : std::filesystem::directory_iterator(home.Path()))
      if (e.is_regular_file() && !e.is_symlink())
        onDisk.emplace_back(e.path(), home.Read(e.path().filename()));
    vStopTheProgram();
    m_bStarted = false;
    for (const auto& e : std::filesystem::directory_iterator(home.Path()))
      if (e.is_regular_file() && !e.is_symlink()) std::filesystem::remove(e.path());
    for (const auto& f : onDisk) std::ofstream(f.first, std::ios::binary) << f.second;
    Restart(ms);
  }

  // The System card's "Action at net recovery" dialog given the action of
  // that check box and OK, the sheet left by the home key.
  void ChoosePowerUpAction(int box) {
    SystemPage* page = OpenSystemCard();
    ASSERT_NE(page, nullptr);
    auto dialog = []() -> MDialogTmplWnd* {
      auto* w = dynamic_cast<MDialogTmplWnd*>(theSystem.GetSysModalWnd());
      return w && w->GetDlgItem(POWERUP_RECOVER) ? w : nullptr;
    };
    m_host->TapWindow([page] { return page->GetDlgItem(SystemPage::IDC_POWER_UP); });
    m_host->When([=] { return dialog() != nullptr; }).TapWindow([=] { return dialog()->GetDlgItem(box); });
    m_host->TapWindow([=] { return dialog() ? dialog()->GetDlgItem(MDLG_OK) : nullptr; });
    m_host->When([=] { return dialog() == nullptr; });
    ASSERT_TRUE(m_host->RunScript());
    Run(60);
    TapKey(ID_HOME);
  }

  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  int port = 0;
};

// The active sequence SQ1 (scene 4 at its start) started, paused and rewound
// by remote actions and by taps on the scheduler page's key, one after the
// other: after each, whichever road it took, the key shows the picture of
// what a tap does next and the status field the sequencer's state, and the
// tap does what the picture says.
TEST_F(RemoteRoads, TheSchedulerPageFollowsRemoteStartStopAndRewind) {
  Sequence& s = *Data().ptGetSequenceSlot(0);
  s.bAddEntry(0, 4, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(3000, 6, 16, EVENT_SCENE, 0, false);
  Data().m_i32SequenceMode = 1;
  Data().m_u16ActiveSequence = 0;
  NextUntil(LAYOUT_SCHEDULER);
  auto image = [&] {
    MSkinableCtrl* c = Wnd().GetSkin()->ptFindControl(ID_START_PAUSE);
    return c ? c->m_i32ImageId : -1;
  };
  auto status = [&] {
    u8* t = nullptr;
    Wnd().GetControlText(ID_SEQ_STATUS, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  ASSERT_EQ(image(), MSequenceStatus::IMG_PLAY);

  const struct {
    const char* what;
    const char* remote;  // the action asked for, or null for a tap on the key
    u8 state;
    const char* text;  // in the status field
    bool sceneFour;    // scene 4 recalled on both buses
  } steps[] = {
      {"remote start", "startseq", SEQSTATE_RUNNING, "(00:00:0", true},
      {"remote stop", "stopseq", SEQSTATE_PAUSED, "paused", false},
      {"tap: resumed", nullptr, SEQSTATE_RUNNING, "(00:00:0", true},
      {"remote rewind while it runs", "resetseq", SEQSTATE_RUNNING, "(00:00:0", true},
      {"remote stop again", "stopseq", SEQSTATE_PAUSED, "paused", false},
      {"remote rewind of the paused sequence", "resetseq", SEQSTATE_IDLE, "", false},
      {"tap: started from its beginning", nullptr, SEQSTATE_RUNNING, "(00:00:0", true},
      {"tap: paused", nullptr, SEQSTATE_PAUSED, "paused", false},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.what);
    sim.vClearLog();
    if (st.remote)
      EXPECT_EQ(Get(std::string("/index.htm?action=") + st.remote), 200);
    else
      TapKey(ID_START_PAUSE);
    Run(300);
    EXPECT_EQ(s.m_u8State, st.state);
    EXPECT_EQ(image(), st.state == SEQSTATE_RUNNING ? MSequenceStatus::IMG_PAUSE : MSequenceStatus::IMG_PLAY);
    // The running time moves on each second; the rest is the sequencer's text.
    if (st.state != SEQSTATE_RUNNING) {
      EXPECT_EQ(status(),
                std::string(reinterpret_cast<const char*>(Data().m_tSequencer.GetSequenceText(-1, 255))));
    }
    if (*st.text) {
      EXPECT_NE(status().find(st.text), std::string::npos) << status();
    } else {
      EXPECT_EQ(status(), "");
    }
    EXPECT_EQ(Frames(0).find("FF14") != std::string::npos, st.sceneFour) << Frames(0);
    EXPECT_EQ(Frames(1).find("FF14") != std::string::npos, st.sceneFour) << Frames(1);
    SaveScreen(std::string("scheduler.") + st.what);
  }

  // The weekly plan: a remote stop marks it stopped as the key does, so the
  // next day's programme is not started by the plan; a remote start marks
  // it running again.
  Data().m_i32SequenceMode = 3;
  Data().m_u16ActiveSequence = 0;
  EXPECT_EQ(Get("/index.htm?action=startseq"), 200);
  EXPECT_EQ(Data().m_u8WeekPlanState, 1);
  EXPECT_EQ(Get("/index.htm?action=stopseq"), 200);
  EXPECT_EQ(Data().m_u8WeekPlanState, 2);
  EXPECT_FALSE(Data().bIsSequenceRunning());
}

// "Recover Scheduler" chosen on the System card: a weekday programme (and
// the weekly plan) started, paused or stopped on the scheduler page is
// running, paused or idle again after a power cut, as often as the power
// fails; its scene reaches both buses once it runs.
TEST_F(RemoteRoads, RecoverSchedulerPutsTheProgrammeBackAsItWasAtEachPowerCut) {
  ChoosePowerUpAction(POWERUP_RECOVER);
  ASSERT_EQ(Data().m_u32PowerUpAction, static_cast<u32>(POWERUP_ACTION_RECOVER));
  for (Sequence& p : Data().m_atWeekdayProgram) {
    p.bAddEntry(0, 4, 16, EVENT_SCENE, 0, false);
    p.bAddEntry(3000, 6, 16, EVENT_SCENE, 0, false);
  }
  for (u8& day : Data().m_au8WeekPlan) day = 2;
  ASSERT_TRUE(Data().bSaveAll());
  // The state ConfigData.bin holds once the loop has stored it (within two
  // of its once-a-second looks), or what it holds then.
  auto stored = [&](int wanted) {
    int state = -1;
    for (int i = 0; i < 60 && state != wanted; ++i) {
      if (i) Run(50);
      const auto rows = ptLoadedRows(home.Read("ConfigData.bin"));
      state = rows ? static_cast<int>(rows->m_u32ActiveSequenceState) : -1;
    }
    return state;
  };
  const struct {
    const char* what;
    i32 mode;
  } modes[] = {{"weekday programme SDL3", 2}, {"weekly plan", 3}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.what);
    Data().m_i32SequenceMode = m.mode;
    Data().m_u16ActiveSequence = m.mode == 2 ? 2 : 0;
    ASSERT_TRUE(Data().bSaveAll());
    PowerCut();
    NextUntil(LAYOUT_SCHEDULER);
    Sequence& s = *Data().ptGetActiveSequence();
    ASSERT_EQ(s.m_u8State, SEQSTATE_IDLE);
    TapKey(ID_START_PAUSE);
    ASSERT_EQ(s.m_u8State, SEQSTATE_RUNNING);
    EXPECT_EQ(stored(SEQSTATE_RUNNING), SEQSTATE_RUNNING);
    const struct {
      const char* what;
      int key;  // tapped on the scheduler page before the cut, or 0
      u8 state;
      bool programmesOnly;  // the weekly plan has no other programme to choose
    } cuts[] = {
        {"running", 0, SEQSTATE_RUNNING, false},
        {"running after a second power cut", 0, SEQSTATE_RUNNING, false},
        // The stop key pauses and rewinds in one go: only the end is stored.
        {"stopped on the key while it ran", ID_STOP, SEQSTATE_IDLE, false},
        {"started on the key", ID_START_PAUSE, SEQSTATE_RUNNING, false},
        // The chooser stops the running programme and makes the next one
        // the active one: only the choice is stored.
        {"the next programme chosen while it ran", ID_SELECTOR, SEQSTATE_IDLE, true},
        {"the chosen one started on the key", ID_START_PAUSE, SEQSTATE_RUNNING, true},
        {"paused on the key", ID_START_PAUSE, SEQSTATE_PAUSED, false},
        {"paused after a second power cut", 0, SEQSTATE_PAUSED, false},
    };
    for (const auto& c : cuts) {
      SCOPED_TRACE(c.what);
      if (c.programmesOnly && m.mode != 2) continue;
      if (c.key) {
        NextUntil(LAYOUT_SCHEDULER);
        const u16 before = Data().m_u16ActiveSequence;
        if (c.key != ID_SELECTOR) {
          TapKey(c.key);
        } else {
          // The chooser's steps are queued before the tap that opens it: it
          // runs its own loop until OK.
          MRect r{-1, -1, -1, -1};
          Wnd().tFrameWnd().GetControlRect(ID_SELECTOR, &r);
          ASSERT_GE(r.left, 0);
          m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
          m_host->When([] { return dynamic_cast<SequenceSelect*>(theSystem.GetSysModalWnd()) != nullptr; })
              .TapWindow([] { return ptTopModalCtrl(SequenceSelect::ID_FORWARD); })
              .TapWindow([] { return ptTopModalCtrl(MDLG_OK); })
              .When([] { return theSystem.GetSysModalWnd() == nullptr; });
          ASSERT_TRUE(m_host->RunScript());
          Run(60);
          ASSERT_EQ(Data().m_u16ActiveSequence, before + 1);
        }
        ASSERT_EQ(Data().ptGetActiveSequence()->m_u8State, c.state);
        EXPECT_EQ(stored(c.state), c.state);
      }
      const u16 active = Data().m_u16ActiveSequence;
      sim.vClearLog();
      PowerCut();
      Run(1500);
      EXPECT_EQ(Data().m_u16ActiveSequence, active);
      EXPECT_EQ(Data().ptGetActiveSequence()->m_u8State, c.state);
      EXPECT_EQ(stored(c.state), c.state);
      // The programme's first event recalls scene 4 as it runs again.
      if (c.state == SEQSTATE_RUNNING) {
        EXPECT_NE(Frames(0).find("FF14"), std::string::npos) << Frames(0);
        EXPECT_NE(Frames(1).find("FF14"), std::string::npos) << Frames(1);
      }
    }
    // Rewound on the remote page for the next mode, and stored so.
    EXPECT_EQ(Get("/index.htm?action=resetseq"), 200);
    ASSERT_EQ(stored(SEQSTATE_IDLE), SEQSTATE_IDLE);
  }
}

// "Recover Scheduler": a programme started on the scheduler page is stored,
// and soon after, long before the flash interval that spares it from the
// sequencer's own steps has passed, it is stopped or paused by a key, a
// remote action or a frame another bus master sends. The stop is stored at
// once, so a power cut right after it never brings the programme back
// running: after the restart it is as it was left, and its scene is not
// sent again. A start made soon after a store is stored within about two
// seconds.
TEST_F(RemoteRoads, AStopIsStoredAtOnceAndAStartWithinTwoSecondsWhateverMadeThem) {
  ChoosePowerUpAction(POWERUP_RECOVER);
  for (Sequence& p : Data().m_atWeekdayProgram) {
    p.bAddEntry(0, 4, 16, EVENT_SCENE, 0, false);
    p.bAddEntry(3000, 6, 16, EVENT_SCENE, 0, false);
  }
  Data().m_i32SequenceMode = 2;
  Data().m_u16ActiveSequence = 2;
  ASSERT_TRUE(Data().bSaveAll());
  auto storedNow = [&] {
    const auto rows = ptLoadedRows(home.Read("ConfigData.bin"));
    return rows ? static_cast<int>(rows->m_u32ActiveSequenceState) : -1;
  };
  // The stored state once it is wanted, waiting at most ms on the loop.
  auto storedWithin = [&](int wanted, int ms) {
    int state = storedNow();
    for (int t = 0; t < ms && state != wanted; t += 50) {
      Run(50);
      state = storedNow();
    }
    return state;
  };
  // The state the road leaves, and the one stored at once: the remote
  // rewind is a second action after the stop, stored by the looks.
  const struct {
    const char* what;
    std::function<void()> road;
    u8 state;
    u8 storedAtOnce;
  } rows[] = {
      {"the stop key", [&] { TapKey(ID_STOP); }, SEQSTATE_IDLE, SEQSTATE_IDLE},
      {"the pause key", [&] { TapKey(ID_START_PAUSE); }, SEQSTATE_PAUSED, SEQSTATE_PAUSED},
      {"a remote stop", [&] { EXPECT_EQ(Get("/index.htm?action=stopseq"), 200); }, SEQSTATE_PAUSED,
       SEQSTATE_PAUSED},
      {"a remote rewind after a remote stop",
       [&] {
         EXPECT_EQ(Get("/index.htm?action=stopseq"), 200);
         EXPECT_EQ(Get("/index.htm?action=resetseq"), 200);
       },
       SEQSTATE_IDLE, SEQSTATE_PAUSED},
      {"a stop frame heard on bus A",
       [&] {
         sim.vInject(0, MBusMonitorReactions::FRAME24_STOP, 24);
         Run(200);
       },
       SEQSTATE_PAUSED, SEQSTATE_PAUSED},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    PowerCut();
    NextUntil(LAYOUT_SCHEDULER);
    Sequence& s = *Data().ptGetActiveSequence();
    // Running as the last row left it, or started now.
    if (s.m_u8State != SEQSTATE_RUNNING) TapKey(ID_START_PAUSE);
    ASSERT_EQ(storedWithin(SEQSTATE_RUNNING, 3000), SEQSTATE_RUNNING);
    r.road();
    ASSERT_EQ(s.m_u8State, r.state);
    EXPECT_EQ(storedNow(), r.storedAtOnce) << "not stored at once";
    if (r.storedAtOnce != r.state) {
      EXPECT_EQ(storedWithin(r.state, 2500), r.state);
    }
    sim.vClearLog();
    PowerCut();
    Run(1500);
    EXPECT_EQ(Data().ptGetActiveSequence()->m_u8State, r.state);
    EXPECT_EQ(Frames(0).find("FF14"), std::string::npos) << Frames(0);
    EXPECT_EQ(Frames(1).find("FF14"), std::string::npos) << Frames(1);
    // Started again soon after that store: stored within two seconds.
    NextUntil(LAYOUT_SCHEDULER);
    TapKey(ID_START_PAUSE);
    EXPECT_EQ(storedWithin(SEQSTATE_RUNNING, 2500), SEQSTATE_RUNNING);
  }
}

// A name given on the System page is the panel's own for remote actions at
// once: the panel's page opened by it acts, as by the kernel's host name;
// another name is refused, and so is the name given before the last one.
TEST_F(RemoteRoads, ANameGivenOnTheSystemPageActsAtOnce) {
  char kernel[256] = "";
  ASSERT_EQ(gethostname(kernel, sizeof kernel), 0);
  auto acts = [&](const std::string& host) {
    sim.vClearLog();
    const int code = GetAs(host, "/index.htm?action=off");
    Run(100);
    const bool sent = !Frames(0).empty() && !Frames(1).empty();
    EXPECT_EQ(code == 200, sent) << host << ": " << code;
    return code == 200 && sent;
  };
  EXPECT_FALSE(acts("Stick8"));
  Rename("Stick8");
  EXPECT_EQ(FileText(HostPath("/etc/hostname")), "Stick8");
  const struct {
    const char* host;
    bool acts;
  } before[] = {{"Stick8", true}, {"stick8", true}, {kernel, true}, {"evil.example", false}};
  for (const auto& c : before) EXPECT_EQ(acts(c.host), c.acts) << c.host;

  Rename("Hall 2");
  EXPECT_EQ(FileText(HostPath("/etc/hostname")), "Hall-2");
  const struct {
    const char* host;
    bool acts;
  } after[] = {{"Hall-2", true}, {"Stick8", false}, {kernel, true}, {"evil.example", false}};
  for (const auto& c : after) EXPECT_EQ(acts(c.host), c.acts) << c.host;
}

// A name typed on the System card acts for remote actions from the moment
// the card shows it, before the settings are left (the host file is written
// then); the name it replaces, and the one typed before it, no longer act.
TEST_F(RemoteRoads, ANameTypedOnTheSystemCardActsFromTheMomentTheCardShowsIt) {
  auto acts = [&](const std::string& host) {
    sim.vClearLog();
    const int code = GetAs(host, "/index.htm?action=off");
    Run(100);
    return code == 200 && !Frames(0).empty() && !Frames(1).empty();
  };
  SystemPage* page = OpenSystemCard();
  ASSERT_NE(page, nullptr);
  auto type = [&](const std::string& name) {
    m_host->TapWindow([page] { return page->GetDlgItem(SystemPage::IDC_NAME); });
    m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; });
    for (int i = 0; i < 40; ++i) m_host->Key(MKEY_BACKSPACE);
    for (unsigned char c : name) m_host->Key(c);
    m_host->Key(MKEY_RETURN);
    m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) == nullptr; });
    ASSERT_TRUE(m_host->RunScript());
    Run(60);
    ASSERT_STREQ(reinterpret_cast<const char*>(page->GetDlgItemText(SystemPage::IDC_NAME)), name.c_str());
  };
  type("hall7");
  EXPECT_TRUE(acts("hall7")) << "the name the card shows";
  EXPECT_FALSE(acts("Vantor"));
  EXPECT_NE(FileText(HostPath("/etc/hostname")), "hall7") << "the host takes it when the card is left";
  type("hall8");
  EXPECT_TRUE(acts("hall8"));
  EXPECT_FALSE(acts("hall7"));
  TapKey(ID_HOME);
  EXPECT_EQ(FileText(HostPath("/etc/hostname")), "hall8");
  EXPECT_STREQ(Data().m_au8FriendlyName, "hall8");
  EXPECT_TRUE(acts("hall8"));
}

// The name the panel holds as its own counts from its start: on a fresh home
// the factory device name the System page shows, after a rename and a
// restart of the program (as a factory reset or a restore restarts it) the
// stored one, and the name it replaced no longer.
TEST_F(RemoteRoads, TheNameThePanelHoldsCountsFromItsStart) {
  ASSERT_STREQ(Data().m_au8FriendlyName, "Vantor");
  auto acts = [&](const std::string& host) {
    sim.vClearLog();
    const int code = GetAs(host, "/index.htm?action=off");
    Run(100);
    return code == 200 && !Frames(0).empty() && !Frames(1).empty();
  };
  EXPECT_TRUE(acts("Vantor")) << "the factory name on a fresh home";
  Rename("Stick8");
  ASSERT_TRUE(Data().bSaveAll());
  Restart();
  ASSERT_STREQ(Data().m_au8FriendlyName, "Stick8");
  EXPECT_EQ(FileText(HostPath("/etc/hostname")), "Stick8");
  const struct {
    const char* host;
    bool acts;
  } cases[] = {{"Stick8", true}, {"stick8", true}, {"Vantor", false}, {"evil.example", false}};
  for (const auto& c : cases) EXPECT_EQ(acts(c.host), c.acts) << c.host;
}

}  // namespace
