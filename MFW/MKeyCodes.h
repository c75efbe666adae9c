// Key symbols of a USB keyboard as the key message (110) carries them in its
// lParam; printable characters come as themselves.
#pragma once
#include "LTypes.h"

enum : u32 {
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
