/*
 * Keeps the emergency state of one simulated gear as bits and end times in tagSimGear, with no
 * timer of its own. Starting a test or the identification only records when it ends; the first
 * later call at or past that time clears the running bit and, for a test, files the result.
 * Commands and queries go through that catch-up first, so they see the state as of their own ms.
 * The installation settings feed the same fields: how long a test runs, the rated duration a
 * passed test reports, and how many query tries go unanswered.
 */
#include "SimEmergency.h"

#include <cstdlib>

#include "MDALICommand.h"
#include "SimBus.h"

namespace {
// Emergency mode bits (QUERY EMERGENCY MODE).
const u8 kModeRest = 0x01, kModeNormal = 0x02, kModeFunctionTest = 0x10, kModeDurationTest = 0x20;
// Emergency status bits (QUERY EMERGENCY STATUS).
const u8 kStatusInhibit = 0x01, kStatusFunctionDone = 0x02, kStatusDurationDone = 0x04,
         kStatusIdentify = 0x40;
// Failure status bits set by a failed test.
const u8 kFailFunctionTest = 0x40, kFailDurationTest = 0x80;
const u64 kIdentifyMs = 10000;

// The sum is made in 64 bits, so a long duration cannot wrap. The largest u64 stands for an end
// that the clock does not reach.
u64 u64End(u64 ms, u32 duration) { return duration == kSimEmergencyNever ? ~0ull : ms + duration; }

// Replaces the low four failure bits with those of this result but keeps the duration test's
// failed bit. With u8EmFailure 0x83 and a result of 0x02, the mask leaves 0x80, the result makes
// it 0x82 and the failed bit 0xC2. Zeroing the end time keeps vSimEmergencyAdvance from filing the
// result again.
void vEndFunctionTest(tagSimGear& g) {
  g.u8EmMode = static_cast<u8>(g.u8EmMode & ~kModeFunctionTest);
  g.u8EmFailure =
      static_cast<u8>((g.u8EmFailure & ~(kFailFunctionTest | 0x0F)) | (g.u8TestResultFailure & 0x0F));
  if (g.u8TestResultFailure) g.u8EmFailure |= kFailFunctionTest;
  g.u8EmStatus |= kStatusFunctionDone;
  g.u64EmFunctionTestEndMs = 0;
}

// Mirrors vEndFunctionTest, leaving that test's failed bit alone, and also sets the duration
// result. The half is rounded down: a rating of 45 gives 22 after a failure.
void vEndDurationTest(tagSimGear& g) {
  g.u8EmMode = static_cast<u8>(g.u8EmMode & ~kModeDurationTest);
  g.u8EmFailure =
      static_cast<u8>((g.u8EmFailure & ~(kFailDurationTest | 0x0F)) | (g.u8TestResultFailure & 0x0F));
  if (g.u8TestResultFailure) g.u8EmFailure |= kFailDurationTest;
  // The battery lasted the rated time, or half of it when the test failed.
  g.u8DurationResult = g.u8TestResultFailure ? g.u8RatedDuration / 2 : g.u8RatedDuration;
  g.u8EmStatus |= kStatusDurationDone;
  g.u64EmDurationTestEndMs = 0;
}
}  // namespace

// An end time of 0 means not running, hence the test for non-zero before each comparison. Nothing
// ends between calls, so code that reads these fields directly must call this first with the
// current ms. A late call still files the result once.
void vSimEmergencyAdvance(tagSimGear& g, u64 ms) {
  if (g.u64EmFunctionTestEndMs && ms >= g.u64EmFunctionTestEndMs) vEndFunctionTest(g);
  if (g.u64EmDurationTestEndMs && ms >= g.u64EmDurationTestEndMs) vEndDurationTest(g);
  if (g.u64EmIdentifyEndMs && ms >= g.u64EmIdentifyEndMs) {
    g.u8EmStatus = static_cast<u8>(g.u8EmStatus & ~kStatusIdentify);
    g.u64EmIdentifyEndMs = 0;
  }
}

// True means that *a holds an answer, so a must be valid for queries. On false *a is left
// untouched, whether the code is a control command, an unknown one or a query passed over as
// flaky.
bool bSimEmergencyCommand(tagSimGear& g, u32 code, u64 ms, bool repeat, u8* a) {
  vSimEmergencyAdvance(g, ms);
  if ((code >= DALI_DT1_QUERY_BATTERY_CHARGE && code <= DALI_DT1_QUERY_EMERGENCY_STATUS) ||
      code == DALI_DT1_QUERY_EXTENDED_VERSION_NUMBER) {
    // Queries: a flaky unit leaves the first tries of each query unanswered.
    if (g.u8EmFlaky) {
      // One counter serves all query codes, and repeated queries count as tries too. With
      // u8EmFlaky 2, two queries get no answer, the third does and the count starts again.
      if (g.u8EmFlakyMissed < g.u8EmFlaky) {
        ++g.u8EmFlakyMissed;
        return false;
      }
      g.u8EmFlakyMissed = 0;
    }
  } else if (repeat) {
    return false;  // the second of a pair: the command has acted already
  }
  switch (code) {
    case DALI_DT1_REST:
      g.u8EmMode = kModeRest;
      return false;  // REST
    case DALI_DT1_INHIBIT:
      g.u8EmStatus |= kStatusInhibit;
      return false;  // INHIBIT
    case DALI_DT1_RELIGHT_RESET_INHIBIT:
      g.u8EmStatus = static_cast<u8>(g.u8EmStatus & ~kStatusInhibit);
      // Only a unit at rest changes mode here; otherwise just the inhibit bit goes, so a running
      // test keeps its mode bit.
      if (g.u8EmMode & kModeRest) g.u8EmMode = kModeNormal;
      return false;
    case DALI_DT1_START_FUNCTION_TEST:
      // A test takes the unit out of rest. The other test's bit is kept, since each test has its
      // own end time.
      g.u8EmMode = static_cast<u8>((g.u8EmMode & ~kModeRest) | kModeNormal | kModeFunctionTest);
      g.u64EmFunctionTestEndMs = u64End(ms, g.u32EmFunctionTestMs);
      // A test of no length ends within its own command. At ms 0 its end time would be 0, which
      // vSimEmergencyAdvance takes for not running.
      if (g.u32EmFunctionTestMs == 0) vEndFunctionTest(g);
      return false;
    case DALI_DT1_START_DURATION_TEST:
      g.u8EmMode = static_cast<u8>((g.u8EmMode & ~kModeRest) | kModeNormal | kModeDurationTest);
      g.u64EmDurationTestEndMs = u64End(ms, g.u32EmDurationTestMs);
      if (g.u32EmDurationTestMs == 0) vEndDurationTest(g);
      return false;
    case DALI_DT1_STOP_TEST:  // a running test is cancelled without a result
      // Normal mode stays set. With both end times at 0 no result is filed later, and the failure
      // bits and done flags of earlier tests remain.
      g.u8EmMode = static_cast<u8>(g.u8EmMode & ~(kModeFunctionTest | kModeDurationTest));
      g.u64EmFunctionTestEndMs = g.u64EmDurationTestEndMs = 0;
      g.u8EmStatus = static_cast<u8>(g.u8EmStatus & ~0x30);
      return false;
    case DALI_DT1_RESET_FUNCTION_TEST_DONE_FLAG:
      g.u8EmStatus = static_cast<u8>(g.u8EmStatus & ~kStatusFunctionDone);
      return false;
    case DALI_DT1_RESET_DURATION_TEST_DONE_FLAG:
      g.u8EmStatus = static_cast<u8>(g.u8EmStatus & ~kStatusDurationDone);
      return false;
    case DALI_DT1_RESET_LAMP_TIME:
      g.u8LampEmTime = 0;
      return false;  // RESET LAMP TIME
    case DALI_DT1_STORE_DTR_AS_EMERGENCY_LEVEL:
      g.u8EmLevel = g.u8DTR;
      return false;  // STORE DTR AS EMERGENCY LEVEL
    case DALI_DT1_STORE_TEST_DELAY_TIME_HIGH_BYTE:
    case DALI_DT1_STORE_TEST_DELAY_TIME_LOW_BYTE:
    case DALI_DT1_STORE_FUNCTION_TEST_INTERVAL:
    case DALI_DT1_STORE_DURATION_TEST_INTERVAL:
    case DALI_DT1_STORE_TEST_EXECUTION_TIMEOUT:  // test timing
      // The slot is the opcode less 232: opcode 234 writes slot 2. QUERY TEST TIMING uses the DTR
      // as the slot number instead, so the DTR must be 2 to read that value back.
      g.au8EmTiming[code - 232] = g.u8DTR;
      return false;
    case DALI_DT1_STORE_PROLONG_TIME:
      g.u8EmProlong = g.u8DTR;
      return false;  // STORE PROLONG TIME
    case DALI_DT1_START_IDENTIFICATION:
      g.u8EmStatus |= kStatusIdentify;
      // Repeating the command later moves the end on. Started at ms 5000 it ends at 15000; started
      // again at 9000 it ends at 19000.
      g.u64EmIdentifyEndMs = ms + kIdentifyMs;
      return false;
    case DALI_DT1_QUERY_BATTERY_CHARGE:
      *a = g.u8BatteryCharge;
      return true;
    case DALI_DT1_QUERY_TEST_TIMING:
      *a = g.au8EmTiming[g.u8DTR & 7];
      return true;
    case DALI_DT1_QUERY_DURATION_TEST_RESULT:
      *a = g.u8DurationResult;
      return true;
    case DALI_DT1_QUERY_LAMP_EMERGENCY_TIME:
      *a = g.u8LampEmTime;
      return true;
    case DALI_DT1_QUERY_LAMP_TOTAL_OPERATION_TIME:
      *a = g.u8LampOpTime;
      return true;
    case DALI_DT1_QUERY_EMERGENCY_LEVEL:
      *a = g.u8EmLevel;
      return true;
    case DALI_DT1_QUERY_EMERGENCY_MIN_LEVEL:
      *a = g.u8EmMin;
      return true;
    case DALI_DT1_QUERY_EMERGENCY_MAX_LEVEL:
      *a = g.u8EmMax;
      return true;
    case DALI_DT1_QUERY_RATED_DURATION:
      *a = g.u8RatedDuration;
      return true;
    case DALI_DT1_QUERY_EMERGENCY_MODE:
      *a = g.u8EmMode;
      return true;
    case DALI_DT1_QUERY_FEATURES:
      *a = g.u8EmFeatures;
      return true;
    case DALI_DT1_QUERY_FAILURE_STATUS:
      *a = g.u8EmFailure;
      return true;
    case DALI_DT1_QUERY_EMERGENCY_STATUS:
      *a = g.u8EmStatus;
      return true;
    case DALI_DT1_QUERY_EXTENDED_VERSION_NUMBER:
      *a = 1;
      return true;
    default:
      return false;
  }
}

bool bSimEmergencySetting(tagSimGear& g, const std::string& key, const std::string& value) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(value.c_str(), &end, 0);
  // An empty string would otherwise pass as 0, since strtoul stops at its end at once, and strtoul
  // turns "-1" into a huge positive number. Base 0 also takes hex and octal: "0x10" is 16, "010"
  // is 8.
  const bool number = !value.empty() && end && *end == 0 && value[0] != '-';
  if (key == "ftms" || key == "dtms") {
    u32 ms;
    if (value == "never")
      ms = kSimEmergencyNever;
    else if (number && n < kSimEmergencyNever)
      ms = static_cast<u32>(n);
    else
      return false;
    (key == "ftms" ? g.u32EmFunctionTestMs : g.u32EmDurationTestMs) = ms;
    return true;
  }
  if (!number) return false;
  // The limits come before the casts, so duration=256 is refused instead of being stored as 0.
  if (key == "duration" && n <= 255)
    g.u8RatedDuration = static_cast<u8>(n);
  else if (key == "flaky" && n <= 255)
    g.u8EmFlaky = static_cast<u8>(n);
  else if (key == "silent" && n <= 1)
    g.bSilent = n == 1;
  else
    return false;
  return true;
}
