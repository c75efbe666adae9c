// A parent window for control tests that records the notifications its
// children send or post to it (code and lParam) and answers each with a
// chosen value.
#pragma once
#include <utility>
#include <vector>

#include "MWnd.h"

class NotifyRecorder : public MWnd {
 public:
  std::vector<std::pair<u16, i64>> m_notes;
  i64 m_i64Answer = 0;
  i64 OnNotify(u16 code, i64 lParam) override {
    m_notes.emplace_back(code, lParam);
    return m_i64Answer;
  }
  // The codes received, in order, leaving out those in skip.
  std::vector<u16> Codes(std::vector<u16> skip = {4, 211}) const {
    std::vector<u16> out;
    for (const auto& n : m_notes) {
      bool skipped = false;
      for (u16 s : skip) skipped = skipped || n.first == s;
      if (!skipped) out.push_back(n.first);
    }
    return out;
  }
  int Count(u16 code) const {
    int n = 0;
    for (const auto& e : m_notes) n += e.first == code;
    return n;
  }
};
