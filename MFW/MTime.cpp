// Calendar arithmetic works on a day number (days since 1 January 1970) so that
// carries and borrows across months, years and leap days come out of one conversion.
#include "MTime.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "MResource.h"

MTime g_SystemTime = kMTimeEpoch;

namespace {

const i64 kSecondsPerDay = 86400;

// Rounds towards minus infinity where plain C++ division rounds towards zero, so times before 1970
// fall into the right day: -1 / 86400 gives -1 here, not 0. The divisor must be positive.
i64 i64FloorDiv(i64 a, i64 b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

// Day number of year/month/day. A month outside 1-12 carries into the neighbouring
// years (0 = December of the year before) and day 0 is the day before the 1st, so
// every stored value maps to one instant.
i64 i64DaysFromCivil(i64 year, int month, int day) {
  i64 m0 = month - 1;
  year += i64FloorDiv(m0, 12);
  int m = (int)(m0 - 12 * i64FloorDiv(m0, 12)) + 1;
  // The year is counted from March here, so January and February belong to the year before and the
  // leap day comes last, where it shifts no other month.
  year -= (m <= 2);
  const i64 era = i64FloorDiv(year, 400);
  const i64 yoe = year - era * 400;
  // Days before the month in a year that starts in March: March gives 2 / 5 = 0, April 155 / 5 =
  // 31, May 308 / 5 = 61.
  const i64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the count from 1 March of year 0 to 1
  // January 1970, which therefore comes out as 0. The day is added last and unchecked, so 31
  // February simply runs on into March.
  return era * 146097 + doe - 719468 + (day - 1);
}

// The inverse of i64DaysFromCivil, with the same March-based year and the same two constants, so
// the two must change together. Day number 0 gives era 4, year 369 of the era and day 306 of that
// year, which is 1 January 1970.
void vCivilFromDays(i64 z, i64& year, int& month, int& day) {
  z += 719468;
  const i64 era = i64FloorDiv(z, 146097);
  const i64 doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. Without the last term the final day of an era,
  // 146096, would come out as year 400 instead of 399.
  const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const i64 mp = (5 * doy + 2) / 153;
  day = (int)(doy - (153 * mp + 2) / 5 + 1);
  month = (int)(mp < 10 ? mp + 3 : mp - 9);
  year = yoe + era * 400 + (month <= 2);
}

i64 i64Instant(const MTime& t) {
  return i64DaysFromCivil(t.u16Year, t.u8Month, t.u8Day) * kSecondsPerDay + t.u8Hour * 3600 +
         t.u8Minute * 60 + t.u8Second;
}

// The floor division keeps rest within 0 to 86399 even before 1970: s = -1 gives day -1 and rest
// 86399, or 31 December 1969 23:59:59. The weekday is computed last because it reads the date
// fields.
MTime tFromInstant(i64 s) {
  i64 days = i64FloorDiv(s, kSecondsPerDay);
  i64 rest = s - days * kSecondsPerDay;
  i64 year;
  int month, day;
  vCivilFromDays(days, year, month, day);
  MTime t;
  t.u16Year = (u16)year;
  t.u8Month = (u8)month;
  t.u8Day = (u8)day;
  t.u8Hour = (u8)(rest / 3600);
  t.u8Minute = (u8)(rest % 3600 / 60);
  t.u8Second = (u8)(rest % 60);
  t.u8WeekDay = t.u8GetDayOfWeek();
  return t;
}

i64 i64SpanSeconds(const tagMTIMEDIFF& d) {
  return (i64)d.u16Days * kSecondsPerDay + d.u8Hours * 3600 + d.u8Minutes * 60 + d.u8Seconds;
}

// Appends parts to a caller's buffer of a given size; the text stays terminated and
// what does not fit is dropped.
struct TextOut {
  u8* pBuf;
  u32 u32Size;
  u32 u32Len;

  // Needs u32Size of at least 1, which the public text methods check, since the terminator is
  // written even when nothing fits. An empty string just terminates the buffer.
  void vPut(const char* s) {
    while (*s && u32Len + 1 < u32Size) pBuf[u32Len++] = (u8)*s++;
    pBuf[u32Len] = 0;
  }
  void vPutNumber(const char* fmt, int v) {
    char tmp[16];
    snprintf(tmp, sizeof tmp, fmt, v);
    vPut(tmp);
  }
};

void vTimeText(const MTime& t, TextOut& o, u32 flags) {
  const bool empty = t.bIsEmpty();
  if (flags & 4) {
    if (empty)
      o.vPut("--");
    else
      o.vPutNumber("%2d", t.u8Hour);
  }
  if (flags & 2) {
    if (empty)
      o.vPut(":--");
    else
      o.vPutNumber(":%02d", t.u8Minute);
  }
  if (flags & 1) {
    if (empty)
      o.vPut(":--");
    else
      o.vPutNumber(":%02d", t.u8Second);
  }
}

void vDateText(const MTime& t, TextOut& o, u32 flags) {
  const bool empty = t.bIsEmpty();
  // The range check also skips 255, the mark u8GetDayOfWeek leaves for an impossible date.
  if ((flags & 16) && !empty && t.u8WeekDay >= 1 && t.u8WeekDay <= 7) {
    const u8* name = MfwTimeLoadString(289 + t.u8WeekDay);
    if (name) {
      o.vPut((const char*)name);
      o.vPut(", ");
    }
  }
  if (flags & 8) {
    if (empty)
      o.vPut("--");
    else
      o.vPutNumber("%02d", t.u8Day);
  }
  if (flags & 32) {
    if (empty)
      o.vPut(".--");
    else
      o.vPutNumber(".%02d", t.u8Month);
  }
  if (flags & 64) {
    if (empty)
      o.vPut(".----");
    else
      o.vPutNumber(".%4d", t.u16Year);
  }
}

// Converting NaN or a value outside the int range to int is undefined in C++, so these cases are
// settled before the cast.
int i32Saturate(double d) {
  if (std::isnan(d)) return 0;
  if (d >= (double)INT_MAX) return INT_MAX;
  if (d <= (double)INT_MIN) return INT_MIN;
  return (int)d;
}

}  // namespace

bool tagMTIMEDIFF::operator>(const tagMTIMEDIFF& o) const {
  if (u16Days != o.u16Days) return u16Days > o.u16Days;
  if (u8Hours != o.u8Hours) return u8Hours > o.u8Hours;
  if (u8Minutes != o.u8Minutes) return u8Minutes > o.u8Minutes;
  return u8Seconds >= o.u8Seconds;
}

static int i32Compare(const MTime& a, const MTime& b) {
  const int ka[6] = {a.u16Year, a.u8Month, a.u8Day, a.u8Hour, a.u8Minute, a.u8Second};
  const int kb[6] = {b.u16Year, b.u8Month, b.u8Day, b.u8Hour, b.u8Minute, b.u8Second};
  for (int i = 0; i < 6; ++i)
    if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
  return 0;
}

bool MTime::operator>(const MTime& o) const { return i32Compare(*this, o) > 0; }
bool MTime::operator<(const MTime& o) const { return i32Compare(*this, o) < 0; }
bool MTime::operator==(const MTime& o) const { return i32Compare(*this, o) == 0; }

bool MTime::bIsEmpty() const {
  return u8Second == 0 && u8Minute == 0 && u8Hour == 0 && u8Day == 0 && u8WeekDay == 0 && u8Month == 0 &&
         u16Year == 0;
}

void MTime::vGetSystemTime() { *this = g_SystemTime; }

u8 MTime::u8GetDaysOfMonth(u8 month, u16 year) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
      return 0;
  }
}

u32 MTime::u32GetSecondsSinceJan1st() const {
  // Day numbers take care of leap years: 1 March is 60 days in for 2000 and 59 for 2001.
  i64 dayOfYear = i64DaysFromCivil(u16Year, u8Month, u8Day) - i64DaysFromCivil(u16Year, 1, 1);
  return (u32)(u8Second + 60 * u8Minute + 3600 * u8Hour + kSecondsPerDay * dayOfYear);
}

u8 MTime::u8GetDayOfWeek() const {
  u8 days = u8GetDaysOfMonth(u8Month, u16Year);
  if (days == 0 || u8Day > days) return 255;
  // 1 January 1970 (day number 0) was a Thursday.
  i64 n = i64DaysFromCivil(u16Year, u8Month, u8Day);
  // Adding 4 puts Sunday at remainder 0, and the floor division keeps the remainder from going
  // negative before 1970: n = 0 gives 5, Thursday, and n = -5 gives 7, Saturday.
  return (u8)((n + 4) - 7 * i64FloorDiv(n + 4, 7) + 1);
}

MTime MTime::operator+(const tagMTIMEDIFF& d) const {
  return tFromInstant(i64Instant(*this) + i64SpanSeconds(d));
}

MTime MTime::operator-(const tagMTIMEDIFF& d) const {
  return tFromInstant(i64Instant(*this) - i64SpanSeconds(d));
}

tagMTIMEDIFF MTime::operator-(const MTime& o) const {
  i64 s = i64Instant(*this) - i64Instant(o);
  if (s < 0) s = -s;
  tagMTIMEDIFF d;
  d.u8Seconds = (u8)(s % 60);
  d.u8Minutes = (u8)(s % 3600 / 60);
  d.u8Hours = (u8)(s % kSecondsPerDay / 3600);
  d.u16Days = (u16)(s / kSecondsPerDay);
  return d;
}

u32 MTime::u32GetTimeString(u8* buf, u32 flags, u32 size) const {
  if (!buf || size == 0) return 0;
  TextOut o{buf, size, 0};
  o.vPut("");
  vTimeText(*this, o, flags);
  return o.u32Len;
}

u32 MTime::u32GetDateString(u8* buf, u32 flags, u32 size) const {
  if (!buf || size == 0) return 0;
  TextOut o{buf, size, 0};
  o.vPut("");
  vDateText(*this, o, flags);
  return o.u32Len;
}

u32 MTime::GetString(u8* buf, u32 flags, u32 size) const {
  if (!buf || size == 0) return 0;
  TextOut o{buf, size, 0};
  o.vPut("");
  vDateText(*this, o, flags);
  if (o.u32Len > 0) o.vPut(" ");
  if (flags & 0x10000000) o.vPut("\n");
  vTimeText(*this, o, flags);
  return o.u32Len;
}

const u8* MfwTimeLoadString(int id) { return MfwLoadStringResource(id, nullptr); }

int MfwRound(float f) { return MfwRound((double)f); }

int MfwRound(double d) { return i32Saturate(std::round(d)); }

int GetShort(const u8* p) { return (int)(i16)(u16)(p[0] | (p[1] << 8)); }

int GetInt(const u8* p) { return (int)(u32)GetLong(p); }

// Each byte is widened to u32 before its shift, so a top byte of 0x80 or more does not reach the
// sign bit of an int. Bytes FF FF FF FF give 4294967295, which GetInt turns into -1.
i64 GetLong(const u8* p) {
  return (i64)((u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24));
}
