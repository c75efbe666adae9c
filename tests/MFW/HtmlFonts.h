// The tiny test font in every record the help-page reader's font ids select
// (ids 5, 7, 9, 10, 11 and 12/13 map to records 7, 9, 11, 12, 13 and 14), so
// each chosen id shows in the drawing context and every line is 6 px high.
#pragma once
#include <vector>

#include "FontFixture.h"

inline std::vector<u8> HtmlFontSet() {
  std::vector<u8> all = {0, 0, 0, 0};
  for (int id : {7, 9, 11, 12, 13, 14}) {
    const std::vector<u8> one = TinyFontBlob(id);
    all.insert(all.end(), one.begin() + 4, one.end());
  }
  const u32 total = static_cast<u32>(all.size() - 4);
  for (int k = 0; k < 4; ++k) all[k] = static_cast<u8>(total >> (8 * k));
  return all;
}
