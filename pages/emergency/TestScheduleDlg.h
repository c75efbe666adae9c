// The automatic test schedule: the intervals of the function test and the
// duration test and the daily time of the communication test
// (TestScheduleDlg, saved with OK), and the weekday and time of each of the
// six test groups (ExtScheduleDlg, written to the data model by its OK and
// stored with the next save of the configuration).
#pragma once
#include "MPageDlg.h"
#include "MTime.h"

enum {
  TESTSCHEDULE_TEMPLATE = 279,
  TESTSCHEDULE_ID_FUNCTION_FIRST = 1000,  // 1000-1003: manual, weekly, every 2nd week, monthly
  TESTSCHEDULE_ID_DURATION_FIRST = 1004,  // 1004-1008: manual, monthly, quarterly, 6 months, yearly
  TESTSCHEDULE_ID_COMM_TIME = 1265,
  TESTSCHEDULE_ID_EXTENDED = 3,
  EXTSCHEDULE_TEMPLATE = 926,
  EXTSCHEDULE_ID_WEEKDAY_FIRST = 1200,         // 1200-1205: weekday of G1-G6
  EXTSCHEDULE_ROW_HEIGHT = 32,                 // the weekday rows, as tall as font 12 needs
  EXTSCHEDULE_ID_TIME_FIRST = 1206,            // 1206-1211: time of G1-G6
  EXTSCHEDULE_ID_LABEL_FIRST = 1214,           // 1214-1219: "G1" .. "G6"
  EXTSCHEDULE_WEEKDAY_STRING = 290,            // "Sun" .. "Sat" (the framework's)
  TESTSCHEDULE_NOTIFY_TOUCH = NN_TEXTTRIGGER,  // a touch trigger's text was touched
};

class TestScheduleDlg : public MPageDlg {
 public:
  TestScheduleDlg();
  ~TestScheduleDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The check box that shows a stored interval.
  static int i32FunctionBox(u32 interval);
  static int i32DurationBox(u32 interval);

  MTime m_tCommTestTime;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vShowCommTime(bool redraw);
  void vStore();
};

class ExtScheduleDlg : public MPageDlg {
 public:
  ExtScheduleDlg();
  ~ExtScheduleDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  MTime m_atTestGroupTime[6];

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vShowTime(int group, bool redraw);
};
