// The real program as a child process: the binary the build made, started
// on a home of the test's with its serial link on the simulator's
// pseudo-terminal and its HTTP server on a loopback port it picks itself,
// in a window on the display the tests run under. The test asks it over
// HTTP, sends it signals as an init system or a terminal would, and reads
// what it left on disk. Beside it, a flash of the test's own that can be
// filled, made read-only and given back.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class ProgramChild {
 public:
  ProgramChild() = default;
  // A child still running is killed (SIGKILL) and reaped.
  ~ProgramChild();
  ProgramChild(const ProgramChild&) = delete;
  ProgramChild& operator=(const ProgramChild&) = delete;

  // Whether the program can run here: a display to open its window on.
  static bool bCanRun();
  // Starts the program with --home home --serial serial --http-bind
  // 127.0.0.1 --http-port 0 and the further options; its output goes to
  // outputFile. False when it could not be started.
  bool bStart(const std::string& home, const std::string& serial, const std::vector<std::string>& options,
              const std::string& outputFile);
  // Waits, at most ms, until the program says where its HTTP server listens
  // and the server answers there; false when it does not.
  bool bWaitServing(int ms);
  // A GET of path (with its query) as a client that is no browser sends it:
  // the status code (0 for no answer), the body into *body.
  int i32Get(const std::string& path, std::string* body = nullptr) const;
  void vSignal(int sig) const;
  // Waits, at most ms, for the program's end: its wait status, or -1 while
  // it still runs.
  int i32WaitEnd(int ms);
  bool bRunning() const { return m_pid > 0; }
  pid_t tPid() const { return m_pid; }
  int i32Port() const { return m_iPort; }
  // Everything the program wrote to its standard output and error.
  std::string strOutput() const;

 private:
  pid_t m_pid = -1;
  int m_iPort = 0;
  std::string m_strOutputFile;
};

// A small file system (tmpfs) mounted on a folder, in a mount namespace of
// the test's process and its children alone: filled, made read-only and
// given back, it is the flash of a panel that a fault took, while the
// machine's own mounts stay as they are. Where the process may not have a
// namespace of its own bMount fails and the test skips.
class PrivateFlash {
 public:
  PrivateFlash() = default;
  ~PrivateFlash();
  PrivateFlash(const PrivateFlash&) = delete;
  PrivateFlash& operator=(const PrivateFlash&) = delete;

  bool bMount(const std::string& dir, size_t bytes);
  bool bReadOnly(bool on);
  // Fills it with one file until a write finds no room; vFree removes it.
  bool bFill();
  void vFree();

 private:
  std::string m_strDir;
};
