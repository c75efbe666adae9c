// The framework's push button: a caption and optionally a released and a
// pressed image; it can act as a toggle, repeat while held, and reports
// presses, repeats and releases to its parent.
#pragma once
#include "MBitmap.h"
#include "MWnd.h"

enum {
  MBS_NOBACKGROUND = 0x80,  // the border handler neither fills nor frames
  MBS_WRAPPED = 0x800000,   // caption wrapped and centred in the inner rectangle
  MBS_TOGGLE = 0x1000000,   // toggle button
  MBUTTON_TIMER_REPEAT = 567,
  // The first delay of a held key's auto-repeat, for every key that repeats
  // on a timer of its own: a tap of up to 400 ms ends before the first
  // repeat (the period of a key may be much shorter).
  MBUTTON_REPEAT_FIRST_DELAY_MS = 450,
  MBUTTON_BMP_NOCAPTION = 0x100,  // bitmap flag: the caption is not drawn
};

class MButton : public MWnd {
 public:
  MButton();
  ~MButton() override;

  u32 SetWindowStyle(u32 style) override;
  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnSysSettingsChanged(u16 flags) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  int SetTextAlign(int flags);
  // Pixels at the left of the button the caption leaves free: a face image
  // that carries its symbol there.
  void SetCaptionIndent(int px, bool redraw);
  void SetMButtonTextFont(int font, bool redraw);
  void SetMButtonTextColor(u8 colour, bool redraw);
  void SetMButtonBorderColor(u8 colour, bool redraw);
  void SetMButtonBackgroundColor(u8 colour, bool redraw);
  void SetMButtonPressBackgroundColor(u8 colour, bool redraw);
  int SetMButtonBorderWidth(int width, bool redraw);
  bool SetRoundButton(bool round, bool redraw);
  bool SetCheck(bool checked, bool redraw);
  bool GetCheck() const { return m_bChecked != 0; }
  // Resource images (the window's blob, else through its application).
  bool SetBitmap(int id, int flags, bool redraw);
  bool SetBitmaps_passive_pressed(int passiveId, int pressedId, int flags, bool redraw);
  // A copy of bmp becomes the passive image (the button keeps its own
  // reference to the picture, so the caller may free bmp).
  bool SetBitmap(MBitmap* bmp, int flags, bool redraw);
  // Image files: where 1 below the resource directory, 2 below the user
  // resource directory, otherwise the name as given. No redraw.
  bool SetBitmaps_passive_pressed(const u8* passiveFile, const u8* pressedFile, int flags, u8 where);
  // which 0 the passive image, 1 the pressed one, other: passive and, when
  // that loaded, the same file as pressed image too.
  bool SetBitmap(const u8* file, int flags, int which, u8 where);
  // Auto-repeat period in ms (0 = none); set through the dialog accessors.
  void SetAutoRepeat(int ms) { m_i32RepeatPeriod = ms; }
  int GetAutoRepeat() const { return m_i32RepeatPeriod; }
  bool IsPressed() const { return m_bButtonPressed != 0; }

  u8 m_u8PressedBackgroundColor;
  u8 m_bButtonPressed;
  MBitmap m_PassiveBitmap;
  MBitmap m_PressedBitmap;
  u32 m_u32BitmapFlags;
  i32 m_i32BitmapId;
  i32 m_i32RepeatPeriod;
  u8 m_bToggle;
  u8 m_bChecked;
  u8 m_bRound;
  u32 m_u32TextAlign;
  u8 m_bRepeating;         // the repeat timer runs (from press to release): 1 first delay, 2 period
  i32 m_i32CaptionIndent;  // see SetCaptionIndent

 private:
  void vStopRepeat();
  // Pressed as drawn: the pen's state, inverted on a checked toggle.
  bool bLooksPressed() const { return (m_bButtonPressed != 0) != (m_bToggle && m_bChecked); }
  bool bLoadResource(MBitmap* bmp, int id);
  void vRedrawButton(bool redraw);
};

// Registers class 23 with the template factory.
void MfwRegisterButtonClasses();
