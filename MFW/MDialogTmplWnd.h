// The template window: a window laid out by a dialog template (a type-4
// resource whose id is the window id, one record per language). It places
// itself as the template and its placement flags say, builds one child
// control per template entry through the control factory, gives the
// controls the new language's texts on a language change, and lets dialog
// code reach every control by its id (MDialogTmplWndAccess.cpp).
#pragma once
#include "MResource.h"
#include "MWnd.h"

class MListCtrl;

// Placement flags (m_u32PlacementFlags).
enum {
  MDLG_NO_DIM = 1,          // modal dialogs: do not dim the owner
  MDLG_CENTER = 8,          // centre on the screen
  MDLG_BOTTOM_CENTER = 16,  // centre horizontally, bottom edge on the last row
  MDLG_KEEP_RECT = 32,      // keep the window rectangle the window has
  MDLG_FULL_SCREEN = 64,
  MDLG_NO_CAPTION = 128,    // modal dialogs: no caption and no border
  MDLG_PICKER_1 = 0x10000,  // read by the date and time pickers
  MDLG_PICKER_2 = 0x20000,
};

// Window style bits a template control may be created with.
enum {
  MWS_OWNERDRAWVALUE = 0x1000,
  MWS_TEXT_LEFT = 0x2000,
  MWS_TEXT_RIGHT = 0x4000,
  MWS_TEXT_CENTER = 0x6000,
  MWS_KEYBOARD_MODE1 = 0x200000,
  MWS_TEMPLATE_0x20000 = 0x400000,
  MWS_TEXT_WRAPPED = 0x800000,
  MWS_SELFTOGGLE = 0x8000000,
};

class MDialogTmplWnd : public MWnd {
 public:
  MDialogTmplWnd();
  // Controls still owned (a window never destroyed) are deleted here.
  ~MDialogTmplWnd() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnSysSettingsChanged(u16 flags) override;

  // Builds the control of template entry index; true when it was created.
  bool CreateNewControl(tagMDLGRSC* tmpl, int index);
  // Dialog units to pixels, in place: left/x and right/width by A/7,
  // top/y and bottom/height by H/11 (font 9's average width and height).
  void AdjustCoordinates(MRect* r);
  // The window style a control of the class is created with from its
  // template style bits.
  static u32 u32TemplateStyleToWindowStyle(u16 classCode, u32 templateStyle);
  // The loaded template, null when none is loaded.
  const tagMDLGRSC* ptGetTemplate() const { return m_pDlgRsc; }

  // ---- control access by id (MDialogTmplWndAccess.cpp) -------------------------
  // The window of the last template entry with this id (compared as u16), or
  // null: no template, unknown id, or a control that was not built.
  MWnd* GetDlgItem(int id);
  u8* GetDlgItemText(int id);
  int SetDlgItemText(int id, int stringId, bool redraw);
  // Redraws only when the text differs from the control's current text.
  int SetDlgItemText(int id, const u8* text, bool redraw);
  u32 GetDlgItemStyle(int id);
  u32 SetDlgItemStyle(int id, u32 style);
  int GetDlgItemClientRect(int id, MRect* r);
  int GetDlgItemWindowRect(int id, MRect* r);
  int GetDlgItemFont(int id);
  int SetDlgItemFont(int id, int font, bool redraw);
  int SetDlgItemBorderWidth(int id, int width);
  int SetDlgItemTextColor(int id, u8 colour, bool redraw);
  int SetDlgItemBorderColor(int id, u8 colour, bool redraw);
  int SetDlgItemBkgndColor(int id, u8 colour);
  int RepaintDlgItem(int id);
  int ShowDlgItem(int id, bool redraw);
  int HideDlgItem(int id, bool redraw);
  int MoveDlgItem(int id, MRect* r, bool redraw);
  int IsDlgItemEnabled(int id);
  // Redraws only when the state changed.
  int EnableDlgItem(int id, bool enable, bool redraw);

  // Buttons (23) and check boxes (27).
  int GetDlgItemCheck(int id);
  // A check box redraws only on a change; a toggle button returns its
  // previous state and redraws when it changed.
  int SetDlgItemCheck(int id, bool state, bool redraw);
  int GetDlgItemAutoRepeat(int id);
  int SetDlgItemAutoRepeat(int id, int ms);
  int SetDlgItemBitmap(int id, MBitmap* bmp, int position, bool redraw);
  int SetDlgItemBitmap(int id, int bitmapId, int position, bool redraw);
  // Bitmap controls (26).
  int SetDlgItemTransparency(int id, bool on, u8 colour);

  // Scroll bars (30) and value controls (28).
  int GetDlgItemValue(int id);
  // A value control's value before it was limited to min and max.
  int GetDlgItemUnlimitedValue(int id);
  // A scroll bar returns -1 (its position is set all the same) and redraws
  // when the position changed; a value control returns SetValue's result.
  int SetDlgItemValue(int id, int value, bool redraw);
  int SetDlgItemMinMax(int id, int min, int max);
  int GetDlgItemMin(int id, int unused);
  int GetDlgItemMax(int id, int unused);
  int SetDlgItemMin(int id, int min);
  int SetDlgItemMax(int id, int max);
  int GetDlgItemIncrement(int id);
  void SetDlgItemIncrement(int id, int step);
  u32 GetDlgItemControlStyle(int id);
  // With redraw set, any control of the id is redrawn.
  int SetDlgItemControlStyle(int id, u32 style, bool redraw);
  int SetDlgItemUnit(int id, const u8* unit);
  void SetDlgItemMagicValue(int id, int value, const u8* text);
  int GetDlgItemScrollIncrement(int id);
  int SetDlgItemScrollIncrement(int id, int step);
  int GetDlgItemFastScrollIncrement(int id);
  int SetDlgItemFastScrollIncrement(int id, int step);

  // Lists (24) and the lists of combo boxes (29).
  int GetDlgItemNumberOfItems(int id);
  int SetDlgItemNumberOfItems(int id, int n);
  int GetDlgItemNumberOfColumns(int id);
  // The count is kept within the 1..30 columns a list holds.
  int SetDlgItemNumberOfColumns(int id, int n);
  int GetDlgItemColumnWidth(int id, int column);
  int SetDlgItemColumnWidth(int id, int column, int width);
  int GetDlgItemSelectedItem(int id);
  int DlgItemSelectItem(int id, int item, bool redraw);
  int DlgItemScrollToListItem(int id, int item, bool select, bool redraw);
  int GetDlgItemRowHeight(int id);
  int DlgItemSetRowHeight(int id, int height);
  int GetDlgItemHeaderStatus(int id);
  int SetDlgItemHeaderStatus(int id, bool show);
  int GetDlgItemGridLines(int id, bool* horizontal, bool* vertical);
  int SetDlgItemGridLines(int id, bool horizontal, bool vertical);
  // List controls (24) only.
  int GetDlgItemScrollPos(int id);
  int GetDlgItemItemsPerPage(int id);
  int SetDlgItemGridColor(int id, u8 colour);
  int SetDlgItemClearCellBkgnd(int id, bool on);
  int SetDlgItemOwnerInvert(int id, bool on);
  // Combo boxes (29) only.
  int GetDlgItemListHeight(int id);
  int SetDlgItemListHeight(int id, int height);
  int GetDlgItemListDown(int id);
  int DlgItemRedrawText(int id);

  // Text controls (21, 22).
  int DlgItemMakeEditable(int id, bool editable);
  int SetDlgItemTriggerMode(int id, bool on);

  tagMDLGRSC m_tDlgRsc;
  tagMDLGRSC* m_pDlgRsc;
  u32 m_u32PlacementFlags;

 protected:
  // The control of this id when its class is one of classes (n codes).
  MWnd* ptItemOfClass(int id, const u16* classes, int n);
  // The list of a list control, or the list inside a combo box.
  MListCtrl* ptListOf(int id);

 private:
  bool bHasCaption() const { return (m_u32Style & MWS_NOBORDER) == 0; }
  // The template and its records come from the window's own blob when it has
  // one, else through its application (application blob, then framework's).
  bool bLoadTemplate(tagMDLGRSC* dlg);
  bool bLoadControl(tagCTRLRSC* ctrl, int ctrlId);
  bool bLoadBitmap(MBitmap* bmp, int id);
  void vDestroyControls();

  // Every control built from the template, also those that left the table
  // on a language switch, so each is destroyed exactly once.
  MWnd* m_apOwned[MFW_MAX_DLG_CONTROLS];
  int m_iNoOfOwned;
};
