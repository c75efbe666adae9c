// The base window: a command target of kind window that owns its text,
// window and client rectangles, style and colours, turns framework messages
// into calls of its virtual handlers, and offers the setters every control
// and page uses.
#pragma once
#include "MClassCodes.h"
#include "MCmdTarget.h"
#include "MDC.h"

class MApplication;
struct MWLElem;

// Style bits every window understands.
enum {
  MWS_VISIBLE = 0x01,
  MWS_ENABLED = 0x02,
  MWS_NOBORDER = 0x08,
  MWS_NOCAPTION = 0x40,
};

enum { MWND_TEXT_SIZE = 400 };

class MWnd : public MCmdTarget {
 public:
  MWnd();
  // A window that dies while still in the tree is taken out quietly (no
  // destroy message: a virtual call here would reach only the base).
  ~MWnd() override;
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override;

  virtual u32 SetWindowStyle(u32 style);
  virtual bool OnDraw(MDC* dc);
  virtual bool OnEraseBkGnd(MDC* dc);
  virtual bool OnSize(bool redraw);
  virtual bool OnCreate();
  virtual bool OnDestroy();
  virtual void OnTimer(u16 id);
  virtual i64 OnNotify(u16 code, i64 lParam);
  virtual void OnFocus(u16 how, MCmdTarget* other);
  virtual bool OnPenDown(int x, int y);
  virtual void OnPenUp(int x, int y);
  virtual void OnPenMove(int x, int y);
  virtual void OnChar(u16 flags, u32 key);
  virtual void OnTimeChanged(i64 units);
  virtual void OnSysSettingsChanged(u16 flags);
  virtual i64 OnUserMessage(u16 msg, u16 wParam, i64 lParam);
  // The caption band; moves rect->top down by the caption height.
  virtual void OnDrawCaption(MDC* dc, MRect* rect);
  virtual const u8* GetCaptionText();
  // The border (no top edge); shrinks rect by one pixel on every side.
  virtual void OnDrawWindowBorder(MDC* dc, MRect* rect);

  bool Create(MCmdTarget* owner, u16 id, int x, int y, int w, int h, const u8* text, u32 style);
  void DestroyWindow();
  bool ShowWindow(bool show, bool redraw);
  void MoveWindow(int x, int y, int w, int h, bool redraw);
  void MoveWindow(MRect* r, bool redraw);
  void EnableWindow(bool enable, bool redraw);
  void SetWindowBackgroundColor(u8 colour, bool redraw);
  void SetWindowBorderColor(u8 colour, bool redraw);
  void SetWindowTextColor(u8 colour, bool redraw);
  void SetWindowCaptionColor(u8 colour, bool redraw);
  void SetWindowCaptionTextColor(u8 colour, bool redraw);
  void SetWindowText(const u8* text, bool redraw);
  void SetWindowText(int stringId, bool redraw);
  void ReloadWindowText();
  // Caption, border and client area at once, when this window and its
  // parent (if any) are visible.
  void RedrawWindow();
  // This window and every shown window of its branch (the modal dialogs in
  // it excepted, which lie on top and draw themselves): what a dimming that
  // ended leaves to draw again, since the dimming drew the whole branch.
  void RedrawWindowAndBranch();
  void RedrawClientArea();
  // The outermost window of this one's branch that a modal dialog dims (this
  // window, or one it lies in below the dialog), or null. While there is one,
  // what the window draws is laid under the fading layer.
  MWnd* ptDimmedRoot();
  // For drawing done outside the redraw handlers: lays the fading layer over
  // area when the window lies under a dimming dialog.
  void vFadeIfDimmed(const MRect& area);
  // Posts a client-area redraw to this window.
  void Repaint();
  bool IsWindowVisible() const { return (m_u32Style & MWS_VISIBLE) != 0; }
  bool IsWindowEnabled() const { return (m_u32Style & MWS_ENABLED) != 0; }
  bool IsChildOf(MWnd* w) const;
  const u8* GetWindowText() const { return m_au8Text; }

  // Copies text by the window-text rule: at most 399 characters, the two
  // characters backslash and n become a newline.
  static void vCopyWindowText(u8* dst, const u8* src);
  // A marker colour over a 0x00RRGGBB colour: the inverted grey as RGB332
  // (black stays black).
  static u8 convert_RGB32_to_inverted_gray(u32 rgb);

  u8 m_u8DestroyResult;
  u8 m_au8Text[MWND_TEXT_SIZE];
  MRect m_rcWindow;
  MRect m_rcClient;
  i32 m_i32FontId;
  u32 m_u32Style;
  MDC m_DC;
  MWnd* m_pParent;
  MApplication* m_pApp;
  u16 m_u16Id;
  u8 m_bPressed;
  const u8* m_pu8ResourceBlob;
  u16 m_u16ClassCode;
  i32 m_i32TextStringId;
  u8 m_u8BackgroundColor;
  u8 m_u8BorderColor;
  i32 m_i32BorderWidth;
  u8 m_u8CaptionColor;
  u8 m_u8TextColor;
  u8 m_u8CaptionTextColor;
  u8 m_bDimmed;

 private:
  void vDrawWindow();
  void vDrawClientArea();
  void vRedrawDimmed(MWnd* root);
  // Lays the fading layer over the part of area inside root's rectangle
  // that no window covers.
  void vLayFadingLayer(const MRect& area, MWnd& root);
  static void vDrawBranch(MWLElem* first);
  // Set by a pen-down, taken by the pen-up that follows; a pen-up without it
  // is ignored.
  u8 m_bPenDownSeen;
  bool bParentShown() const { return !m_pParent || m_pParent->IsWindowVisible(); }
  void vRedrawIf(bool redraw);
  void vSetColor(u8* field, u8 colour, bool redraw);
  i64 i64PassInput(u16 msg, u16 wParam, i64 lParam);
  // Loads string id from the window's blob, else through its application.
  // 1 found (copied into the text), 0 not found, -1 nowhere to look.
  int i32LoadText(int id, bool keepWhenAppMisses);
};
