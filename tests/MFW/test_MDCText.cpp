// Text drawn by the drawing context into the back buffer: glyph cells,
// anchors and alignment, format rectangles, underline, and lines of real text
// in every code page the panel's languages use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackBuffer.h"
#include "FontFixture.h"
#include "LDisplay.h"
#include "MDC.h"
#include "MFont.h"
#include "MResource.h"
#include "MTextLayout.h"
#include "MWnd.h"
#include "RcCompiler.h"

namespace {

const u8 kRed = 0xE0, kBlue = 0x03;
const u32 kRedRGB = 0xFF0000, kWhiteRGB = 0xFFFFFF;

u8* T(const char* s) { return reinterpret_cast<u8*>(const_cast<char*>(s)); }

class TinyText : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshBackBuffer();
    g_GlobalClipRect = {0, 0, 0, 0};
    m_blob = TinyFontBlob();
    MfwSetFontBlob(m_blob.data());
    dc.SetFont(7, 1);  // font record 9, the fixture's only one
    dc.m_u8TextColor = kRed;
    dc.m_u8BkColor = kBlue;
  }
  void TearDown() override { MfwSetFontBlob(g_au8SysFontData); }
  // The top-left pixels of the glyphs drawn: each fixture glyph inks only
  // its cell's top-left pixel.
  static PxSet Origins() { return PixelsOf(kRedRGB); }
  std::vector<u8> m_blob;
  MDC dc;
};

TEST_F(TinyText, GlyphCellsOpaqueAndTransparent) {
  EXPECT_EQ(dc.m_Font.u16Id, 9);
  EXPECT_EQ(dc.DrawPrintChar('a', 10, 20, false), 4);
  EXPECT_EQ(Origins(), PxSet({{10, 20}}));          // 0x80: only the leftmost column
  EXPECT_EQ(DrawnPixels(), Block(10, 20, 13, 25));  // the whole 4 x 6 cell painted
  FreshBackBuffer();
  dc.m_bTransparentText = 1;
  dc.DrawPrintChar('a', 10, 20, false);
  EXPECT_EQ(DrawnPixels(), PxSet({{10, 20}}));  // no background pixels
  FreshBackBuffer();
  dc.DrawPrintChar(200, 10, 20, false);  // outside first..last: the default glyph, 3 wide
  EXPECT_EQ(dc.DrawPrintChar(200, 10, 20, false), 3);
}

TEST_F(TinyText, AnchorsOfTheAlignmentFlags) {
  dc.m_bTransparentText = 1;
  const struct {
    u32 align;
    const char* text;
    PxSet origins;
  } cases[] = {
      {0x08 | 0x02, "a", {{100, 46}}},                // baseline: y + 1 - ascent
      {0x08, "a", {{100, 46}}},                       // no vertical flag: baseline
      {0x08 | 0x01, "a", {{100, 50}}},                // top
      {0x08 | 0x04, "a\nb", {{100, 40}, {100, 44}}},  // bottom: y + (1 - h) x lines
      {0x08 | 0x40, "a\nb", {{100, 46}, {100, 50}}},  // centre: y - (2 x (1 - 2) + 5 x 2) / 2
      {0x10 | 0x01, "a.", {{99, 50}, {103, 50}}},     // centred odd width 5: x + 1 - 5 / 2
      {0x20 | 0x01, "a.", {{96, 50}, {100, 50}}},     // right: x + 1 - W
  };
  for (const auto& k : cases) {
    FreshBackBuffer();
    dc.m_u32TextAlign = k.align;
    dc.TextOut(100, 50, T(k.text));
    EXPECT_EQ(Origins(), k.origins) << std::hex << k.align;
  }
}

TEST_F(TinyText, FormatRectangleFillsWrapsAndRestoresTheContext) {
  MRect rc = {20, 30, 32, 60};
  const i32 end = dc.TextOut(&rc, T("aaa bbb"), 0x08 | 0x01, kRed);
  EXPECT_EQ(Origins(), PxSet({{20, 30}, {24, 30}, {28, 30}, {20, 34}, {24, 34}, {28, 34}}));
  EXPECT_EQ(BackBufferPixel(31, 59), kWhiteRGB);  // the rectangle is filled first
  EXPECT_EQ(end, 32);
  EXPECT_EQ(dc.m_u32TextAlign, 10u);
  EXPECT_EQ(dc.m_u32TextFormat, 0x1000u);
  EXPECT_EQ(dc.m_u8TextColor, kRed);
  EXPECT_EQ(dc.m_rcFormat.right, 0);

  FreshBackBuffer();
  dc.TextOut(&rc, T("aaa"), 0x08 | 0x01 | MFW_TF_TRANSPARENT, kRed);
  EXPECT_EQ(DrawnPixels(), PxSet({{20, 30}, {24, 30}, {28, 30}}));
}

TEST_F(TinyText, CountingDrawsNothingEvenWithUnderlineAndFrame) {
  dc.m_u32TextFormat = MFW_TF_UNDERLINE | MFW_TF_FRAME;
  i32 endX = 0;
  EXPECT_EQ(dc.FormatTextLines(10, 10, T("ab\ncd"), false, &endX, false), 2);
  EXPECT_TRUE(DrawnPixels().empty());
  EXPECT_EQ(dc.GetNumberOfLines(T("ab\ncd")), 2);
  EXPECT_TRUE(DrawnPixels().empty());
}

TEST_F(TinyText, UnderlineOnTheCellsLastRow) {
  dc.m_bTransparentText = 1;
  dc.m_u32TextFormat = MFW_TF_UNDERLINE;
  dc.m_u32TextAlign = 0x08 | 0x01;
  dc.m_u8PenColor = kBlue;
  const i32 end = dc.TextOut(10, 10, T("ab"));
  EXPECT_EQ(end, 18);
  PxSet want = Block(10, 15, 17, 15);  // a line's end point is not drawn
  want.insert({10, 10});
  want.insert({14, 10});
  EXPECT_EQ(PixelsOf(kRedRGB), want);
  EXPECT_EQ(dc.m_u8PenColor, kBlue);
}

TEST_F(TinyText, LineCountingMovesTheFormatRectangleDown) {
  dc.m_u32TextFormat = MFW_TF_FORMATRECT;
  dc.m_rcFormat = {5, 10, 100, 100};
  EXPECT_EQ(dc.GetNumberOfLines(T("a")), 1);
  EXPECT_EQ(dc.m_rcFormat.top, 15);  // the ascent stays added
  dc.GetNumberOfLines(T("a"));
  EXPECT_EQ(dc.m_rcFormat.top, 20);
  dc.m_rcFormat = {0, 0, 0, 100};  // no format rectangle: nothing moves
  dc.GetNumberOfLines(T("a"));
  EXPECT_EQ(dc.m_rcFormat.top, 0);
}

TEST_F(TinyText, SetFontReturnsThePreviousIdAndFallsBack) {
  EXPECT_EQ(dc.SetFont(3, 1), 7);  // font 5 is missing: record 9 and id 9
  EXPECT_EQ(dc.m_iFontId, 9);
  EXPECT_EQ(dc.m_Font.u16Id, 9);
}

TEST_F(TinyText, StringResourcesComeThroughTheOwnersBlob) {
  rc::Compiler c;
  ASSERT_TRUE(c.SetLanguages({"en"}));
  ASSERT_TRUE(c.AddText("strings", "5 * \"ab\"\n", "s.str"));
  ASSERT_TRUE(c.Build());
  const rc::Bytes blob = c.Blob();
  dc.m_bTransparentText = 1;
  dc.m_u32TextAlign = 0x08 | 0x01;
  EXPECT_EQ(dc.TextOut(10, 10, 5), 10);  // no owner: nothing drawn, the anchor x back
  MWnd owner;
  owner.m_pu8ResourceBlob = blob.data();
  dc.m_pWnd = &owner;
  EXPECT_EQ(dc.TextOut(10, 10, 5), 18);
  EXPECT_EQ(Origins(), PxSet({{10, 10}, {14, 10}}));
  EXPECT_EQ(dc.TextOut(10, 10, 6), 10);  // no such string
  MRect rc = {30, 30, 60, 60};
  EXPECT_EQ(dc.TextOut(&rc, 6, 0x09, kRed), 0);
  EXPECT_EQ(dc.TextOut(&rc, 5, 0x09 | MFW_TF_TRANSPARENT, kRed), 38);
  EXPECT_EQ(Origins(), PxSet({{10, 10}, {14, 10}, {30, 30}, {34, 30}}));
  dc.m_pWnd = nullptr;
}

// What the text-fit observer hears: a copy of each report, the text kept.
struct FitReport {
  std::string text;
  MRect avail;
  i32 width, height;
  bool cut;
  MWnd* wnd;
};
std::vector<FitReport> g_fits;
void RecordFit(const tagMTEXTFIT* f) {
  if (f->bFits) return;
  g_fits.push_back({reinterpret_cast<const char*>(f->pu8Text), f->rcAvail, f->i32NeedWidth, f->i32NeedHeight,
                    f->bLinesCut, f->pWnd});
}

class TextFit : public TinyText {
 protected:
  void SetUp() override {
    TinyText::SetUp();
    g_fits.clear();
    MfwSetTextFitObserver(RecordFit);
    dc.m_bTransparentText = 1;
    dc.m_rcClip = {10, 10, 30, 20};
  }
  void TearDown() override {
    MfwSetTextFitObserver(nullptr);
    dc.m_pWnd = nullptr;
    TinyText::TearDown();
  }
};

// Only inked pixels past the rectangle count (each fixture glyph inks its
// cell's top-left pixel); the widest line's ink is the width needed.
TEST_F(TextFit, InkPastTheRectangleIsReported) {
  const struct {
    u32 align;
    i32 x;
    const char* text;
    i32 width;  // 0: fits, nothing reported
  } cases[] = {
      {0x08 | 0x01, 10, "aaaaaa", 0},        // last ink on the right edge; its blank cell past it
      {0x08 | 0x01, 10, "aaaaaaa", 25},      // one glyph's ink past the right edge
      {0x08 | 0x01, 10, "aa\naaaaaaa", 25},  // the widest line counts
      {0x10 | 0x01, 20, "aaaaaaa", 25},      // centred: cut on the left as well
      {0x08 | 0x01, 10, "a\na\na", 0},       // three rows 10, 14, 18 inside
      {0x08 | 0x01, 10, "a\na\na\na", 1},    // the fourth line's ink below the bottom
      {0x08 | 0x01, 10, "", 0},
  };
  for (const auto& k : cases) {
    g_fits.clear();
    dc.m_u32TextAlign = k.align;
    dc.TextOut(k.x, 10, T(k.text));
    SCOPED_TRACE(k.text);
    if (!k.width) {
      EXPECT_TRUE(g_fits.empty());
      continue;
    }
    ASSERT_EQ(g_fits.size(), 1u);
    EXPECT_EQ(g_fits[0].text, k.text);
    EXPECT_EQ(g_fits[0].width, k.width);
    EXPECT_EQ(g_fits[0].avail.left, 10);
    EXPECT_EQ(g_fits[0].avail.right, 30);
    EXPECT_FALSE(g_fits[0].cut);
  }
}

TEST_F(TextFit, TheWindowsRectangleLimitsTheContexts) {
  MWnd owner;
  owner.m_rcWindow = {10, 10, 20, 40};
  dc.m_pWnd = &owner;
  dc.m_u32TextAlign = 0x08 | 0x01;
  dc.TextOut(10, 10, T("aaa"));
  EXPECT_TRUE(g_fits.empty());
  dc.TextOut(10, 10, T("aaaa"));
  ASSERT_EQ(g_fits.size(), 1u);
  EXPECT_EQ(g_fits[0].avail.right, 20);
  EXPECT_EQ(g_fits[0].avail.bottom, 20);
  EXPECT_EQ(g_fits[0].wnd, &owner);
}

// Wrapped text: the format rectangle holds (bottom - 2 - top) / 4 lines of
// the fixture font; more are cut off behind the layout's "...".
TEST_F(TextFit, WrappedLinesBeyondTheFormatRectangleAreReported) {
  dc.m_rcClip = {0, 0, 799, 479};
  MRect rc = {20, 30, 32, 40};  // two lines
  dc.TextOut(&rc, T("aaa bbb"), 0x08 | 0x01 | MFW_TF_TRANSPARENT, kRed);
  EXPECT_TRUE(g_fits.empty());
  dc.TextOut(&rc, T("aaa bbb ccc"), 0x08 | 0x01 | MFW_TF_TRANSPARENT, kRed);
  ASSERT_EQ(g_fits.size(), 1u);
  EXPECT_TRUE(g_fits[0].cut);
  EXPECT_EQ(g_fits[0].height, 3 * 4 + 2);
  EXPECT_EQ(g_fits[0].avail.top, 30);
  EXPECT_EQ(g_fits[0].avail.bottom, 40);
}

// Lines of real text in the fonts the build drew: every glyph cell holds
// exactly its glyph's ink, at the place the measuring gives.
TEST(RealText, EachCodePageDrawsItsGlyphsWhereTheLayoutSays) {
  const struct {
    int lang;
    const char* text;  // in the language's code page
    int font;
  } cases[] = {
      {1,
       "Gr\xFC\xDF"
       "e Ag",
       11},  // 1252
      {12,
       "\xC8"
       "e\x9A"
       "tina \xF5",
       75},  // 1250: C caron, s caron, o double acute
      {11,
       "T\xFCrk\xE7"
       "e \xF0\xFE",
       107},                                     // 1254: g breve, s cedilla
      {13, "\xD0\xF3\xF1\xF1\xEA\xE8\xE9", 43},  // 1251
  };
  for (const auto& k : cases) {
    FreshBackBuffer();
    g_GlobalClipRect = {0, 0, 0, 0};
    MfwSetLanguageIndex(k.lang);
    MDC dc;
    EXPECT_EQ(dc.m_Font.u16Id, k.font) << k.lang;
    dc.m_bTransparentText = 1;
    dc.m_u8TextColor = kRed;
    dc.m_u32TextAlign = 0x08 | 0x01;
    const int x0 = 40, y0 = 100;
    const u8* text = reinterpret_cast<const u8*>(k.text);
    const i32 end = dc.TextOut(x0, y0, text);
    EXPECT_EQ(end, x0 + dc.GetTextLength(text));
    PxSet want;
    int x = x0;
    for (const u8* p = text; *p; ++p) {
      const MGlyphTable g(dc.m_Font.pu8GlyphTable, static_cast<u8>(MfwGlyphIndex(&dc.m_Font, *p)));
      const int bpr = (g.m_u8Width + 7) / 8;
      for (int r = 0; r < dc.m_Font.u8Height; ++r)
        for (int c = 0; c < g.m_u8Width; ++c)
          if ((dc.m_Font.pu8Bitmaps[g.m_u16Offset + r * bpr + c / 8] >> (7 - c % 8)) & 1)
            want.insert({x + c, y0 + r});
      x += g.m_u8Width;
    }
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(PixelsOf(kRedRGB), want) << k.lang;
    EXPECT_EQ(DrawnPixels(), want) << k.lang;
  }
  MfwSetLanguageIndex(0);
}

}  // namespace
