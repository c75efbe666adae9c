// The scene colour dialog: the RGB colour of one group in one scene picked
// on the colour strip canvas. Every release plays the colour on the group;
// the caller takes the canvas's colours whatever the result. Its more
// button hands over to the RGBWAF dialog and closes with m_u8Reopen set, so
// the caller opens it again with the refined colour.
#pragma once
#include "MColourDlg.h"
#include "MWndColorCanvas.h"

class SingleColorSceneDlg : public MColourDlg {
 public:
  enum { TEMPLATE_ID = 5359, ID_BACK = 10105, ID_MORE = 1355, ID_STRIP_FORWARD = 5038, ID_STRIP_BACK = 5037 };

  SingleColorSceneDlg();
  ~SingleColorSceneDlg() override;

  bool OnInitDialog() override;
  bool OnDestroy() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  MWndColorCanvas m_tCanvas;
  u8 m_u8Group = 0;
  u8 m_u8Scene = 0;
  u8 m_u8Reopen = 0;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vMore();
};
