/*
 * Offers function test or duration test as two check boxes that act as one choice, held in
 * m_u8Function. The constructor presets it, OnInitDialog shows it, and each box change updates it
 * for the caller to read after closing. No test is started here.
 */
#include "StartTestDlg.h"

namespace {
const tagPAGECTRL kUsed[] = {
    {STARTTEST_ID_FUNCTION, MFW_CLASS_CHECKBOX},
    {STARTTEST_ID_DURATION, MFW_CLASS_CHECKBOX},
    {MDLG_OK, MFW_CLASS_BUTTON},
    {MDLG_CANCEL, MFW_CLASS_BUTTON},
};
}  // namespace

// Colours only the listed controls; the dialog's own background is set separately, so callers do
// both with the same colour.
void vDialogBackground(MDialogTmplWnd& dlg, u8 colour, const int* ids, int n) {
  for (int i = 0; i < n; ++i)
    if (MWnd* w = dlg.GetDlgItem(ids[i])) w->SetWindowBackgroundColor(colour, false);
}

// A nonzero argument becomes 1, the value OnInitDialog compares with.
StartTestDlg::StartTestDlg(u8 function) : m_u8Function(function ? 1 : 0) {}
StartTestDlg::~StartTestDlg() = default;

const tagPAGECTRL* StartTestDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool StartTestDlg::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  SetMDialogBackgroundColor(STARTTEST_BACKGROUND, false);
  // The warning's image and text (283 only) and the two boxes.
  static const int kOnWhite[] = {1, 2, STARTTEST_ID_FUNCTION, STARTTEST_ID_DURATION};
  vDialogBackground(*this, STARTTEST_BACKGROUND, kOnWhite, 4);
  SetDlgItemCheck(STARTTEST_ID_FUNCTION, m_u8Function == 1, false);
  SetDlgItemCheck(STARTTEST_ID_DURATION, m_u8Function != 1, false);
  return ok;
}

i64 StartTestDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CHECKCHANGED && from &&
      (from->m_u16Id == STARTTEST_ID_FUNCTION || from->m_u16Id == STARTTEST_ID_DURATION)) {
    // The two boxes are one choice: the touched one is checked, the other not.
    const bool function = from->m_u16Id == STARTTEST_ID_FUNCTION;
    // Both boxes are set from the one touched, so clearing a checked box checks it again.
    SetDlgItemCheck(STARTTEST_ID_FUNCTION, function, true);
    SetDlgItemCheck(STARTTEST_ID_DURATION, !function, true);
    m_u8Function = function ? 1 : 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
