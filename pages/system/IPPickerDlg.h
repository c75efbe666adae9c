// The address picker ("IP-Picker", template 517): four numbers 0-255 in
// dotted order. The caller fills m_au8Ip, runs it modally with the label of
// the field as its caption and reads m_au8Ip after OK.
#pragma once
#include "MPageDlg.h"

class IPPickerDlg : public MPageDlg {
 public:
  enum { IDD = 517, IDC_FIRST = 1238 };

  IPPickerDlg();
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 public:
  u8 m_au8Ip[4];
};
