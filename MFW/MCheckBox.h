// The framework's check box: a check image at the left edge and the caption
// beside it. A press is reported to the parent; with style 0x8000000 the box
// also toggles itself.
#pragma once
#include "MWnd.h"

enum {
  MCBS_SELFTOGGLE = 0x8000000,
  MCHECKBOX_BMP_CHECKED = 1007,
  MCHECKBOX_BMP_UNCHECKED = 1008,
  MCHECKBOX_BMP_DISABLED = 1009,
};

class MCheckBox : public MWnd {
 public:
  MCheckBox();
  ~MCheckBox() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // Returns the previous state; on a change with redraw, only the check
  // image of a visible and enabled box is drawn again.
  bool SetCheck(bool checked, bool redraw);
  bool GetCheck() const { return m_bChecked != 0; }
  // Draws the check image for the state at once.
  void DrawCheckBmp(bool checked);

  u8 m_bChecked;
};

// Registers class 27 with the template factory.
void MfwRegisterCheckBoxClass();
