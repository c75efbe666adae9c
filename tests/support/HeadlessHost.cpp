/*
 * Drives the framework's loop from a queue of steps. The loop calls the idle hook, which counts
 * the pass, moves the clock and runs steps; input steps post messages for the framework to
 * dispatch. The hooks are plain function pointers without an object, so they reach the host
 * through s_pCurrent, and one host at a time is served. A step can open a modal dialog, whose own
 * loop enters the same hook again and goes on with the same queue.
 */
#include "HeadlessHost.h"

#include <cairo.h>
#include <unistd.h>

#include "BackBuffer.h"
#include "LDevice.h"
#include "LDisplay.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LHostTest.h"
#include "MResource.h"
#include "MSystemMgr.h"

namespace {
HeadlessHost* s_pCurrent = nullptr;

// Packs a point as the pen messages carry it, x in the low 16 bits and y above: (10, 20) becomes
// 20 * 65536 + 10 = 1310730.
i64 Pos(int x, int y) { return static_cast<i64>((x & 0xFFFF) | (y & 0xFFFF) << 16); }
}  // namespace

bool HeadlessHost::HostApp::bOnInitApplication() {
  if (m_pMain) {
    m_pMain->Create(this, 123, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), MWS_VISIBLE | MWS_ENABLED);
    m_pMainWnd = m_pMain;
  }
  return true;
}

HeadlessHost::HeadlessHost(int passLimit) : m_iPassLimit(passLimit) {
  s_pCurrent = this;
  hosttest::Reset();
  // Host files of the windows under test lie below a temporary root: the
  // test's own when it set one, else the binary's fresh one.
  if (HostGetRoot().empty()) HostSetRoot(hosttest::DefaultRoot());
  hosttest::SetTickMs(100000);  // a tick of 0 means "idle reported"
  vResetBacklightFeatures();
  FreshBackBuffer();
  theSystem.vResetForTest();
  vHostLoopReset();
  vSetHWOnIdleHook(&HeadlessHost::OnPass);
  vSetHWWaitHook(&HeadlessHost::OnWait);
  theSystem.m_bRunning = true;
  MfwSetFrameworkBlob(g_au8MfwResource);
  theSystem.m_pu8FrameworkBlob = g_au8MfwResource;
  theSystem.m_pApp = &m_app;
  m_app.vSetAppName(reinterpret_cast<const u8*>("Vantor"));
  // bOnInitApplication creates the main window when this pointer is set, so it is set before
  // bInitApplication.
  m_app.m_pMain = &m_main;
  m_app.bInitApplication(nullptr);
  theSystem.SendClipReset();
}

HeadlessHost::~HeadlessHost() {
  theSystem.vResetForTest();
  vSetHWOnIdleHook(nullptr);
  vSetHWWaitHook(nullptr);
  g_bAppRunning = false;
  // A host made later has put its own pointer here, and that one must stay.
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

HeadlessHost* HeadlessHost::Current() { return s_pCurrent; }

// ---- the pass -----------------------------------------------------------------
int HeadlessHost::OnPass() {
  HeadlessHost* h = s_pCurrent;
  if (!h) return g_bAppRunning ? 1 : 0;
  // With a limit of 3, passes 1 to 3 run their steps and the fourth ends the loop.
  if (++h->m_iPasses > h->m_iPassLimit) {
    h->m_bLimitHit = true;
    g_bAppRunning = false;
  }
  if (!g_bAppRunning) return 0;
  // The clock moves before the steps run, so a Wait in this pass already sees the new time.
  hosttest::AdvanceMs(h->m_u32PassMs);
  h->RunSteps();
  // The flag is read again because a step may have ended the application.
  return g_bAppRunning ? 1 : 0;
}

void HeadlessHost::OnWait(u32 ms) {
  HeadlessHost* h = s_pCurrent;
  if (!h) return;
  h->m_waits.push_back(ms);
  if (h->m_bWaitsMoveClock) hosttest::AdvanceMs(ms);
}

void HeadlessHost::RunSteps() {
  while (!m_steps.empty()) {
    // The step may add steps, or open a modal window whose loop runs the
    // steps after it: take it off the script before it runs, and put it
    // back while it waits.
    Step s = std::move(m_steps.front());
    m_steps.pop_front();
    if (!s.run()) {
      // Back at the front, the step is asked again in the next pass and the steps behind it keep
      // their order.
      m_steps.push_front(std::move(s));
      return;
    }
    if (s.input) return;
  }
}

void HeadlessHost::Run(int passes) {
  for (int i = 0; i < passes && !m_bLimitHit; ++i) theSystem.DoSystemLoop();
}

bool HeadlessHost::RunScript() {
  while (!m_steps.empty() && !m_bLimitHit) theSystem.DoSystemLoop();
  if (!m_bLimitHit) theSystem.DoSystemLoop();
  return !m_bLimitHit;
}

// ---- the script -----------------------------------------------------------------
HeadlessHost& HeadlessHost::Add(std::function<bool()> run, bool input) {
  m_steps.push_back(Step{std::move(run), input});
  return *this;
}

HeadlessHost& HeadlessHost::When(std::function<bool()> pred) { return Add(std::move(pred), false); }

HeadlessHost& HeadlessHost::Call(std::function<void()> fn) {
  return Add(
      [fn] {
        fn();
        return true;
      },
      false);
}

HeadlessHost& HeadlessHost::Wait(u32 ms) {
  // The start is taken when the step first runs, not when it is queued. It is shared because the
  // lambda cannot change its own captured copies. At 20 ms a pass on the fake clock, Wait(50) is
  // held at 0, 20 and 40 ms and ends at 60.
  auto start = std::make_shared<std::pair<bool, u32>>(false, 0);
  return Add(
      [start, ms] {
        if (!start->first) *start = {true, SysGetTicks()};
        if (SysGetTickDiff(start->second) >= ms) return true;
        // On real time (a test with the simulator's serial link) nothing paces
        // the passes: without a pause here the pass limit comes long before the
        // clock has moved on by the wait.
        usleep(1000);
        return false;
      },
      false);
}

HeadlessHost& HeadlessHost::PenDown(int x, int y, u16 flags) {
  return Add(
      [=] {
        MfwPostMessage(MFWMSG_PENDOWN, flags, Pos(x, y));
        return true;
      },
      true);
}

HeadlessHost& HeadlessHost::PenMove(int x, int y) {
  return Add(
      [=] {
        MfwPostMessage(MFWMSG_PENMOVE, kPenFlags, Pos(x, y));
        return true;
      },
      true);
}

HeadlessHost& HeadlessHost::PenUp(int x, int y) {
  return Add(
      [=] {
        MfwPostMessage(MFWMSG_PENUP, kPenFlags, Pos(x, y));
        return true;
      },
      true);
}

HeadlessHost& HeadlessHost::Tap(int x, int y, u16 flags) { return PenDown(x, y, flags).PenUp(x, y); }

HeadlessHost& HeadlessHost::TapWindow(std::function<MWnd*()> wnd, u16 flags) {
  return TapAt(
      [wnd] {
        MWnd* w = wnd();
        // A negative x makes TapAt drop the tap.
        if (!w) return tagMPOINT{-1, -1};
        return tagMPOINT{(w->m_rcWindow.left + w->m_rcWindow.right) / 2,
                         (w->m_rcWindow.top + w->m_rcWindow.bottom) / 2};
      },
      flags);
}

HeadlessHost& HeadlessHost::TapAt(std::function<tagMPOINT()> where, u16 flags) {
  // Press and release share this point, so the release lands where the press did even if the press
  // moved or closed the window. A dropped press leaves x at -1 and drops the release too.
  auto at = std::make_shared<tagMPOINT>(tagMPOINT{-1, -1});
  Add(
      [=] {
        *at = where();
        if (at->x >= 0) MfwPostMessage(MFWMSG_PENDOWN, flags, Pos(at->x, at->y));
        return true;
      },
      true);
  return Add(
      [=] {
        if (at->x >= 0) MfwPostMessage(MFWMSG_PENUP, kPenFlags, Pos(at->x, at->y));
        return true;
      },
      true);
}

HeadlessHost& HeadlessHost::Key(u32 sym) {
  return Add(
      [=] {
        MfwPostMessage(MFWMSG_CHAR, 1, static_cast<i64>(sym));
        return true;
      },
      true);
}

HeadlessHost& HeadlessHost::PassMs(u32 ms) {
  return Add(
      [this, ms] {
        // OnPass has already moved the clock for this pass, so the new length counts from the next
        // one.
        m_u32PassMs = ms;
        return true;
      },
      false);
}

// ---- pixels ----------------------------------------------------------------------
u32 HeadlessHost::Rgb(u8 rgb332) {
  // TranslateColor gives blue in the high byte and red in the low one, while cairo's words have
  // red on top. Swapping the two turns 0x112233 into 0x332211.
  const u32 bgr = TranslateColor(rgb332);
  return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

u32 HeadlessHost::Pixel(int x, int y) { return BackBufferPixel(x, y); }

bool HeadlessHost::IsRectFilled(const MRect& r, u8 rgb332) {
  const u32 want = Rgb(rgb332);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      if (Pixel(x, y) != want) return false;
  return true;
}

u64 HeadlessHost::RegionHash(const MRect& r) {
  // The multiplication after each XOR makes the order of the pixels count, so two swapped pixels
  // change the hash. The position of the rectangle is not mixed in.
  u64 h = 1469598103934665603ull;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      h ^= Pixel(x, y);
      h *= 1099511628211ull;
    }
  return h;
}

bool HeadlessHost::DrewSomething() { return LCDUpdateRectNeedUpdate(true); }

void HeadlessHost::SaveScreen(const std::string& path) {
  if (cairo_surface_t* s = ptGetBackBufferSurface()) cairo_surface_write_to_png(s, path.c_str());
}
