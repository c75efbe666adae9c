// The interface simulator as the panel's serial device, for the tests that
// drive the DALI road end to end: a pseudo-terminal with zero bus times, the
// data files and host files below a temporary home. Tests read the
// simulator's bus log and gear, never the panel's idea of what it sent.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "DaliSim.h"
#include "TempDir.h"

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
  std::string Frames(int bus);
  // The buses in the order the panel's frames went out, as "ABAB...".
  std::string Order();

  TempDir home;
  CDaliSim sim;
};
