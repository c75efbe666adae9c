// The display back end: the flat LCD functions the window framework draws
// through, the 800 x 480 back buffer and the 100 x 100 drag image they draw
// into, and the dirty rectangle that tells the host what to copy to the
// screen. Colours arrive as RGB332 bytes. GTK-free: the host creates the back
// buffer before the application starts, tests create it directly.
#pragma once
#include <cairo.h>

#include "LBitmap.h"
#include "LDC.h"
#include "LTypes.h"

// Dirty rectangle, inclusive edges. All 0 at start; the empty state is
// left 800, top 480, right 0, bottom 0.
extern i32 iLCDUpdateRectLeft;
extern i32 iLCDUpdateRectTop;
extern i32 iLCDUpdateRectRight;
extern i32 iLCDUpdateRectBottom;

// Platform clip rectangle for bitmaps and the bottom edge of fills; right and
// bottom exclusive, all 0 = none.
extern LRect g_ClipRect;

// While set, fills, pixels and bitmaps go to the drag image.
extern bool g_bDrawToDragDC;
// A page drags an item: the host paints the drag image centred on the track
// point (set by the dragging page, cleared at pen up).
extern bool g_bDoDragDrop;
extern i32 g_iTrackX, g_iTrackY;

// Back buffer (ARGB32, w x h) and drag image (ARGB32, 100 x 100) with their
// contexts. Creating again keeps what exists; false when cairo fails.
bool bPlatformCreateBackBuffer(int w, int h);
void vPlatformDestroyBackBuffer();
cairo_surface_t* ptGetBackBufferSurface();  // null before creation
cairo_surface_t* ptGetDragImageSurface();
LDC* ptGetBackBufferDC();
LDC* ptGetDragDC();
// Clears the drag image to fully transparent.
void ClearDragImage();

// Before the back buffer exists a fill or pixel is dropped: the host makes
// the buffer before the application draws its first window.

// RGB332 widened to 0x00BBGGRR by bit replication (red in the low byte).
u32 TranslateColor(u8 colour);

// Fills x..x + dx, y..y + dy, both ends included; nothing when dx or dy is 0.
void LCDFillRect(i64 x, i64 y, i64 dx, i64 dy, u8 colour, int rop);
void LCDSetPixel(i64 x, i64 y, u8 colour, int rop);
// The back buffer's pixel as it is, 0x00RRGGBB (0 outside it or before it
// exists), and one written back as it is (a shade no RGB332 colour has, the
// fading layer's, say); the drag image is never read or written here.
u32 u32LCDGetPixel(i64 x, i64 y);
void LCDPutPixel(i64 x, i64 y, u32 rgb);
// Sets n pixels from (x, y) along a row (or, with bVertical, a column): the
// same pixels and dirty rectangle as n calls of LCDSetPixel, written as one
// span where the raster operation allows.
void LCDSetPixelRun(i64 x, i64 y, i64 n, bool bVertical, u8 colour, int rop);
// The pixels of the line from (x1, y1) to (x2, y2) without the end point, as
// the drawing context steps them (LLinePixels.h), each set as LCDSetPixel would.
void LCDDrawLine(i64 x1, i64 y1, i64 x2, i64 y2, u8 colour, int rop);
// Draws bmp (or its part src) in the box left..right, top..bottom. flags:
// 0x10 centre / 0x20 right, 0x40 middle / 0x06 bottom; default top-left.
void LCDDrawBitmap(int left, int top, int right, int bottom, u32 flags, const LBITMAP* bmp, int rop,
                   const LRect* src);
// A copy of bmp scaled down, keeping its proportions, to fit maxW x maxH
// pixels; false (out untouched) when bmp is empty or fits already.
bool LCDScaleBitmapToFit(const LBITMAP* bmp, int maxW, int maxH, LBITMAP* out);
// g_ClipRect := {left, top, right + 1, bottom + 1}.
void LCDSetClipRect(int left, int top, int right, int bottom);
void LCDCls(u8 colour);

// Whether something was drawn since the last reset; with reset, empties it.
bool LCDUpdateRectNeedUpdate(bool reset);
void LCDResetUpdateRect();
// Grows the dirty rectangle by the inclusive rectangle.
void SetUpdateRect(const LRect* r);
// The host's flush: when something is dirty, *prc := the dirty area (inclusive
// edges, limited to the back buffer) and true; with reset the rectangle is
// emptied in either case.
bool bLCDGetUpdateRect(LRect* prc, bool reset);

// Fills the inclusive rectangle r in 0x00BBGGRR on dc (null: the current
// target) with the raster operation.
void LFillRect(LDC* dc, const LRect* r, u32 rgb, int rop);
