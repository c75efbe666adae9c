// Stand-in device services for framework tests until the platform's own are
// linked: the clock comes from the tests' host seam, sounds and backlight
// wakes are recorded.
#pragma once
#include <vector>

#include "LTypes.h"

namespace fakeplat {
void Reset();
std::vector<int>& Sounds();  // every PlaySystemSound(n), in order
int& BacklightOns();         // LCDBacklightOn calls
int& BacklightMode();        // what LCDBacklightGetFeature(1) answers
}  // namespace fakeplat
