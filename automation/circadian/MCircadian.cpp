/*
 * Each tick sets the clock first, then stops unless a value is wanted. The value comes from a
 * chain: the date gives the day's sun times, these stretch or squeeze the clock time onto the
 * midsummer day, and the curve is read at that mapped time. Everything that lasts between ticks is
 * reached through the host.
 */
#include "MCircadian.h"

#include <cmath>

namespace {

i32 i32Nearest(double v) { return static_cast<i32>(std::floor(v + 0.5)); }

}  // namespace

void MCircadian::vGetSunTimes(const MTime& now, const tagSOLSTICE& s, i32& sunrise, i32& sunset) {
  MTime ref = now;
  ref.u8Day = 21;
  ref.u8Month = s.bNorth ? 6 : 12;
  u32 d = (ref - now).u16Days;
  // Folds the distance to midsummer back into half a year: 193 days becomes 173, so f stays within
  // 0 (midsummer) to 1 (midwinter).
  if (d > HALF_YEAR_DAYS) d = 366 - d;
  const double f = static_cast<double>(d) / HALF_YEAR_DAYS;
  const i32 msRise = static_cast<i32>(s.u32MidsummerRise), mwRise = static_cast<i32>(s.u32MidwinterRise);
  const i32 msSet = static_cast<i32>(s.u32MidsummerSet), mwSet = static_cast<i32>(s.u32MidwinterSet);
  sunrise = msRise + i32Nearest(f * (mwRise - msRise));
  sunset = msSet - i32Nearest(f * (msSet - mwSet));
}

void MCircadian::vInterpolateTime(MTime& t, const tagSOLSTICE& s) {
  if (!s.u32MidwinterRise && !s.u32MidwinterSet && !s.u32MidsummerRise && !s.u32MidsummerSet) return;
  const i32 msRise = static_cast<i32>(s.u32MidsummerRise), msSet = static_cast<i32>(s.u32MidsummerSet);
  const i32 m = t.u8Hour * 60 + t.u8Minute;
  i32 sunrise, sunset;
  vGetSunTimes(t, s, sunrise, sunset);
  i32 x;
  // Each branch scales its own stretch of the day; with sunrise 480 and midsummer sunrise 300,
  // minute 240 maps to 150. The conditions also keep the divisors here and in the daylight branch
  // above zero.
  if (m < sunrise) {
    x = i32Nearest(static_cast<double>(m) / sunrise * msRise);
    // Rounding must not carry a time before sunrise into the daylight part.
    if (x >= msRise) x = msRise ? msRise - 1 : 0;
  } else if (m >= sunset) {
    const double ratio =
        sunset >= DAY_MINUTES ? 1.0 : static_cast<double>(m - sunset) / (DAY_MINUTES - sunset);
    x = msSet + i32Nearest(ratio * (DAY_MINUTES - msSet));
  } else {
    x = msRise + i32Nearest(static_cast<double>(m - sunrise) / (sunset - sunrise) * (msSet - msRise));
    if (x >= msSet) x = msSet ? msSet - 1 : 0;
  }
  if (x < 0) x = 0;
  // Rounding late in the evening can give 1440, which is no valid clock time.
  if (x >= DAY_MINUTES) {
    t.u8Hour = 23;
    t.u8Minute = 59;
  } else {
    t.u8Hour = static_cast<u8>(x / 60);
    t.u8Minute = static_cast<u8>(x % 60);
  }
}

u32 MCircadian::u32ColorTemperature(const u32* curve, u8 hour, u8 minute) {
  const u32 h = hour % 24;
  // Signed: a falling curve must not wrap.
  const i64 here = curve[h];
  const i64 next = curve[(h + 1) % 24];
  // From 3000 to 2700 at minute 30 this gives 2850.
  const i64 tc = here + (static_cast<i64>(minute) * (next - here)) / 60;
  return tc < 0 ? 0 : static_cast<u32>(tc);
}

void MCircadian::vAdvanceTestClock(MTime& t) {
  t.u8Minute = static_cast<u8>(t.u8Minute + 15);
  if (t.u8Minute > 59) {
    t.u8Minute = 0;
    t.u8Hour = static_cast<u8>(t.u8Hour + 1);
    if (t.u8Hour > 22) t.u8Hour = 1;
  }
}

void MCircadian::vUpdate(MCircadianHost& host, bool minuteChanged) {
  const bool test = host.bIsTest();
  MTime& clock = host.rtGetClock();
  if (test)
    vAdvanceTestClock(clock);
  else
    clock = host.tGetNow();
  if (!minuteChanged && !test && !host.bIsUpdateDue()) return;

  host.vClearUpdateDue();
  // Mapped on a copy: clock refers to the host's own clock, and the test run steps on from it.
  MTime mapped = clock;
  vInterpolateTime(mapped, host.tGetSolstice());
  const u32 tc = u32ColorTemperature(host.pu32GetCurve(), mapped.u8Hour, mapped.u8Minute);
  host.vSetColorTemperature(tc);
  // The value is already stored by now, so it stays current while sending is off.
  if (!host.bIsActive() && !test) return;

  const i32 groups = host.i32GetControlledGroups();
  if (groups < 0)
    host.vSendBroadcast(tc);
  else
    host.vSendGroups(tc, groups);
}
