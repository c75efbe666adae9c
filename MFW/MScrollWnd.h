// A window that can have a vertical and a horizontal scroll bar attached:
// the base of the list control and of views that scroll their content.
#pragma once
#include "MScrollbar.h"

class MScrollWnd : public MWnd {
 public:
  MScrollWnd();

  bool OnDestroy() override;
  // Takes a bar attached with notification 210 (answers 1 for both
  // orientations, also when detaching); other codes answer 0.
  i64 OnNotify(u16 code, i64 lParam) override;
  // Called when a bar is attached, so the window sets its range and page.
  virtual void UpdateScrollbar(u16 which);

  int SetScrollBar(MScrollbar* bar, u16 which);
  MScrollbar* GetScrollBar(u16 which) const;

  MScrollbar* m_pVScrollBar;
  MScrollbar* m_pHScrollBar;
};
