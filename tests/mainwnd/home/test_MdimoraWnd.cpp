// The home screen's take of the bus monitor's mailbox on the headless host,
// in the pass after a frame was posted: each frame waiting is handed over
// once, with its own bus, code and frame, and a burst between two passes
// leaves only the newest.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HeadlessHost.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"

namespace {

struct tagCall {
  i32 bus, code;
  u32 frame;
};

class RecordingWnd : public MdimoraWnd {
 public:
  void vDALICommandHandler(i32 bus, i32 code, u32 frame, u8 forward) override {
    calls.push_back({bus, code, frame});
    MdimoraWnd::vDALICommandHandler(bus, code, frame, forward);
  }
  std::vector<tagCall> calls;
};

class MainWnd : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    data = std::make_unique<MdimoraAppData>();
    vSetAppData(data.get());
    data->m_i32StatusLightBroad = 0;
    wnd.Create(&host.App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    host.Run(2);  // the window's creation
  }
  void TearDown() override {
    wnd.DestroyWindow();
    vSetAppData(nullptr);
  }
  HeadlessHost host;
  std::unique_ptr<MdimoraAppData> data;
  RecordingWnd wnd;
};

TEST_F(MainWnd, EachFrameWaitingIsHandedOverOnceWithItsOwnValues) {
  MdimoraAppData::ui32DALICmdHandler(1, 7, 0xFF05);
  host.Run(4);  // 80 ms: at least one poll
  ASSERT_EQ(wnd.calls.size(), 1u);
  EXPECT_EQ(wnd.calls[0].bus, 1);
  EXPECT_EQ(wnd.calls[0].code, 5);
  EXPECT_EQ(wnd.calls[0].frame, 0xFF05u);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
  EXPECT_EQ(data->m_i32StatusLightBroad, 1);  // the status follows what was heard
  host.Run(10);
  EXPECT_EQ(wnd.calls.size(), 1u);
}

TEST_F(MainWnd, ABurstBetweenTwoPollsLeavesOnlyTheNewest) {
  host.Run(4);
  MdimoraAppData::ui32DALICmdHandler(0, 7, 0xFF05);
  MdimoraAppData::ui32DALICmdHandler(0, 7, 0x0500);
  MdimoraAppData::ui32DALICmdHandler(1, 7, 0x8712);
  host.Run(4);
  ASSERT_EQ(wnd.calls.size(), 1u);
  EXPECT_EQ(wnd.calls[0].bus, 1);
  EXPECT_EQ(wnd.calls[0].code, 18);
  EXPECT_EQ(wnd.calls[0].frame, 0x8712u);
  // A scene recall heard on a group lights no scene key.
  EXPECT_EQ(data->m_i32ActiveSceneCmd, 0);
}

// A heard broadcast GO TO SCENE 3 runs the action of a scene key whose scene
// field is 3 in a later pass: key 5003 starts sequence 2 and becomes the lit key.
TEST_F(MainWnd, AHeardSceneRecallRunsTheActionOfTheSceneKeyThatNamesIt) {
  data->vSetFactoryDefaults();
  data->ptGetSequenceSlot(2)->bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  data->m_atSceneKeyConfig[1] = {101, 3, 0, {0, 0, 0, 0, 0, 2}};
  host.Run(2);
  MdimoraAppData::ui32DALICmdHandler(0, 7, 0xFF13);
  host.Run(4);
  ASSERT_EQ(wnd.calls.size(), 1u);
  EXPECT_EQ(data->m_i32SequenceMode, 1);
  EXPECT_EQ(data->m_u16ActiveSequence, 2);
  EXPECT_EQ(data->ptGetSequenceSlot(2)->m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(data->m_i32ActiveSceneCmd, 5003);
}

}  // namespace
