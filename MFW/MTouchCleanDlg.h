// The screen-cleaning dialog: covers the whole screen with a message, a
// picture and a countdown line while the touch screen is wiped. As the top of
// the system-modal stack it takes every touch and does nothing with it; it
// ends itself with 0 when the countdown runs out.
#pragma once
#include "MDialog.h"
#include "MTextCtrl.h"

enum {
  MTOUCHCLEAN_WND_ID = 123,
  MTOUCHCLEAN_TIMER = 111,
  MTOUCHCLEAN_ID_MESSAGE = 509,
  MTOUCHCLEAN_ID_COUNTDOWN = 510,
  MTOUCHCLEAN_BMP = 1023,
};

class MTouchCleanDlg : public MDialog {
 public:
  MTouchCleanDlg();
  void SetTimeout(int seconds) { m_i32Timeout = seconds; }

  bool OnCreate() override;
  void OnTimer(u16 id) override;
  bool OnDraw(MDC* dc) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  i32 m_i32Timeout;
  MTextCtrl m_ctlMessage;
  MTextCtrl m_ctlCountdown;
};
