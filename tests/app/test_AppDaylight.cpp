// The circadian control of the data model end to end: the curve and the
// solstice times imported from ConfigData.xml drive the colour-temperature
// frames at the interface simulator, minute by minute over a whole simulated
// day in either hemisphere, on a clock the test owns (the framework's cached
// local time); the test day and the group choice send their own frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "AppSimFixture.h"
#include "XmlConfigData.h"

namespace {

// Hour h of the imported curve: 2000 K + 100 K per hour (hour 23 is 4300 K).
std::string CurveText() {
  std::string s;
  for (int h = 0; h < 24; h++) s += (h ? "," : "") + std::to_string(2000 + 100 * h);
  return s;
}

// Midsummer times in the file are daylight-saving times: the import moves
// them one hour earlier (04:54 and 20:59 become 03:54 and 19:59). In the south
// the short day is in June, so the file names the pairs the other way round.
std::string File(bool north) {
  const std::string longDay = "<{A}Sunrise>04:54</{A}Sunrise><{A}Sunset>20:59</{A}Sunset>";
  const std::string shortDay = "<{B}Sunrise>08:10</{B}Sunrise><{B}Sunset>16:20</{B}Sunset>";
  std::string pairs = longDay + shortDay;
  const std::string a = north ? "Midsummer" : "Midwinter", b = north ? "Midwinter" : "Midsummer";
  for (size_t p; (p = pairs.find("{A}")) != std::string::npos;) pairs.replace(p, 3, a);
  for (size_t p; (p = pairs.find("{B}")) != std::string::npos;) pairs.replace(p, 3, b);
  return "<?xml version=\"1.0\"?>\n<Configuration><CircadianDayLight><Table>" + CurveText() + "</Table>" +
         pairs + "</CircadianDayLight></Configuration>\n";
}

// One bus's frames for a colour temperature by broadcast: the mirek value in
// DTR1 and DTR, ENABLE DEVICE TYPE 8, SET TEMPORARY COLOUR TEMPERATURE, then
// ENABLE DEVICE TYPE 8 and ACTIVATE.
std::string Broadcast(u32 kelvin) {
  const u32 mirek = 1000000 / kelvin;
  char b[64];
  std::snprintf(b, sizeof b, "C3%02X A3%02X C108 FFE7 C108 FFE2", mirek >> 8, mirek & 0xFF);
  return b;
}

MTime tAt(u16 year, u8 month, u8 day, int minuteOfDay) {
  MTime t;
  t.u16Year = year;
  t.u8Month = month;
  t.u8Day = day;
  t.u8Hour = static_cast<u8>(minuteOfDay / 60);
  t.u8Minute = static_cast<u8>(minuteOfDay % 60);
  t.u8Second = 0;
  t.u8WeekDay = 1;
  return t;
}

class Daylight : public AppSimTest {
 protected:
  void Import(bool north) {
    home.Write("ConfigData.xml", File(north));
    ASSERT_TRUE(bConfigDataXml(*data, [] { return true; }));
    ASSERT_EQ(data->m_bCircadianNorth, north ? 1 : 0);
    data->m_bDaylightRefresh = 0;
    sim.vClearLog();
  }
  void TearDown() override {
    g_SystemTime = MTime(kMTimeEpoch);
    AppSimTest::TearDown();
  }
};

// Each second of a simulated day the clock moves; the minute's value is
// computed once and sent only in the chosen minutes, in which the control is
// switched on. The frames at the simulator are exactly those of the chosen
// minutes, in order, on bus A then bus B.
TEST_F(Daylight, ImportedCurveAndTimesGiveTheFramesOfEachMinuteOverAWholeDay) {
  struct {
    bool north;
    u8 month;
    struct {
      int minute;
      u32 kelvin;
    } chosen[4];
  } days[] = {
      // The short day (21 December north, 21 June south): sunrise 08:10 and
      // sunset 16:20 map onto 03:54 and 19:59 of the midsummer day.
      {true, 12, {{0, 2000}, {490, 2390}, {720, 3145}, {1410, 2614}}},
      {false, 6, {{0, 2000}, {490, 2390}, {720, 3145}, {1410, 2614}}},
      // Midsummer itself: the time is used as it is.
      {true, 6, {{0, 2000}, {490, 2816}, {720, 3200}, {1410, 3150}}},
      {false, 12, {{0, 2000}, {490, 2816}, {720, 3200}, {1410, 3150}}},
  };
  for (const auto& d : days) {
    SCOPED_TRACE(std::string(d.north ? "north" : "south") + " month " + std::to_string(d.month));
    Import(d.north);
    std::set<int> chosen;
    std::string expected;
    for (const auto& c : d.chosen) {
      chosen.insert(c.minute);
      expected += (expected.empty() ? "" : " ") + Broadcast(c.kelvin);
    }
    int computed = 0;
    for (int m = 0; m < 1440; m++) {
      g_SystemTime = tAt(2026, d.month, 21, m);
      data->m_bDaylightOn = chosen.count(m) ? 1 : 0;
      data->m_bDaylightTcSet = 0;
      data->vUpdateDayLight(true);
      SendPaced();
      computed += data->m_bDaylightTcSet;
      for (const auto& c : d.chosen) {
        if (c.minute != m) continue;
        EXPECT_EQ(data->m_u32DaylightTc, static_cast<i32>(c.kelvin)) << "minute " << m;
      }
      // The other seconds of the minute compute nothing.
      data->m_bDaylightTcSet = 0;
      g_SystemTime.u8Second = 30;
      data->vUpdateDayLight(false);
      EXPECT_EQ(data->m_bDaylightTcSet, 0) << "minute " << m;
    }
    EXPECT_EQ(computed, 1440);
    EXPECT_EQ(Frames(0), expected);
    EXPECT_EQ(Frames(1), expected);
    std::string order;
    for (size_t i = 0; i < chosen.size(); i++) order += "AAAAAABBBBBB";
    EXPECT_EQ(Order(), order);
  }
  // The colour gear on bus A took the last value (23:30 of midsummer).
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16Mirek, 1000000 / 3150);
}

// The test day runs a quarter of an hour a second and is sent with the
// control off; of the controlled groups only those that hold colour gear for
// a colour temperature get it (group 2 of bus A; groups 0 and 3 of either bus
// hold none, and bus B none at all): the mirek value by broadcast, then the
// temperature and ACTIVATE to the group. An hour of 0 K sends nothing.
TEST_F(Daylight, TestDayAndGroupChoiceSendTheirOwnFrames) {
  Import(true);
  TablesFromInstallation();
  data->m_bDaylightSimulation = 1;
  data->m_tDaylightTime = tAt(2026, 6, 21, 45);  // as the daylight page starts it
  data->vUpdateDayLight(false);
  SendPaced();
  EXPECT_EQ(data->m_tDaylightTime.u8Hour * 100 + data->m_tDaylightTime.u8Minute, 100);
  EXPECT_EQ(Frames(0), Broadcast(2100));
  EXPECT_EQ(Frames(1), Broadcast(2100));

  data->m_bDaylightSimulation = 0;
  data->m_bDaylightOn = 1;
  data->m_Daylight_controlled_Group = 0x000D;
  g_SystemTime = tAt(2026, 6, 21, 720);
  sim.vClearLog();
  data->vUpdateDayLight(true);
  SendPaced();
  EXPECT_EQ(Frames(0), "C301 A338 C108 85E7 C108 85E2");  // 312 mirek
  EXPECT_EQ(Frames(1), "");
  EXPECT_EQ(sim.tGear(0, 2).tColour.u16Mirek, 312);

  u32 curve[24];
  for (int h = 0; h < 24; h++) curve[h] = h == 12 || h == 13 ? 0 : 3000;
  data->vSetCircadianUserCurve(curve, 24);
  sim.vClearLog();
  data->vUpdateDayLight(true);
  SendPaced();
  EXPECT_EQ(data->m_u32DaylightTc, 0);
  EXPECT_EQ(Order(), "");
}

}  // namespace
