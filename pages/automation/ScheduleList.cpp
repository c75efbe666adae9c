/*
 * Lets the user give each day of the week a programme and switch the weekly plan on or off. The
 * boxes are filled from the plan bytes when the page opens, and their rows are drawn on request
 * through i64OnPageNotify. A changed selection stays in its box until the page is left or the plan
 * is switched on; then vTakePlan copies the boxes into the application data. Saving happens on
 * leaving, while the switch acts on the sequence slots at once.
 */
#include "ScheduleList.h"

#include <cstdio>
#include <cstring>

#include "MAppText.h"
#include "MApplication.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
enum {
  STR_OFF = 205,
  STR_SDL = 803,
  COLUMN_WIDTH = 80,
  ROW_HEIGHT = 30,
  COMBO_LIST_STYLE = 0x10,
  FW_MONDAY = 291
};
// Label ids from Monday to Sunday. They are not consecutive, so the day cannot be added to a first
// id.
const int kLabels[7] = {1208, 1209, 1210, 1211, 1031, 1212, 1033};

}  // namespace

ScheduleList::ScheduleList() = default;
ScheduleList::~ScheduleList() = default;

const tagPAGECTRL* ScheduleList::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {1201, MFW_CLASS_COMBO},      {1202, MFW_CLASS_COMBO},      {1203, MFW_CLASS_COMBO},
      {1204, MFW_CLASS_COMBO},      {1205, MFW_CLASS_COMBO},      {1206, MFW_CLASS_COMBO},
      {1207, MFW_CLASS_COMBO},      {1208, MFW_CLASS_STATICTEXT}, {1209, MFW_CLASS_STATICTEXT},
      {1210, MFW_CLASS_STATICTEXT}, {1211, MFW_CLASS_STATICTEXT}, {1031, MFW_CLASS_STATICTEXT},
      {1212, MFW_CLASS_STATICTEXT}, {1033, MFW_CLASS_STATICTEXT}, {ID_ACTIVE, MFW_CLASS_CHECKBOX},
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

int ScheduleList::i32PlanByte(int comboId) { return comboId == ID_SUNDAY ? 0 : comboId - ID_MONDAY + 1; }

// Item 0 becomes "SDL1". Any value outside 0-6 is shown as OFF with an empty number, which tells
// the drawing code to leave out the "number: " part.
void ScheduleList::vItemTexts(int item, char* number, char* name, int size) {
  const MdimoraAppData* data = ptGetAppData();
  if (item >= 0 && item < ITEM_OFF) {
    const char* fmt = pszAppText(STR_SDL, "SDL%d");
    const char* c = std::strstr(fmt, "%d");
    // The text resource serves as a format only when its single '%' is that of "%d"; otherwise the
    // built-in text is used, as snprintf gets one int.
    if (!c || std::strchr(c + 2, '%') || std::strchr(fmt, '%') != c) fmt = "SDL%d";
    std::snprintf(number, static_cast<size_t>(size), fmt, item + 1);
    // The precision stops the copy after APP_TEXT_FIELD bytes even if the name has no terminator
    // within them.
    std::snprintf(name, static_cast<size_t>(size), "%.*s", APP_TEXT_FIELD,
                  data ? data->m_au8WeekdayProgramName[item] : "");
  } else {
    number[0] = 0;
    std::snprintf(name, static_cast<size_t>(size), "%s", pszAppText(STR_OFF, "OFF"));
  }
}

bool ScheduleList::OnInitDialog() {
  SetMDialogBackgroundColor(146, false);
  const bool ok = MPageDlg::OnInitDialog();
  const MdimoraAppData* data = ptGetAppData();
  // Sunday's name is the framework's 290, Monday to Saturday 291-296.
  for (int d = 0; d < 7; ++d) {
    const u8* day = MfwLoadStringResource(d < 6 ? FW_MONDAY + d : FW_MONDAY - 1, MfwGetFrameworkBlob());
    if (day) SetDlgItemText(kLabels[d], day, false);
  }
  // The loop needs the seven box ids to be consecutive, with Sunday last.
  for (int id = ID_MONDAY; id <= ID_SUNDAY; ++id) {
    SetDlgItemNumberOfColumns(id, 2);
    SetDlgItemColumnWidth(id, 0, COLUMN_WIDTH);
    SetDlgItemColumnWidth(id, 1, COLUMN_WIDTH);
    SetDlgItemNumberOfItems(id, ITEMS);
    DlgItemSetRowHeight(id, ROW_HEIGHT);
    SetDlgItemGridLines(id, true, true);
    SetDlgItemHeaderStatus(id, false);
    if (MComboBox* combo = ptCtrl<MComboBox>(id))
      combo->m_List.SetWindowStyle(combo->m_List.m_u32Style | COMBO_LIST_STYLE);
    int item = data ? data->m_au8WeekPlan[i32PlanByte(id)] : static_cast<int>(ITEM_OFF);
    // A stored byte above 7 is shown as OFF, so leaving the page then writes 7 for that day.
    if (item < 0 || item > ITEM_OFF) item = ITEM_OFF;
    DlgItemScrollToListItem(id, item, true, false);
  }
  SetDlgItemCheck(ID_ACTIVE, data && data->m_u8WeekPlanState == 1, false);
  return ok;
}

// A box whose selection is outside 0-7 leaves the stored byte of its day unchanged.
void ScheduleList::vTakePlan() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  for (int id = ID_MONDAY; id <= ID_SUNDAY; ++id) {
    const int item = GetDlgItemSelectedItem(id);
    if (item >= 0 && item < ITEMS) data->m_au8WeekPlan[i32PlanByte(id)] = static_cast<u8>(item);
  }
}

void ScheduleList::vStorePlan() {
  vTakePlan();
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  if (MdimoraAppData* data = ptGetAppData()) (void)data->bSaveAll();
}

// This is where the choices are saved; the answer is 1 even if the write failed.
int ScheduleList::i32AnswerLeave() {
  vStorePlan();
  return 1;
}

void ScheduleList::vRunSwitch(bool on) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  if (on) {
    // The plan starts with the days as the page shows them.
    vTakePlan();
    data->m_u16ActiveSequence = 0;
    data->m_i32SequenceMode = 3;
    data->vStartSequence(SEQSLOT_ACTIVE, -1);
    return;
  }
  // The page ticks its switch for state 1 alone, so with 2 it opens unticked next time.
  data->m_u8WeekPlanState = 2;
  // Every sequence and programme, the OFF programme of a day without one too,
  // is paused and rewound.
  for (u16 slot = 0; slot < SEQSLOT_COUNT; ++slot) {
    data->vStopSequence(slot);
    data->vResetSequence(slot);
  }
}

i64 ScheduleList::i64OnPageNotify(u16 code, i64 lParam) {
  // For the two drawing codes lParam points to a cell record and not to a window, so they are
  // answered before the cast below.
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    const tagMLISTCELL* cell = reinterpret_cast<const tagMLISTCELL*>(lParam);
    if (!cell || !cell->pDC || cell->u32Id < ID_MONDAY || cell->u32Id > ID_SUNDAY) return 0;
    char number[32], name[APP_TEXT_FIELD + 8], text[APP_TEXT_FIELD + 48];
    vItemTexts(cell->i32Row, number, name, sizeof name);
    // A list row is drawn column by column, number then name. The box's own text joins both, as in
    // "SDL1: name", or shows just the name for OFF.
    if (code == NN_DRAWITEM)
      std::snprintf(text, sizeof text, "%s", cell->i32Column == 0 ? number : name);
    else if (number[0])
      std::snprintf(text, sizeof text, "%s: %s", number, name);
    else
      std::snprintf(text, sizeof text, "%s", name);
    MRect rc = cell->rect;
    rc.left += 4;
    cell->pDC->TextOut(&rc, reinterpret_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                       cell->pDC->m_u8TextColor);
    return 1;
  }
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CHECKCHANGED && MfwIsWindowAlive(sender) && sender->m_u16Id == ID_ACTIVE) {
    vRunSwitch(GetDlgItemCheck(ID_ACTIVE) != 0);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
