// Dialogs: template windows that run modally in a nested system loop until
// they are ended with a result code. A dialog dims its owner while it runs,
// draws its caption strip and rounded border, ends itself on the OK and
// Cancel buttons and on Return and Escape, and can forward its controls'
// notifications to a notify target. Dialogs live on the caller's stack:
//
//   MyDlg dlg;
//   if (dlg.CreateModal(this, IDD_MY, MDLG_CENTER, nullptr) == MDLG_OK) ...
//
// A caller that may itself be destroyed while the dialog runs (timers and
// posted messages keep flowing meanwhile) checks afterwards that it still
// exists before it touches its own members.
#pragma once
#include <vector>

#include "MDialogTmplWnd.h"

enum {
  MDLG_OK = 100,
  MDLG_CANCEL = 101,
  MDLG_YES = 102,
};

class MDialog : public MDialogTmplWnd {
 public:
  MDialog();
  ~MDialog() override;

  // Creates the dialog as a child of owner with window (and template) id id,
  // runs it until EndDialog or until the system loop stops, and returns the
  // result code (MDLG_OK, MDLG_CANCEL, a button's id or the code given to
  // EndDialog; 0 when the loop stopped first). flags: the placement flags of
  // MDialogTmplWnd.h: MDLG_CENTER centres the dialog on the screen (or on the
  // point of CenterDialog), MDLG_NO_DIM leaves the owner undimmed,
  // MDLG_NO_CAPTION draws no caption and no border; 0 keeps the template's
  // own place. text: the window text given to MWnd::Create; a text that is
  // not empty replaces the template's caption, null, empty or blanks only
  // keep it. Without an owner the application's main window owns it (0 when
  // there is none).
  int CreateModal(MCmdTarget* owner, u16 id, u32 flags, const u8* text);
  bool CreateModeless(MCmdTarget* owner, u16 id, u32 flags);
  // Ends a modal dialog with code unless OnCloseDialog vetoes; a dialog whose
  // loop is not running is destroyed at once.
  void EndDialog(int code);
  // Centre point for CreateModal; a value below 1 means the screen centre.
  void CenterDialog(int x, int y);

  // Called once the template's controls exist.
  virtual bool OnInitDialog();
  // Asked before the dialog ends; false vetoes.
  virtual bool OnCloseDialog(int code);

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  void OnChar(u16 flags, u32 key) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  void SetMDialogTextFont(int font, bool redraw);
  void SetMDialogTextColor(u8 colour, bool redraw);
  int SetMDialogBorderWidth(int width, bool redraw);
  void SetMDialogBorderColor(u8 colour, bool redraw);
  void SetMDialogBackgroundColor(u8 colour, bool redraw);

  bool IsRunning() const { return m_bRunning; }
  int GetResult() const { return m_i32Result; }

  i32 m_i32Result;
  bool m_bRunning;
  bool m_bModeless;
  i32 m_i32CenterX;
  i32 m_i32CenterY;
  bool m_bSysModal;
  MCmdTarget* m_pNotifyTarget;

 protected:
  // The caption strip alone, for a dialog whose caption text changes while
  // the rest of it stays: the border and its corners are not touched.
  void vDrawCaptionStrip(MDC* dc);

 private:
  void vRedrawIfShown(bool redraw);
  // A dialog on the system-modal stack lies over windows whose drawing stops
  // at its rectangle, and its rounded border leaves a few pixels of each
  // corner of that rectangle out. Those pixels keep showing what lay there
  // when the dialog was first drawn in its place, also after a fading layer
  // went over the dialog and it is drawn undimmed again.
  void vPaintCorners(MDC* dc);
  MRect m_rcCorners{};
  std::vector<u32> m_aCorners[4];
  bool m_bCorners = false;
  // The window dimmed by the running CreateModal, null when none.
  MWnd* m_pDimmedWnd;
  // The caller's caption while CreateModal creates the dialog, else null.
  const u8* m_pu8CaptionText = nullptr;
};
