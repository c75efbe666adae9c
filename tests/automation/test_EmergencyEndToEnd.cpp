// The emergency tests end to end: the data model on the serial link to the
// interface simulator with emergency gear on both buses, one unit with a lamp
// failure and one that has stopped answering. A function test of a test
// group, a duration test and a communication test run through the data
// model's one-second tick; the test book, TestStatus.bin, the faulty marks,
// the report texts and the simulator's bus log show the outcome.
#include <cstring>

#include "AppSimFixture.h"
#include "MTestReport.h"
#include "TestBookEntries.h"

namespace {

const char* kEmergencyInstallation = R"(
gear A short=5 type=1 groups=10
gear A short=6 type=1 groups=10 testfail=8
gear B short=2 type=1 groups=10 silent=1
gear A short=62 type=6
gear A short=63 type=6
)";

class EmergencyEndToEnd : public AppSimTest {
 protected:
  void SetUp() override {
    StartDataModel(kEmergencyInstallation);
    if (HasFatalFailure()) return;
    data->m_u32ApplicationType = APPTYPE_EMERGENCY;
    // The units as the device search installs them.
    for (auto [bus, a] : {std::pair<int, u8>{0, 5}, {0, 6}, {1, 2}}) {
      MDALIBusEx& b = bus ? data->m_tDALIBusB : data->m_tDALIBusA;
      DALIBallast* d = b.AddDevice(255, a, 1, 0);
      d->m_u16GroupMask = 1 << 10;
    }
    std::strcpy(data->m_tDALIBusA.ptGetDeviceAt(5, 3, 1)->m_szText1, "Exit hall");
    std::strcpy(data->m_au8FriendlyName, "Hall 2");
    MTime now;
    now.u16Year = 2026;
    now.u8Month = 5;
    now.u8Day = 5;
    now.u8Hour = 10;
    now.u8WeekDay = now.u8GetDayOfWeek();
    g_SystemTime = now;
    sim.vClearLog();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) data->bCheckTests(false);
  }
  std::vector<TestEntry> Entries() { return BookEntries(data->m_tTestBook); }
  std::string Report(int selection) {
    std::vector<u8> buf(100000);
    const int n = data->i32GetTestResult(buf.data(), static_cast<u32>(buf.size()), selection, 0);
    return std::string(reinterpret_cast<char*>(buf.data()), n);
  }
};

}  // namespace

TEST_F(EmergencyEndToEnd, FunctionDurationAndCommunicationTestsOfBothBuses) {
  // A function test of G1 on both buses.
  ASSERT_TRUE(data->bStartTest(TEST_FUNCTION, ADDR_GROUP, 10));
  // The done flags are reset as a pair and each unit is asked whether its
  // flag is gone (the silent unit three times) before the start.
  EXPECT_EQ(Frames(0), "C101 95E6 95E6 C101 0BFD C101 0DFD C101 95E3 95E3");
  EXPECT_EQ(Frames(1), "C101 95E6 95E6 C101 05FD C101 05FD C101 05FD C101 95E3 95E3");
  EXPECT_TRUE(home.Exists("TestStatus.bin"));
  EXPECT_EQ(data->m_bStatusFieldDirty, 1);
  sim.vClearLog();
  Ticks(40);
  EXPECT_TRUE(Entries().empty());
  Ticks(3);  // one unit per second
  std::vector<TestEntry> e = Entries();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].u8Device, 5);
  EXPECT_EQ(e[2].u32Result, 0u);
  EXPECT_EQ(e[1].u8Device, 6);
  EXPECT_EQ(e[1].u32Result, (u32)TESTRESULT_LAMP);
  EXPECT_EQ(e[0].u8Device, 64 + 2);
  EXPECT_EQ(e[0].u32Result, (u32)TESTRESULT_COMMUNICATION);
  EXPECT_EQ(e[0].u32Raw, 0u);
  EXPECT_EQ(data->i32GetNoOfFaultyBallasts(), 2);
  EXPECT_FALSE(data->bIsTestRunning(255, 255));
  // The queries of unit A5 as the simulator saw them.
  EXPECT_NE(Frames(0).find("C101 0BFA C101 0BFD C101 0BFC"), std::string::npos);
  // Three tries for each query to the unit that does not answer.
  EXPECT_NE(Frames(1).find("C101 05FA C101 05FA C101 05FA C101 05FD C101 05FD C101 05FD"), std::string::npos);

  const std::string last = Report(REPORT_NEWEST_PER_DEVICE);
  EXPECT_NE(last.find("Last Test Result: ERROR\r\nHall 2\r\n"), std::string::npos) << last;
  EXPECT_NE(last.find("A5 (G1)    Exit hall\r\n     FT, "), std::string::npos) << last;
  EXPECT_NE(
      last.find(":  ERROR\r\n     Lamp Error\r\n       DALI EmMode: 0x02\r\n       DALI FailureStatus: 0x48"),
      std::string::npos)
      << last;
  EXPECT_NE(last.find("B2 (G1)    ?\r\n     FT, "), std::string::npos) << last;
  EXPECT_NE(last.find("Communication Error"), std::string::npos) << last;
  u8 status[200];
  const u32 n = data->u32GetStatusFile(status, sizeof status);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(status), n),
            "Name= Hall 2\r\nStatus= FAIL\r\nNumDevsDALI1= 2\r\nNumDevsDALI2= 1\r\n");

  // The frame light shows the fault and the lamps swap once switched on.
  data->m_u32FrameLightMode = 2;
  data->m_bIndicatorLampsOn = 1;
  sim.vClearLog();
  Ticks(1);
  EXPECT_EQ(sim.tFrameLights().back().u8R, 0xFF);
  EXPECT_EQ(Frames(0), "7D00 7F05");
  data->m_bIndicatorLampsOn = 0;

  // A duration test of A5: 3.5 hours of ticks.
  ASSERT_TRUE(data->bStartTest(TEST_DURATION, ADDR_SHORT, 5));
  Ticks(12601);
  e = Entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].u8Kind, 1);
  EXPECT_EQ(e[0].u8Device, 5);
  EXPECT_EQ(e[0].u32Result, 0u);
  EXPECT_EQ(e[0].u32Raw >> 24, 90u);  // the rated 3 hours
  EXPECT_NE(Report(REPORT_NEWEST_PER_DEVICE).find("DALI DurationTestResult: 3h 0min"), std::string::npos);

  // A communication test of all units: only the silent one is stored.
  ASSERT_TRUE(data->bStartTest(TEST_COMMUNICATION, 255, 255));
  Ticks(8);
  e = Entries();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].u8Kind, 3);
  EXPECT_EQ(e[0].u8Device, 66);
  const std::string all = Report(REPORT_ALL);
  EXPECT_NE(all.find("B2 (G1)    ?\r\n     CT, "), std::string::npos) << all;

  // After a restart the faulty marks come back from the book.
  const std::string statusFile = home.Read("TestStatus.bin");
  EXPECT_EQ(statusFile.size(), 3584u);
  MdimoraAppData* d = data.get();
  d->m_tTestMachine.Init();
  EXPECT_EQ(d->i32GetNoOfFaultyBallasts(), 0);
  d->vDoAppSpecificInitialization();
  EXPECT_EQ(d->i32GetNoOfFaultyBallasts(), 2);
}
