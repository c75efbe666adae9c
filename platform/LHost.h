// The one seam between the panel software and its host: every shell command,
// every host file and the clock pass through here.
//
// Three implementations are chosen at link time:
//   LHostPanel.cpp   - the panel itself: runs commands, sets the real clock
//                      (linked only into a build configured for the panel);
//   LHostDesktop.cpp - the default: runs only the commands that touch the
//                      project's own folders, records the rest, and keeps a
//                      simulated real-time clock as an offset;
//   LHostTest.cpp    - unit tests: a fake millisecond clock that tests advance
//                      (sleeps advance it), and a journal of commands.
#pragma once
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "LTypes.h"

// ---- commands -------------------------------------------------------------
// A command is an argument vector; no shell ever parses it. The result is the
// command's exit status, or -1 when it could not be started. Commands that
// change the host (reboot, clock, network) are only recorded off the panel.
int HostRunCommand(const std::vector<std::string>& argv);
// Same, with the command's standard output collected (version probes).
int HostRunCommandOutput(const std::vector<std::string>& argv, std::string& out);
// Starts a child process that belongs to the job itself (a CGI program of the
// HTTP server, for instance) in every build. fdIn/fdOut/fdErr become the
// child's standard descriptors (-1 keeps /dev/null); no other descriptor
// reaches it. envp may be empty; niceIncrement lowers its priority. Returns
// the child's pid, -1 when no child could be made, or -2 when the program
// could not be started (errno says why; the child is already collected).
// With ownGroup the child leads a process group of its own (pgid = pid), so
// the group can be signalled with everything the program started.
int HostSpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& envp, int fdIn,
                   int fdOut, int fdErr, const char* workDir, int niceIncrement = 0, bool ownGroup = false);

// ---- host files -------------------------------------------------------------
// Absolute host paths ("/etc/hostname", "/proc/mounts", "/media/sda1/") are
// reached below the host root: "" on the panel, a folder of the project's own
// elsewhere (the desktop's below its home, each test binary's a fresh
// temporary folder). HostPath maps a host path to the file to open; a path
// that already lies below the root is returned as it is.
void HostSetRoot(const std::string& root);
const std::string& HostGetRoot();
std::string HostPath(const std::string& hostPath);
// Whether host files must lie below a host root: true in every build but the
// panel's own, where the host's files are the panel's.
bool HostNeedsRoot();
// Writes the host file 'hostPath' (an absolute host path such as
// "/etc/hostname") whole and safely below the host root, creating its folders
// there. Off the panel, with no root set, nothing is written: the write is
// refused with a log line, so the machine's own files are never touched.
[[nodiscard]] bool HostWriteHostFile(const std::string& hostPath, const void* data, size_t len,
                                     unsigned mode = 0644);
// Reads the host file 'hostPath' (an absolute host path, reached below the
// host root) whole: the one way the panel reads a host file (the network
// stanza, the link and kernel state files, the mount table, ...). Only a
// regular file is taken, and it is opened without waiting, so a FIFO, a
// device or a folder in its place, or a link to one, is refused at once and
// never waited on nor read without end; a file longer than maxBytes is
// refused whole. HOSTFILE_READ with the bytes in content; otherwise content
// is empty and the result says why (a refused file gets a log line).
enum { HOSTFILE_READ, HOSTFILE_MISSING, HOSTFILE_NOT_REGULAR, HOSTFILE_UNREADABLE, HOSTFILE_TOO_LARGE };
[[nodiscard]] int HostReadHostFile(const std::string& hostPath, size_t maxBytes, std::string& content);

// Replaces a file whole and safely: writes "<path>.new", flushes it to disk and
// renames it over the old file, so a power cut leaves the old or the new one.
// 'path' is a real path (already mapped); 'mode' gives the new file's rights
// from the moment it is created (0600 for a file that holds a PIN, a code or
// a password). The new file is always made afresh: whatever has its name
// before (a stale file, a link, a FIFO) is removed first, and the file is
// created only when nothing has its name any more, never through a link nor
// waiting on a FIFO. With syncAfter the whole file system is flushed as well
// (a USB stick that may be pulled right after), and a sync that fails makes
// the result false too (the new file is then in place, but not confirmed).
// Returns false, leaving the old file, when any step before fails.
bool HostWriteFileAtomic(const std::string& path, const void* data, size_t len, unsigned mode = 0644,
                         bool syncAfter = false);

// The same replacement written piece by piece (an export of many lines):
// bOpen makes the new file, pFile takes the writes, bCommit puts it in
// place; a file that is not committed is removed and leaves the old one.
class HostAtomicFile {
 public:
  explicit HostAtomicFile(const std::string& path, unsigned mode = 0644);
  ~HostAtomicFile();
  HostAtomicFile(const HostAtomicFile&) = delete;
  HostAtomicFile& operator=(const HostAtomicFile&) = delete;
  bool bOpen();
  FILE* pFile() { return m_pFile; }
  bool bWrite(const void* data, size_t len);
  bool bCommit(bool syncAfter = false);

 private:
  std::string m_strPath, m_strTemp;
  unsigned m_uMode;
  FILE* m_pFile = nullptr;
};

// ---- network state ---------------------------------------------------------
// Read-only queries of the host's network state (platform/LHostNet.h tells
// the results). The panel asks its host; the desktop answers itself, with the
// loopback as its only interface and an empty route table; the tests' seam
// answers with what a test set up and records the netlink requests.
int HostInterfaceAddress(const char* ifName, u8 addr[4], u8 mask[4]);
int HostNetlinkRoute(const std::string& request, const std::function<int(const u8*, size_t)>& onReply);
std::string HostInterfaceName(int index);
int HostHardwareAddress(u8 out[6]);

// ---- clock ------------------------------------------------------------------
u32 HostMonotonicMs();     // millisecond tick, wraps at 2^32
void HostSleepMs(u32 ms);  // waits; in tests this advances the fake clock
time_t HostWallNow();      // the panel's real-time clock, seconds since 1970
// Milliseconds, 1 to 1000, until HostWallNow() gives its next second: the
// loop sleeps until then when nothing else is due sooner.
u32 HostWallMsToNextSecond();
// Sets the panel's real-time clock; false when the host refused it (the
// clock then runs on as it was).
[[nodiscard]] bool HostSetWallClock(time_t t);
// The machine's own clocks, the same in every build: the panel's and the
// desktop's seams answer the calls above with them (the desktop adds its
// offset), the tests' seam when a test runs on real time.
u32 HostRealMonotonicMs();
void HostRealSleepMs(u32 ms);
struct timespec HostRealWallTime();
u32 HostRealMsToNextSecond();

// ---- reboot -----------------------------------------------------------------
// Reboots the host. On the panel "shutdown -r now" runs and the system ends
// the process. On a desktop the program's loop ends and main starts the
// program anew (HostRestartIfRebooted), so what follows is what follows a
// reboot. In tests the reboot is recorded and the loop ends.
void HostReboot();
// True once a reboot is under way: the data files are no longer written, so
// nothing the program still does can overwrite what a restore put there.
bool HostRebootPending();
// Called by main after the program's loop ended. When a reboot ended it on a
// desktop, starts this program anew in the same process with the same
// arguments (descriptors closed, as in a fresh start) and does not return;
// otherwise, or when the restart fails, it returns.
void HostRestartIfRebooted(char** argv);
