// A parent window for control tests: records every notification it hears
// with the clock, and can answer a code or act on it.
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
  std::map<u16, i64> m_answers;
  std::function<void(u16, i64)> m_onNotify;
  i64 OnNotify(u16 code, i64 lParam) override {
    m_heard.push_back({code, lParam, SysGetTicks()});
    if (m_onNotify) m_onNotify(code, lParam);
    auto it = m_answers.find(code);
    return it == m_answers.end() ? 0 : it->second;
  }
  // The codes heard, without the base window's pressed/released reports.
  std::vector<u16> Codes() const {
    std::vector<u16> v;
    for (const Heard& h : m_heard)
      if (h.code != NN_PRESSED && h.code != NN_RELEASED) v.push_back(h.code);
    return v;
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

inline const u8* T(const char* s) { return reinterpret_cast<const u8*>(s); }
