// Commissioning helpers of the simulator: a bus filled with N gear whose
// random addresses come from one seed, and a bus object whose port acts on a
// simulated bus in the same process, so the panel's command encoder runs
// unchanged and every frame it puts on the wire is logged with its answer and
// the bus time it would take.
#pragma once
#include <string>
#include <vector>

#include "DaliSim.h"
#include "MDALIBusEx.h"
#include "SimBus.h"

// Appends n gear without short address to the bus. Device types cycle
// through 'types' (6 when empty); each gear's random generator is seeded from
// 'seed', so the same seed gives the same random addresses after RANDOMISE.
void vSimAddSearchGear(CSimBus& bus, size_t n, u32 seed, const std::vector<u8>& types = {});

// A bus object on a simulated bus: what the serial interface would answer,
// without the serial link.
class CSimDirectBus : public MDALIBusEx {
 public:
  explicit CSimDirectBus(CSimBus* sim, u8 bus = 0, const tagSimTiming& timing = tagSimTiming());

  CSimBus* m_pSim;
  tagSimTiming m_tTiming;
  std::vector<tagSimLogEntry> m_atLog;  // every frame on the wire
  u64 m_u64BusUs = 0;                   // bus time of those frames
  bool m_bKeepLog = true;

  // The frames logged since 'from', in hex ("A5FF A5FF A700").
  std::string tFrames(size_t from = 0) const;
  // How many logged frames since 'from' have this high byte (0xA9 COMPARE).
  size_t nFramesWith(u8 highByte, size_t from = 0) const;

 protected:
  u8 u8PortOut(u32 frame, u32 type) override;
  u16 u16PortAnswer() override { return m_u16Answer; }

 private:
  u16 m_u16Answer = 0;
  u64 m_u64Frames = 0;
};
