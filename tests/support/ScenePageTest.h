// The fixture of the colour page tests: the page fixture with the images the
// build drew (the colour strips, the framework's bitmaps) reachable in the
// test home's resource directory, as beside the program.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "MMsgQueue.h"
#include "MSystemMgr.h"
#include "PageFixture.h"

class ScenePageTest : public PageTest {
 protected:
  // Pen down on the topmost modal window's control of the id (once it
  // exists), held until the predicate holds, then released on it.
  HeadlessHost& HoldId(int id, std::function<bool()> until) {
    auto at = std::make_shared<tagMPOINT>(tagMPOINT{-1, -1});
    return Host()
        .When([id] { return ptModalCtrl(id) != nullptr; })
        .Call([id, at] {
          const MRect& r = ptModalCtrl(id)->m_rcWindow;
          *at = tagMPOINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
          MfwPostMessage(100, 3, static_cast<i64>(at->x) | static_cast<i64>(at->y) << 16);
        })
        // The simulator's tests run on the real clock: the passes give the
        // button's repeat timer time to run.
        .When([until] {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return until();
        })
        .Call([at] { MfwPostMessage(101, 0, static_cast<i64>(at->x) | static_cast<i64>(at->y) << 16); });
  }
};
