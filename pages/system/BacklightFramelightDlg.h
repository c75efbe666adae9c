// The frame light and display light dialogs of the display page:
//   BacklightFramelightDlg (template 292): the two times of day from which
//     frame-light colour 1 and colour 2 apply, a button per colour that opens
//     the colour picker, and the display-light mode. Colours are stored as
//     each picker ends with OK (Cancel here puts them back); the times and
//     the mode only with OK.
//   FramelightDlg (template 270): the colour picker; every change is shown
//     on the frame light at once.
//   FrameLightFuncDlg (template 286): in the emergency edition, how the
//     frame light shows the test state (three exclusive boxes).
#pragma once
#include "MPageDlg.h"

enum {
  BACKLIGHTFRAMELIGHT_TEMPLATE = 292,
  FRAMELIGHTPICKER_TEMPLATE = 270,
  FRAMELIGHTFUNC_TEMPLATE = 286,
  FRAMELIGHT_DLG_FLAGS = MDLG_CENTER,  // centred on the screen
  // Template 292.
  FRAMELIGHT_ID_HOUR1 = 1256,
  FRAMELIGHT_ID_MINUTE1 = 1257,
  FRAMELIGHT_ID_HOUR2 = 1258,
  FRAMELIGHT_ID_MINUTE2 = 1259,
  FRAMELIGHT_ID_COLOUR1 = 1022,
  FRAMELIGHT_ID_COLOUR2 = 1023,
  FRAMELIGHT_ID_DISPLAYLIGHT = 1199,
  FRAMELIGHT_DISPLAYLIGHT_STRING = 5256,  // "Dimmed automatically", "Always ON"
  FRAMELIGHT_DISPLAYLIGHT_ROWS = 2,
  // Template 270.
  FRAMELIGHT_ID_PICKER = 1169,
  FRAMELIGHT_PICKER_BACKGROUND = 146,
  FRAMELIGHT_PICKER_STYLE = 8,
  // Template 286.
  FRAMELIGHTFUNC_ID_OFF = 1207,
  FRAMELIGHTFUNC_ID_ERROR_RED = 1208,
  FRAMELIGHTFUNC_ID_OK_GREEN = 1209,
  FRAMELIGHTFUNC_MODES = 3,
  // The backlight feature that shows a frame-light colour at once.
  FRAMELIGHT_FEATURE_COLOUR = 52,
};

// The framework's RGB332 byte of a 0xRRGGBB colour: the top three bits of
// red and green, the top two of blue.
u8 u8FramelightButtonColour(u32 rgb);

class BacklightFramelightDlg : public MPageDlg {
 public:
  BacklightFramelightDlg();
  ~BacklightFramelightDlg() override;

  bool OnDraw(MDC* dc) override;
  bool OnInitDialog() override;
  bool OnCloseDialog(int code) override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  u32 m_au32Colour[2];        // being edited
  u32 m_au32ColourAtOpen[2];  // put back by Cancel
  int m_i32DisplayLightRow;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vPickColour(int which);
};

class FramelightDlg : public MPageDlg {
 public:
  FramelightDlg();
  ~FramelightDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  u32 m_u32Colour;  // 0xRRGGBB: set before, read after OK

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};

class FrameLightFuncDlg : public MPageDlg {
 public:
  FrameLightFuncDlg();
  ~FrameLightFuncDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  u32 m_u32Mode;  // 0 off, 1 red on a fault, 2 green or red on a fault

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vCheckMode(bool redraw);
};
