// "Action at net recovery": what the panel does on the DALI buses after
// power returns (nothing, broadcast OFF, MAX or MIN, start or recover the
// scheduler, or start a chosen sequence), written into the data model on OK.
#pragma once
#include "MPageDlg.h"
#include "MdimoraAppData.h"

enum {
  POWERUP_TEMPLATE = 289,
  POWERUP_FLAGS = MDLG_CENTER,
  POWERUP_NONE = 1238,
  POWERUP_OFF = 1230,
  POWERUP_MAX = 1232,
  POWERUP_MIN = 1233,
  POWERUP_START = 1234,
  POWERUP_RECOVER = 1235,
  POWERUP_AUTOSTART = 1236,
  POWERUP_SEQUENCE_TEXT = 1325,
};

class PowerUpConfigPage : public MPageDlg {
 public:
  PowerUpConfigPage();
  ~PowerUpConfigPage() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The boxes in the order of the actions 0-6.
  static const int s_ai32Box[POWERUP_ACTIONS];
  // The sequence of the autostart action shown and chosen.
  u16 m_u16Sequence = 0;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vShowSequence(bool redraw);
};
