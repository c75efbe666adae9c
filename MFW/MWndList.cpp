/*
 * Keeps heap-allocated nodes that point at windows without owning them; each operation finds its
 * node by a depth-first walk from m_pFirst. Add links a node in, while the delete functions unlink
 * and free it before the window gets its destroy message, so the handler no longer finds itself in
 * the tree. Redraws are posted from back to front, parent before child.
 */
#include "MWndList.h"

#include "MSystemMgr.h"
#include "MWnd.h"

MWndList::MWndList() : m_pFirst(nullptr) {}

MWndList::~MWndList() { vClear(); }

int MWndList::Add(MWnd* w) {
  MWLElem* node = new MWLElem{w, nullptr, nullptr, nullptr};
  if (!m_pFirst) {
    m_pFirst = node;
    return 1;
  }
  MWLElem* last = nullptr;
  if (!w->m_pParent) {
    last = m_pFirst;
  } else {
    MWLElem* parent = FindWindow(w->m_pParent);
    if (!parent) {
      delete node;
      return 1;
    }
    if (!parent->m_pFirstChild) {
      parent->m_pFirstChild = node;
      node->m_pPrev = parent;
      return 1;
    }
    last = parent->m_pFirstChild;
  }
  while (last->m_pNext) last = last->m_pNext;
  // Appending at the tail puts the new window on top of its siblings.
  last->m_pNext = node;
  node->m_pPrev = last;
  return 1;
}

void MWndList::vUnlink(MWLElem* e) {
  if (e == m_pFirst) {
    m_pFirst = e->m_pNext;
    if (m_pFirst) m_pFirst->m_pPrev = nullptr;
    return;
  }
  // The previous link may name the parent or a sibling; the first-child test tells which. With
  // children A and B under P, unlinking A makes B the first child and points its previous link at
  // P.
  MWLElem* prev = e->m_pPrev;
  if (prev && prev->m_pFirstChild == e)
    prev->m_pFirstChild = e->m_pNext;
  else if (prev)
    prev->m_pNext = e->m_pNext;
  if (e->m_pNext) e->m_pNext->m_pPrev = prev;
}

int MWndList::Delete(MWnd* w) {
  MWLElem* e = FindWindow(w);
  if (!e) return 0;
  // Both are copied first because the destroy handler may change the window, and w is not touched
  // after the message.
  MRect rect = w->m_rcWindow;
  MWnd* parent = w->m_pParent;
  while (e->m_pFirstChild) DeleteElem(e->m_pFirstChild);
  vUnlink(e);
  delete e;
  if (w->i64SendMsg(MFWMSG_DESTROY, 0, 0) != 0) PostUpdateMessage(&rect, parent);
  return 1;
}

// Each recursive call unlinks its node, so rereading the first child walks through the children
// until none is left. The destroy results are ignored here; only Delete posts an update.
bool MWndList::DeleteElem(MWLElem* e) {
  if (!e) return false;
  while (e->m_pFirstChild) DeleteElem(e->m_pFirstChild);
  vUnlink(e);
  MWnd* w = e->m_pWnd;
  delete e;
  w->i64SendMsg(MFWMSG_DESTROY, 0, 0);
  return true;
}

static MWLElem* FindIn(MWLElem* e, MWnd* w) {
  for (; e; e = e->m_pNext) {
    if (e->m_pWnd == w) return e;
    if (MWLElem* hit = FindIn(e->m_pFirstChild, w)) return hit;
  }
  return nullptr;
}

MWLElem* MWndList::FindWindow(MWnd* w) { return w ? FindIn(m_pFirst, w) : nullptr; }

MWLElem* MWndList::IsWindowChildOfElem(MWLElem* e, MWnd* w) {
  if (!e || !w) return nullptr;
  if (e->m_pWnd == w) return e;
  return FindIn(e->m_pFirstChild, w);
}

MWnd* MWndList::FindWindowFromPoint(int x, int y, MWLElem* first) {
  // The last match wins, being topmost. The search then descends only into that window, so a child
  // reaching outside its parent's rectangle is not hit there.
  MWLElem* hit = nullptr;
  for (MWLElem* e = first; e; e = e->m_pNext)
    if (e->m_pWnd->IsWindowVisible() && MfwPtInRect(e->m_pWnd->m_rcWindow, x, y)) hit = e;
  if (!hit) return nullptr;
  if (MWnd* child = FindWindowFromPoint(x, y, hit->m_pFirstChild)) return child;
  return hit->m_pWnd;
}

MWnd* MWndList::FindWindowFromPoint(int x, int y, MWnd* root) {
  if (!root) return FindWindowFromPoint(x, y, m_pFirst);
  MWLElem* e = FindWindow(root);
  return e ? FindWindowFromPoint(x, y, e) : nullptr;
}

void MWndList::vPostToSubtree(MWLElem* e, u16 msg, u16 wParam, i64 lParam) {
  e->m_pWnd->vPostMsg(msg, wParam, lParam);
  PostMessageToChilds(e, msg, wParam, lParam);
}

void MWndList::PostMessageToChilds(MWLElem* e, u16 msg, u16 wParam, i64 lParam) {
  if (!e) return;
  for (MWLElem* c = e->m_pFirstChild; c; c = c->m_pNext) vPostToSubtree(c, msg, wParam, lParam);
}

void MWndList::PostMessageToAllWindows(u16 msg, u16 wParam, i64 lParam) {
  for (MWLElem* e = m_pFirst; e; e = e->m_pNext) vPostToSubtree(e, msg, wParam, lParam);
}

void MWndList::vPostRedrawToSubtree(MWLElem* e, bool drawnByDimmed) {
  // A window in a dimmed branch draws its own branch with it under one
  // fading layer; a window below it that drew itself again afterwards would
  // only repeat that. Modal windows inside the branch lie on top and draw
  // themselves.
  MWnd* w = e->m_pWnd;
  if (!drawnByDimmed || theSystem.bIsSysModal(w)) {
    w->vPostMsg(MFWMSG_REDRAW, 0, 0);
    // Worked out afresh for a modal window: under a dimmed P, a plain child is skipped, but an
    // undimmed modal M gets its message and so do M's children.
    drawnByDimmed = w->ptDimmedRoot() != nullptr;
  }
  for (MWLElem* c = e->m_pFirstChild; c; c = c->m_pNext) vPostRedrawToSubtree(c, drawnByDimmed);
}

static bool ContainsRect(const MRect& outer, const MRect& r) {
  return r.left >= outer.left && r.right <= outer.right && r.top >= outer.top && r.bottom <= outer.bottom;
}

void MWndList::PostUpdateMessage(MRect* r, MWnd* w) {
  MWLElem* e = nullptr;
  if (r && w) {
    // Climbs to the nearest window that wholly contains the area, edges included; if none does,
    // the whole tree is redrawn.
    for (MWnd* p = w; p; p = p->m_pParent)
      if (ContainsRect(p->m_rcWindow, *r)) {
        e = FindWindow(p);
        break;
      }
  }
  if (!e) {
    for (MWLElem* t = m_pFirst; t; t = t->m_pNext) vPostRedrawToSubtree(t, false);
    return;
  }
  vPostRedrawToSubtree(e, false);

  // System-modal windows above the one that holds E lie over it.
  int n = theSystem.m_pSysModalWnd[0] ? theSystem.m_i32SysModalTop + 1 : 0;
  // With modals A, B, C and E inside B, start becomes 2 and only C is redrawn.
  int start = 0;
  for (int i = 0; i < n; ++i) {
    MWLElem* m = FindWindow(theSystem.m_pSysModalWnd[i]);
    if (m && IsWindowChildOfElem(m, e->m_pWnd)) start = i + 1;
  }
  for (int i = start; i < n; ++i)
    if (MWLElem* m = FindWindow(theSystem.m_pSysModalWnd[i])) vPostRedrawToSubtree(m, false);

  for (MWLElem* s = e->m_pNext; s; s = s->m_pNext) vPostRedrawToSubtree(s, false);
}

void MWndList::vFreeSubtree(MWLElem* e) {
  while (e) {
    MWLElem* next = e->m_pNext;
    vFreeSubtree(e->m_pFirstChild);
    delete e;
    e = next;
  }
}

void MWndList::vClear() {
  vFreeSubtree(m_pFirst);
  m_pFirst = nullptr;
}

bool MWndList::bRemoveQuietly(MWnd* w) {
  MWLElem* e = FindWindow(w);
  if (!e) return false;
  vUnlink(e);
  // Pass the first child, not e: e still holds its old next link, and vFreeSubtree would free the
  // siblings too.
  vFreeSubtree(e->m_pFirstChild);
  delete e;
  return true;
}
