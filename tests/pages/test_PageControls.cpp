// Every page and dialog of the panel, built from its compiled template in
// every language the panel offers: each control id the page uses is a
// control of the class the page needs. A page that lands adds its row to
// PageTable.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MSystemMgr.h"
#include "PageFixture.h"
#include "PageTable.h"
#include "RcCompiler.h"

namespace {

class PageControls : public PageTest {};

TEST_F(PageControls, EveryPageHasTheControlsItUsesInEveryLanguage) {
  const int languages = LanguageCount();
  ASSERT_GT(languages, 1);
  // The panel's language indices of the application's languages (its blob
  // holds texts and templates only in these).
  std::vector<int> indices;
  {
    std::ifstream in(VANTOR_SOURCE_DIR "/resource/application/languages.txt");
    std::string w;
    while (in >> w) {
      if (w[0] == '#') {
        std::getline(in, w);
        continue;
      }
      const rc::Language* l = rc::FindLanguage(w);
      ASSERT_NE(l, nullptr) << w;
      indices.push_back(l->index);
    }
  }
  ASSERT_EQ(static_cast<int>(indices.size()), languages);
  for (const PageRow& row : Pages()) {
    for (int lang : indices) {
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
        const bool textClass =
            c.u16Class == MFW_CLASS_STATICTEXT &&
            (w->m_u16ClassCode == MFW_CLASS_STATICTEXT || w->m_u16ClassCode == MFW_CLASS_EDITTEXT);
        EXPECT_TRUE(textClass || w->m_u16ClassCode == c.u16Class)
            << "control " << c.u16Id << " is of class " << w->m_u16ClassCode << ", the page needs "
            << c.u16Class;
      }
      if (lang == indices.front()) {
        Host().Run(2);
        SaveScreen(row.name);
      }
      page->DestroyWindow();
    }
  }
}

}  // namespace
