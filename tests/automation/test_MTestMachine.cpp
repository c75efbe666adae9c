// The test machine's records: re-arming interrupted tests from TestStatus.bin,
// the faulty flags and their count over the installed emergency units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LPath.h"
#include "MARMDALIBus.h"
#include "MTestMachine.h"
#include "TempDir.h"

namespace {

// The host owns both buses and hands out their addresses, so it has to stay alive while a machine
// uses it. Any bus number other than 0 or 1 yields nullptr.
class Buses : public MTestMachineHost {
 public:
  MARMDALIBus a, b;
  MARMDALIBus* ptGetDALIBus(u8 bus) override { return bus == 0 ? &a : bus == 1 ? &b : nullptr; }
};

// Taking the array by reference keeps its length in the type, so sizeof covers the 128 records. A
// plain pointer parameter would give the size of a pointer instead.
std::string StatusFile(const tagDeviceTest (&rec)[128]) {
  return std::string(reinterpret_cast<const char*>(rec), sizeof rec);
}

class TestMachine : public ::testing::Test {
 protected:
  void SetUp() override { vSetHomePath(dir.Path()); }
  // The home path outlives the fixture, so it is cleared here to keep the next test from
  // inheriting this directory.
  void TearDown() override { vSetHomePath(""); }
  TempDir dir;
  MTestMachine m;
};

}  // namespace

TEST_F(TestMachine, InterruptedFunctionAndDurationTestsAreReArmedFromTheStatusFile) {
  tagDeviceTest rec[128] = {};
  // Countdown 17, the faulty flag and 5 retries are values that must not survive loading, which
  // makes a stale field show up in the checks below.
  auto set = [&](int n, i32 state, i32 type) {
    rec[n].m_i32State = state;
    rec[n].m_i32Type = type;
    rec[n].m_i32Countdown = 17;
    rec[n].m_u8Faulty = 1;
    rec[n].m_i32Retries = 5;
    rec[n].m_tStart.u16Year = 2025;
    rec[n].m_tStart.u8Hour = 23;
  };
  set(1, TESTSTATE_RUNNING, TEST_FUNCTION);
  set(2, TESTSTATE_DUE, TEST_DURATION);
  set(3, TESTSTATE_RETRY, TEST_COMMUNICATION);  // forgotten
  set(4, TESTSTATE_IDLE, TEST_DURATION);        // idle stays idle

  struct Case {
    const char* what;
    // An empty string means that no status file is written, which is the "missing" case.
    std::string file;
    bool armed;
    bool keptAside;  // a file that is not one the panel writes: nothing of it is taken
  };
  const std::string exact = StatusFile(rec);
  tagDeviceTest unknownType[128];
  std::memcpy(static_cast<void*>(unknownType), rec, sizeof rec);
  // The bad type sits in the last record, so records 1 and 2 are valid and come before it. They
  // still must not be armed, because a file is taken whole or not at all.
  unknownType[127].m_i32State = TESTSTATE_RUNNING;
  unknownType[127].m_i32Type = 9;
  const Case cases[] = {
      {"exact", exact, true, false},
      {"longer", exact + "xyz", false, true},
      {"short", exact.substr(0, exact.size() - 1), false, true},
      {"a record of an unknown type", StatusFile(unknownType), false, true},
      {"missing", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    vSetHomePath(d.Path());
    if (c.file.size()) d.Write("TestStatus.bin", c.file);
    MTestMachine t;
    // Cleared first, so that the 1 expected below can only come from Init.
    t.m_bResultChanged = 0;
    t.Init();
    EXPECT_EQ(g_FileTestStatus.getString(), d.Path() + "TestStatus.bin");
    EXPECT_EQ(t.m_bResultChanged, 1);
    EXPECT_EQ(t.m_bMailPending, 0);
    // The name is reported without the directory, and it is empty when nothing was put aside.
    EXPECT_EQ(t.strStatusKeptAside(), c.keptAside ? "TestStatus.bin.damaged.1" : "");
    EXPECT_EQ(d.Exists("TestStatus.bin.damaged.1"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(d.Read("TestStatus.bin.damaged.1"), c.file);
    }
    struct Want {
      int n;
      i32 state, type, countdown;
    };
    // Record 2 was merely due and comes back running. Records that are not armed fall back to idle
    // with TEST_FUNCTION, even where the file held another type, as in 3 and 4. Records 0 and 127
    // cover the ends of the table.
    const Want armed[] = {
        {1, TESTSTATE_RUNNING, TEST_FUNCTION, 40}, {2, TESTSTATE_RUNNING, TEST_DURATION, 12600},
        {3, TESTSTATE_IDLE, TEST_FUNCTION, 0},     {4, TESTSTATE_IDLE, TEST_FUNCTION, 0},
        {127, TESTSTATE_IDLE, TEST_FUNCTION, 0},   {0, TESTSTATE_IDLE, TEST_FUNCTION, 0}};
    for (const Want& w : armed) {
      const tagDeviceTest& r = t.m_atDevice[w.n];
      // A rejected or missing file expects the idle values for each of these records.
      const bool on = c.armed && w.state == TESTSTATE_RUNNING;
      EXPECT_EQ(r.m_i32State, on ? w.state : TESTSTATE_IDLE) << w.n;
      EXPECT_EQ(r.m_i32Type, on ? w.type : TEST_FUNCTION) << w.n;
      EXPECT_EQ(r.m_i32Countdown, on ? w.countdown : 0) << w.n;
      EXPECT_EQ(r.m_u8Faulty, 0) << w.n;
      EXPECT_EQ(r.m_i32Retries, 0) << w.n;
      if (on) {
        EXPECT_EQ(r.m_tStart.u16Year, 2025) << w.n;
      }
    }
  }
}

TEST_F(TestMachine, TheStatusFileHoldsTheRecordsAndReadsBack) {
  m.Init();
  m.m_atDevice[70].m_i32State = TESTSTATE_RUNNING;
  m.m_atDevice[70].m_i32Type = TEST_DURATION;
  ASSERT_TRUE(m.SaveTestStatusToFile());
  const std::string file = dir.Read("TestStatus.bin");
  // 128 records of 28 bytes make 3584.
  ASSERT_EQ(file.size(), 3584u);
  i32 state;
  // The state is the first word of a record, so that of record 70 starts at byte 1960.
  std::memcpy(&state, file.data() + 70 * 28, 4);
  EXPECT_EQ(state, TESTSTATE_RUNNING);
  MTestMachine again;
  again.Init();
  // The test sets no countdown before saving, so 12600 is the full duration that Init gives a
  // re-armed duration test.
  EXPECT_EQ(again.m_atDevice[70].m_i32Countdown, 12600);
}

TEST_F(TestMachine, FaultyUnitsAreCountedOverTheInstalledEmergencyUnitsOfBothBuses) {
  Buses buses;
  // The second argument is the address on the bus and the third the device type, where type 1 is
  // an emergency unit.
  buses.a.AddDevice(255, 3, 1, 0);
  buses.a.AddDevice(255, 4, 8, 0);  // colour gear: not an emergency unit
  buses.b.AddDevice(255, 0, 1, 0);
  buses.b.AddDevice(255, 63, 1, 0);
  m.Init();
  EXPECT_EQ(m.GetNoOfFaultyBallasts(), 0);  // no host yet
  m.vSetHost(&buses);

  struct Step {
    int device;
    bool faulty;
    int count;
  };
  // Device numbers run across both buses: 0-63 on the first and 64-127 on the second, so 64 is
  // address 0 and 127 is address 63 of bus b. The steps build on each other: 3, 64 and 127 raise
  // the count to 3, then clearing 3 lowers it to 2.
  const Step steps[] = {
      {3, true, 1},  {4, true, 1},  // not type 1
      {5, true, 1},                 // nothing installed at A5
      {64, true, 2}, {127, true, 3}, {3, false, 2},
      {-1, true, 2}, {128, true, 2}, {1000, true, 2},  // outside 0-127: ignored
  };
  for (const Step& s : steps) {
    m.InitDeviceTestStatus(s.device, s.faulty);
    EXPECT_EQ(m.GetNoOfFaultyBallasts(), s.count) << s.device;
  }
}
