// Font records of the font blob, the font choice per language and measuring.
#include "MFont.h"

#include <cstring>

#include "MResource.h"

namespace {
const u8* s_pFontBlob = g_au8SysFontData;

// The blob is little-endian and its fields need not be aligned, so they are put together from
// bytes instead of being read through a wider pointer.
u16 Rd16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 Rd32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

// Languages whose texts are in code page 1250 and 1254 draw with copies of the
// normal set drawn for that code page, at these id offsets.
enum { CP1250_SET = 64, CP1254_SET = 96, ALTERNATE_SET = 32 };

int LanguageSet(int lang) {
  switch (lang) {
    case MFW_LANG_RUSSIAN:
      return ALTERNATE_SET;
    case 12:
    case 20:
    case 29:
    case 32:
      return CP1250_SET;  // Hungarian, Czech, Polish, Slovak
    case 11:
      return CP1254_SET;  // Turkish
    default:
      return 0;
  }
}
}  // namespace

void MfwSetFontBlob(const u8* blob) { s_pFontBlob = blob; }
const u8* MfwGetFontBlob() { return s_pFontBlob; }

// Walks the records after the blob's 4-byte length. A record starts with id, type and its own
// length, header included. The first match decides, and a record that fails a check ends the
// search with false instead of being skipped.
bool GetSystemFont(int id, tagFONT* font) {
  if (!s_pFontBlob || !font) return false;
  const u8* p = s_pFontBlob + 4;
  const u8* end = p + Rd32(s_pFontBlob);
  while (end - p >= 8) {
    const u32 len = Rd32(p + 4);
    if (len < 8 || len > static_cast<u32>(end - p)) return false;
    if (Rd16(p) == id && Rd16(p + 2) == MFW_FONT_TYPE) {
      if (len < 23) return false;
      // Both offsets count from the end of their own 4-byte field, at bytes 15 and 19 of the
      // record.
      const u8* table = p + 19 + Rd32(p + 15);
      const u8* bitmaps = p + 23 + Rd32(p + 19);
      const u8* recEnd = p + len;
      const int first = p[12], last = p[13], height = p[10];
      if (last < first || table < p + 23 || table > recEnd || bitmaps > recEnd) return false;
      const int n = last - first + 1;
      if (recEnd - table < 3 * n) return false;
      // Every glyph's bitmap must lie inside the record.
      for (int i = 0; i < n; ++i) {
        const MGlyphTable g(table, static_cast<u8>(i));
        // Rows are padded to whole bytes: a glyph 9 wide and 12 high takes 12 x 2 = 24 bytes.
        const long size = static_cast<long>(height) * ((g.m_u8Width + 7) / 8);
        if (bitmaps + g.m_u16Offset + size > recEnd) return false;
      }
      font->u16Id = static_cast<u16>(id);
      font->u16Type = MFW_FONT_TYPE;
      font->u64Length = len;
      font->u8Reserved = p[8];
      font->u8AveWidth = p[9];
      font->u8Height = p[10];
      font->u8Ascent = p[11];
      font->u8FirstChar = p[12];
      font->u8LastChar = p[13];
      font->u8DefaultChar = p[14];
      font->pu8GlyphTable = table;
      font->pu8Bitmaps = bitmaps;
      return true;
    }
    p += len;
  }
  return false;
}

// Ids 3 and 4 both give record 5, and 12 and above give 14. The set's offset comes on top: id 9
// becomes 11, or 75 for a code page 1250 language and 43 in the alternate set.
int MfwMapFontId(int id, u8 set) {
  int f = id + 2;
  if (f == 6) f = 5;
  if (f > 13) f = 14;
  const int which = set == MFW_FONTSET_NORMAL      ? 0
                    : set == MFW_FONTSET_ALTERNATE ? ALTERNATE_SET
                                                   : LanguageSet(MfwGetLanguage());
  // The alternate set uses 39 in place of 5 + 32 = 37.
  if (which == ALTERNATE_SET) return f == 5 ? 39 : f + ALTERNATE_SET;
  return f + which;
}

bool MfwSelectFont(tagFONT* font, int id, u8 set) {
  if (GetSystemFont(MfwMapFontId(id, set), font)) return true;
  const int which =
      (set == MFW_FONTSET_NORMAL || set == MFW_FONTSET_ALTERNATE) ? 0 : LanguageSet(MfwGetLanguage());
  // Tries 9 + 64 = 73 or 9 + 96 = 105 first, to stay in the language's code page; plain record 9
  // is the last resort.
  if (which != ALTERNATE_SET && which != 0 && GetSystemFont(MFW_FONT_FALLBACK + which, font)) return true;
  return GetSystemFont(MFW_FONT_FALLBACK, font);
}

// A result of -1 means that not even the default character is in the font; MfwCharWidth then
// counts the code as 0 wide.
int MfwGlyphIndex(const tagFONT* font, u8 ch) {
  const int c = (ch < font->u8FirstChar || ch > font->u8LastChar) ? font->u8DefaultChar : ch;
  if (c < font->u8FirstChar || c > font->u8LastChar) return -1;
  return c - font->u8FirstChar;
}

// Compares width and bitmap with those of the default character: a code that looks the same counts
// as missing, while the default character itself counts as present.
bool MfwFontHasGlyph(const tagFONT* font, u8 ch) {
  if (!font || ch < font->u8FirstChar || ch > font->u8LastChar) return false;
  if (ch == font->u8DefaultChar) return true;
  const MGlyphTable g(font->pu8GlyphTable, static_cast<u8>(ch - font->u8FirstChar));
  const int d = MfwGlyphIndex(font, font->u8DefaultChar);
  if (d < 0) return true;
  const MGlyphTable def(font->pu8GlyphTable, static_cast<u8>(d));
  if (g.m_u8Width != def.m_u8Width) return true;
  const size_t size = static_cast<size_t>(font->u8Height) * ((g.m_u8Width + 7) / 8);
  return std::memcmp(font->pu8Bitmaps + g.m_u16Offset, font->pu8Bitmaps + def.m_u16Offset, size) != 0;
}

int MfwCharWidth(const tagFONT* font, u8 ch) {
  const int i = MfwGlyphIndex(font, ch);
  return i < 0 ? 0 : font->pu8GlyphTable[3 * i];
}

i32 MfwGetTextLength(const tagFONT* font, const u8* text) {
  i32 w = 0;
  if (!text) return 0;
  for (; *text; ++text) w += MfwCharWidth(font, *text);
  return w;
}

// Text that is not empty gives the font's height even if n is below 0 and the width stays 0.
// Either output pointer may be null.
void MfwGetTextExtent(const tagFONT* font, const u8* text, i32 n, i32* width, i32* height) {
  i32 w = 0, h = 0;
  if (text && *text) {
    h = font->u8Height;
    for (i32 i = 0; n >= 0 && (n == 0 || i < n) && text[i]; ++i) w += MfwCharWidth(font, text[i]);
  }
  if (width) *width = w;
  if (height) *height = h;
}
