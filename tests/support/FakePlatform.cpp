/*
 * Answers the framework's device calls from a few file-level variables and the host clock. Tests
 * read and change the recorded values through the references fakeplat hands out, and Reset puts
 * them back, idle hook included.
 */
#include "FakePlatform.h"

#include <ctime>

#include "LHost.h"

namespace {
std::vector<int> g_sounds;
int g_backlightOns = 0;
int g_backlightMode = 0;
int (*g_idleHook)() = nullptr;
}  // namespace

namespace fakeplat {
void Reset() {
  g_sounds.clear();
  g_backlightOns = 0;
  g_backlightMode = 0;
  g_idleHook = nullptr;
}
std::vector<int>& Sounds() { return g_sounds; }
int& BacklightOns() { return g_backlightOns; }
int& BacklightMode() { return g_backlightMode; }
}  // namespace fakeplat

// With no hook the answer is 1, which is also what HeadlessHost::OnPass returns while the
// application runs.
int HWOnIdle() { return g_idleHook ? g_idleHook() : 1; }
void vSetHWOnIdleHook(int (*pfn)()) { g_idleHook = pfn; }

u16 RTCTimeGet(int item) {
  time_t now = HostWallNow();
  struct tm tm;
  localtime_r(&now, &tm);
  switch (item) {
    case 1: return static_cast<u16>(tm.tm_sec);
    case 2: return static_cast<u16>(tm.tm_min);
    case 3: return static_cast<u16>(tm.tm_hour);
    case 4: return static_cast<u16>(tm.tm_mday);
    case 5: return static_cast<u16>(tm.tm_wday + 1);
    // tm_wday counts from Sunday as 0, so Sunday is 1 and Saturday 7.
    case 6: return static_cast<u16>(tm.tm_mon + 1);
    case 7: return static_cast<u16>(tm.tm_year + 1900);
    case 8: return static_cast<u16>(tm.tm_isdst > 0);
    default: return 0;
  }
}

u32 SysGetTicks() { return HostMonotonicMs(); }
// Unsigned subtraction holds across a wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
u32 SysGetTickDiff(u32 since) { return HostMonotonicMs() - since; }
int PlaySystemSound(int n) {
  g_sounds.push_back(n);
  return 1;
}
int LCDBacklightGetFeature(int feature) { return feature == 1 ? g_backlightMode : 0; }
void LCDBacklightOn() { ++g_backlightOns; }
void HWSystemInit() {}
void HWSystemShutDown() {}
