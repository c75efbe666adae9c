// CGI programs run by the server: arguments, environment, POST bodies, the
// status line made from the program's header, nph- programs, the kill
// timers, and which descriptors a program gets.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "HttpCgi.h"
#include "HttpTestServer.h"
#include "LHost.h"
#include "LHostTest.h"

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
    "for f in /proc/$$/fd/*; do echo \"FD:${f##*/}:$(readlink $f)\"; done\n"
    "if [ \"$REQUEST_METHOD\" = POST ]; then echo \"BODY:$(cat | wc -c)\"; fi\n";

class HttpCgiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    srv.Write("test.cgi", kEchoScript, 0755);
    srv.Write("location.cgi", "#!/bin/sh\nprintf 'Location: /x\\n\\n'\n", 0755);
    srv.Write("status.cgi", "#!/bin/sh\nprintf 'Status: 404 Gone\\nContent-Type: text/plain\\n\\nbody\\n'\n", 0755);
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

TEST_F(HttpCgiTest, ProgramInheritsNoDescriptorOfTheServer) {
  // Other connections are open while the program runs.
  int idle = srv.Connect();
  HttpReply r = srv.Curl({}, "/test.cgi");
  std::istringstream in(r.body);
  std::string line;
  int fds = 0;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "FD:") != 0) continue;
    ++fds;
    int n = atoi(line.c_str() + 3);
    if (n > 2) {
      EXPECT_EQ(std::string::npos, line.find("socket:")) << line;
    }
  }
  EXPECT_GE(fds, 3);
  close(idle);
}

TEST_F(HttpCgiTest, PostBodyReachesTheProgram) {
  std::string body(3000, 'p');
  srv.m_dir.Write("post.bin", body);
  HttpReply r = srv.Curl({"-H", "Expect:", "--data-binary", "@" + srv.m_dir.Path() + "post.bin"}, "/test.cgi");
  EXPECT_NE(std::string::npos, r.body.find("REQUEST_METHOD:POST\n"));
  EXPECT_NE(std::string::npos, r.body.find("CONTENT_LENGTH:3000\n"));
  EXPECT_NE(std::string::npos, r.body.find("BODY:3000\n")) << r.body;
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
  } heads[] = {{"HTTP/1.1 201 Made\r\n\r\n", 201}, {"Content-Type: x\n\n", 200}, {"X: y\nStatus: 500\n\n", 500},
               {"Location: /a\r\n\r\n", 302}};
  for (const auto& h : heads) {
    EXPECT_EQ(h.status, cgi_output_status(h.head, strlen(h.head))) << h.head;
  }
  EXPECT_STREQ("Something", cgi_status_title(299));
}

TEST_F(HttpCgiTest, RunawayProgramIsInterruptedThenKilled) {
  std::string mark = srv.m_dir.Path() + "got-int";
  srv.Write("slow.cgi",
            "#!/bin/sh\ntrap 'echo INT > " + mark + "' INT\necho 'Content-Type: text/plain'\necho\n"
            "while :; do sleep 0.05; done\n",
            0755);
  int fd = srv.Connect();
  send(fd, "GET /slow.cgi HTTP/1.0\r\n\r\n", 26, 0);
  for (int i = 0; i < 20; ++i) {
    HttpTestServer::Pass();
    usleep(2000);
  }
  ASSERT_TRUE(HttpTestServer::LogHas("spawned CGI process"));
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
}  // namespace
