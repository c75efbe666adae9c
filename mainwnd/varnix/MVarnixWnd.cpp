#include "MVarnixWnd.h"

MVarnixWnd::MVarnixWnd() = default;
MVarnixWnd::~MVarnixWnd() = default;
