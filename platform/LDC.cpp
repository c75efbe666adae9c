/*
 * Wraps a cairo context for drawing bitmaps with a clip rectangle and a raster operation. Both are
 * merely stored until LDraw_bitmap applies them between cairo_save and cairo_restore, so neither
 * carries over into later cairo calls. Nothing is drawn until bCreate has succeeded.
 */
#include "LDC.h"

#include "LBitmap.h"

namespace {
// Where an image of the size starts in the span start..end; an image that
// does not fit starts at the start.
i32 i32Align(i32 start, i32 end, i32 size, int align) {
  // Example: in the span 10..110 a size of 40 starts at 40 when centred and at 70 at the end; a
  // size of 100 or more starts at 10.
  if (start + size >= end) return start;
  if (align == LALIGN_CENTRE) return start + (end - start - size) / 2;
  if (align == LALIGN_END) return end - size;
  return start;
}
}  // namespace

// LRopOperator has no case for operation 13, so a new context draws with cairo's current operator.
LDC::LDC()
    : m_pCr(nullptr),
      m_pFont(nullptr),
      m_u32Reserved(0),
      m_rcExclude{0, 0, 0, 0},
      m_iRop(13),
      m_rcClip{0, 0, 0, 0} {}

LDC::~LDC() { vDestroy(); }

bool LDC::bCreate(cairo_surface_t* surface) {
  vDestroy();
  if (!surface) return false;
  cairo_t* cr = cairo_create(surface);
  // cairo_create reports failure through the status of the context it returns, which has to be
  // destroyed as well.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  m_pCr = cr;
  return true;
}

void LDC::vDestroy() {
  if (m_pCr) cairo_destroy(m_pCr);
  m_pCr = nullptr;
}

void LDC::SetClip(const LRect* r) {
  if (r)
    m_rcClip = *r;
  else
    ResetClip();
}

void LDC::SetClip(i32 left, i32 top, i32 right, i32 bottom) { m_rcClip = {left, top, right, bottom}; }

void LDC::ResetClip() { m_rcClip = {0, 0, 0, 0}; }

bool LDC::bHasClip() const { return m_rcClip.left || m_rcClip.top || m_rcClip.right || m_rcClip.bottom; }

bool LDC::LDraw_bitmap(const LBITMAP* bmp, LRect& dst, const LRect& src, int hAlign, int vAlign, int inset) {
  if (!bmp || !bmp->surface || !m_pCr) return false;
  // The box only places the image and does not cut it; an image larger than the box is limited by
  // the clip alone.
  const LRect box = {dst.left + inset, dst.top + inset, dst.right - inset, dst.bottom - inset};
  const bool bWhole = src.left == src.right && src.top == src.bottom;
  const i32 width = bWhole ? bmp->width : src.right - src.left;
  const i32 height = bWhole ? bmp->height : src.bottom - src.top;

  const i32 x = i32Align(box.left, box.right, width, hAlign);
  const i32 y = i32Align(box.top, box.bottom, height, vAlign);

  cairo_save(m_pCr);
  cairo_set_operator(m_pCr, LRopOperator(m_iRop, cairo_get_operator(m_pCr)));
  if (bHasClip()) {
    cairo_rectangle(m_pCr, m_rcClip.left, m_rcClip.top, m_rcClip.right - m_rcClip.left,
                    m_rcClip.bottom - m_rcClip.top);
    cairo_clip(m_pCr);
  }
  if (bWhole) {
    cairo_set_source_surface(m_pCr, bmp->surface, x, y);
    cairo_paint(m_pCr);
  } else {
    // Shifts the image so that its source corner lands on x, y: with src.left 30 and x 100, image
    // column 0 lies at 70 and column 30 at 100. Filling just the rectangle keeps the rest of the
    // image out.
    cairo_set_source_surface(m_pCr, bmp->surface, x - src.left, y - src.top);
    cairo_rectangle(m_pCr, x, y, width, height);
    cairo_fill(m_pCr);
  }
  cairo_restore(m_pCr);
  dst = {x, y, x + width, y + height};
  return true;
}
