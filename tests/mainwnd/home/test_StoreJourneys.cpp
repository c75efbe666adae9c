// The pages that write the gear, as an installer meets them in the program
// itself, each row from a factory-fresh home against the interface
// simulator: the group scene editor's Save, the colour scene page's store,
// the emergency features page's "program prolong time" and a scene key's
// configuration, each under a fault of the interface (silent after it was
// found, the link lost in the middle of the store, not plugged in at the
// start, every answer with a checksum error, every backward frame invalid
// also on the quiet line, every answer lost after its frame went out). The
// gear at the simulator, the record in the data model and in ConfigData.bin,
// the box and the page's value (PNG screens) show what was stored; once the
// fault is gone the next Save sends what was missing, and a start after a
// kill on the same home shows what the gear hold.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppJourneyFixture.h"
#include "ColorSceneWnd.h"
#include "ConfigRows.h"
#include "DevSearchDlg.h"
#include "EMFeaturesPage.h"
#include "GroupPage.h"
#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "KeyConfigFixture.h"
#include "LDALI.h"
#include "MMessageBox.h"
#include "MVarnixWnd.h"
#include "SceneConfigPage.h"
#include "SceneSelect.h"
#include "SystemWnd.h"

using namespace homelayout;

namespace {

enum eFault { SILENT, LINK_LOST, NO_INTERFACE, CHECKSUM, INVALID_FRAMES, ANSWERS_LOST };
struct tagFault {
  const char* name;
  eFault kind;
};
const tagFault kFaults[] = {
    {"silent", SILENT},
    {"link_lost", LINK_LOST},
    {"no_interface", NO_INTERFACE},
    {"checksum_errors", CHECKSUM},
    {"invalid_backward_frames", INVALID_FRAMES},
    {"answers_lost", ANSWERS_LOST},
};
void PrintTo(const tagFault& f, std::ostream* os) { *os << f.name; }

const char kSceneNotTaken[] =
    "Not every group took the scene: the DALI interface could not carry it. Those groups keep what the "
    "scene held before; save again when the interface is back.";
const char kSceneNotSent[] = "The scene could not be stored: the commands did not reach the bus.";
const char kColourNotTaken[] =
    "Not every group took the colour: the DALI interface could not carry it. Those groups keep what the "
    "scene held before; press the scene again when the interface is back.";
const char kProlongNotTaken[] =
    "Not every emergency unit took the prolong time: the DALI interface could not carry it. The prolong "
    "time stays as before; program it again when the interface is back.";

class StoreJourney : public AppJourneyTest, public testing::WithParamInterface<tagFault> {
 protected:
  void TearDown() override {
    if (m_tCut.joinable()) m_tCut.join();
    DevSearchDlg::s_u32PumpPasses = 2000;
    AppJourneyTest::TearDown();
  }
  eFault Fault() const { return GetParam().kind; }

  // The program's own start on a factory-fresh home in the application
  // mode, the simulator holding the gear behind the panel's serial path (a
  // link to it, which is not there when the interface is not plugged in).
  // With 'first', the interface is there for a first run that does it; the
  // start the row's fault is about is the one after it.
  void StartFreshWith(int mode, const char* gear, const std::function<void()>& first = nullptr) {
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = mode;
    StartFresh(options, gear);
    Stop();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(home.Path(), ec))
      if (!e.is_symlink()) std::filesystem::remove_all(e.path(), ec);
    const std::string link = home.Path() + "dali-interface";
    if (Fault() == NO_INTERFACE && !first) {
      UseAbsentSerialDevice(sim, link);
    } else {
      std::string err;
      ASSERT_TRUE(sim.bLink(link, &err)) << err;
      CRS232::vSetDevicePath(link);
    }
    sim.vClearLog();
    Start(options);
    theSystem.SetLanguage(1, false);
    if (first) {
      first();
      if (Fault() == NO_INTERFACE) {
        Stop();
        UseAbsentSerialDevice(sim, link);
        Start(options);
        theSystem.SetLanguage(1, false);
      }
    }
    ASSERT_EQ(DALIPort.m_u8PortOpen != 0, Fault() != NO_INTERFACE);
  }

  // The fault brought about right before the store. The link is lost once
  // 'cut' holds for the frames the panel sent since (with the bus times of
  // a real bus, so the rest of the store is still to go out).
  void Arm(std::function<bool(const std::vector<tagSimLogEntry>&)> cut = nullptr) {
    sim.vClearLog();
    tagSimFaults f;
    switch (Fault()) {
      case SILENT:
        sim.vSetSilent(true);
        break;
      case CHECKSUM:
        f.bChecksumError = true;
        sim.vSetFaults(f);
        break;
      case INVALID_FRAMES:
        f.u32InvalidBackwardEvery = 1;
        f.bInvalidWhenNone = true;
        sim.vSetFaults(f);
        break;
      case ANSWERS_LOST:
        f.u32LoseAnswerEvery = 1;
        sim.vSetFaults(f);
        break;
      case LINK_LOST:
        sim.vSetTiming(tagSimTiming());
        m_tCut = std::thread([this, cut] {
          for (int i = 0; i < 20000; ++i) {
            if (cut(sim.tBusLog())) {
              sim.vHangUp();
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        });
        break;
      case NO_INTERFACE:
        break;
    }
  }
  // The fault gone, in the same run: the panel finds the interface again.
  // Not plugged in at the start stays so for the run (the port never opened).
  void Clear() {
    if (m_tCut.joinable()) m_tCut.join();
    sim.vSetSilent(false);
    sim.vSetFaults(tagSimFaults());
    sim.vSetTiming(tagSimTiming::tZero());
    if (Fault() == LINK_LOST) {
      std::string err;
      ASSERT_TRUE(sim.bComeBack(&err)) << err;
    }
    if (Fault() == NO_INTERFACE) {
      sim.vSetAbsent(false);
      return;
    }
    for (int i = 0; i < 400 && !DALIPort.bInterfacePresent(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Host().Run(1);
    }
    ASSERT_TRUE(DALIPort.bInterfacePresent());
  }
  // The panel killed (a power cut): the next start finds what the flash
  // held; then started again on the same home.
  void KillAndStartAgain() {
    const std::string atTheCut = home.Read("ConfigData.bin");
    const tagHOSTOPTIONS options = tGetHostOptions();
    Stop();
    if (atTheCut.empty())
      std::filesystem::remove(home.Path() + "ConfigData.bin");
    else
      home.Write("ConfigData.bin", atTheCut);
    Start(options);
    theSystem.SetLanguage(1, false);
  }
  // The record as ConfigData.bin holds it now: the factory defaults while
  // nothing was stored yet.
  std::unique_ptr<MdimoraAppData> Stored() {
    const std::string block = home.Read("ConfigData.bin");
    if (!block.empty()) return ptLoadedRows(block);
    auto defaults = std::make_unique<MdimoraAppData>();
    defaults->vSetFactoryDefaults();
    return defaults;
  }

  // The box shown now, read and answered; queued. Its text lands in *told.
  void QueueReadBox(std::string* told, const std::string& screen) {
    Host()
        .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Wait(3)
        .Call([this, told, screen] {
          auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
          *told = box && box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "";
          SaveScreen(screen);
        });
    QueueTapModal(MDLG_OK);
  }
  // Settings, Addressing/grouping, a search by "Grouping only" to its end,
  // closed, and home: the panel knows the gear's groups.
  void SearchGroupingOnly() {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_ADDRESSING);
    auto* sheet = dynamic_cast<DevSearchWnd*>(Wnd().m_pActivePage);
    ASSERT_TRUE(sheet && sheet->ptPage());
    DevSearchDlg* page = sheet->ptPage();
    DevSearchDlg::s_u32PumpPasses = 1;
    QueueTap([page] { return page->GetDlgItem(IDC_SEARCH_METHOD_GROUPING); });
    QueueTap([page] { return page->GetDlgItem(IDC_SEARCH_START); });
    Host().When([] {
      usleep(2000);
      MWnd* w = ptTopModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
      return w && w->IsWindowEnabled();
    });
    QueueTapModal(IDC_PROGRESS_CANCEL);
    ASSERT_TRUE(Host().RunScript());
    DevSearchDlg::s_u32PumpPasses = 2000;
    Host().Run(3);
    TapKey(ID_HOME);
  }

  std::thread m_tCut;
};

// ---- the group scene editor ------------------------------------------------------

// Groups 1 (A0 and B0) and 3 (A1) set to 100 % in a panel that never
// searched and saved as S5. Stored only where every frame of a group was
// carried on both buses: the link lost at group 3's first frame stores
// group 1 alone.
class SceneEditorStore : public StoreJourney {
 protected:
  GroupPage* Editor() {
    auto* sheet = dynamic_cast<GroupWnd*>(Wnd().m_pActivePage);
    return sheet ? &sheet->m_tPage : nullptr;
  }
  void OpenEditor() {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_SCENES);
    ASSERT_NE(Editor(), nullptr);
    Host().Run(2);
  }
  void SetLevels() {
    GroupPage* e = Editor();
    for (int row : {1, 3}) QueueTap([e, row] { return e->GetDlgItem(GroupPage::ID_LEVEL_UP + row); });
    ASSERT_TRUE(Host().RunScript());
  }
  // The scene chooser of the load or save button, stepped from the scene
  // edited to S5 and confirmed.
  void QueueChooseS5(int button) {
    GroupPage* e = Editor();
    QueueTap([e, button] { return e->GetDlgItem(button); });
    WhenModal(SceneSelect::TEMPLATE_ID);
    for (int i = 0; i < (4 - e->m_u8Scene + 16) % 16; ++i) QueueTapModal(SceneSelect::ID_NEXT);
    QueueTapModal(MDLG_OK);
  }
  void QueueSaveAsS5() { QueueChooseS5(GroupPage::ID_SAVE); }
  std::string Shown(int row) {
    const u8* t = Editor()->GetDlgItemText(GroupPage::ID_LEVEL_VALUE + row);
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  // Scene 4 of the gear A0, B0 and A1.
  std::vector<int> Gear() {
    return {sim.tGear(0, 0).au8Scene[4], sim.tGear(1, 0).au8Scene[4], sim.tGear(0, 1).au8Scene[4]};
  }
};

TEST_P(SceneEditorStore, TheSceneHoldsOnlyWhatTheGearTook) {
  StartFreshWith(APPTYPE_BASIC,
                 "gear A short=0 type=6 groups=1 level=0\n"
                 "gear B short=0 type=6 groups=1 level=0\n"
                 "gear A short=1 type=6 groups=3 level=0\n");
  OpenEditor();
  SetLevels();
  // Group 3's first frame on bus A (address byte 0x87, 0x86 for a level).
  Arm([](const std::vector<tagSimLogEntry>& log) {
    for (const tagSimLogEntry& e : log)
      if (e.iBus == 0 && !e.bInjected && (e.u32Frame >> 9) == (0x86 >> 1)) return true;
    return false;
  });
  std::string told;
  QueueSaveAsS5();
  // Backward frames that cannot be read change nothing of a store, which
  // has none: it is stored and nothing is told.
  const bool carried = Fault() == INVALID_FRAMES;
  if (!carried) QueueReadBox(&told, "told");
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  SaveScreen("saved");
  // What a fault let through: the frames the gear acted on though the panel
  // could not read that they did (garbled answers) are in the gear; the
  // record holds only what was confirmed.
  const bool reached = carried || Fault() == CHECKSUM;
  const bool group1 = carried || Fault() == LINK_LOST, group3 = carried;
  EXPECT_EQ(told, carried ? "" : Fault() == NO_INTERFACE ? kSceneNotSent : kSceneNotTaken);
  const int g1 = reached || group1 ? 254 : 255, g3 = reached ? 254 : 255;
  if (Fault() != ANSWERS_LOST) {
    EXPECT_EQ(Gear(), (std::vector<int>{g1, g1, g3}));
  }
  EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 1], group1 ? 100 : 255);
  EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 3], group3 ? 100 : 255);
  auto file = Stored();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->m_atScene[4].au8Level[1 + 1], group1 ? 100 : 255);
  EXPECT_EQ(file->m_atScene[4].au8Level[1 + 3], group3 ? 100 : 255);
  // What was not taken stays on the page as an edit, unsaved.
  EXPECT_EQ(Editor()->SceneChanged(), !carried);
  EXPECT_EQ(Shown(1), "100 %");
  EXPECT_EQ(Shown(3), "100 %");

  Clear();
  if (Fault() != NO_INTERFACE) {
    // The next Save sends what is missing; nothing to tell.
    QueueSaveAsS5();
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    EXPECT_EQ(Gear(), (std::vector<int>{254, 254, 254}));
    EXPECT_FALSE(Editor()->SceneChanged());
    EXPECT_EQ(Stored()->m_atScene[4].au8Level[1 + 3], 100);
  }
  // After a power cut and a start the editor loads S5 as the gear hold it.
  KillAndStartAgain();
  OpenEditor();
  QueueChooseS5(GroupPage::ID_LOAD);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  const bool stored = Fault() != NO_INTERFACE;
  EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 1], stored ? 100 : 255);
  EXPECT_EQ(Data().m_atScene[4].au8Level[1 + 3], stored ? 100 : 255);
  EXPECT_EQ(Gear(), stored ? (std::vector<int>{254, 254, 254}) : (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(Shown(1), stored ? "100 %" : "");
  EXPECT_EQ(Shown(3), stored ? "100 %" : "");
  SaveScreen("after_restart");
}

INSTANTIATE_TEST_SUITE_P(Faults, SceneEditorStore, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<tagFault>& i) { return std::string(i.param.name); });

// ---- the emergency features page ----------------------------------------------------

// "1 h." chosen for the prolong time and programmed into the units A1 and
// B2: the setting follows only when both buses carried every frame; the
// link lost at bus B's first frame leaves it on bus A only.
class ProlongStore : public StoreJourney {
 protected:
  // A key of the emergency edition's main window (its skin), tapped.
  void TapVarnix(int id) {
    MRect r{-1, -1, -1, -1};
    App().m_tVarnixWnd.GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id;
    Host().Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
  }
  // Settings, Configuration and the card "Emergency".
  EMFeaturesPage* OpenPage() {
    TapVarnix(MVarnixWnd::ID_SETTINGS);
    TapVarnix(MVarnixWnd::ID_CONFIGURATION);
    auto* sheet = dynamic_cast<SystemWnd*>(App().m_tVarnixWnd.m_pActivePage);
    if (!sheet) return nullptr;
    Host().Tap(517, 18);
    EXPECT_TRUE(Host().RunScript());
    Host().Run(3);
    return sheet->GetPageWnd() == &sheet->m_tFeaturesPage ? &sheet->m_tFeaturesPage : nullptr;
  }
  void QueueProgram(EMFeaturesPage* page) {
    QueueTap([page] { return page->GetDlgItem(EMFEATURES_ID_PROGRAM); });
  }
  std::vector<int> Gear() { return {sim.tGear(0, 0).u8EmProlong, sim.tGear(1, 0).u8EmProlong}; }
};

TEST_P(ProlongStore, TheProlongTimeIsTheUnitsOwn) {
  StartFreshWith(APPTYPE_EMERGENCY, "gear A short=1 type=1\ngear B short=2 type=1\n");
  EMFeaturesPage* page = OpenPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetDlgItemSelectedItem(EMFEATURES_ID_PROLONG), 3);
  QueueChooseComboRow(
      Host(), [page] { return dynamic_cast<MComboBox*>(page->GetDlgItem(EMFEATURES_ID_PROLONG)); }, 10);
  ASSERT_TRUE(Host().RunScript());
  // Bus B's first frame: the DTR of 120 (1 h.) by broadcast.
  Arm([](const std::vector<tagSimLogEntry>& log) {
    for (const tagSimLogEntry& e : log)
      if (e.iBus == 1 && !e.bInjected) return true;
    return false;
  });
  std::string told;
  QueueProgram(page);
  const bool carried = Fault() == INVALID_FRAMES;
  if (!carried) QueueReadBox(&told, "told");
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  EXPECT_EQ(told, carried ? "" : kProlongNotTaken);
  const bool onA = carried || Fault() == CHECKSUM || Fault() == LINK_LOST,
             onB = carried || Fault() == CHECKSUM;
  if (Fault() != ANSWERS_LOST) {
    EXPECT_EQ(Gear(), (std::vector<int>{onA ? 120 : 0, onB ? 120 : 0}));
  }
  EXPECT_EQ(Data().m_i32EmergencyOption, carried ? 10 : 3);
  EXPECT_EQ(Stored()->m_i32EmergencyOption, carried ? 10 : 3);
  // The row chosen stays on the page for the next "program prolong time".
  EXPECT_EQ(page->GetDlgItemSelectedItem(EMFEATURES_ID_PROLONG), 10);
  SaveScreen("programmed");

  Clear();
  if (Fault() != NO_INTERFACE) {
    QueueProgram(page);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    EXPECT_EQ(Gear(), (std::vector<int>{120, 120}));
    EXPECT_EQ(Stored()->m_i32EmergencyOption, 10);
  }
  KillAndStartAgain();
  page = OpenPage();
  ASSERT_NE(page, nullptr);
  const bool stored = Fault() != NO_INTERFACE;
  EXPECT_EQ(page->GetDlgItemSelectedItem(EMFEATURES_ID_PROLONG), stored ? 10 : 3);
  EXPECT_EQ(Gear(), stored ? (std::vector<int>{120, 120}) : (std::vector<int>{0, 0}));
  SaveScreen("after_restart");
}

INSTANTIATE_TEST_SUITE_P(Faults, ProlongStore, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<tagFault>& i) { return std::string(i.param.name); });

// ---- the colour scene page ---------------------------------------------------------

// The colour edition after a search that found the RGBWAF gear A0 and B0 in
// group 0: scene S1 chosen for all groups, a colour touched on the strip and
// S1 pressed again to store it. The group's entry follows only when both
// buses carried it; the link lost at bus B's first colour frame leaves it in
// bus A's gear only.
class ColourSceneStore : public StoreJourney {
 protected:
  ColorSceneDlg* OpenPage() {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_COLOUR_SCENES);
    auto* sheet = dynamic_cast<ColorSceneWnd*>(Wnd().m_pActivePage);
    return sheet ? sheet->ptPage() : nullptr;
  }
  void QueueScene(ColorSceneDlg* page, int k) {
    QueueTap([page, k] { return static_cast<MWnd*>(&page->m_atScene[k]); });
  }
  // The red, green and blue of scene 0 in the gear A0 and B0.
  std::vector<int> Gear() {
    std::vector<int> v;
    for (int bus : {0, 1})
      for (int c = 0; c < 3; ++c) v.push_back(sim.tGear(bus, 0).atSceneColour[0].au8RGBWAF[c]);
    return v;
  }
  static std::vector<int> Colour(u32 rgb, bool a, bool b) {
    std::vector<int> v;
    for (bool on : {a, b})
      for (int shift : {16, 8, 0}) v.push_back(on ? static_cast<int>(rgb >> shift & 0xFF) : 0);
    return v;
  }
};

TEST_P(ColourSceneStore, TheSceneColourIsTheGearsOwn) {
  StartFreshWith(APPTYPE_COLOR,
                 "gear A short=0 type=8 colour=rgbwaf groups=0 level=0\n"
                 "gear B short=0 type=8 colour=rgbwaf groups=0 level=0\n",
                 [this] { SearchGroupingOnly(); });
  ASSERT_NE(Data().u16GetGroupContainRgbDeviceMask() & 1, 0) << "the search found the colour group";
  ColorSceneDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const std::vector<int> before = Gear();
  const u32 stored = Data().m_atScene[0].au32RGB[1];
  QueueScene(page, 0);
  Host().Tap(400, 220);  // a colour on the strip
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  const u32 chosen = page->m_tCanvas.m_u32Color;
  ASSERT_NE(chosen, 0xFFFFFFu);
  ASSERT_NE(chosen, stored);
  // Bus B's first colour frame of the store: its SET TEMPORARY RGB DIMLEVEL.
  Arm([](const std::vector<tagSimLogEntry>& log) {
    for (const tagSimLogEntry& e : log)
      if (e.iBus == 1 && !e.bInjected && (e.u32Frame & 0xFF) == DALI_DT8_SET_TEMPORARY_RGB_DIMLEVEL)
        return true;
    return false;
  });
  std::string told;
  QueueScene(page, 0);
  const bool carried = Fault() == INVALID_FRAMES;
  if (!carried) QueueReadBox(&told, "told");
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  EXPECT_EQ(told, carried ? "" : kColourNotTaken);
  const bool onA = carried || Fault() == CHECKSUM || Fault() == LINK_LOST,
             onB = carried || Fault() == CHECKSUM;
  if (Fault() != ANSWERS_LOST) {
    std::vector<int> want = before;
    const std::vector<int> now = Colour(chosen, true, true);
    for (int i = 0; i < 6; ++i)
      if (i < 3 ? onA : onB) want[i] = now[i];
    EXPECT_EQ(Gear(), want);
  }
  EXPECT_EQ(Stored()->m_atScene[0].au32RGB[1], carried ? chosen : stored);
  // Not taken: the scene stays selected with the colour chosen, which the
  // entry holds until the page is left.
  EXPECT_EQ(cur_selected_Scene, carried ? -1 : 0);
  SaveScreen("stored");

  Clear();
  if (Fault() != NO_INTERFACE) {
    if (carried) {
      QueueScene(page, 0);
      Host().Tap(400, 220);
    }
    QueueScene(page, 0);
    ASSERT_TRUE(Host().RunScript());
    Host().Run(2);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    EXPECT_EQ(Gear(), Colour(chosen, true, true));
    EXPECT_EQ(cur_selected_Scene, -1);
    EXPECT_EQ(Stored()->m_atScene[0].au32RGB[1], chosen);
  }
  KillAndStartAgain();
  page = OpenPage();
  ASSERT_NE(page, nullptr);
  const bool kept = Fault() != NO_INTERFACE;
  EXPECT_EQ(Data().m_atScene[0].au32RGB[1], kept ? chosen : stored);
  if (kept) {
    EXPECT_EQ(Gear(), Colour(chosen, true, true));
  } else {
    EXPECT_EQ(Gear(), before);
  }
  SaveScreen("after_restart");
}

INSTANTIATE_TEST_SUITE_P(Faults, ColourSceneStore, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<tagFault>& i) { return std::string(i.param.name); });

// ---- a scene key's configuration --------------------------------------------------

// The first scene key held until its dialog opens, "Default" with S6 chosen
// and OK: the key's record is the panel's own and writes no gear, so under
// each fault it is stored, nothing is told, and a start after a kill brings
// it back; no frame went out for it.
class KeyConfigStore : public StoreJourney {};

TEST_P(KeyConfigStore, TheKeysRecordIsStoredWhateverTheInterfaceDoes) {
  StartFreshWith(APPTYPE_BASIC, "gear A short=1 type=6 groups=0 level=0\n");
  Arm([](const std::vector<tagSimLogEntry>&) { return true; });
  const tagMPOINT at = tKeyAt(ID_SCENE_FIRST);
  ASSERT_GE(at.x, 0);
  Host().PenDown(at.x, at.y).Wait(2300);
  WhenModal(SCENECONFIG_TEMPLATE).PenUp(at.x, at.y);
  QueueTapModal(SCENECONFIG_DEFAULT);
  QueueChooseComboRow(
      Host(),
      [] {
        MDialogTmplWnd* d = ptTopModalDialog(SCENECONFIG_TEMPLATE);
        return d ? dynamic_cast<MComboBox*>(d->GetDlgItem(SCENECONFIG_SCENE)) : nullptr;
      },
      5);
  Host().Wait(20).Call([this] { SaveScreen("set"); });
  QueueTapModal(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr) << "nothing to tell";
  EXPECT_EQ(Data().m_atSceneKeyConfig[0].i32Action, SKA_SCENE);
  EXPECT_EQ(Data().m_atSceneKeyConfig[0].i32Scene, 5);
  EXPECT_EQ(Stored()->m_atSceneKeyConfig[0].i32Scene, 5);
  EXPECT_EQ(Frames(0) + Frames(1), "");
  Clear();
  KillAndStartAgain();
  EXPECT_EQ(Data().m_atSceneKeyConfig[0].i32Action, SKA_SCENE);
  EXPECT_EQ(Data().m_atSceneKeyConfig[0].i32Scene, 5);
  SaveScreen("after_restart");
}

INSTANTIATE_TEST_SUITE_P(Faults, KeyConfigStore, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<tagFault>& i) { return std::string(i.param.name); });

}  // namespace
