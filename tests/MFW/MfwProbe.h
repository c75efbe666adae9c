// Probes for framework tests: targets and windows that record every message
// they receive, a test application, and a fixture that resets the framework
// and drives passes on the fake clock.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "LDevice.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LHostTest.h"
#include "LInterfaceFrameSink.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MWnd.h"

struct Delivery {
  const void* target;
  u16 code;
  u16 wParam;
  i64 lParam;
  bool operator==(const Delivery& o) const {
    return target == o.target && code == o.code && wParam == o.wParam && lParam == o.lParam;
  }
};

inline std::vector<Delivery>& Log() {
  static std::vector<Delivery> log;
  return log;
}

// Deliveries of one code, in order.
inline std::vector<Delivery> LogOf(u16 code) {
  std::vector<Delivery> out;
  for (const Delivery& d : Log())
    if (d.code == code) out.push_back(d);
  return out;
}

inline int CountOf(const void* target, u16 code) {
  int n = 0;
  for (const Delivery& d : Log()) n += d.target == target && d.code == code;
  return n;
}

class ProbeTarget : public MCmdTarget {
 public:
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override {
    Log().push_back({this, msg, wParam, lParam});
    return 0;
  }
};

class ProbeWnd : public MWnd {
 public:
  bool m_bHandlePen = false;
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override {
    Log().push_back({this, msg, wParam, lParam});
    return MWnd::i64OnMessage(msg, wParam, lParam);
  }
  bool OnPenDown(int x, int y) override {
    MWnd::OnPenDown(x, y);
    return m_bHandlePen;
  }
};

class TestApp : public MApplication {
 public:
  int m_iIdleCalls = 0;
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override {
    Log().push_back({this, msg, wParam, lParam});
    return 0;
  }
  void vOnIdle() override { ++m_iIdleCalls; }
};

// Keeps the key clicks the platform sends to the interface: 1 for a click
// (handled press, click sound on), 2 for the silent frame of an unhandled one.
class ClickRecorder : public IInterfaceFrameSink {
 public:
  ClickRecorder() { vSetInterfaceFrameSink(this); }
  ~ClickRecorder() override { vSetInterfaceFrameSink(nullptr); }
  void vSendFrame(u8 cmd, const u8* data, int len) override {
    if (cmd == 0x60 && len == 3) m_sounds.push_back(data[1] ? 1 : 2);
  }
  std::vector<int> m_sounds;
};

class MfwTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    hosttest::SetTickMs(100000);  // a tick of 0 means "idle reported"
    vResetBacklightFeatures();
    EnableSystemSound(1);
    vSetHWOnIdleHook(nullptr);
    theSystem.vResetForTest();
    theSystem.m_pApp = &m_app;
    Log().clear();
  }
  void TearDown() override { theSystem.vResetForTest(); }

  // Advances the fake clock by one 20 ms pass and runs the pass.
  void Pass(int n = 1) {
    for (int i = 0; i < n; ++i) {
      hosttest::AdvanceMs(20);
      theSystem.DoSystemLoop();
    }
  }
  // Runs passes without moving the clock (drains the queue).
  void Drain() { theSystem.DoSystemLoop(); }

  static i64 Pos(int x, int y) { return static_cast<i64>(x | y << 16); }

  static void Make(MWnd& w, MCmdTarget* owner, int x, int y, int cx, int cy,
                   u32 style = MWS_VISIBLE | MWS_ENABLED) {
    w.Create(owner, 1, x, y, cx, cy, reinterpret_cast<const u8*>(""), style);
  }

  // Backlight wake: the current level goes to the on level (100).
  static bool BacklightWoken() { return i32GetStoredBacklightFeature(7) == 100; }

  TestApp m_app;
  ClickRecorder m_clicks;
};
