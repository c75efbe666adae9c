// The framework's scroll bar for the touch screen: two arrows and a tiled
// track from framework images, a black thumb whose length shows the visible
// share, page areas on either side of the thumb, thumb dragging and
// auto-repeat. It keeps a position inside a range and tells its notification
// window when the position changes.
#pragma once
#include "MWnd.h"

enum {
  MSBS_HORIZONTAL = 0x20,  // style bit at creation: a horizontal bar
  MSCROLLBAR_TIMER_REPEAT = 567,
  MSCROLLBAR_DEFAULT_WIDTH = 44,
  MSCROLLBAR_DEFAULT_HEIGHT = 22,
  // Hit parts, also the codes told to the notification window.
  NN_SB_LINEDOWN = 205,  // down (right) arrow: + line step
  NN_SB_LINEUP = 206,    // up (left) arrow: - line step
  NN_SB_PAGEDOWN = 207,  // page area below (right of) the thumb
  NN_SB_PAGEUP = 208,    // page area above (left of) the thumb
  NN_SB_RELEASED = 209,  // every pen up
  NN_SB_ATTACH = 210,    // sent to a window being attached
  MSB_VERTICAL = 1,
  MSB_HORIZONTAL = 2,
};

class MScrollbar;

// The record of notification 210 (lParam = its address).
struct tagMSCROLLATTACH {
  MScrollbar* pBar;
  u16 u16Orientation;  // MSB_VERTICAL or MSB_HORIZONTAL
};

class MScrollbar : public MWnd {
 public:
  MScrollbar();

  bool OnDraw(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  void SetPageLength(int len, bool redraw);
  void SetScrollPos(int pos, bool redraw);
  int GetScrollPos() const { return m_i32Pos; }
  // Clamps the position; true when it was already inside.
  bool CheckPos(bool unused = false);
  bool GetMinMax(int* min, int* max) const;
  static int GetDefaultWidth() { return MSCROLLBAR_DEFAULT_WIDTH; }
  static int GetDefaultHeight() { return MSCROLLBAR_DEFAULT_HEIGHT; }
  // Attaches the bar to w (null detaches). A window that does not take the
  // bar (answers 0 to 210) leaves it with an empty range.
  bool SetNotificationWindow(MWnd* w);
  MWnd* GetNotificationWindow() const { return m_pNotifyWnd; }

  i32 m_i32Pos;
  i32 m_i32Min;
  i32 m_i32Max;
  i32 m_i32PageLength;
  i32 m_i32LineStep;
  i32 m_i32PosAtPenDown;
  i32 m_i32PageStep;
  u8 m_bActive;
  u8 m_bSbPressed;
  i32 m_i32RepeatPeriod;
  i32 m_i32RepeatDelay;
  i32 m_i32HitPart;
  u8 m_bHorizontal;
  MWnd* m_pNotifyWnd;
  MRect m_rcTrack;
  u8 m_bDragging;

 private:
  struct Thumb {
    i32 start;
    i32 length;
  };
  // Arrow size, track rectangle and the thumb along the bar (as drawn,
  // before the corrections that keep it inside the track).
  i32 i32ArrowSize() const;
  MRect rcTrackOf() const;
  i32 i32TrackStart() const { return m_bHorizontal ? m_rcTrack.left : m_rcTrack.top; }
  i32 i32TrackEnd() const { return m_bHorizontal ? m_rcTrack.right : m_rcTrack.bottom; }
  Thumb tThumb() const;
  // The area of a pressed arrow (205 or 206).
  MRect rcArrowArea(i32 part) const;
  // The position change of a hit part.
  i32 i32Step(i32 part) const;
  // Applies the hit part's change and clamps; true when the position moved.
  bool bApplyHitPart();
  void vRepaintIfShown();
  bool bShownAndEnabled() const { return IsWindowVisible() && IsWindowEnabled(); }
  void vStopRepeat();
  // Sends a notification to the notification window when it still exists.
  void vNotifyBar(u16 code, bool post);
  // Sends 230 to the parent; false when this bar died meanwhile.
  bool bNotifyValueChanged();
};

// Registers class 30 with the template factory.
void MfwRegisterScrollbarClass();
