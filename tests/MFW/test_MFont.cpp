// Font records, the font choice per language, measuring and the line layout.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "FontFixture.h"
#include "MFont.h"
#include "MResource.h"
#include "MTextLayout.h"
#include "MTypes.h"

namespace {

// Exercises font lookup, text measuring and line layout twice over: first against a small font
// built in memory, where widths can be added by hand, then against the built-in font data. The
// fixture swaps the registered font blob and loads record 9 for its tests. Layout results are
// captured by a text sink that stores glyphs, underlines and frames instead of painting them. The
// registered blob and the language index are state shared by all tests in the process, so tests
// that change either put the default back when they finish.
class TinyFont : public testing::Test {
 protected:
  void SetUp() override {
    m_blob = TinyFontBlob();
    MfwSetFontBlob(m_blob.data());
    ASSERT_TRUE(GetSystemFont(9, &m_font));
  }
  // The blob is registered by raw pointer and m_blob dies with the fixture, so the built-in data
  // must be registered again before a later test looks up a system font.
  void TearDown() override { MfwSetFontBlob(g_au8SysFontData); }
  std::vector<u8> m_blob;
  tagFONT m_font;
};

TEST_F(TinyFont, Measuring) {
  EXPECT_EQ(m_font.u8Height, 6);
  EXPECT_EQ(m_font.u8Ascent, 5);
  EXPECT_EQ(MfwGetTextLength(&m_font, MfwText("ab c")), 4 + 4 + 2 + 4);
  EXPECT_EQ(MfwGetTextLength(&m_font, MfwText("\x01\xff")), 6);  // outside first..last: the default's width
  EXPECT_EQ(MfwGetTextLength(&m_font, nullptr), 0);
  // A count of 0 measures the whole text, and one beyond the end (9 for "abc") stops at the
  // terminator. A negative count gives width 0 but still one line's height, while an empty text
  // has no height either.
  const struct {
    const char* text;
    i32 n, w, h;
  } cases[] = {{"abc", 0, 12, 6}, {"abc", 2, 8, 6}, {"abc", 9, 12, 6}, {"abc", -1, 0, 6}, {"", 0, 0, 0}};
  for (const auto& k : cases) {
    // Neither -5 is an expected result, so a case passes only if the call writes both outputs,
    // even for the empty text.
    i32 w = -5, h = -5;
    MfwGetTextExtent(&m_font, MfwText(k.text), k.n, &w, &h);
    EXPECT_EQ(w, k.w) << k.text << " " << k.n;
    EXPECT_EQ(h, k.h) << k.text << " " << k.n;
  }
  // A count stops the walk before the byte behind it is read: one character
  // without a terminator on the heap (AddressSanitizer sees a read past it).
  std::unique_ptr<u8[]> one(new u8[1]{'a'});
  i32 w = 0;
  MfwGetTextExtent(&m_font, one.get(), 1, &w, nullptr);
  EXPECT_EQ(w, 4);
}

TEST_F(TinyFont, RefusesRecordsWhoseGlyphsLieOutside) {
  std::vector<u8> b = m_blob;
  // The record starts 4 bytes into the blob and its glyph table 23 bytes after that, with 3 bytes
  // per glyph counted from code 31. The last byte of an entry belongs to the bitmap offset.
  b[4 + 23 + 3 * ('z' - 31) + 2] = 0x40;  // the last glyph's bitmap far past the record
  MfwSetFontBlob(b.data());
  tagFONT f;
  EXPECT_FALSE(GetSystemFont(9, &f));
  // Assigning a vector of equal size refills the existing buffer, so the pointer registered above
  // now sees the repaired bytes and the next lookup fails only because of the length changed
  // below.
  b = m_blob;
  b[4 + 4] = 7;  // a record length below its header ends the walk
  EXPECT_FALSE(GetSystemFont(9, &f));
}

// Records every glyph drawn; the text of each row of lines.
struct Recorder : MTextSink {
  // Keyed by y, so iteration runs from the top line down. Glyphs are appended in drawing order,
  // and two lines at the same y would merge into one string.
  std::map<i32, std::string> rows;
  std::map<i32, i32> startX;
  std::vector<std::string> calls;
  // Only the first glyph at a given y sets startX. The width returned is the advance of the glyph,
  // so font must be set before the recorder is handed to the layout.
  i32 DrawGlyph(u8 ch, i32 x, i32 y) override {
    if (!startX.count(y)) startX[y] = x;
    rows[y] += static_cast<char>(ch);
    return MfwCharWidth(font, ch);
  }
  void DrawUnderline(i32 x1, i32 x2, i32 y) override {
    calls.push_back("underline " + std::to_string(x1) + "-" + std::to_string(x2) + "@" + std::to_string(y));
  }
  void DrawFrame(i32 l, i32 t, i32 r, i32 b) override {
    calls.push_back("frame " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                    std::to_string(b));
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.second);
    return out;
  }
  const tagFONT* font = nullptr;
};

TEST_F(TinyFont, LineLayoutTable) {
  // Letters are 4 wide, a blank 2 and a dot 1. "aaa bbb" takes 12 + 2 + 12 = 26 and just fits a
  // width of 26. With width 12, "bb..." takes 8 + 3 = 11, while a third b would make 15. In the
  // last case "a b c dd..." comes to 29 of 30, and one more d would need 33.
  const struct {
    const char* what;
    const char* text;
    u32 format;
    i32 width, height;  // of the format rectangle
    std::vector<std::string> lines;
  } cases[] = {
      {"empty line between newlines is no line", "ab\n\ncd", 0, 0, 0, {"ab", "cd"}},
      {"no wrap without the format flag", "aaa bbb ccc", 0, 10, 100, {"aaa bbb ccc"}},
      {"wrap at two words", "aaa bbb ccc", MFW_TF_FORMATRECT, 26, 100, {"aaa bbb", "ccc"}},
      {"the blank after a wrap is dropped", "aaa bbb", MFW_TF_FORMATRECT, 12, 100, {"aaa", "bbb"}},
      {"of two blanks one stays", "aaa  bbb", MFW_TF_FORMATRECT, 12, 100, {"aaa", " bbb"}},
      {"an overlong word stands alone",
       "aa bbbbbbbb cc",
       MFW_TF_FORMATRECT,
       12,
       100,
       {"aa", "bbbbbbbb", "cc"}},
      {"a one-letter first word breaks too", "a bbb", MFW_TF_FORMATRECT, 12, 100, {"a", "bbb"}},
      {"a leading blank is no break", " bbbbbbb", MFW_TF_FORMATRECT, 12, 100, {" bbbbbbb"}},
      {"newline inside a format rectangle", "ab\ncd", MFW_TF_FORMATRECT, 100, 100, {"ab", "cd"}},
      {"two lines, the last one shortened to fit with its dots",
       "aaa bbb ccc ddd",
       MFW_TF_FORMATRECT,
       12,
       10,
       {"aaa", "bb..."}},
      {"a line limit of at least one", "aaa bbb", MFW_TF_FORMATRECT, 12, 0, {"aa..."}},
      {"a shortened line keeps its blanks", "a b c dddd", MFW_TF_FORMATRECT, 30, 0, {"a b c dd..."}},
  };
  for (const auto& k : cases) {
    const tagMTEXTLAYOUT lay{&m_font, MFW_TA_LEFT, k.format, 0, 0, k.width, k.height};
    Recorder rec;
    rec.font = &m_font;
    const i32 n = MfwFormatTextLines(lay, 0, 0, MfwText(k.text), &rec, nullptr);
    EXPECT_EQ(rec.Lines(), k.lines) << k.what;
    EXPECT_EQ(n, static_cast<i32>(k.lines.size())) << k.what;
    // Counting draws nothing and gives the same count.
    EXPECT_EQ(MfwFormatTextLines(lay, 0, 0, MfwText(k.text), nullptr, nullptr), n) << k.what;
  }
}

TEST_F(TinyFont, LinePlacement) {
  // The x of a right-aligned line is its last column: width 12 at x 50 starts at 50 + 1 - 12 = 39
  // and ends at 51, one past the final pixel. Centring the same line gives 50 + 1 - 6 = 45 and an
  // end of 57.
  const struct {
    u32 align;
    i32 x;
    const char* text;
    std::vector<i32> xs;  // start of each line
    i32 endX;
  } cases[] = {
      {MFW_TA_LEFT, 50, "a.\naaa", {50, 50}, 62},
      {0, 50, "a.", {50}, 55},                       // no horizontal flag: left
      {MFW_TA_CENTER, 50, "a.\naaa", {49, 45}, 57},  // odd width 5 starts at x + 1 - 5 / 2
      {MFW_TA_RIGHT, 50, "a.\naaa", {46, 39}, 51},
  };
  for (const auto& k : cases) {
    const tagMTEXTLAYOUT lay{&m_font, k.align, 0, 0, 0, 0, 0};
    Recorder rec;
    rec.font = &m_font;
    i32 endX = 0;
    MfwFormatTextLines(lay, k.x, 7, MfwText(k.text), &rec, &endX);
    std::vector<i32> xs;
    std::vector<i32> ys;
    for (const auto& s : rec.startX) {
      ys.push_back(s.first);
      xs.push_back(s.second);
    }
    EXPECT_EQ(xs, k.xs) << k.align;
    EXPECT_EQ(endX, k.endX) << k.align;
    // Cases with a single line have no second y to compare.
    if (ys.size() == 2) {
      EXPECT_EQ(ys, (std::vector<i32>{7, 11}));  // lines height - 2 apart
    }
  }
}

TEST_F(TinyFont, UnderlineAndFrame) {
  Recorder rec;
  rec.font = &m_font;
  i32 endX = 0;
  tagMTEXTLAYOUT lay{&m_font, MFW_TA_LEFT, MFW_TF_UNDERLINE, 0, 0, 0, 0};
  // The underline lies on the ascent row: 20 + 5 = 25 for the first line and 24 + 5 = 29 for the
  // second. Its right end is exclusive, 10 + 8 = 18 for "ab".
  MfwFormatTextLines(lay, 10, 20, MfwText("ab\nc"), &rec, &endX);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"underline 10-18@25", "underline 10-14@29"}));

  Recorder framed;
  framed.font = &m_font;
  lay.u32Format = MFW_TF_FRAME;
  MfwFormatTextLines(lay, 10, 20, MfwText("ab"), &framed, &endX);
  // One "a" width of margin each side; the frame closes one row below the next line's top.
  EXPECT_EQ(framed.startX[20], 14);
  EXPECT_EQ(framed.calls, (std::vector<std::string>{"frame 10,20,26,25"}));
  // The end includes the right margin: 10 + 4 + 8 + 4 = 26.
  EXPECT_EQ(endX, 26);
}

TEST(FontChoice, MapsIdsToRecordsPerSetAndLanguage) {
  // For id 9 in set 0 the language picks 11, 43, 75 or 107, which lie 32 apart. Set 1 gives 11
  // even for languages 13 and 11, and set 2 gives 43 for language 11. The step is not a plain sum
  // everywhere: id 4 is record 5 in set 1 but 39 in set 2, which id 5 shares.
  const struct {
    int lang, id, set, font;
  } cases[] = {
      {1, 4, 1, 5},   {1, 4, 2, 39},   {1, 5, 2, 39},  {1, 20, 0, 14}, {13, 20, 0, 46},
      {1, -1, 1, 1},  {1, 1, 0, 3},    {1, 3, 0, 5},   {1, 4, 0, 5},   {1, 9, 0, 11},
      {13, 9, 0, 43}, {13, 9, 1, 11},  {12, 9, 0, 75}, {20, 9, 0, 75}, {29, 9, 0, 75},
      {32, 4, 0, 69}, {11, 9, 0, 107}, {11, 9, 2, 43}, {11, 9, 1, 11},
  };
  for (const auto& k : cases) {
    MfwSetLanguageIndex(k.lang);
    EXPECT_EQ(MfwMapFontId(k.id, static_cast<u8>(k.set)), k.font) << k.lang << " " << k.id << " " << k.set;
  }
  MfwSetLanguageIndex(0);
}

// The fonts the build drew.
TEST(SystemFonts, EveryRecordHasItsMetricsAndFitsItsCell) {
  // Columns are id, average width, height, ascent, first, last and default character, in the order
  // of got below.
  const int metrics[][7] = {
      {1, 8, 10, 8, 32, 255, 96},    {3, 10, 11, 9, 30, 255, 31},   {4, 14, 15, 12, 30, 255, 31},
      {5, 11, 14, 11, 31, 255, 31},  {6, 11, 14, 11, 31, 255, 31},  {7, 14, 16, 13, 31, 255, 31},
      {8, 14, 16, 13, 31, 255, 31},  {9, 21, 23, 19, 30, 255, 31},  {10, 21, 24, 19, 30, 255, 31},
      {11, 26, 28, 23, 30, 255, 31}, {12, 25, 30, 24, 30, 255, 31}, {13, 30, 35, 28, 30, 255, 31},
      {14, 24, 29, 23, 31, 255, 31}, {35, 10, 12, 9, 30, 255, 31},  {36, 10, 11, 9, 30, 255, 31},
      {37, 13, 14, 11, 30, 255, 31}, {38, 13, 14, 11, 30, 255, 31}, {39, 14, 16, 13, 30, 255, 31},
      {40, 14, 16, 13, 30, 255, 31}, {41, 17, 18, 15, 30, 255, 31}, {42, 18, 19, 15, 30, 255, 31},
      {43, 21, 23, 19, 30, 255, 31}, {44, 22, 24, 19, 30, 255, 31}, {45, 26, 27, 21, 30, 255, 31},
      {46, 27, 29, 23, 30, 255, 31},
  };
  for (const auto& m : metrics) {
    for (int offset : {0, 64, 96}) {
      if (offset && (m[0] == 6 || m[0] >= 35)) continue;  // copies exist of the selectable normal fonts
      tagFONT f;
      ASSERT_TRUE(GetSystemFont(m[0] + offset, &f)) << m[0] + offset;
      // Taking the offset off the id lets one row check the base record and its copies, for
      // instance 11, 75 and 107.
      const int got[7] = {f.u16Id - offset, f.u8AveWidth, f.u8Height,     f.u8Ascent,
                          f.u8FirstChar,    f.u8LastChar, f.u8DefaultChar};
      for (int k = 0; k < 7; ++k) EXPECT_EQ(got[k], m[k]) << "font " << m[0] + offset << " field " << k;
      // The counter must be an int: the last character is 255, and a u8 would wrap to 0 and never
      // leave the loop. u8AveWidth serves here as the upper bound of the glyph widths, not as
      // their mean.
      for (int c = f.u8FirstChar; c <= f.u8LastChar; ++c)
        EXPECT_LE(MfwCharWidth(&f, static_cast<u8>(c)), f.u8AveWidth);
    }
  }
}

// Ink of one glyph as rows of bits.
std::vector<u32> Ink(const tagFONT& f, u8 ch) {
  const MGlyphTable g(f.pu8GlyphTable, static_cast<u8>(MfwGlyphIndex(&f, ch)));
  // Rows are padded to whole bytes, so a glyph 10 wide takes 2 bytes per row. The u32 holds 4
  // bytes, enough for widths up to 32; wider glyphs would lose their leftmost bits.
  const int bpr = (g.m_u8Width + 7) / 8;
  std::vector<u32> rows;
  for (int r = 0; r < f.u8Height; ++r) {
    u32 v = 0;
    for (int b = 0; b < bpr; ++b) v = v << 8 | f.pu8Bitmaps[g.m_u16Offset + r * bpr + b];
    rows.push_back(v);
  }
  return rows;
}

TEST(SystemFonts, EachCodePageSetDrawsItsOwnLetters) {
  tagFONT latin, central, turkish, cyrillic;
  ASSERT_TRUE(GetSystemFont(11, &latin));
  ASSERT_TRUE(GetSystemFont(75, &central));
  ASSERT_TRUE(GetSystemFont(107, &turkish));
  ASSERT_TRUE(GetSystemFont(43, &cyrillic));
  // Vectors of different length compare unequal whatever they contain, so the inequalities mean
  // something only between fonts of equal height. Records 11, 75 and 107 all have 28 rows; 43 has
  // 23 and is therefore compared with 9.
  const std::vector<u32> none(latin.u8Height, 0);
  EXPECT_EQ(Ink(latin, ' '), none);
  EXPECT_NE(Ink(latin, 'A'), none);
  EXPECT_EQ(Ink(latin, 'A'), Ink(central, 'A'));    // ASCII is the same everywhere
  EXPECT_NE(Ink(latin, 0xE8), Ink(central, 0xE8));  // e grave against c caron
  EXPECT_NE(Ink(latin, 0xF0), Ink(turkish, 0xF0));  // eth against g breve
  tagFONT cyr9;
  ASSERT_TRUE(GetSystemFont(9, &cyr9));             // same size as 43, code page 1252
  EXPECT_NE(Ink(cyr9, 0xD0), Ink(cyrillic, 0xD0));  // Eth against Er
  EXPECT_NE(Ink(latin, 31), none);                  // the missing-character box
  EXPECT_NE(Ink(latin, 30), Ink(latin, 31));
  EXPECT_EQ(Ink(latin, 0x81), Ink(latin, 31));  // a code page 1252 leaves empty
}

TEST(SystemFonts, AGlyphOfItsOwnOnlyForTheCodesItsCodePageHolds) {
  // Being inside first..last is not enough: 0x81 lies in the range of font 11 but shows the box,
  // so it is not its own. Code 31, the box itself, counts as a glyph in font 11, whose range
  // starts at 30, but not in font 1, which starts at 32.
  const struct {
    int font;
    u8 code;
    bool own;
  } cases[] = {
      {11, 'A', true},  {11, 0x80, true},  {11, 0xE8, true}, {11, 0x81, false}, {11, 0x8D, false},
      {75, 0x9C, true}, {75, 0x81, false}, {43, 0xFF, true}, {43, 0x98, false}, {107, 0xF0, true},
      {11, 31, true},   {11, 29, false},   {1, 31, false},
  };
  for (const auto& c : cases) {
    tagFONT f;
    ASSERT_TRUE(GetSystemFont(c.font, &f));
    EXPECT_EQ(MfwFontHasGlyph(&f, c.code), c.own)
        << "font " << c.font << " code " << static_cast<int>(c.code);
  }
  EXPECT_FALSE(MfwFontHasGlyph(nullptr, 'A'));
}

TEST(SystemFonts, MissingChoiceFallsBackToFont9OfTheSet) {
  tagFONT f;
  // Languages 12 and 11 land on the copies of record 9, at 9 + 64 = 73 and 9 + 96 = 105. Language
  // 13 stays at 9, although id 9 gives it a record 32 higher than language 1.
  const int cases[][2] = {{1, 9}, {13, 9}, {12, 73}, {11, 105}};
  for (const auto& k : cases) {
    MfwSetLanguageIndex(k[0]);
    ASSERT_TRUE(MfwSelectFont(&f, 0, 0));
    EXPECT_EQ(f.u16Id, k[1]) << k[0];
  }
  MfwSetLanguageIndex(0);
}

}  // namespace
