// Command targets: every object that receives framework messages (the
// application, windows, dialogs, controls). Messages are sent (handled at
// once) or posted to the system manager's one queue and delivered later.
#pragma once
#include "MTypes.h"

// Message codes (the code of a queued or sent message).
enum {
  MFWMSG_CREATE = 1,
  MFWMSG_DESTROY = 2,
  MFWMSG_REDRAWCLIENT = 3,
  MFWMSG_REDRAW = 4,
  MFWMSG_TIMER = 5,
  MFWMSG_SHOW = 6,
  MFWMSG_SETFOCUS = 7,
  MFWMSG_KILLFOCUS = 8,
  MFWMSG_NOTIFY = 9,
  MFWMSG_TIMECHANGED = 50,
  MFWMSG_SETTINGSCHANGED = 52,
  MFWMSG_PENDOWN = 100,
  MFWMSG_PENUP = 101,
  MFWMSG_PENMOVE = 102,
  MFWMSG_CHAR = 110,
  MFWMSG_IDLETIMEOUT = 255,
  MFWMSG_CLIPRESET = 310,
  MFWMSG_DELETED = 999,
};

// Flags of a pen message (its wParam). The touch screen's own presses carry
// MFW_PEN_TOUCH, which sets neither of the two suppressing bits.
enum {
  MFW_PEN_NO_CLICK = 1,  // no key click for this press
  MFW_PEN_NO_WAKE = 2,   // the press does not switch the backlight on
  MFW_PEN_TOUCH = 64,    // a press of the touch screen
};

// Notification codes (wParam of MFWMSG_NOTIFY) that have names.
enum {
  NN_BUTTONDOWN = 1,
  NN_BUTTONREPEAT = 2,
  NN_CLICKED = 3,
  NN_PRESSED = 4,
  NN_HTMLPAGE = 111,
  NN_RELEASED = 211,
  NN_VALUECHANGED = 230,
  NN_CHECKCHANGED = 235,
  NN_DRAWITEM = 245,
  NN_DRAWHEADER = 246,
  NN_SHEETRECREATE = 260,
  NN_SHEETSELECT = 262,
  NN_DRAWCOMBOTEXT = 270,
  NN_DLGINIT = 280,
  NN_DLGCLOSE = 281,
  NN_SHEETNEXT = 290,
  NN_SHEETPREV = 291,
  NN_SKW_PRESSED = 300,
  NN_SKW_REPEAT = 301,
  NN_SKW_RELEASED = 302,
  NN_SKW_OWNERDRAW = 303,
  NN_SKW_CLICK = 333,
  NN_SKW_LONGPRESS = 334,
};

// Kinds of command target; the system manager treats targets by kind.
enum { MCMDTARGET_PLAIN = 0, MCMDTARGET_WINDOW = 1, MCMDTARGET_APPLICATION = 2 };

class MCmdTarget {
 public:
  MCmdTarget();
  // A target that dies leaves nothing behind that could reach it: its timers
  // and queued messages go, and it leaves the system manager if registered.
  virtual ~MCmdTarget();
  virtual i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam);

  bool bRegister();
  bool bUnregister();
  i64 i64SendMsg(u16 msg, u16 wParam, i64 lParam);
  // Returns 1 when queued, 0 when refused (callers ignore it).
  int vPostMsg(u16 msg, u16 wParam, i64 lParam);
  bool bSetTimer(u16 id, u32 ms);
  bool bKillTimer(u16 id);
  u32 u32GetTimerPeriod(u16 id);
  i64 i64GetMsgFilter() const { return m_i64MsgFilter; }

  i64 m_i64Kind;
  bool m_bRegistered;
  i64 m_i64MsgFilter;

  MCmdTarget(const MCmdTarget&) = delete;
  MCmdTarget& operator=(const MCmdTarget&) = delete;
};
