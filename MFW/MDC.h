// The framework's drawing context. Every window holds one and draws through
// it: colours (RGB332), pen, font and text flags, the rectangle the window may
// draw into, and the visibility rules (the context's rectangle, the global
// clip and the windows lying on top of the owner). Pixels, fills and bitmaps
// go to the platform's LCD functions.
#pragma once
#include <functional>
#include <vector>

#include "LTypes.h"
#include "MBitmap.h"
#include "MFont.h"
#include "MTypes.h"

class MWnd;
class MWndList;
struct MWLElem;

enum {
  MDC_MAX_CLIP_WINDOWS = 50,
  // Flags of the drawing operations: the caller's known answer of the area test.
  MDC_TEST_AREA = 0,    // test the shape's rectangle, then pixels only when needed
  MDC_TEST_PIXELS = 1,  // test every pixel (fills: draw nothing)
  MDC_NO_TEST = 2,      // draw without a test
  MDC_PEN_SOLID = 1,
  MDC_PEN_DOTTED = 2,
  MDC_ROP_COPY = 13,
  MDC_ROP_INVERT = 6,
  MDC_ROP_DARKEN = 17,
  // Bitmap flags of PutBitmap(dst, ...) and of a control's bitmap: an image
  // centred in dst both ways; an image larger than dst drawn scaled down to
  // fit it, keeping its proportions.
  MDC_BMP_CENTRED = 0x50,
  MDC_BMP_FIT = 0x800,
};

// Framework-wide clip (all 0 = none) and the covering list of the last area test.
extern MRect g_GlobalClipRect;
extern MRect g_pClipWndRect[MDC_MAX_CLIP_WINDOWS];
extern i32 g_iNoOfClipWindows;
extern i32 g_iTotalClippingCalls;

// What a drawing call put on the screen, for the checks of the test suite: a
// text with its inked pixels against the rectangle it may show in (the
// context's rectangle within its window's), or an image with the pixels it
// covers against the same rectangle. A text does not fit when its ink reaches
// past that rectangle or its wrapped lines need more rows than the format
// rectangle holds, so the rest is cut off; an image does not fit when it
// reaches past the rectangle. Every text and image drawn is reported to the
// process-wide observer when one is set; the panel sets none, and then
// drawing measures nothing more.
enum { MFW_FIT_TEXT = 0, MFW_FIT_IMAGE = 1 };
struct tagMTEXTFIT {
  const u8* pu8Text;  // a text as drawn, in the language's code page; null for an image
  MRect rcAvail;      // the rectangle the text may show in (cut lines: the format rectangle)
  MRect rcInk;        // the inked pixels of all lines, or the image's pixels, edges inclusive
  i32 i32NeedWidth;   // inked width of the widest line, or the image's width
  i32 i32NeedHeight;  // height of the lines (inked rows, or the rows wrapping needs), or the image's
  bool bLinesCut;     // wrapping ran out of lines (the layout's "..." is drawn)
  MWnd* pWnd;         // the window whose context drew it, or null
  bool bFits;         // nothing of it is cut off or reaches past rcAvail
  u8 u8Kind;          // MFW_FIT_TEXT or MFW_FIT_IMAGE
  u8 au8Shown[160];   // a text's characters as laid out (lines joined by '\n'), cut to the buffer
  i32 i32Font;        // a text's font as its drawing asked for it (the id before the language's set)
};
typedef void (*MfwTextFitObserver)(const tagMTEXTFIT* fit);
// Sets the observer (null: none); returns the previous one.
MfwTextFitObserver MfwSetTextFitObserver(MfwTextFitObserver fn);

class MDC {
 public:
  MDC();
  ~MDC();

  // RGB332 widened to 0x00RRGGBB: a non-zero field f of 3 bits gives f << 5 | 31,
  // of 2 bits (blue) f << 6 | 63; a zero field stays 0.
  static u32 Color2RGB(u8 colour);
  // 0x00RRGGBB to RGB332: the top bits of each channel.
  static u8 RGB2Color(u32 rgb) {
    return static_cast<u8>(((rgb >> 16) & 0xE0) | ((rgb >> 11) & 0x1C) | ((rgb >> 6) & 0x03));
  }
  // The text colour that reads on a face of this colour as the screen shows
  // it: black or white, whichever stands out more from the face (by
  // relative luminance, never less than 4.5:1).
  static u8 u8TextColorOn(u8 face);
  i64 GetDeviceCaps(i64 index);
  // 0 screen, 1 canvas; anything above 1 is refused (0).
  i32 SetDCMode(i32 mode);

  // Visibility. The area test returns true when the area is not wholly visible
  // and leaves the covering windows in g_pClipWndRect for the point tests.
  bool CheckClippingArea(i64 x1, i64 y1, i64 x2, i64 y2);
  bool CheckClippingArea(MRect* r);
  i32 CheckClipping(i64 x, i64 y);
  static i32 CheckRectsOverlap(MRect* a, MRect* b);
  bool CheckSysModalWnds(MRect* area, bool* pInModal);
  bool CheckWndListBranch(MRect* area, MWLElem* elem);

  // Pixels, fills, bitmaps.
  void SetPixel(i64 x, i64 y, u8 colour, i32 rop);
  void SetPixelForLine(i64 x, i64 y, u8 colour, i32 rop, bool bClip);
  // The screen's pixels of the rectangle as they are (0x00RRGGBB, row by
  // row), and such a copy put back where no window lies on top.
  std::vector<u32> GetPixels(const MRect& r);
  void PutPixels(const MRect& r, const std::vector<u32>& px);
  // The pixels of a line without its end point; bClip tests each of them.
  void vDrawLinePixels(i64 x1, i64 y1, i64 x2, i64 y2, u8 colour, bool bClip);
  // Fills the rectangle (edges inclusive; nothing when it has no width or
  // height) within the context's rectangle; where windows lie on top, only
  // the parts outside them. flags 1 fills nothing, 2 skips the window test.
  i32 FillSolidRect(tagMRECT* rect, u8 colour, i32 flags);
  i32 InvertRect(tagMRECT* rect);
  i32 PutBitmap(i64 x, i64 y, MBitmap* bmp, MRect* src, bool bDouble);
  i32 PutBitmap(i64 x, i64 y, i32 id, bool, MRect* src);
  // Draws the part of the image placed at (x, y) that lies inside the
  // context's clipping rectangle, and only that part: a tile or a piece of a
  // row that the layout places across the clipping edge and means to be cut
  // there. 0 when nothing of it lies inside.
  i32 PutBitmapCut(i64 x, i64 y, MBitmap* bmp);
  i32 PutBitmap(MRect* dst, MBitmap* bmp, u32 flags, u8 trans, MRect* src);
  i32 PutBitmap(MRect* dst, i32 id, u32 flags, u8 trans, MRect* src);
  i32 PutBitmap_fade(MRect* dst, MBitmap* bmp, u32 flags, u8 trans, MRect* src);

  // Lines and shapes (MDCShapes.cpp).
  void DrawLine(i64 x1, i64 y1, i64 x2, i64 y2, u8 colour, i32 flags);
  i32 LineTo(i64 x, i64 y, i32 flags);
  i32 LineTo(tagMPOINT pt, i32 flags);
  i32 PolyLineTo(tagMPOINT* pts, i32 n, i32 flags);
  i32 FrameRect(tagMRECT* rc, i32 flags);
  void DrawCircle(i64 x, i64 y, i64 r, u8 colour, i32 flags);
  i32 Circle(i64 x, i64 y, i64 r, i32 flags);
  void DrawArc(i64 x, i64 y, i64 r, i32 quadrant, u8 colour, i32 flags);
  i32 Arc(i64 x, i64 y, i64 r, i32 quadrant, i32 flags);
  i32 FillCircle(i64 x, i64 y, i64 r, u8 colour, i32 flags);
  i32 RoundRect(tagMRECT* rc, i64 r, i32 flags);
  i32 FillRoundRect(tagMRECT* rc, i64 r, u8 colour, i32 flags);

  // Text and fonts (MDCText.cpp, with the font code).
  i32 SetFont(i32 id, u8 set = 0);
  i32 GetTextHeight();
  i32 GetTextAscent();
  i32 GetAveCharWidth();
  i32 GetTextLength(const u8* text);
  void GetTextExtent(const u8* text, i32 n, i32* w, i32* h);
  i32 DrawPrintChar(u8 ch, i64 x, i64 y, bool bClip);
  i32 FormatTextLines(i32 x, i32 y, const u8* text, bool bDraw, i32* pEndX, bool bClip);
  i32 GetNumberOfLines(u8* text);
  i32 TextOut(i32 x, i32 y, const u8* text);
  // The pixels TextOut(x, y, text) would set, in the present font, alignment
  // and format; an empty rectangle (left above right) for a text with none.
  MRect GetTextInk(i32 x, i32 y, const u8* text);
  i32 TextOut(MRect* rc, u8* text, u32 format, u8 colour);
  i32 TextOut(MRect* rc, i32 id, u32 format, u8 colour);
  i32 TextOut(i32 x, i32 y, i32 id);

  u8 m_u8BkColor;
  u8 m_u8PenColor;
  i32 m_iPenStyle;
  u8 m_u8TextColor;
  i32 m_bTransparentText;
  i32 m_iPenWidth;
  i32 m_iFontId;
  u32 m_u32TextAlign;
  u32 m_u32TextFormat;
  i32 m_iRop;
  i32 m_iMode;
  tagMPOINT m_ptCurPos;
  MRect m_rcClip;
  MRect m_rcFormat;
  tagFONT m_Font;
  MWnd* m_pWnd;
  MWndList* m_pWndList;
  u8 m_bBmpTransparent;
  u8 m_u8BmpTransColor;

 private:
  // The window part of the area test (covering system-modal windows and later
  // siblings); true when something covers the normalised area.
  bool bCheckCoveringWindows(MRect* area);
  // Fills the normalised rectangle r less the rectangles of the covering
  // list, within the global clip.
  void vFillVisibleParts(MRect r, u8 colour);
  // Calls part for each piece of the normalised rectangle r (edges inclusive)
  // that no rectangle of the covering list lies over, within the global clip.
  void vForVisibleParts(MRect r, const std::function<void(const MRect&)>& part);
  // Hands the image placed at dst to the platform over the parts of the
  // normalised area that no window covers, within the context's rectangle;
  // false when nothing of it is visible.
  bool bBlitVisibleParts(const MRect& area, const MRect& dst, u32 flags, const MBitmap* bmp, i32 rop,
                         const MRect* src);
  // Fills left..right, top..bottom inclusive.
  void vFillPart(i32 left, i32 top, i32 right, i32 bottom, u8 colour);
  // Measures the text TextOut just laid out at ax, ay and tells the text-fit
  // observer when it does not fit.
  void vCheckTextFit(i32 ax, i32 ay, const u8* text);
  // Where TextOut puts a text of that many lines: the x its lines are
  // aligned on, the top of its first line.
  void vTextAnchor(i32 x, i32 y, i32 lines, i32* ax, i32* ay) const;
  // Tells the observer where an image of w x h pixels went: aligned by flags
  // in dst (a dst without width or height: its top-left corner).
  void vReportImage(const MRect& dst, u32 flags, i32 w, i32 h);
  // Loads bitmap resource id through the owner's blob or its application.
  bool bLoadOwnerBitmap(MBitmap* bmp, i32 id);
  // The pen-width segment from (cx, cy) to (x, y) as w one-pixel lines.
  void vPenSegment(i64 cx, i64 cy, i64 x, i64 y, u8 colour, i32 flags);
};
