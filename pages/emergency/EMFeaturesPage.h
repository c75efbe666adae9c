// The emergency features page of the configuration sheet in the emergency
// edition: programs the prolong time of every emergency unit of both buses,
// sends REST, INHIBIT and RE-LIGHT/RESET INHIBIT to them, and switches the
// failure status report on the two indicator lamps of bus A on or off. A
// prolong time becomes the setting only when the interface carried it to
// both buses, and is stored at once; what was not carried is told in a box
// and changes nothing. The other settings are stored with the sheet's next
// save.
#pragma once
#include "MPageDlg.h"

enum {
  EMFEATURES_TEMPLATE = 284,
  EMFEATURES_ID_PROLONG_LABEL = 1222,
  EMFEATURES_ID_PROLONG = 1220,
  EMFEATURES_ID_PROGRAM = 1221,
  EMFEATURES_ID_HINT = 1102,
  EMFEATURES_ID_LAMPS = 1227,
  EMFEATURES_ID_REST_LABEL = 1223,
  EMFEATURES_ID_REST = 1224,
  EMFEATURES_ID_INHIBIT = 1225,
  EMFEATURES_ID_RESET_INHIBIT = 1226,
  EMFEATURES_ROWS = 11,
  EMFEATURES_FONT = 12,
  // The rows are as tall as font 12 needs, so its texts stay whole.
  EMFEATURES_ROW_HEIGHT = 32,
  // The texts of a prolong time, and of a command, that not every unit of
  // both buses got: the DALI interface did not carry each frame.
  EMFEATURES_IDS_PROLONG_NOT_TAKEN = 19252,
  EMFEATURES_IDS_COMMAND_NOT_TAKEN = 19253,
};

// One choice of prolong time: the value in units of 30 s and its text.
struct tagPROLONGSETTING {
  u32 u32Value;
  char acText[20];
};
extern const tagPROLONGSETTING ProlongSettingsTab[EMFEATURES_ROWS];

class EMFeaturesPage : public MPageDlg {
 public:
  EMFeaturesPage();
  ~EMFeaturesPage() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  // The page as a card of a sheet: a child of parent in rect.
  bool bCreateEmbedded(MWnd* parent, const MRect& rect) {
    return MPageDlg::bCreateEmbedded(parent, EMFEATURES_TEMPLATE, rect);
  }

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vProgramProlongTime();
  void vSendToUnits(u32 command);
  void vLampsChanged();
  void vTell(int text);
};
