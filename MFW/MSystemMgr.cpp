#include "MSystemMgr.h"

#include <cstring>
#include <string>

#include "MApplication.h"
#include "MDC.h"
#include "MKeybWnd.h"
#include "MNumPad.h"
#include "MResource.h"
#include "MTime.h"
#include "MWnd.h"
#include "MfwPlatform.h"

tagMTIMER m_Timer[MFW_TIMER_COUNT];
MSystemMgr theSystem;

// The framework-wide clip of the drawing context is cleared at start and on
// the clip-reset message.
static void vClearGlobalClip() { g_GlobalClipRect = MRect{0, 0, 0, 0}; }

static bool s_bSystemAlive = false;

// The longest wait between two passes of a modal loop at rest. The clock's
// second ends every wait sooner; the platform shortens it further while it
// has its own work (the HTTP server).
static const u32 kMaxNestedWaitMs = 1000;
// How much later than its due time the loop may run a pass so that it serves
// deadlines close together at once (u32MsToNextPass).
static const u32 kPassSlackMs = 20;

MSystemMgr* MfwGetSystem() { return &theSystem; }
bool MfwSystemAlive() { return s_bSystemAlive; }

bool MfwIsWindowAlive(const MWnd* w) { return w && theSystem.m_WndList.IsWindowInList(const_cast<MWnd*>(w)); }

void MSystemMgr::SendClipReset() { vClearGlobalClip(); }

namespace {
// The trace of a routed message. Input to a masked pad or a keyboard in a
// PIN field is a secret: its pen positions (which digit was touched) and
// keys are not written, only that the pen touched that window.
void vTraceMessage(const tagMMSG& msg) {
  const bool input = msg.code == MFWMSG_PENDOWN || msg.code == MFWMSG_PENUP || msg.code == MFWMSG_PENMOVE ||
                     msg.code == MFWMSG_CHAR;
  MWnd* top = input ? theSystem.GetSysModalWnd() : nullptr;
  const auto* pad = dynamic_cast<const MNumPad*>(top);
  const auto* keyb = dynamic_cast<const MKeybWnd*>(top);
  if ((pad && pad->m_bMasked) || (keyb && keyb->m_bMasked)) {
    if (msg.code == MFWMSG_PENMOVE) return;
    const char* what = msg.code == MFWMSG_PENDOWN ? "pen down" : msg.code == MFWMSG_PENUP ? "pen up" : "key";
    HostTraceText(std::string(what) + " in window " + std::to_string(top->m_u16Id));
    return;
  }
  HostTraceMessage(msg.code, msg.wParam, msg.lParam);
}
}  // namespace

MSystemMgr::MSystemMgr() : m_pu8FrameworkBlob(nullptr) {
  m_MsgQueue.Init(MFW_QUEUE_SLOTS);
  vInitState();
  m_bRunning = false;
  s_bSystemAlive = true;
}

MSystemMgr::~MSystemMgr() {
  s_bSystemAlive = false;
  m_bRunning = false;
  m_WndList.vClear();
  m_MsgQueue.Init(0);
}

void MSystemMgr::vInitState() {
  m_i64StartParam = 0;
  m_pApp = nullptr;
  m_pFocusWnd = nullptr;
  m_pCaptureWnd = nullptr;
  for (MWnd*& w : m_pSysModalWnd) w = nullptr;
  m_i32SysModalTop = 0;
  m_bRoundButtons = true;
  m_u8LastSecond = 0xFF;
  m_u32IdleTimeout = 0;
  m_u32LastInputTick = SysGetTicks();
  m_u32PrevTick = m_u32LastInputTick;
  m_u32AccumMs = 0;
  m_b10msTick = false;
}

void MSystemMgr::vResetForTest() {
  m_WndList.vClear();
  m_MsgQueue.Init(MFW_QUEUE_SLOTS);
  std::memset(m_Timer, 0, sizeof m_Timer);
  vInitState();
  m_bRunning = false;
  m_pu8FrameworkBlob = nullptr;
  MfwSetLanguageIndex(0);
  g_SystemTime = MTime(tagMTIME{0, 0, 0, 1, 1, 1, 2000});
  vClearGlobalClip();
}

void MSystemMgr::OnSystemInit() {}
void MSystemMgr::OnSystemShutdown() {}

void MSystemMgr::OnIdle(bool) {
  if (m_pApp) m_pApp->vOnIdle();
}

bool MSystemMgr::DoSystemLoop() {
  if (!HWOnIdle()) {
    m_bRunning = false;
  } else {
    u8 second = static_cast<u8>(RTCTimeGet(1));
    if (second != m_u8LastSecond) {
      m_u8LastSecond = second;
      MfwPostMessage(MFWMSG_TIMECHANGED, 0, 0);
    }

    u32 elapsed = SysGetTickDiff(m_u32PrevTick);
    m_u32PrevTick = SysGetTicks();
    m_u32AccumMs += elapsed;
    if (m_u32AccumMs > 9) {
      m_b10msTick = true;
      m_u32AccumMs = 0;
    }

    // Once per idle period: input re-arms it by setting the tick again.
    if (m_u32IdleTimeout != 0 && m_u32LastInputTick != 0 &&
        SysGetTickDiff(m_u32LastInputTick) > m_u32IdleTimeout) {
      m_u32LastInputTick = 0;
      if (m_pApp) m_pApp->vPostMsg(MFWMSG_IDLETIMEOUT, 0, 0);
    }

    // One-pass resolution: the overshoot is not carried over.
    for (tagMTIMER& t : m_Timer) {
      if (!t.pTarget) continue;
      if (elapsed < t.u32Remaining) {
        t.u32Remaining -= elapsed;
      } else {
        t.u32Remaining = t.u32Period;
        m_MsgQueue.Add(t.pTarget, MFWMSG_TIMER, t.u16Id, 0);
      }
    }
  }

  // Drain, including what handlers post meanwhile. Nested passes inside a
  // handler take messages from the same queue, so the slot is copied first.
  while (tagMMSG* slot = m_MsgQueue.GetMsg()) {
    tagMMSG msg = *slot;
    if (msg.code == MFWMSG_DELETED) continue;
    if (!msg.target) {
      vTraceMessage(msg);
      HandleWindowMessages(&msg);
      continue;
    }
    if (msg.target->m_i64Kind == MCMDTARGET_WINDOW &&
        !m_WndList.IsWindowInList(static_cast<MWnd*>(msg.target)))
      continue;
    msg.target->i64SendMsg(msg.code, msg.wParam, msg.lParam);
  }

  OnIdle(m_b10msTick);
  m_b10msTick = false;
  return m_bRunning;
}

u32 MSystemMgr::u32MsToNextPass(u32 maxMs) {
  if (!m_MsgQueue.bIsEmpty()) return 0;
  // The time message comes with the first pass in a new clock second.
  if (static_cast<u8>(RTCTimeGet(1)) != m_u8LastSecond) return 0;
  // What the next passes have to do, in ms from now: every timer (the next
  // pass subtracts the time since the last one and fires those it reaches),
  // the clock's next second and the idle time-out (reported by the first
  // pass after it expired).
  const u32 since = SysGetTickDiff(m_u32PrevTick);
  const u32 idle = SysGetTickDiff(m_u32LastInputTick);
  const bool idleArmed = m_u32IdleTimeout != 0 && m_u32LastInputTick != 0;
  auto forEachDeadline = [&](auto&& fn) {
    for (const tagMTIMER& t : m_Timer)
      if (t.pTarget) fn(t.u32Remaining > since ? t.u32Remaining - since : 0);
    fn(RTCMsToNextSecond());
    if (idleArmed) fn(idle > m_u32IdleTimeout ? 0 : m_u32IdleTimeout - idle + 1);
  };
  u32 first = 0xFFFFFFFF;
  forEachDeadline([&](u32 d) { first = d < first ? d : first; });
  // One pass serves every deadline that falls due shortly after the first:
  // their work is at most kPassSlackMs late (the 20 ms passes were up to one
  // pass late), and timers that fire in one pass stay in step afterwards, so
  // the main window's timers cost one wake-up, not one each.
  u32 ms = first;
  forEachDeadline([&](u32 d) {
    if (d > ms && d - first <= kPassSlackMs) ms = d;
  });
  return ms < maxMs ? ms : maxMs;
}

void MSystemMgr::WaitForNextEvent() {
  const u32 ms = u32MsToNextPass(kMaxNestedWaitMs);
  if (ms > 0) HWWaitForEvents(ms);
}

bool MSystemMgr::HandleWindowMessages(tagMMSG* msg) {
  switch (msg->code) {
    case MFWMSG_PENDOWN:
      return RoutePenDown(msg);
    case MFWMSG_PENUP:
    case MFWMSG_PENMOVE:
    case MFWMSG_CHAR:
      m_u32LastInputTick = SysGetTicks();
      if (!m_pFocusWnd) return false;
      return m_pFocusWnd->i64SendMsg(msg->code, msg->wParam, msg->lParam) != 0;
    case MFWMSG_TIMECHANGED:
      return RouteTimeChanged();
    case MFWMSG_CLIPRESET:
      vClearGlobalClip();
      return false;
    default: {
      MWnd* main = m_pApp ? m_pApp->ptGetMainWindow() : nullptr;
      if (!main) return false;
      return main->i64SendMsg(msg->code, msg->wParam, msg->lParam) != 0;
    }
  }
}

bool MSystemMgr::RoutePenDown(tagMMSG* msg) {
  const u16 flags = msg->wParam;
  const int x = static_cast<int>(msg->lParam & 0xFFFF);
  const int y = static_cast<int>((msg->lParam >> 16) & 0xFFFF);

  if (!(flags & MFW_PEN_NO_WAKE) && LCDBacklightGetFeature(BACKLIGHT_MODE) == 0) LCDBacklightOn();
  m_u32LastInputTick = SysGetTicks();

  MWnd* target = nullptr;
  bool changeFocus = true;
  if (m_pCaptureWnd) {
    target = m_pCaptureWnd;
    if (!m_WndList.IsWindowInList(target)) {
      target = m_pFocusWnd;
      changeFocus = false;
    }
  } else if (MWnd* modal = GetSysModalWnd()) {
    target = m_WndList.FindWindowFromPoint(x, y, modal);
  } else {
    target = m_WndList.FindWindowFromPoint(x, y, static_cast<MWLElem*>(m_WndList.m_pFirst));
  }

  if (!target) {
    if (m_pFocusWnd && m_WndList.IsWindowInList(m_pFocusWnd)) m_pFocusWnd->i64SendMsg(MFWMSG_KILLFOCUS, 0, 0);
    m_pFocusWnd = nullptr;
    return false;
  }

  if (changeFocus && target != m_pFocusWnd) {
    MWnd* old = m_pFocusWnd;
    if (old && m_WndList.IsWindowInList(old))
      old->i64SendMsg(MFWMSG_KILLFOCUS, 0, reinterpret_cast<i64>(target));
    target->i64SendMsg(MFWMSG_SETFOCUS, 0, reinterpret_cast<i64>(old));
    m_pFocusWnd = target;
  }
  // A focus handler may have taken the window out of the tree.
  if (!m_WndList.IsWindowInList(target)) return false;

  bool handled = target->i64SendMsg(MFWMSG_PENDOWN, flags, msg->lParam) != 0;
  if (!(flags & MFW_PEN_NO_CLICK)) PlaySystemSound(handled ? 1 : 2);
  return handled;
}

bool MSystemMgr::RouteTimeChanged() {
  // g_SystemTime is the framework's cached local time.
  tagMTIME& t = g_SystemTime;
  i64 mask = 0;
  u8 second = static_cast<u8>(RTCTimeGet(1));
  if (second != t.u8Second) {
    t.u8Second = second;
    mask = 1;
    struct Field {
      int item;
      i64 bit;
    };
    static const Field fields[] = {{2, 2}, {3, 4}, {4, 8}, {5, 0x10}, {6, 0x20}, {7, 0x40}};
    for (const Field& f : fields) {
      u16 v = RTCTimeGet(f.item);
      u16 old = 0;
      switch (f.item) {
        case 2:
          old = t.u8Minute;
          t.u8Minute = static_cast<u8>(v);
          break;
        case 3:
          old = t.u8Hour;
          t.u8Hour = static_cast<u8>(v);
          break;
        case 4:
          old = t.u8Day;
          t.u8Day = static_cast<u8>(v);
          break;
        case 5:
          old = t.u8WeekDay;
          t.u8WeekDay = static_cast<u8>(v);
          break;
        case 6:
          old = t.u8Month;
          t.u8Month = static_cast<u8>(v);
          break;
        case 7:
          old = t.u16Year;
          t.u16Year = v;
          break;
      }
      if (v != old) mask |= f.bit;
    }
  }
  MWnd* main = m_pApp ? m_pApp->ptGetMainWindow() : nullptr;
  if (!main) return false;
  return main->i64SendMsg(MFWMSG_TIMECHANGED, 0, mask) != 0;
}

bool MSystemMgr::SetTimer(MCmdTarget* t, u16 id, u32 ms) {
  tagMTIMER* entry = nullptr;
  for (tagMTIMER& e : m_Timer)
    if (e.pTarget == t && e.u16Id == id) {
      entry = &e;
      break;
    }
  if (!entry)
    for (tagMTIMER& e : m_Timer)
      if (!e.pTarget) {
        entry = &e;
        break;
      }
  if (!entry || !t) return false;
  *entry = tagMTIMER{ms, ms, id, t};
  return true;
}

bool MSystemMgr::KillTimer(MCmdTarget* t, u16 id) {
  for (tagMTIMER& e : m_Timer)
    if (e.pTarget && e.pTarget == t && e.u16Id == id) {
      e = tagMTIMER{0, 0, 0, nullptr};
      return true;
    }
  return false;
}

u32 MSystemMgr::GetTimerPeriod(MCmdTarget*, u16 id) {
  for (tagMTIMER& e : m_Timer)
    if (e.pTarget && e.u16Id == id) return e.u32Remaining;
  return 0xFFFFFFFF;
}

void MSystemMgr::KillAllTimers(MCmdTarget* t) {
  for (tagMTIMER& e : m_Timer)
    if (e.pTarget == t) e = tagMTIMER{0, 0, 0, nullptr};
}

void MSystemMgr::SetIdleTimeOut(int ms) {
  m_u32IdleTimeout = static_cast<u32>(ms);
  m_u32LastInputTick = SysGetTicks();
}

MWnd* MSystemMgr::SetFocus(MWnd* w) {
  MWnd* old = m_pFocusWnd;
  if (!w || w == old || !m_WndList.IsWindowInList(w)) return old;
  if (old && m_WndList.IsWindowInList(old)) old->i64SendMsg(MFWMSG_KILLFOCUS, 0, reinterpret_cast<i64>(w));
  w->i64SendMsg(MFWMSG_SETFOCUS, 0, reinterpret_cast<i64>(old));
  m_pFocusWnd = w;
  return old;
}

bool MSystemMgr::bIsSysModal(const MWnd* w) const {
  for (const MWnd* m : m_pSysModalWnd)
    if (w && m == w) return true;
  return false;
}

bool MSystemMgr::SetSysModal(MWnd* w) {
  if (!m_pSysModalWnd[0]) {
    m_pSysModalWnd[0] = w;
    m_i32SysModalTop = 0;
    return true;
  }
  if (m_i32SysModalTop + 1 >= MFW_SYSMODAL_SLOTS) return false;
  m_pSysModalWnd[++m_i32SysModalTop] = w;
  return true;
}

bool MSystemMgr::ReleaseSysModal() {
  m_pSysModalWnd[m_i32SysModalTop] = nullptr;
  if (m_i32SysModalTop > 0) --m_i32SysModalTop;
  return true;
}

bool MSystemMgr::ReleaseSysModal(MWnd* w) {
  if (!w) return false;
  for (int i = m_i32SysModalTop; i >= 0; --i) {
    if (m_pSysModalWnd[i] != w) continue;
    for (int k = i; k <= m_i32SysModalTop; ++k) m_pSysModalWnd[k] = nullptr;
    m_i32SysModalTop = i > 0 ? i - 1 : 0;
    return true;
  }
  return false;
}

bool MSystemMgr::RegisterCommandTarget(MCmdTarget* t) {
  if (!t) return false;
  if (t->m_i64Kind == MCMDTARGET_WINDOW) {
    MWnd* w = static_cast<MWnd*>(t);
    m_WndList.Add(w);
    w->vPostMsg(MFWMSG_SHOW, 0, 0);
    return w->i64SendMsg(MFWMSG_CREATE, 0, 0) != 0;
  }
  if (t->m_i64Kind == MCMDTARGET_APPLICATION) t->vPostMsg(MFWMSG_CREATE, 0, 0);
  return true;
}

bool MSystemMgr::UnregisterCommandTarget(MCmdTarget* t) {
  if (!t) return true;
  if (t->m_i64Kind == MCMDTARGET_WINDOW) {
    MWnd* w = static_cast<MWnd*>(t);
    MWLElem* e = m_WndList.FindWindow(w);
    if (e && m_pFocusWnd && m_WndList.IsWindowChildOfElem(e, m_pFocusWnd)) m_pFocusWnd = w->m_pParent;
    m_WndList.Delete(w);
  } else if (t->m_i64Kind == MCMDTARGET_APPLICATION) {
    t->vPostMsg(MFWMSG_DESTROY, 0, 0);
  }
  return true;
}

MWnd* MSystemMgr::FindWindowFromPoint(int x, int y) {
  return m_WndList.FindWindowFromPoint(x, y, static_cast<MWnd*>(nullptr));
}

void MSystemMgr::vForgetTarget(MCmdTarget* t) {
  KillAllTimers(t);
  m_MsgQueue.DeleteMsg(t);
  if (m_pApp == t) m_pApp = nullptr;
}

void MSystemMgr::vForgetWindow(MWnd* w) {
  m_WndList.bRemoveQuietly(w);
  if (m_pFocusWnd == w) m_pFocusWnd = nullptr;
  if (m_pCaptureWnd == w) m_pCaptureWnd = nullptr;
  for (int i = MFW_SYSMODAL_SLOTS - 1; i >= 0; --i) {
    if (m_pSysModalWnd[i] != w) continue;
    if (i == m_i32SysModalTop)
      ReleaseSysModal();
    else
      m_pSysModalWnd[i] = nullptr;
  }
}
