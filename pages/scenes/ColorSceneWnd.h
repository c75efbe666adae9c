// The colour scene page (layout 73 of the main window): the 16 scenes as
// buttons painted in their stored colour for one group with RGB gear, or for
// all such groups, over the colour strip canvas. Pressing a scene selects it
// and plays its colour; the canvas plays colours live; pressing the selected
// scene again stores the chosen colour into the scene and the gear. Choosing
// another scene or group, or leaving without storing, reverts the scene.
#pragma once
#include "MButton.h"
#include "MOnePageSheet.h"
#include "MWndColorCanvas.h"

// The scene selected for editing (0-15, -1 none); the group edited is
// cur_ColorScene_addr (0-15, 255 all groups).
extern i32 cur_selected_Scene;

// The first group above group (255 counts as -1) up to 15 whose bit is set
// in mask, else 255.
u8 ColorScene_find_next_address_with_DT8_RGB_device(u8 group, u16 mask);
// The first group below group (above 15 counts as 16) whose bit is set in
// mask, else 255.
u8 ColorScene_find_prev_address_with_DT8_RGB_device(u8 group, u16 mask);

// A button with three small corner texts (up to 9 characters each).
class MMyButton : public MButton {
 public:
  enum { CORNER_TEXT = 9 };
  MMyButton();
  ~MMyButton() override;
  bool OnDraw(MDC* dc) override;
  void SetMMyButtonBottomRightText(const char* text, bool redraw);
  void SetMMyButtonTopRightText(const char* text, bool redraw);
  void SetMMyButtonTopLeftText(const char* text, bool redraw);
  const char* pszTopRight() const { return m_szTopRight; }
  const char* pszTopLeft() const { return m_szTopLeft; }

 private:
  void vSet(char* to, const char* text, bool redraw);
  char m_szBottomRight[CORNER_TEXT + 1] = {};
  char m_szTopRight[CORNER_TEXT + 1] = {};
  char m_szTopLeft[CORNER_TEXT + 1] = {};
};

// The page of the colour scene sheet, window 6789: all its controls are
// built in code at screen coordinates.
class ColorSceneDlg : public MWnd {
 public:
  enum { WINDOW_ID = 6789, SCENE_FIRST = 120, SCENE_LAST = 135 };
  enum { ID_GROUP_LABEL = 10111, ID_SELECT_GROUP = 10113, ID_RESET = 10115, ID_MORE = 1355, ID_STRIP = 114 };

  ColorSceneDlg();
  ~ColorSceneDlg() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  void OnDrawCaption(MDC*, MRect*) override {}
  void OnDrawWindowBorder(MDC*, MRect*) override {}

  // Repaints the buttons of one scene (or of all 16 for -1) for the group.
  void UpdateControls(u8 group, int scene, bool skipCheck);
  // Reverts the selected scene's entry (data model and gear).
  void restore_Scene_Color();
  // The text of a store the gear did not take, or not every group.
  enum { IDS_COLOUR_SCENE_NOT_TAKEN = 19251 };
  // Shows the canvas's strip number in the footer field.
  void ColorScene_canvas_number_text_insert();
  // Reverts and deselects the selected scene.
  void vDeselect();

  MMyButton m_atScene[16];
  char m_szSelectedLabel[12] = {};
  u32 m_u32OrigRGB = 0xFFFFFFFF;
  u32 m_u32OrigDisplayColor = 0xFFFFFFFF;
  u32 m_u32OrigLWAF = 0xFFFFFFFF;
  MWndColorCanvas m_tCanvas;
  MButton m_tGroupLabel;
  MButton m_tStripNumber;
  MButton m_tSelectGroup;
  MButton m_tReset;
  MButton m_tMore;

 private:
  // The entry of the scene for the group: slot 1 + g, or the broadcast slot.
  int iSlot() const { return cur_ColorScene_addr < 16 ? 1 + cur_ColorScene_addr : 0; }
  void vSelect(int scene);
  void vStore(int scene);
  // Programs the scene entry of the group edited (or of every group with
  // colour gear for all groups) into the gear; the groups (bit g) whose
  // frames the interface did not carry on both buses.
  [[nodiscard]] u16 u16ProgramEntry(int scene);
  void vSceneReleased(int scene);
  void vGroupLabel(bool redraw);
  void vHideResetAndMore();
  void vClearCanvasChoice();
  void vSelectGroup();
  void vReset();
  void vMore();
  void vCanvasChanged();
  void vBlink();
  bool bDimmed() const;
  u8 m_u8Blink = 0;
};

class ColorSceneWnd : public MOnePageSheet {
 public:
  enum { SHEET_ID = 10116, KEY_BACK = 10105 };

  ColorSceneWnd();
  ~ColorSceneWnd() override;

  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;

  // The sheet as the main window's page at 0, 0, 800 x 405.
  bool bCreateEmbedded(MWnd* parent);
  ColorSceneDlg* ptPage() const;

  // The way back to the group scene editor (layout 67), installed by the
  // main window.
  typedef void (*BACKTOEDITOR)();
  static void vSetBackHook(BACKTOEDITOR fn);

 protected:
  MWnd* ptCreatePage(const MRect& rect) override;
};
