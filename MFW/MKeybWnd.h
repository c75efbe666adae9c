// The on-screen keyboard: a modal dialog docked along the bottom of the
// screen with a text row (Esc key and the text being edited) above a field of
// 15 x 5 key cells in the US, German or Russian layout with Shift, Caps Lock
// and AltGr. One keyboard lives for the whole run and is reused for every
// entry through MSystemMgr::ShowKeyboard; it edits its own copy of the text
// and only Enter copies it back into the caller's buffer.
#pragma once
#include "MDialog.h"
#include "MKeyCodes.h"

enum {
  MKEYB_LAYOUTS = 12,
  MKEYB_COLS = 15,
  MKEYB_ROWS = 5,
  MKEYB_CELLS = MKEYB_COLS * MKEYB_ROWS,
  MKEYB_TEXT_SIZE = 256,
  MKEYB_MAX_TEXT = 254,
  MKEYB_TIMER_BLINK = 1,
  MKEYB_BLINK_MS = 300,
  // No resource carries this window id, so the keyboard loads no template.
  MKEYB_WND_ID = 0xFE51,
  // ShowKeyboard's mode bits.
  MKEYB_MODE_SPLIT = 1,
  MKEYB_MODE_CLEAR = 2,
  MKEYB_MODE_SELECT_ALL = 0x1000,
  MKEYB_MODE_MASKED = 0x8000,
  // Results of the modal run.
  MKEYB_ENTER = 13,
  MKEYB_ESCAPE = 27,
};

// Key codes of the layouts below 32.
enum {
  KBC_EMPTY_A = 2,
  KBC_EMPTY_B = 3,
  KBC_CAPS = 4,
  KBC_BLANK_A = 5,
  KBC_ALTGR = 6,
  KBC_BLANK_B = 7,
  KBC_BACK = 8,
  KBC_TAB = 9,
  KBC_ENTER = 13,
  KBC_SHIFT = 17,
  KBC_SPLIT = 18,
};

// The key layouts: layout l, column c, row r is KBChars[l * 75 + c * 5 + r].
// Generated at build time from MKeybWndLayouts.txt.
extern const u32 KBChars[MKEYB_LAYOUTS * MKEYB_CELLS];

class MKeybWnd : public MDialog {
 public:
  MKeybWnd();
  ~MKeybWnd() override;

  void SetMode(int mode);
  // Takes text (at most 254 characters) to edit and buf/size as the buffer
  // that Enter fills; 0 when refused (null, too long, size below 1).
  int SetKBTextP(char* text, int size);
  static int GetKBHeight(int width) { return (width + 16) / 15 * 6 + 17; }
  // Selects the whole text: typing then replaces it.
  void SelectAll();
  // Forgets the text, the selection and the caller's buffer.
  void ClearText();

  bool OnDraw(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnChar(u16 flags, u32 key) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // The layout in use for the language and the Shift, Caps Lock and AltGr
  // states.
  int GetLayout();
  // The key code of a cell of the current layout.
  u32 GetKeyCode(int col, int row);
  // The 8-bit character a key code types (0 for control codes).
  static u8 u8CharOfCode(u32 code);

  // State, in the order the keyboard keeps it.
  bool m_bSplit;
  bool m_bShift;
  bool m_bCapsLock;
  bool m_bAltGr;
  i32 m_i32KeyWidth;
  i32 m_i32KeyHeight;
  i32 m_i32PressedCol;
  i32 m_i32PressedRow;
  char m_acText[MKEYB_TEXT_SIZE];
  char* m_pCallerBuf;
  i32 m_i32TextLen;
  i32 m_i32Cursor;
  i32 m_i32CursorY;
  i32 m_i32CursorX;
  i32 m_i32SelStart;
  i32 m_i32SelEnd;
  i32 m_i32FirstVisible;
  i32 m_i32LastChar;
  i32 m_i32KeyFieldLeft;
  i32 m_i32RightMargin;
  i32 m_i32BottomMargin;
  i32 m_i32TextRowTop;
  i32 m_i32KeyFieldTop;
  i32 m_i32TextFieldLeft;
  i32 m_i32MaxLen;
  MWnd* m_pPrevFocus;
  bool m_bMasked;

 private:
  void PenUpDown(bool up, int x, int y);
  void DrawKeyField(bool labelsOnly);
  void DrawTextField();
  void DrawEscKey();
  void MarkCells(int col, int row, int count);
  // Marks (inverts) the whole key of a cell: its run of equal cells and the
  // other cell of a two-row Enter key.
  void MarkKey(int col, int row);
  // x in the text field -> character position (from 1), 0 right of the text;
  // with toX, position pos -> the x behind that character.
  int GetCharPos(int x, bool toX, int pos);
  void HandleReturn();
  void HandleEscape();
  void HandleBack();
  void HandleDelete();
  // Types one character at the cursor; it replaces the selection when there is one.
  void TypeChar(u8 ch);
  void KeyAction(u32 code);
  bool bHasSelection() const { return m_i32SelStart > 0 && m_i32SelEnd > 0 && m_i32SelStart != m_i32SelEnd; }
  void RemoveSelection();
  // Cell geometry.
  int CellX(int col);
  int CellY(int row);
  bool bInTextRow(int y);
  int EscRight();
  // The run of equal cells of the key at (col, row): first column and count.
  void KeyRun(int col, int row, int* first, int* count);
  void DrawKey(int col, int row, int count, u32 code);
  void DrawSymbol(int x, int y, int w, u32 code);
  void vDrawPrep();
  bool bRunning();

  bool m_bEscPressed;
  bool m_bCursorOn;
};
