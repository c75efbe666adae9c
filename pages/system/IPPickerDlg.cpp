/*
 * Copies the four bytes of m_au8Ip into value controls with consecutive ids from IDC_FIRST when
 * the dialog opens, and back again when OK or Cancel is clicked, before the base class gets the
 * click.
 */
#include "IPPickerDlg.h"

#include "MCmdTarget.h"

namespace {
const u32 kWrapAccelerate = 3;  // value style: accelerate and wrap around
const int kFieldFont = 11;
}  // namespace

IPPickerDlg::IPPickerDlg() : m_au8Ip{0, 0, 0, 0} {}

const tagPAGECTRL* IPPickerDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_FIRST, MFW_CLASS_VALUE},     {IDC_FIRST + 1, MFW_CLASS_VALUE}, {IDC_FIRST + 2, MFW_CLASS_VALUE},
      {IDC_FIRST + 3, MFW_CLASS_VALUE}, {MDLG_OK, MFW_CLASS_BUTTON},      {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool IPPickerDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  for (int i = 0; i < 4; ++i) {
    const int id = IDC_FIRST + i;
    SetDlgItemMinMax(id, 0, 255);
    SetDlgItemControlStyle(id, kWrapAccelerate, false);
    SetDlgItemFont(id, kFieldFont, false);
    SetDlgItemValue(id, m_au8Ip[i], false);
  }
  return true;
}

i64 IPPickerDlg::i64OnPageNotify(u16 code, i64 lParam) {
  // The numbers are read back before OK or Cancel ends the dialog; the
  // caller uses them only after OK.
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CLICKED && from && (from->m_u16Id == MDLG_OK || from->m_u16Id == MDLG_CANCEL)) {
    for (int i = 0; i < 4; ++i) {
      const int v = GetDlgItemValue(IDC_FIRST + i);
      // Limited before the cast, because a bare cast to u8 would wrap: 256 would be stored as 0,
      // while here it becomes 255, and -1 becomes 0.
      m_au8Ip[i] = static_cast<u8>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
