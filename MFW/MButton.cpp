#include "MButton.h"

#include <algorithm>
#include <climits>

#include "LDevice.h"
#include "MApplication.h"
#include "MControlRegistry.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {

enum {
  kRoundRadius = 4,
  kTextBlack = 0,
  kMinIcon = 8,  // the narrowest an icon is scaled to beside its caption
};

// m_bRepeating: the timer waits for the first delay, or runs at the period.
enum : u8 { kRepeatFirstDelay = 1, kRepeatRunning = 2 };

MWnd* NewButton(u16) { return new MButton; }

// The text colour of a disabled button: half-way between the text and the
// face colour, field by field, so an inactive button reads as inactive.
u8 u8DimmedTextColor(u8 text, u8 face) {
  const int r = (((text >> 5) & 7) + ((face >> 5) & 7)) / 2;
  const int g = (((text >> 2) & 7) + ((face >> 2) & 7)) / 2;
  const int b = ((text & 3) + (face & 3)) / 2;
  return static_cast<u8>(r << 5 | g << 2 | b);
}

// A template button takes the system's round-button setting. The window is
// not placed yet, so there is nothing to redraw: Create and the dialog's
// first drawing show it.
void PrepareTemplateButton(MWnd* ctrl, const tagCTRLRSC*) {
  static_cast<MButton*>(ctrl)->SetRoundButton(theSystem.m_bRoundButtons, false);
}

bool Inside(const MRect& a, const MRect& b) {
  return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

bool Meet(const MRect& a, const MRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A wrapped caption laid out in fmt, centred both ways as the button draws
// it: the lines it takes, the lines fmt holds, and its ink.
struct tagCAPTION {
  i32 i32Lines, i32Held;
  MRect rcInk;
};
tagCAPTION tLayCaption(MDC* dc, const MRect& fmt, const u8* text) {
  tagMTEXTLAYOUT lay{&dc->m_Font,
                     MFW_TA_VCENTER | MFW_TA_CENTER,
                     dc->m_u32TextFormat | MFW_TF_FORMATRECT,
                     fmt.left,
                     fmt.top,
                     fmt.right,
                     fmt.bottom};
  const i32 x = fmt.left + (fmt.right - fmt.left) / 2;
  tagCAPTION c{0, MfwFormatTextLines(lay, x, fmt.top, text, nullptr, nullptr), MRect{}};
  lay.i32FormatBottom = fmt.top + INT_MAX / 4;
  c.i32Lines = MfwFormatTextLines(lay, x, fmt.top, text, nullptr, nullptr);
  // The ink as the drawing context lays the caption out in fmt.
  const MRect format = dc->m_rcFormat;
  const u32 align = dc->m_u32TextAlign, flags = dc->m_u32TextFormat;
  dc->m_rcFormat = fmt;
  dc->m_u32TextAlign = lay.u32Align;
  dc->m_u32TextFormat = lay.u32Format;
  c.rcInk = dc->GetTextInk(0, 0, text);
  dc->m_rcFormat = format;
  dc->m_u32TextAlign = align;
  dc->m_u32TextFormat = flags;
  return c;
}

// Where a caption and an icon of dw x dh go in the inner rectangle so that
// neither lies over the other: the caption wrapped and centred beside the
// icon (the icon at the left) when it fits there, else below it (the icon
// at the top); else the same with narrower margins beside an icon scaled
// down (where need be) to the width a one-line caption leaves, or below one
// scaled down to the height the caption's lines leave. Beside the icon the
// caption's leading blanks, which made room for an icon under a centred
// caption, are left out. False when none fits: the caption stays where the
// button lays it.
bool bPlaceCaption(MDC* dc, const MRect& inner, i32 dw, i32 dh, const u8** text, MRect* icon, MRect* fmt) {
  const i32 iw = inner.right - inner.left + 1, ih = inner.bottom - inner.top + 1;
  const u8* trimmed = *text;
  while (*trimmed == ' ') ++trimmed;
  if (!*trimmed) return false;
  auto fits = [&](const MRect& f, const MRect& bounds, const u8* t) {
    if (f.right <= f.left || f.bottom <= f.top) return false;
    const tagCAPTION c = tLayCaption(dc, f, t);
    return c.i32Lines <= c.i32Held && Inside(c.rcInk, bounds);
  };
  // margin: between the icon and the caption, and right of the caption.
  auto beside = [&](i32 w, i32 h, i32 margin) {
    const MRect f{inner.left + w + margin, inner.top + 3, inner.right - margin, inner.bottom - 4};
    // Beside the icon only the width matters: the rows above and below the
    // icon hold nothing else.
    if (!fits(f, MRect{f.left, INT_MIN / 2, f.right, INT_MAX / 2}, trimmed)) return false;
    *icon = MRect{inner.left, inner.top + (ih - h) / 2, inner.left + w - 1, inner.top + (ih - h) / 2 + h - 1};
    // The caption stands right beside its icon, not centred in the room
    // left of the frame: the rectangle narrowed to the caption's lines
    // (when they wrap the same in it).
    const tagCAPTION wide = tLayCaption(dc, f, trimmed);
    MRect tight = f;
    tight.right = std::min(f.right, f.left + (wide.rcInk.right - wide.rcInk.left + 1) + 3);
    const tagCAPTION narrow = tLayCaption(dc, tight, trimmed);
    *fmt = narrow.i32Lines == wide.i32Lines &&
                   fits(tight, MRect{tight.left, INT_MIN / 2, f.right, INT_MAX / 2}, trimmed)
               ? tight
               : f;
    *text = trimmed;
    return true;
  };
  auto below = [&](i32 w, i32 h) {
    const MRect f{inner.left + 1, inner.top + h + 1, inner.right - 1, inner.bottom - 2};
    if (!fits(f, MRect{f.left, inner.top + h, f.right, inner.bottom}, *text)) return false;
    *icon = MRect{inner.left + (iw - w) / 2, inner.top, inner.left + (iw - w) / 2 + w - 1, inner.top + h - 1};
    *fmt = f;
    return true;
  };
  if (beside(dw, dh, 3) || below(dw, dh)) return true;
  // The caption's ink on one line, and its lines across the whole width.
  const tagCAPTION line = tLayCaption(dc, MRect{0, 0, INT_MAX / 4, ih}, trimmed);
  const i32 w = std::min(dw, iw - (line.rcInk.right - line.rcInk.left + 1) - 4);
  if (line.i32Lines == 1 && w >= kMinIcon && beside(w, std::max<i32>(1, dh * w / dw), 1)) return true;
  const tagCAPTION lines = tLayCaption(dc, MRect{inner.left + 1, 0, inner.right - 1, INT_MAX / 4}, *text);
  const i32 h = ih - (lines.i32Lines * (dc->GetTextHeight() - 2) + 2) - 4;
  return h >= kMinIcon && h < dh && below(std::max<i32>(1, dw * h / dh), h);
}

}  // namespace

void MfwRegisterButtonClasses() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_BUTTON, &NewButton, &PrepareTemplateButton, nullptr});
}

MButton::MButton()
    : m_u8PressedBackgroundColor(219),
      m_bButtonPressed(0),
      m_u32BitmapFlags(2),
      m_i32BitmapId(-1),
      m_i32RepeatPeriod(0),
      m_bToggle(0),
      m_bChecked(0),
      m_bRound(1),
      m_u32TextAlign(0x50),
      m_bRepeating(0),
      m_i32CaptionIndent(0) {
  m_u16ClassCode = MFW_CLASS_BUTTON;
  m_u32Style |= MBS_WRAPPED;
  m_u8BackgroundColor = 146;
  m_u8TextColor = 219;
  m_u8BorderColor = 219;
  m_i32BorderWidth = 2;
  m_i32FontId = 10;
}

MButton::~MButton() {
  m_PassiveBitmap.m_Image.Destroy();
  m_PressedBitmap.m_Image.Destroy();
}

void MButton::vRedrawButton(bool redraw) {
  if (redraw && IsWindowVisible()) RedrawWindow();
}

u32 MButton::SetWindowStyle(u32 style) {
  const u32 old = MWnd::SetWindowStyle(style);
  m_bToggle = (style & MBS_TOGGLE) ? 1 : 0;
  return old;
}

bool MButton::OnEraseBkGnd(MDC*) { return true; }

void MButton::OnDrawCaption(MDC*, MRect*) {}

void MButton::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!dc || !rect) return;
  const u8 oldPen = dc->m_u8PenColor;
  const i32 oldWidth = dc->m_iPenWidth;
  dc->m_u8PenColor = m_u8BorderColor;
  dc->m_iPenWidth = (m_u32Style & MWS_NOBORDER) ? 0 : m_i32BorderWidth;
  const u8 fill = IsWindowEnabled() && bLooksPressed() ? m_u8PressedBackgroundColor : m_u8BackgroundColor;
  if (!(m_u32Style & MBS_NOBACKGROUND)) {
    MRect r = *rect;
    if (m_bRound) {
      dc->FillRoundRect(&r, kRoundRadius, fill, MDC_TEST_AREA);
      if (!(m_u32Style & MWS_NOBORDER)) dc->RoundRect(&r, kRoundRadius, MDC_TEST_AREA);
    } else {
      dc->FillSolidRect(&r, fill, MDC_TEST_AREA);
      dc->FrameRect(&r, MDC_TEST_AREA);
    }
  }
  dc->m_u8PenColor = oldPen;
  dc->m_iPenWidth = oldWidth;
}

bool MButton::OnDraw(MDC* dc) {
  if (!dc) return true;
  const MRect oldClip = dc->m_rcClip;
  const MRect oldFormat = dc->m_rcFormat;
  const u32 oldAlign = dc->m_u32TextAlign;
  const u32 oldFormatFlags = dc->m_u32TextFormat;
  const u8 oldText = dc->m_u8TextColor;
  const i32 oldTransparent = dc->m_bTransparentText;
  const i32 oldFont = dc->m_iFontId;

  const MRect& w = m_rcWindow;
  MRect inner = w;
  if (!(m_u32Style & MWS_NOBORDER)) inner = MRect{w.left + 1, w.top + 1, w.right - 1, w.bottom - 1};
  dc->m_rcClip = inner;

  bool pressed = bLooksPressed();
  if (!IsWindowEnabled()) {
    // A disabled button never shows the pressed look of the pen.
    m_bButtonPressed = 0;
    pressed = bLooksPressed();
    dc->m_u8TextColor = u8DimmedTextColor(m_u8TextColor, m_u8BackgroundColor);
  } else {
    dc->m_u8TextColor = pressed ? static_cast<u8>(kTextBlack) : m_u8TextColor;
  }
  dc->m_bTransparentText = 1;

  dc->SetFont(m_i32FontId);
  const i32 h = dc->GetTextHeight();
  const i32 tw = dc->GetTextLength(m_au8Text);
  i32 x = 0, y = 0;
  // The part of the inner rectangle the caption may take: right of a face
  // image's symbol.
  const MRect free{inner.left + m_i32CaptionIndent, inner.top, inner.right, inner.bottom};
  if (m_u32Style & MBS_WRAPPED) {
    dc->m_rcFormat = MRect{free.left + 3, inner.top + 3, inner.right - 4, inner.bottom - 4};
    dc->m_u32TextFormat |= MFW_TF_FORMATRECT;
    dc->m_u32TextAlign = MFW_TA_VCENTER | MFW_TA_CENTER;
  } else {
    // x is the text's horizontal centre, y its top.
    dc->m_u32TextAlign = MFW_TA_CENTER | MFW_TA_TOP;
    if (m_u32TextAlign & MFW_TA_LEFT) {
      x = w.left + m_i32BorderWidth + 1 + tw / 2;
    } else if (m_u32TextAlign & MFW_TA_RIGHT) {
      x = w.right - 1 - m_i32BorderWidth - tw / 2;
    } else {
      x = (w.left + w.right) / 2;
    }
    if (m_u32TextAlign & MFW_TA_TOP) {
      y = w.top + m_i32BorderWidth + 1;
    } else if (m_u32TextAlign & MFW_TA_BOTTOM) {
      y = w.bottom - 1 - m_i32BorderWidth - h;
    } else {
      y = (w.top + w.bottom - h) / 2;
    }
  }

  // The images: only when a passive one is there; the pressed look shows the
  // pressed image (which may be empty).
  // The image's top-left corner at the inner rectangle's, inside the frame,
  // so the frame does not cut its first row and column; one larger than the
  // button is drawn scaled down into it, centred: never wider or taller than
  // its button.
  const bool caption = !(m_u32BitmapFlags & MBUTTON_BMP_NOCAPTION) && m_au8Text[0];
  const u8* text = m_au8Text;
  if (m_PassiveBitmap.m_Image.width > 0) {
    MBitmap* bmp = pressed ? &m_PressedBitmap : &m_PassiveBitmap;
    const i32 iw = inner.right - inner.left + 1, ih = inner.bottom - inner.top + 1;
    // The size the passive image is drawn at, scaled down to fit.
    const LBITMAP& pim = m_PassiveBitmap.m_Image;
    i32 dw = pim.width, dh = pim.height;
    if (dw > iw || dh > ih) {
      const double k = std::min(static_cast<double>(iw) / dw, static_cast<double>(ih) / dh);
      dw = std::max<i32>(1, static_cast<i32>(dw * k));
      dh = std::max<i32>(1, static_cast<i32>(dh * k));
    }
    // An icon (an image smaller than the button's face) under the caption as
    // the button lays it: the caption takes the part of the button the icon
    // leaves free instead, so the icon never lies under the text.
    const bool scaled = pim.width > iw || pim.height > ih;
    const MRect drawn = scaled
                            ? MRect{inner.left + (iw - dw) / 2, inner.top + (ih - dh) / 2,
                                    inner.left + (iw - dw) / 2 + dw - 1, inner.top + (ih - dh) / 2 + dh - 1}
                            : MRect{inner.left, inner.top, inner.left + dw - 1, inner.top + dh - 1};
    MRect box = inner, fmt{};
    // A caption led by blanks (room the template made for the icon) or
    // pushed to a side of the button goes beside the icon too, so it stands
    // by its icon, not across the button or at its far edge.
    const bool sided = text[0] == ' ' || (m_u32TextAlign & (MFW_TA_LEFT | MFW_TA_RIGHT));
    const bool placed = caption && (dw < iw - 2 || dh < ih - 2) &&
                        (sided || Meet(dc->GetTextInk(x, y, text), drawn)) &&
                        bPlaceCaption(dc, inner, dw, dh, &text, &box, &fmt);
    if (placed) {
      dc->m_rcFormat = fmt;
      dc->m_u32TextFormat |= MFW_TF_FORMATRECT;
      dc->m_u32TextAlign = MFW_TA_VCENTER | MFW_TA_CENTER;
    }
    const LBITMAP& im = bmp->m_Image;
    if (placed || im.width > iw || im.height > ih) {
      dc->PutBitmap(&box, bmp, MDC_BMP_FIT | MFW_TA_CENTER | MFW_TA_VCENTER, 0, nullptr);
    } else {
      dc->PutBitmap(inner.left, inner.top, bmp, nullptr, false);
    }
  }
  if (caption) {
    dc->m_rcClip = free;
    dc->TextOut(x, y, text);
  }

  dc->SetFont(oldFont);
  dc->m_rcClip = oldClip;
  dc->m_rcFormat = oldFormat;
  dc->m_u32TextAlign = oldAlign;
  dc->m_u32TextFormat = oldFormatFlags;
  dc->m_u8TextColor = oldText;
  dc->m_bTransparentText = oldTransparent;
  return true;
}

bool MButton::OnDestroy() {
  // Always: a period cleared while the button was held must not leave a
  // timer aimed at this window.
  vStopRepeat();
  return MWnd::OnDestroy();
}

void MButton::OnTimer(u16 id) {
  // A tick queued in the pass of the release arrives after it: the repeat
  // has ended and the tick is dropped.
  if (id != MBUTTON_TIMER_REPEAT || !m_bRepeating) return;
  if (!IsWindowVisible() || !IsWindowEnabled()) {
    vStopRepeat();
    return;
  }
  // The first delay is over: from now on the button repeats at its period.
  if (m_bRepeating == kRepeatFirstDelay) {
    m_bRepeating = bSetTimer(MBUTTON_TIMER_REPEAT, static_cast<u32>(m_i32RepeatPeriod)) ? kRepeatRunning : 0;
    if (!m_bRepeating) return;
  }
  PlaySystemSound(1);
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_BUTTONREPEAT, reinterpret_cast<i64>(this));
}

bool MButton::OnPenDown(int x, int y) {
  MWnd::OnPenDown(x, y);
  if (!IsWindowEnabled()) return false;
  m_bButtonPressed = 1;
  RedrawWindow();
  if (m_pParent) {
    const MWnd* self = this;
    m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_BUTTONDOWN, reinterpret_cast<i64>(this));
    // The parent's answer may have closed the page this button lives on.
    if (!MfwIsWindowAlive(self)) return true;
  }
  // The first repeat waits for the first delay (or one period, when that is
  // longer), so an ordinary tap acts once however short the period is.
  if (m_i32RepeatPeriod > 0) {
    const u32 first = static_cast<u32>(std::max<i32>(m_i32RepeatPeriod, MBUTTON_REPEAT_FIRST_DELAY_MS));
    m_bRepeating = bSetTimer(MBUTTON_TIMER_REPEAT, first) ? kRepeatFirstDelay : 0;
  }
  return true;
}

void MButton::vStopRepeat() {
  m_bRepeating = 0;
  bKillTimer(MBUTTON_TIMER_REPEAT);
}

void MButton::OnPenMove(int x, int y) {
  const MRect& r = m_rcWindow;
  const u8 inside = MfwPtInRect(r, x, y) ? 1 : 0;
  if (inside == m_bButtonPressed) return;
  m_bButtonPressed = inside;
  RedrawWindow();
}

void MButton::OnPenUp(int x, int y) {
  MWnd::OnPenUp(x, y);
  m_bButtonPressed = 0;
  if (m_bToggle) m_bChecked = m_bChecked ? 0 : 1;
  RedrawWindow();
  // The repeat ends before the parent hears of the release: its answer may
  // run a dialog (whose loop would go on ticking) or destroy this button.
  vStopRepeat();
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(this));
}

void MButton::OnSysSettingsChanged(u16 flags) {
  if (flags & 1) bLoadResource(&m_PassiveBitmap, m_i32BitmapId);
  MWnd::OnSysSettingsChanged(flags);
}

void MButton::SetCaptionIndent(int px, bool redraw) {
  m_i32CaptionIndent = std::max(0, px);
  vRedrawButton(redraw);
}

int MButton::SetTextAlign(int flags) {
  const int old = static_cast<int>(m_u32TextAlign);
  m_u32TextAlign = static_cast<u32>(flags);
  return old;
}

void MButton::SetMButtonTextFont(int font, bool redraw) {
  m_i32FontId = font;
  vRedrawButton(redraw);
}

void MButton::SetMButtonTextColor(u8 colour, bool redraw) {
  m_u8TextColor = colour;
  vRedrawButton(redraw);
}

void MButton::SetMButtonBorderColor(u8 colour, bool redraw) {
  m_u8BorderColor = colour;
  vRedrawButton(redraw);
}

void MButton::SetMButtonBackgroundColor(u8 colour, bool redraw) {
  m_u8BackgroundColor = colour;
  vRedrawButton(redraw);
}

void MButton::SetMButtonPressBackgroundColor(u8 colour, bool redraw) {
  m_u8PressedBackgroundColor = colour;
  vRedrawButton(redraw);
}

int MButton::SetMButtonBorderWidth(int width, bool redraw) {
  m_i32BorderWidth = width;
  vRedrawButton(redraw);
  return 0;
}

bool MButton::SetRoundButton(bool round, bool redraw) {
  const bool old = m_bRound != 0;
  if (old != round) {
    m_bRound = round ? 1 : 0;
    vRedrawButton(redraw);
  }
  return old;
}

bool MButton::SetCheck(bool checked, bool redraw) {
  const bool old = m_bChecked != 0;
  if (old != checked) {
    m_bChecked = checked ? 1 : 0;
    vRedrawButton(redraw);
  }
  return old;
}

bool MButton::bLoadResource(MBitmap* bmp, int id) {
  if (m_pu8ResourceBlob) return theSystem.LoadBitmapResource(bmp, id, m_pu8ResourceBlob);
  if (m_pApp) return m_pApp->bLoadBitmapResource(bmp, id);
  return false;
}

bool MButton::SetBitmap(int id, int flags, bool redraw) {
  const bool ok = bLoadResource(&m_PassiveBitmap, id);
  m_i32BitmapId = id;
  m_u32BitmapFlags = static_cast<u32>(flags);
  if (ok) vRedrawButton(redraw);
  return ok;
}

bool MButton::SetBitmaps_passive_pressed(int passiveId, int pressedId, int flags, bool redraw) {
  const bool ok = bLoadResource(&m_PassiveBitmap, passiveId);
  bLoadResource(&m_PressedBitmap, pressedId);
  m_i32BitmapId = passiveId;
  m_u32BitmapFlags = static_cast<u32>(flags);
  if (ok) vRedrawButton(redraw);
  return ok;
}

bool MButton::SetBitmap(MBitmap* bmp, int flags, bool redraw) {
  if (!bmp) return false;
  // LBITMAP copies share the picture by reference count.
  m_PassiveBitmap = *bmp;
  m_u32BitmapFlags = static_cast<u32>(flags);
  m_i32BitmapId = -1;
  vRedrawButton(redraw);
  return true;
}

bool MButton::SetBitmaps_passive_pressed(const u8* passiveFile, const u8* pressedFile, int flags, u8 where) {
  if (!m_PassiveBitmap.LoadFromFile(passiveFile, where)) return false;
  const bool ok = m_PressedBitmap.LoadFromFile(pressedFile, where);
  m_i32BitmapId = -1;
  m_u32BitmapFlags = static_cast<u32>(flags);
  return ok;
}

bool MButton::SetBitmap(const u8* file, int flags, int which, u8 where) {
  bool ok;
  if (which == 0) {
    ok = m_PassiveBitmap.LoadFromFile(file, where);
  } else if (which == 1) {
    ok = m_PressedBitmap.LoadFromFile(file, where);
  } else {
    ok = m_PassiveBitmap.LoadFromFile(file, where);
    if (ok) ok = m_PressedBitmap.LoadFromFile(file, where);
  }
  m_i32BitmapId = -1;
  m_u32BitmapFlags = static_cast<u32>(flags);
  return ok;
}
