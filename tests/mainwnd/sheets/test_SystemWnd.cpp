// The configuration sheet: reached from the home screen by touches (the
// settings key, then the configuration key of the settings menu), its cards
// stepped with the footer's arrows, leaving it through home storing the
// configuration and telling the main window; the cards it offers by
// application type and user page files; the grid lines of the drop lists
// of its pages and the weekly plan; and the renumbering of the home page cycle from the page mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "BackBuffer.h"
#include "EMFeaturesPage.h"
#include "EthernetDlg.h"
#include "HomeLayouts.h"
#include "LDisplay.h"
#include "LPath.h"
#include "LayoutPage.h"
#include "MAppText.h"
#include "MCheckBox.h"
#include "MComboBox.h"
#include "MConfigData.h"
#include "MDisplaySettingsWnd.h"
#include "MMessageBox.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MWndList.h"
#include "MdimoraWnd.h"
#include "NamePage.h"
#include "NamePageEm.h"
#include "ONOFFConfigPage.h"
#include "PageFixture.h"
#include "ScheduleList.h"
#include "SystemPage.h"
#include "SystemWnd.h"
#include "UserPagesOnOff.h"
#include "eMailDlg.h"

using namespace homelayout;

namespace {

// The main window, with the user messages its pages send it kept.
class RecordingWnd : public MdimoraWnd {
 public:
  i64 OnUserMessage(u16 msg, u16 wParam, i64 lParam) override {
    messages.push_back({msg, wParam, lParam});
    return MdimoraWnd::OnUserMessage(msg, wParam, lParam);
  }
  struct Message {
    u16 msg, wParam;
    i64 lParam;
  };
  std::vector<Message> messages;
};

class ConfigurationSheet : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);  // English
    Data().m_u8ConfigLock = 0;
  }
  void TearDown() override {
    if (m_bOpen) wnd.DestroyWindow();
    PageTest::TearDown();
  }
  void Open() {
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    m_bOpen = true;
    Host().Run(3);
  }
  // A tap on a footer button, and the passes that draw the card it shows.
  void TapFooter(int id) {
    PageTest::TapFooter(wnd, id);
    Host().Run(3);
  }
  SystemWnd* Sheet() { return dynamic_cast<SystemWnd*>(wnd.m_pActivePage); }
  // From the home screen (settings, then the configuration key of the
  // menu) to the card of this kind, stepped with the footer's arrow.
  void ToCard(int kind) {
    TapKey(wnd, ID_SETTINGS);
    TapKey(wnd, ID_MENU_CONFIGURATION);
    Host().Run(3);
    ASSERT_NE(Sheet(), nullptr);
    for (int i = 0; i < 8 && Sheet()->i32CardKind(Sheet()->GetActivePage()) != kind; i++)
      TapFooter(ID_FOOTER_NEXT);
    ASSERT_EQ(Sheet()->i32CardKind(Sheet()->GetActivePage()), kind);
  }
  MDialogTmplWnd* CardPage() {
    return Sheet() ? dynamic_cast<MDialogTmplWnd*>(Sheet()->GetPageWnd()) : nullptr;
  }
  // A tap on a control of the card's page (embedded, not modal).
  HeadlessHost& TapCard(int id) {
    return Host().TapWindow(
        [this, id]() -> MWnd* { return CardPage() ? CardPage()->GetDlgItem(id) : nullptr; });
  }
  // The home cycle as the next key walks it from the layout shown round to
  // it again.
  std::vector<u32> Cycle() {
    std::vector<u32> seen{wnd.m_u32CurLayout};
    for (int i = 0; i < 70; i++) {
      Host().Tap(731 + 34, 416 + 26);
      EXPECT_TRUE(Host().RunScript());
      if (wnd.m_u32CurLayout == seen[0]) break;
      seen.push_back(wnd.m_u32CurLayout);
    }
    return seen;
  }
  // A power cut: the program starts again from the stored configuration
  // (its defaults, then the stored file) with a new main window.
  void Restart() {
    wnd.DestroyWindow();
    m_bOpen = false;
    NewHost();
    theSystem.SetLanguage(1, false);
    Data().bInit();
    Data().m_u8ConfigLock = 0;
    ASSERT_EQ(MConfigData::tLoad(Data()), MConfigData::LOADED);
    theSystem.SetLanguage(1, false);
    Open();
  }
  // Digits typed on the numeric pad that is open, then OK.
  void TypeOnPad(const std::string& digits) {
    WhenModal(MNUMPAD_TEMPLATE);
    for (char d : digits) TapIdOf(MNUMPAD_TEMPLATE, MNUMPAD_ID_DIGIT0 + (d - '0'));
    TapIdOf(MNUMPAD_TEMPLATE, MDLG_OK);
  }
  void WritePages(const std::string& name, const std::string& xml) {
    m_home.Write("user_resource/" + name, xml);
  }

  RecordingWnd wnd;
  bool m_bOpen = false;
};

TEST_F(ConfigurationSheet, ReachedFromHomeItsCardsStepAndLeavingStoresTheConfiguration) {
  Data().m_u32ApplicationType = APPTYPE_BASIC;
  // A layout enabled in the mask but not yet in the cycle.
  Data().m_u64PageMask = (1ull << 0) | (1ull << 1) | (1ull << 5);
  ASSERT_TRUE(Data().bSaveAll());
  const std::string before = FileText(m_home.Path() + "ConfigData.bin");
  Open();
  TapKey(wnd, ID_SETTINGS);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
  TapKey(wnd, ID_MENU_CONFIGURATION);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_CONFIGURATION);
  Host().Run(3);
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(Sheet()->GetNumberOfPages(), 5);
  EXPECT_EQ(Sheet()->GetActivePage(), 0);

  // Next through every card and round to the first, then back to the last.
  const struct {
    const char* card;
    int kind;
  } cards[] = {{"Display", SystemWnd::CARD_DISPLAY},
               {"System", SystemWnd::CARD_SYSTEM},
               {"Names", SystemWnd::CARD_NAMES},
               {"TCP/IP", SystemWnd::CARD_TCPIP},
               {"Layout", SystemWnd::CARD_LAYOUT}};
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(cards[i].card);
    ASSERT_EQ(Sheet()->GetActivePage(), i);
    EXPECT_STREQ(reinterpret_cast<const char*>(Sheet()->GetCardText(i, 0, nullptr)), cards[i].card);
    EXPECT_EQ(Sheet()->i32CardKind(i), cards[i].kind);
    MWnd* page = Sheet()->GetPageWnd();
    ASSERT_NE(page, nullptr);
    const u16 ids[] = {DISPLAY_TEMPLATE, SystemPage::IDD, NamePage::IDD, EthernetDlg::IDD,
                       LAYOUTPAGE_TEMPLATE};
    EXPECT_EQ(page->m_u16Id, ids[i]);
    // The page lies 2 pixels in from the sheet's page area and ends a pixel short.
    EXPECT_EQ(page->m_rcWindow.left, Sheet()->m_rcPage.left + 2);
    EXPECT_EQ(page->m_rcWindow.right, Sheet()->m_rcPage.right - 1);
    SaveScreen(std::string("card") + std::to_string(i));
    TapFooter(ID_FOOTER_NEXT);
  }
  EXPECT_EQ(Sheet()->GetActivePage(), 0);
  TapFooter(ID_FOOTER_PREV);
  EXPECT_EQ(Sheet()->GetActivePage(), 4);
  // The main window's footer slots of the sheet: nothing, previous, next.
  u32 id = 99;
  i32 x = 0;
  EXPECT_TRUE(Sheet()->ExtButtons(0, &id, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(id, 0u);
  EXPECT_TRUE(Sheet()->ExtButtons(1, &id, nullptr, nullptr, nullptr, nullptr, &x));
  EXPECT_EQ(id, static_cast<u32>(ID_FOOTER_PREV));
  EXPECT_EQ(x, 598);
  EXPECT_TRUE(Sheet()->ExtButtons(2, &id, nullptr, nullptr, nullptr, nullptr, &x));
  EXPECT_EQ(id, static_cast<u32>(ID_FOOTER_NEXT));
  EXPECT_EQ(x, 731);

  // Home leaves: the cycle follows the mask, the configuration is stored
  // although nothing else changed, and the main window is told.
  SystemWnd* sheet = Sheet();
  wnd.messages.clear();
  TapFooter(ID_HOME);
  EXPECT_NE(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_CONFIGURATION));
  EXPECT_EQ(Data().m_au8LayoutOrder[0], 0);
  EXPECT_EQ(Data().m_au8LayoutOrder[1], 1);
  EXPECT_EQ(Data().m_au8LayoutOrder[5], 2);
  EXPECT_EQ(Data().m_au8LayoutOrder[2], 255);
  EXPECT_NE(FileText(m_home.Path() + "ConfigData.bin"), before);
  ASSERT_EQ(wnd.messages.size(), 1u);
  EXPECT_EQ(wnd.messages[0].msg, SystemWnd::MSG_SHEET_CLOSED);
  EXPECT_EQ(wnd.messages[0].wParam, 0);
  EXPECT_EQ(wnd.messages[0].lParam, reinterpret_cast<i64>(sheet));
}

// The combo boxes of a window's branch that are shown.
void ShownCombos(MWLElem* first, std::vector<MComboBox*>& out) {
  for (MWLElem* e = first; e; e = e->m_pNext) {
    if (!e->m_pWnd->IsWindowVisible()) continue;
    if (auto* c = dynamic_cast<MComboBox*>(e->m_pWnd)) out.push_back(c);
    ShownCombos(e->m_pFirstChild, out);
  }
}

// 0xRRGGBB of a colour as the screen shows it.
u32 ScreenRgb(u8 colour) {
  const u32 bgr = TranslateColor(colour);
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

// A factory-fresh panel, the pages reached by taps from home (the display
// and names cards of the configuration, the weekly plan): the drop lists of
// their combo boxes (languages, designs, names, weekly programmes), opened by
// a tap, draw a line in their grid colour across the pixel row between two
// entries, where the rows themselves show their own colours.
TEST_F(ConfigurationSheet, DropListsDrawTheirGridLinesBetweenTheRows) {
  Open();
  // Every shown combo box of the page: its list opened by a tap, looked at,
  // and closed by a tap on the row already chosen, so nothing changes. The
  // page and its boxes are found anew for each box: a choice may show the
  // page again.
  auto checkCombos = [&](const std::function<MWnd*()>& page, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      std::vector<MComboBox*> combos;
      ASSERT_NE(page(), nullptr);
      if (MWLElem* e = theSystem.GetWndList()->FindWindow(page())) ShownCombos(e->m_pFirstChild, combos);
      ASSERT_EQ(combos.size(), count);
      MComboBox* combo = combos[i];
      SCOPED_TRACE(combo->m_u16Id);
      Host().TapWindow([combo] { return combo; });
      Host().When([combo] { return combo->IsListShown(); }).Wait(40);
      ASSERT_TRUE(Host().RunScript());
      SaveScreen("grid lines " + std::to_string(page()->m_u16Id) + " " + std::to_string(combo->m_u16Id));
      MListCtrl& l = combo->m_List;
      bool h = true, v = false;
      l.GetGridLines(&h, &v);
      EXPECT_TRUE(h);
      ASSERT_GE(l.NoOfItems(), 2);
      // The row between entries 0 and 1, and a row inside entry 1.
      const MRect& cl = l.m_rcClient;
      const int y = cl.top + l.m_i32HeaderHeight + l.m_i32RowHeight;
      const u32 grid = ScreenRgb(l.m_u8GridColor);
      int lined = 0, inside = 0;
      for (int x = cl.left + 2; x < cl.right - 2; ++x) {
        lined += BackBufferPixel(x, y) == grid;
        inside += BackBufferPixel(x, y + l.m_i32RowHeight / 2) == grid;
      }
      const int width = cl.right - 2 - (cl.left + 2);
      EXPECT_EQ(lined, width) << "row " << y << " of the list at " << cl.left << "," << cl.top;
      EXPECT_LT(inside, width / 2);
      QueueTapRow([&l] { return &l; }, l.GetSelectedItem());
      ASSERT_TRUE(Host().RunScript());
      Host().Run(3);
    }
  };
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_CONFIGURATION);
  Host().Run(3);
  ASSERT_NE(Sheet(), nullptr);
  const struct {
    int card;
    u16 page;
    size_t combos;
  } cards[] = {{0, DISPLAY_TEMPLATE, 2}, {2, NamePage::IDD, 4}};
  for (const auto& c : cards) {
    SCOPED_TRACE(c.page);
    while (Sheet()->GetActivePage() != c.card) TapFooter(ID_FOOTER_NEXT);
    MWnd* page = Sheet()->GetPageWnd();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_u16Id, c.page);
    checkCombos([&] { return Sheet()->GetPageWnd(); }, c.combos);
  }
  TapFooter(ID_HOME);
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_WEEKLY_PLAN);
  Host().Run(3);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_WEEKLY_PLAN);
  ASSERT_NE(wnd.m_pActivePage, nullptr);
  ASSERT_EQ(wnd.m_pActivePage->m_u16Id, SCHEDULELIST_TEMPLATE);
  SCOPED_TRACE("weekly plan");
  checkCombos([&] { return wnd.m_pActivePage; }, 7);
  // Opening and closing the lists chose nothing new.
  EXPECT_EQ(theSystem.GetLanguage(), 1);
}

// A factory-fresh panel: the Layout card shows the pages of the factory
// cycle ticked, and leaving the sheet with nothing changed keeps the whole
// cycle (also in the stored file). Switching a user page on adds it behind
// the built-in pages and drops none of them.
TEST_F(ConfigurationSheet, AFactoryPanelKeepsItsWholePageCycleThroughTheSheet) {
  WritePages(
      "pages.xml",
      "<Configuration><Site><SiteNumber>1</SiteNumber><SiteName>Hall</SiteName><Button><Name>On</Name>"
      "<Coordinates><UpperLeftX>89</UpperLeftX><UpperLeftY>63</UpperLeftY><BottomRightX>400</BottomRightX>"
      "<BottomRightY>145</BottomRightY></Coordinates></Button></Site></Configuration>");
  u8 factory[64];
  std::memcpy(factory, Data().m_au8LayoutOrder, sizeof factory);
  Open();
  ToCard(SystemWnd::CARD_LAYOUT);
  auto* layout = dynamic_cast<MDialogTmplWnd*>(Sheet()->GetPageWnd());
  ASSERT_NE(layout, nullptr);
  // Bits 0-3 and 7-14 of the factory cycle; 4 and 5 (eight scenes) are not
  // in it; 6 has no box of its own here.
  for (int b = 0; b < LAYOUTPAGE_PAGES; b++) {
    if (b == 6) continue;
    EXPECT_EQ(layout->GetDlgItemCheck(LayoutPage::s_ai32PageBox[b]) != 0, factory[b] != 255)
        << "layout " << b;
  }
  SaveScreen("layout_card");
  TapFooter(ID_HOME);
  EXPECT_EQ(0, std::memcmp(factory, Data().m_au8LayoutOrder, sizeof factory));
  // The next key's place in the home bar (the DT8 page carries its own).
  const u32 forward[] = {1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 0};
  for (u32 want : forward) {
    Host().Tap(731 + 34, 416 + 26);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(wnd.m_u32CurLayout, want);
  }
  MdimoraAppData stored;
  stored.vSetFactoryDefaults();
  std::memset(stored.m_au8LayoutOrder, 255, sizeof stored.m_au8LayoutOrder);
  ASSERT_EQ(MConfigData::tLoad(stored), MConfigData::LOADED);
  EXPECT_EQ(0, std::memcmp(factory, stored.m_au8LayoutOrder, sizeof factory));

  // The user page card: user page 1 switched on joins the cycle at its end.
  ToCard(SystemWnd::CARD_USER_PAGES);
  MDialogTmplWnd* users = dynamic_cast<MDialogTmplWnd*>(Sheet()->GetPageWnd());
  ASSERT_NE(users, nullptr);
  Host().TapWindow([&] { return users->GetDlgItem(1298); });
  ASSERT_TRUE(Host().RunScript());
  ASSERT_TRUE(users->GetDlgItemCheck(1298));
  TapFooter(ID_HOME);
  for (int l = 0; l < 64; l++)
    EXPECT_EQ(Data().m_au8LayoutOrder[l], l == 32 ? 14 : factory[l]) << "layout " << l;
  TapKey(wnd, ID_PREV);
  EXPECT_EQ(wnd.m_u32CurLayout, 32u);
}

// Every text the screen draws while a step runs, in the code page it is drawn in.
std::vector<std::string> g_drawnTexts;
void OnDrawnText(const tagMTEXTFIT* f) {
  if (f->u8Kind == MFW_FIT_TEXT && f->pu8Text)
    g_drawnTexts.push_back(reinterpret_cast<const char*>(f->pu8Text));
}
bool Drawn(const std::string& text) {
  return std::find(g_drawnTexts.begin(), g_drawnTexts.end(), text) != g_drawnTexts.end();
}

// A pages.xml an installer wrote in UTF-8 (declared or not) or in ISO-8859-1
// shows its site's and key's names in the panel's code page: "Büro" is
// B, 0xFC, r, o in code page 1252 on the User's card and on the user page
// reached from it; in Russian (code page 1251, no ü) the ü is one "?" and
// Cyrillic from a UTF-8 file is its 1251 bytes. The file stays as it was.
TEST_F(ConfigurationSheet, AUserPageFileShowsItsNamesInThePanelsCodePageWhateverItsEncoding) {
  const auto file = [](const char* decl, const std::string& site, const std::string& key) {
    return std::string(decl) + "<Configuration><Site><SiteNumber>1</SiteNumber><SiteName>" + site +
           "</SiteName><Button><Name>" + key +
           "</Name><Coordinates><UpperLeftX>89</UpperLeftX><UpperLeftY>63</UpperLeftY>"
           "<BottomRightX>400</BottomRightX><BottomRightY>145</BottomRightY></Coordinates></Button></Site>"
           "</Configuration>";
  };
  const struct {
    const char* what;
    int language;
    std::string xml;
    const char* site;  // as drawn
    const char* key;
  } cases[] = {
      {"UTF-8, declared", 1, file("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "B\xC3\xBCro", "B\xC3\xBCro"),
       "B\xFCro", "B\xFCro"},
      {"UTF-8, no declaration", 1,
       file("", "B\xC3\xBCro",
            "Stra\xC3\x9F"
            "e"),
       "B\xFCro",
       "Stra\xDF"
       "e"},
      {"ISO-8859-1, declared", 1,
       file("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "B\xFCro", "B\xFCro"), "B\xFCro", "B\xFCro"},
      {"UTF-8 in Russian", 13,
       file("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "B\xC3\xBCro", "\xD0\x97\xD0\xB0\xD0\xBB"), "B?ro",
       "\xC7\xE0\xEB"},
      {"a character no code page holds", 1, file("", "B\xE2\x98\x83ro", "B\xC3\xBCro"), "B?ro", "B\xFCro"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    if (m_bOpen) wnd.DestroyWindow(), m_bOpen = false;
    NewHost();
    theSystem.SetLanguage(c.language, false);
    std::memset(Data().m_au8LayoutOrder + 32, 255, 32);
    Data().m_u64PageMask = 0;
    WritePages("pages.xml", c.xml);
    Open();
    g_drawnTexts.clear();
    MfwSetTextFitObserver(OnDrawnText);
    ToCard(SystemWnd::CARD_USER_PAGES);
    MDialogTmplWnd* users = CardPage();
    ASSERT_NE(users, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(users->GetDlgItemText(USERPAGES_FIRST_BOX)), c.site);
    EXPECT_TRUE(Drawn(c.site));
    SaveScreen("encoding " + std::to_string(n) + " user card");
    // Switched on, then the user page from the home screen.
    Host().TapWindow([&] { return users->GetDlgItem(USERPAGES_FIRST_BOX); });
    ASSERT_TRUE(Host().RunScript());
    TapFooter(ID_HOME);
    g_drawnTexts.clear();
    TapKey(wnd, ID_PREV);
    Host().Run(3);
    EXPECT_EQ(wnd.m_u32CurLayout, 32u);
    EXPECT_TRUE(Drawn(c.key));
    SaveScreen("encoding " + std::to_string(n) + " user page");
    MfwSetTextFitObserver(nullptr);
    EXPECT_EQ(m_home.Read("user_resource/pages.xml"), c.xml);
  }
}

TEST_F(ConfigurationSheet, LeavingStoresEvenWhenNothingChanged) {
  for (int key : {FOOTER_KEY_HOME, FOOTER_KEY_SETTINGS, FOOTER_KEY_TEST_LOG}) {
    SCOPED_TRACE(key);
    ::unlink((m_home.Path() + "ConfigData.bin").c_str());
    SystemWnd sheet;
    ASSERT_TRUE(
        sheet.Create(&Host().MainWnd(), SystemWnd::IDD, 0, 0, 800, 405, reinterpret_cast<const u8*>(""), 11));
    sheet.SetActivePage(0, 0, false);
    EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, key), 1);
    EXPECT_TRUE(std::filesystem::exists(m_home.Path() + "ConfigData.bin"));
    // Any other key keeps the sheet and stores nothing.
    ::unlink((m_home.Path() + "ConfigData.bin").c_str());
    EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5020), 0);
    EXPECT_FALSE(std::filesystem::exists(m_home.Path() + "ConfigData.bin"));
    sheet.DestroyWindow();
  }
}

// The card texts a sheet draws, and whether each showed whole.
struct CardText {
  std::string text;
  bool whole;
};
std::vector<CardText> g_cardTexts;
const MWnd* g_pCardSheet = nullptr;
void OnCardText(const tagMTEXTFIT* f) {
  if (f->u8Kind == MFW_FIT_TEXT && f->pWnd == g_pCardSheet && f->pu8Text)
    g_cardTexts.push_back({reinterpret_cast<const char*>(f->pu8Text), f->bFits});
}

TEST_F(ConfigurationSheet, CardsFollowTheApplicationTypeAndTheUserPageFiles) {
  const char* kSite1 =
      "<Configuration><Site><SiteNumber>1</SiteNumber><SiteName>Hall</SiteName></Site></Configuration>";
  const char* kSite20 = "<Configuration><Site><SiteNumber>20</SiteNumber></Site></Configuration>";
  const struct {
    const char* name;
    i32 type;
    const char* file;  // null: no user page file
    const char* xml;
    int cards;
    const char* last;
  } cases[] = {
      {"basic, no user pages", APPTYPE_BASIC, nullptr, nullptr, 5, "Layout"},
      {"basic, pages.xml with site 1", APPTYPE_BASIC, "pages.xml", kSite1, 6, "User's"},
      {"basic, pages.xml with only site 20", APPTYPE_BASIC, "pages.xml", kSite20, 5, "Layout"},
      {"basic, a single page file", APPTYPE_BASIC, "page3.xml", kSite20, 6, "User's"},
      {"basic, a page file that is no XML", APPTYPE_BASIC, "page2.xml", "<Configuration><Site>", 5, "Layout"},
      {"emergency, no user pages", APPTYPE_EMERGENCY, nullptr, nullptr, 6, "eMail"},
      {"emergency with user pages", APPTYPE_EMERGENCY, "pages.xml", kSite1, 7, "eMail"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_home.Path() + "user_resource");
    if (c.file) WritePages(c.file, c.xml);
    Data().m_u32ApplicationType = c.type;
    SystemWnd sheet;
    ASSERT_TRUE(
        sheet.Create(&Host().MainWnd(), SystemWnd::IDD, 0, 0, 800, 405, reinterpret_cast<const u8*>(""), 11));
    EXPECT_EQ(sheet.GetNumberOfPages(), c.cards);
    EXPECT_EQ(numpages, c.cards - (c.type == APPTYPE_EMERGENCY ? 1 : 0));
    EXPECT_FALSE(sheet.ValidatePageIndex(c.cards, 0));
    EXPECT_FALSE(sheet.ValidatePageIndex(0, 1));
    EXPECT_STREQ(reinterpret_cast<const char*>(sheet.GetCardText(c.cards - 1, 0, nullptr)), c.last);
    EXPECT_STREQ(reinterpret_cast<const char*>(sheet.GetCardText(4, 0, nullptr)),
                 c.type == APPTYPE_EMERGENCY ? "Emergency" : "Layout");
    // The last card's page: the e-mail page on an emergency panel, its
    // card shown whole in the row (seven cards are more than the sheet's
    // width holds: the row scrolls to it).
    g_cardTexts.clear();
    g_pCardSheet = &sheet;
    MfwSetTextFitObserver(OnCardText);
    sheet.SetActivePage(c.cards - 1, 0, true);
    ASSERT_NE(sheet.GetPageWnd(), nullptr);
    Host().Run(3);
    MfwSetTextFitObserver(nullptr);
    bool lastShown = false;
    for (const CardText& t : g_cardTexts) {
      EXPECT_TRUE(t.whole) << t.text;
      lastShown |= t.text == c.last;
    }
    EXPECT_TRUE(lastShown);
    if (c.type == APPTYPE_EMERGENCY) {
      EXPECT_EQ(sheet.GetPageWnd()->m_u16Id, EMAIL_TEMPLATE);
      SaveScreen(c.name);
    }
    // A scrolled row: its previous-cards button shows the cards before.
    if (sheet.m_i32FirstCard > 0) {
      const int first = sheet.m_i32FirstCard;
      Host().TapWindow([&] { return &sheet.m_btnPrev; });
      ASSERT_TRUE(Host().RunScript());
      Host().Run(3);
      EXPECT_EQ(sheet.m_i32FirstCard, first - 1);
      EXPECT_EQ(sheet.GetActivePage(), c.cards - 1);
    }
    sheet.DestroyWindow();
  }
}

TEST_F(ConfigurationSheet, EveryCardShowsItsOwnPageHeldByTheSheet) {
  // Each card's page: its class, the sheet's member that holds it and the
  // template it is built from.
  struct Card {
    const char* text;
    const std::type_info& type;
    MWnd* (*member)(SystemWnd&);
    u16 tmpl;
  };
  const Card display{"Display", typeid(MDisplaySettingsWnd),
                     [](SystemWnd& s) -> MWnd* { return &s.m_tDisplaySettingsWnd; }, DISPLAY_TEMPLATE};
  const Card system{"System", typeid(SystemPage), [](SystemWnd& s) -> MWnd* { return &s.m_tSystemPage; },
                    SystemPage::IDD};
  const Card tcpip{"TCP/IP", typeid(EthernetDlg), [](SystemWnd& s) -> MWnd* { return &s.m_tEthernetDlg; },
                   EthernetDlg::IDD};
  const Card user{"User's", typeid(UserPagesOnOff),
                  [](SystemWnd& s) -> MWnd* { return &s.m_tUserPagesOnOff; }, USERPAGES_TEMPLATE};
  const struct {
    const char* name;
    i32 type;
    const char* file;
    const char* xml;
    int userBox;           // the user page card's box of the defined page
    const char* userText;  // and its text
    std::vector<Card> cards;
  } cases[] = {
      {"basic",
       APPTYPE_BASIC,
       "pages.xml",
       "<Configuration><Site><SiteNumber>1</SiteNumber><SiteName>Hall</SiteName></Site></Configuration>",
       USERPAGES_FIRST_BOX,
       "Hall",
       {display,
        system,
        {"Names", typeid(NamePage), [](SystemWnd& s) -> MWnd* { return &s.m_tNamePage; }, NamePage::IDD},
        tcpip,
        {"Layout", typeid(LayoutPage), [](SystemWnd& s) -> MWnd* { return &s.m_tLayoutPage; },
         LAYOUTPAGE_TEMPLATE},
        user}},
      {"emergency",
       APPTYPE_EMERGENCY,
       "page3.xml",
       "<Configuration><Site><SiteNumber>9</SiteNumber></Site></Configuration>",
       USERPAGES_FIRST_BOX + 2,
       "undefined",
       {display,
        system,
        {"Names", typeid(NamePageEm), [](SystemWnd& s) -> MWnd* { return &s.m_tNamePageEm; },
         NAMEPAGEEM_TEMPLATE},
        tcpip,
        {"Emergency", typeid(EMFeaturesPage), [](SystemWnd& s) -> MWnd* { return &s.m_tFeaturesPage; },
         EMFEATURES_TEMPLATE},
        user,
        {"eMail", typeid(eMailDlg), [](SystemWnd& s) -> MWnd* { return &s.m_tMailDlg; }, EMAIL_TEMPLATE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_home.Path() + "user_resource");
    WritePages(c.file, c.xml);
    Data().m_u32ApplicationType = c.type;
    Data().m_u64PageMask = 0xFFFFull << 32 | 1;
    SystemWnd sheet;
    ASSERT_TRUE(
        sheet.Create(&Host().MainWnd(), SystemWnd::IDD, 0, 0, 800, 405, reinterpret_cast<const u8*>(""), 11));
    sheet.SetActivePage(0, 0, true);
    const int n = static_cast<int>(c.cards.size());
    ASSERT_EQ(sheet.GetNumberOfPages(), n);
    // Twice round with the footer's next key: every page is destroyed when
    // its card goes and built again from the same member when it returns.
    for (int step = 0; step < 2 * n; step++) {
      const int i = step % n;
      const Card& card = c.cards[i];
      SCOPED_TRACE(card.text);
      Host().Run(3);
      ASSERT_EQ(sheet.GetActivePage(), i);
      EXPECT_STREQ(reinterpret_cast<const char*>(sheet.GetCardText(i, 0, nullptr)), card.text);
      MWnd* page = sheet.GetPageWnd();
      ASSERT_NE(page, nullptr);
      EXPECT_TRUE(typeid(*page) == card.type) << typeid(*page).name();
      EXPECT_EQ(page, card.member(sheet));
      EXPECT_EQ(page->m_u16Id, card.tmpl);
      EXPECT_EQ(page->m_pParent, &sheet);
      EXPECT_EQ(page->m_rcWindow.left, sheet.m_rcPage.left + 2);
      if (card.type == typeid(UserPagesOnOff)) {
        // The site table was read from the user page file before the card
        // was built: the defined page is offered, the others are greyed out.
        auto& onOff = sheet.m_tUserPagesOnOff;
        EXPECT_STREQ(reinterpret_cast<const char*>(onOff.GetDlgItemText(c.userBox)), c.userText);
        EXPECT_TRUE(onOff.IsDlgItemEnabled(c.userBox));
        const int other = c.userBox == USERPAGES_FIRST_BOX ? USERPAGES_FIRST_BOX + 1 : USERPAGES_FIRST_BOX;
        EXPECT_FALSE(onOff.IsDlgItemEnabled(other));
      }
      if (step < n) SaveScreen(std::string(c.name) + "_card" + std::to_string(i));
      EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, FOOTER_KEY_NEXT_CARD), 0);
    }
    sheet.DestroyWindow();
    // The pages are members: the window is gone, the objects stay.
    for (const Card& card : c.cards) EXPECT_FALSE(MfwIsWindowAlive(card.member(sheet)));
  }
}

TEST_F(ConfigurationSheet, ReorderingKeepsTheOldOrderAndAddsNewLayoutsByNumber) {
  const u8 X = 255;
  const struct {
    const char* name;
    std::vector<int> enabled;                 // the mask's bits
    std::vector<std::pair<int, int>> before;  // layout, order byte; every other layout 255
    std::vector<std::pair<int, int>> after;   // every other layout 255
  } cases[] = {
      {"12 and 2 added behind 0, 1, 3",
       {0, 1, 2, 3, 12},
       {{0, 0}, {1, 1}, {3, 2}},
       {{0, 0}, {1, 1}, {3, 2}, {2, 3}, {12, 4}}},
      {"a removed layout closes the gap",
       {0, 3, 7},
       {{0, 0}, {1, 1}, {3, 2}, {7, 3}},
       {{0, 0}, {3, 1}, {7, 2}}},
      {"a shared byte is kept by both, the next fill from larger bytes",
       {4, 5, 6, 9},
       {{4, 0}, {5, 0}, {6, 5}, {9, 9}},
       {{4, 0}, {5, 0}, {6, 1}, {9, 2}}},
      {"a gap before a shared byte is closed by the lower layout",
       {4, 5},
       {{4, 1}, {5, 1}},
       {{4, 0}, {5, 1}}},
      {"order bytes above 63 count as new", {2, 40}, {{2, 100}, {40, 64}}, {{2, 0}, {40, 1}}},
      {"the old order wins over the layout numbers",
       {1, 8, 30},
       {{30, 0}, {8, 3}, {1, 7}},
       {{30, 0}, {8, 1}, {1, 2}}},
      {"an empty mask empties the cycle", {}, {{0, 0}, {1, 1}, {2, 2}}, {}},
      {"all 64 layouts",
       [] {
         std::vector<int> v;
         for (int l = 0; l < 64; l++) v.push_back(l);
         return v;
       }(),
       {{63, 0}},
       [] {
         std::vector<std::pair<int, int>> v{{63, 0}};
         for (int l = 0; l < 63; l++) v.push_back({l, l + 1});
         return v;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Data().m_u64PageMask = 0;
    for (int l : c.enabled) Data().m_u64PageMask |= 1ull << l;
    for (u8& o : Data().m_au8LayoutOrder) o = X;
    for (const auto& b : c.before) Data().m_au8LayoutOrder[b.first] = static_cast<u8>(b.second);
    SystemWnd::ReorderLayouts(Data());
    std::vector<int> want(64, X), got(64);
    for (const auto& a : c.after) want[a.first] = a.second;
    for (int l = 0; l < 64; l++) got[l] = Data().m_au8LayoutOrder[l];
    EXPECT_EQ(got, want);
  }
}

// A factory-fresh panel: "Cleaning" taken out of the cycle on the Layout card
// stays out after a restart from the stored file and over any number of
// visits to the configuration, and the card shows it unticked.
TEST_F(ConfigurationSheet, ALayoutTakenOutOfTheCycleStaysOutAfterARestart) {
  Open();
  const std::vector<u32> factory = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(Cycle(), factory);
  const int cleaning = LayoutPage::s_ai32PageBox[13];
  ToCard(SystemWnd::CARD_LAYOUT);
  ASSERT_TRUE(CardPage()->GetDlgItemCheck(cleaning));
  TapCard(cleaning);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_FALSE(CardPage()->GetDlgItemCheck(cleaning));
  TapFooter(ID_HOME);
  const std::vector<u32> without = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 14};
  EXPECT_EQ(Cycle(), without);

  Restart();
  EXPECT_EQ(Cycle(), without);
  for (int visit = 0; visit < 3; visit++) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    ToCard(SystemWnd::CARD_LAYOUT);
    EXPECT_FALSE(CardPage()->GetDlgItemCheck(cleaning));
    EXPECT_TRUE(CardPage()->GetDlgItemCheck(LayoutPage::s_ai32PageBox[14]));
    if (visit == 0) SaveScreen("layout_card_after_restart");
    TapFooter(ID_HOME);
    EXPECT_EQ(Cycle(), without);
  }
  Restart();
  EXPECT_EQ(Cycle(), without);
}

// The PIN of the configuration lock changed on the Display card: an empty
// pad, 0 and an eighth digit are refused with a message and keep the old
// PIN; seven digits are taken. Then the lock: OK on an empty pad and eight
// digits do not open it, the new PIN does.
TEST_F(ConfigurationSheet, ANewPinHasOneToSevenDigitsAndNoEmptyPadOpensTheLock) {
  Open();
  const struct {
    const char* name;
    const char* typed;  // on the new-PIN pad (and again on the third when taken)
    bool taken;
    i32 pin;
  } cases[] = {{"empty pad", "", false, 7395},
               {"zero", "0", false, 7395},
               {"zeros", "0000", false, 7395},
               {"eight digits", "12345678", false, 7395},
               {"seven digits", "1234567", true, 1234567}};
  ToCard(SystemWnd::CARD_DISPLAY);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(CardPage(), nullptr);
    // The lock box off first (switching off asks nothing), then on.
    if (CardPage()->GetDlgItemCheck(DISPLAY_ID_CONFIG_LOCK)) {
      TapCard(DISPLAY_ID_CONFIG_LOCK);
      ASSERT_TRUE(Host().RunScript());
    }
    TapCard(DISPLAY_ID_CONFIG_LOCK);
    TapIdOf(MMB_WINDOW_ID, MDLG_YES);
    TypeOnPad("7395");
    TypeOnPad(c.typed);
    if (c.taken) TypeOnPad(c.typed);
    std::string told;
    if (!c.taken) {
      WhenModal(MMB_WINDOW_ID).Wait(40).Call([&] {
        if (auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()))
          told = reinterpret_cast<const char*>(box->m_pu8Text);
        SaveScreen(std::string("refused ") + c.name);
      });
      TapIdOf(MMB_WINDOW_ID, MDLG_OK);
    }
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    EXPECT_EQ(Data().m_u32ConfigPin, c.pin);
    EXPECT_EQ(told, c.taken ? "" : "A PIN has 1 to 7 digits\nand is not 0.\nThe PIN has not been changed.");
    // The lock stays on either way.
    EXPECT_EQ(Data().m_u8ConfigLock, 1);
    EXPECT_TRUE(CardPage()->GetDlgItemCheck(DISPLAY_ID_CONFIG_LOCK));
  }
  TapFooter(ID_HOME);
  MdimoraAppData stored;
  stored.vSetFactoryDefaults();
  ASSERT_EQ(MConfigData::tLoad(stored), MConfigData::LOADED);
  EXPECT_EQ(stored.m_u32ConfigPin, 1234567);
  EXPECT_EQ(stored.m_u8ConfigLock, 1);

  const struct {
    const char* typed;
    bool opens;
  } locks[] = {{"", false}, {"0", false}, {"12345678", false}, {"1234567", true}};
  for (const auto& l : locks) {
    SCOPED_TRACE(std::string("lock pad ") + l.typed);
    ASSERT_NE(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_SETTINGS));
    QueueTapKey(wnd, ID_SETTINGS);
    TypeOnPad(l.typed);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_EQ(wnd.m_u32CurLayout == LAYOUT_SETTINGS, l.opens);
  }

  // A configuration an older panel stored with the PIN 0: after the start
  // the empty pad still opens nothing, and the lock takes its factory PIN.
  TapKey(wnd, ID_HOME);
  Data().m_u32ConfigPin = 0;
  ASSERT_TRUE(Data().bSaveAll());
  Restart();
  ASSERT_EQ(Data().m_u8ConfigLock, 1);
  for (const char* typed : {"", "7395"}) {
    SCOPED_TRACE(std::string("after the start ") + typed);
    QueueTapKey(wnd, ID_SETTINGS);
    TypeOnPad(typed);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_EQ(wnd.m_u32CurLayout == LAYOUT_SETTINGS, *typed != 0);
  }
}

// The dimming keys' dialog, opened by ticking "Dim" on the Layout card, takes
// the four groups it says it takes and refuses a fifth; the dimming key then
// switches those four groups on both buses.
TEST_F(ConfigurationSheet, TheDimKeysTakeTheFourGroupsTheirDialogNames) {
  // The serial link runs on real time: the passes are many.
  NewHost(50000000);
  theSystem.SetLanguage(1, false);
  StartWithSimulator(
      "gear A short=1 type=6 groups=0,1,2,3,4 level=0\n"
      "gear B short=2 type=6 groups=0,4 level=0\n");
  Data().m_u8ConfigLock = 0;
  Open();
  ToCard(SystemWnd::CARD_LAYOUT);
  // A new panel has the dimming keys: off, and on again opens the dialog.
  ASSERT_TRUE(CardPage()->GetDlgItemCheck(LAYOUTPAGE_DIM));
  TapCard(LAYOUTPAGE_DIM);
  ASSERT_TRUE(Host().RunScript());
  TapCard(LAYOUTPAGE_DIM);
  std::string note;
  WhenModal(ONOFF_DIM).Call(
      [&] { note = reinterpret_cast<const char*>(ptModalCtrl(ONOFF_DIM_NOTE)->GetWindowText()); });
  for (int g = 0; g < 5; g++) TapIdOf(ONOFF_DIM, ONOFF_GROUP_FIRST + g);
  std::vector<bool> ticked;
  Host().Wait(40).Call([&] {
    for (int g = 0; g < 5; g++) {
      MWnd* b = ptModalCtrl(ONOFF_GROUP_FIRST + g);
      ticked.push_back(b && static_cast<MCheckBox*>(b)->GetCheck());
    }
    SaveScreen("dim_dialog");
  });
  TapIdOf(ONOFF_DIM, MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(note, "(4 groups max.)");
  EXPECT_EQ(ticked, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(Data().m_i32DimKeyMode, KEYMODE_GROUPS);
  EXPECT_EQ(Data().m_u32DimKeyGroupMask, 0x000Fu);
  TapFooter(ID_HOME);
  ASSERT_EQ(wnd.m_u32CurLayout, 0u);
  Sim().vClearLog();
  TapKey(wnd, ID_DIM_UP);
  EXPECT_EQ(Frames(0), "8105 8305 8505 8705");
  EXPECT_EQ(Frames(1), "8105 8305 8505 8705");
}

}  // namespace
