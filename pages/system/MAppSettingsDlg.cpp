#include "MAppSettingsDlg.h"

#include "LDevice.h"
#include "LFlashFile.h"
#include "MApplication.h"
#include "MConfigData.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
// A text of the application's blob (the framework's when it has none).
const u8* AppText(int id) {
  MApplication* app = theSystem.GetApp();
  const u8* t = app ? app->LoadStringResource(id) : nullptr;
  return t ? t : MfwText("");
}
const int kRowStrings[MAppSettingsDlg::TYPES] = {11, 13, 14, 15};
const int kRowPictures[MAppSettingsDlg::TYPES] = {270, 368, 368, 295};
}  // namespace

MAppSettingsDlg::MAppSettingsDlg() : m_i32Type(APPTYPE_BASIC) {}
MAppSettingsDlg::~MAppSettingsDlg() = default;

int MAppSettingsDlg::i32RowString(int row) { return kRowStrings[row > 0 && row < TYPES ? row : 0]; }
int MAppSettingsDlg::i32RowPicture(int row) { return kRowPictures[row > 0 && row < TYPES ? row : 0]; }

const tagPAGECTRL* MAppSettingsDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_PICTURE, MFW_CLASS_BITMAPCTRL},
      {IDC_TYPES, MFW_CLASS_COMBO},
      {MDLG_OK, MFW_CLASS_BUTTON},
      {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool MAppSettingsDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  MdimoraAppData* data = ptGetAppData();
  m_i32Type = data ? data->m_u32ApplicationType : APPTYPE_BASIC;
  const int row = m_i32Type >= APPTYPE_COLOR && m_i32Type <= APPTYPE_EMERGENCY ? m_i32Type : 0;
  SetDlgItemNumberOfColumns(IDC_TYPES, 1);
  SetDlgItemNumberOfItems(IDC_TYPES, TYPES);
  DlgItemSetRowHeight(IDC_TYPES, ROW_HEIGHT);
  SetDlgItemGridLines(IDC_TYPES, true, false);
  DlgItemSelectItem(IDC_TYPES, row, false);
  vShowPicture(row, false);
  return true;
}

void MAppSettingsDlg::vShowPicture(int row, bool redraw) {
  SetDlgItemBitmap(IDC_PICTURE, i32RowPicture(row), PICTURE_POSITION, redraw);
}

i64 MAppSettingsDlg::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT || code == NN_LIST_SELECTED) {
    auto* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    if (!cell || cell->u32Id != IDC_TYPES) return 0;
    if (code == NN_LIST_SELECTED) {
      vShowPicture(GetDlgItemSelectedItem(IDC_TYPES), true);
      DlgItemRedrawText(IDC_TYPES);
      return 0;
    }
    if (!cell->pDC) return 0;
    MRect rc = cell->rect;
    rc.left += 4;
    cell->pDC->TextOut(&rc, const_cast<u8*>(AppText(i32RowString(cell->i32Row))),
                       MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, cell->bSelected ? 255 : 0);
    return 0;
  }
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CLICKED && MfwIsWindowAlive(from) && from->m_u16Id == MDLG_OK) vApply();
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// OK: a new type is written and stored, and the panel restarts in it, once
// the user agreed; the dialog ends with OK in every case.
void MAppSettingsDlg::vApply() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  const int row = GetDlgItemSelectedItem(IDC_TYPES);
  const i32 type = row >= APPTYPE_COLOR && row <= APPTYPE_EMERGENCY ? row : APPTYPE_BASIC;
  if (type == data->m_u32ApplicationType) return;
  if (theSystem.ShowMessageBox(this, IDS_ASK_CHANGE, ASK_STYLE) != MDLG_OK) return;
  const i32 before = data->m_u32ApplicationType;
  data->m_u32ApplicationType = type;
  // What was stored is what the restart reads, whatever saves before it. A
  // save that failed (and was told) restarts nothing: the restart would come
  // up in the old mode; the running one keeps it too.
  if (data->bSaveAll()) {
    FlashFile_HoldForRestart();
  } else if (!FlashFile_HeldForRestart()) {
    data->m_u32ApplicationType = before;
    MConfigData::vTellSaveFailed(MConfigData::IDS_MODE_NOT_SAVED);
    return;
  }
  SysReboot();
}
