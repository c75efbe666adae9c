/*
 * Builds a number from 0 to 63 out of six binary digits entered with two buttons, highest digit
 * first. A click passes through i64OnPageNotify to vDigit, which adds the current weight for a
 * one, halves the weight and sets the next lamp. Weight, address and position advance together and
 * must be reset together, as vClear does.
 */
#include "CommToolDlg.h"

#include <cstdio>

namespace {
const tagPAGECTRL kUsed[] = {
    {COMMTOOL_ID_ZERO, MFW_CLASS_BUTTON},
    {COMMTOOL_ID_ONE, MFW_CLASS_BUTTON},
    {COMMTOOL_ID_ADDRESS, MFW_CLASS_STATICTEXT},
    {COMMTOOL_ID_CLEAR, MFW_CLASS_BUTTON},
    {1207, MFW_CLASS_BITMAPCTRL},
    {1208, MFW_CLASS_BITMAPCTRL},
    {1209, MFW_CLASS_BITMAPCTRL},
    {1210, MFW_CLASS_BITMAPCTRL},
    {1211, MFW_CLASS_BITMAPCTRL},
    {1212, MFW_CLASS_BITMAPCTRL},
    {MDLG_CANCEL, MFW_CLASS_BUTTON},
};
const int kPositionCode = 2;
}  // namespace

CommToolDlg::CommToolDlg() : m_i32Weight(32), m_i32Address(0), m_i32Position(5) {}
CommToolDlg::~CommToolDlg() = default;

const tagPAGECTRL* CommToolDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool CommToolDlg::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  if (MButton* b = ptCtrl<MButton>(COMMTOOL_ID_ZERO)) b->SetMButtonBackgroundColor(COMMTOOL_RED, false);
  if (MButton* b = ptCtrl<MButton>(COMMTOOL_ID_ONE)) b->SetMButtonBackgroundColor(COMMTOOL_GREEN, false);
  SetDlgItemFont(COMMTOOL_ID_ADDRESS, 14, false);
  SetDlgItemText(COMMTOOL_ID_ADDRESS, MfwText(""), false);
  m_i32Weight = 32;
  m_i32Address = 0;
  m_i32Position = 5;
  for (int i = 0; i < 6; ++i) {
    SetDlgItemTransparency(COMMTOOL_ID_LAMP_LAST + i, true, 255);
    SetDlgItemBitmap(COMMTOOL_ID_LAMP_LAST + i, COMMTOOL_IMAGE_EMPTY, kPositionCode, false);
  }
  return ok;
}

void CommToolDlg::vDigit(int bit) {
  // The weight runs 32, 16, 8, 4, 2, 1 and then 0, so a seventh digit is ignored until vClear.
  // Entering 1, 0, 1, 1, 0, 1 gives 32 + 8 + 4 + 1 = 45.
  if (m_i32Weight < 1) return;
  if (bit) m_i32Address += m_i32Weight;
  m_i32Weight /= 2;
  SetDlgItemBitmap(COMMTOOL_ID_LAMP_LAST + m_i32Position, bit ? COMMTOOL_IMAGE_ONE : COMMTOOL_IMAGE_ZERO,
                   kPositionCode, false);
  // The first digit uses the lamp at offset 5 and the sixth the one at offset 0. The position then
  // becomes -1, which the weight check above keeps from being used.
  m_i32Position -= 1;
  vRedrawLamps();
  if (m_i32Weight == 0) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", m_i32Address);
    SetDlgItemText(COMMTOOL_ID_ADDRESS, reinterpret_cast<const u8*>(text), true);
  }
}

void CommToolDlg::vClear() {
  // The number shown stays until the next complete entry.
  m_i32Weight = 32;
  // A partial entry is discarded: after 1, 0 the sum of 32 is lost.
  m_i32Address = 0;
  m_i32Position = 5;
  for (int i = 0; i < 6; ++i)
    SetDlgItemBitmap(COMMTOOL_ID_LAMP_LAST + i, COMMTOOL_IMAGE_EMPTY, kPositionCode, false);
  vRedrawLamps();
}

void CommToolDlg::vRedrawLamps() {
  // The lamps are transparent: a new image drawn over the old one would mix
  // with it (the empty lamp would show the old digit), so the dialog paints
  // its background under them first.
  vRedrawPage();
}

i64 CommToolDlg::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CLICKED && lParam) {
    const int id = reinterpret_cast<MWnd*>(lParam)->m_u16Id;
    if (id == COMMTOOL_ID_ZERO) vDigit(0);
    if (id == COMMTOOL_ID_ONE) vDigit(1);
    if (id == COMMTOOL_ID_CLEAR) {
      vClear();
      // Clear ends here, while a digit click also goes on to the base.
      return 0;
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
