#include "MColorFormulas.h"

#include <cmath>

namespace {
// The wheel: grey inside kGreyRadius, blended out to the pure hue at
// kHueRadius, nothing beyond kWheelRadius.
const int kWheelRadius = 177;
const int kGreyRadius = 17;
const int kHueRadius = 133;

// The integer square root (truncated).
int isqrt(int v) {
  int r = static_cast<int>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}
}  // namespace

int i32GetColorFromColorWheel(short x, short y, unsigned char grey) {
  const int r = isqrt(x * x + y * y);
  if (r > kWheelRadius) return -1;
  int a = static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / 3.14159265);
  if (a < 0) a += 360;
  int c[3];
  if (a <= 120) {
    const int q = a * 254 / 120;
    c[0] = 254 - q, c[1] = q, c[2] = 0;
  } else if (a <= 240) {
    const int q = (a - 120) * 254 / 120;
    c[0] = 0, c[1] = 254 - q, c[2] = q;
  } else {
    const int q = (a - 240) * 254 / 120;
    c[0] = q, c[1] = 0, c[2] = 254 - q;
  }
  if (r < kGreyRadius) {
    c[0] = c[1] = c[2] = grey;
  } else if (r < kHueRadius) {
    for (int& v : c) v = ((r - 17) * v / 115 + (132 - r) * grey / 115) & 0xFF;
  }
  return c[0] * 65536 + c[1] * 256 + c[2];
}

namespace {
// The virtual strip: three images of 800 columns side by side, fading
// towards grey from row kFadeFrom down.
const int kStripColumns = 2400;
const int kStripRows = 163;
const int kFadeFrom = 82;

u32 u32Pack(int r, int g, int b) {
  return static_cast<u32>(r) << 16 | static_cast<u32>(g) << 8 | static_cast<u32>(b);
}
}  // namespace

u32 u32ColorStripFormula(int X, int Y) {
  if (X < 1 || X >= kStripColumns || Y < 1 || Y > kStripRows) return 0;
  int c[3];
  if (X <= 800) {
    const int t = (254 * X) / 800;
    c[0] = 254 - t, c[1] = 0, c[2] = t;
  } else if (X <= 1600) {
    const int t = (254 * X - 203200) / 800;
    c[0] = 0, c[1] = t, c[2] = 254 - t;
  } else {
    const int t = (254 * X - 406400) / 800;
    c[0] = t, c[1] = 254 - t, c[2] = 0;
  }
  // Towards a neutral grey from row 82 on.
  if (Y >= kFadeFrom)
    for (int& v : c) v = ((164 - Y) * v) / 82 + (85 * Y - 6970) / 82;
  return u32Pack(c[0], c[1], c[2]);
}
