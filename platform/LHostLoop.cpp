#include "LHostLoop.h"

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

int HWOnIdle() {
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
