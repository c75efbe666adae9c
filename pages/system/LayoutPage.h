// The "Layout" card of the configuration sheet: which built-in home pages
// are in the page cycle (bits 0-14 of the page mask), whether the four-scene
// pages carry the dimming keys (with the DIM key's dialog in the basic
// application), and whether the site numbers are shown. Every change is
// written into the data model at once; the sheet stores it when it is left.
#pragma once
#include "MPageDlg.h"

enum {
  LAYOUTPAGE_TEMPLATE = 921,
  LAYOUTPAGE_DIM = 1177,
  LAYOUTPAGE_PREVIEW = 1178,
  LAYOUTPAGE_SITE_NUMBERS = 1186,
  LAYOUTPAGE_COLOUR_SCENES = 1181,
  LAYOUTPAGE_SCHEDULER = 5142,
  LAYOUTPAGE_PREVIEW_BITMAP = 256,
  LAYOUTPAGE_PREVIEW_DIM_BITMAP = 270,
  LAYOUTPAGE_PAGES = 15,
};

class LayoutPage : public MPageDlg {
 public:
  LayoutPage();
  ~LayoutPage() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The check box of page bit b (0-14).
  static const int s_ai32PageBox[LAYOUTPAGE_PAGES];

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vToggled(int id);
};
