// The system fonts: the font blob compiled into the program, the selected
// font's header (tagFONT), glyph entries, the choice of a font record for a
// font id in the current language, and text measurement.
#pragma once
#include "LTypes.h"

// The generated font blob (library "resource").
extern const u8 g_au8SysFontData[];

enum {
  MFW_FONT_TYPE = 2,
  MFW_FONT_FALLBACK = 9,  // the record loaded when a chosen font is missing
  MFW_FONTSET_NORMAL = 1,
  MFW_FONTSET_ALTERNATE = 2,
};

// The selected font, pointing into the blob (nothing is copied).
struct tagFONT {
  u16 u16Id;
  u16 u16Type;
  u64 u64Length;
  u8 u8Reserved;
  u8 u8AveWidth;  // the widest glyph's width
  u8 u8Height;    // rows of a glyph and the line height
  u8 u8Ascent;    // rows from the cell top to the baseline row
  u8 u8FirstChar;
  u8 u8LastChar;
  u8 u8DefaultChar;  // drawn for codes outside first..last
  const u8* pu8GlyphTable;
  const u8* pu8Bitmaps;
};

// One glyph entry: width (also the advance) and the offset of its bitmap.
class MGlyphTable {
 public:
  MGlyphTable() {}
  MGlyphTable(const u8* table, u8 index) { CalcValues(table, index); }
  void CalcValues(const u8* table, u8 index) {
    m_u8Width = table[3 * index];
    m_u16Offset = static_cast<u16>(table[3 * index + 1] + 256 * table[3 * index + 2]);
  }
  u8 m_u8Width;
  u16 m_u16Offset;
};

// The font blob searched by GetSystemFont (tests hand in their own).
void MfwSetFontBlob(const u8* blob);
const u8* MfwGetFontBlob();

// Fills font from the first record with this id and type 2. False when there
// is none, or when the record's glyphs do not lie inside it.
bool GetSystemFont(int id, tagFONT* font);

// The font record a font id selects (see SetFont of the drawing context):
// set 1 the normal set, set 2 the alternate set, anything else the set of the
// current language (alternate for language 13, the code-page copies for the
// languages written in code pages 1250 and 1254).
int MfwMapFontId(int id, u8 set);
// Maps and loads; when the chosen record is missing, loads record 9 of the
// language's set instead. False only when that is missing too.
bool MfwSelectFont(tagFONT* font, int id, u8 set);

// Whether the font draws a glyph of its own for the code: a code outside
// first..last, or one the font's face lacks, is drawn as the default
// character (the font blob holds a copy of that glyph for it).
bool MfwFontHasGlyph(const tagFONT* font, u8 ch);

// The glyph index and width of a character code in the font.
int MfwGlyphIndex(const tagFONT* font, u8 ch);
int MfwCharWidth(const tagFONT* font, u8 ch);
// Sum of the glyph widths of the whole text; 0 for null or empty.
i32 MfwGetTextLength(const tagFONT* font, const u8* text);
// Width of the first n characters (0: all; below 0: none; beyond the end:
// all) and the font height; both 0 for null or empty text.
void MfwGetTextExtent(const tagFONT* font, const u8* text, i32 n, i32* width, i32* height);
