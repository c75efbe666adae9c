// What the home screen's ON key, OFF key and the pair of dimming keys act
// on: broadcast, a set of groups (of colour zones in the colour application
// types), nothing, or for the OFF key a scene. One dialog serves five
// templates; the template id, which is also the window id, says which key is
// configured and whether groups or zones are offered. OK writes the key's
// mode and mask into the data model; the caller stores the configuration.
#pragma once
#include "MPageDlg.h"
#include "MdimoraAppData.h"

enum {
  ONOFF_ON_GROUPS = 288,   // "Config. button ON", application type 0
  ONOFF_OFF_GROUPS = 276,  // "Config. button OFF", application type 0
  ONOFF_DIM = 293,         // "Config. button DIM"
  ONOFF_ON_ZONES = 287,    // "Config button ON", colour types
  ONOFF_OFF_ZONES = 277,   // "Config. button OFF", colour types
  ONOFF_FLAGS = MDLG_CENTER,
  // Controls.
  ONOFF_NONE = 1231,
  ONOFF_BROADCAST = 1230,
  ONOFF_SELECTED = 1186,  // "Group 100%" / "Zone 100%"
  ONOFF_GROUP_FIRST = 1214,
  ONOFF_GROUP_LAST = 1229,
  ONOFF_ZONE1 = 1232,
  ONOFF_ZONE2 = 1233,  // "Stop Scheduler" in the OFF group dialog
  ONOFF_ZONE3 = 1234,  // "Recall Scene:" in the OFF group dialog
  ONOFF_ZONE4 = 1235,
  ONOFF_STOP_SCHEDULER = 1233,
  ONOFF_SCENE_BOX = 1234,
  ONOFF_SCENE_LIST = 1368,
  ONOFF_GROUPS_LABEL = 1027,
  ONOFF_DIM_NOTE = 1258,
};

class ONOFFConfigPage : public MPageDlg {
 public:
  ONOFFConfigPage();
  ~ONOFFConfigPage() override;

  bool OnDraw(MDC* dc) override;
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  // Zone dialogs: the zone boxes show the stored mask and can be changed
  // only while "Zone 100%" is checked. Group dialogs: a radio box clears the
  // group boxes.
  void UpdateControls(bool redraw);

  // The groups of colour zone z (0-3): its white group and its three
  // single-colour groups.
  static u16 u16ZoneMask(int zone);

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  bool bZones() const { return m_u16Id == ONOFF_ON_ZONES || m_u16Id == ONOFF_OFF_ZONES; }
  bool bOnKey() const { return m_u16Id == ONOFF_ON_GROUPS || m_u16Id == ONOFF_ON_ZONES; }
  bool bOffKey() const { return m_u16Id == ONOFF_OFF_GROUPS || m_u16Id == ONOFF_OFF_ZONES; }
  // The control that offers the OFF key's scene: only the OFF group dialog
  // has one; in the zone dialogs the same id is the third zone box.
  bool bHasSceneBox() const { return m_u16Id == ONOFF_OFF_GROUPS; }
  u16 u16StoredMask() const;
  void vSetRadio(int checked, bool redraw);
  void vStore();
};
