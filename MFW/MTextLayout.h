// Line layout of text in a bitmap font: line breaks, word wrap into a format
// rectangle with a line limit and an ellipsis, alignment of each line,
// underline and frame. The drawing context lays out its text with it and
// draws through the sink; a null sink only measures.
#pragma once
#include "LTypes.h"
#include "MFont.h"

// Alignment flags.
enum : u32 {
  MFW_TA_TOP = 0x01,
  MFW_TA_BASELINE = 0x02,
  MFW_TA_BOTTOM = 0x04,
  MFW_TA_LEFT = 0x08,
  MFW_TA_CENTER = 0x10,
  MFW_TA_RIGHT = 0x20,
  MFW_TA_VCENTER = 0x40,
};
// Format flags.
enum : u32 {
  MFW_TF_DEFAULT = 0x1000,
  MFW_TF_UNDERLINE = 0x2000,
  MFW_TF_FRAME = 0x4000,
  MFW_TF_TRANSPARENT = 0x8000,
  MFW_TF_FORMATRECT = 0x10000,
};

class MTextSink {
 public:
  virtual ~MTextSink() {}
  // Draws one glyph cell with its top-left pixel at x, y; returns its width.
  virtual i32 DrawGlyph(u8 ch, i32 x, i32 y) = 0;
  // The underline of a line, from x1 to x2 on row y.
  virtual void DrawUnderline(i32 x1, i32 x2, i32 y) = 0;
  // The frame around the last line.
  virtual void DrawFrame(i32 left, i32 top, i32 right, i32 bottom) = 0;
};

struct tagMTEXTLAYOUT {
  const tagFONT* pFont;
  u32 u32Align;
  u32 u32Format;
  i32 i32FormatLeft, i32FormatTop, i32FormatRight, i32FormatBottom;  // the format rectangle
};

// Lays out text with the first line at y (its top row), each line aligned on
// x; draws it when sink is given. Returns the number of lines; *pEndX gets the
// x just right of the last line.
// A text a format rectangle cannot hold whole is shortened at its end: the
// lines the rectangle holds, the last of them ending in "..." with as much
// of the rest as fits (blanks kept), so a long name shows its beginning.
i32 MfwFormatTextLines(const tagMTEXTLAYOUT& lay, i32 x, i32 y, const u8* text, MTextSink* sink, i32* pEndX);
