// The serial link when the interface goes away: the simulator's
// pseudo-terminal hangs up and comes back behind the same path, or the
// interface falls silent and answers again. The panel's reader must neither
// spin nor give up, and bus commands must not wait on an interface that is
// not there. Checked against the simulator's bus log.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "LDALI.h"
#include "MARMDALIBus.h"
#include "MDALICommand.h"
#include "SimFixture.h"

namespace {
using Clock = std::chrono::steady_clock;
long MsSince(Clock::time_point t0) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}
long ProcessCpuMs() {
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec * 1000 + ru.ru_utime.tv_usec / 1000 + ru.ru_stime.tv_sec * 1000 +
         ru.ru_stime.tv_usec / 1000;
}
template <class P>
bool Within(long ms, P pred) {
  const Clock::time_point t0 = Clock::now();
  while (MsSince(t0) < ms) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

class LinkFaults : public SimFixture {
 protected:
  void SetUp() override {
    StartSim("gear A short=3 type=6 level=200\ngear B short=4 type=6 level=100\n");
    // The panel reaches the interface through a fixed path, as on the desktop.
    link = home.Path() + "dali-interface";
    std::string err;
    ASSERT_TRUE(sim.bLink(link, &err)) << err;
    CRS232::vSetDevicePath(link);
    ASSERT_TRUE(busA.bDaliBusOpen(0));
    ASSERT_TRUE(busB.bDaliBusOpen(1));
    ASSERT_TRUE(DALIPort.bInterfacePresent());
  }
  void TearDown() override {
    busB.bDALIBusClose();
    busA.bDALIBusClose();
    StopSim();
  }
  i32 QueryLevel(MARMDALIBus& bus, u8 address) {
    return bus.i32SendDALICommand(DALI_QUERY_ACTUAL_LEVEL, 0, ADDR_SHORT, address, DALI_FLAG_STANDARD, 4);
  }

  std::string link;
  MARMDALIBus busA, busB;
};

TEST_F(LinkFaults, AHungUpLinkIsReopenedAndTheBusesWorkAgain) {
  ASSERT_EQ(QueryLevel(busA, 3), 200);
  sim.vHangUp();
  ASSERT_TRUE(Within(1000, [] { return DALIPort.u8LinkState() == LDALI::LINK_LOST; }));
  // Lost: commands fail at once with the interface error (never a collision's
  // answer), and the reader waits for its next reopen instead of spinning on
  // the dead descriptor.
  const long cpu0 = ProcessCpuMs();
  const Clock::time_point t0 = Clock::now();
  EXPECT_EQ(QueryLevel(busA, 3), -4);
  EXPECT_EQ(busB.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_BROADCAST, 0, DALI_FLAG_STANDARD, 4), -4);
  EXPECT_LT(MsSince(t0), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_LT(ProcessCpuMs() - cpu0, 300);  // a spinning reader takes a whole core
  EXPECT_EQ(DALIPort.u8LinkState(), LDALI::LINK_LOST);

  // Back behind the same path: the reader opens it again within its reopen
  // period, asks for the version and the buses go on.
  sim.vClearLog();
  std::string err;
  ASSERT_TRUE(sim.bComeBack(&err)) << err;
  ASSERT_TRUE(Within(5000, [] { return DALIPort.bInterfacePresent(); }));
  EXPECT_EQ(QueryLevel(busA, 3), 200);
  EXPECT_EQ(QueryLevel(busB, 4), 100);
  // The probe that found it is a bus request (a query of every gear).
  EXPECT_EQ(Frames(0), "FF91 07A0");
  EXPECT_EQ(Frames(1), "09A0");
}

TEST_F(LinkFaults, AHangUpWhileACommandWaitsIsHandledByTheReader) {
  // The command reads the descriptor itself while it waits for its answer:
  // the hang-up ends its reading, and the reader, given the descriptor back,
  // finds the device lost. The command ends by its time-out as an interface
  // error; nothing spins on the dead descriptor; the link comes back.
  tagSimFaults silent;
  silent.bNoAnswer = true;
  sim.vSetFaults(silent);
  std::thread hangUp([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sim.vHangUp();
  });
  const long cpu0 = ProcessCpuMs();
  const Clock::time_point t0 = Clock::now();
  EXPECT_EQ(QueryLevel(busA, 3), -4);
  hangUp.join();
  EXPECT_LT(MsSince(t0), 1500);
  EXPECT_LT(ProcessCpuMs() - cpu0, 300);
  ASSERT_TRUE(Within(1000, [] { return DALIPort.u8LinkState() == LDALI::LINK_LOST; }));
  EXPECT_EQ(QueryLevel(busA, 3), -4);  // at once now

  sim.vClearLog();
  std::string err;
  ASSERT_TRUE(sim.bComeBack(&err)) << err;
  sim.vSetFaults(tagSimFaults());
  ASSERT_TRUE(Within(5000, [] { return DALIPort.bInterfacePresent(); }));
  EXPECT_EQ(QueryLevel(busA, 3), 200);
  EXPECT_EQ(Frames(0), "FF91 07A0");
}

TEST_F(LinkFaults, ASilentInterfaceIsMarkedAbsentAfterThreeTimeOutsAndFoundAgain) {
  sim.vSetSilent(true);
  // Each of the first three waits its time-out and reports an interface error.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(DALIPort.bInterfacePresent());
    EXPECT_EQ(QueryLevel(busA, 3), -4);
  }
  EXPECT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  // Absent: the next commands fail at once with the same interface error, and
  // nothing is sent but the probe.
  const Clock::time_point t0 = Clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(QueryLevel(busB, 4), -4);
  EXPECT_LT(MsSince(t0), 200);

  // The first answer to a probe, a bus request on bus A or B, marks it
  // present again.
  sim.vClearLog();
  sim.vSetSilent(false);
  ASSERT_TRUE(Within(2500, [] { return DALIPort.bInterfacePresent(); }));
  EXPECT_EQ(QueryLevel(busB, 4), 100);
  EXPECT_EQ(Frames(0) + "|" + Frames(1), Frames(0).empty() ? "|FF91 09A0" : "FF91|09A0");
}

TEST_F(LinkFaults, AnInterfaceThatAnswersOnlyItsVersionStaysAbsentForBusRequests) {
  // Bus requests go unanswered while the interface still answers its version
  // (a DALI side without bus power): after the three time-outs that mark it
  // absent, every command fails at once, and the version answers never bring
  // it back. Its probes are bus requests, on bus A and B in turn.
  tagSimFaults busless;
  busless.bNoAnswer = true;
  sim.vSetFaults(busless);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QueryLevel(busA, 3), -4);
  ASSERT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  ASSERT_TRUE(DALIPort.m_tBootloader.bReadVersion()) << "the version is still answered";
  sim.vClearLog();
  const Clock::time_point t0 = Clock::now();
  long slowest = 0;
  while (MsSince(t0) < 2600) {
    const Clock::time_point t1 = Clock::now();
    EXPECT_EQ(QueryLevel(busB, 4), -4);
    slowest = std::max(slowest, MsSince(t1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LT(slowest, 100);
  EXPECT_EQ(DALIPort.u8LinkState(), LDALI::LINK_ABSENT);
  EXPECT_NE(Frames(0).find("FF91"), std::string::npos);
  EXPECT_NE(Frames(1).find("FF91"), std::string::npos);
  EXPECT_EQ(Frames(1).find("09A0"), std::string::npos) << "no command reached the bus";

  sim.vSetFaults(tagSimFaults());
  ASSERT_TRUE(Within(2500, [] { return DALIPort.bInterfacePresent(); }));
  EXPECT_EQ(QueryLevel(busB, 4), 100);
}

TEST_F(LinkFaults, AnAnswerBetweenTimeOutsKeepsTheInterfacePresent) {
  // Two time-outs, an answer, two more: never three in a row.
  tagSimFaults late;
  late.bNoAnswer = true;
  for (int round = 0; round < 2; ++round) {
    sim.vSetFaults(late);
    EXPECT_EQ(QueryLevel(busA, 3), -4);
    EXPECT_EQ(QueryLevel(busA, 3), -4);
    sim.vSetFaults(tagSimFaults());
    EXPECT_EQ(QueryLevel(busA, 3), 200);
  }
  EXPECT_TRUE(DALIPort.bInterfacePresent());
}
}  // namespace
