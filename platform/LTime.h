// Local and monotonic time of the platform. Weekdays count 0..6 with Sunday 0
// here, unlike the framework's time value (1..7).
#pragma once
#include "LTypes.h"

class LTime {
 public:
  LTime() = default;

  // Milliseconds of the monotonic clock, wrapping at 2^32.
  static u32 getTickCount();
  // Fill the fields from the panel's clock as local time / as UTC.
  void GetLocalTime();
  void GetSystemTime();
  // Sets the panel's clock from the fields read as local time (daylight
  // saving worked out from the time zone), then lets the host apply the time
  // zone and store the clock in the hardware clock. False when the host
  // refused the time: the clock runs on as it was, and neither script runs
  // (the hardware clock keeps the time the host has).
  [[nodiscard]] bool SetTime();

  i32 m_i32Hour = 0;
  i32 m_i32Minute = 0;
  i32 m_i32Second = 0;
  i32 m_i32Day = 0;      // day of month 1..31
  i32 m_i32Month = 0;    // 1..12
  i32 m_i32Year = 0;     // four digits
  i32 m_i32WeekDay = 0;  // 0..6, Sunday 0
  i32 m_i32Dst = 0;      // daylight saving in force
};
