// The bus-monitor road end to end in the program itself: another bus master's
// frame is injected at the interface simulator, reported to the panel over the
// serial link, taken by the main window in the pass its post brings and
// reacted to: repeated on the other bus as the routing says (and never sent
// back when the interface reports the panel's own repeat), and the two 24-bit
// frames start and stop the active sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AppRunFixture.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"

namespace {

class BusMonitorRoad : public AppRunTest {
 protected:
  int Light(int bus, int kind, int addr) {
    int light = -1, dim = -1;
    data->bGetStatusFlags(bus, kind, addr, light, dim);
    return light;
  }
  // Injects the frame, waits until the panel has handled it (the target's
  // status shows it on) and then a few passes more (longer than a repeat
  // takes to come back, so the next frame is not taken for it).
  void Hear(int bus, u32 frame, int kind, int addr) {
    data->vSetStatusFlagsGroup(255, 0, 255);
    data->vSetStatusFlagsShort(255, 255, 0, 255);
    sim.vClearLog();
    sim.vInject(bus, frame);
    const int statusBus = kind == ADDR_SHORT ? bus : 255;
    ASSERT_TRUE(Passes([&] { return Light(statusBus, kind, addr) == 1; })) << std::hex << frame;
    Passes([] { return false; }, 12);
  }
};

TEST_F(BusMonitorRoad, HeardFramesAreRepeatedOnTheOtherBusAsTheRoutingSays) {
  ASSERT_TRUE(Passes([] { return true; }));
  struct {
    u16 routing;
    int bus;
    u32 frame;
    int kind, addr;
    bool repeated;
  } cases[] = {
      // group 1 RECALL MAX LEVEL, broadcast RECALL MAX LEVEL, short 5 RECALL MAX LEVEL
      {0, 0, 0x8305, ADDR_GROUP, 1, true},     {0, 1, 0x8305, ADDR_GROUP, 1, false},
      {1, 0, 0x8305, ADDR_GROUP, 1, false},    {1, 1, 0x8305, ADDR_GROUP, 1, true},
      {2, 0, 0xFF05, ADDR_BROADCAST, 0, true}, {2, 1, 0xFF05, ADDR_BROADCAST, 0, true},
      {3, 0, 0x8305, ADDR_GROUP, 1, false},    {3, 1, 0xFF05, ADDR_BROADCAST, 0, false},
      {2, 0, 0x0B05, ADDR_SHORT, 5, false},    {0, 0, 0x0B05, ADDR_SHORT, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("routing " + std::to_string(c.routing) + " heard on " + (c.bus ? "B" : "A"));
    data->m_tDALIMonitorMailbox.m_u16DALIRouting = c.routing;
    Hear(c.bus, c.frame, c.kind, c.addr);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", c.frame);
    EXPECT_EQ(Frames(1 - c.bus), c.repeated ? std::string(hex) : std::string());
    EXPECT_EQ(Frames(c.bus), "");  // never sent back where it was heard
  }
}

// An interface that reports the frames the panel sent itself: with routing
// both ways the repeat heard back on the other bus is not repeated again.
TEST_F(BusMonitorRoad, ThePanelsOwnRepeatHeardBackIsNotSentAgain) {
  ASSERT_TRUE(Passes([] { return true; }));
  tagSimFaults f;
  f.bReportOwnFrames = true;
  sim.vSetFaults(f);
  data->m_tDALIMonitorMailbox.m_u16DALIRouting = 2;
  Hear(0, 0x8305, ADDR_GROUP, 1);
  Passes([] { return false; }, 15);
  EXPECT_EQ(Frames(1), "8305");
  EXPECT_EQ(Frames(0), "");
}

// 0x06xx74 starts the active sequence and 0x06xx76 stops it, whatever bits
// 15-8 hold; every 24-bit frame heard is repeated on the other bus as the
// routing says, as the 24-bit frame it is.
TEST_F(BusMonitorRoad, TwentyFourBitFramesStartAndStopTheActiveSequenceAndAreRepeatedAsTheyAre) {
  ASSERT_TRUE(Passes([] { return true; }));
  Sequence& s = *data->ptGetSequenceSlot(0);
  s.bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  // The panel's frames on a bus with their width: "24:06AB74".
  auto sent = [&](int bus) {
    std::string out;
    for (const tagSimLogEntry& e : sim.tBusLog()) {
      if (e.iBus != bus || e.bInjected) continue;
      char b[24];
      std::snprintf(b, sizeof b, "%s%d:%06X", out.empty() ? "" : " ", e.iBits, e.u32Frame);
      out += b;
    }
    return out;
  };
  const struct {
    u16 routing;
    int bus;
    u32 frame;
    u8 state;  // of the active sequence afterwards
    bool repeated;
  } heard[] = {
      {0, 0, 0x06AB74, SEQSTATE_RUNNING, true},  {0, 1, 0x07AB76, SEQSTATE_RUNNING, false},  // another prefix
      {2, 1, 0x07AB76, SEQSTATE_RUNNING, true},  {1, 1, 0x061276, SEQSTATE_PAUSED, true},
      {3, 0, 0x060074, SEQSTATE_RUNNING, false}, {1, 0, 0x060076, SEQSTATE_PAUSED, false},
  };
  for (const auto& h : heard) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", h.frame);
    SCOPED_TRACE(std::string(hex) + " heard on " + (h.bus ? "B" : "A") + ", routing " +
                 std::to_string(h.routing));
    data->m_tDALIMonitorMailbox.m_u16DALIRouting = h.routing;
    sim.vClearLog();
    sim.vInject(h.bus, h.frame, 24);
    EXPECT_TRUE(Passes([&] { return s.m_u8State == h.state; }));
    Passes([] { return false; }, 12);
    EXPECT_EQ(s.m_u8State, h.state);
    EXPECT_EQ(sent(1 - h.bus), h.repeated ? "24:" + std::string(hex) : std::string());
    EXPECT_EQ(sent(h.bus), "");  // never sent back where it was heard
  }
}

}  // namespace
