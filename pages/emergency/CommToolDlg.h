// The identification tool: an address entered as six binary digits with a
// red key (0) and a green key (1), most significant first, each digit shown
// by a lamp; the complete address is shown as a number (0-63). The address
// is only shown, never passed on.
#pragma once
#include "MPageDlg.h"

enum {
  COMMTOOL_TEMPLATE = 275,
  COMMTOOL_ID_ZERO = 1183,
  COMMTOOL_ID_ONE = 1186,
  COMMTOOL_ID_ADDRESS = 1022,
  COMMTOOL_ID_CLEAR = 102,
  COMMTOOL_ID_LAMP_LAST = 1207,  // lamps 1212 (first digit) .. 1207 (last digit)
  COMMTOOL_IMAGE_EMPTY = 5290,
  COMMTOOL_IMAGE_ZERO = 5291,
  COMMTOOL_IMAGE_ONE = 5293,
  COMMTOOL_RED = 224,
  COMMTOOL_GREEN = 16,
};

class CommToolDlg : public MPageDlg {
 public:
  CommToolDlg();
  ~CommToolDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // One digit (0 or 1); ignored once six are in.
  void vDigit(int bit);
  void vClear();

  int m_i32Weight;    // of the next digit: 32 .. 1, 0 when all six are in
  int m_i32Address;   // accumulated so far
  int m_i32Position;  // of the next lamp: 5 .. 0

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vRedrawLamps();
};
