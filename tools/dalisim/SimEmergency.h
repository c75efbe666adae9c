// Emergency control gear (IEC 62386-202, device type 1) of the simulated
// buses: rest, inhibit, re-light, function and duration tests that take a
// time the test chooses (the unit reports them done and valid once that time
// has passed on the simulator's clock), the stored settings, identification
// and the queries. The control commands (224-231, 240) and the configuration
// commands (232-239) act only when sent twice within the send-twice window,
// as the standard requires.
#pragma once
#include <string>

#include "LTypes.h"

struct tagSimGear;

// One device-type-1 command or query (opcode 224-255) to one addressed unit
// at simulator time ms. repeat: the frame is the identical repeat of the one
// before it within the send-twice window (it does not act again). Returns
// true with an answer in *answer.
bool bSimEmergencyCommand(tagSimGear& g, u32 code, u64 ms, bool repeat, u8* answer);

// Ends the tests and the identification whose time has come.
void vSimEmergencyAdvance(tagSimGear& g, u64 ms);

// A test that never ends by itself (the unit keeps reporting it in progress).
const u32 kSimEmergencyNever = 0xFFFFFFFF;

// An emergency setting of an installation line: ftms=N and dtms=N (how long
// a function or duration test runs, in ms, or "never"), duration=N (rated
// duration, 2-minute units), flaky=N (each query answered after N unanswered
// tries), silent=1 (the unit answers nothing). False for any other key or a
// bad value.
bool bSimEmergencySetting(tagSimGear& g, const std::string& key, const std::string& value);
