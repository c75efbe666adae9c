// Circadian daylight control: once a minute the colour temperature of the
// controlled lights follows a 24-hour curve of the midsummer day. On any other
// day the time of day is first mapped onto the midsummer day by the sunrise
// and sunset of the day, interpolated between the two solstices by the day of
// the year. A test run moves its own clock by a quarter of an hour a second.
//
// The engine keeps no state: the settings, the control's clock and its flags
// live in the data model, which hands the engine an MCircadianHost.
#pragma once
#include "LTypes.h"
#include "MTime.h"

// The solstice times (minutes after midnight) and the hemisphere.
struct tagSOLSTICE {
  u32 u32MidwinterRise;
  u32 u32MidwinterSet;
  u32 u32MidsummerRise;
  u32 u32MidsummerSet;
  bool bNorth;  // midsummer is 21 June (else 21 December)
};

// What the control needs of the data model.
class MCircadianHost {
 public:
  virtual ~MCircadianHost() {}
  // The 24 colour temperatures (kelvin) of the midsummer day, hour 0 first.
  virtual const u32* pu32GetCurve() = 0;
  virtual tagSOLSTICE tGetSolstice() = 0;
  // The panel's current local time.
  virtual MTime tGetNow() = 0;
  // The control's clock: the real time, or the test run's clock.
  virtual MTime& rtGetClock() = 0;
  virtual bool bIsActive() = 0;  // computed values are sent
  virtual bool bIsTest() = 0;    // the accelerated test day runs (and is sent)
  virtual bool bIsUpdateDue() = 0;
  virtual void vClearUpdateDue() = 0;
  // The value of this update (shown by the daylight page).
  virtual void vSetColorTemperature(u32 kelvin) = 0;
  // Negative: broadcast; otherwise bit g = group g is controlled.
  virtual i32 i32GetControlledGroups() = 0;
  // Broadcast on bus A, then bus B: mirek in DTR1/DTR, ENABLE DEVICE TYPE 8,
  // temporary colour temperature, ACTIVATE.
  virtual void vSendBroadcast(u32 kelvin) = 0;
  // The mirek value once by broadcast, then the colour temperature and
  // ACTIVATE to each controlled group, on both buses.
  virtual void vSendGroups(u32 kelvin, i32 groupMask) = 0;
};

class MCircadian {
 public:
  enum { DAY_MINUTES = 1440, HALF_YEAR_DAYS = 183 };

  // Today's sunrise and sunset (minutes) for the date of now.
  static void vGetSunTimes(const MTime& now, const tagSOLSTICE& s, i32& sunrise, i32& sunset);
  // Maps hour and minute of t onto the midsummer day, in place (the second
  // and the date stay).
  static void vInterpolateTime(MTime& t, const tagSOLSTICE& s);
  // The curve's value at hour:minute, interpolated linearly towards the next
  // hour (hour 23 towards hour 0), truncated toward zero.
  static u32 u32ColorTemperature(const u32* curve, u8 hour, u8 minute);
  // One step of the test day: +15 minutes, 22:45 goes on to 01:00.
  static void vAdvanceTestClock(MTime& t);

  // The one-second tick: the clock moves; the value is computed once a minute
  // (each second in the test run, or when an update is due) and sent when the
  // control or the test run is on.
  static void vUpdate(MCircadianHost& host, bool minuteChanged);
};
