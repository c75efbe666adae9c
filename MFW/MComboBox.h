// A drop-down selector: a field with a drop button at its left edge showing
// the selected item, and an embedded list that opens over the field when the
// field is released and closes when an item is chosen or the pen is released
// outside it. The parent draws the field's text and every list cell.
#pragma once
#include "MListCtrl.h"

enum {
  MCOMBO_LIST_STYLE_BAR = 0x40013,  // visible, enabled, scroll bar, no header
  MCOMBO_LIST_STYLE = 0x40003,      // visible, enabled, no header
  MCOMBO_BUTTON_WIDTH = 25,         // the drop button: L .. L + 24
};

class MComboBox : public MWnd {
 public:
  MComboBox();
  ~MComboBox() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  // The list goes with the combo box: closed (off the system-modal stack,
  // no capture) and destroyed, its timers with it.
  bool OnDestroy() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  bool ShowList();
  bool HideList();
  void DrawControl(MDC* dc, bool pressed);
  // Asks the parent to draw the field's text (270); false while the list is shown.
  bool RedrawText(bool pressed);
  bool IsListShown() const { return m_bListShown != 0; }

  MListCtrl m_List;
  MRect m_rcList;
  u8 m_bListShown;
  i32 m_i32ListHeightLimit;
};

// Registers class 29 with the template factory.
void MfwRegisterComboBoxClass();
