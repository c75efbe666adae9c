#include "LHostInput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "CTimePanel.h"
#include "LApplication.h"
#include "LDevice.h"
#include "LHost.h"
#include "LHostLoop.h"

bool g_bTrack = false;
i32 g_iTrackPX = 0, g_iTrackPY = 0;
u32 g_dwLastTick = 0;

namespace {
const int kScreenWidth = 800;
const int kScreenHeight = 480;
const u32 kPenDebounceMs = 150;
const int kDragImageSize = 100;

std::string g_strTimeServer = "pool.ntp.org";

// During a pointer grab the window reports positions outside itself; a
// negative x would spill into y once packed as x | y << 16.
int ClampX(int x) { return std::min(std::max(x, 0), kScreenWidth - 1); }
int ClampY(int y) { return std::min(std::max(y, 0), kScreenHeight - 1); }

// Queues the bounding box of the drag image at its previous and its current
// point, so the back buffer covers the old image and the new one is painted.
void QueueDragRedraw() {
  const int half = kDragImageSize / 2;
  int l = std::min(g_iTrackPX, g_iTrackX) - half;
  int t = std::min(g_iTrackPY, g_iTrackY) - half;
  int r = std::max(g_iTrackPX, g_iTrackX) + half;
  int b = std::max(g_iTrackPY, g_iTrackY) + half;
  vHostQueueDraw(l, t, r - l, b - t);
  g_iTrackPX = g_iTrackX;
  g_iTrackPY = g_iTrackY;
}

void Run(const std::vector<std::string>& argv) { vSystemReturnHandling(HostRunCommand(argv)); }
}  // namespace

void vHostReset() {
  g_bTrack = false;
  g_bDoDragDrop = false;
  g_iTrackX = g_iTrackY = g_iTrackPX = g_iTrackPY = 0;
  g_dwLastTick = 0;
}

void vHostPenPress(int x, int y, u32 now) {
  // A press is taken more than 150 ms after the last taken one, or when the
  // tick has wrapped since; a bounced press is dropped with its moves and
  // its release (g_bTrack stays as it was).
  if (now - g_dwLastTick > kPenDebounceMs || now < g_dwLastTick) {
    g_bTrack = true;
    g_dwLastTick = now;
    if (LApplication* app = LGetApplication()) app->OnTap(ClampX(x), ClampY(y));
  }
  g_iTrackPX = g_iTrackX;
  g_iTrackPY = g_iTrackY;
}

void vHostPenMove(int x, int y) {
  if (!g_bTrack) return;
  if (LApplication* app = LGetApplication()) app->OnTapMove(ClampX(x), ClampY(y));
  if (g_bDoDragDrop) QueueDragRedraw();
}

void vHostPenRelease(int x, int y) {
  if (!g_bTrack) return;
  g_bTrack = false;
  if (LApplication* app = LGetApplication()) app->OnTapRelease(ClampX(x), ClampY(y));
  if (g_bDoDragDrop) {
    g_bDoDragDrop = false;
    QueueDragRedraw();
  }
}

void vHostKey(u32 keyval, u32 state) {
  if (LApplication* app = LGetApplication()) app->OnChar(keyval, 1);
  if (!(state & 0x8) || !IsUSBKeyboardAttached()) return;
  switch (keyval) {
    case 'c':
    case 'C':
      StartCalibration();
      break;
    case 't':
    case 'T':
      GetTimePanel().OpenDialog();
      break;
    case 'u':
    case 'U':
      Run({"ntpdate", "-u", g_strTimeServer});
      Run({"hwclock", "-lw"});
      break;
    case 'x':
    case 'X':
      Run({"x-terminal-emulator"});
      break;
    case 0xFFC1:  // F4
      vHostDestroy();
      break;
    default:
      break;
  }
}

bool IsUSBKeyboardAttached() {
  // A list of 10000 bytes or more is not read, as ever.
  std::string text;
  if (HostReadHostFile("/proc/bus/input/devices", 9999, text) != HOSTFILE_READ || text.empty()) return false;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("keyboard") != std::string::npos;
}

void StartCalibration() { Run({"ts_calibrate"}); }

void vHostSetTimeServer(const std::string& server) { g_strTimeServer = server; }
const std::string& strHostGetTimeServer() { return g_strTimeServer; }
