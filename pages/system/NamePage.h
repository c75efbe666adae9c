// The "Names" card of the configuration sheet (template 918): the names of
// the sequences, scenes (and colour scenes), groups (or zones) and daily
// schedules, each list beside an "Edit" button that edits the selected
// row's name on the on-screen keyboard. Names are edited in the data model;
// the sheet stores them when it is left.
#pragma once
#include "MPageDlg.h"

class NamePage : public MPageDlg {
 public:
  enum {
    IDD = 918,
    IDC_SEQUENCES = 1155,
    IDC_SCENES = 1156,
    IDC_GROUPS = 1157,
    IDC_SCHEDULES = 1158,
    IDC_EDIT_SEQUENCE = 1022,
    IDC_EDIT_SCENE = 1023,
    IDC_EDIT_GROUP = 1024,
    IDC_EDIT_SCHEDULE = 1025,
    LISTS = 4,
    NAME_SIZE = 100,
    KEYBOARD_MODE = 2,
  };

  NamePage();
  ~NamePage() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The rows of a list in the current application type.
  static int i32Rows(int list);
  // The label of a row ("SQ1", "S0", "CS1", "Z2" ...); false outside the list.
  static bool bLabel(int list, int row, char* out, int size);
  // The data model's name field of a row, null outside the list.
  static char* pszName(int list, int row);

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vEdit(int list);
};
