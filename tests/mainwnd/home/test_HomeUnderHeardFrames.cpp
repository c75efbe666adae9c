// The home screen of the program itself while other bus masters talk: a
// factory-fresh home, the program's own start on the interface simulator,
// frames injected at the simulator as if from another controller, and taps
// through the framework's pen messages with the program's own flags. The
// frames the panel sends are read at the simulator; what the screen shows is
// compared with what the page's controls, drawn anew, show, and the pages'
// screens are saved as PNG.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppRunFixture.h"
#include "AppSimFixture.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LDisplay.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "MDT8ColorPage.h"
#include "MDialogTmplWnd.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"
#include "PageFixture.h"
#include "SavedScreens.h"
#include "ScreenCompare.h"
#include "SequenceSelect.h"
#include "SequenceStatus.h"
#include "SystemWnd.h"
#include "UserKeys.h"
#include "UserPage.h"

using namespace homelayout;

namespace {
using Clock = std::chrono::steady_clock;

// Another master's frame on bus A: group 1 RECALL MAX LEVEL.
const u32 kHeardFrame = 0x8305;
const int kHeardEveryMs = 200;
// The pen flags the program's window posts (MFW/CSimuApp.cpp).
const u16 kPenFlags = 64;

class HomeUnderHeardFrames : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kAppInstallation);
    ASSERT_FALSE(std::filesystem::exists(home.Path() + "ConfigData.bin"));
    // The program's images beside it, as scripts/run has them.
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource",
                                              home.Path() + "resource", ec);
    ASSERT_FALSE(ec) << ec.message();
    // The screen's back buffer, as the program's window host makes it.
    ASSERT_TRUE(bPlatformCreateBackBuffer(800, 480));
    theSystem.vResetForTest();
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    data = &GetApp()->m_tAppData;
    // The start's own traffic (power-up, presence) settles first.
    Run(300);
    sim.vClearLog();
  }
  void TearDown() override {
    MfwFrameworkStop();
    vPlatformDestroyBackBuffer();
    vSetHTTPListenSettings("", 80);
    StopSim();
  }
  MdimoraWnd& Wnd() { return GetApp()->m_tMainWnd; }

  // Passes of the system loop every 20 ms for ms; while frames are heard,
  // one is injected whenever its time has come.
  void Run(int ms) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      HearWhenDue();
      MfwFrameworkStepRun();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < end);
    // A slow pass (an emulated or busy machine) may outlast the time: a frame
    // that fell due meanwhile is still heard before the caller goes on.
    HearWhenDue();
  }
  void HearWhenDue() {
    if (hearing && Clock::now() >= nextHeard) {
      sim.vInject(0, kHeardFrame);
      ++injected;
      nextHeard += std::chrono::milliseconds(kHeardEveryMs);
    }
  }
  // Frames heard from now on: the first after 'first' ms, then every 200 ms.
  void Hear(int first) {
    hearing = true;
    nextHeard = Clock::now() + std::chrono::milliseconds(first);
  }
  // The centre of a skin key of the page shown (the DT8 page carries its own).
  i64 KeyAt(int id) {
    MRect r{-1, -1, -1, -1};
    Wnd().tFrameWnd().GetControlRect(id, &r);
    EXPECT_GE(r.left, 0) << "no key " << id << " on layout " << Wnd().m_u32CurLayout;
    return Pack((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static i64 Pack(int x, int y) { return x | static_cast<i64>(y) << 16; }
  static i64 CentreOf(const MWnd& w) {
    return Pack((w.m_rcWindow.left + w.m_rcWindow.right) / 2, (w.m_rcWindow.top + w.m_rcWindow.bottom) / 2);
  }
  // Pen down, held for ms, pen up, and the passes that carry out the release.
  void Touch(i64 at, int ms = 60) {
    MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, at);
    Run(ms);
    MfwPostMessage(MFWMSG_PENUP, kPenFlags, at);
    Run(100);
  }
  void TapKey(int id, int ms = 60) { Touch(KeyAt(id), ms); }
  // A footer button of the embedded page (a child window of the main window).
  void TapFooter(int id) {
    for (MButton& b : Wnd().m_atFooterButton)
      if (b.m_u16Id == id && b.IsWindowVisible()) return Touch(CentreOf(b));
    ADD_FAILURE() << "no footer button " << id;
  }
  void NextUntil(u32 layout) {
    for (int i = 0; i < 20 && Wnd().m_u32CurLayout != layout; i++) TapKey(ID_NEXT);
    ASSERT_EQ(Wnd().m_u32CurLayout, layout);
  }
  // The user page file's site 1 as user page 1, offered on the configuration's
  // user page card as an installer offers it; back on the first home page.
  void OfferUserPage(const std::string& xml) {
    home.Write("user_resource/pages.xml", xml);
    TapKey(ID_SETTINGS);
    ASSERT_EQ(Wnd().m_u32CurLayout, static_cast<u32>(LAYOUT_SETTINGS));
    TapKey(ID_MENU_CONFIGURATION);
    auto* sheet = dynamic_cast<SystemWnd*>(Wnd().m_pActivePage);
    ASSERT_NE(sheet, nullptr);
    for (int i = 0; i < 8 && sheet->i32CardKind(sheet->GetActivePage()) != SystemWnd::CARD_USER_PAGES; i++)
      TapFooter(ID_FOOTER_NEXT);
    ASSERT_EQ(sheet->i32CardKind(sheet->GetActivePage()), SystemWnd::CARD_USER_PAGES);
    auto* card = dynamic_cast<MDialogTmplWnd*>(sheet->GetPageWnd());
    ASSERT_NE(card, nullptr);
    MWnd* box = card->GetDlgItem(1298);
    ASSERT_NE(box, nullptr);
    Touch(CentreOf(*box));
    TapFooter(ID_HOME);
    ASSERT_EQ(Wnd().m_u32CurLayout, 0u);
  }
  bool Lit(MSkinableWnd& w, int id) { return w.IsControlStyleSet(id, MSKC_LATCHED); }
  static std::string Text(MSkinableWnd& w, int id) {
    u8* t = nullptr;
    w.GetControlText(id, &t);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  int Count(int bus, const std::string& frame) {
    int n = 0;
    const std::string all = " " + Frames(bus) + " ";
    for (size_t p = all.find(" " + frame + " "); p != std::string::npos;
         p = all.find(" " + frame + " ", p + 1))
      ++n;
    return n;
  }
  // The frames the panel sent on a bus, without its repeats of the heard one.
  std::string Sent(int bus) {
    std::string s;
    for (const tagSimLogEntry& e : sim.tBusLog()) {
      if (e.iBus != bus || e.bInjected || e.u32Frame == kHeardFrame) continue;
      char b[16];
      std::snprintf(b, sizeof b, "%s%04X", s.empty() ? "" : " ", e.u32Frame);
      s += b;
    }
    return s;
  }

  // What the page on the screen shows that its controls' state, drawn anew,
  // would not: "" when the screen shows the state the test checks. Left out
  // are what the clock draws between two looks (the date and time field, the
  // running sequence's blinking image over its key) and the buttons of these
  // ids (a user page's selector keys, whose rounded corners a tap draws over
  // their own earlier image: the page's composition draws them over the page).
  std::string Stale(std::initializer_list<int> buttons = {}) {
    std::vector<MRect> leftOut = ClockFields(Wnd().tFrameWnd());
    for (const MButton& b : Wnd().m_atFooterButton)
      for (int id : buttons)
        if (b.m_u16Id == id) leftOut.push_back(b.m_rcWindow);
    return StaleScreen(Wnd(), leftOut);
  }
  static std::vector<MRect> ClockFields(MSkinableWnd& w) {
    std::vector<MRect> fields;
    for (int id : {+ID_DATE_TIME, +ID_RUNNING}) {
      MRect r{-1, -1, -1, -1};
      w.GetControlRect(id, &r);
      fields.push_back(r);
    }
    return fields;
  }
  // What the page on the screen shows that the same page composed anew by
  // the page keys (next, then back) does not: "" when the page shows what
  // its composition in this state would.
  std::string UnlikeComposed() {
    const u32 layout = Wnd().m_u32CurLayout;
    const Screen shown = GrabScreen();
    TapKey(ID_NEXT);
    TapKey(ID_PREV);
    EXPECT_EQ(Wnd().m_u32CurLayout, layout);
    return ScreenDifferences(shown, GrabScreen(), ClockFields(Wnd()));
  }

  MdimoraAppData* data = nullptr;
  bool hearing = false;
  Clock::time_point nextHeard;
  int injected = 0;
};

// Taps of 100 ms and more on a scene key while another master's frame is
// heard every 200 ms, one of them during each press: every tap recalls its
// scene on both buses.
TEST_F(HomeUnderHeardFrames, EveryTapOnASceneKeySendsItsSceneWhileFramesAreHeard) {
  ASSERT_EQ(Wnd().m_u32CurLayout, 0u);
  const struct {
    int holdMs;
    int firstHeardMs;  // after the pen went down
  } taps[] = {{100, 30}, {100, 60}, {250, 30}, {250, 120}, {250, 210}};
  const int kTaps = 4;
  for (const auto& t : taps) {
    SCOPED_TRACE("held " + std::to_string(t.holdMs) + " ms, first frame heard after " +
                 std::to_string(t.firstHeardMs) + " ms");
    sim.vClearLog();
    for (int i = 0; i < kTaps; i++) {
      const int before = injected;
      const i64 at = KeyAt(ID_SCENE_FIRST + 1);  // "Scene B": GO TO SCENE 1
      MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, at);
      Hear(t.firstHeardMs);
      Run(t.holdMs);
      ASSERT_GT(injected, before) << "no frame was heard during the press";
      MfwPostMessage(MFWMSG_PENUP, kPenFlags, at);
      Run(150);
      hearing = false;
      Run(100);
    }
    EXPECT_EQ(Count(0, "FF11"), kTaps) << sim.tBusLogText();
    EXPECT_EQ(Count(1, "FF11"), kTaps) << sim.tBusLogText();
  }
}

// Holding a dimming key while frames are heard dims: three repeats are
// counted, then ON AND STEP UP and UP on every further repeat, and nothing
// when the key is let go.
TEST_F(HomeUnderHeardFrames, HoldingTheDimKeyDimsWhileFramesAreHeard) {
  ASSERT_EQ(Wnd().m_u32CurLayout, 0u);
  const i64 at = KeyAt(ID_DIM_UP);
  MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, at);
  Hear(50);
  Run(1500);
  ASSERT_GE(injected, 6);
  const std::string held = Sent(0);
  MfwPostMessage(MFWMSG_PENUP, kPenFlags, at);
  hearing = false;
  Run(300);
  EXPECT_EQ(held.rfind("FF08 FF01", 0), 0u) << held;
  EXPECT_EQ(Sent(0), held) << "the release of a hold sends nothing";
  EXPECT_EQ(Sent(1).rfind("FF08 FF01", 0), 0u) << Sent(1);
  // The key is not left pressed, and a tap on it now is a click again.
  sim.vClearLog();
  TapKey(ID_DIM_UP);
  EXPECT_EQ(Sent(0), "FF05");
}

// The scene keys and the OFF key recall with fade time 0 after a user key
// stored another fade time in a group or in one device: FADE TIME goes out
// again (on the bus the user key reached), and once more the next time only
// when another fade time was stored meanwhile.
TEST_F(HomeUnderHeardFrames, SceneAndOffKeysSendTheirFadeTimeAgainAfterAUserKeysFade) {
  auto key = [](int y, const char* address) {
    return "<Button><Name>" + std::string(address) +
           "</Name><Coordinates><UpperLeftX>89</UpperLeftX><UpperLeftY>" + std::to_string(y) +
           "</UpperLeftY><BottomRightX>400</BottomRightX><BottomRightY>" + std::to_string(y + 80) +
           "</BottomRightY></Coordinates><Function><Type>0</Type></Function>"
           "<OnCmd><Cmd>5</Cmd><FadeTime>3</FadeTime></OnCmd><OffCmd><Cmd>5</Cmd><FadeTime>3</FadeTime>"
           "</OffCmd><Destination><Address>" +
           address + "</Address></Destination></Button>";
  };
  OfferUserPage("<Configuration><Site><SiteNumber>1</SiteNumber><SiteName>Hall</SiteName>" + key(63, "G0") +
                key(145, "A4") + "</Site></Configuration>");
  TapKey(ID_SCENE_FIRST);  // the broadcast fade time 0 is known from now on

  const struct {
    const char* what;
    int userKey;
    const char* userA;
    const char* userB;
    int homeKey;
    const char* homeA;
    const char* homeB;
    const char* againA;  // the same home key once more
  } cases[] = {
      {"group, scene key", 10001, "A303 812E 812E 8105", "A303 812E 812E 8105", ID_SCENE_FIRST,
       "A300 FF2E FF2E FF10", "A300 FF2E FF2E FF10", "FF10"},
      {"short address, scene key", 10002, "A303 092E 092E 0905", "", ID_SCENE_FIRST, "A300 FF2E FF2E FF10",
       "FF10", "FF10"},
      {"group, OFF", 10001, "A303 812E 812E 8105", "A303 812E 812E 8105", ID_OFF, "A300 FF2E FF2E FE00",
       "A300 FF2E FF2E FE00", "FE00"},
      {"short address, OFF", 10002, "A303 092E 092E 0905", "", ID_OFF, "A300 FF2E FF2E FE00", "FE00", "FE00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TapKey(ID_PREV);
    ASSERT_EQ(Wnd().m_u32CurLayout, 32u);
    sim.vClearLog();
    TapKey(c.userKey);
    EXPECT_EQ(Frames(0), c.userA);
    EXPECT_EQ(Frames(1), c.userB);
    TapKey(ID_NEXT);
    ASSERT_EQ(Wnd().m_u32CurLayout, 0u);
    sim.vClearLog();
    TapKey(c.homeKey);
    EXPECT_EQ(Frames(0), c.homeA);
    EXPECT_EQ(Frames(1), c.homeB);
    sim.vClearLog();
    TapKey(c.homeKey);
    EXPECT_EQ(Frames(0), c.againA);
  }
}

// Another controller stores a fade time in a group, in one device or in all
// gear of bus A: the next scene key sends fade time 0 again on bus A (bus B
// heard nothing).
TEST_F(HomeUnderHeardFrames, AFadeTimeHeardForAGroupOrOneDeviceIsSentAgainByTheNextSceneKey) {
  const struct {
    const char* target;
    u32 store;
  } heard[] = {{"group 2", 0x852E}, {"short address 4", 0x092E}, {"broadcast", 0xFF2E}};
  TapKey(ID_SCENE_FIRST);
  for (const auto& h : heard) {
    SCOPED_TRACE(h.target);
    sim.vClearLog();
    TapKey(ID_SCENE_FIRST);
    ASSERT_EQ(Frames(0), "FF10");
    sim.vInject(0, 0xA305);  // DTR 5
    sim.vInject(0, h.store);
    Run(200);
    sim.vClearLog();
    TapKey(ID_SCENE_FIRST);
    EXPECT_EQ(Frames(0), "A300 FF2E FF2E FF10");
    EXPECT_EQ(Frames(1), "FF10");
  }
}

// On the scheduler page a heard start frame shows the pause key and the
// running status at once, a heard stop frame the play key and "paused"; the
// next tap on the key then does what its picture says.
TEST_F(HomeUnderHeardFrames, HeardStartAndStopFramesShowOnTheSchedulerKeyAtOnce) {
  theSystem.SetLanguage(1, false);  // English
  NextUntil(LAYOUT_SCHEDULER);
  Run(200);
  auto image = [&] {
    MSkinableCtrl* c = Wnd().GetSkin()->ptFindControl(ID_START_PAUSE);
    return c ? c->m_i32ImageId : -1;
  };
  auto status = [&] {
    u8* t = nullptr;
    Wnd().GetControlText(ID_SEQ_STATUS, &t);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  auto sequencerText = [&] {
    return std::string(reinterpret_cast<const char*>(data->m_tSequencer.GetSequenceText(-1, 255)));
  };
  ASSERT_EQ(image(), MSequenceStatus::IMG_PLAY);
  SaveScreen("before");

  const struct {
    const char* what;
    u32 frame;
    bool running;
    int image;
    const char* text;
  } heard[] = {
      {"start", 0x060074, true, MSequenceStatus::IMG_PAUSE, "Loop"},
      {"stop", 0x06AB76, false, MSequenceStatus::IMG_PLAY, "paused"},
      {"start_again", 0x061274, true, MSequenceStatus::IMG_PAUSE, "Loop"},
  };
  for (const auto& h : heard) {
    SCOPED_TRACE(h.what);
    sim.vInject(0, h.frame, 24);
    for (int i = 0; i < 20 && data->bIsSequenceRunning() != h.running; i++) Run(20);
    ASSERT_EQ(data->bIsSequenceRunning(), h.running);
    Run(40);
    EXPECT_EQ(image(), h.image);
    EXPECT_EQ(status(), sequencerText());
    EXPECT_NE(status().find(h.text), std::string::npos) << status();
    SaveScreen(h.what);
    EXPECT_EQ(Stale(), "") << "the scheduler page does not show what was heard";
  }
  // Pause shown: a tap pauses.
  TapKey(ID_START_PAUSE);
  EXPECT_FALSE(data->bIsSequenceRunning());
  EXPECT_EQ(image(), MSequenceStatus::IMG_PLAY);
}

}  // namespace

// A frame heard while the colour page is shown leaves the page as it is: the
// target the user stepped to stays, and the on/off key still names it: the
// next colour goes to that group and not to every light. (The group with colour gear is the one the device
// search would have found: group 2, gear A4.)
TEST_F(HomeUnderHeardFrames, AFrameHeardOnTheColourPageKeepsItsTarget) {
  data->m_u16GroupContainRgbDeviceMask = 1u << 2;
  NextUntil(LAYOUT_DT8);
  ASSERT_NE(Wnd().ptDT8Page(), nullptr);
  TapKey(MDT8ColorPage::ID_NEXT);
  ASSERT_EQ(Wnd().ptDT8Page()->m_u8Dt8TargetKind, 2);
  ASSERT_EQ(Wnd().ptDT8Page()->m_u8Dt8TargetAddr, 2);
  sim.vInject(0, kHeardFrame);
  Run(300);
  ASSERT_NE(Wnd().ptDT8Page(), nullptr);
  EXPECT_EQ(Wnd().ptDT8Page()->m_u8Dt8TargetKind, 2);
  EXPECT_EQ(Wnd().ptDT8Page()->m_u8Dt8TargetAddr, 2);
  // The on/off key names the group, not "All".
  u8* text = nullptr;
  Wnd().ptDT8Page()->GetControlText(MDT8ColorPage::ID_ON_OFF, &text);
  EXPECT_STRNE(text ? reinterpret_cast<const char*>(text) : "All", "All");
  SaveScreen("heard");
  EXPECT_EQ(Stale(), "");
}

// A user page with a group selector and a key that shows its status: the
// installer offers the page, the user steps the selector to the second
// group, and another master switches that group on. The key lights at once,
// the selector keeps the group, and the key's next tap switches that group
// off.
TEST_F(HomeUnderHeardFrames, AHeardFrameOnAUserPageLightsItsKeyAndKeepsTheSelectorGroup) {
  OfferUserPage(
      "<Configuration><Site><SiteNumber>1</SiteNumber><AddressSelector><UpperLeftX>200</UpperLeftX>"
      "<UpperLeftY>300</UpperLeftY><BottomRightX>600</BottomRightX><BottomRightY>353</BottomRightY>"
      "</AddressSelector><Button><Name>Light</Name><Coordinates><UpperLeftX>89</UpperLeftX>"
      "<UpperLeftY>63</UpperLeftY><BottomRightX>400</BottomRightX><BottomRightY>145</BottomRightY>"
      "</Coordinates><Function><Type>0</Type><ShowStatus>Yes</ShowStatus></Function><OnCmd><Cmd>5</Cmd>"
      "</OnCmd><OffCmd><Cmd>0</Cmd></OffCmd></Button></Site></Configuration>");
  TapKey(ID_PREV);
  ASSERT_EQ(Wnd().m_u32CurLayout, 32u);
  const int key = USER_KEY_FIRST_ID;
  TapFooter(USER_SELECTOR_NEXT);
  TapFooter(USER_SELECTOR_NEXT);
  const std::string group = data->m_au8GroupName[1];
  ASSERT_EQ(Text(Wnd(), USER_SELECTOR_TEXT), group);
  ASSERT_FALSE(Lit(Wnd(), key));
  SaveScreen("chosen");

  sim.vInject(0, 0x8305);  // group 1 RECALL MAX LEVEL from another master
  Run(300);
  EXPECT_TRUE(Lit(Wnd(), key)) << "the key does not show that its group is on";
  EXPECT_EQ(Text(Wnd(), USER_SELECTOR_TEXT), group);
  EXPECT_EQ(asUserKeys[0].dest_group, 1);
  SaveScreen("heard_on");
  EXPECT_EQ(Stale({USER_SELECTOR_PREV, USER_SELECTOR_NEXT}), "") << "the screen does not show the key lit";

  sim.vClearLog();
  TapKey(key);
  EXPECT_EQ(Sent(0), "8300");
  EXPECT_EQ(Sent(1), "8300");
  EXPECT_FALSE(Lit(Wnd(), key));
  EXPECT_EQ(Text(Wnd(), USER_SELECTOR_TEXT), group);
  EXPECT_EQ(Stale(), "");
}

// On the status page the user holds the first group's key to dim it; another
// master switches the fourth group on meanwhile. Its key lights while the
// finger is still down, and the hold goes on dimming the first group.
TEST_F(HomeUnderHeardFrames, AGroupKeyLightsAtOnceWhileAnotherIsHeldToDim) {
  NextUntil(LAYOUT_STATUS);
  const int held = ID_GROUP_FIRST, other = ID_GROUP_FIRST + 3;
  ASSERT_FALSE(Lit(Wnd(), other));
  const i64 at = KeyAt(held);
  MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, at);
  // The hold dims from its fourth repeat on: after the first delay of
  // 400-500 ms and three more of 200 ms.
  Run(1400);
  const std::string before = Sent(0);
  ASSERT_NE(before.find("8108"), std::string::npos) << before;  // the hold dims up
  sim.vInject(0, 0x8705);  // group 3 RECALL MAX LEVEL from another master
  Run(300);
  EXPECT_TRUE(Lit(Wnd(), other)) << "the heard group shows only after the release";
  EXPECT_TRUE(Wnd().bKeyHeld());
  SaveScreen("held");
  EXPECT_EQ(Stale(), "") << "the heard group's key is not drawn lit";
  Run(400);
  const std::string after = Sent(0).substr(before.size());
  EXPECT_NE(after.find("8101"), std::string::npos) << "the hold stopped dimming: " << after;
  MfwPostMessage(MFWMSG_PENUP, kPenFlags, at);
  Run(200);
  EXPECT_TRUE(Lit(Wnd(), other));
  EXPECT_TRUE(Lit(Wnd(), held));
  EXPECT_EQ(Stale(), "");
  // The release of the hold turned the direction: the next hold dims down.
  sim.vClearLog();
  MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, at);
  Run(1400);
  MfwPostMessage(MFWMSG_PENUP, kPenFlags, at);
  Run(200);
  EXPECT_NE(Sent(0).find("8102"), std::string::npos) << Sent(0);
}

// On the colour page the user steps to the group with colour gear and keeps
// a finger on the wheel while another master switches that group on: the
// on/off key shows it at once, and the colour goes to that group when the
// finger is lifted.
TEST_F(HomeUnderHeardFrames, AHeardFrameWhileTheWheelIsHeldShowsAtOnceAndTheColourGoesToTheTarget) {
  data->m_u16GroupContainRgbDeviceMask = 1u << 2;  // A4, as the device search finds it
  NextUntil(LAYOUT_DT8);
  MDT8ColorPage* page = Wnd().ptDT8Page();
  ASSERT_NE(page, nullptr);
  TapKey(MDT8ColorPage::ID_NEXT);
  ASSERT_EQ(page->m_u8Dt8TargetAddr, 2);
  const std::string name = Text(*page, MDT8ColorPage::ID_ON_OFF);
  ASSERT_NE(name, "All");
  ASSERT_FALSE(Lit(*page, MDT8ColorPage::ID_ON_OFF));
  const i64 red = Pack(MDT8ColorPage::WHEEL_CX + 120, MDT8ColorPage::WHEEL_CY);
  MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, red);
  Run(100);
  sim.vInject(0, 0x8505);  // group 2 RECALL MAX LEVEL from another master
  sim.vInject(1, 0x8505);
  Run(300);
  ASSERT_EQ(Wnd().ptDT8Page(), page) << "the page was made anew";
  EXPECT_TRUE(Lit(*page, MDT8ColorPage::ID_ON_OFF)) << "the target's state shows only after the release";
  EXPECT_TRUE(page->bKeyHeld());
  SaveScreen("wheel_held");
  EXPECT_EQ(Stale(), "") << "the on/off key is not drawn as its target is";
  sim.vClearLog();
  MfwPostMessage(MFWMSG_PENUP, kPenFlags, red);
  Run(300);
  EXPECT_EQ(page->m_u8Dt8TargetKind, 2);
  EXPECT_EQ(page->m_u8Dt8TargetAddr, 2);
  EXPECT_EQ(Text(*page, MDT8ColorPage::ID_ON_OFF), name);
  EXPECT_EQ(Stale(), "");
  const std::string sent = " " + Sent(0);
  EXPECT_NE(sent.find(" 85"), std::string::npos) << sent;
  EXPECT_EQ(sent.find(" FF"), std::string::npos) << "the colour went to every light:" << sent;
}

// What another master does shows on the keys of the page in place: a scene
// recalled lights its key and a level unlights it, a group switched on
// lights its key and shows its up and down keys, switched off hides them.
// The screen shows it: the page drawn in place is the page its controls
// draw anew, and the page that the page keys compose anew.
TEST_F(HomeUnderHeardFrames, HeardFramesShowOnTheKeysOfTheHomePages) {
  const struct {
    u32 layout;
    u32 frame;
    int key;
    u32 style;
    bool set;
  } heard[] = {
      {0, 0xFF11, ID_SCENE_FIRST + 1, ST_LIT, true},    // GO TO SCENE 1
      {0, 0xFF05, ID_SCENE_FIRST + 1, ST_LIT, false},   // RECALL MAX LEVEL
      {7, 0x8105, ID_GROUP_FIRST, ST_LIT, true},        // group 0 RECALL MAX LEVEL
      {7, 0x8105, ID_UP_FIRST, ST_ENABLED, true},       //
      {7, 0x8100, ID_GROUP_FIRST, ST_LIT, false},       // group 0 OFF
      {7, 0x8100, ID_DOWN_FIRST, ST_ENABLED, false},    //
      {11, 0x8B05, ID_GROUP_FIRST + 5, ST_LIT, true},   // group 5 RECALL MAX LEVEL
      {11, 0xFE00, ID_GROUP_FIRST + 5, ST_LIT, false},  // OFF by broadcast
  };
  for (const auto& h : heard) {
    SCOPED_TRACE(std::to_string(h.layout) + ": " + std::to_string(h.frame));
    NextUntil(h.layout);
    ASSERT_NE(Wnd().GetSkin()->ptFindControl(h.key), nullptr);
    sim.vInject(0, h.frame);
    Run(200);
    EXPECT_EQ(Wnd().IsControlStyleSet(h.key, h.style), h.set);
    SaveScreen("layout" + std::to_string(h.layout) + (h.set ? "_on" : "_off"));
    EXPECT_EQ(Stale(), "") << "the refresh did not draw what it changed";
    EXPECT_EQ(UnlikeComposed(), "") << "the refresh shows other keys than the composition";
  }
}

// A key of a group page or the status page is held while another master
// switches a group off: once the finger is lifted the page shows the group
// off (no up or down key, the key unlit), and the next tap at the key does
// what the key now shows: nothing where the down key was, the group switched
// on by its own key.
TEST_F(HomeUnderHeardFrames, AKeyHeldWhileAGroupIsSwitchedOffShowsItOffOnceReleased) {
  const struct {
    const char* what;
    u32 layout;
    u32 on, off;  // the group switched on, then off by another master
    int held;     // the key held while the OFF is heard
    int holdMs;   // before the OFF is heard
    int group;
    const char* nextTap;  // what the next tap on the held key sends on bus A
  } roads[] = {
      {"group_page_down_key", 7, 0x8305, 0x8300, ID_DOWN_FIRST + 1, 300, 1, ""},
      {"group_page_group_key", 7, 0x8105, 0x8100, ID_GROUP_FIRST, 1100, 0, "8105"},
      {"status_page_group_key", LAYOUT_STATUS, 0x8105, 0x8100, ID_GROUP_FIRST, 1100, 0, "8105"},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    NextUntil(r.layout);
    sim.vInject(0, r.on);
    Run(300);
    ASSERT_TRUE(Lit(Wnd(), ID_GROUP_FIRST + r.group));
    const i64 at = KeyAt(r.held);
    MfwPostMessage(MFWMSG_PENDOWN, kPenFlags, at);
    Run(r.holdMs);
    sim.vInject(0, r.off);
    Run(300);
    ASSERT_TRUE(Wnd().bKeyHeld());
    MfwPostMessage(MFWMSG_PENUP, kPenFlags, at);
    Run(200);
    int on = -1, up = 0;
    data->bGetStatusFlags(DALI_BUS_BOTH, ADDR_GROUP, r.group, on, up);
    EXPECT_EQ(on, 0) << "the hold switched the group on again";
    EXPECT_FALSE(Lit(Wnd(), ID_GROUP_FIRST + r.group));
    if (r.layout != LAYOUT_STATUS) {
      EXPECT_FALSE(Wnd().IsControlStyleSet(ID_UP_FIRST + r.group, ST_ENABLED));
      EXPECT_FALSE(Wnd().IsControlStyleSet(ID_DOWN_FIRST + r.group, ST_ENABLED));
    }
    SaveScreen(std::string(r.what) + "_released");
    EXPECT_EQ(Stale(), "") << "the release did not catch the page up";
    sim.vClearLog();
    Touch(at);
    EXPECT_EQ(Sent(0), r.nextTap);
    // The group off again for the next road.
    sim.vInject(0, r.off);
    Run(300);
  }
}

// A page whose frame no longer fits its settings (the page number switched
// on by another road while the page is shown) is composed anew by the next
// frame heard, as it was composed for every frame before.
TEST_F(HomeUnderHeardFrames, AHeardFrameComposesAPageWhoseFrameChanged) {
  ASSERT_EQ(Wnd().m_u32CurLayout, 0u);
  ASSERT_EQ(Wnd().GetSkin()->ptFindControl(ID_PAGE_NUMBER), nullptr);
  data->vSetPageNumberingVisibiliety(true);
  sim.vInject(0, kHeardFrame);
  Run(300);
  EXPECT_NE(Wnd().GetSkin()->ptFindControl(ID_PAGE_NUMBER), nullptr);
  EXPECT_EQ(Text(Wnd(), ID_PAGE_NUMBER), "1");
  SaveScreen("numbered");
  EXPECT_EQ(Stale(), "");
}

namespace {

// The program's own start on a fresh home with a scripted pen, for the
// journeys that go through a modal dialog of the home screen.
class HomeScriptedUnderHeardFrames : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kAppInstallation);
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource",
                                              home.Path() + "resource", ec);
    ASSERT_FALSE(ec) << ec.message();
    host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    started = true;
    data = &GetApp()->m_tAppData;
    host->Run(3);
  }
  void TearDown() override {
    if (started) vStopTheProgram();
    host.reset();
    StopSim();
  }
  MdimoraWnd& Wnd() { return GetApp()->m_tMainWnd; }
  void TapKey(int id) {
    MRect r{-1, -1, -1, -1};
    Wnd().GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id;
    host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::string Text(int id) {
    u8* t = nullptr;
    Wnd().GetControlText(id, &t);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  // As HomeUnderHeardFrames::Stale: the date and time field and the
  // running sequence's blinking image left out.
  std::string Stale() {
    std::vector<MRect> clock;
    for (int id : {+ID_DATE_TIME, +ID_RUNNING}) {
      MRect r{-1, -1, -1, -1};
      Wnd().GetControlRect(id, &r);
      clock.push_back(r);
    }
    return StaleScreen(Wnd(), clock);
  }
  std::unique_ptr<HeadlessHost> host;
  MdimoraAppData* data = nullptr;
  bool started = false;
};

SequenceSelect* ptChooser() { return dynamic_cast<SequenceSelect*>(theSystem.GetSysModalWnd()); }

// The scheduler page's sequence chooser is open while another master's frame
// is heard: the chooser stays, its step and OK choose as they would, and the
// next frame heard leaves the selector on the choice, with the play key.
TEST_F(HomeScriptedUnderHeardFrames, TheSequenceChooserStaysOpenUnderAHeardFrameAndItsChoiceHolds) {
  theSystem.SetLanguage(1, false);  // English
  ASSERT_EQ(data->m_u8ConfigLock, 0);
  for (int i = 0; i < 20 && Wnd().m_u32CurLayout != LAYOUT_SCHEDULER; i++) {
    TapKey(ID_NEXT);
    ASSERT_TRUE(host->RunScript());
  }
  ASSERT_EQ(Wnd().m_u32CurLayout, static_cast<u32>(LAYOUT_SCHEDULER));
  const std::string before = Text(ID_SELECTOR);
  const u16 active = data->m_u16ActiveSequence;
  auto group1 = [&] {
    int on = -1, up = 0;
    data->bGetStatusFlags(255, ADDR_GROUP, 1, on, up);
    return on;
  };
  TapKey(ID_SELECTOR);
  host->When([] { return ptChooser() != nullptr; })
      .Call([&] { sim.vInject(0, 0x8305); })  // group 1 RECALL MAX LEVEL from another master
      .When([&] { return group1() == 1; })
      .Wait(200)
      .Call([&] {
        EXPECT_NE(ptChooser(), nullptr) << "the chooser closed under the frame";
        SaveScreen("chooser_heard");
      })
      .TapWindow([] { return ptTopModalCtrl(SequenceSelect::ID_FORWARD); })
      .Wait(60)
      .TapWindow([] { return ptTopModalCtrl(MDLG_OK); });
  ASSERT_TRUE(host->RunScript());
  ASSERT_EQ(group1(), 1) << "the frame was not heard";
  ASSERT_EQ(ptChooser(), nullptr);
  EXPECT_NE(data->m_u16ActiveSequence, active);
  const std::string chosen = Text(ID_SELECTOR);
  EXPECT_NE(chosen, before);

  host->Call([&] { sim.vInject(0, 0x8300); })  // group 1 OFF
      .When([&] { return group1() == 0; })
      .Wait(200);
  ASSERT_TRUE(host->RunScript());
  ASSERT_EQ(group1(), 0) << "the frame was not heard";
  EXPECT_EQ(Text(ID_SELECTOR), chosen);
  const MSkinableCtrl* key = Wnd().GetSkin()->ptFindControl(ID_START_PAUSE);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->m_i32ImageId, MSequenceStatus::IMG_PLAY);
  SaveScreen("chosen");
  EXPECT_EQ(Stale(), "") << "the page under the chooser is not caught up";
}

// The scheduler page's chooser is open while another master stops the
// sequence (a 24-bit stop) or switches everything off (which also rewinds
// it): once the chooser is cancelled, the status text shows what was heard,
// the pause or the rewind, as it does without the chooser.
TEST_F(HomeScriptedUnderHeardFrames, TheSchedulerShowsWhatWasHeardUnderTheChooserOnceItIsCancelled) {
  theSystem.SetLanguage(1, false);  // English
  for (int i = 0; i < 20 && Wnd().m_u32CurLayout != LAYOUT_SCHEDULER; i++) {
    TapKey(ID_NEXT);
    ASSERT_TRUE(host->RunScript());
  }
  ASSERT_EQ(Wnd().m_u32CurLayout, static_cast<u32>(LAYOUT_SCHEDULER));
  auto sequencerText = [&] {
    return std::string(reinterpret_cast<const char*>(data->m_tSequencer.GetSequenceText(-1, 255)));
  };
  const struct {
    const char* what;
    bool pausedFirst;  // the user paused the sequence before opening the chooser
    u32 frame;
    int bits;
    const char* shows;
  } heard[] = {
      {"stop_heard", false, 0x060076, 24, "paused"},
      {"off_heard", true, 0xFF00, 16, ""},
  };
  for (const auto& h : heard) {
    SCOPED_TRACE(h.what);
    TapKey(ID_START_PAUSE);  // start
    ASSERT_TRUE(host->RunScript());
    host->Wait(2200);
    ASSERT_TRUE(host->RunScript());
    ASSERT_TRUE(data->bIsSequenceRunning());
    if (h.pausedFirst) {
      TapKey(ID_START_PAUSE);
      host->Wait(100);
      ASSERT_TRUE(host->RunScript());
      ASSERT_FALSE(data->bIsSequenceRunning());
      ASSERT_NE(Text(ID_SEQ_STATUS).find("paused"), std::string::npos) << Text(ID_SEQ_STATUS);
    }
    const std::string before = Text(ID_SEQ_STATUS);
    TapKey(ID_SELECTOR);
    host->When([] { return ptChooser() != nullptr; })
        .Call([&] { sim.vInject(0, h.frame, h.bits); })
        .When([&] { return !data->bIsSequenceRunning() && sequencerText() != before; })
        .Wait(200)
        .Call([&] { SaveScreen(std::string(h.what) + "_chooser"); })
        .TapWindow([] { return ptTopModalCtrl(MDLG_CANCEL); })
        .Wait(200);
    ASSERT_TRUE(host->RunScript());
    ASSERT_EQ(ptChooser(), nullptr);
    ASSERT_FALSE(data->bIsSequenceRunning()) << "the frame was not heard";
    EXPECT_EQ(Text(ID_SEQ_STATUS), sequencerText());
    if (*h.shows) {
      EXPECT_NE(Text(ID_SEQ_STATUS).find(h.shows), std::string::npos) << Text(ID_SEQ_STATUS);
    }
    EXPECT_NE(Text(ID_SEQ_STATUS), before);
    const MSkinableCtrl* key = Wnd().GetSkin()->ptFindControl(ID_START_PAUSE);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_i32ImageId, MSequenceStatus::IMG_PLAY);
    SaveScreen(std::string(h.what) + "_cancelled");
    EXPECT_EQ(Stale(), "") << "the page under the chooser is not caught up";
  }
}

}  // namespace
