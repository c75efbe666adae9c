/*
 * Turns pen events and footer commands into edits of device sets and keeps the list controls in
 * step with them. A drag starts when the selector takes the pen press, and vDropped of the derived
 * page runs only if the selector also accepts the release. Adding and deleting change the set
 * first and then give the list its new row count, since a row is just an index into the set in
 * ascending device order.
 */
#include "GroupListPage.h"

#include "MListCtrl.h"
#include "MSystemMgr.h"

GroupListPage::GroupListPage(int firstList, int lists) : m_i32FirstList(firstList), m_i32Lists(lists) {}

void GroupListPage::AddAddrInGroupArray(u32 group, int addr) {
  MdimoraAppData* data = ptGetAppData();
  // addr is a short address on the selector's bus: 5 on bus B enters the set as device number 69.
  if (!data || group > 15 || addr < 0 || addr > 63) return;
  m_atGroupSet[group].vAdd(data->i32DeviceNumber(tSelector().m_pBus, addr));
}

void GroupListPage::vSetUpList(int listId, int rows) {
  SetDlgItemNumberOfColumns(listId, 1);
  SetDlgItemColumnWidth(listId, 0, MLIST_AUTO_WIDTH);
  DlgItemSetRowHeight(listId, -1);
  SetDlgItemGridLines(listId, false, false);
  if (MListCtrl* list = ptCtrl<MListCtrl>(listId)) list->SetWindowStyle(list->m_u32Style | MLS_SCROLLBAR);
  SetDlgItemHeaderStatus(listId, false);
  DlgItemScrollToListItem(listId, 0, false, false);
  SetDlgItemNumberOfItems(listId, rows);
}

bool GroupListPage::bOnList(int listId, int x, int y) {
  MRect r = {0, 0, -1, -1};
  return GetDlgItemWindowRect(listId, &r) && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool GroupListPage::bAddShown(int listId, tagDEVSET* set) {
  DeviceSelector& sel = tSelector();
  if (!sel.bValid()) return false;
  set->vAdd(sel.i32CursorNumber());
  SetDlgItemNumberOfItems(listId, set->i32Count());
  RepaintDlgItem(listId);
  return true;
}

int GroupListPage::i32DeleteSelected(int listId, tagDEVSET* set) {
  const int row = GetDlgItemSelectedItem(listId);
  if (row >= 0) set->vRemove(set->i32At(row));
  DlgItemSelectItem(listId, -1, false);
  SetDlgItemNumberOfItems(listId, set->i32Count());
  RepaintDlgItem(listId);
  // Deleting row 3 scrolls to row 2; row 0, or no selection (-1), scrolls to the top.
  DlgItemScrollToListItem(listId, row > 0 ? row - 1 : 0, false, true);
  return row;
}

bool GroupListPage::OnDraw(MDC* dc) {
  MPageDlg::OnDraw(dc);
  tSelector().DrawAddrSelector(dc, false);
  return true;
}

// ---- the drag --------------------------------------------------------------------

bool GroupListPage::OnPenDown(int x, int y) {
  MPageDlg::OnPenDown(x, y);
  if (tSelector().bPenDown(x, y))
    for (int k = 0; k < m_i32Lists; ++k) DlgItemSelectItem(m_i32FirstList + k, -1, true);
  return false;
}

void GroupListPage::OnPenMove(int x, int y) {
  MPageDlg::OnPenMove(x, y);
  tSelector().vPenMove(x, y);
}

void GroupListPage::OnPenUp(int x, int y) {
  MPageDlg::OnPenUp(x, y);
  // The base handler runs first, so the page is checked to be still alive before its selector is
  // used.
  if (!MfwIsWindowAlive(this) || !tSelector().bPenUp(x, y)) return;
  vDropped(x, y);
}

i64 GroupListPage::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_SKW_RELEASED && lParam == PAGE_CMD_LOAD) {
    vLoadCommand();
    return 0;
  }
  if (code == NN_SKW_RELEASED && lParam == PAGE_CMD_SAVE) {
    vSaveCommand();
    return 0;
  }
  MPageDlg::i64OnPageNotify(code, lParam);
  return 0;
}
