// The program's start on a home whose stored files are damaged or are not
// files at all, and its saves against a file that cannot be replaced: the
// framework starts the panel's application object against the interface
// simulator, the headless host taps the message boxes the panel shows once
// it is up, and the test reads the screen, the home folder and the
// Status.txt the panel serves over HTTP.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppRunFixture.h"
#include "HTTPServer.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LDevice.h"
#include "LFlashFile.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "MButton.h"
#include "MConfigData.h"
#include "MDisplaySettingsWnd.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MWndList.h"
#include "MdimoraApp.h"
#include "SaveBackupDlg.h"
#include "SavedScreens.h"
#include "SimFixture.h"
#include "SystemPage.h"
#include "SystemWnd.h"

namespace {

const char* kInstallation = R"(
gear A short=0 type=6 groups=0 level=0
gear B short=0 type=6 groups=3 level=0
)";

const char kConfigTold[] =
    "The stored configuration was damaged. It was kept aside as %s. The factory settings are in use.";
const char kBookTold[] =
    "The stored test book was damaged. It was kept aside as %s. Test records that could not be read are "
    "missing.";

const char kStatusTold[] =
    "The stored test status was damaged. It was kept aside as %s. Scheduled tests whose time passed while "
    "the panel was off were not started; see the status.";

std::string Told(const char* format, const std::string& name) {
  char t[300];
  std::snprintf(t, sizeof t, format, name.c_str());
  return t;
}

bool IsFifo(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class StartOnPreparedHome : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kInstallation);
    ASSERT_EQ(::mkdir((home.Path() + "HttpServerRes/").c_str(), 0755), 0);
    // The build's images, as beside the program.
    std::filesystem::create_directory_symlink(VANTOR_BINARY_DIR "/resource", home.Path() + "resource");
  }
  void TearDown() override {
    Stop();
    StopSim();
  }

  // The program's start on the home as it stands, up to its first screen:
  // the message boxes it shows once it is up (as many as the test expects)
  // are read, saved as PNGs and answered with OK.
  void Start(const std::string& screen, int boxes, int applicationMode = -1, u32 readAfterMs = 60) {
    m_vTold.clear();
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = applicationMode;
    vSetHostOptions(options);
    m_host = std::make_unique<HeadlessHost>();
    hosttest::UseRealTime(true);  // the serial link runs on real time
    for (int i = 1; i <= boxes; i++) {
      m_host->When([] { return ptBox() != nullptr; }).Wait(readAfterMs).Call([this, screen, i] {
        m_vTold.push_back(ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "");
        SaveScreen(screen + "." + std::to_string(i));
      });
      // The box ends on the pen's release; the next step runs in a pass of
      // whatever loop comes after it.
      m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
    }
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    // A box more than expected would hold these passes until the limit.
    EXPECT_TRUE(m_host->RunScript());
    m_host->Run(5);
    EXPECT_FALSE(m_host->PassLimitHit());
    EXPECT_EQ(ptBox(), nullptr);
  }
  void Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    vStopTheProgram();
    m_host.reset();
  }
  // The message box on top, if one is.
  static MMessageBox* ptBox() { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()); }

  // A GET on the panel's HTTP server while the system loop runs: the body,
  // and the status code into *status (0 for no answer).
  std::string Get(const std::string& path, int* status = nullptr) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u16>(HTTPServerPort()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    const std::string req = "GET " + path + " HTTP/1.0\r\n\r\n";
    EXPECT_EQ(::send(fd, req.data(), req.size(), 0), static_cast<ssize_t>(req.size()));
    std::string answer;
    for (int i = 0; i < 300; i++) {
      m_host->Run(1);
      TCPIPDoPoll();  // the headless host's pass leaves the server to the test
      char buf[512];
      ssize_t n;
      while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) answer.append(buf, static_cast<size_t>(n));
      if (n == 0) break;
      ::usleep(5000);
    }
    ::close(fd);
    if (status) *status = answer.compare(0, 5, "HTTP/") == 0 ? std::atoi(answer.c_str() + 9) : 0;
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
  }

  MdimoraAppData& Data() { return GetApp()->m_tAppData; }

  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  std::vector<std::string> m_vTold;
};

// Each start on a damaged ConfigData.bin keeps it aside under the next
// number, never over an earlier copy (nor over the one an older build left),
// tells the installer which, and runs on the factory settings; of the
// numbered copies the newest five stay.
TEST_F(StartOnPreparedHome, EachDamagedConfigurationIsKeptAsideUnderANewNameAndTheInstallerIsTold) {
  home.Write("ConfigData.bin.damaged", "kept by an older build");
  for (int start = 1; start <= 7; start++) {
    SCOPED_TRACE("start " + std::to_string(start));
    const std::string damaged =
        start % 2 ? std::string(100, 'n') : std::string(65536, static_cast<char>(start));
    home.Write("ConfigData.bin", damaged);
    Start("config" + std::to_string(start), 1);
    const std::string aside = "ConfigData.bin.damaged." + std::to_string(start);
    ASSERT_EQ(m_vTold.size(), 1u);
    EXPECT_EQ(m_vTold[0], Told(kConfigTold, aside));
    EXPECT_EQ(home.Read(aside), damaged);
    EXPECT_STREQ(Data().m_au8FriendlyName, "Vantor");  // the factory settings
    EXPECT_EQ(Data().m_u32PanelPin, 3941u);
    EXPECT_EQ(home.Read("ConfigData.bin.damaged"), "kept by an older build");
    for (int n = 1; n <= start; n++)
      EXPECT_EQ(home.Exists("ConfigData.bin.damaged." + std::to_string(n)), n > start - 5) << n;
    if (start == 1) {
      const std::string status = Get("/Status.txt");
      EXPECT_EQ(status.compare(0, 28, "Name= Vantor\r\nStatus= OK\r\nNu"), 0) << status;
      EXPECT_NE(status.find("\r\nDamaged= ConfigData.bin kept aside as ConfigData.bin.damaged.1, factory "
                            "settings in use\r\n"),
                std::string::npos)
          << status;
      EXPECT_EQ(status.find("TestBook"), std::string::npos) << status;
      // The panel holds no configuration to hand out: the download is an
      // error, never the damaged file nor one of zeros.
      int code = 0;
      Get("/ConfigData.bin", &code);
      EXPECT_EQ(code, 500);
    }
    Stop();
  }
  // A start on a sound file (the one the last start saved) tells nothing.
  Start("config-missing", 0);
  ASSERT_TRUE(Data().bSaveAll());
  Stop();
  Start("config-sound", 0);
  EXPECT_TRUE(m_vTold.empty());
  EXPECT_EQ(Get("/Status.txt").find("Damaged="), std::string::npos);
  int code = 0;
  const std::string served = Get("/ConfigData.bin", &code);
  EXPECT_EQ(code, 200);
  EXPECT_TRUE(
      MConfigData::bIsLoadable(reinterpret_cast<const u8*>(served.data()), static_cast<u32>(served.size())));
}

// A damaged test book beside a damaged configuration: one box each, the
// configuration's first; the panel goes on with a book of its own.
TEST_F(StartOnPreparedHome, ADamagedTestBookIsKeptAsideAndTheInstallerIsTold) {
  home.Write("ConfigData.bin", std::string(100, 'n'));
  home.Write("TestBook.bin", std::string(100, 'n'));
  Start("both", 2);
  ASSERT_EQ(m_vTold.size(), 2u);
  EXPECT_EQ(m_vTold[0], Told(kConfigTold, "ConfigData.bin.damaged.1"));
  EXPECT_EQ(m_vTold[1], Told(kBookTold, "TestBook.bin.damaged.1"));
  EXPECT_EQ(home.Read("TestBook.bin.damaged.1"), std::string(100, 'n'));
  EXPECT_EQ(home.Read("TestBook.bin").size(), static_cast<size_t>(FLASH_TESTBOOK_FILE));
  EXPECT_EQ(Data().m_tTestBook.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 0);
  const std::string status = Get("/Status.txt");
  EXPECT_NE(
      status.find("\r\nDamaged= ConfigData.bin kept aside as ConfigData.bin.damaged.1, factory settings "
                  "in use\r\nDamaged= TestBook.bin kept aside as TestBook.bin.damaged.1\r\n"),
      std::string::npos)
      << status;
}

// A FIFO in place of a stored file is never opened for a read that waits:
// the start goes on, says so in a log line each, and treats ConfigData.bin,
// TestBook.bin and TestStatus.bin as damaged (kept aside as they are) and
// ConfigData.xml as unreadable (kept aside and told, as every refused import file is).
// The downloads of the stored files never wait on one either.
TEST_F(StartOnPreparedHome, AFifoInPlaceOfAStoredFileNeverHoldsTheStart) {
  const char* names[] = {"ConfigData.xml", "ConfigData.bin", "TestBook.bin", "TestStatus.bin"};
  for (const char* n : names) ASSERT_EQ(::mkfifo(home.File(n).c_str(), 0644), 0) << n;
  ::alarm(120);  // a start that waits on a FIFO ends the test binary instead of hanging it
  testing::internal::CaptureStderr();
  Start("fifo", 4);
  const std::string log = testing::internal::GetCapturedStderr();
  for (const char* n : names)
    EXPECT_NE(log.find(std::string("not a regular file, not read: ") + home.File(n) + "\n"),
              std::string::npos)
        << n << "\n"
        << log;
  ASSERT_EQ(m_vTold.size(), 4u);
  EXPECT_EQ(m_vTold[0], Told(kConfigTold, "ConfigData.bin.damaged.1"));
  EXPECT_EQ(m_vTold[1], Told(kBookTold, "TestBook.bin.damaged.1"));
  EXPECT_EQ(m_vTold[2], Told(kStatusTold, "TestStatus.bin.damaged.1"));
  EXPECT_EQ(m_vTold[3],
            "The file ConfigData.xml was not imported: it cannot be read. It was kept aside as "
            "ConfigData.xml.refused.1.");
  EXPECT_TRUE(IsFifo(home.File("ConfigData.xml.refused.1")));
  EXPECT_TRUE(IsFifo(home.File("ConfigData.bin.damaged.1")));
  EXPECT_TRUE(IsFifo(home.File("TestBook.bin.damaged.1")));
  EXPECT_FALSE(home.Exists("ConfigData.xml"));
  EXPECT_TRUE(IsFifo(home.File("TestStatus.bin.damaged.1")));
  EXPECT_EQ(home.Read("TestBook.bin").size(), static_cast<size_t>(FLASH_TESTBOOK_FILE));
  EXPECT_STREQ(Data().m_au8FriendlyName, "Vantor");
  // The panel answers: the start did not stop at any of them.
  EXPECT_EQ(Get("/Status.txt").compare(0, 13, "Name= Vantor\r"), 0);

  // Nor does a download of a stored file with a FIFO put in its place while
  // the panel runs: it is answered as a missing file is, with an error.
  ::unlink(home.File("TestBook.bin").c_str());
  for (const char* n : {"TestBook.bin", "ConfigData.bin"})
    ASSERT_EQ(::mkfifo(home.File(n).c_str(), 0644), 0) << n;
  for (const char* path : {"/TestBook.bin", "/ConfigData.bin"}) {
    int code = 0;
    Get(path, &code);
    EXPECT_EQ(code, 500) << path;
  }
  ::alarm(0);
}

// The emergency edition tells of its damaged test book as the home screen
// does: the box is drawn over the status page, and a tap on its OK answers it.
TEST_F(StartOnPreparedHome, TheEmergencyEditionDrawsTheDamagedFileBox) {
  home.Write("TestBook.bin", std::string(100, 'n'));
  Start("emergency-book", 1, APPTYPE_EMERGENCY, 3000);
  ASSERT_EQ(m_vTold.size(), 1u);
  EXPECT_EQ(m_vTold[0], Told(kBookTold, "TestBook.bin.damaged.1"));
}

// A ConfigData.xml the import refuses is kept aside under a new name with
// what it held, never deleted unread, and the installer is told which file,
// why, and where it went; the panel runs on as it would without it.
TEST_F(StartOnPreparedHome, ARefusedConfigDataXmlIsKeptAsideAndTheInstallerIsTold) {
  std::string nested;
  for (int i = 0; i < 2000; i++) nested += "<a>";
  const struct {
    const char* what;
    std::string file;
    const char* why;
  } cases[] = {
      {"larger than an import may be", std::string(300 * 1024, ' '), "it is too large."},
      {"too deeply nested", "<Configuration>" + nested + "</Configuration>", "it is too large."},
      {"not XML", "<Configuration><CircadianDayLight>", "it is not well-formed XML."},
      {"another root", "<Settings><CircadianDayLight/></Settings>",
       "it has no root element \"Configuration\"."},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    home.Write("ConfigData.xml", c.file);
    Start(std::string("xml-refused-") + std::to_string(++n), 1);
    const std::string aside = "ConfigData.xml.refused." + std::to_string(n);
    ASSERT_EQ(m_vTold.size(), 1u);
    EXPECT_EQ(m_vTold[0], "The file ConfigData.xml was not imported: " + std::string(c.why) +
                              " It was kept aside as " + aside + ".");
    EXPECT_FALSE(home.Exists("ConfigData.xml"));
    EXPECT_TRUE(home.Read(aside) == c.file);
    EXPECT_STREQ(Data().m_au8FriendlyName, "Vantor");
  }
}

// A well-formed ConfigData.xml some of whose values the import refuses (a
// curve of 24 x 10^20 K, a sunset past midnight, a key list above 255) is
// imported in what it gives in range, kept aside under a new name instead
// of deleted, and the installer is told at the start, as for a file refused
// whole; the values in range are saved in ConfigData.bin.
TEST_F(StartOnPreparedHome, AConfigDataXmlWithRefusedValuesIsKeptAsideAndTheInstallerIsTold) {
  std::string r48, huge, bad;
  for (int i = 0; i < 48; i++) r48 += (i ? "," : "") + std::to_string(i);
  for (int i = 0; i < 24; i++) huge += (i ? "," : "") + std::string("100000000000000000000");
  for (int i = 0; i < 48; i++) bad += (i ? "," : "") + std::to_string(i == 7 ? 300 : i);
  const std::string keys = "<RgbButton><Table><R>" + r48 + "</R></Table></RgbButton>";
  const struct {
    const char* what;
    std::string body;
    bool keysImported;
  } cases[] = {
      {"a curve of 24 x 10^20 K", "<CircadianDayLight><Table>" + huge + "</Table></CircadianDayLight>" + keys,
       true},
      {"a midsummer sunset past midnight",
       "<CircadianDayLight><MidsummerSunrise>04:54</MidsummerSunrise><MidsummerSunset>25:00"
       "</MidsummerSunset></CircadianDayLight>" +
           keys,
       true},
      {"a key list with a value above 255", "<RgbButton><Table><R>" + bad + "</R></Table></RgbButton>",
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    ::unlink(home.File("ConfigData.bin").c_str());
    const std::string file = "<?xml version=\"1.0\"?>\n<Configuration>" + c.body + "</Configuration>\n";
    home.Write("ConfigData.xml", file);
    Start(std::string("xml-values-refused-") + std::to_string(++n), 1);
    const std::string aside = "ConfigData.xml.refused." + std::to_string(n);
    ASSERT_EQ(m_vTold.size(), 1u);
    EXPECT_EQ(
        m_vTold[0],
        "The file ConfigData.xml was imported only in part: some of its values are unreadable or out of "
        "range; the others were applied. It was kept aside as " +
            aside + ".");
    EXPECT_FALSE(home.Exists("ConfigData.xml"));
    EXPECT_TRUE(home.Read(aside) == file);
    EXPECT_TRUE(home.Exists("ConfigData.bin"));
    // Entry 5 as the file's R list gives it (W, G and B at 0xFF).
    EXPECT_EQ(Data().m_au32RgbPlusMinusTable[5] == 0xFF05FFFFu, c.keysImported);
  }
}

// A pages.xml the user pages cannot take is told once the panel is up,
// naming the file and why; the file stays as the installer put it.
TEST_F(StartOnPreparedHome, ARefusedPagesXmlIsToldOnScreen) {
  std::string deep;
  for (int i = 0; i < 100; i++) deep += "<a>";
  const struct {
    const char* what;
    std::string file;
    const char* why;
  } cases[] = {
      {"larger than a user page file may be",
       "<Configuration>" + std::string(200 * 1024, ' ') + "</Configuration>", "it is too large."},
      {"too deeply nested", "<Configuration>" + deep + "</Configuration>", "it is nested too deeply."},
      {"not XML", "<Configuration><Site>", "it is not well-formed XML."},
      {"another root", "<Pages><Site/></Pages>", "it has no root element \"Configuration\"."},
  };
  ::mkdir(home.File("user_resource").c_str(), 0755);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    home.Write("user_resource/pages.xml", c.file);
    Start(std::string("pages-refused-") + std::to_string(++n), 1);
    ASSERT_EQ(m_vTold.size(), 1u);
    EXPECT_EQ(m_vTold[0],
              "The file pages.xml was not loaded: " + std::string(c.why) + " The user pages are not shown.");
    EXPECT_TRUE(home.Read("user_resource/pages.xml") == c.file);
  }
}

// ---- a save that fails while the panel runs --------------------------------------

// The panel's own steps to a save: settings, the configuration key, on the
// display card (the first) the clock check when toggle is set, then home,
// which stores the configuration.
class SaveOnPreparedHome : public StartOnPreparedHome {
 protected:
  MdimoraWnd& Main() { return GetApp()->m_tMainWnd; }
  // A key of the layout shown when the step runs.
  HeadlessHost& TapKey(int id) {
    return m_host
        ->TapAt([this, id] {
          MRect r{-1, -1, -1, -1};
          Main().GetControlRect(id, &r);
          EXPECT_GE(r.left, 0) << "no key " << id;
          return tagMPOINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        })
        .Wait(60);
  }
  HeadlessHost& TapFooter(int id) {
    return m_host
        ->TapWindow([this, id]() -> MWnd* {
          MWLElem* e = theSystem.m_WndList.FindWindow(&Main());
          for (MWLElem* c = e ? e->m_pFirstChild : nullptr; c; c = c->m_pNext)
            if (auto* b = dynamic_cast<MButton*>(c->m_pWnd); b && b->m_u16Id == id) return b;
          ADD_FAILURE() << "no footer button " << id;
          return nullptr;
        })
        .Wait(60);
  }
  void QueueDisplayAndHome(bool toggleClock) {
    TapKey(homelayout::ID_SETTINGS);
    TapKey(homelayout::ID_MENU_CONFIGURATION);
    if (toggleClock)
      m_host
          ->TapWindow([this]() -> MWnd* {
            auto* sheet = dynamic_cast<SystemWnd*>(Main().m_pActivePage);
            MWnd* card = sheet ? sheet->GetPageWnd() : nullptr;
            auto* page = dynamic_cast<MDialogTmplWnd*>(card);
            return page ? page->GetDlgItem(DISPLAY_ID_CLOCK) : nullptr;
          })
          .Wait(60);
    TapFooter(homelayout::ID_HOME);
  }
  // The clock setting as the stored file holds it (row 19 of its header).
  i32 StoredClock() {
    const std::string f = home.Read("ConfigData.bin");
    i32 v = -1;
    if (f.size() >= 76) std::memcpy(&v, f.data() + 72, sizeof v);
    return v;
  }
  // A GET sent in one step and its answer read in the passes that follow
  // (whatever loop runs them): the server is polled as the pass polls it.
  void QueueGet(const std::string& path, std::string* answer) {
    auto fd = std::make_shared<int>(-1);
    m_host->Call([fd, path] {
      *fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = {};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<u16>(HTTPServerPort()));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      EXPECT_EQ(::connect(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
      const std::string req = "GET " + path + " HTTP/1.0\r\n\r\n";
      EXPECT_EQ(::send(*fd, req.data(), req.size(), 0), static_cast<ssize_t>(req.size()));
    });
    m_host->When([fd, answer] {
      TCPIPDoPoll();
      char buf[512];
      ssize_t n;
      while ((n = ::recv(*fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
        answer->append(buf, static_cast<size_t>(n));
      if (n != 0) return false;
      ::close(*fd);
      return true;
    });
  }
};

// A directory in the place of the new file every save writes first: the
// save fails, and the panel says so in its own box, drawn over its screen,
// while its loop goes on (the HTTP server answers under the box). The
// stored file keeps its bytes, the change stays in use, and the next save,
// once the obstacle is gone, stores it.
TEST_F(SaveOnPreparedHome, ASaveThatFailsIsToldInThePanelsOwnBoxAndTheNextSaveStoresTheChange) {
  Start("save", 0);
  m_host->SetPassLimit(3000);
  QueueDisplayAndHome(true);
  ASSERT_TRUE(m_host->RunScript());
  ASSERT_TRUE(home.Exists("ConfigData.bin"));
  const std::string before = home.Read("ConfigData.bin");
  const i32 clockBefore = StoredClock();
  ASSERT_EQ(clockBefore, GetClockVisibility());

  ASSERT_EQ(::mkdir(home.File("ConfigData.bin.new").c_str(), 0755), 0);
  QueueDisplayAndHome(true);
  std::string told, status;
  bool drawnOnThePanel = false;
  m_host->When([] { return ptBox() != nullptr; }).Wait(100).Call([&] {
    told = ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "";
    drawnOnThePanel = theSystem.GetSysModalWnd() == ptBox();
    SaveScreen("save-failed");
  });
  QueueGet("/Status.txt", &status);
  m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(5);
  EXPECT_FALSE(m_host->PassLimitHit());
  EXPECT_TRUE(drawnOnThePanel);
  EXPECT_EQ(told,
            "The configuration could not be saved. The stored configuration is kept; the changes stay in use "
            "and are saved with the next change.");
  EXPECT_NE(status.find("\r\n\r\nName= Vantor\r\n"), std::string::npos) << status;
  EXPECT_EQ(ptBox(), nullptr);
  EXPECT_TRUE(home.Read("ConfigData.bin") == before);
  EXPECT_NE(GetClockVisibility(), clockBefore);  // in use all the same

  // Gone again: the next save point (leaving the sheet untouched) stores it.
  ASSERT_EQ(::rmdir(home.File("ConfigData.bin.new").c_str()), 0);
  QueueDisplayAndHome(false);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(5);
  EXPECT_EQ(ptBox(), nullptr);
  EXPECT_EQ(StoredClock(), GetClockVisibility());
  EXPECT_NE(StoredClock(), clockBefore);
  EXPECT_FALSE(home.Exists("ConfigData.bin.new"));
}

// USB backup after a save the flash did not take: the panel has told that
// the change stays in use; "Save" in the USB backup then tries the save
// again (told again) and puts the configuration in use on the stick, a file
// the panel loads, never the stored one of before under "written". Then
// "Load" of things named ConfigData.bin on the stick that are no regular
// files (a FIFO, a link to the panel's own file): each is said to be one,
// never to be missing, and nothing changes.
TEST_F(SaveOnPreparedHome, TheUsbBackupAfterAFailedSaveHoldsTheConfigurationInUse) {
  Start("usb", 0);
  m_host->SetPassLimit(5000);
  QueueDisplayAndHome(false);
  ASSERT_TRUE(m_host->RunScript());
  ASSERT_TRUE(home.Exists("ConfigData.bin"));
  const std::string before = home.Read("ConfigData.bin");
  const i32 clockBefore = StoredClock();
  // The stick, as the host lists it.
  const std::string mounts = "/dev/root / ext4 rw 0 0\n/dev/sda1 /media/sda1 vfat rw 0 0\n";
  ASSERT_TRUE(HostWriteHostFile("/proc/mounts", mounts.data(), mounts.size()));
  const std::string stick = HostPath("/media/sda1") + "/";
  std::filesystem::create_directories(stick);

  ASSERT_EQ(::mkdir(home.File("ConfigData.bin.new").c_str(), 0755), 0);
  std::vector<std::string> told;
  auto answerBoxes = [&](int n) {
    for (int i = 0; i < n; i++) {
      m_host->When([] { return ptBox() != nullptr; }).Wait(60).Call([&] {
        told.push_back(ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "");
      });
      m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
    }
  };
  QueueDisplayAndHome(true);
  answerBoxes(1);
  ASSERT_TRUE(m_host->RunScript());
  ASSERT_EQ(told.size(), 1u);
  ASSERT_NE(GetClockVisibility(), clockBefore);
  ASSERT_TRUE(home.Read("ConfigData.bin") == before);

  // Settings, configuration, the cards stepped to the System card.
  TapKey(homelayout::ID_SETTINGS);
  TapKey(homelayout::ID_MENU_CONFIGURATION);
  ASSERT_TRUE(m_host->RunScript());
  auto* sheet = dynamic_cast<SystemWnd*>(Main().m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  for (int i = 0; i < 8 && sheet->GetPageWnd() != &sheet->m_tSystemPage; ++i) {
    TapFooter(homelayout::ID_FOOTER_NEXT);
    ASSERT_TRUE(m_host->RunScript());
  }
  ASSERT_EQ(sheet->GetPageWnd(), &sheet->m_tSystemPage);
  auto backup = [] { return dynamic_cast<SaveBackupDlg*>(theSystem.GetSysModalWnd()); };
  auto useBackup = [&](int button, int boxes) {
    told.clear();
    m_host->TapWindow([sheet] { return sheet->m_tSystemPage.GetDlgItem(SystemPage::IDC_USB_BACKUP); });
    m_host->When([&] { return backup() != nullptr; }).TapWindow([&] { return backup()->GetDlgItem(button); });
    answerBoxes(boxes);
    m_host->When([&] { return backup() != nullptr; }).TapWindow([&] {
      return backup()->GetDlgItem(MDLG_CANCEL);
    });
    m_host->When([&] { return theSystem.GetSysModalWnd() == nullptr; });
    ASSERT_TRUE(m_host->RunScript());
  };

  useBackup(SaveBackupDlg::IDC_SAVE, 2);
  EXPECT_EQ(told,
            (std::vector<std::string>{
                "The configuration could not be saved. The stored configuration is kept; the changes stay "
                "in use and are saved with the next change.",
                "The file 'ConfigData.bin' has been written to the USB memory stick successfully."}));
  const std::string copy = FileText(stick + "ConfigData.bin");
  ASSERT_EQ(copy.size(), 65536u);
  EXPECT_TRUE(MConfigData::bIsLoadable(reinterpret_cast<const u8*>(copy.data()), 65536));
  i32 clockOnStick = -1;
  std::memcpy(&clockOnStick, copy.data() + 72, sizeof clockOnStick);
  EXPECT_EQ(clockOnStick, GetClockVisibility()) << "the stick holds the configuration of before";
  EXPECT_TRUE(home.Read("ConfigData.bin") == before);

  const struct {
    const char* what;
    std::function<void()> put;
  } refused[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo((stick + "ConfigData.bin").c_str(), 0644), 0); }},
      {"a link to the panel's own file",
       [&] {
         ASSERT_EQ(::symlink(home.File("ConfigData.bin").c_str(), (stick + "ConfigData.bin").c_str()), 0);
       }},
  };
  ::alarm(60);  // a load that waits on the FIFO ends the binary instead of hanging it
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    ::unlink((stick + "ConfigData.bin").c_str());
    r.put();
    useBackup(SaveBackupDlg::IDC_LOAD, 1);
    EXPECT_EQ(told,
              (std::vector<std::string>{"The file ConfigData.bin on the USB drive is not a regular file (a "
                                        "link, a folder or a device). Nothing was changed."}));
    EXPECT_TRUE(home.Read("ConfigData.bin") == before);
    EXPECT_FALSE(hosttest::RebootRequested());
  }
  ::alarm(0);
  ::rmdir(home.File("ConfigData.bin.new").c_str());
}

}  // namespace
