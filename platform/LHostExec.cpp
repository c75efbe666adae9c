// The one place where processes are started: fork and execvp of a fixed
// argument vector (never a shell line), descriptors of the panel closed in the
// child by close-on-exec.
#include "LHostExec.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "LHost.h"

namespace {
std::vector<char*> MakeArgv(const std::vector<std::string>& v) {
  std::vector<char*> a;
  a.reserve(v.size() + 1);
  for (const std::string& s : v) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  return a;
}

void RedirectOrNull(int fd, int target) {
  if (fd >= 0) {
    if (fd != target) ::dup2(fd, target);
    return;
  }
  int nul = ::open("/dev/null", O_RDWR);
  if (nul >= 0) {
    ::dup2(nul, target);
    if (nul != target) ::close(nul);
  }
}
}  // namespace

int HostExecWait(const std::vector<std::string>& argv, std::string* out) {
  if (argv.empty()) return -1;
  int pipefd[2] = {-1, -1};
  if (out && ::pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  std::vector<char*> a = MakeArgv(argv);
  pid_t pid = ::fork();
  if (pid < 0) {
    if (out) {
      ::close(pipefd[0]);
      ::close(pipefd[1]);
    }
    return -1;
  }
  if (pid == 0) {
    if (out) ::dup2(pipefd[1], 1);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  if (out) {
    ::close(pipefd[1]);
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) out->append(buf, static_cast<size_t>(n));
    }
    ::close(pipefd[0]);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int HostSpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& envp, int fdIn,
                   int fdOut, int fdErr, const char* workDir, int niceIncrement, bool ownGroup) {
  if (argv.empty()) return -1;
  std::vector<char*> a = MakeArgv(argv);
  std::vector<char*> e = MakeArgv(envp);
  // The child reports through this pipe why it could not start the program;
  // a successful execve closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  if (report[1] < 3) {
    int moved = ::fcntl(report[1], F_DUPFD_CLOEXEC, 3);
    ::close(report[1]);
    report[1] = moved;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (pid == 0) {
    if (ownGroup) ::setpgid(0, 0);
    // As a shell starts a program: the default mask, whatever signals the
    // starting thread holds back for its own handling.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    RedirectOrNull(fdIn, 0);
    RedirectOrNull(fdOut, 1);
    RedirectOrNull(fdErr, 2);
    // Nothing but the standard descriptors reaches the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (niceIncrement != 0) (void)!::nice(niceIncrement);
    ::signal(SIGPIPE, SIG_DFL);
    if (!workDir || ::chdir(workDir) == 0) ::execve(a[0], a.data(), e.data());
    int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  // Also here, so the group exists before anyone signals it.
  if (ownGroup) ::setpgid(pid, pid);
  ::close(report[1]);
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = err;
    return -2;
  }
  return pid;
}

namespace {
// Marks every descriptor above the standard three close-on-exec: the new run
// opens its serial port, sockets and files itself, as after a reboot. Marking
// (not closing) leaves the descriptors that other threads still use valid
// until the exec.
void MarkAllCloseOnExec() {
#ifdef CLOSE_RANGE_CLOEXEC
  if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) {
    for (int fd = 3; fd < 65536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return;
  }
  const int own = ::dirfd(d);
  while (struct dirent* e = ::readdir(d)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd < 3 || fd == own) continue;
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  }
  ::closedir(d);
}
}  // namespace

void HostExecSelf(char** argv) {
  if (!argv || !argv[0]) return;
  std::fflush(nullptr);
  MarkAllCloseOnExec();
  ::execv("/proc/self/exe", argv);
}
