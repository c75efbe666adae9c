// The home screen through the real message path: taps on its keys reach the
// buses as frames at the interface simulator, the page cycle and the lock
// behave, and each screen is saved as a PNG in the build tree.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BackBuffer.h"
#include "HomeLayouts.h"
#include "LDevice.h"
#include "LDisplay.h"
#include "MConfigData.h"
#include "MDT8ColorPage.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MTime.h"
#include "MTimeAndDatePickerDlgNew.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "ScreenCompare.h"
#include "ScreenSaverDlg.h"
#include "SequenceStatus.h"
#include "UserKeys.h"
#include "UserPage.h"

using namespace homelayout;

namespace {

class HomeScreen : public PageTest {
 protected:
  void Open() {
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
  }
  void TearDown() override {
    wnd.DestroyWindow();
    PageTest::TearDown();
  }
  bool Has(int id) { return wnd.GetSkin() && wnd.GetSkin()->ptFindControl(id); }
  // A user page file whose site 1 is offered as user page 1 (layout 32),
  // right before the first home page in the cycle.
  void OfferUserPage(const std::string& xml) {
    m_home.Write("user_resource/pages.xml", xml);
    Data().m_u64PageMask |= u64(1) << 32;
    Data().m_au8LayoutOrder[32] = 14;
  }
  // The texts a field shows over six status ticks of 250 ms.
  std::set<std::string> TextsOverASecondAndAHalf(const std::function<std::string()>& text) {
    std::set<std::string> shown;
    for (int i = 0; i < 6; ++i) {
      Host().Wait(250);
      EXPECT_TRUE(Host().RunScript());
      shown.insert(text());
    }
    return shown;
  }
  int Width(int id) {
    MRect r{-1, -1, -1, -1};
    wnd.GetControlRect(id, &r);
    return r.right - r.left;
  }
  MdimoraWnd wnd;
};

TEST_F(HomeScreen, SceneAndOffKeysReachBothBuses) {
  StartWithSimulator("gear A short=1 type=6 groups=1 level=0\ngear B short=1 type=6 groups=1 level=0\n");
  Open();
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  SaveScreen("scenes");
  TapKey(wnd, ID_SCENE_FIRST + 2);
  // The fade time 0 goes first (DTR, STORE DTR AS FADE TIME twice), then
  // GO TO SCENE 2 by broadcast.
  EXPECT_EQ(Frames(0), "A300 FF2E FF2E FF12");
  EXPECT_EQ(Frames(1), "A300 FF2E FF2E FF12");
  EXPECT_TRUE(wnd.IsControlStyleSet(ID_SCENE_FIRST + 2, ST_LIT));
  SaveScreen("scene3_lit");
  Sim().vClearLog();
  TapKey(wnd, ID_OFF);
  EXPECT_EQ(Frames(0), "FE00");
  EXPECT_EQ(Frames(1), "FE00");
  EXPECT_FALSE(wnd.IsControlStyleSet(ID_SCENE_FIRST + 2, ST_LIT));
  EXPECT_EQ(Data().m_i32ActiveSceneCmd, -1);
}

TEST_F(HomeScreen, NextAndPreviousFollowTheCycleAndSkipLayoutsWithoutAPage) {
  Open();
  // Factory order: 0-3, 6-15 at positions 0-13; 6 has no page.
  const u32 forward[] = {1, 2, 3, 7, 8, 9, 10, 11, 12, 13};
  for (u32 want : forward) {
    TapKey(wnd, ID_NEXT);
    EXPECT_EQ(wnd.m_u32CurLayout, want);
    SaveScreen("layout" + std::to_string(want));
  }
  for (int i = 0; i < 7; i++) TapKey(wnd, ID_PREV);
  EXPECT_EQ(wnd.m_u32CurLayout, 3u);
}

TEST(HomeLayouts, NeighboursWrapAndTiesGoToTheLowerLayout) {
  HeadlessHost host;
  MdimoraAppData d;
  vSetAppData(&d);
  MdimoraWnd w;
  std::fill(std::begin(d.m_au8LayoutOrder), std::end(d.m_au8LayoutOrder), 255);
  EXPECT_EQ(w.u32GetNextLayout(5), 0u);
  EXPECT_EQ(w.u32GetStartLayout(), 0u);
  d.m_au8LayoutOrder[2] = 0;
  d.m_au8LayoutOrder[11] = 1;
  d.m_au8LayoutOrder[40] = 2;
  d.m_au8LayoutOrder[9] = 1;  // shares position 1: 9 wins over 11
  EXPECT_EQ(w.u32GetNextLayout(2), 9u);
  EXPECT_EQ(w.u32GetNextLayout(9), 40u);
  EXPECT_EQ(w.u32GetNextLayout(40), 2u);
  EXPECT_EQ(w.u32GetPrevLayout(2), 40u);
  EXPECT_EQ(w.m_u8LayoutDirection, 0);
  EXPECT_EQ(w.u32GetNextLayout(LAYOUT_BEFORE_FIRST), 2u);
  EXPECT_EQ(w.u32GetStartLayout(), 2u);
  vSetAppData(nullptr);
}

TEST_F(HomeScreen, TheDimmingOptionNarrowsTheSceneKeysAndAddsTheDimmingKeys) {
  for (bool dim : {false, true}) {
    Data().m_u32FeatureFlags = dim ? 0xFFCF : 0xFFCE;
    wnd.m_u32CurLayout = 0;
    if (!wnd.GetSkin()) Open();
    wnd.vSetPageContent(0, true);
    EXPECT_EQ(Width(ID_SCENE_FIRST), dim ? 616 : 704);
    EXPECT_EQ(Has(ID_DIM_UP), dim);
    EXPECT_EQ(Has(ID_DIM_DOWN), dim);
  }
}

TEST_F(HomeScreen, SettingsAskTheMaskedPinAndOpenOnlyForThePinOrTheMasterCode) {
  Data().m_u8ConfigLock = 1;
  Data().m_u32ConfigPin = 7395;
  Open();
  // The master code is the installation's (none by default: 0); a code
  // installed opens the lock, another value replaces it.
  struct {
    const char* typed;
    u32 master;
    bool opens;
  } cases[] = {{"3857", 0, false},    {"0", 0, false},       {"7395", 0, true},
               {"1234", 3857, false}, {"0", 3857, false},    {"7395", 3857, true},
               {"3857", 3857, true},  {"3857", 1111, false}, {"1111", 1111, true}};
  for (const auto& c : cases) {
    Data().m_u32ServiceCode = c.master;
    wnd.m_u8Locked = 1;
    wnd.m_u32CurLayout = 0;
    wnd.vSetPageContent(0, true);
    MRect r;
    wnd.GetControlRect(ID_SETTINGS, &r);
    Host().Tap(r.left + 5, r.top + 5);
    WhenModal(MNUMPAD_TEMPLATE);
    for (const char* p = c.typed; *p; p++) TapId(MNUMPAD_ID_DIGIT0 + (*p - '0'));
    Host().Call([&] {
      const char* cap = reinterpret_cast<const char*>(theSystem.GetSysModalWnd()->GetCaptionText());
      EXPECT_EQ(std::string(cap).find_first_of("0123456789"), std::string::npos) << cap;
      SaveScreen(std::string("pin_") + c.typed + "_" + std::to_string(c.master));
    });
    TapId(100);
    ASSERT_TRUE(Host().RunScript()) << c.typed;
    EXPECT_EQ(wnd.m_u32CurLayout == LAYOUT_SETTINGS, c.opens) << c.typed;
  }
  SaveScreen("settings_menu");
}

TEST_F(HomeScreen, GroupKeysSwitchTheirGroupAndShowItsUpAndDownKeys) {
  StartWithSimulator("gear A short=1 type=6 groups=4 level=0\n");
  Open();
  wnd.m_u32CurLayout = 7;
  wnd.vSetPageContent(7, true);
  EXPECT_FALSE(wnd.IsControlStyleSet(ID_UP_FIRST + 2, ST_ENABLED));
  TapKey(wnd, ID_GROUP_FIRST + 2);
  EXPECT_EQ(Frames(0), "8505");
  EXPECT_TRUE(wnd.IsControlStyleSet(ID_UP_FIRST + 2, ST_ENABLED));
  SaveScreen("group3_on");
  Sim().vClearLog();
  TapKey(wnd, ID_GROUP_FIRST + 2);
  EXPECT_EQ(Frames(0), "8500");
  EXPECT_FALSE(wnd.IsControlStyleSet(ID_UP_FIRST + 2, ST_ENABLED));
}

TEST_F(HomeScreen, DimmingKeysSendByApplicationType) {
  StartWithSimulator("gear A short=1 type=6 groups=1 level=0\n");
  Data().m_u32FeatureFlags = 0xFFCF;
  Open();
  struct {
    int type, mode;
    u32 mask;
    const char* frames;
  } cases[] = {{1, 0, 0, "8105 8305 8505 8705"}, {0, 1, 0xA, "8305 8705"}, {0, 2, 0, ""}, {2, 0, 0, "FF05"}};
  for (const auto& c : cases) {
    Data().m_u32ApplicationType = c.type;
    Data().m_i32DimKeyMode = c.mode;
    Data().m_u32DimKeyGroupMask = c.mask;
    Sim().vClearLog();
    TapKey(wnd, ID_DIM_UP);
    EXPECT_EQ(Frames(0), c.frames) << c.type << "/" << c.mode;
  }
}

TEST(HomeKeys, PressCodesOfHandedOnKeysTellClickFromHold) {
  struct {
    std::vector<u16> raw;
    std::vector<int> out;
  } cases[] = {{{300, 302}, {-1, 333}}, {{300, 301, 301, 301, 302}, {-1, 300, 334, 334, 302}}};
  for (const auto& c : cases) {
    u16 last = 0;
    std::vector<int> got;
    for (u16 code : c.raw) got.push_back(MdimoraWnd::i32TranslateCode(last, code));
    EXPECT_EQ(got, c.out);
  }
}

TEST(HomeKeys, FrameLightPeriods) {
  MdimoraAppData d;
  d.m_u32FrameLightDayColor = 1;
  d.m_u32FrameLightNightColor = 2;
  d.m_tFrameLightDayStart.u8Hour = 22;
  d.m_tFrameLightNightStart.u8Hour = 6;
  EXPECT_EQ(MdimoraWnd::u32FrameLightColour(d, 23 * 60), 1u);
  EXPECT_EQ(MdimoraWnd::u32FrameLightColour(d, 12 * 60), 2u);
  EXPECT_EQ(MdimoraWnd::u32FrameLightColour(d, 22 * 60), 1u);
  d.m_tFrameLightDayStart.u8Hour = 6;
  d.m_tFrameLightNightStart.u8Hour = 22;
  EXPECT_EQ(MdimoraWnd::u32FrameLightColour(d, 6 * 60), 2u);
}

}  // namespace

namespace {

TEST_F(HomeScreen, ClosingTheScreenSaverDrawsTheHomeScreenAgain) {
  Open();
  Host().App().m_pMainWnd = &wnd;
  const MRect keys{0, 0, 799, 479};
  const u64 home = HeadlessHost::RegionHash(keys);
  WhenModal(ScreenSaverDlg::SCREEN_SAVER_ID).Wait(100).Call([&] {
    EXPECT_NE(HeadlessHost::RegionHash(keys), home);  // the picture covers the page
  });
  Host().Tap(400, 240);
  EXPECT_EQ(ScreenSaverDlg::i32Run(&Host().App()), 0);
  EXPECT_EQ(HeadlessHost::RegionHash(keys), home);
  SaveScreen("after_saver");
}

}  // namespace

namespace {

TEST_F(HomeScreen, PowerUpActionsRunOverTheFirstTicks) {
  struct {
    int action;
    const char* frames;
  } cases[] = {{1, "FF00 FF00 FF00"}, {2, "FF05 FF05 FF05"}, {3, "FF06 FF06 FF06"}, {0, ""}};
  StartWithSimulator("gear A short=1 type=6 groups=1 level=0\n");
  for (const auto& c : cases) {
    NewHost();
    Data().m_u32PowerUpAction = c.action;
    Sim().vClearLog();
    Open();
    Host().Run(60);  // 1.2 s: the three power-up ticks and more
    EXPECT_EQ(Frames(0), c.frames) << c.action;
    EXPECT_EQ(Frames(1), c.frames) << c.action;
    wnd.DestroyWindow();
  }
}

TEST_F(HomeScreen, RunningIndicatorAlternatesAndShowsTheInhibitedLook) {
  Open();
  Sequence& s = *Data().ptGetSequenceSlot(2);
  s.bAddEntry(0, 3, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(500, 16, 0, EVENT_SCENE, 0, false);
  Data().vStartSequence(2, -1);
  ASSERT_TRUE(Data().bIsSequenceRunning());
  Host().Run(50);  // past the power-up ticks
  std::vector<int> seen;
  for (int i = 0; i < 4; i++) {
    Host().Run(25);  // 500 ms
    seen.push_back(wnd.m_i32LastRunImage);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_EQ(seen[0], seen[2]);
  for (int img : seen) EXPECT_TRUE(img == BMP_RUNNING || img == BMP_RUNNING1) << img;
  SaveScreen("running");
  Data().vSetSequencerInhibitTime(600);
  Host().Run(25);
  EXPECT_EQ(wnd.m_i32LastRunImage, BMP_RUNNING_INHIBIT);
}

TEST_F(HomeScreen, TheDateAndTimeFieldBlinksItsColon) {
  SetClockVisibility(1);
  Open();
  for (u8 second : {10, 11}) {
    g_SystemTime.u8Second = second;
    g_SystemTime.u8Hour = 12;
    g_SystemTime.u8Minute = 34;
    wnd.vDrawDateAndTimeField();
    u8* text = nullptr;
    wnd.GetControlText(ID_DATE_TIME, &text);
    ASSERT_TRUE(text);
    const std::string t(reinterpret_cast<char*>(text));
    EXPECT_EQ(t.find(':') == std::string::npos, (second & 1) != 0) << t;
    EXPECT_NE(t.find("34"), std::string::npos) << t;
  }
  SetClockVisibility(0);
}

// The longest date of the year at the end of a day: in every language the
// panel offers, on a home page and on the settings menu, the whole date and
// time fit the field at its font in both blink states, the field ends at
// the screen's right edge and does not move between the two states.
TEST_F(HomeScreen, TheDateAndTimeFieldHoldsTheWholeTextInEveryLanguage) {
  SetClockVisibility(1);
  SetDateVisibility(1);
  Data().m_u8ConfigLock = 0;
  Open();
  const int kOffered[] = {0, 1, 2, 3, 4, 6, 29, 13, 9, 10, 8, 20, 32, 12, 11};
  for (u32 layout : {0u, static_cast<u32>(LAYOUT_SETTINGS)}) {
    for (int language : kOffered) {
      SCOPED_TRACE("layout " + std::to_string(layout) + ", language " + std::to_string(language));
      theSystem.SetLanguage(language, false);
      wnd.m_u32CurLayout = layout;
      wnd.vSetPageContent(layout, true);
      int left = -1;
      for (int second : {0, 1}) {
        // The field as the page composition and the once-a-second tick fill it.
        g_SystemTime.u16Year = 2026;
        g_SystemTime.u8Month = 9;
        g_SystemTime.u8Day = 30;
        g_SystemTime.u8Hour = 12;
        g_SystemTime.u8Minute = 58;
        g_SystemTime.u8Second = static_cast<u8>(48 + second);
        wnd.vDrawDateAndTimeField();
        MSkinableCtrl* c = wnd.GetSkin()->ptFindControl(ID_DATE_TIME);
        ASSERT_NE(c, nullptr);
        const std::string text = reinterpret_cast<const char*>(c->m_au8Text);
        EXPECT_NE(text.find("30"), std::string::npos) << text;
        EXPECT_NE(text.find("2026"), std::string::npos) << text;
        EXPECT_NE(text.find(second ? " 58" : ":58"), std::string::npos) << text;
        i32 w = 0, h = 0;
        const i32 font = wnd.m_DC.SetFont(c->m_i32Font);
        wnd.m_DC.GetTextExtent(c->m_au8Text, 0, &w, &h);
        wnd.m_DC.SetFont(font);
        EXPECT_LE(w, c->m_rcRect.right - c->m_rcRect.left) << text;
        EXPECT_EQ(c->m_rcRect.right, 800);
        if (left >= 0) {
          EXPECT_EQ(c->m_rcRect.left, left) << "the field moved with the colon";
        }
        left = c->m_rcRect.left;
      }
      if (language == 1 || language == 13 || language == 2)
        SaveScreen("date_" + std::to_string(layout) + "_" + std::to_string(language));
    }
  }
  theSystem.SetLanguage(1, false);
  SetClockVisibility(0);
  SetDateVisibility(0);
}

// The scheduler page reached by the next key: start shows pause at once and
// the status text runs, pause shows play and "paused", stop shows play and
// the text of a stopped sequence; so does the OFF key that stops sequences.
TEST_F(HomeScreen, TheSchedulerKeysShowWhatTheyDoNextAndTheStatusAtOnce) {
  Sequence& s = *Data().ptGetSequenceSlot(0);
  s.bAddEntry(0, 3, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(3600, 16, 0, EVENT_SCENE, 0, false);
  Data().m_i32SequenceMode = 1;
  Data().m_u16ActiveSequence = 0;
  Data().m_bOffKeyStopsScheduler = 1;
  theSystem.SetLanguage(1, false);  // English
  Open();
  while (wnd.m_u32CurLayout != LAYOUT_SCHEDULER) {
    TapKey(wnd, ID_NEXT);
    ASSERT_LT(Host().Passes(), 2000);
  }
  auto image = [&] { return wnd.GetSkin()->ptFindControl(ID_START_PAUSE)->m_i32ImageId; };
  auto status = [&] {
    u8* t = nullptr;
    wnd.GetControlText(ID_SEQ_STATUS, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  auto sequencerText = [&] {
    return std::string(reinterpret_cast<const char*>(Data().m_tSequencer.GetSequenceText(-1, 255)));
  };
  MRect key{-1, -1, -1, -1};
  wnd.GetControlRect(ID_START_PAUSE, &key);
  const MRect glyph{key.left + 20, key.top + 10, key.right - 20, key.bottom - 10};
  const u64 play = HeadlessHost::RegionHash(glyph);
  TapKey(wnd, ID_START_PAUSE);
  EXPECT_TRUE(Data().bIsSequenceRunning());
  EXPECT_EQ(image(), MSequenceStatus::IMG_PAUSE);
  EXPECT_NE(HeadlessHost::RegionHash(glyph), play) << "the key still looks like play";
  EXPECT_EQ(status(), sequencerText());
  SaveScreen("running");
  TapKey(wnd, ID_START_PAUSE);
  EXPECT_FALSE(Data().bIsSequenceRunning());
  EXPECT_EQ(image(), MSequenceStatus::IMG_PLAY);
  EXPECT_EQ(HeadlessHost::RegionHash(glyph), play);
  EXPECT_NE(status().find("paused"), std::string::npos) << status();
  // The stop key, and the OFF key that stops sequences, both end it.
  for (int key : {ID_STOP, ID_OFF}) {
    SCOPED_TRACE(key);
    TapKey(wnd, ID_START_PAUSE);
    ASSERT_EQ(image(), MSequenceStatus::IMG_PAUSE);
    TapKey(wnd, key);
    EXPECT_FALSE(Data().bIsSequenceRunning());
    EXPECT_EQ(image(), MSequenceStatus::IMG_PLAY);
    EXPECT_EQ(status(), sequencerText());
    SaveScreen("stopped_by_" + std::to_string(key));
  }
  // Shown again while a sequence runs, the page offers pause.
  TapKey(wnd, ID_START_PAUSE);
  TapKey(wnd, ID_PREV);
  TapKey(wnd, ID_NEXT);
  ASSERT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_SCHEDULER));
  EXPECT_EQ(image(), MSequenceStatus::IMG_PAUSE);
}

// The weekly plan's OFF programme counts as a running sequence: the running
// indicator shows while it runs and leads to the scheduler page.
TEST_F(HomeScreen, TheOffProgrammeRunningShowsTheIndicatorAndLeadsToTheScheduler) {
  // A weekly plan of days without a programme runs the OFF programme.
  std::memset(Data().m_au8WeekPlan, 7, sizeof Data().m_au8WeekPlan);
  Data().m_i32SequenceMode = 3;
  Data().m_u16ActiveSequence = 0;
  Open();
  while (wnd.m_u32CurLayout != LAYOUT_SCHEDULER) {
    TapKey(wnd, ID_NEXT);
    ASSERT_LT(Host().Passes(), 2000);
  }
  TapKey(wnd, ID_START_PAUSE);
  ASSERT_EQ(Data().ptGetSequenceSlot(APP_SLOT_OFF)->m_u8State, SEQSTATE_RUNNING);
  EXPECT_TRUE(Data().bIsSequenceRunning());
  EXPECT_EQ(wnd.GetSkin()->ptFindControl(ID_START_PAUSE)->m_i32ImageId, MSequenceStatus::IMG_PAUSE);
  TapKey(wnd, ID_HOME);
  ASSERT_EQ(wnd.m_u32CurLayout, 0u);
  Host().Run(50);
  EXPECT_TRUE(wnd.m_u8RunIndicatorShown);
  SaveScreen("running");
  TapKey(wnd, ID_RUNNING);
  EXPECT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_SCHEDULER));
}

// A user page file whose diagnostic Site comes before the page's own shows
// the diagnostic field with the layout number on that page and the pages
// shown after it.
TEST_F(HomeScreen, ADiagnosticSiteShowsTheDiagnosticField) {
  OfferUserPage(
      "<Configuration><Site><SiteNumber>10107</SiteNumber></Site>"
      "<Site><SiteNumber>1</SiteNumber><Button><Name>On</Name><Coordinates><UpperLeftX>89</UpperLeftX>"
      "<UpperLeftY>63</UpperLeftY><BottomRightX>400</BottomRightX><BottomRightY>145</BottomRightY>"
      "</Coordinates></Button></Site></Configuration>");
  Open();
  EXPECT_FALSE(Has(ID_DIAGNOSTIC));
  TapKey(wnd, ID_PREV);
  ASSERT_EQ(wnd.m_u32CurLayout, 32u);
  ASSERT_TRUE(Has(ID_DIAGNOSTIC));
  u8* t = nullptr;
  wnd.GetControlText(ID_DIAGNOSTIC, &t);
  EXPECT_STREQ(reinterpret_cast<const char*>(t), "32");
  SaveScreen("user_page");
  TapKey(wnd, ID_NEXT);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  EXPECT_TRUE(Has(ID_DIAGNOSTIC));
}

// A user page file without key images (no Imagea, no Imageb): the keys are
// their texts on the page's background, and a key lit by its group's status
// keeps a text that shows there, unlike the unlit one.
TEST_F(HomeScreen, AUserPageWithoutKeyImagesShowsItsLitKeyReadably) {
  StartWithSimulator("gear A short=1 type=6 groups=1 level=0\n");
  OfferUserPage(
      "<Configuration><Site><SiteNumber>1</SiteNumber><Button><Name>Hall</Name><Coordinates>"
      "<UpperLeftX>89</UpperLeftX><UpperLeftY>63</UpperLeftY><BottomRightX>400</BottomRightX>"
      "<BottomRightY>145</BottomRightY></Coordinates><Function><Type>0</Type><ShowStatus>Yes"
      "</ShowStatus></Function><OnCmd><Cmd>5</Cmd></OnCmd><OffCmd><Cmd>0</Cmd></OffCmd>"
      "<Destination><Address>G1</Address></Destination></Button></Site></Configuration>");
  Open();
  TapKey(wnd, ID_PREV);
  ASSERT_EQ(wnd.m_u32CurLayout, 32u);
  // The brightest pixel of the key and the darkest of the background there:
  // the text shows when it stands well apart from the background.
  auto contrast = [] {
    cairo_surface_t* s = ptGetBackBufferSurface();
    cairo_surface_flush(s);
    const u8* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int lo = 255, hi = 0;
    for (int y = 64; y < 145; ++y)
      for (int x = 90; x < 400; ++x) {
        const u32 p = reinterpret_cast<const u32*>(data + y * stride)[x];
        const int luma = (static_cast<int>(p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        lo = std::min(lo, luma);
        hi = std::max(hi, luma);
      }
    return hi - lo;
  };
  const u64 unlit = HeadlessHost::RegionHash(MRect{89, 63, 400, 145});
  EXPECT_GT(contrast(), 128);
  TapKey(wnd, 10001);
  Host().Run(3);
  ASSERT_TRUE(wnd.IsControlStyleSet(10001, USER_KEY_LIT));
  SaveScreen("lit_without_key_images");
  EXPECT_GT(contrast(), 128) << "the lit key's text is lost in the background";
  EXPECT_NE(HeadlessHost::RegionHash(MRect{89, 63, 400, 145}), unlit) << "lit looks like unlit";
}

// A user page with a group selector: the group the user stepped to stays
// when a frame from another bus master recomposes the page, so the next key
// press still goes to that group.
TEST_F(HomeScreen, AHeardFrameKeepsTheUserPagesSelectorGroup) {
  StartWithSimulator("gear A short=1 type=6 groups=1 level=0\n");
  m_home.Write("user_resource/pages.xml",
               "<Configuration><Site><SiteNumber>1</SiteNumber><AddressSelector><UpperLeftX>200</UpperLeftX>"
               "<UpperLeftY>300</UpperLeftY><BottomRightX>600</BottomRightX><BottomRightY>353</BottomRightY>"
               "</AddressSelector><Button><Name>On</Name><Coordinates><UpperLeftX>89</UpperLeftX>"
               "<UpperLeftY>63</UpperLeftY><BottomRightX>400</BottomRightX><BottomRightY>145</BottomRightY>"
               "</Coordinates><Function><Type>0</Type></Function><OnCmd><Cmd>5</Cmd></OnCmd></Button>"
               "</Site></Configuration>");
  std::strcpy(Data().m_au8GroupName[1], "Hall");
  Data().m_u64PageMask |= u64(1) << 32;
  Data().m_au8LayoutOrder[32] = 14;
  Open();
  TapKey(wnd, ID_PREV);
  ASSERT_EQ(wnd.m_u32CurLayout, 32u);
  auto selector = [&] {
    u8* t = nullptr;
    wnd.GetControlText(USER_SELECTOR_TEXT, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  QueueTapFooter(wnd, USER_SELECTOR_NEXT);
  TapFooter(wnd, USER_SELECTOR_NEXT);
  ASSERT_EQ(selector(), "Hall");
  // Another bus master recalls the maximum level of group 3; the panel hears it.
  Sim().vClearLog();
  Sim().vInject(0, 0x8705);
  Host().Wait(300);
  ASSERT_TRUE(Host().RunScript());
  int light = -1, dim = -1;
  Data().bGetStatusFlags(255, ADDR_GROUP, 3, light, dim);
  ASSERT_EQ(light, 1) << "the frame was not handled";
  EXPECT_EQ(selector(), "Hall");
  EXPECT_EQ(asUserKeys[0].dest_group, 1);
  SaveScreen("selector_kept");
  // Left out of the comparison: the clock's field and the selector keys,
  // whose rounded corners the taps drew over their own earlier image.
  MRect clock{-1, -1, -1, -1};
  wnd.GetControlRect(ID_DATE_TIME, &clock);
  std::vector<MRect> leftOut = {clock};
  for (int id : {USER_SELECTOR_PREV, USER_SELECTOR_NEXT})
    if (MButton* b = ptFooterButton(wnd, id)) leftOut.push_back(b->m_rcWindow);
  EXPECT_EQ(StaleScreen(wnd, leftOut), "") << "the page does not show what was heard";
  // The selector's arrow keys stand on the page itself: their corners show
  // what lies beside them, no plate of another colour.
  for (int id : {USER_SELECTOR_PREV, USER_SELECTOR_NEXT}) {
    MButton* b = ptFooterButton(wnd, id);
    ASSERT_NE(b, nullptr) << id;
    const MRect& r = b->m_rcWindow;
    EXPECT_EQ(BackBufferPixel(r.left, r.top + 1), BackBufferPixel(r.left - 3, r.top + 1)) << id;
    EXPECT_EQ(BackBufferPixel(r.right - 1, r.bottom - 2), BackBufferPixel(r.right + 2, r.bottom - 2)) << id;
  }
  Sim().vClearLog();
  TapKey(wnd, 10001);
  EXPECT_EQ(Frames(0), "8305");
  // A page change reads the page afresh: the selector starts on all again.
  TapKey(wnd, ID_NEXT);
  TapKey(wnd, ID_PREV);
  ASSERT_EQ(wnd.m_u32CurLayout, 32u);
  EXPECT_EQ(asUserKeys[0].dest_group, 255);
}

// The reordering mode on the DT8 colour page: the PIN pad dims the page
// behind it instead of blanking it, and the page's own number blinks and
// shows the new position when the mode ends.
TEST_F(HomeScreen, TheDT8PageBlinksItsOwnPageNumberWhileReordering) {
  Data().m_bPageNumberingVisible = 1;
  Data().m_u8ConfigLock = 1;
  Open();
  TapKey(wnd, ID_PREV);  // from page 0 backwards, past layout 15 without a page
  ASSERT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_DT8));
  MDT8ColorPage* page = wnd.ptDT8Page();
  ASSERT_NE(page, nullptr);
  const tagMPOINT number = tKeyCentre(*page, ID_PAGE_NUMBER);
  ASSERT_GE(number.x, 0);
  auto text = [&] {
    u8* t = nullptr;
    page->GetControlText(ID_PAGE_NUMBER, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  ASSERT_EQ(text(), "13");
  const MRect wheel{300, 120, 340, 160};
  const u64 before = HeadlessHost::RegionHash(wheel);
  const int x = number.x, y = number.y;
  Host().PenDown(x, y).Wait(1600).PenUp(x, y);
  WhenModal(MNUMPAD_TEMPLATE);
  Host().Call([&] {
    EXPECT_NE(HeadlessHost::RegionHash(wheel), before) << "not dimmed";
    EXPECT_FALSE(
        HeadlessHost::IsRectFilled(wheel, HeadlessHost::Pixel(wheel.left, wheel.top) == 0 ? 0 : 146));
    SaveScreen("pin_over_dt8");
  });
  for (int d : {7, 3, 9, 5}) TapId(MNUMPAD_ID_DIGIT0 + d);
  TapId(100);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_EQ(wnd.m_u8ReorderState, 2);
  TapKey(*page, ID_NEXT);  // swaps with the page after it
  const std::set<std::string> shown = TextsOverASecondAndAHalf(text);
  EXPECT_EQ(shown, (std::set<std::string>{"", "14"}));
  Host().Tap(x, y);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(wnd.m_u8ReorderState, 0);
  EXPECT_EQ(text(), "14");
  SaveScreen("reordered");
}

TEST_F(HomeScreen, WithTheFooterBarHiddenTheSettingsMenuKeepsItsHomeBar) {
  Data().vSetFooterMenuBarVisibiliety(false);
  Data().vSetPageNumberingVisibiliety(false);
  Open();
  EXPECT_TRUE(Has(ID_FOOTER_BAR));  // layout 0 keeps it
  EXPECT_FALSE(Has(ID_PAGE_NUMBER));
  wnd.m_u32CurLayout = LAYOUT_SETTINGS;
  wnd.vSetPageContent(LAYOUT_SETTINGS, true);
  EXPECT_TRUE(Has(ID_FOOTER_BAR));
  EXPECT_TRUE(Has(ID_HOME));
  EXPECT_FALSE(Has(ID_NEXT));
  Data().vSetPageNumberingVisibiliety(true);
  wnd.m_u32CurLayout = 0;
  wnd.vSetPageContent(0, true);
  EXPECT_TRUE(Has(ID_PAGE_NUMBER));
}

TEST(HomeKeys, SceneKeyTextsByAction) {
  MdimoraAppData d;
  std::snprintf(d.m_au8SceneName[3], 100, "Dinner");
  std::snprintf(d.m_au8SceneName[7], 100, "Late");
  std::snprintf(d.m_au8ColorSceneName[1], 100, "Blue");
  std::snprintf(d.m_au8UserSequenceName[4], 100, "Morning");
  std::snprintf(d.m_au8WeekdayProgramName[2], 100, "Tuesday");
  struct {
    int action, scene, first, last, number;
    const char* text;  // null: the key keeps its text
  } cases[] = {{0, 0, 0, 0, 0, " "},
               {1, 3, 0, 0, 0, "Dinner"},
               {1, 17, 0, 0, 0, "Blue"},
               {1, 900, 0, 0, 0, ""},
               {16, 0, 3, 7, 0, "Dinner .. Late"},
               {100, 0, 0, 0, 0, "Stop"},
               {101, 0, 0, 0, 4, "Morning"},
               {101, 0, 0, 0, 500, ""},
               {102, 0, 0, 0, 2, "Tuesday"},
               {103, 0, 0, 0, 0, "SDLL"},
               {104, 0, 0, 0, 1, "Circadian Start"},
               {104, 0, 0, 0, 0, "Circadian Stop"},
               {7, 0, 0, 0, 0, nullptr}};
  for (const auto& c : cases) {
    tagSceneKeyConfig& r = d.m_atSceneKeyConfig[0];
    r.i32Action = c.action;
    r.i32Scene = c.scene;
    r.ai32Param[1] = c.first;
    r.ai32Param[2] = c.last;
    r.ai32Param[5] = c.number;
    char buf[200];
    const char* t = MdimoraWnd::pszSceneKeyText(d, ID_SCENE_FIRST, buf, sizeof buf);
    if (!c.text)
      EXPECT_EQ(t, nullptr) << c.action;
    else
      EXPECT_STREQ(t, c.text) << c.action;
  }
}

TEST_F(HomeScreen, SceneStepsWrapThroughTheirRange) {
  StartWithSimulator("gear A short=1 type=6 groups=1 level=0\n");
  struct {
    int first, last;
    std::vector<int> scenes;
  } cases[] = {{14, 2, {0, 1, 2, 14, 15, 0, 1, 2, 14}}, {3, 5, {0, 1, 2, 3, 4, 5, 3, 4, 5}}};
  for (const auto& c : cases) {
    NewHost();
    MdimoraWnd w;
    tagSceneKeyConfig& r = Data().m_atSceneKeyConfig[0];
    r.i32Action = 16;
    r.ai32Param[1] = c.first;
    r.ai32Param[2] = c.last;
    w.Create(&Host().App(), 125, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
    std::vector<int> got;
    for (size_t i = 0; i < c.scenes.size(); i++) {
      got.push_back(w.m_ai32StepScene[0]);
      w.OnNotify(NN_SKW_RELEASED, ID_SCENE_FIRST);
    }
    EXPECT_EQ(got, c.scenes) << c.first << ".." << c.last;
    w.DestroyWindow();
  }
}

}  // namespace

namespace {

TEST_F(HomeScreen, AtRestThePassesDrawNothing) {
  Open();
  Host().Run(100);  // past the power-up ticks and the first status ticks
  HeadlessHost::DrewSomething();
  Host().Run(100);  // two seconds of idle passes, status ticks and time messages
  EXPECT_FALSE(HeadlessHost::DrewSomething());
}

}  // namespace

namespace {

TEST_F(HomeScreen, SettingsMenuKeysOpenTheirFramesAndTheHomeButtonReturns) {
  Data().m_u8ConfigLock = 0;
  Open();
  TapKey(wnd, ID_SETTINGS);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
  const struct {
    int key;
    u32 layout;
  } cases[] = {{ID_MENU_SCENES, LAYOUT_SCENES},
               {ID_MENU_CIRCADIAN, LAYOUT_CIRCADIAN},
               {ID_MENU_WEEKLY_PLAN, LAYOUT_WEEKLY_PLAN},
               {ID_MENU_SCHEDULES, LAYOUT_SCHEDULES},
               {ID_MENU_SEQUENCES, LAYOUT_SEQUENCES},
               {ID_MENU_COLOUR_SCENES, LAYOUT_COLOUR_SCENE_PAGE},
               {ID_MENU_ADDRESSING, LAYOUT_DEVICE_SEARCH},
               {ID_MENU_CONFIGURATION, LAYOUT_CONFIGURATION}};
  for (const auto& c : cases) {
    wnd.m_u32CurLayout = LAYOUT_SETTINGS;
    wnd.vSetPageContent(LAYOUT_SETTINGS, true);
    TapKey(wnd, c.key);
    EXPECT_EQ(wnd.m_u32CurLayout, c.layout) << c.key;
    // The frame: home and settings buttons as child windows in the footer.
    EXPECT_GE(wnd.m_u8FooterButtonCount, 2) << c.key;
    EXPECT_EQ(wnd.m_atFooterButton[0].m_u16Id, ID_HOME);
  }
  wnd.m_u32CurLayout = LAYOUT_SCENES;
  wnd.vSetPageContent(LAYOUT_SCENES, true);
  EXPECT_EQ(wnd.m_u8FooterButtonCount, 4);
  Host().Run(2);  // the sheet creates its card's page in the passes
  SaveScreen("scenes_frame");
  Host().Tap(25 + 34, 416 + 26);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
  EXPECT_EQ(wnd.m_u8FooterButtonCount, 0);
}

}  // namespace

namespace {

// The reordering mode: a hold of about a second on the page number opens it
// (a shorter one does not), previous swaps the page shown with the one before
// it in the cycle while the page stays, the number blinks, and a click ends
// the mode and stores the new order, which a restart reads back.
TEST_F(HomeScreen, HoldingThePageNumberMovesThePageWithinTheCycle) {
  std::memset(Data().m_au8LayoutOrder, NO_POSITION, sizeof Data().m_au8LayoutOrder);
  Data().m_au8LayoutOrder[0] = 0;
  Data().m_au8LayoutOrder[3] = 1;
  Data().m_au8LayoutOrder[11] = 2;
  Data().m_bPageNumberingVisible = 1;
  Data().m_u8ConfigLock = 0;
  Open();
  TapKey(wnd, ID_NEXT);
  TapKey(wnd, ID_NEXT);
  ASSERT_EQ(wnd.m_u32CurLayout, 11u);
  const tagMPOINT number = tKeyCentre(wnd, ID_PAGE_NUMBER);
  ASSERT_GE(number.x, 0);
  const int x = number.x, y = number.y;
  auto text = [&] {
    u8* t = nullptr;
    wnd.GetControlText(ID_PAGE_NUMBER, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };

  Host().PenDown(x, y).Wait(600).PenUp(x, y);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(wnd.m_u8ReorderState, 0);
  Host().PenDown(x, y).Wait(1600).PenUp(x, y);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_EQ(wnd.m_u8ReorderState, 2);
  EXPECT_EQ(wnd.m_u8ReorderLayout, 11);

  TapKey(wnd, ID_PREV);
  EXPECT_EQ(wnd.m_u32CurLayout, 11u);
  EXPECT_EQ(Data().m_au8LayoutOrder[0], 0);
  EXPECT_EQ(Data().m_au8LayoutOrder[11], 1);
  EXPECT_EQ(Data().m_au8LayoutOrder[3], 2);
  TapKey(wnd, ID_PREV);
  EXPECT_EQ(Data().m_au8LayoutOrder[11], 0);
  EXPECT_EQ(Data().m_au8LayoutOrder[0], 1);
  // Moved back from position 0, the page wraps to the highest position used.
  TapKey(wnd, ID_PREV);
  EXPECT_EQ(Data().m_au8LayoutOrder[11], 2);
  EXPECT_EQ(Data().m_au8LayoutOrder[3], 0);
  EXPECT_EQ(Data().m_au8LayoutOrder[0], 1);

  const std::set<std::string> shown = TextsOverASecondAndAHalf(text);
  EXPECT_EQ(shown, (std::set<std::string>{"", "3"}));
  SaveScreen("reordering");

  TapKey(wnd, ID_PAGE_NUMBER);
  EXPECT_EQ(wnd.m_u8ReorderState, 0);
  EXPECT_EQ(text(), "3");
  MdimoraAppData restarted;
  restarted.vSetFactoryDefaults();  // not bInit: the program's model stays the one the window uses
  ASSERT_EQ(MConfigData::tLoad(restarted), MConfigData::LOADED);
  EXPECT_EQ(restarted.m_au8LayoutOrder[3], 0);
  EXPECT_EQ(restarted.m_au8LayoutOrder[0], 1);
  EXPECT_EQ(restarted.m_au8LayoutOrder[11], 2);
  // With the mode off, previous pages again.
  TapKey(wnd, ID_PREV);
  EXPECT_EQ(wnd.m_u32CurLayout, 0u);
}

}  // namespace

namespace {

// The combined-lamp page, opened by the group pages' key: stepping a channel
// lights the gear chosen and dims the one before, an edit is kept by save or
// undone by a change of lamp, and back returns to the group assignment.
TEST_F(HomeScreen, TheCombinedLampPageAssignsAndLightsTheChannels) {
  StartWithSimulator("gear A short=3 type=6 groups=2\ngear A short=7 type=6\n");
  Data().m_tDALIBusA.AddDevice(255, 3, 6, 0)->m_u16GroupMask = 1 << 2;
  Data().m_tDALIBusA.AddDevice(255, 7, 6, 0);
  Data().vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
  Data().m_u32NumberingFromOne = 0;
  Open();
  Sim().vClearLog();
  wnd.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, ID_COMBINED_LAMP_PAGE);
  Host().Run(2);
  ASSERT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_COMBINED_LAMP));
  EXPECT_EQ(Frames(0), "");  // lamp 0 has no channel yet
  auto text = [&](int id) {
    u8* t = nullptr;
    wnd.GetControlText(id, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  EXPECT_EQ(text(ID_CL_NAME), "L0");
  EXPECT_EQ(text(ID_CL_TEXT_FIRST), "n.a.");
  // The text keeps a margin to the key's rounded frame (2 pixels inside the
  // key's rectangle) on both sides.
  {
    MRect r{};
    wnd.GetControlRect(ID_CL_TEXT_FIRST, &r);
    int first = r.right, last = r.left;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (HeadlessHost::IsPixel(x, y, 255)) first = std::min(first, x), last = std::max(last, x);
    ASSERT_LT(first, last) << "the text is drawn";
    EXPECT_GE(first - r.left, 9);
    EXPECT_GE(r.right - 1 - last, 9);
  }

  TapKey(wnd, ID_CL_NEXT_FIRST);  // red: A3 comes up
  TapKey(wnd, ID_CL_NEXT_FIRST + 1);
  TapKey(wnd, ID_CL_NEXT_FIRST + 1);  // green: A3, then A7 (A3 back down)
  EXPECT_EQ(Frames(0), "0705 0705 0706 0F05");
  EXPECT_EQ(text(ID_CL_TEXT_FIRST), "A3");
  EXPECT_EQ(text(ID_CL_TEXT_FIRST + 1), "A7");
  EXPECT_EQ(wnd.m_tCombinedLamp.m_u8CombinedLampLearn, 1);
  SaveScreen("editing");
  // The page looks like the home pages: the home and settings keys' plates,
  // the corners of the save and back keys and the bar beside them are one
  // colour, the bar's, and neither key shows a white block around its face.
  const u32 bar = HeadlessHost::Pixel(300, 470);
  for (const auto& [x, y] : {std::pair{25, 416},
                             {92, 468},
                             {20, 440},
                             {97, 440},
                             {142, 416},
                             {209, 468},
                             {504, 428},
                             {632, 458},
                             {670, 425},
                             {798, 455},
                             {500, 440},
                             {660, 440}})
    EXPECT_EQ(HeadlessHost::Pixel(x, y), bar) << x << "," << y;
  for (const tagHOMEKEY& k : {kCombinedLampSave, kCombinedLampBack})
    for (int y = k.y; y <= k.y + k.h; ++y)
      for (int x = k.x; x <= k.x + k.w; ++x)
        ASSERT_NE(HeadlessHost::Pixel(x, y) & 0xFFFFFF, 0xFFFFFFu)
            << "white in key " << k.iId << " at " << x << "," << y;
  TapKey(wnd, ID_CL_SAVE);
  EXPECT_EQ(wnd.m_tCombinedLamp.m_u8CombinedLampLearn, 0);
  MdimoraAppData restarted;
  restarted.vSetFactoryDefaults();  // not bInit: the program's model stays the one the window uses
  ASSERT_EQ(MConfigData::tLoad(restarted), MConfigData::LOADED);
  EXPECT_EQ(restarted.m_au8CombinedLampRed[0], 3);
  EXPECT_EQ(restarted.m_au8CombinedLampGreen[0], 7);

  // Lamp 1 and back: the old lamp's channels go down, the new one's come up.
  Sim().vClearLog();
  TapKey(wnd, ID_CL_NEXT_LAMP);
  EXPECT_EQ(Frames(0), "0706 0F06");
  EXPECT_EQ(text(ID_CL_NAME), "L1");
  TapKey(wnd, ID_CL_PREV_LAMP);
  EXPECT_EQ(text(ID_CL_NAME), "L0");
  // An edit undone by changing the lamp: red goes back to A3.
  TapKey(wnd, ID_CL_NEXT_FIRST);
  EXPECT_EQ(Data().m_au8CombinedLampRed[0], 7);
  TapKey(wnd, ID_CL_PREV_LAMP);
  EXPECT_EQ(Data().m_au8CombinedLampRed[0], 3);
  EXPECT_EQ(text(ID_CL_NAME), "L3");
  SaveScreen("lamp3");

  TapKey(wnd, ID_CL_BACK);
  EXPECT_EQ(wnd.m_u32CurLayout, static_cast<u32>(LAYOUT_ADDRESSING));
}

}  // namespace

namespace {

// The design chosen on the display page is the home screen's background; a
// stored value out of range gives the first design.
TEST_F(HomeScreen, TheChosenDesignIsTheBackground) {
  Open();
  for (const auto& [option, style] : {std::pair<i32, u32>{2, 2}, {3, 3}, {7, 0}, {-1, 0}}) {
    Data().m_i32DisplayOption = option;
    wnd.vSetPageContent(0, true);
    EXPECT_EQ(wnd.m_u32BackgroundStyle, style) << option;
    EXPECT_STREQ(wnd.m_szBackground, pszBackground(style)) << option;
  }
  SaveScreen("individual_or_first");
}

}  // namespace

namespace {

// The settings menu's date and time key opens the date and time dialog;
// Cancel sets nothing and the menu stays.
TEST_F(HomeScreen, TheDateAndTimeKeyOpensItsDialog) {
  Data().m_u8ConfigLock = 0;
  Open();
  TapKey(wnd, ID_SETTINGS);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
  bool shown = false;
  QueueTapKey(wnd, ID_DATE_TIME_KEY);
  WhenModal(MTimeAndDatePickerDlgNew::IDD).Wait(40).Call([&] {
    shown = true;
    SaveScreen("date_and_time");
  });
  TapId(MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(shown);
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
}

}  // namespace
