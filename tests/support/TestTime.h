// Times for the tests in the framework's types: a wall-clock time with its
// weekday worked out, and a time span of some seconds.
#pragma once
#include "MTime.h"

inline MTime tAt(u16 y, u8 mo, u8 d, u8 h, u8 mi, u8 s) {
  MTime t;
  t.u16Year = y;
  t.u8Month = mo;
  t.u8Day = d;
  t.u8Hour = h;
  t.u8Minute = mi;
  t.u8Second = s;
  t.u8WeekDay = t.u8GetDayOfWeek();
  return t;
}

inline tagMTIMEDIFF dSeconds(u32 s) {
  tagMTIMEDIFF d;
  d.u16Days = static_cast<u16>(s / 86400);
  d.u8Hours = static_cast<u8>(s % 86400 / 3600);
  d.u8Minutes = static_cast<u8>(s % 3600 / 60);
  d.u8Seconds = static_cast<u8>(s % 60);
  return d;
}
