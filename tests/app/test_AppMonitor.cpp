// The bus monitor: reports of frames heard on either bus, as the reader thread
// hands them in, and the mailbox the main window takes them from.
#include <atomic>
#include <set>
#include <thread>

#include "AppDataFixture.h"

namespace {

class Monitor : public AppDataTest {
 protected:
  // "pending forward bus code frame target" of the mailbox's last record; the
  // target as decoded: b broadcast, g<n> group, s<n> short address, 24 for a
  // 24-bit frame.
  std::string Box() {
    tagDALIMONITORFRAME f = data->m_tDALIMonitorMailbox.tLast();
    char target[8];
    if (f.u16Kind == DALI_HEARD_24BIT)
      std::snprintf(target, sizeof target, "24");
    else if (f.tFrame.eAddress == tagDALIFRAME::BROADCAST)
      std::snprintf(target, sizeof target, "b");
    else
      std::snprintf(target, sizeof target, "%c%d", f.tFrame.eAddress == tagDALIFRAME::GROUP ? 'g' : 's',
                    f.tFrame.u8Address);
    char s[64];
    std::snprintf(s, sizeof s, "%d %d %d %d %04X %s", data->m_tDALIMonitorMailbox.bPending() ? 1 : 0,
                  f.u8Forward, f.i32Bus, f.i32Code, f.u32Frame, target);
    return s;
  }
};

TEST_F(Monitor, FramesHeardAreFilteredIntoTheMailbox) {
  struct {
    const char* name;
    u32 bus;
    u16 type;
    u32 frame;
    const char* box;
  } cases[] = {
      {"broadcast max on B", 1, DALI_HEARD_16BIT, 0xFF05, "1 1 1 5 FF05 b"},
      {"broadcast arc", 0, DALI_HEARD_16BIT, 0xFE80, "1 1 0 999 FE80 b"},
      {"group 3 go to scene 2", 0, DALI_HEARD_16BIT, 0x8712, "1 1 0 18 8712 g3"},
      {"group 1 command 32", 1, DALI_HEARD_16BIT, 0x8320, "1 1 1 32 8320 g1"},
      {"short 2 arc 128", 0, DALI_HEARD_16BIT, 0x0480, "1 0 0 999 0480 s2"},
      {"short 2 off", 1, DALI_HEARD_16BIT, 0x0500, "1 0 1 0 0500 s2"},
      {"short 2 command 32", 0, DALI_HEARD_16BIT, 0x0520, "1 0 0 32 0520 s2"},
      {"24-bit frame", 1, DALI_HEARD_24BIT, 0x123456, "1 1 1 952 123456 24"},
      // Nothing is recorded for these: the record of the frame before stays.
      {"short 2 command 9", 0, DALI_HEARD_16BIT, 0x0509, ""},
      {"short 2 go to scene", 0, DALI_HEARD_16BIT, 0x0510, ""},
      {"group command 9", 0, DALI_HEARD_16BIT, 0x8109, ""},
      {"TERMINATE", 0, DALI_HEARD_16BIT, 0xA100, ""},
      {"INITIALISE", 0, DALI_HEARD_16BIT, 0xA500, ""},
      {"ENABLE DEVICE TYPE 8", 0, DALI_HEARD_16BIT, 0xC108, ""},
      {"DTR", 0, DALI_HEARD_16BIT, 0xA37F, ""},
      {"other frame type", 0, 5, 0xFF05, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagDALIMONITORFRAME before = {};
    before.i32Code = DALI_STEP_UP;
    before.u32Frame = 0x0303;
    before.u16Kind = DALI_HEARD_16BIT;
    ASSERT_TRUE(bDALIDecodeFrame(0x0303, &before.tFrame));
    data->m_tDALIMonitorMailbox.vPost(before);
    tagDALIMONITORFRAME taken;
    ASSERT_TRUE(data->m_tDALIMonitorMailbox.bTake(taken));
    EXPECT_EQ(MdimoraAppData::ui32DALICmdHandler(c.bus, c.type, c.frame), 0u);
    EXPECT_EQ(Box(), *c.box ? c.box : "0 0 0 3 0303 s1");
  }
}

TEST_F(Monitor, DTRAndStoreFadeTimeUpdateTheBusObject) {
  MdimoraAppData::i32DALICmdHandlerBusA(DALI_HEARD_16BIT, 0xA37F);
  EXPECT_EQ(data->m_tDALIBusA.m_u8DTRMirror.load(), 0x7F);
  EXPECT_EQ(data->m_tDALIBusB.m_u8DTRMirror.load(), 0);
  MdimoraAppData::i32DALICmdHandlerBusA(DALI_HEARD_16BIT, 0x872E);  // group 3, STORE THE DTR AS FADE TIME
  // The gear store a DTR above 15 as 15, and so does the cache.
  EXPECT_EQ(data->m_tDALIBusA.GetLastFadeTime(3), 15);
  EXPECT_NE(data->m_tDALIBusA.GetLastFadeTime(4), 15);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());

  MdimoraAppData::i32DALICmdHandlerBusB(DALI_HEARD_16BIT, 0xA305);
  MdimoraAppData::i32DALICmdHandlerBusB(DALI_HEARD_16BIT, 0xFF2E);
  for (u8 g = 0; g < 17; g++) EXPECT_EQ(data->m_tDALIBusB.GetLastFadeTime(g), 5) << int(g);
  EXPECT_NE(data->m_tDALIBusA.GetLastFadeTime(16), 5);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
}

TEST_F(Monitor, NothingChangesWhileADeviceSearchRuns) {
  data->m_bDeviceSearchActive = 1;
  for (u32 frame : {0xFF05u, 0xA37Fu, 0xFF2Eu, 0x0480u})
    EXPECT_EQ(MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, frame), 1u);
  EXPECT_EQ(MdimoraAppData::ui32DALICmdHandler(1, DALI_HEARD_24BIT, 0x123456), 1u);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
  EXPECT_EQ(data->m_tDALIBusA.m_u8DTRMirror.load(), 0);
  EXPECT_EQ(data->m_tDALIBusA.GetLastFadeTime(255), -1);
}

TEST_F(Monitor, TheNewestFrameWinsAndIsTakenOnce) {
  MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, 0xFF05);
  MdimoraAppData::ui32DALICmdHandler(1, DALI_HEARD_16BIT, 0x0500);
  tagDALIMONITORFRAME f;
  ASSERT_TRUE(data->m_tDALIMonitorMailbox.bTake(f));
  EXPECT_EQ(f.i32Bus, 1);
  EXPECT_EQ(f.i32Code, 0);
  EXPECT_EQ(f.u32Frame, 0x0500u);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bTake(f));
}

// A reader thread posting frames while the GUI thread takes them: every record
// taken is one that was posted (bus, code and frame belong together).
TEST_F(Monitor, RecordsTakenWhileTheReaderPostsAreNeverTorn) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    for (u32 i = 0; !stop.load() && i < 200000; i++) {
      // Short address s (0-31 on bus A, 32-63 on bus B) at arc power s.
      const u32 bus = i & 1, s = (i % 32) + 32 * bus;
      MdimoraAppData::ui32DALICmdHandler(bus, DALI_HEARD_16BIT, (s << 1) << 8 | s);
    }
  });
  int taken = 0;
  for (int i = 0; i < 20000 && taken < 2000; i++) {
    tagDALIMONITORFRAME f;
    if (!data->m_tDALIMonitorMailbox.bTake(f)) {
      std::this_thread::yield();
      continue;
    }
    taken++;
    ASSERT_EQ(f.i32Code, 999);
    const u32 s = f.u32Frame & 0xFF;
    ASSERT_EQ(f.u32Frame >> 9, s);
    ASSERT_EQ(f.i32Bus, s >= 32 ? 1 : 0);
    ASSERT_EQ(f.u8Forward, 0);
  }
  stop = true;
  reader.join();
  EXPECT_GT(taken, 0);
}

}  // namespace
