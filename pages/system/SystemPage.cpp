/*
 * Shows the panel's versions, name, numbering and DALI routing, and starts the larger system
 * actions. vFillControls copies the data model into the controls; i64OnPageNotify writes numbering
 * and routing back at once and opens the dialogs or the factory reset. The device name takes
 * another path: it stays in the edit field until OnDestroy compares it with the stored one. The
 * factory reset depends on its order: defaults, application type, host name, save, then restart.
 */
#include "SystemPage.h"

#include <cstdio>
#include <cstring>

#include "LDevice.h"
#include "LFlashFile.h"
#include "MAppSettingsDlg.h"
#include "MApplication.h"
#include "MConfigData.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "PowerUpConfigPage.h"
#include "SaveBackupDlg.h"

namespace {
const int kVersionFont = 10;
const int kSystemVersionFont = 5;
const int kWebFont = 7;
const int kRoutings = 4;

// Built on first use, so the address can be set before a page exists. It is shared by all pages;
// one that is already open shows a new address only when its controls are filled again.
std::string& WebAddress() {
  static std::string address = "www.vantor-lighting.example";
  return address;
}

}  // namespace

SystemPage::SystemPage() = default;
SystemPage::~SystemPage() = default;

void SystemPage::vSetWebAddress(const std::string& address) { WebAddress() = address; }
const std::string& SystemPage::strWebAddress() { return WebAddress(); }

const tagPAGECTRL* SystemPage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_VERSION, MFW_CLASS_STATICTEXT},
      {IDC_SYSTEM_VERSION, MFW_CLASS_STATICTEXT},
      {IDC_WEB_ADDRESS, MFW_CLASS_STATICTEXT},
      {IDC_NAME, MFW_CLASS_EDITTEXT},
      {IDC_FACTORY_RESET, MFW_CLASS_BUTTON},
      {IDC_POWER_UP, MFW_CLASS_BUTTON},
      {IDC_APPLICATION, MFW_CLASS_BUTTON},
      {IDC_USB_BACKUP, MFW_CLASS_BUTTON},
      {IDC_NUMBERING_LABEL, MFW_CLASS_STATICTEXT},
      {IDC_FROM_ONE, MFW_CLASS_CHECKBOX},
      {IDC_FROM_ZERO, MFW_CLASS_CHECKBOX},
      {1003, MFW_CLASS_CHECKBOX},
      {1004, MFW_CLASS_CHECKBOX},
      {1005, MFW_CLASS_CHECKBOX},
      {1006, MFW_CLASS_CHECKBOX},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool SystemPage::OnInitDialog() {
  MPageDlg::OnInitDialog();
  SetDlgItemFont(IDC_VERSION, kVersionFont, false);
  SetDlgItemFont(IDC_SYSTEM_VERSION, kSystemVersionFont, false);
  SetDlgItemFont(IDC_WEB_ADDRESS, kWebFont, false);
  vFillControls();
  return true;
}

void SystemPage::vFillControls() {
  MdimoraAppData* data = ptGetAppData();
  char text[300];
  const MApplication* app = theSystem.GetApp();
  // Minor and build are padded to two digits, so this version reads V1.08.31. Without an
  // application object the name part is empty.
  std::snprintf(text, sizeof text, "%s V%d.%02d.%02d",
                app ? reinterpret_cast<const char*>(app->tGetAppName()) : "", VERSION_MAJOR, VERSION_MINOR,
                VERSION_BUILD);
  SetDlgItemText(IDC_VERSION, MfwText(text), false);
  if (data) SetDlgItemText(IDC_SYSTEM_VERSION, MfwText(data->m_au8VersionText), false);
  SetDlgItemText(IDC_WEB_ADDRESS, MfwText(WebAddress().c_str()), false);
  // Name, numbering and routing come from the data model; without it those controls stay as the
  // template made them.
  if (!data) return;
  SetDlgItemText(IDC_NAME, data->pu8GetFriendlyName(), false);
  // An emergency panel offers no choice of numbering, so the label and both boxes are hidden
  // instead of being filled.
  if (data->m_u32ApplicationType == APPTYPE_EMERGENCY) {
    for (int id : {IDC_NUMBERING_LABEL, IDC_FROM_ONE, IDC_FROM_ZERO}) HideDlgItem(id, false);
  } else {
    // A stored value other than 1 counts as numbering from zero, so exactly one of the two boxes
    // is checked.
    SetDlgItemCheck(IDC_FROM_ONE, data->m_u32NumberingFromOne == 1, false);
    SetDlgItemCheck(IDC_FROM_ZERO, data->m_u32NumberingFromOne != 1, false);
  }
  // A routing the page does not know reads as the first one and is kept so.
  if (data->m_tDALIMonitorMailbox.m_u16DALIRouting >= kRoutings)
    data->m_tDALIMonitorMailbox.m_u16DALIRouting = 0;
  // The route boxes have consecutive ids from 1003, so routing 2 checks box 1005. The range check
  // above keeps the sum within these boxes.
  vCheckOnly(IDC_ROUTE_A_TO_B, IDC_ROUTE_DISABLED,
             IDC_ROUTE_A_TO_B + data->m_tDALIMonitorMailbox.m_u16DALIRouting);
}

// Makes the boxes first to last act as one radio group. Each box is set again, including the one
// just tapped, so tapping the checked box cannot leave the group empty.
void SystemPage::vCheckOnly(int first, int last, int id) {
  for (int b = first; b <= last; b++) SetDlgItemCheck(b, b == id, true);
}

i64 SystemPage::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  // A sender that is no longer alive gives -1, which matches no control below, so the message goes
  // on to the base class.
  const int id = MfwIsWindowAlive(from) ? from->m_u16Id : -1;
  MdimoraAppData* data = ptGetAppData();
  if (data && code == NN_CHECKCHANGED) {
    if (id == IDC_FROM_ONE || id == IDC_FROM_ZERO) {
      data->m_u32NumberingFromOne = id == IDC_FROM_ONE ? 1 : 0;
      SetDlgItemCheck(IDC_FROM_ONE, id == IDC_FROM_ONE, true);
      SetDlgItemCheck(IDC_FROM_ZERO, id == IDC_FROM_ZERO, true);
      return 0;
    }
    if (id >= IDC_ROUTE_A_TO_B && id <= IDC_ROUTE_DISABLED) {
      // The reverse of vFillControls: box 1005 stores routing 2. The id range must match
      // kRoutings, or a stored choice would be set back to 0 when the page is next filled.
      data->m_tDALIMonitorMailbox.m_u16DALIRouting = static_cast<u16>(id - IDC_ROUTE_A_TO_B);
      vCheckOnly(IDC_ROUTE_A_TO_B, IDC_ROUTE_DISABLED, id);
      return 0;
    }
  }
  if (code == NN_CLICKED) {
    switch (id) {
      case IDC_FACTORY_RESET:
        vFactoryReset();
        return 0;
      case IDC_POWER_UP:
        vOpenPowerUpAction();
        return 0;
      case IDC_APPLICATION: {
        MAppSettingsDlg dlg;
        dlg.CreateModal(this, MAppSettingsDlg::IDD, MDLG_CENTER, nullptr);
        return 0;
      }
      case IDC_USB_BACKUP: {
        SaveBackupDlg dlg;
        dlg.SetMDialogBackgroundColor(BACKUP_BACKGROUND, false);
        dlg.CreateModal(this, SaveBackupDlg::IDD, MDLG_CENTER, nullptr);
        return 0;
      }
      default:
        break;
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// Factory values for everything; an emergency panel stays one and may keep
// its test book. The panel then starts anew with what was stored.
void SystemPage::vFactoryReset() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // Any answer but yes ends here, before anything has been changed.
  if (theSystem.ShowMessageBox(nullptr, IDS_ASK_FACTORY_RESET, ASK_YES_NO_STYLE) != MDLG_YES) return;
  // Read before the defaults are set, because the check below needs the type the panel had until
  // now.
  const i32 type = data->m_u32ApplicationType;
  data->vSetFactoryDefaults();
  if (type == APPTYPE_EMERGENCY) {
    data->m_u32ApplicationType = APPTYPE_EMERGENCY;
    if (theSystem.ShowMessageBox(nullptr, IDS_ASK_DELETE_TEST_BOOK, ASK_YES_NO_STYLE) == MDLG_YES)
      DeleteTestBookFile();
  }
  // The reset goes on with the host's old name, which the user is told.
  if (!MdimoraAppData::bSetHostNameOf(data->m_au8FriendlyName))
    theSystem.ShowMessageBox(nullptr, MdimoraAppData::IDS_HOST_NAME_NOT_SET,
                             MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
  // What was stored is what the restart reads, whatever saves before it. A
  // save that failed (and was told) restarts nothing: the restart would
  // read the old configuration and lose the reset; the panel runs on the
  // factory settings and the next save stores them.
  if (data->bSaveAll())
    FlashFile_HoldForRestart();
  else if (!FlashFile_HeldForRestart()) {
    MConfigData::vTellSaveFailed(MConfigData::IDS_RESET_NOT_SAVED);
    return;
  }
  // Reached after a good save, or after a failed one when the flash files were already being held
  // for a restart.
  SysReboot();
}

// The action at power-up: the dialog writes the chosen action into the data
// model on OK, which is then stored.
void SystemPage::vOpenPowerUpAction() {
  PowerUpConfigPage dlg;
  // Leaving the dialog in any way but OK saves nothing.
  if (dlg.CreateModal(this, POWERUP_TEMPLATE, POWERUP_FLAGS, nullptr) != MDLG_OK) return;
  if (MdimoraAppData* data = ptGetAppData()) data->bSaveAll();
}

bool SystemPage::OnDestroy() {
  MdimoraAppData* data = ptGetAppData();
  // The field is read ahead of MPageDlg::OnDestroy, while the page still has its controls. An
  // unchanged name skips both the host update and the save.
  const u8* typed = GetDlgItemText(IDC_NAME);
  if (data && typed &&
      std::strcmp(reinterpret_cast<const char*>(typed),
                  reinterpret_cast<const char*>(data->pu8GetFriendlyName()))) {
    char name[sizeof data->m_au8FriendlyName];
    // The copy has the size of the stored field, so a longer text is cut to fit with its closing
    // zero.
    std::snprintf(name, sizeof name, "%s", reinterpret_cast<const char*>(typed));
    data->vSetFriendlyName(reinterpret_cast<u8*>(name));
    data->bSaveAll();
  }
  return MPageDlg::OnDestroy();
}
