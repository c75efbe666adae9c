// The images of the device pages: the group and zone pages (the address
// selector's tile, the device arrows, the load, save and delete icons) and
// the device search picture.
#include <cmath>

#include "ArtGen.h"
#include "ArtLook.h"

namespace {

using namespace artlook;

// ---- the group and zone pages ---------------------------------------------------

// The address selector's tile: a raised blue plate the white address text
// stands on; the page fills around it with its own colour.
void DrawAddressSelector(cairo_t* cr, int w, int h) {
  ArtRoundedPath(cr, 3, 3, w - 6, h - 6, 10);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.20, 0.42, 0.74);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.08, 0.22, 0.46);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // A small lamp in the lower corner: the device the tile stands for.
  cairo_arc(cr, w - 16, h - 16, 5, 0, 2 * M_PI);
  Set(cr, {1.0, 0.86, 0.45});
  cairo_fill(cr);
}

// The device arrows: a large chevron in the middle of the button.
void DrawNextBig(cairo_t* cr, int w, int h) { Chevron(cr, w / 2.0, h / 2.0, h * 0.22, 1, kInk, 5); }
void DrawPrevBig(cairo_t* cr, int w, int h) { Chevron(cr, w / 2.0, h / 2.0, h * 0.22, 3, kInk, 5); }

// Icons at the left of a text button: a box with an arrow out of it (load),
// into it (save), and a cross (delete).
void IconBox(cairo_t* cr, int h) {
  const double top = h * 0.45, bottom = h * 0.78;
  cairo_move_to(cr, 10, top);
  cairo_line_to(cr, 10, bottom);
  cairo_line_to(cr, 36, bottom);
  cairo_line_to(cr, 36, top);
  Stroke(cr, kInk, 2.6);
}
void DrawLoadSmall(cairo_t* cr, int, int h) {
  IconBox(cr, h);
  cairo_move_to(cr, 23, h * 0.66);
  cairo_line_to(cr, 23, h * 0.22);
  Stroke(cr, kAccent, 3);
  Triangle(cr, 17, h * 0.12, 12, 8, 0, kAccent);
}
void DrawSaveSmall(cairo_t* cr, int, int h) {
  IconBox(cr, h);
  cairo_move_to(cr, 23, h * 0.12);
  cairo_line_to(cr, 23, h * 0.52);
  Stroke(cr, kAccent, 3);
  Triangle(cr, 17, h * 0.50, 12, 8, 2, kAccent);
}
void DrawDeleteAddress(cairo_t* cr, int, int h) {
  const double cx = 24, cy = h / 2.0, d = h * 0.2;
  cairo_move_to(cr, cx - d, cy - d);
  cairo_line_to(cr, cx + d, cy + d);
  cairo_move_to(cr, cx + d, cy - d);
  cairo_line_to(cr, cx - d, cy + d);
  Stroke(cr, kStop, 4);
}

// The device search picture: lamps on a bus line under a magnifying glass.
void DrawDeviceSearch(cairo_t* cr, int w, int h) {
  const double y = h * 0.72;
  Set(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, w * 0.06, y);
  cairo_line_to(cr, w * 0.94, y);
  cairo_stroke(cr);
  for (int i = 0; i < 4; ++i) {
    const double cx = w * (0.18 + 0.21 * i);
    cairo_move_to(cr, cx, y);
    cairo_line_to(cr, cx, y - h * 0.1);
    cairo_stroke(cr);
    Set(cr, i == 1 ? RGB{1.0, 0.85, 0.3} : kWhite);
    cairo_arc(cr, cx, y - h * 0.17, w * 0.07, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    Set(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 3);
  }
  // The glass over the second lamp.
  const double gx = w * 0.39, gy = y - h * 0.17, r = w * 0.15;
  Set(cr, kAccent);
  cairo_set_line_width(cr, 5);
  cairo_arc(cr, gx, gy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 9);
  cairo_move_to(cr, gx - r * 0.75, gy - r * 0.75);
  cairo_line_to(cr, gx - r * 1.6, gy - r * 1.6);
  cairo_stroke(cr);
}

}  // namespace

const std::vector<tagARTIMAGE>& DeviceArtImages() {
  static const std::vector<tagARTIMAGE> images = {
      {"IDB_ADDRESS_SELECTOR.png", 99, 100, &DrawAddressSelector},
      {"IDB_NEXT.png", 63, 92, &DrawNextBig},
      {"IDB_PREV.png", 63, 92, &DrawPrevBig},
      {"IDB_LOAD_SMALL.png", 44, 58, &DrawLoadSmall},
      {"IDB_SAVE_SMALL.png", 44, 58, &DrawSaveSmall},
      {"IDB_DELETE_ADDRESS.png", 44, 56, &DrawDeleteAddress},
      {"IDB_DEVSEARCH.png", 160, 160, &DrawDeviceSearch},
      {"IDB_DELETE_ALL.png", 32, 32, &DrawIconExclamation},
  };
  return images;
}
