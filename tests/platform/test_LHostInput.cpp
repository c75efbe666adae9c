// The window host without GTK: pen debounce and packing limits, the
// maintenance keys, the pass with its periodic flush, and the end of the
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LApplication.h"
#include "LDisplay.h"
#include "LHost.h"
#include "LHostInput.h"
#include "LHostLoop.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "TempDir.h"

namespace {
// The application object records what the host hands it.
class RecordingApp : public LApplication {
 public:
  void OnTap(int x, int y) override {
    events.push_back("tap " + std::to_string(x) + " " + std::to_string(y));
  }
  void OnTapMove(int x, int y) override {
    events.push_back("move " + std::to_string(x) + " " + std::to_string(y));
  }
  void OnTapRelease(int x, int y) override {
    events.push_back("release " + std::to_string(x) + " " + std::to_string(y));
  }
  void OnChar(unsigned key, unsigned flags) override {
    events.push_back("char " + std::to_string(key) + " " + std::to_string(flags));
  }
  std::vector<std::string> events;
};
// One object serves the whole binary, so its events outlive a test and SetUp has to clear them.
RecordingApp g_app;

std::vector<std::string> g_window;  // what the host asked of the window
// The lambdas capture nothing, so what they see goes to a global; one list for all three keeps the
// order of pump, draw and destroy checkable.
const tagHOSTWINDOW kWindow = {
    [] { g_window.push_back("pump"); },
    [](int x, int y, int w, int h) {
      g_window.push_back("draw " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
                         " " + std::to_string(h));
    },
    [] { g_window.push_back("destroy"); },
};

class HostInput : public ::testing::Test {
 protected:
  // Host state is global and survives a test: the Alt+F4 test leaves g_bAppRunning false. The new
  // root is empty, so no devices file exists until a test writes one.
  void SetUp() override {
    hosttest::Reset();
    vHostReset();
    vHostLoopReset();
    g_app.events.clear();
    g_window.clear();
    vSetHostWindow(&kWindow);
    HostSetRoot(root.Path());
  }
  void TearDown() override {
    vSetHostWindow(nullptr);
    HostSetRoot("");
  }
  TempDir root;
};
}  // namespace

LApplication* LGetApplication() { return &g_app; }

// A press counts when more than 150 ms lie between it and the last accepted one: 1150 - 1000 = 150
// is still a bounce, 151 is not. The wrapped row is accepted although only 0x20 = 32 ms have
// passed, so a tick lower than the last one counts as new and is not measured by unsigned
// difference.
TEST_F(HostInput, PressDebounce) {
  struct Case {
    u32 last, now;
    bool accepted;
  } cases[] = {
      {1000, 1100, false},
      {1000, 1150, false},
      {1000, 1151, true},
      {0xFFFFFFF0u, 0x10, true},  // the tick wrapped
      {0xFFFFFF00u, 0xFFFFFF96u, false},
      {0xFFFFFF00u, 0xFFFFFF97u, true},
  };
  for (const Case& c : cases) {
    vHostReset();
    g_app.events.clear();
    g_dwLastTick = c.last;
    vHostPenPress(10, 20, c.now);
    vHostPenMove(11, 21);
    vHostPenRelease(12, 22);
    std::vector<std::string> want;
    if (c.accepted) want = {"tap 10 20", "move 11 21", "release 12 22"};
    EXPECT_EQ(g_app.events, want) << c.last << " -> " << c.now;
    // A dropped press must not move the reference tick, or a steady series of bounces would keep
    // pushing the next accepted press away.
    EXPECT_EQ(g_dwLastTick, c.accepted ? c.now : c.last);
  }
}

TEST_F(HostInput, BouncedSecondPressKeepsTheFirstGesture) {
  g_dwLastTick = 0;
  vHostPenPress(5, 5, 1000);
  vHostPenRelease(5, 5);
  vHostPenPress(6, 6, 1100);  // 100 ms later: dropped with its move and release
  vHostPenMove(7, 7);
  vHostPenRelease(8, 8);
  EXPECT_EQ(g_app.events, (std::vector<std::string>{"tap 5 5", "release 5 5"}));
}

TEST_F(HostInput, PositionsStayInsideTheScreen) {
  // During a grab the window reports positions outside itself; a negative x
  // packed as x | y << 16 would corrupt y.
  vHostPenPress(799, 479, 1000);
  vHostPenMove(-40, 500);
  vHostPenMove(900, -1);
  vHostPenRelease(-1, -1);
  // Each coordinate is held on its own to 0..799 or 0..479: (-40, 500) becomes (0, 479) and (900,
  // -1) becomes (799, 0).
  EXPECT_EQ(g_app.events,
            (std::vector<std::string>{"tap 799 479", "move 0 479", "move 799 0", "release 0 0"}));
}

TEST_F(HostInput, DragRedrawCoversTheOldAndTheNewImage) {
  vHostPenPress(100, 100, 1000);
  g_bDoDragDrop = true;
  g_iTrackX = 300;
  g_iTrackY = 200;  // previous point is 0,0 from the press
  vHostPenMove(300, 200);
  g_iTrackX = 310;
  vHostPenRelease(310, 200);
  EXPECT_FALSE(g_bDoDragDrop);
  // Each rectangle spans the old and the new point with 50 pixels around them. From 0,0 to 300,200
  // that is 300 + 100 by 200 + 100 at -50,-50; from 300,200 to 310,200 it is 10 + 100 by 100 at
  // 250,150.
  EXPECT_EQ(g_window, (std::vector<std::string>{"draw -50 -50 400 300", "draw 250 150 110 100"}));
}

TEST_F(HostInput, MaintenanceKeysNeedAltAndAUsbKeyboard) {
  const u32 alt = 0x8;
  // No devices file: every key only reaches the application.
  vHostKey('x', alt);
  // 120 is 'x'; the Alt bit 0x8 of the key state arrives at OnChar as flag 1.
  EXPECT_EQ(g_app.events, (std::vector<std::string>{"char 120 1"}));
  EXPECT_TRUE(hosttest::Journal().empty());

  // A devices file without a keyboard.
  root.Write("proc/bus/input/devices", "I: Bus=0019\nN: Name=\"Power Button\"\n\n");
  vHostKey('x', alt);
  EXPECT_TRUE(hosttest::Journal().empty());

  // The search ignores case: KeyBoard here and keyboard in the tests below both count.
  root.Write("proc/bus/input/devices", "I: Bus=0003\nN: Name=\"USB KeyBoard\"\n\n");
  vHostKey('x', 0);  // no Alt
  EXPECT_TRUE(hosttest::Journal().empty());

  // Alt+U runs two commands whose order matters: ntpdate sets the system clock, then hwclock -w
  // copies it to the hardware clock. Alt+Q has no command and leaves the journal empty.
  struct Case {
    u32 key;
    std::vector<std::string> commands;
  } cases[] = {
      {'c', {"ts_calibrate"}},
      {'C', {"ts_calibrate"}},
      {'u', {"ntpdate -u pool.ntp.org", "hwclock -lw"}},
      {'X', {"x-terminal-emulator"}},
      {'q', {}},
  };
  for (const Case& c : cases) {
    hosttest::ClearJournal();
    vHostKey(c.key, alt);
    EXPECT_EQ(hosttest::JournalLines(), c.commands) << c.key;
  }
  vHostSetTimeServer("time.example.org");
  hosttest::ClearJournal();
  vHostKey('U', alt);
  EXPECT_EQ(hosttest::JournalLines(),
            (std::vector<std::string>{"ntpdate -u time.example.org", "hwclock -lw"}));
  vHostSetTimeServer("pool.ntp.org");
}

TEST_F(HostInput, DevicesFileThatFillsTheBufferNamesNoKeyboard) {
  // The name would match, so it is the size, above 10000 bytes, that turns the answer to false.
  root.Write("proc/bus/input/devices", "N: Name=\"keyboard\"\n" + std::string(10000, 'x'));
  EXPECT_FALSE(IsUSBKeyboardAttached());
  root.Write("proc/bus/input/devices", "");
  EXPECT_FALSE(IsUSBKeyboardAttached());
}

TEST_F(HostInput, TimeToolRunsOnceWhileTheKeyRepeats) {
  root.Write("proc/bus/input/devices", "N: Name=\"usb keyboard\"\n");
  hosttest::SetTickMs(50000);
  vHostKey('t', 0x8);
  hosttest::AdvanceMs(1000);
  vHostKey('T', 0x8);
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"gpe-conf time"}));
  // At 51600 the tool runs again, 1600 ms after its first start. The key dropped at 51000 did not
  // restart the wait, or this one, only 600 ms later, would be dropped too.
  hosttest::AdvanceMs(600);
  vHostKey('t', 0x8);
  EXPECT_EQ(hosttest::Journal().size(), 2u);
}

TEST_F(HostInput, TimeToolStartsAtOnceEvenRightAfterTheTickBegan) {
  root.Write("proc/bus/input/devices", "N: Name=\"usb keyboard\"\n");
  // A last start remembered as 0 would look only 100 ms old and block this key, so "not started
  // yet" must differ from a start at tick 0.
  hosttest::SetTickMs(100);
  vHostKey('t', 0x8);
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"gpe-conf time"}));
}

TEST_F(HostInput, AltF4EndsTheProgramLikeClosingTheWindow) {
  root.Write("proc/bus/input/devices", "N: Name=\"usb keyboard\"\n");
  EXPECT_EQ(ZEPHRunSystemLoop(), 1);
  vHostKey(0xFFC1, 0x8);
  EXPECT_FALSE(g_bAppRunning);
  EXPECT_EQ(g_window, (std::vector<std::string>{"pump", "destroy"}));
  EXPECT_EQ(ZEPHRunSystemLoop(), 0);
  EXPECT_EQ(HWOnIdle(), 1);  // no hook installed: the default pass
  vSetHWOnIdleHook(ZEPHRunSystemLoop);
  EXPECT_EQ(HWOnIdle(), 0);
  vHostDestroy();  // a second destroy (the window's own signal) does nothing more
  // A pass still pumps after the end, so pump is last; a second destroy call would have put
  // destroy behind it.
  EXPECT_EQ(g_window.back(), "pump");
  vSetHWOnIdleHook(nullptr);
}

namespace {
int g_iPolls = 0;
}

TEST_F(HostInput, EveryPassPollsAndEvery51stSleepsAndFlushes) {
  // A modal loop runs passes back to back; only every 51st pauses and
  // brings the back buffer's changes to the screen.
  ASSERT_TRUE(bPlatformCreateBackBuffer(800, 480));
  LCDResetUpdateRect();
  vSetTCPIPPollHook([] { ++g_iPolls; });
  for (int call = 1; call <= 102; ++call) {
    // One change falls into each stretch of 51 passes, so the flushes at 51 and 102 both have
    // something to draw. The fill with 5 and 7 comes out as 6 by 8.
    if (call == 3 || call == 60) LCDFillRect(10, 20, 5, 7, 0xFF, 0);
    g_window.clear();
    u32 before = HostMonotonicMs();
    ZEPHRunSystemLoop();
    u32 slept = HostMonotonicMs() - before;
    bool flush = call % 51 == 0;
    EXPECT_EQ(slept, flush ? 10u : 0u) << "call " << call;
    std::vector<std::string> want = {"pump"};
    if (flush) want.push_back("draw 10 20 6 8");
    EXPECT_EQ(g_window, want) << "call " << call;
  }
  EXPECT_EQ(g_iPolls, 102);
  vSetTCPIPPollHook(nullptr);
  vPlatformDestroyBackBuffer();
}

TEST_F(HostInput, FlushQueuesNothingWhenNothingChanged) {
  ASSERT_TRUE(bPlatformCreateBackBuffer(800, 480));
  LCDResetUpdateRect();
  vHostFlushDirtyRect();
  // The last pixel of the 800 by 480 screen gives a 1 by 1 rectangle. The flush before it finds no
  // change and the second one after it an emptied region, so three flushes make one draw.
  LCDSetPixel(799, 479, 0x1C, 0);
  vHostFlushDirtyRect();
  vHostFlushDirtyRect();
  EXPECT_EQ(g_window, (std::vector<std::string>{"draw 799 479 1 1"}));
  vPlatformDestroyBackBuffer();
}

namespace {
u32 g_u32FrameworkDelay = 0;
std::vector<u32> g_waits;
// Its work does not matter here: the 20 ms limit depends on a poll hook being installed.
void ServerPoll() {}
}  // namespace

TEST_F(HostInput, TheHostSleepsWhatTheFrameworkAsksButPollsTheServerEvery20Ms) {
  // Without the framework's answer the host keeps the 20 ms passes.
  EXPECT_EQ(HostPassDelayMs(1000), kHostPassMs);
  vSetPassDelayHook([](u32 maxMs) { return g_u32FrameworkDelay < maxMs ? g_u32FrameworkDelay : maxMs; });
  vSetHWWaitHook([](u32 ms) { g_waits.push_back(ms); });
  struct Case {
    u32 framework, maxMs;
    bool server;
    u32 want;
  };
  const Case cases[] = {
      {0, 1000, false, 0},    {50, 1000, false, 50}, {700, 1000, false, 700},
      {700, 300, false, 300}, {50, 1000, true, 20},  {5, 1000, true, 5},
  };
  // The delay is the smallest of the framework's wish, the caller's maximum and, with a server, 20
  // ms: 700 with a maximum of 300 gives 300, 50 with a server gives 20, and 5 stays 5.
  for (const Case& c : cases) {
    g_u32FrameworkDelay = c.framework;
    vSetTCPIPPollHook(c.server ? ServerPoll : nullptr);
    EXPECT_EQ(HostPassDelayMs(c.maxMs), c.want) << c.framework << " " << c.maxMs << " " << c.server;
    // A modal loop's wait is held to the same 20 ms while the server runs.
    g_waits.clear();
    HWWaitForEvents(c.framework);
    EXPECT_EQ(g_waits, (std::vector<u32>{c.server && c.framework > 20 ? 20u : c.framework}));
  }
  vSetTCPIPPollHook(nullptr);
  vSetHWWaitHook(nullptr);
  vSetPassDelayHook(nullptr);
}
