// The device search pages on the headless host against the interface
// simulator: the sheet of layout 76 with its page, the radio logic of the
// method and test boxes, a run in the progress dialog that addresses the new
// gear of both buses, the reinitialisation question, cancelling a run and
// the communication test, all by taps through the real message path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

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

// The serial link runs on real time, and so do the page's 200 ms ticks: a
// step that waits for the search sleeps a little in every pass, so a run of
// some seconds takes a few thousand passes.
std::function<bool()> Slowly(std::function<bool()> pred) {
  return [pred] {
    usleep(2000);
    return pred();
  };
}

int g_iEditGroups = 0;
void EditGroups() { ++g_iEditGroups; }

class DevSearchPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewHost(20000);
    theSystem.SetLanguage(1, false);  // the search's English status texts are awaited below
    // The pages' images as the build drew them, below the test's home.
    ASSERT_EQ(symlink(VANTOR_BINARY_DIR "/resource", (m_home.Path() + "resource").c_str()), 0);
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
      EXPECT_EQ(Frames(0).substr(0, 19), "A100 A3FF FF80 FF80");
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
