// The images of the colour pages and dialogs: the colour strips of the
// colour-scene editors and the DT8 colour page with its wheel, both drawn
// pixel by pixel with the panel's own colour formulas; the colour dialogs'
// symbols, the scene editors' steps, swatches and keys, and the combined-lamp
// page's back key.
#include <cmath>

#include "ArtGen.h"
#include "ArtLook.h"
#include "MColorFormulas.h"

namespace {

using namespace artlook;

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
  return u32ColorStripFormula(X, Y);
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
template <bool active>
void DrawDt8Page(cairo_t* cr, int w, int h) {
  // The ground stays transparent: round the keys and the wheel the page's
  // own background shows, as on the home pages. The page covers the main
  // window and carries its home bar.
  DrawHomeBar(cr, active);
  const RGB face = active ? RGB{0.55, 0.62, 0.85} : RGB{0.30, 0.32, 0.45};
  struct Key {
    int x, y, w, h, sym;  // sym: 0 none, 1 power, 2 up, 3 down, 4 left, 5 right, 6 plus
  } keys[] = {{10, 68, 76, 318, 1},  {710, 68, 78, 158, 2}, {710, 226, 78, 159, 3}, {250, 416, 68, 53, 4},
              {510, 416, 68, 53, 5}, {622, 314, 77, 77, 6}, {318, 416, 192, 53, 0}};
  for (const Key& k : keys) {
    // Under the key only its own face: the bar's keys lit in the active
    // image must not show at the key's edges.
    cairo_save(cr);
    cairo_rectangle(cr, k.x, k.y, k.w, k.h);
    cairo_clip(cr);
    if (k.y >= 416) {
      DrawHomeBar(cr, false);
    } else {
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
    }
    cairo_restore(cr);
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
      line[x] = 0xFF000000u | static_cast<u32Colour>(i32GetColorFromColorWheel(static_cast<short>(dx),
                                                                               static_cast<short>(dy), 85));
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

}  // namespace

const std::vector<tagARTIMAGE>& ColourArtImages() {
  static const std::vector<tagARTIMAGE> images = {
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
      {"IDB_PREV_SMALL.png", 30, 50, &DrawPrevSmall},
      {"IDB_NEXT_SMALL.png", 30, 50, &DrawNextSmall},
      {"IDB_JUMP_COLORSCENE.png", 40, 40, &DrawJumpColorScene},
      {"IDB_JUMP_COLORSCENE_WAF.png", 40, 40, &DrawJumpColorSceneWaf},
      {"IDB_TRASH_SMALL.png", 24, 24, &DrawTrashSmall},
      {"IDB_SCENE_STRIPPED.png", 84, 78, &DrawSceneStripped},
  };
  return images;
}
