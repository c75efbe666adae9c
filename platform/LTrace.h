// Trace output. debugmsg is the trace hook called throughout the system and
// prints nothing in this build. The message trace is a file of one line per
// framework message the program was asked to record (vantor --trace FILE);
// the GUI tests read it.
#pragma once
#include <string>

#include "LTypes.h"

void debugmsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Opens (truncates) the trace file; an empty name turns the trace off.
bool HostTraceOpen(const std::string& path);
// One line "msg <code> <wParam> <lParam>", flushed at once.
void HostTraceMessage(u16 code, u16 wParam, i64 lParam);
// One line of text (what the host seam only records), flushed at once.
void HostTraceText(const std::string& line);
