// The starting point of a new configuration page: a sheet of one card
// holding one page with the configuration pages' background. A new page
// copies these two classes, gives the page its own template and fills in
// its controls; nothing in the panel shows them as they are.
#pragma once
#include "MOnePageSheet.h"
#include "MPageDlg.h"

enum { TEMPLATEDLG_TEMPLATE = 10119 };

class TemplateDlg : public MPageDlg {
 public:
  TemplateDlg();
  bool OnInitDialog() override {
    MPageDlg::OnInitDialog();
    return true;
  }
  void UpdateControls(bool) {}
};

class TemplateWnd : public MOnePageSheet {
 public:
  TemplateWnd();
  // Home and settings leave the sheet (1); the previous-page key and
  // everything else keep it (0).
  i64 OnNotify(u16 code, i64 lParam) override;

 protected:
  // The page from its template in the sheet's page area (style 11); an empty
  // card while the template does not exist.
  MWnd* ptCreatePage(const MRect& rect) override;
};
