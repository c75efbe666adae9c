/*
 * Edits what one scene key does: nothing, recall a scene, run through a range of scenes, or a
 * special action such as starting a sequence or stopping. The members are a working copy of the
 * key: vLoad has to fill them before the dialog opens, and vStore writes them back to a key. A
 * pressed box changes the action and parameter members, and UpdateControls then derives the boxes
 * and the sequence list from these two. The scene, step and pause lists keep their own selection
 * until OK copies it into the members. List texts are not stored in the lists but drawn cell by
 * cell on request.
 */
#include "SceneConfigPage.h"

#include <cstdio>
#include <cstring>

#include "MAppText.h"
#include "MApplication.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"
#include "SequenceSelect.h"

namespace {
enum {
  kSceneString = 801,        // "S%d"
  kColourSceneString = 806,  // "CS%d"
  kBackground = 146,
  kActiveColour = 219,
  kPassiveColour = 109,
  kLabelWidth = 50,
  kScenes = 16,
  kColourScenes = 8,
  kSeparatorGap = 3,
};

// These three lists offer the same scene rows, so they share one layout and one way of drawing.
bool bSceneList(u32 id) {
  return id == SCENECONFIG_SCENE || id == SCENECONFIG_FIRST || id == SCENECONFIG_LAST;
}

// The special boxes and the action each stands for.
const int kSpecialBoxes[] = {SCENECONFIG_SQ,   SCENECONFIG_SDL,        SCENECONFIG_SDLL,
                             SCENECONFIG_STOP, SCENECONFIG_CIRC_START, SCENECONFIG_CIRC_STOP};
}  // namespace

// The index is the stored pause value, 0 to 3, and also the row in the pause list, so the order of
// the texts must not change.
const char* const SceneConfigPage::szTimeoutText[4] = {"-", "10min", "20min", "30min"};

SceneConfigPage::SceneConfigPage() { m_u8BackgroundColor = kBackground; }
SceneConfigPage::~SceneConfigPage() = default;

// The casts keep the bit pattern, so a negative stored value turns into a very large unsigned one,
// which the range checks in OnInitDialog then catch.
void SceneConfigPage::vLoad(const tagSceneKeyConfig& key) {
  m_u32Action = static_cast<u32>(key.i32Action);
  m_u32Scene = static_cast<u32>(key.i32Scene);
  m_u32PauseTime = static_cast<u32>(key.ai32Param[0]);
  m_u32StepFirst = static_cast<u32>(key.ai32Param[1]);
  m_u32StepLast = static_cast<u32>(key.ai32Param[2]);
  m_u32Param = static_cast<u32>(key.ai32Param[5]);
}

// Parameters 3 and 4 of the key are not touched, so the caller's key keeps what it had there.
void SceneConfigPage::vStore(tagSceneKeyConfig& key) const {
  key.i32Action = static_cast<i32>(m_u32Action);
  key.i32Scene = static_cast<i32>(m_u32Scene);
  key.ai32Param[0] = static_cast<i32>(m_u32PauseTime);
  key.ai32Param[1] = static_cast<i32>(m_u32StepFirst);
  key.ai32Param[2] = static_cast<i32>(m_u32StepLast);
  key.ai32Param[5] = static_cast<i32>(m_u32Param);
}

const tagPAGECTRL* SceneConfigPage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {{SCENECONFIG_NONE, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_DEFAULT, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_SCENE, MFW_CLASS_COMBO},
                                      {SCENECONFIG_PAUSE, MFW_CLASS_COMBO},
                                      {SCENECONFIG_STEPS, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_FIRST, MFW_CLASS_COMBO},
                                      {SCENECONFIG_LAST, MFW_CLASS_COMBO},
                                      {SCENECONFIG_SPECIAL, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_SQ, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_SDL, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_SDLL, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_STOP, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_CIRC_START, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_CIRC_STOP, MFW_CLASS_CHECKBOX},
                                      {SCENECONFIG_SEQUENCE, MFW_CLASS_COMBO},
                                      {SCENECONFIG_SELECTED, MFW_CLASS_BUTTON},
                                      {MDLG_OK, MFW_CLASS_BUTTON},
                                      {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

// A colour panel has 24 rows, 0-15 for the normal scenes and 16-23 for the colour scenes; any
// other panel, or one without data, has the first 16 only. The row number is what the key stores
// as its scene.
int SceneConfigPage::i32SceneRows() const {
  MdimoraAppData* data = ptGetAppData();
  return data && data->m_u32ApplicationType == APPTYPE_COLOR ? kScenes + kColourScenes : kScenes;
}

bool SceneConfigPage::OnInitDialog() {
  // A stored word outside its list (a damaged configuration) opens on the
  // list's first row, so OK never stores a row the list does not have.
  const u32 rows = static_cast<u32>(i32SceneRows());
  // For example, a stored scene 20 is valid on a colour panel, but falls back to row 0 on a panel
  // with 16 rows.
  if (m_u32Scene >= rows) m_u32Scene = 0;
  if (m_u32StepFirst >= rows) m_u32StepFirst = 0;
  if (m_u32StepLast >= rows) m_u32StepLast = 0;
  if (m_u32PauseTime > 3) m_u32PauseTime = 0;
  const struct {
    int id;
    u32 word;
  } lists[] = {{SCENECONFIG_SCENE, m_u32Scene},
               {SCENECONFIG_FIRST, m_u32StepFirst},
               {SCENECONFIG_LAST, m_u32StepLast}};
  // The row count is set before the list is scrolled, so the stored row already exists when it is
  // asked for.
  for (const auto& l : lists) {
    SetDlgItemNumberOfColumns(l.id, 2);
    SetDlgItemColumnWidth(l.id, 0, kLabelWidth);
    SetDlgItemColumnWidth(l.id, 1, MLIST_AUTO_WIDTH);
    SetDlgItemNumberOfItems(l.id, static_cast<int>(rows));
    DlgItemSetRowHeight(l.id, -1);
    SetDlgItemGridLines(l.id, true, false);
    DlgItemScrollToListItem(l.id, static_cast<int>(l.word), true, false);
  }
  SetDlgItemNumberOfColumns(SCENECONFIG_PAUSE, 1);
  SetDlgItemNumberOfItems(SCENECONFIG_PAUSE, 4);
  DlgItemSetRowHeight(SCENECONFIG_PAUSE, -1);
  SetDlgItemGridLines(SCENECONFIG_PAUSE, true, false);
  DlgItemScrollToListItem(SCENECONFIG_PAUSE, static_cast<int>(m_u32PauseTime), true, false);
  HideDlgItem(SCENECONFIG_SELECTED, false);
  SetDlgItemNumberOfColumns(SCENECONFIG_SEQUENCE, 1);
  DlgItemSetRowHeight(SCENECONFIG_SEQUENCE, -1);
  SetDlgItemGridLines(SCENECONFIG_SEQUENCE, true, false);
  // Needed after the column setup above: the sequence list gets its row count only here, because
  // it depends on the action.
  UpdateControls(false);
  MPageDlg::OnInitDialog();
  return true;
}

// Rebuilds the action boxes and the sequence list from m_u32Action and m_u32Param alone, without
// reading any control, so it can be called after every change to them. That is also what makes the
// boxes exclusive: each one is set or cleared by comparing it with the action.
void SceneConfigPage::UpdateControls(bool redraw) {
  SetDlgItemCheck(SCENECONFIG_NONE, m_u32Action == SKA_NONE, redraw);
  SetDlgItemCheck(SCENECONFIG_DEFAULT, m_u32Action == SKA_SCENE, redraw);
  SetDlgItemCheck(SCENECONFIG_STEPS, m_u32Action == SKA_STEPS, redraw);
  // Any value that is not one of the three plain actions counts as special, even one the switch
  // below does not know; such a value shows an empty text and checks none of the special boxes.
  const bool special = m_u32Action != SKA_NONE && m_u32Action != SKA_SCENE && m_u32Action != SKA_STEPS;
  SetDlgItemCheck(SCENECONFIG_SPECIAL, special, redraw);
  // All special boxes are cleared first; the switch then checks the one that fits.
  for (int id : kSpecialBoxes) {
    SetDlgItemCheck(id, false, redraw);
    EnableDlgItem(id, special, redraw);
  }
  SetDlgItemText(SCENECONFIG_SELECTED, MfwText(""), redraw);
  EnableDlgItem(SCENECONFIG_SELECTED, special, redraw);

  MdimoraAppData* data = ptGetAppData();
  // Defaults for actions without a list of their own: a single row, no text and a passive look.
  int rows = 1;
  const char* shown = "";
  bool active = false;
  switch (m_u32Action) {
    case SKA_STOP:
      SetDlgItemCheck(SCENECONFIG_STOP, true, redraw);
      shown = "Stop";
      break;
    case SKA_SEQUENCE:
      SetDlgItemCheck(SCENECONFIG_SQ, true, redraw);
      rows = APP_NO_OF_USER_SEQUENCES;
      // The parameter is tested before it indexes the names, since it comes from the stored key
      // and OnInitDialog does not limit it. Without data, or past the end, the text is empty.
      shown = data && m_u32Param < APP_NO_OF_USER_SEQUENCES ? data->m_au8UserSequenceName[m_u32Param] : "";
      active = true;
      break;
    case SKA_SCHEDULE:
      SetDlgItemCheck(SCENECONFIG_SDL, true, redraw);
      rows = APP_NO_OF_WEEKDAY_PROGRAMS;
      shown =
          data && m_u32Param < APP_NO_OF_WEEKDAY_PROGRAMS ? data->m_au8WeekdayProgramName[m_u32Param] : "";
      active = true;
      break;
    case SKA_WEEKPLAN:
      SetDlgItemCheck(SCENECONFIG_SDLL, true, redraw);
      shown = "SDLL";
      break;
    case SKA_CIRCADIAN:
      // One action serves both boxes: parameter 0 is stop, anything else is start.
      SetDlgItemCheck(m_u32Param ? SCENECONFIG_CIRC_START : SCENECONFIG_CIRC_STOP, true, redraw);
      shown = m_u32Param ? "Circadian Start" : "Circadian Stop";
      break;
    default:
      break;
  }
  if (special) {
    SetDlgItemText(SCENECONFIG_SELECTED, MfwText(shown), redraw);
    EnableDlgItem(SCENECONFIG_SELECTED, active, redraw);
    const u8 colour = active ? kActiveColour : kPassiveColour;
    SetDlgItemTextColor(SCENECONFIG_SELECTED, colour, redraw);
    SetDlgItemBorderColor(SCENECONFIG_SELECTED, colour, redraw);
  }
  // The list offers sequences or schedules only: for any other action it
  // has nothing to choose and does not open.
  EnableDlgItem(SCENECONFIG_SEQUENCE, active, redraw);
  // A parameter past the list (a damaged configuration) selects no row.
  SetDlgItemNumberOfItems(SCENECONFIG_SEQUENCE, rows);
  DlgItemScrollToListItem(SCENECONFIG_SEQUENCE, static_cast<int>(m_u32Param), true, false);
  // This also covers Circadian Start: its parameter is 1 and the list has one row, so 1 >= 1 and
  // the selection is removed.
  if (m_u32Param >= static_cast<u32>(rows)) DlgItemSelectItem(SCENECONFIG_SEQUENCE, -1, false);
  DlgItemRedrawText(SCENECONFIG_SEQUENCE);
}

// Turns the pressed box into an action and its parameter. The parameter is reset with each special
// action because its meaning changes: schedule 5 must not live on as sequence 5. The plain actions
// leave it alone, as they do not use it here.
void SceneConfigPage::vCheckToggled(int id) {
  switch (id) {
    case SCENECONFIG_NONE:
      m_u32Action = SKA_NONE;
      break;
    case SCENECONFIG_DEFAULT:
      m_u32Action = SKA_SCENE;
      break;
    case SCENECONFIG_STEPS:
      m_u32Action = SKA_STEPS;
      break;
    case SCENECONFIG_SPECIAL:
      // A special action already chosen is kept with its parameter, so pressing this box again
      // does not lose the choice; coming from a lower action, it starts with the first sequence.
      if (m_u32Action < SKA_STOP) {
        m_u32Action = SKA_SEQUENCE;
        m_u32Param = 0;
      }
      break;
    case SCENECONFIG_SQ:
      m_u32Action = SKA_SEQUENCE;
      m_u32Param = 0;
      break;
    case SCENECONFIG_SDL:
      m_u32Action = SKA_SCHEDULE;
      m_u32Param = 0;
      break;
    case SCENECONFIG_SDLL:
      m_u32Action = SKA_WEEKPLAN;
      m_u32Param = 0;
      break;
    case SCENECONFIG_STOP:
      m_u32Action = SKA_STOP;
      m_u32Param = 0;
      break;
    case SCENECONFIG_CIRC_START:
      m_u32Action = SKA_CIRCADIAN;
      m_u32Param = 1;
      break;
    case SCENECONFIG_CIRC_STOP:
      m_u32Action = SKA_CIRCADIAN;
      m_u32Param = 0;
      break;
    default:
      // A box that is not listed changes nothing, so the refresh is skipped.
      return;
  }
  UpdateControls(true);
}

void SceneConfigPage::vOpenChooser() {
  // Only these two actions have entries to choose from; for the others the parameter is not an
  // index.
  if (m_u32Action != SKA_SEQUENCE && m_u32Action != SKA_SCHEDULE) return;
  // The chooser offers only the kind of the action, on the key's entry.
  SequenceSelect chooser;
  chooser.m_u16Index = static_cast<u16>(m_u32Param);
  chooser.m_u8CaptionMode = SequenceSelect::CAPTION_LOAD;
  chooser.m_bSequences = m_u32Action == SKA_SEQUENCE;
  chooser.m_bSchedules = m_u32Action == SKA_SCHEDULE;
  chooser.m_bPlan = false;
  if (chooser.CreateModal(this, SEQUENCESELECT_TEMPLATE, MDLG_CENTER | MDLG_NO_DIM, nullptr) != MDLG_OK)
    return;
  // Reached only after OK in the chooser; leaving it any other way keeps the old parameter.
  m_u32Param = chooser.m_u16Index;
  UpdateControls(true);
}

// Draws one cell of a list, or with field set the text of the closed combo box. The text is made
// from the data model on each call, so a renamed scene or sequence shows at the next drawing.
void SceneConfigPage::vDrawCell(tagMLISTCELL& cell, bool field) {
  MdimoraAppData* data = ptGetAppData();
  if (!cell.pDC || !data || cell.i32Row < 0) return;
  const int r = cell.i32Row;
  char label[40] = "", name[200] = "";
  if (bSceneList(cell.u32Id)) {
    // Scenes are numbered as everywhere else on the panel (the scene editor,
    // the names, the layout card): from 1, or from 0 when so set.
    const int first = data->m_u32NumberingFromOne == 1 ? 1 : 0;
    // With numbering from 1 and the fallback formats, row 2 becomes "S3" and row 17 becomes "CS2"
    // (17 - 16 + 1). Only the label shifts with the setting; the row and the stored value stay
    // zero-based.
    if (r < kScenes) {
      std::snprintf(label, sizeof label, pszAppNumberFormat(kSceneString, "S%d"), r + first);
      std::snprintf(name, sizeof name, "%s", data->m_au8SceneName[r]);
    } else if (r < kScenes + kColourScenes) {
      std::snprintf(label, sizeof label, pszAppNumberFormat(kColourSceneString, "CS%d"), r - kScenes + first);
      std::snprintf(name, sizeof name, "%s", data->m_au8ColorSceneName[r - kScenes]);
    }
  } else if (cell.u32Id == SCENECONFIG_PAUSE) {
    if (r < 4) std::snprintf(name, sizeof name, "%s", szTimeoutText[r]);
  } else if (cell.u32Id == SCENECONFIG_SEQUENCE) {
    // Row 0 is drawn as "SQ1" or "SDL1", whatever the numbering of the scenes is set to. For any
    // other action the name stays empty and the single row is blank.
    if (m_u32Action == SKA_SEQUENCE && r < APP_NO_OF_USER_SEQUENCES)
      std::snprintf(name, sizeof name, "SQ%d: %s", r + 1, data->m_au8UserSequenceName[r]);
    else if (m_u32Action == SKA_SCHEDULE && r < APP_NO_OF_WEEKDAY_PROGRAMS)
      std::snprintf(name, sizeof name, "SDL%d: %s", r + 1, data->m_au8WeekdayProgramName[r]);
  } else {
    return;
  }
  char text[260];
  // The closed field has no columns, so label and name are joined there, as in "S3: name"; in the
  // open list, column 0 takes the label and column 1 the name.
  if (!bSceneList(cell.u32Id))
    std::snprintf(text, sizeof text, "%s", name);
  else if (field)
    std::snprintf(text, sizeof text, "%s: %s", label, name);
  else
    std::snprintf(text, sizeof text, "%s", cell.i32Column == 0 ? label : name);
  MDC* dc = cell.pDC;
  // The device context belongs to the caller: its alignment and format rectangle are put back
  // after drawing, so this cell's settings do not carry over to what is drawn next.
  const u32 oldAlign = dc->m_u32TextAlign;
  const MRect oldFormat = dc->m_rcFormat;
  MRect rc = cell.rect;
  rc.left += 2;
  dc->TextOut(&rc, reinterpret_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
              dc->m_u8TextColor);
  dc->m_u32TextAlign = oldAlign;
  dc->m_rcFormat = oldFormat;
}

i64 SceneConfigPage::i64OnPageNotify(u16 code, i64 lParam) {
  switch (code) {
    case NN_CHECKCHANGED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      // The pressed box is not trusted to show its own state: UpdateControls sets it anew from the
      // action.
      if (MfwIsWindowAlive(w)) vCheckToggled(w->m_u16Id);
      return 0;
    }
    case NN_DRAWITEM:
    case NN_DRAWCOMBOTEXT:
      if (lParam) vDrawCell(*reinterpret_cast<tagMLISTCELL*>(lParam), code == NN_DRAWCOMBOTEXT);
      return 0;
    case NN_LIST_SELECTED: {
      // The row chosen in the list of sequences or schedules is the key's
      // parameter, whether or not the chooser is opened afterwards.
      const tagMLISTCELL* c = reinterpret_cast<const tagMLISTCELL*>(lParam);
      // The action test matters because the parameter is not always a row: a row 0 taken over
      // during Circadian Start would replace its 1 and turn it into a stop.
      if (c && c->u32Id == SCENECONFIG_SEQUENCE && c->i32Row >= 0 &&
          (m_u32Action == SKA_SEQUENCE || m_u32Action == SKA_SCHEDULE))
        m_u32Param = static_cast<u32>(c->i32Row);
      return 0;
    }
    case NN_CLICKED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      if (!MfwIsWindowAlive(w)) break;
      if (w->m_u16Id == SCENECONFIG_SELECTED) {
        vOpenChooser();
        return 0;
      }
      if (w->m_u16Id == MDLG_OK) {
        // A list without a selection reports a negative row; the old value is kept then, so -1
        // never ends up in the key.
        const auto sel = [this](int id, u32 old) {
          const int s = GetDlgItemSelectedItem(id);
          return s >= 0 ? static_cast<u32>(s) : old;
        };
        m_u32Scene = sel(SCENECONFIG_SCENE, m_u32Scene);
        m_u32StepFirst = sel(SCENECONFIG_FIRST, m_u32StepFirst);
        m_u32StepLast = sel(SCENECONFIG_LAST, m_u32StepLast);
        m_u32PauseTime = sel(SCENECONFIG_PAUSE, m_u32PauseTime);
      }
      // OK goes on to the base class after the members are up to date.
      break;
    }
    default:
      break;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

bool SceneConfigPage::OnDraw(MDC* dc) {
  // The base class draws first, so the separator lines end up on top of the page.
  MPageDlg::OnDraw(dc);
  if (!dc) return true;
  for (int id : {SCENECONFIG_NONE, SCENECONFIG_PAUSE, SCENECONFIG_FIRST}) {
    MRect r;
    // A control whose rectangle cannot be had just loses its separator; the others are still
    // drawn.
    if (!GetDlgItemWindowRect(id, &r)) continue;
    const i64 y = r.bottom + kSeparatorGap;
    dc->DrawLine(m_rcClient.left, y, m_rcClient.right, y, m_u8BorderColor, MDC_TEST_AREA);
  }
  return true;
}
