// The naming page of the configuration sheet in the emergency edition: the
// names of the emergency units of both buses and of the six test groups
// G1-G6, edited on the on-screen keyboard. The names are written to the data
// model in place and stored with the sheet's next save.
#pragma once
#include "MPageDlg.h"

enum {
  NAMEPAGEEM_TEMPLATE = 946,
  NAMEPAGEEM_ID_UNITS = 1155,
  NAMEPAGEEM_ID_EDIT_UNIT = 1022,
  NAMEPAGEEM_ID_GROUPS = 1157,
  NAMEPAGEEM_ID_EDIT_GROUP = 1024,
  NAMEPAGEEM_GROUP_STRING = 802,  // "G%d"
  NAMEPAGEEM_NAME_LENGTH = 25,
  NAMEPAGEEM_KEYBOARD_MODE = 2,
};

class NamePageEm : public MPageDlg {
 public:
  NamePageEm();
  ~NamePageEm() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  bool bCreateEmbedded(MWnd* parent, const MRect& rect) {
    return MPageDlg::bCreateEmbedded(parent, NAMEPAGEEM_TEMPLATE, rect);
  }

  // The text of a row of the unit list (r-th emergency unit) or the group list.
  void vUnitRowText(int row, char* text, size_t size);
  void vGroupRowText(int row, char* text, size_t size);

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
