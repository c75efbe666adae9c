// The images of the panel's own settings: the Ethernet page's socket and
// network pictures, the screen saver, the application mode dialog's pictures
// and the configuration sheet's previews of the home layouts, and the display
// page's symbols.
#include <cmath>

#include "ArtGen.h"
#include "ArtLook.h"

namespace {

using namespace artlook;

// ---- the Ethernet page ---------------------------------------------------------

// The Ethernet socket seen from the front: a rounded body with the latch
// notch and its eight contacts.
void DrawEthernetIcon(cairo_t* cr, int w, int h) {
  const double bw = w * 0.62, bh = h * 0.78, x = (w - bw) / 2, y = (h - bh) / 2;
  ArtRoundedPath(cr, x, y, bw, bh, 4);
  Set(cr, kAccent);
  cairo_fill(cr);
  cairo_rectangle(cr, x + bw * 0.14, y + bh * 0.18, bw * 0.72, bh * 0.56);
  cairo_rectangle(cr, x + bw * 0.34, y + bh * 0.74, bw * 0.32, bh * 0.14);
  Set(cr, kInk);
  cairo_fill(cr);
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, x + bw * (0.18 + i * 0.084), y + bh * 0.2, bw * 0.05, bh * 0.2);
  }
  Set(cr, kLightGrey);
  cairo_fill(cr);
}

// Two stations on one cable; the problem picture cuts the cable with a red
// cross. The page sets one of them every second, and a bitmap control draws
// over what it showed before, so both paint their whole ground in the
// window colour.
void NetHood(cairo_t* cr, int w, int h, bool problem) {
  Set(cr, kWindow);
  cairo_paint(cr);
  const double sw = w * 0.3, sh = h * 0.42, y = h * 0.12;
  for (double x : {w * 0.04, w * 0.66}) {
    ArtRoundedPath(cr, x, y, sw, sh, 3);
    Set(cr, kInk);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 3, y + 3, sw - 6, sh - 6);
    Set(cr, problem ? kLightGrey : kAccent);
    cairo_fill(cr);
    cairo_rectangle(cr, x + sw * 0.3, y + sh, sw * 0.4, h * 0.08);
    Set(cr, kInk);
    cairo_fill(cr);
  }
  const double cy = h * 0.82;
  cairo_move_to(cr, w * 0.19, y + sh + h * 0.08);
  cairo_line_to(cr, w * 0.19, cy);
  cairo_line_to(cr, w * 0.81, cy);
  cairo_line_to(cr, w * 0.81, y + sh + h * 0.08);
  Stroke(cr, kInk, 3);
  if (problem) {
    const double cx = w * 0.5, r = h * 0.13;
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    cairo_move_to(cr, cx + r, cy - r);
    cairo_line_to(cr, cx - r, cy + r);
    Stroke(cr, kStop, 4);
  }
}
void DrawNetHood(cairo_t* cr, int w, int h) { NetHood(cr, w, h, false); }
void DrawNetHoodProblem(cairo_t* cr, int w, int h) { NetHood(cr, w, h, true); }

// ---- the screen saver ---------------------------------------------------------

// The picture the panel shows after the idle time: a dark evening room with a
// few soft pools of light, calm enough to sit on a wall for hours, opaque
// over the whole screen so nothing of the pages shows through.
void DrawScreenSaver(cairo_t* cr, int w, int h) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, 0.02, 0.03, 0.09);
  cairo_pattern_add_color_stop_rgb(sky, 0.7, 0.06, 0.08, 0.20);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, 0.10, 0.10, 0.22);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  // Pools of warm and cool light, each fading out to nothing.
  struct Pool {
    double x, y, r;
    RGB c;
  } pools[] = {{0.22, 0.30, 0.32, {1.00, 0.78, 0.42}},
               {0.68, 0.55, 0.36, {0.45, 0.62, 1.00}},
               {0.86, 0.18, 0.20, {1.00, 0.55, 0.70}}};
  for (const Pool& p : pools) {
    const double cx = p.x * w, cy = p.y * h, r = p.r * w;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, p.c.r, p.c.g, p.c.b, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 0.4, p.c.r, p.c.g, p.c.b, 0.15);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, p.c.r, p.c.g, p.c.b, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  // A row of small lamps along the bottom, as a ceiling seen from below.
  for (int i = 0; i < 9; ++i) {
    const double cx = w * (i + 0.5) / 9.0, cy = h * 0.86;
    Set(cr, {1.0, 0.92, 0.75}, 0.85);
    cairo_arc(cr, cx, cy, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

// The application modes' pictures: a small home screen of the mode (scene
// keys with a dimming column, a colour wheel, or the emergency status grid).
template <int kMode>
void DrawLayoutPicture(cairo_t* cr, int w, int h) {
  Set(cr, kWindow);
  ArtRoundedPath(cr, 1, 1, w - 2, h - 2, 6);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  const double top = h * 0.12, kh = h * 0.3;
  if (kMode == 0) {
    for (int i = 0; i < 4; ++i) {
      Set(cr, i == 1 ? kAccent : kInactive);
      ArtRoundedPath(cr, w * (0.08 + 0.2 * (i % 2)), top + (i / 2) * (kh + h * 0.08), w * 0.17, kh, 3);
      cairo_fill(cr);
    }
    Triangle(cr, w * 0.62, top, w * 0.26, kh, 0, kInk);
    Triangle(cr, w * 0.62, top + kh + h * 0.08, w * 0.26, kh, 2, kInk);
  } else if (kMode == 1) {
    const double cx = w * 0.5, cy = h * 0.48, r = h * 0.34;
    for (int i = 0; i < 6; ++i) {
      const RGB c = {0.5 + 0.5 * std::cos(i * M_PI / 3), 0.5 + 0.5 * std::cos(i * M_PI / 3 - 2.1),
                     0.5 + 0.5 * std::cos(i * M_PI / 3 + 2.1)};
      Set(cr, c);
      cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, r, i * M_PI / 3, (i + 1) * M_PI / 3);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  } else {
    for (int i = 0; i < 6; ++i) {
      Set(cr, i == 4 ? kStop : RGB{0.2, 0.55, 0.2});
      cairo_arc(cr, w * (0.2 + 0.3 * (i % 3)), top + kh * 0.5 + (i / 3) * (kh + h * 0.1), h * 0.1, 0,
                2 * M_PI);
      cairo_fill(cr);
    }
  }
  Set(cr, kInk);
  cairo_rectangle(cr, 4, h * 0.86, w - 8, h * 0.08);
  cairo_fill(cr);
}

// The display page's symbols: a screen on its stand, and a loudspeaker with
// two sound waves.
void DrawDisplayIcon(cairo_t* cr, int w, int h) {
  const double sw = w * 0.7, sh = h * 0.62, x = (w - sw) / 2, y = h * 0.06;
  ArtRoundedPath(cr, x, y, sw, sh, 3);
  Set(cr, kInk);
  cairo_fill(cr);
  cairo_rectangle(cr, x + 4, y + 4, sw - 8, sh - 8);
  Set(cr, kAccent);
  cairo_fill(cr);
  cairo_rectangle(cr, w * 0.45, y + sh, w * 0.1, h * 0.14);
  cairo_rectangle(cr, w * 0.3, y + sh + h * 0.14, w * 0.4, h * 0.08);
  Set(cr, kInk);
  cairo_fill(cr);
}

void DrawSoundIcon(cairo_t* cr, int w, int h) {
  const double cy = h / 2.0;
  cairo_move_to(cr, w * 0.2, cy - h * 0.14);
  cairo_line_to(cr, w * 0.32, cy - h * 0.14);
  cairo_line_to(cr, w * 0.48, cy - h * 0.34);
  cairo_line_to(cr, w * 0.48, cy + h * 0.34);
  cairo_line_to(cr, w * 0.32, cy + h * 0.14);
  cairo_line_to(cr, w * 0.2, cy + h * 0.14);
  cairo_close_path(cr);
  Set(cr, kInk);
  cairo_fill(cr);
  for (double r : {h * 0.2, h * 0.34}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.5, cy, r, -0.9, 0.9);
  }
  Stroke(cr, kAccent, 3);
}

// The previews of the home layouts on the configuration sheet: the page with
// its OFF key at the left and its keys, scene keys in one or two columns
// (with the two dimming keys when asked), or group keys with their up and
// down keys. Nothing is drawn white: the page shows its background through
// white.
template <int kColumns, int kRows, bool kDim, bool kUpDown>
void DrawLayoutPreview(cairo_t* cr, int w, int h) {
  Set(cr, kInk);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  const double m = 3, top = h * 0.12, bottom = h - m;
  auto key = [&](double x, double y, double kw, double kh, RGB c) {
    Set(cr, c);
    cairo_rectangle(cr, x + 1, y + 1, kw - 2, kh - 2);
    cairo_fill(cr);
  };
  const double offW = w * 0.1;
  key(m, top, offW, bottom - top, RGB{0.75, 0.2, 0.2});
  double right = w - m;
  if (kDim) {
    right -= w * 0.12;
    key(right, top, w * 0.12, (bottom - top) / 2, kAccent);
    key(right, top + (bottom - top) / 2, w * 0.12, (bottom - top) / 2, kAccent);
  }
  if (kUpDown) {
    right -= w * 0.24;
    for (int r = 0; r < kRows; ++r) {
      const double y = top + (bottom - top) * r / kRows;
      key(right, y, w * 0.12, (bottom - top) / kRows, kAccent);
      key(right + w * 0.12, y, w * 0.12, (bottom - top) / kRows, kAccent);
    }
  }
  const double left = m + offW, cw = (right - left) / kColumns, rh = (bottom - top) / kRows;
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) key(left + c * cw, top + r * rh, cw, rh, RGB{0.62, 0.62, 0.72});
}

}  // namespace

const std::vector<tagARTIMAGE>& SystemArtImages() {
  static const std::vector<tagARTIMAGE> images = {
      {"IDB_ETHERNETICON.png", 80, 56, &DrawEthernetIcon},
      {"IDB_NETHOOD.png", 80, 56, &DrawNetHood},
      {"IDB_NETHOOD_PROBLEM.png", 80, 56, &DrawNetHoodProblem},
      {"screensaver.png", 800, 480, &DrawScreenSaver},
      {"IDB_LAYOUT_COLOR.png", 200, 120, &DrawLayoutPicture<1>},
      {"IDB_LAYOUT_EMERGENCY.png", 200, 120, &DrawLayoutPicture<2>},
      {"IDB_LAYOUT_4SCENES.png", 120, 72, &DrawLayoutPreview<1, 4, false, false>},
      {"IDB_LAYOUT_4SCENES_DIM.png", 120, 72, &DrawLayoutPreview<1, 4, true, false>},
      {"IDB_LAYOUT_2SCENES.png", 120, 72, &DrawLayoutPreview<2, 4, false, false>},
      {"IDB_LAYOUT_4GROUPS.png", 120, 72, &DrawLayoutPreview<1, 4, false, true>},
      {"IDB_LAYOUT_16GROUPS.png", 120, 72, &DrawLayoutPreview<4, 4, false, false>},
      {"IDB_DISPLAY.png", 80, 56, &DrawDisplayIcon},
      {"IDB_SOUND.png", 80, 56, &DrawSoundIcon},
  };
  return images;
}
