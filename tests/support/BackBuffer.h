// Reading the display back buffer in tests: a fresh 800 x 480 buffer, single
// pixels and the set of drawn pixels.
#pragma once
#include <cairo.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "LTypes.h"

typedef std::pair<int, int> Px;  // x, y
typedef std::set<Px> PxSet;

// Creates the back buffer (destroying an old one), clears the platform clip,
// the drag flag and the dirty rectangle.
void FreshBackBuffer();
// 0x00RRGGBB of a pixel of the back buffer (or of s).
u32 BackBufferPixel(int x, int y, cairo_surface_t* s = nullptr);
// Every pixel of the back buffer whose colour differs from background.
PxSet DrawnPixels(u32 background = 0);
// Every pixel of the back buffer of the colour.
PxSet PixelsOf(u32 rgb);
PxSet ToSet(const std::vector<Px>& v);
// The filled rectangle left..right, top..bottom, inclusive.
PxSet Block(int left, int top, int right, int bottom);
// Writes a w x h PNG of one opaque colour (0xRRGGBB) and returns its path.
std::string WriteSolidPng(const std::string& path, int w, int h, u32 rgb);
