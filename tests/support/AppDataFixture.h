// A data model with its factory defaults alone (no bus is opened), reporting
// to the bus monitor as the program's does, and helpers to install control
// gear in its device tables.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "LDALI.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MdimoraAppData.h"
#include "TempDir.h"

class AppDataTest : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    vSetHomePath(home.Path());
    HostSetRoot(home.Path() + "host/");
    HWSystemInit();  // the data files below the home folder
    // A test that opens the buses itself finds no interface.
    CRS232::vSetDevicePath("/nonexistent/vantor-serial");
    data = std::make_unique<MdimoraAppData>();
    data->vSetFactoryDefaults();
    vSetAppData(data.get());
  }
  void TearDown() override {
    data.reset();
    CRS232::vSetDevicePath("");
    vSetHomePath("");
    HostSetRoot("");
  }
  // Control gear at a short address of bus 0 or 1 with a group mask.
  DALIBallast* Gear(int bus, u8 shortAddress, u16 groups, u8 type = 6, u8 features = 0) {
    MDALIBusEx& b = bus ? data->m_tDALIBusB : data->m_tDALIBusA;
    DALIBallast* d = b.AddDevice(255, shortAddress, type, features);
    EXPECT_NE(d, nullptr);
    if (d) d->m_u16GroupMask = groups;
    return d;
  }

  TempDir home;
  std::unique_ptr<MdimoraAppData> data;
};
