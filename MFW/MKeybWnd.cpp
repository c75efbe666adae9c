#include "MKeybWnd.h"

#include <algorithm>
#include <cstring>

#include "MCodePage.h"
#include "MFont.h"
#include "MResource.h"
#include "MScrollbar.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
const u8 kBlack = 0;
const u8 kWhite = 255;
const int kKeyFont = 9;
const int kLanguageGerman = 0;
const int kLanguageRussian = 13;

// Black, transparent text with the given alignment on a context for the
// lifetime of the object; the context's own settings come back after.
class TextSettings {
 public:
  TextSettings(MDC* dc, u32 align)
      : m_pDC(dc),
        m_u32Align(dc->m_u32TextAlign),
        m_u8Colour(dc->m_u8TextColor),
        m_i32Transparent(dc->m_bTransparentText) {
    dc->m_u32TextAlign = align;
    dc->m_u8TextColor = kBlack;
    dc->m_bTransparentText = 1;
  }
  ~TextSettings() {
    m_pDC->m_u32TextAlign = m_u32Align;
    m_pDC->m_u8TextColor = m_u8Colour;
    m_pDC->m_bTransparentText = m_i32Transparent;
  }

 private:
  MDC* m_pDC;
  u32 m_u32Align;
  u8 m_u8Colour;
  i32 m_i32Transparent;
};

// Width of one character in the context's font.
int CharWidth(MDC* dc, u8 ch) {
  const u8 one[2] = {ch, 0};
  return dc->GetTextLength(one);
}

void FillRect(MDC* dc, int l, int t, int r, int b, u8 colour) {
  MRect rc{l, t, r, b};
  dc->FillSolidRect(&rc, colour, MDC_TEST_AREA);
}

// A one-pixel frame just outside the inclusive-exclusive rectangle l..r, t..b.
void FrameOutside(MDC* dc, int l, int t, int r, int b) {
  FillRect(dc, l - 1, t - 1, r + 1, t, kBlack);
  FillRect(dc, l - 1, b, r + 1, b + 1, kBlack);
  FillRect(dc, l - 1, t, l, b, kBlack);
  FillRect(dc, r, t, r + 1, b, kBlack);
}
}  // namespace

MKeybWnd::MKeybWnd()
    : m_bSplit(false),
      m_bShift(false),
      m_bCapsLock(false),
      m_bAltGr(false),
      m_i32KeyWidth(0),
      m_i32KeyHeight(0),
      m_i32PressedCol(-1),
      m_i32PressedRow(-1),
      m_acText{},
      m_pCallerBuf(nullptr),
      m_i32TextLen(0),
      m_i32Cursor(0),
      m_i32CursorY(0),
      m_i32CursorX(0),
      m_i32SelStart(0),
      m_i32SelEnd(0),
      m_i32FirstVisible(1),
      m_i32LastChar(0),
      m_i32KeyFieldLeft(0),
      m_i32RightMargin(0),
      m_i32BottomMargin(0),
      m_i32TextRowTop(0),
      m_i32KeyFieldTop(0),
      m_i32TextFieldLeft(0),
      m_i32MaxLen(0),
      m_pPrevFocus(nullptr),
      m_bMasked(false),
      m_bEscPressed(false),
      m_bCursorOn(false) {
  m_u16ClassCode = MFW_CLASS_KEYBOARD;
}

MKeybWnd::~MKeybWnd() { ClearText(); }

void MKeybWnd::SetMode(int mode) {
  m_bMasked = (mode & MKEYB_MODE_MASKED) != 0;
  switch (mode & 0x0FFF) {
    case MKEYB_MODE_SPLIT:
      m_bSplit = true;
      break;
    case MKEYB_MODE_CLEAR:
      m_bSplit = m_bShift = m_bCapsLock = m_bAltGr = false;
      break;
    default:
      m_bShift = true;
      m_bSplit = m_bCapsLock = m_bAltGr = false;
      break;
  }
}

int MKeybWnd::SetKBTextP(char* text, int size) {
  // Nothing of a previous entry may survive a refusal: the keyboard then
  // holds no text and no buffer, and ShowKeyboard does not run.
  if (!text || size < 1 || strnlen(text, MKEYB_MAX_TEXT + 1) > MKEYB_MAX_TEXT) {
    ClearText();
    return 0;
  }
  m_i32MaxLen = size;
  // The caller's buffer is written only by Enter; what is edited is what
  // fits into it.
  const int n = std::min(static_cast<int>(strlen(text)), size - 1);
  std::memcpy(m_acText, text, n);
  m_acText[n] = 0;
  m_pCallerBuf = text;
  m_i32TextLen = m_i32Cursor = n;
  m_i32SelStart = m_i32SelEnd = 0;
  if (bRunning()) DrawTextField();
  return 1;
}

void MKeybWnd::SelectAll() {
  m_i32SelStart = 1;
  m_i32SelEnd = m_i32TextLen;
}

void MKeybWnd::ClearText() {
  std::memset(m_acText, 0, sizeof m_acText);
  m_pCallerBuf = nullptr;
  m_i32TextLen = m_i32Cursor = 0;
  m_i32SelStart = m_i32SelEnd = 0;
}

bool MKeybWnd::bRunning() { return IsRunning() && MfwIsWindowAlive(this); }

int MKeybWnd::GetLayout() {
  const int lang = theSystem.GetLanguage();
  const int base = lang == kLanguageGerman ? 4 : lang == kLanguageRussian ? 8 : 0;
  return base + (m_bShift != m_bCapsLock ? 1 : 0) + (m_bAltGr ? 2 : 0);
}

u32 MKeybWnd::GetKeyCode(int col, int row) {
  if (col < 0 || col >= MKEYB_COLS || row < 0 || row >= MKEYB_ROWS) return KBC_EMPTY_A;
  return KBChars[GetLayout() * MKEYB_CELLS + col * MKEYB_ROWS + row];
}

u8 MKeybWnd::u8CharOfCode(u32 code) {
  if (code >= 32 && code < 256) return static_cast<u8>(code);
  if (code >= 0xC2A1 && code <= 0xC3BF) return static_cast<u8>((((code >> 8) & 0x1F) << 6) | (code & 0x3F));
  return 0;
}

// ---- geometry -------------------------------------------------------------------

int MKeybWnd::CellX(int col) {
  const int k = m_i32KeyWidth;
  int x = m_rcWindow.left + m_i32KeyFieldLeft + col * (k + 1);
  if (m_bSplit && col >= 5 && col <= 7) x -= k / 2;
  return x;
}

int MKeybWnd::CellY(int row) { return m_rcWindow.top + m_i32KeyFieldTop + row * (m_i32KeyHeight + 1); }

bool MKeybWnd::bInTextRow(int y) {
  const int top = m_rcWindow.top + m_i32TextRowTop;
  return y >= top && y <= top + m_i32KeyHeight;
}

int MKeybWnd::EscRight() { return m_rcWindow.left + m_i32KeyFieldLeft + (3 * m_i32KeyWidth) / 2; }

void MKeybWnd::KeyRun(int col, int row, int* first, int* count) {
  const u32 code = GetKeyCode(col, row);
  // The split field breaks keys between columns 4 and 5 and 7 and 8.
  auto joined = [&](int a) {  // a and a + 1 form one key
    if (m_bSplit && (a == 4 || a == 3 || a == 7)) return false;
    return GetKeyCode(a, row) == code && GetKeyCode(a + 1, row) == code;
  };
  int f = col;
  while (f > 0 && joined(f - 1)) --f;
  int l = col;
  while (l < MKEYB_COLS - 1 && joined(l)) ++l;
  *first = f;
  *count = l - f + 1;
}

// ---- drawing ----------------------------------------------------------------------

void MKeybWnd::OnDrawCaption(MDC*, MRect*) {}
void MKeybWnd::OnDrawWindowBorder(MDC*, MRect*) {}

void MKeybWnd::vDrawPrep() {
  m_DC.m_rcClip = m_rcWindow;
  m_DC.SetFont(kKeyFont);
}

bool MKeybWnd::OnDraw(MDC*) {
  vDrawPrep();
  const MRect& w = m_rcWindow;
  FillRect(&m_DC, w.left, w.top, w.right, w.bottom, kWhite);
  FillRect(&m_DC, w.left, w.top, w.right, w.top + 2, kBlack);
  DrawTextField();
  DrawEscKey();
  DrawKeyField(false);
  return true;
}

void MKeybWnd::DrawEscKey() {
  vDrawPrep();
  const int k = m_i32KeyWidth;
  const int l = m_rcWindow.left + m_i32KeyFieldLeft, t = m_rcWindow.top + m_i32TextRowTop;
  const int r = l + (3 * k) / 2 - 1;
  FillRect(&m_DC, l + 1, t + 1, r, t + k, kWhite);
  FrameOutside(&m_DC, l + 1, t + 1, r, t + k);
  {
    TextSettings text(&m_DC, MFW_TA_CENTER | MFW_TA_TOP);
    m_DC.TextOut(l + 1 + (3 * k) / 4, t + (k + 1 - m_DC.GetTextHeight()) / 2, MfwText("Esc"));
  }
  if (m_bEscPressed) {
    MRect rc{l + 1, t + 1, r, t + k};
    m_DC.InvertRect(&rc);
  }
}

void MKeybWnd::DrawSymbol(int x, int y, int w, u32 code) {
  // Line symbols inside a key whose interior starts at x, y and is w wide
  // and one key high.
  const int k = m_i32KeyHeight;
  const int cx = x + w / 2, cy = y + k / 2, s = k / 5;
  auto line = [&](int x1, int y1, int x2, int y2) { m_DC.DrawLine(x1, y1, x2, y2, kBlack, MDC_TEST_AREA); };
  switch (code) {
    case KBC_CAPS:
    case KBC_SHIFT: {
      // An outlined upward arrow; Caps Lock gets a bar under it.
      const int x0 = x + k / 2;
      line(x0, cy - 2 * s, x0 - 2 * s, cy);
      line(x0, cy - 2 * s, x0 + 2 * s, cy);
      line(x0 - 2 * s, cy, x0 - s, cy);
      line(x0 + 2 * s, cy, x0 + s, cy);
      line(x0 - s, cy, x0 - s, cy + 2 * s);
      line(x0 + s, cy, x0 + s, cy + 2 * s);
      line(x0 - s, cy + 2 * s, x0 + s, cy + 2 * s);
      if (code == KBC_CAPS) line(x0 - s, cy + 2 * s + 3, x0 + s, cy + 2 * s + 3);
      break;
    }
    case KBC_BACK:
      line(cx - 2 * s, cy, cx + 2 * s, cy);
      line(cx - 2 * s, cy, cx - s, cy - s);
      line(cx - 2 * s, cy, cx - s, cy + s);
      break;
    case KBC_TAB:
      line(cx - 2 * s, cy, cx + 2 * s, cy);
      line(cx + 2 * s, cy, cx + s, cy - s);
      line(cx + 2 * s, cy, cx + s, cy + s);
      line(cx + 2 * s + 1, cy - s, cx + 2 * s + 1, cy + s);
      break;
    case KBC_ENTER:
      line(cx + s, cy - 2 * s, cx + s, cy);
      line(cx + s, cy, cx - 2 * s, cy);
      line(cx - 2 * s, cy, cx - s, cy - s);
      line(cx - 2 * s, cy, cx - s, cy + s);
      break;
    default:
      break;
  }
}

void MKeybWnd::DrawKey(int col, int row, int count, u32 code) {
  const int k = m_i32KeyWidth;
  const int x = CellX(col), y = CellY(row);
  // An Enter key two rows high is drawn once, from its upper row.
  int rows = 1;
  if (code == KBC_ENTER && row + 1 < MKEYB_ROWS && GetKeyCode(col, row + 1) == KBC_ENTER) rows = 2;
  const int r = x + count * (k + 1) - 1, b = y + rows * (k + 1) - 1;
  FrameOutside(&m_DC, x, y, r, b);
  if (code == KBC_BLANK_A || code == KBC_BLANK_B) return;
  FillRect(&m_DC, x, y, r, b, kWhite);
  const u8 ch = u8CharOfCode(code);
  if (ch) {
    u8 label[2] = {ch, 0};
    m_DC.TextOut(x + (r - x) / 2, y + (k - m_DC.GetTextHeight()) / 2, label);
  } else if (code == KBC_ALTGR) {
    m_DC.TextOut(x + (r - x) / 2, y + (k - m_DC.GetTextHeight()) / 2, MfwText("AltGr"));
  } else if (code == KBC_ENTER) {
    DrawSymbol(r - k, b - k, k, code);
  } else if (code != KBC_EMPTY_A && code != KBC_EMPTY_B) {
    DrawSymbol(x, y, k, code);
  }
  const bool on =
      (code == KBC_SHIFT && m_bShift) || (code == KBC_CAPS && m_bCapsLock) || (code == KBC_ALTGR && m_bAltGr);
  if (on) {
    MRect rc{x, y, r, b};
    m_DC.InvertRect(&rc);
  }
}

void MKeybWnd::DrawKeyField(bool) {
  // The whole field is redrawn also for a label change: the layouts differ
  // in which neighbouring cells form one key.
  vDrawPrep();
  const int k = m_i32KeyWidth;
  FillRect(&m_DC, CellX(0) - 1, CellY(0) - 1, CellX(0) + MKEYB_COLS * (k + 1),
           CellY(0) + MKEYB_ROWS * (k + 1), kWhite);
  TextSettings text(&m_DC, MFW_TA_CENTER | MFW_TA_TOP);
  for (int row = 0; row < MKEYB_ROWS; ++row) {
    for (int col = 0; col < MKEYB_COLS;) {
      int first = 0, count = 1;
      KeyRun(col, row, &first, &count);
      const u32 code = GetKeyCode(col, row);
      const bool lowerEnter = code == KBC_ENTER && row > 0 && GetKeyCode(col, row - 1) == KBC_ENTER;
      if (!(m_bSplit && col == 4) && !lowerEnter) DrawKey(first, row, count, code);
      col = first + count;
    }
  }
  if (m_i32PressedCol >= 0) MarkKey(m_i32PressedCol, m_i32PressedRow);
}

void MKeybWnd::MarkCells(int col, int row, int count) {
  const int k = m_i32KeyWidth;
  MRect rc{CellX(col), CellY(row), CellX(col) + count * (k + 1) - 1, CellY(row) + k};
  m_DC.m_rcClip = m_rcWindow;
  m_DC.InvertRect(&rc);
}

void MKeybWnd::MarkKey(int col, int row) {
  int first = 0, count = 1;
  KeyRun(col, row, &first, &count);
  const u32 code = GetKeyCode(col, row);
  if (code == KBC_ENTER && row + 1 < MKEYB_ROWS && GetKeyCode(col, row + 1) == KBC_ENTER) {
    // The two cells of a high Enter key and the line between them.
    const int k = m_i32KeyWidth;
    MRect rc{CellX(first), CellY(row), CellX(first) + count * (k + 1) - 1, CellY(row) + 2 * (k + 1) - 1};
    m_DC.m_rcClip = m_rcWindow;
    m_DC.InvertRect(&rc);
    return;
  }
  if (code == KBC_ENTER && row > 0 && GetKeyCode(col, row - 1) == KBC_ENTER) {
    MarkKey(col, row - 1);
    return;
  }
  MarkCells(first, row, count);
}

int MKeybWnd::GetCharPos(int x, bool toX, int pos) {
  // The shown characters run from the first visible one to the last shown
  // one; the x of a position is the left edge of the character behind it,
  // a point past the shown ones gives 0.
  const int left = m_rcWindow.left + m_i32TextFieldLeft + 2;
  const int first = std::max(1, m_i32FirstVisible) - 1;
  int cx = left;
  for (int i = first; i < m_i32LastChar; ++i) {
    if (toX && i == pos) return cx;
    const int w = CharWidth(&m_DC, m_bMasked ? '*' : static_cast<u8>(m_acText[i]));
    if (!toX && x < cx + w) return i + 1;
    cx += w;
  }
  return toX ? cx : 0;
}

void MKeybWnd::DrawTextField() {
  vDrawPrep();
  const int k = m_i32KeyWidth;
  const int l = m_rcWindow.left + m_i32TextFieldLeft, t = m_rcWindow.top + m_i32TextRowTop;
  const int r = m_rcWindow.right - m_i32RightMargin - 1, b = t + k;
  FillRect(&m_DC, l + 1, t + 1, r, b, kWhite);
  FrameOutside(&m_DC, l + 1, t + 1, r, b);
  m_bCursorOn = false;

  // The part of the text that fits between l + 2 and r - 2 follows the
  // cursor: it keeps its first character while the cursor stays in sight,
  // starts at the cursor when the cursor moves before it, ends at the
  // cursor when the cursor moves past its end, and shows the whole end of
  // the text whenever that fits (a cursor at the end shows the longest end).
  u8 shown[MKEYB_TEXT_SIZE];
  for (int i = 0; i < m_i32TextLen; ++i) shown[i] = m_bMasked ? '*' : static_cast<u8>(m_acText[i]);
  shown[m_i32TextLen] = 0;
  const int room = (r - 2) - (l + 2);
  const int cursor = std::clamp(m_i32Cursor, 0, m_i32TextLen);
  int first = std::clamp(m_i32FirstVisible - 1, 0, m_i32TextLen);
  if (cursor < first) first = cursor;
  int width = 0;
  for (int i = first; i < cursor; ++i) width += CharWidth(&m_DC, shown[i]);
  while (width > room && first < cursor) width -= CharWidth(&m_DC, shown[first++]);
  int tail = 0;
  for (int i = first; i < m_i32TextLen; ++i) tail += CharWidth(&m_DC, shown[i]);
  while (first > 0) {
    const int w = CharWidth(&m_DC, shown[first - 1]);
    if (tail + w > room) break;
    tail += w;
    --first;
  }
  int last = first;
  for (width = 0; last < m_i32TextLen; ++last) {
    const int w = CharWidth(&m_DC, shown[last]);
    if (width + w > room) break;
    width += w;
  }
  shown[last] = 0;
  m_i32FirstVisible = first + 1;
  m_i32LastChar = last;

  const int h = m_DC.GetTextHeight();
  const int ty = t + (k + 1 - h) / 2;
  {
    TextSettings text(&m_DC, MFW_TA_LEFT | MFW_TA_TOP);
    m_DC.TextOut(l + 2, ty, &shown[first]);
  }

  m_i32CursorY = ty;
  if (m_i32Cursor < first)
    m_i32CursorX = 0;
  else
    m_i32CursorX = GetCharPos(0, true, m_i32Cursor);

  if (bHasSelection()) {
    const int s = std::max(m_i32SelStart - 1, first);
    const int e = std::min(m_i32SelEnd, m_i32LastChar);
    if (s < e) {
      MRect rc{GetCharPos(0, true, s), ty, GetCharPos(0, true, e), ty + h};
      m_DC.InvertRect(&rc);
    }
  }
}

// ---- life cycle -------------------------------------------------------------------

bool MKeybWnd::OnCreate() {
  const MRect& w = m_rcWindow;
  const int L = w.left, T = w.top, R = w.right, B = w.bottom;
  const int k = std::max(1, std::min((R - 16 - L) / 15, (B - 17 - T) / 6));
  m_i32KeyWidth = m_i32KeyHeight = k;
  m_i32KeyFieldLeft = (R - L - 16 - 15 * k) / 2;
  m_i32RightMargin = R - L - 16 - 15 * k - m_i32KeyFieldLeft;
  const int m = (B - T - 17 - 6 * k) / 2;
  m_i32TextRowTop = m + 5;
  m_i32KeyFieldTop = k + m + 11;
  m_i32BottomMargin = B - T - 17 - 6 * k - m;
  m_i32TextFieldLeft = m_i32KeyFieldLeft + 2 * k + 2;
  m_i32PressedCol = m_i32PressedRow = -1;
  m_bEscPressed = false;
  bSetTimer(MKEYB_TIMER_BLINK, MKEYB_BLINK_MS);
  m_DC.SetFont(kKeyFont);
  MWnd* prev = theSystem.SetFocus(this);
  m_pPrevFocus = prev != this ? prev : nullptr;
  return MDialog::OnCreate();
}

bool MKeybWnd::OnDestroy() {
  bKillTimer(MKEYB_TIMER_BLINK);
  MWnd* prev = m_pPrevFocus;
  m_pPrevFocus = nullptr;
  m_i32PressedCol = m_i32PressedRow = -1;
  m_bEscPressed = false;
  m_i32CursorX = m_i32CursorY = 0;
  if (MfwIsWindowAlive(prev)) theSystem.SetFocus(prev);
  return MDialog::OnDestroy();
}

void MKeybWnd::OnTimer(u16 id) {
  if (id != MKEYB_TIMER_BLINK || !m_i32CursorX || !m_i32CursorY) return;
  MRect rc{m_i32CursorX, m_i32CursorY + 2, m_i32CursorX + 1, m_i32CursorY - 2 + m_DC.GetTextHeight()};
  m_DC.m_rcClip = m_rcWindow;
  m_DC.InvertRect(&rc);
  m_bCursorOn = !m_bCursorOn;
}

// ---- pen and keys -----------------------------------------------------------------

bool MKeybWnd::OnPenDown(int x, int y) {
  PenUpDown(false, x, y);
  return true;
}

void MKeybWnd::OnPenUp(int x, int y) {
  MWnd::OnPenUp(x, y);
  PenUpDown(true, x, y);
}

void MKeybWnd::PenUpDown(bool up, int x, int y) {
  const int L = m_rcWindow.left, R = m_rcWindow.right;
  const int k = m_i32KeyWidth;

  // A press ends on every release, wherever it lands: the pressed key and
  // the Esc key go back to their normal look first.
  int pressedCol = -1, pressedRow = -1;
  if (up) {
    pressedCol = m_i32PressedCol;
    pressedRow = m_i32PressedRow;
    if (pressedCol >= 0) MarkKey(pressedCol, pressedRow);
    m_i32PressedCol = m_i32PressedRow = -1;
    if (m_bEscPressed) {
      m_bEscPressed = false;
      DrawEscKey();
    }
  }

  if (bInTextRow(y) && x > L + m_i32TextFieldLeft && x < R - m_i32TextFieldLeft) {
    const int p = GetCharPos(x, false, 0);
    if (p == 0) {
      // Past the shown characters: behind the last one shown.
      m_i32SelStart = m_i32SelEnd = 0;
      m_i32Cursor = m_i32LastChar;
    } else if (!up) {
      m_i32Cursor = p - 1;
      m_i32SelStart = m_i32SelEnd = p;
    } else if (p < m_i32SelStart) {
      m_i32SelStart = p;
      m_i32Cursor = m_i32SelEnd;
    } else {
      m_i32SelEnd = p;
      m_i32Cursor = p;
    }
    DrawTextField();
    return;
  }

  if (bInTextRow(y) && x > L + m_i32KeyFieldLeft && x < EscRight() + 1) {
    if (!up) {
      m_bEscPressed = true;
      DrawEscKey();
    } else {
      HandleEscape();
    }
    return;
  }

  // The key field.
  const int dx = x - L - m_i32KeyFieldLeft, dy = y - m_rcWindow.top - m_i32KeyFieldTop;
  if (dx < 0 || dy < 0 || k <= 0) return;
  int col = dx / (k + 1);
  const int row = dy / (k + 1);
  if (m_bSplit && col >= 4 && col <= 7) col = (dx + k / 2) / (k + 1);
  const bool onLine = dy % (k + 1) == k;
  if (onLine || row > MKEYB_ROWS - 1 || col > MKEYB_COLS - 1 || (m_bSplit && col == 4)) return;

  if (!up) {
    m_i32PressedCol = col;
    m_i32PressedRow = row;
    MarkKey(col, row);
    return;
  }
  if (pressedCol == col && pressedRow == row) KeyAction(GetKeyCode(col, row));
}

void MKeybWnd::KeyAction(u32 code) {
  switch (code) {
    case KBC_CAPS:
      m_bCapsLock = !m_bCapsLock;
      DrawKeyField(true);
      return;
    case KBC_SHIFT:
      m_bShift = !m_bShift;
      DrawKeyField(true);
      return;
    case KBC_ALTGR:
      m_bAltGr = !m_bAltGr;
      DrawKeyField(true);
      return;
    case KBC_BACK:
      HandleBack();
      return;
    case KBC_ENTER:
      HandleReturn();
      return;
    case KBC_SPLIT:
      m_bSplit = !m_bSplit;
      RedrawWindow();
      return;
    default:
      break;
  }
  const u8 ch = u8CharOfCode(code);
  if (!ch) return;
  if (m_bShift) {
    // Shift acts on one character.
    m_bShift = false;
    DrawKeyField(true);
  }
  TypeChar(ch);
}

void MKeybWnd::RemoveSelection() {
  const int s = std::max(1, m_i32SelStart);
  const int e = std::min(m_i32SelEnd, m_i32TextLen);
  if (e >= s) {
    std::memmove(&m_acText[s - 1], &m_acText[e], m_i32TextLen - e + 1);
    m_i32TextLen -= e - s + 1;
  }
  m_i32Cursor = std::min(s - 1, m_i32TextLen);
  m_i32SelStart = m_i32SelEnd = 0;
}

void MKeybWnd::TypeChar(u8 ch) {
  if (!ch) return;
  const int limit = std::min(m_i32MaxLen - 1, static_cast<int>(MKEYB_MAX_TEXT));
  const bool replace = bHasSelection();
  // A selection that the character replaces makes room for it.
  int after = m_i32TextLen + 1;
  if (replace) after -= std::min(m_i32SelEnd, m_i32TextLen) - m_i32SelStart + 1;
  if (after > limit) return;
  if (replace) RemoveSelection();
  m_i32Cursor = std::clamp(m_i32Cursor, 0, m_i32TextLen);
  std::memmove(&m_acText[m_i32Cursor + 1], &m_acText[m_i32Cursor], m_i32TextLen - m_i32Cursor + 1);
  m_acText[m_i32Cursor] = static_cast<char>(ch);
  ++m_i32TextLen;
  ++m_i32Cursor;
  if (bRunning()) DrawTextField();
}

void MKeybWnd::HandleBack() {
  if (m_i32TextLen == 0 || m_i32Cursor == 0) return;
  if (bHasSelection()) {
    RemoveSelection();
  } else {
    m_i32Cursor = std::min(m_i32Cursor, m_i32TextLen);
    std::memmove(&m_acText[m_i32Cursor - 1], &m_acText[m_i32Cursor], m_i32TextLen - m_i32Cursor + 1);
    --m_i32TextLen;
    --m_i32Cursor;
  }
  if (bRunning()) DrawTextField();
}

void MKeybWnd::HandleDelete() {
  if (m_i32TextLen == 0 || m_i32Cursor >= m_i32TextLen) return;
  if (bHasSelection()) {
    RemoveSelection();
  } else {
    std::memmove(&m_acText[m_i32Cursor], &m_acText[m_i32Cursor + 1], m_i32TextLen - m_i32Cursor);
    --m_i32TextLen;
  }
  if (bRunning()) DrawTextField();
}

void MKeybWnd::HandleReturn() {
  if (m_pCallerBuf && m_i32MaxLen >= 1) {
    const int n = std::min(m_i32TextLen, m_i32MaxLen - 1);
    std::memcpy(m_pCallerBuf, m_acText, n);
    m_pCallerBuf[n] = 0;
  }
  m_pCallerBuf = nullptr;
  EndDialog(MKEYB_ENTER);
}

void MKeybWnd::HandleEscape() {
  m_pCallerBuf = nullptr;
  EndDialog(MKEYB_ESCAPE);
}

void MKeybWnd::OnChar(u16 flags, u32 key) {
  if (!(flags & 1)) return;
  if (const u32 ch = u32KeyChar(key)) {
    // A typed character replaces the selection, as a tap on a key does. It
    // goes in as its byte in the language's code page, as the keys of the
    // on-screen layouts do; a character the code page or the keyboard's font
    // cannot show types nothing.
    u8 byte = 0;
    if (!bCharInCodePage(ch, i32LanguageCodePage(MfwGetLanguage()), &byte)) return;
    tagFONT font;
    if (!MfwSelectFont(&font, kKeyFont, 0) || !MfwFontHasGlyph(&font, byte)) return;
    TypeChar(byte);
    return;
  }
  switch (key) {
    case MKEY_ESCAPE:
      HandleEscape();
      break;
    case MKEY_BACKSPACE:
      HandleBack();
      break;
    case MKEY_RETURN:
      HandleReturn();
      break;
    case MKEY_DELETE:
      HandleDelete();
      break;
    default: {
      // The cursor keys move the cursor within 0..length and end the
      // selection, so the offered text can be kept and typed after: Left
      // and Right by one, Home and Up to the start, End and Down to the end.
      i32 to;
      switch (key) {
        case MKEY_LEFT:
        case MKEY_KP_LEFT:
          to = m_i32Cursor - 1;
          break;
        case MKEY_RIGHT:
        case MKEY_KP_RIGHT:
          to = m_i32Cursor + 1;
          break;
        case MKEY_HOME:
        case MKEY_KP_HOME:
        case MKEY_UP:
        case MKEY_KP_UP:
          to = 0;
          break;
        case MKEY_END:
        case MKEY_KP_END:
        case MKEY_DOWN:
        case MKEY_KP_DOWN:
          to = m_i32TextLen;
          break;
        default:
          return;
      }
      m_i32Cursor = std::clamp(to, 0, m_i32TextLen);
      m_i32SelStart = m_i32SelEnd = m_i32Cursor;
      if (bRunning()) DrawTextField();
      break;
    }
  }
}

// ---- the system manager's keyboard --------------------------------------------------

MKeybWnd& MSystemMgr::GetKeybWnd() {
  // One keyboard for the whole run, built on first use.
  static MKeybWnd keyboard;
  return keyboard;
}

bool MSystemMgr::ShowKeyboard(MWnd* owner, int mode, char* text, int size) {
  MKeybWnd& kb = GetKeybWnd();
  // One entry at a time: a keyboard already running is not taken over.
  if (kb.IsRunning() || MfwIsWindowAlive(&kb)) return false;
  kb.SetMode(mode);
  if (!kb.SetKBTextP(text, size)) return false;
  const int h = MKeybWnd::GetKBHeight(800);
  kb.MoveWindow(0, 480 - h, 800, h, false);
  if (mode & MKEYB_MODE_SELECT_ALL) kb.SelectAll();
  MCmdTarget* o = owner ? static_cast<MCmdTarget*>(owner) : static_cast<MCmdTarget*>(GetFocus());
  const int result = kb.CreateModal(o, MKEYB_WND_ID, 0, nullptr);
  // The edited text (perhaps a password) never outlives the run.
  kb.ClearText();
  return result == MKEYB_ENTER;
}
