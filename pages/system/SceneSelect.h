// The small scene chooser of the group scene editor: steps through the 16
// scenes to pick one to load (mode 0, "Select scene") or to save as (mode 1,
// "Save as scene"); in save mode it also sets the chosen scene's flag for
// the group status evaluation.
#pragma once
#include "MPageDlg.h"

class SceneSelect : public MPageDlg {
 public:
  enum { TEMPLATE_ID = 263, ID_SCENE = 1132, ID_NEXT = 1131, ID_PREV = 1133, ID_FLAG = 1273 };
  enum { MODE_SELECT = 0, MODE_SAVE_AS = 1 };

  SceneSelect();
  ~SceneSelect() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const u8* GetCaptionText() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  void UpdateControls(bool redraw);

  // Set by the caller before it runs; read after OK.
  u8 m_u8Scene = 0;
  u8 m_u8Mode = MODE_SELECT;
  u8 m_au8Flag[16] = {};

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
