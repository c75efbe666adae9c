// fontgen: rasterises the panel's system fonts from a TrueType font with
// FreeType into the font blob the framework draws text from.
//
//   fontgen --font <regular.ttf> [--bin <out.bin>] [--cpp <out.cpp> --symbol <name>]
//
// Every font record has fixed metrics (width field, height, ascent, first,
// last and default code); each is drawn for the 8-bit code page of the
// languages that use it: the normal set in code page 1252, the alternate set
// in 1251, and copies of the normal set in 1250 and 1254. Codes 30 and 31 are
// drawn here: 31 is the box shown for a missing character, 30 a solid block.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "RcCompiler.h"

namespace {

typedef rc::Bytes Bytes;

struct FontSpec {
  int id, avgWidth, height, ascent, first, last, defaultChar;
  const char* codePage;
};

// The system fonts in the order they stand in the blob.
const FontSpec kFonts[] = {
    {5, 11, 14, 11, 31, 255, 31, "CP1252"},  {6, 11, 14, 11, 31, 255, 31, "CP1252"},
    {1, 8, 10, 8, 32, 255, 96, "CP1252"},    {7, 14, 16, 13, 31, 255, 31, "CP1252"},
    {8, 14, 16, 13, 31, 255, 31, "CP1252"},  {14, 24, 29, 23, 31, 255, 31, "CP1252"},
    {3, 10, 11, 9, 30, 255, 31, "CP1252"},   {4, 14, 15, 12, 30, 255, 31, "CP1252"},
    {9, 21, 23, 19, 30, 255, 31, "CP1252"},  {10, 21, 24, 19, 30, 255, 31, "CP1252"},
    {11, 26, 28, 23, 30, 255, 31, "CP1252"}, {12, 25, 30, 24, 30, 255, 31, "CP1252"},
    {13, 30, 35, 28, 30, 255, 31, "CP1252"}, {37, 13, 14, 11, 30, 255, 31, "CP1251"},
    {38, 13, 14, 11, 30, 255, 31, "CP1251"}, {39, 14, 16, 13, 30, 255, 31, "CP1251"},
    {40, 14, 16, 13, 30, 255, 31, "CP1251"}, {46, 27, 29, 23, 30, 255, 31, "CP1251"},
    {35, 10, 12, 9, 30, 255, 31, "CP1251"},  {36, 10, 11, 9, 30, 255, 31, "CP1251"},
    {41, 17, 18, 15, 30, 255, 31, "CP1251"}, {42, 18, 19, 15, 30, 255, 31, "CP1251"},
    {43, 21, 23, 19, 30, 255, 31, "CP1251"}, {44, 22, 24, 19, 30, 255, 31, "CP1251"},
    {45, 26, 27, 21, 30, 255, 31, "CP1251"},
};
// The normal fonts that a font id selects get a copy per further code page,
// at the normal font's id plus this offset.
const struct {
  int offset;
  const char* codePage;
} kCodePageSets[] = {{64, "CP1250"}, {96, "CP1254"}};
const int kSelectable[] = {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14};

struct Glyph {
  int width = 0;
  std::vector<uint8_t> ink;  // height x width, 1 = ink
};

// The Unicode character of an 8-bit code, or 0 when the code page has none.
uint32_t ToUnicode(uint8_t code, const char* codePage) {
  iconv_t cd = iconv_open("UTF-32LE", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in = static_cast<char>(code);
  uint8_t out[4] = {0};
  char* ip = &in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 1, ol = 4;
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0;
  iconv_close(cd);
  return ok ? static_cast<uint32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : 0;
}

class Rasteriser {
 public:
  bool Open(const char* path) {
    return FT_Init_FreeType(&m_lib) == 0 && FT_New_Face(m_lib, path, 0, &m_face) == 0 &&
           m_face->units_per_EM > 0;
  }
  ~Rasteriser() {
    if (m_face) FT_Done_Face(m_face);
    if (m_lib) FT_Done_FreeType(m_lib);
  }

  // The size in pixels per em that fits the face's ascender into the ascent
  // rows and its whole height into the cell.
  double PixelSize(const FontSpec& f) const {
    const double asc = static_cast<double>(m_face->ascender) / m_face->units_per_EM;
    const double desc = -static_cast<double>(m_face->descender) / m_face->units_per_EM;
    return std::min(f.ascent / asc, f.height / (asc + desc));
  }

  // The cell rows character u takes at ppem with the baseline raised by
  // raise rows (they may lie outside the cell); false when the face lacks it.
  bool Rows(uint32_t u, const FontSpec& f, double ppem, int raise, int* top, int* bottom) {
    const FT_UInt index = FT_Get_Char_Index(m_face, u);
    if (index == 0) return false;
    FT_Set_Transform(m_face, nullptr, nullptr);
    FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(ppem * 64), 72, 72);
    if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot s = m_face->glyph;
    *top = f.ascent - raise - s->bitmap_top;
    *bottom = *top + static_cast<int>(s->bitmap.rows) - 1;
    return true;
  }

  // Draws character u into a cell of the font; false when the face lacks it.
  bool Render(uint32_t u, const FontSpec& f, double ppem, Glyph* g) {
    const FT_UInt index = FT_Get_Char_Index(m_face, u);
    if (index == 0) return false;
    for (double squeeze = 1.0; squeeze > 0.3; squeeze -= 0.05) {
      FT_Matrix m = {static_cast<FT_Fixed>(squeeze * 65536), 0, 0, 0x10000};
      FT_Set_Transform(m_face, &m, nullptr);
      FT_Set_Char_Size(m_face, 0, static_cast<FT_F26Dot6>(ppem * 64), 72, 72);
      if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
      const FT_GlyphSlot s = m_face->glyph;
      const int advance = static_cast<int>((s->advance.x + 32) >> 6);
      const int left = std::max(0, s->bitmap_left);
      const int width = std::max(advance, left + static_cast<int>(s->bitmap.width));
      // A glyph wider than the font's widest cell is drawn narrower.
      if (width > f.avgWidth && squeeze > 0.35) continue;
      g->width = std::min(width, f.avgWidth);
      g->ink.assign(static_cast<size_t>(f.height * g->width), 0);
      const int top = f.ascent - m_iRaise - s->bitmap_top;  // cell row of the bitmap's first row
      for (unsigned r = 0; r < s->bitmap.rows; ++r) {
        for (unsigned c = 0; c < s->bitmap.width; ++c) {
          const int y = top + static_cast<int>(r), x = left + static_cast<int>(c);
          if (y < 0 || y >= f.height || x >= g->width) continue;
          const uint8_t* row = s->bitmap.buffer + static_cast<long>(r) * s->bitmap.pitch;
          const bool on =
              s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] >= 128;
          if (on) g->ink[static_cast<size_t>(y * g->width + x)] = 1;
        }
      }
      return true;
    }
    return false;
  }

  // Rows the baseline lies above the ascent row.
  int m_iRaise = 0;

 private:
  FT_Library m_lib = nullptr;
  FT_Face m_face = nullptr;
};

// Code 31, the missing character: an open box of capital height. Code 30: the
// same box filled.
Glyph DesignedGlyph(int code, const FontSpec& f, double ppem) {
  Glyph g;
  g.width = std::max(4, std::min(f.avgWidth, static_cast<int>(std::lround(ppem * 0.6))));
  g.ink.assign(static_cast<size_t>(f.height * g.width), 0);
  const int top = std::max(0, f.ascent - static_cast<int>(std::lround(ppem * 0.73)));
  const int bottom = f.ascent - 1, left = 1, right = g.width - 2;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (code == 30 || y == top || y == bottom || x == left || x == right)
        g.ink[static_cast<size_t>(y * g.width + x)] = 1;
  return g;
}

void Put32(Bytes* b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// The size and baseline of a font. Lines of text overlap by two rows (the
// line step is the height less two), and a single line is centred on its
// field by its whole cell, which is often taller than the field: the glyphs
// leave the cell's bottom rows blank, as they leave its top rows above the
// capitals, so descenders neither touch the next line's accents nor run
// past the bottom of a field the height of the font's ink. The largest size
// is taken at which the accented capitals and the descenders fit between
// the cell's top row and its bottom margin, the baseline raised as needed.
double Placement(Rasteriser& ras, const FontSpec& f, int* raise) {
  static const uint32_t kTall[] = {0xC4, 0xC9, 0xD6, 0x401, 0x419};
  static const uint32_t kDeep[] = {'g', 'j', 'p', 'q', 'y', 0x440, 0x443};
  const int margin = f.height >= 20 ? 2 : 1;
  const double full = ras.PixelSize(f);
  for (double ppem = full; ppem > full * 0.75; ppem -= 0.125)
    for (int r = 0; r <= 3; ++r) {
      int top = 0, bottom = 0, hi = f.height, lo = -1;
      for (uint32_t u : kTall)
        if (ras.Rows(u, f, ppem, r, &top, &bottom)) hi = std::min(hi, top);
      for (uint32_t u : kDeep)
        if (ras.Rows(u, f, ppem, r, &top, &bottom)) lo = std::max(lo, bottom);
      if (hi >= 0 && lo <= f.height - 1 - margin) {
        *raise = r;
        return ppem;
      }
    }
  *raise = 0;
  return full;
}

bool BuildFont(Rasteriser& ras, const FontSpec& f, Bytes* out) {
  int raise = 0;
  const double ppem = Placement(ras, f, &raise);
  ras.m_iRaise = raise;
  const int n = f.last - f.first + 1;
  std::vector<Glyph> glyphs(static_cast<size_t>(n));
  std::vector<bool> drawn(static_cast<size_t>(n), false);
  for (int code = f.first; code <= f.last; ++code) {
    Glyph& g = glyphs[static_cast<size_t>(code - f.first)];
    if (code == 30 || code == 31) {
      g = DesignedGlyph(code, f, ppem);
      drawn[static_cast<size_t>(code - f.first)] = true;
      continue;
    }
    const uint32_t u = code < 32 ? 0 : ToUnicode(static_cast<uint8_t>(code), f.codePage);
    drawn[static_cast<size_t>(code - f.first)] = u >= 32 && u != 0x7F && ras.Render(u, f, ppem, &g);
  }
  // Codes the code page leaves empty look like the default character.
  const size_t def = static_cast<size_t>(f.defaultChar - f.first);
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (!drawn[i]) glyphs[i] = glyphs[def];

  Bytes table, bitmaps;
  for (const Glyph& g : glyphs) {
    const int bpr = (g.width + 7) / 8;
    if (bitmaps.size() > 0xFFFF) {
      std::cerr << "fontgen: font " << f.id << ": the glyph bitmaps exceed 65,535 bytes\n";
      return false;
    }
    table.push_back(static_cast<uint8_t>(g.width));
    table.push_back(static_cast<uint8_t>(bitmaps.size()));
    table.push_back(static_cast<uint8_t>(bitmaps.size() >> 8));
    for (int y = 0; y < f.height; ++y) {
      for (int b = 0; b < bpr; ++b) {
        uint8_t byte = 0;
        for (int k = 0; k < 8; ++k) {
          const int x = b * 8 + k;
          if (x < g.width && g.ink[static_cast<size_t>(y * g.width + x)])
            byte |= static_cast<uint8_t>(0x80 >> k);
        }
        bitmaps.push_back(byte);
      }
    }
  }
  if (bitmaps.size() > 0x10000) {
    std::cerr << "fontgen: font " << f.id << ": the glyph bitmaps exceed 65,536 bytes\n";
    return false;
  }
  const uint32_t len = static_cast<uint32_t>(23 + table.size() + bitmaps.size());
  out->push_back(static_cast<uint8_t>(f.id));
  out->push_back(static_cast<uint8_t>(f.id >> 8));
  out->push_back(2);
  out->push_back(0);
  Put32(out, len);
  const uint8_t header[7] = {0,
                             static_cast<uint8_t>(f.avgWidth),
                             static_cast<uint8_t>(f.height),
                             static_cast<uint8_t>(f.ascent),
                             static_cast<uint8_t>(f.first),
                             static_cast<uint8_t>(f.last),
                             static_cast<uint8_t>(f.defaultChar)};
  out->insert(out->end(), header, header + 7);
  Put32(out, 4);                                    // the table follows the next field
  Put32(out, static_cast<uint32_t>(table.size()));  // the bitmaps follow the table
  out->insert(out->end(), table.begin(), table.end());
  out->insert(out->end(), bitmaps.begin(), bitmaps.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string font, bin, cpp, symbol;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--font")
      font = argv[i + 1];
    else if (a == "--bin")
      bin = argv[i + 1];
    else if (a == "--cpp")
      cpp = argv[i + 1];
    else if (a == "--symbol")
      symbol = argv[i + 1];
    else
      font.clear(), i = argc;
  }
  if (font.empty() || (argc % 2) == 0 || (!cpp.empty() && symbol.empty())) {
    std::cerr << "usage: fontgen --font <regular.ttf> [--bin <out.bin>] [--cpp <out.cpp> --symbol <name>]\n";
    return 2;
  }
  Rasteriser ras;
  if (!ras.Open(font.c_str())) {
    std::cerr << "fontgen: cannot open " << font << "\n";
    return 1;
  }
  std::vector<FontSpec> fonts(std::begin(kFonts), std::end(kFonts));
  for (const auto& set : kCodePageSets) {
    for (int id : kSelectable) {
      for (const FontSpec& f : kFonts) {
        if (f.id != id) continue;
        FontSpec copy = f;
        copy.id = f.id + set.offset;
        copy.codePage = set.codePage;
        fonts.push_back(copy);
      }
    }
  }
  Bytes blob(4, 0);
  for (const FontSpec& f : fonts)
    if (!BuildFont(ras, f, &blob)) return 1;
  const uint32_t n = static_cast<uint32_t>(blob.size() - 4);
  for (int k = 0; k < 4; ++k) blob[static_cast<size_t>(k)] = static_cast<uint8_t>(n >> (8 * k));
  if (!bin.empty() && !rc::WriteFile(bin, std::string(blob.begin(), blob.end()))) return 1;
  if (!cpp.empty() && !rc::WriteFile(cpp, rc::CppSource(blob, symbol))) return 1;
  return 0;
}
