// The simulator's emergency gear as a DALI master sees it: commands only after
// ENABLE DEVICE TYPE 1 (not after type 8), the send-twice rule of the
// configuration commands, commands that act once as a pair, tests that take
// their time, and the scripted failures.
#include <gtest/gtest.h>

#include <string>

#include "SimBus.h"
#include "SimEmergency.h"

namespace {

struct Bus {
  CSimBus bus;
  u64 ms = 1000;
  Bus() {
    tagSimGear g;
    g.u8DeviceType = 1;
    g.u8Short = 5;
    g.u16Groups = 1 << 10;
    bus.m_atGear.push_back(g);
  }
  tagSimGear& Unit() { return bus.m_atGear[0]; }
  // Frames 1 ms apart (a later frame: gap ms); the last frame's answer or -1.
  int Send(std::initializer_list<u16> frames, u64 gap = 1) {
    tagSimResult r;
    for (u16 f : frames) {
      r = bus.tFrame(f, 16, ms);
      ms += gap;
    }
    return r.iAnswers ? r.u8Answer : -1;
  }
};

}  // namespace

TEST(SimEmergency, CommandsNeedEnableDeviceTypeOneAndConfigurationCommandsComeTwice) {
  Bus b;
  b.Unit().u8EmStatus = 0x06;
  b.Send({0x0BE6});  // without ENABLE DEVICE TYPE: nothing
  EXPECT_EQ(b.Unit().u8EmStatus, 0x06);
  b.Send({0xC108, 0x95E7, 0xC108, 0x95E2});  // colour commands of type 8 to its group
  EXPECT_EQ(b.Unit().u8EmStatus, 0x06) << "E7 after C108 is no reset of the duration test done flag";
  b.Send({0xC101, 0x0BE6});
  EXPECT_EQ(b.Unit().u8EmStatus, 0x06) << "a control command acts only as a pair";
  b.ms += 200;
  b.Send({0xC101, 0x0BE6, 0x0BE6});
  EXPECT_EQ(b.Unit().u8EmStatus, 0x04);

  // STORE PROLONG TIME acts only as a pair inside the window.
  b.Send({0xA30A, 0xC101, 0xFFEF});
  EXPECT_EQ(b.Unit().u8EmProlong, 0);
  b.Send({0xC101, 0xFFEF, 0xFFEF});
  EXPECT_EQ(b.Unit().u8EmProlong, 10);
  b.Send({0xA314});
  b.Send({0xC101, 0xFFEF});
  b.ms += 200;
  b.Send({0xFFEF});
  EXPECT_EQ(b.Unit().u8EmProlong, 10) << "the second copy came too late";

  // A query answers once per frame.
  EXPECT_EQ(b.Send({0xC101, 0x0BFD}), 0x04);
  b.ms += 200;
  EXPECT_EQ(b.Send({0x0BFD}), -1) << "not without ENABLE DEVICE TYPE 1";
}

TEST(SimEmergency, TestsRunForTheirTimeAndReportTheScriptedFailure) {
  Bus b;
  b.Unit().u32EmFunctionTestMs = 30000;
  b.Unit().u8TestResultFailure = 0x08;
  b.Send({0xC101, 0x0BE6, 0xC101, 0x0BE3, 0x0BE3});
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}) & 0x10, 0x10) << "function test in progress";
  EXPECT_EQ(b.Send({0xC101, 0x0BFD}) & 0x02, 0) << "not done yet";
  b.ms += 30000;
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}) & 0x10, 0);
  EXPECT_EQ(b.Send({0xC101, 0x0BFD}) & 0x02, 0x02);
  EXPECT_EQ(b.Send({0xC101, 0x0BFC}), 0x48);

  // A duration test that is stopped gives no result; one that runs does.
  b.Unit().u8TestResultFailure = 0;
  b.Unit().u32EmDurationTestMs = kSimEmergencyNever;
  b.Send({0xC101, 0x0BE7, 0xC101, 0x0BE4, 0x0BE4});
  b.ms += 100000000;
  EXPECT_EQ(b.Send({0xC101, 0x0BFD}) & 0x04, 0);
  b.Send({0xC101, 0x0BE5, 0x0BE5});
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}) & 0x20, 0);
  b.Unit().u32EmDurationTestMs = 0;
  b.Send({0xC101, 0x0BE4, 0x0BE4});
  EXPECT_EQ(b.Send({0xC101, 0x0BFD}) & 0x04, 0x04);
  EXPECT_EQ(b.Send({0xC101, 0x0BF3}), 90);

  // A flaky unit answers the third try; a silent one never.
  b.Unit().u8EmFlaky = 2;
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}), -1);
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}), -1);
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}), 0x02);
  b.Unit().u8EmFlaky = 0;
  b.Unit().bSilent = true;
  EXPECT_EQ(b.Send({0xC101, 0x0BFA}), -1);
  EXPECT_EQ(b.Send({0x0B99}), -1) << "not even QUERY DEVICE TYPE";
}

TEST(SimEmergency, InstallationSettings) {
  tagSimGear g;
  EXPECT_TRUE(bSimEmergencySetting(g, "ftms", "1500"));
  EXPECT_EQ(g.u32EmFunctionTestMs, 1500u);
  EXPECT_TRUE(bSimEmergencySetting(g, "dtms", "never"));
  EXPECT_EQ(g.u32EmDurationTestMs, kSimEmergencyNever);
  EXPECT_TRUE(bSimEmergencySetting(g, "silent", "1"));
  EXPECT_TRUE(g.bSilent);
  for (const char* bad : {"-1", "x", "", "1x"}) EXPECT_FALSE(bSimEmergencySetting(g, "ftms", bad)) << bad;
  EXPECT_FALSE(bSimEmergencySetting(g, "silent", "2"));
  EXPECT_FALSE(bSimEmergencySetting(g, "duration", "300"));
  EXPECT_FALSE(bSimEmergencySetting(g, "other", "1"));
}
