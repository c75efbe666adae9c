/*
 * ShowList creates the embedded list as a child window and HideList destroys it; m_bListShown is
 * the state that drawing, pen handling and closing all consult. While the list is open the combo
 * box itself holds the capture, so pen events arrive here and those inside m_rcList are passed on
 * to the list. The list's notifications come back through OnNotify, which puts the combo box's id
 * on cell records and sends them to the parent. A selection closes the list before the parent
 * hears of it.
 */
#include "MComboBox.h"

#include "MControlRegistry.h"
#include "MSystemMgr.h"

namespace {

enum {
  kImageDrop = 1010,
  kFieldFont = 10,
  kAlignText = 0x0c,
  kDisabledButton = 255,
  kDisabledText = 0,
  kDisabledPen = 182,
  kDisabledField = 146,
  kPressedText = 255,
  kPressedField = 0,
  kScreenHeightCaps = 5,
};

MWnd* NewComboBox(u16) { return new MComboBox; }

// Packs a point for a pen message: x in bits 0 to 15, y in bits 16 to 31, so (100, 200) gives 200
// * 65536 + 100 = 13107300. The masks keep a negative x from spilling into y.
i64 i64Point(int x, int y) { return (x & 0xFFFF) | (static_cast<i64>(y & 0xFFFF) << 16); }

}  // namespace

void MfwRegisterComboBoxClass() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_COMBO, &NewComboBox, nullptr, nullptr});
}

MComboBox::MComboBox() : m_rcList{0, 0, 0, 0}, m_bListShown(0), m_i32ListHeightLimit(0) {
  m_u16ClassCode = MFW_CLASS_COMBO;
  // One column reaching to the list's right edge, rows as high as font 9.
  m_List.SetRowHeight(-1);
  m_List.SetColumnWidth(0, 1);
}

MComboBox::~MComboBox() {
  // A combo box freed while open (without DestroyWindow) leaves no capture
  // or modal slot behind; at the end of the program there is nothing to clear.
  if (!MfwSystemAlive()) return;
  // HideList returns at once for a closed list, so the list window is destroyed separately to
  // cover both states.
  HideList();
  m_List.DestroyWindow();
}

// Paints nothing, because DrawControl fills the button and RedrawText fills the field.
bool MComboBox::OnEraseBkGnd(MDC*) { return true; }

bool MComboBox::OnCreate() {
  m_bListShown = 0;
  return true;
}

bool MComboBox::OnDestroy() {
  HideList();
  return MWnd::OnDestroy();
}

bool MComboBox::OnDraw(MDC* dc) {
  DrawControl(dc, false);
  return true;
}

void MComboBox::OnDrawCaption(MDC*, MRect*) {}

// Shrinks rect by one pixel on each side even without a context or a visible border, so the client
// area has the same size in every style. MWS_NOBORDER draws the frame in the background colour.
void MComboBox::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!rect) return;
  if (dc) {
    const u8 pen = dc->m_u8PenColor;
    const i32 width = dc->m_iPenWidth;
    dc->m_u8PenColor = (m_u32Style & MWS_NOBORDER) ? m_u8BackgroundColor : m_u8BorderColor;
    dc->m_iPenWidth = 1;
    MRect r = *rect;
    dc->FrameRect(&r, MDC_TEST_AREA);
    dc->m_u8PenColor = pen;
    dc->m_iPenWidth = width;
  }
  *rect = MRect{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
}

// Draws the button, then leaves the field to RedrawText unless the list is open. If the drop image
// can't be loaded, the plain button face remains.
void MComboBox::DrawControl(MDC* dc, bool pressed) {
  if (!dc) return;
  const MRect& cl = m_rcClient;
  MRect button{cl.left, cl.top, m_rcWindow.left + MCOMBO_BUTTON_WIDTH - 1, cl.bottom};
  const u8 fill = !IsWindowEnabled() ? static_cast<u8>(kDisabledButton)
                  : pressed          ? static_cast<u8>(0)
                                     : m_u8BackgroundColor;
  const MRect oldClip = dc->m_rcClip;
  dc->m_rcClip = cl;
  dc->FillSolidRect(&button, fill, MDC_TEST_AREA);
  MBitmap bmp;
  if (theSystem.LoadBitmapResource(&bmp, kImageDrop, nullptr))
    dc->PutBitmap(cl.left, (cl.top + cl.bottom) / 2 - 10, &bmp, nullptr, false);
  bmp.m_Image.Destroy();
  dc->m_rcClip = oldClip;
  if (!m_bListShown) RedrawText(pressed);
}

// Prepares colours, clip and background, then has the parent draw the text during the message. The
// context settings changed here are put back afterwards, which also undoes what the parent did to
// them.
bool MComboBox::RedrawText(bool pressed) {
  if (m_bListShown) return false;
  MDC* dc = &m_DC;
  const i32 oldFont = dc->m_iFontId;
  const u8 oldText = dc->m_u8TextColor, oldPen = dc->m_u8PenColor;
  const u32 oldAlign = dc->m_u32TextAlign;
  const i32 oldTransparent = dc->m_bTransparentText;
  const MRect oldClip = dc->m_rcClip;

  const bool enabled = IsWindowEnabled();
  dc->SetFont(kFieldFont);
  dc->m_u8TextColor = !enabled  ? static_cast<u8>(kDisabledText)
                      : pressed ? static_cast<u8>(kPressedText)
                                : m_u8TextColor;
  dc->m_u8PenColor = enabled ? m_u8BorderColor : static_cast<u8>(kDisabledPen);
  dc->m_u32TextAlign = kAlignText;
  dc->m_bTransparentText = 1;
  const MRect& w = m_rcWindow;
  MRect area{w.left + MCOMBO_BUTTON_WIDTH, w.top + 1, w.right - 1, w.bottom - 1};
  dc->m_rcClip = area;
  const u8 fill = !enabled  ? static_cast<u8>(kDisabledField)
                  : pressed ? static_cast<u8>(kPressedField)
                            : m_u8BackgroundColor;
  dc->FillSolidRect(&area, fill, MDC_TEST_AREA);

  // The record lives on the stack, so the parent may use it only until the message returns. Here
  // pList is the combo box, while records for list cells carry &m_List.
  tagMLISTCELL rec{};
  rec.u32Id = m_u16Id;
  rec.pList = this;
  rec.pDC = dc;
  rec.rect = MRect{area.left + 2, area.top, area.right, area.bottom - 2};
  rec.i32Row = m_List.GetSelectedItem();
  rec.i32Column = 0;
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_DRAWCOMBOTEXT, reinterpret_cast<i64>(&rec));

  dc->SetFont(oldFont);
  dc->m_u8TextColor = oldText;
  dc->m_u8PenColor = oldPen;
  dc->m_u32TextAlign = oldAlign;
  dc->m_bTransparentText = oldTransparent;
  dc->m_rcClip = oldClip;
  return true;
}

bool MComboBox::ShowList() {
  const i32 H = static_cast<i32>(m_DC.GetDeviceCaps(kScreenHeightCaps));
  // A limit outside 1 to H falls back to H - 1, which is 479 on a screen 480 high.
  const i32 limit = (m_i32ListHeightLimit > 0 && m_i32ListHeightLimit <= H) ? m_i32ListHeightLimit : H - 1;
  m_List.m_u8BackgroundColor = m_u8BackgroundColor;
  m_bListShown = 1;

  // Widened before multiplying so that a long list cannot overflow 32 bits.
  const i64 needed = static_cast<i64>(m_List.NoOfItems()) * (m_List.m_i32RowHeight + m_List.m_i32RowGap);
  u32 style;
  i32 height;
  if (needed > limit) {
    style = MCOMBO_LIST_STYLE_BAR;
    height = limit;
  } else {
    // This list gets no scroll bar, so an offset left from an earlier opening is reset to the
    // first row.
    m_List.ScrollToListItem(0, false, false);
    style = MCOMBO_LIST_STYLE;
    height = static_cast<i32>(needed < 0 ? 0 : needed);
  }
  const MRect& w = m_rcWindow;
  // Centres the list on the field, then moves it onto the screen. With H 480 and height 210, a
  // field at 100 to 130 gives y = 100 - 180 / 2 = 10; one at 400 to 430 gives 310, whose end at
  // 520 is too low, so y becomes 270.
  i32 y = w.top - (height - (w.bottom - w.top)) / 2;
  if (y < 0) y = 0;
  if (y + height >= H) y = H - height;

  m_List.Create(this, 0, w.left, y, w.right - w.left, height, MfwText(""), style);
  // A full system-modal stack leaves the list open without the modal slot;
  // closing it then releases nothing that belongs to another window.
  theSystem.SetSysModal(&m_List);
  theSystem.m_pCaptureWnd = this;
  m_rcList = MRect{w.left, y, w.right, y + height};
  return true;
}

bool MComboBox::HideList() {
  if (!m_bListShown) return true;
  // Cleared before the teardown, so a nested call returns early and RedrawText works again.
  m_bListShown = 0;
  if (theSystem.m_pCaptureWnd == this) theSystem.m_pCaptureWnd = nullptr;
  m_List.DestroyWindow();
  // Off the system-modal stack, wherever the list's slot is (the top slot
  // is released; a slot below another window's is only cleared), and no
  // slot at all when it never got one.
  theSystem.vForgetWindow(&m_List);
  return true;
}

bool MComboBox::OnPenDown(int x, int y) {
  MWnd::OnPenDown(x, y);
  // The list is tested first because it lies over the field, and a point there can be inside both
  // rectangles.
  if (m_bListShown && MfwPtInRect(m_rcList, x, y)) {
    m_List.i64SendMsg(MFWMSG_PENDOWN, 3, i64Point(x, y));
    return true;
  }
  if (MfwPtInRect(m_rcClient, x, y)) {
    DrawControl(&m_DC, true);
    return true;
  }
  return false;
}

void MComboBox::OnPenUp(int x, int y) {
  MWnd::OnPenUp(x, y);
  if (!IsWindowVisible() || !IsWindowEnabled()) return;
  if (!m_bListShown) {
    ShowList();
  } else if (MfwPtInRect(m_rcList, x, y)) {
    // The list may choose an item: it is closed and the parent told, and
    // the parent's answer may have closed this combo box's page.
    m_List.i64SendMsg(MFWMSG_PENUP, 3, i64Point(x, y));
  } else {
    HideList();
  }
}

i64 MComboBox::OnNotify(u16 code, i64 lParam) {
  // Must come before the switch, whose cases read lParam as a cell record and not as the list's
  // address.
  if (lParam == reinterpret_cast<i64>(&m_List)) {
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, code, lParam);
    return 0;
  }
  switch (code) {
    case NN_DRAWITEM:
    case NN_DRAWHEADER:
    case NN_LIST_SELECTED:
    case NN_LIST_DESELECTED: {
      tagMLISTCELL* rec = reinterpret_cast<tagMLISTCELL*>(lParam);
      if (!rec || rec->pList != &m_List) return 0;
      // Closing comes before the parent is told, since RedrawText refuses to draw the field while
      // the list is shown.
      if (code == NN_LIST_SELECTED || code == NN_LIST_DESELECTED) HideList();
      rec->u32Id = m_u16Id;
      if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, code, lParam);
      return 0;
    }
    case NN_PRESSED:
      DrawControl(&m_DC, true);
      return 0;
    default:
      return 0;
  }
}
