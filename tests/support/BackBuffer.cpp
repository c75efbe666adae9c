/*
 * Pixels are read straight from the cairo image behind the back buffer, as 32-bit words with the
 * top byte masked off, so colours compare as plain 0xRRGGBB. DrawnPixels and PixelsOf share one
 * scan and differ in the predicate they pass; Block and ToSet build expected sets to compare with
 * theirs.
 */
#include "BackBuffer.h"

#include "LDisplay.h"

void FreshBackBuffer() {
  vPlatformDestroyBackBuffer();
  bPlatformCreateBackBuffer(800, 480);
  g_bDrawToDragDC = false;
  g_ClipRect = {0, 0, 0, 0};
  LCDResetUpdateRect();
}

u32 BackBufferPixel(int x, int y, cairo_surface_t* s) {
  if (!s) s = ptGetBackBufferSurface();
  cairo_surface_flush(s);
  // The stride counts bytes, so the row is found on the byte pointer before the cast to words. The
  // caller keeps x and y inside the surface.
  const u8* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const u32*>(row)[x] & 0xFFFFFF;
}

namespace {
template <typename Pred>
PxSet Select(Pred pred) {
  PxSet out;
  cairo_surface_t* s = ptGetBackBufferSurface();
  cairo_surface_flush(s);
  const int stride = cairo_image_surface_get_stride(s);
  const u8* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
    const u32* row = reinterpret_cast<const u32*>(data + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
      if (pred(row[x] & 0xFFFFFF)) out.insert({x, y});
  }
  return out;
}
}  // namespace

PxSet DrawnPixels(u32 background) {
  return Select([background](u32 c) { return c != background; });
}

PxSet PixelsOf(u32 rgb) {
  return Select([rgb](u32 c) { return c == rgb; });
}

PxSet ToSet(const std::vector<Px>& v) { return PxSet(v.begin(), v.end()); }

PxSet Block(int left, int top, int right, int bottom) {
  PxSet out;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) out.insert({x, y});
  return out;
}

std::string WriteSolidPng(const std::string& path, int w, int h, u32 rgb) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  // Red is not masked, so the top byte of rgb must be 0: 0xFF8000 gives 1.0, 128/255 and 0.
  cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}
