// The base of the colour dialogs: a page dialog whose first template text is
// its title, so the framework's caption strip is not drawn over it.
#pragma once
#include "MPageDlg.h"

class MColourDlg : public MPageDlg {
 public:
  void OnDrawCaption(MDC*, MRect*) override {}
};
