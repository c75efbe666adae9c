// Calendar date and time of day (MTime) and time spans (tagMTIMEDIFF): comparisons,
// arithmetic on the Gregorian calendar, day of the week, and the date and time texts
// shown on the panel. Also the rounding helper and the little-endian byte readers.
#pragma once
#include "LTypes.h"

// A span of time.
struct tagMTIMEDIFF {
  u8 u8Seconds;
  u8 u8Minutes;
  u8 u8Hours;
  u16 u16Days;

  // True when this span is at least as long as o (an equal span answers true).
  bool operator>(const tagMTIMEDIFF& o) const;
};

// Weekdays count 1 = Sunday ... 7 = Saturday. A time whose fields are all 0 is the
// empty time: its texts show dashes. A default-constructed MTime is empty.
class MTime : public tagMTIME {
 public:
  constexpr MTime() : tagMTIME{} {}
  constexpr MTime(const tagMTIME& t) : tagMTIME(t) {}

  // Compare year, month, day, hour, minute, second; the weekday is not compared.
  bool operator>(const MTime& o) const;
  bool operator<(const MTime& o) const;
  bool operator==(const MTime& o) const;

  bool bIsEmpty() const;

  // This := the framework's cached local time g_SystemTime.
  void vGetSystemTime();

  // 28-31 by the Gregorian leap rule; 0 for month 0 or above 12.
  static u8 u8GetDaysOfMonth(u8 month, u16 year);

  // Seconds since 1 January 00:00:00 of this time's own year.
  u32 u32GetSecondsSinceJan1st() const;

  // 1 Sunday ... 7 Saturday; 255 when the day exceeds its month's days or the month
  // is not 1-12. Day 0 counts as the day before the 1st.
  u8 u8GetDayOfWeek() const;

  // The time d later / earlier, with the weekday of the result computed.
  MTime operator+(const tagMTIMEDIFF& d) const;
  MTime operator-(const tagMTIMEDIFF& d) const;
  // The absolute span between two instants; days kept to 16 bits.
  tagMTIMEDIFF operator-(const MTime& o) const;

  // Texts. Each writes at most size bytes including the terminating 0 and returns
  // the number of characters written (0, nothing written, for a null buffer or size 0).
  // Time flags: 4 hour "%2d", 2 ":" minute "%02d", 1 ":" second "%02d".
  u32 u32GetTimeString(u8* buf, u32 flags, u32 size) const;
  // Date flags: 16 short weekday name and ", ", 8 day "%02d", 32 "." month "%02d",
  // 64 "." year "%4d".
  u32 u32GetDateString(u8* buf, u32 flags, u32 size) const;
  // The date text, a blank when it is not empty, "\n" with flag 0x10000000, then the
  // time text.
  u32 GetString(u8* buf, u32 flags, u32 size) const;
};

// 1 January 2000 00:00:00 with weekday 1: where every time of the system that
// was never set starts. A constant, so objects built by static construction in
// any order may copy it.
constexpr tagMTIME kMTimeEpoch = {0, 0, 0, 1, 1, 1, 2000};

// The framework's cached local time, the epoch until the system loop's first
// clock refresh.
extern MTime g_SystemTime;

// Framework string used for the weekday names (281 + weekday full, 289 + weekday
// short), in the current language; null when missing.
const u8* MfwTimeLoadString(int id);

// Nearest int, halves away from zero (2.5 -> 3, -2.5 -> -3); saturates at the int range.
int MfwRound(float f);
int MfwRound(double d);

// Little-endian readers: signed 16-bit widened to int, 32-bit int, unsigned 32-bit as
// a 64-bit value.
int GetShort(const u8* p);
int GetInt(const u8* p);
i64 GetLong(const u8* p);
