// The images and how they are drawn. One look for all of them: dark ink
// glyphs on a transparent ground (the control behind supplies its own fill),
// one blue accent, and the framework's window colours for the cards and the
// check boxes. Images that are drawn with the darkening raster operation (the
// message-box icons, the cleaning picture) keep every channel at or below the
// dialog background, so darkening leaves their colours as drawn; their white
// parts become the background.
#include <cmath>
#include <cstdint>

#include "ArtGen.h"

namespace {

typedef uint32_t u32Colour;

struct RGB {
  double r, g, b;
};

// The framework colours (RGB332 widened as the display does) and the palette.
constexpr RGB kInk = {0.11, 0.11, 0.20};
constexpr RGB kBlack = {0, 0, 0};
constexpr RGB kWhite = {1, 1, 1};
constexpr RGB kAccent = {0.13, 0.33, 0.62};
constexpr RGB kWindow = {159 / 255.0, 159 / 255.0, 191 / 255.0};    // 146: window background
constexpr RGB kInactive = {127 / 255.0, 127 / 255.0, 191 / 255.0};  // 110: an inactive card
constexpr RGB kGrey = {127 / 255.0, 127 / 255.0, 127 / 255.0};
constexpr RGB kLightGrey = {191 / 255.0, 191 / 255.0, 191 / 255.0};
// Icon colours, at or below the dialog background in every channel.
constexpr RGB kWarn = {0.62, 0.38, 0.0};
constexpr RGB kInfo = {0.12, 0.31, 0.62};
constexpr RGB kStop = {0.62, 0.09, 0.09};

void Set(cairo_t* cr, RGB c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// A filled triangle pointing in direction dir (0 up, 1 right, 2 down, 3 left)
// inside the box x, y, w, h.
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

// A chevron pointing right (dir 1) or left (dir 3), centred at cx, cy.
void Chevron(cairo_t* cr, double cx, double cy, double size, int dir, RGB c, double width) {
  const double s = dir == 1 ? 1 : -1;
  cairo_move_to(cr, cx - s * size / 2, cy - size);
  cairo_line_to(cr, cx + s * size / 2, cy);
  cairo_line_to(cr, cx - s * size / 2, cy + size);
  Stroke(cr, c, width);
}

// The question mark as a path: a hook and a dot, scaled to a box of height h
// centred at cx with its top at y.
void QuestionMark(cairo_t* cr, double cx, double y, double h, RGB c, double width) {
  const double r = h * 0.22;
  cairo_arc(cr, cx, y + r + width / 2, r, M_PI * 1.05, M_PI * 2.35);
  cairo_line_to(cr, cx, y + h * 0.66);
  Stroke(cr, c, width);
  cairo_arc(cr, cx, y + h - width * 0.6, width * 0.65, 0, 2 * M_PI);
  Set(cr, c);
  cairo_fill(cr);
}

// ---- scroll bars and small arrows ----------------------------------------

void DrawArrowUp(cairo_t* cr, int w, int h) { Triangle(cr, 4, 6, w - 8, h - 12, 0, kInk); }
void DrawArrowDown(cairo_t* cr, int w, int h) { Triangle(cr, 4, 6, w - 8, h - 12, 2, kInk); }
void DrawArrowLeft(cairo_t* cr, int w, int h) { Triangle(cr, 6, 4, w - 12, h - 8, 3, kInk); }
void DrawArrowRight(cairo_t* cr, int w, int h) { Triangle(cr, 6, 4, w - 12, h - 8, 1, kInk); }
void DrawSmallUp(cairo_t* cr, int w, int h) { Triangle(cr, 0, 0, w, h, 0, kInk); }
void DrawSmallDown(cairo_t* cr, int w, int h) { Triangle(cr, 0, 0, w, h, 2, kInk); }

// Track tiles: a groove along the bar that tiles seamlessly in 20-pixel steps.
void DrawTrackV(cairo_t* cr, int w, int h) {
  const double x = (w - 8) / 2.0;
  Set(cr, kInactive);
  cairo_rectangle(cr, x, 0, 8, h);
  cairo_fill(cr);
  Set(cr, kInk, 0.55);
  cairo_rectangle(cr, x, 0, 1, h);
  cairo_rectangle(cr, x + 7, 0, 1, h);
  cairo_fill(cr);
}

void DrawTrackH(cairo_t* cr, int w, int h) {
  const double y = (h - 8) / 2.0;
  Set(cr, kInactive);
  cairo_rectangle(cr, 0, y, w, 8);
  cairo_fill(cr);
  Set(cr, kInk, 0.55);
  cairo_rectangle(cr, 0, y, w, 1);
  cairo_rectangle(cr, 0, y + 7, w, 1);
  cairo_fill(cr);
}

// ---- check boxes -----------------------------------------------------------

void CheckFrame(cairo_t* cr, int w, int h, RGB fill, RGB border) {
  ArtRoundedPath(cr, 2, 2, w - 4, h - 4, 4);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, border);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void DrawCheck(cairo_t* cr, int w, int h) {
  CheckFrame(cr, w, h, kWhite, kInk);
  cairo_move_to(cr, w * 0.25, h * 0.52);
  cairo_line_to(cr, w * 0.43, h * 0.70);
  cairo_line_to(cr, w * 0.76, h * 0.30);
  Stroke(cr, kAccent, 3.5);
}

void DrawUncheck(cairo_t* cr, int w, int h) { CheckFrame(cr, w, h, kWhite, kInk); }
void DrawCheckDisabled(cairo_t* cr, int w, int h) { CheckFrame(cr, w, h, kLightGrey, kGrey); }

// ---- message-box icons -----------------------------------------------------

void DrawIconExclamation(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w / 2.0, 2);
  cairo_line_to(cr, w - 1.5, h - 3);
  cairo_line_to(cr, 1.5, h - 3);
  cairo_close_path(cr);
  Set(cr, kWarn);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_move_to(cr, w / 2.0, h * 0.34);
  cairo_line_to(cr, w / 2.0, h * 0.62);
  Stroke(cr, kWhite, 3.5);
  cairo_arc(cr, w / 2.0, h * 0.76, 2.1, 0, 2 * M_PI);
  cairo_fill(cr);
}

void Disc(cairo_t* cr, int w, int h, RGB c) {
  cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * M_PI);
  Set(cr, c);
  cairo_fill(cr);
}

void DrawIconInformation(cairo_t* cr, int w, int h) {
  Disc(cr, w, h, kInfo);
  cairo_arc(cr, w / 2.0, h * 0.27, 2.4, 0, 2 * M_PI);
  Set(cr, kWhite);
  cairo_fill(cr);
  cairo_move_to(cr, w / 2.0, h * 0.44);
  cairo_line_to(cr, w / 2.0, h * 0.76);
  Stroke(cr, kWhite, 4);
}

void DrawIconQuestion(cairo_t* cr, int w, int h) {
  Disc(cr, w, h, kInfo);
  QuestionMark(cr, w / 2.0, h * 0.18, h * 0.64, kWhite, 3.5);
}

void DrawIconStop(cairo_t* cr, int w, int h) {
  // An octagon with a white cross.
  const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 1;
  for (int i = 0; i < 8; ++i) {
    const double a = M_PI / 8 + i * M_PI / 4;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  Set(cr, kStop);
  cairo_fill(cr);
  const double d = w * 0.2;
  cairo_move_to(cr, cx - d, cy - d);
  cairo_line_to(cr, cx + d, cy + d);
  cairo_move_to(cr, cx + d, cy - d);
  cairo_line_to(cr, cx - d, cy + d);
  Stroke(cr, kWhite, 4);
}

// ---- sheet, help-window and dialog buttons --------------------------------

void DrawExit(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, d = h * 0.25;
  cairo_move_to(cr, cx - d, cy - d);
  cairo_line_to(cr, cx + d, cy + d);
  cairo_move_to(cr, cx + d, cy - d);
  cairo_line_to(cr, cx - d, cy + d);
  Stroke(cr, kInk, 3);
}

void DrawHelp(cairo_t* cr, int w, int h) { QuestionMark(cr, w / 2.0, h * 0.15, h * 0.7, kInk, 2.6); }

void DrawCardsNext(cairo_t* cr, int w, int h) { Chevron(cr, w / 2.0, h / 2.0, h * 0.26, 1, kInk, 3); }
void DrawCardsPrev(cairo_t* cr, int w, int h) { Chevron(cr, w / 2.0, h / 2.0, h * 0.26, 3, kInk, 3); }

// An arrow with a shaft, pointing right (dir 1) or left (dir 3).
void PageArrow(cairo_t* cr, int w, int h, int dir) {
  const double cy = h / 2.0, s = dir == 1 ? 1 : -1, cx = w / 2.0, len = w * 0.3;
  cairo_move_to(cr, cx - s * len, cy);
  cairo_line_to(cr, cx + s * len, cy);
  Stroke(cr, kInk, 2.6);
  Chevron(cr, cx + s * (len - h * 0.12), cy, h * 0.24, dir, kInk, 2.6);
}
void DrawPageNext(cairo_t* cr, int w, int h) { PageArrow(cr, w, h, 1); }
void DrawPagePrev(cairo_t* cr, int w, int h) { PageArrow(cr, w, h, 3); }

// Into / out of the sub-pages: an arrow down into a tray, or up out of it.
void Tray(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.25, h * 0.55);
  cairo_line_to(cr, w * 0.25, h * 0.82);
  cairo_line_to(cr, w * 0.75, h * 0.82);
  cairo_line_to(cr, w * 0.75, h * 0.55);
  Stroke(cr, kInk, 2.2);
}
void DrawInto(cairo_t* cr, int w, int h) {
  Tray(cr, w, h);
  cairo_move_to(cr, w / 2.0, h * 0.12);
  cairo_line_to(cr, w / 2.0, h * 0.6);
  Stroke(cr, kAccent, 2.4);
  Triangle(cr, w / 2.0 - 4, h * 0.45, 8, 5, 2, kAccent);
}
void DrawOutOf(cairo_t* cr, int w, int h) {
  Tray(cr, w, h);
  cairo_move_to(cr, w / 2.0, h * 0.7);
  cairo_line_to(cr, w / 2.0, h * 0.3);
  Stroke(cr, kAccent, 2.4);
  Triangle(cr, w / 2.0 - 4, h * 0.08, 8, 5, 0, kAccent);
}

// The screen-cleaning picture: a screen being wiped with a cloth.
void DrawClean(cairo_t* cr, int w, int h) {
  ArtRoundedPath(cr, 4, 10, w - 8, h * 0.62, 6);
  Set(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_move_to(cr, w * 0.38, h * 0.72 + 10);
  cairo_line_to(cr, w * 0.62, h * 0.72 + 10);
  Stroke(cr, kInk, 4);
  // The cloth, swept across the lower right of the screen.
  cairo_move_to(cr, w * 0.48, h * 0.50);
  cairo_curve_to(cr, w * 0.60, h * 0.40, w * 0.72, h * 0.52, w * 0.86, h * 0.42);
  cairo_line_to(cr, w * 0.94, h * 0.62);
  cairo_curve_to(cr, w * 0.80, h * 0.72, w * 0.66, h * 0.60, w * 0.54, h * 0.70);
  cairo_close_path(cr);
  Set(cr, kAccent);
  cairo_fill(cr);
  // Sparkles where it has wiped.
  const double sx[3] = {0.22, 0.34, 0.24}, sy[3] = {0.30, 0.44, 0.56}, ss[3] = {7, 4.5, 3.5};
  for (int i = 0; i < 3; ++i) {
    const double x = w * sx[i], y = h * sy[i];
    cairo_move_to(cr, x, y - ss[i]);
    cairo_line_to(cr, x, y + ss[i]);
    cairo_move_to(cr, x - ss[i], y);
    cairo_line_to(cr, x + ss[i], y);
    Stroke(cr, kInfo, 2);
  }
}

// ---- cards of the property sheet ------------------------------------------
// A card row is built of 22-pixel pieces. The active card stands two pixels
// higher and opens into the page below; inactive cards sit behind it on the
// two-pixel base line. An edge rises (or falls) over 10 pixels, so junctions
// show the end of one card and the start of the next.

enum { CARD_NONE = 0, CARD_ACTIVE, CARD_INACTIVE };

struct CardPiece {
  int iBehind;  // card kind drawn first
  double dBehindStart, dBehindEnd;
  int iFront;  // card kind drawn over it
  double dFrontStart, dFrontEnd;
};

void Card(cairo_t* cr, int h, int kind, double xs, double xe) {
  if (kind == CARD_NONE) return;
  const bool active = kind == CARD_ACTIVE;
  const double top = active ? (h > 40 ? 2 : 1) : (h > 40 ? 6 : 4);
  const double bottom = active ? h + 1 : h - 2;
  // The body.
  cairo_move_to(cr, xs, bottom);
  cairo_line_to(cr, xs + 7, top + 3);
  cairo_curve_to(cr, xs + 8, top, xs + 8, top, xs + 11, top);
  cairo_line_to(cr, xe - 11, top);
  cairo_curve_to(cr, xe - 8, top, xe - 8, top, xe - 7, top + 3);
  cairo_line_to(cr, xe, bottom);
  cairo_close_path(cr);
  Set(cr, active ? kWindow : kInactive);
  cairo_fill(cr);
  // Its outline: the two edges and the top, not the bottom.
  cairo_move_to(cr, xs, bottom);
  cairo_line_to(cr, xs + 7, top + 3);
  cairo_curve_to(cr, xs + 8, top, xs + 8, top, xs + 11, top);
  cairo_line_to(cr, xe - 11, top);
  cairo_curve_to(cr, xe - 8, top, xe - 8, top, xe - 7, top + 3);
  cairo_line_to(cr, xe, bottom);
  Set(cr, kBlack);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void DrawCardPiece(cairo_t* cr, int w, int h, const CardPiece& p) {
  // The base line of the row, which the active card covers.
  Set(cr, kBlack);
  cairo_rectangle(cr, 0, h - 2, w, 2);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  Card(cr, h, p.iBehind, p.dBehindStart, p.dBehindEnd);
  Card(cr, h, p.iFront, p.dFrontStart, p.dFrontEnd);
  cairo_restore(cr);
}

// Far outside the piece: the card runs on past that side.
constexpr double kOff = 200;
constexpr CardPiece kStartActive = {CARD_NONE, 0, 0, CARD_ACTIVE, 11, kOff};
constexpr CardPiece kJunctionAfterActive = {CARD_INACTIVE, 6, kOff, CARD_ACTIVE, -kOff, 16};
constexpr CardPiece kEndInactive = {CARD_NONE, 0, 0, CARD_INACTIVE, -kOff, 11};
constexpr CardPiece kJunctionBeforeActive = {CARD_INACTIVE, -kOff, 16, CARD_ACTIVE, 6, kOff};
constexpr CardPiece kEndActive = {CARD_NONE, 0, 0, CARD_ACTIVE, -kOff, 11};
constexpr CardPiece kJunctionInactive = {CARD_INACTIVE, -kOff, 16, CARD_INACTIVE, 6, kOff};
constexpr CardPiece kStartInactive = {CARD_NONE, 0, 0, CARD_INACTIVE, 11, kOff};
constexpr CardPiece kMiddleActive = {CARD_NONE, 0, 0, CARD_ACTIVE, -kOff, kOff};
constexpr CardPiece kMiddleInactive = {CARD_NONE, 0, 0, CARD_INACTIVE, -kOff, kOff};
constexpr CardPiece kFiller = {CARD_NONE, 0, 0, CARD_NONE, 0, 0};

template <const CardPiece& P>
void DrawCard(cairo_t* cr, int w, int h) {
  DrawCardPiece(cr, w, h, P);
}

// ---- the fading layer ------------------------------------------------------

void DrawFadingLayer(cairo_t* cr, int, int) {
  cairo_set_source_rgba(cr, 0.04, 0.04, 0.12, 0.55);
  cairo_paint(cr);
}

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

// The colour strips of the colour-scene editors: strip s shows columns
// 800 s .. 800 s + 799 of one strip in which the hue runs red, blue, green
// and back to red at full saturation and, from row 82 down, fades towards a
// neutral grey. Every pixel is the colour the panel sends for that point, so
// what the installer sees is what the gear gets. Row 0 and column 0 repeat
// their neighbours (the strip's points start at 1).
u32Colour StripColour(int X, int Y) {
  if (X < 1) X = 1;
  if (X > 2399) X = 2399;
  if (Y < 1) Y = 1;
  if (Y > 163) Y = 163;
  int c[3];
  if (X <= 800) {
    const int t = (254 * X) / 800;
    c[0] = 254 - t, c[1] = 0, c[2] = t;
  } else if (X <= 1600) {
    const int t = (254 * X - 203200) / 800;
    c[0] = 0, c[1] = t, c[2] = 254 - t;
  } else {
    const int t = (254 * X - 406400) / 800;
    c[0] = t, c[1] = 254 - t, c[2] = 0;
  }
  if (Y >= 82)
    for (int& v : c) v = ((164 - Y) * v) / 82 + (85 * Y - 6970) / 82;
  return static_cast<u32Colour>(c[0]) << 16 | static_cast<u32Colour>(c[1]) << 8 |
         static_cast<u32Colour>(c[2]);
}

template <int strip>
void DrawColorStrip(cairo_t* cr, int w, int h) {
  cairo_surface_t* s = cairo_get_target(cr);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    u32Colour* line = reinterpret_cast<u32Colour*>(data + y * stride);
    for (int x = 0; x < w; ++x) line[x] = 0xFF000000u | StripColour(x + 800 * strip, y);
  }
  cairo_surface_mark_dirty(s);
}

// Symbols of the colour dialogs' buttons.
void DrawSymbolCancel(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.22, h * 0.22);
  cairo_line_to(cr, w * 0.78, h * 0.78);
  cairo_move_to(cr, w * 0.78, h * 0.22);
  cairo_line_to(cr, w * 0.22, h * 0.78);
  Stroke(cr, kInk, w * 0.13);
}
void DrawPower(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0 + h * 0.04, r = w * 0.32;
  cairo_arc(cr, cx, cy, r, -M_PI / 2 + 0.7, 3 * M_PI / 2 - 0.7);
  Stroke(cr, kInk, w * 0.09);
  cairo_move_to(cr, cx, h * 0.12);
  cairo_line_to(cr, cx, cy);
  Stroke(cr, kInk, w * 0.09);
}

// The DT8 colour page's key images (normal and active): the key faces at
// their places and the colour wheel, whose every pixel is the colour the
// panel sends for that point (hue by angle, grey at the centre, blended out
// to radius 132, pure hue out to 177).
u32Colour WheelColour(int x, int y, int grey) {
  const int rr = x * x + y * y;
  int r = static_cast<int>(std::sqrt(static_cast<double>(rr)));
  while (r * r > rr) --r;
  while ((r + 1) * (r + 1) <= rr) ++r;
  int a = static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / 3.14159265);
  if (a < 0) a += 360;
  int c[3];
  if (a <= 120) {
    const int q = a * 254 / 120;
    c[0] = 254 - q, c[1] = q, c[2] = 0;
  } else if (a <= 240) {
    const int q = (a - 120) * 254 / 120;
    c[0] = 0, c[1] = 254 - q, c[2] = q;
  } else {
    const int q = (a - 240) * 254 / 120;
    c[0] = q, c[1] = 0, c[2] = 254 - q;
  }
  if (r < 17)
    c[0] = c[1] = c[2] = grey;
  else if (r < 133)
    for (int& v : c) v = ((r - 17) * v / 115 + (132 - r) * grey / 115) & 0xFF;
  return static_cast<u32Colour>(c[0]) << 16 | static_cast<u32Colour>(c[1]) << 8 |
         static_cast<u32Colour>(c[2]);
}

template <bool active>
void DrawDt8Page(cairo_t* cr, int w, int h) {
  Set(cr, {0.16, 0.16, 0.24});
  cairo_paint(cr);
  // The page covers the main window and carries its home bar.
  DrawHomeBar(cr, active);
  const RGB face = active ? RGB{0.55, 0.62, 0.85} : RGB{0.30, 0.32, 0.45};
  struct Key {
    int x, y, w, h, sym;  // sym: 0 none, 1 power, 2 up, 3 down, 4 left, 5 right, 6 plus
  } keys[] = {{10, 68, 76, 318, 1},  {710, 68, 78, 158, 2}, {710, 226, 78, 159, 3}, {250, 416, 68, 53, 4},
              {510, 416, 68, 53, 5}, {622, 314, 77, 77, 6}, {318, 416, 192, 53, 0}};
  for (const Key& k : keys) {
    ArtRoundedPath(cr, k.x + 2, k.y + 2, k.w - 4, k.h - 4, 8);
    Set(cr, face);
    cairo_fill_preserve(cr);
    Stroke(cr, kLightGrey, 1.5);
    const double cx = k.x + k.w / 2.0, cy = k.y + k.h / 2.0;
    switch (k.sym) {
      case 1:
        cairo_arc(cr, cx, cy + 4, 18, -M_PI / 2 + 0.7, 3 * M_PI / 2 - 0.7);
        Stroke(cr, kWhite, 4);
        cairo_move_to(cr, cx, cy - 22);
        cairo_line_to(cr, cx, cy);
        Stroke(cr, kWhite, 4);
        break;
      case 2:
        Triangle(cr, cx - 18, cy - 14, 36, 28, 0, kWhite);
        break;
      case 3:
        Triangle(cr, cx - 18, cy - 14, 36, 28, 2, kWhite);
        break;
      case 4:
        Triangle(cr, cx - 12, cy - 14, 24, 28, 3, kWhite);
        break;
      case 5:
        Triangle(cr, cx - 12, cy - 14, 24, 28, 1, kWhite);
        break;
      case 6:
        cairo_move_to(cr, cx - 16, cy);
        cairo_line_to(cr, cx + 16, cy);
        cairo_move_to(cr, cx, cy - 16);
        cairo_line_to(cr, cx, cy + 16);
        Stroke(cr, kWhite, 5);
        break;
      default:
        break;
    }
  }
  // The wheel, pixel by pixel.
  cairo_surface_t* s = cairo_get_target(cr);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const int cx = 239 + 177, cy = 45 + 177;
  for (int y = cy - 177; y <= cy + 177 && y < h; ++y) {
    u32Colour* line = reinterpret_cast<u32Colour*>(data + y * stride);
    for (int x = cx - 177; x <= cx + 177 && x < w; ++x) {
      const int dx = x - cx, dy = cy - y;
      if (dx * dx + dy * dy > 177 * 177) continue;
      line[x] = 0xFF000000u | WheelColour(dx, dy, 85);
    }
  }
  cairo_surface_mark_dirty(s);
}

void DrawSymbolPlus(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.2, h / 2.0);
  cairo_line_to(cr, w * 0.8, h / 2.0);
  cairo_move_to(cr, w / 2.0, h * 0.2);
  cairo_line_to(cr, w / 2.0, h * 0.8);
  Stroke(cr, kInk, w * 0.14);
}
// Back to the editor: a bent arrow pointing left.
void DrawColorSceneGoBack(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.75, h * 0.75);
  cairo_line_to(cr, w * 0.75, h * 0.45);
  cairo_line_to(cr, w * 0.35, h * 0.45);
  Stroke(cr, kInk, w * 0.08);
  Triangle(cr, w * 0.12, h * 0.30, w * 0.26, h * 0.30, 3, kInk);
}

// The scene editor's level and colour temperature steps: a narrow arrow.
void DrawPrevSmall(cairo_t* cr, int w, int h) { Triangle(cr, w * 0.2, h * 0.3, w * 0.6, h * 0.4, 3, kInk); }
void DrawNextSmall(cairo_t* cr, int w, int h) { Triangle(cr, w * 0.2, h * 0.3, w * 0.6, h * 0.4, 1, kInk); }
// The swatch of a colour scene entry: a small arrow into a frame (the colour
// dialog opens from it); with WAF a "W" beside it.
void JumpArrow(cairo_t* cr, int w, int h) {
  cairo_rectangle(cr, w * 0.2, h * 0.2, w * 0.6, h * 0.6);
  Stroke(cr, kInk, 2);
  cairo_move_to(cr, w * 0.35, h * 0.65);
  cairo_line_to(cr, w * 0.62, h * 0.38);
  Stroke(cr, kInk, 2.5);
  Triangle(cr, w * 0.52, h * 0.28, w * 0.2, h * 0.2, 0, kInk);
}
void DrawJumpColorScene(cairo_t* cr, int w, int h) { JumpArrow(cr, w, h); }
void DrawJumpColorSceneWaf(cairo_t* cr, int w, int h) {
  JumpArrow(cr, w, h);
  cairo_move_to(cr, w * 0.05, h * 0.95);
  cairo_line_to(cr, w * 0.12, h * 0.83);
  cairo_line_to(cr, w * 0.19, h * 0.95);
  cairo_line_to(cr, w * 0.26, h * 0.83);
  cairo_line_to(cr, w * 0.33, h * 0.95);
  Stroke(cr, kAccent, 1.5);
}
// The reset key of the colour scene page: a waste bin.
void DrawTrashSmall(cairo_t* cr, int w, int h) {
  cairo_move_to(cr, w * 0.15, h * 0.25);
  cairo_line_to(cr, w * 0.85, h * 0.25);
  Stroke(cr, kInk, 2);
  cairo_move_to(cr, w * 0.25, h * 0.3);
  cairo_line_to(cr, w * 0.32, h * 0.9);
  cairo_line_to(cr, w * 0.68, h * 0.9);
  cairo_line_to(cr, w * 0.75, h * 0.3);
  Stroke(cr, kInk, 2);
  cairo_rectangle(cr, w * 0.4, h * 0.1, w * 0.2, h * 0.15);
  Stroke(cr, kInk, 1.5);
}
// A scene whose groups disagree: diagonal stripes over the whole button.
void DrawSceneStripped(cairo_t* cr, int w, int h) {
  for (int x = -h; x < w; x += 12) {
    cairo_move_to(cr, x, h);
    cairo_line_to(cr, x + h, 0);
  }
  Stroke(cr, kGrey, 4);
}

// The combined-lamp page's back key: a framed key with the return arrow at
// its left (its save key shares the save picture of the other pages).
void KeyFrame(cairo_t* cr, int w, int h) {
  ArtRoundedPath(cr, 1, 1, w - 2, h - 2, 6);
  Set(cr, kAccent);
  cairo_fill_preserve(cr);
  Stroke(cr, kWhite, 1.5);
}
void DrawBackKey(cairo_t* cr, int w, int h) {
  KeyFrame(cr, w, h);
  cairo_move_to(cr, 38, h * 0.75);
  cairo_line_to(cr, 38, h * 0.45);
  cairo_line_to(cr, 22, h * 0.45);
  Stroke(cr, kWhite, 2.5);
  Triangle(cr, 12, h * 0.28, 10, h * 0.34, 3, kWhite);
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

// Card pieces: the main row (22 x 46) and the sub-page row (22 x 30).
#define CARD_PIECES(name, piece)                          \
  {"System/id_" name ".png", 22, 46, &DrawCard<piece>}, { \
    "System/id_" name "s.png", 22, 30, &DrawCard<piece>   \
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

const std::vector<tagARTIMAGE> kImages = {
    {"System/upscroll.png", 20, 20, &DrawArrowUp},
    {"System/dnscroll.png", 20, 20, &DrawArrowDown},
    {"System/leftscroll.png", 20, 20, &DrawArrowLeft},
    {"System/rightscroll.png", 20, 20, &DrawArrowRight},
    {"System/vscroll.png", 20, 20, &DrawTrackV},
    {"System/hscroll.png", 20, 20, &DrawTrackH},
    {"System/up_small.png", 7, 4, &DrawSmallUp},
    {"System/dn_small.png", 7, 4, &DrawSmallDown},
    {"System/check.png", 28, 28, &DrawCheck},
    {"System/uncheck.png", 28, 28, &DrawUncheck},
    {"System/checkdis.png", 28, 28, &DrawCheckDisabled},
    {"System/IDB_MB_ICONEXCLAMATION.png", 32, 32, &DrawIconExclamation},
    {"System/IDB_MB_ICONINFORMATION.png", 32, 32, &DrawIconInformation},
    {"System/IDB_MB_ICONQUESTION.png", 32, 32, &DrawIconQuestion},
    {"System/IDB_MB_ICONSTOP.png", 32, 32, &DrawIconStop},
    {"System/exit.png", 28, 20, &DrawExit},
    {"System/id_help.png", 28, 20, &DrawHelp},
    {"System/id_into.png", 28, 20, &DrawInto},
    {"System/id_outof.png", 28, 20, &DrawOutOf},
    {"System/id_next.png", 28, 27, &DrawCardsNext},
    {"System/id_prev.png", 28, 27, &DrawCardsPrev},
    {"System/next.png", 28, 22, &DrawPageNext},
    {"System/prev.png", 28, 22, &DrawPagePrev},
    {"System/clean.png", 96, 96, &DrawClean},
    CARD_PIECES("card1", kStartActive),
    CARD_PIECES("card2", kJunctionAfterActive),
    CARD_PIECES("card3", kEndInactive),
    CARD_PIECES("card4", kJunctionBeforeActive),
    CARD_PIECES("card5", kEndActive),
    CARD_PIECES("card6", kJunctionInactive),
    CARD_PIECES("card7", kStartInactive),
    CARD_PIECES("card10", kMiddleActive),
    CARD_PIECES("card11", kMiddleInactive),
    CARD_PIECES("card12", kFiller),
    {"FADING_LAYER.png", 800, 480, &DrawFadingLayer},
    {"IDB_ETHERNETICON.png", 80, 56, &DrawEthernetIcon},
    {"IDB_NETHOOD.png", 80, 56, &DrawNetHood},
    {"IDB_NETHOOD_PROBLEM.png", 80, 56, &DrawNetHoodProblem},
    {"screensaver.png", 800, 480, &DrawScreenSaver},
    {"IDB_ADDRESS_SELECTOR.png", 99, 100, &DrawAddressSelector},
    {"IDB_NEXT.png", 63, 92, &DrawNextBig},
    {"IDB_PREV.png", 63, 92, &DrawPrevBig},
    {"IDB_LOAD_SMALL.png", 44, 58, &DrawLoadSmall},
    {"IDB_SAVE_SMALL.png", 44, 58, &DrawSaveSmall},
    {"IDB_DELETE_ADDRESS.png", 44, 56, &DrawDeleteAddress},
    {"IDB_SYMBOL_CANCEL.png", 18, 18, &DrawSymbolCancel},
    {"IDB_NEXT_SMALL_SHORT.png", 24, 24, &DrawArrowRight},
    {"IDB_PREV_SMALL_SHORT.png", 24, 24, &DrawArrowLeft},
    {"IDB_UP_2.png", 40, 40, &DrawArrowUp},
    {"IDB_DOWN_2.png", 40, 40, &DrawArrowDown},
    {"IDB_POWER.png", 40, 40, &DrawPower},
    {"DT8_COLOR_CTRL_A_NEW_plus_more.png", 800, 480, &DrawDt8Page<false>},
    {"DT8_COLOR_CTRL_B_NEW_plus_more.png", 800, 480, &DrawDt8Page<true>},
    {"IDB_SYMBOL_PLUS.png", 24, 24, &DrawSymbolPlus},
    {"IDB_COLOR_SCENE_GOBACK.png", 64, 64, &DrawColorSceneGoBack},
    {"colorstrip_1.png", 800, 164, &DrawColorStrip<0>},
    {"colorstrip_2.png", 800, 164, &DrawColorStrip<1>},
    {"colorstrip_3.png", 800, 164, &DrawColorStrip<2>},
    {"IDB_DEVSEARCH.png", 160, 160, &DrawDeviceSearch},
    {"IDB_DELETE_ALL.png", 32, 32, &DrawIconExclamation},
    {"IDB_PREV_SMALL.png", 30, 50, &DrawPrevSmall},
    {"IDB_NEXT_SMALL.png", 30, 50, &DrawNextSmall},
    {"IDB_JUMP_COLORSCENE.png", 40, 40, &DrawJumpColorScene},
    {"IDB_JUMP_COLORSCENE_WAF.png", 40, 40, &DrawJumpColorSceneWaf},
    {"IDB_TRASH_SMALL.png", 24, 24, &DrawTrashSmall},
    {"IDB_SCENE_STRIPPED.png", 84, 78, &DrawSceneStripped},
    {"IDB_GOBACK.png", 128, 30, &DrawBackKey},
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

}  // namespace

const std::vector<tagARTIMAGE>& ArtImages() {
  static const std::vector<tagARTIMAGE> all = [] {
    std::vector<tagARTIMAGE> v = kImages;
    const std::vector<tagARTIMAGE>& home = HomeArtImages();
    v.insert(v.end(), home.begin(), home.end());
    const std::vector<tagARTIMAGE>& emergency = EmergencyArtImages();
    v.insert(v.end(), emergency.begin(), emergency.end());
    const std::vector<tagARTIMAGE>& theme = EmergencyThemeImages();
    v.insert(v.end(), theme.begin(), theme.end());
    const std::vector<tagARTIMAGE>& sequence = SequenceArtImages();
    v.insert(v.end(), sequence.begin(), sequence.end());
    return v;
  }();
  return all;
}
