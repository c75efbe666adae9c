// The colour formulas of the panel's two colour pickers: the colour wheel of
// the DT8 colour page and the colour strip of the colour-scene editors. Each
// turns a point into the 0xRRGGBB colour the panel sends to the gear. The
// images of the wheel and of the strips are drawn at build time with these
// same formulas, so every pixel the installer touches shows the colour sent.
#pragma once
#include "LTypes.h"

// The wheel colour 0xRRGGBB of a point relative to the wheel's centre (y
// up), or -1 outside the wheel; grey is the colour at its centre.
int i32GetColorFromColorWheel(short x, short y, unsigned char grey);

// The formula colour 0xRRGGBB of a virtual strip point (1 <= X <= 2399,
// 1 <= Y <= 163); 0 outside.
u32 u32ColorStripFormula(int X, int Y);
