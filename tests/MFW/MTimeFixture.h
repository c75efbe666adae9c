// Builds an MTime from its fields in calendar order, for test tables.
#pragma once
#include "MTime.h"

inline MTime MakeTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int wd = 0) {
  MTime t;
  t.u16Year = (u16)y;
  t.u8Month = (u8)mo;
  t.u8Day = (u8)d;
  t.u8Hour = (u8)h;
  t.u8Minute = (u8)mi;
  t.u8Second = (u8)s;
  t.u8WeekDay = (u8)wd;
  return t;
}
