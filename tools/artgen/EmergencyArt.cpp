// The emergency edition's images: the footer keys' icons of its main window
// (drawn for keys of 156 x 30 pixels), the error icons of the test protocol rows
// (16 pixels apart), the protocol's buttons, the white address display and
// the identification tool's digit lamps.
#include <cairo.h>

#include <cmath>

#include "ArtGen.h"

namespace {

struct C {
  double r, g, b;
};
constexpr C kInk = {0.11, 0.11, 0.20}, kWhite = {1, 1, 1}, kRed = {0.80, 0.10, 0.10},
            kGreen = {0.10, 0.62, 0.20}, kAmber = {0.85, 0.55, 0.0}, kBlue = {0.13, 0.33, 0.62},
            kGrey = {0.55, 0.55, 0.60};
// The footer keys' icons are drawn light on the keys' dark faces, as the
// home bar's are.
constexpr C kKeyInk = {0.95, 0.95, 0.97};

void Set(cairo_t* cr, C c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
void Stroke(cairo_t* cr, C c, double w) {
  Set(cr, c);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Footer keys: an "i" in a circle, a list page, a gear, a clock face.
void DrawInfo(cairo_t* cr, int w, int h) {
  cairo_arc(cr, w / 2.0, h / 2.0, h * 0.4, 0, 2 * M_PI);
  Stroke(cr, kKeyInk, 2);
  cairo_arc(cr, w / 2.0, h * 0.3, 1.6, 0, 2 * M_PI);
  Set(cr, kKeyInk);
  cairo_fill(cr);
  cairo_move_to(cr, w / 2.0, h * 0.45);
  cairo_line_to(cr, w / 2.0, h * 0.72);
  Stroke(cr, kKeyInk, 2.4);
}
void DrawProtocol(cairo_t* cr, int w, int h) {
  const double x = w / 2.0 - 9, y = 3;
  cairo_rectangle(cr, x, y, 18, h - 6);
  Stroke(cr, kKeyInk, 1.8);
  for (int i = 0; i < 4; i++) {
    cairo_move_to(cr, x + 4, y + 5 + i * 5);
    cairo_line_to(cr, x + 14, y + 5 + i * 5);
    Stroke(cr, kKeyInk, 1.4);
  }
}
void DrawGear(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = h * 0.3;
  for (int i = 0; i < 8; i++) {
    const double a = i * M_PI / 4;
    cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    cairo_line_to(cr, cx + (r + 4) * std::cos(a), cy + (r + 4) * std::sin(a));
    Stroke(cr, kKeyInk, 3);
  }
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Stroke(cr, kKeyInk, 2.4);
  cairo_arc(cr, cx, cy, r * 0.35, 0, 2 * M_PI);
  Stroke(cr, kKeyInk, 1.6);
}
void DrawClock(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0;
  cairo_arc(cr, cx, cy, h * 0.4, 0, 2 * M_PI);
  Stroke(cr, kKeyInk, 2);
  cairo_move_to(cr, cx, cy - h * 0.28);
  cairo_line_to(cr, cx, cy);
  cairo_line_to(cr, cx + h * 0.2, cy + h * 0.08);
  Stroke(cr, kKeyInk, 2);
}
void DrawSave(cairo_t* cr, int w, int h) {
  const double x = w / 2.0 - 10, y = 4;
  cairo_rectangle(cr, x, y, 20, h - 8);
  Stroke(cr, kKeyInk, 1.8);
  cairo_rectangle(cr, x + 5, y, 10, 7);
  Stroke(cr, kKeyInk, 1.4);
}

// The arrows of the footer's sheet keys.
template <int kDir>
void DrawArrow(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, s = h * 0.3;
  cairo_move_to(cr, cx + kDir * s, cy);
  cairo_line_to(cr, cx - kDir * s, cy - s);
  cairo_line_to(cr, cx - kDir * s, cy + s);
  cairo_close_path(cr);
  Set(cr, kKeyInk);
  cairo_fill(cr);
}

// Error icons of 14 x 14 pixels, white with dark ink so that they stand out
// on the failed row's red: a bulb (lamp), a battery, a broken link
// (communication), a flash (charger), a cross (test failure).
void DrawErrorLamp(cairo_t* cr, int w, int h) {
  cairo_arc(cr, w / 2.0, h * 0.4, h * 0.3, 0, 2 * M_PI);
  Set(cr, kWhite);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, 1);
  cairo_rectangle(cr, w / 2.0 - 2, h * 0.7, 4, h * 0.25);
  Set(cr, kInk);
  cairo_fill(cr);
}
void DrawErrorBat(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 1.5, 3.5, w - 5, h - 7);
  Set(cr, kWhite);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, 1.5);
  cairo_rectangle(cr, w - 3, h / 2.0 - 2, 2, 4);
  Set(cr, kInk);
  cairo_fill(cr);
}
void DrawErrorComm(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, 1, h / 2.0);
  cairo_line_to(cr, w / 2.0 - 2, h / 2.0);
  cairo_move_to(cr, w / 2.0 + 2, h / 2.0);
  cairo_line_to(cr, w - 1, h / 2.0);
  Stroke(cr, kWhite, 3);
  cairo_move_to(cr, w / 2.0 - 3, 2);
  cairo_line_to(cr, w / 2.0 + 3, h - 2);
  Stroke(cr, kInk, 1.5);
}
void DrawErrorCharger(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.55, 1);
  cairo_line_to(cr, w * 0.25, h * 0.55);
  cairo_line_to(cr, w * 0.55, h * 0.55);
  cairo_line_to(cr, w * 0.4, h - 1);
  cairo_line_to(cr, w * 0.8, h * 0.4);
  cairo_line_to(cr, w * 0.5, h * 0.4);
  cairo_close_path(cr);
  Set(cr, kWhite);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, 1);
}
void DrawErrorTest(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, 3, 3);
  cairo_line_to(cr, w - 3, h - 3);
  cairo_move_to(cr, w - 3, 3);
  cairo_line_to(cr, 3, h - 3);
  Stroke(cr, kWhite, 2.5);
}

// The protocol's buttons: a page with an arrow onto a stick, a jump to the
// next error, the pressed look, and the exclamation of the all-units test.
void DrawToFile(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, w * 0.2, h * 0.15, w * 0.4, h * 0.55);
  Stroke(cr, kInk, 2);
  cairo_move_to(cr, w * 0.5, h * 0.45);
  cairo_line_to(cr, w * 0.85, h * 0.45);
  cairo_move_to(cr, w * 0.75, h * 0.35);
  cairo_line_to(cr, w * 0.85, h * 0.45);
  cairo_line_to(cr, w * 0.75, h * 0.55);
  Stroke(cr, kBlue, 2.2);
  cairo_rectangle(cr, w * 0.3, h * 0.8, w * 0.4, h * 0.12);
  Set(cr, kInk);
  cairo_fill(cr);
}
void DrawNextError(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.3, h * 0.25);
  cairo_line_to(cr, w * 0.5, h * 0.5);
  cairo_line_to(cr, w * 0.7, h * 0.25);
  Stroke(cr, kInk, 2.4);
  cairo_move_to(cr, w * 0.3, h * 0.55);
  cairo_line_to(cr, w * 0.7, h * 0.85);
  cairo_move_to(cr, w * 0.7, h * 0.55);
  cairo_line_to(cr, w * 0.3, h * 0.85);
  Stroke(cr, kRed, 2.4);
}
void DrawZoomIn(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 1, 1, w - 2, h - 2);
  Set(cr, kBlue, 0.35);
  cairo_fill(cr);
}
void DrawExclamation(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w / 2.0, 2);
  cairo_line_to(cr, w - 2, h - 3);
  cairo_line_to(cr, 2, h - 3);
  cairo_close_path(cr);
  Set(cr, kAmber);
  cairo_fill(cr);
  cairo_move_to(cr, w / 2.0, h * 0.34);
  cairo_line_to(cr, w / 2.0, h * 0.62);
  Stroke(cr, kWhite, 3);
  cairo_arc(cr, w / 2.0, h * 0.76, 1.8, 0, 2 * M_PI);
  Set(cr, kWhite);
  cairo_fill(cr);
}
// The address display: a white tile with a thin rim.
void DrawWhiteRect(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  Set(cr, kWhite);
  cairo_fill_preserve(cr);
  Stroke(cr, kGrey, 1);
}
// The identification tool's lamps: empty, a red 0, a green 1.
template <int kDigit>
void DrawLamp(cairo_t* cr, int w, int h) {
  const double r = (w < h ? w : h) / 2.0 - 2;
  cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
  if (kDigit < 0) {
    Stroke(cr, kGrey, 2);
    return;
  }
  Set(cr, kDigit ? kGreen : kRed);
  cairo_fill(cr);
}

const std::vector<tagARTIMAGE> kEmergency = {
    {"IDB_INFO.png", 60, 28, &DrawInfo},
    {"IDB_PROTOCOL.png", 60, 28, &DrawProtocol},
    {"IDB_EM_SETTINGS.png", 60, 28, &DrawGear},
    {"IDB_CLOCK.png", 60, 28, &DrawClock},
    {"IDB_EM_SAVE.png", 60, 28, &DrawSave},
    {"IDB_EM_LEFT.png", 60, 28, &DrawArrow<-1>},
    {"IDB_EM_RIGHT.png", 60, 28, &DrawArrow<1>},
    {"IDB_ERROR_LAMP.png", 14, 14, &DrawErrorLamp},
    {"IDB_ERROR_BAT.png", 14, 14, &DrawErrorBat},
    {"IDB_ERROR_COMM.png", 14, 14, &DrawErrorComm},
    {"IDB_ERROR_CHARGER.png", 14, 14, &DrawErrorCharger},
    {"IDB_ERROR_TEST.png", 14, 14, &DrawErrorTest},
    {"IDB_TOFILE.png", 56, 56, &DrawToFile},
    {"IDB_NEXTERROR.png", 56, 56, &DrawNextError},
    {"IDB_EM_ZOOM_IN.png", 56, 56, &DrawZoomIn},
    {"IDB_EXCLAMATION.png", 40, 40, &DrawExclamation},
    {"IDB_WHITERECT.png", 100, 56, &DrawWhiteRect},
    {"IDB_EMPTY.png", 40, 40, &DrawLamp<-1>},
    {"IDB_0.png", 40, 40, &DrawLamp<0>},
    {"IDB_1.png", 40, 40, &DrawLamp<1>},
};

}  // namespace

const std::vector<tagARTIMAGE>& EmergencyArtImages() { return kEmergency; }
