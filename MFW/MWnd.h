// The base window: a command target of kind window that owns its text,
// window and client rectangles, style and colours, turns framework messages
// into calls of its virtual handlers, and offers the setters every control
// and page uses.
#pragma once
#include "MCmdTarget.h"

class MApplication;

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

  bool Create(MCmdTarget* owner, u16 id, int x, int y, int w, int h, const u8* text, u32 style);
  void DestroyWindow();
  bool ShowWindow(bool show, bool redraw);
  void MoveWindow(int x, int y, int w, int h, bool redraw);
  void MoveWindow(MRect* r, bool redraw);
  void EnableWindow(bool enable, bool redraw);
  void SetWindowText(const u8* text, bool redraw);
  bool IsWindowVisible() const { return (m_u32Style & MWS_VISIBLE) != 0; }
  bool IsWindowEnabled() const { return (m_u32Style & MWS_ENABLED) != 0; }
  bool IsChildOf(MWnd* w) const;
  const u8* GetWindowText() const { return m_au8Text; }

  // Copies text by the window-text rule: at most 399 characters, the two
  // characters backslash and n become a newline.
  static void vCopyWindowText(u8* dst, const u8* src);

  u8 m_u8DestroyResult;
  u8 m_au8Text[MWND_TEXT_SIZE];
  MRect m_rcWindow;
  MRect m_rcClient;
  i32 m_i32FontId;
  u32 m_u32Style;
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
  i64 i64PassInput(u16 msg, u16 wParam, i64 lParam);
};
