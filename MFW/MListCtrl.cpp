/*
 * Draws a table whose contents belong to the parent window, and turns pen and key input into a
 * selection. OnDraw runs OnDrawHeader and OnDrawItems, which work out the cell rectangles and send
 * the parent a tagMLISTCELL for each visible cell; the parent draws into the list's own m_DC.
 * OnPenDown stores the pressed cell and shows it as feedback, and only OnPenUp changes
 * m_i32Selected and reports it. Everything is laid out from m_rcClient, the row height and gap,
 * m_i32TopIndex and the calculated column widths, so these must be current before drawing or
 * hit-testing. The owner sets the item and column counts directly and then has to bring the widths
 * and scroll bar up to date through the methods here. Handlers in the parent may destroy the list,
 * so some paths test whether it is still alive.
 */
#include "MListCtrl.h"

#include <algorithm>

#include "MControlRegistry.h"
#include "MKeyCodes.h"
#include "MSystemMgr.h"

namespace {

enum {
  kListFont = 9,
  kAlignCells = 0x0c,
  kHeaderFill = 146,
  kDisabledFill = 255,
  kBarRepeatMs = 200,
};

MWnd* NewListCtrl(u16) { return new MListCtrl; }

}  // namespace

void MfwRegisterListCtrlClass() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_LIST, &NewListCtrl, nullptr, nullptr});
}

MListCtrl::MListCtrl()
    : m_i32TopIndex(0),
      m_i32Columns(1),
      m_i32RowHeight(0),
      m_i32Items(0),
      m_i32Selected(-1),
      m_bHeaderShown(1),
      m_i32HeaderHeight(0),
      m_bHGridLines(0),
      m_bVGridLines(0),
      m_i32RowGap(0),
      m_i32ColumnGap(0),
      m_rcScrollBar{0, 0, 0, 0},
      m_i32ScrollBarWidth(0),
      m_i32PressedRow(-1),
      m_i32PressedColumn(-1),
      m_bPressAccepted(0),
      m_u8GridColor(MLIST_DEFAULT_GRID_COLOR),
      m_bClearCells(1),
      m_bOwnerInvert(0),
      m_i32LastPressedColumn(0),
      m_i32PenDownX(0),
      m_i32PenDownY(0) {
  m_u16ClassCode = MFW_CLASS_LIST;
  // Until the owner sets them, every column is automatic.
  for (int c = 0; c < MLIST_MAX_COLUMNS; ++c) {
    m_ai32RequestedWidth[c] = MLIST_AUTO_WIDTH;
    m_ai32ColumnWidth[c] = 0;
  }
}

MListCtrl::~MListCtrl() {
  // The bar's window is taken down only while the window system still runs; a list destroyed after
  // that leaves it alone.
  if (MfwSystemAlive()) m_ScrollBar.DestroyWindow();
}

// Keeps each index into the width arrays within bounds: an owner's count of 0 is used as 1, and 40
// as MLIST_MAX_COLUMNS.
int MListCtrl::NoOfColumns() const { return std::max(1, std::min<int>(m_i32Columns, MLIST_MAX_COLUMNS)); }

// Rectangles include their right and bottom pixels, so the border takes one pixel per side. A
// bordered window spanning 0 to 199 without a bar leaves 1 to 198. OnDrawWindowBorder does the
// same sum, and the two must stay in step, or rows per page would be counted for another area than
// the one drawn.
MRect MListCtrl::rcClientOf() const {
  MRect r = m_rcWindow;
  if (m_u32Style & MWS_NOBORDER) {
    r.right -= m_i32ScrollBarWidth;
  } else {
    r = MRect{r.left + 1, r.top + 1, r.right - m_i32ScrollBarWidth - 1, r.bottom - 1};
  }
  return r;
}

u8 MListCtrl::u8Background() const {
  return IsWindowEnabled() ? m_u8BackgroundColor : static_cast<u8>(kDisabledFill);
}

// Counts whole rows only: with client top 0 and bottom 100, a header of 20 and a pitch of 21, 80 /
// 21 gives 3. The result can be 0 or negative when the header fills the client area, so callers
// have to bound it.
int MListCtrl::i32RowsPerPage() const {
  if (m_i32RowHeight < 1 || i32Pitch() < 1) return 1;
  return (m_rcClient.bottom - m_rcClient.top - m_i32HeaderHeight) / i32Pitch();
}

// Rows above the top index get a position above the first visible row. Example: top index 5, pitch
// 21, client top 10 and header 20 put row 7 at 2 * 21 + 10 + 20 = 72.
int MListCtrl::i32RowTop(int row) const {
  return (row - m_i32TopIndex) * i32Pitch() + m_rcClient.top + m_i32HeaderHeight;
}

// The result is the last pixel inside the cell, hence the -1: x 10 and width 50 give 59. The last
// column runs on to the client edge, which also takes up pixels lost when the automatic widths
// were divided.
int MListCtrl::i32CellRight(int c, int x, int n) const {
  const int right = x + m_ai32ColumnWidth[c] - 1;
  if (c == n - 1 || right > m_rcClient.right) return m_rcClient.right;
  return right;
}

u32 MListCtrl::SetWindowStyle(u32 style) {
  const u32 old = MScrollWnd::SetWindowStyle(style);
  if (style & MLS_NOSELECTION) m_i32Selected = -1;
  // The XOR finds a real change of the scroll bar bit, so setting the same style again leaves the
  // bar alone. The gap and header styles are not looked at here; OnCreate reads them.
  if ((old ^ style) & MLS_SCROLLBAR) {
    if (style & MLS_SCROLLBAR) {
      m_pVScrollBar = &m_ScrollBar;
      m_ScrollBar.m_u32Style |= MWS_VISIBLE | MWS_ENABLED;
      m_i32ScrollBarWidth = MScrollbar::GetDefaultWidth();
    } else {
      m_pVScrollBar = nullptr;
      m_ScrollBar.m_u32Style &= ~static_cast<u32>(MWS_VISIBLE | MWS_ENABLED);
      m_i32ScrollBarWidth = 0;
    }
    // The client rectangle loses or regains the bar's width before the
    // rows per page are counted.
    if (MfwIsWindowAlive(this)) m_rcClient = rcClientOf();
    if (m_pVScrollBar) UpdateScrollbar(MSB_VERTICAL);
  }
  // Automatic columns share the room beside the bar, so they change when it appears or goes.
  CalculateColumnWidth();
  return old;
}

bool MListCtrl::OnCreate() {
  const MRect& w = m_rcWindow;
  // The bar is placed with its default width even when the style hides it; the width goes back to
  // 0 further down in that case. Since the bar window always exists, SetWindowStyle only needs to
  // switch its flags later.
  m_i32ScrollBarWidth = MScrollbar::GetDefaultWidth();
  m_ScrollBar.m_u8BackgroundColor = m_u8BackgroundColor;
  const int inset = (m_u32Style & MWS_NOBORDER) ? 0 : 1;
  m_ScrollBar.Create(this, 0, w.right + 1 - m_i32ScrollBarWidth - inset, w.top + 1, m_i32ScrollBarWidth - 1,
                     w.bottom - w.top - 2, MfwText(""),
                     (m_u32Style & MLS_SCROLLBAR) ? (MWS_VISIBLE | MWS_ENABLED) : 0);
  // OnPenDown and OnPenUp test the pen position against this copy to decide whether a press
  // belongs to the bar.
  m_rcScrollBar = m_ScrollBar.m_rcWindow;
  m_ScrollBar.m_i32RepeatPeriod = kBarRepeatMs;

  // The gaps the grid lines are drawn in: from the style, and kept for grid
  // lines already chosen. A combo box creates its drop list anew each time it
  // opens; without the gap the next row would be drawn over each line.
  m_i32RowGap = ((m_u32Style & MLS_ROWGAP) || m_bHGridLines) ? 1 : 0;
  m_i32ColumnGap = ((m_u32Style & MLS_COLUMNGAP) || m_bVGridLines) ? 1 : 0;
  if (m_u32Style & MLS_NOHEADER) {
    m_bHeaderShown = 0;
    m_i32HeaderHeight = 0;
  } else {
    m_bHeaderShown = 1;
    // The header is as tall as a row. SetRowHeight sets both again, so the row height may also be
    // chosen after creation.
    m_i32HeaderHeight = m_i32RowHeight;
  }
  if (m_u32Style & MLS_SCROLLBAR) {
    m_pVScrollBar = &m_ScrollBar;
  } else {
    m_pVScrollBar = nullptr;
    m_i32ScrollBarWidth = 0;
  }
  // The client rectangle as the border will leave it, so that the rows per
  // page are right before the first drawing.
  m_rcClient = rcClientOf();
  if (m_pVScrollBar) UpdateScrollbar(MSB_VERTICAL);
  CalculateColumnWidth();
  if (m_u32Style & MLS_NOSELECTION) m_i32Selected = -1;
  return MScrollWnd::OnCreate();
}

// Fixed columns keep their requested width and the automatic ones share the rest equally. Example:
// a bordered window 200 wide without a bar, a column gap of 1 and requests of 50, auto, auto leave
// 200 - 2 - 50 - 2 = 146, so 73 each. Only columns within the current count are calculated; after
// raising m_i32Columns this has to run again.
void MListCtrl::CalculateColumnWidth() {
  const int n = NoOfColumns();
  i64 fixed = 0;
  int automatic = 0;
  for (int c = 0; c < n; ++c) {
    m_ai32ColumnWidth[c] = m_ai32RequestedWidth[c];
    if (m_ai32RequestedWidth[c] == MLIST_AUTO_WIDTH)
      ++automatic;
    else
      fixed += m_ai32RequestedWidth[c];
  }
  if (automatic == 0) return;
  const i64 free = (static_cast<i64>(m_rcWindow.right) + 1 - m_rcWindow.left) - m_i32ScrollBarWidth -
                   ((m_u32Style & MWS_NOBORDER) ? 0 : 2) - fixed - static_cast<i64>(n - 1) * m_i32ColumnGap;
  // The sum is done in 64 bits and bounded, so extreme requested widths cannot overflow. When the
  // fixed columns use more than the room, the share is negative, and drawing and hit-testing skip
  // such columns.
  const i64 each = std::max<i64>(INT32_MIN, std::min<i64>(INT32_MAX, free / automatic));
  for (int c = 0; c < n; ++c)
    if (m_ai32RequestedWidth[c] == MLIST_AUTO_WIDTH) m_ai32ColumnWidth[c] = static_cast<i32>(each);
}

// Accepts columns beyond the current count, so widths can be requested before m_i32Columns is
// raised.
bool MListCtrl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= MLIST_MAX_COLUMNS) return false;
  m_ai32RequestedWidth[column] = width;
  CalculateColumnWidth();
  return true;
}

// Gives the calculated width, not the request, so an automatic column reports its share. An
// invalid column gives -1.
int MListCtrl::GetColumnWidth(int column) const {
  if (column < 0 || column >= MLIST_MAX_COLUMNS) return -1;
  return m_ai32ColumnWidth[column];
}

void MListCtrl::SetRowHeight(int h) {
  if (h == -1) h = m_DC.GetTextHeight();
  m_i32RowHeight = h;
  m_i32HeaderHeight = m_bHeaderShown ? m_i32RowHeight : 0;
  // Another row height changes the rows per page, which the bar shows as its page length.
  UpdateScrollbar(MSB_VERTICAL);
}

bool MListCtrl::SetHeaderStatus(bool show) {
  const bool old = m_bHeaderShown != 0;
  m_bHeaderShown = show ? 1 : 0;
  m_i32HeaderHeight = show ? m_i32RowHeight : 0;
  return old;
}

void MListCtrl::SetGridLines(bool horizontal, bool vertical) {
  m_bHGridLines = horizontal ? 1 : 0;
  m_i32RowGap = horizontal ? 1 : 0;
  m_bVGridLines = vertical ? 1 : 0;
  m_i32ColumnGap = vertical ? 1 : 0;
  CalculateColumnWidth();
}

// The flags work in both directions: a value is filled in only where the caller passes a pointer
// to true, and a false one stays false. The result tells whether both were asked for, not whether
// lines are shown.
bool MListCtrl::GetGridLines(bool* horizontal, bool* vertical) const {
  const bool both = horizontal && *horizontal && vertical && *vertical;
  if (horizontal && *horizontal) *horizontal = m_bHGridLines != 0;
  if (vertical && *vertical) *vertical = m_bVGridLines != 0;
  return both;
}

// An index outside the items clears the selection and returns false. Nothing is redrawn or
// reported to the parent; that is left to the caller.
bool MListCtrl::SelectItem(int row) {
  if (m_u32Style & MLS_NOSELECTION) return false;
  if (row >= 0 && row < NoOfItems()) {
    m_i32Selected = row;
    return true;
  }
  m_i32Selected = -1;
  return false;
}

// Without a row height this gives 1, even for an empty list. Otherwise the item count caps it, so
// an empty list gives 0, which ScrollToListItem handles.
int MListCtrl::GetItemsPerPage() const {
  if (m_i32RowHeight < 1) return 1;
  return std::min(i32RowsPerPage(), NoOfItems());
}

bool MListCtrl::NeedToScroll() const { return NoOfItems() > i32RowsPerPage(); }

// The limits are set before CheckPos so that the position is checked against the current item
// count. An empty list gives the range 0 to -1.
void MListCtrl::UpdateScrollbar(u16) {
  MScrollbar* bar = m_pVScrollBar;
  if (!bar) return;
  bar->m_i32Min = 0;
  bar->m_i32Max = NoOfItems() - 1;
  bar->CheckPos();
  bar->SetPageLength(std::min(i32RowsPerPage(), NoOfItems()), true);
  bar->m_i32LineStep = 1;
}

// Puts the item at the top unless too few rows follow it to fill the page. With 20 items and 6 per
// page, item 3 gives top row 3, but item 17 gives 20 - 6 = 14. With select set, an item outside
// the list clears the selection.
void MListCtrl::ScrollToListItem(int item, bool select, bool redraw) {
  const int items = NoOfItems();
  if (select && !(m_u32Style & MLS_NOSELECTION)) m_i32Selected = (item >= 0 && item < items) ? item : -1;
  const int n = GetItemsPerPage();
  if (n < 1) {
    m_i32TopIndex = 0;
  } else {
    // The upper limit first: an item count below the page never gives a
    // negative top row.
    m_i32TopIndex = std::max(0, std::min(item, items - n));
  }
  if (redraw && IsWindowVisible()) OnDrawItems();
  m_ScrollBar.SetScrollPos(m_i32TopIndex, true);
}

i64 MListCtrl::OnNotify(u16 code, i64 lParam) {
  const i64 result = MScrollWnd::OnNotify(code, lParam);
  // lParam carries the sender, so only notifications from the list's own bar move the rows. The
  // bar's position is taken over directly as the top index.
  if (code >= NN_SB_LINEDOWN && code <= NN_SB_RELEASED && m_pVScrollBar &&
      lParam == reinterpret_cast<i64>(m_pVScrollBar)) {
    m_i32TopIndex = m_pVScrollBar->GetScrollPos();
    Repaint();
  }
  return result;
}

// Nothing is erased beforehand; the drawing methods fill the header, the cells and the area below
// the last row themselves.
bool MListCtrl::OnEraseBkGnd(MDC*) { return true; }

void MListCtrl::OnDrawCaption(MDC*, MRect*) {}

// Shrinks the rectangle to the client area even without a drawing context; only the frame itself
// needs one.
void MListCtrl::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!rect) return;
  if (m_u32Style & MWS_NOBORDER) {
    rect->right -= m_i32ScrollBarWidth;
    return;
  }
  if (dc) {
    const u8 pen = dc->m_u8PenColor;
    const i32 width = dc->m_iPenWidth;
    dc->m_u8PenColor = 0;
    dc->m_iPenWidth = 1;
    MRect r = *rect;
    dc->FrameRect(&r, MDC_TEST_AREA);
    dc->m_u8PenColor = pen;
    dc->m_iPenWidth = width;
  }
  *rect = MRect{rect->left + 1, rect->top + 1, rect->right - m_i32ScrollBarWidth - 1, rect->bottom - 1};
}

bool MListCtrl::OnDraw(MDC*) {
  if (m_bHeaderShown) OnDrawHeader();
  OnDrawItems();
  return true;
}

// Saves the clip rectangle and pen width too, although it leaves them unchanged, because the
// callers alter them before vRestoreDC.
MListCtrl::Saved MListCtrl::tPrepareDC(MDC* dc) {
  Saved s{dc->m_iFontId,          dc->m_u8PenColor, dc->m_u8TextColor, dc->m_u32TextAlign,
          dc->m_bTransparentText, dc->m_iPenWidth,  dc->m_rcClip};
  dc->SetFont(kListFont);
  dc->m_u8PenColor = 0;
  dc->m_u8TextColor = 0;
  dc->m_u32TextAlign = kAlignCells;
  dc->m_bTransparentText = 1;
  return s;
}

void MListCtrl::vRestoreDC(MDC* dc, const Saved& s) {
  dc->SetFont(s.font);
  dc->m_u8PenColor = s.pen;
  dc->m_u8TextColor = s.text;
  dc->m_u32TextAlign = s.align;
  dc->m_bTransparentText = s.transparent;
  dc->m_iPenWidth = s.width;
  dc->m_rcClip = s.clip;
}

// The record starts zeroed, so the pen position and flags stay 0 unless the caller fills them in.
tagMLISTCELL MListCtrl::tRecord(const MRect& rect, int row, int column) {
  tagMLISTCELL rec{};
  rec.u32Id = m_u16Id;
  rec.pList = this;
  rec.pDC = &m_DC;
  rec.rect = rect;
  rec.i32Row = row;
  rec.i32Column = column;
  return rec;
}

// The parent may destroy the list while handling the message. After a false result no member may
// be touched; self serves only for the lookup.
bool MListCtrl::bNotify(u16 code, tagMLISTCELL* rec) {
  if (!m_pParent) return true;
  const MWnd* self = this;
  m_pParent->i64SendMsg(MFWMSG_NOTIFY, code, reinterpret_cast<i64>(rec));
  return MfwIsWindowAlive(self);
}

void MListCtrl::OnDrawHeader() {
  MDC* dc = &m_DC;
  const Saved saved = tPrepareDC(dc);
  dc->m_iPenWidth = 1;
  const MRect& cl = m_rcClient;
  const int n = NoOfColumns();
  int x = cl.left;
  for (int c = 0; c < n && x < cl.right; ++c) {
    if (m_ai32ColumnWidth[c] <= 0) continue;
    MRect cell{x, cl.top, i32CellRight(c, x, n), cl.top + m_i32HeaderHeight - 1};
    dc->m_rcClip = cell;
    dc->FillSolidRect(&cell, kHeaderFill, MDC_TEST_AREA);
    tagMLISTCELL rec = tRecord(cell, -1, c);
    // The fill covers the full cell, while the parent gets a rectangle one pixel further in, which
    // keeps its text off the left edge.
    rec.rect.left += 1;
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_DRAWHEADER, reinterpret_cast<i64>(&rec));
    if (m_bVGridLines) {
      // The line lies one pixel right of the cell, where the cell's own clip would cut it off.
      dc->m_rcClip = saved.clip;
      dc->DrawLine(cell.right + 1, cell.top, cell.right + 1, cell.bottom + 1, MLIST_DEFAULT_GRID_COLOR,
                   MDC_TEST_AREA);
    }
    x += m_ai32ColumnWidth[c] + m_i32ColumnGap;
  }
  if (x <= cl.right) {
    dc->m_rcClip = saved.clip;
    MRect rest{x, cl.top, cl.right, cl.top + m_i32RowHeight - 1};
    dc->FillSolidRect(&rest, kHeaderFill, MDC_TEST_AREA);
  }
  vRestoreDC(dc, saved);
}

void MListCtrl::OnDrawItems() {
  MDC* dc = &m_DC;
  const Saved saved = tPrepareDC(dc);
  const MRect& cl = m_rcClient;
  dc->m_rcClip = cl;
  const int items = NoOfItems();
  const int n = NoOfColumns();

  // Lines run only between rows, so the last item has none below it. Each lies in the gap pixel
  // right under its row, which the cell fills do not reach.
  if (m_bHGridLines) {
    for (int row = m_i32TopIndex; row <= items - 2; ++row) {
      const int top = i32RowTop(row);
      if (top >= cl.bottom) break;
      const int y = top + m_i32RowHeight;
      if (y < cl.bottom) dc->DrawLine(cl.left, y, cl.right + 1, y, m_u8GridColor, MDC_TEST_AREA);
    }
  }
  if (m_bVGridLines && n >= 2) {
    // With client left 1 and a first column of 50, the cell covers 1 to 50, the line stands at 51
    // and the next cell starts at 52. The lines run the full height at first; the fill below the
    // last row then removes them there.
    int x = cl.left + m_ai32ColumnWidth[0];
    for (int c = 1; c < n && x < cl.right; ++c) {
      dc->DrawLine(x, cl.top, x, cl.bottom + 1, m_u8GridColor, MDC_TEST_AREA);
      x += m_i32ColumnGap + m_ai32ColumnWidth[c];
    }
  }

  // The top index here and a message after each row let a parent step through its own data in the
  // same order as the rows.
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_LIST_PASSBEGIN, m_i32TopIndex);
  // The end of the drawn rows: the last pixel row above the rest area.
  int end = cl.top + m_i32HeaderHeight - 1;
  for (int row = std::max(0, m_i32TopIndex); row < items; ++row) {
    const int top = i32RowTop(row);
    if (top > cl.bottom) break;
    OnDrawRow(row, row == m_i32Selected);
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_LIST_ROWDONE, 0);
    end = top + m_i32RowHeight - 1;
    // The first row that reaches the bottom edge is drawn (clipped) and ends the pass.
    if (top >= cl.bottom - m_i32RowHeight) break;
  }
  // Without items, end still lies just above the first row position, so the whole area under the
  // header is cleared. A last row that is cut off by the bottom edge leaves nothing to fill.
  if (end < cl.bottom) {
    dc->m_rcClip = cl;
    MRect rest{cl.left, end + 1, cl.right, cl.bottom};
    dc->FillSolidRect(&rest, u8Background(), MDC_TEST_AREA);
  }
  dc->m_rcClip = saved.clip;
  if (m_pVScrollBar) m_pVScrollBar->SetScrollPos(m_i32TopIndex, true);
  vRestoreDC(dc, saved);
}

// Press feedback calls this for single rows outside a full pass, so it prepares the context and
// clip itself. Rows above the top index or past the items are ignored, and cells below the client
// area are not sent to the parent.
void MListCtrl::OnDrawRow(int row, bool selected) {
  if (row < m_i32TopIndex || row >= NoOfItems() || row < 0) return;
  MDC* dc = &m_DC;
  const Saved saved = tPrepareDC(dc);
  const MRect& cl = m_rcClient;
  dc->m_rcClip = cl;
  dc->m_u8TextColor = selected ? 255 : 0;
  u8 fill = selected ? 0 : u8Background();
  if (!IsWindowEnabled()) fill = kDisabledFill;

  const int top = i32RowTop(row);
  const int n = NoOfColumns();
  int x = cl.left;
  for (int c = 0; c < n && x < cl.right; ++c) {
    if (m_ai32ColumnWidth[c] <= 0) continue;
    MRect cell{x, top, i32CellRight(c, x, n), top + m_i32RowHeight - 1};
    if (cell.top < cl.bottom) {
      tagMLISTCELL rec = tRecord(cell, row, c);
      rec.bSelected = selected ? 1 : 0;
      // With m_bClearCells off, the background is left to the parent.
      if (m_bClearCells) dc->FillSolidRect(&cell, fill, MDC_TEST_AREA);
      rec.rect.left += 1;
      // The cell is drawn inside its own rectangle (and the list's client
      // area), as the heading's cells are: a text taller than its row stays
      // off the grid line and the neighbouring rows.
      dc->m_rcClip = MRect{std::max(cell.left, cl.left), std::max(cell.top, cl.top),
                           std::min(cell.right, cl.right), std::min(cell.bottom, cl.bottom)};
      if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_DRAWITEM, reinterpret_cast<i64>(&rec));
      // The wider clip must be back before the next cell, whose fill would otherwise be cut to
      // this one.
      dc->m_rcClip = cl;
    }
    x += m_ai32ColumnWidth[c] + m_i32ColumnGap;
  }
  // Alignment and text mode stay as the cells need them.
  dc->m_u8TextColor = saved.text;
  dc->m_u8PenColor = saved.pen;
  dc->SetFont(saved.font);
  dc->m_rcClip = saved.clip;
}

// The result is always true, so callers must check the row. A point below the last item gives a
// row at or past the item count, with column 0 and an empty rectangle.
bool MListCtrl::CalculateClick(int x, int y, int* row, int* column, bool* header, MRect* cell) const {
  int r = 0, c = 0;
  bool h = false;
  MRect rc{0, 0, 0, 0};
  const MRect& cl = m_rcClient;
  const int pitch = i32Pitch();
  if (pitch > 0) {
    // Points down to and including client top + header height count as header, row -1. With client
    // top 1, header 20, pitch 21 and top index 3, y 21 gives -1 and y 50 gives 29 / 21 + 3 = 4.
    r = (y <= cl.top + m_i32HeaderHeight) ? -1 : (y - cl.top - m_i32HeaderHeight) / pitch + m_i32TopIndex;
    if (r < NoOfItems()) {
      // Columns of width 0 take no room and are never hit; the last column
      // with a width takes everything to its right.
      const int n = NoOfColumns();
      int x0 = cl.left, hitX0 = cl.left;
      c = -1;
      for (int k = 0; k < n; ++k) {
        if (m_ai32ColumnWidth[k] <= 0) continue;
        c = k;
        hitX0 = x0;
        if (x <= x0 + m_i32ColumnGap + m_ai32ColumnWidth[k]) break;
        x0 += m_ai32ColumnWidth[k] + m_i32ColumnGap;
      }
      // Reached with -1 only when no column has a width; column 0 then keeps the array access
      // valid.
      if (c < 0) c = 0;
      const int width = m_ai32ColumnWidth[c];
      rc.left = hitX0 + 1;
      rc.right = hitX0 + m_i32ColumnGap + width - 1;
      if (r < 0) {
        rc.top = cl.top;
        rc.bottom = cl.top + m_i32HeaderHeight - 1;
        h = true;
      } else {
        rc.top = i32RowTop(r);
        rc.bottom = rc.top + m_i32RowHeight - 1;
      }
    }
  }
  if (row) *row = r;
  if (column) *column = c;
  if (header) *header = h;
  if (cell) *cell = rc;
  return true;
}

// Redraws at most two rows but still reports each row it passes, so that a parent counting along
// stays in step. With top index 5, selection 6 and press on 8, rows 5 to 8 are reported, 6 is
// drawn normal and 8 selected, and the pass ends there. A selected row outside the page lets it
// run on to the page's end.
void MListCtrl::vOwnerInvertPass(int row) {
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_LIST_PASSBEGIN, m_i32TopIndex);
  // With MLS_DESELECT, a press on the selected row leaves its look alone.
  const bool keepSelected = (m_u32Style & MLS_DESELECT) && row == m_i32Selected;
  bool pressedDone = false, selectedDone = m_i32Selected < 0 || m_i32Selected == row;
  const int last = m_i32TopIndex + std::max(1, i32RowsPerPage());
  for (int r = std::max(0, m_i32TopIndex); r < NoOfItems() && r <= last && !(pressedDone && selectedDone);
       ++r) {
    if (r == row) {
      if (!keepSelected) OnDrawRow(r, true);
      pressedDone = true;
    } else if (r == m_i32Selected) {
      OnDrawRow(r, false);
      selectedDone = true;
    }
    if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_LIST_ROWDONE, 0);
  }
}

// Changes only the picture; m_i32Selected keeps its old value until the pen is released.
void MListCtrl::vDrawPressFeedback(int row) {
  if (m_bOwnerInvert) {
    vOwnerInvertPass(row);
    return;
  }
  if (row == m_i32Selected) return;
  OnDrawRow(row, true);
  if (m_i32Selected >= 0) OnDrawRow(m_i32Selected, false);
}

bool MListCtrl::OnPenDown(int x, int y) {
  if (m_u32Style & MLS_NOSELECTION) return false;
  // Cleared before the early returns below, so that a press on the bar, on a disabled list or
  // under the last row cannot be completed by OnPenUp.
  m_i32PressedRow = -1;
  m_i32PressedColumn = -1;
  m_bPressAccepted = 0;
  MScrollWnd::OnPenDown(x, y);
  m_i32PenDownX = x;
  m_i32PenDownY = y;
  if (m_pVScrollBar && MfwPtInRect(m_rcScrollBar, x, y)) {
    // x goes into the low 16 bits and y into the next 16: 300 and 100 become 0x0064012C. The masks
    // keep a negative coordinate from spilling into the other half.
    m_ScrollBar.i64SendMsg(MFWMSG_PENDOWN, 3, (x & 0xFFFF) | (static_cast<i64>(y & 0xFFFF) << 16));
    return true;
  }
  if (!IsWindowEnabled()) return true;

  int row = 0, column = 0;
  bool header = false;
  MRect cell;
  CalculateClick(x, y, &row, &column, &header, &cell);
  if (row >= NoOfItems()) return false;
  u16 code;
  if (row >= 0) {
    const MWnd* self = this;
    vDrawPressFeedback(row);
    // The feedback made the parent draw, and it may have destroyed the list, so this is checked
    // before members are written.
    if (!MfwIsWindowAlive(self)) return true;
    m_i32PressedRow = row;
    m_bPressAccepted = 1;
    code = NN_LIST_ITEMDOWN;
  } else {
    // -2 matches no row that CalculateClick can give for the header or an item, so a header press
    // never turns into a selection.
    m_i32PressedRow = -2;
    m_bPressAccepted = 0;
    code = NN_LIST_HEADERDOWN;
  }
  m_i32PressedColumn = column;
  m_i32LastPressedColumn = column;
  tagMLISTCELL rec = tRecord(cell, row, column);
  rec.i32X = x;
  rec.i32Y = y;
  rec.bPressedOnItem = m_bPressAccepted;
  // Copied beforehand because the list may be gone when bNotify returns.
  const bool accepted = m_bPressAccepted != 0;
  bNotify(code, &rec);
  return accepted;
}

void MListCtrl::OnPenUp(int x, int y) {
  MScrollWnd::OnPenUp(x, y);
  // The pen-down point decides everything here, not the release point: sliding off the row before
  // lifting the pen still selects it.
  const int px = m_i32PenDownX, py = m_i32PenDownY;
  if (m_pVScrollBar && MfwPtInRect(m_rcScrollBar, px, py)) {
    // A press the bar took always gets its release, so it never keeps
    // repeating after the pen is lifted.
    if (IsWindowEnabled())
      m_ScrollBar.i64SendMsg(MFWMSG_PENUP, 3, (x & 0xFFFF) | (static_cast<i64>(y & 0xFFFF) << 16));
    return;
  }
  if (!IsWindowEnabled() || py <= m_rcClient.top || (m_u32Style & MLS_NOSELECTION) || !m_bPressAccepted)
    return;

  int row = 0, column = 0;
  MRect cell;
  // Worked out again because the list may have scrolled or changed its items or columns since the
  // press. Only if the same cell is still there does the press count.
  CalculateClick(px, py, &row, &column, nullptr, &cell);
  if (row == m_i32PressedRow && column == m_i32PressedColumn && row >= 0 && row < NoOfItems()) {
    u16 code;
    // The selection is changed before the message goes out, so the parent already reads the new
    // state from GetSelectedItem.
    if ((m_u32Style & MLS_DESELECT) && row == m_i32Selected) {
      m_i32Selected = -1;
      code = NN_LIST_DESELECTED;
    } else {
      m_i32Selected = row;
      code = NN_LIST_SELECTED;
    }
    tagMLISTCELL rec = tRecord(cell, row, column);
    rec.i32X = px;
    rec.i32Y = py;
    rec.bPressedOnItem = 1;
    bNotify(code, &rec);
  } else if (m_bOwnerInvert) {
    vOwnerInvertPass(m_i32PressedRow);
  }
}

void MListCtrl::OnChar(u16 flags, u32 key) {
  if (!(flags & 1)) return;
  switch (key & 0xFFFF) {
    case MKEY_UP:
      if (m_i32Selected > 0) {
        --m_i32Selected;
        ScrollToListItem(m_i32Selected, true, true);
      }
      break;
    case MKEY_DOWN:
      // Without a selection m_i32Selected is -1, so Down picks row 0, while Up does nothing. The
      // arrow keys move the selection without notifying the parent.
      if (m_i32Selected + 1 < NoOfItems()) {
        ++m_i32Selected;
        ScrollToListItem(m_i32Selected, true, true);
      }
      break;
    case MKEY_RETURN: {
      // Return reports the current selection with an empty rectangle and the column last pressed.
      // The row is -1 when nothing is selected, so the parent has to check it.
      tagMLISTCELL rec = tRecord(MRect{0, 0, 0, 0}, m_i32Selected, m_i32LastPressedColumn);
      bNotify(NN_LIST_SELECTED, &rec);
      break;
    }
    default:
      MWnd::OnChar(flags, key);
      break;
  }
}
