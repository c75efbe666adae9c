// The platform's drawing context: a cairo context with its raster operation
// and clip rectangle, and the bitmap blit the LCD functions draw with.
#pragma once
#include <cairo.h>

#include "LTypes.h"

struct LBITMAP;
class LFont;

// The platform's rectangle: left, top, right, bottom.
struct LRect {
  i32 left, top, right, bottom;
};

// Alignment of a bitmap inside its box (LDraw_bitmap).
enum { LALIGN_START = 1, LALIGN_CENTRE = 2, LALIGN_END = 3 };

// The cairo operator of a raster operation: 4 and 6 difference, 7 xor,
// 17 darken; any other keeps the given one.
inline cairo_operator_t LRopOperator(int rop, cairo_operator_t current) {
  switch (rop) {
    case 4:
    case 6:
      return CAIRO_OPERATOR_DIFFERENCE;
    case 7:
      return CAIRO_OPERATOR_XOR;
    case 17:
      return CAIRO_OPERATOR_DARKEN;
    default:
      return current;
  }
}

class LDC {
 public:
  LDC();
  ~LDC();
  LDC(const LDC&) = delete;
  LDC& operator=(const LDC&) = delete;

  // Creates the context on a surface (replacing an old one); false when
  // cairo refuses it.
  bool bCreate(cairo_surface_t* surface);
  // Destroys the context; the surface stays with its owner.
  void vDestroy();

  void SetClip(const LRect* r);
  void SetClip(i32 left, i32 top, i32 right, i32 bottom);
  // All 0: no clip.
  void ResetClip();
  bool bHasClip() const;

  // Draws bmp (or its part src; src all zero = the whole image) into the box
  // dst shrunk by inset, aligned by hAlign/vAlign (LALIGN_*). On return dst is
  // the rectangle drawn {x, y, x + width, y + height}. False when nothing was
  // drawn (no image or no context).
  bool LDraw_bitmap(const LBITMAP* bmp, LRect& dst, const LRect& src, int hAlign, int vAlign, int inset);

  cairo_t* m_pCr;
  LFont* m_pFont;  // selected font; the platform's text functions are not built
  u32 m_u32Reserved;
  LRect m_rcExclude;
  i32 m_iRop;
  LRect m_rcClip;  // right and bottom exclusive; all 0 = no clip
};
