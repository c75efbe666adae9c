// The pixels of a straight line, as the drawing context and the display back
// end both step them: integer steps along the longer axis (x on a tie) from
// the end with the smaller coordinate on it, the shorter axis stepping when
// the error term is not negative. The end point (x2, y2) itself is never
// drawn: it is the first pixel stepped when the ends were swapped, else the
// last.
#ifndef LLINEPIXELS_H
#define LLINEPIXELS_H

#include "LTypes.h"

// pixel(x, y) for each pixel in the order stepped; nothing for a line of no
// length. A line has as many pixels as its longer axis is long.
template <typename F>
void vLinePixels(i64 x1, i64 y1, i64 x2, i64 y2, F pixel) {
  const i64 dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const i64 dy = y2 > y1 ? y2 - y1 : y1 - y2;
  if (dx == 0 && dy == 0) return;
  const bool bAlongX = dx >= dy;
  const bool bSwap = bAlongX ? x1 > x2 : y1 > y2;
  i64 x = bSwap ? x2 : x1, y = bSwap ? y2 : y1;
  const i64 xe = bSwap ? x1 : x2, ye = bSwap ? y1 : y2;
  const i64 major = bAlongX ? dx : dy;
  const i64 minor = bAlongX ? dy : dx;
  const i64 step = bAlongX ? (ye > y ? 1 : -1) : (xe > x ? 1 : -1);
  const i64 sx = bAlongX ? 1 : 0, sy = bAlongX ? 0 : 1;        // along the longer axis
  const i64 tx = bAlongX ? 0 : step, ty = bAlongX ? step : 0;  // along the shorter one
  i64 e = 2 * minor - major;
  const auto advance = [&] {
    const bool bMinor = e >= 0;
    x += sx + (bMinor ? tx : 0);
    y += sy + (bMinor ? ty : 0);
    e += 2 * minor - (bMinor ? 2 * major : 0);
  };
  if (bSwap) advance();  // past the end point (x2, y2)
  for (i64 i = 0; i < major; ++i) {
    pixel(x, y);
    advance();
  }
}

#endif
