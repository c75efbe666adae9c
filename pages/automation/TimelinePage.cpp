/*
 * Edits a duration and a loop count that the caller puts into the public members and later reads
 * back. A button notification changes a member in i64OnPageNotify, then vRefreshControls comes
 * back through vFillControls to vFieldTexts, which makes both texts. The duration field takes a
 * detour: its press posts a second notification, and that one opens the time picker. The members
 * must be set before the dialog is initialised, because OnInitDialog derives the step index from
 * the grid step.
 */
#include "TimelinePage.h"

#include <cstdio>
#include <cstring>

#include "MAppText.h"
#include "MApplication.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "TimelineView.h"

namespace {
enum {
  STR_DURATION = 603,
  STR_LOOP = 608,
  BMP_UP = 7273,
  BMP_DOWN = 7274,
  BITMAP_MODE = 261,
  REPEAT_MS = 200,
  FIELD_BORDER = 219,
  BUTTON_FONT = 10,
  TIME_PICKER = 168,
  DAY = 86400,
};
// Notification code the page posts to itself; it arrives in i64OnPageNotify like those of the
// controls.
const u16 kOpenPicker = 4002;

}  // namespace

TimelinePage::TimelinePage() = default;
TimelinePage::~TimelinePage() = default;

const tagPAGECTRL* TimelinePage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {ID_DURATION, MFW_CLASS_STATICTEXT},  {ID_DURATION_UP, MFW_CLASS_BUTTON},
      {ID_DURATION_DOWN, MFW_CLASS_BUTTON}, {ID_LOOPS, MFW_CLASS_STATICTEXT},
      {ID_LOOPS_UP, MFW_CLASS_BUTTON},      {ID_LOOPS_DOWN, MFW_CLASS_BUTTON},
      {MDLG_OK, MFW_CLASS_BUTTON},          {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

bool TimelinePage::OnInitDialog() {
  SetMDialogBackgroundColor(146, false);
  SetDlgItemBorderColor(ID_DURATION, FIELD_BORDER, false);
  SetDlgItemBorderColor(ID_LOOPS, FIELD_BORDER, false);
  SetDlgItemFont(MDLG_OK, BUTTON_FONT, false);
  SetDlgItemFont(MDLG_CANCEL, BUTTON_FONT, false);
  SetDlgItemBitmap(ID_DURATION_UP, BMP_UP, BITMAP_MODE, false);
  SetDlgItemBitmap(ID_LOOPS_UP, BMP_UP, BITMAP_MODE, false);
  SetDlgItemBitmap(ID_DURATION_DOWN, BMP_DOWN, BITMAP_MODE, false);
  SetDlgItemBitmap(ID_LOOPS_DOWN, BMP_DOWN, BITMAP_MODE, false);
  SetDlgItemAutoRepeat(ID_DURATION_UP, REPEAT_MS);
  SetDlgItemAutoRepeat(ID_DURATION_DOWN, REPEAT_MS);
  // The index is 8 for a grid step above 3600, one past the table, so it is limited to 7 before
  // i64OnPageNotify uses it as a subscript. A grid step of 60 gives index 2, one of 0 gives index
  // 0.
  m_i32StepIndex = i32TimelineZoomIndex(m_i32GridStep);
  if (m_i32StepIndex > TIMELINE_ZOOM_STEPS - 1) m_i32StepIndex = TIMELINE_ZOOM_STEPS - 1;
  return MPageDlg::OnInitDialog();
}

bool TimelinePage::OnDestroy() {
  // Sent for OK and Cancel alike and without a result, so the parent learns only that the page has
  // gone.
  if (m_pParent) m_pParent->i64SendMsg(TIMELINE_CLOSED_MSG, 0, 0);
  return MPageDlg::OnDestroy();
}

void TimelinePage::vFieldTexts(char* duration, char* loops, int size) {
  // The minimum is written back to the member, so merely showing the page can change the length
  // the caller reads. One minute stepped down gives 0, which becomes 20 here and shows as 00:00.
  if (m_i32Length < TIMELINE_MIN_LENGTH) m_i32Length = TIMELINE_MIN_LENGTH;
  const char* fmt = pszAppText(STR_DURATION, "%02d:%02d");
  // The call below passes two ints. A %s in the application's text would read one of them as a
  // pointer, and a %% would leave one unused, so such a text gives way to the default.
  if (std::strchr(fmt, 's') || std::strstr(fmt, "%%")) fmt = "%02d:%02d";
  std::snprintf(duration, static_cast<size_t>(size), fmt, static_cast<int>(m_i32Length / 3600 % 24),
                static_cast<int>(m_i32Length / 60 % 60));
  if (m_i32Loops == 0)
    std::snprintf(loops, static_cast<size_t>(size), "%s", pszAppText(STR_LOOP, "Loop"));
  else
    std::snprintf(loops, static_cast<size_t>(size), "%d", static_cast<int>(m_i32Loops));
}

void TimelinePage::vFillControls() {
  char duration[32], loops[64];
  vFieldTexts(duration, loops, 32);
  SetDlgItemText(ID_DURATION, reinterpret_cast<const u8*>(duration), false);
  SetDlgItemText(ID_LOOPS, reinterpret_cast<const u8*>(loops), false);
}

void TimelinePage::vPickDuration() {
  // The picker shows the clock time of the end, not the length. With a start of 3600 and a length
  // of 1800 it opens at 01:30:00; picking 02:00:00 then stores 7200 - 3600 = 3600.
  const i32 end = m_i32Start + m_i32Length;
  MTimePickerDlg picker;
  picker.m_u8Hour = static_cast<u8>(end / 3600 % 24);
  picker.m_u8Minute = static_cast<u8>(end / 60 % 60);
  picker.m_u8Second = static_cast<u8>(end % 60);
  if (picker.CreateModal(this, TIME_PICKER, MDLG_CENTER, nullptr) != MDLG_OK) return;
  m_i32Length = picker.m_u8Hour * 3600 + picker.m_u8Minute * 60 + picker.m_u8Second - m_i32Start;
  vRefreshControls();
}

i64 TimelinePage::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == kOpenPicker) {
    vPickDuration();
    return 0;
  }
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  if (code == NN_TEXTPRESSED) {
    if (id != ID_DURATION) return 0;
    // Posted rather than called, so that the modal picker does not run inside the text control's
    // own notification.
    vPostMsg(MFWMSG_NOTIFY, kOpenPicker, 0);
    return 1;
  }
  if (code == NN_BUTTONREPEAT || code == NN_CLICKED) {
    const i32 k = code == NN_BUTTONREPEAT ? 5 : 1;
    const i32 zoom = g_ai32TimelineZoomSteps[m_i32StepIndex];
    // Zooms below a minute step by 60 s, coarser ones by their own grid. With a grid of 300 s a
    // click moves 5 minutes and a repeat tick 25.
    const i32 step = zoom > 60 ? zoom : 60;
    bool changed = true;
    switch (id) {
      case ID_DURATION_UP:
        m_i32Length = (m_i32Length + DAY + k * step) % DAY;
        break;
      case ID_DURATION_DOWN:
        // DAY is added before the remainder because % keeps the sign of a negative value. From 20
        // s a click down by 60 gives 86360, which shows as 23:59.
        m_i32Length = ((m_i32Length + DAY - k * step) % DAY + DAY) % DAY;
        break;
      case ID_LOOPS_UP:
        // Seven values, 0 to 6, in a ring: up from 6 gives 0 and down from 0 gives 6. Repeat ticks
        // leave the count alone.
        if (code == NN_CLICKED) m_i32Loops = (m_i32Loops + 7 + 1) % 7;
        break;
      case ID_LOOPS_DOWN:
        if (code == NN_CLICKED) m_i32Loops = (m_i32Loops + 7 - 1) % 7;
        break;
      default:
        // Other ids, OK and Cancel among them, must reach the base class below.
        changed = false;
        break;
    }
    if (changed) {
      vRefreshControls();
      return 0;
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
