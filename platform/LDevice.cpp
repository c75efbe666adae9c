/*
 * Answers the device calls from values kept in this process and from the host functions.
 * Backlight, sound, clock and date settings are plain variables here; the frame light colour and
 * the key click also go out as interface frames. Time, ticks, waiting and reboot are passed on to
 * the host. The application can install two hooks: one runs just before a reboot, the other shows
 * message boxes, whose text goes to stderr while no hook is set.
 */
#include "LDevice.h"

#include <cstdio>
#include <ctime>

#include "LFlashFile.h"
#include "LHost.h"
#include "LInterfaceFrameSink.h"
#include "LTime.h"

namespace {
// These initial values are also the reset values: vResetBacklightFeatures assigns a fresh object,
// so a new member needs its default here.
struct Backlight {
  int iMode = 0;
  int iOnLevel = 100;
  int iOffLevel = 50;
  int iOnFaderate = 1000;
  int iOffFaderate = 1000;
  int iOffTimeout = 60;
  int iCurLevel = 0;
  int iFramelightLevel = 50;
  int iFramelightColor = 0;
};
Backlight g_Backlight;

bool g_bSoundOn = false;
bool g_bClockOn = false;
bool g_bDateOn = false;

bool g_bHeadless = false;
int (*g_pfnMessageBox)(const char*) = nullptr;

int Percent(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }
}  // namespace

// Values out of range are corrected, not refused: percentages are limited to 0..100, a mode other
// than 0 or 1 becomes 0 and a negative timeout becomes 0. Fade rates are stored as given.
int LCDBacklightSetFeature(int feature, int value) {
  Backlight& b = g_Backlight;
  int old = 0;
  switch (feature) {
    case BACKLIGHT_MODE:
      old = b.iMode;
      b.iMode = (value == 0 || value == 1) ? value : 0;
      break;
    case BACKLIGHT_ON_LEVEL:
      old = b.iOnLevel;
      b.iOnLevel = Percent(value);
      break;
    case BACKLIGHT_OFF_LEVEL:
      old = b.iOffLevel;
      b.iOffLevel = Percent(value);
      break;
    case BACKLIGHT_ON_FADERATE:
      old = b.iOnFaderate;
      b.iOnFaderate = value;
      break;
    case BACKLIGHT_OFF_FADERATE:
      old = b.iOffFaderate;
      b.iOffFaderate = value;
      break;
    case BACKLIGHT_OFF_TIMEOUT:
      old = b.iOffTimeout;
      b.iOffTimeout = value < 0 ? 0 : value;
      break;
    case BACKLIGHT_CURRENT_LEVEL:
      old = b.iCurLevel;
      b.iCurLevel = Percent(value);
      break;
    case FRAMELIGHT_LEVEL:
      old = b.iFramelightLevel;
      b.iFramelightLevel = Percent(value);
      break;
    case FRAMELIGHT_COLOUR: {
      b.iFramelightColor = value;
      // The last three bytes are the colour's red, green and blue: 0x123456 gives 0x12, 0x34,
      // 0x56. The third byte follows the mode, 100 for mode 1 and 50 for mode 0; a mode change
      // sends no frame itself, so it shows in the next colour frame.
      const u8 data[6] = {0,
                          100,
                          static_cast<u8>(b.iMode ? 100 : 50),
                          static_cast<u8>(value >> 16),
                          static_cast<u8>(value >> 8),
                          static_cast<u8>(value)};
      vSendInterfaceFrame(0x50, data, 6);
      break;
    }
    default:
      break;
  }
  return old;
}

int LCDBacklightGetFeature(int feature) { return feature == BACKLIGHT_MODE ? g_Backlight.iMode : 0; }

// Copies the on level as it is now; changing BACKLIGHT_ON_LEVEL later does not move the current
// level until the next call.
void LCDBacklightOn() { g_Backlight.iCurLevel = g_Backlight.iOnLevel; }
void LCDBacklightOff() { g_Backlight.iCurLevel = g_Backlight.iOffLevel; }
void vResetBacklightFeatures() { g_Backlight = Backlight(); }

int i32GetStoredBacklightFeature(int feature) {
  const Backlight& b = g_Backlight;
  switch (feature) {
    case BACKLIGHT_MODE:
      return b.iMode;
    case BACKLIGHT_ON_LEVEL:
      return b.iOnLevel;
    case BACKLIGHT_OFF_LEVEL:
      return b.iOffLevel;
    case BACKLIGHT_ON_FADERATE:
      return b.iOnFaderate;
    case BACKLIGHT_OFF_FADERATE:
      return b.iOffFaderate;
    case BACKLIGHT_OFF_TIMEOUT:
      return b.iOffTimeout;
    case BACKLIGHT_CURRENT_LEVEL:
      return b.iCurLevel;
    case FRAMELIGHT_LEVEL:
      return b.iFramelightLevel;
    case FRAMELIGHT_COLOUR:
      return b.iFramelightColor;
    default:
      return 0;
  }
}

int PlaySystemSound(int n) {
  // Any other n sends no frame and still gives 1.
  if (n == 1 || n == 2) {
    const u8 data[3] = {0, static_cast<u8>(n == 1 && g_bSoundOn ? 1 : 0), 0};
    vSendInterfaceFrame(0x60, data, 3);
  }
  return 1;
}

int EnableSystemSound(int v) {
  // Only exactly 1 switches the sound on, so 2 switches it off; the visibility flags below take
  // any value but 0 as on.
  g_bSoundOn = (v == 1);
  return 1;
}
int GetSystemSoundMode() { return g_bSoundOn ? 1 : 0; }
int SetClockVisibility(int v) {
  g_bClockOn = (v != 0);
  return 1;
}
int SetDateVisibility(int v) {
  g_bDateOn = (v != 0);
  return 1;
}
int GetClockVisibility() { return g_bClockOn ? 1 : 0; }
int GetDateVisibility() { return g_bDateOn ? 1 : 0; }

u32 RTCMsToNextSecond() { return HostWallMsToNextSecond(); }

u16 RTCTimeGet(int item) {
  // Every framework pass asks for the second: the local time is worked out
  // once per clock second, not in each pass.
  if (item == 1) {
    // Each thread has its own cached second, so no lock is needed. The start value -1 differs from
    // the present time, which makes the first call work the second out.
    thread_local time_t s_last = -1;
    thread_local u16 s_second = 0;
    const time_t now = HostWallNow();
    if (now != s_last) {
      struct tm tm {};
      localtime_r(&now, &tm);
      s_last = now;
      s_second = static_cast<u16>(tm.tm_sec);
    }
    return s_second;
  }
  // The time is read anew in each call, so items fetched one after another may straddle a change:
  // hour 9 read at 9:59 and minute 0 read at 10:00 would make 9:00.
  LTime t;
  t.GetLocalTime();
  switch (item) {
    case 1:
      return static_cast<u16>(t.m_i32Second);
    case 2:
      return static_cast<u16>(t.m_i32Minute);
    case 3:
      return static_cast<u16>(t.m_i32Hour);
    case 4:
      return static_cast<u16>(t.m_i32Day);
    case 5:
      // LTime counts weekdays from 0 and this function from 1; RTCTimeSet takes the 1 off again.
      return static_cast<u16>(t.m_i32WeekDay + 1);
    case 6:
      return static_cast<u16>(t.m_i32Month);
    case 7:
      return static_cast<u16>(t.m_i32Year);
    case 8:
      return static_cast<u16>(t.m_i32Dst);
    default:
      return 0;
  }
}

bool RTCTimeSet(tagMTIME* t) {
  if (!t) return false;
  LTime lt;
  lt.m_i32Hour = t->u8Hour;
  lt.m_i32Minute = t->u8Minute;
  lt.m_i32Second = t->u8Second;
  lt.m_i32Day = t->u8Day;
  lt.m_i32Month = t->u8Month;
  lt.m_i32Year = t->u16Year;
  // A weekday of 0 stays 0 instead of becoming -1.
  lt.m_i32WeekDay = t->u8WeekDay ? t->u8WeekDay - 1 : 0;
  return lt.SetTime();
}

u32 SysGetTicks() { return HostMonotonicMs(); }
// Example across the wrap: since 0xFFFFFFF0 and a tick of 0x10 now give 0x20, which is 32 ms.
u32 SysGetTickDiff(u32 since) { return HostMonotonicMs() - since; }
void SysWait(u32 ms) { HostSleepMs(ms); }
void Sleep(u32 ms) { HostSleepMs(ms); }
u8 GetRandomByte() { return static_cast<u8>(HostMonotonicMs()); }

namespace {
void (*g_pfnReboot)() = nullptr;
}

void vSetRebootHook(void (*pfn)()) { g_pfnReboot = pfn; }

void SysReboot() {
  // The panel's shutdown ends the program without its orderly end: test
  // results the book kept for its file are written first, and what the
  // application keeps (the test status).
  FlashFile_WritePending(1);
  // Has to come before HostReboot, because the data files take no more writes once the reboot is
  // under way.
  if (g_pfnReboot) g_pfnReboot();
  HostReboot();
}

int TouchScreenSetCal(int, int, int, int) { return 1; }
// Gives fixed values, independent of what TouchScreenSetCal was passed; null pointers are skipped.
int TouchScreenGetCal(int* a, int* b, int* c, int* d) {
  if (a) *a = 1;
  if (b) *b = 2;
  if (c) *c = 3;
  if (d) *d = 4;
  return 1;
}

int LMessageBox(u8* text, u32) {
  const char* s = text ? reinterpret_cast<const char*>(text) : "";
  // A box that waits for a press must never hold up a run without a user.
  if (g_bHeadless || !g_pfnMessageBox) {
    std::fprintf(stderr, "[message] %s\n", s);
    return 1;
  }
  return g_pfnMessageBox(s);
}

int LMessageBox(LString* text, u32 style) {
  // The cast only fits the parameter type, as the other overload just reads the text. A null
  // LString is passed on as null, which becomes an empty text there.
  return LMessageBox(text ? reinterpret_cast<u8*>(const_cast<char*>(text->c_str())) : nullptr, style);
}

void vSetHeadless(bool on) { g_bHeadless = on; }
bool bIsHeadless() { return g_bHeadless; }
void vSetMessageBoxHook(int (*pfn)(const char*)) { g_pfnMessageBox = pfn; }

void vSystemReturnHandling(int) {}

void HWSystemShutDown() {}
void ResetWatchdog() {}
void DEBUG_OUT(const char*) {}
void LCDContrastSet(int) {}
// Gives 0 whatever LCDContrastSet was passed, since no contrast is kept.
int LCDContrastGet() { return 0; }
