#include "MDialog.h"

#include <cstring>

#include "MApplication.h"
#include "MKeyCodes.h"
#include "MSystemMgr.h"

namespace {
const u32 kStyleWithCaption = MWS_VISIBLE | MWS_ENABLED;
const u32 kStyleNoCaption = MWS_VISIBLE | MWS_ENABLED | MWS_NOBORDER;
const int kCaptionFont = 10;
const u8 kDisabledFill = 182;
const u8 kDisabledText = 255;
const u8 kDisabledBackground = 255;
const u32 kAlignLeftTop = 0x08 | 0x01;
const int kBorderRadius = 2;

// Notifications whose lParam lives only during the call: sent, not posted.
bool bSentOnward(u16 code) {
  switch (code) {
    case 5:
    case 240:
    case NN_DRAWITEM:
    case NN_DRAWHEADER:
    case 249:
    case 251:
    case 252:
    case NN_DRAWCOMBOTEXT:
      return true;
    default:
      return false;
  }
}

// A caller's text that replaces a template's caption: not null, not empty
// and not only blanks (callers pass " " where they mean no text of their own).
bool bHasCaptionText(const u8* text) {
  if (!text) return false;
  for (const u8* p = text; *p; ++p)
    if (*p != ' ') return true;
  return false;
}

}  // namespace

MDialog::MDialog()
    : m_i32Result(0),
      m_bRunning(false),
      m_bModeless(false),
      m_i32CenterX(0),
      m_i32CenterY(0),
      m_bSysModal(false),
      m_pNotifyTarget(nullptr),
      m_pDimmedWnd(nullptr) {
  m_u16ClassCode = MFW_CLASS_DIALOG;
  m_i32FontId = 10;
  m_i32BorderWidth = 2;
  m_u8BackgroundColor = 146;
  m_u8BorderColor = 219;
  m_u8CaptionColor = 146;
  m_u8TextColor = 219;
  m_u8CaptionTextColor = 255;
}

MDialog::~MDialog() { m_bModeless = false; }

int MDialog::CreateModal(MCmdTarget* owner, u16 id, u32 flags, const u8* text) {
  if (!owner && theSystem.GetApp()) owner = theSystem.GetApp()->ptGetMainWindow();
  if (!owner) return 0;
  i32 left = m_rcWindow.left, top = m_rcWindow.top;
  const i32 w = m_rcWindow.right - m_rcWindow.left, h = m_rcWindow.bottom - m_rcWindow.top;
  if (m_i32CenterX != 0 && m_i32CenterY != 0) {
    left = m_i32CenterX - w / 2;
    top = m_i32CenterY - h / 2;
  }
  u32 style = kStyleWithCaption;
  if (flags & MDLG_NO_CAPTION) {
    flags &= ~static_cast<u32>(MDLG_NO_CAPTION);
    style = kStyleNoCaption;
  }
  m_u32PlacementFlags = flags;
  m_bSysModal = true;
  m_bModeless = false;

  m_pDimmedWnd = nullptr;
  if (!(flags & MDLG_NO_DIM)) {
    theSystem.DoSystemLoop();
    if (owner->m_i64Kind == MCMDTARGET_WINDOW) {
      MWnd* dim = static_cast<MWnd*>(owner);
      // A dialog of a control on a page dims the page; one opened from a
      // running dialog dims that dialog, the window right behind it.
      if (dim->m_pParent && dim->m_pParent->m_pParent && !theSystem.bIsSysModal(dim)) dim = dim->m_pParent;
      if (MfwIsWindowAlive(dim)) {
        m_pDimmedWnd = dim;
        dim->m_bDimmed = 1;
        dim->RedrawWindow();
      }
    }
  }

  // Running before Create: an EndDialog from OnCreate or OnInitDialog ends
  // the loop after its first pass instead of leaving it waiting.
  m_bRunning = true;
  m_i32Result = 0;
  m_pu8CaptionText = bHasCaptionText(text) ? text : nullptr;
  Create(owner, id, left, top, w, h, text, style);
  m_pu8CaptionText = nullptr;

  // The loop also ends when the dialog is no longer in the tree: nothing
  // could end it any more.
  while (theSystem.DoSystemLoop() && m_bRunning && MfwIsWindowAlive(this)) theSystem.WaitForNextEvent();
  m_bRunning = false;

  // The dimming drew the whole branch of the dimmed window under its layer
  // (a sheet's button column and scroll bar beside its page): all of it is
  // drawn again undimmed, not only the window itself.
  if (m_pDimmedWnd && MfwIsWindowAlive(m_pDimmedWnd) && m_pDimmedWnd->m_bDimmed) {
    m_pDimmedWnd->m_bDimmed = 0;
    m_pDimmedWnd->RedrawWindowAndBranch();
  }
  m_pDimmedWnd = nullptr;
  DestroyWindow();
  return m_i32Result;
}

bool MDialog::CreateModeless(MCmdTarget* owner, u16 id, u32 flags) {
  i32 left = m_rcWindow.left, top = m_rcWindow.top;
  const i32 w = m_rcWindow.right - m_rcWindow.left, h = m_rcWindow.bottom - m_rcWindow.top;
  if (m_i32CenterX != 0 && m_i32CenterY != 0) {
    left = m_i32CenterX - w / 2;
    top = m_i32CenterY - h / 2;
  }
  m_u32PlacementFlags = flags;
  m_bSysModal = true;
  m_bModeless = true;
  m_i32Result = 0;
  m_bRunning = true;
  return Create(owner, id, left, top, w, h, nullptr, kStyleWithCaption);
}

void MDialog::EndDialog(int code) {
  if (m_bModeless) return;
  if (!OnCloseDialog(code)) return;
  if (!m_bRunning) DestroyWindow();
  m_bRunning = false;
  m_i32Result = code;
}

void MDialog::CenterDialog(int x, int y) {
  m_i32CenterX = x < 1 ? 400 : x;
  m_i32CenterY = y < 1 ? 240 : y;
}

bool MDialog::OnInitDialog() {
  if (m_pNotifyTarget) m_pNotifyTarget->i64SendMsg(MFWMSG_NOTIFY, NN_DLGINIT, reinterpret_cast<i64>(this));
  return true;
}

bool MDialog::OnCloseDialog(int) {
  if (m_pNotifyTarget) m_pNotifyTarget->i64SendMsg(MFWMSG_NOTIFY, NN_DLGCLOSE, reinterpret_cast<i64>(this));
  return true;
}

bool MDialog::OnDraw(MDC*) { return true; }
bool MDialog::OnEraseBkGnd(MDC*) { return true; }

bool MDialog::OnCreate() {
  m_bCorners = false;  // a dialog object opened again starts on new ground
  if (m_bSysModal)
    theSystem.SetSysModal(this);
  else
    m_u32PlacementFlags |= MDLG_KEEP_RECT;
  bool result = MDialogTmplWnd::OnCreate();
  // A caller's text replaces the template's caption (a page's field label,
  // say); without one the template's caption stays.
  if (m_pu8CaptionText) SetWindowText(m_pu8CaptionText, false);
  if (result) result = OnInitDialog();
  theSystem.SetFocus(this);
  return result;
}

bool MDialog::OnDestroy() {
  // By identity: a window opened above the dialog must not lose its entry
  // in the dialog's place (the flag makes a second destroy harmless).
  if (m_bSysModal) {
    theSystem.ReleaseSysModal(this);
    m_bSysModal = false;
  }
  m_bModeless = false;
  return MDialogTmplWnd::OnDestroy();
}

i64 MDialog::OnNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  // The sender is looked at only while it is a live window.
  if (code == NN_CLICKED && MfwIsWindowAlive(sender) &&
      (sender->m_u16Id == MDLG_OK || sender->m_u16Id == MDLG_CANCEL))
    EndDialog(sender->m_u16Id);
  if (m_pNotifyTarget) {
    if (bSentOnward(code))
      m_pNotifyTarget->i64SendMsg(MFWMSG_NOTIFY, code, lParam);
    else
      m_pNotifyTarget->vPostMsg(MFWMSG_NOTIFY, code, lParam);
  }
  return 0;
}

void MDialog::OnChar(u16 flags, u32 key) {
  if (!(flags & 1)) return;
  if (key == MKEY_RETURN)
    EndDialog(MDLG_OK);
  else if (key == MKEY_ESCAPE)
    EndDialog(MDLG_CANCEL);
}

void MDialog::vPaintCorners(MDC* dc) {
  if (!m_bSysModal) return;  // a page's parent draws under its corners itself
  const MRect& w = m_rcWindow;
  const i32 k = kBorderRadius + 1;
  const MRect corners[4] = {{w.left, w.top, w.left + k, w.top + k},
                            {w.right - k, w.top, w.right, w.top + k},
                            {w.left, w.bottom - k, w.left + k, w.bottom},
                            {w.right - k, w.bottom - k, w.right, w.bottom}};
  if (!m_bCorners || std::memcmp(&m_rcCorners, &w, sizeof w) != 0) {
    for (int i = 0; i < 4; ++i) m_aCorners[i] = dc->GetPixels(corners[i]);
    m_rcCorners = w;
    m_bCorners = true;
    return;
  }
  // The border and the strip are drawn over them next.
  for (int i = 0; i < 4; ++i) dc->PutPixels(corners[i], m_aCorners[i]);
}

void MDialog::OnDrawCaption(MDC* dc, MRect*) {
  if (m_u32Style & MWS_NOBORDER) return;
  vPaintCorners(dc);
  vDrawCaptionStrip(dc);
}

void MDialog::vDrawCaptionStrip(MDC* dc) {
  if (m_u32Style & MWS_NOBORDER) return;
  const i32 savedFont = dc->SetFont(kCaptionFont, 0);
  const i32 savedMode = dc->m_bTransparentText;
  const u8 savedText = dc->m_u8TextColor;
  const u32 savedAlign = dc->m_u32TextAlign;
  dc->m_bTransparentText = 1;
  const bool enabled = IsWindowEnabled();
  const u8 fill = enabled ? m_u8CaptionColor : kDisabledFill;
  dc->m_u8TextColor = enabled ? m_u8CaptionTextColor : kDisabledText;
  const i32 bw = m_i32BorderWidth;
  MRect strip{m_rcWindow.left + bw / 2, m_rcWindow.top + bw / 2, m_rcWindow.right - bw, 0};
  strip.bottom = strip.top + dc->GetTextHeight();
  dc->FillSolidRect(&strip, fill, MDC_TEST_AREA);
  dc->m_u32TextAlign = kAlignLeftTop;
  dc->TextOut(strip.left + 5, strip.top, GetCaptionText());
  dc->m_u32TextAlign = savedAlign;
  dc->m_u8TextColor = savedText;
  dc->m_bTransparentText = savedMode;
  dc->SetFont(savedFont, 0);
}

void MDialog::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!rect) return;
  const bool enabled = IsWindowEnabled();
  const u8 background = enabled ? m_u8BackgroundColor : kDisabledBackground;
  if (m_u32Style & MWS_NOBORDER) {
    dc->FillSolidRect(rect, background, MDC_TEST_AREA);
    return;
  }
  const u8 savedPen = dc->m_u8PenColor;
  const i32 savedWidth = dc->m_iPenWidth;
  const i32 bw = m_i32BorderWidth;
  const i32 h = dc->GetTextHeight();
  dc->m_u8PenColor = enabled ? m_u8BorderColor : kDisabledFill;
  dc->m_iPenWidth = bw;
  rect->right -= bw / 2;
  rect->bottom -= bw / 2;
  MRect body{rect->left, rect->top + bw + h, rect->right, rect->bottom};
  dc->FillSolidRect(&body, background, MDC_TEST_AREA);
  dc->RoundRect(rect, kBorderRadius, MDC_TEST_AREA);
  rect->top += bw + h;
  dc->m_u8PenColor = savedPen;
  dc->m_iPenWidth = savedWidth;
}

void MDialog::vRedrawIfShown(bool redraw) {
  if (redraw && IsWindowVisible()) RedrawWindow();
}

void MDialog::SetMDialogTextFont(int font, bool redraw) {
  m_i32FontId = font;
  vRedrawIfShown(redraw);
}

void MDialog::SetMDialogTextColor(u8 colour, bool redraw) {
  m_u8TextColor = colour;
  vRedrawIfShown(redraw);
}

int MDialog::SetMDialogBorderWidth(int width, bool redraw) {
  m_i32BorderWidth = width;
  vRedrawIfShown(redraw);
  return 0;
}

void MDialog::SetMDialogBorderColor(u8 colour, bool redraw) {
  m_u8BorderColor = colour;
  vRedrawIfShown(redraw);
}

void MDialog::SetMDialogBackgroundColor(u8 colour, bool redraw) {
  m_u8BackgroundColor = colour;
  vRedrawIfShown(redraw);
}
