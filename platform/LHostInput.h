// The window host's input without GTK: what the GTK pen and key handlers do,
// as plain functions over the host's globals. The GTK file only unpacks the
// events and calls these; tests call them directly with a fake tick.
#pragma once
#include <string>

#include "LTypes.h"

// ---- state of the host --------------------------------------------------------
extern bool g_bTrack;               // a pen press was accepted and not yet released
extern bool g_bDoDragDrop;          // a page drags an item (set by the page, cleared on release)
extern i32 g_iTrackX, g_iTrackY;    // the current drag point (set by the dragging page)
extern i32 g_iTrackPX, g_iTrackPY;  // the drag point at the previous event
extern u32 g_dwLastTick;            // tick of the last accepted pen press

// ---- input ---------------------------------------------------------------------
// Clears the pen state as main does at start.
void vHostReset();
// Pen press at the window position; accepted when more than 150 ms after the
// last accepted one (or when the tick wrapped). Coordinates are kept inside
// the screen.
void vHostPenPress(int x, int y, u32 now);
void vHostPenMove(int x, int y);
void vHostPenRelease(int x, int y);
// Key press: every key reaches the application; with Alt held (state bit
// 0x8) and a USB keyboard attached the maintenance keys run their tools.
void vHostKey(u32 keyval, u32 state);

bool IsUSBKeyboardAttached();
void StartCalibration();

// The time server that Alt+U synchronises with.
void vHostSetTimeServer(const std::string& server);
const std::string& strHostGetTimeServer();
