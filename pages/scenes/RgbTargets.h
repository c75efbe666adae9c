// Stepping through the colour targets of the DT8 colour controls: the groups
// that hold RGB gear, then "all" (255), in a ring.
#pragma once
#include "LTypes.h"

// The next group above current (from all: group 0 on) whose bit is set in
// the mask; 255 (all) past group 15.
u8 u8NextRgbTarget(u8 current, u16 rgbGroupMask);
// The previous group below current (from all: group 15 down); 255 below 0.
u8 u8PrevRgbTarget(u8 current, u16 rgbGroupMask);
