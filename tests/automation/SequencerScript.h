// The scripts of the sequencer tests: a wall-clock time and a time span in
// the framework's types, a sequence's events as rows, and a run as steps on
// the test's clock ("at second s: tick, pause, start, rewind or set the
// inhibit time").
#pragma once
#include <vector>

#include "LTypes.h"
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

// An event of a sequence: its second, target, value, kind and colour.
struct Ev {
  i32 time;
  u8 target, value, kind;
  u32 color;
};

struct Step {
  i32 at;
  char op;  // 't' tick, 'p' pause, 's' start, 'r' rewind, 'i' inhibit 600
};

// A tick at every second from..to.
inline std::vector<Step> Ticks(i32 from, i32 to) {
  std::vector<Step> v;
  for (i32 s = from; s <= to; ++s) v.push_back({s, 't'});
  return v;
}

inline std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
