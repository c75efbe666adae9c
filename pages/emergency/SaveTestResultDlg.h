// The choice of the report written to the USB stick (the newest result of
// each unit, every test, or the selected test) and the file name it gets,
// made of the current date and time.
#pragma once
#include "MPageDlg.h"
#include "MTime.h"

enum {
  SAVERESULT_TEMPLATE = 928,
  SAVERESULT_ID_LAST = 1207,  // 1207-1209: last valid tests, all tests, selected test
  SAVERESULT_ID_ALL = 1208,
  SAVERESULT_ID_SELECTED = 1209,
  SAVERESULT_ID_FILENAME = 1261,
  SAVERESULT_FILENAME_FONT = 10,
  SAVERESULT_FILENAME_SIZE = 32,
};

class SaveTestResultDlg : public MPageDlg {
 public:
  SaveTestResultDlg();
  ~SaveTestResultDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The report file's name for time t: yyyymmdd_hhmmss.txt.
  static void vFileName(const MTime& t, char* out, size_t size);

  // 0 last valid tests, 1 all tests, 2 the selected test (the report's selection).
  int m_i32Selection;
  char m_acFileName[SAVERESULT_FILENAME_SIZE];

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
