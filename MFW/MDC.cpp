#include "MDC.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "LDisplay.h"
#include "LLinePixels.h"

MRect g_GlobalClipRect = {0, 0, 0, 0};
MRect g_pClipWndRect[MDC_MAX_CLIP_WINDOWS];
i32 g_iNoOfClipWindows = 0;
i32 g_iTotalClippingCalls = 0;

namespace {

// The dotted-pen rhythm, shared by all contexts: a dotted line draws every
// second pixel, carrying on from the previous dotted line.
bool s_bDotOn = true;

bool bRectSet(const MRect& r) { return r.left || r.top || r.right || r.bottom; }

MRect rcNormalised(const MRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Sets the platform clip to the context's rectangle (scaled by k) and hands
// the image to the platform.
void vBlit(const MRect& clip, i32 k, const MRect& dst, u32 flags, const MBitmap* bmp, i32 rop,
           const MRect* src) {
  LCDSetClipRect(clip.left * k, clip.top * k, clip.right * k, clip.bottom * k);
  const LRect rcSrc = src ? LRect{src->left, src->top, src->right, src->bottom} : LRect{};
  LCDDrawBitmap(dst.left, dst.top, dst.right, dst.bottom, flags, &bmp->m_Image, rop, src ? &rcSrc : nullptr);
}

}  // namespace

MDC::MDC()
    : m_u8BkColor(255),
      m_u8PenColor(0),
      m_iPenStyle(MDC_PEN_SOLID),
      m_u8TextColor(0),
      m_bTransparentText(0),
      m_iPenWidth(1),
      m_iFontId(9),
      m_u32TextAlign(10),
      m_u32TextFormat(0x1000),
      m_iRop(MDC_ROP_COPY),
      m_iMode(0),
      m_ptCurPos{0, 0},
      m_rcClip{0, 0, 800, 480},
      m_rcFormat{0, 0, 0, 0},
      m_Font(),
      m_pWnd(nullptr),
      m_pWndList(nullptr),
      m_bBmpTransparent(0),
      m_u8BmpTransColor(0) {
  // Without a font blob the font stays empty and text draws nothing.
  MfwSelectFont(&m_Font, 9, 0);
  g_iNoOfClipWindows = 0;
}

MDC::~MDC() {}

u8 MDC::u8TextColorOn(u8 face) {
  // The face as the display widens it (0x00BBGGRR), in linear light.
  const u32 bgr = TranslateColor(face);
  auto lin = [](u32 c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double l = 0.2126 * lin(bgr & 0xFF) + 0.7152 * lin(bgr >> 8 & 0xFF) + 0.0722 * lin(bgr >> 16 & 0xFF);
  // Contrast (lighter + 0.05) / (darker + 0.05) against black and white.
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? 0x00 : 0xFF;
}

u32 MDC::Color2RGB(u8 colour) {
  const u32 r = colour >> 5 & 7;
  const u32 g = colour >> 2 & 7;
  const u32 b = colour & 3;
  const u32 red = r ? (r << 5 | 31) : 0;
  const u32 green = g ? (g << 5 | 31) : 0;
  const u32 blue = b ? (b << 6 | 63) : 0;
  return red << 16 | green << 8 | blue;
}

i64 MDC::GetDeviceCaps(i64 index) {
  const bool bCanvas = m_iMode == 1;
  switch (index) {
    case 1:
      return 256;
    case 2:
      return 150;
    case 3:
      return 90;
    case 4:
      return bCanvas ? 160 : 800;
    case 5:
      return bCanvas ? 2000 : 480;
    case 6:
      return bCanvas ? 1 : 24;
    case 7:
      return 1;
    case 8:
      return 0;
    case 9:
      return 1;
    case 10:
      return 14;
    case 11:
      return 0xFFFFFF;
    case 12:
      return 100;
    case 13:
      return 98;
    case 14:
      return 1;
    default:
      return -1;
  }
}

i32 MDC::SetDCMode(i32 mode) {
  if (mode > 1) return 0;
  m_iMode = mode;
  if (mode == 1) m_rcClip = {0, 0, 160, 2000};
  return 1;
}

bool MDC::CheckClippingArea(i64 x1, i64 y1, i64 x2, i64 y2) {
  MRect area = {static_cast<i32>(x1), static_cast<i32>(y1), static_cast<i32>(x2), static_cast<i32>(y2)};
  bool bResult = false;
  if (bRectSet(g_GlobalClipRect))
    bResult = !(MfwPtInRect(g_GlobalClipRect, area.left, area.top) &&
                MfwPtInRect(g_GlobalClipRect, area.right, area.bottom));
  // Every area test starts a new covering list, so the point tests of this
  // operation never see the windows of an earlier one.
  g_iNoOfClipWindows = 0;
  if (m_iMode == 0 && m_pWnd) {
    area = rcNormalised(area);
    if (bCheckCoveringWindows(&area)) bResult = true;
  }
  ++g_iTotalClippingCalls;
  return bResult;
}

bool MDC::CheckClippingArea(MRect* r) {
  return r ? CheckClippingArea(r->left, r->top, r->right, r->bottom) : false;
}

i32 MDC::CheckClipping(i64 x, i64 y) {
  if (!MfwPtInRect(m_rcClip, x, y)) return 0;
  if (bRectSet(g_GlobalClipRect) && !MfwPtInRect(g_GlobalClipRect, x, y)) return 0;
  if (m_iMode == 1) return 1;
  for (i32 i = 0; i < g_iNoOfClipWindows; ++i)
    if (MfwPtInRect(g_pClipWndRect[i], x, y)) return 0;
  return 1;
}

i32 MDC::CheckRectsOverlap(MRect* a, MRect* b) {
  return a->left <= b->right && b->left <= a->right && a->top <= b->bottom && b->top <= a->bottom;
}

void MDC::SetPixel(i64 x, i64 y, u8 colour, i32 rop) { LCDSetPixel(x, y, colour, rop); }

std::vector<u32> MDC::GetPixels(const MRect& r) {
  std::vector<u32> px;
  for (i32 y = r.top; y <= r.bottom; ++y)
    for (i32 x = r.left; x <= r.right; ++x) px.push_back(u32LCDGetPixel(x, y));
  return px;
}

void MDC::PutPixels(const MRect& r, const std::vector<u32>& px) {
  const bool bCovered = CheckClippingArea(r.left, r.top, r.right, r.bottom);
  size_t i = 0;
  for (i32 y = r.top; y <= r.bottom; ++y)
    for (i32 x = r.left; x <= r.right && i < px.size(); ++x, ++i)
      if (!bCovered || CheckClipping(x, y)) LCDPutPixel(x, y, px[i]);
}

void MDC::SetPixelForLine(i64 x, i64 y, u8 colour, i32 rop, bool bClip) {
  if (m_iPenStyle == MDC_PEN_DOTTED) {
    s_bDotOn = !s_bDotOn;
    if (!s_bDotOn) return;
  } else {
    s_bDotOn = true;
  }
  if (bClip && !CheckClipping(x, y)) return;
  LCDSetPixel(x, y, colour, rop);
}

void MDC::vDrawLinePixels(i64 x1, i64 y1, i64 x2, i64 y2, u8 colour, bool bClip) {
  if (m_iPenStyle != MDC_PEN_DOTTED && !bClip) {
    // A solid, wholly visible line goes to the back end in one call.
    s_bDotOn = true;
    LCDDrawLine(x1, y1, x2, y2, colour, m_iRop);
    return;
  }
  vLinePixels(x1, y1, x2, y2, [&](i64 x, i64 y) { SetPixelForLine(x, y, colour, m_iRop, bClip); });
}

i32 MDC::FillSolidRect(tagMRECT* rect, u8 colour, i32 flags) {
  if (!rect) return 1;
  MRect r = rcNormalised(*rect);
  if (flags & MDC_TEST_PIXELS) return 1;
  // The platform fills nothing for an empty width or height.
  if (r.left == r.right || r.top == r.bottom) return 1;
  const bool bCovered = !(flags & MDC_NO_TEST) && CheckClippingArea(&r);
  // The pixels stay inside the context's rectangle: a control's fill never
  // reaches beyond the control, whatever rectangle its owner computed.
  const MRect clip = rcNormalised(m_rcClip);
  r = {std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
       std::min(r.bottom, clip.bottom)};
  if (r.left > r.right || r.top > r.bottom) return 1;
  LCDSetClipRect(m_rcClip.left, m_rcClip.top, m_rcClip.right, m_rcClip.bottom);
  if (bCovered)
    vFillVisibleParts(r, colour);
  else
    vFillPart(r.left, r.top, r.right, r.bottom, colour);
  return 1;
}

void MDC::vFillVisibleParts(MRect r, u8 colour) {
  vForVisibleParts(r, [&](const MRect& p) { vFillPart(p.left, p.top, p.right, p.bottom, colour); });
}

void MDC::vForVisibleParts(MRect r, const std::function<void(const MRect&)>& part) {
  if (bRectSet(g_GlobalClipRect)) {
    const MRect g = rcNormalised(g_GlobalClipRect);
    r = {std::max(r.left, g.left), std::max(r.top, g.top), std::min(r.right, g.right),
         std::min(r.bottom, g.bottom)};
    if (r.left > r.right || r.top > r.bottom) return;
  }
  // Horizontal bands between the covering rectangles' top and bottom edges;
  // within a band every covering rectangle spans all its rows, so the band's
  // visible parts are the gaps between their columns.
  std::vector<i32> edges = {r.top, r.bottom + 1};
  std::vector<MRect> covers;
  for (i32 i = 0; i < g_iNoOfClipWindows; ++i) {
    const MRect c = rcNormalised(g_pClipWndRect[i]);
    if (c.left > r.right || c.right < r.left || c.top > r.bottom || c.bottom < r.top) continue;
    covers.push_back(c);
    if (c.top > r.top) edges.push_back(c.top);
    if (c.bottom < r.bottom) edges.push_back(c.bottom + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<i32, i32>> spans;
  for (size_t b = 0; b + 1 < edges.size(); ++b) {
    const i32 top = edges[b], bottom = edges[b + 1] - 1;
    spans.clear();
    for (const MRect& c : covers)
      if (c.top <= top && c.bottom >= bottom)
        spans.push_back({std::max(c.left, r.left), std::min(c.right, r.right)});
    std::sort(spans.begin(), spans.end());
    i32 x = r.left;
    for (const auto& s : spans) {
      if (s.first > x) part(MRect{x, top, s.first - 1, bottom});
      x = std::max(x, s.second + 1);
    }
    if (x <= r.right) part(MRect{x, top, r.right, bottom});
  }
}

void MDC::vFillPart(i32 left, i32 top, i32 right, i32 bottom, u8 colour) {
  if (left < right && top < bottom) {
    LCDFillRect(left, top, static_cast<i64>(right) - left, static_cast<i64>(bottom) - top, colour, m_iRop);
    return;
  }
  // A part one pixel wide or high is more than the platform's fill can take
  // (it fills nothing for an empty width or height): its pixels are set one
  // by one.
  for (i32 y = top; y <= bottom; ++y)
    LCDSetPixelRun(left, y, static_cast<i64>(right) - left + 1, false, colour, m_iRop);
}

i32 MDC::InvertRect(tagMRECT* rect) {
  if (!rect) return 1;
  const i32 oldRop = m_iRop;
  m_iRop = MDC_ROP_INVERT;
  if (!CheckClippingArea(rect)) {
    const i64 x = std::max(rect->left, m_rcClip.left);
    const i64 y = std::max(rect->top, m_rcClip.top);
    const i64 dx = std::min(rect->right, m_rcClip.right) - x;
    const i64 dy = std::min(rect->bottom, m_rcClip.bottom) - y;
    // A rectangle wholly outside the context's rectangle inverts nothing.
    if (dx > 0 && dy > 0) LCDFillRect(x, y, dx, dy, 255, MDC_ROP_INVERT);
  }
  m_iRop = oldRop;
  return 1;
}

i32 MDC::PutBitmap(i64 x, i64 y, MBitmap* bmp, MRect* src, bool bDouble) {
  if (!bmp || bmp->bIsEmpty()) return 0;
  const MRect dst = {static_cast<i32>(x), static_cast<i32>(y), 0, 0};
  const i32 w = src ? src->right - src->left : bmp->m_Image.width;
  const i32 h = src ? src->bottom - src->top : bmp->m_Image.height;
  if (bDouble) {
    const i64 ax = x / 2, ay = y / 2;
    if (CheckClippingArea(ax, ay, ax + 1, ay + 1)) return 0;
    vBlit(m_rcClip, 2, dst, 0x109, bmp, m_iRop, src);
    return 1;
  }
  // The parts of the image that no window covers: a window lying over a
  // corner of it (a dialog, say) neither loses the image nor gets painted.
  const MRect area{dst.left, dst.top, dst.left + std::max(w, 1) - 1, dst.top + std::max(h, 1) - 1};
  if (!bBlitVisibleParts(area, dst, 9, bmp, m_iRop, src)) return 0;
  vReportImage(dst, 9, w, h);
  return 1;
}

i32 MDC::PutBitmapCut(i64 x, i64 y, MBitmap* bmp) {
  if (!bmp || bmp->bIsEmpty()) return 0;
  const MRect& c = m_rcClip;
  const i64 left = std::max<i64>(x, std::min(c.left, c.right));
  const i64 top = std::max<i64>(y, std::min(c.top, c.bottom));
  const i64 right = std::min<i64>(x + bmp->m_Image.width - 1, std::max(c.left, c.right));
  const i64 bottom = std::min<i64>(y + bmp->m_Image.height - 1, std::max(c.top, c.bottom));
  if (left > right || top > bottom) return 0;
  // Source edges: left and top inclusive, right and bottom exclusive.
  MRect src{static_cast<i32>(left - x), static_cast<i32>(top - y), static_cast<i32>(right + 1 - x),
            static_cast<i32>(bottom + 1 - y)};
  return PutBitmap(left, top, bmp, &src, false);
}

i32 MDC::PutBitmap(i64 x, i64 y, i32 id, bool, MRect* src) {
  MBitmap bmp;
  if (!bLoadOwnerBitmap(&bmp, id)) return 0;
  return PutBitmap(x, y, &bmp, src, false);
}

i32 MDC::PutBitmap(MRect* dst, MBitmap* bmp, u32 flags, u8 trans, MRect* src) {
  if (!dst || !bmp) return 0;
  const bool whole = !src || (src->left == src->right && src->top == src->bottom);
  MBitmap scaled;
  if ((flags & MDC_BMP_FIT) && whole &&
      LCDScaleBitmapToFit(&bmp->m_Image, dst->right - dst->left, dst->bottom - dst->top, &scaled.m_Image))
    bmp = &scaled;
  flags &= ~static_cast<u32>(MDC_BMP_FIT);
  if (!bBlitVisibleParts(rcNormalised(*dst), *dst, flags, bmp, trans == 255 ? MDC_ROP_DARKEN : m_iRop, src))
    return 0;
  vReportImage(*dst, flags, whole ? bmp->m_Image.width : src->right - src->left,
               whole ? bmp->m_Image.height : src->bottom - src->top);
  return 1;
}

i32 MDC::PutBitmap(MRect* dst, i32 id, u32 flags, u8 trans, MRect* src) {
  MBitmap bmp;
  if (!dst || !bLoadOwnerBitmap(&bmp, id)) return 0;
  return PutBitmap(dst, &bmp, flags, trans, src);
}

bool MDC::bBlitVisibleParts(const MRect& area, const MRect& dst, u32 flags, const MBitmap* bmp, i32 rop,
                            const MRect* src) {
  const MRect clip = rcNormalised(m_rcClip);
  const MRect r{std::max(area.left, clip.left), std::max(area.top, clip.top),
                std::min(area.right, clip.right), std::min(area.bottom, clip.bottom)};
  if (!CheckClippingArea(area.left, area.top, area.right, area.bottom)) {
    vBlit(m_rcClip, 1, dst, flags, bmp, rop, src);
    return true;
  }
  if (r.left > r.right || r.top > r.bottom) return false;
  bool drawn = false;
  vForVisibleParts(r, [&](const MRect& p) {
    vBlit(p, 1, dst, flags, bmp, rop, src);
    drawn = true;
  });
  return drawn;
}

i32 MDC::PutBitmap_fade(MRect* dst, MBitmap* bmp, u32 flags, u8 trans, MRect* src) {
  if (!dst || !bmp) return 0;
  // The layer goes over the parts of the rectangle that no window covers: a
  // dialog lying on top of a dimmed window keeps its own look.
  const i32 rop = trans == 255 ? MDC_ROP_DARKEN : m_iRop;
  const MRect clip = rcNormalised(m_rcClip);
  MRect r = rcNormalised(*dst);
  r = {std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
       std::min(r.bottom, clip.bottom)};
  if (r.left > r.right || r.top > r.bottom) return 1;
  if (!CheckClippingArea(&r)) {
    vBlit(r, 1, *dst, flags, bmp, rop, src);
    return 1;
  }
  vForVisibleParts(r, [&](const MRect& p) { vBlit(p, 1, *dst, flags, bmp, rop, src); });
  return 1;
}
