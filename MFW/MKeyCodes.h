// Key symbols of a USB keyboard as the key message (110) carries them in its
// lParam; printable characters come as themselves.
#pragma once
#include "LTypes.h"

enum : u32 {
  MKEY_BACKSPACE = 0xFF08,
  MKEY_RETURN = 0xFF0D,
  MKEY_ESCAPE = 0xFF1B,
  MKEY_LEFT = 0xFF51,
  MKEY_UP = 0xFF52,
  MKEY_RIGHT = 0xFF53,
  MKEY_DOWN = 0xFF54,
  MKEY_DELETE = 0xFFFF,
};
