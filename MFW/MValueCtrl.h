// The value control: an integer spinner with the value and an optional unit
// at the left and an up and a down key at the right, with auto-repeat,
// optional wrap-around and acceleration, a numeric pad on a press of the
// value, and an optional owner-drawn value (notification 5 with a
// tagMVALUEDRAW record).
#pragma once
#include "MButton.h"
#include "MWnd.h"

class MValueCtrl;

// Handed to the parent with notification 5, valid during the call.
struct tagMVALUEDRAW {
  MValueCtrl* pCtrl;
  MDC* pDC;
  MRect rcValue;
  i32 i32Value;
};

enum {
  // Control style bits.
  MVCS_ACCELERATE = 0x01,
  MVCS_WRAP = 0x02,
  MVCS_NOREPEAT = 0x04,
  MVCS_NUMPAD = 0x08,
  MVCS_MAGIC = 0x10,
  // Key states.
  MVKEY_NONE = 0,
  MVKEY_UP = 1,
  MVKEY_DOWN = 2,
  MVKEY_VALUE = 3,
  MVALUE_TIMER_REPEAT = 123,
  // A held key steps at the press, again after the buttons' first delay and
  // then every 100 ms; a tap of up to 400 ms steps once. The accelerated
  // (doubled) steps begin only once the key has been held for a second.
  MVALUE_FIRST_DELAY_MS = MBUTTON_REPEAT_FIRST_DELAY_MS,
  MVALUE_REPEAT_MS = 100,
  MVALUE_ACCELERATE_AFTER_MS = 1000,
  NN_VALUEDRAW = 5,
  MVALUE_UNIT_SIZE = 20,
  MVALUE_MAGIC_SIZE = 100,
  MVALUE_BMP_UP = 1005,
  MVALUE_BMP_DOWN = 1004,
};

class MValueCtrl : public MWnd {
 public:
  MValueCtrl();
  ~MValueCtrl() override;

  int SetValue(int v, bool redraw);
  int GetValue() const { return m_i32Value; }
  bool UpdateValue(int delta, bool redraw, bool notify);
  void SetUnit(const u8* text);
  const u8* SetMagicValue(int value, const u8* text);

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  u32 m_u32ControlStyle;
  u8 m_u8KeyState;
  u8 m_u8RepeatPhase;
  i32 m_i32Value;
  i32 m_i32RequestedValue;
  i32 m_i32Min;
  i32 m_i32Max;
  i32 m_i32Step;
  u8 m_au8Unit[MVALUE_UNIT_SIZE];
  i32 m_i32KeyWidth;
  i32 m_i32MagicValue;
  u8 m_au8MagicText[MVALUE_MAGIC_SIZE];
  // When the key held was pressed (the system's ticks).
  u32 m_u32PressTick;

 private:
  void vStopRepeat();
  void vRunNumPad();
};

// Registers class 28 with the template factory.
void MfwRegisterValueCtrlClass();
