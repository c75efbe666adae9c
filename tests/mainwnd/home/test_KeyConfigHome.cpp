// The home screen's keys configured where the installer configures them: a
// scene key and the OFF key held until their dialogs open, set by taps and
// confirmed; the key then does what was configured (frames at the interface
// simulator), and the stored configuration brings it back after a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HomeLayouts.h"
#include "KeyConfigFixture.h"
#include "LDALI.h"
#include "LPath.h"
#include "MConfigData.h"
#include "MNumPad.h"
#include "MdimoraWnd.h"
#include "ONOFFConfigPage.h"
#include "PowerUpConfigPage.h"
#include "SceneConfigPage.h"

using namespace homelayout;

namespace {

const char kInstallation[] =
    "gear A short=1 type=6 groups=0,2 level=0\n"
    "gear B short=2 type=6 groups=2 level=0\n";

class HomeKeyConfig : public KeyConfigTest {
 protected:
  void Open() {
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
  }
  void TearDown() override {
    wnd.DestroyWindow();
    KeyConfigTest::TearDown();
  }
  // Pen down on the key, held past its 2.1 s repeat, then up once the
  // dialog is open (the release goes to the dialog, not to the key).
  void Hold(int id, u16 dialog) {
    const tagMPOINT at = tKeyCentre(wnd, id);
    Host().PenDown(at.x, at.y).Wait(2300);
    WhenModal(dialog).PenUp(at.x, at.y);
  }
  // The data model a restart loads from ConfigData.bin.
  std::unique_ptr<MdimoraAppData> Restarted() {
    CRS232::vSetDevicePath("/nonexistent/vantor-serial");
    auto d = std::make_unique<MdimoraAppData>();
    d->bInit();
    EXPECT_EQ(MConfigData::tLoad(*d), MConfigData::LOADED);
    return d;
  }
  bool Stored() { return std::filesystem::exists(GetHomePath(0) + "ConfigData.bin"); }
  MdimoraWnd wnd;
};

TEST_F(HomeKeyConfig, AHeldSceneKeyIsConfiguredAndThenRecallsItsScene) {
  StartWithSimulator(kInstallation);
  std::snprintf(Data().m_au8SceneName[5], APP_TEXT_FIELD, "%s", "Reading");
  Open();
  const int key = ID_SCENE_FIRST + 1;
  Hold(key, SCENECONFIG_TEMPLATE);
  Host().Call([&] { SaveScreen("dialog"); });
  TapId(SCENECONFIG_DEFAULT);
  ChooseRow([] { return ptModalDialog(SCENECONFIG_TEMPLATE); }, SCENECONFIG_SCENE, 5);
  ChooseRow([] { return ptModalDialog(SCENECONFIG_TEMPLATE); }, SCENECONFIG_PAUSE, 2);
  Host().Wait(40).Call([&] { SaveScreen("set"); });
  TapId(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_EQ(theSystem.GetSysModalWnd(), nullptr);
  const tagSceneKeyConfig& r = Data().m_atSceneKeyConfig[1];
  EXPECT_EQ(r.i32Action, SKA_SCENE);
  EXPECT_EQ(r.i32Scene, 5);
  EXPECT_EQ(r.ai32Param[0], 2);
  EXPECT_TRUE(Stored());
  MSkinableCtrl* c = wnd.GetSkin()->ptFindControl(key);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(c->m_au8Text), "Reading");
  // Holding sent nothing; the tap recalls scene 6 by broadcast and holds
  // the sequences off for 20 minutes.
  EXPECT_EQ(Frames(0), "");
  TapKey(wnd, key);
  EXPECT_EQ(Frames(0), "A300 FF2E FF2E FF15");
  EXPECT_EQ(Frames(1), "A300 FF2E FF2E FF15");
  EXPECT_EQ(Data().m_u32SequencerInhibitTime, 1200u);
  SaveScreen("recalled");

  auto d = Restarted();
  EXPECT_EQ(d->m_atSceneKeyConfig[1].i32Action, SKA_SCENE);
  EXPECT_EQ(d->m_atSceneKeyConfig[1].i32Scene, 5);
  EXPECT_EQ(d->m_atSceneKeyConfig[1].ai32Param[0], 2);
}

TEST_F(HomeKeyConfig, WithTheLockOnAHeldSceneKeyAsksThePinAndCancelChangesNothing) {
  StartWithSimulator(kInstallation);
  Data().m_u8ConfigLock = 1;
  const tagSceneKeyConfig before = Data().m_atSceneKeyConfig[0];
  Open();
  wnd.m_u8Locked = 1;
  Hold(ID_SCENE_FIRST, MNUMPAD_TEMPLATE);
  TapId(MDLG_CANCEL);
  bool dialogOpened = false;
  Host().Wait(100).Call([&] { dialogOpened = ptModalDialog(SCENECONFIG_TEMPLATE) != nullptr; });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(dialogOpened);
  EXPECT_EQ(Data().m_atSceneKeyConfig[0].i32Action, before.i32Action);
  EXPECT_EQ(Data().m_atSceneKeyConfig[0].i32Scene, before.i32Scene);
  EXPECT_EQ(Frames(0), "");
  EXPECT_FALSE(Stored());
}

TEST_F(HomeKeyConfig, AHeldOffKeyIsConfiguredForGroupsAndThenSwitchesOnlyThem) {
  StartWithSimulator(kInstallation);
  Data().m_u32ApplicationType = APPTYPE_BASIC;
  Open();
  Hold(ID_OFF, ONOFF_OFF_GROUPS);
  TapId(ONOFF_GROUP_FIRST);
  TapId(ONOFF_GROUP_FIRST + 2);
  TapId(ONOFF_STOP_SCHEDULER);
  Host().Wait(40).Call([&] { SaveScreen("dialog"); });
  TapId(MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_i32OffKeyMode, KEYMODE_GROUPS);
  EXPECT_EQ(Data().m_u16OffKeyGroupMask, 0x0005);
  EXPECT_EQ(Data().m_bOffKeyStopsScheduler, 1);
  EXPECT_TRUE(Stored());
  SaveScreen("after");
  // The OFF key now sends level 0 to groups 0 and 2, never the broadcast.
  EXPECT_EQ(Frames(0), "");
  TapKey(wnd, ID_OFF);
  const std::string a = Frames(0);
  EXPECT_NE(a.find("8000"), std::string::npos) << a;
  EXPECT_NE(a.find("8400"), std::string::npos) << a;
  EXPECT_EQ(a.find("FE00"), std::string::npos) << a;
  EXPECT_LT(a.find("8000"), a.find("8400")) << a;

  auto d = Restarted();
  EXPECT_EQ(d->m_i32OffKeyMode, KEYMODE_GROUPS);
  EXPECT_EQ(d->m_u16OffKeyGroupMask, 0x0005);
  EXPECT_EQ(d->m_bOffKeyStopsScheduler, 1);
}

// The dimming keys' and the power-up dialogs are opened by the cards of the
// configuration sheet; here they are opened directly and the home screen
// then uses what they stored.
TEST_F(HomeKeyConfig, TheDimmingKeysDimTheGroupsChosenInTheirDialog) {
  StartWithSimulator(kInstallation);
  Data().m_u32ApplicationType = APPTYPE_BASIC;
  Data().m_u32FeatureFlags = 1;
  ONOFFConfigPage dlg;
  TapId(ONOFF_GROUP_FIRST + 1);
  TapId(ONOFF_GROUP_FIRST + 2);
  TapId(MDLG_OK);
  ASSERT_EQ(RunPage(dlg, ONOFF_DIM), MDLG_OK);
  EXPECT_EQ(Data().m_i32DimKeyMode, KEYMODE_GROUPS);
  Open();
  TapKey(wnd, ID_DIM_UP);
  EXPECT_EQ(Frames(0), "8305 8505");
  EXPECT_EQ(Frames(1), "8305 8505");
  SaveScreen();
}

TEST_F(HomeKeyConfig, ThePowerUpActionChosenInItsDialogRunsAtTheNextStart) {
  StartWithSimulator(kInstallation);
  Data().m_u32PowerUpAction = 0;
  PowerUpConfigPage dlg;
  TapId(POWERUP_MAX);
  TapId(MDLG_OK);
  ASSERT_EQ(RunPage(dlg, POWERUP_TEMPLATE), MDLG_OK);
  EXPECT_EQ(Data().m_u32PowerUpAction, 2);
  // The next start: a fresh host, the window's first ticks.
  NewHost();
  Sim().vClearLog();
  Open();
  Host().Run(60);
  EXPECT_EQ(Frames(0), "FF05 FF05 FF05");
}

// The texts drawn while the held key's dialog runs.
std::vector<std::string> g_drawn;
void OnDrawnText(const tagMTEXTFIT* f) {
  if (f->u8Kind == MFW_FIT_TEXT && f->pu8Text) g_drawn.push_back(reinterpret_cast<const char*>(f->pu8Text));
}

// A held scene key's dialog on a new panel, whose scenes count from 0: its
// scene lists name scene 0 "S0" as the scene editor and the Layout card do,
// and the list of sequences and schedules opens only for those two actions
// (not as an empty bar for "Default" or "Circadian Start").
TEST_F(HomeKeyConfig, TheHeldKeysDialogNumbersScenesAsThePanelAndOpensNoEmptyList) {
  StartWithSimulator(kInstallation);
  ASSERT_EQ(Data().m_u32NumberingFromOne, 0u);
  std::snprintf(Data().m_au8SceneName[0], APP_TEXT_FIELD, "%s", "Morning");
  Open();
  g_drawn.clear();
  MfwSetTextFitObserver(OnDrawnText);
  Hold(ID_SCENE_FIRST, SCENECONFIG_TEMPLATE);
  TapId(SCENECONFIG_DEFAULT);
  auto sequences = [] {
    return ptModalDialog(SCENECONFIG_TEMPLATE)
               ? Combo(*ptModalDialog(SCENECONFIG_TEMPLATE), SCENECONFIG_SEQUENCE)
               : nullptr;
  };
  // The actions and whether the list opens on a tap.
  const struct {
    int box;  // 0: as the key is (Default)
    bool opens;
    const char* name;
  } actions[] = {{0, false, "default"},
                 {SCENECONFIG_SPECIAL, true, "sequence"},
                 {SCENECONFIG_CIRC_START, false, "circadian start"},
                 {SCENECONFIG_SDL, true, "schedule"}};
  std::vector<bool> opened;
  for (const auto& a : actions) {
    if (a.box) TapId(a.box);
    Host().Wait(40);
    Host().TapWindow([sequences]() -> MWnd* { return sequences(); });
    Host().Wait(100).Call([&, a] {
      opened.push_back(sequences() && sequences()->IsListShown());
      SaveScreen(std::string("list ") + a.name);
    });
    // An open list is closed again before the next action is chosen.
    Host().Call([sequences] {
      if (sequences() && sequences()->IsListShown()) sequences()->HideList();
    });
    Host().Wait(40);
  }
  TapIdOf(SCENECONFIG_TEMPLATE, MDLG_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  MfwSetTextFitObserver(nullptr);
  EXPECT_EQ(opened, (std::vector<bool>{false, true, false, true}));
  bool s0 = false, s1 = false;
  for (const std::string& t : g_drawn) {
    s0 |= t == "S0: Morning" || t == "S0";
    s1 |= t == "S1: Morning";
  }
  EXPECT_TRUE(s0);
  EXPECT_FALSE(s1);
}

}  // namespace
