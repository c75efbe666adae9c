// Reading the user page files: which file and which Site a layout takes, how
// each element of a Button maps onto its key, the group selector, and the
// answers to files that are missing, malformed, truncated or too large.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "LPath.h"
#include "MdimoraAppData.h"
#include "TempDir.h"
#include "UserPage.h"

namespace {

// The reporter lambda in SetUp has no capture, so the lines it receives are collected at namespace
// scope. The list outlives a test, which is why SetUp empties it.
std::vector<std::string> g_log;

// The keys, image names, selector and clock flags are globals that outlive a test, so SetUp brings
// them to a known state. Only the home folder and the app data are new for each test.
class UserPageFile : public testing::Test {
 protected:
  void SetUp() override {
    vSetHomePath(home.Path());
    g_log.clear();
    vSetUserPageReporter([](const char* line) { g_log.push_back(line); });
    vInitUserPage();
    // A load can leave the previous image name in place, so a name from an earlier test could
    // survive into this one. Emptying the three by hand rules that out.
    img_unactive_keys[0] = img_active_keys[0] = img_user_page_bgnd[0] = '\0';
  }
  // Runs before the fixture's members are destroyed, so the home path no longer points into the
  // temporary folder by the time that folder object goes.
  void TearDown() override {
    vSetUserPageReporter(nullptr);
    vSetHomePath("");
  }
  // Writing a name a second time replaces the file, which several tests use to change the page
  // between two loads.
  void Page(const std::string& name, const std::string& xml) { home.Write("user_resource/" + name, xml); }
  // The file argument stays pages.xml even in tests that provide only pageN.xml; the loader
  // derives that name from the layout. Layout 32 is page 1, so page = layout - 31 and layout 34
  // asks for Site 3 or page3.xml.
  bool Load(int layout) { return bUserSite(&data, reinterpret_cast<const u8*>("pages.xml"), layout); }

  TempDir home;
  MdimoraAppData data;
};

std::string Site(int number, const std::string& body) {
  return "<Site><SiteNumber>" + std::to_string(number) + "</SiteNumber>" + body + "</Site>";
}
std::string Conf(const std::string& sites) {
  return "<?xml version=\"1.0\"?>\n<Configuration>" + sites + "</Configuration>";
}
std::string Button(const std::string& body) { return "<Button>" + body + "</Button>"; }
std::string Named(const std::string& name) { return Button("<Name>" + name + "</Name>"); }

// The order of the Sites matters here: 10107 stands ahead of both pages, and number 1 occurs twice
// so that "late" would show up if the last match won.
TEST_F(UserPageFile, TheFirstSiteOfThePageNumberIsTakenAndTheDiagnosticSiteCountsOnlyBeforeIt) {
  Page("pages.xml",
       Conf(Site(10107, "") + Site(2, Named("two")) + Site(1, Named("one")) + Site(1, Named("late"))));
  ASSERT_TRUE(Load(32));
  EXPECT_STREQ(asUserKeys[0].name, "one");
  ASSERT_TRUE(Load(33));
  EXPECT_STREQ(asUserKeys[0].name, "two");
  EXPECT_EQ(data.m_bDebugOnLcd, 1);

  // Cleared by hand because the earlier loads set it; otherwise the check after the next load
  // could not tell a fresh 1 from the old one.
  data.m_bDebugOnLcd = 0;
  // Here 10107 comes after Site 1. The search ends at the wanted Site, so the flag stays 0.
  Page("pages.xml", Conf(Site(1, Named("one")) + Site(10107, "")));
  ASSERT_TRUE(Load(32));
  EXPECT_EQ(data.m_bDebugOnLcd, 0);
  EXPECT_FALSE(Load(34));  // no Site 3
  EXPECT_FALSE(Load(31));
  EXPECT_FALSE(Load(48));  // 48-63 never load
}

// The Site in page3.xml carries number 7, yet layout 34 loads it: in a file per page the number
// does not select the Site.
TEST_F(UserPageFile, APageFileOfItsOwnIsReadOnlyWithoutPagesXml) {
  Page("page3.xml",
       Conf(Site(7, Button("<MacroName>a.xml</MacroName>") + Button("<MacroName>b.xml</MacroName>"))));
  // The closing Configuration tag is left out on purpose, to make this file malformed.
  Page("page1.xml", "<Configuration><Site><SiteNumber>1</Site>");
  ASSERT_TRUE(Load(34));
  // The macro id is 10000 + 256 * Site number + key index. With the file's own number 7 that is
  // 10000 + 1792 + 0 = 11792, so the id follows the Site number and not page 3.
  EXPECT_EQ(asUserKeys[0].macro_id, 11792);
  EXPECT_EQ(asUserKeys[1].macro_id, 11793);
  EXPECT_STREQ(asUserKeys[1].macro_name, "b.xml");
  EXPECT_FALSE(Load(32));  // not well-formed
  // One line in total also shows that the successful load of page3.xml reported nothing.
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_NE(g_log[0].find("page1.xml"), std::string::npos);
  EXPECT_NE(g_log[0].find("not well-formed"), std::string::npos);

  // This pages.xml has no Site 3, so a true result could only come from the page3.xml still lying
  // in the folder.
  Page("pages.xml", Conf(Site(1, Named("one"))));
  EXPECT_FALSE(Load(34)) << "page3.xml must not be read while pages.xml exists";
}

// A missing file is silent, while a wrong root element and a Configuration without a Site are
// reported once each, hence two lines at the end.
TEST_F(UserPageFile, FilesWithoutConfigurationOrSiteGiveFalse) {
  EXPECT_FALSE(Load(32));
  EXPECT_TRUE(g_log.empty()) << "a page without any file is simply not offered";
  Page("pages.xml", "<Config><Site><SiteNumber>1</SiteNumber></Site></Config>");
  EXPECT_FALSE(Load(32));
  Page("pages.xml", "<Configuration></Configuration>");
  EXPECT_FALSE(Load(32));
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(UserPageFile, TruncatedOversizedAndDeepFilesAreRefusedWithALogLine) {
  const std::string good = Conf(Site(1, Named("one")));
  // The 5000 elements are never closed, so the text is malformed as well. Expecting the depth
  // message shows that the nesting limit is hit before the parser reaches the end of the text.
  std::string deep = "<Configuration><Site><SiteNumber>1</SiteNumber>";
  for (int i = 0; i < 5000; i++) deep += "<a>";
  // The filler sits in a comment of an otherwise valid page, so size is the only reason to refuse
  // it.
  std::string big = Conf(Site(1, Named("one") + "<!--" + std::string(USER_PAGE_MAX_BYTES, 'x') + "-->"));
  // The binary case passes its length, 18, explicitly: it starts with a NUL, and a string built
  // from the bare literal would be empty.
  struct Case {
    std::string xml;
    const char* why;
  } cases[] = {
      {good.substr(0, good.size() / 2), "not well-formed"},
      {big, "too large"},
      {deep, "nested too deeply"},
      {std::string("\0\xff\xfe<Configuration>", 18), "not well-formed"},
  };
  for (const Case& c : cases) {
    g_log.clear();
    Page("pages.xml", c.xml);
    EXPECT_FALSE(Load(32)) << c.why;
    // An assertion rather than an expectation, because the next line reads g_log[0].
    ASSERT_EQ(g_log.size(), 1u) << c.why;
    EXPECT_NE(g_log[0].find(c.why), std::string::npos) << g_log[0];
  }
  // A good file loads straight after the refusals, so a refused file leaves no state behind that
  // blocks the next load.
  Page("pages.xml", good);
  EXPECT_TRUE(Load(32));
}

// Button n of the list becomes key n, so the numbers beside the entries are the indexes checked
// below. A new entry belongs at the end, or the later indexes shift.
TEST_F(UserPageFile, ButtonElementsMapOntoTheKeyFields) {
  auto fn = [](const std::string& f) { return "<Function>" + f + "</Function>"; };
  auto dest = [](const char* a) {
    return std::string("<Destination><Address>") + a + "</Address></Destination>";
  };
  // The lengths straddle the limits: a macro name of 25 characters is accepted but cut to 20,
  // which loses its extension, while one of 30 is refused whole and leaves the field empty.
  const std::string name30(30, 'n'), macro25 = std::string(21, 'm') + ".xml", macro30(30, 'm');
  const std::vector<std::string> buttons = {
      fn("<Type>3</Type><Number>ALL</Number>"),                             // 0
      fn("<Type>3</Type><Number>0</Number>"),                               // 1
      fn("<Type>3</Type><Number>99</Number>"),                              // 2
      fn("<Type>3</Type><Number>100</Number>"),                             // 3
      fn("<Type>4</Type><Number>8</Number>"),                               // 4
      fn("<Type>5</Type><Number>2</Number>"),                               // 5
      fn("<Type>265</Type>"),                                               // 6
      fn("<Type>18</Type>"),                                                // 7
      "<Name>" + name30 + "</Name><MacroName>" + macro25 + "</MacroName>",  // 8
      "<MacroName>" + macro30 + "</MacroName>",                             // 9
      fn("<Type>1</Type><ShowStatus>Yes</ShowStatus>") +
          "<UpCmd><Cmd>1</Cmd><OnAtStartUp>Yes</OnAtStartUp></UpCmd>"
          "<DownCmd><Cmd>2</Cmd></DownCmd>",  // 10
      dest("G15"),
      dest("G16"),
      dest("ALL"),
      dest("B"),
      dest("B5"),
      dest("A64"),
      dest("X"),
      dest("A"),                                                         // 11-18
      "<Link><UserPage>2</UserPage></Link><OnCmd><Cmd>5</Cmd></OnCmd>",  // 19: no Function, no link
      fn("<Type>0</Type>") +
          "<Link><Action>Long</Action><LinkPin>1234</LinkPin><EmbedPage>13</EmbedPage>"
          "<UserPage>2</UserPage></Link>",  // 20
      fn("<Type>7</Type>") +
          "<Relative><Cooler>2</Cooler><Warmer>3</Warmer></Relative><Absolute><Tc>0</Tc></Absolute>",
      fn("<Type>8</Type><Mode>4</Mode>"),                                                        // 22
      "<MacroName>../../x.xml</MacroName>",                                                      // 23
      "<OnCmd><Cmd>5</Cmd><Lvl>-3</Lvl><FadeRate>-1</FadeRate><FadeTime>99</FadeTime></OnCmd>",  // 24
  };
  std::string body;
  for (const std::string& b : buttons) body += Button(b);
  Page("pages.xml", Conf(Site(1, body)));
  ASSERT_TRUE(Load(32));
  const structKey* k = asUserKeys;
  // ALL is stored as 65534 and 65535 means no number. Valid numbers are stored from zero, so 99
  // becomes 98, and for type 3 both 0 and 100 fall outside. The upper limit depends on the type: 8
  // is refused for type 4 and 2 for type 5.
  EXPECT_EQ(k[0].number, 65534);
  EXPECT_EQ(k[1].number, 65535);
  EXPECT_EQ(k[2].number, 98);
  EXPECT_EQ(k[3].number, 65535);
  EXPECT_EQ(k[4].number, 65535);
  EXPECT_EQ(k[5].number, 65535);
  // Only the low eight bits of the type are kept: 265 - 256 = 9. Type 18 in the next check is out
  // of range and gives 255, the value for none.
  EXPECT_EQ(k[6].func_type, 9);
  EXPECT_EQ(k[7].func_type, 255);
  EXPECT_STREQ(k[8].name, "");
  EXPECT_STREQ(k[8].macro_name, std::string(20, 'm').c_str());
  EXPECT_STREQ(k[9].macro_name, "");
  EXPECT_EQ(k[9].macro_id, 10000 + 256 + 9) << "a refused name still gives the key its macro id";
  // ShowStatus is Yes on this key and bit 0 is still clear; key 22 has the bit set without any
  // ShowStatus element.
  EXPECT_EQ(k[10].flags & 1, 0);
  // OnAtStartUp inside UpCmd contributes bit 3, value 8. DownCmd has no such element and adds
  // nothing.
  EXPECT_EQ(k[10].start_up, 8);
  // Groups run from 0 to 15 and 255 marks an unused destination, so G16 leaves the field unset. A
  // bare B counts as broadcast like ALL, whereas a bare A sets nothing.
  EXPECT_EQ(k[11].dest_group, 15);
  EXPECT_EQ(k[12].dest_group, 255);
  EXPECT_EQ(k[13].dest_broadcast, 1);
  EXPECT_EQ(k[14].dest_broadcast, 1);
  EXPECT_EQ(k[15].dest_b, 5);
  EXPECT_EQ(k[16].dest_a, 255);
  for (int i : {17, 18})
    EXPECT_TRUE(k[i].dest_a == 255 && k[i].dest_b == 255 && k[i].dest_group == 255 &&
                k[i].dest_broadcast == 255)
        << "key " << i;
  // Without a Function element the link is ignored, although its UserPage is valid.
  EXPECT_EQ(k[19].func_type, 255);
  EXPECT_EQ(k[19].link_page, 255);
  EXPECT_EQ(k[20].link_press, 334);
  EXPECT_EQ(k[20].link_pin, 1234);
  // UserPage 2 gives layout 31 + 2 = 33. It wins over EmbedPage 13, which would have given layout
  // 12.
  EXPECT_EQ(k[20].link_page, 33);
  EXPECT_EQ(k[21].tc_cooler, 2);
  EXPECT_EQ(k[21].tc_warmer, 3);
  // A colour temperature of 0 is not taken and leaves the unset value 65535.
  EXPECT_EQ(k[21].tc, 65535);
  EXPECT_EQ(k[22].flags & 1, 1);
  EXPECT_STREQ(k[23].macro_name, "") << "a macro name that leaves the folder is not taken";
  // This button has no Function either, but its command is read. The level keeps its sign and the
  // fade time of 99 is stored as given.
  EXPECT_EQ(k[24].on_cmd.cmd, 5);
  EXPECT_EQ(k[24].on_cmd.lvl, -3);
  EXPECT_EQ(k[24].on_cmd.fade_time, 99);
  // The list has 25 buttons, 0 to 24, so key 25 is the first one without a Button and shows the
  // reset values.
  EXPECT_EQ(k[25].id, 0u);
  EXPECT_EQ(k[25].func_type, 255);
}

// Site 1 fills the keys first, so the names and ids expected after the load of Site 2 prove that
// keys 3 and up were reset and not left over.
TEST_F(UserPageFile, ButtonsBeyondThe32ndAreIgnoredAndMissingOnesKeepResetValues) {
  std::string many;
  for (int i = 0; i < 33; i++) many += Named("k" + std::to_string(i));
  Page("pages.xml", Conf(Site(1, many) + Site(2, Named("a") + Named("b") + Named("c"))));
  ASSERT_TRUE(Load(32));
  EXPECT_STREQ(asUserKeys[31].name, "k31");
  // Ids count from 10001 in button order, whatever the Site: index 31 gives 10032 here and index 2
  // of Site 2 gives 10003.
  EXPECT_EQ(asUserKeys[31].id, 10032u);
  ASSERT_TRUE(Load(33));
  EXPECT_EQ(asUserKeys[2].id, 10003u);
  for (int i = 3; i < USER_PAGE_KEYS; i++) {
    EXPECT_EQ(asUserKeys[i].id, 0u);
    EXPECT_STREQ(asUserKeys[i].name, "");
  }
}

TEST_F(UserPageFile, ImageNamesTooLongKeepThePreviousAndNamesLeavingTheFolderAreDropped) {
  Page("pages.xml",
       Conf(Site(1, "<Imagea>a.png</Imagea><Imageb>b.png</Imageb><ImageBgnd>bg.png</ImageBgnd>") +
            Site(2, "<Imagea>../x.png</Imagea><ImageBgnd>" + std::string(35, 'b') + "</ImageBgnd>")));
  ASSERT_TRUE(Load(32));
  EXPECT_STREQ(img_unactive_keys, "a.png");
  // Three outcomes in one load: the 35-character background is too long and keeps bg.png, the path
  // through the parent folder is emptied, and the Imageb that Site 2 lacks is emptied too.
  ASSERT_TRUE(Load(33));
  EXPECT_STREQ(img_user_page_bgnd, "bg.png");
  EXPECT_STREQ(img_unactive_keys, "");
  EXPECT_STREQ(img_active_keys, "");
}

// The value is searched for Yes and then for No, so text holding both ends at 0. A Site without
// the element gives 255, which is distinct from a plain No.
TEST_F(UserPageFile, ShowClockAndDateFollowYesThenNo) {
  Page("pages.xml", Conf(Site(1, "<ShowClock>Yes No</ShowClock><ShowDate>Yes</ShowDate>") + Site(2, "")));
  ASSERT_TRUE(Load(32));
  EXPECT_EQ(user_page_show_clock, 0);
  EXPECT_EQ(user_page_show_date, 1);
  ASSERT_TRUE(Load(33));
  EXPECT_EQ(user_page_show_clock, 255);
}

// The buttons ask for G3 and A7, but a page with a selector overrides both with broadcast. The
// selector then moves the keys together through a ring of 17 positions: broadcast (255), then
// groups 0 to 15.
TEST_F(UserPageFile, TheSelectorPutsEveryKeyOnBroadcastAndStepsThroughTheGroups) {
  Page("pages.xml",
       Conf(Site(1,
                 "<AddressSelector><UpperLeftX>200</UpperLeftX><UpperLeftY>416</UpperLeftY><BottomRightX>600"
                 "</BottomRightX><BottomRightY>469</BottomRightY></AddressSelector>" +
                     Button("<Destination><Address>G3</Address></Destination>") +
                     Button("<Destination><Address>A7</Address></Destination>"))));
  ASSERT_TRUE(Load(32));
  EXPECT_EQ(address_selector.present, 1);
  // The rectangle is stored left, top, right, bottom, so index 2 is BottomRightX.
  EXPECT_EQ(address_selector.rect[2], 600);
  for (int i : {0, 1}) {
    EXPECT_EQ(asUserKeys[i].dest_broadcast, 1);
    EXPECT_EQ(asUserKeys[i].dest_group, 255);
    EXPECT_EQ(asUserKeys[i].dest_a, 255);
  }
  // Stepping back from broadcast wraps to group 15, and the next step forward returns to
  // broadcast. Group and broadcast exclude each other, so the one not in use is set to 255.
  vUserSiteAddressSelectorPressed(USER_SELECTOR_PREV);
  EXPECT_EQ(address_selector.group, 15);
  EXPECT_EQ(asUserKeys[1].dest_group, 15);
  EXPECT_EQ(asUserKeys[1].dest_broadcast, 255);
  vUserSiteAddressSelectorPressed(USER_SELECTOR_NEXT);
  EXPECT_EQ(address_selector.group, 255);
  EXPECT_EQ(asUserKeys[0].dest_broadcast, 1);
  vUserSiteAddressSelectorPressed(USER_SELECTOR_NEXT);
  EXPECT_EQ(address_selector.group, 0);
}

// A load resets the other key fields tested here but must leave run_state alone; only
// vInitUserPage clears it.
TEST_F(UserPageFile, RunStateSurvivesAPageLoad) {
  asUserKeys[0].run_state = 2;
  Page("pages.xml", Conf(Site(1, Named("one"))));
  ASSERT_TRUE(Load(32));
  EXPECT_EQ(asUserKeys[0].run_state, 2);
  vInitUserPage();
  EXPECT_EQ(asUserKeys[0].run_state, 0);
}

// The layouts a PIN link leads to, read from every page of the file as a
// press on its key would follow the link: the first Site of each number 1-16
// counts, a link needs a Function and a PIN above 0, and only home layouts
// (0-63) are taken; a file per page counts its first Site, whatever its
// number; a file that cannot be read holds no links.
TEST_F(UserPageFile, PinLinksAreReadFromEveryPageAsTheirKeysFollowThem) {
  // Includes a Function, since a link without one does not count. The case that needs it missing
  // builds its Button by hand.
  auto link = [](const std::string& pin, const std::string& target) {
    return Button("<Function><Type>5</Type></Function><Link><LinkPin>" + pin + "</LinkPin>" + target +
                  "</Link>");
  };
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    // Bit n stands for layout n. UserPage p sets bit 31 + p and EmbedPage p sets bit p - 1, so
    // pages 2 and 12 give bits 33 and 11. EmbedPage 66 would be layout 65, outside the mask.
    u64 layouts;
  } cases[] = {
      {"a user page and a home page",
       {{"pages.xml",
         Conf(Site(1, link("1357", "<UserPage>2</UserPage>") + link("9", "<EmbedPage>12</EmbedPage>")))}},
       u64(1) << 33 | u64(1) << 11},
      {"links of every page, the first Site of a number only",
       {{"pages.xml", Conf(Site(3, Named("x") + link("5", "<UserPage>16</UserPage>")) +
                           Site(3, link("5", "<UserPage>4</UserPage>")) +
                           Site(16, link("2", "<EmbedPage>1</EmbedPage>")))}},
       u64(1) << 47 | 1},
      {"no PIN, no Function, the settings and a Site that is no page",
       {{"pages.xml", Conf(Site(1, link("0", "<UserPage>2</UserPage>") +
                                       Button("<Link><LinkPin>4</LinkPin><UserPage>3</UserPage></Link>") +
                                       link("4", "<EmbedPage>66</EmbedPage>")) +
                           Site(17, link("4", "<UserPage>5</UserPage>")) +
                           Site(10107, link("4", "<UserPage>6</UserPage>")))}},
       0},
      {"UserPage wins over EmbedPage",
       {{"pages.xml", Conf(Site(2, link("8", "<EmbedPage>3</EmbedPage><UserPage>1</UserPage>")))}},
       u64(1) << 32},
      {"a file per page",
       {{"page2.xml", Conf(Site(9, link("3", "<UserPage>5</UserPage>")))},
        {"page7.xml", Conf(Site(7, Named("a")) + Site(7, link("3", "<UserPage>6</UserPage>")))}},
       u64(1) << 36},
      {"pages.xml unreadable: the page files are not read",
       {{"pages.xml", "<Configuration><Site>"},
        {"page1.xml", Conf(Site(1, link("3", "<UserPage>2</UserPage>")))}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the previous case must go first: a leftover pages.xml would keep the page files
    // from being read. Removing a file that does not exist just fails, and the result is ignored.
    for (const char* f : {"pages.xml", "page1.xml", "page2.xml", "page7.xml"})
      std::remove(home.File("user_resource/" + std::string(f)).c_str());
    for (const auto& f : c.files) Page(f.first, f.second);
    EXPECT_EQ(u64PinLinkedLayouts(reinterpret_cast<const u8*>("pages.xml")), c.layouts);
  }
}

}  // namespace
