// The help-page reader over small pages: the words it yields with their
// font, line and paragraph breaks, links, images, rules and embedded
// controls; entities; over-long words, names and values cut safely;
// unterminated tags; and the list of periodically redrawn elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlFonts.h"
#include "MCmdTarget.h"
#include "MDC.h"
#include "MFont.h"
#include "MHtmlReader.h"

namespace {

// Records what the custom-draw notification asks and moves its rectangle.
struct DrawTarget : MCmdTarget {
  std::vector<tagMHTMLDRAW> seen;
  int widen = 0;
  i64 i64OnMessage(u16 msg, u16 code, i64 lParam) override {
    if (msg == MFWMSG_NOTIFY && code == HTML_NOTIFY_CUSTOMDRAW) {
      tagMHTMLDRAW* d = reinterpret_cast<tagMHTMLDRAW*>(lParam);
      seen.push_back(*d);
      d->right += widen;
    }
    return 0;
  }
};

class HtmlReader : public ::testing::Test {
 protected:
  void SetUp() override {
    m_fonts = HtmlFontSet();
    MfwSetFontBlob(m_fonts.data());
    reader.m_pDC = &dc;
    reader.m_pi64CurrentPage = &m_i64Page;
  }
  void TearDown() override { MfwSetFontBlob(g_au8SysFontData); }

  // Every word of the page, one per entry: the characters, then what the
  // word carries ("f" the font it is measured in when not 9, "w" the width
  // of image words, "/br" "/p" "/hr" "li" the breaks, "@L page#mark",
  // "@C id", "@D id" the elements, "@I id" images). Fails unless the last
  // word returns a negative next position.
  std::vector<std::string> Words(const char* page, std::vector<tagMRECT>* sizes = nullptr) {
    std::vector<std::string> out;
    tagMHF st;
    int pos = 0, next = 0;
    tagMRECT line = {10, 20, 200, 40};
    for (int guard = 0; guard < 1000; ++guard) {
      u8 word[HTML_WORD_MAX + 1];
      tagMRECT size;
      EXPECT_TRUE(reader.ReadHtmlWord(MfwText(page), &pos, &next, &line, &size, nullptr, &st, word));
      std::string s(reinterpret_cast<char*>(word));
      if (dc.m_iFontId != 9) s += " f" + std::to_string(dc.m_iFontId);
      if (st.iImage) s += " @I" + std::to_string(st.iImage) + " w" + std::to_string(size.right);
      if (st.iElementKind == HTML_KIND_LINK)
        s += " @L" + std::to_string(st.i64Element) + "#" + std::to_string(st.i64ElementMark);
      if (st.iElementKind == HTML_KIND_CREF) s += " @C" + std::to_string(st.i64Element);
      if (st.iElementKind == HTML_KIND_CDRW) s += " @D" + std::to_string(st.i64Element);
      if (st.u8LineBreak) s += " /br";
      if (st.u8Paragraph) s += " /p";
      if (st.u8Rule) s += " /hr";
      if (st.u8Bullet) s += " li";
      out.push_back(s);
      if (sizes) sizes->push_back(size);
      // An empty page ends at 0, which cannot be negated.
      if (next < 0 || (next == 0 && page[0] == 0)) return out;
      EXPECT_GT(next, pos) << page;
      pos = next;
    }
    ADD_FAILURE() << "no end of page: " << page;
    return out;
  }

  std::vector<u8> m_fonts;
  MDC dc;
  HTMLAccess reader;
  i64 m_i64Page = 40;
};

TEST_F(HtmlReader, PagesGiveTheirWordsWithFontsBreaksAndElements) {
  const std::string a49(49, 'a'), a48(48, 'a');
  struct Case {
    std::string page;
    std::vector<std::string> words;
  } cases[] = {
      // Entities.
      {"a&nbsp;b", {"a b"}},
      {"a&amp;b", {"a&b"}},
      {"&b c", {"&b", "c"}},
      {"&quot;x&quot; a&bogus;b", {"\"x\"", "ab"}},
      {"&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&szlig;", {"\xC4\xE4\xD6\xF6\xDC\xFC\xDF"}},
      {"&" + std::string(30, 'n') + ";", {"&" + std::string(30, 'n') + ";"}},
      {"a\tb", {"a\tb"}},
      // Over-long words are cut at 49; an entity at the edge starts the next word.
      {std::string(60, 'a'), {a49, std::string(11, 'a')}},
      {a48 + "&amp;b", {a48 + "&", "b"}},
      {a49 + "&amp;", {a49, "&"}},
      // Fonts: tags before a word's first character choose its font; later
      // ones take effect at the next word.
      {"x<b>y</b>z w", {"xyz", "w"}},
      {"x<b>y z</b> w", {"xy", "z f10", "w"}},
      {"<strong>a</strong> b", {"a f10", "b"}},
      {"<big>a <big>b</big></big> c", {"a f11", "b f13", "c"}},
      {"<big><big><big><big>a", {"a f13"}},
      {"<small>a <small><small>b", {"a f7", "b f5"}},
      {"<font size=\"4\"><b>a</b></font> b", {"a f12", "b"}},
      {"<font size=5>a", {"a"}},
      {"<font size=\"7\">a", {"a"}},
      // Breaks.
      {"a<br>b", {"a /br", "b"}},
      {"<br><br>x", {" /br", " /br", "x"}},
      {"a<p>b</p>", {"a /br /p", "b /br /p"}},
      {"<li>a", {"a"}},
      {"<ul><li>a<li>b</ul>c", {" /p", " /br /p li", "a /br /p li", "b", "c"}},
      {"a<hr>b", {"a /hr", "b"}},
      {"<blockquote>a</blockquote>", {"a"}},
      // Links, command references, images.
      {"<a href=\"12#3\">go on</a> x", {"go @L12#3", "on @L12#3", "x"}},
      {"<a href=\"#3\">up</a>", {"up @L40#3"}},
      {"<a href=\"7\">a</a>b", {"ab @L7#0"}},
      {"x<a href=\"7\">y</a>", {"x", "y @L7#0"}},
      {"<a cref=\"5\">do</a> it", {"do @C5", "it"}},
      {"<img src=\"7\" hspace=\"3\" vspace=\"2\">text", {" @I7 w6", "text"}},
      {"x<img src=\"7\">", {"x", " @I7 w0"}},
      // Unknown, over-long and unterminated tags and values.
      {"a<zz>b <" + std::string(40, 'b') + ">c", {"ab", "c"}},
      {"<x <b>y", {"y f10"}},
      {"<x<b>y", {"y"}},
      {"a<b", {"a"}},
      {"x<a href=\"12", {"x", " @L12#0"}},
      {"<font size=\"", {""}},
      {"<a href=\"99999999999999999999999999\">n", {"n @L9223372036854775807#0"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(Words(c.page.c_str()), c.words);
  }
}

TEST_F(HtmlReader, WordsAreMeasuredInTheirFont) {
  std::vector<tagMRECT> sizes;
  Words("ab <img src=\"3\" hspace=\"4\">", &sizes);
  ASSERT_EQ(sizes.size(), 2u);
  // The fixture's letters are 4 px wide; ascent 5, height 6.
  EXPECT_EQ(sizes[0].left, 0);
  EXPECT_EQ(sizes[0].top, 5);
  EXPECT_EQ(sizes[0].right, 8);
  EXPECT_EQ(sizes[0].bottom, 1);
  // A missing bitmap leaves the spacing only; an image has no ascent.
  EXPECT_EQ(sizes[1].right, 8);
  EXPECT_EQ(sizes[1].top, 0);
  EXPECT_EQ(sizes[1].bottom, 0);
}

TEST_F(HtmlReader, EmbeddedControlTakesItsAttributesAndRegistersForUpdates) {
  reader.m_u8CollectUpdates = 1;
  const char* page =
      "<a cdrw=\"5\" type=\"24\" width=\"80\" height=\"30\" lheight=\"4\" active=\"0\" "
      "caption=\"Lights_of_the_hall_and_stairs\" items=\"3\" columns=\"2\" hgrid=\"false\" "
      "vgrid=\"True\" autoupdate=\"250\"> </a>after";
  tagMHF st;
  int pos = 0, next = 0;
  tagMRECT line = {10, 20, 200, 40}, size;
  reader.ReadHtmlWord(MfwText(page), &pos, &next, &line, &size, nullptr, &st, nullptr);
  EXPECT_EQ(st.iElementKind, HTML_KIND_CDRW);
  EXPECT_EQ(st.i64Element, 5);
  EXPECT_EQ(st.iType, 24);
  EXPECT_EQ(st.iActive, 0);
  EXPECT_STREQ(st.tCtrl.szCaption, "Lights_of_the_hall_");
  EXPECT_EQ(st.tCtrl.iItems, 3);
  EXPECT_EQ(st.tCtrl.iColumns, 2);
  EXPECT_EQ(st.tCtrl.u8HGrid, 0);
  EXPECT_EQ(st.tCtrl.u8VGrid, 1);
  // width; ascent = height - descent of the font (6 - 5); descent = lheight + 1.
  EXPECT_EQ(size.right, 80);
  EXPECT_EQ(size.top, 29);
  EXPECT_EQ(size.bottom, 5);
  EXPECT_TRUE(reader.IsCDUpdateElement(5));
  EXPECT_EQ(reader.m_atUpdate[0].iInterval, 2);
  EXPECT_EQ(reader.m_atUpdate[1].iId, -1);

  // The element ends with /a; reading the page again registers nothing twice.
  pos = next;
  u8 word[HTML_WORD_MAX + 1];
  reader.ReadHtmlWord(MfwText(page), &pos, &next, &line, &size, nullptr, &st, word);
  EXPECT_STREQ(reinterpret_cast<char*>(word), "after");
  EXPECT_EQ(st.iElementKind, HTML_KIND_NONE);
  EXPECT_EQ(st.iActive, 1);
  tagMHF again;
  pos = 0;
  reader.ReadHtmlWord(MfwText(page), &pos, &next, &line, &size, nullptr, &again, nullptr);
  EXPECT_EQ(reader.m_atUpdate[1].iId, -1);
}

TEST_F(HtmlReader, CustomDrawnElementIsMeasuredOnceThroughTheNotification) {
  DrawTarget target;
  target.widen = 7;
  reader.m_pNotifyWnd = &target;
  std::vector<tagMRECT> sizes;
  const std::vector<std::string> words =
      Words("<a cdrw=\"8\" width=\"50\" height=\"12\" lheight=\"3\">gauge one</a> x", &sizes);
  EXPECT_EQ(words, (std::vector<std::string>{"gauge @D8", "one @D8", "x"}));
  ASSERT_EQ(target.seen.size(), 1u);
  const tagMHTMLDRAW& d = target.seen[0];
  EXPECT_EQ(d.u8Action, HTML_DRAW_MEASURE);
  EXPECT_EQ(d.iId, 8);
  EXPECT_EQ(d.left, 10);  // the line's left without xleft
  EXPECT_EQ(d.top, 20);
  EXPECT_EQ(d.right, 60);
  EXPECT_EQ(d.iBaseline, 32);
  EXPECT_EQ(d.bottom, 35);
  // The word takes the rectangle the target left; later words are text.
  EXPECT_EQ(sizes[0].left, 10);
  EXPECT_EQ(sizes[0].right, 57);
  EXPECT_EQ(sizes[0].top, 12);
  EXPECT_EQ(sizes[0].bottom, 3);
  EXPECT_EQ(sizes[1].right, 12);
}

TEST(HtmlReaderTag, ReadTagStopsAtItsDelimitersAndNineteenCharacters) {
  HTMLAccess r;
  struct Case {
    const char* text;
    int mode;
    const char* token;
    int end;
  } cases[] = {
      {"12#3\"", 6, "12", 2}, {"12#3\"", 1, "12#3", 4},
      {"ab>c", 6, "ab", 2},   {"ab>c d", 1, "ab>c", 4},
      {"x\ty", 1, "x", 1},    {"abcdefghijklmnopqrstuvwxyz", 1, "abcdefghijklmnopqrs", 19},
      {"", 6, "", 0},
  };
  for (const Case& c : cases) {
    u8 token[HTML_TOKEN_MAX + 1];
    int pos = 0;
    EXPECT_TRUE(r.ReadTag(MfwText(c.text), &pos, token, c.mode));
    EXPECT_STREQ(reinterpret_cast<char*>(token), c.token) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(HtmlReaderUpdates, IntervalsTicksAndAFullList) {
  HTMLAccess r;
  EXPECT_FALSE(r.NeedUpdate(0));
  struct Case {
    int ms;
    int interval;
  } cases[] = {{50, 1}, {0, 0}, {99, 1}, {100, 1}, {250, 2}, {1000, 10}};
  for (const Case& c : cases) {
    r.InitCDUpdate();
    ASSERT_TRUE(r.AddCDUpdate(5, c.ms));
    EXPECT_EQ(r.m_atUpdate[0].iInterval, c.interval) << c.ms;
  }
  r.InitCDUpdate();
  r.AddCDUpdate(5, 0);
  for (int tick : {1, 7, 9999}) EXPECT_TRUE(r.NeedUpdate(tick));
  r.InitCDUpdate();
  r.AddCDUpdate(4, 300);
  r.AddCDUpdate(6, 500);
  EXPECT_TRUE(r.NeedUpdate(3));
  EXPECT_TRUE(r.NeedUpdate(5));
  EXPECT_FALSE(r.NeedUpdate(7));
  EXPECT_TRUE(r.NeedUpdate(4, 9));
  EXPECT_FALSE(r.NeedUpdate(6, 9));
  EXPECT_FALSE(r.NeedUpdate(8, 10));

  // A full list has no end marker; every walk stays inside it.
  r.InitCDUpdate();
  for (int i = 1; i <= HTML_UPDATE_ENTRIES; ++i) ASSERT_TRUE(r.AddCDUpdate(i, 700));
  EXPECT_FALSE(r.AddCDUpdate(101, 100));
  EXPECT_TRUE(r.IsCDUpdateElement(100));
  EXPECT_FALSE(r.IsCDUpdateElement(101));
  EXPECT_FALSE(r.NeedUpdate(101, 7));
  EXPECT_FALSE(r.NeedUpdate(3));
}

}  // namespace
