// The "Display" page of the configuration sheet (template 202): the
// user-interface language, the home screen's background design, the
// key-click beep, the screen saver, the clock and date display, the frame
// and display light dialogs, the touch-cleaning countdown, and the two
// locks (configuration and panel), whose switching on runs the PIN change.
//
// Every change goes at once to the data model or the platform; the sheet
// stores the configuration when it is left. The page is held by value by
// its sheet and built from its template each time the sheet shows it.
#pragma once
#include "MPageDlg.h"

enum {
  DISPLAY_TEMPLATE = 202,
  DISPLAY_ID_LANGUAGE_LABEL = 1101,
  DISPLAY_ID_LANGUAGE = 1074,
  DISPLAY_ID_DESIGN_LABEL = 1262,
  DISPLAY_ID_DESIGN = 1075,
  DISPLAY_ID_DISPLAY_BITMAP = 1,
  DISPLAY_ID_SOUND_BITMAP = 1027,
  DISPLAY_ID_CLEAN = 665,
  DISPLAY_ID_FRAMELIGHT = 663,
  DISPLAY_ID_BEEP = 1000,
  DISPLAY_ID_SCREENSAVER = 1001,
  DISPLAY_ID_CONFIG_LOCK = 1022,
  DISPLAY_ID_PANEL_LOCK = 1023,
  DISPLAY_ID_CLOCK = 1271,
  DISPLAY_ID_DATE = 1272,
  // The PIN change: its three pads, the question and the failure.
  DISPLAY_PIN_OLD_STRING = 5247,    // "[1/3] PIN old:%d"
  DISPLAY_PIN_NEW_STRING = 5248,    // "[2/3] PIN new: %d"
  DISPLAY_PIN_AGAIN_STRING = 5249,  // "[3/3] PIN new: %d"
  DISPLAY_PIN_WRONG_STRING = 5253,  // "PIN is wrong!"
  DISPLAY_PIN_RULE_STRING = 19200,  // "A PIN has 1 to 7 digits and is not 0. ..."
  DISPLAY_PIN_ASK_STRING = 5254,    // "Enabled PIN protection. ... change your PIN?"
  DISPLAY_PIN_ASK_STYLE = 0x252,    // Yes, No
  DISPLAY_PIN_WRONG_STYLE = 0x222,  // OK
  DISPLAY_DESIGN_STRING = 5259,     // "Design 1" ... "Individual (background.png)"
  DISPLAY_DESIGNS = 4,
  DISPLAY_ROW_HEIGHT = 30,
  DISPLAY_CLEAN_SECONDS_DORVEX = 10,
  DISPLAY_LOCK_CONFIG = 0,
  DISPLAY_LOCK_PANEL = 1,
};

class MDisplaySettingsWnd : public MPageDlg {
 public:
  MDisplaySettingsWnd();
  ~MDisplaySettingsWnd() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The PIN change of a lock (DISPLAY_LOCK_CONFIG or DISPLAY_LOCK_PANEL),
  // asked when the lock is switched on: 1 when the lock stays on, 0 when it
  // is to be switched off (the old PIN was not given, or the new one was
  // not repeated alike).
  int bAskChangePassword(int lock);

  // The position of a language index in the offered list, -1 when it is not
  // offered.
  int GetLanguageIndex(int language) const;
  // The offered languages of an application type: the table and its length.
  static const int* ptOfferedLanguages(int appType, int* count);

  int m_i32NoOfLanguages;
  u32 m_u32BackgroundStyle;

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vDrawCell(const tagMLISTCELL& cell, bool comboText);
  void vOnLockChecked(int id);
  void vOpenFramelight();
  void vRunTouchClean();
};
