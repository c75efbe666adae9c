// The one look of the framework's and the pages' images: dark ink glyphs on
// a transparent ground (the control behind supplies its own fill), one blue
// accent, and the framework's window colours for the cards and the check
// boxes. Images that are drawn with the darkening raster operation (the
// message-box icons, the cleaning picture) keep every channel at or below the
// dialog background, so darkening leaves their colours as drawn; their white
// parts become the background. The shapes and glyphs below are shared by
// the families of these images.
#pragma once
#include <cairo.h>

#include <cstdint>

namespace artlook {

typedef uint32_t u32Colour;

struct RGB {
  double r, g, b;
};

// The framework colours (RGB332 widened as the display does) and the palette.
constexpr RGB kInk = {0.11, 0.11, 0.20};
constexpr RGB kBlack = {0, 0, 0};
constexpr RGB kWhite = {1, 1, 1};
constexpr RGB kAccent = {0.13, 0.33, 0.62};
// A framework colour byte as the screen shows it (each RGB332 field widened
// by repeating its bits), so an image laid on a window of that colour shows
// no box of another shade.
RGB ScreenRgb(unsigned char rgb332);
inline const RGB kWindow = ScreenRgb(146);    // window background
inline const RGB kInactive = ScreenRgb(110);  // an inactive card
inline const RGB kFrame = ScreenRgb(219);     // a dialog's border
constexpr RGB kGrey = {127 / 255.0, 127 / 255.0, 127 / 255.0};
constexpr RGB kLightGrey = {191 / 255.0, 191 / 255.0, 191 / 255.0};
// Icon colours, at or below the dialog background in every channel.
constexpr RGB kWarn = {0.62, 0.38, 0.0};
constexpr RGB kInfo = {0.12, 0.31, 0.62};
constexpr RGB kStop = {0.62, 0.09, 0.09};

void Set(cairo_t* cr, RGB c, double a = 1.0);

// A filled triangle pointing in direction dir (0 up, 1 right, 2 down, 3 left)
// inside the box x, y, w, h.
void Triangle(cairo_t* cr, double x, double y, double w, double h, int dir, RGB c);

// Strokes the current path with round caps and joins.
void Stroke(cairo_t* cr, RGB c, double width);

// A chevron pointing right (dir 1) or left (dir 3), centred at cx, cy.
void Chevron(cairo_t* cr, double cx, double cy, double size, int dir, RGB c, double width);

// The framework's arrows and its exclamation icon, which some pages show too.
void DrawArrowUp(cairo_t* cr, int w, int h);
void DrawArrowDown(cairo_t* cr, int w, int h);
void DrawArrowLeft(cairo_t* cr, int w, int h);
void DrawArrowRight(cairo_t* cr, int w, int h);
void DrawIconExclamation(cairo_t* cr, int w, int h);

}  // namespace artlook
