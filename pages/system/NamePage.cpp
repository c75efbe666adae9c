/*
 * Shows four combo lists of names and lets the selected one be edited. A list index from 0 to 3
 * and a row identify a name throughout: i32Rows sets the bounds, bLabel builds the short label and
 * pszName finds the text in the data model. The combos store no texts; i64OnPageNotify draws their
 * cells through these functions, and the edit buttons lead to vEdit, which writes straight into
 * the model. The application type decides how many rows there are and which of them are colour
 * scenes or zones.
 */
#include "NamePage.h"

#include <cstdio>
#include <cstring>

#include "MApplication.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
// The order here is the list index used everywhere in the page. It must match kLabelWidth, the
// LIST_ values and the order of the edit buttons' ids.
const int kLists[NamePage::LISTS] = {NamePage::IDC_SEQUENCES, NamePage::IDC_SCENES, NamePage::IDC_GROUPS,
                                     NamePage::IDC_SCHEDULES};
const int kLabelWidth[NamePage::LISTS] = {80, 60, 60, 80};
enum { LIST_SEQUENCES, LIST_SCENES, LIST_GROUPS, LIST_SCHEDULES };
enum {
  IDS_SEQUENCE = 800,
  IDS_SCENE = 801,
  IDS_GROUP = 802,
  IDS_SCHEDULE = 803,
  IDS_ZONE = 804,
  IDS_COLOUR_SCENE = 806,
  SCENES = 16,
  COLOUR_SCENES = 8,
  ZONES = 4,
  FIRST_ZONE_ROW = 4,
};

int ListIndex(int id) {
  for (int i = 0; i < NamePage::LISTS; i++)
    if (kLists[i] == id) return i;
  return -1;
}

i32 AppType() {
  const MdimoraAppData* d = ptGetAppData();
  return d ? d->m_u32ApplicationType : APPTYPE_BASIC;
}

bool FromOne() {
  const MdimoraAppData* d = ptGetAppData();
  return d && d->m_u32NumberingFromOne == 1;
}

// Rows 4 and above of the group list are the zones in the colour and
// emergency types, as far as there are zones.
bool IsZoneRow(int row) {
  // The test needs the colour and emergency types to enclose a range of type numbers. Rows 4 to 7
  // are zones; in a list of 16 rows, row 8 is a group again.
  const i32 t = AppType();
  return t >= APPTYPE_COLOR && t <= APPTYPE_EMERGENCY && row >= FIRST_ZONE_ROW &&
         row < FIRST_ZONE_ROW + ZONES;
}

// The result is used as a printf format with one int, so a string must not ask for more. Without
// one the label is the bare number.
const char* AppText(int id) {
  MApplication* app = theSystem.GetApp();
  const u8* t = app ? app->LoadStringResource(id) : nullptr;
  return t ? reinterpret_cast<const char*>(t) : "%d";
}
}  // namespace

NamePage::NamePage() = default;
NamePage::~NamePage() = default;

int NamePage::i32Rows(int list) {
  const i32 t = AppType();
  switch (list) {
    case LIST_SEQUENCES:
      return APP_NO_OF_USER_SEQUENCES;
    case LIST_SCENES:
      return t == APPTYPE_COLOR ? SCENES + COLOUR_SCENES : SCENES;
    case LIST_GROUPS:
      return t == APPTYPE_COLOR || t == APPTYPE_DORVEX ? 8 : 16;
    case LIST_SCHEDULES:
      return APP_NO_OF_WEEKDAY_PROGRAMS;
    default:
      return 0;
  }
}

bool NamePage::bLabel(int list, int row, char* out, int size) {
  if (row < 0 || row >= i32Rows(list) || size < 1) return false;
  // Only scenes and groups follow the numbering setting; sequences, schedules and zones count from
  // one. Scene row 16 is colour scene 0, or 1 when numbering starts at one, and group row 4 as a
  // zone gives 4 - 3 = 1.
  const int base = FromOne() ? 1 : 0;
  int id = IDS_SEQUENCE, n = row + 1;
  if (list == LIST_SCENES) {
    id = row < SCENES ? IDS_SCENE : IDS_COLOUR_SCENE;
    n = (row < SCENES ? row : row - SCENES) + base;
  } else if (list == LIST_GROUPS) {
    id = IsZoneRow(row) ? IDS_ZONE : IDS_GROUP;
    n = IsZoneRow(row) ? row - 3 : row + base;
  } else if (list == LIST_SCHEDULES) {
    id = IDS_SCHEDULE;
  }
  std::snprintf(out, static_cast<size_t>(size), AppText(id), n);
  return true;
}

// Returns the model's own buffer, not a copy, so writing to it changes the configuration. vEdit
// copies NAME_SIZE bytes into it, so a name field must hold at least 100.
char* NamePage::pszName(int list, int row) {
  MdimoraAppData* d = ptGetAppData();
  if (!d || row < 0 || row >= i32Rows(list)) return nullptr;
  switch (list) {
    case LIST_SEQUENCES:
      return d->m_au8UserSequenceName[row];
    case LIST_SCENES:
      return row < SCENES ? d->m_au8SceneName[row] : d->m_au8ColorSceneName[row - SCENES];
    case LIST_GROUPS:
      return IsZoneRow(row) ? d->m_au8ZoneName[row - FIRST_ZONE_ROW] : d->m_au8GroupName[row];
    case LIST_SCHEDULES:
      return d->m_au8WeekdayProgramName[row];
    default:
      return nullptr;
  }
}

const tagPAGECTRL* NamePage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_SEQUENCES, MFW_CLASS_COMBO},      {IDC_SCENES, MFW_CLASS_COMBO},
      {IDC_GROUPS, MFW_CLASS_COMBO},         {IDC_SCHEDULES, MFW_CLASS_COMBO},
      {IDC_EDIT_SEQUENCE, MFW_CLASS_BUTTON}, {IDC_EDIT_SCENE, MFW_CLASS_BUTTON},
      {IDC_EDIT_GROUP, MFW_CLASS_BUTTON},    {IDC_EDIT_SCHEDULE, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool NamePage::OnInitDialog() {
  MPageDlg::OnInitDialog();
  for (int i = 0; i < LISTS; i++) {
    const int id = kLists[i];
    SetDlgItemNumberOfColumns(id, 2);
    SetDlgItemColumnWidth(id, 0, kLabelWidth[i]);
    SetDlgItemColumnWidth(id, 1, MLIST_AUTO_WIDTH);
    SetDlgItemNumberOfItems(id, i32Rows(i));
    DlgItemSetRowHeight(id, -1);
    SetDlgItemGridLines(id, true, false);
    SetDlgItemHeaderStatus(id, false);
    if (MComboBox* combo = ptCtrl<MComboBox>(id))
      combo->m_List.SetWindowStyle(combo->m_List.m_u32Style | MLS_SCROLLBAR);
    DlgItemScrollToListItem(id, 0, true, false);
  }
  return true;
}

i64 NamePage::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    auto* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    const int list = cell ? ListIndex(static_cast<int>(cell->u32Id)) : -1;
    if (list < 0 || !cell->pDC) return 0;
    // The combo text needs at most 39 + 2 + 100 characters and the terminator, 142 bytes, so it
    // fits into text.
    char label[40], text[160];
    const char* name = pszName(list, cell->i32Row);
    if (!bLabel(list, cell->i32Row, label, sizeof label) || !name) return 0;
    if (code == NN_DRAWCOMBOTEXT)
      std::snprintf(text, sizeof text, "%s: %.100s", label, name);
    else
      std::snprintf(text, sizeof text, "%.100s", cell->i32Column == 0 ? label : name);
    MRect rc = cell->rect;
    rc.left += 4;
    cell->pDC->TextOut(&rc, reinterpret_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                       cell->bSelected ? 255 : 0);
    return 0;
  }
  if (code == NN_LIST_SELECTED) {
    auto* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    if (cell && ListIndex(static_cast<int>(cell->u32Id)) >= 0)
      DlgItemRedrawText(static_cast<int>(cell->u32Id));
    return 0;
  }
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CLICKED && MfwIsWindowAlive(from) && from->m_u16Id >= IDC_EDIT_SEQUENCE &&
      from->m_u16Id <= IDC_EDIT_SCHEDULE) {
    // The button ids run in list order: 1024 - 1022 = 2 is the group list.
    vEdit(from->m_u16Id - IDC_EDIT_SEQUENCE);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// The selected row's name on the keyboard; Enter keeps what was typed.
void NamePage::vEdit(int list) {
  char* name = pszName(list, GetDlgItemSelectedItem(kLists[list]));
  if (!name) return;
  // The keyboard works on a copy, so leaving it without Enter keeps the old name. The copy takes
  // at most 99 characters to leave room for the terminator.
  char text[NAME_SIZE];
  std::snprintf(text, sizeof text, "%.*s", NAME_SIZE - 1, name);
  const bool entered = theSystem.ShowKeyboard(this, KEYBOARD_MODE, text, sizeof text);
  // The page may be gone when the keyboard returns, so this is checked before its controls are
  // used again.
  if (!MfwIsWindowAlive(this) || !entered) return;
  std::memcpy(name, text, sizeof text);
  DlgItemRedrawText(kLists[list]);
}
