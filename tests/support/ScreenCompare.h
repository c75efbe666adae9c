// Screens compared pixel by pixel: the whole back buffer taken, the
// differences of two screens told, and the check that the screen shows
// what the windows would draw from their controls' state now, which a
// refresh that changes a control's state without drawing it fails.
#pragma once
#include <string>
#include <vector>

#include "MTypes.h"

class MWnd;

typedef std::vector<u32> Screen;  // 800 x 480, row by row, 0x00RRGGBB

// The back buffer as it is now.
Screen GrabScreen();
// "" when a and b are equal outside the rectangles left out (inclusive);
// else how many pixels differ, the first few with both colours, and the box
// that holds them.
std::string ScreenDifferences(const Screen& a, const Screen& b, const std::vector<MRect>& leftOut = {});
// What the screen shows that w with its child windows, drawn anew from their
// state, would not show: "" when the screen is up to date. The screen is
// left as drawn anew.
std::string StaleScreen(MWnd& w, const std::vector<MRect>& leftOut = {});
