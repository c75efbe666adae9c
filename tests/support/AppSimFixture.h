// A data model whose buses are opened by its own initialisation against the
// interface simulator on a pseudo-terminal; the test reads the simulator's bus
// log and gear.
#pragma once
#include <chrono>
#include <memory>
#include <thread>

#include "LDALI.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "SimFixture.h"

// Passes of the program's system loop every 20 ms until pred holds, at most
// max of them; for the tests that run the program itself on the simulator.
template <class P>
bool RunPassesUntil(P pred, int max = 150) {
  for (int i = 0; i < max; i++) {
    MfwFrameworkStepRun();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The panel's own bursts (the circadian update, the sequencer's events)
// sent to their end, one command a step as the loop's passes send them.
inline void SendPacedToTheEnd(MdimoraAppData& data) {
  for (int i = 0; i < 100000 && data.m_tPacedSender.nBursts(); ++i) data.m_tPacedSender.bStep();
}

// Bus A: short 0 in group 0, short 1 in groups 0 and 4, colour gear short 4
// in group 2. Bus B: short 0 in group 3, short 6 in group 4.
inline const char* kAppInstallation = R"(
gear A short=0 type=6 groups=0
gear A short=1 type=6 groups=0,4
gear A short=4 type=8 colour=xy,tc,rgbwaf groups=2
gear B short=0 type=6 groups=3
gear B short=6 type=6 groups=4
)";

class AppSimTest : public SimFixture {
 protected:
  void SetUp() override { StartDataModel(kAppInstallation); }
  // The simulator with this installation and a data model whose own
  // initialisation opens both buses on it; the bus log is cleared afterwards.
  void StartDataModel(const char* installation) {
    StartSim(installation);
    data = std::make_unique<MdimoraAppData>();
    ASSERT_TRUE(data->bInit());
    ASSERT_EQ(data->m_tDALIBusA.m_u8Open, 1);
    sim.vClearLog();
  }
  void TearDown() override {
    data.reset();
    StopSim();
  }
  void SendPaced() { SendPacedToTheEnd(*data); }
  // The device tables as a search of the simulator's gear leaves them: each
  // gear with a short address, its device type, colour features and groups.
  void TablesFromInstallation() {
    for (int bus = 0; bus < 2; ++bus)
      for (size_t i = 0; i < sim.nGear(bus); ++i) {
        const tagSimGear g = sim.tGear(bus, i);
        if (g.u8Short > 63) continue;
        DALIBallast* d = data->ptGetDALIBus(static_cast<u8>(bus))
                             ->AddDevice(255, g.u8Short, g.u8DeviceType, g.u8ColourFeatures);
        ASSERT_NE(d, nullptr);
        d->m_u16GroupMask = g.u16Groups;
      }
  }
  std::unique_ptr<MdimoraAppData> data;
};
