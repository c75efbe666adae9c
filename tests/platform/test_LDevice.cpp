// Device services: the backlight and frame-light store, the key click, the
// clock on the host seam and the message box that must never block a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "LDevice.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LHostTest.h"
#include "RecordingFrameSink.h"

namespace {
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    vResetBacklightFeatures();
    setenv("TZ", "UTC", 1);
    tzset();
  }
};
}  // namespace

TEST_F(Device, SetFeatureClampsAndReturnsTheOldValue) {
  RecordingFrameSink sink;
  struct Case {
    int feature, value;
    int result;  // previous value returned
    int kept;    // stored afterwards
  } cases[] = {
      {2, 150, 100, 100}, {2, 40, 100, 40},    {3, -1, 50, 0},  {6, -5, 60, 0},
      {6, 300, 0, 300},   {1, 1, 0, 1},        {1, 7, 1, 0},    {7, 101, 0, 100},
      {50, -3, 50, 0},    {4, -20, 1000, -20}, {5, 7, 1000, 7}, {52, 0x123456, 0, 0x123456},
      {99, 42, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LCDBacklightSetFeature(c.feature, c.value), c.result) << c.feature << "," << c.value;
    EXPECT_EQ(i32GetStoredBacklightFeature(c.feature), c.kept) << c.feature << "," << c.value;
  }
  // Only feature 1 is reported back; only the colour goes to the interface.
  EXPECT_EQ(LCDBacklightGetFeature(1), 0);
  LCDBacklightSetFeature(1, 1);
  EXPECT_EQ(LCDBacklightGetFeature(1), 1);
  for (int f : {2, 3, 6, 7, 50, 52, 54}) EXPECT_EQ(LCDBacklightGetFeature(f), 0) << f;
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].cmd, 0x50);
  EXPECT_EQ(sink.frames[0].data, (std::vector<u8>{0x00, 0x64, 0x32, 0x12, 0x34, 0x56}));
}

TEST_F(Device, FrameLightFrameFollowsTheBacklightMode) {
  RecordingFrameSink sink;
  LCDBacklightSetFeature(1, 1);
  LCDBacklightSetFeature(52, 0xFF0080);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].data, (std::vector<u8>{0x00, 0x64, 0x64, 0xFF, 0x00, 0x80}));
  // Without a sink (no interface yet) the frame is dropped, nothing breaks.
  vSetInterfaceFrameSink(nullptr);
  EXPECT_EQ(LCDBacklightSetFeature(52, 1), 0);
}

TEST_F(Device, BacklightOnAndOffSetTheCurrentLevel) {
  LCDBacklightSetFeature(2, 80);
  LCDBacklightSetFeature(3, 20);
  LCDBacklightOn();
  EXPECT_EQ(i32GetStoredBacklightFeature(7), 80);
  LCDBacklightOff();
  EXPECT_EQ(i32GetStoredBacklightFeature(7), 20);
}

TEST_F(Device, KeyClickFrames) {
  struct Case {
    int soundMode;
    int n;
    bool sent;
    u8 s;
  } cases[] = {
      {0, 1, true, 0},  {1, 1, true, 1},  {1, 2, true, 0}, {0, 2, true, 0},
      {1, 3, false, 0}, {1, 0, false, 0}, {2, 1, true, 0},  // only 1 turns the sound on
  };
  for (const Case& c : cases) {
    RecordingFrameSink sink;
    EnableSystemSound(c.soundMode);
    EXPECT_EQ(PlaySystemSound(c.n), 1);
    if (!c.sent) {
      EXPECT_TRUE(sink.frames.empty()) << c.soundMode << "," << c.n;
      continue;
    }
    ASSERT_EQ(sink.frames.size(), 1u) << c.soundMode << "," << c.n;
    EXPECT_EQ(sink.frames[0].cmd, 0x60);
    EXPECT_EQ(sink.frames[0].data, (std::vector<u8>{0, c.s, 0})) << c.soundMode << "," << c.n;
  }
}

TEST_F(Device, ClockItemsOfTheLocalTime) {
  // Sunday 2024-06-02 13:45:07 UTC.
  hosttest::SetWallClock(1717335907);
  struct Case {
    int item;
    u16 value;
  } cases[] = {{1, 7}, {2, 45}, {3, 13}, {4, 2}, {5, 1}, {6, 6}, {7, 2024}, {8, 0}, {9, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(RTCTimeGet(c.item), c.value) << c.item;
  hosttest::SetWallClock(1717335907 - 86400);  // Saturday
  EXPECT_EQ(RTCTimeGet(5), 7);
}

TEST_F(Device, ClockFollowsTheTimeZone) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  hosttest::SetWallClock(1717335907);  // 13:45 UTC is 15:45 summer time
  EXPECT_EQ(RTCTimeGet(3), 15);
  EXPECT_EQ(RTCTimeGet(8), 1);
}

TEST_F(Device, SettingTheClockSetsItAndRunsTheHostScriptsInOrder) {
  EXPECT_FALSE(RTCTimeSet(nullptr));
  EXPECT_TRUE(hosttest::Journal().empty());

  tagMTIME t = {30, 15, 9, 24, 1, 12, 2025};  // Wednesday 2025-12-24 09:15:30 (weekday field ignored)
  EXPECT_TRUE(RTCTimeSet(&t));
  EXPECT_EQ(HostWallNow(), 1766567730);
  EXPECT_EQ(hosttest::JournalLines(),
            (std::vector<std::string>{"/etc/init.d/timezone.sh", "/etc/init.d/save-rtc.sh"}));
  EXPECT_EQ(RTCTimeGet(5), 4);

  // A time the host refuses: the clock runs on as it was, and the hardware
  // clock is not written from it.
  hosttest::ClearJournal();
  hosttest::RefuseClockSet(true);
  tagMTIME later = {0, 0, 18, 24, 1, 12, 2025};
  EXPECT_FALSE(RTCTimeSet(&later));
  EXPECT_EQ(HostWallNow(), 1766567730);
  EXPECT_TRUE(hosttest::Journal().empty());
}

TEST_F(Device, TickDifferenceIsRightAcrossTheWrap) {
  hosttest::SetTickMs(0x10);
  EXPECT_EQ(SysGetTickDiff(0xFFFFFFF0u), 32u);
  hosttest::SetTickMs(5000);
  EXPECT_EQ(SysGetTickDiff(1000), 4000u);
  SysWait(250);
  EXPECT_EQ(SysGetTicks(), 5250u);
}

TEST_F(Device, RebootIsRecordedAndEndsTheProgramsLoop) {
  vHostLoopReset();
  ASSERT_TRUE(g_bAppRunning);
  EXPECT_FALSE(HostRebootPending());
  SysReboot();
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"shutdown -r now"}));
  EXPECT_TRUE(hosttest::RebootRequested());
  EXPECT_TRUE(HostRebootPending());
  EXPECT_FALSE(g_bAppRunning);
  hosttest::Reset();
  EXPECT_FALSE(HostRebootPending());
}

namespace {
int g_iBoxesShown = 0;
int CountingBox(const char*) {
  ++g_iBoxesShown;
  return 7;
}
}  // namespace

TEST_F(Device, MessageBoxNeverWaitsWithoutAUser) {
  u8 text[] = "interface not found";
  // No window system: logged, 1 at once.
  EXPECT_EQ(LMessageBox(text, 0), 1);
  // A window system, but headless: the dialog is not shown.
  vSetMessageBoxHook(CountingBox);
  vSetHeadless(true);
  LString s("firmware update failed");
  EXPECT_EQ(LMessageBox(&s, 0), 1);
  EXPECT_EQ(g_iBoxesShown, 0);
  vSetHeadless(false);
  EXPECT_EQ(LMessageBox(text, 0), 7);
  EXPECT_EQ(g_iBoxesShown, 1);
  vSetMessageBoxHook(nullptr);
}

TEST_F(Device, TouchCalibrationValues) {
  int a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(TouchScreenGetCal(&a, &b, &c, &d), 1);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(TouchScreenSetCal(9, 9, 9, 9), 1);
}
