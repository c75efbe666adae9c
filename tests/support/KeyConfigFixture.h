// The fixture of the key and page-cycle configuration tests: the page
// fixture in English with the images the build drew, and taps on a row of a
// combo box's list (the field is tapped, then the row of the list it opens),
// which the program's journeys use too.
#pragma once
#include <unistd.h>

#include <functional>

#include "MCheckBox.h"
#include "MComboBox.h"
#include "MDialogTmplWnd.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "PageFixture.h"

// Taps on a combo box found when the steps run (the field, then the row of
// the list it opens, scrolled to first when it is not shown), queued on host.
inline void QueueChooseComboRow(HeadlessHost& host, std::function<MComboBox*()> combo, int row) {
  host.When([combo] { return combo() != nullptr; });
  host.TapWindow([combo] { return combo(); });
  host.When([combo] { return combo() && combo()->IsListShown(); });
  host.Call([combo, row] { combo()->m_List.ScrollToListItem(row, false, true); });
  host.TapAt([combo, row] {
    MComboBox* c = combo();
    if (!c || !c->IsListShown()) return tagMPOINT{-1, -1};
    MListCtrl& l = c->m_List;
    const MRect& r = l.m_rcWindow;
    for (int y = r.top; y <= r.bottom; ++y) {
      int hit = -1, col = -1;
      bool header = false;
      MRect cell;
      if (l.CalculateClick(r.left + 60, y, &hit, &col, &header, &cell) && !header && hit == row)
        return tagMPOINT{r.left + 60, (cell.top + cell.bottom) / 2};
    }
    return tagMPOINT{-1, -1};
  });
  host.When([combo] { return combo() && !combo()->IsListShown(); });
}

// The topmost modal dialog with this window id (also while the list of one
// of its combo boxes is open), or null.
inline MDialogTmplWnd* ptTopModalDialog(u16 windowId) {
  MWnd* top = theSystem.GetSysModalWnd();
  if (dynamic_cast<MListCtrl*>(top) && dynamic_cast<MComboBox*>(top->m_pParent))
    top = top->m_pParent->m_pParent;
  auto* w = dynamic_cast<MDialogTmplWnd*>(top);
  return w && w->m_u16Id == windowId ? w : nullptr;
}

class KeyConfigTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
  }
  static MComboBox* Combo(MDialogTmplWnd& page, int id) {
    return dynamic_cast<MComboBox*>(page.GetDlgItem(id));
  }
  // Opens the page's combo box and taps the row; the list scrolls first when
  // the row is not shown. The page is found when the steps run (a dialog
  // that another window opens).
  void ChooseRow(std::function<MDialogTmplWnd*()> page, int id, int row) {
    QueueChooseComboRow(
        Host(),
        [page, id]() -> MComboBox* {
          MDialogTmplWnd* p = page();
          return p ? Combo(*p, id) : nullptr;
        },
        row);
  }
  void ChooseRow(MDialogTmplWnd& page, int id, int row) {
    MDialogTmplWnd* p = &page;
    ChooseRow([p] { return p; }, id, row);
  }
  static MDialogTmplWnd* ptModalDialog(u16 windowId) { return ptTopModalDialog(windowId); }
  // Whether the check box of the topmost modal dialog is checked.
  static bool Checked(int id) {
    MWnd* w = ptModalCtrl(id);
    return w && w->m_u16ClassCode == MFW_CLASS_CHECKBOX && static_cast<MCheckBox*>(w)->GetCheck();
  }
  static bool Enabled(int id) { return ptModalCtrl(id) && ptModalCtrl(id)->IsWindowEnabled(); }
};
