/*
 * Colour conversion and path helpers shared by the image families. Triangle and Stroke use up the
 * current path and leave their colour set on the context; Stroke also leaves its width, caps and
 * joins.
 */
#include "ArtLook.h"

#include "LDisplay.h"

namespace artlook {

RGB ScreenRgb(unsigned char rgb332) {
  const u32 bgr = TranslateColor(rgb332);  // red in the low byte
  // Shifts bind before masks, so green is bits 8 to 15; a channel of 255 becomes 1.0.
  return {(bgr & 0xFF) / 255.0, (bgr >> 8 & 0xFF) / 255.0, (bgr >> 16 & 0xFF) / 255.0};
}

void Set(cairo_t* cr, RGB c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void Triangle(cairo_t* cr, double x, double y, double w, double h, int dir, RGB c) {
  switch (dir) {
    case 0:
      cairo_move_to(cr, x, y + h);
      cairo_line_to(cr, x + w / 2, y);
      cairo_line_to(cr, x + w, y + h);
      break;
    case 1:
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + w, y + h / 2);
      cairo_line_to(cr, x, y + h);
      break;
    case 2:
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + w / 2, y + h);
      cairo_line_to(cr, x + w, y);
      break;
    default:
      cairo_move_to(cr, x + w, y);
      cairo_line_to(cr, x, y + h / 2);
      cairo_line_to(cr, x + w, y + h);
      break;
  }
  cairo_close_path(cr);
  Set(cr, c);
  cairo_fill(cr);
}

void Stroke(cairo_t* cr, RGB c, double width) {
  Set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void Chevron(cairo_t* cr, double cx, double cy, double size, int dir, RGB c, double width) {
  // Mirrors the x offsets; any dir but 1 points left. The path is size wide and twice size high:
  // 20 gives 20 by 40.
  const double s = dir == 1 ? 1 : -1;
  cairo_move_to(cr, cx - s * size / 2, cy - size);
  cairo_line_to(cr, cx + s * size / 2, cy);
  cairo_line_to(cr, cx - s * size / 2, cy + size);
  Stroke(cr, c, width);
}

}  // namespace artlook
