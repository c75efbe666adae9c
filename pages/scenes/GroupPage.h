// The group scene editor: one of the 16 scenes composed for four groups at a
// time (the card's groups first group .. first group + 3). Each row edits a
// group's level and, by the group's colour mode in the scene, its colour
// temperature, its xy point or its RGBWAF colour. Every change goes live to
// the group on both buses; nothing enters the scene until the sheet's save
// calls Save, which stores the working copy and programs the gear.
#pragma once
#include "MPageDlg.h"
#include "SceneRecord.h"

class GroupPage : public MPageDlg {
 public:
  enum { TEMPLATE_ID = 213, ROWS = 4 };
  enum {
    ID_TITLE = 1132,
    ID_LOAD = 1287,
    ID_SAVE = 1288,
    ID_GROUP_NAME = 5044,
    ID_SWATCH = 1275,
    ID_TC_DOWN = 1060,
    ID_TC_VALUE = 1260,
    ID_TC_UP = 1064,
    ID_XY_VALUE = 1280,
    ID_CLEAR = 1030,
    ID_LEVEL_DOWN = 1056,
    ID_LEVEL_VALUE = 1143,
    ID_LEVEL_UP = 1052,
    ID_MASK = 1022,
    ID_OFF = 1026,
  };
  // The sheet's keys the load and save buttons report (notification 302).
  enum { KEY_LOAD = 5035, KEY_SAVE = 5036 };
  enum : u32 { TC_MASK = 65535, TC_MIN = 1000, TC_MAX = 20000 };

  GroupPage();
  ~GroupPage() override;

  // Sets the scene edited; returns the previous one.
  u8 SetScene(u8 scene);
  // Working copy := the stored scene, previewed on every used group.
  void LoadScene();
  // Whether the working copy differs from the stored scene.
  bool SceneChanged();
  // What a save came to.
  enum SaveResult {
    SAVE_STORED,       // the scene holds the groups set, their gear were programmed
    SAVE_NOTHING_SET,  // no group holds a level or colour to store: nothing changed
    SAVE_NOT_SENT,     // no frame can reach a bus: nothing changed
    SAVE_PART_TAKEN,   // some groups' gear took it: the scene holds only theirs
    SAVE_NOT_TAKEN,    // the interface carried no group's frames: nothing changed
  };
  // Stores the working copy as scene n (above 15: nothing set) in the gear of
  // every group that holds a value: each used group that holds one, and
  // every group the user set here, whether or not the panel knows its gear
  // (its frames reach whatever gear is in it). The scene record of the data
  // model takes a group's part only when the interface carried every frame
  // of it on both buses; the working copy keeps what was not taken.
  [[nodiscard]] SaveResult Save(u8 scene);
  // The groups (bit g) whose part the last save could not store.
  u16 u16NotTaken() const { return m_u16NotTaken; }
  // The texts of a save that stored nothing, or not every group.
  enum { IDS_SCENE_NOTHING_SET = 7334, IDS_SCENE_NOT_SENT = 7335, IDS_SCENE_NOT_TAKEN = 19250 };
  void Update(bool redraw) { UpdateControls(redraw); }

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  void SendValueToGroup(int group);
  void SendColorTempToGroup(int group, int kelvin);
  void UpdateMaskAndOff(int row);

  // The steps of the level and colour temperature buttons.
  static u8 u8LevelUp(u8 level);
  static u8 u8LevelDown(u8 level);
  // An auto-repeat tick (50 K) and a click (1 K).
  static u32 u32TcTick(u32 kelvin, bool up);
  static u32 u32TcClick(u32 kelvin, bool up);

  // The colour-mode byte of group g (0-15) in a scene record. The record
  // keeps one byte per group, indexed by the group itself; there is no byte
  // for the broadcast, which the editor never shows.
  static u8& u8ColorMode(tagScene& scene, int group);

  // The sheet's save dialog, run when the installer leaves with unsaved
  // changes and answers Yes (true: stored).
  typedef bool (*SAVEDIALOG)(void* sheet);
  void vSetSaveDialog(SAVEDIALOG fn, void* sheet) {
    m_pfnSaveDialog = fn;
    m_pSaveSheet = sheet;
  }
  // Opens the colour scene page preselected on a group and scene (installed
  // by the main window).
  typedef void (*COLORSCENEPAGE)();
  static void vSetColorScenePageHook(COLORSCENEPAGE fn);

  u8 m_u8Scene;
  u8 m_u8FirstGroup;
  tagScene m_tWorkScene;
  u8 m_u8RepeatDone;
  // A colour of group g in s that goes into a scene: one stored before or
  // set here (the colour temperature a fresh panel gives every scene is none).
  bool bHoldsColour(const tagScene& s, int g) const;
  // Groups (bit g) whose level, or whose colour, the user set in this editor
  // since the scene was loaded.
  u16 m_u16LevelSet = 0;
  u16 m_u16ColourSet = 0;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  bool bHasUnsavedChanges() override { return SceneChanged(); }
  bool bSaveChanges() override;

 private:
  void UpdateColorControls();
  void UpdateControls(bool redraw);
  void vUpdateSwatch(int row, bool redraw);
  bool bRowButton(u16 code, int id);
  void vLevelPad(int row);
  void vTcPad(int row);
  void vSwatch(int row);
  void vXy(int row);
  void vColorMode(int row);
  void vClear(int row);
  int iGroup(int row) const { return m_u8FirstGroup + row; }

  u16 m_u16NotTaken = 0;
  SAVEDIALOG m_pfnSaveDialog = nullptr;
  void* m_pSaveSheet = nullptr;
};
