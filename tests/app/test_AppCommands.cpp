// The data model's light, scene and colour commands over the serial link to
// the interface simulator, checked against the simulator's bus log and gear.
#include <functional>
#include <memory>
#include <vector>

#include "AppSimFixture.h"
#include "LDevice.h"
#include "MArchive.h"

namespace {

class Commands : public AppSimTest {};

TEST_F(Commands, RawCommandsGoToTheSelectedBuses) {
  struct {
    const char* name;
    u8 bus;
    u8 kind, addr;
    u32 result;
    const char* onA;
    const char* onB;
  } cases[] = {
      // RECALL MAX LEVEL; a short address above 63 is a device of bus B.
      {"A short 70", 0, 3, 70, 0xFFFFFFFF, "", "0D05"},
      {"none short 70", 222, 3, 70, 0xFFFF, "", ""},
      {"A group 4", 0, 2, 4, 0xFFFFFFFF, "8905", ""},
      {"B group 4", 1, 2, 4, 0xFFFFFFFF, "", "8905"},
      {"both broadcast", 255, 255, 0, 0xFFFFFFFF, "FF05", "FF05"},
      {"bus 5", 5, 255, 0, 0xFFFF, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.vClearLog();
    EXPECT_EQ(data->u32SendDALICommand(c.bus, DALI_RECALL_MAX_LEVEL, 0, c.kind, c.addr, DALI_FLAG_STANDARD),
              c.result);
    EXPECT_EQ(Frames(0), c.onA);
    EXPECT_EQ(Frames(1), c.onB);
  }
}

TEST_F(Commands, BothBusesReturnBusBsResultEvenWhenBusAFailed) {
  data->m_tDALIBusA.m_u8Open = 0;  // bus A refuses: -5
  // QUERY ACTUAL LEVEL (160) to group 3: only bus B's short 0 answers.
  const u32 r =
      data->u32SendDALICommand(DALI_BUS_BOTH, DALI_QUERY_ACTUAL_LEVEL, 0, ADDR_GROUP, 3, DALI_FLAG_STANDARD);
  data->m_tDALIBusA.m_u8Open = 1;
  EXPECT_EQ(r, sim.tGear(1, 0).u8Level);
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "87A0");
}

// The operations that store into the gear of both buses give bus A's
// failure even when bus B carried its frames: a scene stored on one bus only
// is not stored. Bus B still gets its frames.
TEST_F(Commands, AStoreOnBothBusesIsCarriedOnlyWhenBothCarriedIt) {
  const struct {
    const char* name;
    std::function<i32()> store;
  } stores[] = {
      {"scene level", [this] { return data->i32SaveScene(2, 1, 50); }},
      {"xy scene", [this] { return data->i32StoreXYScene(2, 0x30002000, ADDR_GROUP, 3, false); }},
      {"RGBWAF scene",
       [this] { return data->i32StoreRGBWAFScene(2, 0x010203, 0x040506, ADDR_GROUP, 2, false, false); }},
      {"removal", [this] { return data->i32RemoveFromScene(2, ADDR_GROUP, 1); }},
      {"colour temperature",
       [this] { return data->i32SetColorTemperature(4000, DALI_BUS_BOTH, ADDR_GROUP, 3, false); }},
      {"level", [this] { return data->i32SetLightLevel(50, 1, 255); }},
  };
  for (const auto& c : stores) {
    SCOPED_TRACE(c.name);
    sim.vClearLog();
    EXPECT_EQ(c.store(), DALI_RES_NO_ANSWER);
    data->m_tDALIBusA.m_u8Open = 0;  // bus A refuses: -5
    sim.vClearLog();
    EXPECT_EQ(c.store(), DALI_RES_BUS_CLOSED);
    data->m_tDALIBusA.m_u8Open = 1;
    EXPECT_EQ(Frames(0), "");
    EXPECT_NE(Frames(1), "");
  }
}

TEST_F(Commands, ColourTemperatureOfSelectedGroupsGoesToBothBusesCommandByCommand) {
  EXPECT_EQ(data->i32SetColorTemperature_active_groups_only(0, 0xFFFF), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Order(), "");
  EXPECT_EQ(data->i32SetColorTemperature_active_groups_only(4000, 0x0005),
            DALI_RES_NO_ANSWER);  // 250 mirek, groups 0 and 2
  const char* perBus = "C300 A3FA C108 81E7 C108 85E7 C108 81E2 C108 85E2";
  EXPECT_EQ(Frames(0), perBus);
  EXPECT_EQ(Frames(1), perBus);
  EXPECT_EQ(Order(), "ABABABABABABABABABAB");
  // The colour gear of group 2 took the temperature.
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16Mirek, 250);
}

TEST_F(Commands, SceneRecallReachesBothBusesAndTheStatus) {
  data->m_atScene[3].u8Used = 1;
  data->m_atScene[3].au8Level[0] = 40;
  EXPECT_EQ(data->i32RecallScene(3, 255, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(0), "FF13");
  EXPECT_EQ(Frames(1), "FF13");
  sim.vClearLog();
  EXPECT_EQ(data->i32RecallScene(3, 255, 4), DALI_RES_NO_ANSWER);
  EXPECT_EQ(Frames(0), "8913");
  EXPECT_EQ(Frames(1), "8913");
  // Scenes above 15 send nothing.
  sim.vClearLog();
  EXPECT_EQ(data->i32RecallScene(16, 255, 255), DALI_RES_BAD_ADDRESS);
  EXPECT_EQ(Order(), "");
}

TEST_F(Commands, ColourMirrorsAndBusSelection) {
  const u32 lastRGB = data->m_u32LastRGBBroad;
  EXPECT_EQ(data->i32SetRGB(0xFFFFFF, 255, 0, true, 255),
            DALI_RES_NO_ANSWER);  // not set: no mirror, still sent
  EXPECT_EQ(data->m_u32LastRGBBroad, lastRGB);
  EXPECT_NE(Frames(0), "");
  EXPECT_NE(Frames(1), "");

  sim.vClearLog();
  data->m_au32LastLWAF[5] = 0x7F000000;
  EXPECT_EQ(data->i32SetWAF(0x102030, 2, 5, false, 0), DALI_RES_NO_ANSWER);
  EXPECT_EQ(data->m_au32LastLWAF[5], 0x7F102030u);
  EXPECT_NE(Frames(0), "");
  EXPECT_EQ(Frames(1), "");

  struct {
    int delta;
    u32 start, index;
  } ring[] = {{-1, 0, 47}, {49, 0, 1}, {48, 5, 5}, {-49, 0, 47}, {1, 200, 9}};
  for (const auto& r : ring) {
    data->m_u32RgbPlusMinusIndex = r.start;  // may come from a file, out of range
    EXPECT_EQ(data->i32RgbPlusMinus(r.delta, 2, 1, 222), DALI_RES_NO_ANSWER);
    EXPECT_EQ(data->m_u32RgbPlusMinusIndex, r.index) << r.delta << " from " << r.start;
    EXPECT_EQ(data->m_au32LastRGB[1], data->m_au32RgbPlusMinusTable[r.index]);
  }

  sim.vClearLog();
  EXPECT_EQ(data->i32SetXYCoords(0x40003000, 2, 7, 5), -1);
  EXPECT_EQ(data->m_au32LastXY[7], 0x40003000u);
  EXPECT_EQ(Order(), "");
  EXPECT_EQ(data->i32SetXYCoords(0x50004000, 255, 0, 1), DALI_RES_NO_ANSWER);
  EXPECT_EQ(data->m_u32LastXYBroad, 0x50004000u);
  EXPECT_EQ(Frames(0), "");
  EXPECT_NE(Frames(1), "");
}

// The xy colour reaches bus B after bus A's last command (which expects no
// answer), and the level follows on both buses by broadcast.
TEST_F(Commands, XYWithLevelReachesBothBuses) {
  EXPECT_EQ(data->i32SetXYCoordsLightLevel(0x55556666, 100, 255, 0, 255), DALI_RES_NO_ANSWER);
  const std::string a = Frames(0), b = Frames(1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find("FEFE"), std::string::npos) << a;  // 100 % as arc power 254, broadcast
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16X, 0x5555);
  EXPECT_EQ(sim.tGear(1, 0).u8Level, 254);
  EXPECT_EQ(data->m_u32LastXYBroad, 0x55556666u);
}

TEST_F(Commands, XYWithLevelToAShortAddressDimsOnlyThatDevice) {
  EXPECT_EQ(data->i32SetXYCoordsLightLevel(0xFFFFFFFF, 0, ADDR_SHORT, 1, 0), DALI_RES_NO_ANSWER);
  const std::string a = Frames(0);
  EXPECT_EQ(a.substr(a.size() - 4), "0200");  // short 1, arc power 0
  EXPECT_EQ(Frames(1), "");
  EXPECT_EQ(sim.tGear(0, 1).u8Level, 0);
  EXPECT_EQ(sim.tGear(0, 0).u8Level, 254);
}

TEST_F(Commands, AColourTableLongerThanTheRingIsCutToIt) {
  u32 table[100];
  for (u32 i = 0; i < 100; i++) table[i] = 0x01000000 + i;
  const u32 after = data->m_u32ServiceCode;
  data->m_u32RgbPlusMinusIndex = 9;
  data->vSetRgbPlusMinusTable(table, 100);
  EXPECT_EQ(data->m_au32RgbPlusMinusTable[47], 0x0100002Fu);
  EXPECT_EQ(data->m_u32RgbPlusMinusIndex, 0u);
  EXPECT_EQ(data->m_u32ServiceCode, after);
}

TEST_F(Commands, FrameLightShowsFaultsByMode) {
  data->m_tDALIBusA.AddDevice(255, 10, 1, 0);
  struct {
    i32 mode;
    bool faulty;
    int colour;
  } cases[] = {{0, true, 0},         {1, false, 0},       {1, true, 0xFF0000},
               {2, false, 0x00FF00}, {2, true, 0xFF0000}, {3, true, 0}};
  for (const auto& c : cases) {
    data->m_tTestMachine.InitDeviceTestStatus(10, c.faulty);
    data->m_u32FrameLightMode = c.mode;
    data->vUpdateFrameLight();
    EXPECT_EQ(i32GetStoredBacklightFeature(52), c.colour) << c.mode << "/" << c.faulty;
  }
}

// The factory defaults alone, for a data model without a serial link: with an
// interface attached no bus opens and no frame goes out, and what would be
// stored is what bInit gives. Opening the buses afterwards reaches the gear.
class DefaultsOnly : public SimFixture {
 protected:
  void SetUp() override { StartSim(kAppInstallation); }
  void TearDown() override { StopSim(); }
  static std::vector<u8> Stored(MdimoraAppData& d) {
    std::vector<u8> buf(1 << 20);
    MArchive ar(buf.data(), buf.size(), false);
    EXPECT_TRUE(d.bSerialize(ar));
    buf.resize(static_cast<size_t>(ar.u64GetDataSize()));
    return buf;
  }
};

TEST_F(DefaultsOnly, FactoryDefaultsOpenNoBusAndMatchTheStartUps) {
  auto defaults = std::make_unique<MdimoraAppData>();
  defaults->vSetFactoryDefaults();
  EXPECT_EQ(defaults->m_tDALIBusA.m_u8Open, 0);
  EXPECT_EQ(defaults->m_tDALIBusB.m_u8Open, 0);
  EXPECT_EQ(defaults->u32SendDALICommand(DALI_BUS_BOTH, DALI_RECALL_MAX_LEVEL, 0, ADDR_BROADCAST, 0,
                                         DALI_FLAG_STANDARD),
            static_cast<u32>(-5));
  EXPECT_EQ(Order(), "");
  const std::vector<u8> stored = Stored(*defaults);

  ASSERT_TRUE(defaults->bOpenBuses());
  EXPECT_EQ(defaults->u32SendDALICommand(DALI_BUS_BOTH, DALI_RECALL_MAX_LEVEL, 0, ADDR_BROADCAST, 0,
                                         DALI_FLAG_STANDARD),
            static_cast<u32>(DALI_RES_NO_ANSWER));
  EXPECT_EQ(Frames(0), "FF05");
  EXPECT_EQ(Frames(1), "FF05");
  defaults.reset();

  auto started = std::make_unique<MdimoraAppData>();
  ASSERT_TRUE(started->bInit());
  EXPECT_EQ(started->m_tDALIBusA.m_u8Open, 1);
  EXPECT_EQ(Stored(*started), stored);
}

}  // namespace
