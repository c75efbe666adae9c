// The colour mode of one group in one scene, as the group scene editor edits
// it: RGBWAF, colour temperature (Tc) or xy, each only when the group's gear
// can take it.
#pragma once
#include "MPageDlg.h"
#include "SceneRecord.h"

class SelectGroupColorMode : public MPageDlg {
 public:
  enum { TEMPLATE_ID = 5374 };

  SelectGroupColorMode();
  ~SelectGroupColorMode() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int code) override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  void UpdateControls(bool) {}

  // Runs the dialog for the group's byte; after OK the byte takes the
  // chosen mode. True when it changed.
  static bool bChoose(MWnd* owner, u8 group, u8 scene, u8& colorMode);

  u8 m_u8Group = 0;
  u8 m_u8Scene = 0;
  u8 m_u8ColorMode = 0;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};
