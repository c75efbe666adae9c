// Long names as an installer gives them on a fresh panel: a scene and a group
// named with forty characters and blanks on the configuration's names card by
// the on-screen keyboard, then shown on the names card's lists, in the scene
// editor's heading and group labels and on the home screen's group keys.
// Wherever such a name does not fit its field it shows its beginning, blanks
// kept, and ends in "...", inside the field; each screen is saved as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "MKeyCodes.h"
#include "MKeybWnd.h"
#include "MSystemMgr.h"
#include "MWndList.h"
#include "MdimoraWnd.h"
#include "NamePage.h"
#include "PageFixture.h"
#include "SystemWnd.h"

using namespace homelayout;

namespace {

const char kScene[] = "Evening reception in the great hall west";  // forty characters
const char kGroup[] = "North wing corridor lights and stairs 12";

// A text drawn while a screen was looked at: as given, as laid out (lines
// joined by '\n') and whether its ink stayed inside its field.
struct Seen {
  std::string text, shown;
  bool inside;  // its ink lies inside the field
};
std::vector<Seen> g_seen;
void OnText(const tagMTEXTFIT* f) {
  if (f->u8Kind != MFW_FIT_TEXT || !f->pu8Text) return;
  const MRect& a = f->rcAvail;
  const MRect& i = f->rcInk;
  const bool inside = i.left >= a.left && i.right <= a.right && i.top >= a.top && i.bottom <= a.bottom;
  g_seen.push_back(
      {reinterpret_cast<const char*>(f->pu8Text), reinterpret_cast<const char*>(f->au8Shown), inside});
}

class LongNames : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);  // English
  }
  void TearDown() override {
    MfwSetTextFitObserver(nullptr);
    wnd.DestroyWindow();
    PageTest::TearDown();
  }
  // Types text on the keyboard the last tap opened, over the name it shows.
  void Type(const char* text) {
    Host().When([] { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); });
    for (int i = 0; i < 40; ++i) Host().Key(MKEY_BACKSPACE);
    for (const char* c = text; *c; ++c) Host().Key(static_cast<u8>(*c));
    Host().Key(MKEY_RETURN);
    Host().When([] { return theSystem.GetSysModalWnd() != &theSystem.GetKeybWnd(); });
    ASSERT_TRUE(Host().RunScript());
  }
  // The texts the main window and every window shown on it draw.
  void Look() {
    g_seen.clear();
    MfwSetTextFitObserver(OnText);
    wnd.RedrawWindow();
    std::vector<MWnd*> shown;
    Branch(theSystem.GetWndList()->FindWindow(&wnd), shown);
    for (MWnd* w : shown) w->RedrawWindow();
    Host().Run(2);
    MfwSetTextFitObserver(nullptr);
  }
  static void Branch(MWLElem* e, std::vector<MWnd*>& out) {
    for (MWLElem* c = e ? e->m_pFirstChild : nullptr; c; c = c->m_pNext)
      if (c->m_pWnd->IsWindowVisible()) {
        out.push_back(c->m_pWnd);
        Branch(c, out);
      }
  }
  // Every text drawn that holds the name shows it whole, or its beginning
  // (more than a few characters, blanks kept) and "...", inside its field.
  void ExpectShown(const char* name, const char* where) {
    SCOPED_TRACE(std::string(where) + ": " + name);
    int found = 0;
    for (const Seen& s : g_seen) {
      if (s.text.find(name) == std::string::npos) continue;
      ++found;
      std::string flat = s.shown;
      std::replace(flat.begin(), flat.end(), '\n', ' ');  // a wrap drops one blank
      EXPECT_TRUE(s.inside) << s.shown;
      if (flat == s.text) continue;
      ASSERT_GE(flat.size(), 3u) << s.shown;
      EXPECT_EQ(flat.substr(flat.size() - 3), "...") << s.shown;
      const std::string head = flat.substr(0, flat.size() - 3);
      EXPECT_EQ(s.text.compare(0, head.size(), head), 0) << s.shown << " is not the start of " << s.text;
      const size_t at = s.text.find(name);
      EXPECT_GE(head.size(), at + 8) << s.shown;
    }
    EXPECT_GT(found, 0);
  }
  MdimoraWnd wnd;
};

TEST_F(LongNames, ANameTooLongForItsFieldShowsItsBeginningAndEndsInDots) {
  wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
  Host().Run(3);
  // The names card: settings, configuration, then two cards on.
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_CONFIGURATION);
  Host().Run(3);
  for (int i = 0; i < 2; ++i) {
    TapFooter(wnd, ID_FOOTER_NEXT);
    Host().Run(3);
  }
  auto* sheet = dynamic_cast<SystemWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  auto* names = dynamic_cast<MDialog*>(sheet->GetPageWnd());
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(names->m_u16Id, NamePage::IDD);
  // The first scene and the first group, each row first in its list.
  Host().TapWindow([names] { return names->GetDlgItem(NamePage::IDC_EDIT_SCENE); });
  Type(kScene);
  Host().TapWindow([names] { return names->GetDlgItem(NamePage::IDC_EDIT_GROUP); });
  Type(kGroup);
  EXPECT_STREQ(Data().m_au8SceneName[0], kScene);
  EXPECT_STREQ(Data().m_au8GroupName[0], kGroup);
  Look();
  ExpectShown(kScene, "names card");
  ExpectShown(kGroup, "names card");
  SaveScreen("names_card");

  // The scene editor: the scene in its heading, the group on its label.
  TapFooter(wnd, ID_HOME);
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_SCENES);
  Host().Run(3);
  ASSERT_NE(dynamic_cast<GroupWnd*>(wnd.m_pActivePage), nullptr);
  Look();
  ExpectShown(kScene, "scene editor");
  ExpectShown(kGroup, "scene editor");
  SaveScreen("scene_editor");

  // The home screen's group keys: a group page and the status page.
  TapFooter(wnd, ID_HOME);
  for (u32 layout : {static_cast<u32>(LAYOUT_GROUP4_FIRST), static_cast<u32>(LAYOUT_STATUS)}) {
    for (int i = 0; i < 40 && wnd.m_u32CurLayout != layout; ++i) TapKey(wnd, ID_NEXT);
    ASSERT_EQ(wnd.m_u32CurLayout, layout);
    Look();
    ExpectShown(kGroup, layout == LAYOUT_STATUS ? "status page" : "group page");
    SaveScreen(layout == LAYOUT_STATUS ? "status_page" : "group_page");
  }
}

}  // namespace
