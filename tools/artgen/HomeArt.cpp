// The home screen's images. The overlays are full-screen pictures cut at each
// key's rectangle, so every face is drawn at the rectangle the layout table
// gives: image A at rest, image B pressed or lit (lighter face, accent rim).
#include <cairo.h>

#include <cmath>

#include "ArtGen.h"
#include "HomeLayouts.h"

using namespace homelayout;

namespace {

struct C {
  double r, g, b;
};
constexpr C kFace = {0.20, 0.24, 0.32}, kFaceLit = {0.93, 0.80, 0.35}, kInk = {0.95, 0.95, 0.97},
            kInkLit = {0.10, 0.10, 0.14}, kBar = {0.12, 0.14, 0.19}, kGreyBg = {0.62, 0.62, 0.75};

void Set(cairo_t* cr, C c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void Tri(cairo_t* cr, double cx, double cy, double s, int dir) {
  // dir 0 up, 1 right, 2 down, 3 left
  const double a = dir * M_PI / 2;
  for (int i = 0; i < 3; i++) {
    const double t = a - M_PI / 2 + i * 2 * M_PI / 3;
    const double x = cx + s * std::cos(t), y = cy + s * std::sin(t);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Footer images of the configuration pages (their resource ids).
constexpr int kImageLoad = 5195, kImageSave = 5196, kImageGroups = 296, kImageCombinedLamps = 7290;

// The icon of a key, centred in its rectangle.
void Icon(cairo_t* cr, int id, double x, double y, double w, double h, bool lit) {
  Set(cr, lit ? kInkLit : kInk);
  const double cx = x + w / 2, cy = y + h / 2, s = std::fmin(w, h) * 0.28;
  cairo_set_line_width(cr, 3);
  if (id == ID_DIM_UP || (id >= ID_UP_FIRST && id <= ID_UP_LAST)) {
    Tri(cr, cx, cy, s, 0);
  } else if (id == ID_DIM_DOWN || (id >= ID_DOWN_FIRST && id <= ID_DOWN_LAST)) {
    Tri(cr, cx, cy, s, 2);
  } else if (id == ID_NEXT) {
    Tri(cr, cx, cy, s, 1);
  } else if (id == ID_PREV) {
    Tri(cr, cx, cy, s, 3);
  } else if (id == ID_STOP) {
    cairo_rectangle(cr, cx - s * 0.8, cy - s * 0.8, s * 1.6, s * 1.6);
    cairo_fill(cr);
  } else if (id == ID_HOME) {
    cairo_move_to(cr, cx - s, cy);
    cairo_line_to(cr, cx, cy - s);
    cairo_line_to(cr, cx + s, cy);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - s * 0.65, cy, s * 1.3, s * 0.9);
    cairo_stroke(cr);
  } else if (id == ID_SETTINGS) {
    cairo_arc(cr, cx, cy, s * 0.8, 0, 2 * M_PI);
    cairo_stroke(cr);
    for (int i = 0; i < 8; i++) {
      const double t = i * M_PI / 4;
      cairo_move_to(cr, cx + s * 0.8 * std::cos(t), cy + s * 0.8 * std::sin(t));
      cairo_line_to(cr, cx + s * 1.15 * std::cos(t), cy + s * 1.15 * std::sin(t));
    }
    cairo_stroke(cr);
  } else if (id == ID_OFF) {
    cairo_arc(cr, cx, cy, s * 0.5, -M_PI / 2 + 0.5, 3 * M_PI / 2 - 0.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - s * 0.7);
    cairo_line_to(cr, cx, cy);
    cairo_stroke(cr);
  } else if (id == ID_DATE_TIME_KEY) {
    cairo_rectangle(cr, cx - s * 0.6, cy - s * 0.5, s * 1.2, s * 1.1);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - s * 0.6, cy - s * 0.2);
    cairo_line_to(cr, cx + s * 0.6, cy - s * 0.2);
    cairo_stroke(cr);
  } else if (id == kImageLoad || id == kImageSave) {
    // A tray with an arrow out of it (load) or into it (save).
    cairo_move_to(cr, cx - s, cy + s * 0.3);
    cairo_line_to(cr, cx - s, cy + s);
    cairo_line_to(cr, cx + s, cy + s);
    cairo_line_to(cr, cx + s, cy + s * 0.3);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - s);
    cairo_line_to(cr, cx, cy + s * 0.4);
    cairo_stroke(cr);
    Tri(cr, cx, id == kImageLoad ? cy - s * 0.8 : cy + s * 0.3, s * 0.45, id == kImageLoad ? 0 : 2);
  } else if (id == kImageGroups) {
    for (int i = 0; i < 4; i++)
      cairo_rectangle(cr, cx - s + (i % 2) * s * 1.1, cy - s + (i / 2) * s * 1.1, s * 0.9, s * 0.9);
    cairo_stroke(cr);
  } else if (id == kImageCombinedLamps) {
    // The three channels of a combined lamp.
    static const C kChannel[3] = {{0.85, 0.15, 0.15}, {0.15, 0.70, 0.20}, {0.15, 0.35, 0.90}};
    for (int i = 0; i < 3; i++) {
      Set(cr, kChannel[i]);
      cairo_arc(cr, cx + (i - 1) * s * 0.9, cy + (i == 1 ? -s * 0.35 : s * 0.35), s * 0.5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  } else if (id == ID_CL_BACK) {
    // A return arrow: down, then left to the head.
    cairo_move_to(cr, cx + s * 1.2, cy - s * 0.6);
    cairo_line_to(cr, cx + s * 1.2, cy + s * 0.4);
    cairo_line_to(cr, cx - s * 0.6, cy + s * 0.4);
    cairo_stroke(cr);
    Tri(cr, cx - s * 0.9, cy + s * 0.4, s * 0.6, 3);
  } else if (id == ID_CLEAN) {
    cairo_move_to(cr, cx - s, cy + s * 0.5);
    cairo_line_to(cr, cx + s, cy - s * 0.5);
    cairo_stroke(cr);
  }
}

// Light faces carry the settings menu's black texts.
void Face(cairo_t* cr, const tagHOMEKEY& k, bool lit, bool light = false) {
  if (k.iId == ID_SEQ_STATUS || k.iId == ID_FOOTER_BAR) return;
  ArtRoundedPath(cr, k.x + 3, k.y + 3, k.w - 6, k.h - 6, 10);
  Set(cr, lit ? kFaceLit : light ? C{0.86, 0.87, 0.92} : kFace);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  Set(cr, lit ? C{1, 0.95, 0.7} : C{0.35, 0.40, 0.52});
  cairo_stroke(cr);
  Icon(cr, k.iId, k.x, k.y, k.w, k.h, lit);
}

// The footer bar with its keys; the settings menu has no previous and next
// keys (the bar control shows the whole bar of the overlay).
void HomeBar(cairo_t* cr, bool lit, bool homePage = true) {
  Set(cr, kBar);
  cairo_rectangle(cr, 0, 405, 800, 75);
  cairo_fill(cr);
  for (const tagHOMEKEY& k : kHomeBar)
    if (homePage || (k.iId != ID_PREV && k.iId != ID_NEXT)) Face(cr, k, lit);
}

template <int kLayout, bool kDim, bool kLit>
void DrawPage(cairo_t* cr, int, int) {
  HomeBar(cr, kLit, kLayout < 64);
  tagHOMEKEY keys[40];
  const int n = iHomePageKeys(kLayout, kDim, keys);
  for (int i = 0; i < n; i++) Face(cr, keys[i], kLit);
  if (kLayout == LAYOUT_SCHEDULER) {
    for (const tagHOMEKEY& k : kScheduler) Face(cr, k, kLit);
    Face(cr, kOffKey, kLit);
  } else if (kLayout == LAYOUT_CLEANING) {
    Face(cr, kCleaning, kLit);
  } else if (kLayout == LAYOUT_SETTINGS) {
    for (const tagHOMEKEY& k : kSettingsMenu) Face(cr, k, kLit, k.iId != ID_DATE_TIME_KEY);
  }
}

template <int kStyle>
void DrawBackground(cairo_t* cr, int w, int h) {
  static const C kTop[4] = {{0.10, 0.14, 0.24}, {0.08, 0.20, 0.18}, {0.22, 0.12, 0.10}, {0.18, 0.18, 0.18}};
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const C t = kTop[kStyle];
  cairo_pattern_add_color_stop_rgb(p, 0, t.r, t.g, t.b);
  cairo_pattern_add_color_stop_rgb(p, 1, t.r * 0.4, t.g * 0.4, t.b * 0.4);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  (void)w;
}

void DrawGrey(cairo_t* cr, int, int) {
  Set(cr, kGreyBg);
  cairo_paint(cr);
}

void DrawFooterBar(cairo_t* cr, int, int) {
  Set(cr, kBar);
  cairo_rectangle(cr, 0, 405, 800, 75);
  cairo_fill(cr);
}

// The page number, when it is shown, lies on the bare bar as on the home
// pages: it has no face of its own.
void DrawNavigationKeys(cairo_t* cr, int, int) { HomeBar(cr, false); }

// kBare: the face alone, for a button that draws no background of its own
// (the user pages' selector arrows), so round its corners the page shows
// through; the others are opaque in the bar's colour, as the button fills
// its background white.
template <int kId, bool kLit, bool kBare = false>
void DrawButton(cairo_t* cr, int w, int h) {
  if (!kBare) {
    Set(cr, kBar);
    cairo_paint(cr);
  }
  Face(cr, {kId, 1, 0, 0, w, h, 0, 0}, kLit);
}

// The running indicator: a ring with a moving dot, two frames, and a barred
// look while the sequences are held off.
template <int kFrame>
void DrawRunning(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = h * 0.36;
  cairo_set_line_width(cr, 2.5);
  Set(cr, kFrame == 2 ? C{0.9, 0.4, 0.3} : C{0.4, 0.9, 0.5});
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  if (kFrame == 2) {
    cairo_move_to(cr, cx - r, cy + r);
    cairo_line_to(cr, cx + r, cy - r);
    cairo_stroke(cr);
    return;
  }
  const double t = kFrame ? M_PI : 0;
  cairo_arc(cr, cx + r * std::cos(t), cy + r * std::sin(t), 3.5, 0, 2 * M_PI);
  cairo_fill(cr);
}

template <bool kPause>
void DrawPlayPause(cairo_t* cr, int w, int h) {
  Set(cr, kInk);
  if (kPause) {
    cairo_rectangle(cr, w / 2.0 - 14, h / 2.0 - 16, 10, 32);
    cairo_rectangle(cr, w / 2.0 + 4, h / 2.0 - 16, 10, 32);
    cairo_fill(cr);
  } else {
    Tri(cr, w / 2.0, h / 2.0, 18, 1);
  }
}

// The combined-lamp page: its keys, arrows on the stepping keys, and the save
// key's face on its plate of the bar (the key shows this part of the page's
// images: the footer's save picture is too tall for it).
template <bool kLit>
void DrawCombinedLampKeys(cairo_t* cr, int, int) {
  for (const tagHOMEKEY& k : kCombinedLampKeys) {
    if (k.iId == ID_CL_NAME) continue;
    Face(cr, k, kLit);
    const bool prev = k.iId == ID_CL_PREV_LAMP || (k.iId >= ID_CL_PREV_FIRST && k.iId < ID_CL_PREV_FIRST + 3);
    const bool next = k.iId == ID_CL_NEXT_LAMP || (k.iId >= ID_CL_NEXT_FIRST && k.iId < ID_CL_NEXT_FIRST + 3);
    if (prev || next) Tri(cr, k.x + k.w / 2.0, k.y + k.h / 2.0, 12, prev ? 3 : 1);
  }
  // The key's rectangle holds its right and bottom edge pixels too.
  const tagHOMEKEY& save = kCombinedLampSave;
  Set(cr, kBar);
  cairo_rectangle(cr, save.x, save.y, save.w + 1, save.h + 1);
  cairo_fill(cr);
  Face(cr, {kImageSave, save.u32Style, save.x, save.y, save.w + 1, save.h + 1, 0, 0}, kLit);
}

// The back key of the combined-lamp page, opaque in the bar's colour around
// its face: the key fills its background white. It is one pixel wider and
// taller than the key's size, as its rectangle with the edge pixels.
void DrawCombinedLampBackKey(cairo_t* cr, int w, int h) {
  Set(cr, kBar);
  cairo_paint(cr);
  Face(cr, {ID_CL_BACK, 1, 0, 0, w, h, 0, 0}, false);
}

// The page's background with the home pages' footer bar under the home,
// settings, save and back keys, and a swatch of each channel's colour beside
// its row.
void DrawCombinedLampBackground(cairo_t* cr, int w, int h) {
  DrawBackground<0>(cr, w, h);
  DrawFooterBar(cr, w, h);
  static const C kChannel[3] = {{0.85, 0.15, 0.15}, {0.15, 0.70, 0.20}, {0.15, 0.35, 0.90}};
  const int rows[3] = {169, 236, 300};
  for (int i = 0; i < 3; i++) {
    Set(cr, kChannel[i]);
    cairo_arc(cr, 460, rows[i] + 26, 14, 0, 6.2832);
    cairo_fill(cr);
  }
}

#define PAGE_PAIR(name, layout, dim)                          \
  {name "_A.png", 800, 480, &DrawPage<layout, dim, false>}, { \
    name "_B.png", 800, 480, &DrawPage<layout, dim, true>     \
  }

const std::vector<tagARTIMAGE> kHome = {
    {"Background_001.png", 800, 480, &DrawBackground<0>},
    {"Background_002.png", 800, 480, &DrawBackground<1>},
    {"Background_003.png", 800, 480, &DrawBackground<2>},
    {"background.png", 800, 480, &DrawBackground<3>},
    {"GREY_BACKGROUND.png", 800, 480, &DrawGrey},
    {"FOOTER_BAR.png", 800, 480, &DrawFooterBar},
    {"NAVIGATION_KEYS.png", 800, 480, &DrawNavigationKeys},
    PAGE_PAIR("SCENE4", 0, false),
    PAGE_PAIR("SCENE4_DIM", 0, true),
    PAGE_PAIR("SCENE8", 4, false),
    PAGE_PAIR("GROUP4", 7, false),
    PAGE_PAIR("GROUP16", 11, false),
    PAGE_PAIR("SEQUENCER", 12, false),
    PAGE_PAIR("ONOFF", 13, false),
    PAGE_PAIR("SETTINGS", 65, false),
    {"IDB_COMBINED_LAMP_A.png", 800, 480, &DrawCombinedLampKeys<false>},
    {"IDB_COMBINED_LAMP_B.png", 800, 480, &DrawCombinedLampKeys<true>},
    {"IDB_COMBINED_LAMP_BGND.png", 800, 480, &DrawCombinedLampBackground},
    {"IDB_GOBACK.png", 129, 31, &DrawCombinedLampBackKey},
    {"IDB_HOME.png", 68, 53, &DrawButton<ID_HOME, false>},
    {"IDB_HOME_2.png", 68, 53, &DrawButton<ID_HOME, true>},
    {"IDB_SETTINGS.png", 68, 53, &DrawButton<ID_SETTINGS, false>},
    {"IDB_SETTINGS_2.png", 68, 53, &DrawButton<ID_SETTINGS, true>},
    {"IDB_LEFT.png", 68, 53, &DrawButton<ID_PREV, false>},
    {"IDB_LEFT_2.png", 68, 53, &DrawButton<ID_PREV, true>},
    {"IDB_RIGHT.png", 68, 53, &DrawButton<ID_NEXT, false>},
    {"IDB_RIGHT_2.png", 68, 53, &DrawButton<ID_NEXT, true>},
    {"IDB_SELECTOR_LEFT.png", 68, 53, &DrawButton<ID_PREV, false, true>},
    {"IDB_SELECTOR_LEFT_2.png", 68, 53, &DrawButton<ID_PREV, true, true>},
    {"IDB_SELECTOR_RIGHT.png", 68, 53, &DrawButton<ID_NEXT, false, true>},
    {"IDB_SELECTOR_RIGHT_2.png", 68, 53, &DrawButton<ID_NEXT, true, true>},
    {"IDB_LOAD.png", 68, 53, &DrawButton<kImageLoad, false>},
    {"IDB_LOAD_2.png", 68, 53, &DrawButton<kImageLoad, true>},
    {"IDB_SAVE.png", 68, 53, &DrawButton<kImageSave, false>},
    {"IDB_SAVE_2.png", 68, 53, &DrawButton<kImageSave, true>},
    {"IDB_GROUPS.png", 68, 53, &DrawButton<kImageGroups, false>},
    {"IDB_GROUPS_2.png", 68, 53, &DrawButton<kImageGroups, true>},
    {"IDB_COMBINED_LAMP.png", 68, 53, &DrawButton<kImageCombinedLamps, false>},
    {"IDB_COMBINED_LAMP_2.png", 68, 53, &DrawButton<kImageCombinedLamps, true>},
    {"IDB_RUNNING.png", 68, 27, &DrawRunning<0>},
    {"IDB_RUNNING1.png", 68, 27, &DrawRunning<1>},
    {"IDB_RUNNING_INHIBIT.png", 68, 27, &DrawRunning<2>},
    {"IDB_PLAY.png", 80, 60, &DrawPlayPause<false>},
    {"IDB_PAUSE.png", 80, 60, &DrawPlayPause<true>},
};

}  // namespace

const std::vector<tagARTIMAGE>& HomeArtImages() { return kHome; }

void DrawHomeBar(cairo_t* cr, bool lit) { HomeBar(cr, lit); }
