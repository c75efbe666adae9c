/*
 * Holds one reference to a cairo surface and keeps width and height in step with it. Copying takes
 * a further reference and no pixels, so a write through one copy shows in the others. Destroy
 * gives up this object's reference; cairo frees the surface with the last one.
 */
#include "LBitmap.h"

LBITMAP::LBITMAP() : surface(nullptr), width(0), height(0) {}

LBITMAP::~LBITMAP() { Destroy(); }

LBITMAP::LBITMAP(const LBITMAP& other)
    : surface(other.surface ? cairo_surface_reference(other.surface) : nullptr),
      width(other.width),
      height(other.height) {}

LBITMAP& LBITMAP::operator=(const LBITMAP& other) {
  if (this != &other) {
    cairo_surface_t* s = other.surface ? cairo_surface_reference(other.surface) : nullptr;
    Destroy();
    surface = s;
    width = other.width;
    height = other.height;
  }
  return *this;
}

bool LBITMAP::LoadFromFile(const u8* path) {
  Destroy();
  if (!path) return false;
  cairo_surface_t* s = cairo_image_surface_create_from_png(reinterpret_cast<const char*>(path));
  // On failure cairo returns an error surface, not null, so the status must be asked and that
  // surface destroyed too.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  surface = s;
  width = cairo_image_surface_get_width(s);
  height = cairo_image_surface_get_height(s);
  return true;
}

void LBITMAP::Destroy() {
  if (surface) cairo_surface_destroy(surface);
  surface = nullptr;
  width = 0;
  height = 0;
}

u8* LBITMAP::pu8GetData() const {
  if (!surface) return nullptr;
  // Completes cairo's pending drawing, so that the pixels read directly are current.
  cairo_surface_flush(surface);
  return cairo_image_surface_get_data(surface);
}

cairo_format_t LBITMAP::GetFormat() const {
  return surface ? cairo_image_surface_get_format(surface) : CAIRO_FORMAT_INVALID;
}

i32 LBITMAP::i32GetStride() const { return surface ? cairo_image_surface_get_stride(surface) : 0; }

void LBITMAP::vMarkDirty() const {
  if (surface) cairo_surface_mark_dirty(surface);
}
