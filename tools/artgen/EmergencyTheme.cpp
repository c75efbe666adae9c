// The emergency main window in the home screen's look: its background (the
// home's dark gradient over the page area, the dark bar under the footer)
// and its key overlays, rounded faces at the settings menu's and the
// footer's key rectangles, at rest (A) and pressed or switched on (B). The
// running-test field shows the bar itself (it takes no face).
#include <cairo.h>

#include <cmath>

#include "ArtGen.h"
#include "VarnixLayout.h"

using namespace varnixlayout;

namespace {

struct C {
  double r, g, b;
};
// The home screen's colours (faces, lit faces, rims, the bar).
constexpr C kFace = {0.20, 0.24, 0.32}, kFaceLit = {0.93, 0.80, 0.35}, kRim = {0.35, 0.40, 0.52},
            kRimLit = {1, 0.95, 0.7}, kBar = {0.12, 0.14, 0.19};

void Set(cairo_t* cr, C c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void Face(cairo_t* cr, int x, int y, int w, int h, bool lit) {
  ArtRoundedPath(cr, x + 2, y + 2, w - 4, h - 4, 8);
  Set(cr, lit ? kFaceLit : kFace);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  Set(cr, lit ? kRimLit : kRim);
  cairo_stroke(cr);
}

void DrawBackground(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kPageHeight);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.14, 0.24);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.04, 0.056, 0.096);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, kPageHeight);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  Set(cr, kBar);
  cairo_rectangle(cr, 0, kPageHeight, w, h - kPageHeight);
  cairo_fill(cr);
}

template <bool kLit>
void DrawKeys(cairo_t* cr, int, int) {
  for (const tagVARNIXKEY& k : kSettingsMenu) Face(cr, k.x, k.y, k.w, k.h, kLit);
  for (int x : kFooterX) Face(cr, x, kFooterY, kFooterW, kFooterH, kLit);
}

const std::vector<tagARTIMAGE> kTheme = {
    {"EM_BACKGROUND.png", 800, 480, &DrawBackground},
    {"EM_KEYS_A.png", 800, 480, &DrawKeys<false>},
    {"EM_KEYS_B.png", 800, 480, &DrawKeys<true>},
};

}  // namespace

const std::vector<tagARTIMAGE>& EmergencyThemeImages() { return kTheme; }
