#include "MSkinableWnd.h"

#include <algorithm>
#include <cstring>

#include "MTextLayout.h"

namespace {

enum {
  kControlTimerMs = 100,
  kBlinkMs = 600,
  // The auto-repeat's first delay in ticks of the control timer: the first
  // repeat of a held key comes on the fifth tick after the press at the
  // earliest, 400-500 ms after it (the timer runs on whatever the press), so
  // a tap of up to 300 ms acts once; then the key's own period follows.
  kRepeatFirstDelayTicks = 5,
};

// Which image each blinking control shows next; one flag per control id,
// shared by every skinnable window.
bool s_abBlinkShowsOff[2] = {false, false};

}  // namespace

MSkinableWnd::MSkinableWnd()
    : m_pSkin(nullptr), m_pPressedCtrl(nullptr), m_i32PenDownX(-1), m_i32PenDownY(-1) {}

MSkinableWnd::~MSkinableWnd() { vReleaseSkin(); }

void MSkinableWnd::vReleaseSkin() {
  if (m_pSkin && m_pSkin->m_pOwner == this) m_pSkin->m_pOwner = nullptr;
  m_pSkin = nullptr;
  m_pPressedCtrl = nullptr;
}

bool MSkinableWnd::OnEraseBkGnd(MDC*) { return true; }
void MSkinableWnd::OnDrawCaption(MDC*, MRect*) {}
void MSkinableWnd::OnDrawWindowBorder(MDC*, MRect*) {}
i64 MSkinableWnd::OnNotify(u16, i64) { return 0; }

bool MSkinableWnd::OnCreate() {
  vReleaseSkin();
  bSetTimer(MSKW_TIMER_CONTROLS, kControlTimerMs);
  return true;
}

bool MSkinableWnd::OnDestroy() {
  vReleaseSkin();
  bKillTimer(MSKW_TIMER_CONTROLS);
  bKillTimer(MSKW_TIMER_BLINK_A);
  bKillTimer(MSKW_TIMER_BLINK_B);
  return MWnd::OnDestroy();
}

void MSkinableWnd::SetSkin(MSkin* skin, bool redraw) {
  if (skin != m_pSkin) vReleaseSkin();
  m_pSkin = skin;
  if (skin) skin->m_pOwner = this;
  if (redraw) RedrawWindow();
}

bool MSkinableWnd::OnDraw(MDC* dc) {
  if (!m_pSkin || !dc) return true;
  const bool dbl = m_pSkin->m_i32Divisor != 1;
  if (m_pSkin->m_Background.m_Image.width > 0) {
    dc->PutBitmap(m_rcWindow.left, m_rcWindow.top, &m_pSkin->m_Background, nullptr, dbl);
    if (m_pSkin->m_BackgroundLayer.m_Image.width > 0)
      dc->PutBitmap(m_rcWindow.left, m_rcWindow.top, &m_pSkin->m_BackgroundLayer, nullptr, dbl);
  } else {
    dc->FillSolidRect(&m_rcClient, m_pSkin->m_au8DefaultColors[0], MDC_TEST_AREA);
  }
  for (MSkinableCtrl* c = m_pSkin->GetFirstControl(); c; c = m_pSkin->GetNextControl(c)) c->vRedraw(dc);
  return true;
}

bool MSkinableWnd::OnPenDown(int x, int y) {
  m_pPressedCtrl = nullptr;
  m_i32PenDownX = m_i32PenDownY = -1;
  if (m_pSkin) {
    for (MSkinableCtrl* c = m_pSkin->GetLastControl(); c; c = m_pSkin->GetPreviousControl(c)) {
      if (!c->bCanBePressed() || !c->bContains(x, y)) continue;
      c->m_u32Flags |= MSKC_FLAG_PRESSED;
      // A key that repeats sooner than the first delay counts the missing
      // ticks first (below zero).
      c->m_i32RepeatCounter = std::min(0, c->m_i32RepeatDelay + 1 - kRepeatFirstDelayTicks);
      vRedrawControl(c, true);
      vPostMsg(MFWMSG_NOTIFY, NN_SKW_PRESSED, c->m_i32Id);
      m_pPressedCtrl = c;
      m_i32PenDownX = x;
      m_i32PenDownY = y;
      return true;
    }
  }
  return MWnd::OnPenDown(x, y);
}

void MSkinableWnd::OnPenUp(int x, int y) {
  MSkinableCtrl* c = m_pPressedCtrl;
  m_pPressedCtrl = nullptr;
  // The control must still be a used slot of the skin shown now: the page
  // may have been rebuilt between press and release.
  if (!m_pSkin || !c || !m_pSkin->bIsSlot(c) || !c->bIsUsed() || !c->bCanBePressed() || !c->bIsPressed()) {
    MWnd::OnPenUp(x, y);
    return;
  }
  c->m_u32Flags &= ~static_cast<u32>(MSKC_FLAG_PRESSED);
  c->m_i32RepeatCounter = 0;
  vRedrawControl(c, true);
  // The point of the press decides, not the point of release.
  if (!c->bContains(m_i32PenDownX, m_i32PenDownY)) {
    MWnd::OnPenUp(x, y);
    return;
  }
  vPostMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, c->m_i32Id);
  const u16 timer = c->m_i32Id == MSKW_BLINK_CTRL_A   ? MSKW_TIMER_BLINK_A
                    : c->m_i32Id == MSKW_BLINK_CTRL_B ? MSKW_TIMER_BLINK_B
                                                      : 0;
  if (timer) {
    if (c->m_u32Style & MSKC_LATCHED) {
      bKillTimer(timer);
    } else {
      bSetTimer(timer, kBlinkMs);
    }
  }
}

bool MSkinableWnd::bKeyHeld() const {
  const MSkinableCtrl* c = m_pPressedCtrl;
  return m_pSkin && c && m_pSkin->bIsSlot(c) && c->bIsUsed() && c->bIsPressed();
}

void MSkinableWnd::vBlink(int ctrlId, int which) {
  if (!m_pSkin) return;
  bool& off = s_abBlinkShowsOff[which];
  const int bmp = off ? MSKW_BLINK_BMP_OFF : MSKW_BLINK_BMP_ON;
  for (MSkinableCtrl* c = m_pSkin->GetLastControl(); c; c = m_pSkin->GetPreviousControl(c)) {
    if (c->m_i32Id != ctrlId) continue;
    // Centred in the left quarter of the control.
    MRect r{c->m_rcRect.left, c->m_rcRect.top, c->m_rcRect.left + (c->m_rcRect.right - c->m_rcRect.left) / 4,
            c->m_rcRect.bottom};
    m_DC.PutBitmap(&r, bmp, MDC_BMP_CENTRED, 0, nullptr);
  }
  off = !off;
}

void MSkinableWnd::OnTimer(u16 id) {
  if (id == MSKW_TIMER_BLINK_A) {
    vBlink(MSKW_BLINK_CTRL_A, 0);
    return;
  }
  if (id == MSKW_TIMER_BLINK_B) {
    vBlink(MSKW_BLINK_CTRL_B, 1);
    return;
  }
  if (!m_pSkin) return;
  for (MSkinableCtrl* c = m_pSkin->GetFirstControl(); c; c = m_pSkin->GetNextControl(c)) {
    if (!(c->m_u32Style & MSKC_REPEAT) || !c->bIsPressed()) continue;
    // A delay of n ticks: the first repeat after n + 1 ticks (the first delay
    // at least, counted from the press), then every n + 1.
    if (++c->m_i32RepeatCounter > c->m_i32RepeatDelay) {
      vPostMsg(MFWMSG_NOTIFY, NN_SKW_REPEAT, c->m_i32Id);
      c->m_i32RepeatCounter = 0;
    }
  }
}

void MSkinableWnd::OnFocus(u16 how, MCmdTarget* other) {
  if (!m_pSkin) return;
  if (how == 2) {
    for (MSkinableCtrl& c : m_pSkin->m_aControls) {
      c.m_u32Flags &= ~static_cast<u32>(MSKC_FLAG_PRESSED);
      c.m_i32RepeatCounter = 0;
    }
  }
  MWnd::OnFocus(how, other);
}

// ---- accessors ---------------------------------------------------------------------

MSkinableCtrl* MSkinableWnd::ptControl(int id) { return m_pSkin ? m_pSkin->ptFindControl(id) : nullptr; }

void MSkinableWnd::vRedrawControl(MSkinableCtrl* c, bool redraw) {
  if (!redraw) return;
  c->vRedraw(&m_DC);
  // Under a dimming dialog the control stays dimmed like the rest.
  vFadeIfDimmed(c->m_rcRect);
}

void MSkinableWnd::SetControlText(int id, const u8* text, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return;
  if (text) {
    size_t n = 0;
    while (text[n] && n < MSKIN_TEXT_SIZE - 1) ++n;
    std::memcpy(c->m_au8Text, text, n);
    c->m_au8Text[n] = 0;
  }
  vRedrawControl(c, redraw);
}

u32 MSkinableWnd::SetControlStyle(int id, u32 bits, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return 0;
  const u32 old = c->m_u32Style;
  c->m_u32Style |= bits;
  vRedrawControl(c, redraw);
  return old;
}

u32 MSkinableWnd::RemoveControlStyle(int id, u32 bits, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return 0;
  const u32 old = c->m_u32Style;
  c->m_u32Style &= ~bits;
  vRedrawControl(c, redraw);
  return old;
}

bool MSkinableWnd::IsControlStyleSet(int id, u32 bits) {
  MSkinableCtrl* c = ptControl(id);
  return c && (c->m_u32Style & bits) != 0;
}

u8 MSkinableWnd::SetControlColors(int id, int index, u8 colour, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return 0;
  u8 old = 0;
  if (index >= 0 && index < MSKIN_COLORS) {
    old = c->m_au8Colors[index];
    c->m_au8Colors[index] = colour;
  }
  vRedrawControl(c, redraw);
  return old;
}

void MSkinableWnd::SetControlTextColor(int id, u8 normal, u8 pressed, u8 disabled, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return;
  c->m_au8Colors[MSKC_COL_TEXT] = normal;
  c->m_au8Colors[MSKC_COL_TEXTPRESSED] = pressed;
  c->m_au8Colors[MSKC_COL_TEXTDISABLED] = disabled;
  vRedrawControl(c, redraw);
}

void MSkinableWnd::SetControlFont(int id, int font, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return;
  c->m_i32Font = font;
  vRedrawControl(c, redraw);
}

void MSkinableWnd::SetControlBitmap(int id, int imageId, tagMRECT* src, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return;
  c->m_i32ImageId = imageId;
  if (src) c->m_rcSource = *src;
  vRedrawControl(c, redraw);
}

void MSkinableWnd::SetControlBitmap(int id, MBitmap* bmp, tagMRECT* src, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return;
  c->m_i32ImageId = 0;
  c->m_pNormalBitmap = bmp;
  c->m_pPressedBitmap = bmp;
  if (src) c->m_rcSource = *src;
  vRedrawControl(c, redraw);
}

void MSkinableWnd::GetControlRect(int id, MRect* r) {
  MSkinableCtrl* c = ptControl(id);
  if (c && r) *r = c->m_rcRect;
}

int MSkinableWnd::GetControlText(int id, u8** text) {
  MSkinableCtrl* c = ptControl(id);
  if (text) *text = c ? c->m_au8Text : nullptr;
  return c ? id : 0;
}

void MSkinableWnd::RedrawControl(int id) {
  if (MSkinableCtrl* c = ptControl(id)) vRedrawControl(c, true);
}

void MSkinableWnd::ResetControl(int id, bool redraw) {
  MSkinableCtrl* c = ptControl(id);
  if (!c) return;
  c->m_u32Flags &= ~static_cast<u32>(MSKC_FLAG_PRESSED);
  vRedrawControl(c, redraw);
}
