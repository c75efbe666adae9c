// The images of the sequence editor, its dialogs and the daylight page: the
// event icons at rest and highlighted (80 x 54, the size the time line
// draws them at), the button frames with room for their texts, the scroll,
// zoom and arrow buttons, and the daylight graph over its window,
// whose plotting area is x 63-635 for 00:00-24:00 and y 415-104 for
// 1500-6000 K.
#include <cmath>
#include <cstdio>

#include "ArtGen.h"
#include "ArtLook.h"

namespace {

using artlook::kAccent;
using artlook::kFrame;
using artlook::kInk;
using artlook::kWhite;
using artlook::kWindow;
using artlook::RGB;
using artlook::Set;
constexpr RGB kGrid = {0.45, 0.45, 0.55};
constexpr RGB kWarm = {0.95, 0.55, 0.15};
constexpr RGB kCool = {0.35, 0.60, 0.95};

// Digits as seven strokes, 6 x 10 pixels from x, y (top left); the images
// are drawn without a font, so the build needs none. The strokes lie on
// whole pixels, in the ink and line width the caller set: a stroke between
// two pixel rows would show only as a pale blend of ink and ground.
void Digits(cairo_t* cr, double x, double y, const char* text) {
  static const unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const double w = 6, h = 5;
  x = std::floor(x) + 0.5;
  y = std::floor(y) + 0.5;
  const cairo_line_cap_t cap = cairo_get_line_cap(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  for (const char* c = text; *c; ++c, x += w + 3) {
    if (*c < '0' || *c > '9') continue;
    const unsigned char m = kSegments[*c - '0'];
    const double seg[7][4] = {{0, 0, w, 0},     {w, 0, w, h}, {w, h, w, 2 * h}, {0, 2 * h, w, 2 * h},
                              {0, h, 0, 2 * h}, {0, 0, 0, h}, {0, h, w, h}};
    for (int k = 0; k < 7; ++k) {
      if (!(m & (1 << k))) continue;
      cairo_move_to(cr, x + seg[k][0], y + seg[k][1]);
      cairo_line_to(cr, x + seg[k][2], y + seg[k][3]);
    }
  }
  cairo_stroke(cr);
  cairo_set_line_cap(cr, cap);
}

// An event tile: a rounded card with a small pin at its foot that points at
// the event's time on the axis. Highlighted tiles are dark with white ink.
void Tile(cairo_t* cr, int w, int h, bool inverse) {
  ArtRoundedPath(cr, 2, 2, w - 4, h - 12, 6);
  Set(cr, inverse ? kInk : kWhite);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, w / 2.0 - 6, h - 10);
  cairo_line_to(cr, w / 2.0, h);
  cairo_line_to(cr, w / 2.0 + 6, h - 10);
  cairo_close_path(cr);
  Set(cr, kInk);
  cairo_fill(cr);
}

template <bool Inverse>
void DrawScene(cairo_t* cr, int w, int h) {
  Tile(cr, w, h, Inverse);
}

// The frame behind scene and sequence tiles: the pin and a shadow edge.
void DrawSceneHide(cairo_t* cr, int w, int h) {
  ArtRoundedPath(cr, 4, 4, w - 4, h - 12, 6);
  Set(cr, kInk, 0.35);
  cairo_fill(cr);
}

// A sequence tile: the card with a small play mark in its upper left corner.
template <bool Inverse>
void DrawSequence(cairo_t* cr, int w, int h) {
  Tile(cr, w, h, Inverse);
  cairo_move_to(cr, 8, 8);
  cairo_line_to(cr, 16, 13);
  cairo_line_to(cr, 8, 18);
  cairo_close_path(cr);
  Set(cr, Inverse ? kWhite : kAccent);
  cairo_fill(cr);
}

// A colour tile: the swatch row on top is painted by the time line itself.
template <bool Inverse>
void DrawColor(cairo_t* cr, int w, int h) {
  Tile(cr, w, h, Inverse);
  Set(cr, Inverse ? kWhite : kInk);
  cairo_set_line_width(cr, 2);
  for (int k = 0; k < 3; ++k) {
    cairo_arc(cr, w / 2.0 - 14 + 14 * k, h - 24, 5, 0, 2 * M_PI);
    cairo_stroke(cr);
  }
}

// A dark button frame with a light symbol on the left; the button's light
// text (colour 219) lies over the right part.
void Frame(cairo_t* cr, int w, int h) {
  ArtRoundedPath(cr, 2, 2, w - 4, h - 4, 10);
  Set(cr, kAccent);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Set(cr, kFrame);
}

// The frames' symbols keep to their left 34 pixels; the buttons lay their
// texts right of them.
void DrawFrameTimeline(cairo_t* cr, int w, int h) {
  Frame(cr, w, h);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 8, h * 0.7);
  cairo_line_to(cr, 32, h * 0.7);
  cairo_stroke(cr);
  cairo_rectangle(cr, 13, h * 0.35, 14, h * 0.25);
  cairo_fill(cr);
}

void DrawFrameSettings(cairo_t* cr, int w, int h) {
  Frame(cr, w, h);
  cairo_set_line_width(cr, 3);
  const double cx = 20, cy = h / 2.0;
  cairo_arc(cr, cx, cy, 8, 0, 2 * M_PI);
  cairo_stroke(cr);
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    cairo_move_to(cr, cx + 8 * std::cos(a), cy + 8 * std::sin(a));
    cairo_line_to(cr, cx + 12 * std::cos(a), cy + 12 * std::sin(a));
  }
  cairo_stroke(cr);
}

void DrawTrash(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, top = h / 2.0 - 16;
  Set(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, cx - 14, top);
  cairo_line_to(cr, cx + 14, top);
  cairo_move_to(cr, cx - 5, top - 4);
  cairo_line_to(cr, cx + 5, top - 4);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 11, top + 4);
  cairo_line_to(cr, cx - 8, top + 32);
  cairo_line_to(cr, cx + 8, top + 32);
  cairo_line_to(cr, cx + 11, top + 4);
  cairo_close_path(cr);
  cairo_stroke(cr);
  for (int k = -1; k <= 1; ++k) {
    cairo_move_to(cr, cx + 5 * k, top + 9);
    cairo_line_to(cr, cx + 4 * k, top + 27);
  }
  cairo_stroke(cr);
}

// A chevron with a bar: to the first (dir -1) or the last (dir 1) second.
template <int Dir>
void DrawEnd(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, s = 12;
  Set(cr, kInk);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - Dir * s / 2, cy - s);
  cairo_line_to(cr, cx + Dir * s / 2, cy);
  cairo_line_to(cr, cx - Dir * s / 2, cy + s);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + Dir * (s / 2 + 6), cy - s);
  cairo_line_to(cr, cx + Dir * (s / 2 + 6), cy + s);
  cairo_stroke(cr);
}

template <bool In>
void DrawZoom(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0 - 4, cy = h / 2.0 - 4;
  Set(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, cx, cy, 13, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + 10, cy + 10);
  cairo_line_to(cr, cx + 20, cy + 20);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, cx - 7, cy);
  cairo_line_to(cr, cx + 7, cy);
  if (In) {
    cairo_move_to(cr, cx, cy - 7);
    cairo_line_to(cr, cx, cy + 7);
  }
  cairo_stroke(cr);
}

template <int Dir>
void DrawArrow(cairo_t* cr, int w, int h) {
  const double top = Dir < 0 ? h - 8.0 : 8.0, foot = Dir < 0 ? 8.0 : h - 8.0, half = (h - 16) * 0.8;
  cairo_move_to(cr, w / 2.0 - half, foot);
  cairo_line_to(cr, w / 2.0, top);
  cairo_line_to(cr, w / 2.0 + half, foot);
  cairo_close_path(cr);
  Set(cr, kInk);
  cairo_fill(cr);
}

void DrawEditSymbol(cairo_t* cr, int w, int h) {
  ArtRoundedPath(cr, 1, 1, w - 2, h - 2, 4);
  Set(cr, kFrame);
  cairo_fill(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, w / 2.0 - 12, h / 2.0 + 10);
  cairo_line_to(cr, w / 2.0 + 12, h / 2.0 - 10);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, w / 2.0 - 16, h / 2.0 + 14);
  cairo_line_to(cr, w / 2.0 + 16, h / 2.0 + 14);
  cairo_stroke(cr);
}

// The daylight graph, as large as its window (800 x 405): hours along x
// (63 + 572 * minutes / 1440), kelvin along y (415 - 311 * (Tc - 1500) /
// 4500), the midsummer curve and its scale, on the window colour. 1500 K
// lies below the window's bottom, so the plot ends at 2000 K and the hour
// labels lie under it, inside the window.
void DrawDaylight(cairo_t* cr, int w, int h) {
  Set(cr, kWindow);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  auto X = [](double minutes) { return 63 + 572 * minutes / 1440; };
  auto Y = [](double kelvin) { return 415 - 311 * (kelvin - 1500) / 4500; };
  const double bottom = Y(2000);
  Set(cr, kWhite);
  cairo_rectangle(cr, X(0), Y(6000), X(1440) - X(0), bottom - Y(6000));
  cairo_fill(cr);
  Set(cr, kGrid);
  cairo_set_line_width(cr, 1);
  for (int hr = 0; hr <= 24; hr += 2) {
    cairo_move_to(cr, X(hr * 60) + 0.5, Y(6000));
    cairo_line_to(cr, X(hr * 60) + 0.5, bottom + 4);
    cairo_stroke(cr);
    char t[8];
    snprintf(t, sizeof t, "%d", hr);
    Set(cr, kInk);
    Digits(cr, X(hr * 60) - (hr >= 10 ? 8 : 3), bottom + 8, t);
    Set(cr, kGrid);
  }
  for (int k = 2000; k <= 6000; k += 500) {
    cairo_move_to(cr, X(0) - 4, Y(k) + 0.5);
    cairo_line_to(cr, X(1440), Y(k) + 0.5);
    cairo_stroke(cr);
    char t[8];
    snprintf(t, sizeof t, "%d", k);
    Set(cr, kInk);
    Digits(cr, 18, Y(k) - 5, t);
    Set(cr, kGrid);
  }
  // The midsummer curve of the factory settings, hour by hour.
  static const double kCurve[25] = {2700, 2700, 2700, 2700, 3450, 4000, 4500, 4900, 5200,
                                    5500, 5650, 5750, 5800, 5750, 5650, 5500, 5200, 4900,
                                    4500, 4000, 3450, 2700, 2700, 2700, 2700};
  cairo_pattern_t* p = cairo_pattern_create_linear(0, Y(6000), 0, Y(1500));
  cairo_pattern_add_color_stop_rgb(p, 0, kCool.r, kCool.g, kCool.b);
  cairo_pattern_add_color_stop_rgb(p, 1, kWarm.r, kWarm.g, kWarm.b);
  cairo_set_source(cr, p);
  cairo_set_line_width(cr, 4);
  for (int hr = 0; hr <= 24; ++hr) {
    if (hr == 0)
      cairo_move_to(cr, X(0), Y(kCurve[0]));
    else
      cairo_line_to(cr, X(hr * 60), Y(kCurve[hr]));
  }
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_rectangle(cr, X(0), Y(6000), X(1440) - X(0), bottom - Y(6000));
  cairo_stroke(cr);
}

const std::vector<tagARTIMAGE> kSequenceImages = {
    {"IDB_SCENE.png", 80, 54, &DrawScene<false>},
    {"IDB_SCENE_INV.png", 80, 54, &DrawScene<true>},
    {"IDB_SCENE_HIDE.png", 80, 54, &DrawSceneHide},
    {"IDB_SEQUENCE.png", 80, 54, &DrawSequence<false>},
    {"IDB_SEQUENCE_INV.png", 80, 54, &DrawSequence<true>},
    {"IDB_COLOR.png", 80, 54, &DrawColor<false>},
    {"IDB_COLOR_INV.png", 80, 54, &DrawColor<true>},
    // As large as the insides of their buttons on the sequence page, whose
    // faces they are.
    {"IDB_FRAME_TIMELINE.png", 169, 90, &DrawFrameTimeline},
    {"IDB_FRAME_SETTINGS.png", 177, 75, &DrawFrameSettings},
    {"IDB_TRASH.png", 63, 92, &DrawTrash},
    {"IDB_FIRST.png", 63, 92, &DrawEnd<-1>},
    {"IDB_LAST.png", 63, 92, &DrawEnd<1>},
    {"IDB_ZOOM_IN.png", 80, 92, &DrawZoom<true>},
    {"IDB_ZOOM_OUT.png", 80, 92, &DrawZoom<false>},
    {"IDB_UP.png", 80, 40, &DrawArrow<1>},
    {"IDB_DOWN.png", 80, 40, &DrawArrow<-1>},
    {"IDB_EDIT_SYMBOL.png", 107, 39, &DrawEditSymbol},
    {"daylight_new.png", 800, 405, &DrawDaylight},
};

}  // namespace

const std::vector<tagARTIMAGE>& SequenceArtImages() { return kSequenceImages; }
