// One simulated DALI bus with its control gear and Ostra devices. Gear act on
// forward frames as IEC 62386-102 gear do (with the colour commands of
// device type 8 and the emergency commands of device type 1 after ENABLE
// DEVICE TYPE), and several gear answering at once collide unless their
// answers are identical.
#pragma once
#include <string>
#include <vector>

#include "LTypes.h"

struct tagSimColour {
  u8 u8Type;        // 0 none, 0x10 xy, 0x20 colour temperature, 0x80 RGBWAF
  u16 u16X, u16Y;   // 0xFFFF = not set
  u16 u16Mirek;     // 0xFFFF = not set
  u8 au8RGBWAF[6];  // 0xFF = not set
};

struct tagSimGear {
  // Installation.
  u8 u8DeviceType = 6;      // 6 LED, 8 colour, 1 emergency, ...
  u8 u8ColourFeatures = 0;  // QUERY COLOUR TYPE FEATURES (type 8)
  u8 u8PhysMin = 1;
  // Persistent variables.
  u8 u8Short = 255;  // 255 = no short address
  u32 u32Random = 0xFFFFFF;
  u16 u16Groups = 0;
  u8 au8Scene[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  tagSimColour atSceneColour[16] = {};
  u8 u8Max = 254, u8Min = 1, u8PowerOn = 254, u8SysFail = 254;
  u8 u8FadeTime = 0, u8FadeRate = 7;
  // Volatile state.
  u8 u8Level = 254, u8LastActive = 254;
  u8 u8DTR = 0, u8DTR1 = 0, u8DTR2 = 0;
  bool bLimitError = false, bResetState = false, bPowerFailure = true, bLampFailure = false;
  bool bInitialise = false, bWithdrawn = false;
  u32 u32Search = 0xFFFFFF;
  u32 u32RandomSeed = 1;
  // Colour (type 8).
  tagSimColour tColour = {0, 0xFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255}};
  tagSimColour tTemp = {0, 0xFFFF, 0xFFFF, 0xFFFF, {255, 255, 255, 255, 255, 255}};
  u8 u8RGBWAFControl = 0;
  // Emergency (type 1).
  u8 u8EmMode = 0x02;  // normal mode
  u8 u8EmFeatures = 0x07;
  u8 u8EmFailure = 0;    // failure status
  u8 u8EmStatus = 0x08;  // battery fully charged
  u8 u8EmLevel = 254, u8EmMin = 1, u8EmMax = 254;
  u8 u8BatteryCharge = 254, u8RatedDuration = 90;  // 2-minute units
  u8 u8DurationResult = 0;
  u8 u8TestResultFailure = 0;  // failure bits a started test reports
  u8 au8EmTiming[8] = {};      // test timing selected by DTR
  u8 u8LampEmTime = 0, u8LampOpTime = 0;
  // Emergency tests over time (SimEmergency.cpp): how long a started test runs
  // on the simulator's clock (0 = done at once, kSimEmergencyNever = never).
  u32 u32EmFunctionTestMs = 0, u32EmDurationTestMs = 0;
  u64 u64EmFunctionTestEndMs = 0, u64EmDurationTestEndMs = 0, u64EmIdentifyEndMs = 0;
  u8 u8EmProlong = 0;
  u8 u8EmFlaky = 0;  // each emergency query is answered only after this many tries
  u8 u8EmFlakyMissed = 0;
  bool bSilent = false;  // the unit has stopped answering
  // Commissioning.
  u16 u16TypeSet = 0;           // bit n: also supports device type n; two or more
                                // bits make QUERY DEVICE TYPE answer 0xFF
  u8 u8KeepRandom = 0;          // RANDOMISE keeps u32Random this many times (255 always)
  bool bIgnoreProgram = false;  // PROGRAM SHORT ADDRESS is not stored
  // PROGRAM SHORT ADDRESS a stores a + this (modulo 64): a gear that takes
  // another short address than the one programmed.
  u8 u8ProgramOffset = 0;
  // Answers only every n-th COMPARE it should answer (0 or 1: every one),
  // as gear on a weak bus drop answers.
  u8 u8CompareEvery = 0;
  u32 u32CompareSeen = 0;
};

struct tagSimOstra {
  u8 u8Address = 0;
  u8 u8Instances = 1;         // bit mask of instances
  u8 au8Value[16][256] = {};  // answers: [instance][opcode]
};

// What a forward frame led to on the bus.
struct tagSimResult {
  bool bAnswerExpected = false;
  int iAnswers = 0;  // gear that answered
  bool bCollision = false;
  bool bGarbled = false;  // the interface passes the answer on corrupted
  u8 u8Answer = 0;
  std::string strText;  // readable meaning
};

class CSimBus {
 public:
  // Acts on one forward frame at time 'ms' (milliseconds, for the send-twice
  // window). bits: 16 or 24.
  tagSimResult tFrame(u32 frame, int bits, u64 ms);

  std::vector<tagSimGear> m_atGear;
  std::vector<tagSimOstra> m_atOstra;

  // Several gear answering with the same byte: false, the backward frames
  // overlap into one valid answer (what real buses mostly do); true, the
  // interface sees a collision all the same.
  bool m_bCollideIdentical = false;
  // A frame lost on the wire: the n-th frame from now (1 = the next) reaches
  // no gear and gets no backward frame; 0 = none.
  u32 m_u32LoseFrameIn = 0;
  // Every n-th backward frame reaches the panel corrupted (a wrong checksum
  // on the serial link; a garbled answer on a direct bus); 0 = none.
  u32 m_u32GarbleEvery = 0;
  // A burst: the n-th backward frame from now (1 = the next) and the
  // m_u32GarbleCount - 1 after it arrive corrupted; 0 = none.
  u32 m_u32GarbleIn = 0;
  u32 m_u32GarbleCount = 1;
  // The send-twice window on the bus's own time: a frame that follows its
  // copy with no frame between counts as sent twice however long the panel
  // took to send it (its turnaround on a busy machine), so a test's result
  // does not depend on the load of the machine it runs on. False: the
  // window is 100 ms of real time, as on a real bus.
  bool m_bTwiceOnBusTime = false;

 private:
  tagSimResult tFrame16(u16 frame, u64 ms);
  tagSimResult tFrame24(u32 frame);
  void vGarble(tagSimResult& r);
  u32 m_u32Backward = 0;  // backward frames counted for m_u32GarbleEvery

  u16 m_u16LastFrame = 0;
  bool m_bLastValid = false;
  bool m_bLastPaired = false;
  u64 m_u64LastMs = 0;
  u8 m_u8EnabledType = 0;  // ENABLE DEVICE TYPE for the next command
  u8 m_u8LastEnabledType = 0;
};

// Whether gear act on a command (0-255, or a special command 256-275) only
// when it is received twice within 100 ms, given the device type enabled just
// before (0 none). The simulator's own list, not the panel's command table.
bool bSimNeedsTwice(u32 code, u8 enabledType);

// Whether a 16-bit frame expects a backward frame, given the device type
// enabled just before (0 none).
bool bSimExpectsAnswer(u16 frame, u8 enabledType);
