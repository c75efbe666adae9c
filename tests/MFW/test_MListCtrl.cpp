// The list control driven through the framework's router: column layout,
// scrolling by its bar and keys, presses and releases with what the parent
// hears, cell-by-cell drawing, and lists with nothing in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "HeadlessHost.h"
#include "MControlRegistry.h"
#include "MListCtrl.h"
#include "NotifyRecorder.h"

namespace {

constexpr u32 kOn = MWS_VISIBLE | MWS_ENABLED;
// Both edges count, so the window covers x 100..500, 401 pixels. With the one-pixel border taken
// off, the drawing area is x 101..499, which the coordinates in the tests below rely on.
constexpr int kL = 100, kT = 40, kW = 400;

// What the parent was handed in one record (the record itself lives only
// for the call).
struct Cell {
  // The tests compare this with the NN_ names and in places with plain numbers: 252 and 251 are
  // heard at a press on a row or on the header, 240 and 249 at a release that selects or
  // deselects.
  u16 code;
  int row, column;
  MRect rect;
  bool selected;
  int x, y;
  u32 id;
  // Read while the parent is being notified, so it shows what the list itself painted before the
  // parent could add anything.
  u32 pixelAtCentre;
};

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Create(&host.MainWnd(), 1, 0, 0, 800, 480, T(""), kOn);
    // lParam is cast to a record pointer only for the six codes let through here. Any other code
    // returns first, so a notification with a different payload is not read as a cell.
    parent.m_onNotify = [this](u16 code, i64 lParam) {
      if (code != NN_DRAWITEM && code != NN_DRAWHEADER && code != NN_LIST_SELECTED &&
          code != NN_LIST_DESELECTED && code != NN_LIST_HEADERDOWN && code != NN_LIST_ITEMDOWN)
        return;
      const tagMLISTCELL* r = reinterpret_cast<const tagMLISTCELL*>(lParam);
      const int cx = (r->rect.left + r->rect.right) / 2, cy = (r->rect.top + r->rect.bottom) / 2;
      // All fields are copied by value, because the tests look at them long after the notification
      // has returned.
      cells.push_back({code, r->i32Row, r->i32Column, r->rect, r->bSelected != 0, r->i32X, r->i32Y, r->u32Id,
                       HeadlessHost::Pixel(cx, cy)});
    };
  }
  // Builds a list of equal columns and leaves it drawn and quiet. The column count must be set
  // before the widths are calculated, and the row height and item count before the scroll bar is.
  // The two passes and the clearing at the end drop whatever creation caused, so a test hears just
  // what it triggers itself.
  void Make(MListCtrl& list, u32 style, int h, int items, int rowHeight = 30, int columns = 2) {
    list.Create(&parent, 77, kL, kT, kW, h, T(""), style);
    // Written straight into the member with no check, which lets the last tests hand in counts
    // such as -5 or 1000.
    list.m_i32Columns = columns;
    list.CalculateColumnWidth();
    list.SetRowHeight(rowHeight);
    list.m_i32Items = items;
    list.RecalculateScrollBar();
    list.RedrawWindow();
    host.Run(2);
    parent.Clear();
    cells.clear();
  }
  // The press and release codes the parent heard.
  std::vector<u16> PenCodes() const {
    // Drawing codes are filtered out because their number depends on how often the list repaints,
    // while presses and releases must match exactly.
    std::vector<u16> v;
    for (const Cell& c : cells)
      if (c.code != NN_DRAWITEM && c.code != NN_DRAWHEADER) v.push_back(c.code);
    return v;
  }
  // The pointers refer into cells, so they are good only until the next notification is appended
  // or the vector is cleared. Use them before running the host again.
  std::vector<const Cell*> Of(u16 code) const {
    std::vector<const Cell*> v;
    for (const Cell& c : cells)
      if (c.code == code) v.push_back(&c);
    return v;
  }

  // Declared before parent, so the host is constructed first and is still alive when the parent
  // window is destroyed.
  HeadlessHost host;
  NotifyRecorder parent;
  std::vector<Cell> cells;
};

TEST_F(ListTest, AutomaticColumnsTakeTheRoomTheOthersLeave) {
  struct Case {
    const char* name;
    u32 style;
    bool vgrid;
    // Expected width of the fourth column, which is set to -1 and takes what 60 + 90 + 100 = 250
    // leaves. Without a border it gains 2 pixels (107), without a bar 44 (149), and vertical grid
    // lines cost three pixels between four columns (102).
    int automatic;
  } cases[] = {
      {"border and bar: 401 - 44 - 2 - 250", kOn | MLS_SCROLLBAR, false, 105},
      {"with vertical grid lines", kOn | MLS_SCROLLBAR, true, 102},
      {"no border", kOn | MLS_SCROLLBAR | MWS_NOBORDER, false, 107},
      {"no bar", kOn, false, 149},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MListCtrl list;
    list.Create(&parent, 77, kL, kT, kW, 200, T(""), c.style);
    list.m_i32Columns = 4;
    const int widths[] = {60, 90, 100, -1};
    // A width of -1 is accepted and marks the automatic column, whereas -1 as a column index is
    // refused further down.
    for (int col = 0; col < 4; ++col) EXPECT_TRUE(list.SetColumnWidth(col, widths[col]));
    list.SetGridLines(false, c.vgrid);
    // The width is asked for after the grid lines were switched, so the automatic column has to
    // follow a later change and not keep the value it had when it was set.
    EXPECT_EQ(list.GetColumnWidth(3), c.automatic);
    EXPECT_EQ(list.GetColumnWidth(0), 60);
    list.DestroyWindow();
  }
  // This list has no window: the index check has to work before Create as well.
  MListCtrl list;
  for (int bad : {30, -1, 1000}) {
    EXPECT_EQ(list.GetColumnWidth(bad), -1);
    EXPECT_FALSE(list.SetColumnWidth(bad, 10));
  }
}

TEST_F(ListTest, ScrollingToAnItemAndByKeys) {
  MListCtrl list;
  // Without a header the rows start at y 41 and have 241 pixels, so 241 / 30 gives 8 full rows.
  // With 20 items the last possible top row is 20 - 8 = 12.
  Make(list, kOn | MLS_NOHEADER | MLS_SCROLLBAR, 242, 20);  // 8 rows of 30
  ASSERT_EQ(list.GetItemsPerPage(), 8);
  struct Case {
    int item;
    int top;
  } toItem[] = {{5, 5}, {18, 12}, {0, 0}, {-4, 0}};
  // Item 5 can become the top row, item 18 is held at 12 so that the page stays full, and -4 is
  // held at 0. The bar has to report the same position as the list each time.
  for (const Case& c : toItem) {
    list.ScrollToListItem(c.item, true, false);
    EXPECT_EQ(list.m_i32TopIndex, c.top) << c.item;
    EXPECT_EQ(list.m_ScrollBar.GetScrollPos(), c.top) << c.item;
  }
  struct KeyCase {
    int selected;
    u32 key;
    int selectedAfter, topAfter;
  } keys[] = {{3, 0xFF54, 4, 4}, {3, 0xFF52, 2, 2}, {0, 0xFF52, 0, 0}, {19, 0xFF54, 19, 12}};
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(k.key);
    // Scrolling with true as second argument also selects the row, which gives each case its own
    // starting point regardless of where the last one ended.
    list.ScrollToListItem(k.selected, true, false);
    // Keys go to the window with the focus, so it is set before each key.
    theSystem.SetFocus(&list);
    host.Key(k.key);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(list.GetSelectedItem(), k.selectedAfter);
    EXPECT_EQ(list.m_i32TopIndex, k.topAfter);
  }
  // Return reports the selection with the last pressed column.
  cells.clear();
  // Row 19 is still selected from the last key case, so the Return key has to report that row, and
  // exactly once.
  host.Key(0xFF0D);
  ASSERT_TRUE(host.RunScript());
  ASSERT_EQ(Of(NN_LIST_SELECTED).size(), 1u);
  EXPECT_EQ(Of(NN_LIST_SELECTED)[0]->row, 19);
}

TEST_F(ListTest, ItsScrollBarScrollsTheRows) {
  // The bar: x 456..499, y 41..281, arrows of 28 pixels, track 69..253.
  constexpr int kBarX = 477;
  // Tops expected from 20 items and 8 visible rows: the arrow moves by 1, the page area by 7,
  // which keeps one row of the old page in view, and a drag past the end of the track stops at the
  // last top row, 12.
  struct Case {
    const char* name;
    std::function<void(HeadlessHost&)> script;
    int top;
  } cases[] = {
      {"down arrow", [](HeadlessHost& h) { h.Tap(kBarX, 272); }, 1},
      {"page area below the thumb", [](HeadlessHost& h) { h.Tap(kBarX, 200); }, 7},
      {"dragging the thumb",
       [](HeadlessHost& h) { h.PenDown(kBarX, 100).PenMove(kBarX, 161).PenUp(kBarX, 161); }, 10},
      {"dragging below the track",
       [](HeadlessHost& h) { h.PenDown(kBarX, 100).PenMove(kBarX, 400).PenUp(kBarX, 400); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MListCtrl list;
    Make(list, kOn | MLS_NOHEADER | MLS_SCROLLBAR, 242, 20);
    // Each script only queues pen steps on the shared host. They are carried out by RunScript on
    // the next line.
    c.script(host);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(list.m_i32TopIndex, c.top);
    // The rows were drawn again from the new top row.
    ASSERT_FALSE(Of(NN_DRAWITEM).empty());
    // Make emptied cells, so the first cell drawn belongs to the first repaint after the scroll,
    // and that one must already start at the new top row.
    EXPECT_EQ(Of(NN_DRAWITEM)[0]->row, c.top);
    // The list is a local of the loop body, so its window is taken down before the object goes and
    // the next case creates another one with the same id.
    list.DestroyWindow();
    cells.clear();
  }
}

TEST_F(ListTest, PressesAndReleasesAreJudgedAtThePenDownPoint) {
  // Header 41..71 (y <= 71 is the header), row r centred at 86 + 30 r;
  // two columns of 199 pixels from x 101.
  struct Case {
    const char* name;
    u32 style;
    int preselected;
    std::function<void(HeadlessHost&)> script;
    std::vector<u16> codes;
    // The row and column the press and release records must carry. They stay those of the pressed
    // cell: pressing at (200, 146) and releasing at (400, 206), which is row 4 of the second
    // column, still reports row 2, column 0. After a deselect the selection is -1 but the record
    // names row 2.
    int selected, row, column;
  } cases[] = {
      {"row", 0, -1, [](HeadlessHost& h) { h.Tap(200, 146); }, {252, 240}, 2, 2, 0},
      {"second column", 0, -1, [](HeadlessHost& h) { h.Tap(400, 116); }, {252, 240}, 1, 1, 1},
      {"release elsewhere still selects",
       0,
       -1,
       [](HeadlessHost& h) { h.PenDown(200, 146).PenMove(400, 206).PenUp(400, 206); },
       {252, 240},
       2,
       2,
       0},
      {"selected row with deselect style",
       MLS_DESELECT,
       2,
       [](HeadlessHost& h) { h.Tap(200, 146); },
       {252, 249},
       -1,
       2,
       0},
      {"header: nothing on release", 0, -1, [](HeadlessHost& h) { h.Tap(200, 50); }, {251}, -1, -1, 0},
      {"below the last item", 0, -1, [](HeadlessHost& h) { h.Tap(200, 260); }, {}, -1, 0, 0},
      {"no selection style", MLS_NOSELECTION, -1, [](HeadlessHost& h) { h.Tap(200, 146); }, {}, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MListCtrl list;
    // Five items fill y 72..221 under the header, so the tap at y 260 falls below the last one and
    // is answered with no code at all.
    Make(list, kOn | c.style, 242, 5);
    list.SelectItem(c.preselected);
    // Lets the repaint caused by the preselection happen now, so that clearing cells afterwards
    // removes it from the case.
    host.Run(1);
    cells.clear();
    c.script(host);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(PenCodes(), c.codes);
    EXPECT_EQ(list.GetSelectedItem(), c.selected);
    for (const Cell& cell : cells) {
      // Item drawing is skipped since it names other rows. A header draw is not skipped, so one
      // arriving after the tap would be held against the expected row and column too.
      if (cell.code == NN_DRAWITEM) continue;
      EXPECT_EQ(cell.row, c.row);
      EXPECT_EQ(cell.column, c.column);
      EXPECT_EQ(cell.id, 77u);
    }
    list.DestroyWindow();
    cells.clear();
  }
}

TEST_F(ListTest, OwnerInvertFramesThePressFeedbackInAPass) {
  MListCtrl list;
  Make(list, kOn, 242, 5);
  list.m_bOwnerInvert = 1;
  // Nothing is cleared after this call, so the exact code list below also shows that selecting
  // from code is not announced to the parent.
  list.SelectItem(0);
  host.Tap(200, 146);  // row 2
  ASSERT_TRUE(host.RunScript());
  // Row 0 drawn unselected, row 1 passed over, row 2 drawn selected; then the press and the release.
  EXPECT_EQ(parent.Codes(), (std::vector<u16>{247, 245, 245, 248, 248, 245, 245, 248, 252, 240}));
  std::vector<std::pair<int, bool>> drawn;
  for (const Cell* c : Of(NN_DRAWITEM)) drawn.push_back({c->row, c->selected});
  EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, false}, {0, false}, {2, true}, {2, true}}));
  EXPECT_EQ(list.GetSelectedItem(), 2);
}

TEST_F(ListTest, DrawingAsksTheParentForEveryCell) {
  MListCtrl list;
  Make(list, kOn | MLS_NOHEADER, 242, 3, 30, 3);
  list.SetColumnWidth(0, 50);
  list.SetColumnWidth(1, 0);
  list.SetGridLines(true, false);
  list.SelectItem(1);
  // No host pass is run after this, so the cells examined next must have been drawn inside this
  // call.
  list.RedrawWindow();
  // Rows 0..2 once each, never the width-0 column; the selected row's cells
  // are black before the parent draws them.
  std::vector<std::pair<int, int>> drawn;
  for (const Cell* c : Of(NN_DRAWITEM)) {
    drawn.push_back({c->row, c->column});
    EXPECT_EQ(c->selected, c->row == 1);
    // 146 is the grey of the list background and 0 the black of the selected row, read at the
    // middle of the cell.
    EXPECT_EQ(c->pixelAtCentre, HeadlessHost::Rgb(c->row == 1 ? 0 : 146));
  }
  // Cells come row by row and from left to right, so order is checked along with the absence of
  // column 1.
  EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 2}}));
  std::vector<u16> pass;
  for (const Heard& h : parent.m_heard)
    if (h.code == NN_LIST_PASSBEGIN || h.code == NN_LIST_ROWDONE) pass.push_back(h.code);
  // One pass in total, closed once for each of the three rows. A second 247 would mean that the
  // width, grid or selection calls had painted on their own.
  EXPECT_EQ(pass, (std::vector<u16>{247, 248, 248, 248}));
  // The grid line under row 0 (row pitch 31) and the empty area below the rows.
  EXPECT_TRUE(HeadlessHost::IsPixel(150, 41 + 30, MLIST_DEFAULT_GRID_COLOR));
  EXPECT_TRUE(HeadlessHost::IsRectFilled(MRect{101, 41 + 3 * 31, 499, 281}, 146));
}

TEST_F(ListTest, EmptyListDrawsItsBackgroundAndIgnoresEverything) {
  struct Case {
    int items, rowHeight;
  } cases[] = {{0, 30}, {-3, 30}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items of height " << c.rowHeight);
    MListCtrl list;
    Make(list, kOn | MLS_NOHEADER | MLS_SCROLLBAR, 242, c.items, c.rowHeight);
    list.RedrawWindow();
    std::vector<u16> heard;
    for (const Heard& h : parent.m_heard) heard.push_back(h.code);
    EXPECT_EQ(heard, (std::vector<u16>{NN_LIST_PASSBEGIN}));
    // The right edge stops at 455 because the scroll bar begins at x 456.
    EXPECT_TRUE(HeadlessHost::IsRectFilled(MRect{101, 41, 455, 281}, 146));

    list.ScrollToListItem(5, true, true);
    EXPECT_EQ(list.m_i32TopIndex, 0);
    theSystem.SetFocus(&list);
    // A tap where rows would be, both arrow keys, a drag in the bar and a tap on its lower arrow:
    // each route that could move the selection or the top row.
    host.Tap(200, 100).Key(0xFF54).Key(0xFF52).PenDown(477, 150).PenMove(477, 300).PenUp(477, 300).Tap(477,
                                                                                                       272);
    ASSERT_TRUE(host.RunScript());
    EXPECT_EQ(list.GetSelectedItem(), -1);
    EXPECT_EQ(list.m_i32TopIndex, 0);
    EXPECT_TRUE(Of(NN_DRAWITEM).empty());
    EXPECT_FALSE(list.SelectItem(0));
    list.DestroyWindow();
    // The second call finds the window already gone and has to do nothing.
    list.DestroyWindow();
  }
}

TEST_F(ListTest, ColumnCountsOutsideTheTablesAreBounded) {
  for (int columns : {0, -5, 31, 1000}) {
    SCOPED_TRACE(columns);
    MListCtrl list;
    Make(list, kOn, 242, 2, 30, columns);
    list.RedrawWindow();
    // Starting at -1 makes the two checks below mean more: if no cell were drawn, most would stay
    // -1 and fail the lower bound. So even counts of 0 and -5 must give at least one column.
    int most = -1;
    for (const Cell* c : Of(NN_DRAWITEM)) most = std::max(most, c->column);
    EXPECT_LT(most, MLIST_MAX_COLUMNS);
    EXPECT_GE(most, 0);
    list.DestroyWindow();
    cells.clear();
  }
}

TEST_F(ListTest, TemplatesBuildLists) {
  // The window comes from the framework's factory by class code and is handed back through
  // DeleteWindow, not deleted here. The cast confirms the real type behind the MWnd pointer.
  MWnd* w = GetNewWindow(MFW_CLASS_LIST);
  ASSERT_NE(w, nullptr);
  EXPECT_NE(dynamic_cast<MListCtrl*>(w), nullptr);
  DeleteWindow(w);
}

}  // namespace
