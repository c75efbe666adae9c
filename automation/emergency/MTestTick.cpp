#include "MTestTick.h"

#include "MARMDALIBus.h"
#include "MDALIBus.h"
#include "MDALICommand.h"
#include "MTestMachine.h"

int i32EmergencyTick(MTestMachine& machine, MTestMachineHost& host, const tagEmergencyTickSettings& s,
                     i32& lampTick, bool minuteChanged) {
  const int faulty = machine.GetNoOfFaultyBallasts();
  u32 colour = 0;
  if ((s.u32FrameLightMode == 1 || s.u32FrameLightMode == 2) && faulty > 0)
    colour = 0xFF0000;
  else if (s.u32FrameLightMode == 2)
    colour = 0x00FF00;
  host.vSetFrameLightColour(colour);

  if (!s.u8IndicatorLampsOn) {
    lampTick = 0;
  } else if (--lampTick < 0) {
    lampTick = 60;
    // Lamp 1 lights while every unit is fine, lamp 2 while a unit is faulty.
    if (MARMDALIBus* a = host.ptGetDALIBus(0)) {
      const bool one =
          bDALICarried(a->i32SendDALICommand(faulty == 0 ? DALI_RECALL_MAX_LEVEL : DALI_OFF, 0, ADDR_SHORT,
                                             s.au8IndicatorLampAddr[0], DALI_FLAG_STANDARD, 4));
      const bool two =
          bDALICarried(a->i32SendDALICommand(faulty == 0 ? DALI_OFF : DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT,
                                             s.au8IndicatorLampAddr[1], DALI_FLAG_STANDARD, 4));
      // A lamp the bus did not reach is driven again at the next tick.
      if (!one || !two) lampTick = 0;
    }
  }
  return machine.CheckTests(minuteChanged);
}
