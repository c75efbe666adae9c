// The framework's images below System/: the scroll bars and small arrows,
// the check boxes, the message-box icons, the buttons of the property sheet,
// the help window and the dialogs, the screen-cleaning picture and the card
// pieces of the property sheet; and the fading layer the framework lays over
// the screen.
#include <cmath>

#include "ArtGen.h"
#include "ArtLook.h"

// The scroll bars' arrows and the exclamation icon, which pages show too.
namespace artlook {

void DrawArrowUp(cairo_t* cr, int w, int h) { Triangle(cr, 4, 6, w - 8, h - 12, 0, kInk); }
void DrawArrowDown(cairo_t* cr, int w, int h) { Triangle(cr, 4, 6, w - 8, h - 12, 2, kInk); }
void DrawArrowLeft(cairo_t* cr, int w, int h) { Triangle(cr, 6, 4, w - 12, h - 8, 3, kInk); }
void DrawArrowRight(cairo_t* cr, int w, int h) { Triangle(cr, 6, 4, w - 12, h - 8, 1, kInk); }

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

}  // namespace artlook

namespace {

using namespace artlook;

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

// Card pieces: the main row (22 x 46) and the sub-page row (22 x 30).
#define CARD_PIECES(name, piece)                          \
  {"System/id_" name ".png", 22, 46, &DrawCard<piece>}, { \
    "System/id_" name "s.png", 22, 30, &DrawCard<piece>   \
  }

}  // namespace

const std::vector<tagARTIMAGE>& FrameworkArtImages() {
  static const std::vector<tagARTIMAGE> images = {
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
  };
  return images;
}
