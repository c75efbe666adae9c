// Commissioning as an installer meets it, from a factory-fresh home: the
// settings menu, the device search (layout 76) run by touch against the
// interface simulator, and then the scene editor. Each journey is one fault
// of the field: an interface missing at start, answers garbled in bursts or
// dropped, a gear that takes another short address than the one programmed,
// a search closed with Cancel, a scene saved with groups nobody touched. The
// gear, the device table, the stored file and the frames are checked at the
// simulator; the search's end and the editor are saved as PNG screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "DevSearchDlg.h"
#include "GroupPage.h"
#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "MMessageBox.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "RgbWafDlg.h"
#include "SceneSelect.h"
#include "SingleColorSceneDlg.h"

using namespace homelayout;

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// What the progress dialog showed when the run ended.
struct tagSearchEnd {
  std::string heading, found, status;
};

class Commissioning : public PageTest {
 protected:
  void TearDown() override {
    vClose();
    DevSearchDlg::s_u32PumpPasses = 2000;
    PageTest::TearDown();
  }
  void StartWithGear(const char* gear) {
    // A factory-fresh home for every case of a table.
    std::filesystem::remove(Config());
    NewHost(50000000);
    theSystem.SetLanguage(1, false);  // the data model's names are made in English
    StartWithSimulator(gear);
  }
  std::string Config() { return m_home.Path() + "ConfigData.bin"; }
  void Open() {
    theSystem.SetLanguage(1, false);
    Data().m_u8ConfigLock = 0;
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    open = true;
    Host().Run(3);
  }
  void vClose() {
    if (open) wnd.DestroyWindow();
    open = false;
  }
  void TapKey(int id) {
    PageTest::TapKey(wnd, id);
    Host().Run(2);
  }
  void TapFooter(int id) {
    PageTest::TapFooter(wnd, id);
    Host().Run(2);
  }
  static std::string ModalText(int id) {
    MWnd* w = ptModalCtrl(id);
    return w && w->GetWindowText() ? reinterpret_cast<const char*>(w->GetWindowText()) : "";
  }
  // Home -> settings -> "Addressing/grouping" -> the method -> "Search"
  // (and OK on "Delete all?" for a reinitialisation). The run goes on until
  // 'until' holds with the progress dialog open (by default: until it has
  // ended), where 'atStop' runs and the screen is saved; then 'close' is
  // tapped (Cancel or Edit Groups).
  tagSearchEnd Search(int method, const std::string& screen, int close = IDC_PROGRESS_CANCEL,
                      std::function<bool()> until = nullptr) {
    tagSearchEnd end;
    DevSearchDlg::s_u32PumpPasses = 1;
    TapKey(ID_SETTINGS);
    EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
    TapKey(ID_MENU_ADDRESSING);
    EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_DEVICE_SEARCH);
    auto* sheet = dynamic_cast<DevSearchWnd*>(wnd.m_pActivePage);
    if (!sheet || !sheet->ptPage()) {
      ADD_FAILURE() << "no device search page";
      return end;
    }
    DevSearchDlg& page = *sheet->ptPage();
    TapCtrl(page, method);
    TapCtrl(page, IDC_SEARCH_START);
    if (method == IDC_SEARCH_METHOD_REINIT) TapIdOf(IDD_QUERY_REINSTAL, MDLG_OK);  // "Delete all?"
    if (!until)
      until = [] {
        MWnd* w = ptModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
        return w && w->IsWindowEnabled();
      };
    Host().When(Slowly(until)).Wait(40).Call([&] {
      end.heading = ModalText(SEARCH_TEXT_HEADING);
      end.found = ModalText(SEARCH_TEXT_FOUND);
      end.status = ModalText(SEARCH_TEXT_STATUS);
      SaveScreen(screen);
    });
    TapId(close);
    EXPECT_TRUE(Host().RunScript());
    Host().Run(3);
    return end;
  }
  // The short addresses that hold a record on a bus.
  std::set<int> Records(int bus) {
    std::set<int> r;
    for (u32 a = 0; a < 64; ++a)
      if (Data().ptGetDALIBus(bus)->ptGetDeviceAt(a, 3, 255)) r.insert(static_cast<int>(a));
    return r;
  }
  // Every gear of the bus with a short address has its own, with a record of
  // its type; the table holds nothing else. The gear without one are counted.
  ::testing::AssertionResult EveryAddressOnceAndRecorded(int bus, int* unaddressed = nullptr) {
    std::set<int> seen;
    int none = 0;
    for (size_t i = 0; i < Sim().nGear(bus); ++i) {
      const tagSimGear g = Sim().tGear(bus, i);
      if (g.u8Short > 63) {
        ++none;
        continue;
      }
      if (!seen.insert(g.u8Short).second)
        return ::testing::AssertionFailure() << "two gear at short address " << int(g.u8Short);
      const DALIBallast* rec = Data().ptGetDALIBus(bus)->ptGetDeviceAt(g.u8Short, 3, 255);
      if (!rec) return ::testing::AssertionFailure() << "no record at " << int(g.u8Short);
      if (rec->m_u8DeviceType != g.u8DeviceType)
        return ::testing::AssertionFailure()
               << "record " << int(g.u8Short) << " of type " << int(rec->m_u8DeviceType);
    }
    if (Records(bus) != seen) return ::testing::AssertionFailure() << "records for gear that are not there";
    if (unaddressed) *unaddressed = none;
    return ::testing::AssertionSuccess();
  }
  GroupWnd& SceneSheet() { return *dynamic_cast<GroupWnd*>(wnd.m_pActivePage); }
  GroupPage& Editor() { return SceneSheet().m_tPage; }
  void TapEditor(int id) {
    Host().TapWindow([this, id] { return Editor().GetDlgItem(id); });
  }
  // In the scene editor: save as scene n (0-15) through the scene chooser.
  void SaveAsScene(int n) {
    TapEditor(GroupPage::ID_SAVE);
    WhenModal(SceneSelect::TEMPLATE_ID);
    for (int i = 0; i < n; ++i) TapIdOf(SceneSelect::TEMPLATE_ID, SceneSelect::ID_NEXT);
    TapIdOf(SceneSelect::TEMPLATE_ID, 100);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
  }
  MdimoraWnd wnd;
  bool open = false;
};

// The installation of a finished search. Then the interface falls silent,
// and a reinitialisation ends after the first frame's time-out; then the
// panel is started with no interface (the serial device never opens), and a
// search by each method ends at once. Each names the interface, keeps every
// record and gear address, stores nothing, and no frame reaches a bus.
TEST_F(Commissioning, WithoutAnInterfaceASearchEndsAtOnceAndKeepsTheDevices) {
  StartWithGear(
      "gear A short=none type=6 random=0x100000 keeprandom=255 groups=1\n"
      "gear A short=none type=8 colour=tc random=0x200000 keeprandom=255 groups=3\n"
      "gear B short=none type=6 random=0x300000 keeprandom=255 groups=2\n");
  Open();
  const tagSearchEnd first = Search(IDC_SEARCH_METHOD_EXTEND, "first_search");
  ASSERT_EQ(first.heading, "Search completed");
  const std::set<int> a = Records(0), b = Records(1);
  ASSERT_EQ(a, (std::set<int>{0, 1}));
  ASSERT_EQ(b, (std::set<int>{0}));
  ASSERT_TRUE(std::filesystem::exists(Config()));
  vClose();

  const struct {
    const char* name;
    int method;
    bool silent;  // the simulator falls silent; else the panel starts without it
  } cases[] = {
      {"reinitialization_silent", IDC_SEARCH_METHOD_REINIT, true},
      {"extension", IDC_SEARCH_METHOD_EXTEND, false},
      {"grouping_only", IDC_SEARCH_METHOD_GROUPING, false},
      {"reinitialization", IDC_SEARCH_METHOD_REINIT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost(50000000);
    theSystem.SetLanguage(1, false);
    if (c.silent)
      Sim().vSetSilent(true);
    else
      RestartWithoutInterface();
    Open();
    const std::string stored = FileBytes(Config());
    const auto mtime = std::filesystem::last_write_time(Config());
    Sim().vClearLog();
    const tagSearchEnd end = Search(c.method, std::string("no_interface_") + c.name);
    EXPECT_EQ(end.heading, "Search stopped");
    EXPECT_NE(end.status.find("no answer from the DALI interface"), std::string::npos) << end.status;
    // A stopped run says nothing of counts, by any method: the table holds
    // every record still.
    EXPECT_EQ(end.found, "");
    EXPECT_EQ(Records(0), a);
    EXPECT_EQ(Records(1), b);
    const DALIBallast* tc = Data().ptGetDALIBus(0)->ptGetDeviceAt(1, 3, 255);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->m_u8DeviceType, 8);
    EXPECT_EQ(FileBytes(Config()), stored);
    EXPECT_EQ(std::filesystem::last_write_time(Config()), mtime);
    EXPECT_TRUE(Sim().tBusLog().empty());
    for (size_t i = 0; i < Sim().nGear(0); ++i) EXPECT_EQ(Sim().tGear(0, i).u8Short, i) << i;
    EXPECT_EQ(Sim().tGear(1, 0).u8Short, 0);
    if (c.silent) Sim().vSetSilent(false);
    vClose();
  }
}

// The same installation, then an interface whose every answer comes garbled:
// with a wrong checksum on the serial link, or every backward frame of both
// buses. A search by each method asks each garbled answer again a few
// times, then ends as a faulty interface that says so, within a few dozen
// frames; it keeps every record and gear address and stores nothing.
TEST_F(Commissioning, AnInterfaceThatGarblesEveryAnswerEndsTheSearchAsFaulty) {
  StartWithGear(
      "gear A short=none type=6 random=0x100000 keeprandom=255 groups=1\n"
      "gear A short=none type=8 colour=tc random=0x200000 keeprandom=255 groups=3\n"
      "gear B short=none type=6 random=0x300000 keeprandom=255 groups=2\n");
  Open();
  ASSERT_EQ(Search(IDC_SEARCH_METHOD_EXTEND, "first_search").heading, "Search completed");
  const std::set<int> a = Records(0), b = Records(1);
  ASSERT_EQ(a, (std::set<int>{0, 1}));
  const std::string stored = FileBytes(Config());
  const auto mtime = std::filesystem::last_write_time(Config());
  vClose();

  const struct {
    const char* name;
    int method;
    bool checksum;  // every answer of the interface; else every backward frame
  } cases[] = {
      {"extension_checksum", IDC_SEARCH_METHOD_EXTEND, true},
      {"grouping_only_checksum", IDC_SEARCH_METHOD_GROUPING, true},
      {"reinitialization_checksum", IDC_SEARCH_METHOD_REINIT, true},
      {"extension_backward_frames", IDC_SEARCH_METHOD_EXTEND, false},
      {"grouping_only_backward_frames", IDC_SEARCH_METHOD_GROUPING, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost(50000000);
    theSystem.SetLanguage(1, false);
    if (c.checksum) {
      tagSimFaults garbled;
      garbled.bChecksumError = true;
      Sim().vSetFaults(garbled);
    } else {
      Sim().vWithBuses([](CSimBus* buses) { buses[0].m_u32GarbleEvery = buses[1].m_u32GarbleEvery = 1; });
    }
    Open();
    Sim().vClearLog();
    const tagSearchEnd end = Search(c.method, std::string("garbled_everything_") + c.name);
    const size_t frames = Sim().tBusLog().size();
    Sim().vSetFaults(tagSimFaults());
    Sim().vWithBuses([](CSimBus* buses) { buses[0].m_u32GarbleEvery = buses[1].m_u32GarbleEvery = 0; });
    EXPECT_EQ(end.heading, "Search stopped");
    EXPECT_EQ(end.status, "ATTENTION: the answers of the DALI interface cannot be read");
    EXPECT_EQ(end.found, "");
    EXPECT_LT(frames, 64u) << Frames(0);
    EXPECT_EQ(Records(0), a);
    EXPECT_EQ(Records(1), b);
    const DALIBallast* tc = Data().ptGetDALIBus(0)->ptGetDeviceAt(1, 3, 255);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->m_u8DeviceType, 8);
    EXPECT_EQ(FileBytes(Config()), stored);
    EXPECT_EQ(std::filesystem::last_write_time(Config()), mtime);
    for (size_t i = 0; i < Sim().nGear(0); ++i) EXPECT_EQ(Sim().tGear(0, i).u8Short, i) << i;
    EXPECT_EQ(Sim().tGear(1, 0).u8Short, 0);
    vClose();
  }
}

// The same installation, then a reinitialisation cut short by a power cut
// while bus A is searched after its reset frames: what the flash held at
// that moment is what the next start finds. Its table mirrors the gear:
// bus A's gear lost their addresses and bus A holds no record; bus B,
// not yet reached, keeps its gear and record.
TEST_F(Commissioning, APowerCutDuringAReinitializationLeavesTheTableOfTheGear) {
  StartWithGear(
      "gear A short=none type=6 random=0x100000 keeprandom=255 groups=1\n"
      "gear A short=none type=8 colour=tc random=0x200000 keeprandom=255 groups=3\n"
      "gear B short=none type=6 random=0x300000 keeprandom=255 groups=2\n");
  Open();
  ASSERT_EQ(Search(IDC_SEARCH_METHOD_EXTEND, "first_search").heading, "Search completed");
  ASSERT_EQ(Records(0), (std::set<int>{0, 1}));
  ASSERT_EQ(Records(1), (std::set<int>{0}));
  vClose();

  NewHost(50000000);
  theSystem.SetLanguage(1, false);
  Open();
  Sim().vClearLog();
  std::string atTheCut;
  std::set<int> gearA;
  // The cut: at the first COMPARE of bus A's random-address search.
  Search(IDC_SEARCH_METHOD_REINIT, "power_cut", IDC_PROGRESS_CANCEL, [&] {
    if (Frames(0).find("A900") == std::string::npos) return false;
    atTheCut = FileBytes(Config());
    for (size_t i = 0; i < Sim().nGear(0); ++i)
      if (Sim().tGear(0, i).u8Short < 64) gearA.insert(Sim().tGear(0, i).u8Short);
    return true;
  });
  ASSERT_FALSE(atTheCut.empty());
  EXPECT_EQ(gearA, std::set<int>{});
  vClose();

  // Started again on the same home from what the flash held at the cut.
  NewHost(50000000);
  theSystem.SetLanguage(1, false);
  {
    std::ofstream f(Config(), std::ios::binary | std::ios::trunc);
    f << atTheCut;
  }
  RestartWithoutInterface();
  EXPECT_EQ(Records(0), gearA);
  EXPECT_EQ(Records(1), (std::set<int>{0}));
  EXPECT_EQ(Sim().tGear(1, 0).u8Short, 0);
}

// Answers garbled in a burst of three (a bad checksum on the serial link) at
// points of the run on bus A: each is asked again, the run completes and
// every gear has its own address and record.
TEST_F(Commissioning, ABurstOfGarbledAnswersLeavesEveryGearAddressed) {
  // The first backward frames of the run are the COMPAREs after RANDOMISE;
  // later ones fall on verifications and the questions to a new gear.
  for (u32 at : {1u, 27u, 31u, 95u}) {
    SCOPED_TRACE(at);
    StartWithGear(
        "gear A short=none seed=21\ngear A short=none seed=22\ngear A short=none seed=23\n"
        "gear A short=none seed=24\ngear A short=none type=8 colour=tc seed=25\n"
        "gear A short=none seed=26\ngear A short=none type=1 seed=27\ngear A short=none seed=28\n"
        "gear B short=none seed=29\n");
    Sim().vWithBuses([at](CSimBus* buses) {
      buses[0].m_u32GarbleIn = at;
      buses[0].m_u32GarbleCount = 3;
    });
    Open();
    const tagSearchEnd end = Search(IDC_SEARCH_METHOD_EXTEND, "garbled_" + std::to_string(at));
    EXPECT_EQ(end.heading, "Search completed");
    EXPECT_EQ(end.status, "");
    int unaddressed = -1;
    EXPECT_TRUE(EveryAddressOnceAndRecorded(0, &unaddressed));
    EXPECT_EQ(unaddressed, 0);
    EXPECT_EQ(Records(0).size(), 8u);
    EXPECT_EQ(Records(1).size(), 1u);  // bus B was searched too
    // The burst did happen: three answers in a row garbled on bus A.
    int garbled = 0, inARow = 0;
    for (const tagSimLogEntry& e : Sim().tBusLog()) {
      if (e.iBus != 0 || e.u8Status == 0) continue;
      inARow = e.strText.find("(answer garbled)") != std::string::npos ? inARow + 1 : 0;
      if (inARow > garbled) garbled = inARow;
    }
    EXPECT_EQ(garbled, 3);
    vClose();
  }
}

// The lowest of three new gear takes the short address one above the one
// programmed. Free, that address becomes its record; held by a known gear,
// the gear gives it back (PROGRAM SHORT ADDRESS MASK, B7FF, while the search
// address selects it) and is given up. Never two gear on one address. With a
// known gear switched off beside it (recorded by a grouping-only search
// first), the end names both: the gear given up and the silent one.
TEST_F(Commissioning, AGearOnAnotherAddressThanProgrammedNeverSharesIt) {
  const struct {
    const char* name;
    const char* gear;
    std::vector<int> shorts;  // of the gear in installation order, -1 none
    int switchedOff;          // the gear switched off after a grouping-only search, -1 none
    const char* status;
  } cases[] = {
      {"free",
       "gear A short=none random=0x100000 keeprandom=255 programoffset=1\n"
       "gear A short=none random=0x200000 keeprandom=255\n"
       "gear A short=none random=0x300000 keeprandom=255\n",
       {1, 0, 2},
       -1,
       ""},
      {"taken",
       "gear A short=1 type=6\n"
       "gear A short=none random=0x100000 keeprandom=255 programoffset=1\n"
       "gear A short=none random=0x200000 keeprandom=255\n"
       "gear A short=none random=0x300000 keeprandom=255\n",
       {1, -1, 0, 2},
       -1,
       "ATTENTION: 1 device(s) on DALI A could not be addressed"},
      {"taken_beside_a_known_gear_switched_off",
       "gear A short=1 type=6\n"
       "gear A short=5 type=6\n"
       "gear A short=none random=0x100000 keeprandom=255 programoffset=1\n"
       "gear A short=none random=0x200000 keeprandom=255\n"
       "gear A short=none random=0x300000 keeprandom=255\n",
       {1, 5, -1, 0, 2},
       1,
       "ATTENTION: 1 device(s) on DALI A could not be addressed\n"
       "ATTENTION: 1 known device(s) not answering"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithGear(c.gear);
    Open();
    if (c.switchedOff >= 0) {
      Search(IDC_SEARCH_METHOD_GROUPING, std::string("grouping_") + c.name);
      ASSERT_TRUE(Data().ptGetDALIBus(0)->ptGetDeviceAt(Sim().tGear(0, c.switchedOff).u8Short, 3, 255));
      const size_t off = static_cast<size_t>(c.switchedOff);
      Sim().vWithBuses([off](CSimBus* buses) { buses[0].m_atGear[off].bSilent = true; });
      vClose();
      Open();
    }
    const tagSearchEnd end = Search(IDC_SEARCH_METHOD_EXTEND, std::string("wrong_address_") + c.name);
    EXPECT_EQ(end.heading, "Search completed");
    EXPECT_EQ(end.status, c.status);
    for (size_t i = 0; i < c.shorts.size(); ++i)
      EXPECT_EQ(Sim().tGear(0, i).u8Short, c.shorts[i] < 0 ? 255 : c.shorts[i]) << i;
    EXPECT_TRUE(EveryAddressOnceAndRecorded(0));
    const std::string frames = Frames(0);
    EXPECT_EQ(frames.find("B7FF") != std::string::npos, c.shorts[1] < 0 || c.switchedOff >= 0) << frames;
    vClose();
  }
}

// Emergency units that answer only every second or third COMPARE, beside a
// healthy one at 0x400000. The search is led astray to addresses nobody
// holds; the confirmation of each address found, the search made again with
// every "no" asked again, and a given-up address that answers again starting
// a new search instead of ending the loop get every unit addressed.
TEST_F(Commissioning, GearThatDropAnswersDoNotStopTheBusForHealthyGear) {
  const char* const installations[] = {
      "gear A short=none type=1 random=0x123456 keeprandom=255 compareevery=2\n"
      "gear A short=none type=1 random=0x234567 keeprandom=255 compareevery=3\n"
      "gear A short=none type=1 random=0x400000 keeprandom=255\n"
      "gear B short=none type=1 random=0x500000 keeprandom=255\n",
      "gear A short=none type=1 random=0x100000 keeprandom=255 compareevery=3\n"
      "gear A short=none type=1 random=0x400000 keeprandom=255\n",
  };
  int n = 0;
  for (const char* gear : installations) {
    SCOPED_TRACE(n);
    StartWithGear(gear);
    Open();
    const tagSearchEnd end = Search(IDC_SEARCH_METHOD_EXTEND, "dropped_answers_" + std::to_string(n++));
    EXPECT_EQ(end.heading, "Search completed");
    EXPECT_EQ(end.status, "");
    int unaddressed = -1;
    EXPECT_TRUE(EveryAddressOnceAndRecorded(0, &unaddressed));
    EXPECT_EQ(unaddressed, 0);
    // By random order: the droppers first, the healthy unit last.
    for (size_t i = 0; i < Sim().nGear(0); ++i) EXPECT_EQ(Sim().tGear(0, i).u8Short, i) << i;
    vClose();
  }
}

// A search closed with Cancel (while bus B is still read) or ended takes the
// groups and their colour modes from the devices at once: the scene editor
// shows the colour temperature of the Tc group, and a level saved into a
// scene reaches the gear.
TEST_F(Commissioning, AfterASearchTheSceneEditorKnowsTheGroups) {
  const struct {
    const char* name;
    int method;
    bool cancelOnBusB;
  } cases[] = {{"grouping_only_cancelled", IDC_SEARCH_METHOD_GROUPING, true},
               {"extension_ended", IDC_SEARCH_METHOD_EXTEND, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithGear(
        "gear A short=3 type=8 colour=tc groups=0 level=0\n"
        "gear A short=5 type=6 groups=1 level=0\n"
        "gear B short=2 type=6 groups=2 level=0\n");
    Open();
    std::function<bool()> until;
    if (c.cancelOnBusB)
      until = [] { return ModalText(SEARCH_TEXT_HEADING).find("(DALI B)") != std::string::npos; };
    Search(c.method, std::string("search_") + c.name, IDC_PROGRESS_CANCEL, until);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_DEVICE_SEARCH);
    EXPECT_EQ(Data().u16GetGroupIsUsedMask() & 0x3, 0x3);
    TapFooter(ID_HOME);
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_SCENES);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SCENES);
    Host().Run(2);
    // Row 0 (group A, Tc gear): its colour temperature controls are shown.
    EXPECT_TRUE(Editor().GetDlgItem(GroupPage::ID_TC_VALUE + 0)->IsWindowVisible());
    EXPECT_FALSE(Editor().GetDlgItem(GroupPage::ID_TC_VALUE + 1)->IsWindowVisible());
    SaveScreen(std::string("editor_") + c.name);
    // Group B at 100 % (MASK steps up to 100), saved as scene 1.
    TapEditor(GroupPage::ID_LEVEL_UP + 1);
    ASSERT_TRUE(Host().RunScript());
    SaveAsScene(0);
    EXPECT_EQ(Sim().tGear(0, 1).au8Scene[0], 254);
    vClose();
  }
}

// Only Group B's level set in the editor, saved as scene 4: the Tc group
// left at MASK with the factory colour temperature gets no frame at all (no
// level, no STORE DTR AS SCENE) and its gear keeps MASK in scene 4.
TEST_F(Commissioning, SavingASceneStoresOnlyTheGroupsTheUserSet) {
  StartWithGear(
      "gear A short=none type=6 random=0x100000 keeprandom=255 groups=1 level=0\n"
      "gear A short=none type=8 colour=tc random=0x200000 keeprandom=255 groups=3 level=0\n");
  Open();
  Search(IDC_SEARCH_METHOD_EXTEND, "search", IDC_PROGRESS_EDIT_GROUPS);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_ADDRESSING);
  TapFooter(ID_HOME);
  TapKey(ID_SETTINGS);
  TapKey(ID_MENU_SCENES);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SCENES);
  Host().Run(2);
  EXPECT_TRUE(Editor().GetDlgItem(GroupPage::ID_TC_VALUE + 3)->IsWindowVisible());
  const u8 tcLevel = Sim().tGear(0, 1).u8Level;
  Sim().vClearLog();
  TapEditor(GroupPage::ID_LEVEL_UP + 1);
  ASSERT_TRUE(Host().RunScript());
  SaveAsScene(4);
  SaveScreen("saved_s5");
  const std::string frames = Frames(0);
  // Group 3 is address byte 0x87 (0x86 for a level): nothing of it.
  for (const char* f : {"86FE", "8744", "8754"})
    EXPECT_EQ(frames.find(f), std::string::npos) << f << ": " << frames;
  EXPECT_NE(frames.find("8344"), std::string::npos) << frames;  // group 1's STORE DTR AS SCENE 4
  const tagSimGear plain = Sim().tGear(0, 0), tc = Sim().tGear(0, 1);
  EXPECT_EQ(plain.au8Scene[4], 254);
  EXPECT_EQ(tc.au8Scene[4], 255);
  EXPECT_EQ(tc.u8Level, tcLevel);  // not switched on either
  EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 3], 255);
  EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 1], 100);
}

// In a scene not set yet, the RGBWAF group's swatch, "+ more", R stepped
// three times (MASK, 0, 1, 2, each sent on release), then Cancel: the gear
// show again the colour they showed when the dialog opened, which the panel
// did not know and read back from them.
TEST_F(Commissioning, RgbwafCancelOnAMaskEntryPutsBackWhatTheGearShowed) {
  StartWithGear("gear A short=none type=8 colour=rgbwaf random=0x100000 keeprandom=255 groups=0 level=0\n");
  Open();
  Search(IDC_SEARCH_METHOD_EXTEND, "search");
  TapFooter(ID_HOME);
  TapKey(ID_SETTINGS);
  TapKey(ID_MENU_SCENES);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SCENES);
  Host().Run(2);
  // What the gear show, set from elsewhere while the editor is open.
  const u8 shown[6] = {0x40, 0x50, 0x60, 0x70, 0x80, 0x90};
  Sim().vWithBuses([&](CSimBus* buses) {
    for (int i = 0; i < 6; ++i) buses[0].m_atGear[0].tColour.au8RGBWAF[i] = shown[i];
  });
  ASSERT_TRUE(Editor().GetDlgItem(GroupPage::ID_SWATCH + 0)->IsWindowVisible());
  TapEditor(GroupPage::ID_SWATCH + 0);
  TapIdOf(SingleColorSceneDlg::TEMPLATE_ID, SingleColorSceneDlg::ID_MORE);
  u8 stepped = 0;
  for (int i = 0; i < 3; ++i) TapIdOf(RgbWafDlg::TEMPLATE_ID, 1182);
  Host().Call([&] {
    SaveScreen("rgbwaf_stepped");
    stepped = Sim().tGear(0, 0).tColour.au8RGBWAF[0];
  });
  TapIdOf(RgbWafDlg::TEMPLATE_ID, 101);
  TapIdOf(SingleColorSceneDlg::TEMPLATE_ID, SingleColorSceneDlg::ID_BACK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(stepped, 2);
  const tagSimGear g = Sim().tGear(0, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g.tColour.au8RGBWAF[i], shown[i]) << i;
}

// A panel that never ran a search knows no gear, but the installer's gear
// may be in their groups already (here set in the simulator, not by the
// panel): a scene saved with a group's level set reaches that group's gear.
// A save that would store nothing (no group set, no interface) says so and
// leaves the scene and the gear as they were.
TEST_F(Commissioning, OnAPanelThatNeverSearchedASceneSaveStoresTheGroupsTheUserSet) {
  const struct {
    const char* name;
    bool setLevel;
    bool interface;
    const char* told;  // null: stored
  } cases[] = {
      {"level_set", true, true, nullptr},
      {"nothing_set", false, true, "Nothing was stored in the scene: no group has a level or a colour set."},
      {"no_interface", true, false, "The scene could not be stored: the commands did not reach the bus."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vClose();
    StartWithGear(
        "gear A short=0 type=6 groups=1 level=0\n"
        "gear A short=1 type=6 groups=3 level=0\n"
        "gear B short=0 type=6 groups=1 level=0\n");
    if (!c.interface) {
      NewHost(50000000);
      theSystem.SetLanguage(1, false);
      RestartWithoutInterface();
    }
    ASSERT_EQ(Data().u16GetGroupIsUsedMask(), 0) << "no gear known";
    Open();
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_SCENES);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SCENES);
    Host().Run(2);
    if (c.setLevel) TapEditor(GroupPage::ID_LEVEL_UP + 1);
    ASSERT_TRUE(Host().RunScript());
    const tagScene before = Data().m_atScene[4];
    Sim().vClearLog();
    std::string told;
    TapEditor(GroupPage::ID_SAVE);
    WhenModal(SceneSelect::TEMPLATE_ID);
    for (int i = 0; i < 4; ++i) TapIdOf(SceneSelect::TEMPLATE_ID, SceneSelect::ID_NEXT);
    TapIdOf(SceneSelect::TEMPLATE_ID, 100);
    if (c.told) {
      Host()
          .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
          .Wait(60)
          .Call([&] {
            auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
            told = box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "";
            SaveScreen(c.name);
          });
      Host().TapWindow([]() -> MWnd* {
        auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
        return box ? &box->m_aButtons[0] : nullptr;
      });
    }
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_EQ(dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()), nullptr);
    EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_SCENES) << "the editor stays";
    if (!c.told) {
      SaveScreen(c.name);
      // Group 1 (address byte 0x83) on both buses; group 3 (0x87) nothing.
      for (int bus : {0, 1}) {
        EXPECT_NE(Frames(bus).find("8344"), std::string::npos) << bus << ": " << Frames(bus);
        EXPECT_EQ(Frames(bus).find("8744"), std::string::npos) << bus << ": " << Frames(bus);
      }
      EXPECT_EQ(Sim().tGear(0, 0).au8Scene[4], 254);
      EXPECT_EQ(Sim().tGear(1, 0).au8Scene[4], 254);
      EXPECT_EQ(Sim().tGear(0, 1).au8Scene[4], 255);
      EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 1], 100);
    } else {
      EXPECT_EQ(told, c.told);
      EXPECT_EQ(Frames(0), "");
      EXPECT_EQ(Frames(1), "");
      EXPECT_EQ(Sim().tGear(0, 0).au8Scene[4], 255);
      EXPECT_TRUE(Data().m_atScene[4] == before);
    }
  }
}

}  // namespace
