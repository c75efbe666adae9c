// Macros: how a macro file's commands are read, when they are sent on the
// macro's own timer (a fake clock), pausing when no timer is free, the table
// of 64 macros, and file names that would leave the user resource folder.
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "LDevice.h"
#include "LPath.h"
#include "MSystemMgr.h"
#include "TempDir.h"
#include "classMacro.h"

namespace {

// One call to the host, with the tick it came at, so tests can measure send times against t0.
struct tagSent {
  u8 bus;
  u32 cmd, value;
  u8 kind, addr;
  u32 flags;
  u32 at;
};

class RecordingBus : public MMacroHost {
 public:
  u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 kind, u8 addr, u32 flags) override {
    sent.push_back({bus, cmd, value, kind, addr, flags, SysGetTicks()});
    return 0;
  }
  std::vector<tagSent> sent;
};

std::vector<std::string> g_log;

std::string Cmd(const std::string& body) { return "<macro-cmd>" + body + "</macro-cmd>"; }
std::string Macro(const std::string& cmds) { return "<macro><macro-cmds>" + cmds + "</macro-cmds></macro>"; }

class MacroTest : public testing::Test {
 protected:
  void SetUp() override {
    vSetHomePath(home.Path());
    home.Write("user_resource/.keep", "");
    cMacroManager.vFreeAll();
    cMacroManager.vSetHost(&bus);
    g_log.clear();
    // The lambda captures nothing; it can reach g_log because that is a namespace-scope variable,
    // which also means it must be cleared for each test.
    vSetMacroReporter([](const char* line) { g_log.push_back(line); });
  }
  // The manager outlives the fixture, so its pointer to bus must be withdrawn before the fixture's
  // members are destroyed, and macros still in the table must not run on into the next test.
  void TearDown() override {
    cMacroManager.vFreeAll();
    cMacroManager.vSetHost(nullptr);
    vSetMacroReporter(nullptr);
    vSetHomePath("");
  }
  void File(const std::string& name, const std::string& xml) { home.Write("user_resource/" + name, xml); }
  // Starts a macro the way its key does: created, 100 ms timer, running.
  classMacro* Start(u16 id, const char* file) {
    classMacro* m = cMacroManager.new_macro(id, reinterpret_cast<const u8*>(file));
    // ASSERT_NE can't be used in a function that returns a value, so the null case is checked by
    // hand below.
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    t0 = SysGetTicks();
    EXPECT_TRUE(m->bSetTimer(id, MACRO_START_MS));
    m->m_i32Status = MACRO_RUNNING;
    return m;
  }

  HeadlessHost host;
  TempDir home;
  RecordingBus bus;
  u32 t0 = 0;
};

TEST(MacroFile, CommandElementsMapOntoTheFields) {
  // A5 gives kind 3, G5 kind 2, and ALL or an unusable address 255. Net 2 becomes bus 1, and a
  // missing net 255. Class 20 keeps its low four bits, 4. A cmd of 40000 or -5 reads as -1, as
  // does a missing one. A missing delay is 100, a negative one 0.
  struct Case {
    std::string body;
    u8 kind, addr, bus, cls;
    i16 cmd;
    u32 delay;
  } cases[] = {
      {"<cmd>5</cmd><address>A5</address>", 3, 5, 255, 0, 5, 100},
      {"<cmd>5</cmd><address>G5</address><net>1</net>", 2, 5, 0, 0, 5, 100},
      {"<cmd>5</cmd><address>ALL</address><net>2</net>", 255, 0, 1, 0, 5, 100},
      {"<cmd>5</cmd><address>X5</address><net>0</net>", 255, 0, 0, 0, 5, 100},
      {"<cmd>5</cmd><address>xqA7</address>", 2, 7, 255, 0, 5, 100},
      {"<cmd>5</cmd><address>A</address>", 255, 0, 255, 0, 5, 100},  // a letter without a number: no address
      {"<cmd>40000</cmd><class>20</class>", 255, 0, 255, 4, -1, 100},
      {"<cmd>-5</cmd><delay>-5</delay>", 255, 0, 255, 0, -1, 0},
      {"<delay>500</delay>", 255, 0, 255, 0, -1, 500},
  };
  for (const Case& c : cases) {
    TiXmlDocument doc;
    doc.Parse(Macro(Cmd(c.body)).c_str());
    classMacro m(10001, reinterpret_cast<const u8*>("m.xml"));
    ASSERT_TRUE(bReadMacroCmd(doc, 1, m)) << c.body;
    EXPECT_EQ(m.m_u8AddressKind, c.kind) << c.body;
    EXPECT_EQ(m.m_u8Address, c.addr) << c.body;
    EXPECT_EQ(m.m_u8Bus, c.bus) << c.body;
    EXPECT_EQ(m.m_u8Class, c.cls) << c.body;
    EXPECT_EQ(m.m_i16Cmd, c.cmd) << c.body;
    EXPECT_EQ(m.m_u32Delay, c.delay) << c.body;
    // Commands are counted from 1, and false is how a caller learns that there is no further one.
    EXPECT_FALSE(bReadMacroCmd(doc, 2, m));
  }
  TiXmlDocument nested;
  // The second command counted is the one in x, outside macro-cmds: the search enters other
  // elements but not a macro-cmd.
  nested.Parse(
      Macro(Cmd("<cmd>1</cmd>" + Cmd("<cmd>2</cmd>")) + "<x>" + Cmd("<cmd>3</cmd>") + "</x>").c_str());
  classMacro m(10001, nullptr);
  EXPECT_EQ(m.m_i32Status, MACRO_NO_FILE);
  ASSERT_TRUE(bReadMacroCmd(nested, 2, m));
  EXPECT_EQ(m.m_i16Cmd, 3) << "a macro-cmd inside another is not counted";
}

TEST_F(MacroTest, CommandsGoOutAfterTheirDelaysAndTheFileIsReadAgainAtEveryStep) {
  File("m.xml", Macro(Cmd("<cmd>5</cmd><delay>500</delay><address>G3</address><repeat>Yes</repeat>") +
                      Cmd("<cmd>0</cmd><delay>1000</delay>") + Cmd("<cmd>6</cmd><delay>0</delay>")));
  // Each delay runs after its own command, so the sends are due at 100, then 100 + 500 = 600, then
  // 600 + 1000 = 1600 ms.
  classMacro* m = Start(10300, "m.xml");
  host.Run(10);  // 200 ms
  ASSERT_EQ(bus.sent.size(), 1u);
  EXPECT_NEAR(static_cast<int>(bus.sent[0].at - t0), 100, 20);
  EXPECT_EQ(bus.sent[0].kind, 2);
  EXPECT_EQ(bus.sent[0].addr, 3);
  EXPECT_EQ(bus.sent[0].flags, 4u);
  EXPECT_EQ(m->m_i32Status, MACRO_RUNNING);
  // The second command changes before it is read.
  File("m.xml", Macro(Cmd("<cmd>5</cmd><delay>500</delay>") + Cmd("<cmd>7</cmd><delay>1000</delay>") +
                      Cmd("<cmd>6</cmd><delay>0</delay>")));
  host.Run(100);  // to 2200 ms
  ASSERT_EQ(bus.sent.size(), 3u);
  EXPECT_EQ(bus.sent[1].cmd, 7u);
  EXPECT_EQ(bus.sent[1].flags, 0u);
  EXPECT_NEAR(static_cast<int>(bus.sent[1].at - t0), 600, 20);
  EXPECT_NEAR(static_cast<int>(bus.sent[2].at - t0), 1600, 20);
  EXPECT_EQ(m->m_i32Status, MACRO_FINISHED);
}

TEST_F(MacroTest, OstraCommandsCarryClassAndKindInTheCommandWord) {
  File("o.xml", Macro(Cmd("<type>Ostra</type><cmd>50</cmd><class>3</class>") +
                      Cmd("<type>Ostra</type><cmd>50</cmd><class>19</class>")));
  Start(10301, "o.xml");
  host.Run(20);
  ASSERT_EQ(bus.sent.size(), 2u);
  // The class sits in bits 16 to 19 and bit 20 marks the Ostra type. Class 19 is cut to 19 & 15 =
  // 3, so both commands give 1245234.
  EXPECT_EQ(bus.sent[0].cmd, 50u + 3 * 65536 + 1048576);
  EXPECT_EQ(bus.sent[1].cmd, 50u + 3 * 65536 + 1048576) << "the class keeps four bits";
}

TEST_F(MacroTest, WithoutAFreeTimerTheMacroPausesAndResumesWithTheSameCommand) {
  File("m.xml", Macro(Cmd("<cmd>5</cmd>") + Cmd("<cmd>6</cmd>")));
  classMacro* m = cMacroManager.new_macro(10302, reinterpret_cast<const u8*>("m.xml"));
  ASSERT_NE(m, nullptr);
  MCmdTarget hog;
  u16 id = 1;
  while (hog.bSetTimer(id, 100000)) ++id;        // every framework timer in use
  m->i64OnMessage(MFWMSG_TIMER, m->m_u16Id, 0);  // its expiry, queued before the timers ran out
  EXPECT_EQ(m->m_i32Status, MACRO_PAUSED);
  EXPECT_TRUE(bus.sent.empty());
  // Step 0 and an empty bus show that the pause didn't use up command 5, which is why it goes out
  // first after the restart.
  EXPECT_EQ(m->m_u16Step, 0);
  hog.bKillTimer(1);
  hog.bKillTimer(2);
  ASSERT_TRUE(m->bSetTimer(m->m_u16Id, MACRO_START_MS));  // a press of its key
  m->m_i32Status = MACRO_RUNNING;
  host.Run(20);
  ASSERT_EQ(bus.sent.size(), 2u);
  EXPECT_EQ(bus.sent[0].cmd, 5u);
  EXPECT_EQ(bus.sent[1].cmd, 6u);
}

TEST_F(MacroTest, MissingMalformedAndRefusedFilesFinishAtOnceWithALogLine) {
  // This file holds a well-formed command, so if the ../ name or the link were followed, command 5
  // would reach the bus and the last check would fail.
  const std::string outside = home.Write("secret.xml", Macro(Cmd("<cmd>5</cmd>")));
  ASSERT_EQ(symlink(outside.c_str(), home.File("user_resource/link.xml").c_str()), 0);
  File("bad.xml", "<macro><macro-cmds><macro-cmd><cmd>5</cmd>");
  File("empty.xml", "<macro><macro-cmds></macro-cmds></macro>");
  struct Case {
    const char* file;
    const char* why;
  } cases[] = {
      {"none.xml", "missing"},
      {"bad.xml", "not well-formed"},
      {"empty.xml", "no macro-cmd"},
      {"../secret.xml", "not a plain file name"},
      {"link.xml", "outside the user resource folder"},
  };
  // Each case needs its own id: new_macro returns the existing macro for a known id and keeps its
  // file name, so a shared id would run none.xml every time.
  u16 id = 10400;
  for (const Case& c : cases) {
    g_log.clear();
    classMacro* m = Start(id++, c.file);
    host.Run(10);
    EXPECT_EQ(m->m_i32Status, MACRO_FINISHED) << c.file;
    // The step moves to 1 though nothing was sent, and one log line after ten passes shows that
    // the file isn't tried again.
    EXPECT_EQ(m->m_u16Step, 1) << c.file;
    ASSERT_EQ(g_log.size(), 1u) << c.file;
    EXPECT_NE(g_log[0].find(c.why), std::string::npos) << g_log[0];
  }
  EXPECT_TRUE(bus.sent.empty());
}

TEST_F(MacroTest, TheTableHolds64MacrosFoundByIdAlone) {
  // Ids 10000 to 10063 fill cells 0 to 63 in order, which is why freeing 10005 below empties cell
  // 5.
  for (int i = 0; i < MACRO_CELLS; i++)
    ASSERT_NE(cMacroManager.new_macro(static_cast<u16>(10000 + i), reinterpret_cast<const u8*>("m.xml")),
              nullptr);
  EXPECT_EQ(cMacroManager.new_macro(20000, reinterpret_cast<const u8*>("m.xml")), nullptr);
  // A known id needs no free cell, so this works with a full table; the file name passed with it
  // is ignored.
  classMacro* same = cMacroManager.new_macro(10005, reinterpret_cast<const u8*>("other.xml"));
  ASSERT_NE(same, nullptr);
  EXPECT_STREQ(same->m_acFile, "m.xml");
  EXPECT_EQ(cMacroManager.get_macro_status(static_cast<u8>(0), static_cast<u8>(5)), MACRO_READY);
  cMacroManager.free_cell_with_macro_id(10005);
  EXPECT_EQ(cMacroManager.find_cell_index_with_empty_macro(), 5);
  EXPECT_EQ(cMacroManager.get_macro_status(10005), MACRO_UNDEFINED);
  // The name has 29 characters and the first 20 are kept, so the extension is lost as well.
  classMacro cut(1, reinterpret_cast<const u8*>("abcdefghijklmnopqrstuvwxy.xml"));
  EXPECT_STREQ(cut.m_acFile, "abcdefghijklmnopqrst");
}

}  // namespace
