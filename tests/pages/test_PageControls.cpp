// Every page and dialog of the panel, built from its compiled template in
// every language the panel offers: each control id the page uses is a
// control of the class the page needs. A page that lands adds its row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevSearchDlg.h"
#include "MNumPad.h"
#include "MPageDlg.h"
#include "MSystemMgr.h"
#include "PageFixture.h"

namespace {

struct PageRow {
  const char* name;
  u16 templateId;
  std::function<std::unique_ptr<MDialog>()> make;
  // The controls the page uses besides those it lists itself (a page on the
  // scaffolding lists its own with ptUsedControls).
  std::vector<tagPAGECTRL> used;
};

std::vector<tagPAGECTRL> NumPadControls() {
  std::vector<tagPAGECTRL> v = {{MDLG_OK, MFW_CLASS_BUTTON}, {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  for (int d = 0; d <= 9; ++d) v.push_back({static_cast<u16>(MNUMPAD_ID_DIGIT0 + d), MFW_CLASS_BUTTON});
  return v;
}

// The pages built from a template; the screen saver has none and uses no
// control.
const std::vector<PageRow>& Pages() {
  static const std::vector<PageRow> rows = {
      // The PIN prompt of the screen saver, the settings lock and the lock pages.
      {"PIN prompt (numeric pad)", MNUMPAD_TEMPLATE, [] { return std::make_unique<MNumPad>(); }, NumPadControls()},
      // The device search page, its progress dialog and the reinitialisation question.
      {"device search", IDD_DEVSEARCH, [] { return std::make_unique<DevSearchDlg>(); }, {}},
      {"device search progress", IDD_SEARCH_PROGRESS, [] { return std::make_unique<SearchProgress>(); }, {}},
      {"delete all?", IDD_QUERY_REINSTAL, [] { return std::make_unique<QueryReinstal>(); },
       {{MDLG_OK, MFW_CLASS_BUTTON}, {MDLG_CANCEL, MFW_CLASS_BUTTON}}},
  };
  return rows;
}

class PageControls : public PageTest {};

TEST_F(PageControls, EveryPageHasTheControlsItUsesInEveryLanguage) {
  const int languages = LanguageCount();
  ASSERT_GT(languages, 1);
  for (const PageRow& row : Pages()) {
    for (int lang = 0; lang < languages; ++lang) {
      SCOPED_TRACE(std::string(row.name) + ", language " + std::to_string(lang));
      theSystem.SetLanguage(lang, false);
      std::unique_ptr<MDialog> page = row.make();
      ASSERT_TRUE(page->CreateModeless(&Host().MainWnd(), row.templateId, 8));
      std::vector<tagPAGECTRL> used = row.used;
      if (auto* p = dynamic_cast<MPageDlg*>(page.get())) {
        int n = 0;
        const tagPAGECTRL* own = p->ptUsedControls(&n);
        for (int i = 0; own && i < n; ++i) used.push_back(own[i]);
      }
      for (const tagPAGECTRL& c : used) {
        MWnd* w = page->GetDlgItem(c.u16Id);
        ASSERT_NE(w, nullptr) << "control " << c.u16Id;
        const bool textClass = c.u16Class == MFW_CLASS_STATICTEXT &&
                               (w->m_u16ClassCode == MFW_CLASS_STATICTEXT || w->m_u16ClassCode == MFW_CLASS_EDITTEXT);
        EXPECT_TRUE(textClass || w->m_u16ClassCode == c.u16Class)
            << "control " << c.u16Id << " is of class " << w->m_u16ClassCode << ", the page needs " << c.u16Class;
      }
      if (lang == 0) {
        Host().Run(2);
        SaveScreen(row.name);
      }
      page->DestroyWindow();
    }
  }
}

}  // namespace
