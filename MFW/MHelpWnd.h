// The full-screen help window: a help-page view with a column at the right
// edge holding previous, next, the page's scroll bar and close. It closes
// itself after a period without use.
#pragma once
#include "MButton.h"
#include "MHtmlView.h"
#include "MScrollbar.h"
#include "MWnd.h"

enum {
  MHELP_CLOSE_TIMER = 2345,
  MHELP_COLUMN = 28,
  MHELP_BUTTON_H = 22,
};
constexpr u32 MHELP_AUTOCLOSE_MS = 20000;
constexpr u32 MHELP_NO_AUTOCLOSE = 0xFFFFFFFFu;

class MHelpWnd : public MWnd {
 public:
  MHelpWnd();
  ~MHelpWnd() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // The page to show; called before the window is created.
  bool SetHTMLResourceID(int page) { return m_View.SetHTMLResourceID(page); }

  MButton m_btnNext;
  MButton m_btnPrev;
  MButton m_btnClose;
  MScrollbar m_ScrollBar;
  MHTMLWnd m_View;
  u8 m_u8AutoClose;
  u32 m_u32AutoClosePeriod;

 private:
  void vCreateButton(MButton& b, int x, int y, int image);
  void vRestartCloseTimer();
};
