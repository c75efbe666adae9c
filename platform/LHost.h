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
#include <ctime>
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
int HostSpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& envp,
                   int fdIn, int fdOut, int fdErr, const char* workDir, int niceIncrement = 0);

// ---- host files -------------------------------------------------------------
// Absolute host paths ("/etc/hostname", "/proc/mounts", "/media/sda1/") are
// reached below the host root: "" on the panel, a folder of the project's own
// elsewhere. HostPath maps a host path to the file to open.
void HostSetRoot(const std::string& root);
const std::string& HostGetRoot();
std::string HostPath(const std::string& hostPath);

// Replaces a file whole and safely: writes "<path>.new", flushes it to disk and
// renames it over the old file, so a power cut leaves the old or the new one.
// 'path' is a real path (already mapped); 'mode' gives the new file's rights
// from the moment it is created. Returns false, leaving the old file, when any
// step fails.
bool HostWriteFileAtomic(const std::string& path, const void* data, size_t len, unsigned mode = 0644);

// ---- clock ------------------------------------------------------------------
u32 HostMonotonicMs();        // millisecond tick, wraps at 2^32
void HostSleepMs(u32 ms);     // waits; in tests this advances the fake clock
time_t HostWallNow();         // the panel's real-time clock, seconds since 1970
bool HostSetWallClock(time_t t);  // sets the panel's real-time clock

// ---- the tests' implementation ------------------------------------------------
// Only LHostTest.cpp defines these; only test binaries call them.
namespace hosttest {
void Reset();                                   // clock to 0, journal empty, wall = 2024-01-01
void AdvanceMs(u32 ms);                         // moves the fake tick and wall clock
void SetTickMs(u32 ms);
void SetWallClock(time_t t);
// When set, sleeps really sleep and the tick follows real time (tests that run
// a second thread or process, such as the serial link over a pseudo-terminal).
void UseRealTime(bool on);
const std::vector<std::vector<std::string>>& Journal();  // every command, in order
std::vector<std::string> JournalLines();               // the same, one joined line each
void ClearJournal();
void SetCommandResult(int code);                       // what commands return (default 0)
void SetCommandOutput(const std::string& out);         // what output-capturing commands print
}  // namespace hosttest
