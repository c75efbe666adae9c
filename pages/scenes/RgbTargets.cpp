/*
 * Scans the mask bit by bit: with groups 2 and 5, next steps 255, 2, 5, 255.
 */
#include "RgbTargets.h"

u8 u8NextRgbTarget(u8 current, u16 rgbGroupMask) {
  for (int g = current > 15 ? 0 : current + 1; g <= 15; ++g)
    if (rgbGroupMask & (1u << g)) return static_cast<u8>(g);
  return 255;
}

u8 u8PrevRgbTarget(u8 current, u16 rgbGroupMask) {
  for (int g = current > 15 ? 15 : current - 1; g >= 0; --g)
    if (rgbGroupMask & (1u << g)) return static_cast<u8>(g);
  return 255;
}
