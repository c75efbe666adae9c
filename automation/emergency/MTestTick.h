// The emergency edition's one-second tick: the frame-light colour from the
// faulty count, the two indicator lamps on bus A, then the test machine's
// step (which checks the automatic schedule at every new minute).
#pragma once
#include "LTypes.h"

class MTestMachine;
class MTestMachineHost;

struct tagEmergencyTickSettings {
  u32 u32FrameLightMode = 0;  // 0 off, 1 red on a fault, 2 also green when all are fine
  u8 u8IndicatorLampsOn = 0;
  u8 au8IndicatorLampAddr[2] = {62, 63};  // bus-A short addresses of lamp 1 and lamp 2
};

// One tick. lampTick counts the seconds to the next lamp refresh: the lamps
// are refreshed one second after they are switched on and then every 61 s.
// Returns the test machine's result (1).
int i32EmergencyTick(MTestMachine& machine, MTestMachineHost& host, const tagEmergencyTickSettings& settings,
                     i32& lampTick, bool minuteChanged);
