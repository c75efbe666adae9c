// The base of the colour dialogs: a page dialog whose first template text is
// its title. The framework's caption strip is drawn without a text of its
// own, so the title lies on it alone.
#pragma once
#include "MPageDlg.h"

class MColourDlg : public MPageDlg {
 public:
  const u8* GetCaptionText() override { return reinterpret_cast<const u8*>(""); }
};
