// Grouping as an installer meets it, in the program itself on a
// factory-fresh home against the interface simulator: the devices found by
// the search, "Edit Groups", a device dragged into a group and the group (or
// zone, or test group) saved while the interface is silent, then saved
// again when it is back; then the panel killed before the page is left and
// started again on the same home. Then the search itself by each road
// (system extension, grouping only, reinitialization, the emergency
// edition's extension) under the interface's faults and a power cut. The
// gear at the simulator, the device records and ConfigData.bin show what was
// stored; the message boxes and pages are saved as PNG screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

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
#include "SavedScreens.h"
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

// ---- The device search under the interface's faults ----------------------

// What the progress dialog showed when the run ended.
struct tagSearchEnd {
  std::string heading, found, status;
};

// A device record as a table holds it.
struct tagRecord {
  int bus, address, type, features, groups;
  bool operator==(const tagRecord& o) const {
    return bus == o.bus && address == o.address && type == o.type && features == o.features &&
           groups == o.groups;
  }
};
std::ostream& operator<<(std::ostream& os, const tagRecord& r) {
  return os << "{"
            << "AB"[r.bus] << r.address << " type " << r.type << " features " << r.features << " groups "
            << r.groups << "}";
}

std::vector<tagRecord> Records(MdimoraAppData& d) {
  std::vector<tagRecord> rows;
  for (int bus = 0; bus < 2; ++bus)
    for (u32 a = 0; a < 64; ++a)
      if (const DALIBallast* b = d.ptGetDALIBus(static_cast<u8>(bus))->ptGetDeviceAt(a, 3, 256))
        rows.push_back(
            {bus, static_cast<int>(a), b->m_u8DeviceType, b->m_u8ColourFeatures, b->m_u16GroupMask});
  return rows;
}

const char* const kCutOff =
    "The last device search was cut off before it ended. The device list holds the devices addressed until "
    "then; run the search again to find the others.";

// The roads of the search: the three methods of the home edition and the
// emergency edition's system extension, each on an installation of its own.
struct tagRoad {
  const char* name;
  int mode, method;
  const char* gear;
};
const char* const kHomeGear =
    "gear A short=none type=6 random=0x100000 keeprandom=255 groups=1\n"
    "gear A short=none type=8 colour=tc random=0x200000 keeprandom=255 groups=3\n"
    "gear A short=none type=6 random=0x300000 keeprandom=255 groups=0,2\n"
    "gear B short=none type=6 random=0x400000 keeprandom=255 groups=2\n"
    "gear B short=none type=8 colour=xy,tc random=0x500000 keeprandom=255 groups=4\n";
const char* const kUnits =
    "gear A short=none type=1 random=0x100000 keeprandom=255 groups=10\n"
    "gear A short=none type=1 random=0x200000 keeprandom=255 groups=10\n"
    "gear A short=none type=1 random=0x300000 keeprandom=255 groups=12\n"
    "gear B short=none type=1 random=0x400000 keeprandom=255 groups=10\n";
const tagRoad kRoads[] = {
    {"Extension", APPTYPE_BASIC, IDC_SEARCH_METHOD_EXTEND, kHomeGear},
    {"GroupingOnly", APPTYPE_BASIC, IDC_SEARCH_METHOD_GROUPING, kHomeGear},
    {"Reinitialization", APPTYPE_BASIC, IDC_SEARCH_METHOD_REINIT, kHomeGear},
    {"EmergencyExtension", APPTYPE_EMERGENCY, IDC_SEARCH_METHOD_EXTEND, kUnits},
};

// One road per test (the rows of its table run one after the other).
class SearchJourney : public GroupingJourney, public testing::WithParamInterface<tagRoad> {
 protected:
  const tagRoad& Road() const { return GetParam(); }
  // The road's installation on a factory-fresh home, its first search (a
  // system extension that addresses every gear) and the program stopped
  // again: the home of a finished installation. It is kept, home and gear,
  // and each row of the table starts from it (BackToInstalled), as every
  // row would make it again.
  void Installed() {
    Stop();
    StopSim();
    vWipe(home.Path());
    StartSim(Road().gear);
    Start(Road().mode);
    theSystem.SetLanguage(1, false);
    const tagSearchEnd first = Search(IDC_SEARCH_METHOD_EXTEND, "first");
    ASSERT_EQ(first.heading, "Search completed");
    ASSERT_EQ(first.status, "");
    for (int bus = 0; bus < 2; ++bus)
      for (size_t i = 0; i < sim.nGear(bus); ++i) ASSERT_LT(sim.tGear(bus, i).u8Short, 64) << bus << i;
    Stop();
    vCopy(home.Path(), m_tInstalled.Path());
    sim.vWithBuses([this](CSimBus* buses) {
      for (int b = 0; b < 2; ++b) m_atInstalled[b] = buses[b];
    });
  }
  void BackToInstalled() {
    Stop();
    StopSim();
    vWipe(home.Path());
    vCopy(m_tInstalled.Path(), home.Path());
    sim.vSetAbsent(false);
    sim.vSetSilent(false);
    sim.vSetFaults(tagSimFaults());
    StartSim(nullptr);
    sim.vWithBuses([this](CSimBus* buses) {
      for (int b = 0; b < 2; ++b) buses[b] = m_atInstalled[b];
    });
    sim.vClearLog();
  }
  // Every file of the folder but the build's resources.
  static void vWipe(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename() != "resource") std::filesystem::remove_all(e.path(), ec);
  }
  static void vCopy(const std::string& from, const std::string& to) {
    for (const auto& e : std::filesystem::directory_iterator(from))
      if (e.path().filename() != "resource")
        std::filesystem::copy(e.path(), to + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
  }
  static std::string ModalText(int id) {
    MWnd* w = ptTopModalCtrl(id);
    return w && w->GetWindowText() ? reinterpret_cast<const char*>(w->GetWindowText()) : "";
  }
  // Settings, "Addressing/grouping", the method and "Search" (OK on "Delete
  // all?"), run until 'until' holds with the progress dialog open (by
  // default: until the run has ended); there the dialog's texts are read and
  // the screen saved, and Cancel closes it.
  tagSearchEnd Search(int method, const std::string& screen, std::function<bool()> until = nullptr) {
    tagSearchEnd end;
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_ADDRESSING);
    MWnd* active = m_i32Mode == APPTYPE_EMERGENCY ? Varnix().m_pActivePage : Home().m_pActivePage;
    auto* sheet = dynamic_cast<DevSearchWnd*>(active);
    if (!sheet || !sheet->ptPage()) {
      ADD_FAILURE() << "no device search page";
      return end;
    }
    DevSearchDlg* page = sheet->ptPage();
    DevSearchDlg::s_u32PumpPasses = 1;
    QueueTapCtrl(*page, method);
    QueueTapCtrl(*page, IDC_SEARCH_START);
    if (method == IDC_SEARCH_METHOD_REINIT) {
      m_host->When([] {
        MWnd* w = theSystem.GetSysModalWnd();
        return w && w->m_u16Id == IDD_QUERY_REINSTAL;
      });
      QueueTapModal(MDLG_OK);  // "Delete all?"
    }
    if (!until)
      until = [] {
        MWnd* w = ptTopModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
        return w && w->IsWindowEnabled();
      };
    m_host
        ->When([until] {
          usleep(1000);
          return until();
        })
        .Call([&] {
          end.heading = ModalText(SEARCH_TEXT_HEADING);
          end.found = ModalText(SEARCH_TEXT_FOUND);
          end.status = ModalText(SEARCH_TEXT_STATUS);
          Screen(screen);
        });
    QueueTapModal(IDC_PROGRESS_CANCEL);
    EXPECT_TRUE(m_host->RunScript());
    m_host->Run(3);
    DevSearchDlg::s_u32PumpPasses = 2000;
    return end;
  }
  // The short addresses of the gear, bus by bus in installation order.
  std::vector<int> Shorts() {
    std::vector<int> v;
    for (int bus = 0; bus < 2; ++bus)
      for (size_t i = 0; i < sim.nGear(bus); ++i) v.push_back(sim.tGear(bus, i).u8Short);
    return v;
  }
  std::vector<tagRecord> StoredRecords() {
    std::unique_ptr<MdimoraAppData> stored = ptLoadedRows(home.Read("ConfigData.bin"));
    return stored ? Records(*stored) : std::vector<tagRecord>{};
  }
  // Every gear with a short address has its own and a record of its type
  // there, in the data model and in ConfigData.bin; the tables hold nothing
  // else. The gear without one are counted.
  ::testing::AssertionResult TablesMirrorTheGear(int* unaddressed = nullptr) {
    int none = 0;
    size_t n = 0;
    for (int bus = 0; bus < 2; ++bus) {
      std::set<int> seen;
      for (size_t i = 0; i < sim.nGear(bus); ++i) {
        const tagSimGear g = sim.tGear(bus, i);
        if (g.u8Short > 63) {
          ++none;
          continue;
        }
        ++n;
        if (!seen.insert(g.u8Short).second)
          return ::testing::AssertionFailure() << "two gear at "
                                               << "AB"[bus] << int(g.u8Short);
      }
    }
    const char* const names[2] = {"the data model", "ConfigData.bin"};
    const std::vector<tagRecord> tables[2] = {Records(Data()), StoredRecords()};
    for (int t = 0; t < 2; ++t) {
      for (int bus = 0; bus < 2; ++bus)
        for (size_t i = 0; i < sim.nGear(bus); ++i) {
          const tagSimGear g = sim.tGear(bus, i);
          if (g.u8Short > 63) continue;
          auto it = std::find_if(tables[t].begin(), tables[t].end(),
                                 [&](const tagRecord& r) { return r.bus == bus && r.address == g.u8Short; });
          if (it == tables[t].end())
            return ::testing::AssertionFailure() << names[t] << ": no record at "
                                                 << "AB"[bus] << int(g.u8Short);
          if (it->type != g.u8DeviceType)
            return ::testing::AssertionFailure()
                   << names[t] << ": record " << *it << " for a gear of type " << int(g.u8DeviceType);
        }
      if (tables[t].size() != n)
        return ::testing::AssertionFailure()
               << names[t] << ": " << tables[t].size() << " records for " << n << " gear";
    }
    if (unaddressed) *unaddressed = none;
    return ::testing::AssertionSuccess();
  }

  TempDir m_tInstalled;
  CSimBus m_atInstalled[2];
};

// The finished installation, then on the next start an interface that
// cannot be used: not plugged in at the start, fallen silent, losing every
// answer after its frame went out, answering with a wrong checksum, or
// reporting every backward frame invalid. The search reads nothing and stops
// saying why: no count, no "used twice"; no gear loses its address and
// ConfigData.bin stays as it was, byte for byte.
TEST_P(SearchJourney, ASearchThatReadsNothingStopsAndKeepsTheGearAndTheTable) {
  const struct {
    const char* name;
    const char* status;  // the end's status line
    std::function<void(CDaliSim&, const std::string& link)> fault;
    bool atStart;  // the fault is there before the program starts
  } faults[] = {
      {"not_plugged_in", "ATTENTION: no answer from the DALI interface",
       [](CDaliSim& s, const std::string& link) { UseAbsentSerialDevice(s, link); }, true},
      {"silent", "ATTENTION: no answer from the DALI interface",
       [](CDaliSim& s, const std::string&) { s.vSetSilent(true); }, false},
      {"answers_lost", "ATTENTION: no answer from the DALI interface",
       [](CDaliSim& s, const std::string&) {
         tagSimFaults f;
         f.u32LoseAnswerEvery = 1;
         s.vSetFaults(f);
       },
       false},
      {"checksum_errors", "ATTENTION: the answers of the DALI interface cannot be read",
       [](CDaliSim& s, const std::string&) {
         tagSimFaults f;
         f.bChecksumError = true;
         s.vSetFaults(f);
       },
       false},
      {"every_backward_frame_invalid", "ATTENTION: the answers of the DALI interface cannot be read",
       [](CDaliSim& s, const std::string&) {
         tagSimFaults f;
         f.u32InvalidBackwardEvery = 1;
         s.vSetFaults(f);
       },
       false},
  };
  Installed();
  if (HasFatalFailure()) return;
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.name);
    BackToInstalled();
    const std::vector<int> shorts = Shorts();
    const std::string stored = home.Read("ConfigData.bin");
    const std::vector<tagRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), shorts.size());
    if (fault.atStart) fault.fault(sim, home.Path() + "dali-interface");
    Start(Road().mode);
    theSystem.SetLanguage(1, false);
    ASSERT_EQ(Records(Data()), records);
    if (!fault.atStart) fault.fault(sim, "");
    sim.vClearLog();
    const tagSearchEnd end = Search(Road().method, fault.name);
    EXPECT_EQ(end.heading, "Search stopped");
    EXPECT_EQ(end.status, fault.status);
    EXPECT_EQ(end.found, "");
    EXPECT_EQ(Shorts(), shorts);
    EXPECT_EQ(Records(Data()), records);
    EXPECT_EQ(home.Read("ConfigData.bin"), stored);
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "DeviceSearch.run"));
    // Nothing took an address: no STORE DTR AS SHORT ADDRESS went out.
    for (const tagSimLogEntry& e : sim.tBusLog())
      EXPECT_FALSE(e.iBits == 16 && (e.u32Frame & 0x1FF) == 0x180) << e.tLine();
  }
}

// The finished installation, then an interface that reports every second
// backward frame invalid (a bus that loses some of its answers): the road
// asks again what it did not read, completes, counts every gear and warns of
// nothing. Extension and grouping keep every address and record (the colour
// gear's features too); a reinitialisation gives every gear an address of
// its own and records it.
TEST_P(SearchJourney, EverySecondBackwardFrameInvalidIsAskedAgainAndTheSearchCompletes) {
  Installed();
  if (HasFatalFailure()) return;
  BackToInstalled();
  const std::vector<int> shorts = Shorts();
  const std::vector<tagRecord> records = StoredRecords();
  Start(Road().mode);
  theSystem.SetLanguage(1, false);
  tagSimFaults f;
  f.u32InvalidBackwardEvery = 2;
  sim.vSetFaults(f);
  sim.vClearLog();
  const tagSearchEnd end = Search(Road().method, "every_second_invalid");
  EXPECT_NE(sim.tBusLogText().find("(backward frame invalid)"), std::string::npos);
  EXPECT_EQ(end.heading, "Search completed");
  EXPECT_EQ(end.status, "");
  int unaddressed = -1;
  EXPECT_TRUE(TablesMirrorTheGear(&unaddressed));
  EXPECT_EQ(unaddressed, 0);
  if (Road().method == IDC_SEARCH_METHOD_REINIT) {
    const size_t onA = sim.nGear(0), onB = sim.nGear(1);
    EXPECT_EQ(end.found, std::to_string(onA + onB) + " devices found\n    (DALI A: " + std::to_string(onA) +
                             ", DALI B: " + std::to_string(onB) + ")");
  } else {
    EXPECT_EQ(end.found, std::to_string(shorts.size()) + " device(s) found");
    EXPECT_EQ(Shorts(), shorts);
    EXPECT_EQ(Records(Data()), records);
    EXPECT_EQ(StoredRecords(), records);
  }
}

// The finished installation (for an extension one new gear on each bus),
// then the search cut by a power cut: on bus A, after the first address it
// gave (the reinitialisation after its delete), or in the pre-search of
// grouping only. Nothing reaches the gear after the cut. The next start
// finds a stored table that mirrors the gear and tells that the search was
// cut off (grouping only changed no gear and is not told); a system
// extension then finds the rest, and every gear is addressed and recorded.
TEST_P(SearchJourney, APowerCutDuringTheSearchLeavesTheTableOfTheGearAndIsToldAtTheNextStart) {
  Installed();
  if (HasFatalFailure()) return;
  BackToInstalled();
  const bool extension = Road().method == IDC_SEARCH_METHOD_EXTEND;
  const bool grouping = Road().method == IDC_SEARCH_METHOD_GROUPING;
  const int type = Road().mode == APPTYPE_EMERGENCY ? 1 : 6;
  if (extension)
    sim.vWithBuses([type](CSimBus* buses) {
      for (int b = 0; b < 2; ++b) {
        tagSimGear g;
        g.u8DeviceType = static_cast<u8>(type);
        g.u32Random = 0x700000u + static_cast<u32>(b);
        g.u8KeepRandom = 255;
        buses[b].m_atGear.push_back(g);
      }
    });
  const std::vector<int> before = Shorts();
  Start(Road().mode);
  theSystem.SetLanguage(1, false);
  sim.vClearLog();
  auto addressedOnA = [this] {
    int n = 0;
    for (size_t i = 0; i < sim.nGear(0); ++i) n += sim.tGear(0, i).u8Short < 64;
    return n;
  };
  const int installedOnA = addressedOnA();
  const std::string marker = home.Path() + "DeviceSearch.run";
  std::string atTheCut;
  bool markedAtTheCut = false;
  std::vector<int> gearAtTheCut;
  Search(Road().method, "power_cut", [&] {
    bool cut;
    if (extension)
      cut = addressedOnA() == installedOnA + 1;  // the new gear of bus A
    else if (grouping)
      cut = Frames(0).find("0791") != std::string::npos;  // the pre-search at A3
    else
      cut = Frames(0).find("FF80") != std::string::npos && addressedOnA() == 1;
    if (!cut || !gearAtTheCut.empty()) return cut;
    atTheCut = home.Read("ConfigData.bin");
    markedAtTheCut = std::filesystem::exists(marker);
    gearAtTheCut = Shorts();
    sim.vSetSilent(true);  // the panel is off: nothing reaches the gear any more
    return true;
  });
  ASSERT_FALSE(gearAtTheCut.empty()) << "the cut came";
  EXPECT_EQ(markedAtTheCut, !grouping);
  if (grouping) {
    EXPECT_EQ(gearAtTheCut, before);
  }
  // What the flash held at the cut is what the next start finds; nothing the
  // program did after it reaches the home.
  Stop();
  home.Write("ConfigData.bin", atTheCut);
  if (markedAtTheCut)
    home.Write("DeviceSearch.run", "device search running\n");
  else
    std::filesystem::remove(marker);
  sim.vSetSilent(false);
  ASSERT_EQ(Shorts(), gearAtTheCut);

  Start(Road().mode, grouping ? 0 : 1);
  EXPECT_EQ(m_vTold, grouping ? std::vector<std::string>{} : std::vector<std::string>{kCutOff});
  EXPECT_FALSE(std::filesystem::exists(marker)) << "told once";
  int unaddressed = -1;
  EXPECT_TRUE(TablesMirrorTheGear(&unaddressed));
  EXPECT_EQ(unaddressed, extension ? 1 : Road().method == IDC_SEARCH_METHOD_REINIT ? 2 : 0);

  // The search made again finds the rest.
  theSystem.SetLanguage(1, false);
  const tagSearchEnd again = Search(IDC_SEARCH_METHOD_EXTEND, "after_the_cut");
  EXPECT_EQ(again.heading, "Search completed");
  EXPECT_EQ(again.status, "");
  EXPECT_TRUE(TablesMirrorTheGear(&unaddressed));
  EXPECT_EQ(unaddressed, 0);
}

void PrintTo(const tagRoad& road, std::ostream* os) { *os << road.name; }

INSTANTIATE_TEST_SUITE_P(Roads, SearchJourney, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<tagRoad>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
