// Host seam of a desktop build (the default): the panel runs as an ordinary
// program on a build machine. Commands that only touch the project's own
// folders run; every other command is named in the trace, never run. The
// real-time clock is the machine's clock plus an offset that setting the time
// changes, kept in <host root>/rtc-offset.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LHost.h"
#include "LHostExec.h"
#include "LHostLoop.h"
#include "LTrace.h"

namespace {
// Commands that act only on files of the project (below the home or the host
// root) and are therefore run in a desktop build as well.
bool IsHarmless(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const std::string& c = argv[0];
  return c == "tar" || c == "/bin/tar";
}

std::string Joined(const std::vector<std::string>& argv) {
  std::string s;
  for (const std::string& a : argv) {
    if (!s.empty()) s += ' ';
    s += a;
  }
  return s;
}

// A command that is not run is named in the trace, not on the terminal.
int Record(const std::vector<std::string>& argv) {
  HostTraceText("[host] would run: " + Joined(argv));
  return 0;
}

long& OffsetRef() {
  static long s_offset = 0;
  static bool s_loaded = false;
  if (!s_loaded) {
    s_loaded = true;
    std::string text;
    if (HostReadHostFile("/rtc-offset", 64, text) == HOSTFILE_READ &&
        std::sscanf(text.c_str(), "%ld", &s_offset) != 1)
      s_offset = 0;
  }
  return s_offset;
}
}  // namespace

int HostRunCommand(const std::vector<std::string>& argv) {
  if (argv.size() == 1 && argv[0] == "sync") {
    ::sync();
    return 0;
  }
  if (IsHarmless(argv)) return HostExecWait(argv, nullptr);
  return Record(argv);
}

int HostRunCommandOutput(const std::vector<std::string>& argv, std::string& out) {
  out.clear();
  if (IsHarmless(argv)) return HostExecWait(argv, &out);
  return Record(argv);
}

u32 HostMonotonicMs() { return HostRealMonotonicMs(); }

void HostSleepMs(u32 ms) { HostRealSleepMs(ms); }

time_t HostWallNow() { return HostRealWallTime().tv_sec + OffsetRef(); }

u32 HostWallMsToNextSecond() { return HostRealMsToNextSecond(); }

bool HostSetWallClock(time_t t) {
  long off = static_cast<long>(t - ::time(nullptr));
  OffsetRef() = off;
  std::string s = std::to_string(off) + "\n";
  std::fprintf(stderr, "[host] clock set (simulated), offset %ld s\n", off);
  // The clock of this run is set either way; only its offset file keeps it
  // for the next start.
  if (!HostWriteHostFile("/rtc-offset", s.data(), s.size()))
    std::fprintf(stderr, "[host] the clock's offset could not be kept for the next start\n");
  return true;
}

bool HostNeedsRoot() { return true; }

namespace {
bool g_bRebootPending = false;
}

// A reboot of the build machine is a fresh start of the program: its loop ends
// here, and main starts it anew once the loop has returned.
void HostReboot() {
  std::fprintf(stderr, "[host] reboot: the program starts anew\n");
  g_bRebootPending = true;
  vHostDestroy();
}

bool HostRebootPending() { return g_bRebootPending; }

void HostRestartIfRebooted(char** argv) {
  if (!g_bRebootPending || !argv || !argv[0]) return;
  // The panel starts anew as a panel does: the application mode and the
  // language given for the last run only are not given again, so what a
  // page stored before the reboot (a new application mode) takes effect.
  std::vector<char*> again;
  for (char** a = argv; *a; ++a) {
    if ((std::strcmp(*a, "--application-mode") == 0 || std::strcmp(*a, "--language") == 0) && a[1]) {
      ++a;
      continue;
    }
    again.push_back(*a);
  }
  again.push_back(nullptr);
  HostExecSelf(again.data());
  std::fprintf(stderr, "[host] the program could not be started anew\n");
}

// A build machine has no panel Ethernet port, and its own network is not the
// panel's: the desktop answers the network queries itself, with the loopback
// as the only interface and an empty route table, and asks the machine
// nothing.
int HostInterfaceAddress(const char* ifName, u8 addr[4], u8 mask[4]) {
  if (!ifName || std::strcmp(ifName, "lo") != 0) return -1;
  const u8 a[4] = {127, 0, 0, 1}, m[4] = {255, 0, 0, 0};
  if (addr) std::memcpy(addr, a, 4);
  if (mask) std::memcpy(mask, m, 4);
  return 0;
}
int HostNetlinkRoute(const std::string&, const std::function<int(const u8*, size_t)>& onReply) {
  // The done message of a dump: length 20, type 3, multi-part, no routes.
  const u8 done[20] = {20, 0, 0, 0, 3, 0, 2, 0};
  return onReply(done, sizeof done);
}
std::string HostInterfaceName(int index) { return index == 1 ? "lo" : std::string(); }
int HostHardwareAddress(u8*) { return -1; }
