// The help window on the headless host, shown by the application: its layout,
// previous and next following the view's history, closing by the close button
// and by itself after 20 s without use, and the "page not found" fallback.
#include <gtest/gtest.h>

#include "HeadlessHost.h"
#include "MHelpWnd.h"
#include "MSystemMgr.h"

namespace {

const int kUsingHelp = 201;  // the framework's page on the help window itself

class HelpWnd : public ::testing::Test {
 protected:
  MHelpWnd& Help() { return *host.App().m_pHelpWnd; }
  bool Open() { return host.App().m_pHelpWnd->m_bRegistered; }
  u64 PageHash() { return HeadlessHost::RegionHash(Help().m_View.m_rcWindow); }
  void Press(MButton& b) {
    host.TapWindow([&b] { return &b; });
    ASSERT_TRUE(host.RunScript());
  }
  HeadlessHost host;
};

TEST_F(HelpWnd, ShowsThePageFullScreenWithTheButtonColumn) {
  ASSERT_TRUE(host.App().bShowHelpPage(kUsingHelp));
  host.Run(3);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Help().m_View.m_i32Page, kUsingHelp);
  struct Case {
    const MWnd* w;
    MRect r;
  } cases[] = {
      {&Help(), {0, 0, 799, 479}},
      {&Help().m_btnPrev, {771, 0, 799, 22}},
      {&Help().m_btnNext, {771, 22, 799, 44}},
      {&Help().m_ScrollBar, {771, 45, 799, 456}},
      {&Help().m_btnClose, {771, 457, 799, 479}},
      {&Help().m_View, {0, 0, 770, 479}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.w->m_rcWindow.left, c.r.left);
    EXPECT_EQ(c.w->m_rcWindow.top, c.r.top);
    EXPECT_EQ(c.w->m_rcWindow.right, c.r.right);
    EXPECT_EQ(c.w->m_rcWindow.bottom, c.r.bottom);
  }
  // A fresh history: nowhere to go yet.
  EXPECT_FALSE(Help().m_btnPrev.IsWindowEnabled());
  EXPECT_FALSE(Help().m_btnNext.IsWindowEnabled());
  EXPECT_TRUE(HeadlessHost::DrewSomething());
}

TEST_F(HelpWnd, PreviousAndNextFollowTheHistoryAndCloseEndsIt) {
  ASSERT_TRUE(host.App().bShowHelpPage(MHTML_MISSING_PAGE));
  host.Run(3);
  // The page's link to the page on the help: touch down the left edge until it is hit.
  MHTMLWnd& view = Help().m_View;
  for (int y = 2; y < 470 && view.m_i32Page == MHTML_MISSING_PAGE; y += 3) view.OnPenDown(4, y);
  host.Run(3);
  ASSERT_EQ(view.m_i32Page, kUsingHelp);
  EXPECT_TRUE(Help().m_btnPrev.IsWindowEnabled());
  EXPECT_FALSE(Help().m_btnNext.IsWindowEnabled());
  const u64 usingHelp = PageHash();

  Press(Help().m_btnPrev);
  EXPECT_EQ(Help().m_View.m_i32Page, MHTML_MISSING_PAGE);
  EXPECT_FALSE(Help().m_btnPrev.IsWindowEnabled());
  EXPECT_TRUE(Help().m_btnNext.IsWindowEnabled());
  EXPECT_NE(PageHash(), usingHelp);

  Press(Help().m_btnNext);
  EXPECT_EQ(Help().m_View.m_i32Page, kUsingHelp);
  EXPECT_FALSE(Help().m_btnNext.IsWindowEnabled());
  EXPECT_EQ(PageHash(), usingHelp);

  Press(Help().m_btnClose);
  EXPECT_FALSE(Open());
  // It can be shown again.
  ASSERT_TRUE(host.App().bShowHelpPage(kUsingHelp));
  EXPECT_TRUE(Open());
}

TEST_F(HelpWnd, ClosesItselfAfterTwentySecondsWithoutUse) {
  ASSERT_TRUE(host.App().bShowHelpPage(kUsingHelp));
  const int passes = MHELP_AUTOCLOSE_MS / HeadlessHost::kPassMs;
  host.Run(passes / 2);
  host.Tap(400, 300);  // a touch of the page is use
  ASSERT_TRUE(host.RunScript());
  host.Run(passes * 3 / 4);
  EXPECT_TRUE(Open());
  host.Run(passes / 2);
  EXPECT_FALSE(Open());
}

TEST_F(HelpWnd, MissingPageShowsPageNotFound) {
  for (int id : {9999, 0, -1}) {
    ASSERT_TRUE(host.App().bShowHelpPage(id));
    host.Run(3);
    EXPECT_EQ(Help().m_View.m_i32Page, MHTML_MISSING_PAGE) << id;
    Press(Help().m_btnClose);
  }
}

}  // namespace
