// The status information dialog: which user sequences, daily schedules and
// the weekly plan are running, whether circadian control is on, and the bus
// voltage (not measured: "unknown"). It only reads the data model.
#pragma once
#include <string>

#include "MPageDlg.h"

class MdimoraAppData;

enum {
  STATUSINFO_TEMPLATE = 5365,
  STATUSINFO_ID_SQ = 1316,
  STATUSINFO_ID_SDL = 1318,
  STATUSINFO_ID_SDLL = 1320,
  STATUSINFO_ID_CIRCADIAN = 1322,
  STATUSINFO_ID_VOLTAGE = 1324,
  STATUSINFO_BACKGROUND = 146,
};

class StatusInfoDlg : public MPageDlg {
 public:
  StatusInfoDlg();
  ~StatusInfoDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The five value texts, in full (a text control shows what fits of them).
  static std::string strRunningSequences(MdimoraAppData& d);
  static std::string strRunningSchedules(MdimoraAppData& d);
  static std::string strWeeklyPlan(MdimoraAppData& d);
  static std::string strCircadian(MdimoraAppData& d);
  static std::string strBusVoltage();

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
