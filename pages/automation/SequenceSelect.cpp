/*
 * Steps through one numbered list that joins the offered kinds and shows the entry at the current
 * index. The three kind flags decide both the length of the list and what a number means, so the
 * caller must read the index back with the same flags it set. A press of a step button moves the
 * index and asks for a refresh; vFillControls then builds the text from the application data.
 */
#include "SequenceSelect.h"

#include <cstdio>
#include <cstring>

#include "MAppText.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
enum {
  STR_SQ = 800,
  STR_SDL = 803,
  STR_SDLL = 805,
  STR_PLAN_NAME = 518,
  STR_LOAD_SEQUENCE = 854,
  STR_SAVE_SEQUENCE = 855,
  STR_LOAD_SCHEDULE = 856,
  STR_SAVE_SCHEDULE = 857,
  BMP_NEXT = 223,
  BMP_PREV = 224,
  REPEAT_MS = 200,
  BUTTON_FONT = 10,
  SEQUENCES = 99,
  SCHEDULES = 7,
};

}  // namespace

SequenceSelect::SequenceSelect() = default;
SequenceSelect::~SequenceSelect() = default;

const tagPAGECTRL* SequenceSelect::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {{ID_FORWARD, MFW_CLASS_BUTTON},
                                       {ID_BACK, MFW_CLASS_BUTTON},
                                       {ID_TEXT, MFW_CLASS_STATICTEXT},
                                       {MDLG_OK, MFW_CLASS_BUTTON},
                                       {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

int SequenceSelect::i32Total() const {
  return (m_bSequences ? SEQUENCES : 0) + (m_bSchedules ? SCHEDULES : 0) + (m_bPlan ? 1 : 0);
}

// The text is copied into a member because the returned pointer must outlive the call. A caption
// mode other than load or save leaves id at 0 and gives an empty caption.
const u8* SequenceSelect::GetCaptionText() {
  u16 id = 0;
  if (m_u8CaptionMode == CAPTION_LOAD) id = m_bSchedules ? STR_LOAD_SCHEDULE : STR_LOAD_SEQUENCE;
  if (m_u8CaptionMode == CAPTION_SAVE) id = m_bSchedules ? STR_SAVE_SCHEDULE : STR_SAVE_SEQUENCE;
  std::snprintf(m_szCaption, sizeof m_szCaption, "%s", id ? pszAppText(id, "") : "");
  return reinterpret_cast<const u8*>(m_szCaption);
}

void SequenceSelect::GetSequenceString(char* text, int size, u16 index, bool schedules, bool sequences,
                                       bool plan) {
  if (!text || size <= 0 || index == 65535) return;
  const MdimoraAppData* data = ptGetAppData();
  char number[32];
  int i = index;
  if (sequences) {
    if (i < SEQUENCES) {
      std::snprintf(number, sizeof number, pszAppNumberFormat(STR_SQ, "SQ%d"), i + 1);
      // The precision stops the read after APP_TEXT_FIELD bytes, so a name that fills its field
      // needs no terminator.
      std::snprintf(text, static_cast<size_t>(size), "%s:\n%.*s", number, APP_TEXT_FIELD,
                    data ? data->m_au8UserSequenceName[i] : "");
      return;
    }
    // Makes the index relative to the next kind offered. With all kinds on, index 103 becomes 103
    // - 99 = 4 here and shows SDL5; 106 goes on to 106 - 99 - 7 = 0, the plan.
    i -= SEQUENCES;
  }
  if (schedules) {
    if (i < SCHEDULES) {
      std::snprintf(number, sizeof number, pszAppNumberFormat(STR_SDL, "SDL%d"), i + 1);
      std::snprintf(text, static_cast<size_t>(size), "%s:\n%.*s", number, APP_TEXT_FIELD,
                    data ? data->m_au8WeekdayProgramName[i] : "");
      return;
    }
    i -= SCHEDULES;
  }
  if (plan) {
    std::snprintf(number, sizeof number, pszAppNumberFormat(STR_SDLL, "SDLL%d "), i + 1);
    std::snprintf(text, static_cast<size_t>(size), "%s:\n%s", number,
                  pszAppText(STR_PLAN_NAME, "Schedule list (SDLL)"));
    return;
  }
  text[0] = 0;
}

bool SequenceSelect::OnInitDialog() {
  SetMDialogBackgroundColor(146, false);
  SetDlgItemBkgndColor(ID_TEXT, 219);
  SetDlgItemBitmap(ID_FORWARD, BMP_NEXT, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_BACK, BMP_PREV, MDC_BMP_CENTRED, false);
  SetDlgItemAutoRepeat(ID_FORWARD, REPEAT_MS);
  SetDlgItemAutoRepeat(ID_BACK, REPEAT_MS);
  SetDlgItemFont(MDLG_OK, BUTTON_FONT, false);
  SetDlgItemFont(MDLG_CANCEL, BUTTON_FONT, false);
  return MPageDlg::OnInitDialog();
}

void SequenceSelect::vFillControls() {
  // Starts empty because index 65535 returns without writing to it.
  char text[2 * APP_TEXT_FIELD + 40] = "";
  GetSequenceString(text, sizeof text, m_u16Index, m_bSchedules, m_bSequences, m_bPlan);
  SetDlgItemText(ID_TEXT, reinterpret_cast<const u8*>(text), false);
}

i64 SequenceSelect::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  // The sender is read only while its window is alive; otherwise -1 matches neither button.
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  if ((code == NN_BUTTONREPEAT || code == NN_CLICKED) && (id == ID_FORWARD || id == ID_BACK)) {
    const int total = i32Total();
    if (total > 0) {
      const int step = (code == NN_BUTTONREPEAT ? 5 : 1) * (id == ID_FORWARD ? 1 : -1);
      // The second modulo keeps the result in 0 to total - 1 when stepping back, as % keeps the
      // sign. With 99 entries, a repeat back from 2 gives -3, then 96.
      m_u16Index = static_cast<u16>(((m_u16Index + step) % total + total) % total);
      vRefreshControls();
    }
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
