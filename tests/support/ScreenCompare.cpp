/*
 * Copies the back buffer into a flat array and describes where two copies differ. StaleScreen
 * takes one copy before the window redraws itself and one after, so a difference is something the
 * screen had not caught up with.
 */
#include "ScreenCompare.h"

#include <algorithm>
#include <cstdio>

#include "BackBuffer.h"
#include "MWnd.h"

Screen GrabScreen() {
  Screen s(800 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x) s[y * 800 + x] = BackBufferPixel(x, y);
  return s;
}

std::string ScreenDifferences(const Screen& a, const Screen& b, const std::vector<MRect>& leftOut) {
  if (a.size() != b.size()) return "screens of different sizes";
  int n = 0;
  std::string first;
  // Starts inside out, so the first differing pixel sets all four sides: 10,20 gives the box
  // 10,20-10,20.
  MRect box{800, 480, -1, -1};
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    if (a[i] == b[i]) continue;
    const int x = i % 800, y = i / 800;
    if (std::any_of(leftOut.begin(), leftOut.end(), [x, y](const MRect& r) {
          return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
        }))
      continue;
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    // Counting and the box go on past the eight pixels that are listed.
    if (n++ < 8) {
      char px[48];
      std::snprintf(px, sizeof px, " %d,%d %06x/%06x", x, y, a[i], b[i]);
      first += px;
    }
  }
  if (!n) return "";
  char within[64];
  std::snprintf(within, sizeof within, " (within %d,%d-%d,%d)", box.left, box.top, box.right, box.bottom);
  return std::to_string(n) + " pixels differ:" + first + within;
}

std::string StaleScreen(MWnd& w, const std::vector<MRect>& leftOut) {
  const Screen shown = GrabScreen();
  w.RedrawWindowAndBranch();
  return ScreenDifferences(shown, GrabScreen(), leftOut);
}
