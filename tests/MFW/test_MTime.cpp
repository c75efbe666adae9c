// Time values: calendar rules, arithmetic across month, year and leap-day borders,
// comparisons, and the texts with their bounded buffers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "MResource.h"
#include "MTime.h"
#include "MTimeFixture.h"

namespace {

// Checks the time value class against fixed calendar facts: month lengths, weekdays, sums and
// differences, comparisons, and the texts it writes into bounded buffers. Most tests walk a table
// of cases built with the short makers T and Span, and Str turns a result into one line that
// includes the weekday. Weekdays run from 1 for Sunday to 7 for Saturday, and 0 means not set. The
// text tests also swap the framework's resource blob for a small handmade one to control the
// weekday name. The last test covers the rounding helper and the little-endian readers.
MTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int wd = 0) {
  return MakeTime(y, mo, d, h, mi, s, wd);
}

// The parts are cast, not carried over: 60 minutes would stay 60, and days must fit 16 bits.
tagMTIMEDIFF Span(int days, int h, int m, int s) {
  tagMTIMEDIFF d;
  d.u16Days = (u16)days;
  d.u8Hours = (u8)h;
  d.u8Minutes = (u8)m;
  d.u8Seconds = (u8)s;
  return d;
}

// The weekday is part of the text because operator== ignores it; only this string shows whether a
// result carries the right one.
std::string Str(const MTime& t) {
  char b[64];
  snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d w%d", t.u16Year, t.u8Month, t.u8Day, t.u8Hour,
           t.u8Minute, t.u8Second, t.u8WeekDay);
  return b;
}

// A framework blob of one string record (language 255) with the short name of
// Tuesday, or of no record at all.
std::vector<u8> BlobWithTuesday(const std::string& name) {
  std::vector<u8> b;
  b.reserve(4 + 9 + name.size() + 1);
  b.assign(4, 0);
  if (!name.empty()) {
    // The record length counts its own 9 header bytes and the closing zero: a name of 100 letters
    // gives 110. It is stored low byte first, like the id 292, which becomes 36 and 1.
    u32 len = 9 + (u32)name.size() + 1;
    const u8 head[9] = {292 & 0xFF, 292 >> 8, 3, 0, 255, (u8)len, (u8)(len >> 8), 0, 0};
    b.insert(b.end(), head, head + 9);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
  }
  // The first four bytes hold the size of what follows, without themselves, lowest byte first. An
  // empty name leaves just four zero bytes, a blob without records.
  u32 n = (u32)b.size() - 4;
  for (int i = 0; i < 4; ++i) b[i] = (u8)(n >> (8 * i));
  return b;
}

// Puts the framework's own blob back when a test swapped it.
struct FrameworkBlob {
  // The pointer is taken on construction, so the guard has to be declared before the test sets its
  // own blob. The destructor also runs when a failed ASSERT leaves the test early.
  const u8* saved = MfwGetFrameworkBlob();
  ~FrameworkBlob() { MfwSetFrameworkBlob(saved); }
};

}  // namespace

TEST(MTime, DefaultIsEmptyAndSystemTimeStartsAt2000) {
  EXPECT_TRUE(MTime().bIsEmpty());
  EXPECT_FALSE(T(2024, 1, 1).bIsEmpty());
  MTime t = T(2030, 5, 5);
  // This check comes first because it needs the system time still at its start value; the
  // assignment below replaces that.
  t.vGetSystemTime();
  EXPECT_EQ(Str(t), "2000-01-01 00:00:00 w1");
  g_SystemTime = T(2024, 6, 4, 15, 7, 9, 3);
  t.vGetSystemTime();
  EXPECT_EQ(Str(t), "2024-06-04 15:07:09 w3");
}

TEST(MTime, DaysOfMonthAndDayOfWeek) {
  struct {
    int month, year, days;
  } months[] = {{1, 2023, 31},  {2, 2023, 28}, {2, 2024, 29}, {2, 1900, 28}, {2, 2000, 29},
                {2, 2100, 28},  {4, 2024, 30}, {6, 2024, 30}, {9, 2024, 30}, {11, 2024, 30},
                {12, 2024, 31}, {0, 2024, 0},  {13, 2024, 0}};
  // Years divisible by 100 are leap years only when 400 divides them too: 2000 has 29 days in
  // February, 1900 and 2100 have 28. A month outside 1 to 12 gives 0 days.
  for (auto& c : months)
    EXPECT_EQ(MTime::u8GetDaysOfMonth((u8)c.month, (u16)c.year), c.days) << c.month << "/" << c.year;

  struct {
    MTime t;
    int weekday;
  } days[] = {
      {T(2024, 2, 29), 5},   {T(2000, 1, 1), 7},    {T(1970, 1, 1), 5},
      {T(2025, 1, 1), 4},    {T(2023, 12, 31), 1},  {T(2024, 6, 4), 3},
      {T(1900, 3, 1), 5},    {T(2024, 3, 0), 5},  // day 0 is the day before the 1st
      {T(2023, 2, 29), 255}, {T(2024, 4, 31), 255}, {T(2024, 0, 1), 255},
      {T(2024, 13, 1), 255}, {MTime(), 255},
  };
  // A date that does not exist gives 255. Day 0 is the exception: March 0, 2024 counts as February
  // 29, a Thursday, hence 5.
  for (auto& c : days) EXPECT_EQ(c.t.u8GetDayOfWeek(), c.weekday) << Str(c.t);
}

TEST(MTime, SecondsSinceJan1st) {
  EXPECT_EQ(T(2024, 1, 1).u32GetSecondsSinceJan1st(), 0u);
  // January and February 2024 have 31 + 29 = 60 days, in 2023 only 59. December 31 of a leap year
  // has 365 full days before it.
  EXPECT_EQ(T(2024, 3, 1, 0, 0, 1).u32GetSecondsSinceJan1st(), 60u * 86400 + 1);
  EXPECT_EQ(T(2023, 3, 1).u32GetSecondsSinceJan1st(), 59u * 86400);
  EXPECT_EQ(T(2024, 12, 31, 23, 59, 59).u32GetSecondsSinceJan1st(), 365u * 86400 + 86399);
}

TEST(MTime, ComparisonsIgnoreTheWeekday) {
  struct {
    MTime a, b;
    int order;  // -1 a < b, 0 equal, 1 a > b
  } cases[] = {
      {T(2024, 6, 4, 15, 7, 9, 3), T(2024, 6, 4, 15, 7, 9, 6), 0},
      {T(2024, 6, 4, 15, 7, 9), T(2024, 6, 4, 15, 7, 10), -1},
      {T(2025, 1, 1), T(2024, 12, 31, 23, 59, 59), 1},
      {T(2024, 2, 1), T(2024, 1, 31, 23), 1},
      {T(2024, 1, 2), T(2024, 1, 1, 23, 59), 1},
      {T(2024, 1, 1, 1), T(2024, 1, 1, 0, 59, 59), 1},
      {MTime(), T(2000, 1, 1), -1},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.order == 0) << Str(c.a) << " vs " << Str(c.b);
    EXPECT_EQ(c.a < c.b, c.order < 0) << Str(c.a) << " vs " << Str(c.b);
    EXPECT_EQ(c.a > c.b, c.order > 0) << Str(c.a) << " vs " << Str(c.b);
    // The swapped comparison makes sure that > mirrors <, and that neither holds for equal times.
    EXPECT_EQ(c.b > c.a, c.order < 0) << Str(c.a) << " vs " << Str(c.b);
  }
}

TEST(MTime, AddAndSubtractSpansAcrossCalendarBorders) {
  struct {
    MTime from;
    tagMTIMEDIFF d;
    bool add;
    const char* expect;
  } cases[] = {
      {T(2024, 12, 31, 23, 59, 59), Span(0, 0, 0, 1), true, "2025-01-01 00:00:00 w4"},
      {T(2024, 1, 1), Span(0, 0, 0, 1), false, "2023-12-31 23:59:59 w1"},
      {T(2024, 2, 28, 12), Span(1, 0, 0, 0), true, "2024-02-29 12:00:00 w5"},
      {T(2023, 2, 28, 12), Span(1, 0, 0, 0), true, "2023-03-01 12:00:00 w4"},
      {T(2100, 2, 28), Span(1, 0, 0, 0), true, "2100-03-01 00:00:00 w2"},
      {T(2000, 2, 28), Span(1, 0, 0, 0), true, "2000-02-29 00:00:00 w3"},
      {T(2024, 3, 1), Span(1, 0, 0, 0), false, "2024-02-29 00:00:00 w5"},
      {T(2024, 1, 31, 23, 30), Span(0, 0, 30, 0), true, "2024-02-01 00:00:00 w5"},
      {T(2024, 1, 1), Span(366, 0, 0, 0), true, "2025-01-01 00:00:00 w4"},
      {T(2024, 6, 4, 15, 7, 9), Span(1, 23, 59, 59), true, "2024-06-06 15:07:08 w5"},
      {T(2024, 3, 31, 0, 0, 0), Span(31, 0, 0, 0), false, "2024-02-29 00:00:00 w5"},
  };
  for (auto& c : cases) {
    // The start values carry weekday 0, so the weekday in the expected text must come from the
    // operator itself. Adding 1 day 23:59:59 to June 4, 15:07:09 is two days less one second: June
    // 6, 15:07:08.
    MTime r = c.add ? c.from + c.d : c.from - c.d;
    EXPECT_EQ(Str(r), c.expect) << Str(c.from) << (c.add ? " + " : " - ") << c.d.u16Days << "d";
  }
}

TEST(MTime, DifferenceIsAbsoluteAndKeepsDaysTo16Bits) {
  struct {
    MTime a, b;
    int days, h, m, s;
  } cases[] = {
      {T(2025, 1, 1), T(2024, 1, 1), 366, 0, 0, 0},
      {T(2024, 1, 2, 12), T(2024, 1, 1, 11, 59, 30), 1, 0, 0, 30},
      {T(2024, 1, 1, 11, 59, 30), T(2024, 1, 2, 12), 1, 0, 0, 30},
      {T(2024, 3, 1, 1, 2, 3), T(2024, 2, 28), 2, 1, 2, 3},
      {T(2200, 1, 1), T(2000, 1, 1), 73049 - 65536, 0, 0, 0},
  };
  for (auto& c : cases) {
    // The order of the operands does not matter, as the second and third case show. From 2000 to
    // 2200 there are 200 * 365 + 49 leap days = 73049 days; 16 bits keep 73049 - 65536 = 7513.
    tagMTIMEDIFF d = c.a - c.b;
    EXPECT_EQ(d.u16Days, c.days) << Str(c.a) << " - " << Str(c.b);
    EXPECT_EQ(d.u8Hours, c.h);
    EXPECT_EQ(d.u8Minutes, c.m);
    EXPECT_EQ(d.u8Seconds, c.s);
  }
}

TEST(MTime, AddingASpanAndTakingTheDifferenceGivesTheSpanBack) {
  const MTime times[] = {T(2024, 2, 29, 23, 59, 59), T(1999, 12, 31, 12), T(2023, 1, 31, 0, 0, 1),
                         T(2100, 2, 28, 6)};
  const tagMTIMEDIFF spans[] = {Span(0, 0, 0, 1), Span(0, 23, 59, 59), Span(1, 0, 0, 0),
                                Span(365, 12, 30, 15), Span(40000, 1, 2, 3)};
  for (const MTime& t : times)
    for (const tagMTIMEDIFF& d : spans) {
      // This works only while the span fits its fields; 40000 days is still below the limit of
      // 65535.
      tagMTIMEDIFF r = (t + d) - t;
      EXPECT_TRUE(r.u16Days == d.u16Days && r.u8Hours == d.u8Hours && r.u8Minutes == d.u8Minutes &&
                  r.u8Seconds == d.u8Seconds)
          << Str(t) << " + " << d.u16Days << "d";
      EXPECT_TRUE((t + d) - d == t) << Str(t);
    }
}

TEST(MTimeDiff, GreaterAnswersTrueForEqualSpans) {
  // Despite its name the operator means greater or equal. Code that needs strictly greater has to
  // rule out equality itself.
  EXPECT_TRUE(Span(1, 2, 3, 4) > Span(1, 2, 3, 4));
  EXPECT_TRUE(Span(1, 0, 0, 0) > Span(0, 23, 59, 59));
  EXPECT_FALSE(Span(0, 23, 59, 59) > Span(1, 0, 0, 0));
  EXPECT_TRUE(Span(0, 0, 1, 0) > Span(0, 0, 0, 59));
  EXPECT_FALSE(Span(0, 0, 0, 3) > Span(0, 0, 0, 4));
}

TEST(MTime, Texts) {
  // The texts below depend on this language, as "Tue" comes from the framework's strings.
  MfwSetLanguageIndex(1);  // the framework's English weekday names
  const MTime tue = T(2024, 6, 4, 15, 7, 9, 3);
  struct {
    MTime t;
    u32 flags;
    const char* expect;
  } cases[] = {
      {MTime(), 127, "--.--.---- --:--:--"},
      {tue, 127, "Tue, 04.06.2024 15:07:09"},
      {tue, 126, "Tue, 04.06.2024 15:07"},
      {tue, 0x10000000 | 127, "Tue, 04.06.2024 \n15:07:09"},
      {tue, 7, "15:07:09"},
      {tue, 8 | 32 | 64, "04.06.2024 "},  // the blank follows the date even without a time
      {tue, 3, ":07:09"},
      {T(2024, 6, 4, 7, 7, 7, 3), 7, " 7:07:07"},
      {T(5, 1, 2, 0, 0, 0, 1), 8 | 32 | 64, "02.01.   5 "},
      {T(2024, 6, 4, 15, 7, 9, 0), 127, "04.06.2024 15:07:09"},  // no weekday name for weekday 0
      {tue, 0, ""},
  };
  // The flags select the parts: 1 seconds, 2 minutes, 4 hours, 8 day, 16 weekday, and 32 with 64
  // month and year. So 126 drops the seconds, and 3 leaves ":07:09" with its leading colon.
  // 0x10000000 puts a line break before the time. Hour and year are padded with blanks, not zeros.
  // The buffer is filled with 'x' first, so a missing end mark would show.
  for (auto& c : cases) {
    u8 buf[64];
    memset(buf, 'x', sizeof buf);
    u32 n = c.t.GetString(buf, c.flags, sizeof buf);
    EXPECT_STREQ((const char*)buf, c.expect) << "flags " << c.flags;
    EXPECT_EQ(n, strlen(c.expect));
  }
  u8 buf[64];
  EXPECT_EQ(tue.u32GetTimeString(buf, 6, sizeof buf), 5u);
  EXPECT_STREQ((const char*)buf, "15:07");
  EXPECT_EQ(tue.u32GetDateString(buf, 16 | 8, sizeof buf), 7u);
  EXPECT_STREQ((const char*)buf, "Tue, 04");
  EXPECT_EQ(MTime().u32GetDateString(buf, 16, sizeof buf), 0u);
  EXPECT_STREQ((const char*)buf, "");
  // A null buffer is accepted and reported as 0 characters.
  EXPECT_EQ(tue.GetString(nullptr, 127, 64), 0u);

  // Without the weekday string the name and its comma are left out.
  FrameworkBlob keep;
  std::vector<u8> none = BlobWithTuesday("");
  MfwSetFrameworkBlob(none.data());
  tue.GetString(buf, 127, sizeof buf);
  EXPECT_STREQ((const char*)buf, "04.06.2024 15:07:09");
}

TEST(MTime, TextsNeverOverrunTheBuffer) {
  // A translated weekday name of any length.
  FrameworkBlob keep;
  std::vector<u8> blob = BlobWithTuesday(std::string(100, 'W'));
  MfwSetFrameworkBlob(blob.data());
  const MTime tue = T(2024, 6, 4, 15, 7, 9, 3);
  // The name alone is longer than each size, so the text is cut to size - 1 characters plus the
  // closing zero. With size 1 only that zero is written. The 'x' right behind it must survive.
  for (u32 size : {1u, 2u, 16u, 40u}) {
    u8 buf[128];
    memset(buf, 'x', sizeof buf);
    u32 n = tue.GetString(buf, 127, size);
    EXPECT_EQ(n, size - 1) << size;
    EXPECT_EQ(buf[size - 1], 0) << size;
    EXPECT_EQ(buf[size], 'x') << size;
  }
  u8 buf[4] = {'x', 'x', 'x', 'x'};
  // With size 0 there is no room even for the closing zero, so the buffer must stay untouched.
  EXPECT_EQ(tue.u32GetTimeString(buf, 7, 0), 0u);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(tue.u32GetTimeString(buf, 7, sizeof buf), 3u);
  EXPECT_STREQ((const char*)buf, "15:");
}

TEST(MTime, RoundingAndLittleEndianReaders) {
  struct {
    double in;
    int out;
  } rounds[] = {{-0.5, -1}, {0.49, 0},  {2.5, 3},        {-2.5, -3},
                {0.5, 1},   {-0.49, 0}, {1e30, INT_MAX}, {-1e30, INT_MIN}};
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Values beyond the int range
  // stop at its ends, as a plain cast of 1e30 would be undefined. The float version has to agree.
  for (auto& c : rounds) {
    EXPECT_EQ(MfwRound(c.in), c.out) << c.in;
    EXPECT_EQ(MfwRound((float)c.in), c.out) << c.in;
  }
  const u8 ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const u8 seq[4] = {0x78, 0x56, 0x34, 0x12};
  const u8 neg[2] = {0x01, 0x80};
  EXPECT_EQ(GetShort(ff), -1);
  // The bytes 01 80 read low byte first are 0x8001 = 32769, which as a signed 16-bit number is
  // 32769 - 65536 = -32767.
  EXPECT_EQ(GetShort(neg), -32767);
  EXPECT_EQ(GetShort(seq), 0x5678);
  EXPECT_EQ(GetInt(ff), -1);
  EXPECT_EQ(GetInt(seq), 0x12345678);
  // GetLong takes the same four bytes as GetInt but without a sign, so all ones give 4294967295,
  // not -1.
  EXPECT_EQ(GetLong(ff), 4294967295LL);
  EXPECT_EQ(GetLong(seq), 0x12345678LL);
}
