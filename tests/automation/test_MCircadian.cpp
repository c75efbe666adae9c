// The circadian control's arithmetic: today's sunrise and sunset by the day of
// the year, the mapping of a time of day onto the midsummer day, the curve
// between two hours, and the one-second tick with its test day. The host is a
// small record of the data model's members; the bus frames themselves are
// checked against the simulator in the data model's daylight test.
#include <gtest/gtest.h>

#include <vector>

#include "MCircadian.h"
#include "TestTime.h"

namespace {

const u32 kCurve[24] = {2700, 2700, 2700, 2700, 3450, 4000, 4500, 4900, 5200, 5500, 5650, 5750,
                        5800, 5750, 5650, 5500, 5200, 4900, 4500, 4000, 3450, 2700, 2700, 2700};
const tagSOLSTICE kNorth = {463, 963, 234, 1199, true};

// A time of the year at second 17, its weekday a Monday whatever the date.
MTime tAt(u16 year, u8 month, u8 day, u8 hour, u8 minute) {
  MTime t = ::tAt(year, month, day, hour, minute, 17);
  t.u8WeekDay = 1;
  return t;
}

TEST(Circadian, TimesOfDayMapOntoTheMidsummerDay) {
  struct {
    u8 month, day, hour, minute, toHour, toMinute;
  } cases[] = {
      {12, 21, 7, 43, 3, 54},   // midwinter sunrise becomes midsummer sunrise
      {12, 21, 12, 0, 12, 10},  // 234 + (720 - 463) / 500 * 965 = 730
      {12, 21, 16, 3, 19, 59},  // midwinter sunset becomes midsummer sunset
      {12, 21, 3, 0, 1, 31},    // morning: 180 / 463 * 234 = 90.9
      {12, 21, 23, 59, 23, 59}, {12, 21, 0, 0, 0, 0},    {6, 21, 3, 54, 3, 54},  // midsummer maps to itself
      {6, 21, 12, 0, 12, 0},    {6, 21, 19, 59, 19, 59}, {6, 21, 22, 10, 22, 10},
  };
  for (const auto& c : cases) {
    MTime t = tAt(2026, c.month, c.day, c.hour, c.minute);
    MCircadian::vInterpolateTime(t, kNorth);
    EXPECT_EQ(t.u8Hour * 100 + t.u8Minute, c.toHour * 100 + c.toMinute)
        << int(c.month) << "/" << int(c.day) << " " << int(c.hour) << ":" << int(c.minute);
    EXPECT_EQ(t.u8Second, 17);
    EXPECT_EQ(t.u8Day, c.day);
  }
  // All four times 0 (an old archive): the time is left as it is.
  MTime t = tAt(2026, 12, 21, 7, 43);
  MCircadian::vInterpolateTime(t, tagSOLSTICE{0, 0, 0, 0, true});
  EXPECT_EQ(t.u8Hour * 100 + t.u8Minute, 743);
}

TEST(Circadian, SunTimesFollowTheDayOfTheYearInBothHemispheres) {
  struct {
    u16 year;
    u8 month, day;
    bool north;
    i32 rise, set;
  } cases[] = {
      {2026, 6, 21, true, 234, 1199},
      {2026, 12, 21, true, 463, 963},
      {2026, 12, 21, false, 234, 1199},
      {2026, 6, 21, false, 463, 963},
      // 5 January, south: 16 days from midsummer (15 in a leap year).
      {2026, 1, 5, false, 234 + 20, 1199 - 21},
      {2028, 1, 5, false, 234 + 19, 1199 - 19},
  };
  for (const auto& c : cases) {
    tagSOLSTICE s = kNorth;
    s.bNorth = c.north;
    i32 rise = 0, set = 0;
    MCircadian::vGetSunTimes(tAt(c.year, c.month, c.day, 12, 0), s, rise, set);
    EXPECT_EQ(rise, c.rise) << c.year << "/" << int(c.month) << "/" << int(c.day) << " north " << c.north;
    EXPECT_EQ(set, c.set) << c.year << "/" << int(c.month) << "/" << int(c.day) << " north " << c.north;
  }
}

TEST(Circadian, CurveIsInterpolatedTowardsTheNextHourWithSignedSteps) {
  EXPECT_EQ(MCircadian::u32ColorTemperature(kCurve, 12, 30), 5775u);  // falling
  EXPECT_EQ(MCircadian::u32ColorTemperature(kCurve, 3, 54), 3375u);   // rising
  EXPECT_EQ(MCircadian::u32ColorTemperature(kCurve, 12, 10), 5792u);  // -8.3 truncated toward zero
  EXPECT_EQ(MCircadian::u32ColorTemperature(kCurve, 23, 30), 2700u);  // hour 23 towards hour 0
  const u32 wrap[24] = {1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6000};
  EXPECT_EQ(MCircadian::u32ColorTemperature(wrap, 23, 30), 3500u);
  EXPECT_EQ(MCircadian::u32ColorTemperature(wrap, 0, 59), 17u);
}

// The data model's members as the control sees them, and what it sent.
class RecordHost : public MCircadianHost {
 public:
  const u32* pu32GetCurve() override { return kCurve; }
  tagSOLSTICE tGetSolstice() override { return solstice; }
  MTime tGetNow() override { return now; }
  MTime& rtGetClock() override { return clock; }
  bool bIsActive() override { return active; }
  bool bIsTest() override { return test; }
  bool bIsUpdateDue() override { return due; }
  void vClearUpdateDue() override { due = false; }
  void vSetColorTemperature(u32 kelvin) override {
    tc = kelvin;
    computed++;
  }
  i32 i32GetControlledGroups() override { return groups; }
  void vSendBroadcast(u32 kelvin) override { sent.push_back({kelvin, -1}); }
  void vSendGroups(u32 kelvin, i32 mask) override { sent.push_back({kelvin, mask}); }

  tagSOLSTICE solstice = kNorth;
  MTime now = tAt(2026, 6, 21, 12, 30);
  MTime clock = tAt(2026, 6, 21, 0, 0);
  bool active = false, test = false, due = true;
  i32 groups = -1;
  u32 tc = 0;
  int computed = 0;
  std::vector<std::pair<u32, i32>> sent;
};

TEST(Circadian, RealClockIsEvaluatedOncePerMinuteAndSentOnlyWhenActive) {
  RecordHost h;
  MCircadian::vUpdate(h, false);  // the update due after start
  EXPECT_EQ(h.computed, 1);
  EXPECT_EQ(h.tc, 5775u);
  EXPECT_TRUE(h.sent.empty());  // control off: computed and shown, not sent
  MCircadian::vUpdate(h, false);
  EXPECT_EQ(h.computed, 1);  // same minute
  h.now = tAt(2026, 6, 21, 23, 30);
  h.active = true;
  MCircadian::vUpdate(h, true);
  EXPECT_EQ(h.clock.u8Hour * 100 + h.clock.u8Minute, 2330);
  ASSERT_EQ(h.sent.size(), 1u);
  EXPECT_EQ(h.sent[0], std::make_pair(2700u, -1));
  h.groups = 0x0009;
  MCircadian::vUpdate(h, true);
  ASSERT_EQ(h.sent.size(), 2u);
  EXPECT_EQ(h.sent[1], std::make_pair(2700u, 0x0009));
}

TEST(Circadian, TestDayRunsAQuarterHourPerSecondFromOneToTwentyTwoFortyFive) {
  RecordHost h;
  h.test = true;
  h.due = false;
  h.clock = tAt(2026, 6, 21, 0, 45);  // as the daylight page starts it
  std::vector<int> shown;
  for (int i = 0; i < 89; i++) {
    MCircadian::vUpdate(h, false);
    shown.push_back(h.clock.u8Hour * 100 + h.clock.u8Minute);
  }
  EXPECT_EQ(shown.front(), 100);
  EXPECT_EQ(shown[1], 115);
  EXPECT_EQ(shown[87], 2245);
  EXPECT_EQ(shown[88], 100);  // 22:45 goes on to 01:00, not 23:00
  EXPECT_EQ(h.computed, 89);  // every second, with the control off
  EXPECT_EQ(h.sent.size(), 89u);
  EXPECT_EQ(h.sent[0].first, 2700u);   // 01:00
  EXPECT_EQ(h.sent[46].first, 5775u);  // 12:30 on midsummer
}

}  // namespace
