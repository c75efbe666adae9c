// Every page and dialog of the panel built from its compiled template, with
// how to make it and the controls it uses besides those it lists itself: the
// table of the tests that build every page in every language. A page that
// lands adds its row.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "MDialog.h"
#include "MPageDlg.h"

struct PageRow {
  const char* name;
  u16 templateId;
  std::function<std::unique_ptr<MDialog>()> make;
  // The controls the page uses besides those it lists itself (a page on the
  // scaffolding lists its own with ptUsedControls).
  std::vector<tagPAGECTRL> used;
};

const std::vector<PageRow>& Pages();
