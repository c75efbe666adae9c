// The pages the main window shows beside its own: the device search and the
// group assignment or zone page on the configuration layouts, the user pages
// and the DT8 colour page in the page cycle. Each is reached from the home
// screen by touches through the real message path, against the interface
// simulator, and each screen is saved as a PNG in the build tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AddressWnd.h"
#include "DevSearchDlg.h"
#include "GroupSelect.h"
#include "HomeLayouts.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MDT8ColorPage.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MTimeAndDatePickerDlgNew.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "RgbWafDlg.h"
#include "UserPage.h"
#include "ZonePage.h"

using namespace homelayout;

namespace {

class HomeWiring : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    vInitUserPage();
    vResetUserKeyPressCode();
    vSetUserPageReporter([](const char*) {});
  }
  void TearDown() override {
    if (open) wnd.DestroyWindow();
    vSetUserPageReporter(nullptr);
    PageTest::TearDown();
  }
  // With the simulator the clock is the real one: searches and holds take
  // many passes.
  void StartWithGear(const char* gear) {
    NewHost(50000000);
    StartWithSimulator(gear);
  }
  void Open() {
    theSystem.SetLanguage(1, false);
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    open = true;
    Host().Run(3);
  }
  // A tap on a key of the page shown (the main window's skin, or the DT8
  // colour page's, which carries its own frame), a hold of such a key for ms,
  // and a tap on a footer button; each with two passes more.
  void TapKey(int id) {
    PageTest::TapKey(wnd.tFrameWnd(), id);
    Host().Run(2);
  }
  void HoldKey(int id, u32 ms) {
    const tagMPOINT at = tKeyCentre(wnd.tFrameWnd(), id);
    ASSERT_GE(at.x, 0);
    Host().PenDown(at.x, at.y).Wait(ms).PenUp(at.x, at.y);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
  }
  void TapFooter(int id) {
    PageTest::TapFooter(wnd, id);
    Host().Run(2);
  }
  // Home -> settings (the PIN while the lock is closed) -> the settings menu.
  void OpenSettingsMenu() {
    MRect r{-1, -1, -1, -1};
    wnd.GetControlRect(ID_SETTINGS, &r);
    ASSERT_GE(r.left, 0);
    Host().Tap(r.left + 5, r.top + 5);
    if (wnd.m_u8Locked) {
      WhenModal(MNUMPAD_TEMPLATE);
      for (char c : std::to_string(Data().m_u32ConfigPin)) TapId(MNUMPAD_ID_DIGIT0 + (c - '0'));
      TapId(100);
    }
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
  }
  // The settings menu -> device search -> a grouping-only run -> "Edit Groups".
  void SearchAndEditGroups() {
    OpenSettingsMenu();
    TapKey(ID_MENU_ADDRESSING);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_DEVICE_SEARCH);
    auto* sheet = dynamic_cast<DevSearchWnd*>(wnd.m_pActivePage);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->ptPage(), nullptr);
    DevSearchDlg& page = *sheet->ptPage();
    TapCtrl(page, IDC_SEARCH_METHOD_GROUPING);
    TapCtrl(page, IDC_SEARCH_START);
    Host()
        .When(Slowly([] {
          MWnd* w = ptModalCtrl(100);
          return w && w->IsWindowEnabled();
        }))
        .Wait(40);
    TapId(IDC_PROGRESS_EDIT_GROUPS);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
  }
  MdimoraWnd wnd;
  bool open = false;
};

const char* const kGear = "gear A short=1 type=6 groups=1\ngear B short=2 type=6 groups=2\n";

TEST_F(HomeWiring, TheDeviceSearchLeadsToTheGroupAssignmentAndHomeLeavesIt) {
  StartWithGear(kGear);
  Data().m_u8ConfigLock = 1;
  Open();
  OpenSettingsMenu();
  TapKey(ID_MENU_ADDRESSING);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_DEVICE_SEARCH);
  ASSERT_NE(wnd.m_pActivePage, nullptr);
  EXPECT_EQ(wnd.m_pActivePage->m_u16Id, DEVSEARCH_SHEET_ID);
  const MRect r = wnd.m_pActivePage->m_rcWindow;
  EXPECT_EQ(r.right - r.left, 800);
  EXPECT_EQ(r.bottom - r.top, 405);
  // The sheet reports no footer slots: home and settings only.
  EXPECT_EQ(wnd.m_u8FooterButtonCount, 2);
  SaveScreen("device_search");
  // Home and settings are the way out; the settings menu opens without a
  // second PIN (the lock stays open until the home key).
  TapFooter(ID_SETTINGS);
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
  EXPECT_EQ(wnd.m_pActivePage, nullptr);

  SearchAndEditGroups();
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_ADDRESSING);
  auto* sheet = dynamic_cast<AddressWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->m_u16Id, ADDRESSWND_ID);
  EXPECT_NE(sheet->ptPage(), nullptr);
  // The sheet took the search's hand-over.
  EXPECT_EQ(Data().m_u32PageHandOver, -1);
  // Home, settings and the key of the combined-lamp page at x 731.
  EXPECT_EQ(wnd.m_u8FooterButtonCount, 3);
  ASSERT_NE(ptFooterButton(wnd, FOOTER_KEY_COMBINED_LAMPS), nullptr);
  EXPECT_EQ(ptFooterButton(wnd, FOOTER_KEY_COMBINED_LAMPS)->m_rcWindow.left, 731);
  SaveScreen("group_assignment");
  // The combined-lamp page opens from here and its back key returns.
  TapFooter(FOOTER_KEY_COMBINED_LAMPS);
  EXPECT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_COMBINED_LAMP));
  SaveScreen("combined_lamps");
  TapKey(ID_CL_BACK);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_ADDRESSING);
  TapFooter(ID_HOME);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  EXPECT_EQ(wnd.m_pActivePage, nullptr);
  // Home re-armed the lock: the settings ask again.
  EXPECT_EQ(wnd.m_u8Locked, 1);
}

TEST_F(HomeWiring, TheZonePageGetsItsFooterKeysAndIsAskedBeforeItIsLeft) {
  StartWithGear(kGear);
  Data().m_u32ApplicationType = APPTYPE_COLOR;
  Data().m_u8ConfigLock = 0;
  Open();
  SearchAndEditGroups();
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_ADDRESSING);
  auto* zone = dynamic_cast<ZonePage*>(wnd.m_pActivePage);
  ASSERT_NE(zone, nullptr);
  // The zone page does not read the hand-over; it is used up all the same,
  // so that the colour scene page does not take it for one of its own.
  EXPECT_EQ(Data().m_u32PageHandOver, -1);
  // Its slots: choose the zone at x 290, save it at x 369, and the
  // combined-lamp page.
  ASSERT_EQ(wnd.m_u8FooterButtonCount, 5);
  ASSERT_NE(ptFooterButton(wnd, PAGE_CMD_LOAD), nullptr);
  ASSERT_NE(ptFooterButton(wnd, PAGE_CMD_SAVE), nullptr);
  EXPECT_EQ(ptFooterButton(wnd, PAGE_CMD_LOAD)->m_rcWindow.left, 290);
  EXPECT_EQ(ptFooterButton(wnd, PAGE_CMD_SAVE)->m_rcWindow.left, 369);
  SaveScreen("zone_page");
  // A footer key of the page is passed on to it: the zone chooser opens.
  QueueTapFooter(wnd, PAGE_CMD_LOAD);
  WhenModal(GROUPSELECT_TEMPLATE);
  Host().Wait(100).Call([this] { SaveScreen("zone_chooser"); });
  TapId(101);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_ADDRESSING);
  // Unsaved edits: home asks, Cancel keeps the page, OK leaves it.
  zone->m_bChanged = 1;
  QueueTapFooter(wnd, ID_HOME);
  TapId(PAGE_ANSWER_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_ADDRESSING);
  EXPECT_EQ(wnd.m_pActivePage, zone);
  QueueTapFooter(wnd, ID_HOME);
  TapId(100);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  EXPECT_EQ(wnd.m_pActivePage, nullptr);
}

TEST_F(HomeWiring, ALayoutWithoutAPageShowsTheDefaultFooterSlots) {
  Open();
  // Layout 72 has no page: home and settings, then the default slots with
  // images (previous and next); slot 0 has none and adds no key.
  wnd.m_u32CurLayout = 72;
  wnd.vSetPageContent(72, true);
  EXPECT_EQ(wnd.m_pActivePage, nullptr);
  ASSERT_EQ(wnd.m_u8FooterButtonCount, 4);
  const int ids[] = {ID_HOME, ID_SETTINGS, ID_PREV, ID_NEXT};
  const int xs[] = {25, 142, 598, 731};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(wnd.m_atFooterButton[i].m_u16Id, ids[i]);
    EXPECT_EQ(wnd.m_atFooterButton[i].m_rcWindow.left, xs[i]);
  }
  SaveScreen("layout72");
  // The home key is not covered by anything.
  TapFooter(ID_HOME);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
}

// Three user pages: site 1 with a group key and a link to site 2, site 2
// with the group selector, site 3 offered in the cycle but not in the mask.
std::string Button(int x, int y, const std::string& name, const std::string& body) {
  return "<Button><Name>" + name + "</Name><Coordinates><UpperLeftX>" + std::to_string(x) +
         "</UpperLeftX><UpperLeftY>" + std::to_string(y) + "</UpperLeftY><BottomRightX>" +
         std::to_string(x + 300) + "</BottomRightX><BottomRightY>" + std::to_string(y + 80) +
         "</BottomRightY></Coordinates>" + body + "</Button>";
}
const std::string kUserPages =
    "<Configuration>"
    "<Site><SiteNumber>1</SiteNumber>" +
    Button(89, 63, "Ceiling",
           "<Function><Type>0</Type><ShowStatus>Yes</ShowStatus></Function>"
           "<OnCmd><Cmd>5</Cmd></OnCmd><OffCmd><Cmd>0</Cmd></OffCmd>"
           "<Destination><Address>G1</Address></Destination>") +
    Button(89, 200, "To page 2", "<Function><Type>255</Type></Function><Link><UserPage>2</UserPage></Link>") +
    "</Site>"
    "<Site><SiteNumber>2</SiteNumber>"
    "<AddressSelector><UpperLeftX>250</UpperLeftX><UpperLeftY>300</UpperLeftY>"
    "<BottomRightX>450</BottomRightX><BottomRightY>353</BottomRightY></AddressSelector>" +
    Button(89, 63, "Second",
           "<Function><Type>0</Type></Function><OnCmd><Cmd>5</Cmd></OnCmd><OffCmd><Cmd>0</Cmd></OffCmd>") +
    "</Site>"
    "<Site><SiteNumber>3</SiteNumber>" +
    Button(89, 63, "Third", "<Function><Type>0</Type></Function>") + "</Site></Configuration>";

std::string KeyText(MSkinableWnd& w, int id) {
  MSkin* s = w.GetSkin();
  const int i = s ? s->GetIndexOfControlID(id) : -1;
  return i >= 0 ? reinterpret_cast<const char*>(s->m_aControls[i].m_au8Text) : "<none>";
}

TEST_F(HomeWiring, UserPagesTakeTheirPlaceInTheCycleAndTheirKeysWork) {
  StartWithGear(kGear);
  m_home.Write("user_resource/pages.xml", kUserPages);
  // Factory cycle (0-3, 6-15 at 0-13), then user pages 1, 3 and 2; page 3 is
  // not offered in the mask.
  Data().m_au8LayoutOrder[32] = 14;
  Data().m_au8LayoutOrder[34] = 15;
  Data().m_au8LayoutOrder[33] = 16;
  Data().m_u64PageMask |= (1ull << 32) | (1ull << 33);
  Open();
  ASSERT_EQ(wnd.m_u32CurLayout, 0u);
  // Backwards from the first page: user page 2, then page 3 is passed over.
  const struct {
    int key;
    u32 layout;
    const char* first;
  } steps[] = {
      {ID_PREV, 33, "Second"}, {ID_PREV, 32, "Ceiling"}, {ID_NEXT, 33, "Second"}, {ID_NEXT, 0, nullptr}};
  for (const auto& st : steps) {
    TapKey(st.key);
    EXPECT_EQ(wnd.m_u32CurLayout, st.layout);
    if (st.first) {
      EXPECT_EQ(KeyText(wnd, USER_KEY_FIRST_ID), st.first);
    }
    if (st.layout == 32) SaveScreen("user_page1");
    // Without page numbers (the factory setting) the bar between the arrow
    // keys is bare, as on the home pages.
    if (st.first) {
      for (int x = 671; x < 729; x += 4) {
        EXPECT_EQ(HeadlessHost::Pixel(x, 442), HeadlessHost::Pixel(585, 442)) << x;
      }
    }
  }
  // On user page 1 the group key switches group 1 on both buses, and the
  // link shows user page 2.
  TapKey(ID_PREV);
  TapKey(ID_PREV);
  ASSERT_EQ(wnd.m_u32CurLayout, 32u);
  Sim().vClearLog();
  TapKey(USER_KEY_FIRST_ID);
  EXPECT_EQ(Frames(0), "8305");
  EXPECT_EQ(Frames(1), "8305");
  EXPECT_TRUE(wnd.IsControlStyleSet(USER_KEY_FIRST_ID, USER_KEY_LIT));
  TapKey(USER_KEY_FIRST_ID + 1);
  EXPECT_EQ(wnd.m_u32CurLayout, 33u);
  EXPECT_EQ(KeyText(wnd, USER_KEY_FIRST_ID), "Second");
  // Page 2's selector: its arrows are footer buttons of the main window,
  // stepping the group of every key and showing its name.
  ASSERT_NE(ptFooterButton(wnd, USER_SELECTOR_NEXT), nullptr);
  ASSERT_NE(ptFooterButton(wnd, USER_SELECTOR_PREV), nullptr);
  EXPECT_EQ(KeyText(wnd, USER_SELECTOR_TEXT), "All");
  SaveScreen("user_page2");
  TapFooter(USER_SELECTOR_NEXT);
  EXPECT_EQ(address_selector.group, 0);
  EXPECT_EQ(KeyText(wnd, USER_SELECTOR_TEXT), Data().m_au8GroupName[0]);
  Sim().vClearLog();
  TapKey(USER_KEY_FIRST_ID);
  EXPECT_EQ(Frames(0), "8105");
  // Leaving the page takes its selector buttons away.
  TapKey(ID_NEXT);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  EXPECT_EQ(ptFooterButton(wnd, USER_SELECTOR_NEXT), nullptr);
}

TEST_F(HomeWiring, TheDT8ColourPageShowsOnItsLayoutAndItsKeysReachItsHandler) {
  StartWithGear(kGear);
  std::fill(std::begin(Data().m_au8LayoutOrder), std::end(Data().m_au8LayoutOrder), NO_POSITION);
  Data().m_au8LayoutOrder[0] = 0;
  Data().m_au8LayoutOrder[LAYOUT_DT8] = 1;
  Data().m_u16GroupContainRgbDeviceMask = 1u << 3;
  Data().m_u32FeatureFlags |= 1;  // the dimming keys
  Data().m_i32DimKeyMode = 0;
  Open();
  TapKey(ID_NEXT);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_DT8);
  MDT8ColorPage* page = wnd.ptDT8Page();
  ASSERT_NE(page, nullptr);
  // The page carries the home bar without the running indicator.
  for (int id : {ID_HOME, ID_SETTINGS, ID_PREV, ID_NEXT, ID_DATE_TIME})
    EXPECT_NE(page->GetSkin()->ptFindControl(id), nullptr) << id;
  EXPECT_EQ(page->GetSkin()->ptFindControl(ID_RUNNING), nullptr);
  EXPECT_NE(page->GetSkin()->ptFindControl(MDT8ColorPage::ID_DIM_UP), nullptr);
  SaveScreen("dt8");
  // A click on "next target" reaches the page as a click.
  TapKey(MDT8ColorPage::ID_NEXT);
  EXPECT_EQ(page->m_u8Dt8TargetAddr, 3);
  // A hold of "dim up": the first repeat is a press (ON AND STEP UP), the
  // further ones are held-on presses (UP), the release after it sends nothing.
  Sim().vClearLog();
  HoldKey(MDT8ColorPage::ID_DIM_UP, 750);
  const std::string held = Frames(0);
  EXPECT_EQ(held.substr(0, 9), "FF08 FF01") << held;
  for (size_t at = 5; at < held.size(); at += 5) EXPECT_EQ(held.substr(at, 4), "FF01") << held;
  Sim().vClearLog();
  TapKey(MDT8ColorPage::ID_DIM_UP);
  EXPECT_EQ(Frames(0), "FF08");
  EXPECT_FALSE(page->IsControlStyleSet(MDT8ColorPage::ID_DIM_UP, ST_LIT));
  // A frame heard while the page's RGBWAF dialog is open leaves the page
  // (the dialog's owner) alone.
  QueueTapKey(*page, MDT8ColorPage::ID_RGBWAF);
  WhenModal(RgbWafDlg::TEMPLATE_ID);
  Host()
      .Call([this] {
        MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, 0xFF05);
        wnd.vTakeBusMonitorFrame();
      })
      .Key(0xFF1B);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  EXPECT_EQ(wnd.ptDT8Page(), page);
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_DT8);
  // The page's OFF key is the main window's.
  Sim().vClearLog();
  TapKey(ID_OFF);
  const std::string off = Frames(0);
  ASSERT_GE(off.size(), 4u);
  EXPECT_EQ(off.substr(off.size() - 4), "FE00") << off;  // level 0 by broadcast, after its fade time
  // The home bar's next key leaves the page.
  TapKey(ID_NEXT);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  EXPECT_EQ(wnd.ptDT8Page(), nullptr);
}

// The date and time key of the settings menu: OK after only a look (or after
// a field stepped and stepped back) leaves the panel's clock to run on as it
// did; OK after an edit sets it to the fields plus the time since they were
// read (the dialog's opening), so the clock moves by the steps alone, however
// long the user looked before or after them. The clock here is the host
// layer's test clock; setting it is journalled as the panel's save-rtc script.
TEST_F(HomeWiring, TheDateAndTimeDialogSetsTheClockOnlyAfterAnEdit) {
  const struct {
    const char* name;
    u32 lookBeforeMs;        // a look at the dialog before the steps
    std::vector<int> steps;  // arrows tapped then
    bool set;
    int moved;  // seconds the fields were moved by the steps
  } cases[] = {{"a look", 0, {}, false, 0},
               {"stepped and back",
                0,
                {MTimeAndDatePickerDlgNew::IDC_MINUTE_UP, MTimeAndDatePickerDlgNew::IDC_MINUTE_DOWN},
                false,
                0},
               {"a minute on", 0, {MTimeAndDatePickerDlgNew::IDC_MINUTE_UP}, true, 60},
               {"an hour back", 0, {MTimeAndDatePickerDlgNew::IDC_HOUR_DOWN}, true, -3600},
               {"a 20 s look, then a minute on", 20000, {MTimeAndDatePickerDlgNew::IDC_MINUTE_UP}, true, 60},
               {"a 20 s look, then stepped and back",
                20000,
                {MTimeAndDatePickerDlgNew::IDC_SECOND_UP, MTimeAndDatePickerDlgNew::IDC_SECOND_DOWN},
                false,
                0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (open) wnd.DestroyWindow();
    open = false;
    NewHost();
    const time_t start = 1751284800;  // 30.06.2025 12:00:00 UTC
    hosttest::SetWallClock(start);
    hosttest::ClearJournal();
    Open();
    OpenSettingsMenu();
    Host().Run(60);  // the framework's time follows the clock
    const time_t opened = HostWallNow();
    QueueTapKey(wnd.tFrameWnd(), ID_DATE_TIME_KEY);
    WhenModal(MTimeAndDatePickerDlgNew::IDD);
    if (c.lookBeforeMs) Host().PassMs(500).Wait(c.lookBeforeMs).PassMs(HeadlessHost::kPassMs);
    for (int id : c.steps) TapIdOf(MTimeAndDatePickerDlgNew::IDD, id);
    // Half a minute looking at the dialog.
    Host().PassMs(500).Wait(30000).PassMs(HeadlessHost::kPassMs);
    Host().Call([&] { SaveScreen(c.name); });
    time_t ok = 0;
    Host().Call([&] { ok = HostWallNow(); });
    TapIdOf(MTimeAndDatePickerDlgNew::IDD, MDLG_OK);
    ASSERT_TRUE(Host().RunScript());
    const time_t after = HostWallNow();
    bool journalled = false;
    for (const std::string& l : hosttest::JournalLines()) journalled |= l == "/etc/init.d/save-rtc.sh";
    EXPECT_EQ(journalled, c.set);
    EXPECT_GE(ok - opened, 30);
    // Set or not, the clock is where it would be without the dialog, moved
    // by the steps.
    EXPECT_NEAR(static_cast<double>(after), static_cast<double>(ok + c.moved), 2.0);
  }
}

// The DT8 colour page with the page numbers shown and the configuration
// lock on (both set on the configuration cards): holding its page number
// asks the PIN before the reordering starts, and behind the pad the number
// keeps the colour of the dimmed footer instead of the black of a pressed
// key, which the dark footer would swallow.
TEST_F(HomeWiring, TheColourPagesHeldPageNumberStaysReadableBehindThePinPad) {
  Data().m_u8ConfigLock = 1;
  Data().vSetPageNumberingVisibiliety(true);
  Open();
  while (wnd.m_u32CurLayout != LAYOUT_DT8) TapKey(ID_NEXT);
  MRect r{-1, -1, -1, -1};
  wnd.tFrameWnd().GetControlRect(ID_PAGE_NUMBER, &r);
  ASSERT_GE(r.left, 0);
  const tagMPOINT at = tKeyCentre(wnd.tFrameWnd(), ID_PAGE_NUMBER);
  // The number's ink against its ground: darker (black) or lighter.
  int darker = -1, lighter = -1;
  auto light = [](u32 p) { return static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)); };
  Host().PenDown(at.x, at.y).Wait(2000);
  WhenModal(MNUMPAD_TEMPLATE).Wait(100).Call([&] {
    SaveScreen("pad");
    const int ground = light(HeadlessHost::Pixel(r.left + 1, r.top + 1));
    darker = lighter = 0;
    for (int y = r.top; y <= r.bottom; y++)
      for (int x = r.left; x <= r.right; x++) {
        const int l = light(HeadlessHost::Pixel(x, y));
        darker += l < ground - 15;
        lighter += l > ground + 15;
      }
  });
  TapId(MDLG_CANCEL);
  Host().PenUp(at.x, at.y);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(darker, 0);
  EXPECT_GT(lighter, 20);
  // Esc kept the lock and started no reordering.
  EXPECT_EQ(wnd.m_u8ReorderState, 0);
  EXPECT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_DT8));
}

}  // namespace
