// The text field: a static label (class 21) or an editable field (class 22)
// that opens the on-screen keyboard when pressed, or, in trigger mode, only
// tells its parent that it was pressed. A masked field (a password) shows
// asterisks and is edited on a masked keyboard.
#pragma once
#include "MWnd.h"

enum {
  NN_TEXTTRIGGER = 10,      // to the parent: pen down in trigger mode
  NN_TEXTCHANGED = 233,     // to the parent: the keyboard ended with Enter
  NN_TEXTPRESSED = 234,     // to the parent: every pen down
  NN_TEXTOWN_EDIT = 30123,  // posted to itself by a press: run the keyboard
  MTEXT_KEYB_SIZE = 400,
  MTEXT_MIN_STARS = 4,
  MTEXT_MAX_STARS = 20,
};

class MTextCtrl : public MWnd {
 public:
  MTextCtrl();
  ~MTextCtrl() override;

  void MakeEditable(bool editable);
  void SetTriggerMode(bool on) { m_bTriggerMode = on; }
  void SetMasked(bool on) { m_bMasked = on; }

  bool OnDraw(MDC* dc) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool OnPenDown(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  u8 m_bEditable;
  u8 m_bTriggerMode;
  u8 m_bMasked;
};

// Registers classes 21 and 22 with the template factory.
void MfwRegisterTextCtrlClasses();
