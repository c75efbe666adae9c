#include "MWnd.h"

#include <cstring>

#include "MApplication.h"
#include "MSystemMgr.h"

MWnd::MWnd()
    : m_u8DestroyResult(1),
      m_rcWindow{0, 0, 0, 0},
      m_rcClient{0, 0, 0, 0},
      m_i32FontId(10),
      m_u32Style(0),
      m_pParent(nullptr),
      m_pApp(nullptr),
      m_u16Id(0),
      m_bPressed(0),
      m_pu8ResourceBlob(nullptr),
      m_u16ClassCode(0),
      m_i32TextStringId(-1),
      m_u8BackgroundColor(146),
      m_u8BorderColor(0),
      m_i32BorderWidth(2),
      m_u8CaptionColor(245),
      m_u8TextColor(0),
      m_u8CaptionTextColor(255),
      m_bDimmed(0) {
  m_i64Kind = MCMDTARGET_WINDOW;
  m_i64MsgFilter = 5;
  m_au8Text[0] = 0;
}

MWnd::~MWnd() {
  if (MfwSystemAlive()) theSystem.vForgetWindow(this);
}

i64 MWnd::i64PassInput(u16 msg, u16 wParam, i64 lParam) {
  // Input to a disabled window: a visible one swallows it, an invisible one
  // hands it on to its parent.
  if (IsWindowVisible() || !m_pParent) return 0;
  return m_pParent->i64SendMsg(msg, wParam, lParam);
}

i64 MWnd::i64OnMessage(u16 msg, u16 wParam, i64 lParam) {
  const int x = static_cast<int>(lParam & 0xFFFF);
  const int y = static_cast<int>((lParam >> 16) & 0xFFFF);
  switch (msg) {
    case MFWMSG_CREATE:
      return OnCreate() ? 1 : 0;
    case MFWMSG_DESTROY:
      return OnDestroy() ? 1 : 0;
    case MFWMSG_REDRAWCLIENT:
    case MFWMSG_REDRAW:
    case MFWMSG_SHOW:
      return 0;
    case MFWMSG_TIMER:
      OnTimer(wParam);
      return 0;
    case MFWMSG_SETFOCUS:
      OnFocus(1, reinterpret_cast<MCmdTarget*>(lParam));
      return 0;
    case MFWMSG_KILLFOCUS:
      OnFocus(2, reinterpret_cast<MCmdTarget*>(lParam));
      return 0;
    case MFWMSG_NOTIFY:
      return OnNotify(wParam, lParam);
    case MFWMSG_TIMECHANGED:
      OnTimeChanged(lParam);
      return 0;
    case MFWMSG_SETTINGSCHANGED:
      OnSysSettingsChanged(wParam);
      return 0;
    case MFWMSG_PENDOWN:
      if (!IsWindowEnabled()) return i64PassInput(msg, wParam, lParam);
      return OnPenDown(x, y) ? 1 : 0;
    case MFWMSG_PENUP:
      if (!IsWindowEnabled()) return i64PassInput(msg, wParam, lParam);
      OnPenUp(x, y);
      return 0;
    case MFWMSG_PENMOVE:
      if (!IsWindowEnabled()) return i64PassInput(msg, wParam, lParam);
      OnPenMove(x, y);
      return 0;
    case MFWMSG_CHAR:
      if (!IsWindowEnabled()) return i64PassInput(msg, wParam, lParam);
      OnChar(wParam, static_cast<u32>(lParam));
      return 0;
    default:
      return OnUserMessage(msg, wParam, lParam);
  }
}

u32 MWnd::SetWindowStyle(u32 style) {
  u32 old = m_u32Style;
  m_u32Style = style;
  return old;
}

bool MWnd::OnCreate() { return true; }

bool MWnd::OnDestroy() {
  theSystem.m_MsgQueue.DeleteMsg(this);
  m_u32Style &= ~static_cast<u32>(MWS_VISIBLE);
  return m_u8DestroyResult != 0;
}

void MWnd::OnTimer(u16) {}
i64 MWnd::OnNotify(u16, i64) { return 0; }

void MWnd::OnFocus(u16 how, MCmdTarget*) {
  if (how == 2) m_bPressed = 0;
}

bool MWnd::OnPenDown(int, int) {
  if (m_pParent && IsWindowVisible() && IsWindowEnabled() && !m_bPressed) {
    m_bPressed = 1;
    m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_PRESSED, reinterpret_cast<i64>(this));
  }
  return false;
}

void MWnd::OnPenUp(int, int) {
  if (m_pParent && IsWindowVisible() && IsWindowEnabled())
    m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_RELEASED, reinterpret_cast<i64>(this));
}

void MWnd::OnPenMove(int, int) {}
void MWnd::OnChar(u16, u32) {}
void MWnd::OnTimeChanged(i64) {}
void MWnd::OnSysSettingsChanged(u16) {}
i64 MWnd::OnUserMessage(u16, u16, i64) { return 0; }

void MWnd::vCopyWindowText(u8* dst, const u8* src) {
  int n = 0;
  while (src && *src && n < MWND_TEXT_SIZE - 1) {
    if (src[0] == '\\' && src[1] == 'n') {
      dst[n++] = '\n';
      src += 2;
    } else {
      dst[n++] = *src++;
    }
  }
  dst[n] = 0;
}

bool MWnd::Create(MCmdTarget* owner, u16 id, int x, int y, int w, int h, const u8* text, u32 style) {
  if (owner && owner->m_i64Kind == MCMDTARGET_WINDOW) {
    MWnd* parent = static_cast<MWnd*>(owner);
    m_pParent = parent;
    m_pApp = parent->m_pApp;
    if (!m_pu8ResourceBlob) m_pu8ResourceBlob = parent->m_pu8ResourceBlob;
  } else {
    m_pParent = nullptr;
    m_pApp = owner && owner->m_i64Kind == MCMDTARGET_APPLICATION ? static_cast<MApplication*>(owner) : nullptr;
  }
  SetWindowStyle(style);
  m_rcWindow = MRect{x, y, x + w, y + h};
  m_rcClient = m_rcWindow;
  m_u16Id = id;
  if (text) vCopyWindowText(m_au8Text, text);
  if (m_i32TextStringId <= 0) m_i32TextStringId = -1;
  return bRegister();
}

void MWnd::DestroyWindow() {
  m_pu8ResourceBlob = nullptr;
  bUnregister();
}

bool MWnd::ShowWindow(bool show, bool) {
  bool old = IsWindowVisible();
  if (show)
    m_u32Style |= MWS_VISIBLE;
  else
    m_u32Style &= ~static_cast<u32>(MWS_VISIBLE);
  return old;
}

void MWnd::MoveWindow(int x, int y, int w, int h, bool redraw) {
  MRect r{x, y, x + w, y + h};
  MoveWindow(&r, redraw);
}

void MWnd::MoveWindow(MRect* r, bool) {
  if (r) m_rcWindow = *r;
}

void MWnd::EnableWindow(bool enable, bool) {
  if (enable)
    m_u32Style |= MWS_ENABLED;
  else
    m_u32Style &= ~static_cast<u32>(MWS_ENABLED);
}

void MWnd::SetWindowText(const u8* text, bool) {
  vCopyWindowText(m_au8Text, text);
  if (m_i32TextStringId <= 0) m_i32TextStringId = -1;
}

bool MWnd::IsChildOf(MWnd* w) const {
  for (MWnd* p = m_pParent; p; p = p->m_pParent)
    if (p == w) return true;
  return false;
}
