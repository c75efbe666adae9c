// The cards of the configuration sheet that choose the page cycle, each held
// by a one-page sheet as the configuration sheet holds it and set by taps:
// the built-in home pages and the dimming keys (with the DIM key's dialog),
// and the user pages with their sites read from the user page files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "KeyConfigFixture.h"
#include "LPath.h"
#include "LayoutPage.h"
#include "MBitmapCtrl.h"
#include "MOnePageSheet.h"
#include "ONOFFConfigPage.h"
#include "UserPagesOnOff.h"

namespace {

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// A sheet with the one card; before its page is created the caller may
// prepare it (the configuration sheet fills the user pages' site table).
template <class P>
class CardSheet : public MOnePageSheet {
 public:
  CardSheet(u16 tmpl, std::function<void(P&)> prepare = nullptr)
      : MOnePageSheet(U("Card"), 0), m_u16Template(tmpl), m_fnPrepare(prepare) {}
  P* m_pPage = nullptr;

 protected:
  MWnd* ptCreatePage(const MRect& r) override {
    auto* page = new P;
    if (m_fnPrepare) m_fnPrepare(*page);
    if (!page->bCreateEmbedded(this, m_u16Template, r)) {
      delete page;
      return nullptr;
    }
    m_pPage = page;
    return page;
  }

 private:
  u16 m_u16Template;
  std::function<void(P&)> m_fnPrepare;
};

class PageCycleCards : public KeyConfigTest {
 protected:
  template <class P>
  void Show(CardSheet<P>& sheet) {
    ASSERT_TRUE(sheet.Create(&Host().MainWnd(), 5029, 0, 0, 800, 405, U(""), MWS_VISIBLE | MWS_ENABLED));
    sheet.SetActivePage(0, 0, true);
    Host().Run(2);
    ASSERT_NE(sheet.m_pPage, nullptr);
  }
  void UserFile(const char* name, const std::string& text) {
    mkdir(GetUserResourcePath().c_str(), 0755);
    std::ofstream(GetUserResourcePath() + name) << text;
  }
  static bool Box(MDialogTmplWnd& page, int id) { return page.GetDlgItemCheck(id) != 0; }
  // The picture the layout preview shows.
  static int Preview(MDialogTmplWnd& page) {
    auto* b = dynamic_cast<MBitmapCtrl*>(page.GetDlgItem(LAYOUTPAGE_PREVIEW));
    return b ? b->m_Bitmap.m_u16Id : -1;
  }
};

TEST_F(PageCycleCards, EveryToggleRebuildsTheLowWordAndKeepsTheUserPages) {
  // Dorvex: the hidden colour scenes' box cannot keep its bit, and "Dim"
  // opens no dialog.
  Data().m_u32ApplicationType = APPTYPE_DORVEX;
  Data().m_u32FeatureFlags = 0xFFCF;
  Data().m_u32NumberingFromOne = 1;
  // Layouts 0, 6 (colour scenes), 11 and 12 and two user pages.
  Data().m_u64PageMask = u64(1) << 0 | u64(1) << 6 | u64(1) << 11 | u64(1) << 12 | u64(0x5) << 32;
  CardSheet<LayoutPage> sheet(LAYOUTPAGE_TEMPLATE);
  Show(sheet);
  LayoutPage& page = *sheet.m_pPage;
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(1176)), "S13..S16");
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(1185)), "G13..G16");
  EXPECT_FALSE(page.GetDlgItem(LAYOUTPAGE_COLOUR_SCENES)->IsWindowVisible());
  EXPECT_TRUE(Box(page, LAYOUTPAGE_DIM));
  EXPECT_EQ(Preview(page), LAYOUTPAGE_PREVIEW_DIM_BITMAP);
  SaveScreen("opened");

  // "Status" off: the options word becomes 1, the hidden colour scenes' bit
  // goes, the user pages stay.
  TapCtrl(page, 945);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u32FeatureFlags, 1u);
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 0 | u64(1) << 12 | u64(0x5) << 32);
  // "Dim" off: the option is cleared.
  TapCtrl(page, LAYOUTPAGE_DIM);
  TapCtrl(page, 1180);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  EXPECT_EQ(Data().m_u32FeatureFlags, 0u);
  EXPECT_EQ(Preview(page), LAYOUTPAGE_PREVIEW_BITMAP);
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 0 | u64(1) << 5 | u64(1) << 12 | u64(0x5) << 32);
  // The site numbering is a setting of its own.
  TapCtrl(page, LAYOUTPAGE_SITE_NUMBERS);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(Data().bGetPageNumberingVisibiliety());
  Host().Run(2);
  SaveScreen("toggled");
  sheet.DestroyWindow();
}

TEST_F(PageCycleCards, WithoutTheSchedulerPageEveryToggleStopsTheActiveSequence) {
  Data().m_u32NumberingFromOne = 0;
  Data().m_u64PageMask = 0;
  Data().m_i32SequenceMode = 1;
  Data().m_u16ActiveSequence = 0;
  ASSERT_TRUE(Data().m_atUserSequence[0].bAddEntry(3600, 2, 0, 0, 0, false));
  CardSheet<LayoutPage> sheet(LAYOUTPAGE_TEMPLATE);
  Show(sheet);
  LayoutPage& page = *sheet.m_pPage;
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(1173)), "S0..S3");
  // With the scheduler page in the cycle the sequence runs on.
  TapCtrl(page, LAYOUTPAGE_SCHEDULER);
  ASSERT_TRUE(Host().RunScript());
  Data().vStartSequence(APP_ACTIVE_SEQUENCE, -1);
  ASSERT_TRUE(Data().bIsSequenceRunning());
  TapCtrl(page, 945);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(Data().bIsSequenceRunning());
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 11 | u64(1) << 12);
  // Without it the next toggle stops and rewinds it.
  TapCtrl(page, LAYOUTPAGE_SCHEDULER);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(Data().bIsSequenceRunning());
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 11);
  // The weekly plan stops with it, as by its keys: the next day's programme
  // is not started by the plan.
  Data().m_i32SequenceMode = 3;
  Data().m_u16ActiveSequence = 0;
  Data().vStartSequence(APP_ACTIVE_SEQUENCE, -1);
  ASSERT_EQ(Data().m_u8WeekPlanState, 1);
  TapCtrl(page, 945);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(Data().bIsSequenceRunning());
  EXPECT_EQ(Data().m_u8WeekPlanState, 2);
  sheet.DestroyWindow();
}

TEST_F(PageCycleCards, DimInTheBasicApplicationOpensTheDimKeysDialog) {
  Data().m_u32ApplicationType = APPTYPE_BASIC;
  Data().m_u32FeatureFlags = 0;
  Data().m_i32DimKeyMode = KEYMODE_BROADCAST;
  Data().m_u32DimKeyGroupMask = 0;
  CardSheet<LayoutPage> sheet(LAYOUTPAGE_TEMPLATE);
  Show(sheet);
  TapCtrl(*sheet.m_pPage, LAYOUTPAGE_DIM);
  TapIdOf(ONOFF_DIM, ONOFF_GROUP_FIRST + 1);
  TapId(ONOFF_GROUP_FIRST + 2);
  Host().Wait(40).Call([&] { SaveScreen("dim_dialog"); });
  TapId(MDLG_OK);
  Host().When([] { return theSystem.GetSysModalWnd() == nullptr; });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u32FeatureFlags, 1u);
  EXPECT_EQ(Data().m_i32DimKeyMode, KEYMODE_GROUPS);
  EXPECT_EQ(Data().m_u32DimKeyGroupMask, 0x0006u);
  Host().Run(2);
  SaveScreen("dim_on");
  sheet.DestroyWindow();
}

TEST_F(PageCycleCards, SitesAreReadFromThePageListOrTheSinglePageFiles) {
  struct {
    const char* name;
    const char* file;
    std::string text;
    int found;
  } cases[] = {
      {"missing file", "pages.xml", "", 0},
      {"not XML", "pages.xml", "<Configuration><Site>", 0},
      {"no Configuration", "pages.xml", "<Other><Site><SiteNumber>2</SiteNumber></Site></Other>", 0},
      {"only sites 0 and 17", "pages.xml",
       "<Configuration><Site><SiteNumber>0</SiteNumber></Site><Site><SiteNumber>17</SiteNumber></Site>"
       "</Configuration>",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.text.empty()) UserFile(c.file, c.text);
    UserPagesOnOff page;
    page.m_atSite[4].u8Number = 5;
    EXPECT_EQ(page.ExtractSiteInfo(c.file), c.found);
    EXPECT_EQ(page.m_atSite[4].u8Number, 0);
  }
  UserFile("pages.xml",
           "<Configuration>"
           "<Site><SiteNumber>3</SiteNumber><SiteName>Hall</SiteName></Site>"
           "<Site><SiteNumber>17</SiteNumber><SiteName>Far</SiteName></Site>"
           "<Site><SiteNumber>3</SiteNumber><SiteName>Foyer</SiteName></Site>"
           "<Site><SiteNumber>5</SiteNumber><SiteName>ABCDEFGHIJKLMNOPQRST</SiteName></Site>"
           "<Site><SiteNumber>16</SiteNumber><SiteName>Roof</SiteName></Site>"
           "</Configuration>");
  UserPagesOnOff page;
  EXPECT_EQ(page.ExtractSiteInfo("pages.xml"), 1);
  EXPECT_EQ(page.m_atSite[2].u8Number, 3);
  EXPECT_STREQ(page.m_atSite[2].acName, "Foyer");
  EXPECT_EQ(page.m_atSite[4].u8Number, 5);
  EXPECT_STREQ(page.m_atSite[4].acName, "");  // 20 characters do not fit
  EXPECT_EQ(page.m_atSite[15].u8Number, 16);
  EXPECT_EQ(page.m_atSite[0].u8Number, 0);
  // A single page file gives its own number, whatever it names.
  UserFile("page2.xml",
           "<Configuration><Site><SiteNumber>9</SiteNumber><SiteName>Two</SiteName></Site>"
           "</Configuration>");
  EXPECT_EQ(page.ExtractSiteInfo(1), 1);
  EXPECT_EQ(page.m_atSite[1].u8Number, 2);
  EXPECT_STREQ(page.m_atSite[1].acName, "Two");
  EXPECT_EQ(page.ExtractSiteInfo(6), 0);
  EXPECT_EQ(page.m_atSite[6].u8Number, 0);
}

TEST_F(PageCycleCards, UndefinedUserPagesAreGreyedOutAndLeaveTheCycle) {
  UserFile("pages.xml",
           "<Configuration>"
           "<Site><SiteNumber>3</SiteNumber><SiteName>Foyer</SiteName></Site>"
           "<Site><SiteNumber>5</SiteNumber><SiteName></SiteName></Site>"
           "</Configuration>");
  Data().m_u64PageMask = u64(0xFFFF) << 32 | 1;
  CardSheet<UserPagesOnOff> sheet(USERPAGES_TEMPLATE,
                                  [](UserPagesOnOff& p) { ASSERT_EQ(p.ExtractSiteInfo("pages.xml"), 1); });
  Show(sheet);
  UserPagesOnOff& page = *sheet.m_pPage;
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 34 | u64(1) << 36 | 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(1300)), "Foyer");
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(1302)), "undefined");
  EXPECT_STREQ(reinterpret_cast<const char*>(page.GetDlgItemText(1298)), "Site1");
  EXPECT_FALSE(page.IsDlgItemEnabled(1298));
  EXPECT_TRUE(Box(page, 1300));
  SaveScreen("opened");
  // A greyed-out page takes no tap; a defined one leaves and rejoins.
  TapCtrl(page, 1298);
  TapCtrl(page, 1300);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 36 | 1);
  TapCtrl(page, 1300);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u64PageMask, u64(1) << 34 | u64(1) << 36 | 1);
  sheet.DestroyWindow();
}

}  // namespace
