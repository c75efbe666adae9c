// The colour event dialog "Details for colour event" (template 268): a
// colour for one or more of the four colour zones, with its fade and, for a
// sequence event, its time (the event editor as timing sub-dialog). Every
// change of the colour (the picker or OFF) is sent to the owner at once, so
// the owner can show it on the lamps before the dialog ends. The caller
// fills the members, runs it and takes them back on OK; there is no cancel.
#pragma once
#include "MPageDlg.h"

enum { ZONECOLORWND_TEMPLATE = 268 };

class ZoneColorWnd : public MPageDlg {
 public:
  enum {
    ID_PICKER = 1169,
    ID_HEADING = 1198,
    ID_ZONE_FIRST = 1000,  // 1000-1003: Z1-Z4
    ID_OFF = 1005,
    ID_MASK = 1006,
    ID_TIMING = 1024,
    ID_RGBW = 1004,
    PICKER_STYLE = 8,
  };

  ZoneColorWnd();
  ~ZoneColorWnd() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  // Applies the members to the controls as the opening does.
  void UpdateControls(bool redraw);
  // The one-zone heading's zone number: 4, 3 or 2 by the highest of bits
  // 3-1 of the mask, else bit 0.
  static int i32HeadingZone(u8 mask);

  u8 m_u8ZoneMask = 15;
  u32 m_u32Color = 0xFFFFFF;
  u8 m_bRGBW = 0;
  u8 m_bZoneBoxes = 1;
  u8 m_bWithTime = 0;
  u8 m_bMask = 0;
  i32 m_i32Time = 0;
  u8 m_u8Fade = 0;
  i32 m_i32TimeOffset = 0;
  i32 m_i32MaxTime = 0;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vNotifyOwner();
  void vTiming();
};
