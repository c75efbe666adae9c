#include "MMessageBox.h"

#include "LDevice.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
const int kTextLeft = 42;  // from the client left: the icon stands before the text
const int kTextTop = 15;
const int kTextRight = 445;
const int kIconLeft = 5;
const int kMinTextHeight = 32;  // the icon's height
const int kFrameHeight = 95;    // button row and margins
const int kButtonGap = 55;      // button top above the window bottom
const u32 kAlignLeftTop = 0x08 | 0x01;
const u8 kIconTransparent = 255;
const int kKeyFont = 10;
const int kKeyFontNarrow = 9;  // for a caption the key's face would not hold
const int kKeyMargin = 6;      // free on each side of a key's caption
}  // namespace

MMessageBox::MMessageBox() : m_pu8Text(nullptr), m_u32MBStyle(MMB_DEFAULT_STYLE), m_i32BoxHeight(0) {
  m_u16ClassCode = MFW_CLASS_MESSAGEBOX;
}

MMessageBox::~MMessageBox() = default;

int MMessageBox::SetMBTextP(const u8* text, u32 style) {
  m_pu8Text = text;
  if (style != 0) m_u32MBStyle = style;
  return 1;
}

int MMessageBox::i32ButtonSet(u32 style, u16 ids[3]) {
  static const u16 kSets[8][3] = {
      {MDLG_OK, 0, 0},
      {110, 111, 112},
      {MDLG_OK, 0, 0},
      {MDLG_OK, MDLG_CANCEL, 0},
      {111, MDLG_CANCEL, 0},
      {MDLG_YES, 103, 0},
      {MDLG_YES, 103, MDLG_CANCEL},
      {MDLG_CANCEL, 0, 0},
  };
  const u32 set = (style >> 4) & 0xF;
  const u16* row = set < 8 ? kSets[set] : kSets[0];
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    ids[i] = row[i];
    n += row[i] != 0;
  }
  return n;
}

int MMessageBox::i32IconBitmap(u32 style) {
  switch (style & 0xF) {
    case MMB_ICON_EXCLAMATION:
      return 1016;
    case MMB_ICON_INFORMATION:
      return 1017;
    case MMB_ICON_QUESTION:
      return 1018;
    default:
      return 1019;
  }
}

int MMessageBox::DrawMessageText(bool draw) {
  MDC* dc = &m_DC;
  const i32 prevFont = dc->SetFont((m_u32MBStyle & MMB_FONT10) ? 10 : 9, 0);
  const i32 savedMode = dc->m_bTransparentText;
  const u32 savedFormat = dc->m_u32TextFormat;
  const MRect savedRect = dc->m_rcFormat;
  const u8 savedText = dc->m_u8TextColor;
  dc->m_bTransparentText = 1;
  dc->m_u32TextFormat |= MFW_TF_FORMATRECT;
  const MRect& c = m_rcClient;
  i32 bottom = c.top + m_i32BoxHeight - 5;
  if (bottom < 0) bottom = 500;
  const MRect area{c.left + kTextLeft, c.top + kTextTop, c.left + kTextRight, bottom};
  dc->m_rcFormat = area;
  const u8* text = m_pu8Text ? m_pu8Text : MfwText("");
  if (draw) {
    dc->m_u8TextColor = m_u8TextColor;
    dc->TextOut(0, 0, text);
    dc->m_rcFormat = area;
  }
  i32 w = 0, lineHeight = 0;
  dc->GetTextExtent(MfwText(" "), 0, &w, &lineHeight);
  const i32 lines = dc->GetNumberOfLines(const_cast<u8*>(text));
  dc->m_rcFormat = savedRect;
  dc->m_u32TextFormat = savedFormat;
  dc->m_bTransparentText = savedMode;
  dc->m_u8TextColor = savedText;
  dc->SetFont(prevFont, 0);
  return lineHeight * lines + (draw ? c.top + kTextTop : 0);
}

bool MMessageBox::OnCreate() {
  m_i32BoxHeight = 500;
  i32 m = DrawMessageText(false);
  if (m < kMinTextHeight) m = kMinTextHeight;
  const i32 prevFont = m_DC.SetFont(10, 0);
  const i32 h = m + m_DC.GetTextHeight() + kFrameHeight;
  m_DC.SetFont(prevFont, 0);
  m_i32BoxHeight = h;

  const i32 W = static_cast<i32>(m_DC.GetDeviceCaps(4));
  const i32 H = static_cast<i32>(m_DC.GetDeviceCaps(5));
  MRect r{5, 5, 5 + MMB_WIDTH, 5 + h};
  if (m_u32MBStyle & (MMB_CENTER | MMB_CENTER_ON_OWNER)) {
    r.left = (W - (MMB_WIDTH + 1)) / 2;
    r.right = r.left + MMB_WIDTH;
    if (m_u32MBStyle & MMB_CENTER) {
      r.top = (H - 1 - h) / 2;
      r.bottom = (H - 1 + h) / 2;
    } else {
      const i32 centre2 = m_pParent ? m_pParent->m_rcWindow.top + m_pParent->m_rcWindow.bottom : H - 1;
      r.top = (centre2 - h) / 2;
      r.bottom = (centre2 + h) / 2;
      if (r.bottom > H - 1) {
        r.bottom = H - 1;
        r.top = H - 1 - h;
      }
      if (r.top < 0) {
        r.top = 0;
        r.bottom = h;
      }
    }
  }
  MoveWindow(&r, false);

  u16 ids[3];
  const int n = i32ButtonSet(m_u32MBStyle, ids);
  const i32 L = m_rcWindow.left, R = m_rcWindow.right;
  i32 x[3] = {0, 0, 0};
  if (n == 1) {
    x[0] = L + 5 + (R - 150 - L) / 2;
  } else if (n == 2) {
    const i32 d = (R - 290 - L) / 3;
    x[0] = L + 5 + d;
    x[1] = L + 145 + 2 * d;
  } else {
    const i32 d = (R - 430 - L) / 4;
    x[0] = L + 5 + d;
    x[1] = L + 145 + 2 * d;
    x[2] = L + 285 + 3 * d;
  }
  // A label missing in this language leaves its place empty.
  for (int i = 0; i < n; ++i) {
    const u8* label = theSystem.LoadStringResource(ids[i], theSystem.m_pu8FrameworkBlob);
    if (!label) continue;
    m_aButtons[i].Create(this, ids[i], x[i], m_rcWindow.bottom - kButtonGap, MMB_BUTTON_WIDTH,
                         MMB_BUTTON_HEIGHT, label, MWS_VISIBLE | MWS_ENABLED);
    // A long caption of a language ("Abbrechen") keeps clear of its key's
    // frame in the smaller font.
    const i32 prev = m_DC.SetFont(kKeyFont, 0);
    const bool narrow = m_DC.GetTextLength(label) > MMB_BUTTON_WIDTH - 2 * kKeyMargin;
    m_DC.SetFont(prev, 0);
    if (narrow) m_aButtons[i].SetMButtonTextFont(kKeyFontNarrow, false);
  }
  return MDialog::OnCreate();
}

bool MMessageBox::OnDraw(MDC* dc) {
  const i32 prevFont = dc->SetFont(10, 0);
  const i32 savedMode = dc->m_bTransparentText;
  const u32 savedAlign = dc->m_u32TextAlign;
  dc->m_bTransparentText = 1;
  dc->m_u32TextAlign = kAlignLeftTop;
  DrawMessageText(true);
  MBitmap icon;
  if (theSystem.LoadBitmapResource(&icon, i32IconBitmap(m_u32MBStyle), theSystem.m_pu8FrameworkBlob) &&
      !icon.m_Image.bIsEmpty()) {
    MRect at{m_rcClient.left + kIconLeft, m_rcClient.top + kTextTop,
             m_rcClient.left + kIconLeft + icon.m_Image.width,
             m_rcClient.top + kTextTop + icon.m_Image.height};
    dc->PutBitmap(&at, &icon, kAlignLeftTop, kIconTransparent, nullptr);
  }
  dc->m_u32TextAlign = savedAlign;
  dc->m_bTransparentText = savedMode;
  dc->SetFont(prevFont, 0);
  return true;
}

i64 MMessageBox::OnNotify(u16 code, i64 lParam) {
  if (code != NN_CLICKED) return 0;
  for (MButton& b : m_aButtons)
    if (lParam == reinterpret_cast<i64>(&b)) {
      EndDialog(b.m_u16Id);
      break;
    }
  return 0;
}

// ---- the system manager's entry points ---------------------------------------------
int MSystemMgr::ShowMessageBox(MWnd* owner, const u8* text, u32 style) {
  // A run without a user (--headless) logs every box as the platform's own
  // boxes are logged and answers it at once with its last key: OK where
  // that is the only one, otherwise the answer that changes nothing (Cancel,
  // No). A box that waited would hold the run, its --exit-after too.
  if (bIsHeadless()) {
    LMessageBox(const_cast<u8*>(text), style);
    u16 ids[3];
    const int n = MMessageBox::i32ButtonSet(style, ids);
    return n > 0 ? static_cast<int>(ids[n - 1]) : static_cast<int>(MDLG_CANCEL);
  }
  if (!owner && m_pApp) owner = m_pApp->ptGetMainWindow();
  if (!owner) return MDLG_CANCEL;
  MMessageBox box;
  box.SetMBTextP(text, style);
  if (owner->m_pApp) box.SetWindowText(owner->m_pApp->tGetAppName(), false);
  // The style word is also the flags word of the modal run, but its low bits
  // name the icon: an exclamation or a question must not leave the window
  // behind it bright, as if its keys were live. Every box dims its owner.
  return box.CreateModal(owner, MMB_WINDOW_ID, style & ~static_cast<u32>(MDLG_NO_DIM), nullptr);
}

int MSystemMgr::ShowMessageBox(MWnd* owner, int stringId, u32 style) {
  if (!owner) owner = FindWindowFromPoint(400, 240);
  const u8* text = nullptr;
  if (!owner)
    text = LoadStringResource(stringId, m_pu8FrameworkBlob);
  else if (owner->m_pu8ResourceBlob)
    text = LoadStringResource(stringId, owner->m_pu8ResourceBlob);
  else if (owner->m_pApp)
    text = owner->m_pApp->LoadStringResource(stringId);
  if (!text) return MDLG_CANCEL;
  return ShowMessageBox(owner, text, style);
}
