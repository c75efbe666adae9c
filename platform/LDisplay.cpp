#include "LDisplay.h"

#include <algorithm>

#include "LLinePixels.h"

i32 iLCDUpdateRectLeft = 0;
i32 iLCDUpdateRectTop = 0;
i32 iLCDUpdateRectRight = 0;
i32 iLCDUpdateRectBottom = 0;
LRect g_ClipRect = {0, 0, 0, 0};
bool g_bDrawToDragDC = false;
// The drag state pages set; defined beside the drag image, which every
// drawing program links, so a page needs nothing of the window host.
bool g_bDoDragDrop = false;
i32 g_iTrackX = 0, g_iTrackY = 0;

namespace {

const int kScreenW = 800;
const int kScreenH = 480;
const int kDragSize = 100;

cairo_surface_t* s_pBackBuffer = nullptr;
cairo_surface_t* s_pDragImage = nullptr;
LDC s_dcBack;
LDC s_dcDrag;

// The context fills and pixels go to; null when there is none.
LDC* ptTargetDC() {
  if (g_bDrawToDragDC) return s_dcDrag.m_pCr ? &s_dcDrag : nullptr;
  return s_dcBack.m_pCr ? &s_dcBack : nullptr;
}

i32 i32Clamp(i64 v) { return static_cast<i32>(std::min<i64>(std::max<i64>(v, INT32_MIN), INT32_MAX)); }

void vGrowUpdateRect(i64 left, i64 top, i64 right, i64 bottom) {
  iLCDUpdateRectLeft = std::min(iLCDUpdateRectLeft, i32Clamp(std::min(left, right)));
  iLCDUpdateRectTop = std::min(iLCDUpdateRectTop, i32Clamp(std::min(top, bottom)));
  iLCDUpdateRectRight = std::max(iLCDUpdateRectRight, i32Clamp(std::max(left, right)));
  iLCDUpdateRectBottom = std::max(iLCDUpdateRectBottom, i32Clamp(std::max(top, bottom)));
}

// The pixel case, the most frequent call of all.
inline void vGrowUpdatePoint(i64 x, i64 y) {
  const i32 cx = (x >= INT32_MIN && x <= INT32_MAX) ? static_cast<i32>(x) : i32Clamp(x);
  const i32 cy = (y >= INT32_MIN && y <= INT32_MAX) ? static_cast<i32>(y) : i32Clamp(y);
  if (cx < iLCDUpdateRectLeft) iLCDUpdateRectLeft = cx;
  if (cx > iLCDUpdateRectRight) iLCDUpdateRectRight = cx;
  if (cy < iLCDUpdateRectTop) iLCDUpdateRectTop = cy;
  if (cy > iLCDUpdateRectBottom) iLCDUpdateRectBottom = cy;
}

void vFillOn(cairo_t* cr, double x, double y, double w, double h, u32 rgb, int rop) {
  cairo_operator_t old = cairo_get_operator(cr);
  cairo_set_source_rgb(cr, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
  cairo_set_operator(cr, LRopOperator(rop, old));
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_set_operator(cr, old);
}

// Pixels are written straight into the image (text and lines draw pixel by
// pixel, and a cairo fill per pixel is far too slow). The surface learns of
// these writes in one go (vSyncDirectWrites) before cairo touches it again or
// the host reads it.
struct tagDIRECT {
  cairo_surface_t* surface;
  u32* data;
  int stride;  // in pixels
  int width, height;
};
tagDIRECT s_tDirectBack = {};
tagDIRECT s_tDirectDrag = {};
cairo_surface_t* s_pDirtySurface = nullptr;  // the surface with unannounced writes

void vSyncDirectWrites() {
  if (!s_pDirtySurface) return;
  cairo_surface_mark_dirty(s_pDirtySurface);
  s_pDirtySurface = nullptr;
}

tagDIRECT tDirectOf(cairo_surface_t* s) {
  cairo_surface_flush(s);
  return {s, reinterpret_cast<u32*>(cairo_image_surface_get_data(s)), cairo_image_surface_get_stride(s) / 4,
          cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
}

// RGB332 widened to 0x00BBGGRR by bit replication (red in the low byte).
constexpr u32 u32Widen(u8 colour) {
  const u32 r = colour >> 5 & 7;
  const u32 g = colour >> 2 & 7;
  const u32 b = colour & 3;
  return (b << 6 | b << 4 | b << 2 | b) << 16 | (g << 5 | g << 2 | g >> 1) << 8 | (r << 5 | r << 2 | r >> 1);
}

// ARGB32 pixel values of the 256 RGB332 colours, ready at compile time.
struct tagPIXELS {
  u32 au32[256];
  constexpr tagPIXELS() : au32() {
    for (int c = 0; c < 256; ++c) {
      const u32 bgr = u32Widen(static_cast<u8>(c));
      au32[c] = 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    }
  }
};
constexpr tagPIXELS s_tPixels;

// Direct writes to d's image follow; cairo learns of them before it next
// touches the surface.
void vBeginDirectWrites(const tagDIRECT& d) {
  if (s_pDirtySurface == d.surface) return;
  vSyncDirectWrites();
  cairo_surface_flush(d.surface);
  s_pDirtySurface = d.surface;
}

// n pixels from (x, y) along a row (bVertical: a column) written straight
// into d's image: the pixels inside it are set, and the run's two ends grow
// the dirty rectangle as its pixels one by one would.
inline void vWriteRun(const tagDIRECT& d, i64 x, i64 y, i64 n, bool bVertical, u32 pixel) {
  vGrowUpdatePoint(x, y);
  vGrowUpdatePoint(bVertical ? x : x + n - 1, bVertical ? y + n - 1 : y);
  const i64 fixed = bVertical ? x : y;
  if (fixed < 0 || fixed >= (bVertical ? d.width : d.height)) return;
  const i64 start = std::max<i64>(bVertical ? y : x, 0);
  const i64 end = std::min<i64>((bVertical ? y : x) + n, bVertical ? d.height : d.width);
  if (start >= end) return;
  if (bVertical) {
    u32* p = d.data + start * d.stride + fixed;
    for (i64 i = start; i < end; ++i, p += d.stride) *p = pixel;
  } else {
    u32* row = d.data + fixed * d.stride;
    std::fill(row + start, row + end, pixel);
  }
}

void vFillTarget(const LRect& r, u32 rgb, int rop) {
  if (LDC* dc = ptTargetDC()) {
    LFillRect(dc, &r, rgb, rop);
    return;
  }
}

}  // namespace

bool bPlatformCreateBackBuffer(int w, int h) {
  if (s_dcBack.m_pCr && s_dcDrag.m_pCr) return true;
  vPlatformDestroyBackBuffer();
  s_pBackBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  s_pDragImage = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDragSize, kDragSize);
  if (cairo_surface_status(s_pBackBuffer) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(s_pDragImage) != CAIRO_STATUS_SUCCESS || !s_dcBack.bCreate(s_pBackBuffer) ||
      !s_dcDrag.bCreate(s_pDragImage)) {
    vPlatformDestroyBackBuffer();
    return false;
  }
  s_tDirectBack = tDirectOf(s_pBackBuffer);
  s_tDirectDrag = tDirectOf(s_pDragImage);
  return true;
}

void vPlatformDestroyBackBuffer() {
  vSyncDirectWrites();
  s_tDirectBack = {};
  s_tDirectDrag = {};
  s_dcBack.vDestroy();
  s_dcDrag.vDestroy();
  if (s_pBackBuffer) cairo_surface_destroy(s_pBackBuffer);
  if (s_pDragImage) cairo_surface_destroy(s_pDragImage);
  s_pBackBuffer = nullptr;
  s_pDragImage = nullptr;
}

cairo_surface_t* ptGetBackBufferSurface() {
  vSyncDirectWrites();
  return s_dcBack.m_pCr ? s_pBackBuffer : nullptr;
}
cairo_surface_t* ptGetDragImageSurface() {
  vSyncDirectWrites();
  return s_dcDrag.m_pCr ? s_pDragImage : nullptr;
}
LDC* ptGetBackBufferDC() {
  vSyncDirectWrites();
  return &s_dcBack;
}
LDC* ptGetDragDC() {
  vSyncDirectWrites();
  return &s_dcDrag;
}

void ClearDragImage() {
  cairo_t* cr = s_dcDrag.m_pCr;
  if (!cr) return;
  vSyncDirectWrites();
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
}

u32 TranslateColor(u8 colour) { return u32Widen(colour); }

void LFillRect(LDC* dc, const LRect* r, u32 rgb, int rop) {
  if (!dc) dc = ptTargetDC();
  if (!dc || !dc->m_pCr || !r) return;
  vSyncDirectWrites();
  vFillOn(dc->m_pCr, r->left, r->top, static_cast<double>(r->right) + 1 - r->left,
          static_cast<double>(r->bottom) + 1 - r->top, rgb, rop);
}

void LCDFillRect(i64 x, i64 y, i64 dx, i64 dy, u8 colour, int rop) {
  if (dx == 0 || dy == 0) return;
  // A negative size fills the same span from the other end.
  LRect r = {i32Clamp(std::min(x, x + dx)), i32Clamp(std::min(y, y + dy)), i32Clamp(std::max(x, x + dx)),
             i32Clamp(std::max(y, y + dy))};
  vGrowUpdateRect(r.left, r.top, r.right, r.bottom);
  // Only the bottom edge is clipped here; the drawing context clips the rest
  // before it calls. Without a platform clip there is no bottom edge.
  const bool bClipSet = g_ClipRect.left || g_ClipRect.top || g_ClipRect.right || g_ClipRect.bottom;
  if (bClipSet && r.top < g_ClipRect.bottom && r.bottom >= g_ClipRect.bottom)
    r.bottom = g_ClipRect.bottom - 1;
  vFillTarget(r, TranslateColor(colour), rop);
  s_dcBack.ResetClip();
}

void LCDSetPixel(i64 x, i64 y, u8 colour, int rop) {
  vGrowUpdatePoint(x, y);
  // A plain pixel on the back buffer or the drag image is written straight
  // into the image: the same result as a one-pixel cairo fill.
  const tagDIRECT& d = g_bDrawToDragDC ? s_tDirectDrag : s_tDirectBack;
  if (d.data && LRopOperator(rop, CAIRO_OPERATOR_OVER) == CAIRO_OPERATOR_OVER) {
    if (x < 0 || y < 0 || x >= d.width || y >= d.height) return;
    if (s_pDirtySurface != d.surface) {
      vSyncDirectWrites();
      cairo_surface_flush(d.surface);
      s_pDirtySurface = d.surface;
    }
    d.data[y * d.stride + x] = s_tPixels.au32[colour];
    return;
  }
  const LRect r = {i32Clamp(x), i32Clamp(y), i32Clamp(x), i32Clamp(y)};
  vFillTarget(r, TranslateColor(colour), rop);
}

u32 u32LCDGetPixel(i64 x, i64 y) {
  const tagDIRECT& d = s_tDirectBack;
  if (!d.data || x < 0 || y < 0 || x >= d.width || y >= d.height) return 0;
  vBeginDirectWrites(d);
  return d.data[y * d.stride + x] & 0xFFFFFF;
}

void LCDPutPixel(i64 x, i64 y, u32 rgb) {
  const tagDIRECT& d = s_tDirectBack;
  if (!d.data || x < 0 || y < 0 || x >= d.width || y >= d.height) return;
  vGrowUpdatePoint(x, y);
  vBeginDirectWrites(d);
  d.data[y * d.stride + x] = 0xFF000000u | (rgb & 0xFFFFFF);
}

void LCDSetPixelRun(i64 x, i64 y, i64 n, bool bVertical, u8 colour, int rop) {
  if (n <= 0) return;
  const tagDIRECT& d = g_bDrawToDragDC ? s_tDirectDrag : s_tDirectBack;
  if (!d.data || LRopOperator(rop, CAIRO_OPERATOR_OVER) != CAIRO_OPERATOR_OVER) {
    for (i64 i = 0; i < n; ++i) LCDSetPixel(bVertical ? x : x + i, bVertical ? y + i : y, colour, rop);
    return;
  }
  vBeginDirectWrites(d);
  vWriteRun(d, x, y, n, bVertical, s_tPixels.au32[colour]);
}

void LCDDrawLine(i64 x1, i64 y1, i64 x2, i64 y2, u8 colour, int rop) {
  if (x1 == x2 && y1 == y2) return;
  const tagDIRECT& d = g_bDrawToDragDC ? s_tDirectDrag : s_tDirectBack;
  const bool bInside = std::min(x1, x2) >= 0 && std::min(y1, y2) >= 0 && std::max(x1, x2) < d.width &&
                       std::max(y1, y2) < d.height;
  if (!d.data || !bInside || LRopOperator(rop, CAIRO_OPERATOR_OVER) != CAIRO_OPERATOR_OVER) {
    vLinePixels(x1, y1, x2, y2, [&](i64 x, i64 y) { LCDSetPixel(x, y, colour, rop); });
    return;
  }
  // Wholly inside the image: no pixel needs a test. A level or upright line
  // is one run; the dirty rectangle grows by the first and the last pixel
  // drawn (a line moves one way along each axis).
  vBeginDirectWrites(d);
  const u32 value = s_tPixels.au32[colour];
  if (x1 == x2 || y1 == y2) {
    const bool bVertical = x1 == x2;
    const i64 from = bVertical ? (y1 < y2 ? y1 : y2 + 1) : (x1 < x2 ? x1 : x2 + 1);
    const i64 n = bVertical ? (y1 < y2 ? y2 - y1 : y1 - y2) : (x1 < x2 ? x2 - x1 : x1 - x2);
    vWriteRun(d, bVertical ? x1 : from, bVertical ? from : y1, n, bVertical, value);
    return;
  }
  u32* const data = d.data;
  const i64 stride = d.stride;
  bool bFirst = true;
  i64 lastX = 0, lastY = 0;
  vLinePixels(x1, y1, x2, y2, [&](i64 x, i64 y) {
    if (bFirst) {
      vGrowUpdatePoint(x, y);
      bFirst = false;
    }
    data[y * stride + x] = value;
    lastX = x;
    lastY = y;
  });
  vGrowUpdatePoint(lastX, lastY);
}

void LCDDrawBitmap(int left, int top, int right, int bottom, u32 flags, const LBITMAP* bmp, int rop,
                   const LRect* src) {
  LDC* dc = g_bDrawToDragDC ? &s_dcDrag : &s_dcBack;
  if (!dc->m_pCr || !bmp || !bmp->surface) return;
  const LRect rcSrc = src ? *src : LRect{0, 0, 0, 0};
  const int hAlign = (flags & 0x10) ? LALIGN_CENTRE : (flags & 0x20) ? LALIGN_END : LALIGN_START;
  const int vAlign = (flags & 0x40) ? LALIGN_CENTRE : (flags & 0x06) ? LALIGN_END : LALIGN_START;

  vSyncDirectWrites();
  dc->SetClip(&g_ClipRect);
  const i32 oldRop = dc->m_iRop;
  dc->m_iRop = rop;
  LRect dst = {left, top, right, bottom};
  const bool bDrawn = dc->LDraw_bitmap(bmp, dst, rcSrc, hAlign, vAlign, 0);
  dc->m_iRop = oldRop;
  dc->ResetClip();
  // The dirty rectangle takes the rectangle actually drawn, whatever the
  // caller's coordinate convention, so the screen update covers the image.
  if (bDrawn) vGrowUpdateRect(dst.left, dst.top, dst.right, dst.bottom);
}

bool LCDScaleBitmapToFit(const LBITMAP* bmp, int maxW, int maxH, LBITMAP* out) {
  if (!bmp || !bmp->surface || !out || maxW < 1 || maxH < 1) return false;
  if (bmp->width <= maxW && bmp->height <= maxH) return false;
  const double k = std::min(static_cast<double>(maxW) / bmp->width, static_cast<double>(maxH) / bmp->height);
  const int w = std::max(1, static_cast<int>(bmp->width * k)),
            h = std::max(1, static_cast<int>(bmp->height * k));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, static_cast<double>(w) / bmp->width, static_cast<double>(h) / bmp->height);
  cairo_set_source_surface(cr, bmp->surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  out->Destroy();
  out->surface = s;
  out->width = w;
  out->height = h;
  return true;
}

void LCDSetClipRect(int left, int top, int right, int bottom) {
  g_ClipRect = {left, top, right + 1, bottom + 1};
}

void LCDCls(u8 colour) { LCDFillRect(0, 0, kScreenW, kScreenH, colour, 13); }

bool LCDUpdateRectNeedUpdate(bool reset) {
  // The edges are inclusive: a change one pixel wide or high is a change.
  const bool bDirty = iLCDUpdateRectLeft <= iLCDUpdateRectRight && iLCDUpdateRectTop <= iLCDUpdateRectBottom;
  if (reset) LCDResetUpdateRect();
  return bDirty;
}

void LCDResetUpdateRect() {
  iLCDUpdateRectLeft = kScreenW;
  iLCDUpdateRectTop = kScreenH;
  iLCDUpdateRectRight = 0;
  iLCDUpdateRectBottom = 0;
}

void SetUpdateRect(const LRect* r) {
  if (r) vGrowUpdateRect(r->left, r->top, r->right, r->bottom);
}

bool bLCDGetUpdateRect(LRect* prc, bool reset) {
  LRect r = {iLCDUpdateRectLeft, iLCDUpdateRectTop, iLCDUpdateRectRight, iLCDUpdateRectBottom};
  bool bDirty = LCDUpdateRectNeedUpdate(reset);
  if (s_pBackBuffer) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, cairo_image_surface_get_width(s_pBackBuffer) - 1);
    r.bottom = std::min(r.bottom, cairo_image_surface_get_height(s_pBackBuffer) - 1);
    bDirty = bDirty && r.left <= r.right && r.top <= r.bottom;
  }
  if (bDirty && prc) *prc = r;
  return bDirty;
}
