// The drawing context's view of the window tree: which windows lie on top of
// the owner (system-modal windows and later siblings of the owner and of its
// ancestors), and bitmap resources through the owner.
#include "MApplication.h"
#include "MDC.h"
#include "MSystemMgr.h"
#include "MWnd.h"
#include "MWndList.h"

namespace {

bool bAppendCover(const MRect& r) {
  if (g_iNoOfClipWindows >= MDC_MAX_CLIP_WINDOWS) return false;
  g_pClipWndRect[g_iNoOfClipWindows++] = r;
  return true;
}

bool bListed(const MRect& r) {
  for (i32 i = 0; i < g_iNoOfClipWindows; ++i) {
    const MRect& l = g_pClipWndRect[i];
    if (l.left == r.left && l.top == r.top && l.right == r.right && l.bottom == r.bottom) return true;
  }
  return false;
}

}  // namespace

bool MDC::bCheckCoveringWindows(MRect* area) {
  m_pWndList = theSystem.GetWndList();
  bool bInModal = false;
  bool bResult = CheckSysModalWnds(area, &bInModal);
  // A window inside a system-modal window is covered only by the
  // system-modal windows above its own.
  if (!bInModal && CheckWndListBranch(area, m_pWndList->FindWindow(m_pWnd))) bResult = true;
  return bResult;
}

bool MDC::CheckSysModalWnds(MRect* area, bool* pInModal) {
  if (!area) return false;
  if (!m_pWndList) m_pWndList = theSystem.GetWndList();
  MWnd* const* slots = theSystem.m_pSysModalWnd;
  const i32 top = theSystem.m_i32SysModalTop;
  i32 last;
  if (top >= MFW_SYSMODAL_SLOTS) {
    last = MFW_SYSMODAL_SLOTS - 1;
  } else {
    if (!slots[0] || top < 0) return false;
    last = top;
  }

  i32 start = 0;
  for (i32 i = 0; i <= last; ++i) {
    MWnd* w = slots[i];
    if (!w) continue;
    MWLElem* e = m_pWndList->FindWindow(w);
    if (w == m_pWnd || (e && m_pWndList->IsWindowChildOfElem(e, m_pWnd))) {
      start = i + 1;
      if (pInModal) *pInModal = true;
    }
  }

  bool bAdded = false;
  for (i32 j = start; j <= last; ++j) {
    MWnd* w = slots[j];
    if (!w) continue;
    MRect rc = w->m_rcWindow;
    if (!CheckRectsOverlap(&rc, area) || bListed(rc)) continue;
    if (w->IsWindowVisible() && bAppendCover(rc)) bAdded = true;
  }
  return bAdded;
}

bool MDC::CheckWndListBranch(MRect* area, MWLElem* elem) {
  if (!area) return false;
  bool bAdded = false;
  for (MWLElem* e = elem; e;) {
    // Later siblings lie on top (their own rectangles, not their children's).
    for (MWLElem* s = e->m_pNext; s; s = s->m_pNext) {
      MRect rc = s->m_pWnd->m_rcWindow;
      if (CheckRectsOverlap(&rc, area) && s->m_pWnd->IsWindowVisible() && bAppendCover(rc)) bAdded = true;
    }
    // Back links lead through the earlier siblings to the parent, the node
    // whose first child is the one the walk came from.
    MWLElem* from = e;
    MWLElem* p = e->m_pPrev;
    while (p && p->m_pFirstChild != from) {
      from = p;
      p = p->m_pPrev;
    }
    e = p;
  }
  return bAdded;
}

bool MDC::bLoadOwnerBitmap(MBitmap* bmp, i32 id) {
  if (!m_pWnd) return false;
  if (m_pWnd->m_pu8ResourceBlob) return theSystem.LoadBitmapResource(bmp, id, m_pWnd->m_pu8ResourceBlob);
  if (m_pWnd->m_pApp) return m_pWnd->m_pApp->bLoadBitmapResource(bmp, id);
  return false;
}
