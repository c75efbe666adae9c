// The base of the configuration pages and dialogs: a dialog built from its
// compiled template that reaches its controls by id with their class checked,
// fills them from the data model in one place (vRefreshControls), and asks
// "Save changes before closing?" when the main window's home or settings key
// would leave it with unsaved changes.
#pragma once
#include "MBitmapCtrl.h"
#include "MButton.h"
#include "MCheckBox.h"
#include "MColorPickerCtrl.h"
#include "MComboBox.h"
#include "MControlRegistry.h"
#include "MDialog.h"
#include "MListCtrl.h"
#include "MScrollbar.h"
#include "MTextCtrl.h"
#include "MValueCtrl.h"

// The template class codes a control class is built from.
template <class T>
struct tagCTRLCLASS;
template <>
struct tagCTRLCLASS<MTextCtrl> {
  static bool bIs(u16 c) { return c == MFW_CLASS_STATICTEXT || c == MFW_CLASS_EDITTEXT; }
};
template <>
struct tagCTRLCLASS<MButton> {
  static bool bIs(u16 c) { return c == MFW_CLASS_BUTTON; }
};
template <>
struct tagCTRLCLASS<MListCtrl> {
  static bool bIs(u16 c) { return c == MFW_CLASS_LIST; }
};
template <>
struct tagCTRLCLASS<MBitmapCtrl> {
  static bool bIs(u16 c) { return c == MFW_CLASS_BITMAPCTRL; }
};
template <>
struct tagCTRLCLASS<MCheckBox> {
  static bool bIs(u16 c) { return c == MFW_CLASS_CHECKBOX; }
};
template <>
struct tagCTRLCLASS<MValueCtrl> {
  static bool bIs(u16 c) { return c == MFW_CLASS_VALUE; }
};
template <>
struct tagCTRLCLASS<MComboBox> {
  static bool bIs(u16 c) { return c == MFW_CLASS_COMBO; }
};
template <>
struct tagCTRLCLASS<MScrollbar> {
  static bool bIs(u16 c) { return c == MFW_CLASS_SCROLLBAR; }
};
template <>
struct tagCTRLCLASS<MColorPickerCtrl> {
  static bool bIs(u16 c) { return c == MFW_CLASS_COLORPICKER; }
};

// One control a page uses: its id and the template class code it needs
// (21 stands for both text classes, 21 and 22).
struct tagPAGECTRL {
  u16 u16Id;
  u16 u16Class;
};

enum {
  PAGE_SAVE_CHANGES_STRING = 19201,  // "Save changes before closing?"
  PAGE_SAVE_CHANGES_STYLE = 0x261,   // Yes, No, Cancel; centred on the screen
  PAGE_ANSWER_YES = 102,
  PAGE_ANSWER_NO = 103,
  PAGE_ANSWER_CANCEL = 101,
  PAGE_DISCARD_STRING = 656,   // "Changes that have not been saved get lost"
  PAGE_DISCARD_STYLE = 0x231,  // OK, Cancel; centred on the screen
  // The main window's embedded pages: a child at 0, 0, 800 x 405, style 11.
  PAGE_EMBEDDED_WIDTH = 800,
  PAGE_EMBEDDED_HEIGHT = 405,
  PAGE_EMBEDDED_STYLE = 11,
};

class MPageDlg : public MDialog {
 public:
  MPageDlg();
  ~MPageDlg() override;

  // The control of the id when it was built as class T, else null (and a
  // log line: a template and a page that disagree are a fault of the build).
  template <class T>
  T* ptCtrl(int id) {
    MWnd* w = GetDlgItem(id);
    if (w && tagCTRLCLASS<T>::bIs(w->m_u16ClassCode)) return static_cast<T*>(w);
    vLogWrongControl(id, w);
    return nullptr;
  }
  // The control of the id when it was built with the class code (21 also
  // finds an edit text, 22), else null.
  MWnd* ptCtrlOfClass(int id, u16 classCode);

  // The controls the page reads and writes (for the check that every page's
  // template holds them); none by default.
  virtual const tagPAGECTRL* ptUsedControls(int* count) const;

  // Fills the controls from the data model (the page's vFillControls) and
  // redraws the page once.
  void vRefreshControls();
  // Redraws one control.
  void vRefreshControl(int id);
  // Redraws the page with all its controls (a plain RedrawWindow paints the
  // page's own area over its controls).
  void vRedrawPage();

  // The answer to a footer notification of the main window (1 leave, 0
  // stay), asking to save as i32AskSaveBeforeLeaving does.
  i64 OnNotify(u16 code, i64 lParam) override;
  // When the page has unsaved changes: the message box "Save changes before
  // closing?" (Yes, No, Cancel). Yes saves and answers the save's result, No
  // answers 1 and Cancel 0; any other answer of the box is 1. Unchanged: 1.
  int i32AskSaveBeforeLeaving();
  // For pages whose edits the installer saves with a key of their own: with
  // unsaved changes the message box "Changes that have not been saved get
  // lost" (OK, Cancel); Cancel answers 0. Otherwise (no change or OK) the
  // configuration is saved (bSaveAll) and the answer is 1.
  int i32AskDiscardBeforeLeaving();

  // Creates the page from its template (window id = template id) as a child
  // of parent in rect (screen pixels) with the pages' window style 11, as the
  // main window and the sheets embed their pages. Return and Escape do not
  // end an embedded page: it lives until its owner destroys it.
  bool bCreateEmbedded(MWnd* parent, u16 id, const MRect& rect);
  // The same at the main window's page area, 0, 0, 800 x 405.
  bool bCreateEmbedded(MWnd* parent, u16 id);
  bool bIsEmbedded() const { return m_bEmbedded; }
  void OnChar(u16 flags, u32 key) override;

  bool OnInitDialog() override;

 protected:
  // What a page supplies: filling its controls, whether it holds changes
  // the data model does not, and saving them (true when saved).
  virtual void vFillControls() {}
  virtual bool bHasUnsavedChanges() { return false; }
  virtual bool bSaveChanges() { return true; }
  // A page's own notifications (the footer's leave keys are answered first).
  virtual i64 i64OnPageNotify(u16 code, i64 lParam);
  // The answer to the home or settings key (1 leave, 0 stay); by default
  // i32AskSaveBeforeLeaving.
  virtual int i32AnswerLeave() { return i32AskSaveBeforeLeaving(); }

 private:
  bool m_bEmbedded = false;
  void vLogWrongControl(int id, MWnd* w);
};
