// Plain geometry records shared by the whole window framework.
#pragma once
#include "LTypes.h"

// A rectangle in screen pixels. Window rectangles have right = left + width
// and bottom = top + height; hit tests treat all four edges as inside.
struct tagMRECT {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
};
typedef tagMRECT MRect;

struct tagMPOINT {
  i32 x;
  i32 y;
};

// The framework's one hit test: all four edges count as inside.
inline bool MfwPtInRect(const MRect& r, i64 x, i64 y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The framework's texts are byte strings (in the language's code page); a C
// string, a literal or a char buffer, is handed to it as one.
inline const u8* MfwText(const char* s) { return reinterpret_cast<const u8*>(s); }
