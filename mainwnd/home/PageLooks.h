// The home page brought up to date in place: the looks of a page's controls
// taken before an update, and after it the redraw of each control whose look
// changed; and the setter of a control's style that leaves a control the pen
// holds as its press shows it.
#pragma once
#include "MSkinableWnd.h"

class MPageLooks {
 public:
  // The looks of the controls of w's skin as they are now.
  explicit MPageLooks(MSkinableWnd& w);
  // Draws every control of the skin whose look differs from the one taken.
  void vRedrawChanged();

  // A style of control id set or cleared without drawing; a control the pen
  // holds keeps its look until its release, whose own handler shows it.
  static void vShowStyle(MSkinableWnd& w, int id, u32 bits, bool set);

 private:
  struct tagLOOK {
    i32 i32Id;
    u32 u32Style;
    i32 i32Image;
    const MBitmap* pBitmap;
    i32 i32Font;
    u8 au8Colors[MSKIN_COLORS];
    u8 au8Text[MSKIN_TEXT_SIZE];
  };
  static void vTake(const MSkinableCtrl& c, tagLOOK& look);
  static bool bSame(const tagLOOK& a, const tagLOOK& b);
  static bool bOverlap(const MRect& a, const MRect& b);
  MSkinableWnd& m_tWnd;
  MSkin* m_pSkin;
  tagLOOK m_atLook[MSKIN_CONTROLS];
};
