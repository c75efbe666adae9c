// A tiny hand-built font blob for text tests: one font, id 9, height 6,
// ascent 5, codes 31..'z'; 'a'..'z' 4 pixels wide, the blank 2, '.' 1, every
// other code 3 (like the default character 31). Each glyph's first row is the
// byte 0x80 (only its leftmost pixel set); the other rows are empty.
#pragma once
#include <vector>

#include "LTypes.h"

inline std::vector<u8> TinyFontBlob(int id = 9) {
  const int first = 31, last = 'z', height = 6, n = last - first + 1;
  std::vector<u8> table, bitmaps;
  for (int c = first; c <= last; ++c) {
    const int w = (c >= 'a' && c <= 'z') ? 4 : c == ' ' ? 2 : c == '.' ? 1 : 3;
    table.push_back(static_cast<u8>(w));
    table.push_back(static_cast<u8>(bitmaps.size()));
    table.push_back(static_cast<u8>(bitmaps.size() >> 8));
    for (int r = 0; r < height; ++r) bitmaps.push_back(r == 0 ? 0x80 : 0);
  }
  const u32 len = static_cast<u32>(23 + table.size() + bitmaps.size());
  std::vector<u8> b = {0, 0, 0, 0, static_cast<u8>(id), 0, 2, 0};
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<u8>(len >> (8 * k)));
  const u8 header[7] = {0, 4, height, 5, first, last, 31};
  b.insert(b.end(), header, header + 7);
  const u32 offs[2] = {4, static_cast<u32>(3 * n)};
  for (u32 v : offs)
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<u8>(v >> (8 * k)));
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), bitmaps.begin(), bitmaps.end());
  const u32 total = static_cast<u32>(b.size() - 4);
  for (int k = 0; k < 4; ++k) b[k] = static_cast<u8>(total >> (8 * k));
  return b;
}
