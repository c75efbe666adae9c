// The scripts of the sequencer tests: a sequence's events as rows, and a run
// as steps on the test's clock ("at second s: tick, pause, start, rewind or
// set the inhibit time"); the times of TestTime.h.
#pragma once
#include <vector>

#include "LTypes.h"
#include "TestTime.h"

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
