// The xy colour dialog: the CIE xy colour point and the level of one group
// in one scene, for DT8 gear whose colour mode in the scene is xy. Changes
// go live to the group on both buses; Cancel puts the gear back as it was.
// Built without showing it, it converts a packed xy word for display.
#pragma once
#include "MColourDlg.h"

class XY : public MColourDlg {
 public:
  enum { TEMPLATE_ID = 5375 };

  XY(u8 scene, u8 group, u32 xy, u8 level);
  ~XY() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  void SetXyValues(u32 xy);
  void GetXYValues(float& x, float& y) const;
  // The packed word x << 16 | y (65535 for 1.0 = MASK).
  u32 GetXYValues() const;
  u8 GetLevelValue() const { return m_u8Level; }
  void SetLevelValue(u8 level) { m_u8Level = level; }
  void SetXyScene(u8 scene) { m_u8Scene = scene; }
  u8 GetXyScene() const { return m_u8Scene; }
  void SetXyAddr(u8 group) { m_u8Group = group; }
  u8 GetXyAddr() const { return m_u8Group; }

  // One step of a coordinate (the other one given), keeping x + y below 1
  // and wrapping at the ends.
  static float fStepDown(float c, float other);
  static float fStepUp(float c, float other);
  // A typed coordinate taken (limited to 0..1), or the old one kept.
  static float fEntry(float v, float old, float other);

  u8 m_u8Scene;
  u8 m_u8Group;
  float m_fX = 1.0f;
  float m_fY = 1.0f;
  u8 m_u8Level;
  u32 m_u32OrigXY;
  u8 m_u8OrigLevel;
  // What the group showed as the dialog opened: Cancel puts it back where
  // the scene's own value is MASK (which would leave the gear as stepped).
  u32 m_u32ShownXY = 0xFFFFFFFF;
  u8 m_u8ShownLevel = 255;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void UpdateControls(bool redraw);
  bool bChange(int id);
  void vOutput();
  void vNumPad(int which);

  bool m_bFlagXy = false;
  bool m_bFlagLevel = false;
};
