// The loopback SMTP server of the mail tests: tests/net/smtp_server.py
// (Debian's aiosmtpd) started on a free port through the platform's process
// starter, writing what it receives to a file, and stopped when the object
// goes (its own lifetime is bounded as well).
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LHost.h"
#include "TempDir.h"

// A loopback port that was free when asked (nothing listens there).
inline int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

class SmtpTestServer {
 public:
  SmtpTestServer() = default;
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;
  ~SmtpTestServer() { Stop(); }

  // Starts it with its files in dir (dir + "received", dir + "server.log"):
  // plain, or with STARTTLS and a login given the certificate, key, user and
  // password; false, with the test failed, when it did not come up in time.
  bool Start(const std::string& dir, const std::vector<std::string>& tlsArgs = {}) {
    m_port = FreeLoopbackPort();
    m_received = dir + "received";
    const std::string log = dir + "server.log";
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<std::string> argv = {Python(), std::string(VANTOR_SOURCE_DIR) + "/tests/net/smtp_server.py",
                                     std::to_string(m_port), m_received, tlsArgs.empty() ? "plain" : "tls"};
    argv.insert(argv.end(), tlsArgs.begin(), tlsArgs.end());
    argv.push_back("60");  // the server's lifetime in seconds
    m_pid = HostSpawnChild(argv, {}, -1, fd, fd, nullptr);
    close(fd);
    for (int i = 0; i < 200; ++i) {
      if (FileText(log).find("ready") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no SMTP server: " << FileText(log);
    return false;
  }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  int Port() const { return m_port; }
  // The file of what it received: a JSON line with the envelope, then the data.
  const std::string& ReceivedPath() const { return m_received; }

 private:
  static std::string Python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  }
  int m_pid = -1;
  int m_port = 0;
  std::string m_received;
};

// A server on loopback that stalls: it accepts and never greets, or it goes
// through the dialogue up to the end of the message and then says nothing.
// It serves one connection (further ones wait in its backlog, never greeted)
// and stops at its deadline at the latest; the connections fail once it goes.
class StalledServer {
 public:
  enum Mode { NEVER_GREETS, SILENT_AFTER_DATA };
  explicit StalledServer(Mode mode) : m_eMode(mode) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_fd, 4);
    socklen_t n = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~StalledServer() {
    m_bStop = true;
    m_thread.join();
    close(m_fd);
  }
  int Port() const { return m_port; }
  bool GotMessage() const { return m_bGotMessage; }

 private:
  void Serve() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int c = -1;
    std::string in;
    while (!m_bStop && std::chrono::steady_clock::now() < deadline) {
      pollfd p{c < 0 ? m_fd : c, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (c < 0) {
        c = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0 && m_eMode == SILENT_AFTER_DATA) Say(c, "220 stall ESMTP\r\n");
        continue;
      }
      char buf[4096];
      const ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) break;
      if (m_eMode == NEVER_GREETS || m_bGotMessage) continue;
      in.append(buf, static_cast<size_t>(n));
      for (size_t nl; !m_bInData && (nl = in.find("\r\n")) != std::string::npos; in.erase(0, nl + 2)) {
        const std::string line = in.substr(0, nl);
        if (line.rfind("EHLO", 0) == 0)
          Say(c, "250 stall\r\n");
        else if (line == "DATA") {
          Say(c, "354 go on\r\n");
          m_bInData = true;
        } else
          Say(c, "250 OK\r\n");
      }
      if (m_bInData && in.find("\r\n.\r\n") != std::string::npos) m_bGotMessage = true;
    }
    if (c >= 0) close(c);
  }
  static void Say(int fd, const char* s) { (void)!write(fd, s, std::strlen(s)); }

  Mode m_eMode;
  int m_fd = -1, m_port = 0;
  bool m_bInData = false;
  std::atomic<bool> m_bStop{false}, m_bGotMessage{false};
  std::thread m_thread;
};
