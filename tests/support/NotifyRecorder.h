// A parent window for control and dialog tests: records every notification
// its children send or post to it with the clock, answers a code with a
// chosen value, and can act on a notification as it arrives.
#pragma once
#include <functional>
#include <map>
#include <vector>

#include "LDevice.h"
#include "MSystemMgr.h"
#include "MWnd.h"

struct Heard {
  u16 code;
  i64 lParam;
  u32 tick;
};

class NotifyRecorder : public MWnd {
 public:
  std::vector<Heard> m_heard;
  std::map<u16, i64> m_answers;  // the answer per code; 0 for the others
  std::function<void(u16, i64)> m_onNotify;
  i64 OnNotify(u16 code, i64 lParam) override {
    m_heard.push_back({code, lParam, SysGetTicks()});
    if (m_onNotify) m_onNotify(code, lParam);
    auto it = m_answers.find(code);
    return it == m_answers.end() ? 0 : it->second;
  }
  // The codes heard in order, leaving out those in skip (by default the base
  // window's pressed and released reports).
  std::vector<u16> Codes(std::vector<u16> skip = {NN_PRESSED, NN_RELEASED}) const {
    std::vector<u16> v;
    for (const Heard& h : m_heard) {
      bool skipped = false;
      for (u16 s : skip) skipped = skipped || h.code == s;
      if (!skipped) v.push_back(h.code);
    }
    return v;
  }
  int Count(u16 code) const {
    int n = 0;
    for (const Heard& h : m_heard) n += h.code == code;
    return n;
  }
  std::vector<u32> TicksOf(u16 code) const {
    std::vector<u32> v;
    for (const Heard& h : m_heard)
      if (h.code == code) v.push_back(h.tick);
    return v;
  }
  void Clear() { m_heard.clear(); }
};

// Whether a target has a timer entry of that id.
inline bool HasTimer(const MCmdTarget* t, u16 id) {
  for (const tagMTIMER& e : m_Timer)
    if (e.pTarget == t && e.u16Id == id) return true;
  return false;
}

inline const u8* T(const char* s) { return MfwText(s); }
