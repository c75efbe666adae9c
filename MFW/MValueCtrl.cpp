/*
 * Shows an integer that the user changes with two keys or a number pad. Steps go through
 * UpdateValue, which limits the value, paints it and notifies the parent; SetValue limits and
 * stores a value itself and uses UpdateValue only to paint. A pen press sets the key state and may
 * start the repeat timer, the timer and the release act on that state, and destruction stops the
 * timer. The requested number is kept beside the limited one to decide when a text replaces the
 * value.
 */
#include "MValueCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LDevice.h"
#include "MBitmap.h"
#include "MControlRegistry.h"
#include "MNumPad.h"
#include "MScrollbar.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
const u8 kDisabledBorder = 182;
const u8 kDisabledBackground = 255;

// A bounded copy that always ends with NUL.
void vCopyBounded(u8* dst, size_t size, const u8* src) {
  if (!src) {
    dst[0] = 0;
    return;
  }
  const size_t n = strnlen(reinterpret_cast<const char*>(src), size - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

MWnd* NewValueCtrl(u16) { return new MValueCtrl; }
}  // namespace

MValueCtrl::MValueCtrl()
    : m_u32ControlStyle(0),
      m_u8KeyState(MVKEY_NONE),
      m_u8RepeatPhase(1),
      m_i32Value(0),
      m_i32RequestedValue(0),
      m_i32Min(0),
      m_i32Max(100),
      m_i32Step(1),
      m_au8Unit{},
      m_i32KeyWidth(12),
      m_i32MagicValue(0),
      m_au8MagicText{},
      m_u32PressTick(0) {
  m_u16ClassCode = MFW_CLASS_VALUE;
}

MValueCtrl::~MValueCtrl() = default;

int MValueCtrl::SetValue(int v, bool redraw) {
  // Kept before the limits are applied, because the magic text is chosen by the requested number:
  // with a range of 0 to 100 and a magic value of -1, SetValue(-1, true) stores 0 but shows the
  // text when MVCS_MAGIC is set.
  m_i32RequestedValue = v;
  m_i32Value = std::max(std::min(v, m_i32Max), m_i32Min);
  if (redraw) UpdateValue(0, true, false);
  return m_i32Value;
}

void MValueCtrl::SetUnit(const u8* text) { vCopyBounded(m_au8Unit, sizeof m_au8Unit, text); }

const u8* MValueCtrl::SetMagicValue(int value, const u8* text) {
  m_i32MagicValue = value;
  vCopyBounded(m_au8MagicText, sizeof m_au8MagicText, text);
  return m_au8MagicText;
}

bool MValueCtrl::UpdateValue(int delta, bool redraw, bool notify) {
  const i32 old = m_i32Value;
  // In 64 bits: a step near the ends of int wraps or clamps, never overflows.
  i64 v = static_cast<i64>(m_i32Value) + delta;
  // Wrapping goes to the far end and drops the excess: with a range of 0 to 100, 95 plus 10 gives
  // 0, not 4, and without MVCS_WRAP it gives 100.
  if (v > m_i32Max) v = (m_u32ControlStyle & MVCS_WRAP) ? m_i32Min : m_i32Max;
  if (v < m_i32Min) v = (m_u32ControlStyle & MVCS_WRAP) ? m_i32Max : m_i32Min;
  m_i32Value = static_cast<i32>(v);
  // A step replaces the requested number, so the magic text goes away unless the step lands on the
  // magic value; a plain repaint with delta 0 keeps it.
  if (delta != 0) m_i32RequestedValue = m_i32Value;

  if (IsWindowVisible() && redraw) {
    MDC* dc = &m_DC;
    const MRect savedClip = dc->m_rcClip;
    const u8 savedText = dc->m_u8TextColor;
    const i32 savedFont = dc->m_iFontId, savedTransparent = dc->m_bTransparentText;
    const u32 savedAlign = dc->m_u32TextAlign;
    const MRect& w = m_rcWindow;
    const int k = m_i32KeyWidth, h = w.bottom - w.top;
    const bool enabled = IsWindowEnabled();
    dc->m_u8TextColor = enabled ? m_u8TextColor : 0;
    dc->SetFont(m_i32FontId);
    MRect area{w.left + 1, w.top + 1, w.right - k - 3, w.bottom - 1};
    dc->m_rcClip = w;
    dc->FillSolidRect(&area, enabled ? m_u8BackgroundColor : kDisabledBackground, MDC_TEST_AREA);
    // From here the clip is the value area alone, which keeps a long text off the keys.
    dc->m_rcClip = area;
    if (m_u32Style & MWS_OWNERDRAWVALUE) {
      tagMVALUEDRAW rec{this, dc, area, m_i32Value};
      if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_VALUEDRAW, reinterpret_cast<i64>(&rec));
    } else {
      char text[MVALUE_MAGIC_SIZE + MVALUE_UNIT_SIZE + 16];
      if ((m_u32ControlStyle & MVCS_MAGIC) && m_i32RequestedValue == m_i32MagicValue)
        std::snprintf(text, sizeof text, "%s",
                      m_au8MagicText[0] ? reinterpret_cast<const char*>(m_au8MagicText) : "---");
      else if (m_au8Unit[0])
        std::snprintf(text, sizeof text, "  %d %s", m_i32Value, reinterpret_cast<const char*>(m_au8Unit));
      else
        std::snprintf(text, sizeof text, "  %d", m_i32Value);
      dc->m_bTransparentText = 1;
      dc->m_u32TextAlign = MFW_TA_RIGHT | MFW_TA_TOP;
      dc->TextOut(w.right - 3 - k, w.top + (h - dc->GetTextHeight()) / 2, reinterpret_cast<const u8*>(text));
    }
    dc->m_rcClip = savedClip;
    dc->m_u8TextColor = savedText;
    dc->SetFont(savedFont);
    dc->m_u32TextAlign = savedAlign;
    dc->m_bTransparentText = savedTransparent;
  }
  // A changed value is reported even without a redraw; notify forces the message when nothing
  // changed.
  if ((m_i32Value != old || notify) && m_pParent)
    m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_VALUECHANGED, reinterpret_cast<i64>(this));
  return true;
}

bool MValueCtrl::OnEraseBkGnd(MDC*) { return true; }
void MValueCtrl::OnDrawCaption(MDC*, MRect*) {}
void MValueCtrl::OnPenMove(int, int) {}

void MValueCtrl::OnDrawWindowBorder(MDC* dc, MRect*) {
  if (!dc || !IsWindowVisible()) return;
  const MRect& w = m_rcWindow;
  MRect r = w;
  dc->FillSolidRect(&r, m_u8BackgroundColor, MDC_TEST_AREA);
  if (m_u32Style & MWS_NOBORDER) return;
  const u8 savedPen = dc->m_u8PenColor;
  const i32 savedWidth = dc->m_iPenWidth;
  dc->m_u8PenColor = IsWindowEnabled() ? m_u8BorderColor : kDisabledBorder;
  dc->m_iPenWidth = 1;
  dc->DrawLine(w.right - m_i32KeyWidth, w.top, w.right - m_i32KeyWidth, w.bottom, dc->m_u8PenColor,
               MDC_TEST_AREA);
  dc->FrameRect(&r, MDC_TEST_AREA);
  dc->m_u8PenColor = savedPen;
  dc->m_iPenWidth = savedWidth;
}

bool MValueCtrl::OnDraw(MDC* dc) {
  UpdateValue(0, true, false);
  if (!dc) return true;
  const MRect& w = m_rcWindow;
  const int k = m_i32KeyWidth, h = w.bottom - w.top;
  const int x = w.right - (k + 7) / 2, y = w.top - 2 + h / 4;
  // The key images come from the framework's own blob.
  MBitmap up, down;
  const u8* blob = theSystem.m_pu8FrameworkBlob;
  if (theSystem.LoadBitmapResource(&up, MVALUE_BMP_UP, blob)) dc->PutBitmap(x, y, &up, nullptr, false);
  if (theSystem.LoadBitmapResource(&down, MVALUE_BMP_DOWN, blob))
    dc->PutBitmap(x, y + h / 2, &down, nullptr, false);
  return true;
}

bool MValueCtrl::OnCreate() {
  const bool ok = MWnd::OnCreate();
  // The keys are half as wide as the control is high, but at least 12: a height of 40 gives 20.
  // Painting and pen hits share this width, so the visible keys and the touch areas agree.
  m_i32KeyWidth = std::max(12, (m_rcWindow.bottom - m_rcWindow.top) / 2);
  return ok;
}

bool MValueCtrl::OnDestroy() {
  // A control ended while a key is held leaves no timer behind.
  vStopRepeat();
  return MWnd::OnDestroy();
}

void MValueCtrl::vStopRepeat() {
  bKillTimer(MVALUE_TIMER_REPEAT);
  m_u8RepeatPhase = 1;
  if (m_u8KeyState == MVKEY_UP || m_u8KeyState == MVKEY_DOWN) m_u8KeyState = MVKEY_NONE;
}

bool MValueCtrl::OnPenDown(int x, int y) {
  if (!IsWindowEnabled()) return false;
  const MRect& w = m_rcWindow;
  const int k = m_i32KeyWidth, h = w.bottom - w.top;
  const bool inKeys = x >= w.right - k && x <= w.right;
  if (inKeys && y >= w.top && y <= w.bottom) {
    const bool upKey = y <= w.top + h / 2;
    m_u8KeyState = upKey ? MVKEY_UP : MVKEY_DOWN;
    MRect inner = upKey ? MRect{w.right - k + 1, w.top + 1, w.right - 1, w.top + h / 2 - 1}
                        : MRect{w.right - k + 1, w.top + h / 2 + 1, w.right - 1, w.bottom - 1};
    const MRect savedClip = m_DC.m_rcClip;
    m_DC.m_rcClip = w;
    if (IsWindowVisible()) m_DC.InvertRect(&inner);
    m_DC.m_rcClip = savedClip;
    m_u8RepeatPhase = 1;
    m_u32PressTick = SysGetTicks();
    if (!(m_u32ControlStyle & MVCS_NOREPEAT)) bSetTimer(MVALUE_TIMER_REPEAT, MVALUE_FIRST_DELAY_MS);
    // Nothing is repainted here: the number on screen follows at the next repeat or at the
    // release, while the parent hears of a changed value at once.
    UpdateValue(upKey ? m_i32Step : -m_i32Step, false, false);
    return true;
  }
  MWnd::OnPenDown(x, y);
  m_u8KeyState = MVKEY_NONE;
  // A strip half a key wide beside the keys does not open the pad, so a near miss has no effect:
  // with k = 20 the press must lie left of w.right - 30.
  if ((m_u32ControlStyle & MVCS_NUMPAD) && x < w.right - (3 * k) / 2) m_u8KeyState = MVKEY_VALUE;
  return true;
}

void MValueCtrl::OnTimer(u16 id) {
  if (id != MVALUE_TIMER_REPEAT) return;
  if (m_u8KeyState != MVKEY_UP && m_u8KeyState != MVKEY_DOWN) {
    bKillTimer(MVALUE_TIMER_REPEAT);
    return;
  }
  // The first tick switches the timer from the first delay to the repeat interval; phase 2 keeps
  // later ticks from setting it again.
  if (m_u8RepeatPhase == 1) {
    bSetTimer(MVALUE_TIMER_REPEAT, MVALUE_REPEAT_MS);
    m_u8RepeatPhase = 2;
  }
  int step = m_i32Step;
  const bool held = SysGetTicks() - m_u32PressTick >= MVALUE_ACCELERATE_AFTER_MS;
  // Doubles a local copy, so the steps do not keep growing: step 5 becomes 10 at a value of 50 but
  // stays 5 at a value of 5. The upper limit keeps the doubled step within the int range.
  if ((m_u32ControlStyle & MVCS_ACCELERATE) && held && step < m_i32Value && step <= (1 << 29)) step *= 2;
  UpdateValue(m_u8KeyState == MVKEY_UP ? step : -step, true, false);
}

void MValueCtrl::OnPenUp(int x, int y) {
  MWnd::OnPenUp(x, y);
  if (m_u8KeyState == MVKEY_UP || m_u8KeyState == MVKEY_DOWN) {
    // Stopping also clears the key state. The redraw then removes the inversion painted at the
    // press, and the click is reported even if a limit kept the value unchanged.
    vStopRepeat();
    RedrawWindow();
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(this));
  } else if (m_u8KeyState == MVKEY_VALUE) {
    vRunNumPad();
  }
}

void MValueCtrl::vRunNumPad() {
  MNumPad pad;
  pad.m_pszFormat = "%d";
  const bool magic = (m_u32ControlStyle & MVCS_MAGIC) && m_i32RequestedValue == m_i32MagicValue;
  pad.m_dStartValue = pad.m_dValue = magic ? m_i32RequestedValue : m_i32Value;
  const int result = pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER, nullptr);
  // The control (or its page) may have gone while the pad ran.
  if (!MfwIsWindowAlive(this) || result != MDLG_OK) return;
  // SetValue limits the number without telling the parent; the second call paints it and notifies
  // even when the same number was entered.
  SetValue(MNumPad::i32Truncated(pad.m_dValue), false);
  UpdateValue(0, true, true);
}

void MfwRegisterValueCtrlClass() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_VALUE, &NewValueCtrl, nullptr, nullptr});
}
