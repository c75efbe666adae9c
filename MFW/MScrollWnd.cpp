#include "MScrollWnd.h"

#include <initializer_list>

#include "MSystemMgr.h"

MScrollWnd::MScrollWnd() : m_pVScrollBar(nullptr), m_pHScrollBar(nullptr) {
  m_u16ClassCode = MFW_CLASS_SCROLLWND;
}

bool MScrollWnd::OnDestroy() {
  // A bar that outlives this window must not keep telling it about scrolling.
  // Only a bar still in the tree is touched: one destroyed with this window
  // as its child is silent already.
  for (MScrollbar* bar : {m_pVScrollBar, m_pHScrollBar})
    if (MfwIsWindowAlive(bar) && bar->GetNotificationWindow()) bar->SetNotificationWindow(nullptr);
  return MWnd::OnDestroy();
}

i64 MScrollWnd::OnNotify(u16 code, i64 lParam) {
  MWnd::OnNotify(code, lParam);
  if (code != NN_SB_ATTACH || !lParam) return 0;
  const tagMSCROLLATTACH* rec = reinterpret_cast<const tagMSCROLLATTACH*>(lParam);
  if (rec->u16Orientation == MSB_VERTICAL)
    m_pVScrollBar = rec->pBar;
  else if (rec->u16Orientation == MSB_HORIZONTAL)
    m_pHScrollBar = rec->pBar;
  else
    return 0;
  if (rec->pBar) UpdateScrollbar(rec->u16Orientation);
  return 1;
}

void MScrollWnd::UpdateScrollbar(u16) {}

int MScrollWnd::SetScrollBar(MScrollbar* bar, u16 which) {
  if (which == MSB_VERTICAL) m_pVScrollBar = bar;
  if (which == MSB_HORIZONTAL) m_pHScrollBar = bar;
  return 1;
}

MScrollbar* MScrollWnd::GetScrollBar(u16 which) const {
  if (which == MSB_VERTICAL) return m_pVScrollBar;
  if (which == MSB_HORIZONTAL) return m_pHScrollBar;
  return nullptr;
}
