// A device's group sets as a page hands them to the data model, the old and
// the new: the model sends the differences to the gear on the simulator and
// keeps the records' masks to what the gear took.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppSimFixture.h"

namespace {

class GroupChanges : public AppSimTest {
 protected:
  // The records of kAppInstallation's gear, as the device search leaves them.
  void SetUp() override {
    AppSimTest::SetUp();
    for (const auto& g : kRecords) {
      MDALIBusEx& bus = g.bus ? data->m_tDALIBusB : data->m_tDALIBusA;
      DALIBallast* d = bus.AddDevice(255, g.address, 6, 0);
      ASSERT_NE(d, nullptr);
      d->m_u16GroupMask = g.groups;
    }
  }
  u16 Mask(int n) {
    const DALIBallast* d = data->ptGetDeviceAt(nullptr, n, 255);
    return d ? d->m_u16GroupMask : 0xFFFF;
  }
  struct tagRECORD {
    int bus;
    u8 address;
    u16 groups;
  };
  static constexpr tagRECORD kRecords[] = {{0, 0, 1 << 0}, {0, 1, 1 << 0 | 1 << 4}, {1, 6, 1 << 4}};
};

// Only the groups in which the two sets differ are sent, each twice, devices
// in the order given and a device's groups from 0 up; a device whose sets
// are equal, and a number without gear, send nothing.
TEST_F(GroupChanges, TheModelSendsTheDifferencesOfTheSetsAndTheMasksFollowTheGear) {
  const std::vector<MdimoraAppData::tagGROUPSETS> sets = {
      {1, 1 << 0 | 1 << 4, 1 << 2 | 1 << 4},  // A1 leaves group 0, joins group 2
      {0, 1 << 0, 1 << 0},                    // A0 stays as it is
      {70, 1 << 4, 0},                        // B6 leaves group 4
  };
  EXPECT_EQ(data->i32ChangeGroups(sets), 0);
  EXPECT_EQ(Frames(0), "0370 0370 0362 0362");
  EXPECT_EQ(Frames(1), "0D74 0D74");
  EXPECT_EQ(Mask(1), 1 << 2 | 1 << 4);
  EXPECT_EQ(Mask(0), 1 << 0);
  EXPECT_EQ(Mask(70), 0);
  EXPECT_EQ(sim.tGear(0, 1).u16Groups, 1 << 2 | 1 << 4);  // A1, the second gear of bus A
  EXPECT_EQ(sim.tGear(1, 1).u16Groups, 0);                // B6, the second gear of bus B

  // Device 10 has no gear record: both of its changes are refused.
  sim.vClearLog();
  EXPECT_EQ(data->i32ChangeGroups({{10, 0, 1 << 3 | 1 << 5}}), 2);
  EXPECT_EQ(Frames(0), "");
}

// An interface that does not answer takes nothing: the masks keep their
// groups, so the next save sends the changes again, and they follow the
// gear once it is back.
TEST_F(GroupChanges, AChangeTheInterfaceDidNotCarryLeavesTheMaskAsItWas) {
  tagSimFaults silent;
  silent.bNoAnswer = true;
  sim.vSetFaults(silent);
  const std::vector<MdimoraAppData::tagGROUPSETS> sets = {{0, 1 << 0, 1 << 0 | 1 << 7}};
  EXPECT_EQ(data->i32ChangeGroups(sets), 1);
  EXPECT_EQ(Mask(0), 1 << 0);
  sim.vSetFaults(tagSimFaults());
  EXPECT_EQ(data->i32ChangeGroups(sets), 0);
  EXPECT_EQ(Mask(0), 1 << 0 | 1 << 7);
  EXPECT_EQ(sim.tGear(0, 0).u16Groups, 1 << 0 | 1 << 7);
}

}  // namespace
