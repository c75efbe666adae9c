// The base of the group and zone pages: group lists that show sets of
// devices, filled by dragging the address selector's tile onto a list (or
// with an add key) and emptied row by row with "Delete address", and the two
// footer commands that load and save the lists. A page names its lists (a run
// of ids), its selector, what a drop does and what the commands do.
#pragma once
#include "DeviceSelector.h"
#include "DeviceSet.h"
#include "MPageDlg.h"

enum {
  PAGE_CMD_LOAD = 5033,  // the load and save commands (footer ids of the zone page)
  PAGE_CMD_SAVE = 5034,
};

class GroupListPage : public MPageDlg {
 public:
  // The page with the selector's tile.
  bool OnDraw(MDC* dc) override;
  bool OnPenDown(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnPenUp(int x, int y) override;

  // Device number addr (0-63) of the selector's bus joins group's set.
  void AddAddrInGroupArray(u32 group, int addr);

  tagDEVSET m_atGroupSet[16];  // the membership of the 16 groups

 protected:
  // The page's group lists have the ids firstList .. firstList + lists - 1.
  GroupListPage(int firstList, int lists);

  virtual DeviceSelector& tSelector() = 0;
  // A drag of the selector's tile ended at (x, y).
  virtual void vDropped(int x, int y) = 0;
  // The footer's load and save commands.
  virtual void vLoadCommand() = 0;
  virtual void vSaveCommand() = 0;

  // Sets up a group list: one column of the list's width, neither header nor
  // grid lines, a scroll bar, scrolled to its first of rows rows.
  void vSetUpList(int listId, int rows);
  // Whether (x, y) lies on the list (its edges included).
  bool bOnList(int listId, int x, int y);
  // The device at the selector's cursor joins set and the list shows its
  // rows again; false (nothing changed) when the selector shows no device.
  bool bAddShown(int listId, tagDEVSET* set);
  // "Delete address": the device of the list's selected row leaves set, the
  // selection is cleared and the list is shown from the row above. The row
  // removed, -1 when none was selected.
  int i32DeleteSelected(int listId, tagDEVSET* set);

  // Runs the load and save commands; everything else goes to the page base.
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  int m_i32FirstList;
  int m_i32Lists;
};
