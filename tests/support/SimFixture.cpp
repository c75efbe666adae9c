#include "SimFixture.h"

#include <cstdio>

#include "CRS232.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"

void SimFixture::StartSim(const char* installation) {
  hosttest::Reset();
  hosttest::UseRealTime(true);
  vSetHomePath(home.Path());
  HostSetRoot(home.Path() + "host/");
  HWSystemInit();  // the data files below the home folder
  std::string err;
  if (installation) {
    ASSERT_TRUE(sim.bLoadInstallation(installation, &err)) << err;
  }
  sim.vSetTiming(tagSimTiming::tZero());
  ASSERT_TRUE(sim.bStart(&err)) << err;
  CRS232::vSetDevicePath(sim.tSlavePath());
}

void SimFixture::StopSim() {
  sim.vStop();
  CRS232::vSetDevicePath("");
  vSetHomePath("");
  HostSetRoot("");
  hosttest::UseRealTime(false);
}

std::string SimFixture::Frames(int bus) {
  std::string s;
  for (const tagSimLogEntry& e : sim.tBusLog()) {
    if (e.iBus != bus || e.bInjected) continue;
    char b[16];
    std::snprintf(b, sizeof b, "%s%04X", s.empty() ? "" : " ", e.u32Frame);
    s += b;
  }
  return s;
}

std::string SimFixture::Order() {
  std::string s;
  for (const tagSimLogEntry& e : sim.tBusLog())
    if (!e.bInjected) s += e.iBus ? 'B' : 'A';
  return s;
}
