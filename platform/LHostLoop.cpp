#include "LHostLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <vector>

#include "LDisplay.h"
#include "LHost.h"
#include "LNetServices.h"

bool g_bAppRunning = false;

namespace {
const tagHOSTWINDOW* g_pWindow = nullptr;
int (*g_pfnHWOnIdle)() = nullptr;
void (*g_pfnHWWait)(u32) = nullptr;
u32 (*g_pfnPassDelay)(u32) = nullptr;
int g_iPassCounter = 0;

// The back buffer's dirty rectangle as x, y, width, height; false when empty.
// Empties it. Its edges are inclusive, so a change one pixel wide is shown.
bool TakeDirtyRect(int& x, int& y, int& w, int& h) {
  LRect rc;
  if (!bLCDGetUpdateRect(&rc, true)) return false;
  x = rc.left;
  y = rc.top;
  w = rc.right - rc.left + 1;
  h = rc.bottom - rc.top + 1;
  return true;
}
}  // namespace

void vSetHostWindow(const tagHOSTWINDOW* win) { g_pWindow = win; }

int iHostWakeFd() {
  // Made once, on first use from whichever thread; kept for the run.
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

void vHostWakeLoop() {
  const int fd = iHostWakeFd();
  const u64 one = 1;
  if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
  }
}

bool bHostTakeWake() {
  const int fd = iHostWakeFd();
  u64 n = 0;
  return fd >= 0 && read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n) && n > 0;
}

namespace {
// The stop's state as a signal handler may touch it: a lock-free counter and
// a descriptor made before the first handler can run.
std::atomic<int> g_aiStopSignals{0};
int g_iStopFd = -1;
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int sig) {
  const int savedErrno = errno;
  if (g_aiStopSignals.fetch_add(1) > 0) {
    // The second: the orderly end is given up, the signal does what it
    // does to a program that does not catch it.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
  } else if (g_iStopFd >= 0) {
    const u64 one = 1;
    if (write(g_iStopFd, &one, sizeof one) < 0) {
    }
  }
  errno = savedErrno;
}
}  // namespace

void vHostCatchStopSignals() {
  if (g_iStopFd < 0) g_iStopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  // Any of them while the handler runs waits for its end, so the counter
  // sees them one by one.
  for (int s : kStopSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  for (int s : kStopSignals) sigaction(s, &sa, nullptr);
}

bool bHostStopAsked() { return g_aiStopSignals.load() > 0; }
int iHostStopFd() { return g_iStopFd; }

namespace {
struct tagPASSCALL {
  void (*pfn)(void*);
  void* pCtx;
};
std::mutex& PassCallLock() {
  static std::mutex m;
  return m;
}
std::vector<tagPASSCALL>& PassCalls() {
  static std::vector<tagPASSCALL> v;
  return v;
}
}  // namespace

void vHostRunInNextPass(void (*fn)(void*), void* ctx) {
  {
    std::lock_guard<std::mutex> lk(PassCallLock());
    for (const tagPASSCALL& c : PassCalls())
      if (c.pfn == fn && c.pCtx == ctx) return;  // already asked for; the wake is on its way
    PassCalls().push_back({fn, ctx});
  }
  vHostWakeLoop();
}

void vHostCancelRunInNextPass(void* ctx) {
  std::lock_guard<std::mutex> lk(PassCallLock());
  std::vector<tagPASSCALL>& v = PassCalls();
  for (size_t i = v.size(); i-- > 0;)
    if (v[i].pCtx == ctx) v.erase(v.begin() + static_cast<long>(i));
}

int HWOnIdle() {
  std::vector<tagPASSCALL> calls;
  {
    std::lock_guard<std::mutex> lk(PassCallLock());
    calls.swap(PassCalls());
  }
  for (const tagPASSCALL& c : calls) c.pfn(c.pCtx);
  if (g_pfnHWOnIdle) return g_pfnHWOnIdle();
  TCPIPDoPoll();
  return 1;
}

void vSetHWOnIdleHook(int (*pfn)()) { g_pfnHWOnIdle = pfn; }

// While the HTTP server runs its next timer bounds a wait (its descriptors
// end the wait in the host); a server that does not tell what it waits for
// is polled every kHostPassMs.
static u32 ServerBoundMs(u32 ms) {
  if (!bTCPIPPollActive()) return ms;
  if (!bTCPIPWaitActive()) return ms < kHostPassMs ? ms : kHostPassMs;
  i32 timer = -1;
  TCPIPGetWaitSet(nullptr, 0, &timer);
  return timer >= 0 && static_cast<u32>(timer) < ms ? static_cast<u32>(timer) : ms;
}

void HWWaitForEvents(u32 ms) {
  ms = ServerBoundMs(ms);
  if (g_pfnHWWait) g_pfnHWWait(ms);
}

void vSetHWWaitHook(void (*pfn)(u32 ms)) { g_pfnHWWait = pfn; }

void vSetPassDelayHook(u32 (*pfn)(u32 maxMs)) { g_pfnPassDelay = pfn; }

u32 HostPassDelayMs(u32 maxMs) {
  u32 ms = ServerBoundMs(g_pfnPassDelay ? g_pfnPassDelay(maxMs) : kHostPassMs);
  return ms < maxMs ? ms : maxMs;
}

int ZEPHRunSystemLoop() {
  if (g_pWindow && g_pWindow->pfnPumpEvents) g_pWindow->pfnPumpEvents();
  // Nested loops (modal dialogs) are paced and flushed to the screen only here.
  if (++g_iPassCounter > 50) {
    g_iPassCounter = 0;
    HostSleepMs(10);
    vHostFlushDirtyRect();
  }
  TCPIPDoPoll();
  return g_bAppRunning ? 1 : 0;
}

void vHostFlushDirtyRect() {
  int x, y, w, h;
  if (TakeDirtyRect(x, y, w, h) && g_pWindow && g_pWindow->pfnQueueDraw) g_pWindow->pfnQueueDraw(x, y, w, h);
}

void vHostQueueDraw(int x, int y, int w, int h) {
  if (g_pWindow && g_pWindow->pfnQueueDraw) g_pWindow->pfnQueueDraw(x, y, w, h);
}

void vHostDestroy() {
  if (!g_bAppRunning) return;
  if (g_pWindow && g_pWindow->pfnDestroy) g_pWindow->pfnDestroy();
  g_bAppRunning = false;
}

void vHostLoopReset() {
  g_iPassCounter = 0;
  g_bAppRunning = true;
}
