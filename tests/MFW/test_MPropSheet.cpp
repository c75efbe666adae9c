// The property sheet through the headless host with a three-page fixture
// sheet that records the page windows it creates and destroys: page
// requests from the pages, the card hit test (also rolling and without
// pages), card widths, the help button, a hidden sheet, and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "MPropSheet.h"
#include "MSystemMgr.h"

namespace {

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// Declared ahead because the two fixture classes are defined one after the other.
class TestSheet;

// A page window; a press asks the sheet from inside its own handler for the
// next page and then still uses its own members.
class PageWnd : public MWnd {
 public:
  MPropSheet* m_pSheet = nullptr;
  int m_iPresses = 0;
  bool OnPenDown(int, int) override {
    // The sheet has to put off the page change until this handler has returned. Destroying the
    // page within the call would delete this object, and the increment below would write to freed
    // memory.
    m_pSheet->i64SendMsg(MFWMSG_NOTIFY, NN_SHEETNEXT, 0);
    ++m_iPresses;
    return true;
  }
};

// Supplies the sheet's hooks with fixed answers that a test can alter through the public fields,
// and logs page creation and destruction in order.
class TestSheet : public MPropSheet {
 public:
  int m_iPages = 3;
  int m_aiWidth[3] = {30, 21, 50};  // card image widths
  bool m_bAllowClose = true;
  std::vector<std::string> m_log;

  // The new page belongs to the sheet until OnDestroyPropPage deletes it. The log entry has the
  // form "create page.sub", for example "create 2.1".
  MWnd* OnCreatePropPage(int page, int sub) override {
    PageWnd* w = new PageWnd;
    w->m_pSheet = this;
    w->Create(this, 500, m_rcPage.left + 2, m_rcPage.top, m_rcPage.right - m_rcPage.left - 2,
              m_rcPage.bottom - m_rcPage.top, U(""), MWS_VISIBLE | MWS_ENABLED);
    m_log.push_back("create " + std::to_string(page) + "." + std::to_string(sub));
    return w;
  }
  bool OnDestroyPropPage(MWnd* page) override {
    m_log.push_back("destroy");
    // The base class handles the window first, while the object still exists; the delete has to
    // come last.
    MPropSheet::OnDestroyPropPage(page);
    delete page;
    return true;
  }
  bool ValidatePageIndex(int page, int sub) override {
    // The sub-page limit is inclusive: page 2 reports one sub-page and accepts sub 0 and 1, the
    // other pages accept sub 0 alone. With m_iPages at 0 no index is valid.
    return page >= 0 && page < m_iPages && sub >= 0 && sub <= GetNumberOfSubPages(page);
  }
  int GetNumberOfPages() override { return m_iPages; }
  int GetNumberOfSubPages(int page) override { return page == 2 ? 1 : 0; }
  int GetHelpPageID(int page, int) override { return page == 1 ? 7 : 0; }
  bool OnClosePropSheet() override { return m_bAllowClose; }
  bool GetCardBitmap(int page, int, MBitmap* bmp) override {
    // Checked against the size of m_aiWidth rather than m_iPages, since tests change the page
    // count and ask for page 7. A width of 0 stands for a card without an image.
    if (page < 0 || page >= 3 || m_aiWidth[page] <= 0) return false;
    bmp->m_Image.width = m_aiWidth[page];
    return true;
  }
  const u8* GetCardText(int, int, int*) override { return U("Card"); }
};

class PropSheetTest : public ::testing::Test {
 protected:
  // Brings the sheet up on page 0 and clears the log, so that a test sees just the page changes it
  // causes itself.
  void Open(u32 cardStyle = MPSCS_IMAGE) {
    m_sheet.m_u32CardStyle = cardStyle;
    m_sheet.Create(&m_host.MainWnd(), 60, 0, 0, 800, 480, U(""), MWS_VISIBLE | MWS_ENABLED);
    m_sheet.SetActivePage(0, 0, true);
    m_host.Run(2);
    m_sheet.m_log.clear();
  }
  // Destroyed while m_sheet is still a complete TestSheet. During the base class destructor a
  // virtual call no longer reaches the override that deletes the page.
  void TearDown() override { m_sheet.DestroyWindow(); }
  // Declared before the sheet, so the host is built first and outlives it.
  HeadlessHost m_host;
  TestSheet m_sheet;
};

TEST_F(PropSheetTest, PageRequestsFromThePages) {
  // For next and previous, lParam 0 wraps at the end and 1 stays. Staying still destroys and
  // re-creates the page. For select, the high word is the page and the low word the sub-page:
  // 0x00020001 is page 2, sub 1. Page 5 does not exist and page 1 has no sub 3, so those two
  // requests leave the log empty.
  struct Case {
    const char* what;
    int start;
    u16 code;
    i64 lParam;
    int page, sub;
    bool changes;
  } cases[] = {
      {"next on the last page wraps", 2, NN_SHEETNEXT, 0, 0, 0, true},
      {"next on the last page stays", 2, NN_SHEETNEXT, 1, 2, 0, true},
      {"next", 0, NN_SHEETNEXT, 0, 1, 0, true},
      {"previous on the first page wraps", 0, NN_SHEETPREV, 0, 2, 0, true},
      {"previous on the first page stays", 0, NN_SHEETPREV, 1, 0, 0, true},
      {"select a page and sub-page", 0, NN_SHEETSELECT, 0x00020001, 2, 1, true},
      {"re-create", 1, NN_SHEETRECREATE, 0, 1, 0, true},
      {"a rejected index", 1, NN_SHEETSELECT, 0x00050000, 1, 0, false},
      {"a rejected sub-page", 1, NN_SHEETSELECT, 0x00010003, 1, 0, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_sheet.SetActivePage(c.start, 0, true);
    m_host.Run(2);
    m_sheet.m_log.clear();
    m_sheet.i64SendMsg(MFWMSG_NOTIFY, c.code, c.lParam);
    // Gives the request its passes of the loop before the result is read.
    m_host.Run(2);
    EXPECT_EQ(m_sheet.GetActivePage(), c.page);
    EXPECT_EQ(m_sheet.GetActiveSubPage(), c.sub);
    const std::vector<std::string> want =
        c.changes ? std::vector<std::string>{"destroy",
                                             "create " + std::to_string(c.page) + "." + std::to_string(c.sub)}
                  : std::vector<std::string>{};
    EXPECT_EQ(m_sheet.m_log, want);
    ASSERT_NE(m_sheet.GetPageWnd(), nullptr);
  }
}

TEST_F(PropSheetTest, APageAskingFromItsOwnHandlerIsNotDestroyedUnderIt) {
  Open();
  m_host.Tap(400, 300);
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_EQ(m_sheet.GetActivePage(), 1);
  // Exactly one change: the old page goes before the new one is created.
  EXPECT_EQ(m_sheet.m_log, (std::vector<std::string>{"destroy", "create 1.0"}));
}

TEST_F(PropSheetTest, CardsAreHitWhereTheyAreDrawn) {
  // Card widths: image 30 -> 44, 21 -> 22, 50 -> 66; each card is its width
  // plus one 22-pixel piece wide, from x 0.
  Open();
  EXPECT_EQ(m_sheet.GetCardTextLen(0, 0), 44);
  EXPECT_EQ(m_sheet.GetCardTextLen(1, 0), 22);
  EXPECT_EQ(m_sheet.GetCardTextLen(2, 0), 66);
  EXPECT_EQ(m_sheet.GetCardTextLen(7, 0), 0);
  struct Case {
    // The cards cover x 0 to 65 (44 + 22), 66 to 109 (22 + 22) and 110 to 197 (66 + 22), so 109
    // and 110 test the border between the last two.
    int x, page;
  } cases[] = {{70, 1}, {150, 2}, {10, 0}, {109, 1}, {110, 2}};
  for (const Case& c : cases) {
    m_host.Tap(c.x, 20);
    EXPECT_TRUE(m_host.RunScript());
    EXPECT_EQ(m_sheet.GetActivePage(), c.page) << "x " << c.x;
  }
  // Right of the last card, and below the band: nothing.
  m_sheet.m_log.clear();
  EXPECT_FALSE(m_sheet.OnPenDown(300, 20));
  EXPECT_FALSE(m_sheet.OnPenDown(70, 60));
  EXPECT_TRUE(m_sheet.m_log.empty());
  // A card without an image falls back to its text.
  m_sheet.m_aiWidth[1] = 0;
  MDC dc;
  dc.SetFont(9);
  // The text length is cut to whole 22-pixel pieces and one piece is added: a length of 50 would
  // give 22 + 44 = 66.
  EXPECT_EQ(m_sheet.GetCardTextLen(1, 0), 22 + dc.GetTextLength(U("Card")) / 22 * 22);
}

TEST_F(PropSheetTest, RollingCardsWrapAndNoPagesEndTheHitTest) {
  Open(MPSCS_IMAGE | MPSCS_ROLLING);
  m_sheet.SetActivePage(2, 0, true);
  m_host.Run(2);
  // From x 39: card 2 (66 + 22), a gap of 66, then card 0 from 193.
  EXPECT_TRUE(m_sheet.OnPenDown(200, 20));
  // Read without running the host: a press on a card changes the page within the call.
  EXPECT_EQ(m_sheet.GetActivePage(), 0);
  // Rolling cards repeat from the first page, so the search needs an end of its own when there are
  // no pages to step through.
  m_sheet.m_iPages = 0;
  EXPECT_FALSE(m_sheet.OnPenDown(200, 20));
}

TEST_F(PropSheetTest, HelpButtonAndHiddenSheet) {
  Open();
  EXPECT_TRUE(m_sheet.m_btnHelp.IsWindowEnabled()) << "page 0 has no help: the page that says so";
  m_sheet.SetActivePage(1, 0, true);
  EXPECT_TRUE(m_sheet.m_btnHelp.IsWindowEnabled());
  m_sheet.ShowWindow(false, false);
  m_sheet.m_log.clear();
  // While hidden, the sheet drops its old page and creates no new one. The page window is back
  // after the sheet is shown and a page is set again.
  m_sheet.SetActivePage(2, 0, true);
  EXPECT_EQ(m_sheet.GetPageWnd(), nullptr);
  EXPECT_EQ(m_sheet.m_log, std::vector<std::string>{"destroy"});
  m_sheet.ShowWindow(true, false);
  m_sheet.SetActivePage(2, 0, true);
  EXPECT_NE(m_sheet.GetPageWnd(), nullptr);
}

TEST_F(PropSheetTest, CloseAsksTheSheet) {
  Open();
  // Hidden first, so that its return shows that the sheet really closed.
  m_host.MainWnd().ShowWindow(false, false);
  m_sheet.m_bAllowClose = false;
  // OnClosePropSheet answers false, so the sheet stays in the window list and the main window
  // stays hidden.
  m_host.TapWindow([this] { return &m_sheet.m_btnClose; });
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_TRUE(theSystem.m_WndList.IsWindowInList(&m_sheet));
  EXPECT_FALSE(m_host.MainWnd().IsWindowVisible());

  m_sheet.m_bAllowClose = true;
  m_sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SHEETCLOSE, 0);
  m_host.Run(3);
  EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&m_sheet));
  EXPECT_TRUE(m_host.MainWnd().IsWindowVisible());
  EXPECT_EQ(m_sheet.GetPageWnd(), nullptr);
  // The refused close has left the page alone, and the accepted one destroys it once.
  EXPECT_EQ(m_sheet.m_log, std::vector<std::string>{"destroy"});
  // Destroying it again changes nothing.
  m_sheet.DestroyWindow();
  EXPECT_EQ(m_sheet.m_log, std::vector<std::string>{"destroy"});
}

}  // namespace
