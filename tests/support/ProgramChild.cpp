/*
 * Starts a program with fork and exec, learns its HTTP port from its output file and asks it over
 * a loopback socket. bStart sets the pid that signalling, waiting and the destructor work on, and
 * bWaitServing then finds the port without which i32Get returns 0. Once i32WaitEnd has reaped the
 * child the pid is cleared, and bStart may be called again. PrivateFlash is separate: bMount
 * records the folder of its tmpfs, and the other methods do nothing until that has succeeded.
 */
#include "ProgramChild.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "TempDir.h"

#ifndef VANTOR_PROGRAM
#define VANTOR_PROGRAM ""
#endif

ProgramChild::~ProgramChild() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
}

bool ProgramChild::bCanRun() {
  const char* display = std::getenv("DISPLAY");
  return display && *display && *VANTOR_PROGRAM;
}

bool ProgramChild::bStart(const std::string& home, const std::string& serial,
                          const std::vector<std::string>& options, const std::string& outputFile) {
  if (!bCanRun() || m_pid > 0) return false;
  m_strOutputFile = outputFile;
  m_iPort = 0;
  std::vector<std::string> args = {VANTOR_PROGRAM, "--home",    home,          "--serial", serial,
                                   "--http-bind",  "127.0.0.1", "--http-port", "0"};
  args.insert(args.end(), options.begin(), options.end());
  // The pointers lead into the strings of args, so args must stay unchanged from here to execv,
  // which also needs the closing null.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // Close-on-exec drops this descriptor in the program, while the copies dup2 makes as 1 and 2 do
  // not carry the flag and stay open.
  const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // As a shell starts a program: its own signal dispositions and mask.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  if (pid < 0) return false;
  m_pid = pid;
  // True tells that the fork worked. A failed execv shows later, as exit code 127, which
  // i32WaitEnd returns as wait status 32512 (127 * 256).
  return true;
}

std::string ProgramChild::strOutput() const { return FileText(m_strOutputFile); }

bool ProgramChild::bWaitServing(int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (m_iPort == 0) {
      // The program's line on where its server listens.
      const std::string out = strOutput();
      const std::string tag = "HTTP server at http://127.0.0.1:";
      const size_t at = out.find(tag);
      if (at != std::string::npos) m_iPort = std::atoi(out.c_str() + at + tag.size());
    }
    // Any status code counts as serving, a 404 too, since 0 stands for no answer.
    if (m_iPort > 0 && i32Get("/") != 0) return true;
    // This reaps a child that has ended, so a later i32WaitEnd returns -1 and not its status.
    if (i32WaitEnd(0) != -1) return false;
    ::usleep(50000);
  }
  return false;
}

int ProgramChild::i32Get(const std::string& path, std::string* body) const {
  if (m_iPort <= 0) return 0;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  struct timeval tv = {5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(m_iPort));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return 0;
  }
  // HTTP/1.0 without keep-alive has the server close the connection after the answer, which ends
  // the recv loop below.
  const std::string req = "GET " + path + " HTTP/1.0\r\n\r\n";
  if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
    ::close(fd);
    return 0;
  }
  std::string got;
  char buf[16384];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
  ::close(fd);
  // Twelve bytes hold the shortest status line with a code: in "HTTP/1.0 200" the code starts at
  // offset 9, where atoi reads it.
  if (got.size() < 12 || got.compare(0, 5, "HTTP/") != 0) return 0;
  if (body) {
    const size_t at = got.find("\r\n\r\n");
    *body = at == std::string::npos ? std::string() : got.substr(at + 4);
  }
  return std::atoi(got.c_str() + 9);
}

void ProgramChild::vSignal(int sig) const {
  if (m_pid > 0) ::kill(m_pid, sig);
}

int ProgramChild::i32WaitEnd(int ms) {
  if (m_pid <= 0) return -1;
  for (int waited = 0;; waited += 10) {
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      // The system may give a reaped pid to another process, so it is forgotten before vSignal or
      // the destructor could use it.
      m_pid = -1;
      return status;
    }
    // Tested after waitpid, so ms = 0 still looks once without sleeping.
    if (r < 0 || waited >= ms) return -1;
    ::usleep(10000);
  }
}

PrivateFlash::~PrivateFlash() {
  if (!m_strDir.empty()) ::umount2(m_strDir.c_str(), MNT_DETACH);
}

bool PrivateFlash::bMount(const std::string& dir, size_t bytes) {
  // The process's own view of the mounts, none of whose changes reach the
  // machine's.
  if (::unshare(CLONE_NEWNS) != 0) return false;
  // A new namespace keeps the sharing of the mounts it copied; without this step the tmpfs mount
  // could spread back through a shared parent.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string size = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("vantor-flash", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) return false;
  m_strDir = dir;
  return true;
}

bool PrivateFlash::bReadOnly(bool on) {
  if (m_strDir.empty()) return false;
  // With MS_BIND the remount changes the flags of this mount point and not the file system. It
  // replaces the flags, so nosuid and nodev are given again.
  const unsigned long flags = MS_REMOUNT | MS_BIND | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0);
  return ::mount(nullptr, m_strDir.c_str(), nullptr, flags, nullptr) == 0;
}

bool PrivateFlash::bFill() {
  if (m_strDir.empty()) return false;
  const int fd = ::open((m_strDir + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  static const char zeros[4096] = {};
  bool full = false;
  for (int i = 0; i < 1 << 20 && !full; ++i) {
    const ssize_t n = ::write(fd, zeros, sizeof zeros);
    // A short write or ENOSPC means full; after another error the loop tries again, up to 4 GiB in
    // blocks of 4096.
    full = n < static_cast<ssize_t>(sizeof zeros) && (n >= 0 || errno == ENOSPC);
  }
  // The last bytes too, one by one.
  while (full && ::write(fd, zeros, 1) == 1) {
  }
  ::close(fd);
  return full;
}

void PrivateFlash::vFree() {
  if (!m_strDir.empty()) ::unlink((m_strDir + "/.filler").c_str());
}
