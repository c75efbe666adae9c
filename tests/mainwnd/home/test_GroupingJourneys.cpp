// Grouping as an installer meets it, in the program itself on a
// factory-fresh home against the interface simulator: the devices found by
// the search, "Edit Groups", a device dragged into a group and the group (or
// zone, or test group) saved while the interface is silent, then saved
// again when it is back; then the panel killed before the page is left and
// started again on the same home. The gear at the simulator, the device
// records and ConfigData.bin show what was stored; the message boxes and
// pages are saved as PNG screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "AddressPage.h"
#include "AddressWnd.h"
#include "AppRunFixture.h"
#include "ConfigRows.h"
#include "DevSearchDlg.h"
#include "DeviceSet.h"
#include "GroupPage.h"
#include "GroupWnd.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LDALI.h"
#include "LHostTest.h"
#include "LOptions.h"
#include "MListCtrl.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MVarnixWnd.h"
#include "MdimoraApp.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "ProgramJourney.h"
#include "SceneSelect.h"
#include "SimFixture.h"
#include "ZonePage.h"
#include "eZonePage.h"

using namespace homelayout;

namespace {

class GroupingJourney : public ProgramJourneyTest {
 protected:
  // A drag of the selector's tile (its rectangle) onto the middle of a control.
  void QueueDrag(const MRect& tile, MWnd* target) {
    ASSERT_NE(target, nullptr);
    const int cx = (tile.left + tile.right) / 2, cy = (tile.top + tile.bottom) / 2;
    const int x = (target->m_rcWindow.left + target->m_rcWindow.right) / 2,
              y = (target->m_rcWindow.top + target->m_rcWindow.bottom) / 2;
    m_host->PenDown(cx, cy).PenMove((cx + x) / 2, (cy + y) / 2).PenMove(x, y).PenUp(x, y);
  }
  // In the open group selection dialog: steps on, then OK.
  void QueueChoose(int steps) {
    m_host->When([] { return ptTopModalCtrl(1152) != nullptr; });
    for (int i = 0; i < steps; ++i) QueueTapModal(1152);
    QueueTapModal(MDLG_OK);
  }
  // The text of the message box shown now (empty when none), saved as a
  // screen, and OK tapped; queued.
  void QueueReadBox(std::string* text, const std::string& screen) {
    m_host->When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Wait(3)
        .Call([this, text, screen] {
          auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
          *text = box && box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "";
          Screen(screen);
        });
    QueueTapModal(MDLG_OK);
  }

  // The group mask of the gear with that short address at the simulator.
  int GearGroups(int bus, int shortAddress) {
    for (size_t i = 0; i < sim.nGear(bus); ++i)
      if (sim.tGear(bus, i).u8Short == shortAddress) return sim.tGear(bus, i).u16Groups;
    return -1;
  }
  // The group mask of a device record in the data model and in ConfigData.bin.
  int RecordGroups(int bus, int shortAddress) {
    const DALIBallast* d = Data().ptGetDALIBus(static_cast<u8>(bus))->ptGetDeviceAt(shortAddress, 3, 256);
    return d ? d->m_u16GroupMask : -1;
  }
  int StoredGroups(int bus, int shortAddress) {
    std::unique_ptr<MdimoraAppData> stored = ptLoadedRows(home.Read("ConfigData.bin"));
    if (!stored) return -2;
    const DALIBallast* d = stored->ptGetDALIBus(static_cast<u8>(bus))->ptGetDeviceAt(shortAddress, 3, 256);
    return d ? d->m_u16GroupMask : -1;
  }

  std::string Screen(const std::string& name) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::create_directories(VANTOR_BINARY_DIR "/screens");
    const std::string path =
        std::string(VANTOR_BINARY_DIR) + "/screens/GroupingJourney." + t->name() + "." + name + ".png";
    HeadlessHost::SaveScreen(path);
    return path;
  }
};

const char* const kNotTaken =
    "Not every device took the group change: the DALI interface could not carry it. Those devices keep "
    "their old groups; save again when the interface is back.";

// Application type 0: A0 dragged into group 2 and the group saved while the
// interface is silent: the gear, its record and the file keep the old
// groups, the page says so and keeps the edit. Saved again when the
// interface is back: the gear takes it and the file holds it at once, with
// the group's colour mode of A0's colour temperature, so that a kill before
// the page is left loses nothing: after the next start the scene editor
// knows the group and a scene stored there reaches it.
TEST_F(GroupingJourney, TheGroupPageStoresOnlyWhatTheGearTookAndAKillAfterSaveLosesNothing) {
  StartSim(
      "gear A short=none type=8 colour=tc random=0x100000 keeprandom=255 level=0\n"
      "gear A short=none type=6 random=0x200000 keeprandom=255 level=0\n"
      "gear B short=none type=6 random=0x300000 keeprandom=255 level=0\n");
  ASSERT_FALSE(std::filesystem::exists(home.Path() + "ConfigData.bin"));
  Start(APPTYPE_BASIC);
  theSystem.SetLanguage(1, false);
  SearchAndEditGroups(IDC_SEARCH_METHOD_EXTEND);
  ASSERT_EQ(Home().m_u32CurLayout, LAYOUT_ADDRESSING);
  auto* sheet = dynamic_cast<AddressWnd*>(Home().m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  AddressPage& page = *sheet->ptPage();
  ASSERT_EQ(page.m_tSel.i32ShownNumber(), 0);
  ASSERT_EQ(GearGroups(0, 0), 0);
  const std::string afterSearch = home.Read("ConfigData.bin");
  ASSERT_FALSE(afterSearch.empty());

  // Load group 2, drag A0 onto the list, save as group 2: silent.
  Silent();
  QueueTapCtrl(page, ADDRPAGE_LOAD);
  QueueChoose(2);
  QueueDrag(page.m_tSel.rcTile(), page.GetDlgItem(ADDRPAGE_LIST));
  QueueTapCtrl(page, ADDRPAGE_SAVE);
  QueueChoose(0);
  std::string told;
  QueueReadBox(&told, "not_taken");
  ASSERT_TRUE(m_host->RunScript());
  EXPECT_EQ(told, kNotTaken);
  EXPECT_EQ(page.m_u32Group, 2u);
  EXPECT_EQ(GearGroups(0, 0), 0);
  EXPECT_EQ(RecordGroups(0, 0), 0);
  EXPECT_EQ(home.Read("ConfigData.bin"), afterSearch);
  EXPECT_TRUE(page.GroupChanged()) << "the edit stays for the next save";

  // Back: the same save reaches the gear, and the file holds it at once.
  Back();
  sim.vClearLog();
  QueueTapCtrl(page, ADDRPAGE_SAVE);
  QueueChoose(0);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr) << "nothing to tell";
  EXPECT_EQ(Frames(0), "0162 0162");
  EXPECT_EQ(GearGroups(0, 0), 1 << 2);
  EXPECT_EQ(RecordGroups(0, 0), 1 << 2);
  EXPECT_EQ(StoredGroups(0, 0), 1 << 2);
  EXPECT_FALSE(page.GroupChanged());
  Screen("saved");

  // Killed on the page; started again: G3 (group 2) at 100 % stored as
  // scene 1 reaches A0, the group's one member.
  KillAndStartAgain();
  theSystem.SetLanguage(1, false);
  EXPECT_EQ(RecordGroups(0, 0), 1 << 2);
  TapKey(ID_SETTINGS);
  TapKey(ID_MENU_SCENES);
  ASSERT_EQ(Home().m_u32CurLayout, LAYOUT_SCENES);
  auto* scenes = dynamic_cast<GroupWnd*>(Home().m_pActivePage);
  ASSERT_NE(scenes, nullptr);
  GroupPage& editor = scenes->m_tPage;
  m_host->Run(2);
  // The group's colour mode came with its colour temperature gear.
  EXPECT_TRUE(editor.GetDlgItem(GroupPage::ID_TC_VALUE + 2)->IsWindowVisible());
  EXPECT_FALSE(editor.GetDlgItem(GroupPage::ID_TC_VALUE + 1)->IsWindowVisible());
  sim.vClearLog();
  QueueTapCtrl(editor, GroupPage::ID_LEVEL_UP + 2);
  QueueTapCtrl(editor, GroupPage::ID_SAVE);
  m_host->When([] {
    return theSystem.GetSysModalWnd() && theSystem.GetSysModalWnd()->m_u16Id == SceneSelect::TEMPLATE_ID;
  });
  QueueTapModal(MDLG_OK);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(2);
  Screen("scene_stored");
  const std::string frames = Frames(0);
  EXPECT_NE(frames.find("8540"), std::string::npos) << "STORE DTR AS SCENE 0 to group 2: " << frames;
  EXPECT_EQ(sim.tGear(0, 0).au8Scene[0], 254);
}

// A group saved while the file cannot be written (something in the temporary
// file's place): the gear takes it and the panel tells the failed save; once
// the obstacle is gone, the next Save, with nothing left to send, writes it.
TEST_F(GroupingJourney, TheNextSaveWritesWhatAFailedWriteLeftOut) {
  StartSim("gear A short=none type=6 random=0x200000 keeprandom=255 level=0\n");
  Start(APPTYPE_BASIC);
  SearchAndEditGroups(IDC_SEARCH_METHOD_EXTEND);
  auto* sheet = dynamic_cast<AddressWnd*>(Home().m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  AddressPage& page = *sheet->ptPage();
  const std::string obstacle = home.Path() + "ConfigData.bin.new";
  ASSERT_TRUE(std::filesystem::create_directory(obstacle));
  QueueTapCtrl(page, ADDRPAGE_LOAD);
  QueueChoose(2);
  QueueDrag(page.m_tSel.rcTile(), page.GetDlgItem(ADDRPAGE_LIST));
  QueueTapCtrl(page, ADDRPAGE_SAVE);
  QueueChoose(0);
  std::string told;
  QueueReadBox(&told, "write_failed");
  ASSERT_TRUE(m_host->RunScript());
  EXPECT_FALSE(told.empty()) << "the failed save is told";
  EXPECT_EQ(GearGroups(0, 0), 1 << 2);
  EXPECT_EQ(StoredGroups(0, 0), 0);

  std::filesystem::remove(obstacle);
  QueueTapCtrl(page, ADDRPAGE_SAVE);
  QueueChoose(0);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(2);
  EXPECT_EQ(StoredGroups(0, 0), 1 << 2);
}

// Application type 1: A0 dragged into red of zone Z1 (group 4) and the zone
// saved while the interface is silent, then again when it is back; a kill
// after the save keeps the group in the records.
TEST_F(GroupingJourney, TheZonePageStoresOnlyWhatTheGearTookAndAKillAfterSaveLosesNothing) {
  StartSim(
      "gear A short=none type=6 random=0x100000 keeprandom=255 level=0\n"
      "gear B short=none type=6 random=0x300000 keeprandom=255 level=0\n");
  Start(APPTYPE_COLOR);
  theSystem.SetLanguage(1, false);
  SearchAndEditGroups(IDC_SEARCH_METHOD_EXTEND);
  ASSERT_EQ(Home().m_u32CurLayout, LAYOUT_ADDRESSING);
  auto* page = dynamic_cast<ZonePage*>(Home().m_pActivePage);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->m_tSel.i32ShownNumber(), 0);
  const std::string afterSearch = home.Read("ConfigData.bin");

  Silent();
  QueueDrag(page->m_tSel.rcTile(), page->GetDlgItem(ZONEPAGE_LIST_WHITE + 1));
  QueueTapFooter(PAGE_CMD_SAVE);
  QueueChoose(0);
  std::string told;
  QueueReadBox(&told, "not_taken");
  ASSERT_TRUE(m_host->RunScript());
  EXPECT_EQ(told, kNotTaken);
  EXPECT_EQ(GearGroups(0, 0), 0);
  EXPECT_EQ(RecordGroups(0, 0), 0);
  EXPECT_EQ(home.Read("ConfigData.bin"), afterSearch);
  EXPECT_EQ(page->m_bChanged, 1) << "the edit stays for the next save";

  Back();
  sim.vClearLog();
  QueueTapFooter(PAGE_CMD_SAVE);
  QueueChoose(0);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  EXPECT_EQ(Frames(0), "0164 0164");
  EXPECT_EQ(GearGroups(0, 0), 1 << 4);
  EXPECT_EQ(StoredGroups(0, 0), 1 << 4);
  EXPECT_EQ(page->m_bChanged, 0);
  Screen("saved");

  KillAndStartAgain();
  EXPECT_EQ(RecordGroups(0, 0), 1 << 4);
  EXPECT_NE(Data().u16GetGroupIsUsedMask() & 1 << 4, 0);
}

// The emergency edition: unit A1 (in G1) dragged into G3 and saved, and its
// G1 row removed (which goes out at once), both while the interface is
// silent: each is told, the unit and its record keep G1 alone and the file
// is as the search left it. When the interface is back one save sends both
// and stores them; a kill after it keeps them.
TEST_F(GroupingJourney, TheEmergencyGroupPageStoresOnlyWhatTheUnitsTookAndAKillAfterSaveLosesNothing) {
  StartSim(
      "gear A short=1 type=1 groups=10\n"
      "gear B short=2 type=1 groups=10\n");
  Start(APPTYPE_EMERGENCY);
  theSystem.SetLanguage(1, false);
  SearchAndEditGroups(IDC_SEARCH_METHOD_GROUPING);
  ASSERT_EQ(Varnix().m_i32Page, MVarnixWnd::PAGE_GROUPS);
  eZonePage& page = Varnix().m_tZonePage;
  ASSERT_EQ(page.i32Selected(), 1);
  ASSERT_EQ(RecordGroups(0, 1), 1 << 10);
  const std::string afterSearch = home.Read("ConfigData.bin");
  ASSERT_FALSE(afterSearch.empty());

  Silent();
  QueueDrag(page.m_rcSelector, page.GetDlgItem(EZONEPAGE_ID_LIST_FIRST + 2));
  QueueTapFooter(EZONEPAGE_ID_SAVE);
  QueueTapModal(MDLG_OK);  // "The group information will now be transfered ..."
  std::string toldSave, toldRemove;
  QueueReadBox(&toldSave, "save_not_taken");
  m_host->TapAt([&page] {
    return tListRowPoint(dynamic_cast<MListCtrl*>(page.GetDlgItem(EZONEPAGE_ID_LIST_FIRST)), 0);
  });
  QueueTapCtrl(page, EZONEPAGE_ID_REMOVE);
  QueueReadBox(&toldRemove, "remove_not_taken");
  ASSERT_TRUE(m_host->RunScript());
  EXPECT_EQ(toldSave, kNotTaken);
  EXPECT_EQ(toldRemove, kNotTaken);
  EXPECT_EQ(GearGroups(0, 1), 1 << 10);
  EXPECT_EQ(RecordGroups(0, 1), 1 << 10);
  EXPECT_EQ(home.Read("ConfigData.bin"), afterSearch);
  EXPECT_EQ(page.m_bModified, 1);

  Back();
  sim.vClearLog();
  QueueTapFooter(EZONEPAGE_ID_SAVE);
  QueueTapModal(MDLG_OK);
  ASSERT_TRUE(m_host->RunScript());
  m_host->Run(2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  // REMOVE FROM GROUP 10 and ADD TO GROUP 12 to A1, each twice.
  EXPECT_EQ(Frames(0), "037A 037A 036C 036C");
  EXPECT_EQ(GearGroups(0, 1), 1 << 12);
  EXPECT_EQ(StoredGroups(0, 1), 1 << 12);
  EXPECT_EQ(GearGroups(1, 2), 1 << 10);
  EXPECT_EQ(page.m_bModified, 0);
  Screen("saved");

  KillAndStartAgain();
  EXPECT_EQ(RecordGroups(0, 1), 1 << 12);
}

}  // namespace
