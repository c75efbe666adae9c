// An owner-drawn list of rows and columns with an optional header row, grid
// lines, a selection and a vertical scroll bar of its own. The list holds no
// item data: it lays out rows and cells, fills their backgrounds and asks its
// parent to draw every cell, handing it a cell record with the cell's
// rectangle and the drawing context; presses and releases are reported the
// same way.
#pragma once
#include "MScrollWnd.h"

enum {
  MLS_SCROLLBAR = 0x10,        // vertical scroll bar at the right edge
  MLS_ROWGAP = 0x10000,        // at creation: row gap 1
  MLS_COLUMNGAP = 0x20000,     // at creation: column gap 1
  MLS_NOHEADER = 0x40000,      // at creation: no header
  MLS_DESELECT = 0x80000,      // a release on the selected row deselects it (249)
  MLS_NOSELECTION = 0x100000,  // pen presses ignored, no selection
  MLIST_MAX_COLUMNS = 30,
  MLIST_AUTO_WIDTH = -1,
  MLIST_DEFAULT_GRID_COLOR = 109,
  // Notifications to the parent (lParam: a tagMLISTCELL*, unless stated).
  NN_LIST_SELECTED = 240,    // release on the pressed item (or Return): it is selected
  NN_LIST_DESELECTED = 249,  // release on the selected item with MLS_DESELECT
  NN_LIST_PASSBEGIN = 247,   // a pass over the rows begins (lParam: the top index)
  NN_LIST_ROWDONE = 248,     // one row of the pass is done (lParam 0)
  NN_LIST_HEADERDOWN = 251,  // pen down on the header
  NN_LIST_ITEMDOWN = 252,    // pen down on an item row
};

// The record handed with the list's notifications; it lives for the duration
// of one notification call.
struct tagMLISTCELL {
  u32 u32Id;    // the list's control id
  MWnd* pList;  // the list (the combo box for its field text)
  MDC* pDC;     // the list's drawing context, prepared for drawing
  MRect rect;   // the cell in screen pixels
  i32 i32Row;   // row index; -1 for the header
  i32 i32Column;
  i32 i32X, i32Y;  // pen-down point of presses and releases
  u8 bPressedOnItem;
  u8 bSelected;  // drawing a cell: the row is the selected one
};

class MListCtrl : public MScrollWnd {
 public:
  MListCtrl();
  ~MListCtrl() override;

  u32 SetWindowStyle(u32 style) override;
  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnChar(u16 flags, u32 key) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;
  void UpdateScrollbar(u16 which) override;
  virtual void OnDrawHeader();
  virtual void OnDrawItems();
  virtual void OnDrawRow(int row, bool selected);

  bool SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  void CalculateColumnWidth();
  // -1 takes the height of the drawing context's current font.
  void SetRowHeight(int h);
  bool SetHeaderStatus(bool show);
  void SetGridLines(bool horizontal, bool vertical);
  bool GetGridLines(bool* horizontal, bool* vertical) const;
  bool SelectItem(int row);
  int GetSelectedItem() const { return m_i32Selected; }
  int GetItemsPerPage() const;
  bool NeedToScroll() const;
  // Makes item the first visible row, unless it is near the end.
  void ScrollToListItem(int item, bool select, bool redraw);
  void RecalculateScrollBar() { UpdateScrollbar(MSB_VERTICAL); }
  bool CalculateClick(int x, int y, int* row, int* column, bool* header, MRect* cell) const;
  // The number of columns and items in use: the owner sets the fields
  // directly, so out-of-range values are bounded here.
  int NoOfColumns() const;
  int NoOfItems() const { return m_i32Items > 0 ? m_i32Items : 0; }

  i32 m_i32TopIndex;
  i32 m_i32Columns;
  i32 m_ai32RequestedWidth[MLIST_MAX_COLUMNS];
  i32 m_ai32ColumnWidth[MLIST_MAX_COLUMNS];
  i32 m_i32RowHeight;
  i32 m_i32Items;
  i32 m_i32Selected;
  u8 m_bHeaderShown;
  i32 m_i32HeaderHeight;
  u8 m_bHGridLines;
  u8 m_bVGridLines;
  i32 m_i32RowGap;
  i32 m_i32ColumnGap;
  MScrollbar m_ScrollBar;
  MRect m_rcScrollBar;
  i32 m_i32ScrollBarWidth;
  i32 m_i32PressedRow;
  i32 m_i32PressedColumn;
  u8 m_bPressAccepted;
  u8 m_u8GridColor;
  u8 m_bClearCells;
  u8 m_bOwnerInvert;
  i32 m_i32LastPressedColumn;
  i32 m_i32PenDownX;
  i32 m_i32PenDownY;

 private:
  struct Saved {
    i32 font;
    u8 pen, text;
    u32 align;
    i32 transparent, width;
    MRect clip;
  };
  Saved tPrepareDC(MDC* dc);
  void vRestoreDC(MDC* dc, const Saved& s);
  // The client rectangle the border leaves.
  MRect rcClientOf() const;
  int i32Pitch() const { return m_i32RowHeight + m_i32RowGap; }
  int i32RowsPerPage() const;
  int i32RowTop(int row) const;
  u8 u8Background() const;
  // Right edge of the cell of column c starting at x.
  int i32CellRight(int c, int x, int n) const;
  // Press feedback: pressed row drawn selected, the selected one not.
  void vDrawPressFeedback(int row);
  void vOwnerInvertPass(int row);
  // Sends a record to the parent; false when this list died meanwhile.
  bool bNotify(u16 code, tagMLISTCELL* rec);
  tagMLISTCELL tRecord(const MRect& rect, int row, int column);
};

// Registers class 24 with the template factory.
void MfwRegisterListCtrlClass();
