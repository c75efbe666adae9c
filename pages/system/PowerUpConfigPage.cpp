/*
 * Runs the dialog that picks one power-up action and the sequence that goes with it. On opening,
 * the stored action is shown as the one checked box and the stored sequence is copied into
 * m_u16Sequence. From then on the boxes themselves hold the chosen action, while the sequence
 * chooser changes only the member. OK reads both back into the data model, so choices made in the
 * dialog reach the model only that way.
 */
#include "PowerUpConfigPage.h"

#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "SequenceSelect.h"

namespace {
enum {
  kTextColour = 219,
  kBlankedChars = 50,
  // Posted to the dialog itself: the chooser runs outside the pen's dispatch.
  kOpenChooser = 30200,
};
}  // namespace

// The position of a box is the action number it stands for: opening indexes the table with the
// stored action, and OK turns the checked box back into its position. A reordering here would
// change the meaning of stored values.
const int PowerUpConfigPage::s_ai32Box[POWERUP_ACTIONS] = {
    POWERUP_NONE, POWERUP_OFF, POWERUP_MAX, POWERUP_MIN, POWERUP_START, POWERUP_RECOVER, POWERUP_AUTOSTART};

PowerUpConfigPage::PowerUpConfigPage() = default;
PowerUpConfigPage::~PowerUpConfigPage() = default;

const tagPAGECTRL* PowerUpConfigPage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {{POWERUP_NONE, MFW_CLASS_CHECKBOX},
                                      {POWERUP_OFF, MFW_CLASS_CHECKBOX},
                                      {POWERUP_MAX, MFW_CLASS_CHECKBOX},
                                      {POWERUP_MIN, MFW_CLASS_CHECKBOX},
                                      {POWERUP_START, MFW_CLASS_CHECKBOX},
                                      {POWERUP_RECOVER, MFW_CLASS_CHECKBOX},
                                      {POWERUP_AUTOSTART, MFW_CLASS_CHECKBOX},
                                      {POWERUP_SEQUENCE_TEXT, MFW_CLASS_STATICTEXT},
                                      {MDLG_OK, MFW_CLASS_BUTTON},
                                      {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

void PowerUpConfigPage::vShowSequence(bool redraw) {
  char text[300] = "";
  SequenceSelect::GetSequenceString(text, sizeof text, m_u16Sequence, true, true, true);
  // Line breaks within the first 50 characters become blanks, one for one, so the text keeps its
  // length; the loop stops early at the terminator.
  for (int i = 0; i < kBlankedChars && text[i]; ++i)
    if (text[i] == '\r' || text[i] == '\n') text[i] = ' ';
  SetDlgItemText(POWERUP_SEQUENCE_TEXT, reinterpret_cast<const u8*>(text), redraw);
}

bool PowerUpConfigPage::OnInitDialog() {
  MdimoraAppData* d = ptGetAppData();
  for (int id : s_ai32Box) SetDlgItemCheck(id, false, false);
  if (d && d->m_u32ApplicationType == APPTYPE_EMERGENCY) {
    // The emergency edition runs no sequences.
    HideDlgItem(POWERUP_START, false);
    // Must come before the box is checked below, so the box just hidden is never the checked one;
    // "nothing" is checked instead.
    if (d->m_u32PowerUpAction == POWERUP_ACTION_START) d->m_u32PowerUpAction = POWERUP_ACTION_NONE;
  }
  // The range test guards the table index: a stored action outside 0 to POWERUP_ACTIONS - 1 leaves
  // each box unchecked.
  if (d && d->m_u32PowerUpAction >= 0 && d->m_u32PowerUpAction < POWERUP_ACTIONS)
    SetDlgItemCheck(s_ai32Box[d->m_u32PowerUpAction], true, false);
  m_u16Sequence = d ? d->m_u16PowerUpSequence : 0;
  vShowSequence(false);
  SetDlgItemTextColor(POWERUP_SEQUENCE_TEXT, kTextColour, false);
  MPageDlg::OnInitDialog();
  return true;
}

i64 PowerUpConfigPage::i64OnPageNotify(u16 code, i64 lParam) {
  switch (code) {
    case NN_CHECKCHANGED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      if (!MfwIsWindowAlive(w)) return 0;
      // The boxes act as a radio group: the sender is checked again and the others cleared, so
      // pressing the checked box cannot leave the group empty.
      int checked = POWERUP_NONE;
      for (int id : s_ai32Box)
        if (id == w->m_u16Id) checked = id;
      for (int id : s_ai32Box) SetDlgItemCheck(id, id == checked, true);
      return 0;
    }
    case NN_TEXTPRESSED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      if (!MfwIsWindowAlive(w) || w->m_u16Id != POWERUP_SEQUENCE_TEXT) break;
      // Comes back to this method as code kOpenChooser, once the press has been handled.
      vPostMsg(MFWMSG_NOTIFY, kOpenChooser, 0);
      return 1;
    }
    case kOpenChooser: {
      SequenceSelect chooser;
      chooser.m_u16Index = m_u16Sequence;
      chooser.m_u8CaptionMode = SequenceSelect::CAPTION_LOAD;
      chooser.m_bSequences = chooser.m_bSchedules = chooser.m_bPlan = true;
      if (chooser.CreateModal(this, SEQUENCESELECT_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_OK) {
        m_u16Sequence = chooser.m_u16Index;
        vShowSequence(true);
      }
      return 0;
    }
    case NN_CLICKED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      MdimoraAppData* d = ptGetAppData();
      if (!MfwIsWindowAlive(w) || w->m_u16Id != MDLG_OK || !d) break;
      int action = 0;
      // Counts down so that the lowest checked action wins; with no box checked the action stays
      // 0.
      for (int a = POWERUP_ACTIONS - 1; a >= 0; --a)
        if (GetDlgItemCheck(s_ai32Box[a])) action = a;
      d->m_u32PowerUpAction = action;
      d->m_u16PowerUpSequence = m_u16Sequence;
      break;
    }
    default:
      break;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
