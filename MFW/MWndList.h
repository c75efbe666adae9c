// The window tree: every registered window, in stacking order (children lie
// on their parent, a later sibling on an earlier one). It answers hit tests,
// posts to subtrees, posts the redraws that uncover an area, and removes a
// window with its subtree, children first.
#pragma once
#include "MTypes.h"

class MWnd;

struct MWLElem {
  MWnd* m_pWnd;
  MWLElem* m_pFirstChild;  // first child
  MWLElem* m_pNext;        // next sibling
  MWLElem*
      m_pPrev;  // previous sibling; the parent's node for a first child; null for the first top-level node
};

class MWndList {
 public:
  MWndList();
  ~MWndList();

  int Add(MWnd* w);
  int Delete(MWnd* w);
  bool DeleteElem(MWLElem* e);
  MWLElem* FindWindow(MWnd* w);
  bool IsWindowInList(MWnd* w) { return FindWindow(w) != nullptr; }
  // The node of w in e itself or below it, or null.
  MWLElem* IsWindowChildOfElem(MWLElem* e, MWnd* w);

  // The deepest topmost visible window under the point. With a root, only
  // root, its subtree and its later siblings (which lie on top) are searched.
  MWnd* FindWindowFromPoint(int x, int y, MWnd* root);
  MWnd* FindWindowFromPoint(int x, int y, MWLElem* first);

  void PostMessageToChilds(MWLElem* e, u16 msg, u16 wParam, i64 lParam);
  void PostMessageToAllWindows(u16 msg, u16 wParam, i64 lParam);
  // Posts a redraw to every window that must redraw when area r of w changes.
  void PostUpdateMessage(MRect* r, MWnd* w);

  // Frees every node without a message (framework reset and shutdown).
  void vClear();
  // Takes w's node and its subtree out without a message (a window object
  // that dies while still in the tree). False when w was not in the list.
  bool bRemoveQuietly(MWnd* w);

  MWLElem* m_pFirst;

  MWndList(const MWndList&) = delete;
  MWndList& operator=(const MWndList&) = delete;

 private:
  void vUnlink(MWLElem* e);
  void vFreeSubtree(MWLElem* e);
  void vPostToSubtree(MWLElem* e, u16 msg, u16 wParam, i64 lParam);
  // The redraw message to e and its subtree, less the windows that a dimmed
  // window above them draws with its own branch (drawnByDimmed: e is one).
  void vPostRedrawToSubtree(MWLElem* e, bool drawnByDimmed);
};
