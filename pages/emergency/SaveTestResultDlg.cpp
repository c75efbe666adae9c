/*
 * Lets the user pick one of three reports and shows the file name made for it. The name is taken
 * from the clock once, in OnInitDialog, and does not change while the dialog is open. No file is
 * written here: the caller reads m_i32Selection and m_acFileName after the dialog closes.
 */
#include "SaveTestResultDlg.h"

#include <cstdio>

#include "MdimoraAppData.h"
#include "StartTestDlg.h"

namespace {
const tagPAGECTRL kUsed[] = {
    {SAVERESULT_ID_LAST, MFW_CLASS_CHECKBOX},
    {SAVERESULT_ID_ALL, MFW_CLASS_CHECKBOX},
    {SAVERESULT_ID_SELECTED, MFW_CLASS_CHECKBOX},
    {SAVERESULT_ID_FILENAME, MFW_CLASS_STATICTEXT},
    {MDLG_OK, MFW_CLASS_BUTTON},
    {MDLG_CANCEL, MFW_CLASS_BUTTON},
};
}  // namespace

SaveTestResultDlg::SaveTestResultDlg() : m_i32Selection(0), m_acFileName{} {}
SaveTestResultDlg::~SaveTestResultDlg() = default;

const tagPAGECTRL* SaveTestResultDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

void SaveTestResultDlg::vFileName(const MTime& t, char* out, size_t size) {
  // Zero padding keeps the fields at fixed width: 9 h 5 min 7 s becomes 090507. A four-digit year
  // gives 19 characters, which fit the 32 of m_acFileName.
  std::snprintf(out, size, "%4d%02d%02d_%02d%02d%02d.txt", t.u16Year, t.u8Month, t.u8Day, t.u8Hour,
                t.u8Minute, t.u8Second);
}

bool SaveTestResultDlg::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  SetMDialogBackgroundColor(255, false);
  static const int kOnWhite[] = {1, SAVERESULT_ID_LAST, SAVERESULT_ID_ALL, SAVERESULT_ID_SELECTED,
                                 SAVERESULT_ID_FILENAME};
  vDialogBackground(*this, 255, kOnWhite, 5);
  m_i32Selection = 0;
  for (int id = SAVERESULT_ID_LAST; id <= SAVERESULT_ID_SELECTED; ++id)
    SetDlgItemCheck(id, id == SAVERESULT_ID_LAST, false);
  MTime now;
  now.vGetSystemTime();
  vFileName(now, m_acFileName, sizeof m_acFileName);
  SetDlgItemFont(SAVERESULT_ID_FILENAME, SAVERESULT_FILENAME_FONT, false);
  SetDlgItemText(SAVERESULT_ID_FILENAME, reinterpret_cast<const u8*>(m_acFileName), false);
  return ok && ptGetAppData() != nullptr;
}

i64 SaveTestResultDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CHECKCHANGED && from && from->m_u16Id >= SAVERESULT_ID_LAST &&
      from->m_u16Id <= SAVERESULT_ID_SELECTED) {
    // Setting all three boxes again also re-checks one the user has just cleared, so one choice
    // remains.
    for (int id = SAVERESULT_ID_LAST; id <= SAVERESULT_ID_SELECTED; ++id)
      SetDlgItemCheck(id, id == from->m_u16Id, true);
    // Relies on the three ids being consecutive: 1209 - 1207 gives 2, the selected test.
    m_i32Selection = from->m_u16Id - SAVERESULT_ID_LAST;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
