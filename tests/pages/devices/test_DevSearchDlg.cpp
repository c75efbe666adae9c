// The device search pages on the headless host against the interface
// simulator: the sheet of layout 76 with its page, the radio logic of the
// method and test boxes, a run in the progress dialog that addresses the new
// gear of both buses, the reinitialisation question, cancelling a run and
// the communication test, all by taps through the real message path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DevSearchDlg.h"
#include "LDevice.h"
#include "MSystemMgr.h"
#include "PageFixture.h"

namespace {

const char* kBuses = R"(
gear A short=2 type=6 groups=1
gear A short=none type=6 random=0x300000 keeprandom=255
gear A short=none type=8 colour=tc random=0x100000 keeprandom=255
gear B short=none type=1 random=0x777777 keeprandom=255
)";

int g_iEditGroups = 0;
void EditGroups() { ++g_iEditGroups; }

class DevSearchPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewHost(20000);
    theSystem.SetLanguage(1, false);  // the search's English status texts are awaited below
    DevSearchDlg::s_u32PumpPasses = 1;
    DevSearchDlg::s_pfnEditGroups = EditGroups;
    g_iEditGroups = 0;
  }
  void TearDown() override {
    DevSearchDlg::s_pfnEditGroups = nullptr;
    if (open) sheet.DestroyWindow();
    open = false;
    PageTest::TearDown();
  }
  // The sheet as the main window embeds it: 800 x 405 at the top.
  DevSearchDlg& Open() {
    EXPECT_TRUE(sheet.Create(&Host().MainWnd(), DEVSEARCH_SHEET_ID, 0, 0, 800, 405,
                             reinterpret_cast<const u8*>(""), MWS_VISIBLE | MWS_ENABLED));
    open = true;
    sheet.SetActivePage(0, 0, true);
    Host().Run(2);
    EXPECT_NE(sheet.ptPage(), nullptr);
    return *sheet.ptPage();
  }
  static std::string ModalText(int id) {
    MWnd* w = ptModalCtrl(id);
    return w && w->GetWindowText() ? reinterpret_cast<const char*>(w->GetWindowText()) : "";
  }
  // The status text the run ended with (kept by the test's view of it).
  std::string m_strStatus, m_strFound, m_strHeading;
  void KeepTexts() {
    Host().Call([this] {
      m_strStatus = ModalText(922);
      m_strFound = ModalText(931);
      m_strHeading = ModalText(920);
    });
  }
  int Checked(DevSearchDlg& page) {
    int n = 0;
    for (int id : {930, 932, 1279, 935, 933, 934}) n += page.GetDlgItemCheck(id) ? 1 : 0;
    return n;
  }
  DevSearchWnd sheet;
  bool open = false;
};

TEST_F(DevSearchPage, TheMethodAndTestBoxesActAsOneGroup) {
  StartWithSimulator(kBuses);
  DevSearchDlg& page = Open();
  SaveScreen("page");
  EXPECT_EQ(page.GetDlgItemCheck(930), 1);
  EXPECT_FALSE(page.GetDlgItem(1279)->IsWindowVisible());
  const struct {
    int tap;
    int mode;
    bool searchEnabled;
  } taps[] = {{932, 0, true}, {932, 0, true}, {933, 1, false}, {934, 2, false},
              {935, 0, true}, {930, 0, true}, {934, 2, false}, {930, 0, true}};
  for (auto t : taps) {
    SCOPED_TRACE(t.tap);
    TapCtrl(page, t.tap);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Checked(page), 1);
    EXPECT_EQ(page.GetDlgItemCheck(t.tap), 1);
    EXPECT_EQ(page.tSearch().m_i32TestMode, t.mode);
    EXPECT_EQ(page.IsDlgItemEnabled(1022) != 0, t.searchEnabled);
  }
  // The sheet lets the main window leave by home and settings only.
  EXPECT_EQ(sheet.OnNotify(NN_SKW_RELEASED, FOOTER_KEY_HOME), 1);
  EXPECT_EQ(sheet.OnNotify(NN_SKW_RELEASED, FOOTER_KEY_SETTINGS), 1);
  EXPECT_EQ(sheet.OnNotify(NN_SKW_RELEASED, FOOTER_KEY_PREV), 0);
  u32 id = 1;
  EXPECT_TRUE(sheet.ExtButtons(0, &id, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(id, 0u);
}

TEST_F(DevSearchPage, ASearchAddressesTheNewGearOfBothBusesAndLeadsToTheGroups) {
  StartWithSimulator(kBuses);
  DALIBallast known;
  known.m_u8ShortAddress = 2;
  Data().ptGetDALIBus(0)->ptAddDevice(&known);
  DevSearchDlg& page = Open();
  bool activeDuring = false;
  TapCtrl(page, 1022);
  Host()
      .When(Slowly([] { return ModalText(920).find("(DALI A)") != std::string::npos; }))
      .Call([&] {
        activeDuring = Data().m_bDeviceSearchActive != 0;
        EXPECT_FALSE(ptModalCtrl(100)->IsWindowEnabled());
        EXPECT_FALSE(ptModalCtrl(102)->IsWindowVisible());
      })
      .When(Slowly([] { return ModalText(920) == "Search completed"; }))
      .Wait(40)
      .Call([&] { SaveScreen("completed"); });
  TapId(100);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(activeDuring);
  EXPECT_EQ(Data().m_bDeviceSearchActive, 0);
  EXPECT_EQ(g_iEditGroups, 1);
  EXPECT_EQ(Data().m_u32PageHandOver, 4);
  // On the buses: the known gear kept 2, the new ones took 0 and 1 by random
  // order; bus B's emergency gear took 0.
  EXPECT_EQ(Sim().tGear(0, 0).u8Short, 2);
  EXPECT_EQ(Sim().tGear(0, 1).u8Short, 1);
  EXPECT_EQ(Sim().tGear(0, 2).u8Short, 0);
  EXPECT_EQ(Sim().tGear(1, 0).u8Short, 0);
  DALIBallast* colour = Data().ptGetDALIBus(0)->ptGetDeviceAt(0, 3, 255);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->m_u8DeviceType, 8);
  EXPECT_EQ(colour->m_u8ColourFeatures, 0x02);
  EXPECT_EQ(Data().ptGetDALIBus(0)->ptGetDeviceAt(2, 3, 255)->m_u16GroupMask, 0x0002);
  ASSERT_NE(Data().ptGetDALIBus(1)->ptGetDeviceAt(0, 3, 255), nullptr);
  EXPECT_EQ(Data().ptGetDALIBus(1)->ptGetDeviceAt(0, 3, 255)->m_u8DeviceType, 1);
  const std::string a = Frames(0);
  EXPECT_NE(a.find("A5FF A5FF C101 FFFB"), std::string::npos) << a;
  EXPECT_NE(a.find("A700 A700"), std::string::npos);
  EXPECT_EQ(a.substr(a.size() - 4), "A100");
}

TEST_F(DevSearchPage, AReinitialisationIsAskedFirst) {
  for (int answer : {101, 100}) {
    SCOPED_TRACE(answer);
    StartWithSimulator(kBuses);
    NewHost(20000);
    theSystem.SetLanguage(1, false);
    DevSearchDlg& page = Open();
    TapCtrl(page, 932);
    TapCtrl(page, 1022);
    WhenModal(IDD_QUERY_REINSTAL).Wait(40).Call([&] {
      if (answer == 100) SaveScreen("question");
    });
    TapId(answer);
    if (answer == 100) {
      Host().When(Slowly([] { return ModalText(920) == "Search completed"; }));
      TapId(101);
    }
    ASSERT_TRUE(Host().RunScript());
    if (answer == 101) {
      EXPECT_EQ(Frames(0), "");  // Cancel starts nothing
    } else {
      // Every gear of bus A readdressed from 0, in random order.
      EXPECT_EQ(Sim().tGear(0, 2).u8Short, 0);
      EXPECT_EQ(Sim().tGear(0, 0).u8Short, 1);  // seeded random draw
      // QUERY CONTROL GEAR by broadcast, read, then the delete.
      EXPECT_EQ(Frames(0).substr(0, 24), "FF91 A100 A3FF FF80 FF80");
      EXPECT_EQ(g_iEditGroups, 0);
    }
    sheet.DestroyWindow();
    open = false;
  }
}

TEST_F(DevSearchPage, CancelInThePreSearchEndsTheRunWithOneTerminate) {
  StartWithSimulator(kBuses);
  DevSearchDlg& page = Open();
  TapCtrl(page, 1022);
  Host().When(
      Slowly([&] { return page.tSearch().m_u8State == SEARCHSTATE_PRESEARCH && Frames(0).size() > 40; }));
  TapId(101);
  ASSERT_TRUE(Host().RunScript());
  const std::string a = Frames(0);
  EXPECT_EQ(a.substr(a.size() - 4), "A100");
  EXPECT_EQ(a.find("A100"), a.size() - 4);
  EXPECT_EQ(Frames(1), "");
  EXPECT_EQ(page.tSearch().m_pBus, Data().ptGetDALIBus(0));
  EXPECT_EQ(page.tSearch().m_u8State, SEARCHSTATE_START);
  EXPECT_EQ(Data().m_bDeviceSearchActive, 0);
}

// Faults of real installations, each one run of a system extension by touch
// from a fresh home: what the gear hold afterwards, what the device table
// holds, what the end of the run says, and that the configuration was stored
// at the end of the run.
TEST_F(DevSearchPage, FieldFaultsAreGotOverAndReported) {
  struct Case {
    const char* name;
    const char* gear;
    std::function<void(CSimBus*)> fault;
    // Expected short addresses of bus A's gear in installation order (-1 none).
    std::vector<int> shorts;
    const char* status;  // a part of the end's status text ("" = empty)
  };
  const Case cases[] = {
      // The gear with the lowest random address will not take an address:
      // it is given up and the two above it are addressed all the same.
      {"refused address",
       "gear A short=none random=0x100000 keeprandom=255\n"
       "gear A short=none random=0x200000 keeprandom=255\n"
       "gear A short=none random=0x300000 keeprandom=255\n",
       [](CSimBus* b) { b[0].m_atGear[0].bIgnoreProgram = true; },
       {-1, 0, 1},
       "1 device(s) on DALI A could not be addressed"},
      // Two gear of different types drew one random address: the colour
      // gear's type query collides at the new address, the address is given
      // back and both get one of their own.
      {"twin random addresses",
       "gear A short=none type=6 random=0x400000 keeprandom=1\n"
       "gear A short=none type=8 colour=rgb random=0x400000 keeprandom=1\n",
       nullptr,
       {-2, -2},
       ""},
      // Two gear of different types share short address 5: the address
      // answers, its type query collides each time it is asked. The
      // pre-search reports it and the extension gives both new addresses.
      {"short address used twice",
       "gear A short=5 type=6\ngear A short=5 type=8 colour=tc\n",
       nullptr,
       {-2, -2},
       "1 short address(es) on DALI A used twice"},
      // Every 13th answer arrives garbled: each COMPARE is asked again.
      {"garbled answers",
       "gear A short=none seed=11\ngear A short=none seed=12\ngear A short=none seed=13\n"
       "gear A short=none seed=14\n",
       [](CSimBus* b) { b[0].m_u32GarbleEvery = 13; },
       {-2, -2, -2, -2},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWithSimulator(c.gear);
    NewHost(200000);
    theSystem.SetLanguage(1, false);
    if (c.fault) Sim().vWithBuses(c.fault);
    const std::string config = m_home.Path() + "ConfigData.bin";
    std::filesystem::remove(config);
    DevSearchDlg& page = Open();
    TapCtrl(page, 1022);
    Host().When(Slowly([] {
      MWnd* w = ptModalCtrl(100);
      return w && w->IsWindowEnabled();
    }));
    KeepTexts();
    Host().Call([&] {
      SaveScreen(c.name);
      // Stored as the run ended, with the dialog still open.
      EXPECT_TRUE(std::filesystem::exists(config));
    });
    TapId(101);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(m_strHeading, "Search completed");
    if (*c.status) {
      EXPECT_NE(m_strStatus.find(c.status), std::string::npos) << m_strStatus;
    } else {
      EXPECT_EQ(m_strStatus, "");
    }
    // Every gear that should have an address has its own, and the table has
    // one record per addressed gear with its type.
    std::set<int> seen;
    for (size_t i = 0; i < c.shorts.size(); ++i) {
      const tagSimGear g = Sim().tGear(0, i);
      if (c.shorts[i] == -1) {
        EXPECT_EQ(g.u8Short, 255) << i;
        continue;
      }
      ASSERT_LT(g.u8Short, 64) << i;
      if (c.shorts[i] >= 0) {
        EXPECT_EQ(g.u8Short, c.shorts[i]) << i;
      }
      EXPECT_TRUE(seen.insert(g.u8Short).second) << "short address " << int(g.u8Short) << " twice";
      const DALIBallast* rec = Data().ptGetDALIBus(0)->ptGetDeviceAt(g.u8Short, 3, 255);
      ASSERT_NE(rec, nullptr) << i;
      EXPECT_EQ(rec->m_u8DeviceType, g.u8DeviceType) << i;
    }
    int records = 0;
    for (u32 a = 0; a < 64; ++a) records += Data().ptGetDALIBus(0)->ptGetDeviceAt(a, 3, 255) ? 1 : 0;
    EXPECT_EQ(records, static_cast<int>(seen.size()));
    sheet.DestroyWindow();
    open = false;
  }
}

// An interface that stops answering: the run ends within a few seconds and
// names the interface; the known record stays and nothing counts as found.
TEST_F(DevSearchPage, ASilentInterfaceEndsTheSearchSoonWithAClearMessage) {
  StartWithSimulator(kBuses);
  NewHost(200000);
  theSystem.SetLanguage(1, false);
  DALIBallast known;
  known.m_u8ShortAddress = 2;
  Data().ptGetDALIBus(0)->ptAddDevice(&known);
  DevSearchDlg& page = Open();
  tagSimFaults silent;
  silent.bNoAnswer = true;
  Sim().vSetFaults(silent);
  const auto t0 = std::chrono::steady_clock::now();
  TapCtrl(page, 1022);
  Host().When(Slowly([] {
    MWnd* w = ptModalCtrl(100);
    return w && w->IsWindowEnabled();
  }));
  KeepTexts();
  Host().Call([&] { SaveScreen("silent"); });
  TapId(101);
  ASSERT_TRUE(Host().RunScript());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 12.0);
  EXPECT_EQ(m_strHeading, "Search stopped");
  EXPECT_NE(m_strStatus.find("no answer from the DALI interface"), std::string::npos) << m_strStatus;
  EXPECT_EQ(m_strFound, "");  // a stopped run says nothing of counts
  EXPECT_NE(Data().ptGetDALIBus(0)->ptGetDeviceAt(2, 3, 255), nullptr);
  // Bus B was never tried: the interface is the same.
  EXPECT_EQ(Frames(1), "");
}

// Cancel in the middle of a step (the interface answers slowly, so a step of
// the pre-search lasts seconds): the run stops at once and TERMINATE goes out.
TEST_F(DevSearchPage, CancelActsWithinThreeFramesInTheMiddleOfAStep) {
  StartWithSimulator(kBuses);
  NewHost(200000);
  theSystem.SetLanguage(1, false);
  tagSimFaults slow;
  slow.u32LateAnswerMs = 150;
  Sim().vSetFaults(slow);
  DevSearchDlg& page = Open();
  TapCtrl(page, 1022);
  size_t atTap = 0;
  // The third query of a pre-search step: well inside the step.
  Host().When(
      Slowly([&] { return page.tSearch().m_u8State == SEARCHSTATE_PRESEARCH && Frames(0).size() >= 14; }));
  Host().Call([&] { atTap = Sim().tBusLog().size(); });
  TapId(101);
  ASSERT_TRUE(Host().RunScript());
  const std::vector<tagSimLogEntry> log = Sim().tBusLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().u32Frame, 0xA100u);
  // The frame on the wire at the tap, perhaps the next one, then TERMINATE.
  // With answers 150 ms late, that is well within a second.
  EXPECT_LE(log.size() - atTap, 3u);
  EXPECT_EQ(Frames(1), "");
}

TEST_F(DevSearchPage, TheCommunicationTestAlternatesMinAndMaxOnItsBus) {
  StartWithSimulator(kBuses);
  DevSearchDlg& page = Open();
  TapCtrl(page, 934);
  Host().When(Slowly([&] { return Frames(1).size() >= 9; }));
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(1), "FF06 FF05");  // seven ticks apart
  EXPECT_EQ(Frames(0), "");
  TapCtrl(page, 930);
  ASSERT_TRUE(Host().RunScript());
  const std::string before = Frames(1);
  const u32 t0 = SysGetTicks();
  Host().When(Slowly([t0] { return SysGetTickDiff(t0) >= 1600; }));
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(1), before);
}

}  // namespace
