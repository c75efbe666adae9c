/*
 * Draws a one-field text control and turns a press on it into an editing session. OnPenDown posts
 * a message to the control itself, and OnNotify later answers it by running the modal keyboard on
 * a local copy of the text, or by telling the parent in trigger mode. The text is written back
 * only after Enter, and only while the window still exists. Drawing changes the shared device
 * context and restores what it changed before returning.
 */
#include "MTextCtrl.h"

#include <algorithm>
#include <cstring>

#include "MControlRegistry.h"
#include "MDialogTmplWnd.h"
#include "MKeybWnd.h"
#include "MScrollbar.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
const u8 kDisabledBorder = 146;
const u32 kAlignLeftVCenter = MFW_TA_LEFT | MFW_TA_VCENTER;

// One factory serves both registered classes; the class code alone decides whether the new field
// is editable.
MWnd* NewTextCtrl(u16 code) {
  MTextCtrl* t = new MTextCtrl;
  t->MakeEditable(code == MFW_CLASS_EDITTEXT);
  return t;
}
}  // namespace

MTextCtrl::MTextCtrl() : m_bEditable(0), m_bTriggerMode(0), m_bMasked(0) {
  m_u16ClassCode = MFW_CLASS_STATICTEXT;
}

MTextCtrl::~MTextCtrl() = default;

// Keeps the flag and the class code in step, so change editability through here rather than by
// setting m_bEditable.
void MTextCtrl::MakeEditable(bool editable) {
  m_bEditable = editable ? 1 : 0;
  m_u16ClassCode = editable ? MFW_CLASS_EDITTEXT : MFW_CLASS_STATICTEXT;
}

void MTextCtrl::OnDrawCaption(MDC*, MRect*) {}

void MTextCtrl::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!dc || !IsWindowVisible()) return;
  // An editable field always has its frame.
  if (!m_bEditable && (m_u32Style & MWS_NOBORDER)) return;
  const u8 savedPen = dc->m_u8PenColor;
  const i32 savedWidth = dc->m_iPenWidth;
  dc->m_u8PenColor = IsWindowEnabled() ? m_u8BorderColor : kDisabledBorder;
  dc->m_iPenWidth = std::max(1, m_i32BorderWidth);
  MRect r = m_rcWindow;
  dc->FrameRect(&r, MDC_TEST_AREA);
  // The caller's rectangle shrinks by one pixel per side whatever the pen width; without a border
  // it stays untouched.
  if (rect) *rect = MRect{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
  dc->m_u8PenColor = savedPen;
  dc->m_iPenWidth = savedWidth;
}

bool MTextCtrl::OnDraw(MDC* dc) {
  if (!dc) return true;
  const MRect savedClip = dc->m_rcClip, savedFormat = dc->m_rcFormat;
  const u32 savedAlign = dc->m_u32TextAlign, savedFmt = dc->m_u32TextFormat;
  const u8 savedText = dc->m_u8TextColor;
  const i32 savedTransparent = dc->m_bTransparentText, savedPenStyle = dc->m_iPenStyle;
  const i32 savedFont = dc->m_iFontId;

  const MRect& w = m_rcWindow;
  // A framed text, and an unframed one on a ground of its own (a value
  // field), keeps its text off the field's left edge.
  const bool framed = m_bEditable || !(m_u32Style & MWS_NOBORDER);
  const bool ownGround = m_pParent && m_u8BackgroundColor != m_pParent->m_u8BackgroundColor;
  // Text starts at left + 4 with a frame or own ground, otherwise at left + 1. The clip starts
  // there too.
  const int x = w.left + 1 + (framed || ownGround ? 3 : 0);
  dc->m_rcClip = MRect{x, w.top, w.right, w.bottom};
  dc->m_u8TextColor = IsWindowEnabled() ? m_u8TextColor : 0;
  dc->m_bTransparentText = 1;
  dc->SetFont(m_i32FontId);
  dc->m_u32TextAlign = kAlignLeftVCenter;

  u8 stars[MTEXT_MAX_STARS + 1];
  const u8* text = GetCaptionText();
  if (m_bMasked) {
    // The star count hides very short and very long lengths: 2 characters show 4 stars, 9 show 9,
    // 30 show 20.
    const int n =
        std::clamp(static_cast<int>(strnlen(reinterpret_cast<const char*>(m_au8Text), MWND_TEXT_SIZE)),
                   static_cast<int>(MTEXT_MIN_STARS), static_cast<int>(MTEXT_MAX_STARS));
    std::memset(stars, '*', n);
    stars[n] = 0;
    text = stars;
  }

  if (m_bTriggerMode) {
    // Assigned, not or-ed: trigger mode drops any other format flag and takes precedence over the
    // wrapped style.
    dc->m_u32TextFormat = MFW_TF_FRAME;
    dc->m_iPenStyle = MDC_PEN_DOTTED;
    dc->TextOut(x, (w.top + w.bottom) / 2, text);
  } else if (m_u32Style & MWS_TEXT_WRAPPED) {
    u32 align = kAlignLeftVCenter;
    // MWS_TEXT_CENTER doubles as the mask for the horizontal bits, so centring needs all of them
    // set and the right-aligned case only its own part.
    const u32 h = m_u32Style & MWS_TEXT_CENTER;
    if (h == MWS_TEXT_CENTER)
      align = MFW_TA_CENTER | MFW_TA_RIGHT | MFW_TA_VCENTER;
    else if (h == MWS_TEXT_RIGHT)
      align = MFW_TA_RIGHT | MFW_TA_VCENTER;
    if (m_u32Style & 0x8000) align |= MFW_TA_TOP;
    dc->m_u32TextAlign = align;
    dc->m_rcFormat = MRect{x, w.top, w.right, w.bottom};
    dc->m_u32TextFormat |= MFW_TF_FORMATRECT;
    dc->TextOut(x, (w.top + w.bottom) / 2, text);
  } else {
    dc->TextOut(x, (w.top + w.bottom) / 2, text);
  }

  dc->SetFont(savedFont);
  dc->m_rcClip = savedClip;
  dc->m_rcFormat = savedFormat;
  dc->m_u32TextAlign = savedAlign;
  dc->m_u32TextFormat = savedFmt;
  dc->m_u8TextColor = savedText;
  dc->m_bTransparentText = savedTransparent;
  dc->m_iPenStyle = savedPenStyle;
  return true;
}

bool MTextCtrl::OnPenDown(int x, int y) {
  MWnd::OnPenDown(x, y);
  if (IsWindowEnabled() && (m_bEditable || m_bTriggerMode)) {
    // The keyboard runs from the posted message, outside the pen's dispatch.
    vPostMsg(MFWMSG_NOTIFY, NN_TEXTOWN_EDIT, reinterpret_cast<i64>(this));
    // Sent after the post and followed by no member access, because the parent's handler may
    // destroy the field.
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_TEXTPRESSED, reinterpret_cast<i64>(this));
    return true;
  }
  if (!m_pParent) return false;
  // A field that is disabled or merely static counts as handled only if the parent says so.
  return m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_TEXTPRESSED, reinterpret_cast<i64>(this)) != 0;
}

i64 MTextCtrl::OnNotify(u16 code, i64) {
  if (code != NN_TEXTOWN_EDIT) return 0;
  if (m_bTriggerMode) {
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_TEXTTRIGGER, reinterpret_cast<i64>(this));
    return 0;
  }
  // A password is typed afresh and never shown: the keyboard starts empty
  // and masked.
  char buf[MTEXT_KEYB_SIZE];
  buf[0] = 0;
  if (!m_bMasked) {
    const size_t n = strnlen(reinterpret_cast<const char*>(m_au8Text), sizeof buf - 1);
    std::memcpy(buf, m_au8Text, n);
    buf[n] = 0;
  }
  int mode = (m_u32Style & MWS_KEYBOARD_MODE1) ? MKEYB_MODE_SPLIT : MKEYB_MODE_CLEAR;
  if (m_bMasked) mode |= MKEYB_MODE_MASKED;
  // Runs a nested modal loop and returns only when the keyboard closes. False leaves the stored
  // text as it was.
  const bool entered = theSystem.ShowKeyboard(this, mode, buf, sizeof buf);
  // The field (or its page) may have been destroyed while the keyboard ran.
  if (!MfwIsWindowAlive(this)) {
    std::memset(buf, 0, sizeof buf);
    return 0;
  }
  if (entered) {
    // Copies the terminator when the text fits; a longer one is cut, and the next line then ends
    // it.
    std::memcpy(m_au8Text, buf, std::min(strlen(buf) + 1, sizeof m_au8Text));
    m_au8Text[MWND_TEXT_SIZE - 1] = 0;
    RedrawWindow();
    // Sent on every Enter, even when the text is unchanged. Only the local buffer is used
    // afterwards, so the parent may destroy the field here.
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_TEXTCHANGED, reinterpret_cast<i64>(this));
  }
  std::memset(buf, 0, sizeof buf);
  return 0;
}

void MfwRegisterTextCtrlClasses() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_STATICTEXT, &NewTextCtrl, nullptr, nullptr});
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_EDITTEXT, &NewTextCtrl, nullptr, nullptr});
}
