// The screen saver: a full-screen picture that the application shows after
// the idle time. A tap ends it; with the panel lock on, only a PIN that opens
// the lock does.
#pragma once
#include "MDialog.h"

class MApplication;

class ScreenSaverDlg : public MDialog {
 public:
  enum { SCREEN_SAVER_ID = 1 };

  ScreenSaverDlg();
  ~ScreenSaverDlg() override;

  bool OnDraw(MDC* dc) override;
  bool OnCreate() override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // Asks for the panel PIN; true with the number typed when the user
  // confirmed it. The numeric pad asks unless another asker is set (null
  // brings the numeric pad back).
  typedef bool (*PINASKER)(MWnd* owner, u32* pin);
  static void vSetPinAsker(PINASKER ask);

  // Runs the screen saver modally for the application (the runner the
  // application object installs).
  static int i32Run(MApplication* owner);
};
