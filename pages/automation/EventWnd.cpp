/*
 * Edits the time, target and fade of one event in the members the caller filled, which are also
 * the result it reads back. Arrows go through vStep; a tap on a field posts a message that opens a
 * number pad. Both routes change a member and refresh the fields, so the members and the display
 * stay in step. One class serves several templates, so the code asks which controls exist before
 * it touches them. Times are held from the sequence start, and the offset is added for display
 * alone.
 */
#include "EventWnd.h"

#include <cstdio>
#include <cstring>

#include "MAppText.h"
#include "MApplication.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

// An event stores the position in this table, not the milliseconds, so reordering the entries
// would change the meaning of existing events.
const i32 FADINGTABLE[FADE_INDEXES] = {0,     700,   1000,  1400,  2000,  2800,  4000,  5700, 8000,
                                       11000, 16000, 22600, 32000, 45000, 64000, 90000, -1};

namespace {
enum {
  STR_FADE = 610,
  BMP_UP = 7273,
  BMP_DOWN = 7274,
  BITMAP_MODE = 261,
  REPEAT_MS = 200,
  FIELD_BORDER = 219
};
const u16 kOpenPad = 4001;  // posted by a tap on a field: the pad opens after the pen is up
// Hours, minutes, seconds: the same order as kUnit and the hms texts, so one index serves them
// together.
const int kTimeFields[3] = {EventWnd::ID_HOURS, EventWnd::ID_MINUTES, EventWnd::ID_SECONDS};
const int kUnit[3] = {3600, 60, 1};

bool bNumberingFromOne() {
  const MdimoraAppData* d = ptGetAppData();
  return d && d->m_u32NumberingFromOne == 1;
}
}  // namespace

EventWnd::EventWnd() = default;
EventWnd::~EventWnd() = default;

const tagPAGECTRL* EventWnd::ptUsedControls(int* count) const {
  // Time fields first, then the target's, then the fade's: each template
  // holds a run of them.
  enum { T = MFW_CLASS_STATICTEXT, B = MFW_CLASS_BUTTON };
  // The time controls stand twice so that each template finds its set as one unbroken run: 0-11
  // time and target, 12-14 fade, 15-23 time again. Starting at 12 gives the fade alone with a
  // count of 3, or fade and time with a count of 12.
  static const tagPAGECTRL kCtrls[] = {
      {ID_HOURS, T},      {ID_MINUTES, T},     {ID_SECONDS, T},      {ID_HOURS_UP, B},     {ID_MINUTES_UP, B},
      {ID_SECONDS_UP, B}, {ID_HOURS_DOWN, B},  {ID_MINUTES_DOWN, B}, {ID_SECONDS_DOWN, B}, {ID_TARGET, T},
      {ID_TARGET_UP, B},  {ID_TARGET_DOWN, B}, {ID_FADE, T},         {ID_FADE_UP, B},      {ID_FADE_DOWN, B},
      {ID_HOURS, T},      {ID_MINUTES, T},     {ID_SECONDS, T},      {ID_HOURS_UP, B},     {ID_MINUTES_UP, B},
      {ID_SECONDS_UP, B}, {ID_HOURS_DOWN, B},  {ID_MINUTES_DOWN, B}, {ID_SECONDS_DOWN, B},
  };
  switch (m_u16Id) {
    case EVENTWND_SEQUENCE:  // time and target
      *count = 12;
      return kCtrls;
    case EVENTWND_TIME_FADE:  // fade and time
      *count = 12;
      return kCtrls + 12;
    case EVENTWND_FADE:
      *count = 3;
      return kCtrls + 12;
    default:
      *count = 15;
      return kCtrls;
  }
}

bool EventWnd::OnInitDialog() {
  SetMDialogBackgroundColor(146, false);
  for (int id : {ID_HOURS, ID_MINUTES, ID_SECONDS, ID_TARGET, ID_FADE})
    if (GetDlgItem(id)) SetDlgItemBorderColor(id, FIELD_BORDER, false);
  for (int id : {ID_HOURS_UP, ID_MINUTES_UP, ID_SECONDS_UP, ID_TARGET_UP, ID_FADE_UP, ID_HOURS_DOWN,
                 ID_MINUTES_DOWN, ID_SECONDS_DOWN, ID_TARGET_DOWN, ID_FADE_DOWN}) {
    if (!GetDlgItem(id)) continue;
    const bool up = id == ID_HOURS_UP || id == ID_MINUTES_UP || id == ID_SECONDS_UP || id == ID_TARGET_UP ||
                    id == ID_FADE_UP;
    SetDlgItemBitmap(id, up ? BMP_UP : BMP_DOWN, BITMAP_MODE, false);
    SetDlgItemAutoRepeat(id, REPEAT_MS);
  }
  return MPageDlg::OnInitDialog();
}

// Splits the shown time by division: 3725 s gives 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 %
// 60 = 5, shown as 01, 02, 05. SIZE bounds both the target and the fade buffer, so it must fit the
// smaller one.
void EventWnd::vFieldTexts(char hms[3][8], char* target, char* fade, int size) const {
  const i32 shown = m_i32Time + m_i32TimeOffset;
  std::snprintf(hms[0], 8, "%02d", static_cast<int>(shown / 3600));
  std::snprintf(hms[1], 8, "%02d", static_cast<int>(shown / 60 % 60));
  std::snprintf(hms[2], 8, "%02d", static_cast<int>(shown % 60));
  std::snprintf(target, static_cast<size_t>(size), "%u",
                static_cast<unsigned>(m_u32Target + (bNumberingFromOne() ? 1 : 0)));
  if (m_u8Fade >= FADE_INDEX_NONE) {
    std::snprintf(fade, static_cast<size_t>(size), "-");
  } else {
    // The resource's format takes one double; anything else is not used.
    const char* fmt = pszAppText(STR_FADE, "%g s");
    const char* conv = std::strstr(fmt, "%g");
    // The three tests reject a text without "%g", one with a further '%' after it and one with a
    // '%' before it. Without them snprintf could read arguments that were not passed. Index 3 then
    // gives 1400 / 1000.0, "1.4 s".
    if (!conv || std::strchr(conv + 2, '%') || std::strchr(fmt, '%') != conv) fmt = "%g s";
    std::snprintf(fade, static_cast<size_t>(size), fmt, FADINGTABLE[m_u8Fade] / 1000.0);
  }
}

void EventWnd::vFillControls() {
  char hms[3][8], target[16], fade[32];
  vFieldTexts(hms, target, fade, 16);
  for (int k = 0; k < 3; ++k)
    if (GetDlgItem(kTimeFields[k]))
      SetDlgItemText(kTimeFields[k], reinterpret_cast<const u8*>(hms[k]), false);
  if (GetDlgItem(ID_TARGET)) SetDlgItemText(ID_TARGET, reinterpret_cast<const u8*>(target), false);
  if (GetDlgItem(ID_FADE)) SetDlgItemText(ID_FADE, reinterpret_cast<const u8*>(fade), false);
}

// The upper limit is applied first, so a negative maximum still ends at 0.
i32 EventWnd::i32ClampTime(i32 t) const {
  if (t > m_i32MaxTime) t = m_i32MaxTime;
  return t < 0 ? 0 : t;
}

void EventWnd::vStep(int id) {
  // Targets run from 0 to 98 for sequences and from 0 to 15 for scenes.
  const u32 targets = m_bSequence ? 99 : 16;
  switch (id) {
    case ID_HOURS_UP:
    case ID_MINUTES_UP:
    case ID_SECONDS_UP:
      // The distance from the first arrow's id picks the unit, so the three ids must stay
      // consecutive. At 3590 s of a 3600 s sequence, hours up gives 7190 and is cut to 3600.
      m_i32Time = i32ClampTime(m_i32Time + kUnit[id - ID_HOURS_UP]);
      break;
    case ID_HOURS_DOWN:
    case ID_MINUTES_DOWN:
    case ID_SECONDS_DOWN:
      m_i32Time = i32ClampTime(m_i32Time - kUnit[id - ID_HOURS_DOWN]);
      break;
    case ID_TARGET_UP:
      m_u32Target = (m_u32Target + 1) % targets;
      break;
    case ID_TARGET_DOWN:
      // Adding targets - 1 steps back without taking the unsigned value below zero: scene 0
      // becomes 15.
      m_u32Target = (m_u32Target + targets - 1) % targets;
      break;
    case ID_FADE_UP:
      // The fade wraps over 17 values, "no fade" included: up from 16 gives 0 and down from 0
      // gives 16.
      m_u8Fade = static_cast<u8>((m_u8Fade + 1) % FADE_INDEXES);
      break;
    case ID_FADE_DOWN:
      m_u8Fade = static_cast<u8>((m_u8Fade + FADE_INDEXES - 1) % FADE_INDEXES);
      break;
    default:
      return;
  }
  vRefreshControls();
}

// The pad edits one part of the displayed time, so the result is applied as a difference and the
// offset need not be taken out. With offset 28800 and time 600 the page shows 08:10:00; typing 25
// minutes adds (25 - 10) * 60 and gives 1500.
void EventWnd::vTypeTime(int field) {
  const i32 shown = m_i32Time + m_i32TimeOffset;
  const int parts[3] = {static_cast<int>(shown / 3600), static_cast<int>(shown / 60 % 60),
                        static_cast<int>(shown % 60)};
  MNumPad pad;
  pad.m_dValue = parts[field];
  pad.m_dStartValue = parts[field];
  pad.m_pszFormat = "%d";
  if (pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER | MDLG_NO_DIM, nullptr) != MDLG_OK) return;
  const int v = MNumPad::i32Truncated(pad.m_dValue);
  // A number outside the part's range is dropped, and the time stays as it was.
  if (v < 0 || v >= (field == 0 ? 24 : 60)) return;
  // A typed time is kept within the sequence like the arrows keep it, so an
  // event never lands beyond the length where it would never fire.
  m_i32Time = i32ClampTime(m_i32Time + (v - parts[field]) * kUnit[field]);
  vRefreshControls();
}

// The pad works in the shown numbering and the member counts from 0. When numbering starts at one,
// typing 1 stores 0, while typing 0 gives -1 and is refused.
void EventWnd::vTypeTarget() {
  const int shift = bNumberingFromOne() ? 1 : 0;
  MNumPad pad;
  pad.m_dValue = static_cast<double>(m_u32Target + shift);
  pad.m_dStartValue = pad.m_dValue;
  pad.m_pszFormat = "%d";
  if (pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER | MDLG_NO_DIM, nullptr) != MDLG_OK) return;
  const int v = MNumPad::i32Truncated(pad.m_dValue) - shift;
  if (v >= 0 && v < (m_bSequence ? 99 : 16)) m_u32Target = static_cast<u32>(v);
  vRefreshControls();
}

i64 EventWnd::i64OnPageNotify(u16 code, i64 lParam) {
  // In this message lParam is a control id, not a window pointer, so it must be handled before the
  // cast below.
  if (code == kOpenPad) {
    if (lParam == ID_TARGET)
      vTypeTarget();
    else if (lParam >= ID_HOURS && lParam <= ID_SECONDS)
      vTypeTime(static_cast<int>(lParam - ID_HOURS));
    return 0;
  }
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  if (code == NN_TEXTPRESSED) {
    if (id == ID_TARGET || (id >= ID_HOURS && id <= ID_SECONDS)) {
      vPostMsg(MFWMSG_NOTIFY, kOpenPad, id);
      return 1;
    }
    return 0;
  }
  if ((code == NN_BUTTONREPEAT || code == NN_CLICKED) && id != MDLG_OK) {
    vStep(id);
    // A repeat ends here, while a click goes on to the base class after its step.
    if (code == NN_BUTTONREPEAT) return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
