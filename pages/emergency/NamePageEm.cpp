/*
 * Lists the emergency units of both buses and the six group names, and opens the keyboard for the
 * selected entry. The lists are given only row counts; i64OnPageNotify builds a row's text when it
 * is drawn, so a changed name shows after a redraw. Drawing and editing both find a unit through
 * ptUnitAt, which keeps the row shown and the unit edited the same. Group names are written
 * straight into the application data, with no save call here.
 */
#include "NamePageEm.h"

#include <cstdio>
#include <cstring>

#include "MApplication.h"
#include "MDC.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
const tagPAGECTRL kUsed[] = {
    {1027, MFW_CLASS_STATICTEXT},
    {NAMEPAGEEM_ID_UNITS, MFW_CLASS_COMBO},
    {NAMEPAGEEM_ID_EDIT_UNIT, MFW_CLASS_BUTTON},
    {1028, MFW_CLASS_STATICTEXT},
    {NAMEPAGEEM_ID_GROUPS, MFW_CLASS_COMBO},
    {NAMEPAGEEM_ID_EDIT_GROUP, MFW_CLASS_BUTTON},
};
const int kUnitType = 1;
const int kWalk = 2;  // second cursor slot, no wrap

// The r-th emergency unit of both buses (bus A first), null when there is none.
DALIBallast* ptUnitAt(MdimoraAppData* d, int row, DALIDEVPOS* pos) {
  if (!d || row < 0) return nullptr;
  DALIBallast* u = d->ptGetFirstDevice(pos, kWalk, kUnitType);
  // Row 0 takes no step and row 2 takes two. The walk must not wrap, or a row past the last unit
  // would land on an earlier one instead of null. The cursor stays on the unit found, and callers
  // go on using it.
  for (int i = 0; u && i < row; ++i) u = d->ptGetNextDevice(pos, kWalk, kUnitType);
  return u;
}
}  // namespace

NamePageEm::NamePageEm() = default;
NamePageEm::~NamePageEm() = default;

const tagPAGECTRL* NamePageEm::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool NamePageEm::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  MdimoraAppData* d = ptGetAppData();
  if (!d) return false;
  // Counted with the same type that ptUnitAt walks, so the rows match the units it can reach.
  const int units = static_cast<int>(d->m_tDALIBusA.u32GetNoOfInstalledDevices(kUnitType, false) +
                                     d->m_tDALIBusB.u32GetNoOfInstalledDevices(kUnitType, false));
  const struct { int id, rows; } lists[] = {{NAMEPAGEEM_ID_UNITS, units}, {NAMEPAGEEM_ID_GROUPS, 6}};
  for (const auto& l : lists) {
    SetDlgItemNumberOfItems(l.id, l.rows);
    SetDlgItemGridLines(l.id, true, true);
    SetDlgItemHeaderStatus(l.id, false);
    // An empty unit list has no row 0 to scroll to.
    if (l.rows > 0) DlgItemScrollToListItem(l.id, 0, true, false);
  }
  return ok;
}

void NamePageEm::vUnitRowText(int row, char* text, size_t size) {
  MdimoraAppData* d = ptGetAppData();
  DALIDEVPOS pos;
  DALIBallast* u = ptUnitAt(d, row, &pos);
  if (!u) {
    std::snprintf(text, size, "-");
    return;
  }
  // The cursor's bus goes into the label because both buses can hold the same short address. The
  // precision stops the name at the end of its field, even without a terminator.
  std::snprintf(text, size, "%s:  %.*s",
                reinterpret_cast<char*>(d->pu8GetDeviceAddressString(u->m_u8ShortAddress, pos.ptBus)),
                static_cast<int>(sizeof u->m_szText1), u->m_szText1);
}

void NamePageEm::vGroupRowText(int row, char* text, size_t size) {
  MdimoraAppData* d = ptGetAppData();
  if (!d || row < 0 || row > 5) {
    std::snprintf(text, size, "-");
    return;
  }
  MApplication* app = theSystem.GetApp();
  const u8* fmt = app ? app->LoadStringResource(NAMEPAGEEM_GROUP_STRING) : nullptr;
  char prefix[40];
  // A resource that is missing or lacks "%d" is replaced by "G%d", so the number still appears;
  // row 0 reads G1.
  std::snprintf(prefix, sizeof prefix,
                fmt && std::strstr(reinterpret_cast<const char*>(fmt), "%d")
                    ? reinterpret_cast<const char*>(fmt)
                    : "G%d",
                row + 1);
  std::snprintf(text, size, "%s:  %.*s", prefix, APP_TEXT_FIELD, d->m_au8GroupName[row]);
}

// Draw requests end here with 0, while clicks are handled and then passed on to the base class.
i64 NamePageEm::i64OnPageNotify(u16 code, i64 lParam) {
  MdimoraAppData* d = ptGetAppData();
  if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    if (!cell || !cell->pDC || cell->i32Row < 0) return 0;
    char text[300];
    if (cell->u32Id == NAMEPAGEEM_ID_UNITS)
      vUnitRowText(cell->i32Row, text, sizeof text);
    else if (cell->u32Id == NAMEPAGEEM_ID_GROUPS)
      vGroupRowText(cell->i32Row, text, sizeof text);
    else
      std::snprintf(text, sizeof text, "-");
    MRect r = cell->rect;
    cell->pDC->TextOut(&r, reinterpret_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                       cell->pDC->m_u8TextColor);
    return 0;
  }
  if (code == NN_CLICKED && lParam && d) {
    const int id = reinterpret_cast<MWnd*>(lParam)->m_u16Id;
    if (id == NAMEPAGEEM_ID_EDIT_UNIT) {
      DALIDEVPOS pos;
      // With no row selected, a negative index finds no unit and no editor opens.
      if (ptUnitAt(d, GetDlgItemSelectedItem(NAMEPAGEEM_ID_UNITS), &pos)) {
        d->vEditDeviceNamesStartingAtCurrentPos(&pos, kUnitType);
        DlgItemRedrawText(NAMEPAGEEM_ID_UNITS);
      }
    } else if (id == NAMEPAGEEM_ID_EDIT_GROUP) {
      const int row = GetDlgItemSelectedItem(NAMEPAGEEM_ID_GROUPS);
      if (row >= 0 && row < 6) {
        // The keyboard works on a copy, so the stored name stays untouched unless ShowKeyboard
        // reports success.
        char name[APP_TEXT_FIELD];
        std::snprintf(name, sizeof name, "%s", d->m_au8GroupName[row]);
        if (theSystem.ShowKeyboard(this, NAMEPAGEEM_KEYBOARD_MODE, name, NAMEPAGEEM_NAME_LENGTH + 1))
          std::snprintf(d->m_au8GroupName[row], APP_TEXT_FIELD, "%s", name);
        DlgItemRedrawText(NAMEPAGEEM_ID_GROUPS);
      }
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
