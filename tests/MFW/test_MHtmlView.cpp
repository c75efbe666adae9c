// The help-page view on the headless host: the page history, the layout of
// small pages (line, break, paragraph and rule heights, word wrap), scrolling
// at the page's ends, links with the parent's consent and the history, and
// the fallback to the "page not found" page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackBuffer.h"
#include "BlobFixture.h"
#include "HeadlessHost.h"
#include "HtmlFonts.h"
#include "LPath.h"
#include "MFont.h"
#include "MHtmlView.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "NotifyRecorder.h"
#include "TempDir.h"

namespace {

TEST(MRUList, NewEntryDropsTheForwardPagesAndGrowthKeepsAll) {
  MRUList h;
  for (int p : {1, 2, 3}) ASSERT_TRUE(h.Add(p));
  EXPECT_EQ(h.GetPrevious(true), 2);
  EXPECT_EQ(h.GetPrevious(true), 1);
  EXPECT_FALSE(h.bHasPrev());
  EXPECT_EQ(h.GetNext(false), 2);
  ASSERT_TRUE(h.Add(4));
  EXPECT_EQ(h.GetNumItems(), 2);
  EXPECT_EQ(h.GetCurrent(), 4);
  EXPECT_FALSE(h.bHasNext());
  EXPECT_EQ(h.GetNext(true), 0);
  EXPECT_EQ(h.GetPrevious(false), 1);

  MRUList big;
  for (int p = 1; p <= 85; ++p) ASSERT_TRUE(big.Add(p));
  EXPECT_EQ(big.GetNumItems(), 85);
  for (int p = 84; p >= 1; --p) ASSERT_EQ(big.GetPrevious(true), p);
  big.RemoveAll();
  EXPECT_EQ(big.GetCurrent(), 0);
}

class HtmlView : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fonts = HtmlFontSet();
    MfwSetFontBlob(m_fonts.data());
    parent.Create(&host.MainWnd(), 40, 0, 0, 800, 480, nullptr, 3);
    view.m_pu8ResourceBlob = m_blob.data();
    view.Create(&parent, 41, 0, 0, 104, 80, nullptr, 3);
  }
  void TearDown() override {
    view.DestroyWindow();
    parent.DestroyWindow();
    MfwSetFontBlob(g_au8SysFontData);
  }
  int Heard(u16 code) const {
    int n = 0;
    for (const auto& h : parent.m_heard) n += h.code == code;
    return n;
  }
  // Presses the view at a point of the page's first line, x pixels into it.
  bool PressFirstLine(int x) { return view.OnPenDown(view.m_rcClient.left + 2 + x, view.m_rcClient.top + 4); }

  std::vector<u8> m_fonts;
  const std::string a10 = std::string(10, 'a');
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "a<br>";
    return s;
  }
  std::vector<u8> m_blob = TextBlob(
      5, {
             {1, "a"},
             {2, "a<br>b"},
             {3, "a<br><br>b"},
             {4, "a<br><br><br>b"},
             {5, "a<p>b"},
             {6, "a<hr>b"},
             {7, a10 + " " + a10 + " " + a10},  // 40 px words in a 100 px line
             {8, "<ul><li>a<li>b</ul>c"},
             {10, "see <a href=\"11\">two</a> more"},
             {11, "<a href=\"10\">one</a>"},
             {12,
              "<a href=\"12\">me</a> <a cdrw=\"7\" type=\"24\" width=\"50\" height=\"20\" items=\"4\" "
              "columns=\"2\" hgrid=\"false\"> </a>"},
             {13, Lines(20)},  // 120 px in an 80 px window
             {200, "not found"},
         });
  HeadlessHost host;
  NotifyRecorder parent;
  MHTMLWnd view;
};

TEST_F(HtmlView, PagesAreLaidOutInLinesBreaksParagraphsAndRules) {
  // The fixture font's lines are 6 px high.
  struct Case {
    int page;
    int height;
  } cases[] = {
      {1, 6}, {2, 12}, {3, 17}, {4, 22}, {5, 15}, {6, 19}, {7, 12}, {8, 5 + 3 + 6 + 3 + 6},
  };
  for (const Case& c : cases) {
    view.SetHTMLResourceID(c.page);
    EXPECT_EQ(view.GetPageLength(), c.height) << c.page;
  }
}

TEST_F(HtmlView, ShortPageIsAtItsEndAndScrollingStopsAtTheTop) {
  view.SetHTMLResourceID(3);
  view.ReadHTMLPage(&view.m_DC, true, false, false);
  EXPECT_FALSE(view.IsScrollDownPossible());
  EXPECT_FALSE(view.ScrollPage(10));
  EXPECT_FALSE(view.ScrollPage(-10));
  view.m_i32Offset = 30;
  EXPECT_TRUE(view.ScrollPage(-50));
  EXPECT_EQ(view.m_i32Offset, 0);
  EXPECT_FALSE(view.ScrollPageTo(17));
  EXPECT_TRUE(view.ScrollPageTo(16));
}

TEST_F(HtmlView, LinkNeedsTheParentsConsentAndFillsTheHistory) {
  view.SetHTMLResourceID(10);
  parent.m_onNotify = [](u16 code, i64 lParam) {
    if (code == NN_HTML_LINK) reinterpret_cast<tagMHTMLLINK*>(lParam)->u8Allow = 0;
  };
  PressFirstLine(16);  // "see" is 12 px, a space 2: "two" starts at 14
  host.Run(2);
  EXPECT_EQ(view.m_i32Page, 10);
  EXPECT_EQ(view.m_History.GetNumItems(), 1);
  EXPECT_EQ(Heard(NN_HTML_LINK), 1);
  EXPECT_EQ(Heard(NN_HTMLPAGE), 0);

  parent.m_onNotify = nullptr;
  PressFirstLine(4);  // a plain word
  EXPECT_EQ(view.m_i32Page, 10);
  view.m_i32Offset = 2;  // the first line still under the pen
  EXPECT_TRUE(PressFirstLine(16));
  host.Run(2);
  EXPECT_EQ(view.m_i32Page, 11);
  EXPECT_EQ(view.m_i32Offset, 0);
  EXPECT_EQ(Heard(NN_HTMLPAGE), 1);
  EXPECT_TRUE(view.HasPrev());
  EXPECT_FALSE(view.HasNext());

  view.GotoPrev();
  EXPECT_EQ(view.m_i32Page, 10);
  EXPECT_TRUE(view.HasNext());
  view.GotoNext();
  EXPECT_EQ(view.m_i32Page, 11);
  view.GotoPrev();
  PressFirstLine(16);
  EXPECT_EQ(view.m_i32Page, 11);
  EXPECT_EQ(view.m_History.GetNumItems(), 2);
  EXPECT_FALSE(view.HasNext());
}

TEST_F(HtmlView, LinkToTheShownPageKeepsItsControls) {
  view.SetHTMLResourceID(12);
  view.GetPageLength();
  ASSERT_EQ(view.m_i32NoOfControls, 1);
  MWnd* control = view.m_apControls[0];
  EXPECT_EQ(control->m_u16Id, 7);
  MListCtrl* list = dynamic_cast<MListCtrl*>(control);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->NoOfItems(), 4);
  EXPECT_EQ(list->NoOfColumns(), 2);
  EXPECT_EQ(list->m_bHGridLines, 0);
  EXPECT_EQ(list->m_bVGridLines, 1);
  view.m_i32Offset = 3;
  PressFirstLine(2);
  EXPECT_EQ(view.m_i32Page, 12);
  EXPECT_EQ(view.m_i32Offset, 0);
  view.GetPageLength();
  ASSERT_EQ(view.m_i32NoOfControls, 1);
  EXPECT_EQ(view.m_apControls[0], control);
  // Drawing shows the control at its place in the line.
  view.ReadHTMLPage(&view.m_DC, true, false, false);
  EXPECT_TRUE(control->IsWindowVisible());
}

TEST_F(HtmlView, MissingPageShowsTheNotFoundPageElseOnlyTheFrame) {
  view.SetHTMLResourceID(99);
  view.ReadHTMLPage(&view.m_DC, true, false, false);
  EXPECT_EQ(view.m_i32Page, 200);

  const std::vector<u8> none = TextBlob(5, {{1, "a"}});
  view.m_pu8ResourceBlob = none.data();
  view.SetHTMLResourceID(99);
  const MRect& c = view.m_rcClient;
  MRect all = c;
  view.m_DC.FillSolidRect(&all, 3, MDC_NO_TEST);
  view.ReadHTMLPage(&view.m_DC, true, false, false);
  EXPECT_TRUE(HeadlessHost::IsPixel(c.left, c.top, 255));
  EXPECT_TRUE(HeadlessHost::IsPixel(c.right - 1, c.bottom - 1, 255));
  EXPECT_TRUE(HeadlessHost::IsPixel(c.left + 20, c.top + 20, 3));
  view.m_pu8ResourceBlob = m_blob.data();
}

TEST_F(HtmlView, FollowsItsScrollBarAndScrollsByTouchingTheEdges) {
  view.SetHTMLResourceID(13);
  MScrollbar bar;
  bar.Create(&parent, 42, 110, 0, 20, 80, nullptr, 3);
  bar.SetNotificationWindow(&view);
  EXPECT_EQ(bar.m_i32Max, 120);
  struct Case {
    int pos;
    int offset;  // the view's offset afterwards
    int barPos;  // the bar's position afterwards
  } cases[] = {{30, 30, 30}, {0, 30, 0}, {500, 30, 0}, {119, 119, 119}};
  for (const Case& c : cases) {
    bar.m_i32PosAtPenDown = 0;
    bar.m_i32Pos = c.pos;
    view.i64SendMsg(MFWMSG_NOTIFY, 205, reinterpret_cast<i64>(&bar));
    EXPECT_EQ(view.m_i32Offset, c.offset) << c.pos;
    EXPECT_EQ(bar.GetScrollPos(), c.barPos) << c.pos;
  }
  bar.SetNotificationWindow(nullptr);
  bar.DestroyWindow();

  // With touch scrolling, a press on no word in the bottom or top quarter
  // scrolls by half the window.
  view.m_i32Offset = 0;
  view.m_u32Style |= MHTML_STYLE_TOUCHSCROLL;
  view.ReadHTMLPage(&view.m_DC, true, false, false);
  const MRect& w = view.m_rcWindow;
  const int half = (w.bottom - w.top) / 2;
  EXPECT_TRUE(view.OnPenDown(w.right - 5, w.bottom - 3));
  EXPECT_EQ(view.m_i32Offset, half);
  EXPECT_TRUE(view.OnPenDown(w.right - 5, w.top + 1));
  EXPECT_EQ(view.m_i32Offset, 0);
  EXPECT_FALSE(view.OnPenDown(w.right - 5, w.top + half));
  host.Run(2);
  EXPECT_EQ(Heard(NN_HTML_SCROLLED), 2);
}

// Two blobs' records in one blob.
std::vector<u8> Joined(const std::vector<u8>& a, const std::vector<u8>& b) {
  std::vector<u8> all(a);
  all.insert(all.end(), b.begin() + 4, b.end());
  const u32 n = static_cast<u32>(all.size() - 4);
  for (int i = 0; i < 4; ++i) all[i] = static_cast<u8>(n >> (8 * i));
  return all;
}

TEST_F(HtmlView, ImageTallerThanItsLineFloatsBesideTheNextLines) {
  TempDir home;
  vSetHomePath(home.Path());
  WriteSolidPng(home.File("resource/pic.png"), 10, 14, 0x00FF00);
  const std::vector<u8> blob =
      Joined(TextBlob(5, {{1, "<img src=\"30\">a"},
                          {2, "<img src=\"30\">a<p>b"},
                          {3, "<img src=\"30\" hspace=\"2\">a<br><a href=\"1\">b</a>"},
                          {4, "<img src=\"30\" vspace=\"1\">a<br>b<br>c<br>d"}}),
             TextBlob(1, {{30, "pic.bmp"}}));
  view.m_pu8ResourceBlob = blob.data();
  // The page reaches down to the image's bottom; a paragraph goes below it;
  // lines beside it take their own height.
  struct Case {
    int page;
    int height;
  } cases[] = {{1, 14}, {2, 14 + 6}, {4, 4 * 6}};
  for (const Case& c : cases) {
    view.SetHTMLResourceID(c.page);
    EXPECT_EQ(view.GetPageLength(), c.height) << c.page;
  }
  // The second line starts at the image's right edge (10 + 2 x 2).
  // Drawn over anything: no pixel of what was there shows through a gap
  // between lines, and the lines beside the image leave it whole.
  const MRect& c = view.m_rcClient;
  for (int page : {2, 4}) {
    SCOPED_TRACE(page);
    view.SetHTMLResourceID(page);
    MRect all = c;
    view.m_DC.FillSolidRect(&all, 3, MDC_NO_TEST);
    view.ReadHTMLPage(&view.m_DC, true, false, false);
    int stale = 0;
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) stale += HeadlessHost::IsPixel(x, y, 3);
    EXPECT_EQ(stale, 0);
    EXPECT_FALSE(HeadlessHost::IsPixel(c.left + 3, c.top + 2 + 13, 0xFF)) << "the image was painted over";
  }
  view.SetHTMLResourceID(3);
  EXPECT_TRUE(view.OnPenDown(view.m_rcClient.left + 2 + 15, view.m_rcClient.top + 2 + 8));
  EXPECT_EQ(view.m_i32Page, 1);
  view.ReadHTMLPage(&view.m_DC, true, false, false);
  EXPECT_TRUE(HeadlessHost::IsPixel(view.m_rcClient.left + 2, view.m_rcClient.top + 2, 0x1C));
  view.m_pu8ResourceBlob = m_blob.data();
}

TEST_F(HtmlView, EmbeddedLanguageChooserSetsTheLanguageOfTheChosenRow) {
  struct Case {
    int row;
    int lang;
  } cases[] = {{3, 3}, {5, 5}, {9, 0}, {1, 1}};
  for (const Case& c : cases) {
    tagMLISTCELL cell{};
    cell.i32Row = c.row;
    view.i64SendMsg(MFWMSG_NOTIFY, NN_LIST_SELECTED, reinterpret_cast<i64>(&cell));
    EXPECT_EQ(theSystem.GetLanguage(), c.lang) << c.row;
  }
}

}  // namespace
