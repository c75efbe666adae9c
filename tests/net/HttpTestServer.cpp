/*
 * Runs the HTTP server inside the test process and plays its client on the same thread. Nothing is
 * served unless Pass() runs, so Curl and ReadAll alternate passes with short checks on the client
 * instead of blocking on it. Start has to succeed before Url, Curl, Connect or Raw, which use the
 * port it stores. Replies go through Parse, and log lines collect in one static list shared by all
 * instances.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "HttpLog.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LHostTest.h"

namespace {
void CaptureSink(int priority, const char* line) {
  (void)priority;
  HttpTestServer::Log().push_back(line);
}
}  // namespace

// Matches the name without regard to case and returns the first hit. For "Content-Type: x" the
// colon sits at index 12, so the value is taken from 13 and, past the space, from 14.
std::string HttpReply::Header(const std::string& name) const {
  std::istringstream in(head);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
        line[name.size()] == ':') {
      size_t v = name.size() + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      return line.substr(v);
    }
  }
  return "";
}

// Unlike Header, this is case-sensitive, and the leading newline keeps the status line from
// matching.
bool HttpReply::HasHeader(const std::string& name) const {
  std::string h = "\n" + name + ":";
  return head.find(h) != std::string::npos;
}

HttpTestServer::HttpTestServer() {
  m_root = m_dir.Path() + "www/";
  // An empty relative path creates the document root itself, which Write and Symlink need.
  Mkdir("");
  httpd_set_log_sink(CaptureSink);
  Log().clear();
}

HttpTestServer::~HttpTestServer() {
  // Stopping comes before the sink is removed, so lines logged during the stop are still captured.
  StopHTTPServer();
  httpd_set_log_sink(nullptr);
}

std::string HttpTestServer::Write(const std::string& rel, const std::string& content, mode_t mode) {
  std::string path = m_dir.Write("www/" + rel, content);
  chmod(path.c_str(), mode);
  return path;
}

void HttpTestServer::Mkdir(const std::string& rel, mode_t mode) {
  std::string path = m_root + rel;
  mkdir(path.c_str(), mode);
  // mkdir's mode is reduced by the umask and ignored for an existing directory; chmod sets it
  // exactly.
  chmod(path.c_str(), mode);
}

void HttpTestServer::Symlink(const std::string& target, const std::string& rel) {
  std::string path = m_root + rel;
  // symlink fails if the name exists, so an earlier entry is removed first.
  unlink(path.c_str());
  if (symlink(target.c_str(), path.c_str()) != 0) ADD_FAILURE() << "symlink " << path;
}

bool HttpTestServer::Start(HTTPCALLBACK hook) {
  HTTPServerConfigure("127.0.0.1", 0);
  if (!StartHTTPServer(m_root.c_str(), hook)) return false;
  m_port = HTTPServerPort();
  return m_port != 0;
}

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// One pass of the system loop, which polls the server through the hook the
// start installed.
void HttpTestServer::Pass() { ZEPHRunSystemLoop(); }

HttpReply HttpTestServer::Curl(const std::vector<std::string>& options, const std::string& path) {
  std::string out = m_dir.Path() + "curl.out";
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-i", "--max-time", "20"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(Url(path));
  int pid = HostSpawnChild(argv, {}, -1, fd, -1, nullptr);
  close(fd);
  EXPECT_GT(pid, 0);
  // Real time, and longer than curl's own 20 second limit, so curl normally gives up first.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (pid > 0) {
    Pass();
    // A blocking wait would deadlock: curl waits for a server that only this loop drives.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "curl did not finish";
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    hosttest::AdvanceMs(1);
  }
  // Let the server close what curl left.
  for (int i = 0; i < 5; ++i) Pass();
  std::ifstream f(out, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return Parse(ss.str());
}

int HttpTestServer::Connect(int rcvbuf) const {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The receive buffer must be set before connect, where TCP negotiates the window scale.
  if (rcvbuf > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(m_port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) != 0) {
    ADD_FAILURE() << "connect: " << strerror(errno);
  }
  return fd;
}

std::string HttpTestServer::ReadAll(int fd, int maxPasses) {
  std::string got;
  char buf[65536];
  for (int i = 0; i < maxPasses; ++i) {
    Pass();
    struct pollfd p = {fd, POLLIN, 0};
    // Each silent pass waits up to 1 ms and advances the test clock by 1 ms, so timeouts can
    // expire.
    if (poll(&p, 1, 1) <= 0) {
      hosttest::AdvanceMs(1);
      continue;
    }
    ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r <= 0) return got;
    got.append(buf, static_cast<size_t>(r));
  }
  ADD_FAILURE() << "the connection did not end";
  return got;
}

HttpReply HttpTestServer::Raw(const std::string& request) {
  int fd = Connect();
  if (!request.empty()) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got = ReadAll(fd);
  close(fd);
  for (int i = 0; i < 3; ++i) Pass();
  return Parse(got);
}

// In "HTTP/1.0 200 OK\r\nA: b\r\n\r\nhi" the blank line is found at 21; head keeps 23 characters
// including one line ending, body starts at 25, and status is read after the space at 8.
HttpReply HttpTestServer::Parse(const std::string& raw) {
  HttpReply r;
  r.raw = raw;
  if (raw.compare(0, 5, "HTTP/") != 0) {
    r.body = raw;
    return r;
  }
  size_t end = raw.find("\r\n\r\n");
  size_t skip = 4;
  // Program-written headers may end in bare newlines.
  if (end == std::string::npos) {
    end = raw.find("\n\n");
    skip = 2;
  }
  if (end == std::string::npos) {
    r.head = raw;
  } else {
    r.head = raw.substr(0, end + skip / 2);
    r.body = raw.substr(end + skip);
  }
  size_t sp = r.head.find(' ');
  if (sp != std::string::npos) r.status = atoi(r.head.c_str() + sp + 1);
  return r;
}

std::vector<std::string>& HttpTestServer::Log() {
  static std::vector<std::string> lines;
  return lines;
}

bool HttpTestServer::LogHas(const std::string& part) {
  for (const std::string& l : Log())
    if (l.find(part) != std::string::npos) return true;
  return false;
}
