// The headless host of the window tests: its script runs from the first step
// of every pass, one input per pass, on a clock that moves 20 ms per pass,
// and its pass limit ends a loop that would never end.
#include <gtest/gtest.h>

#include <vector>

#include "HeadlessHost.h"
#include "LDevice.h"
#include "MSystemMgr.h"

namespace {

// Runs a scripted host against a window that records each pen and key message with its position
// and tick, then checks the pass limit and the pixel helpers. The tests compare recorded entries
// by order and by tick difference, so the clock's starting value does not matter.
struct Seen {
  u16 code;
  int x, y;
  u32 tick;
};

class RecordingWnd : public MWnd {
 public:
  std::vector<Seen> m_seen;
  bool OnPenDown(int x, int y) override {
    m_seen.push_back({MFWMSG_PENDOWN, x, y, SysGetTicks()});
    return true;
  }
  void OnPenUp(int x, int y) override { m_seen.push_back({MFWMSG_PENUP, x, y, SysGetTicks()}); }
  void OnChar(u16, u32 key) override {
    // A key has no position, so its code travels in x and y stays 0.
    m_seen.push_back({MFWMSG_CHAR, static_cast<int>(key), 0, SysGetTicks()});
  }
};

TEST(HeadlessHost, ScriptStepsWaitForTheirConditionAndPostOneInputPerPass) {
  HeadlessHost host;
  RecordingWnd w;
  w.Create(&host.MainWnd(), 7, 100, 100, 50, 50, reinterpret_cast<const u8*>(""), MWS_VISIBLE | MWS_ENABLED);
  bool armed = false;
  const u32 t0 = SysGetTicks();
  host.When([&] { return armed; }).Tap(110, 120).Wait(100).Key(0xFF0D);

  // Three passes move the clock 3 * 20 = 60 ms while the unmet condition holds back the tap behind
  // it.
  host.Run(3);
  EXPECT_TRUE(w.m_seen.empty());
  EXPECT_EQ(SysGetTickDiff(t0), 60u);
  armed = true;
  ASSERT_TRUE(host.RunScript());
  ASSERT_EQ(w.m_seen.size(), 3u);
  EXPECT_EQ(w.m_seen[0].code, MFWMSG_PENDOWN);
  EXPECT_EQ(w.m_seen[0].x, 110);
  EXPECT_EQ(w.m_seen[0].y, 120);
  EXPECT_EQ(w.m_seen[1].code, MFWMSG_PENUP);
  EXPECT_EQ(w.m_seen[1].tick - w.m_seen[0].tick, 20u);
  EXPECT_EQ(w.m_seen[2].code, MFWMSG_CHAR);
  EXPECT_EQ(w.m_seen[2].x, 0xFF0D);
  // Only a lower bound, because a step can start only on a whole pass.
  EXPECT_GE(w.m_seen[2].tick - w.m_seen[1].tick, 100u);
  EXPECT_TRUE(host.ScriptDone());
  EXPECT_FALSE(host.PassLimitHit());
}

TEST(HeadlessHost, ThePassLimitStopsALoopThatWouldNeverEnd) {
  HeadlessHost host(50);
  int passes = 0;
  while (theSystem.DoSystemLoop()) ++passes;
  EXPECT_EQ(passes, 50);
  EXPECT_TRUE(host.PassLimitHit());
}

TEST(HeadlessHost, ColoursAndPixelsOfTheBackBuffer) {
  HeadlessHost host;
  // The top three bits are red and the lowest two blue, so 0xE0 is full red and 0x03 full blue.
  EXPECT_EQ(HeadlessHost::Rgb(0xE0), 0xFF0000u);
  EXPECT_EQ(HeadlessHost::Rgb(0x03), 0x0000FFu);
  EXPECT_FALSE(HeadlessHost::DrewSomething());
  host.MainWnd().RedrawWindow();
  EXPECT_TRUE(HeadlessHost::DrewSomething());
  EXPECT_TRUE(HeadlessHost::IsRectFilled(MRect{300, 200, 320, 210}, 146));
}

}  // namespace
