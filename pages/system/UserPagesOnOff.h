// The "User's" card of the configuration sheet: which user-defined pages 1-16
// are in the page cycle (bits 32-47 of the page mask). The sheet fills the
// site table from the user page files before the card is shown; a page that
// is no longer defined is greyed out and switched off.
#pragma once
#include "MPageDlg.h"

enum {
  USERPAGES_TEMPLATE = 5364,
  USERPAGES_FIRST_BOX = 1298,
  USERPAGES_LAST_BOX = 1313,
  USERPAGES_LABEL = 1314,
  USERPAGES_SITES = 16,
  USERPAGES_NAME_SIZE = 21,  // at most 20 characters and the terminating 0
  USERPAGES_FIRST_BIT = 32,
};

class UserPagesOnOff : public MPageDlg {
 public:
  UserPagesOnOff();
  ~UserPagesOnOff() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // Reads the site list of a user page file in the user resource folder
  // into the table (cleared first); 1 when at least one site 1-16 was found.
  int ExtractSiteInfo(const char* file);
  // Reads the one site of the user page file "page<n + 1>.xml" into record
  // n (cleared first); 1 when the file defines a site.
  int ExtractSiteInfo(int n);

  // One record per user page 1-16: its site number (0 = no page) and name.
  struct tagSITE {
    u8 u8Number;
    char acName[USERPAGES_NAME_SIZE];
  };
  tagSITE m_atSite[USERPAGES_SITES] = {};

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
