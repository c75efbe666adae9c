#include "MWnd.h"

#include <algorithm>
#include <cstring>

#include "LPath.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MWndList.h"

namespace {
const u8 kDisabledFrameColor = 182;
const u8 kDisabledBackground = 255;
const u32 kAlignLeftTop = 0x08 | 0x01;
const u32 kFadeFlags = 9;
}  // namespace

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
      m_bDimmed(0),
      m_bPenDownSeen(0) {
  m_i64Kind = MCMDTARGET_WINDOW;
  m_i64MsgFilter = 5;
  m_au8Text[0] = 0;
  m_DC.m_pWnd = this;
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
      if (IsWindowVisible()) RedrawClientArea();
      return 0;
    case MFWMSG_REDRAW:
      RedrawWindow();
      return 0;
    case MFWMSG_SHOW:
      if (IsWindowVisible()) RedrawWindow();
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
      m_bPenDownSeen = 1;
      if (!IsWindowEnabled()) return i64PassInput(msg, wParam, lParam);
      return OnPenDown(x, y) ? 1 : 0;
    case MFWMSG_PENUP:
      // A release belongs to the window that saw its press: a window opened
      // by a pen-down (the keyboard of a text field) must not take the
      // release of the tap that opened it.
      if (!m_bPenDownSeen) return 0;
      m_bPenDownSeen = 0;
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

bool MWnd::OnDraw(MDC*) { return true; }

bool MWnd::OnEraseBkGnd(MDC* dc) {
  if (IsWindowVisible())
    dc->FillSolidRect(&m_rcClient, IsWindowEnabled() ? m_u8BackgroundColor : kDisabledBackground,
                      MDC_TEST_AREA);
  return true;
}

bool MWnd::OnSize(bool redraw) { return redraw; }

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
void MWnd::OnChar(u16 flags, u32 key) {
  // A key this window does not take goes to the window that holds it: after
  // a touch on a control of a dialog (which takes the focus) Return and
  // Escape still reach the dialog.
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_CHAR, flags, static_cast<i64>(key));
}
void MWnd::OnTimeChanged(i64) {}
void MWnd::OnSysSettingsChanged(u16 flags) {
  if ((flags & 1) && m_i32TextStringId != -1) ReloadWindowText();
}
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
    m_pApp =
        owner && owner->m_i64Kind == MCMDTARGET_APPLICATION ? static_cast<MApplication*>(owner) : nullptr;
  }
  SetWindowStyle(style);
  m_rcWindow = MRect{x, y, x + w, y + h};
  m_rcClient = m_rcWindow;
  m_u16Id = id;
  if (text) {
    vCopyWindowText(m_au8Text, text);
  } else if (i32LoadText(id, true) < 0) {
    m_au8Text[0] = 0;
  }
  if (m_i32TextStringId <= 0) m_i32TextStringId = -1;
  return bRegister();
}

void MWnd::DestroyWindow() {
  m_pu8ResourceBlob = nullptr;
  bUnregister();
}

void MWnd::vRedrawIf(bool redraw) {
  if (redraw && IsWindowVisible() && bParentShown()) RedrawWindow();
}

bool MWnd::ShowWindow(bool show, bool redraw) {
  bool old = IsWindowVisible();
  if (show)
    m_u32Style |= MWS_VISIBLE;
  else
    m_u32Style &= ~static_cast<u32>(MWS_VISIBLE);
  // Hiding draws nothing: whoever lies below repaints the area.
  if (show) vRedrawIf(redraw);
  return old;
}

void MWnd::MoveWindow(int x, int y, int w, int h, bool redraw) {
  MRect r{x, y, x + w, y + h};
  MoveWindow(&r, redraw);
}

void MWnd::MoveWindow(MRect* r, bool redraw) {
  if (r) m_rcWindow = *r;
  if (!IsWindowVisible()) return;
  if (OnSize(redraw) && bParentShown()) RedrawWindow();
}

void MWnd::EnableWindow(bool enable, bool redraw) {
  if (enable)
    m_u32Style |= MWS_ENABLED;
  else
    m_u32Style &= ~static_cast<u32>(MWS_ENABLED);
  vRedrawIf(redraw);
}

void MWnd::vSetColor(u8* field, u8 colour, bool redraw) {
  *field = colour;
  vRedrawIf(redraw);
}

void MWnd::SetWindowBackgroundColor(u8 colour, bool redraw) {
  vSetColor(&m_u8BackgroundColor, colour, redraw);
}
void MWnd::SetWindowBorderColor(u8 colour, bool redraw) { vSetColor(&m_u8BorderColor, colour, redraw); }
void MWnd::SetWindowTextColor(u8 colour, bool redraw) { vSetColor(&m_u8TextColor, colour, redraw); }
void MWnd::SetWindowCaptionColor(u8 colour, bool redraw) { vSetColor(&m_u8CaptionColor, colour, redraw); }
void MWnd::SetWindowCaptionTextColor(u8 colour, bool redraw) {
  vSetColor(&m_u8CaptionTextColor, colour, redraw);
}

void MWnd::SetWindowText(const u8* text, bool redraw) {
  vCopyWindowText(m_au8Text, text);
  if (m_i32TextStringId <= 0) m_i32TextStringId = -1;
  vRedrawIf(redraw);
}

namespace {
// The dimmed window whose branch is being drawn, or null.
MWnd* s_pDrawingDimmed = nullptr;
}  // namespace

MWnd* MWnd::ptDimmedRoot() {
  // A modal dialog lies on top of the window it dims: its own branch is
  // dimmed only when the dialog itself is.
  MWnd* root = nullptr;
  for (MWnd* w = this; w; w = w->m_pParent) {
    if (w->m_bDimmed) root = w;
    if (theSystem.bIsSysModal(w)) break;
  }
  return root;
}

void MWnd::RedrawWindow() {
  if (!IsWindowVisible() || !bParentShown()) return;
  if (!s_pDrawingDimmed) {
    if (MWnd* root = ptDimmedRoot()) {
      vRedrawDimmed(root);
      return;
    }
  }
  vDrawWindow();
}

void MWnd::RedrawWindowAndBranch() {
  if (!IsWindowVisible() || !bParentShown()) return;
  // Inside a branch that is still dimmed, the dimmed window draws it with
  // its own branch under the one layer.
  if (!s_pDrawingDimmed && ptDimmedRoot()) {
    RedrawWindow();
    return;
  }
  vDrawWindow();
  if (MWLElem* e = theSystem.GetWndList()->FindWindow(this)) vDrawBranch(e->m_pFirstChild);
}

void MWnd::vDrawWindow() {
  MRect r = m_rcWindow;
  OnDrawCaption(&m_DC, &r);
  OnDrawWindowBorder(&m_DC, &r);
  m_rcClient = r;
  vDrawClientArea();
}

void MWnd::RedrawClientArea() {
  if (!IsWindowVisible()) return;
  vDrawClientArea();
  vFadeIfDimmed(m_rcClient);
}

void MWnd::vDrawClientArea() {
  // The handlers draw clipped to the client rectangle.
  MRect saved = m_DC.m_rcClip;
  m_DC.m_rcClip = m_rcClient;
  OnEraseBkGnd(&m_DC);
  OnDraw(&m_DC);
  m_DC.m_rcClip = saved;
}

void MWnd::vRedrawDimmed(MWnd* root) {
  // The dimmed window itself draws with every shown window of its branch,
  // which its background covered, then the fading layer once over all of it
  // (children drawn after a layer would show undimmed, and a layer laid
  // twice would dim twice). A window inside it draws itself and lays the
  // layer over its own pixels. Modal dialogs of the branch lie on top and
  // draw themselves.
  MWnd* const outer = s_pDrawingDimmed;
  s_pDrawingDimmed = root;
  if (root == this) {
    vDrawWindow();
    if (MWLElem* e = theSystem.GetWndList()->FindWindow(this)) vDrawBranch(e->m_pFirstChild);
  } else {
    // A window inside the dimmed one: its rectangle drawn again as the dimmed
    // window draws it, clipped to the rectangle, so that the one layer over
    // it meets what lies under the window's unpainted pixels (rounded
    // corners, image edges) undimmed, as everywhere else.
    const MRect saved = g_GlobalClipRect;
    MRect clip = m_rcWindow;
    if (saved.left || saved.top || saved.right || saved.bottom)
      clip = {std::max(clip.left, saved.left), std::max(clip.top, saved.top),
              std::min(clip.right, saved.right), std::min(clip.bottom, saved.bottom)};
    if (clip.left <= clip.right && clip.top <= clip.bottom) {
      g_GlobalClipRect = clip;
      root->vDrawWindow();
      if (MWLElem* e = theSystem.GetWndList()->FindWindow(root)) vDrawBranch(e->m_pFirstChild);
      g_GlobalClipRect = saved;
    }
  }
  s_pDrawingDimmed = outer;
  vLayFadingLayer(m_rcWindow, *root);
}

void MWnd::vLayFadingLayer(const MRect& area, MWnd& root) {
  // The layer image is as large as the screen and is laid from the area's
  // top left corner: an area reaching past the screen's left or top edge
  // (a window wider than the screen, centred) starts it at the edge, so it
  // still covers the area up to the screen's right and bottom edge.
  const MRect& d = root.m_rcWindow;
  const i32 W = static_cast<i32>(m_DC.GetDeviceCaps(4)), H = static_cast<i32>(m_DC.GetDeviceCaps(5));
  MRect r{std::max({area.left, d.left, 0}), std::max({area.top, d.top, 0}),
          std::min({area.right, d.right, W - 1}), std::min({area.bottom, d.bottom, H - 1})};
  if (r.left > r.right || r.top > r.bottom) return;
  MBitmap layer;
  std::string path = GetResourcePath() + "FADING_LAYER.png";
  if (!layer.m_Image.LoadFromFile(reinterpret_cast<const u8*>(path.c_str()))) return;
  const MRect saved = m_DC.m_rcClip;
  m_DC.m_rcClip = r;
  m_DC.PutBitmap_fade(&r, &layer, kFadeFlags, 0, nullptr);
  m_DC.m_rcClip = saved;
}

void MWnd::vDrawBranch(MWLElem* first) {
  for (MWLElem* e = first; e; e = e->m_pNext) {
    MWnd* w = e->m_pWnd;
    if (!w->IsWindowVisible() || theSystem.bIsSysModal(w)) continue;
    w->vDrawWindow();
    vDrawBranch(e->m_pFirstChild);
  }
}

void MWnd::vFadeIfDimmed(const MRect& area) {
  if (s_pDrawingDimmed) return;
  if (MWnd* root = ptDimmedRoot()) vLayFadingLayer(area, *root);
}

void MWnd::Repaint() { vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0); }

const u8* MWnd::GetCaptionText() { return m_au8Text; }

void MWnd::OnDrawCaption(MDC* dc, MRect* rect) {
  if (!IsWindowVisible() || (m_u32Style & MWS_NOCAPTION)) return;
  const MRect& src = rect ? *rect : m_rcWindow;
  const i32 left = src.left, top = src.top, right = src.right;
  if (left == right) return;

  const u8 savedPen = dc->m_u8PenColor, savedText = dc->m_u8TextColor;
  const i32 savedWidth = dc->m_iPenWidth, savedMode = dc->m_bTransparentText, savedFont = dc->m_iFontId;
  const u32 savedAlign = dc->m_u32TextAlign;

  dc->SetFont(m_i32FontId, 0);
  const u8* text = GetCaptionText();
  i32 w = 0, h = 0;
  dc->GetTextExtent(text, 0, &w, &h);
  if (!text || !text[0]) h = 0;

  const u8 c = IsWindowEnabled() ? m_u8CaptionColor : kDisabledFrameColor;
  dc->m_u8PenColor = c;
  for (i32 x = left; x < right; ++x) {
    dc->m_ptCurPos = tagMPOINT{x, top};
    dc->LineTo(x, top + h, MDC_TEST_AREA);
  }
  // The bottom line of the band also stands in for the border's top edge.
  dc->m_iPenWidth = 2;
  dc->m_ptCurPos = tagMPOINT{left, top + h};
  dc->LineTo(right + 1, top + h, MDC_TEST_AREA);

  dc->m_u8TextColor = m_u8CaptionTextColor;
  dc->m_bTransparentText = 1;
  dc->m_u32TextAlign = kAlignLeftTop;
  dc->TextOut(left + 3, top, text);
  if (rect) rect->top += h;

  dc->m_u8PenColor = savedPen;
  dc->m_u8TextColor = savedText;
  dc->m_iPenWidth = savedWidth;
  dc->m_bTransparentText = savedMode;
  dc->m_u32TextAlign = savedAlign;
  dc->SetFont(savedFont, 0);
}

void MWnd::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!IsWindowVisible() || (m_u32Style & MWS_NOBORDER)) return;
  MRect r = rect ? *rect : m_rcWindow;
  const u8 savedPen = dc->m_u8PenColor;
  const i32 savedWidth = dc->m_iPenWidth;
  dc->m_u8PenColor = IsWindowEnabled() ? m_u8BorderColor : kDisabledFrameColor;
  dc->m_iPenWidth = m_i32BorderWidth;
  dc->m_ptCurPos = tagMPOINT{r.right, r.top};
  dc->LineTo(r.right, r.bottom, MDC_TEST_AREA);
  dc->LineTo(r.left, r.bottom, MDC_TEST_AREA);
  dc->LineTo(r.left, r.top - 1, MDC_TEST_AREA);
  if (rect) *rect = MRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  dc->m_u8PenColor = savedPen;
  dc->m_iPenWidth = savedWidth;
}

u8 MWnd::convert_RGB32_to_inverted_gray(u32 rgb) {
  const u32 grey = (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
  const u32 v = (256 - grey) % 256;
  return static_cast<u8>((v & 0xE0) | ((v & 0xE0) >> 3) | (v >> 6));
}

int MWnd::i32LoadText(int id, bool keepWhenAppMisses) {
  if (m_pu8ResourceBlob) {
    vCopyWindowText(m_au8Text, theSystem.LoadStringResource(id, m_pu8ResourceBlob));
    return m_au8Text[0] ? 1 : 0;
  }
  if (!m_pApp) return -1;
  u8 buf[MWND_TEXT_SIZE];
  bool found = m_pApp->bLoadStringResource(buf, id, sizeof buf);
  if (found || !keepWhenAppMisses) vCopyWindowText(m_au8Text, buf);
  return found ? 1 : 0;
}

void MWnd::SetWindowText(int stringId, bool redraw) {
  i32LoadText(stringId, false);
  m_i32TextStringId = stringId;
  if (redraw) RedrawWindow();
}

void MWnd::ReloadWindowText() {
  if (m_i32TextStringId != -1) i32LoadText(m_i32TextStringId, false);
}

bool MWnd::IsChildOf(MWnd* w) const {
  for (MWnd* p = m_pParent; p; p = p->m_pParent)
    if (p == w) return true;
  return false;
}
