// Host seam of the panel itself: commands run, the real clock is set.
// Linked only into a build configured for the panel (VANTOR_PANEL=ON).
#include <time.h>
#include <unistd.h>

#include "LDevice.h"
#include "LHost.h"
#include "LHostExec.h"
#include "LHostNet.h"

int HostRunCommand(const std::vector<std::string>& argv) { return HostExecWait(argv, nullptr); }

int HostRunCommandOutput(const std::vector<std::string>& argv, std::string& out) {
  out.clear();
  return HostExecWait(argv, &out);
}

u32 HostMonotonicMs() { return HostRealMonotonicMs(); }

void HostSleepMs(u32 ms) { HostRealSleepMs(ms); }

time_t HostWallNow() { return HostRealWallTime().tv_sec; }

u32 HostWallMsToNextSecond() { return HostRealMsToNextSecond(); }

bool HostSetWallClock(time_t t) {
  struct timespec ts;
  ts.tv_sec = t;
  ts.tv_nsec = 0;
  return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

// The panel's host files are the machine's own.
bool HostNeedsRoot() { return false; }

namespace {
bool g_bRebootPending = false;
}

// The system's shutdown ends the process; until it does, the program runs on,
// but no longer writes its data files.
void HostReboot() {
  const int code = HostRunCommand({"shutdown", "-r", "now"});
  if (code == 0) g_bRebootPending = true;
  vSystemReturnHandling(code);
}

bool HostRebootPending() { return g_bRebootPending; }

void HostRestartIfRebooted(char**) {}

// The network state is only read, so the host's own answers serve.
int HostInterfaceAddress(const char* ifName, u8 addr[4], u8 mask[4]) {
  return i32HostSysInterfaceAddress(ifName, addr, mask);
}
int HostNetlinkRoute(const std::string& request, const std::function<int(const u8*, size_t)>& onReply) {
  return i32HostSysNetlinkRoute(request, onReply);
}
std::string HostInterfaceName(int index) { return strHostSysInterfaceName(index); }
int HostHardwareAddress(u8 out[6]) { return i32HostSysHardwareAddress(out); }
