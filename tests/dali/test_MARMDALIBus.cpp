// The bus object's output: 16-bit and 24-bit frames, line prefixes, the
// initialisation phase on a line bus, the answer fetch from a line, and the
// mapping of second addresses.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "MARMDALIBus.h"
#include "MDALICommand.h"

namespace {
struct PortOut {
  u32 frame, type;
  bool operator==(const PortOut& o) const { return frame == o.frame && type == o.type; }
};
std::ostream& operator<<(std::ostream& os, const PortOut& o) {
  return os << std::hex << "{0x" << o.frame << ", type " << o.type << "}";
}

// The bus object with the DALI port replaced by a recorder.
class FakePortBus : public MARMDALIBus {
 public:
  FakePortBus() { m_u8Open = 1; }
  std::vector<PortOut> outs;
  std::deque<u16> answers;  // answer word after each output
  u16 answer = 0;

 protected:
  u8 u8PortOut(u32 frame, u32 type) override {
    outs.push_back({frame, type});
    if (type != 1 && type != 2) {
      answer = 0x0300;
      return 3;
    }
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    return static_cast<u8>(answer >> 8);
  }
  u16 u16PortAnswer() override { return answer; }
};
}  // namespace

TEST(MARMDALIBus, OutputTable) {
  struct Case {
    const char* name;
    u8 line;
    u32 command, value;
    u8 mode, address;
    u32 flags;
    std::vector<PortOut> outs;
  };
  const Case cases[] = {
      {"line 0", 0, 19, 0, 0, 0, 255, {{0xFF13, 1}}},
      {"line 3", 3, 19, 0, 0, 0, 255, {{0x60FF13, 2}}},
      {"line 3 with prefix E0", 3, 19, 0, 0, 0, 255 | 0x40000, {{0xE0FF13, 2}}},
      {"line 3 with instance", 3, 5 << 16 | 19, 0, 0, 0, 255, {{0x65FF13, 2}}},
      {"Ostra, line 0, instance 3", 0, 3 << 16 | 0x100031, 0, 3, 7, 255, {{0x030F31, 2}}},
      {"Ostra TERMINATE, instance 0", 0, 0x100000 | 256, 0, 3, 7, 0, {{0x10A100, 2}}},
      {"Ostra on line 2, instance 2", 2, 2 << 16 | 0x100031, 0, 3, 7, 255, {{0x420031, 2}}},
      {"Ostra query on line 2, instance 1",
       2,
       1 << 16 | 0x100031,
       0,
       3,
       7,
       255,
       {{0x510F31, 2}, {0x420040, 2}}},
      {"line 3 query fetches the answer", 3, 160, 0, 3, 1, 255, {{0x6003A0, 2}, {0x620040, 2}}},
      {"line 3 fetch after any command with flag 0x200",
       3,
       5,
       0,
       0,
       0,
       0x200,
       {{0x60FF05, 2}, {0x620040, 2}}},
      {"kind 2 is not sent", 0, 1000, 0x1234, 0, 0, 255, {{0x1234, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePortBus bus;
    bus.m_u8Line = c.line;
    // The frames' form is what is looked at here.
    (void)bus.i32SendDALICommand(c.command, c.value, c.mode, c.address, c.flags, 4);
    EXPECT_EQ(bus.outs, c.outs);
  }
}

TEST(MARMDALIBus, LineAnswerOfFFIsFetchedTwice) {
  FakePortBus bus;
  bus.m_u8Line = 3;
  bus.answers = {0x0000, 0x01FF, 0x0133};
  EXPECT_EQ(bus.i32SendDALICommand(DALI_QUERY_ACTUAL_LEVEL, 0, ADDR_SHORT, 1, DALI_FLAG_STANDARD, 4), 0x33);
  EXPECT_EQ(bus.outs, (std::vector<PortOut>{{0x6003A0, 2}, {0x620040, 2}, {0x620041, 2}}));
}

TEST(MARMDALIBus, InitialisationPhaseOnALineBus) {
  FakePortBus bus;
  bus.m_u8Line = 3;
  // The frames' form is what is looked at here.
  (void)bus.i32SendDALICommand(DALI_INITIALISE, 0, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4);  // sent twice
  (void)bus.i32SendDALICommand(DALI_RANDOMISE, 0, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4);   // now plain frames
  (void)bus.i32SendDALICommand(DALI_COMPARE, 0, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4);  // answer read directly
  (void)bus.i32SendDALICommand(DALI_TERMINATE, 0, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4);  // itself plain
  (void)bus.i32SendDALICommand(DALI_GO_TO_SCENE + 3, 0, 0, 0, DALI_FLAG_STANDARD, 4);    // wrapped again
  EXPECT_EQ(
      bus.outs,
      (std::vector<PortOut>{
          {0x60A500, 2}, {0x60A500, 2}, {0xA700, 1}, {0xA700, 1}, {0xA900, 1}, {0xA100, 1}, {0x60FF13, 2}}));
  // A single INITIALISE between other commands does not start the phase.
  FakePortBus one;
  one.m_u8Line = 1;
  (void)one.i32SendDALICommand(DALI_INITIALISE, 0, ADDR_NONE, 0, 0, 4);
  (void)one.i32SendDALICommand(DALI_GO_TO_SCENE + 3, 0, 0, 0, 0, 4);
  (void)one.i32SendDALICommand(DALI_INITIALISE, 0, ADDR_NONE, 0, 0, 4);
  EXPECT_EQ(one.m_u8InitialiseMode, 0);
  EXPECT_EQ(one.outs.back(), (PortOut{0x20A500, 2}));
}

TEST(MARMDALIBus, SecondAddressMapsToEmergencyGearOnly) {
  FakePortBus bus;
  bus.m_aDALIBallast[0].m_u8ShortAddress = 12;
  bus.m_aDALIBallast[0].m_u8SecondAddress = 40;
  bus.m_aDALIBallast[0].m_u8DeviceType = 1;
  bus.m_aDALIBallast[1].m_u8ShortAddress = 13;
  bus.m_aDALIBallast[1].m_u8SecondAddress = 41;
  bus.m_aDALIBallast[1].m_u8DeviceType = 6;
  EXPECT_EQ(bus.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SECOND, 40, DALI_FLAG_STANDARD, 4), -1);
  EXPECT_EQ(bus.outs, (std::vector<PortOut>{{0x1905, 1}}));
  // Another device type or an unknown second address is refused, never sent
  // to short address 0.
  EXPECT_EQ(bus.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SECOND, 41, DALI_FLAG_STANDARD, 4), -6);
  EXPECT_EQ(bus.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SECOND, 7, DALI_FLAG_STANDARD, 4), -6);
  EXPECT_EQ(bus.outs.size(), 1u);
}

TEST(MARMDALIBus, ClosedPortGivesAnInterfaceErrorNotAStaleOne) {
  // The real port, never opened: nothing is sent and the result is the
  // interface error -4 (never a collision's -3) even after an earlier answer
  // on the bus.
  MARMDALIBus bus;
  bus.m_u8Open = 1;
  m_u16DALIAnswer[0] = 0x0142;
  EXPECT_EQ(bus.i32SendDALICommand(DALI_QUERY_ACTUAL_LEVEL, 0, ADDR_SHORT, 1, DALI_FLAG_STANDARD, 4), -4);
  EXPECT_EQ(GetDALIAnswer(0), 0x0400);
  EXPECT_EQ(u8DaliOut(0xFF05, 0, 0, 0, 0), 4);
  EXPECT_EQ(GetDALIAnswer(5), 0);
}
