// A data model whose buses are opened by its own initialisation against the
// interface simulator on a pseudo-terminal; the test reads the simulator's bus
// log and gear.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "DaliSim.h"
#include "LDALI.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MdimoraAppData.h"
#include "TempDir.h"

// Bus A: short 0 in group 0, short 1 in groups 0 and 4, colour gear short 4
// in group 2. Bus B: short 0 in group 3, short 6 in group 4.
inline const char* kAppInstallation = R"(
gear A short=0 type=6 groups=0
gear A short=1 type=6 groups=0,4
gear A short=4 type=8 colour=xy,tc,rgbwaf groups=2
gear B short=0 type=6 groups=3
gear B short=6 type=6 groups=4
)";

class SimTest : public testing::Test {
 protected:
  void StartSim(const char* installation) {
    hosttest::Reset();
    hosttest::UseRealTime(true);
    vSetHomePath(home.Path());
    HostSetRoot(home.Path() + "host/");
    HWSystemInit();
    std::string err;
    ASSERT_TRUE(sim.bLoadInstallation(installation, &err)) << err;
    sim.vSetTiming(tagSimTiming::tZero());
    ASSERT_TRUE(sim.bStart(&err)) << err;
    CRS232::vSetDevicePath(sim.tSlavePath());
  }
  void StopSim() {
    sim.vStop();
    CRS232::vSetDevicePath("");
    vSetHomePath("");
    HostSetRoot("");
    hosttest::UseRealTime(false);
  }
  // The frames the panel sent on a bus since the last clear, in hex.
  std::string Frames(int bus) {
    std::string s;
    for (const tagSimLogEntry& e : sim.tBusLog()) {
      if (e.iBus != bus || e.bInjected) continue;
      char b[16];
      std::snprintf(b, sizeof b, "%s%04X", s.empty() ? "" : " ", e.u32Frame);
      s += b;
    }
    return s;
  }
  // The buses in the order the frames went out, as "ABAB...".
  std::string Order() {
    std::string s;
    for (const tagSimLogEntry& e : sim.tBusLog())
      if (!e.bInjected) s += e.iBus ? 'B' : 'A';
    return s;
  }

  TempDir home;
  CDaliSim sim;
};

class AppSimTest : public SimTest {
 protected:
  void SetUp() override {
    StartSim(kAppInstallation);
    data = std::make_unique<MdimoraAppData>();
    ASSERT_TRUE(data->bInit());
    ASSERT_EQ(data->m_tDALIBusA.m_u8Open, 1);
    sim.vClearLog();
  }
  void TearDown() override {
    data.reset();
    StopSim();
  }
  std::unique_ptr<MdimoraAppData> data;
};
