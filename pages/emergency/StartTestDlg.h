// The choice between a function test and a duration test before a test is
// started: for one unit from the test protocol (template 929) and for every
// emergency unit from the main window (template 283, with the warning).
#pragma once
#include "MPageDlg.h"

enum {
  STARTTEST_TEMPLATE = 929,
  STARTTEST_ALL_TEMPLATE = 283,
  STARTTEST_ID_FUNCTION = 1209,
  STARTTEST_ID_DURATION = 1210,
  STARTTEST_BACKGROUND = 255,
};

// The white test dialogs: the dialog and the controls of the ids (those not
// in the template are skipped) in one background colour, so the texts and
// boxes sit on the dialog's white rather than on bars of their own colour.
void vDialogBackground(MDialogTmplWnd& dlg, u8 colour, const int* ids, int n);

class StartTestDlg : public MPageDlg {
 public:
  // function: 1 presets the function test, 0 the duration test.
  explicit StartTestDlg(u8 function = 1);
  ~StartTestDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // 1 function test, 0 duration test: the test type bStartTest takes.
  u8 m_u8Function;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
