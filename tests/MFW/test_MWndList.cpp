// The window tree: hit tests, posts to subtrees, the redraws that uncover an
// area, and removal with destroy messages children first.
#include "MfwProbe.h"

namespace {

// screen > window > two overlapping siblings (a, b) > a child of a lying
// outside a's rectangle.
class Tree : public MfwTest {
 protected:
  // Make takes left, top, width and height, and the far edge still counts as inside: a spans 150
  // to 300 on both axes, b 250 to 450 by 250 to 350, so both cover the square from 250 to 300. The
  // order of creation is the stacking order, which puts b above a.
  void SetUp() override {
    MfwTest::SetUp();
    Make(screen, &m_app, 0, 0, 799, 479);
    Make(window, &screen, 100, 100, 400, 300);
    Make(a, &window, 150, 150, 150, 150);
    Make(b, &window, 250, 250, 200, 100);
    Make(outside, &a, 600, 50, 50, 40);
    // Building the tree queues messages of its own. They are delivered and dropped here so that a
    // test sees only what it causes itself.
    Drain();
    Log().clear();
  }
  MWndList& List() { return theSystem.m_WndList; }
  // Message 4 receivers after coalescing, each counted once per drain.
  std::vector<const void*> Redrawn() {
    // Clearing comes before the drain: the result holds only redraws still queued at the call, in
    // the order of delivery.
    Log().clear();
    Drain();
    std::vector<const void*> out;
    for (const Delivery& d : LogOf(MFWMSG_REDRAW)) out.push_back(d.target);
    return out;
  }
  ProbeWnd screen, window, a, b, outside;
};

TEST_F(Tree, HitTestsFindTheDeepestTopmostVisibleWindow) {
  struct Case {
    const char* name;
    int x, y;
    MWnd* hidden;
    MWnd* root;
    MWnd* want;
  };
  // The point 620,70 lies in outside's rectangle (600 to 650 by 50 to 90) but in neither a nor
  // window. A child is reached only through parents that contain the point, so the hit is screen.
  // With a as root, 120,120 lies in window alone, which is below the root, and nothing is found.
  const Case cases[] = {
      {"overlap: later sibling", 280, 280, nullptr, nullptr, &b},
      {"later sibling hidden", 280, 280, &b, nullptr, &a},
      {"edges are inside", 450, 350, nullptr, nullptr, &b},
      {"only the earlier sibling", 160, 160, nullptr, nullptr, &a},
      {"child outside its parent", 620, 70, nullptr, nullptr, &screen},
      {"hidden parent hides its subtree", 160, 160, &window, nullptr, &screen},
      {"modal root: inside", 160, 160, nullptr, &a, &a},
      {"modal root: its later sibling lies above", 440, 340, nullptr, &a, &b},
      {"modal root: outside", 120, 120, nullptr, &a, nullptr},
      {"off screen", 900, 10, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The window is hidden for one row and shown again after it, so the rows do not depend on each
    // other.
    if (c.hidden) c.hidden->ShowWindow(false, false);
    EXPECT_EQ(List().FindWindowFromPoint(c.x, c.y, c.root), c.want) << c.name;
    if (c.hidden) c.hidden->ShowWindow(true, false);
  }
}

TEST_F(Tree, RemovingAWindowDestroysItsSubtreeChildrenFirst) {
  ProbeWnd extra;
  Make(extra, &a, 160, 160, 10, 10);
  Log().clear();
  // The log is read below without a Drain: the destroy messages arrive during Delete itself, not
  // through the queue.
  EXPECT_EQ(List().Delete(&window), 1);
  std::vector<const void*> destroyed;
  for (const Delivery& d : LogOf(MFWMSG_DESTROY)) destroyed.push_back(d.target);
  EXPECT_EQ(destroyed, (std::vector<const void*>{&outside, &extra, &a, &b, &window}));
  for (MWnd* w : std::vector<MWnd*>{&window, &a, &b, &outside, &extra})
    EXPECT_FALSE(List().IsWindowInList(w));
  EXPECT_TRUE(List().IsWindowInList(&screen));
  EXPECT_EQ(List().Delete(&window), 0);
  EXPECT_EQ(List().Delete(nullptr), 0);
  // The screen redraws what the window covered.
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&screen}));
}

TEST_F(Tree, UpdatesRedrawTheContainingAncestorItsSubtreeAndWhatLiesAbove) {
  // The area fits into a, so the redraw starts there. The later sibling b follows although it
  // begins at 250 and does not touch the area: what lies above is not tested for overlap.
  MRect inA{160, 160, 200, 200};
  List().PostUpdateMessage(&inA, &a);
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&a, &outside, &b}));

  // This area is outside a, whose left edge is 150, so the search climbs from a to window and
  // redraws that whole branch.
  MRect inWindow{110, 110, 120, 120};
  List().PostUpdateMessage(&inWindow, &a);
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&window, &a, &outside, &b}));

  // No window holds an area this large, so the climb ends at the top and the entire tree is
  // redrawn.
  MRect nowhere{0, 0, 900, 900};
  List().PostUpdateMessage(&nowhere, &a);
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&screen, &window, &a, &outside, &b}));
  List().PostUpdateMessage(nullptr, nullptr);
  EXPECT_EQ(Redrawn().size(), 5u);
}

TEST_F(Tree, UpdatesBelowAModalDialogRedrawTheDialogToo) {
  ProbeWnd dialog, dialogChild;
  Make(dialog, &screen, 500, 300, 200, 100);
  Make(dialogChild, &dialog, 510, 310, 20, 20);
  Drain();
  theSystem.SetSysModal(&dialog);
  MRect inA{160, 160, 200, 200};
  List().PostUpdateMessage(&inA, &a);
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&a, &outside, &dialog, &dialogChild, &b}));
  // An area inside the dialog: nothing above it on the stack.
  MRect inDialog{520, 320, 530, 330};
  // The area ends at 530,330, exactly on the child's far edge, and so still fits into it. The
  // dialog behind it is left alone.
  List().PostUpdateMessage(&inDialog, &dialogChild);
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&dialogChild}));
}

TEST_F(Tree, RemovingATopLevelWindowRedrawsEveryWindowThatRemains) {
  ProbeWnd top;
  Make(top, &m_app, 0, 0, 100, 100);
  Drain();
  top.DestroyWindow();
  // The removed window covered only 0 to 100, yet a, which starts at 150, is redrawn as well: the
  // redraw is not limited to the uncovered area.
  EXPECT_EQ(Redrawn(), (std::vector<const void*>{&screen, &window, &a, &outside, &b}));
}

TEST_F(Tree, PostsReachSubtreesInTreeOrder) {
  // The element passed in is not a receiver itself, only what hangs below it. Parents come before
  // their children, and a's whole branch before b.
  List().PostMessageToChilds(List().FindWindow(&window), 1000, 1, 2);
  Drain();
  std::vector<const void*> got;
  for (const Delivery& d : LogOf(1000)) got.push_back(d.target);
  EXPECT_EQ(got, (std::vector<const void*>{&a, &outside, &b}));
  Log().clear();
  List().PostMessageToAllWindows(1001, 0, 0);
  Drain();
  got.clear();
  for (const Delivery& d : LogOf(1001)) got.push_back(d.target);
  EXPECT_EQ(got, (std::vector<const void*>{&screen, &window, &a, &outside, &b}));
}

TEST_F(Tree, AWindowWhoseParentIsGoneStaysOutAndItsMessagesAreDropped) {
  ProbeWnd orphan;
  window.DestroyWindow();
  Make(orphan, &window, 120, 120, 10, 10);
  EXPECT_FALSE(List().IsWindowInList(&orphan));
  // The log is cleared but the queue is not, so a show message queued while the orphan was made
  // would still turn up after the Drain.
  Log().clear();
  orphan.vPostMsg(1000, 0, 0);
  Drain();
  EXPECT_EQ(CountOf(&orphan, 1000), 0);
  EXPECT_EQ(CountOf(&orphan, MFWMSG_SHOW), 0);
}

TEST_F(Tree, ChildLookupsStayInsideTheBranch) {
  MWLElem* w = List().FindWindow(&window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(List().IsWindowChildOfElem(w, &outside), List().FindWindow(&outside));
  // The element counts as part of its own branch.
  EXPECT_EQ(List().IsWindowChildOfElem(w, &window), w);
  EXPECT_EQ(List().IsWindowChildOfElem(List().FindWindow(&a), &b), nullptr);
  EXPECT_EQ(List().FindWindow(nullptr), nullptr);
}

}  // namespace
