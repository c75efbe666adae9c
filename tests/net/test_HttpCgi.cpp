// CGI programs run by the server: arguments, environment, POST bodies, the
// status line made from the program's header, nph- programs, the kill
// timers, and which descriptors a program gets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "CRS232.h"
#include "HttpCgi.h"
#include "HttpTestServer.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "LTrace.h"

namespace {
const char* kEchoScript =
    "#!/bin/sh\n"
    "echo 'Content-Type: text/plain'\n"
    "echo\n"
    "echo \"ARGC:$#\"\n"
    "for a in \"$@\"; do echo \"ARG:$a\"; done\n"
    "echo \"QUERY_STRING:$QUERY_STRING\"\n"
    "echo \"REQUEST_METHOD:$REQUEST_METHOD\"\n"
    "echo \"SCRIPT_NAME:$SCRIPT_NAME\"\n"
    "echo \"SERVER_SOFTWARE:$SERVER_SOFTWARE\"\n"
    "echo \"GATEWAY_INTERFACE:$GATEWAY_INTERFACE\"\n"
    "echo \"CONTENT_LENGTH:$CONTENT_LENGTH\"\n"
    "echo \"PWD:$(pwd)\"\n"
    "echo \"NICE:$(nice)\"\n"
    "find /proc/$$/fd -mindepth 1 -printf 'FD:%f:%l\\n'\n"
    "if [ \"$REQUEST_METHOD\" = POST ]; then echo \"BODY:$(cat | wc -c)\"; fi\n";

class HttpCgiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    srv.Write("test.cgi", kEchoScript, 0755);
    srv.Write("location.cgi", "#!/bin/sh\nprintf 'Location: /x\\n\\n'\n", 0755);
    srv.Write("status.cgi", "#!/bin/sh\nprintf 'Status: 404 Gone\\nContent-Type: text/plain\\n\\nbody\\n'\n",
              0755);
    srv.Write("nph-test.cgi", "#!/bin/sh\nprintf 'HTTP/1.0 299 Mine\\r\\nX-Nph: yes\\r\\n\\r\\nraw'\n", 0755);
    srv.Mkdir("sub");
    srv.Write("sub/test.cgi", kEchoScript, 0755);
    ASSERT_TRUE(srv.Start());
  }
  HttpTestServer srv;
};

TEST_F(HttpCgiTest, ArgumentsAndEnvironment) {
  HttpReply r = srv.Curl({}, "/test.cgi?a+b%21");
  EXPECT_EQ(0u, r.head.find("HTTP/1.0 200 OK\r\nContent-Type: text/plain")) << r.head;
  EXPECT_NE(std::string::npos, r.body.find("ARGC:2\nARG:a\nARG:b!\n")) << r.body;
  EXPECT_NE(std::string::npos, r.body.find("QUERY_STRING:a+b%21\n"));
  EXPECT_NE(std::string::npos, r.body.find("REQUEST_METHOD:GET\n"));
  EXPECT_NE(std::string::npos, r.body.find("SCRIPT_NAME:/test.cgi\n"));
  EXPECT_NE(std::string::npos, r.body.find("SERVER_SOFTWARE:vhttpd/1.0\n"));
  EXPECT_NE(std::string::npos, r.body.find("GATEWAY_INTERFACE:CGI/1.1\n"));
  std::string root = srv.Root();
  root.pop_back();
  EXPECT_NE(std::string::npos, r.body.find("PWD:" + root + "\n")) << r.body;

  HttpReply q = srv.Curl({}, "/test.cgi?x=1");
  EXPECT_NE(std::string::npos, q.body.find("ARGC:0\n"));
  EXPECT_NE(std::string::npos, q.body.find("QUERY_STRING:x=1\n"));
}

// The descriptor's target, "" when it is not open.
std::string FdTarget(int fd) {
  char buf[4096];
  ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

TEST_F(HttpCgiTest, ProgramInheritsNoDescriptorOfThePanel) {
  // The panel's own long-lived descriptors, opened by their own code: the
  // DALI serial port (here a pseudo-terminal) and the message trace.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, grantpt(master));
  ASSERT_EQ(0, unlockpt(master));
  const std::string tty = ptsname(master);
  CRS232::vSetDevicePath(tty);
  CRS232 port;
  ASSERT_TRUE(port.bMyInit(1, 38400, 0));
  const std::string trace = srv.m_dir.Path() + "trace.txt";
  ASSERT_TRUE(HostTraceOpen(trace));
  // Other connections are open while the program runs.
  int idle = srv.Connect();

  // Each of them is closed on exec, so no program started by the panel can
  // write onto the buses or into the trace.
  std::vector<std::string> seen;
  for (int fd = 3; fd < 1024; ++fd) {
    std::string target = FdTarget(fd);
    if (target != tty && target != trace) continue;
    seen.push_back(target);
    EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC) << target;
  }
  EXPECT_EQ(2u, seen.size());

  HttpReply r = srv.Curl({}, "/test.cgi");
  std::istringstream in(r.body);
  std::string line;
  int fds = 0;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "FD:") != 0) continue;
    ++fds;
    // Only the standard descriptors, of whatever kind; the one more is the
    // shell's own of its script.
    int n = atoi(line.c_str() + 3);
    if (n > 2) {
      EXPECT_EQ(line.size() - 8, line.rfind("test.cgi")) << line;
    }
  }
  EXPECT_GE(fds, 3);
  EXPECT_EQ(std::string::npos, r.body.find(tty)) << r.body;
  EXPECT_EQ(std::string::npos, r.body.find("trace.txt")) << r.body;
  close(idle);
  HostTraceOpen("");
  port.bClosePort();
  CRS232::vSetDevicePath("");
  close(master);
}

TEST_F(HttpCgiTest, ProgramRunsAtALowerPriority) {
  errno = 0;
  int own = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(0, errno);
  HttpReply r = srv.Curl({}, "/test.cgi");
  EXPECT_NE(std::string::npos, r.body.find("NICE:" + std::to_string(std::min(own + 10, 19)) + "\n"))
      << r.body;
}

TEST_F(HttpCgiTest, ProgramThatCannotStartGets500AndALogLine) {
  srv.Write("nointerp.cgi", "#!/nonexistent/interpreter\necho hi\n", 0755);
  srv.Write("garbage.cgi",
            std::string("\x7f"
                        "ELF\x01\x01 not really a program"),
            0755);
  struct {
    const char* path;
    const char* options;
  } cases[] = {{"/nointerp.cgi", ""}, {"/garbage.cgi", ""}, {"/nointerp.cgi", "post"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.options);
    HttpTestServer::Log().clear();
    std::vector<std::string> opts;
    if (std::string(c.options) == "post") opts = {"-H", "Expect:", "--data-binary", "body"};
    HttpReply r = srv.Curl(opts, c.path);
    EXPECT_EQ(500, r.status) << r.raw;
    EXPECT_NE(std::string::npos, r.body.find("There was an unusual problem serving the requested URL"));
    std::string name = std::string(c.path).substr(1);
    EXPECT_TRUE(HttpTestServer::LogHas("execve " + name + " - ")) << name;
    EXPECT_FALSE(HttpTestServer::LogHas("spawned CGI process"));
  }
  // The server serves on.
  EXPECT_EQ(200, srv.Curl({}, "/test.cgi").status);
}

TEST_F(HttpCgiTest, PostBodyReachesTheProgram) {
  std::string body(3000, 'p');
  srv.m_dir.Write("post.bin", body);
  HttpReply r =
      srv.Curl({"-H", "Expect:", "--data-binary", "@" + srv.m_dir.Path() + "post.bin"}, "/test.cgi");
  EXPECT_NE(std::string::npos, r.body.find("REQUEST_METHOD:POST\n"));
  EXPECT_NE(std::string::npos, r.body.find("CONTENT_LENGTH:3000\n"));
  EXPECT_NE(std::string::npos, r.body.find("BODY:3000\n")) << r.body;
}

// A body whose length is no number, negative, or given twice with two
// values has no known end: the request is refused before a program sees it.
TEST_F(HttpCgiTest, ABodyOfUnknownLengthIsRefusedBeforeTheProgram) {
  const struct {
    const char* lengths;  // the request's Content-Length lines
    int status;
  } cases[] = {
      {"Content-Length: -5\r\n", 400},
      {"Content-Length: abc\r\n", 400},
      {"Content-Length: 5x\r\n", 400},
      {"Content-Length: +5\r\n", 400},
      {"Content-Length: 5, 5\r\n", 400},
      {"Content-Length:\r\n", 400},
      {"Content-Length: 99999999999999999999999\r\n", 400},
      {"Content-Length: 5\r\nContent-Length: 6\r\n", 400},
      {"Content-Length: 5\r\ncontent-length: 5\r\n", 200},
      {"Content-Length: 5 \r\n", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lengths);
    HttpTestServer::Log().clear();
    HttpReply r = srv.Raw(std::string("POST /test.cgi HTTP/1.0\r\n") + c.lengths + "\r\nhello");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(HttpTestServer::LogHas("spawned CGI process"), c.status == 200);
    if (c.status == 200) {
      EXPECT_NE(std::string::npos, r.body.find("CONTENT_LENGTH:5\n")) << r.body;
    }
  }
}

TEST_F(HttpCgiTest, StatusLineFromTheProgramsHeader) {
  HttpReply loc = srv.Curl({}, "/location.cgi");
  EXPECT_EQ(0u, loc.raw.find("HTTP/1.0 302 Found\r\nLocation: /x\n")) << loc.raw;
  HttpReply st = srv.Curl({}, "/status.cgi");
  EXPECT_EQ(0u, st.raw.find("HTTP/1.0 404 Not Found\r\nStatus: 404 Gone\n")) << st.raw;
  HttpReply nph = srv.Curl({}, "/nph-test.cgi");
  EXPECT_EQ("HTTP/1.0 299 Mine\r\nX-Nph: yes\r\n\r\nraw", nph.raw);
  EXPECT_EQ(403, srv.Curl({}, "/sub/test.cgi").status);
  EXPECT_EQ(501, srv.Curl({"-I"}, "/test.cgi").status);
  struct {
    const char* head;
    int status;
  } heads[] = {{"HTTP/1.1 201 Made\r\n\r\n", 201},
               {"Content-Type: x\n\n", 200},
               {"X: y\nStatus: 500\n\n", 500},
               {"Location: /a\r\n\r\n", 302}};
  for (const auto& h : heads) {
    EXPECT_EQ(h.status, cgi_output_status(h.head, strlen(h.head))) << h.head;
  }
  EXPECT_STREQ("Something", cgi_status_title(299));
}

TEST_F(HttpCgiTest, RunawayProgramIsInterruptedThenKilled) {
  std::string mark = srv.m_dir.Path() + "got-int";
  srv.Write("slow.cgi",
            "#!/bin/sh\ntrap 'echo INT > " + mark +
                "' INT\necho 'Content-Type: text/plain'\necho\n"
                "while :; do sleep 0.05; done\n",
            0755);
  int fd = srv.Connect();
  send(fd, "GET /slow.cgi HTTP/1.0\r\n\r\n", 26, 0);
  for (int i = 0; i < 20; ++i) {
    HttpTestServer::Pass();
    usleep(2000);
  }
  ASSERT_TRUE(HttpTestServer::LogHas("spawned CGI process"));
  // While the program runs its end is reaped by the polls: the loop polls at
  // its pass interval rather than spinning (a wait of 0) or sleeping on.
  struct pollfd fds[8];
  i32 timer = -1;
  TCPIPGetWaitSet(fds, 8, &timer);
  EXPECT_GT(timer, 0);
  EXPECT_LE(timer, static_cast<i32>(kHostPassMs));
  hosttest::AdvanceMs(9000);
  HttpTestServer::Pass();
  EXPECT_FALSE(HttpTestServer::LogHas("killed CGI process"));
  hosttest::AdvanceMs(1001);
  HttpTestServer::Pass();
  EXPECT_TRUE(HttpTestServer::LogHas("killed CGI process"));
  for (int i = 0; i < 200 && access(mark.c_str(), F_OK) != 0; ++i) usleep(10000);
  EXPECT_EQ(0, access(mark.c_str(), F_OK));
  hosttest::AdvanceMs(5000);
  HttpTestServer::Pass();
  EXPECT_TRUE(HttpTestServer::LogHas("hard-killed CGI process"));
  // The program and its relay are collected; the client sees the end.
  std::string got = HttpTestServer::ReadAll(fd);
  EXPECT_EQ(0u, got.find("HTTP/1.0 200 OK\r\n"));
  for (int i = 0; i < 2000 && httpd_child_count() > 0; ++i) {
    HttpTestServer::Pass();
    usleep(1000);
  }
  EXPECT_EQ(0, httpd_child_count());
  close(fd);
}
// Whether a process runs (an ended one that nobody collected is a zombie).
bool Running(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(f, stat);
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// What a program leaves running when it ends goes with the kill timers,
// whether it stays in the program's process group or leaves it for a
// session of its own.
TEST_F(HttpCgiTest, WhatAProgramStartedEndsWithItsKill) {
  const struct {
    const char* what;
    const char* start;  // a shell command that leaves a process running
    bool adopted;       // only a runner that adopts orphans can find it
  } cases[] = {
      {"in the program's group", "exec sleep 40", false},
      {"in a session of its own", "exec setsid sleep 40", true},
  };
  // An emulated host (the ARM build's tests under qemu-user) cannot make a
  // process adopt orphans; its runner follows the program's group only.
  int adopting = 0;
  const bool canAdopt = prctl(PR_GET_CHILD_SUBREAPER, &adopting) == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.adopted && !canAdopt) {
      std::printf("this host makes no subreaper: \"%s\" is not tried\n", c.what);
      continue;
    }
    HttpTestServer::Log().clear();
    const std::string pidFile = srv.m_dir.Path() + "held.pid";
    std::remove(pidFile.c_str());
    srv.Write("hold.cgi",
              std::string("#!/bin/sh\necho 'Content-Type: text/plain'\necho\necho held\n"
                          "( trap '' INT TERM HUP; ") +
                  c.start + " ) </dev/null >/dev/null 2>&1 &\necho $! > " + pidFile + "\nexit 0\n",
              0755);
    HttpReply r = srv.Raw("GET /hold.cgi HTTP/1.0\r\n\r\n");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "held\n");
    std::string pid;
    for (int i = 0; i < 200 && pid.empty(); ++i) {
      std::ifstream f(pidFile);
      std::getline(f, pid);
      if (pid.empty()) usleep(10000);
    }
    ASSERT_FALSE(pid.empty());
    const pid_t held = static_cast<pid_t>(std::stoi(pid));
    // The program itself has ended; what it started still runs and is watched.
    for (int i = 0; i < 50; ++i) {
      HttpTestServer::Pass();
      usleep(2000);
    }
    EXPECT_TRUE(Running(held));
    EXPECT_GT(httpd_child_count(), 0);
    // Interrupt (ignored), then kill, as for the program itself.
    hosttest::AdvanceMs(10001);
    HttpTestServer::Pass();
    hosttest::AdvanceMs(5001);
    HttpTestServer::Pass();
    EXPECT_TRUE(HttpTestServer::LogHas("hard-killed CGI process"));
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
      HttpTestServer::Pass();
      gone = !Running(held);
      if (!gone) usleep(2000);
    }
    EXPECT_TRUE(gone) << "the program's child outlived the kill";
    if (!gone) kill(held, SIGKILL);
    for (int i = 0; i < 2000 && httpd_child_count() > 0; ++i) {
      HttpTestServer::Pass();
      usleep(1000);
    }
    EXPECT_EQ(0, httpd_child_count());
  }
}
}  // namespace
