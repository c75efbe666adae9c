/*
 * Puts a simulated DALI interface behind the program's serial device for one test and turns its
 * bus log into text. Starting resets the host layer, sets the folders, starts the simulator and
 * only then hands its path to CRS232; stopping clears these paths again. Both log readers skip
 * injected entries.
 */
#include "SimFixture.h"

#include <cstdio>

#include "CRS232.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"

void StartSimulatorAsSerialDevice(CDaliSim& sim, const char* installation) {
  hosttest::UseRealTime(true);
  std::string err;
  if (installation) {
    ASSERT_TRUE(sim.bLoadInstallation(installation, &err)) << err;
  }
  sim.vSetTiming(tagSimTiming::tZero());
  ASSERT_TRUE(sim.bStart(&err)) << err;
  CRS232::vSetDevicePath(sim.tSlavePath());
}

void UseAbsentSerialDevice(CDaliSim& sim, const std::string& path) {
  sim.vSetAbsent(true);
  std::string err;
  ASSERT_TRUE(sim.bLink(path, &err)) << err;
  CRS232::vSetDevicePath(path);
}

void StopSimulatorAsSerialDevice(CDaliSim& sim) {
  sim.vStop();
  CRS232::vSetDevicePath("");
  hosttest::UseRealTime(false);
}

std::string SimFrames(const CDaliSim& sim, int bus) {
  std::string s;
  for (const tagSimLogEntry& e : sim.tBusLog()) {
    if (e.iBus != bus || e.bInjected) continue;
    char b[16];
    // A frame gets at least four hex digits; even eight, with the space and the final zero, take
    // only 10 of the 16 bytes.
    std::snprintf(b, sizeof b, "%s%04X", s.empty() ? "" : " ", e.u32Frame);
    s += b;
  }
  return s;
}

void SimFixture::StartSim(const char* installation) {
  hosttest::Reset();
  vSetHomePath(home.Path());
  HostSetRoot(home.Path() + "host/");
  HWSystemInit();  // the data files below the home folder
  StartSimulatorAsSerialDevice(sim, installation);
}

void SimFixture::StopSim() {
  StopSimulatorAsSerialDevice(sim);
  vSetHomePath("");
  HostSetRoot("");
}

std::string SimFixture::Order() {
  std::string s;
  for (const tagSimLogEntry& e : sim.tBusLog())
    if (!e.bInjected) s += e.iBus ? 'B' : 'A';
  return s;
}
