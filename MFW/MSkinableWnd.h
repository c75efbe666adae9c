// A window that draws a whole screen page from a skin and operates the skin's
// light-weight controls: it hit-tests them itself and tells its own class of
// presses (300), auto-repeats (301) and releases (302) with notifications, so
// a page of many keys costs one window.
#pragma once
#include "MSkin.h"
#include "MWnd.h"

enum {
  MSKW_TIMER_CONTROLS = 22334,  // 100 ms: auto-repeat of held controls
  MSKW_TIMER_BLINK_A = 33445,   // 600 ms: blinking of control 859
  MSKW_TIMER_BLINK_B = 33446,   // 600 ms: blinking of control 860
  MSKW_BLINK_CTRL_A = 859,
  MSKW_BLINK_CTRL_B = 860,
  MSKW_BLINK_BMP_ON = 278,
  MSKW_BLINK_BMP_OFF = 277,
};

class MSkinableWnd : public MWnd {
 public:
  MSkinableWnd();
  ~MSkinableWnd() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  void OnFocus(u16 how, MCmdTarget* other) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // Attaches the skin (its owner becomes this window); null detaches. Call it
  // after Create: creating the window clears the skin.
  void SetSkin(MSkin* skin, bool redraw);
  MSkin* GetSkin() const { return m_pSkin; }

  // Accessors by control id (the first used slot with the id). Without a
  // skin or such a control they do nothing and return 0. A redraw draws the
  // control at once.
  void SetControlText(int id, const u8* text, bool redraw);
  u32 SetControlStyle(int id, u32 bits, bool redraw);
  u32 RemoveControlStyle(int id, u32 bits, bool redraw);
  bool IsControlStyleSet(int id, u32 bits);
  u8 SetControlColors(int id, int index, u8 colour, bool redraw);
  void SetControlTextColor(int id, u8 normal, u8 pressed, u8 disabled, bool redraw);
  void SetControlFont(int id, int font, bool redraw);
  void SetControlBitmap(int id, int imageId, tagMRECT* src, bool redraw);
  void SetControlBitmap(int id, MBitmap* bmp, tagMRECT* src, bool redraw);
  void GetControlRect(int id, MRect* r);
  int GetControlText(int id, u8** text);
  void RedrawControl(int id);
  void ResetControl(int id, bool redraw);
  // A control is pressed by the pen that is still down: its release is to come.
  bool bKeyHeld() const;

  MSkin* m_pSkin;
  MSkinableCtrl* m_pPressedCtrl;
  i32 m_i32PenDownX;
  i32 m_i32PenDownY;

 private:
  MSkinableCtrl* ptControl(int id);
  void vRedrawControl(MSkinableCtrl* c, bool redraw);
  void vBlink(int ctrlId, int which);
  // Leaves the current skin: it no longer names this window as its owner.
  void vReleaseSkin();
};
