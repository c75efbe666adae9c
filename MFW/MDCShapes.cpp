// Lines, frames, circles, arcs, discs and rounded rectangles of the drawing
// context, pixel by pixel with integer arithmetic. Each shape runs one area
// test (unless the caller passes its answer) and tests single pixels only
// when the area is not wholly visible.
#include <algorithm>
#include <cstdlib>

#include "LDisplay.h"
#include "MDC.h"

namespace {

i64 i64Abs(i64 v) { return v < 0 ? -v : v; }

// The midpoint circle: calls f(x, y) for every octant pair (x <= y) of radius
// r; a negative radius gives none, radius 0 the pair (0, 0).
template <typename F>
void vMidpointCircle(i64 r, F f) {
  i64 x = 0, y = r, d = 1 - r;
  while (x <= y) {
    f(x, y);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// Quadrant signs: 1 upper left, 2 upper right, 3 lower left, 4 lower right.
bool bQuadrantSigns(i32 quadrant, i64* sx, i64* sy) {
  switch (quadrant) {
    case 1:
      *sx = -1;
      *sy = -1;
      return true;
    case 2:
      *sx = 1;
      *sy = -1;
      return true;
    case 3:
      *sx = -1;
      *sy = 1;
      return true;
    case 4:
      *sx = 1;
      *sy = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

void MDC::DrawLine(i64 x1, i64 y1, i64 x2, i64 y2, u8 colour, i32 flags) {
  const i64 dx = i64Abs(x2 - x1);
  const i64 dy = i64Abs(y2 - y1);
  if (dx == 0 && dy == 0) return;
  const bool bClip = (flags & MDC_TEST_PIXELS) ? true
                     : flags == MDC_TEST_AREA  ? CheckClippingArea(x1, y1, x2, y2)
                                               : false;
  // Stepped along the longer axis; the end point (x2, y2) itself is never
  // drawn.
  vDrawLinePixels(x1, y1, x2, y2, colour, bClip);
}

void MDC::vPenSegment(i64 cx, i64 cy, i64 x, i64 y, u8 colour, i32 flags) {
  const i64 w = m_iPenWidth;
  const i64 half = (w - 1) / 2;
  const i64 dx = i64Abs(cx - x);
  const i64 dy = i64Abs(cy - y);
  if (2 * dx < dy) {  // steep: side by side along x
    for (i64 k = 0; k < w; ++k) DrawLine(cx - half + k, cy, x - half + k, y, colour, flags);
  } else if (2 * dy < dx) {  // flat: stacked along y
    for (i64 k = 0; k < w; ++k) DrawLine(cx, cy - half + k, x, y - half + k, colour, flags);
  } else {
    // Near diagonal: first the lines whose start lies on the far side in y,
    // moving back to the start row, then those moving out along x.
    const i64 sx = x > cx ? 1 : -1;
    const i64 sy = y > cy ? 1 : -1;
    i64 x1 = cx, y1 = cy + half * sy, x2 = x - half * sx, y2 = y;
    bool bPhaseTwo = false;
    for (i64 k = 0; k < w; ++k) {
      DrawLine(x1, y1, x2, y2, colour, flags);
      if (!bPhaseTwo) {
        y1 -= sy;
        x2 += sx;
        bPhaseTwo = y1 == cy;
      } else {
        x1 += sx;
        y2 -= sy;
      }
    }
  }
}

i32 MDC::LineTo(i64 x, i64 y, i32 flags) {
  vPenSegment(m_ptCurPos.x, m_ptCurPos.y, x, y, m_u8PenColor, flags);
  m_ptCurPos = {static_cast<i32>(x), static_cast<i32>(y)};
  return 1;
}

i32 MDC::LineTo(tagMPOINT pt, i32 flags) { return LineTo(pt.x, pt.y, flags); }

i32 MDC::PolyLineTo(tagMPOINT* pts, i32 n, i32 flags) {
  for (i32 i = 0; pts && i < n; ++i) LineTo(pts[i].x, pts[i].y, flags);
  return 1;
}

i32 MDC::FrameRect(tagMRECT* rc, i32) {
  if (!rc) return 1;
  const i64 half = (m_iPenWidth - 1) / 2;
  const i64 s = m_iPenWidth - half;
  const i64 u = half + 1;
  const i64 l = rc->left, t = rc->top, r = rc->right, b = rc->bottom;
  // A frame is not cut by the context's clip rectangles, but the windows
  // that lie on top of its window (a dialog over a page, a message box over
  // the dialog) hide it where they cover it, as they hide every other shape:
  // a field's frame redrawn under a dialog never shows across the dialog.
  MRect outer{static_cast<i32>(std::min(l, r) - half), static_cast<i32>(std::min(t, b) - half),
              static_cast<i32>(std::max(l, r) + s - 1), static_cast<i32>(std::max(t, b) + s - 1)};
  g_iNoOfClipWindows = 0;
  const bool covered = m_iMode == 0 && m_pWnd && bCheckCoveringWindows(&outer);
  const MRect savedClip = m_rcClip, savedGlobal = g_GlobalClipRect;
  if (covered) {
    m_rcClip = outer;
    g_GlobalClipRect = MRect{0, 0, 0, 0};
  }
  const i32 flags = covered ? MDC_TEST_PIXELS : MDC_NO_TEST;
  // Each side starts where the previous one ended, so every pixel of the ring
  // is drawn once.
  vPenSegment(l + s, t, r + s, t, m_u8PenColor, flags);
  vPenSegment(r, t + s, r, b + s, m_u8PenColor, flags);
  vPenSegment(r - u, b, l - u, b, m_u8PenColor, flags);
  vPenSegment(l, b - u, l, t - u, m_u8PenColor, flags);
  m_rcClip = savedClip;
  g_GlobalClipRect = savedGlobal;
  m_ptCurPos = {static_cast<i32>(l), static_cast<i32>(t - u)};
  return 1;
}

void MDC::DrawCircle(i64 x, i64 y, i64 r, u8 colour, i32 flags) {
  const bool bClip = (flags & MDC_TEST_PIXELS) ? true
                     : flags == MDC_TEST_AREA  ? CheckClippingArea(x + r, y + r, x - r, y - r)
                                               : false;
  auto put = [&](i64 px, i64 py) {
    if (!bClip || CheckClipping(px, py)) LCDSetPixel(px, py, colour, m_iRop);
  };
  vMidpointCircle(r, [&](i64 a, i64 b) {
    put(x + a, y + b);
    put(x + b, y + a);
    put(x - a, y + b);
    put(x - b, y + a);
    put(x + a, y - b);
    put(x + b, y - a);
    put(x - a, y - b);
    put(x - b, y - a);
  });
}

i32 MDC::Circle(i64 x, i64 y, i64 r, i32) {
  const i64 half = (m_iPenWidth - 1) / 2;
  for (i64 k = 0; k < m_iPenWidth; ++k) DrawCircle(x, y, r + half - k, m_u8PenColor, MDC_TEST_AREA);
  return 1;
}

void MDC::DrawArc(i64 x, i64 y, i64 r, i32 quadrant, u8 colour, i32 flags) {
  const bool bClip = (flags & MDC_TEST_PIXELS) ? true
                     : flags == MDC_TEST_AREA  ? CheckClippingArea(x + r, y + r, x - r, y - r)
                                               : false;
  i64 sx, sy;
  if (!bQuadrantSigns(quadrant, &sx, &sy)) return;
  auto put = [&](i64 px, i64 py) {
    if (!bClip || CheckClipping(px, py)) LCDSetPixel(px, py, colour, m_iRop);
  };
  vMidpointCircle(r, [&](i64 a, i64 b) {
    put(x + sx * a, y + sy * b);
    put(x + sx * b, y + sy * a);
  });
}

i32 MDC::Arc(i64 x, i64 y, i64 r, i32 quadrant, i32 flags) {
  const i64 half = (m_iPenWidth - 1) / 2;
  for (i64 k = 0; k < m_iPenWidth; ++k) DrawArc(x, y, r + half - k, quadrant, m_u8PenColor, flags);
  return 1;
}

i32 MDC::FillCircle(i64 x, i64 y, i64 r, u8 colour, i32 flags) {
  vMidpointCircle(r, [&](i64 a, i64 b) {
    DrawLine(x - a, y + b, x + a + 1, y + b, colour, flags);
    DrawLine(x - b, y + a, x + b + 1, y + a, colour, flags);
    DrawLine(x - a, y - b, x + a + 1, y - b, colour, flags);
    DrawLine(x - b, y - a, x + b + 1, y - a, colour, flags);
  });
  return 1;
}

i32 MDC::RoundRect(tagMRECT* rc, i64 r, i32) {
  if (!rc) return 1;
  const i32 f = CheckClippingArea(rc) ? MDC_TEST_PIXELS : MDC_NO_TEST;
  const i64 w = m_iPenWidth;
  const i64 half = (w - 1) / 2;
  const i64 e = w - 1 - 2 * half;  // an even pen lies one pixel further out right and below
  const i64 l = rc->left, t = rc->top, rr = rc->right, b = rc->bottom;
  const u8 c = m_u8PenColor;
  vPenSegment(l + r + 1, t, rr - r + e, t, c, f);
  vPenSegment(rr, t + r + 1, rr, b - r + e, c, f);
  vPenSegment(rr - r - 1 + e, b, l + r, b, c, f);
  vPenSegment(l, b - r - 1 + e, l, t + r, c, f);
  for (i64 k = 0; k < w; ++k) {
    const i64 rk = r + half - k;
    DrawArc(l + r, t + r, rk, 1, c, f);
    DrawArc(rr - r + e, t + r, rk, 2, c, f);
    DrawArc(rr - r + e, b - r + e, rk, 4, c, f);
    DrawArc(l + r, b - r + e, rk, 3, c, f);
  }
  m_ptCurPos = {static_cast<i32>(l), static_cast<i32>(t + r)};
  return 1;
}

i32 MDC::FillRoundRect(tagMRECT* rc, i64 r, u8 colour, i32) {
  if (!rc) return 1;
  const bool bCovered = CheckClippingArea(rc);
  const i32 f = bCovered ? MDC_TEST_PIXELS : MDC_NO_TEST;
  const i32 l = rc->left, t = rc->top, rr = rc->right, b = rc->bottom;
  const i32 ri = static_cast<i32>(r);
  FillCircle(l + r, t + r, r, colour, f);
  FillCircle(rr - r, t + r, r, colour, f);
  FillCircle(rr - r, b - r, r, colour, f);
  FillCircle(l + r, b - r, r, colour, f);
  // The bands are fills: under a covering window they test their own area
  // and draw only the parts outside it.
  tagMRECT bands[] = {
      {l + ri, t + ri, rr - ri, b - ri},  // centre
      {l + ri, t, rr - ri, t + ri},       // top
      {l + ri, b - ri, rr - ri, b},       // bottom
      {l, t + ri, l + ri, b - ri},        // left
      {rr - ri, t + ri, rr, b - ri},      // right
  };
  for (tagMRECT& band : bands) FillSolidRect(&band, colour, bCovered ? MDC_TEST_AREA : MDC_NO_TEST);
  return 1;
}
