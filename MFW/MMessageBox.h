// The message box: a modal dialog 450 pixels wide with an icon, a text of
// one or more lines and up to three buttons; it returns the id of the button
// pressed (100 OK, 101 Cancel, 102 yes, 103 no, 110 discard, 111 retry,
// 112 ignore), 100 for Return and 101 for Escape. It builds its own buttons
// and places itself; callers reach it through MSystemMgr::ShowMessageBox.
//
// The style word: bits 0-3 the icon (1 exclamation, 2 information,
// 3 question, else stop), bits 4-7 the button set, 0x100 centred on the
// owner vertically, 0x200 centred on the screen, 0x1000 text in font 10. It
// is also handed to CreateModal as the placement flags, so an odd icon value
// leaves the owner undimmed and a button set of 0x80 or more removes the
// caption and the border.
#pragma once
#include "MButton.h"
#include "MDialog.h"

enum {
  MMB_WINDOW_ID = 2345,
  MMB_DEFAULT_STYLE = 0x23,
  MMB_ICON_EXCLAMATION = 1,
  MMB_ICON_INFORMATION = 2,
  MMB_ICON_QUESTION = 3,
  MMB_ICON_STOP = 4,
  MMB_OK = 0x00,
  MMB_DISCARD_RETRY_IGNORE = 0x10,
  MMB_OKONLY = 0x20,
  MMB_OKCANCEL = 0x30,
  MMB_RETRYCANCEL = 0x40,
  MMB_YESNO = 0x50,
  MMB_YESNOCANCEL = 0x60,
  MMB_CANCEL = 0x70,
  MMB_CENTER_ON_OWNER = 0x100,
  MMB_CENTER = 0x200,
  MMB_FONT10 = 0x1000,
  MMB_BUTTON_WIDTH = 140,
  MMB_BUTTON_HEIGHT = 50,
  MMB_WIDTH = 450,
};

class MMessageBox : public MDialog {
 public:
  MMessageBox();
  ~MMessageBox() override;

  // The text is not copied: it must stay valid while the box is shown. A
  // style of 0 keeps the one set before. Returns 1.
  int SetMBTextP(const u8* text, u32 style);
  bool OnCreate() override;
  bool OnDraw(MDC* dc) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  // Measures (draw false) or draws the text: its lines times the height of
  // one line, plus the client top + 15 when drawing.
  int DrawMessageText(bool draw);

  // The buttons of a style's button set, left to right; returns how many.
  static int i32ButtonSet(u32 style, u16 ids[3]);
  // The icon bitmap of a style.
  static int i32IconBitmap(u32 style);

  MButton m_aButtons[3];
  const u8* m_pu8Text;
  u32 m_u32MBStyle;
  i32 m_i32BoxHeight;
};
