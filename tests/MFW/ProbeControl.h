// A control class for template tests: registered for any class code, it
// keeps count of the live objects and of how often each was destroyed, so
// tests see leaks and double destruction.
#pragma once
#include <map>

#include "MControlRegistry.h"
#include "MWnd.h"

class ProbeControl : public MWnd {
 public:
  explicit ProbeControl(u16 code) {
    m_u16ClassCode = code;
    ++Live();
  }
  ~ProbeControl() override { --Live(); }
  bool OnDestroy() override {
    ++Destroyed()[this];
    return MWnd::OnDestroy();
  }
  static int& Live() {
    static int n = 0;
    return n;
  }
  static std::map<const void*, int>& Destroyed() {
    static std::map<const void*, int> m;
    return m;
  }
  static MWnd* New(u16 code) { return new ProbeControl(code); }
  // Registers the probe for each code (replacing what the framework has).
  static void Register(std::initializer_list<u16> codes) {
    for (u16 c : codes) MfwRegisterControlClass(tagMCONTROLCLASS{c, &ProbeControl::New, nullptr, nullptr});
  }
};
