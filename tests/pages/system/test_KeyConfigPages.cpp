// The configuration dialogs of the home screen's keys built from their
// compiled templates and set by taps: the scene key's action boxes and
// lists, the ON, OFF and dimming keys' radio, group and zone boxes, and the
// action at power-up with its sequence chosen in the chooser.
#include <gtest/gtest.h>

#include <string>

#include "KeyConfigFixture.h"
#include "ONOFFConfigPage.h"
#include "PowerUpConfigPage.h"
#include "SceneConfigPage.h"
#include "SequenceSelect.h"

namespace {

// A key dialog that opens the sequence chooser.
class ChooserTest : public KeyConfigTest {
 protected:
  // The sequence chooser when it is the topmost modal window, else null.
  static SequenceSelect* OpenChooser() { return dynamic_cast<SequenceSelect*>(theSystem.GetSysModalWnd()); }
  // The text of a control of the topmost modal window.
  static std::string Text(int id) {
    MWnd* w = ptModalCtrl(id);
    return w && w->GetWindowText() ? reinterpret_cast<const char*>(w->GetWindowText()) : "<none>";
  }
};

class SceneKeyDialog : public ChooserTest {};

// Each case puts an action and parameter into the dialog's working copy, taps one box, samples the
// boxes while the dialog is still open and then presses OK. The taps are queued before RunPage
// opens the dialog, so a step added after that call would come too late for this run.
TEST_F(SceneKeyDialog, TheActionBoxesActAsRadioButtons) {
  struct {
    const char* name;
    u32 action, param;
    int box;
    // What the working copy must hold after OK. A change of kind does not carry the old parameter
    // over: SDL from SQ10 starts with parameter 9 and must end with 0, the first schedule, while
    // Special on SDL3 keeps its 2.
    u32 wantAction, wantParam;
  } cases[] = {
      {"Special from a scene chooses SQ1", SKA_SCENE, 7, SCENECONFIG_SPECIAL, SKA_SEQUENCE, 0},
      {"Special on Stop keeps Stop", SKA_STOP, 0, SCENECONFIG_SPECIAL, SKA_STOP, 0},
      {"Special on SDL3 keeps it", SKA_SCHEDULE, 2, SCENECONFIG_SPECIAL, SKA_SCHEDULE, 2},
      {"Circadian Start", SKA_STOP, 0, SCENECONFIG_CIRC_START, SKA_CIRCADIAN, 1},
      {"Circadian Stop", SKA_CIRCADIAN, 1, SCENECONFIG_CIRC_STOP, SKA_CIRCADIAN, 0},
      {"SDLL", SKA_SEQUENCE, 9, SCENECONFIG_SDLL, SKA_WEEKPLAN, 0},
      {"SDL from SQ10", SKA_SEQUENCE, 9, SCENECONFIG_SDL, SKA_SCHEDULE, 0},
      {"Stop", SKA_WEEKPLAN, 0, SCENECONFIG_STOP, SKA_STOP, 0},
      {"No function", SKA_STEPS, 0, SCENECONFIG_NONE, SKA_NONE, 0},
      {"Scene- Steps", SKA_NONE, 0, SCENECONFIG_STEPS, SKA_STEPS, 0},
      {"Default, a checked box stays checked", SKA_SCENE, 0, SCENECONFIG_DEFAULT, SKA_SCENE, 0},
      // The special boxes take no tap while "Special" is off.
      {"SQ while Default", SKA_SCENE, 0, SCENECONFIG_SQ, SKA_SCENE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    SceneConfigPage dlg;
    dlg.m_u32Action = c.action;
    dlg.m_u32Param = c.param;
    bool radioShown = false;
    TapId(c.box);
    Host().Wait(40).Call([&] {
      // Four boxes cover more than four actions: none, scene and steps have their own box, and the
      // other actions in the table (stop, sequence, schedule, circadian, week plan) must all show
      // as "Special".
      const int want = c.wantAction == SKA_NONE    ? SCENECONFIG_NONE
                       : c.wantAction == SKA_SCENE ? SCENECONFIG_DEFAULT
                       : c.wantAction == SKA_STEPS ? SCENECONFIG_STEPS
                                                   : SCENECONFIG_SPECIAL;
      // The flag starts false outside the script and turns true here, so a script that never gets
      // this far fails the test as well.
      radioShown = true;
      // A box must be checked exactly when it is the wanted one, which catches both a missing
      // check and a second box left on.
      for (int id : {SCENECONFIG_NONE, SCENECONFIG_DEFAULT, SCENECONFIG_STEPS, SCENECONFIG_SPECIAL})
        radioShown = radioShown && Checked(id) == (id == want);
      // The SQ box must be enabled exactly when "Special" is the chosen box; the last case of the
      // table relies on it being locked under "Default".
      radioShown = radioShown && Enabled(SCENECONFIG_SQ) == (want == SCENECONFIG_SPECIAL);
    });
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, SCENECONFIG_TEMPLATE), MDLG_OK);
    EXPECT_TRUE(radioShown);
    EXPECT_EQ(dlg.m_u32Action, c.wantAction);
    EXPECT_EQ(dlg.m_u32Param, c.wantParam);
  }
}

// A key goes in through vLoad, is changed by list rows alone and comes back through vStore. List
// rows count from zero and are stored as they are, so row 4, SQ5, ends up as 4 in ai32Param[5].
TEST_F(SceneKeyDialog, TheListsSetTheSceneStepsPauseAndSequence) {
  std::snprintf(Data().m_au8UserSequenceName[4], APP_TEXT_FIELD, "%s", "Evening");
  SceneConfigPage dlg;
  tagSceneKeyConfig key = {};
  key.i32Action = SKA_SCENE;
  key.ai32Param[3] = 77;  // the main window's own words stay as they are
  dlg.vLoad(key);
  ChooseRow(dlg, SCENECONFIG_SCENE, 2);
  ChooseRow(dlg, SCENECONFIG_PAUSE, 2);
  // First is set to 14 and last to 1 on purpose: a range that runs downwards must be stored as
  // chosen, neither swapped nor clamped.
  ChooseRow(dlg, SCENECONFIG_FIRST, 14);
  ChooseRow(dlg, SCENECONFIG_LAST, 1);
  Host().Call([&] { SaveScreen("lists"); });
  // SQ5 chosen in the list, without the chooser.
  TapId(SCENECONFIG_SPECIAL);
  // "Special" has to be tapped before this row is chosen. Coming from a scene it selects SQ1,
  // parameter 0, and the row then replaces that with 4.
  ChooseRow(dlg, SCENECONFIG_SEQUENCE, 4);
  Host().Wait(40).Call([&] { SaveScreen("sq5"); });
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(dlg, SCENECONFIG_TEMPLATE), MDLG_OK);
  // Without this check a script that stopped halfway could leave values that look like a fault of
  // the dialog.
  ASSERT_TRUE(Host().ScriptDone());
  dlg.vStore(key);
  EXPECT_EQ(key.i32Action, SKA_SEQUENCE);
  EXPECT_EQ(key.ai32Param[5], 4);
  // The scene row chosen earlier survives the later switch to a sequence, since the scene has its
  // own field beside the action and its parameter.
  EXPECT_EQ(key.i32Scene, 2);
  EXPECT_EQ(key.ai32Param[0], 2);
  EXPECT_EQ(key.ai32Param[1], 14);
  EXPECT_EQ(key.ai32Param[2], 1);
  EXPECT_EQ(key.ai32Param[3], 77);
}

// The same dialog is run once per application type. The type is set before the dialog is built and
// run, because the length of the scene list depends on it.
TEST_F(SceneKeyDialog, ColourScenesFollowTheScenesInTheColourApplication) {
  for (int type : {APPTYPE_BASIC, APPTYPE_COLOR}) {
    SCOPED_TRACE(type);
    NewHost();
    Data().m_u32ApplicationType = type;
    SceneConfigPage dlg;
    dlg.m_u32Action = SKA_SCENE;
    int rows = 0;
    Host().When([] { return ptModalCtrl(SCENECONFIG_SCENE); }).Call([&] {
      rows = Combo(dlg, SCENECONFIG_SCENE)->m_List.NoOfItems();
    });
    // Row 17 lies beyond the 16 rows of the basic list, so it can be chosen only in the colour
    // application; the basic run makes no choice and must keep scene 0.
    if (type == APPTYPE_COLOR) ChooseRow(dlg, SCENECONFIG_SCENE, 17);
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, SCENECONFIG_TEMPLATE), MDLG_OK);
    EXPECT_EQ(rows, type == APPTYPE_COLOR ? 24 : 16);
    EXPECT_EQ(dlg.m_u32Scene, type == APPTYPE_COLOR ? 17u : 0u);
  }
}

// The dialog starts on schedule index 2, which is SDL3. The chooser opened from it must offer
// schedules alone, and its OK changes the dialog's working copy even though the dialog itself is
// then cancelled.
TEST_F(SceneKeyDialog, TheChooserOffersOnlyTheKindOfTheActionAndCancelKeepsTheCopy) {
  std::snprintf(Data().m_au8WeekdayProgramName[2], APP_TEXT_FIELD, "%s", "Weekend");
  SceneConfigPage dlg;
  dlg.m_u32Action = SKA_SCHEDULE;
  dlg.m_u32Param = 2;
  bool hidden = false;
  Host().When([] { return ptModalCtrl(SCENECONFIG_SELECTED); }).Call([&] {
    hidden = !ptModalCtrl(SCENECONFIG_SELECTED)->IsWindowVisible();
    // The button is not shown; its notification is what a tap would send.
    MWnd* b = ptModalCtrl(SCENECONFIG_SELECTED);
    // The control's own pointer travels in the last argument to tell the parent which button was
    // clicked.
    b->m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(b));
  });
  int total = 0;
  std::string opened;
  WhenModal(SEQUENCESELECT_TEMPLATE).Wait(60).Call([&] {
    total = OpenChooser()->i32Total();
    // The text stays empty unless the chooser's index is 2, so the one comparison with
    // "SDL3:\nWeekend" checks the index and the name together.
    opened = OpenChooser()->m_u16Index == 2 ? Text(SequenceSelect::ID_TEXT) : "";
    SaveScreen("chooser");
  });
  // One step forward takes index 2 to 3. The taps name their template because OK and Cancel are
  // identifiers that both stacked dialogs may share, and each tap must reach the right one.
  TapIdOf(SEQUENCESELECT_TEMPLATE, SequenceSelect::ID_FORWARD);
  TapIdOf(SEQUENCESELECT_TEMPLATE, MDLG_OK);
  TapIdOf(SCENECONFIG_TEMPLATE, MDLG_CANCEL);
  EXPECT_EQ(RunPage(dlg, SCENECONFIG_TEMPLATE), MDLG_CANCEL);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(total, APP_NO_OF_WEEKDAY_PROGRAMS);  // the programmes only
  EXPECT_EQ(opened, "SDL3:\nWeekend");
  EXPECT_EQ(dlg.m_u32Param, 3u);  // the working copy; the caller copies only after OK
}

class KeyModeDialog : public KeyConfigTest {};

// All values of the OFF key are reset before each case, then the boxes are tapped in the listed
// order, which matters: broadcast and groups exclude each other, and the later tap wins.
TEST_F(KeyModeDialog, TheOffGroupDialogStoresSceneGroupsAndTheSchedulerStop) {
  struct {
    const char* name;
    std::vector<int> taps;
    // Row to choose in the scene list, or -1 to leave the list alone.
    int sceneRow;
    int mode;
    // Bit n belongs to the group box at ONOFF_GROUP_FIRST + n: boxes 0 and 2 give 0x0001 | 0x0004
    // = 0x0005, and box 15 gives 0x8000.
    u16 mask;
    int scene;
    u8 stops;
  } cases[] = {
      {"recall the fifth scene", {ONOFF_SCENE_BOX}, 4, KEYMODE_SCENE, 0, 4, 0},
      {"groups 1 and 3, stop the scheduler",
       {ONOFF_GROUP_FIRST, ONOFF_GROUP_FIRST + 2, ONOFF_STOP_SCHEDULER},
       -1,
       KEYMODE_GROUPS,
       0x0005,
       1,
       1},
      {"a group after broadcast clears broadcast",
       {ONOFF_BROADCAST, ONOFF_GROUP_FIRST + 15},
       -1,
       1,
       0x8000,
       1,
       0},
      {"broadcast clears the groups",
       {ONOFF_GROUP_FIRST + 4, ONOFF_BROADCAST},
       -1,
       KEYMODE_BROADCAST,
       0,
       1,
       0},
      {"no off command", {ONOFF_NONE}, -1, KEYMODE_NONE, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    Data().m_i32OffKeyMode = KEYMODE_NONE;
    // Scene 1 is the starting value, so a 1 in the table means that the dialog left the scene as
    // it was.
    Data().m_i32OffKeyScene = 1;
    Data().m_bOffKeyStopsScheduler = 0;
    Data().m_u16OffKeyGroupMask = 0;
    ONOFFConfigPage dlg;
    for (int id : c.taps) TapId(id);
    if (c.sceneRow >= 0) ChooseRow(dlg, ONOFF_SCENE_LIST, c.sceneRow);
    Host().Wait(40).Call([&] { SaveScreen(c.name); });
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, ONOFF_OFF_GROUPS), MDLG_OK);
    EXPECT_EQ(Data().m_i32OffKeyMode, c.mode);
    EXPECT_EQ(Data().m_u16OffKeyGroupMask, c.mask);
    EXPECT_EQ(Data().m_i32OffKeyScene, c.scene);
    EXPECT_EQ(Data().m_bOffKeyStopsScheduler, c.stops);
  }
}

// The two keys get different masks so that a mix-up shows: 0x0102 has bits 1 and 8 set, while the
// OFF key's 0x0001 would show box 0.
TEST_F(KeyModeDialog, ReopeningShowsTheKeysOwnGroupsAndCancelStoresNothing) {
  Data().m_i32OnKeyMode = KEYMODE_GROUPS;
  Data().m_u16OnKeyGroupMask = 0x0102;
  Data().m_i32OffKeyMode = KEYMODE_GROUPS;
  Data().m_u16OffKeyGroupMask = 0x0001;
  Data().m_u32NumberingFromOne = 1;
  ONOFFConfigPage dlg;
  std::vector<int> shown;
  std::string label;
  Host().When([] { return ptModalCtrl(ONOFF_GROUP_FIRST); }).Call([&] {
    for (int g = 0; g < 16; ++g)
      if (Checked(ONOFF_GROUP_FIRST + g)) shown.push_back(g);
    label = reinterpret_cast<const char*>(ptModalCtrl(ONOFF_GROUP_FIRST)->GetWindowText());
  });
  // Broadcast is tapped first so that Cancel has a real change to throw away; the mode and mask
  // must still be the ones set above.
  TapId(ONOFF_BROADCAST);
  TapId(MDLG_CANCEL);
  EXPECT_EQ(RunPage(dlg, ONOFF_ON_GROUPS), MDLG_CANCEL);
  EXPECT_EQ(shown, (std::vector<int>{1, 8}));
  EXPECT_EQ(label, "G1");
  EXPECT_EQ(Data().m_i32OnKeyMode, KEYMODE_GROUPS);
  EXPECT_EQ(Data().m_u16OnKeyGroupMask, 0x0102);
}

// Each zone box stands for a fixed set of groups, and the mask is the union of the chosen zones.
// The pairs 1 and 4 (0xE079) and 2 and 3 (0x1F86) share no bit and together make 0xFFFF, so the
// four zones cover all sixteen groups.
TEST_F(KeyModeDialog, TheZoneDialogsStoreTheZonesGroups) {
  struct {
    const char* name;
    u16 tmpl;
    // ONOFF_SELECTED has to come before the zone taps, as it unlocks the zone boxes; the case
    // without it must store nothing.
    std::vector<int> taps;
    int mode;
    u16 mask;
  } cases[] = {
      {"ON: zones 1 and 4",
       ONOFF_ON_ZONES,
       {ONOFF_SELECTED, ONOFF_ZONE1, ONOFF_ZONE4},
       KEYMODE_GROUPS,
       0xE079},
      // The third zone box is a zone box like the others.
      {"OFF: zones 2 and 3",
       ONOFF_OFF_ZONES,
       {ONOFF_SELECTED, ONOFF_ZONE2, ONOFF_ZONE3},
       KEYMODE_GROUPS,
       0x1F86},
      {"ON: zones stay locked without Zone 100%", ONOFF_ON_ZONES, {ONOFF_ZONE1}, KEYMODE_NONE, 0},
      {"OFF: broadcast",
       ONOFF_OFF_ZONES,
       {ONOFF_SELECTED, ONOFF_ZONE1, ONOFF_BROADCAST},
       KEYMODE_BROADCAST,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    Data().m_u32ApplicationType = APPTYPE_COLOR;
    Data().m_i32OnKeyMode = Data().m_i32OffKeyMode = KEYMODE_NONE;
    Data().m_u16OnKeyGroupMask = Data().m_u16OffKeyGroupMask = 0;
    // Scene 6 is a marker: it would change if the zone dialog wrote back a scene it does not
    // offer.
    Data().m_i32OffKeyScene = 6;
    Data().m_bOffKeyStopsScheduler = 0;
    ONOFFConfigPage dlg;
    for (int id : c.taps) TapId(id);
    Host().Wait(40).Call([&] { SaveScreen(c.name); });
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, c.tmpl), MDLG_OK);
    // One dialog class serves both keys, and the template decides which key's mode and mask are
    // written, so the checks follow it.
    const bool on = c.tmpl == ONOFF_ON_ZONES;
    EXPECT_EQ(on ? Data().m_i32OnKeyMode : Data().m_i32OffKeyMode, c.mode);
    EXPECT_EQ(on ? Data().m_u16OnKeyGroupMask : Data().m_u16OffKeyGroupMask, c.mask);
    // The zone dialog offers no scene and no scheduler stop: they stay.
    EXPECT_EQ(Data().m_i32OffKeyScene, 6);
    EXPECT_EQ(Data().m_bOffKeyStopsScheduler, 0);
  }
}

// A stored "no function" must open as broadcast with the "none" box hidden, so pressing OK without
// touching anything already changes the stored mode.
TEST_F(KeyModeDialog, TheDimDialogCannotStoreNoFunction) {
  Data().m_i32DimKeyMode = KEYMODE_NONE;
  // The dimming key's mask is 32 bits wide, unlike the 16-bit masks of ON and OFF. With just the
  // upper half set, the test shows that OK clears the whole word and not only the sixteen group
  // bits.
  Data().m_u32DimKeyGroupMask = 0xFFFF0000u;
  ONOFFConfigPage dlg;
  bool broadcastShown = false, noneHidden = false;
  Host().When([] { return ptModalCtrl(ONOFF_BROADCAST); }).Call([&] {
    broadcastShown = Checked(ONOFF_BROADCAST);
    noneHidden = !ptModalCtrl(ONOFF_NONE)->IsWindowVisible();
  });
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(dlg, ONOFF_DIM), MDLG_OK);
  EXPECT_TRUE(broadcastShown);
  EXPECT_TRUE(noneHidden);
  EXPECT_EQ(Data().m_i32DimKeyMode, KEYMODE_BROADCAST);
  EXPECT_EQ(Data().m_u32DimKeyGroupMask, 0u);
}

class PowerUpDialog : public ChooserTest {};

// The stored start action is not available in this edition. The dialog shows "no action" in its
// place and the stored value becomes 0 although the user cancels, so this correction does not wait
// for OK.
TEST_F(PowerUpDialog, TheEmergencyEditionDropsStartSchedulerEvenOnCancel) {
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  Data().m_u32PowerUpAction = POWERUP_ACTION_START;
  PowerUpConfigPage dlg;
  bool noAction = false, startHidden = false;
  Host().When([] { return ptModalCtrl(POWERUP_NONE); }).Wait(20).Call([&] {
    noAction = Checked(POWERUP_NONE);
    startHidden = !ptModalCtrl(POWERUP_START)->IsWindowVisible();
    SaveScreen();
  });
  TapId(MDLG_CANCEL);
  EXPECT_EQ(RunPage(dlg, POWERUP_TEMPLATE), MDLG_CANCEL);
  EXPECT_TRUE(noAction);
  EXPECT_TRUE(startHidden);
  EXPECT_EQ(Data().m_u32PowerUpAction, 0);
}

// The page's text is read before any tap, then Autostart is chosen, the chooser opened by touching
// the text, and the text and boxes are read again once the chooser has closed.
TEST_F(PowerUpDialog, AutostartWithTheWeeklyPlanChosenByTouchingTheText) {
  std::snprintf(Data().m_au8UserSequenceName[2], APP_TEXT_FIELD, "%s", "Night");
  Data().m_u32PowerUpAction = 1;
  Data().m_u16PowerUpSequence = 2;
  PowerUpConfigPage dlg;
  std::string before, after, opened;
  int total = 0;
  bool onlyAutostart = false;
  Host().When([] { return ptModalCtrl(POWERUP_SEQUENCE_TEXT); }).Call([&] {
    before = reinterpret_cast<const char*>(ptModalCtrl(POWERUP_SEQUENCE_TEXT)->GetWindowText());
  });
  TapId(POWERUP_AUTOSTART);
  TapId(POWERUP_SEQUENCE_TEXT);
  // The chooser opens on the stored entry over every kind; back from SQ1
  // is the weekly plan.
  WhenModal(SEQUENCESELECT_TEMPLATE).Wait(60).Call([&] {
    total = OpenChooser()->i32Total();
    opened = Text(SequenceSelect::ID_TEXT);
    SaveScreen("chooser");
  });
  // Three steps back from index 2 go to 1, to 0 and then round to the last entry, the weekly plan,
  // which is stored as 106.
  for (int i = 0; i < 3; ++i) TapIdOf(SEQUENCESELECT_TEMPLATE, SequenceSelect::ID_BACK);
  TapIdOf(SEQUENCESELECT_TEMPLATE, MDLG_OK);
  WhenModal(POWERUP_TEMPLATE).Wait(60).Call([&] {
    after = reinterpret_cast<const char*>(ptModalCtrl(POWERUP_SEQUENCE_TEXT)->GetWindowText());
    onlyAutostart = true;
    // The box table is indexed by action number, so the loop checks that the box of action 6,
    // Autostart, is on and the others are off.
    for (int a = 0; a < POWERUP_ACTIONS; ++a)
      onlyAutostart = onlyAutostart && Checked(PowerUpConfigPage::s_ai32Box[a]) == (a == 6);
    SaveScreen();
  });
  TapIdOf(POWERUP_TEMPLATE, MDLG_OK);
  EXPECT_EQ(RunPage(dlg, POWERUP_TEMPLATE), MDLG_OK);
  EXPECT_EQ(before, "SQ3: Night");
  EXPECT_EQ(opened, "SQ3:\nNight");
  // The extra one is the single weekly plan entry behind the user sequences and the weekday
  // programmes.
  EXPECT_EQ(total, APP_NO_OF_USER_SEQUENCES + APP_NO_OF_WEEKDAY_PROGRAMS + 1);
  EXPECT_EQ(after, "SDLL1 : Schedule list (SDLL)");
  EXPECT_TRUE(onlyAutostart);
  EXPECT_EQ(Data().m_u32PowerUpAction, 6);
  EXPECT_EQ(Data().m_u16PowerUpSequence, 106);
}

}  // namespace
