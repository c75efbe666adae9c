// The small modal dialog in which the installer picks a group or a zone with
// two arrow buttons before a page loads or saves it: load group, save as
// group, a group that holds an RGB colour device, select zone, save zone.
// The caller sets the mode and the start selection and reads m_u8Sel after OK.
#pragma once
#include "MPageDlg.h"

enum {
  GROUPSELECT_TEMPLATE = 267,
  GROUPSELECT_TEXT = 1150,
  GROUPSELECT_PREV = 1151,
  GROUPSELECT_NEXT = 1152,
  GROUPSELECT_FLAGS = MDLG_CENTER,
  GROUPSELECT_ALL = 255,
  // Modes.
  GROUPSELECT_LOAD_GROUP = 0,
  GROUPSELECT_SAVE_GROUP = 1,
  GROUPSELECT_RGB_GROUP = 0x21,
  GROUPSELECT_SELECT_ZONE = 0x80,
  GROUPSELECT_SAVE_ZONE = 0x81,
};

class GroupSelect : public MPageDlg {
 public:
  GroupSelect();
  ~GroupSelect() override;

  // Runs the dialog over owner in mode with the selection sel; true with the
  // chosen selection in *sel after OK.
  static bool bChoose(MWnd* owner, u8 mode, u8* sel);

  const u8* GetCaptionText() override;
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The text 1150 shows for the selection.
  void UpdateControls(bool redraw);
  // One arrow step (next or previous) in the mode.
  void vStep(bool next);

  // The next or previous group after sel (255: from the ends) whose bit is
  // set in mask; 255 when there is none in that direction.
  static u8 u8NextGroupOf(u16 mask, u8 sel);
  static u8 u8PrevGroupOf(u16 mask, u8 sel);

  u8 m_u8Sel = 0;
  u8 m_u8Mode = 0;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  bool bZoneMode() const { return m_u8Mode >= GROUPSELECT_SELECT_ZONE; }
};
