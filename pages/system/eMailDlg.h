// The e-mail settings page: when result mails are sent (test OK, test
// failed, also after communication tests), the recipient and sender
// addresses, the SMTP server and its login, and a button that sends a test
// mail whose outcome the page shows. Leaving the page stores what changed
// (Cancel leaves the stored settings as they were).
#pragma once
#include "MPageDlg.h"
#include "MTestMail.h"

enum {
  EMAIL_TEMPLATE = 949,
  EMAIL_ID_IF_OK = 1263,
  EMAIL_ID_IF_FAILED = 1264,
  EMAIL_ID_ALSO_COMM = 1265,
  EMAIL_ID_TO = 1096,
  EMAIL_ID_FROM = 1097,
  EMAIL_ID_SERVER = 5294,
  EMAIL_ID_USER = 5296,
  EMAIL_ID_PASSWORD = 5298,
  EMAIL_ID_SEND_TEST = 1022,
  EMAIL_ID_STATUS = 1012,
  EMAIL_TIMER_STATUS = 1245,
  EMAIL_STATUS_MS = 500,
  EMAIL_STATUS_FONT = 7,
  EMAIL_STATUS_TOP = 0x8000,  // the status text starts at the top of its field
};

class eMailDlg : public MPageDlg {
 public:
  eMailDlg();
  ~eMailDlg() override;

  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The page's values into the data model; the whole configuration is stored
  // when anything changed.
  void UpdateFromUI();
  void UpdateUI(bool) {}
  // The outcome of the test mail: "Send test mail:\n" and the sender's text,
  // shown at the next tick of the page's timer.
  static void ResultCallback(int ok, const char* text);

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vReadControls();
  void vSetText(int id, const std::string& text);
  std::string strText(int id);
  bool bChecked(int id);

  MMailSettingsForm m_tForm;
};
