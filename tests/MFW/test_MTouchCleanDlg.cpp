// The screen-cleaning dialog through the headless host: it covers the screen,
// counts down once a second, takes touches without ending, and ends itself
// with 0 when the countdown runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "LHost.h"
#include "MSystemMgr.h"
#include "MTouchCleanDlg.h"

namespace {

std::string Text(MWnd& w) {
  const u8* t = w.GetWindowText();
  return t ? reinterpret_cast<const char*>(t) : "";
}

// A window behind the dialog that counts the touches it gets.
struct Behind : MWnd {
  int downs = 0;
  bool OnPenDown(int, int) override {
    ++downs;
    return true;
  }
};

TEST(TouchClean, CountsDownIgnoresTouchesAndEndsByItself) {
  const struct {
    int timeout;  // 0: the default
    int seconds;
    const char* first;
  } cases[] = {{10, 10, "Time remaining:  9 sec."}, {0, 20, "Time remaining:  19 sec."}, {1, 1, " "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    HeadlessHost host;
    theSystem.SetLanguage(1, false);  // the English texts above
    host.PassMs(100);
    Behind behind;
    ASSERT_TRUE(behind.Create(&host.MainWnd(), 7, 0, 0, 800, 480, nullptr, 11));
    MTouchCleanDlg dlg;
    if (c.timeout) dlg.SetTimeout(c.timeout);
    u32 start = 0;
    MRect rect{0, 0, 0, 0};
    std::string before, after;
    bool runningAfterTaps = false;
    host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
        .Call([&] {
          start = HostMonotonicMs();
          rect = dlg.m_rcWindow;
          before = Text(dlg.m_ctlCountdown);
        })
        .Tap(400, 240)
        .Tap(10, 10)
        .TapWindow([&dlg] { return &dlg.m_ctlMessage; })
        .Call([&] { runningAfterTaps = dlg.IsRunning(); })
        .When([&] { return HostMonotonicMs() - start >= 1100; })
        .Call([&] { after = Text(dlg.m_ctlCountdown); });
    EXPECT_EQ(dlg.CreateModal(&host.MainWnd(), MTOUCHCLEAN_WND_ID, 0, nullptr), 0);
    const u32 elapsed = HostMonotonicMs() - start;
    EXPECT_FALSE(host.PassLimitHit());
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 799);
    EXPECT_EQ(rect.bottom, 479);
    EXPECT_EQ(before, " ");
    EXPECT_EQ(behind.downs, 0);
    if (c.seconds > 1) {
      EXPECT_TRUE(runningAfterTaps);
      EXPECT_EQ(after, c.first);
    }
    EXPECT_GE(elapsed, c.seconds * 1000u - 200);
    EXPECT_LE(elapsed, c.seconds * 1000u + 300);
    EXPECT_STREQ(reinterpret_cast<const char*>(dlg.m_ctlMessage.GetWindowText()),
                 "The touch panel has been disabled temporarily to allow for cleaning the screen.");
  }
}

}  // namespace
