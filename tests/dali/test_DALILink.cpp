// The DALI road end to end: the panel's serial port, Yn frames, DALI port and
// bus objects against the interface simulator on a pseudo-terminal. The
// results are checked against the simulator's bus log and gear state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "LDALI.h"
#include "LDevice.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MARMDALIBus.h"
#include "MDALICommand.h"
#include "SimFixture.h"

namespace {
const char* kInstallation = R"(
gear A short=0 random=0x100000 type=6 groups=0
gear A short=1 random=0x200000 type=6 groups=0
gear A short=2 random=0x300000 type=8 colour=xy,tc
gear A short=10 random=0x400000 type=1 testfail=4
gear B short=none random=0x0A0B0C type=6 seed=11
gear B short=none random=0x7F0001 type=6 seed=22
gear B short=none random=0xC00000 type=6 seed=33
ostra B address=2 instances=0x03 value=1:0:0x37
)";

using Clock = std::chrono::steady_clock;
long MsSince(Clock::time_point t0) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

std::mutex g_heardMtx;
std::vector<std::pair<u16, u32>> g_heard[2];
int Heard0(u16 code, u32 frame) {
  std::lock_guard<std::mutex> lk(g_heardMtx);
  g_heard[0].push_back({code, frame});
  return 0;
}
int Heard1(u16 code, u32 frame) {
  std::lock_guard<std::mutex> lk(g_heardMtx);
  g_heard[1].push_back({code, frame});
  return 0;
}
std::vector<std::pair<u16, u32>> Heard(int bus) {
  std::lock_guard<std::mutex> lk(g_heardMtx);
  return g_heard[bus];
}

class DALILink : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kInstallation);
    {
      std::lock_guard<std::mutex> lk(g_heardMtx);
      g_heard[0].clear();
      g_heard[1].clear();
    }
    ASSERT_TRUE(busA.bDaliBusOpen(0));
    ASSERT_TRUE(busB.bDaliBusOpen(1));
    ASSERT_TRUE(DALIPort.bIsOpen());
    busA.bInstallDALICmdHandler(&Heard0);
    busB.bInstallDALICmdHandler(&Heard1);
  }
  void TearDown() override {
    busB.bDALIBusClose();
    busA.bDALIBusClose();
    SetDALICmdHandler(0, nullptr);
    SetDALICmdHandler(1, nullptr);
    StopSim();
  }
  i32 Send(MARMDALIBus& bus, u32 cmd, u32 value, u8 mode, u8 address, u32 flags = 255) {
    return bus.i32SendDALICommand(cmd, value, mode, address, flags, 4);
  }
  MARMDALIBus busA, busB;
};
}  // namespace

TEST_F(DALILink, LevelsGroupsAndScenesReachTheGear) {
  EXPECT_EQ(Send(busA, 998, 50, 3, 0), -1);
  EXPECT_EQ(sim.tGear(0, 0).u8Level, 228);
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), 228);

  // ADD TO GROUP is a configuration command: the panel sends it twice.
  EXPECT_EQ(Send(busA, 96 + 5, 0, 3, 1), -1);
  EXPECT_EQ(sim.tGear(0, 1).u16Groups, (1u << 0) | (1u << 5));
  EXPECT_EQ(Send(busA, 192, 0, 3, 1), 0x21);  // QUERY GROUPS 0-7
  EXPECT_EQ(Send(busA, 193, 0, 3, 1), 0x00);
  EXPECT_EQ(Send(busA, 0, 0, 2, 5), -1);  // OFF to group 5
  EXPECT_EQ(sim.tGear(0, 1).u8Level, 0);
  EXPECT_EQ(sim.tGear(0, 0).u8Level, 228);

  // STORE DTR AS SCENE 3: a single copy stores nothing; the panel's DTR
  // preload and double send do.
  EXPECT_EQ(Send(busA, 257, 100, 0, 0), -1);
  EXPECT_EQ(Send(busA, 64 + 3, 100, 3, 2, 0), -1);
  EXPECT_EQ(sim.tGear(0, 2).au8Scene[3], 255);
  EXPECT_EQ(Send(busA, 64 + 3, 100, 3, 2), -1);
  EXPECT_EQ(sim.tGear(0, 2).au8Scene[3], 100);
  EXPECT_EQ(Send(busA, 16 + 3, 0, 0, 0), -1);
  EXPECT_EQ(sim.tGear(0, 2).u8Level, 100);
  EXPECT_EQ(Send(busA, 176 + 3, 0, 3, 2), 100);
  EXPECT_EQ(Send(busA, 176 + 3, 0, 3, 0), 255);  // not in the scene (MASK)

  // The bus log is the simulator's own record of the frames.
  std::vector<tagSimLogEntry> log = sim.tBusLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].u32Frame, 0x00E4u);
  EXPECT_EQ(log[0].iBits, 16);
  EXPECT_NE(log[0].strText.find("DIRECT ARC POWER 228"), std::string::npos);
  EXPECT_NE(sim.tBusLogText().find("GO TO SCENE 3"), std::string::npos);
}

TEST_F(DALILink, ConfigurationCommandsNeedTheSecondCopyInTime) {
  // Two single copies more than 100 ms apart are two first copies.
  EXPECT_EQ(Send(busA, 96 + 7, 0, 3, 0, 0), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(Send(busA, 96 + 7, 0, 3, 0, 0), -1);
  EXPECT_EQ(sim.tGear(0, 0).u16Groups, 1u);
  // Another frame between the copies breaks the pair too.
  EXPECT_EQ(Send(busA, 160, 0, 3, 0, 0), 254);
  EXPECT_EQ(Send(busA, 96 + 7, 0, 3, 0, 0), -1);
  EXPECT_EQ(Send(busA, 160, 0, 3, 0, 0), 254);
  EXPECT_EQ(Send(busA, 96 + 7, 0, 3, 0, 0), -1);
  EXPECT_EQ(sim.tGear(0, 0).u16Groups, 1u);
  EXPECT_EQ(Send(busA, 96 + 7, 0, 3, 0), -1);  // the panel's own double send
  EXPECT_EQ(sim.tGear(0, 0).u16Groups, 0x81u);
}

TEST_F(DALILink, EveryCommandGoesOutAsOftenAsTheGearNeedIt) {
  // Every command of the panel's table, sent as the panel sends it, reaches
  // the bus twice exactly when the simulated gear need it twice (their own
  // list). The commands of a device type follow ENABLE DEVICE TYPE, and
  // their callers ask for the double send (flag 0x100) when the table says
  // so. Reserved codes do nothing on a gear and are left out. The target is
  // a short address nobody has, so that no gear changes meanwhile.
  size_t n = 0;
  const tagDALICMD* table = ptDALICommandTable(&n);
  for (size_t i = 0; i < n; ++i) {
    const tagDALICMD& e = table[i];
    if (std::string(e.pszName).rfind("(reserved", 0) == 0) continue;
    for (u32 code = e.u16First; code <= e.u16Last; ++code) {
      SCOPED_TRACE(testing::Message()
                   << e.pszName << " (" << code << ", device type " << int(e.u8DeviceType) << ")");
      u32 flags = DALI_FLAG_STANDARD;
      if (e.u8DeviceType) {
        Send(busA, DALI_ENABLE_DEVICE_TYPE, e.u8DeviceType, 0, 0);
        if (e.bTwice) flags = DALI_FLAG_TWICE;
      }
      sim.vClearLog();
      Send(busA, code, 0, 3, 63, flags);
      std::vector<tagSimLogEntry> log = sim.tBusLog();
      ASSERT_FALSE(log.empty());
      const u32 frame = log.back().u32Frame;
      size_t copies = 0;
      for (const tagSimLogEntry& l : log) copies += l.u32Frame == frame;
      EXPECT_EQ(copies, bSimNeedsTwice(code, e.u8DeviceType) ? 2u : 1u) << sim.tBusLogText();
    }
  }
  // INITIALISE is one of them: a single copy leaves the gear out of the search.
  Send(busA, DALI_TERMINATE, 0, 0, 0);
  Send(busA, DALI_INITIALISE, 0, 0, 0, 0);
  EXPECT_FALSE(sim.tGear(0, 0).bInitialise);
  Send(busA, DALI_INITIALISE, 0, 0, 0);
  EXPECT_TRUE(sim.tGear(0, 0).bInitialise);
  Send(busA, DALI_TERMINATE, 0, 0, 0);
}

TEST_F(DALILink, ColourGearTakesTheTemporaryColourOnActivate) {
  auto dt8 = [&](u32 cmd) {
    Send(busA, 272, 8, 0, 0);
    return Send(busA, cmd, 0, 3, 2);
  };
  Send(busA, 257, 0x34, 0, 0);  // x = 0x1234
  Send(busA, 273, 0x12, 0, 0);
  dt8(224);
  Send(busA, 257, 0x78, 0, 0);  // y = 0x5678
  Send(busA, 273, 0x56, 0, 0);
  dt8(225);
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16X, 0xFFFF);  // not yet active
  Send(busA, 33, 0, 3, 2);                          // STORE ACTUAL LEVEL IN DTR
  Send(busA, 64 + 1, 0, 3, 2, 4);                   // STORE DTR AS SCENE 1 (twice, no DTR)
  dt8(226);                                         // ACTIVATE
  tagSimGear g = sim.tGear(0, 2);
  EXPECT_EQ(g.atSceneColour[1].u16X, 0x1234);
  EXPECT_EQ(g.atSceneColour[1].u16Y, 0x5678);
  EXPECT_EQ(g.au8Scene[1], 254);

  Send(busA, 257, 250, 0, 0);  // colour temperature 250 mirek
  Send(busA, 273, 0, 0, 0);
  dt8(231);
  dt8(226);
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16Mirek, 250);
  EXPECT_EQ(sim.tGear(0, 2).tColour.u8Type, 0x20);
  Send(busA, 257, 2, 0, 0);  // QUERY COLOUR VALUE of the colour temperature
  EXPECT_EQ(dt8(250), 0);
  EXPECT_EQ(Send(busA, 152, 0, 3, 2), 250);  // low byte in DTR
  // Recalling the scene brings its colour back.
  Send(busA, 16 + 1, 0, 0, 0);
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16X, 0x1234);
  EXPECT_EQ(sim.tGear(0, 2).tColour.u8Type, 0x10);
}

TEST_F(DALILink, AnswersAndTheirAbsence) {
  EXPECT_EQ(Send(busA, 5, 0, 0, 0), -1);     // a command: sent, no answer
  EXPECT_EQ(Send(busA, 160, 0, 3, 40), -2);  // nobody at short address 40
  EXPECT_EQ(Send(busA, 145, 0, 0, 0), 255);  // identical answers overlap
  EXPECT_EQ(Send(busA, 194, 0, 0, 0), -3);   // different answers collide
  EXPECT_EQ(Send(busA, 153, 0, 3, 2), 8);    // QUERY DEVICE TYPE
  // Extended commands answer only after ENABLE DEVICE TYPE of their type.
  EXPECT_EQ(Send(busA, 252, 0, 3, 10), -1);
  EXPECT_EQ(Send(busA, 272, 1, 0, 0), -1);
  EXPECT_EQ(Send(busA, 227, 0, 3, 10), -1);  // START FUNCTION TEST
  EXPECT_EQ(Send(busA, 272, 1, 0, 0), -1);
  EXPECT_EQ(Send(busA, 252, 0, 3, 10), 0x44);  // QUERY FAILURE STATUS
  EXPECT_EQ(Send(busA, 272, 8, 0, 0), -1);
  EXPECT_EQ(Send(busA, 249, 0, 3, 2), 0x03);  // QUERY COLOUR TYPE FEATURES
}

TEST_F(DALILink, Ostra24BitFrames) {
  // Instance 1 of device 2 answers opcode 0 with its configured byte.
  EXPECT_EQ(Send(busB, 1 << 16 | 0x100000 | 0, 0, 3, 2), 0x37);
  EXPECT_EQ(Send(busB, 2 << 16 | 0x100000 | 0, 0, 3, 2), -2);  // no such instance
  std::vector<tagSimLogEntry> log = sim.tBusLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].iBits, 24);
  EXPECT_EQ(log[0].u32Frame, 0x010500u);
  EXPECT_EQ(log[0].iBus, 1);
}

TEST_F(DALILink, FramesHeardFromOtherMastersReachTheCallback) {
  sim.vInject(0, 0xFF05);        // a wall switch: RECALL MAX LEVEL
  sim.vInject(1, 0x030F31, 24);  // an Ostra input event
  auto heard = [&] { return Heard(0).size() == 1 && Heard(1).size() == 1; };
  for (int i = 0; i < 200 && !heard(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(heard());
  EXPECT_EQ(Heard(0)[0], std::make_pair(u16(7), 0xFF05u));
  EXPECT_EQ(Heard(1)[0], std::make_pair(u16(6), 0x030F31u));
  EXPECT_EQ(sim.tGear(0, 0).u8Level, 254);  // the gear acted on it too
  // A heard frame during the exchange does not disturb the next command.
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), 254);
}

TEST_F(DALILink, FrameLightAndClickFramesReachTheInterface) {
  // The platform's device functions send through the DALI port.
  vResetBacklightFeatures();
  LCDBacklightSetFeature(1, 1);
  LCDBacklightSetFeature(52, 0x123456);
  EnableSystemSound(1);
  PlaySystemSound(1);
  EnableSystemSound(0);
  PlaySystemSound(1);  // sound off: the frame still goes out, silent
  PlaySystemSound(3);  // not a sound: nothing
  for (int i = 0; i < 200 && sim.iClicks(false) < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::vector<tagSimFrameLight> lights = sim.tFrameLights();
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_EQ(lights[0].u8Level, 100);
  EXPECT_EQ(lights[0].u8Mode, 100);
  EXPECT_EQ(lights[0].u8R, 0x12);
  EXPECT_EQ(lights[0].u8G, 0x34);
  EXPECT_EQ(lights[0].u8B, 0x56);
  EXPECT_EQ(sim.iClicks(true), 1);
  EXPECT_EQ(sim.iClicks(false), 1);
  EXPECT_EQ(sim.u32Requests(), 0u);  // none of them waits for an answer
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), 254);
}

TEST_F(DALILink, FaultsGiveTheirDefinedResult) {
  struct Case {
    const char* name;
    tagSimFaults faults;
    i32 result;
  };
  std::vector<Case> cases;
  tagSimFaults f;
  // A corrupted answer is garbled (-7), asked again by callers, and never
  // taken for a missing interface.
  f.bChecksumError = true;
  cases.push_back({"checksum error", f, -7});
  f = tagSimFaults();
  f.bWrongBus = true;
  cases.push_back({"wrong bus", f, -7});
  f = tagSimFaults();
  f.iForceStatus = 5;
  f.u8ForceSubCode = 3;
  cases.push_back({"status 5, invalid backward frame", f, -3});
  f.u8ForceSubCode = 0;
  cases.push_back({"status 5, interface error", f, -4});
  f.iForceStatus = 8;
  cases.push_back({"status 8", f, -4});
  f = tagSimFaults();
  f.bMonitorDuringWait = true;
  cases.push_back({"a heard frame while waiting", f, 254});
  f.bSameChunk = true;
  cases.push_back({"a heard frame in the same read as the answer", f, 254});
  f = tagSimFaults();
  f.bReportOwnFrames = true;
  cases.push_back({"own frames reported back", f, 254});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.vSetFaults(c.faults);
    EXPECT_EQ(Send(busA, 160, 0, 3, 0), c.result);
  }
  sim.vSetFaults(tagSimFaults());
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), 254);
  ASSERT_FALSE(Heard(0).empty());
  EXPECT_EQ(Heard(0)[0], std::make_pair(u16(7), 0xFF05u));
}

// Answers that carry a backward frame reported invalid, on every one or on
// every second, as on a bus whose backward frames cannot be read; answers
// without one stay as they are unless the quiet line is noisy too. Answers
// lost after the frame went out: the gear act, the panel gets none (-4).
TEST_F(DALILink, InvalidBackwardFramesAndLostAnswersAsSwitched) {
  const struct {
    const char* name;
    u32 invalidEvery;
    bool whenNone;
    std::vector<i32> levels;  // QUERY ACTUAL LEVEL of short 0, then 1, ... in turn
    i32 nobody;               // QUERY ACTUAL LEVEL of short 40, where no gear is
  } cases[] = {
      {"every", 1, false, {-3, -3, -3}, -2},
      {"every second", 2, false, {254, -3, 254, -3}, -2},
      {"every, the quiet line too", 1, true, {-3, -3}, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tagSimFaults f;
    f.u32InvalidBackwardEvery = c.invalidEvery;
    f.bInvalidWhenNone = c.whenNone;
    sim.vSetFaults(f);
    sim.vClearLog();
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(Send(busA, 160, 0, 3, 0), c.levels[i]) << i;
    EXPECT_EQ(Send(busA, 5, 0, 3, 1), -1);  // a command without an answer is sent as ever
    sim.vSetFaults(f);                      // the count starts again
    EXPECT_EQ(Send(busA, 160, 0, 3, 40), c.nobody);
    const std::vector<tagSimLogEntry> log = sim.tBusLog();
    ASSERT_EQ(log.size(), c.levels.size() + 2);
    for (size_t i = 0; i < c.levels.size(); ++i) {
      EXPECT_EQ(log[i].u8Status, c.levels[i] == -3 ? 3 : 2) << i;
      EXPECT_EQ(log[i].strText.find("(backward frame invalid)") != std::string::npos, c.levels[i] == -3) << i;
    }
  }
  sim.vSetFaults(tagSimFaults());
  ASSERT_EQ(Send(busA, 160, 0, 3, 1), 254);

  // Every second answer lost: the lost one times out, its frame acted.
  tagSimFaults f;
  f.u32LoseAnswerEvery = 2;
  sim.vSetFaults(f);
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), 254);
  EXPECT_EQ(Send(busA, 6, 0, 3, 1), -4);  // RECALL MIN LEVEL
  EXPECT_EQ(sim.tGear(0, 1).u8Level, sim.tGear(0, 1).u8Min);
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), sim.tGear(0, 1).u8Min);
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), -4);
  const std::vector<tagSimLogEntry> log = sim.tBusLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log.back().strText.find("(answer lost)"), std::string::npos) << log.back().tLine();
  sim.vSetFaults(tagSimFaults());
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), sim.tGear(0, 1).u8Min);
}

TEST_F(DALILink, SilentOrLateInterfaceIsAnInterfaceError) {
  tagSimFaults f;
  f.bNoAnswer = true;
  sim.vSetFaults(f);
  auto t0 = Clock::now();
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), -4);
  long ms = MsSince(t0);
  EXPECT_GE(ms, 990);
  EXPECT_LT(ms, 3000);

  // An answer after the time-out is not taken as the answer of the next request.
  f = tagSimFaults();
  f.u32LateAnswerMs = 1100;
  sim.vSetFaults(f);
  const u32 stale = DALIPort.u32StaleAnswers();
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), -4);
  sim.vSetFaults(tagSimFaults());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(DALIPort.u32StaleAnswers(), stale + 1);  // it came while nobody waited
  EXPECT_EQ(Send(busA, 998, 1, 3, 1), -1);
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), 85);
}

TEST_F(DALILink, LateAnswerArrivingDuringTheNextRequestIsDropped) {
  // Gear 0 stays at 254, gear 1 goes to 85: the two answers cannot be mixed up.
  ASSERT_EQ(Send(busA, 998, 1, 3, 1), -1);
  const u32 stale = DALIPort.u32StaleAnswers();
  tagSimFaults f;
  f.u32LateAnswerMs = 1100;
  f.u32LateAnswerCount = 1;
  sim.vSetFaults(f);
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), -4);  // answered after its time-out
  // The interface answers in order: the late answer reaches the panel while
  // the next query waits, just before that query's own answer.
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), 85);
  EXPECT_EQ(DALIPort.u32StaleAnswers(), stale + 1);
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), 254);
  EXPECT_EQ(Send(busA, 160, 0, 3, 1), 85);
  EXPECT_EQ(DALIPort.u32StaleAnswers(), stale + 1);
  // The simulator answered the late query as the gear stood: 254 from gear 0.
  std::vector<tagSimLogEntry> log = sim.tBusLog();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[log.size() - 4].u32Frame, 0x01A0u);
  EXPECT_EQ(log[log.size() - 4].u8Answer, 254);
}

namespace {
// Frames heard on bus A with the thread that handed them on.
std::vector<std::pair<u32, std::thread::id>> g_heardOn;
int HeardOn(u16 /*code*/, u32 frame) {
  std::lock_guard<std::mutex> lk(g_heardMtx);
  g_heardOn.push_back({frame, std::this_thread::get_id()});
  return 0;
}
std::vector<u32> HeardOnFrames() {
  std::lock_guard<std::mutex> lk(g_heardMtx);
  std::vector<u32> v;
  for (const auto& h : g_heardOn) v.push_back(h.first);
  return v;
}
}  // namespace

TEST_F(DALILink, FramesHeardWhileACommandWaitsAreHandedOnInOrderBeforeItReturns) {
  // The waiting command reads its answer itself; the frames heard meanwhile
  // still reach the bus callback on the reader thread, in the order they
  // came, and before the command returns.
  busA.bInstallDALICmdHandler(&HeardOn);
  for (bool sameChunk : {false, true}) {
    SCOPED_TRACE(sameChunk ? "heard frame and answer in one read" : "heard frame before the answer");
    {
      std::lock_guard<std::mutex> lk(g_heardMtx);
      g_heardOn.clear();
    }
    tagSimFaults f;
    f.bMonitorDuringWait = true;
    f.u32MonitorFrame = 0xA302;  // DTR 2: no gear reacts
    f.bSameChunk = sameChunk;
    sim.vInject(0, 0xA301);  // heard before the command
    sim.vSetFaults(f);
    EXPECT_EQ(Send(busA, 160, 0, 3, 0), 254);
    EXPECT_EQ(HeardOnFrames(), (std::vector<u32>{0xA301, 0xA302}));
    sim.vSetFaults(tagSimFaults());
    sim.vInject(0, 0xA303);  // heard after it
    for (int i = 0; i < 200 && HeardOnFrames().size() < 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(HeardOnFrames(), (std::vector<u32>{0xA301, 0xA302, 0xA303}));
    std::lock_guard<std::mutex> lk(g_heardMtx);
    for (const auto& h : g_heardOn) EXPECT_NE(h.second, std::this_thread::get_id()) << std::hex << h.first;
  }
}

TEST_F(DALILink, AnAnswerAtTheTimeOutIsTakenOrDroppedButNeverLostOrReused) {
  // An answer that comes just before, at or just after the 1000 ms time-out:
  // the waiting command either takes it or times out and it is counted as
  // stale, whoever reads it (the command at its deadline, the reader after
  // the hand-back, or the next command); the next command gets its own.
  // Gear 0 stands at 254, gear 1 at 85, so a reused answer shows.
  ASSERT_EQ(Send(busA, 998, 1, 3, 1), -1);
  for (u32 late : {990u, 1000u, 1010u}) {
    SCOPED_TRACE(late);
    const u32 stale = DALIPort.u32StaleAnswers();
    tagSimFaults f;
    f.u32LateAnswerMs = late;
    f.u32LateAnswerCount = 1;
    sim.vSetFaults(f);
    const i32 r = Send(busA, 160, 0, 3, 0);
    EXPECT_TRUE(r == 254 || r == -4) << r;
    EXPECT_EQ(Send(busA, 160, 0, 3, 1), 85);
    EXPECT_EQ(DALIPort.u32StaleAnswers(), stale + (r == -4 ? 1u : 0u));
  }
  sim.vSetFaults(tagSimFaults());
}

// The panel's own added latency is measured in bench/; here only that a slow
// answer is waited for and not mistaken for a time-out.
TEST_F(DALILink, SlowAnswerIsWaitedFor) {
  tagSimFaults f;
  f.u32LateAnswerMs = 50;
  sim.vSetFaults(f);
  auto t0 = Clock::now();
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), 254);
  long ms = MsSince(t0);
  EXPECT_GE(ms, 50);
  EXPECT_LT(ms, 900);
}

TEST_F(DALILink, RandomAddressSearchAssignsEveryGear) {
  // Identical answers from several gear overlap: COMPARE stays valid.
  ASSERT_EQ(Send(busB, 258, 255, 0, 0), -1);  // INITIALISE gear without address
  ASSERT_EQ(Send(busB, 259, 0, 0, 0), -1);    // RANDOMISE
  u8 next = 2;
  for (int found = 0; found < 5; ++found) {
    auto setSearch = [&](u32 a) {
      Send(busB, 264, a >> 16 & 0xFF, 0, 0);
      Send(busB, 265, a >> 8 & 0xFF, 0, 0);
      Send(busB, 266, a & 0xFF, 0, 0);
    };
    setSearch(0xFFFFFF);
    if (Send(busB, 260, 0, 0, 0) == -2) break;  // nobody left
    u32 lo = 0, hi = 0xFFFFFF;
    while (lo < hi) {
      u32 mid = (lo + hi) / 2;
      setSearch(mid);
      i32 r = Send(busB, 260, 0, 0, 0);
      if (r == 255 || r == -3)
        hi = mid;
      else
        lo = mid + 1;
    }
    setSearch(lo);
    EXPECT_EQ(Send(busB, 269, 0, 0, 0), 255);     // QUERY SHORT ADDRESS: none yet
    Send(busB, 267, next, 0, 0);                  // PROGRAM SHORT ADDRESS
    EXPECT_EQ(Send(busB, 268, next, 0, 0), 255);  // VERIFY SHORT ADDRESS
    Send(busB, 261, 0, 0, 0);                     // WITHDRAW
    ++next;
  }
  Send(busB, 256, 0, 0, 0);  // TERMINATE
  ASSERT_EQ(next, 5);
  std::vector<u8> shorts;
  for (size_t i = 0; i < sim.nGear(1); ++i) shorts.push_back(sim.tGear(1, i).u8Short);
  std::sort(shorts.begin(), shorts.end());
  EXPECT_EQ(shorts, (std::vector<u8>{2, 3, 4}));
  for (size_t i = 0; i < sim.nGear(1); ++i) EXPECT_FALSE(sim.tGear(1, i).bInitialise);
  EXPECT_EQ(Send(busB, 160, 0, 3, 3), 254);
}

TEST_F(DALILink, ClosedPortAndReopen) {
  busA.bDALIBusClose();
  EXPECT_FALSE(DALIPort.bIsOpen());
  EXPECT_EQ(Send(busA, 160, 0, 3, 0), -5);
  const u8 b[1] = {0};
  EXPECT_FALSE(DALIPort.bWrite(b, 1, false, 0));
  EXPECT_EQ(u8DaliOut(0x01A0, 0, 1, 0, 0), 4);
  // Close and open again at once: one reader parses every answer exactly once.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(busA.bDaliBusOpen(0));
    busA.bDALIBusClose();
  }
  ASSERT_TRUE(busA.bDaliBusOpen(0));
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Send(busA, 160, 0, 3, 1), 254) << i;
  EXPECT_EQ(sim.u32Requests(), 20u);
}

TEST(DALIPortOpen, PortZeroAndMissingDeviceGiveFalse) {
  CRS232Yn port;
  CRS232::vSetDevicePath("");
  EXPECT_FALSE(port.bOpen(0, 38400));
  EXPECT_EQ(CRS232::tGetDeviceName(1), "/dev/ttyS0");
  EXPECT_EQ(CRS232::tGetDeviceName(3), "/dev/ttyS2");
  CRS232::vSetDevicePath("/nonexistent/tty");
  EXPECT_FALSE(port.bOpen(1, 38400));
  EXPECT_FALSE(port.bIsOpen());
  CRS232::vSetDevicePath("");
}

// An interface not plugged in at start: its serial path does not exist and
// the port does not open; plugged in, the same path opens and the gear answer.
TEST(DALIPortOpen, AnInterfaceNotPluggedInHasNoSerialDeviceUntilItIs) {
  TempDir dir;
  CDaliSim sim;
  StartSimulatorAsSerialDevice(sim, "gear A short=3 type=6 level=200\n");
  const std::string path = dir.Path() + "dali-interface";
  UseAbsentSerialDevice(sim, path);
  EXPECT_FALSE(std::filesystem::exists(path));
  MARMDALIBus bus;
  bus.bDaliBusOpen(0);  // the bus is open with its port closed
  EXPECT_FALSE(DALIPort.bIsOpen());
  EXPECT_LT(bus.i32SendDALICommand(160, 0, 3, 3, 255, 4), 0);
  EXPECT_EQ(sim.u32Requests(), 0u);
  bus.bDALIBusClose();
  sim.vSetAbsent(false);
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_TRUE(bus.bDaliBusOpen(0));
  ASSERT_TRUE(DALIPort.bIsOpen());
  EXPECT_EQ(bus.i32SendDALICommand(160, 0, 3, 3, 255, 4), 200);
  bus.bDALIBusClose();
  sim.vSetAbsent(true);
  EXPECT_FALSE(std::filesystem::exists(path));
  StopSimulatorAsSerialDevice(sim);
}

namespace {
// A bare pseudo-terminal peer that records what the panel writes and, when
// told to, answers every DALI request with status 0.
class PtyPeer {
 public:
  PtyPeer() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(m_master);
    unlockpt(m_master);
    m_slave = ptsname(m_master);
    int s = open(m_slave.c_str(), O_RDWR | O_NOCTTY);  // keep the slave side alive
    m_keep = s;
    m_thread = std::thread([this] { Run(); });
  }
  ~PtyPeer() {
    m_stop = true;
    m_thread.join();
    close(m_keep);
    close(m_master);
  }
  std::vector<u8> Bytes() {
    std::lock_guard<std::mutex> lk(m_mtx);
    return m_bytes;
  }
  std::atomic<bool> m_answer{false};
  std::atomic<bool> m_partialFirst{false};  // a torn frame, a pause, then the answer
  std::string m_slave;

 private:
  void Run() {
    CYnParser parser;
    while (!m_stop) {
      struct pollfd p = {m_master, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      u8 buf[256];
      ssize_t n = read(m_master, buf, sizeof buf);
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> lk(m_mtx);
        m_bytes.insert(m_bytes.end(), buf, buf + n);
      }
      parser.i32Feed(buf, static_cast<i32>(n), &PtyPeer::OnFrame, this);
    }
  }
  static void OnFrame(void* ctx, const YnFRAME& f, i32) {
    PtyPeer* self = static_cast<PtyPeer*>(ctx);
    if (!self->m_answer || f.u8Cmd != 0x22) return;
    u8 ans[11] = {f.au8Data[0], f.au8Data[1], 2, 3, 0, 0, 0x42, 0, 0, 0, 0};
    if (self->m_partialFirst) {
      const u8 torn[5] = {0x59, 0x22, 0x0B, 1, 2};
      if (write(self->m_master, torn, sizeof torn) < 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    u8 wire[YN_MAX_WIRE];
    u32 n = u32YnBuild(0x22, ans, 11, wire);
    if (write(self->m_master, wire, n) < 0) {
    }
  }
  int m_master = -1, m_keep = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mtx;
  std::vector<u8> m_bytes;
};
}  // namespace

TEST(DALIPortRequest, RequestBytesAndSequence) {
  hosttest::Reset();
  hosttest::UseRealTime(true);
  PtyPeer peer;
  peer.m_answer = true;
  CRS232::vSetDevicePath(peer.m_slave);
  // The peer answers no version query, so the port is opened without the
  // firmware check of bDaliPortOpen.
  ASSERT_TRUE(DALIPort.bOpen(1, 38400));
  DALIPort.m_u8PortOpen = 1;
  // The sequence byte counts on and wraps, leaving out 255, the probe's own.
  DALIPort.m_u8Sequence = 254;
  EXPECT_EQ(u8DaliOut(0x01A0, 0, 1, 1, 0), 1);
  EXPECT_EQ(GetDALIAnswer(1), 0x0142);
  EXPECT_EQ(u8DaliOut(0x030F31, 0, 2, 0, 0), 1);
  EXPECT_EQ(u8DaliOut(0xFF05, 0, 1, 0, 0), 1);
  DALI_PortClose(0);
  CRS232::vSetDevicePath("");
  auto frame = [](std::vector<u8> d) {
    std::vector<u8> w(YN_MAX_WIRE);
    w.resize(u32YnBuild(0x22, d.data(), static_cast<u32>(d.size()), w.data()));
    return w;
  };
  std::vector<u8> want;
  for (auto& f :
       {frame({254, 1, 0, 3, 0, 0, 0x01, 0xA0, 0, 0, 0}), frame({0, 0, 0, 4, 0, 0x03, 0x0F, 0x31, 0, 0, 0}),
        frame({1, 0, 0, 3, 0, 0, 0xFF, 0x05, 0, 0, 0})})
    want.insert(want.end(), f.begin(), f.end());
  EXPECT_EQ(peer.Bytes(), want);
}

TEST(DALIPortRequest, TornFrameBeforeAPauseIsDropped) {
  // The bytes of a frame cut short must not swallow the answer after them.
  hosttest::Reset();
  hosttest::UseRealTime(true);
  PtyPeer peer;
  peer.m_answer = true;
  peer.m_partialFirst = true;
  CRS232::vSetDevicePath(peer.m_slave);
  // The peer answers no version query: open without the firmware check.
  ASSERT_TRUE(DALIPort.bOpen(1, 38400));
  DALIPort.m_u8PortOpen = 1;
  EXPECT_EQ(u8DaliOut(0x01A0, 0, 1, 0, 0), 1);
  EXPECT_EQ(GetDALIAnswer(0), 0x0142);
  DALI_PortClose(0);
  CRS232::vSetDevicePath("");
}

TEST(DALIPortRequest, SilentPeerTimesOutOnTheHostClock) {
  // With the tests' clock, the wait is accounted in 10 ms slices on it.
  hosttest::Reset();
  PtyPeer peer;
  CRS232::vSetDevicePath(peer.m_slave);
  CRS232Yn port;
  ASSERT_TRUE(port.bOpen(1, 38400));
  YnFRAME f{};
  f.u8Cmd = 0x14;
  f.u8Len = 1;
  const u32 t0 = HostMonotonicMs();
  EXPECT_FALSE(port.bSendAndReceiveFrame(&f, 100));
  EXPECT_EQ(HostMonotonicMs() - t0, 100u);
  EXPECT_EQ(f.u8Cmd, 0x14);  // unchanged on a time-out
  const u8 b[1] = {0};
  EXPECT_TRUE(port.bWrite(b, 1, false, 0));  // without waiting, always true
  port.bClosePort();
  CRS232::vSetDevicePath("");
}

TEST(DaliSimInstallation, BadLinesAreRefusedWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"gear C short=1", "line 1: bus must be A or B"},
      {"# comment\ngear A short=64", "line 2: short must be 0-63 or none"},
      {"gear A groups=1,16", "line 1: groups are 0-15"},
      {"gear A colour=purple", "line 1: colour is a list of xy, tc, rgb, rgbwaf"},
      {"lamp A", "line 1: unknown entry 'lamp'"},
      {"firmware 1.3", "line 1: firmware needs major.minor.patch"},
      {"ostra B address=2 value=1:300:5", "line 1: value needs instance:opcode:answer"},
      {"gear A short", "line 1: expected key=value, got 'short'"},
  };
  for (const auto& c : cases) {
    CDaliSim sim;
    std::string err;
    EXPECT_FALSE(sim.bLoadInstallation(c.text, &err)) << c.text;
    EXPECT_EQ(err, c.error);
  }
  CDaliSim sim;
  std::string err;
  ASSERT_TRUE(sim.bLoadInstallationFile(VANTOR_SOURCE_DIR "/tools/dalisim/demo.install", &err)) << err;
  EXPECT_GT(sim.nGear(0), 0u);
  EXPECT_GT(sim.nGear(1), 0u);
}

TEST_F(DALILink, VersionQueryThroughTheBootLoaderTransport) {
  YnFRAME req{}, ans{};
  req.u8Cmd = 0x14;
  req.u8Len = 1;
  EXPECT_FALSE(LDALI::bYnSendReceive(&req, &ans, 100, nullptr));
  ASSERT_TRUE(LDALI::bYnSendReceive(&req, &ans, 100, &DALIPort));
  EXPECT_EQ(ans.u8Cmd, 0x20);
  ASSERT_EQ(ans.u8Len, 3);
  EXPECT_EQ(ans.au8Data[0], 1);
  EXPECT_EQ(ans.au8Data[1], 3);
  EXPECT_EQ(ans.au8Data[2], 10);
  // Unanswered: the answer frame holds the request.
  req.u8Cmd = 0x0C;
  req.au8Data[0] = 2;
  EXPECT_FALSE(LDALI::bYnSendReceive(&req, &ans, 50, &DALIPort));
  EXPECT_EQ(ans.u8Cmd, 0x0C);
  EXPECT_EQ(ans.au8Data[0], 2);
}

TEST(DaliSimRule, WhichFramesExpectAnAnswer) {
  const struct {
    u16 frame;
    u8 enabled;
    bool expected;
  } cases[] = {
      {0x01A0, 0, true},  {0xFF90, 0, true},  {0x81DF, 0, true}, {0x018F, 0, false},
      {0x00A0, 0, false},  // direct arc power
      {0xA900, 0, true},  {0xB903, 0, true},  {0xBB00, 0, true}, {0xA500, 0, false},
      {0xA3A0, 0, false},  // DTR carries 160 as data, not a query
      {0x01FC, 0, false}, {0x01FF, 0, true},  {0x01F7, 8, true}, {0x01FC, 8, true},
      {0x01FD, 8, false}, {0x01E2, 8, false}, {0x01F1, 1, true}, {0x01FD, 1, true},
      {0x01FE, 1, false}, {0x01F0, 1, false}, {0x01F7, 1, true}, {0x01FF, 8, true},
      {0x01FF, 6, true},  {0x01F9, 6, false},  // every type has QUERY EXTENDED VERSION NUMBER
  };
  for (const auto& c : cases)
    EXPECT_EQ(bSimExpectsAnswer(c.frame, c.enabled), c.expected)
        << std::hex << c.frame << " after type " << int(c.enabled);
}
