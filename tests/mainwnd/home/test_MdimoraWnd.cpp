// The home screen's take of the bus monitor's mailbox on the headless host,
// in the pass after a frame was posted (the mailbox's wake): each frame
// waiting is handed over once, with its own bus, code, frame and decoded
// target, and a burst between two passes leaves only the newest.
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

class RecordingWnd : public MdimoraWnd {
 public:
  void vDALICommandHandler(const tagDALIMONITORFRAME& frame) override {
    calls.push_back(frame);
    MdimoraWnd::vDALICommandHandler(frame);
  }
  std::vector<tagDALIMONITORFRAME> calls;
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
  MdimoraAppData::ui32DALICmdHandler(1, DALI_HEARD_16BIT, 0xFF05);
  host.Run(4);  // the pass after the post takes it
  ASSERT_EQ(wnd.calls.size(), 1u);
  EXPECT_EQ(wnd.calls[0].tFrame.eAddress, tagDALIFRAME::BROADCAST);
  EXPECT_EQ(wnd.calls[0].i32Bus, 1);
  EXPECT_EQ(wnd.calls[0].i32Code, 5);
  EXPECT_EQ(wnd.calls[0].u32Frame, 0xFF05u);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
  EXPECT_EQ(data->m_i32StatusLightBroad, 1);  // the status follows what was heard
  host.Run(10);
  EXPECT_EQ(wnd.calls.size(), 1u);
}

TEST_F(MainWnd, ABurstBetweenTwoPassesLeavesOnlyTheNewest) {
  host.Run(4);
  MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, 0xFF05);
  MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, 0x0500);
  MdimoraAppData::ui32DALICmdHandler(1, DALI_HEARD_16BIT, 0x8712);
  host.Run(4);
  ASSERT_EQ(wnd.calls.size(), 1u);
  EXPECT_EQ(wnd.calls[0].i32Bus, 1);
  EXPECT_EQ(wnd.calls[0].i32Code, 18);
  EXPECT_EQ(wnd.calls[0].u32Frame, 0x8712u);
  EXPECT_EQ(wnd.calls[0].tFrame.eAddress, tagDALIFRAME::GROUP);
  EXPECT_EQ(wnd.calls[0].tFrame.u8Address, 3);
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
  MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, 0xFF13);
  host.Run(4);
  ASSERT_EQ(wnd.calls.size(), 1u);
  EXPECT_EQ(data->m_i32SequenceMode, 1);
  EXPECT_EQ(data->m_u16ActiveSequence, 2);
  EXPECT_EQ(data->ptGetSequenceSlot(2)->m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(data->m_i32ActiveSceneCmd, 5003);
}

}  // namespace
