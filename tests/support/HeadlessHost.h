// A host for window and dialog tests without GTK: the 800 x 480 back buffer,
// a test application with a plain main window, and the platform's first step
// of every pass replaced by a script of pen and key messages, a fake clock
// moved on every pass, and a pass limit, so a dialog that never ends makes
// its modal loop return 0 instead of hanging the test.
//
// A modal dialog does not return until it ends, and every pass of its loop
// begins with the platform's step, so scripted input reaches it there:
//
//   HeadlessHost host;
//   host.When([&] { return theSystem.GetSysModalWnd() == &dlg; })
//       .TapWindow([&] { return dlg.GetDlgItem(100); });
//   EXPECT_EQ(dlg.CreateModal(&host.MainWnd(), 168, MDLG_CENTER, nullptr), 100);
//   EXPECT_FALSE(host.PassLimitHit());
//
// Steps run in order from the start of each pass: a predicate holds the rest
// back until it is true, Wait until the clock has moved on, and each pen or
// key step ends the pass's steps (one input per pass, as from a real pen).
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MApplication.h"
#include "MTypes.h"
#include "MWnd.h"

class HeadlessHost {
 public:
  enum { kDefaultPassLimit = 5000, kPassMs = 20 };

  // Fresh back buffer and fake clock, the framework reset with the framework
  // blob, the test application and its main window (id 123, 0, 0, 800, 480,
  // style 3) created, the pass hook and the wait hook installed. Host files
  // go below the root the test set, or else the binary's fresh temporary one.
  explicit HeadlessHost(int passLimit = kDefaultPassLimit);
  // Unhooks and resets the framework (windows, timers, queue).
  ~HeadlessHost();
  static HeadlessHost* Current();

  // ---- the script -------------------------------------------------------------
  HeadlessHost& When(std::function<bool()> pred);
  HeadlessHost& Call(std::function<void()> fn);
  // Holds the rest back until the clock moved on by ms; on real time it
  // pauses a millisecond in each pass it holds, so the wait ends in time.
  HeadlessHost& Wait(u32 ms);
  // Pen messages with the flags the program's own host posts (CSimuApp:
  // MFW_PEN_TOUCH, so a press clicks and wakes the backlight): 100 down, 102
  // move, 101 up. A test may give a press other flags (MFW_PEN_NO_CLICK,
  // MFW_PEN_NO_WAKE).
  static constexpr u16 kPenFlags = MFW_PEN_TOUCH;
  HeadlessHost& PenDown(int x, int y, u16 flags = kPenFlags);
  HeadlessHost& PenMove(int x, int y);
  HeadlessHost& PenUp(int x, int y);
  // Down, and up at the same place in the next pass.
  HeadlessHost& Tap(int x, int y, u16 flags = kPenFlags);
  // A tap on the centre of a window's rectangle, the window found when the
  // step runs (null: the tap is dropped and the test sees nothing happen).
  HeadlessHost& TapWindow(std::function<MWnd*()> wnd, u16 flags = kPenFlags);
  // A tap at a point found when the step runs (x < 0: dropped).
  HeadlessHost& TapAt(std::function<tagMPOINT()> at, u16 flags = kPenFlags);
  // A key press (110, flags 1): 0xFF0D Return, 0xFF1B Escape, or a character.
  HeadlessHost& Key(u32 sym);
  // How far the clock moves on each following pass (20 ms from the start).
  HeadlessHost& PassMs(u32 ms);

  // ---- running ----------------------------------------------------------------
  // Passes of the framework's loop as the host's 20 ms timer runs them.
  void Run(int passes);
  // Runs passes until the script is done and one more pass drained what it
  // posted; false when the pass limit came first.
  bool RunScript();

  int Passes() const { return m_iPasses; }
  // The limit as n more passes from now.
  void SetPassLimit(int n) { m_iPassLimit = m_iPasses + n; }
  bool PassLimitHit() const { return m_bLimitHit; }
  bool ScriptDone() const { return m_steps.empty(); }
  // Every wait a nested loop at rest asked for, in ms.
  const std::vector<u32>& Waits() const { return m_waits; }
  void ClearWaits() { m_waits.clear(); }
  // When set, a wait moves the fake clock by its length, as a real wait with
  // no event would take that long.
  void SetWaitsMoveClock(bool on) { m_bWaitsMoveClock = on; }

  MApplication& App() { return m_app; }
  MWnd& MainWnd() { return m_main; }

  // ---- pixels -----------------------------------------------------------------
  // An RGB332 colour as the back buffer holds it, 0xRRGGBB.
  static u32 Rgb(u8 rgb332);
  static u32 Pixel(int x, int y);
  static bool IsPixel(int x, int y, u8 rgb332) { return Pixel(x, y) == Rgb(rgb332); }
  // Whether every pixel of the inclusive rectangle has the colour.
  static bool IsRectFilled(const MRect& r, u8 rgb332);
  // A hash of the pixels of the inclusive rectangle (before/after equality).
  static u64 RegionHash(const MRect& r);
  // Whether anything was drawn since the last call; empties the dirty rectangle.
  static bool DrewSomething();
  // The screen as a PNG (for a failing test's diagnosis).
  static void SaveScreen(const std::string& path);

 private:
  struct Step {
    std::function<bool()> run;  // true when done
    bool input;
  };
  class HostApp : public MApplication {
   public:
    MWnd* m_pMain = nullptr;
    bool bOnInitApplication() override;
  };
  static int OnPass();
  static void OnWait(u32 ms);
  HeadlessHost& Add(std::function<bool()> run, bool input);
  void RunSteps();

  int m_iPasses = 0;
  int m_iPassLimit;
  bool m_bLimitHit = false;
  u32 m_u32PassMs = kPassMs;
  bool m_bWaitsMoveClock = false;
  std::deque<Step> m_steps;
  std::vector<u32> m_waits;
  MWnd m_main;
  HostApp m_app;
};
