// A small resource blob for tests: records of one type in language 255,
// each a NUL-terminated text (a string, or a bitmap's image name).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "LTypes.h"

inline std::vector<u8> TextBlob(u16 type, const std::vector<std::pair<u16, std::string>>& records) {
  std::vector<u8> b(4, 0);
  for (const auto& [id, text] : records) {
    const u32 len = static_cast<u32>(9 + text.size() + 1);
    const u8 head[9] = {static_cast<u8>(id),
                        static_cast<u8>(id >> 8),
                        static_cast<u8>(type),
                        static_cast<u8>(type >> 8),
                        255,
                        static_cast<u8>(len),
                        static_cast<u8>(len >> 8),
                        static_cast<u8>(len >> 16),
                        static_cast<u8>(len >> 24)};
    b.insert(b.end(), head, head + 9);
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
  }
  const u32 n = static_cast<u32>(b.size() - 4);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<u8>(n >> (8 * i));
  return b;
}
