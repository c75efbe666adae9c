// The "System" card of the configuration sheet (template 924): the program
// and system versions, the maker's web address, the device name (also the
// host name), the DALI numbering and the routing between the two buses, the
// factory reset, and the entries of the power-up action, the application
// mode and the USB backup. Numbering and routing are written to the data
// model at once; a device name typed is the panel's own for remote actions
// as soon as the card shows it, and is applied to the host and stored when
// the page closes.
#pragma once
#include <string>

#include "MPageDlg.h"

class SystemPage : public MPageDlg {
 public:
  enum {
    IDD = 924,
    IDC_VERSION_LABEL = 1030,
    IDC_VERSION = 1031,
    IDC_SYSTEM_VERSION = 101,
    IDC_WEB_ADDRESS = 1032,
    IDC_NAME_LABEL = 1,
    IDC_NAME = 5290,
    IDC_FACTORY_RESET = 1023,
    IDC_POWER_UP = 1025,
    IDC_APPLICATION = 1024,
    IDC_USB_BACKUP = 1026,
    IDC_NUMBERING_LABEL = 1027,
    IDC_FROM_ONE = 1000,
    IDC_FROM_ZERO = 1002,
    IDC_ROUTING_LABEL = 1028,
    IDC_ROUTE_A_TO_B = 1003,
    IDC_ROUTE_DISABLED = 1006,
    IDS_ASK_FACTORY_RESET = 5228,
    IDS_ASK_DELETE_TEST_BOOK = 5282,
    ASK_YES_NO_STYLE = 0x253,
    BACKUP_BACKGROUND = 255,  // the USB backup dialog stands out white
    VERSION_MAJOR = 1,
    VERSION_MINOR = 8,
    VERSION_BUILD = 31,
  };

  SystemPage();
  ~SystemPage() override;

  bool OnInitDialog() override;
  bool OnDestroy() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The maker's web address shown on the page: an installation setting.
  static void vSetWebAddress(const std::string& address);
  static const std::string& strWebAddress();

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vCheckOnly(int first, int last, int id);
  void vFactoryReset();
  void vOpenPowerUpAction();
};
