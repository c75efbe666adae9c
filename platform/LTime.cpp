/*
 * Reads the host's wall clock as seconds, lets the C library split them into local time or UTC,
 * and copies the parts into the fields; SetTime runs the same conversion backwards before handing
 * the seconds to the host.
 */
#include "LTime.h"

#include <cstdio>
#include <ctime>

#include "LDevice.h"
#include "LHost.h"

u32 LTime::getTickCount() { return HostMonotonicMs(); }

namespace {
void FillFrom(LTime& t, const struct tm& tm) {
  t.m_i32Hour = tm.tm_hour;
  t.m_i32Minute = tm.tm_min;
  t.m_i32Second = tm.tm_sec;
  t.m_i32Day = tm.tm_mday;
  // The C library counts months from 0 and years from 1900: March 2024 arrives as 2 and 124.
  t.m_i32Month = tm.tm_mon + 1;
  t.m_i32Year = tm.tm_year + 1900;
  t.m_i32WeekDay = tm.tm_wday;
  t.m_i32Dst = tm.tm_isdst > 0 ? 1 : 0;
}
}  // namespace

void LTime::GetLocalTime() {
  time_t now = HostWallNow();
  struct tm tm {};
  localtime_r(&now, &tm);
  FillFrom(*this, tm);
}

void LTime::GetSystemTime() {
  time_t now = HostWallNow();
  struct tm tm {};
  gmtime_r(&now, &tm);
  FillFrom(*this, tm);
}

bool LTime::SetTime() {
  struct tm tm {};
  tm.tm_hour = m_i32Hour;
  tm.tm_min = m_i32Minute;
  tm.tm_sec = m_i32Second;
  tm.tm_mday = m_i32Day;
  tm.tm_mon = m_i32Month - 1;
  tm.tm_year = m_i32Year - 1900;
  // A negative flag makes mktime decide; m_i32Dst is not read.
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) || !HostSetWallClock(t)) {
    std::fprintf(stderr, "[time] the host refused the clock %04d-%02d-%02d %02d:%02d:%02d\n", m_i32Year,
                 m_i32Month, m_i32Day, m_i32Hour, m_i32Minute, m_i32Second);
    return false;
  }
  vSystemReturnHandling(HostRunCommand({"/etc/init.d/timezone.sh"}));
  vSystemReturnHandling(HostRunCommand({"/etc/init.d/save-rtc.sh"}));
  return true;
}
