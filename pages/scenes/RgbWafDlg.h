// The RGBWAF dialog: the six DT8 primaries (red, green, blue, white, amber,
// free colour) and the level of one group or of all groups, sent live to the
// gear on every release. In scene mode (scene 0-15) it refines one scene
// entry and the caller takes the values after OK; in live mode (scene above
// 15) it also steps through the groups with RGB gear, dims and switches them.
#pragma once
#include "MColourDlg.h"

class MdimoraAppData;

class RgbWafDlg : public MColourDlg {
 public:
  enum { TEMPLATE_ID = 5367 };
  enum { VAL_R, VAL_G, VAL_B, VAL_W, VAL_A, VAL_F, VAL_LEVEL, VAL_COUNT };

  RgbWafDlg();
  ~RgbWafDlg() override;

  bool OnInitDialog() override;
  // Escape leaves the dialog as its exit key does: Cancel in scene mode
  // (the gear back as it was), OK in live mode (Cancel is not shown there).
  void OnChar(u16 flags, u32 key) override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  void SetRgbLWafValues(u32 rgb, u32 lwaf);
  // Whether every group with RGB gear was last given the broadcast's RGB
  // and WAF.
  static bool LastValuesOfGroupRgbwafAreEqualToBroad();

  u8 m_u8Scene = 255;
  u8 m_u8Group = 255;
  u32 m_u32RGB = 0xFFFFFF;
  u32 m_u32LWAF = 0xFFFFFF;
  // What the gear showed when the dialog opened (R, G, B, W, A, F, level;
  // 255 unknown): Cancel puts it back for the entry's MASK values.
  u8 m_au8Shown[VAL_COUNT] = {255, 255, 255, 255, 255, 255, 255};
  u8 m_u8LightOn = 0;
  u8 m_au8Value[VAL_COUNT] = {255, 255, 255, 255, 255, 255, 255};

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  bool bLiveMode() const { return m_u8Scene > 15; }
  void UpdateControls(bool redraw);
  void vLoadLiveValues();
  bool bStep(int id);
  void vOutput();
  void vNumPad(int row);
  void vCancel();
  void vKeepShown(MdimoraAppData* data);
  static void vUnpack(u32 rgb, u32 lwaf, u8 out[VAL_COUNT]);
  void vLiveKey(int id);
  u32 u32RGB() const;
  u32 u32WAF() const;

  bool m_bFlagRgb = false;
  bool m_bFlagWaf = false;
  bool m_bFlagLevel = false;
};
