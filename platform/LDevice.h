// The flat device functions the framework and the application call as if
// they talked to panel hardware: backlight and frame light, key click, the
// clock, ticks and waiting, reboot, touch calibration and a plain message
// box. Frame light and key click are frames to the DALI interface
// (LInterfaceFrameSink.h); the backlight is only stored values here.
#pragma once
#include "LString.h"
#include "LTypes.h"

// ---- backlight and frame light ------------------------------------------------
// The features of LCDBacklightSetFeature. The stored configuration keeps
// features by these numbers.
enum tagBACKLIGHTFEATURE {
  BACKLIGHT_MODE = 1,       // 0 or 1
  BACKLIGHT_ON_LEVEL = 2,   // percent
  BACKLIGHT_OFF_LEVEL = 3,  // percent
  BACKLIGHT_ON_FADERATE = 4,
  BACKLIGHT_OFF_FADERATE = 5,
  BACKLIGHT_OFF_TIMEOUT = 6,    // seconds
  BACKLIGHT_CURRENT_LEVEL = 7,  // percent
  FRAMELIGHT_LEVEL = 50,        // percent
  FRAMELIGHT_COLOUR = 52,       // 0xRRGGBB, sent to the interface at once
};
// Sets a feature; returns the previous value (0 for the frame-light colour
// and unknown features).
int LCDBacklightSetFeature(int feature, int value);
// The backlight mode for BACKLIGHT_MODE, 0 for every other feature.
int LCDBacklightGetFeature(int feature);
void LCDBacklightOn();
void LCDBacklightOff();
// Start values of all features (program start; tests).
void vResetBacklightFeatures();
// The stored value of a feature as kept (for display and tests).
int i32GetStoredBacklightFeature(int feature);

// ---- key click and display flags ------------------------------------------------
// n = 1 (a handled press) or 2 (an unhandled one) sends the beeper frame;
// it beeps only for 1 with the click sound on. Returns 1.
int PlaySystemSound(int n);
int EnableSystemSound(int v);
int GetSystemSoundMode();
int SetClockVisibility(int v);
int SetDateVisibility(int v);
int GetClockVisibility();
int GetDateVisibility();

// ---- clock, ticks, waiting --------------------------------------------------------
// 1 second, 2 minute, 3 hour, 4 day, 5 weekday 1..7 (Sunday 1), 6 month,
// 7 year, 8 daylight saving; other items 0.
u16 RTCTimeGet(int item);
// Milliseconds, 1 to 1000, until RTCTimeGet(1) gives the next second.
u32 RTCMsToNextSecond();
// Sets the panel's clock from a local time; false for null and when the host
// refused the time (the clock then runs on as it was).
[[nodiscard]] bool RTCTimeSet(tagMTIME* t);
u32 SysGetTicks();
// Milliseconds since 'since', modulo 2^32 (right across a wrap of the tick).
u32 SysGetTickDiff(u32 since);
void SysWait(u32 ms);
void Sleep(u32 ms);
u8 GetRandomByte();
// Reboots the panel ("shutdown -r now"); off the panel the program starts
// anew instead (LHost.h HostReboot). Callers go on as after any call, but
// the program's loop ends and its data files are no longer written. What
// waits for its file (the test book's kept records, and what the hook below
// writes) is written first.
void SysReboot();
// Called by SysReboot before the host reboots: the application writes the
// records that still wait for their files. Null: none.
void vSetRebootHook(void (*pfn)());

// ---- touch calibration (done by the host's tool) ------------------------------------
int TouchScreenSetCal(int a, int b, int c, int d);
int TouchScreenGetCal(int* a, int* b, int* c, int* d);

// ---- message box ------------------------------------------------------------------
// A modal "Message" box with one OK button; returns 1 (0 without an
// application window). Headless, or with no window system installed, the
// text is logged and 1 returned at once.
int LMessageBox(LString* text, u32 style);
int LMessageBox(u8* text, u32 style);
void vSetHeadless(bool on);
bool bIsHeadless();
// The GTK host installs the real dialog; it returns the box's result.
void vSetMessageBoxHook(int (*pfn)(const char* text));

// Receives the exit status of every host command the system runs; ignored.
void vSystemReturnHandling(int code);

// ---- functions of other panel hardware; no effect here ------------------------------
void HWSystemShutDown();
void ResetWatchdog();
void DEBUG_OUT(const char* text);
void LCDContrastSet(int value);
int LCDContrastGet();
