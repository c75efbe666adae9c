// The interface simulator as the panel's serial device, for the tests that
// drive the DALI road end to end: a pseudo-terminal with zero bus times, the
// data files and host files below a temporary home. Tests read the
// simulator's bus log and gear, never the panel's idea of what it sent.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "DaliSim.h"
#include "TempDir.h"

// The one way tests bring the simulator up: loads the installation (none when
// null), sets zero bus times, starts it and makes its pseudo-terminal the
// panel's serial device, with the link on real time. The test fails when the
// installation or the start is refused.
void StartSimulatorAsSerialDevice(CDaliSim& sim, const char* installation);
// The interface not plugged in: the panel's serial device becomes 'path', a
// path that does not exist until sim.vSetAbsent(false) makes it a link to the
// simulator's pseudo-terminal (as when the interface is plugged in). Call it
// after the simulator has started, before the program opens its port.
void UseAbsentSerialDevice(CDaliSim& sim, const std::string& path);
// Stops the simulator and gives the serial device and the clock back; safe to
// call twice.
void StopSimulatorAsSerialDevice(CDaliSim& sim);
// The frames the panel sent on a bus (0 A, 1 B) since the log was last
// cleared, in hex and in order ("FF05 0120"); frames injected as heard from
// other bus masters are left out.
std::string SimFrames(const CDaliSim& sim, int bus);

class SimFixture : public testing::Test {
 protected:
  // Loads the installation (none when null), starts the simulator and makes
  // its pseudo-terminal the panel's serial device.
  void StartSim(const char* installation);
  // Stops the simulator and gives the settings back; safe to call twice.
  void StopSim();
  void TearDown() override { StopSim(); }

  // The frames the panel sent on a bus since the log was last cleared, in
  // hex ("FF05 0120").
  std::string Frames(int bus) { return SimFrames(sim, bus); }
  // The buses in the order the panel's frames went out, as "ABAB...".
  std::string Order();

  TempDir home;
  CDaliSim sim;
};
