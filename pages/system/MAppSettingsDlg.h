// The application mode dialog (template 943): the panel's application type
// (BASIC, COLOR, DORVEX, EMERGENCY) chosen from a list with a picture of
// its home screen. A changed type is stored and the panel restarts in it,
// after the user confirmed the change.
#pragma once
#include "MPageDlg.h"

class MAppSettingsDlg : public MPageDlg {
 public:
  enum {
    IDD = 943,
    IDC_PICTURE = 1200,
    IDC_TYPES = 1199,
    TYPES = 4,
    ROW_HEIGHT = 30,
    PICTURE_POSITION = 3,
    IDS_ASK_CHANGE = 5236,
    ASK_STYLE = 0x232,
  };

  MAppSettingsDlg();
  ~MAppSettingsDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The text and picture of a list row (any other row is row 0's).
  static int i32RowString(int row);
  static int i32RowPicture(int row);

  // The type shown when the dialog opened.
  i32 m_i32Type;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vShowPicture(int row, bool redraw);
  void vApply();
};
