// Scenes, levels and colour end to end: the bus extension over the panel's
// serial port to the interface simulator, checked against the simulated gear
// and the simulator's bus log.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LDALI.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MDALIBusEx.h"
#include "SimFixture.h"

namespace {
const char* kInstallation = R"(
gear A short=0 type=6 groups=1
gear A short=1 type=6 groups=1,2
gear A short=2 type=8 colour=xy,tc groups=3
gear A short=3 type=8 colour=rgbwaf groups=3
gear B short=0 type=6 groups=1
)";

// A bus monitor as the data model keeps one: the DTR heard from another
// controller, and the fade time it stores from it, written on the reader thread.
MDALIBusEx* g_pMonitoredBus = nullptr;
int Monitor(u16, u32 frame) {
  MDALIBusEx* bus = g_pMonitoredBus;
  if (!bus) return 0;
  if ((frame >> 8) == 0xA3) bus->m_u8DTRMirror.store(frame & 0xFF);
  if (frame == 0xFF2E) bus->SetLastFadeTime(255, bus->m_u8DTRMirror.load() & 0xFF);
  return 0;
}

class BusExLink : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kInstallation);
    ASSERT_TRUE(busA.bDaliBusOpen(0));
    ASSERT_TRUE(busB.bDaliBusOpen(1));
  }
  void TearDown() override {
    SetDALICmdHandler(0, nullptr);
    g_pMonitoredBus = nullptr;
    busB.bDALIBusClose();
    busA.bDALIBusClose();
    StopSim();
  }
  // The frames the panel put on bus A since the last call, in hex.
  std::string Frames() {
    std::string s = SimFixture::Frames(0);
    sim.vClearLog();
    return s;
  }
  tagSimGear Gear(size_t i) { return sim.tGear(0, i); }
  // The actual RGBWAF channels [from, to) of gear i.
  std::vector<u8> Channels(size_t i, int from, int to) {
    tagSimGear g = Gear(i);
    return std::vector<u8>(g.tColour.au8RGBWAF + from, g.tColour.au8RGBWAF + to);
  }

  MDALIBusEx busA, busB;
};
}  // namespace

TEST_F(BusExLink, ScenesAndLevelsChangeTheGearWithTheFadeSentOnlyWhenItChanged) {
  // Scene 2: 50 % for group 1, MASK (not in the scene) for group 3.
  EXPECT_EQ(busA.SaveScene(2, 1, 50, 0), DALI_RES_NO_ANSWER);
  EXPECT_EQ(busA.SaveScene(2, 3, 255, 1), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(0).au8Scene[2], 228);
  EXPECT_EQ(Gear(1).au8Scene[2], 228);
  EXPECT_EQ(Gear(2).au8Scene[2], 255);
  EXPECT_EQ(busA.SetLightLevel(10, 255, 255), DALI_RES_NO_ANSWER);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Gear(i).u8Level, 169) << i;
  Frames();

  EXPECT_EQ(busA.RecallScene(2, 5, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "A305 FF2E FF2E FF12");
  EXPECT_EQ(Gear(0).u8Level, 228);
  EXPECT_EQ(Gear(1).u8Level, 228);
  EXPECT_EQ(Gear(2).u8Level, 169);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Gear(i).u8FadeTime, 5) << i;

  EXPECT_EQ(busA.RecallScene(2, 5, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "FF12");

  // A level with a new fade time for group 2 reaches only that group.
  EXPECT_EQ(busA.SetLightLevel(100, 2, 3), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "A303 852E 852E 84FE");
  EXPECT_EQ(Gear(1).u8FadeTime, 3);
  EXPECT_EQ(Gear(0).u8FadeTime, 5);
  EXPECT_EQ(Gear(1).u8Level, 254);
  EXPECT_EQ(Gear(0).u8Level, 228);
  EXPECT_EQ(busA.SetLightLevel(0, 2, 3), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "8400");
  EXPECT_EQ(Gear(1).u8Level, 0);

  // The sequencer sends the fade time every time.
  EXPECT_EQ(busA.RecallScene_Sequencer(2, 5, 1), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "A305 FF2E FF2E 8312");
  EXPECT_EQ(Gear(1).u8FadeTime, 5);
  EXPECT_EQ(Gear(1).u8Level, 228);

  // Removed from the scene, group 1 no longer follows it.
  EXPECT_EQ(busA.SetLightLevel(100, 255, 255), DALI_RES_NO_ANSWER);
  EXPECT_EQ(busA.RemoveFromScene(2, 2, 1), -1);
  EXPECT_EQ(busA.RecallScene(2, 16, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(0).au8Scene[2], 255);
  EXPECT_EQ(Gear(0).u8Level, 254);

  // Bus B heard nothing of it.
  EXPECT_EQ(sim.tGear(1, 0).u8Level, 254);
  EXPECT_EQ(sim.tGear(1, 0).u8FadeTime, 0);
}

TEST_F(BusExLink, EachColourKindChangesTheColourGear) {
  EXPECT_EQ(busA.SetXY(0x55554444, 3, 2, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).tColour.u8Type, 0x10);
  EXPECT_EQ(Gear(2).tColour.u16X, 0x5555);
  EXPECT_EQ(Gear(2).tColour.u16Y, 0x4444);
  EXPECT_EQ(Gear(0).tColour.u8Type, 0);  // not colour gear

  EXPECT_EQ(busA.SetColorTemperatureMirek(250, 3, 2, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).tColour.u8Type, 0x20);
  EXPECT_EQ(Gear(2).tColour.u16Mirek, 250);
  EXPECT_EQ(busA.SetColorTemperatureStepUpDown(3, 2, true, 3), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).tColour.u16Mirek, 253);
  EXPECT_EQ(busA.SetColorTemperatureStepUpDown(3, 2, false, 1), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).tColour.u16Mirek, 252);
  EXPECT_EQ(busA.SetColorTemperature(2500, 2, 3, true), DALI_RES_NO_ANSWER);  // group 3: both colour gear
  EXPECT_EQ(Gear(2).tColour.u16Mirek, 400);
  EXPECT_EQ(Gear(3).tColour.u16Mirek, 400);

  EXPECT_EQ(busA.SetRGB(0x102030, 3, 3, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(3).tColour.u8Type, 0x80);
  EXPECT_EQ(Channels(3, 0, 3), (std::vector<u8>{0x10, 0x20, 0x30}));
  EXPECT_EQ(busA.SetWAF(0x405060, 3, 3, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Channels(3, 3, 6), (std::vector<u8>{0x40, 0x50, 0x60}));
  EXPECT_EQ(busA.SetRGBWAF(0x010203, 0x040506, 3, 3, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Channels(3, 0, 6), (std::vector<u8>{1, 2, 3, 4, 5, 6}));

  // Without ACTIVATE the colour is only the temporary one.
  EXPECT_EQ(busA.SetRGB(0x0A0B0C, 3, 3, false), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(3).tColour.au8RGBWAF[0], 1);
  EXPECT_EQ(Gear(3).tTemp.au8RGBWAF[0], 0x0A);

  // A colour scene: stored with the actual level, recalled with its colour.
  EXPECT_EQ(busA.SetLightLevel(50, 3, 255), DALI_RES_NO_ANSWER);
  EXPECT_EQ(busA.StoreRGBScene(4, 0x0A0B0C, 3, 3, false, false), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(3).au8Scene[4], 228);
  EXPECT_EQ(busA.SetRGB(0x000000, 3, 3, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(busA.SetLightLevel(100, 3, 255), DALI_RES_NO_ANSWER);
  EXPECT_EQ(busA.RecallScene(4, 16, 3), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(3).u8Level, 228);
  EXPECT_EQ(Channels(3, 0, 3), (std::vector<u8>{0x0A, 0x0B, 0x0C}));

  EXPECT_EQ(busA.StoreXYScene(5, 0x30002000, 3, 2, true), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).au8Scene[5], 255);  // MASK: the gear does not take part
  EXPECT_EQ(busA.StoreXYScene(5, 0x30002000, 3, 2, false), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).au8Scene[5], Gear(2).u8Level);
  EXPECT_EQ(Gear(2).tColour.u8Type, 0x20);  // storing leaves the actual colour
  EXPECT_EQ(busA.RecallScene(5, 16, 3), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Gear(2).tColour.u8Type, 0x10);
  EXPECT_EQ(Gear(2).tColour.u16X, 0x3000);
  EXPECT_EQ(Gear(2).tColour.u16Y, 0x2000);
}

TEST_F(BusExLink, AFadeTimeHeardFromAnotherControllerIsNotSentAgain) {
  g_pMonitoredBus = &busA;
  busA.bInstallDALICmdHandler(&Monitor);
  EXPECT_EQ(busA.RecallScene(2, 5, 16), DALI_RES_NO_ANSWER);
  Frames();
  sim.vInject(0, 0xA309);
  sim.vInject(0, 0xFF2E);
  sim.vInject(0, 0xFF2E);
  for (int i = 0; i < 500 && busA.GetLastFadeTime(255) != 9; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(busA.GetLastFadeTime(255), 9);
  EXPECT_EQ(Gear(0).u8FadeTime, 9);

  EXPECT_EQ(busA.RecallScene(2, 9, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "FF12");
  EXPECT_EQ(busA.RecallScene(2, 5, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(), "A305 FF2E FF2E FF12");
  EXPECT_EQ(Gear(0).u8FadeTime, 5);
}
