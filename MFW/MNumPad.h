// The numeric pad: a modal keypad on which a number is typed, integer or
// decimal, shown in the caption strip through the caller's printf format and
// masked for secret entries. The caller keeps the pad on its stack, sets the
// start value, format and mode, runs it with CreateModal (template 176, or
// 206 with the decimal comma) and reads m_dValue when the result is 100.
#pragma once
#include "MDialog.h"

enum {
  MNUMPAD_TEMPLATE = 176,
  MNUMPAD_TEMPLATE_EX = 206,
  MNUMPAD_ID_COMMA = 103,
  MNUMPAD_ID_DIGIT0 = 772,  // digit d is button 772 + d
  MNUMPAD_CAPTION_SIZE = 500,
  MNUMPAD_MAX_STARS = 100,
  MNUMPAD_PIN_DIGITS = 7,  // the most digits a PIN pad takes
};

class MNumPad : public MDialog {
 public:
  MNumPad();
  ~MNumPad() override;

  void SetDigitBehindComma(bool on) { m_bDecimalMode = on; }
  // A typed number as an int: truncated toward zero, values outside int
  // (a caller's start value) clamped instead of converted.
  static int i32Truncated(double v);
  // Appends the digit character ch ('0'-'9'); other characters are ignored.
  void AddChar(u8 ch);
  void RemoveChar();

  i64 OnNotify(u16 code, i64 lParam) override;
  void OnChar(u16 flags, u32 key) override;
  const u8* GetCaptionText() override;
  bool OnInitDialog() override;
  bool OnCloseDialog(int code) override;

  double m_dValue;
  const char* m_pszFormat;
  bool m_bDecimalMode;
  i32 m_i32DecimalDigits;
  double m_dStartValue;
  bool m_bFresh;
  bool m_bMasked;
  bool m_bFirstDigitTyped;
  // Digits typed into the number shown (the stars of a masked caption).
  i32 m_i32MaskedDigits;
  // A PIN pad: past seven digits the number does not start again from 0 (as
  // on a value pad); the further digits are not taken and the entry is marked
  // too long, so its caller can refuse it.
  bool m_bPinEntry;
  bool m_bTooLong;

 private:
  void vMaskCaption();
  void vAppendDigit(int d);
  void vRedrawCaption();
};
