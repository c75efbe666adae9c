// The platform's bitmap: a cairo image surface loaded from a PNG file.
// Copies share the surface (cairo's reference count), so a copy may outlive
// the bitmap it was taken from.
#pragma once
#include <cairo.h>

#include "LTypes.h"

struct LBITMAP {
  cairo_surface_t* surface;  // null = empty
  i32 width;
  i32 height;

  LBITMAP();
  ~LBITMAP();
  LBITMAP(const LBITMAP& other);
  LBITMAP& operator=(const LBITMAP& other);

  // Replaces the image with the PNG file; a file cairo cannot read leaves the
  // bitmap empty and gives false.
  bool LoadFromFile(const u8* path);
  void Destroy();

  bool bIsEmpty() const { return surface == nullptr; }
  // Pixel access for code that reads the loaded image (null/0 when empty).
  // Call vMarkDirty after writing into the data.
  u8* pu8GetData() const;
  cairo_format_t GetFormat() const;
  i32 i32GetStride() const;
  void vMarkDirty() const;
};
