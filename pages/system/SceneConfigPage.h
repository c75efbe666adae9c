// The configuration of one home-screen scene key ("Config. button"): no
// function, recall a scene (with how long running sequences are held off),
// step through a range of scenes, or a special function (stop, start a
// sequence, a weekday programme or the weekly plan, start or stop the
// circadian control). The dialog edits a working copy; the caller copies the
// key's record in before it runs and back after OK.
#pragma once
#include "MPageDlg.h"
#include "SceneRecord.h"

enum {
  SCENECONFIG_TEMPLATE = 291,
  SCENECONFIG_FLAGS = MDLG_CENTER,
  // Controls.
  SCENECONFIG_NONE = 1239,
  SCENECONFIG_DEFAULT = 1240,
  SCENECONFIG_SCENE = 1201,
  SCENECONFIG_PAUSE_LABEL = 1027,
  SCENECONFIG_PAUSE = 1202,
  SCENECONFIG_STEPS = 1256,
  SCENECONFIG_FIRST = 1199,
  SCENECONFIG_LAST = 1200,
  SCENECONFIG_SPECIAL = 1241,
  SCENECONFIG_SQ = 1363,
  SCENECONFIG_SDL = 1361,
  SCENECONFIG_SDLL = 1362,
  SCENECONFIG_STOP = 1364,
  SCENECONFIG_CIRC_START = 1365,
  SCENECONFIG_CIRC_STOP = 1366,
  SCENECONFIG_SEQUENCE = 1203,
  SCENECONFIG_SELECTED = 102,
};

class SceneConfigPage : public MPageDlg {
 public:
  SceneConfigPage();
  ~SceneConfigPage() override;

  // The six words the dialog edits, from and into a key's record.
  void vLoad(const tagSceneKeyConfig& key);
  void vStore(tagSceneKeyConfig& key) const;

  bool OnDraw(MDC* dc) override;
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  // Shows the working copy: the action's box, the special boxes and the
  // list of sequences or schedules.
  void UpdateControls(bool redraw);

  // The working copy.
  u32 m_u32Action = 0;
  u32 m_u32Scene = 0;
  u32 m_u32PauseTime = 0;
  u32 m_u32StepFirst = 0;
  u32 m_u32StepLast = 0;
  u32 m_u32Param = 0;

  // The pause texts of the pause list, index 0-3.
  static const char* const szTimeoutText[4];

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  int i32SceneRows() const;
  void vCheckToggled(int id);
  void vDrawCell(struct tagMLISTCELL& cell, bool field);
  void vOpenChooser();
};
