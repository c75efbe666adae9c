/*
 * Converts between HTTP date text and seconds since 1970 in UTC. tdate_parse tries seven layouts
 * in turn, turns month and weekday names into numbers through sorted tables, and computes the
 * seconds itself, without the C library's time zone. httpd_format_date goes the other way and
 * writes a layout that tdate_parse can read.
 */
#include "HttpDate.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
struct NameNum {
  const char* name;
  long num;
};

// Kept in byte order of the names, so a lookup can bisect.
const NameNum wday_tab[] = {
    {"fri", 5},      {"friday", 5},  {"mon", 1},    {"monday", 1},    {"sat", 6},
    {"saturday", 6}, {"sun", 0},     {"sunday", 0}, {"thu", 4},       {"thursday", 4},
    {"tue", 2},      {"tuesday", 2}, {"wed", 3},    {"wednesday", 3},
};
const NameNum mon_tab[] = {
    {"apr", 3},       {"april", 3},    {"aug", 7},     {"august", 7},  {"dec", 11},      {"december", 11},
    {"feb", 1},       {"february", 1}, {"jan", 0},     {"january", 0}, {"jul", 6},       {"july", 6},
    {"jun", 5},       {"june", 5},     {"mar", 2},     {"march", 2},   {"may", 4},       {"nov", 10},
    {"november", 10}, {"oct", 9},      {"october", 9}, {"sep", 8},     {"september", 8},
};

// Lowercases str in place, so the caller's buffer must be writable, then bisects. "Mon" among the
// 14 weekday entries meets "sun" at index 6, goes left and hits "mon" at index 2. On a miss num is
// left untouched.
int lookup(const NameNum* tab, int n, char* str, long* num) {
  for (char* c = str; *c; ++c) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int r = strcmp(str, tab[mid].name);
    if (r == 0) {
      *num = tab[mid].num;
      return 1;
    }
    if (r < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return 0;
}

bool is_leap(long year) { return year % 400 == 0 || (year % 100 != 0 && year % 4 == 0); }

// Indexed by tm_wday and tm_mon, so Sunday and January come first. Fixed names keep the output
// English in any locale.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

int scan_wday(char* str_wday, long* tm_wdayP) {
  return lookup(wday_tab, sizeof wday_tab / sizeof wday_tab[0], str_wday, tm_wdayP);
}

int scan_mon(char* str_mon, long* tm_monP) {
  return lookup(mon_tab, sizeof mon_tab / sizeof mon_tab[0], str_mon, tm_monP);
}

time_t tdate_parse(const char* str) {
  static const int monthtab[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // One byte more than the 400 letters the scan formats allow, for the terminator.
  char str_mon[401], str_wday[401];
  int tm_sec = 0, tm_min = 0, tm_hour = 0, tm_mday = 0, tm_year = 0;
  long tm_mon = 0, tm_wday = 0;
  const char* cp = str;
  while (*cp == ' ' || *cp == '\t') ++cp;

  bool ok = false;
  // Each attempt needs its full count of fields and known names. A failed one may leave some
  // fields filled, which does no harm because a later match writes all the date and time fields
  // again. A weekday has to be a known name but is not compared with the date.
  if (sscanf(cp, "%d-%400[a-zA-Z]-%d %d:%d:%d GMT", &tm_mday, str_mon, &tm_year, &tm_hour, &tm_min,
             &tm_sec) == 6 &&
      scan_mon(str_mon, &tm_mon))
    ok = true;
  else if (sscanf(cp, "%d %400[a-zA-Z] %d %d:%d:%d GMT", &tm_mday, str_mon, &tm_year, &tm_hour, &tm_min,
                  &tm_sec) == 6 &&
           scan_mon(str_mon, &tm_mon))
    ok = true;
  else if (sscanf(cp, "%d:%d:%d GMT %d-%400[a-zA-Z]-%d", &tm_hour, &tm_min, &tm_sec, &tm_mday, str_mon,
                  &tm_year) == 6 &&
           scan_mon(str_mon, &tm_mon))
    ok = true;
  else if (sscanf(cp, "%d:%d:%d GMT %d %400[a-zA-Z] %d", &tm_hour, &tm_min, &tm_sec, &tm_mday, str_mon,
                  &tm_year) == 6 &&
           scan_mon(str_mon, &tm_mon))
    ok = true;
  else if (sscanf(cp, "%400[a-zA-Z], %d-%400[a-zA-Z]-%d %d:%d:%d GMT", str_wday, &tm_mday, str_mon, &tm_year,
                  &tm_hour, &tm_min, &tm_sec) == 7 &&
           scan_wday(str_wday, &tm_wday) && scan_mon(str_mon, &tm_mon))
    ok = true;
  else if (sscanf(cp, "%400[a-zA-Z], %d %400[a-zA-Z] %d %d:%d:%d GMT", str_wday, &tm_mday, str_mon, &tm_year,
                  &tm_hour, &tm_min, &tm_sec) == 7 &&
           scan_wday(str_wday, &tm_wday) && scan_mon(str_mon, &tm_mon))
    ok = true;
  else if (sscanf(cp, "%400[a-zA-Z] %400[a-zA-Z] %d %d:%d:%d GMT %d", str_wday, str_mon, &tm_mday, &tm_hour,
                  &tm_min, &tm_sec, &tm_year) == 7 &&
           scan_wday(str_wday, &tm_wday) && scan_mon(str_mon, &tm_mon))
    ok = true;
  if (!ok) return static_cast<time_t>(-1);

  // Two-digit years are split at 70: 69 becomes 2069 and 70 becomes 1970. Years above 1900 are
  // taken as written.
  long year = tm_year;
  if (year > 1900)
    ;
  else if (year < 70)
    year += 2000;
  else
    year += 1900;
  // Wide arithmetic: the fields are not range-checked, and a hostile date
  // must not overflow.
  long long y = year - 1900;
  long long a = y - 69;
  // Leap days between 1970 and the start of the year. Years before 1969 make a negative, and the
  // added 3 rounds away from zero: 1968 gives -1, since its own leap day lies between it and 1970.
  long long leaps = a >= 0 ? a / 4 : -((-a + 3) / 4);
  // For 1 March 2024, y is 124 and leaps is 13, so 54 * 365 + 13 + 59 + 1 - 1 makes 19782. The
  // next line adds the leap day of 2024 itself, giving 19783 days, or 1709251200 seconds. The
  // month comes from the table, so it is a valid index.
  long long days = (y - 70) * 365 + leaps + monthtab[tm_mon] + tm_mday - 1;
  if (tm_mon > 1 && is_leap(year)) ++days;
  long long t = ((days * 24 + tm_hour) * 60 + tm_min) * 60 + tm_sec;
  return static_cast<time_t>(t);
}

// A four-digit year makes 29 characters, so buf needs 30 bytes with the terminator; snprintf cuts
// the text short in a smaller one.
void httpd_format_date(time_t t, char* buf, int size) {
  struct tm tm;
  gmtime_r(&t, &tm);
  snprintf(buf, static_cast<size_t>(size), "%s, %02d %s %04d %02d:%02d:%02d GMT", kDayNames[tm.tm_wday % 7],
           tm.tm_mday, kMonNames[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
}
