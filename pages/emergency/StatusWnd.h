// The test protocol: every result of the test book in a list, newest first,
// with buttons that write a report to the USB stick ("send") and jump to the
// next older failed test ("Error"). Touching the test or status cell of a row
// starts a new test on that row's unit. The page keeps no rows of its own:
// each row is read from the test book when the list draws it.
#pragma once
#include <cstddef>

#include "MPageDlg.h"

class MDC;
class MTestBook_Varnix;

enum {
  STATUSWND_TEMPLATE = 947,
  STATUSWND_ID_TITLE = 1211,
  STATUSWND_ID_LIST = 1199,
  STATUSWND_ID_SEND = 1024,
  STATUSWND_ID_ERROR = 1025,
  STATUSWND_ROW_HEIGHT = 20,
  STATUSWND_HEADER_HEIGHT = 24,
  STATUSWND_ICON_STEP = 16,
  STATUSWND_IMAGE_SEND = 5410,   // IDB_TOFILE
  STATUSWND_IMAGE_ERROR = 5411,  // IDB_NEXTERROR
  STATUSWND_IMAGE_PRESSED = 5412,
  STATUSWND_IMAGE_ERROR_FIRST = 5405,  // lamp, battery, communication, charger, test
  STATUSWND_BUTTON_COLOUR = 0x92,
};

class StatusWnd : public MPageDlg {
 public:
  StatusWnd();
  ~StatusWnd() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // Follows the test book after new results: the selected entry stays
  // selected and in view.
  void UpdateList(bool redraw);

  // The number of rows: the test entries reached backwards from the newest.
  int i32RowCount();
  // The test entry of row r (0 the newest), null when there is none.
  u8* ptRowEntry(int row);

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  // Leaving the page is always allowed.
  int i32AnswerLeave() override { return 1; }

 private:
  MTestBook_Varnix* ptBook();
  void vDrawCell(tagMLISTCELL* cell);
  static void vFailureText(MDC* dc, u32 result, int width, char* out, size_t size);
  void vStartTestOnRow(int row);
  void vSaveReport();
  void vNextError();

  int m_i32Rows;
  // The drawing pass's cursor: the row's entry, null past the oldest one.
  u8* m_pu8DrawEntry;
};
