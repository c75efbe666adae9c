// The application's HTTP callback in the running panel: the framework starts
// the application object against the interface simulator, its HTTP server
// listens on a free loopback port, curl asks for the panel's files and
// actions, and the test reads the bytes received, the panel's state and the
// simulator's bus log.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "AppSimFixture.h"
#include "ConfigRows.h"
#include "HTTPCallback.h"
#include "HTTPServer.h"
#include "HttpTestServer.h"
#include "LFlashFile.h"
#include "LHostExec.h"
#include "LNetServices.h"
#include "MArchive.h"
#include "MConfigData.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"

namespace {

const char* kInstallation = R"(
gear A short=0 type=6 groups=0 level=0
gear A short=1 type=6 groups=1 level=0
gear B short=0 type=6 groups=3 level=0
)";

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

// Archivers that the panel starts in tar's place, with tar's arguments: what
// they tell the test goes through files in the folder 'dir'.
struct Archivers {
  explicit Archivers(const std::string& dir) : dir(dir) {}
  // Counts its runs in "runs", then runs tar.
  std::string Real() { return Script("real", "echo run >>'" + dir + "runs'\nexec tar \"$@\"\n"); }
  std::string Failing() { return Script("failing", "exit 2\n"); }
  // Writes its arguments to "argv", one a line.
  std::string Recording() { return Script("recording", "printf '%s\\n' \"$@\" >'" + dir + "argv'\n"); }
  // Says that it started, then waits (at most 20 s) for the test's go.
  std::string Gated() {
    return Script("gated", "echo 1 >'" + dir + "started'\ni=0\nwhile [ ! -e '" + dir +
                               "go' ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done\n" +
                               "echo run >>'" + dir + "runs'\nexec tar \"$@\"\n");
  }
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = dir + "archiver-" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string dir;
};

class HttpCallbackRoad : public SimFixture {
 protected:
  // Two results in the data model's test book: a function test of short 0
  // on bus A that passed and a duration test of short 0 on bus B that failed.
  void StoreTwoResults() {
    TestEntry pass;
    pass.u8Kind = 2;
    pass.u8Device = 0;
    pass.u32Result = 0;
    ASSERT_TRUE(data->m_tTestBook.bStore(&pass));
    TestEntry fail;
    fail.u8Kind = 1;
    fail.u8Device = 64;
    fail.u32Result = 0x11;
    ASSERT_TRUE(data->m_tTestBook.bStore(&fail));
  }
  void SetUp() override {
    StartSim(kInstallation);
    docs = home.Path() + "HttpServerRes/";
    ASSERT_EQ(mkdir(docs.c_str(), 0755), 0);
    theSystem.vResetForTest();
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    data = &GetApp()->m_tAppData;
    port = HTTPServerPort();
    ASSERT_GT(port, 0);
    Passes([] { return false; }, 5);
  }
  void TearDown() override {
    vSetHTTPArchiver("");
    MfwFrameworkStop();
    StopHTTPServer();
    vSetHTTPListenSettings("", 80);
    StopSim();
  }
  // System-loop passes every 10 ms until pred holds.
  template <class P>
  bool Passes(P pred, int max = 300) {
    for (int i = 0; i < max; i++) {
      MfwFrameworkStepRun();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (m_bFakeClock) hosttest::AdvanceMs(10);
    }
    return false;
  }
  // From now on the panel's clock moves only with the passes and the test.
  void UseFakeClock() {
    hosttest::SetTickMs(HostMonotonicMs());
    hosttest::UseRealTime(false);
    m_bFakeClock = true;
  }
  bool m_bFakeClock = false;
  // curl -i against the panel while the system loop runs.
  HttpReply Curl(const std::vector<std::string>& options, const std::string& path) {
    const std::string out = home.Path() + "curl.out";
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-i", "--max-time", "20"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("http://127.0.0.1:" + std::to_string(port) + path);
    const int pid = HostSpawnChild(argv, {}, -1, fd, -1, nullptr);
    close(fd);
    EXPECT_GT(pid, 0);
    int status = 0;
    const bool done = pid > 0 && Passes([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 2500);
    if (pid > 0 && !done) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "curl did not finish: " << path;
    }
    return HttpTestServer::Parse(ReadFile(out));
  }
  HttpReply Get(const std::string& path) { return Curl({}, path); }
  // A raw request over a socket, read to its end while the loop runs.
  // An index page in the document folder, and scene keys 1, 3 and 16 that
  // recall scenes 1, 5 and 9 (GO TO SCENE FF11, FF15, FF19).
  void ServeIndexWithSceneKeys() {
    WriteFile(docs + "index.htm", "<html>panel</html>");
    chmod((docs + "index.htm").c_str(), 0644);
    for (const auto& k : {std::pair<int, int>{0, 1}, {2, 5}, {15, 9}}) {
      data->m_atSceneKeyConfig[k.first].i32Action = 1;
      data->m_atSceneKeyConfig[k.first].i32Scene = k.second;
    }
  }
  // A client socket connected to the panel, -1 when it cannot connect.
  int Connect() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u16>(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) == 0) return fd;
    close(fd);
    return -1;
  }
  std::string Raw(const std::string& request) {
    const int fd = Connect();
    if (fd < 0) return "";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[4096];
    Passes([&] {
      for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
          got.append(buf, static_cast<size_t>(n));
          continue;
        }
        return n == 0;
      }
    });
    close(fd);
    return got;
  }
  HttpReply Head(const std::string& path) { return Curl({"-I"}, path); }

  std::string docs;
  int port = 0;
  MdimoraAppData* data = nullptr;
};

// The three reports are the texts the data model generates, byte for byte,
// with the length and type of text files.
TEST_F(HttpCallbackRoad, ReportsAreTheGeneratedTextsByteForByte) {
  std::strcpy(data->m_au8FriendlyName, "Office 2");
  StoreTwoResults();
  static u8 buf[HTTP_SEND_BUFFER_SIZE];
  struct {
    const char* path;
    int which;  // 0 newest per device, 1 whole book, 2 status
  } cases[] = {{"/LastTest.txt", 0}, {"/TestBook.txt", 1}, {"/Status.txt", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpReply r = Get(c.path);
    const int n = c.which == 2 ? static_cast<int>(data->u32GetStatusFile(buf, HTTP_SEND_BUFFER_SIZE))
                               : data->i32GetTestResult(buf, HTTP_SEND_BUFFER_SIZE, c.which, 0);
    const std::string want(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("Content-Type"), "text/plain; charset=iso-8859-1");
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(want.size()));
    EXPECT_EQ(r.body, want);
    EXPECT_GT(r.body.size(), 40u);
  }
  EXPECT_EQ(Get("/Status.txt").body.compare(0, 16, "Name= Office 2\r\n"), 0);
  // Names are exact: another case is no virtual file.
  EXPECT_EQ(Get("/status.txt").status, 404);
}

// The stored files: the test book as its file holds it, the user pages as
// long as they are, and the lengths HEAD announces before anything is read.
TEST_F(HttpCallbackRoad, StoredFilesWithTheirTypesAndLengths) {
  const std::string pages = "<?xml version=\"1.0\"?>\n<pages><page n=\"1\"/></pages>\n";
  mkdir((home.Path() + "user_resource").c_str(), 0755);
  WriteFile(home.Path() + "user_resource/pages.xml", pages);
  StoreTwoResults();
  std::string book = ReadFile(home.Path() + "TestBook.bin");
  book.resize(HTTP_TESTBOOK_SIZE, '\0');

  HttpReply r = Get("/TestBook.bin");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(r.body.size(), 655360u);
  EXPECT_TRUE(r.body == book) << "the test book as stored";

  // Results that wait for the file (it cannot be replaced) are served with
  // the book: the download holds every result the panel shows.
  const std::string file = ReadFile(home.Path() + "TestBook.bin");
  ASSERT_EQ(mkdir((home.Path() + "TestBook.bin.new").c_str(), 0755), 0);
  StoreTwoResults();
  ASSERT_TRUE(ReadFile(home.Path() + "TestBook.bin") == file) << "the results wait";
  const u8* shown = FlashFile_Open(1, 0, nullptr);
  r = Get("/TestBook.bin");
  EXPECT_EQ(r.body.size(), 655360u);
  EXPECT_TRUE(r.body == std::string(reinterpret_cast<const char*>(shown), HTTP_TESTBOOK_SIZE));
  EXPECT_FALSE(r.body == book);
  ASSERT_EQ(rmdir((home.Path() + "TestBook.bin.new").c_str()), 0);
  ASSERT_EQ(FlashFile_WritePending(1), 1);

  ASSERT_TRUE(data->bSaveAll());  // a configuration to hand out
  r = Get("/pages.xml");
  EXPECT_EQ(r.Header("Content-Type"), "text/xml");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(pages.size()));
  EXPECT_EQ(r.body, pages);

  struct {
    const char* path;
    const char* length;
  } heads[] = {{"/TestBook.bin", "655360"},
               {"/ConfigData.bin", "65536"},
               {"/pages.xml", "131072"},
               {"/user_resource.tar", "131072"}};
  for (const auto& h : heads) {
    SCOPED_TRACE(h.path);
    r = Head(h.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("Content-Length"), h.length);
    EXPECT_TRUE(r.HasHeader("Last-Modified"));
    EXPECT_EQ(r.body, "");
  }
}

// The configuration download hands out the stored settings in their format
// without the SMTP password and the PINs; the stored file stays as it is.
TEST_F(HttpCallbackRoad, ConfigurationDownloadHasItsSecretsBlanked) {
  std::strcpy(data->m_au8FriendlyName, "Lobby");
  std::strcpy(data->m_au8MailUser, "mailer");
  std::strcpy(data->m_au8MailPassword, "s3cret-mail-pass");
  std::strcpy(data->m_au8BtPIN, "97531");
  data->m_u32PanelPin = 4321;
  data->m_u32ConfigPin = 8765;
  std::strcpy(data->m_au8SceneName[2], "Evening");
  ASSERT_TRUE(data->bSaveAll());
  const std::string stored = ReadFile(home.Path() + "ConfigData.bin");
  ASSERT_EQ(stored.size(), 65536u);

  const HttpReply r = Get("/ConfigData.bin");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/octet-stream");
  ASSERT_EQ(r.body.size(), 65536u);
  EXPECT_EQ(r.body.find("s3cret-mail-pass"), std::string::npos);
  EXPECT_EQ(r.body.find("97531"), std::string::npos);
  EXPECT_EQ(ReadFile(home.Path() + "ConfigData.bin"), stored) << "the stored file is untouched";
  EXPECT_EQ(data->m_u32PanelPin, 4321) << "the running panel keeps its settings";
  EXPECT_STREQ(data->m_au8MailPassword, "s3cret-mail-pass");

  // The copy loads as a configuration: everything but the secrets kept.
  const auto loaded = ptLoadedRows(r.body);
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(loaded->m_au8FriendlyName, "Lobby");
  EXPECT_STREQ(loaded->m_au8MailUser, "mailer");
  EXPECT_STREQ(loaded->m_au8SceneName[2], "Evening");
  EXPECT_STREQ(loaded->m_au8MailPassword, "");
  EXPECT_STREQ(loaded->m_au8BtPIN, "");
  EXPECT_EQ(loaded->m_u32PanelPin, 0);
  EXPECT_EQ(loaded->m_u32ConfigPin, 0);
  EXPECT_EQ(r.body.substr(0, 80), stored.substr(0, 80)) << "the header as stored";

  // With no secret set the copy is the stored file byte for byte.
  data->m_au8MailPassword[0] = 0;
  data->m_au8BtPIN[0] = 0;
  data->m_u32PanelPin = 0;
  data->m_u32ConfigPin = 0;
  ASSERT_TRUE(data->bSaveAll());
  EXPECT_TRUE(Get("/ConfigData.bin").body == ReadFile(home.Path() + "ConfigData.bin"));

  // A damaged file has no settings to hand out: an error, nothing of the
  // file in it, and it stays on disk.
  std::string damaged(65536, '\x5A');
  damaged.replace(100, 12, "s3cret-again");
  WriteFile(home.Path() + "ConfigData.bin", damaged);
  const HttpReply refused = Get("/ConfigData.bin");
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.body.find("s3cret-again"), std::string::npos);
  EXPECT_EQ(ReadFile(home.Path() + "ConfigData.bin"), damaged);
}

// What a factory-fresh panel does not hold, and a test book it would not
// load, are answered with an error (a GET and a HEAD alike), never with 200
// and a file of zeros; once the panel has stored its configuration it is
// served.
TEST_F(HttpCallbackRoad, WhatThePanelDoesNotHoldIsAnErrorNeverAFileOfZeros) {
  ASSERT_FALSE(std::ifstream(home.Path() + "ConfigData.bin").good()) << "a fresh home";
  std::remove((home.Path() + "TestBook.bin").c_str());
  const struct {
    const char* what;
    std::function<void()> make;
    const char* path;
    int status;
  } rows[] = {
      {"no configuration stored yet", [] {}, "/ConfigData.bin", 500},
      {"no test book", [] {}, "/TestBook.bin", 500},
      {"a test book of zeros", [&] { WriteFile(home.Path() + "TestBook.bin", std::string(655360, '\0')); },
       "/TestBook.bin", 500},
      {"a cut test book", [&] { WriteFile(home.Path() + "TestBook.bin", "TB"); }, "/TestBook.bin", 500},
      {"the configuration once stored", [&] { ASSERT_TRUE(data->bSaveAll()); }, "/ConfigData.bin", 200},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    r.make();
    const HttpReply got = Get(r.path);
    EXPECT_EQ(got.status, r.status);
    EXPECT_EQ(Head(r.path).status, r.status);
    if (r.status != 200) {
      EXPECT_NE(got.body.size(), 65536u);
      EXPECT_NE(got.body.size(), 655360u);
    } else {
      EXPECT_TRUE(MConfigData::bIsLoadable(reinterpret_cast<const u8*>(got.body.data()),
                                           static_cast<u32>(got.body.size())));
    }
  }
}

// Remote actions are key presses of the main window and sequencer calls;
// their frames reach the simulator on both buses. An action is carried out
// only by a GET of a document that exists, never for a page of another host;
// actions not in the table are answered 400 and do nothing.
TEST_F(HttpCallbackRoad, RemoteActionsPressKeysAndDriveTheSequence) {
  ServeIndexWithSceneKeys();
  const std::string self = "http://127.0.0.1:" + std::to_string(port);
  data->m_i32OffKeyMode = 3;  // the OFF key recalls scene 7
  data->m_i32OffKeyScene = 7;
  data->m_bOffKeyStopsScheduler = 0;
  const struct {
    std::vector<std::string> options;
    const char* path;
    int status;
    const char* frame;  // the GO TO SCENE frame on both buses, or "" for none
  } cases[] = {
      {{}, "/?action=scene3", 200, "FF15"},
      {{}, "/index.htm?action=scene3x", 200, "FF15"},  // the rest after the digit is not read
      {{}, "/?action=scene@", 200, "FF19"},
      {{}, "/?action=scene1", 200, "FF11"},
      {{}, "/?action=off", 200, "FF17"},
      {{"-H", "Referer: " + self + "/Qvelmobile.htm"}, "/?action=scene1", 200, "FF11"},
      {{"-H", "Origin: " + self}, "/?action=scene3", 200, "FF15"},
      {{"-H", "Origin: http://evil.example"}, "/?action=off", 403, ""},
      {{"-H", "Referer: http://evil.example/page.html"}, "/?action=off", 403, ""},
      {{"-H", "Origin: null"}, "/?action=off", 403, ""},
      {{}, "/nonexistent?action=off", 404, ""},
      {{"--path-as-is"}, "/../../etc/passwd?action=off", 404, ""},
      {{"-I"}, "/?action=scene2", 200, ""},
      {{"-X", "POST", "-d", "x"}, "/?action=scene3", 200, ""},
      {{}, "/?action=scene0", 400, ""},
      {{}, "/?action=scene", 400, ""},
      {{}, "/?action=sceneA", 400, ""},
      {{}, "/?action=scene%31", 400, ""},  // the query is not decoded
      {{}, "/?action=off2", 400, ""},
      {{}, "/?ACTION=off", 200, ""},  // no action: the page
      {{}, "/?x=1&action=off", 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    sim.vClearLog();
    EXPECT_EQ(Curl(c.options, c.path).status, c.status);
    if (*c.frame) {
      EXPECT_TRUE(Passes([&] {
        return Frames(0).find(c.frame) != std::string::npos && Frames(1).find(c.frame) != std::string::npos;
      })) << Frames(0)
          << " / " << Frames(1);
    } else {
      Passes([] { return false; }, 20);
      EXPECT_EQ(Frames(0), "");
      EXPECT_EQ(Frames(1), "");
    }
  }
  // HTTP/0.9 has no headers to check: no action either.
  sim.vClearLog();
  EXPECT_EQ(Raw("GET /?action=off\r\n").find("<html>panel</html>"), 0u);
  Passes([] { return false; }, 20);
  EXPECT_EQ(Frames(0), "");

  // The active sequence: scene 4 at its start.
  Sequence& s = *data->ptGetSequenceSlot(0);
  s.bAddEntry(0, 4, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(3000, 6, 16, EVENT_SCENE, 0, false);
  data->m_i32SequenceMode = 1;
  data->m_u16ActiveSequence = 0;
  sim.vClearLog();
  EXPECT_EQ(Get("/?action=startseq2").status, 400);
  Passes([] { return false; }, 20);
  EXPECT_EQ(s.m_u8State, SEQSTATE_IDLE);
  Get("/Status.txt?action=startseq");
  EXPECT_EQ(s.m_u8State, SEQSTATE_RUNNING) << "started before the answer";
  EXPECT_TRUE(Passes([&] {
    return Frames(0).find("FF14") != std::string::npos && Frames(1).find("FF14") != std::string::npos;
  })) << Frames(0)
      << " / " << Frames(1);
  Get("/?action=stopseq");
  EXPECT_EQ(s.m_u8State, SEQSTATE_PAUSED);
  EXPECT_GT(s.m_i32NextEvent, 0);
  Get("/?action=resetseq");
  EXPECT_EQ(s.m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(s.m_i32NextEvent, 0);
}

// The panel's own remote page in a current browser acts whatever the
// browser's referrer policy, and so does a client that is no browser; a
// request that a page of another site makes a browser send does nothing,
// whether by an image, a fetch, a form, a link or a frame, with or without
// a referrer, from another port of the panel's own address, or from a name
// that only resolves to the panel. The headers are those a current browser
// sends in each case.
TEST_F(HttpCallbackRoad, OnlyThePanelsOwnPagesAndNoBrowserClientsAct) {
  const std::string built = std::string(VANTOR_BINARY_DIR) + "/HttpServerRes/";
  for (const char* f : {"index.htm", "Qvelmobile.htm", "arrow.gif"}) {
    WriteFile(docs + f, ReadFile(built + f));
    chmod((docs + f).c_str(), 0644);
  }
  const std::string p = std::to_string(port);
  const std::string self = "http://127.0.0.1:" + p;
  const std::string other = "http://127.0.0.1:" + std::to_string(port == 8080 ? 8081 : 8080);
  using H = std::vector<std::string>;
  const H nav = {"Sec-Fetch-Mode: navigate", "Sec-Fetch-Dest: document", "Sec-Fetch-User: ?1"};
  const H image = {"Sec-Fetch-Mode: no-cors", "Sec-Fetch-Dest: image"};
  const H frame = {"Sec-Fetch-Mode: navigate", "Sec-Fetch-Dest: iframe"};
  const H cors = {"Sec-Fetch-Mode: cors", "Sec-Fetch-Dest: empty"};
  const H noCors = {"Sec-Fetch-Mode: no-cors", "Sec-Fetch-Dest: empty"};
  auto with = [](H a, const H& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* what;
    H headers;
    bool acts;
  } cases[] = {
      {"own page, its key",
       with({"Sec-Fetch-Site: same-origin", "Referer: " + self + "/Qvelmobile.htm"}, nav), true},
      {"own page, no-referrer", with({"Sec-Fetch-Site: same-origin"}, nav), true},
      {"own page, origin only", with({"Sec-Fetch-Site: same-origin", "Referer: " + self + "/"}, nav), true},
      {"own page, a script's fetch",
       with({"Sec-Fetch-Site: same-origin", "Referer: " + self + "/Qvelmobile.htm"}, cors), true},
      {"own page by the name localhost",
       with({"Host: localhost:" + p, "Sec-Fetch-Site: same-origin",
             "Referer: http://localhost:" + p + "/Qvelmobile.htm"},
            nav),
       true},
      {"from the file list", with({"Sec-Fetch-Site: same-origin", "Referer: " + self + "/index.htm"}, nav),
       true},
      {"typed or bookmarked", with({"Sec-Fetch-Site: none"}, nav), true},
      {"no browser", {}, true},
      {"no browser, HTTP/1.0 without Host", {"Host:", "--http1.0"}, true},
      {"other site, image",
       with({"Sec-Fetch-Site: cross-site", "Referer: http://evil.example/x.html"}, image), false},
      {"other site, image, no-referrer", with({"Sec-Fetch-Site: cross-site"}, image), false},
      {"other site, fetch",
       with({"Sec-Fetch-Site: cross-site", "Origin: http://evil.example",
             "Referer: http://evil.example/x.html"},
            cors),
       false},
      {"other site, fetch, no-referrer", with({"Sec-Fetch-Site: cross-site"}, noCors), false},
      {"other site, form", with({"Sec-Fetch-Site: cross-site", "Referer: http://evil.example/x.html"}, nav),
       false},
      {"other site, form, no-referrer", with({"Sec-Fetch-Site: cross-site"}, nav), false},
      {"other site, link, noreferrer", with({"Sec-Fetch-Site: cross-site"}, nav), false},
      {"other site, iframe",
       with({"Sec-Fetch-Site: cross-site", "Referer: http://evil.example/x.html"}, frame), false},
      {"other site, iframe, no-referrer", with({"Sec-Fetch-Site: cross-site"}, frame), false},
      {"another port", with({"Sec-Fetch-Site: same-site", "Referer: " + other + "/x.html"}, image), false},
      {"another port, no-referrer", with({"Sec-Fetch-Site: same-site"}, image), false},
      {"another port, a browser without Sec-Fetch", {"Referer: " + other + "/x.html"}, false},
      {"another scheme, a browser without Sec-Fetch", {"Origin: https://127.0.0.1:" + p}, false},
      {"a sandboxed page", {"Origin: null"}, false},
      {"rebinding name",
       with({"Host: evil.example:" + p, "Sec-Fetch-Site: same-origin",
             "Referer: http://evil.example:" + p + "/x.html"},
            image),
       false},
      {"rebinding name, no-referrer", with({"Host: evil.example:" + p, "Sec-Fetch-Site: same-origin"}, cors),
       false},
      {"rebinding name, a browser without Sec-Fetch, no-referrer", {"Host: evil.example"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> options;
    for (const std::string& h : c.headers) {
      if (h.compare(0, 2, "--") == 0) {
        options.push_back(h);
      } else {
        options.push_back("-H");
        options.push_back(h);
      }
    }
    sim.vClearLog();
    const HttpReply r = Curl(options, "/Qvelmobile.htm?action=off");
    if (c.acts) {
      EXPECT_EQ(r.status, 200);
      EXPECT_NE(r.body.find("action=scene1"), std::string::npos) << "the remote page";
      EXPECT_TRUE(Passes([&] {
        return Frames(0).find("FE00") != std::string::npos && Frames(1).find("FE00") != std::string::npos;
      })) << Frames(0)
          << " / " << Frames(1);
    } else {
      EXPECT_EQ(r.status, 403);
      Passes([] { return false; }, 20);
      EXPECT_EQ(Frames(0), "");
      EXPECT_EQ(Frames(1), "");
    }
  }
  // Files are served whatever the page that asks for them.
  EXPECT_EQ(Curl({"-H", "Host: evil.example", "-H", "Sec-Fetch-Site: cross-site"}, "/Qvelmobile.htm").status,
            200);
}

// HTML pages of the document folder come back with their placeholders
// replaced and the panel's texts escaped; other files are served as stored.
TEST_F(HttpCallbackRoad, HtmlPagesHaveTheirPlaceholdersFilledAndEscaped) {
  std::strcpy(data->m_au8FriendlyName, "<script>x</script> & \"co\"");
  const std::string page =
      "<html><h1><a href=\"DTEXT%20IDDT_PANELNAME\">name</a></h1>\n"
      "<a href=\"DTEXT%20IDDT_TESTBOOK\">book</a><a href=\"Status.txt\">status</a></html>\n";
  WriteFile(docs + "page.htm", page);
  WriteFile(docs + "plain.txt", page);
  chmod((docs + "page.htm").c_str(), 0644);
  chmod((docs + "plain.txt").c_str(), 0644);
  const std::string name = "&lt;script&gt;x&lt;/script&gt; &amp; &quot;co&quot;";

  data->m_u32ApplicationType = 0;
  HttpReply r = Get("/page.htm");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "text/html; charset=iso-8859-1");
  const std::string want0 = "<html><h1>" + name + "</h1>\n<a href=\"Status.txt\">status</a></html>\n";
  EXPECT_EQ(r.body, want0);
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(want0.size()));

  data->m_u32ApplicationType = 3;
  r = Get("/page.htm");
  EXPECT_NE(r.body.find("<a href=\"TestBook.bin\">get testbook data bin file</a>"), std::string::npos)
      << r.body;
  EXPECT_EQ(r.body.find("DTEXT"), std::string::npos);
  data->m_u32ApplicationType = 0;

  EXPECT_EQ(Get("/plain.txt").body, page) << "only HTML is rewritten";
  // A page with nothing left after the rewrite is empty, not the stored page.
  WriteFile(docs + "gone.html", "<a href=\"DTEXT%20IDDT_OTHER\">x</a>");
  r = Get("/gone.html");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "");
}

// The packed user resources: a gzip archive of the user resource folder,
// made by the archiver in a child process while the loop goes on serving,
// kept for the requests of the next seconds, with no archive left behind.
// The user page files in it have their link PINs blanked; a failing tar
// gives an empty file, and a folder larger than its area is refused at once.
TEST_F(HttpCallbackRoad, UserResourcesArePackedBesideTheLoop) {
  Archivers archiver(home.Path());
  const std::string folder = home.Path() + "user_resource/";
  mkdir(folder.c_str(), 0755);
  WriteFile(folder + "key.png", "not really a picture");
  // The page files and the copies kept beside them: every one that holds
  // link PINs is served with them blanked, wherever it lies in the folder.
  const struct {
    const char* name;
    const char* stored;
    const char* served;
  } files[] = {
      {"page2.xml", "<Site><LinkPin>77</LinkPin></Site>", "<Site><LinkPin>0</LinkPin></Site>"},
      {"pages.xml.bak", "<Button><LinkPin>4711</LinkPin></Button>", "<Button><LinkPin>0</LinkPin></Button>"},
      {"old/pages.xml", "<a><LinkPin>9</LinkPin><LinkPin>12</LinkPin></a>",
       "<a><LinkPin>0</LinkPin><LinkPin>0</LinkPin></a>"},
      {"old/deeper/page[1].xml", "<LinkPin>55</LinkPin>", "<LinkPin>0</LinkPin>"},
      {"notes.txt", "no pins here", "no pins here"},
  };
  mkdir((folder + "old").c_str(), 0755);
  mkdir((folder + "old/deeper").c_str(), 0755);
  for (const auto& f : files) WriteFile(folder + f.name, f.stored);
  WriteFile(home.Path() + "user_resource.zip", "old");
  vSetHTTPArchiver(archiver.Gated());
  // The download waits for the archiver; meanwhile other requests are
  // served and the loop runs on.
  const std::string out = home.Path() + "tar.out";
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int curl = HostSpawnChild({"/usr/bin/curl", "-s", "-i", "--max-time", "20",
                                   "http://127.0.0.1:" + std::to_string(port) + "/user_resource.tar"},
                                  {}, -1, fd, -1, nullptr);
  close(fd);
  ASSERT_GT(curl, 0);
  EXPECT_TRUE(Passes([&] { return access((home.Path() + "started").c_str(), F_OK) == 0; }));
  EXPECT_EQ(Get("/Status.txt").status, 200);
  int status = 0;
  EXPECT_EQ(waitpid(curl, &status, WNOHANG), 0) << "answered before the archive was made";
  WriteFile(home.Path() + "go", "");
  EXPECT_TRUE(Passes([&] { return waitpid(curl, &status, WNOHANG) == curl; }, 2000));
  HttpReply r = HttpTestServer::Parse(ReadFile(out));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/x-tar");
  ASSERT_GT(r.body.size(), 2u);
  EXPECT_EQ(static_cast<u8>(r.body[0]), 0x1F);
  EXPECT_EQ(static_cast<u8>(r.body[1]), 0x8B);
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
  WriteFile(home.Path() + "got.tgz", r.body);
  std::string list;
  EXPECT_EQ(HostExecWait({"tar", "-tzf", home.Path() + "got.tgz"}, &list), 0);
  EXPECT_NE(list.find("user_resource/key.png"), std::string::npos) << list;
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::string page;
    EXPECT_EQ(HostExecWait({"tar", "-xzOf", home.Path() + "got.tgz", std::string("user_resource/") + f.name},
                           &page),
              0);
    EXPECT_EQ(page, f.served);
    EXPECT_EQ(ReadFile(folder + f.name), f.stored) << "stored file untouched";
  }
  EXPECT_EQ(list.find("served"), std::string::npos) << list;
  for (const char* left :
       {"user_resource.tar", "user_resource.tar.new", "user_resource.zip", "user_resource.served"})
    EXPECT_NE(access((home.Path() + left).c_str(), F_OK), 0) << left;

  // The next requests of the next seconds get the same archive, made once.
  UseFakeClock();
  vSetHTTPArchiver(archiver.Real());
  std::remove((home.Path() + "runs").c_str());
  EXPECT_EQ(Get("/user_resource.tar").body, r.body);
  EXPECT_NE(access((home.Path() + "runs").c_str(), F_OK), 0);
  hosttest::AdvanceMs(6000);
  EXPECT_EQ(Get("/user_resource.tar").status, 200);
  EXPECT_EQ(ReadFile(home.Path() + "runs"), "run\n");

  // The command: a fixed argument vector on paths of the home, whatever
  // the folder holds.
  vSetHTTPArchiver(archiver.Recording());
  hosttest::AdvanceMs(6000);
  Get("/user_resource.tar");
  const std::string h = home.Path();
  EXPECT_EQ(ReadFile(h + "argv"),
            "-zcf\n" + h + "user_resource.tar.new\n-C\n" + h + "user_resource.served\nuser_resource\n");

  // A failing tar: an error answer, never an empty file, and no old
  // archive served.
  vSetHTTPArchiver(archiver.Failing());
  hosttest::AdvanceMs(6000);
  WriteFile(home.Path() + "user_resource.tar", "an old archive");
  r = Get("/user_resource.tar");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body.find("an old archive"), std::string::npos);
  EXPECT_NE(access((home.Path() + "user_resource.tar").c_str(), F_OK), 0);

  // Larger than the area: refused without running the archiver.
  vSetHTTPArchiver(archiver.Real());
  hosttest::AdvanceMs(6000);
  std::remove((home.Path() + "runs").c_str());
  WriteFile(folder + "big.png", std::string(FLASH_FILESYSTEM_BUFFER + 1, 'x'));
  r = Get("/user_resource.tar");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(access((home.Path() + "runs").c_str(), F_OK), 0);
}

// Every file of the user resources goes into the archive under its own
// name, whatever bytes the name holds, with its link PINs blanked; a packed
// copy (gzip, zip, tar), whose PINs cannot be blanked without unpacking it,
// is left out, whatever it is called. The archive is read back with tar.
TEST_F(HttpCallbackRoad, UserResourcesOfAnyNameArePackedAndPackedCopiesLeftOut) {
  const std::string folder = home.Path() + "user_resource/";
  mkdir(folder.c_str(), 0755);
  const std::string pins = "<Configuration><Key><LinkPin>4711</LinkPin></Key></Configuration>";
  const std::string blanked = "<Configuration><Key><LinkPin>0</LinkPin></Key></Configuration>";
  const char* names[] = {"a\\b.xml",
                         "two words.xml",
                         "-leading-dash.xml",
                         "quote'n\"double.xml",
                         "Grüße ✓.xml",
                         "star*[1]?.xml",
                         "back\\slash dir/inner\\page.xml",
                         "--exclude=pages.xml",
                         "line\nbreak.xml"};
  mkdir((folder + "back\\slash dir").c_str(), 0755);
  for (const char* n : names) WriteFile(folder + n, pins);
  WriteFile(folder + "plain.txt", "no pins here");
  mkdir((folder + "empty dir").c_str(), 0755);
  // The packed copies: by name and without one.
  std::string gz, zip, tarred;
  ASSERT_EQ(HostExecWait({"sh", "-c",
                          "cd '" + folder +
                              "' && gzip -c 'a\\b.xml' > pages.xml.gz && "
                              "cp pages.xml.gz backup && tar -cf old.tar 'two words.xml' && "
                              "printf 'PK\\003\\004rest' > copy.zip"},
                         nullptr),
            0);
  ASSERT_EQ(HostExecWait({"zcat", folder + "pages.xml.gz"}, &gz), 0);
  ASSERT_EQ(gz, pins);

  const HttpReply r = Get("/user_resource.tar");
  ASSERT_EQ(r.status, 200);
  WriteFile(home.Path() + "got.tgz", r.body);
  std::string list;
  ASSERT_EQ(HostExecWait({"tar", "--quoting-style=literal", "-tzf", home.Path() + "got.tgz"}, &list), 0);
  for (const char* n : names) {
    SCOPED_TRACE(n);
    std::string page;
    EXPECT_EQ(HostExecWait({"tar", "--no-unquote", "-xzOf", home.Path() + "got.tgz",
                            std::string("user_resource/") + n},
                           &page),
              0);
    EXPECT_EQ(page, blanked);
    EXPECT_EQ(ReadFile(folder + n), pins) << "stored file untouched";
  }
  std::string plain;
  EXPECT_EQ(HostExecWait({"tar", "-xzOf", home.Path() + "got.tgz", "user_resource/plain.txt"}, &plain), 0);
  EXPECT_EQ(plain, "no pins here");
  EXPECT_NE(list.find("user_resource/empty dir/"), std::string::npos) << list;
  for (const char* packed : {"pages.xml.gz", "backup", "old.tar", "copy.zip"}) {
    EXPECT_EQ(list.find(std::string("user_resource/") + packed + "\n"), std::string::npos) << list;
    EXPECT_EQ(access((folder + packed).c_str(), F_OK), 0) << packed << " stays as stored";
  }
  EXPECT_NE(access((home.Path() + "user_resource.served").c_str(), F_OK), 0);
}

// Copies of the panel's own secret files among the user resources: a copy
// of the stored configuration (under any name) goes out as the panel's own
// download would hand it out, PINs and mail password blanked, and loads as
// a configuration; a configuration copy that cannot be blanked (cut, or
// damaged) and the service code stay out. The stored files keep everything.
TEST_F(HttpCallbackRoad, UserResourcesCarryNoSecretsOfThePanelsStoredFiles) {
  std::strcpy(data->m_au8MailPassword, "s3cret-mail-pass");
  data->m_u32PanelPin = 4321;
  data->m_u32ConfigPin = 8765;
  std::strcpy(data->m_au8FriendlyName, "Lobby");
  ASSERT_TRUE(data->bSaveAll());
  const std::string stored = ReadFile(home.Path() + "ConfigData.bin");
  const std::string folder = home.Path() + "user_resource/";
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "old").c_str(), 0755);
  // Its version kept, the rest garbage, as the loader refuses it.
  const std::string damaged = stored.substr(0, 4) + std::string(65532, '\x5A');
  const struct {
    const char* name;
    std::string content;
    bool served;  // in the archive, blanked
  } files[] = {
      {"old/ConfigData.bin", stored, true},
      {"lobby backup", stored, true},
      {"ConfigData.bin.cut", stored.substr(0, 10000), false},
      {"ConfigData.bin.damaged.1", damaged, false},
      {"service.code", "4711\n", false},
      {"old/service.code", "4711\n", false},
  };
  for (const auto& f : files) WriteFile(folder + f.name, f.content);

  const HttpReply r = Get("/user_resource.tar");
  ASSERT_EQ(r.status, 200);
  WriteFile(home.Path() + "got.tgz", r.body);
  std::string list;
  ASSERT_EQ(HostExecWait({"tar", "-tzf", home.Path() + "got.tgz"}, &list), 0);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string entry = std::string("user_resource/") + f.name;
    EXPECT_EQ(list.find(entry + "\n") != std::string::npos, f.served) << list;
    EXPECT_TRUE(ReadFile(folder + f.name) == f.content) << "the stored file is untouched";
    if (!f.served) continue;
    std::string copy;
    ASSERT_EQ(HostExecWait({"tar", "-xzOf", home.Path() + "got.tgz", entry}, &copy), 0);
    EXPECT_EQ(copy.find("s3cret-mail-pass"), std::string::npos);
    const auto loaded = ptLoadedRows(copy);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->m_au8FriendlyName, "Lobby");
    EXPECT_EQ(loaded->m_u32PanelPin, 0);
    EXPECT_EQ(loaded->m_u32ConfigPin, 0);
    EXPECT_STREQ(loaded->m_au8MailPassword, "");
  }
}

// The served pages.xml has every LinkPin text replaced by 0, the rest as
// stored; the stored file keeps its PINs.
TEST_F(HttpCallbackRoad, ServedPagesCarryNoLinkPins) {
  const std::string folder = home.Path() + "user_resource/";
  mkdir(folder.c_str(), 0755);
  const std::string stored =
      "<Configuration><Site><SiteNumber>1</SiteNumber><Button><LinkPage>33</LinkPage>"
      "<LinkPin>8642</LinkPin></Button><Button><LinkPin >1234</LinkPin><LinkPins>5</LinkPins>"
      "<LinkPin/></Button></Site></Configuration>\r\n";
  WriteFile(folder + "pages.xml", stored);
  HttpReply r = Get("/pages.xml");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body,
            "<Configuration><Site><SiteNumber>1</SiteNumber><Button><LinkPage>33</LinkPage>"
            "<LinkPin>0</LinkPin></Button><Button><LinkPin >0</LinkPin><LinkPins>5</LinkPins>"
            "<LinkPin/></Button></Site></Configuration>\r\n");
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
  EXPECT_EQ(ReadFile(folder + "pages.xml"), stored);
}

// At most one remote key press waits for the loop: presses that come in
// while one waits replace it, so a flood adds no backlog that a tap would
// wait behind. The last press is the one carried out.
TEST_F(HttpCallbackRoad, OneRemotePressWaitsAtATime) {
  ServeIndexWithSceneKeys();
  sim.vClearLog();
  // Three requests that one poll of the server takes in at once: on the test
  // clock the pass's serving budget never runs out between them, however
  // slowly this machine serves.
  UseFakeClock();
  std::vector<int> clients;
  for (const char* scene : {"1", "3", "@"}) {
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    const std::string req = std::string("GET /?action=scene") + scene + " HTTP/1.0\r\n\r\n";
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    clients.push_back(fd);
  }
  EXPECT_TRUE(Passes([&] { return Frames(0).find("FF19") != std::string::npos; })) << Frames(0);
  Passes([] { return false; }, 30);
  for (int bus : {0, 1}) {
    EXPECT_NE(Frames(bus).find("FF19"), std::string::npos) << Frames(bus);
    EXPECT_EQ(Frames(bus).find("FF11"), std::string::npos) << Frames(bus);
    EXPECT_EQ(Frames(bus).find("FF15"), std::string::npos) << Frames(bus);
  }
  for (int fd : clients) close(fd);
}

// A tap that is waiting when the pass takes in a remote OFF goes first: its
// scene key's frames reach both buses before the OFF's, and the OFF is not
// lost.
TEST_F(HttpCallbackRoad, ATapWaitingWhenARemotePressComesGoesFirst) {
  ServeIndexWithSceneKeys();
  auto* home = dynamic_cast<MSkinableWnd*>(GetApp()->ptGetMainWindow());
  ASSERT_NE(home, nullptr);
  MRect key{};
  home->GetControlRect(5002, &key);  // scene key 1: scene 1
  const i64 at = ((key.left + key.right) / 2 & 0xFFFF) | ((key.top + key.bottom) / 2 & 0xFFFF) << 16;
  sim.vClearLog();
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  const std::string req = "GET /?action=off HTTP/1.0\r\n\r\n";
  send(fd, req.data(), req.size(), MSG_NOSIGNAL);
  // The window's press and release, as the touch screen posts them, before
  // the pass in which the server accepts the client and reads its request.
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, at);
  MfwPostMessage(MFWMSG_PENUP, MFW_PEN_TOUCH, at);
  EXPECT_TRUE(Passes([&] { return Frames(1).find("FE00") != std::string::npos; })) << Frames(1);
  Passes([] { return false; }, 10);
  // The first recall sends the fade time 0 first; the OFF then needs none.
  for (int bus : {0, 1}) EXPECT_EQ(Frames(bus), "A300 FF2E FF2E FF11 FE00") << bus;
  close(fd);
}

// Starts and stops of the sequence from the network store the active
// sequence's state within about two seconds, each time, however soon after
// the last store; a burst of them stores only where it ends. The sequencer's
// own step (a sequence that ends by itself) is stored at most once per 30 s
// after the last store, and what was held back is stored when the time has
// come, or at shutdown.
TEST_F(HttpCallbackRoad, SequenceStateFromTheNetworkIsStoredWithinTwoSecondsItsOwnStepsEvery30) {
  ServeIndexWithSceneKeys();
  Sequence& s = *data->ptGetSequenceSlot(0);
  s.bAddEntry(0, 4, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(3000, 6, 16, EVENT_SCENE, 0, false);
  data->m_i32SequenceMode = 1;
  data->m_u16ActiveSequence = 0;
  UseFakeClock();
  auto stored = [&] {
    std::unique_ptr<MdimoraAppData> d = ptLoadedRows(ReadFile(home.Path() + "ConfigData.bin"));
    return d ? d->m_u32ActiveSequenceState : -1;
  };
  // The state is looked at once a second, and stored when two looks in a
  // row find it.
  Get("/?action=startseq");
  Passes([] { return false; }, 250);
  EXPECT_EQ(stored(), SEQSTATE_RUNNING);
  for (int i = 0; i < 5; i++) {
    Get("/?action=stopseq");
    Get("/?action=startseq");
  }
  Get("/?action=stopseq");
  Passes([&] { return stored() == SEQSTATE_PAUSED; }, 250);
  EXPECT_EQ(s.m_u8State, SEQSTATE_PAUSED);
  EXPECT_EQ(stored(), SEQSTATE_PAUSED) << "a stop soon after a store";
  Get("/?action=startseq");
  Passes([&] { return stored() == SEQSTATE_RUNNING; }, 250);
  EXPECT_EQ(stored(), SEQSTATE_RUNNING);

  // It ends by itself: one short pass, then idle. Held back by the interval
  // since the last store, stored once it has passed.
  Get("/?action=stopseq");
  Get("/?action=resetseq");
  s.m_i32Mode = 1;
  s.m_i32Length = 2;
  s.m_i32Loops = 1;
  Get("/?action=startseq");
  Passes([&] { return stored() == SEQSTATE_RUNNING; }, 250);
  ASSERT_EQ(stored(), SEQSTATE_RUNNING);
  Passes([&] { return s.m_u8State == SEQSTATE_IDLE; }, 600);
  ASSERT_EQ(s.m_u8State, SEQSTATE_IDLE);
  Passes([] { return false; }, 300);
  EXPECT_EQ(stored(), SEQSTATE_RUNNING) << "held back";
  hosttest::AdvanceMs(30000);
  Passes([] { return false; }, 250);
  EXPECT_EQ(stored(), SEQSTATE_IDLE);

  // Started by the sequencer itself (as another sequence's event does):
  // held back again, then stored as the program ends.
  s.m_i32Length = 3000;
  s.m_i32Loops = 0;
  data->m_tSequencer.StartSequence(static_cast<u16>(0));
  Passes([] { return false; }, 150);
  EXPECT_EQ(stored(), SEQSTATE_IDLE);
  theSystem.GetApp()->vOnShutdown();  // what the platform calls as the process ends
  EXPECT_EQ(stored(), SEQSTATE_RUNNING);
}

// Bad and oversized requests get the server's answers; an action in them
// does nothing unless the request was read whole.
TEST_F(HttpCallbackRoad, BadAndOversizedRequestsGetTheDefinedAnswers) {
  data->m_atSceneKeyConfig[0].i32Action = 1;
  data->m_atSceneKeyConfig[0].i32Scene = 1;
  sim.vClearLog();
  HttpReply r = Curl({"-X", "DELETE"}, "/?action=scene1");
  EXPECT_EQ(r.status, 501);
  r = Curl({"-H", "X-Long: " + std::string(9000, 'a')}, "/?action=scene1");
  EXPECT_EQ(r.status, 400);
  // A request head too long for the server is refused before its action.
  r = Get("/?action=scene1" + std::string(9000, 'x'));
  EXPECT_EQ(r.status, 400);
  Passes([] { return false; }, 20);
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "");
  // A placeholder id longer than its buffer drops its anchor.
  WriteFile(docs + "long.htm", "a<a href=\"DTEXT%20IDDT_PANELNAME" + std::string(500, 'Z') + "\">x</a>b");
  EXPECT_EQ(Get("/long.htm").body, "ab");
}

// The document folder the build makes beside the program: its pages are
// served with their placeholders filled, and the image they show is a GIF.
TEST_F(HttpCallbackRoad, TheBuiltDocumentFolderIsServed) {
  const std::string built = std::string(VANTOR_BINARY_DIR) + "/HttpServerRes/";
  for (const char* f : {"index.htm", "Qvelmobile.htm", "arrow.gif"}) {
    const std::string content = ReadFile(built + f);
    ASSERT_FALSE(content.empty()) << f;
    WriteFile(docs + f, content);
    chmod((docs + f).c_str(), 0644);
  }
  std::strcpy(data->m_au8FriendlyName, "Foyer");
  HttpReply r = Get("/");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("<h1>Foyer</h1>"), std::string::npos) << r.body;
  EXPECT_EQ(r.body.find("DTEXT"), std::string::npos);
  EXPECT_NE(r.body.find("href=\"ConfigData.bin\""), std::string::npos);
  r = Get("/Qvelmobile.htm");
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("?action=startseq"), std::string::npos);
  EXPECT_EQ(r.body.find("DTEXT"), std::string::npos);
  r = Get("/arrow.gif");
  EXPECT_EQ(r.Header("Content-Type"), "image/gif");
  EXPECT_EQ(r.body.compare(0, 6, "GIF89a"), 0);
  EXPECT_EQ(static_cast<u8>(r.body.back()), 0x3B);
}

}  // namespace
