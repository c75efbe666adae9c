#include "EMFeaturesPage.h"

#include <cstdio>
#include <cstring>

#include "MDC.h"
#include "MListCtrl.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

const tagPROLONGSETTING ProlongSettingsTab[EMFEATURES_ROWS] = {
    {0, "0 sec."},   {1, "30 sec."},  {2, "1 min."},   {4, "2 min."},    {10, "5 min."}, {20, "10 min."},
    {40, "20 min."}, {60, "30 min."}, {80, "40 min."}, {100, "50 min."}, {120, "1 h."},
};

namespace {
const tagPAGECTRL kUsed[] = {
    {EMFEATURES_ID_PROLONG_LABEL, MFW_CLASS_STATICTEXT},
    {EMFEATURES_ID_PROLONG, MFW_CLASS_COMBO},
    {EMFEATURES_ID_PROGRAM, MFW_CLASS_BUTTON},
    {EMFEATURES_ID_HINT, MFW_CLASS_STATICTEXT},
    {EMFEATURES_ID_LAMPS, MFW_CLASS_CHECKBOX},
    {EMFEATURES_ID_REST_LABEL, MFW_CLASS_STATICTEXT},
    {EMFEATURES_ID_REST, MFW_CLASS_BUTTON},
    {EMFEATURES_ID_INHIBIT, MFW_CLASS_BUTTON},
    {EMFEATURES_ID_RESET_INHIBIT, MFW_CLASS_BUTTON},
};
}  // namespace

EMFeaturesPage::EMFeaturesPage() = default;
EMFeaturesPage::~EMFeaturesPage() = default;

const tagPAGECTRL* EMFeaturesPage::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool EMFeaturesPage::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  MdimoraAppData* d = ptGetAppData();
  if (!d) return false;
  SetDlgItemFont(EMFEATURES_ID_PROLONG_LABEL, 10, false);
  SetDlgItemFont(EMFEATURES_ID_REST_LABEL, 10, false);
  SetDlgItemNumberOfItems(EMFEATURES_ID_PROLONG, EMFEATURES_ROWS);
  DlgItemSetRowHeight(EMFEATURES_ID_PROLONG, EMFEATURES_ROW_HEIGHT);
  SetDlgItemGridLines(EMFEATURES_ID_PROLONG, true, false);
  const int row =
      d->m_i32EmergencyOption >= 0 && d->m_i32EmergencyOption < EMFEATURES_ROWS ? d->m_i32EmergencyOption : 3;
  DlgItemSelectItem(EMFEATURES_ID_PROLONG, row, false);
  SetDlgItemCheck(EMFEATURES_ID_LAMPS, d->m_bIndicatorLampsOn != 0, false);
  const u8* tmpl = GetDlgItemText(EMFEATURES_ID_LAMPS);
  char text[MWND_TEXT_SIZE];
  std::snprintf(text, sizeof text, "%s A%d/A%d", tmpl ? reinterpret_cast<const char*>(tmpl) : "",
                d->m_u8IndicatorLampAddrA, d->m_u8IndicatorLampAddrB);
  SetDlgItemText(EMFEATURES_ID_LAMPS, reinterpret_cast<const u8*>(text), false);
  return ok;
}

namespace {
// One frame on one bus through the data model; whether the bus carried it.
bool bSent(MdimoraAppData* d, u8 bus, u32 command, u32 value, u8 addrType, u8 addr, u32 flags) {
  return bDALICarried(static_cast<i32>(d->u32SendDALICommand(bus, command, value, addrType, addr, flags)));
}
}  // namespace

void EMFeaturesPage::vTell(int text) {
  theSystem.ShowMessageBox(this, text, MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
}

void EMFeaturesPage::vProgramProlongTime() {
  MdimoraAppData* d = ptGetAppData();
  const int row = GetDlgItemSelectedItem(EMFEATURES_ID_PROLONG);
  if (!d || row < 0 || row >= EMFEATURES_ROWS) return;
  // Every unit of both buses, each frame carried: the DTR, the enable of
  // device type 1 and the store, sent twice.
  bool carried = true;
  for (u8 bus : {DALI_BUS_A, DALI_BUS_B}) {
    carried =
        bSent(d, bus, DALI_DTR, ProlongSettingsTab[row].u32Value, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD) &&
        carried;
    carried = bSent(d, bus, DALI_ENABLE_DEVICE_TYPE, 1, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD) && carried;
    carried = bSent(d, bus, DALI_DT1_STORE_PROLONG_TIME, 0, ADDR_BROADCAST, 255, DALI_FLAG_TWICE) && carried;
  }
  if (!carried) {
    // The setting stays what the units were given last; the row chosen stays
    // on the page for the next "program prolong time".
    vTell(EMFEATURES_IDS_PROLONG_NOT_TAKEN);
    return;
  }
  // What the units took is stored at once; a failed write is told by the
  // save itself and the next save writes it.
  d->m_i32EmergencyOption = row;
  (void)d->bSaveAll();
}

void EMFeaturesPage::vSendToUnits(u32 command) {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return;
  bool carried = true;
  for (u8 bus : {DALI_BUS_A, DALI_BUS_B}) {
    // Without its enable the command would reach the units as another one.
    if (!bSent(d, bus, DALI_ENABLE_DEVICE_TYPE, 1, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD)) {
      carried = false;
      continue;
    }
    carried = bSent(d, bus, command, 0, ADDR_BROADCAST, 255, DALI_FLAG_TWICE) && carried;
  }
  if (!carried) vTell(EMFEATURES_IDS_COMMAND_NOT_TAKEN);
}

void EMFeaturesPage::vLampsChanged() {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return;
  const bool on = GetDlgItemCheck(EMFEATURES_ID_LAMPS) != 0;
  // Switched off, both lamps go dark at once; switched on, the test tick
  // lights the right one within a second.
  if (!on) {
    bool carried = true;
    for (u8 a : {d->m_u8IndicatorLampAddrA, d->m_u8IndicatorLampAddrB})
      carried = bSent(d, DALI_BUS_A, DALI_OFF, 0, ADDR_SHORT, a, DALI_FLAG_STANDARD) && carried;
    if (!carried) {
      // A lamp that stayed lit would never be refreshed again: the report
      // stays on, and the box can be cleared again once the interface is back.
      SetDlgItemCheck(EMFEATURES_ID_LAMPS, true, true);
      vTell(EMFEATURES_IDS_COMMAND_NOT_TAKEN);
      return;
    }
  }
  d->m_bIndicatorLampsOn = on ? 1 : 0;
}

i64 EMFeaturesPage::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    if (cell && cell->pDC && cell->u32Id == EMFEATURES_ID_PROLONG && cell->i32Row >= 0 &&
        cell->i32Row < EMFEATURES_ROWS) {
      MRect r = cell->rect;
      r.left += 2;
      r.top -= 2;
      r.bottom -= 2;
      cell->pDC->SetFont(EMFEATURES_FONT);
      cell->pDC->TextOut(&r,
                         reinterpret_cast<u8*>(const_cast<char*>(ProlongSettingsTab[cell->i32Row].acText)),
                         MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, cell->pDC->m_u8TextColor);
    }
    return 0;
  }
  // Clicks and check-box changes carry the control; other codes do not.
  const bool fromControl = (code == NN_CLICKED || code == NN_CHECKCHANGED) && lParam;
  const int id = fromControl ? reinterpret_cast<MWnd*>(lParam)->m_u16Id : -1;
  if (code == NN_CLICKED) {
    if (id == EMFEATURES_ID_PROGRAM) vProgramProlongTime();
    if (id == EMFEATURES_ID_REST) vSendToUnits(DALI_DT1_REST);
    if (id == EMFEATURES_ID_INHIBIT) vSendToUnits(DALI_DT1_INHIBIT);
    if (id == EMFEATURES_ID_RESET_INHIBIT) vSendToUnits(DALI_DT1_RELIGHT_RESET_INHIBIT);
  } else if (code == NN_CHECKCHANGED && id == EMFEATURES_ID_LAMPS) {
    vLampsChanged();
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
