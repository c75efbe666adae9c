/*
 * Paints a check box and turns a press into a notification. OnDraw paints background, check image
 * and caption in one pass, so the erase, caption and border handlers have nothing to do. OnPenDown
 * and SetCheck change m_bChecked and then repaint just the image through DrawCheckBmp, which draws
 * on the window's own m_DC, not on a context passed in.
 */
#include "MCheckBox.h"

#include "MControlRegistry.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {

enum {
  kTextOffset = 32,
  kDisabledText = 73,
};

MWnd* NewCheckBox(u16) { return new MCheckBox; }

}  // namespace

void MfwRegisterCheckBoxClass() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_CHECKBOX, &NewCheckBox, nullptr, nullptr});
}

MCheckBox::MCheckBox() : m_bChecked(0) { m_u16ClassCode = MFW_CLASS_CHECKBOX; }

MCheckBox::~MCheckBox() {}

bool MCheckBox::OnEraseBkGnd(MDC*) { return true; }
void MCheckBox::OnPenUp(int x, int y) { MWnd::OnPenUp(x, y); }
void MCheckBox::OnPenMove(int, int) {}
void MCheckBox::OnDrawCaption(MDC*, MRect*) {}
void MCheckBox::OnDrawWindowBorder(MDC*, MRect*) {}

void MCheckBox::DrawCheckBmp(bool checked) {
  // A disabled box has one image for both states, so its check state cannot be seen while it is
  // disabled.
  const int id = !IsWindowEnabled() ? MCHECKBOX_BMP_DISABLED
                 : checked          ? MCHECKBOX_BMP_CHECKED
                                    : MCHECKBOX_BMP_UNCHECKED;
  // From the framework's own blob, whatever blob the window has.
  MBitmap bmp;
  theSystem.LoadBitmapResource(&bmp, id, nullptr);
  const i32 w = bmp.m_Image.width, h = bmp.m_Image.height;
  // Both edges belong to the window: top 10 and bottom 29 make 20 rows, so an image 24 high is
  // scaled and one 20 high is not.
  if (h > m_rcWindow.bottom - m_rcWindow.top + 1) {
    // A box lower than the image shows it scaled down to the box's height.
    MRect box{m_rcWindow.left, m_rcWindow.top, m_rcWindow.left + w, m_rcWindow.bottom};
    m_DC.FillSolidRect(&box, m_u8BackgroundColor, MDC_TEST_AREA);
    m_DC.PutBitmap(&box, &bmp, MDC_BMP_FIT | MFW_TA_VCENTER, 0, nullptr);
    return;
  }
  const i32 y = (m_rcWindow.top + m_rcWindow.bottom - h) / 2;
  MRect r{m_rcWindow.left, y, m_rcWindow.left + w, y + h};
  m_DC.FillSolidRect(&r, m_u8BackgroundColor, MDC_TEST_AREA);
  m_DC.PutBitmap(m_rcWindow.left, y, &bmp, nullptr, false);
}

bool MCheckBox::OnDraw(MDC* dc) {
  if (!dc) return true;
  dc->FillSolidRect(&m_rcWindow, m_u8BackgroundColor, MDC_TEST_AREA);
  DrawCheckBmp(m_bChecked != 0);
  // The context is the caller's, so the four text settings changed below are put back before
  // returning.
  const i32 oldFont = dc->m_iFontId;
  const i32 oldTransparent = dc->m_bTransparentText;
  const u32 oldAlign = dc->m_u32TextAlign;
  const u8 oldText = dc->m_u8TextColor;
  dc->SetFont(m_i32FontId);
  dc->m_bTransparentText = 1;
  dc->m_u32TextAlign = MFW_TA_LEFT | MFW_TA_VCENTER;
  dc->m_u8TextColor = IsWindowEnabled() ? m_u8TextColor : static_cast<u8>(kDisabledText);
  dc->TextOut(m_rcWindow.left + kTextOffset, (m_rcWindow.top + m_rcWindow.bottom) / 2, m_au8Text);
  dc->SetFont(oldFont);
  dc->m_bTransparentText = oldTransparent;
  dc->m_u32TextAlign = oldAlign;
  dc->m_u8TextColor = oldText;
  return true;
}

bool MCheckBox::OnPenDown(int x, int y) {
  MWnd::OnPenDown(x, y);
  if (!IsWindowEnabled()) return false;
  // The state flips before the message is posted, so the parent already reads the new state when
  // the queue delivers it. Without the style, m_bChecked stays as it was until SetCheck is called.
  if (m_u32Style & MCBS_SELFTOGGLE) m_bChecked = m_bChecked ? 0 : 1;
  if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_CHECKCHANGED, reinterpret_cast<i64>(this));
  DrawCheckBmp(m_bChecked != 0);
  return true;
}

bool MCheckBox::SetCheck(bool checked, bool redraw) {
  const bool old = m_bChecked != 0;
  if (old == checked) return old;
  m_bChecked = checked ? 1 : 0;
  if (redraw && IsWindowVisible() && IsWindowEnabled()) DrawCheckBmp(checked);
  return old;
}
