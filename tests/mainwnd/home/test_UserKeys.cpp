// The keys of a user page on the headless host: a page read from its file is
// composed into a skinned window, touched through the real pen messages, and
// what its keys send is read as frames at the interface simulator. Links are
// followed behind their PIN on the framework's numeric pad.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LPath.h"
#include "MButton.h"
#include "MNumPad.h"
#include "MSkin.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "PageFixture.h"
#include "Sequence.h"
#include "UserKeys.h"
#include "UserPage.h"
#include "classMacro.h"

namespace {

// A home window holding one user page, as the main window hands its
// notifications to the user keys.
class UserPageWnd : public MSkinableWnd, public MUserPageHost {
 public:
  MSkinableWnd& tUserPageWnd() override { return *this; }
  void vShowLayout(u32 layout) override { shown.push_back(layout); }
  void vSequenceKeysChanged() override { ++sequenceRefreshes; }
  i64 OnNotify(u16 code, i64 lParam) override {
    // Footer buttons report 1, 2, 3 with themselves; the main window turns
    // them into the skin's codes with the button's id.
    if (code >= NN_BUTTONDOWN && code <= NN_CLICKED && lParam) {
      lParam = reinterpret_cast<MWnd*>(lParam)->m_u16Id;
      code = static_cast<u16>(code == NN_BUTTONDOWN     ? NN_SKW_PRESSED
                              : code == NN_BUTTONREPEAT ? NN_SKW_REPEAT
                                                        : NN_SKW_RELEASED);
    }
    if (bUserPageNotify(ptGetAppData(), *this, code, lParam)) return 0;
    return MSkinableWnd::OnNotify(code, lParam);
  }
  bool bShowPage(int layout) {
    skin.RemoveAllControls();
    if (!bUserSite(ptGetAppData(), reinterpret_cast<const u8*>("pages.xml"), layout)) return false;
    vComposeUserPage(ptGetAppData(), *this, skin, "Background_001.png", false);
    SetSkin(&skin, true);
    vCreateUserPageSelectorButtons(*this, prev, next);
    return true;
  }
  MSkin skin;
  MButton prev, next;
  std::vector<u32> shown;
  int sequenceRefreshes = 0;
};

std::string Key(int x, int y, const std::string& name, const std::string& body) {
  return "<Button><Name>" + name + "</Name><Coordinates><UpperLeftX>" + std::to_string(x) +
         "</UpperLeftX><UpperLeftY>" + std::to_string(y) + "</UpperLeftY><BottomRightX>" +
         std::to_string(x + 300) + "</BottomRightX><BottomRightY>" + std::to_string(y + 80) +
         "</BottomRightY></Coordinates>" + body + "</Button>";
}
std::string Page(const std::string& keys, int site = 1) {
  return "<Configuration><Site><SiteNumber>" + std::to_string(site) + "</SiteNumber>" + keys +
         "</Site></Configuration>";
}

class UserKeysTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    vInitUserPage();
    vResetUserKeyPressCode();
    cMacroManager.vFreeAll();
    vSetUserPageReporter([](const char*) {});
  }
  void TearDown() override {
    if (created) wnd.DestroyWindow();
    cMacroManager.vFreeAll();
    cMacroManager.vSetHost(nullptr);
    vSetUserPageReporter(nullptr);
    PageTest::TearDown();
  }
  void Show(const std::string& xml, int layout = 32, const char* file = "pages.xml") {
    m_home.Write(std::string("user_resource/") + file, xml);
    if (!created) {
      wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
      created = true;
      Host().Run(2);
      // With the simulator the clock is the real one: holds take many passes.
      if (HasSimulator()) Host().SetPassLimit(50000000);
    }
    ASSERT_TRUE(wnd.bShowPage(layout));
    Host().Run(2);
  }
  // A click on key i (pen down and up in the next pass), or a hold of ms.
  void Click(int i) { Press(i, 40); }
  void Press(int i, u32 ms) {
    const structKey& k = asUserKeys[i];
    const int x = (k.rect[0] + k.rect[2]) / 2, y = (k.rect[1] + k.rect[3]) / 2;
    Host().PenDown(x, y).Wait(ms).PenUp(x, y);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
  }
  // A click whose link opens the PIN pad: then the digits and OK.
  void ClickAndEnterPin(int i, int digit) {
    const structKey& k = asUserKeys[i];
    const int x = (k.rect[0] + k.rect[2]) / 2, y = (k.rect[1] + k.rect[3]) / 2;
    Host().PenDown(x, y).Wait(40).PenUp(x, y);
    WhenModal(MNUMPAD_TEMPLATE);
    TapId(MNUMPAD_ID_DIGIT0 + digit);
    Host().Call([this, digit] { SaveScreen("pin" + std::to_string(digit)); });
    TapId(100);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
  }
  void RunFor(u32 ms) {
    Host().Wait(ms);
    ASSERT_TRUE(Host().RunScript());
  }
  std::string TakeFrames() {
    std::string f = Frames(0);
    Sim().vClearLog();
    return f;
  }
  UserPageWnd wnd;
  bool created = false;
};

TEST(UserKeyPress, RawCodesBecomePressCodesByThePreviousCode) {
  struct Case {
    std::vector<u16> raw, press;
  } cases[] = {
      {{300, 302}, {65535, 333}},
      {{300, 301, 301, 301, 302}, {65535, 300, 334, 334, 302}},
      {{5, 301, 302}, {65535, 301, 302}},
  };
  for (const Case& c : cases) {
    vResetUserKeyPressCode();
    for (size_t i = 0; i < c.raw.size(); i++) EXPECT_EQ(u16UserKeyPressCode(c.raw[i]), c.press[i]) << i;
  }
}

const char* kGear = "gear A short=1 type=6 groups=1 level=0\ngear A short=2 type=6 level=0\n";

TEST_F(UserKeysTest, DaliKeysSwitchDimAndPushTheirDestinations) {
  StartWithSimulator(kGear);
  Show(Page(
      Key(89, 63, "Toggle",
          "<Function><Type>0</Type><ShowStatus>Yes</ShowStatus></Function>"
          "<OnCmd><Cmd>5</Cmd><FadeTime>3</FadeTime></OnCmd><OffCmd><Cmd>0</Cmd></OffCmd>"
          "<Destination><Address>G1</Address></Destination>") +
      Key(89, 145, "Dim",
          "<Function><Type>1</Type></Function><UpCmd><Cmd>1</Cmd><OnAtStartUp>Yes"
          "</OnAtStartUp></UpCmd><DownCmd><Cmd>2</Cmd></DownCmd>"
          "<Destination><Address>G1</Address></Destination>") +
      Key(89, 227, "Push",
          "<Function><Type>6</Type></Function><OnCmd><Cmd>5</Cmd></OnCmd>"
          "<OffCmd><Cmd>0</Cmd></OffCmd><Destination><Address>A2</Address></Destination>") +
      Key(89, 309, "None", "<OnCmd><Cmd>5</Cmd></OnCmd><Destination><Address>G1</Address></Destination>")));
  SaveScreen("page");

  Click(0);  // off: on with its fade time first
  EXPECT_EQ(TakeFrames(), "A303 832E 832E 8305");
  EXPECT_TRUE(wnd.IsControlStyleSet(10001, USER_KEY_LIT)) << "the status key shows the group on";
  SaveScreen("toggled");
  Click(0);
  EXPECT_EQ(TakeFrames(), "8300") << "the off command has no fade time of its own";
  EXPECT_FALSE(wnd.IsControlStyleSet(10001, USER_KEY_LIT));

  Click(1);  // after OFF the next dimming goes up: ON AND STEP UP first
  EXPECT_EQ(TakeFrames(), "8308 8301");
  Click(1);
  EXPECT_EQ(TakeFrames(), "8302");
  // Held (the first repeat after the first delay of 400-500 ms): at the
  // first repeat, each further one, and at the release.
  Press(1, 1000);
  const std::string held = TakeFrames();
  EXPECT_GE(held.size(), std::string("8301 8301 8301").size()) << held;
  EXPECT_EQ(held.find("8302"), std::string::npos) << held;

  Click(2);  // push button: on, then off at once
  EXPECT_EQ(TakeFrames(), "0505 0500");
  Press(2, 1000);  // held: on; released: off
  EXPECT_EQ(TakeFrames(), "0505 0500");

  Click(3);
  EXPECT_EQ(TakeFrames(), "") << "a key without a function does nothing";
  EXPECT_FALSE(Host().PassLimitHit());
}

TEST_F(UserKeysTest, AToggleKeyHeldTogglesOnceAndItsReleaseSendsNothing) {
  StartWithSimulator(kGear);
  Show(Page(Key(89, 63, "Toggle",
                "<Function><Type>0</Type></Function><OnCmd><Cmd>5</Cmd></OnCmd>"
                "<OffCmd><Cmd>0</Cmd></OffCmd><Destination><Address>G1</Address></Destination>")));
  Press(0, 600);
  EXPECT_EQ(TakeFrames(), "8305");
}

TEST_F(UserKeysTest, LinksFollowTheirPressAndTheSettingsAskTheLockPinWhateverTheKeySays) {
  Data().m_u64PageMask = 1ull << 33;
  Data().m_u8ConfigLock = 1;
  Data().m_u32ConfigPin = 5;  // asked for although the key's own PIN is 0
  Show(
      Page(Key(89, 63, "Settings",
               "<Function><Type>5</Type></Function><Link><LinkPin>0</LinkPin>"
               "<EmbedPage>66</EmbedPage></Link>") +
           Key(89, 145, "Page 2",
               "<Function><Type>5</Type></Function><Link><Action>Long</Action>"
               "<UserPage>2</UserPage></Link>") +
           Key(89, 227, "Page 9", "<Function><Type>5</Type></Function><Link><UserPage>9</UserPage></Link>")));
  // A wrong PIN: the pad closes and nothing else happens.
  ClickAndEnterPin(0, 7);
  EXPECT_TRUE(wnd.shown.empty());
  ClickAndEnterPin(0, 0);  // 0 is no PIN: it opens nothing
  EXPECT_TRUE(wnd.shown.empty());
  ClickAndEnterPin(0, 5);
  ASSERT_EQ(wnd.shown.size(), 1u);
  EXPECT_EQ(wnd.shown[0], 65u);

  Click(1);  // a long-press link does not follow a click
  Click(2);  // page 9 is not offered
  EXPECT_EQ(wnd.shown.size(), 1u);
  Press(1, 750);  // a long press: the second repeat (600-700 ms), past the first delay
  ASSERT_EQ(wnd.shown.size(), 2u);
  EXPECT_EQ(wnd.shown[1], 33u);
  EXPECT_FALSE(Host().PassLimitHit());
}

TEST_F(UserKeysTest, SequenceKeysStartStopAndShareTheirRunState) {
  Show(Page(Key(89, 63, "SQ4", "<Function><Type>3</Type><Number>4</Number><Mode>3</Mode></Function>") +
            Key(89, 145, "All", "<Function><Type>3</Type><Number>ALL</Number><Mode>3</Mode></Function>") +
            Key(89, 227, "Plan", "<Function><Type>5</Type><Number>1</Number><Mode>3</Mode></Function>")));
  Sequence* sq4 = Data().ptGetSequenceSlot(3);
  Click(0);
  EXPECT_EQ(sq4->m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(Data().m_u16ActiveSequence, 3);
  EXPECT_EQ(Data().m_i32SequenceMode, 1);
  EXPECT_EQ(asUserKeys[1].run_state, 255) << "the others are idle";
  Click(0);
  EXPECT_EQ(sq4->m_u8State, SEQSTATE_IDLE);

  Click(1);  // all: mixed counts as not running, so all 99 start
  for (int s = 0; s < 99; s++) ASSERT_EQ(Data().ptGetSequenceSlot(s)->m_u8State, SEQSTATE_RUNNING) << s;
  EXPECT_EQ(asUserKeys[1].run_state, 1);
  Click(1);
  EXPECT_EQ(asUserKeys[1].run_state, 0);
  EXPECT_EQ(asUserKeys[0].run_state, 0);
  Click(1);
  EXPECT_EQ(Data().ptGetSequenceSlot(98)->m_u8State, SEQSTATE_RUNNING);
  Click(1);

  Data().m_u8WeekPlanState = 2;  // stopped
  Click(2);
  EXPECT_EQ(Data().m_u8WeekPlanState, 1);
  EXPECT_EQ(Data().m_i32SequenceMode, 3);
  EXPECT_EQ(asUserKeys[2].run_state, 1);
  EXPECT_GE(wnd.sequenceRefreshes, 5);
}

TEST_F(UserKeysTest, MacroKeysStartResumeOnPenDownAndShareIdsAcrossPagesOfOneSite) {
  StartWithSimulator(kGear);
  m_home.Write("user_resource/m.xml",
               "<macro><macro-cmds><macro-cmd><cmd>5</cmd><address>A2</address>"
               "<net>1</net><delay>400</delay></macro-cmd><macro-cmd><cmd>0</cmd>"
               "<address>A2</address><net>1</net></macro-cmd></macro-cmds></macro>");
  const std::string key =
      Key(89, 63, "Macro", "<MacroName>m.xml</MacroName><Function><Type>17</Type></Function>");
  // Two page files of the same site: their keys share the macro ids.
  m_home.Write("user_resource/page2.xml", Page(key, 1));
  Show(Page(key, 1), 32, "page1.xml");
  Click(0);
  RunFor(300);
  EXPECT_EQ(TakeFrames(), "0505");
  classMacro* m = cMacroManager.find_macro_with_id(10256);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_i32Status, MACRO_RUNNING);
  m->bKillTimer(m->m_u16Id);  // as if it had found no free timer for its next step
  m->m_i32Status = MACRO_PAUSED;

  ASSERT_TRUE(wnd.bShowPage(33));
  const structKey& k = asUserKeys[0];
  Host().PenDown((k.rect[0] + k.rect[2]) / 2, (k.rect[1] + k.rect[3]) / 2);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(m->m_i32Status, MACRO_RUNNING) << "a paused macro resumes on pen down";
  Host().PenUp((k.rect[0] + k.rect[2]) / 2, (k.rect[1] + k.rect[3]) / 2);
  RunFor(800);
  EXPECT_EQ(TakeFrames(), "0500");
  EXPECT_EQ(m->m_i32Status, MACRO_FINISHED);
  Click(0);  // finished: runs again from its first command
  RunFor(300);
  EXPECT_EQ(TakeFrames(), "0505");

  cMacroManager.vFreeAll();
  for (int i = 0; i < MACRO_CELLS; i++) cMacroManager.new_macro(static_cast<u16>(20000 + i), nullptr);
  Click(0);
  RunFor(500);
  EXPECT_EQ(TakeFrames(), "") << "no cell is free";
}

TEST_F(UserKeysTest, RelativeTunableWhiteStartsWarmerAndTurnsAfterEachClick) {
  Show(Page(Key(89, 63, "Tc",
                "<Function><Type>7</Type></Function><Relative><Cooler>2</Cooler><Warmer>3</Warmer>"
                "</Relative><Destination><Address>G1</Address></Destination>")));
  EXPECT_EQ(asUserKeys[0].tc, 65535);
  Click(0);
  EXPECT_EQ(asUserKeys[0].tc, 65534);
  Click(0);
  EXPECT_EQ(asUserKeys[0].tc, 65535);
}

TEST_F(UserKeysTest, TheSelectorButtonsStepTheGroupOfEveryKeyAndShowItsName) {
  StartWithSimulator(kGear);
  std::strcpy(Data().m_au8GroupName[15], "Garden");
  std::strcpy(Data().m_au8GroupName[0], "Hall");
  Show(
      Page("<AddressSelector><UpperLeftX>200</UpperLeftX><UpperLeftY>416</UpperLeftY><BottomRightX>600"
           "</BottomRightX><BottomRightY>469</BottomRightY></AddressSelector>" +
           Key(89, 63, "On",
               "<Function><Type>0</Type><ShowStatus>Yes</ShowStatus></Function>"
               "<OnCmd><Cmd>5</Cmd></OnCmd><Destination><Address>A2</Address></Destination>")));
  MSkinableCtrl* text = &wnd.skin.m_aControls[wnd.skin.GetIndexOfControlID(USER_SELECTOR_TEXT)];
  EXPECT_STREQ(reinterpret_cast<char*>(text->m_au8Text),
               reinterpret_cast<const char*>(theSystem.GetApp()->LoadStringResource(USER_SELECTOR_ALL_TEXT)));
  Click(0);
  EXPECT_EQ(TakeFrames(), "FF05") << "a page with a selector starts on broadcast";
  Host().TapWindow([this] { return &wnd.prev; });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_STREQ(reinterpret_cast<char*>(text->m_au8Text), "Garden");
  EXPECT_EQ(asUserKeys[0].dest_group, 15);
  SaveScreen();
  Host().TapWindow([this] { return &wnd.next; }).TapWindow([this] { return &wnd.next; });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_STREQ(reinterpret_cast<char*>(text->m_au8Text), "Hall");
  EXPECT_TRUE(wnd.IsControlStyleSet(10001, USER_KEY_LIT)) << "the broadcast ON lit the key";
}

TEST_F(UserKeysTest, AMissingImageDrawsNothingAndIsReportedOnce) {
  static std::vector<std::string> log;
  log.clear();
  vSetUserPageReporter([](const char* line) { log.push_back(line); });
  const std::string page =
      "<Configuration><Site><SiteNumber>1</SiteNumber><Imagea>nokeys.png</Imagea>"
      "<ImageBgnd>nobg.png</ImageBgnd>" +
      Key(89, 63, "Key", "") + "</Site></Configuration>";
  Show(page);
  ASSERT_TRUE(wnd.bShowPage(32));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("nobg.png"), std::string::npos);
  EXPECT_NE(log[1].find("nokeys.png"), std::string::npos);
  SaveScreen();
}

}  // namespace

TEST_F(UserKeysTest, MacroCommandsWithRepeatGoOutTwiceWhereTheirDeviceTypeRequiresIt) {
  StartWithSimulator(
      "gear A short=2 type=1\n"
      "gear A short=3 type=8 colour=tc\n");
  // ENABLE DEVICE TYPE then a command, with and without repeat: the stored
  // settings of emergency (239 STORE PROLONG TIME) and colour gear (242
  // STORE COLOUR TEMPERATURE LIMIT) and an emergency control command (224
  // REST) are doubled only with repeat; a query never is.
  const struct {
    const char* what;
    int type, cmd, address;
    bool repeat;
    const char* frames;
  } cases[] = {
      {"DT1 stored setting", 1, 239, 2, true, "C101 05EF 05EF"},
      {"DT1 stored setting once", 1, 239, 2, false, "C101 05EF"},
      {"DT1 control command", 1, 224, 2, true, "C101 05E0 05E0"},
      {"DT8 stored setting", 8, 242, 3, true, "C108 07F2 07F2"},
      {"DT8 temporary value", 8, 231, 3, true, "C108 07E7"},
      {"DT1 query", 1, 250, 2, true, "C101 05FA"},
  };
  Show(Page(Key(89, 63, "Macro", "<MacroName>m.xml</MacroName><Function><Type>17</Type></Function>")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is read again at every step: each case runs the macro anew.
    const std::string repeat = c.repeat ? "<repeat>Yes</repeat>" : "";
    m_home.Write("user_resource/m.xml",
                 "<macro><macro-cmds><macro-cmd><cmd>272</cmd><data>" + std::to_string(c.type) +
                     "</data><net>1</net><delay>0</delay></macro-cmd><macro-cmd><cmd>" +
                     std::to_string(c.cmd) + "</cmd><address>A" + std::to_string(c.address) +
                     "</address><net>1</net>" + repeat + "</macro-cmd></macro-cmds></macro>");
    Sim().vClearLog();
    Click(0);
    RunFor(400);
    EXPECT_EQ(TakeFrames(), c.frames);
  }
  // The emergency unit, which takes control commands only in pairs, rests.
  EXPECT_EQ(Sim().tGear(0, 0).u8EmMode & 0x01, 0x01);
}
