// Key symbols of a USB keyboard as the key message (110) carries them in its
// lParam: a character of Latin-1 comes as its code (0x20-0x7E, 0xA0-0xFF),
// any other character as MKEY_UNICODE plus its Unicode code point, and the
// keys that type no character as the symbols below.
#pragma once
#include "LTypes.h"

enum : u32 {
  MKEY_UNICODE = 0x01000000,
  MKEY_UNICODE_MASK = 0x00FFFFFF,
  MKEY_BACKSPACE = 0xFF08,
  MKEY_RETURN = 0xFF0D,
  MKEY_ESCAPE = 0xFF1B,
  MKEY_HOME = 0xFF50,
  MKEY_LEFT = 0xFF51,
  MKEY_UP = 0xFF52,
  MKEY_RIGHT = 0xFF53,
  MKEY_DOWN = 0xFF54,
  MKEY_END = 0xFF57,
  // The same moves from the numeric keypad with Num Lock off.
  MKEY_KP_HOME = 0xFF95,
  MKEY_KP_LEFT = 0xFF96,
  MKEY_KP_UP = 0xFF97,
  MKEY_KP_RIGHT = 0xFF98,
  MKEY_KP_DOWN = 0xFF99,
  MKEY_KP_END = 0xFF9C,
  MKEY_DELETE = 0xFFFF,
};

// The character a key symbol types (a Unicode code point), or 0 for a key
// that types none.
inline u32 u32KeyChar(u32 key) {
  if ((key >= 0x20 && key < 0x7F) || (key >= 0xA0 && key <= 0xFF)) return key;
  if ((key & ~MKEY_UNICODE_MASK) == MKEY_UNICODE) {
    const u32 ch = key & MKEY_UNICODE_MASK;
    if (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0) && ch <= 0x10FFFF) return ch;
  }
  return 0;
}
