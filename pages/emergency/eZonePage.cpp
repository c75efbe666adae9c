/*
 * Assigns the units of both DALI buses to the test groups by dragging. The page holds one working
 * set of device numbers per group, filled from the units' group masks when it opens and shown in
 * one list each. m_tPos names the current unit, which is drawn as a tile, lit on its bus and
 * dropped on a list with the pen. A drop changes only the sets and waits for vSave, which turns
 * them back into group masks, while vRemove sends its change at once. m_bModified marks sets the
 * units may not match yet and makes i32Leave ask first.
 */
#include "eZonePage.h"

#include <cstdio>
#include <vector>

#include "DragImage.h"
#include "LDisplay.h"
#include "MDC.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "PageFooter.h"

namespace {
const tagPAGECTRL kUsed[] = {
    {EZONEPAGE_ID_PREV, MFW_CLASS_BUTTON},
    {EZONEPAGE_ID_NEXT, MFW_CLASS_BUTTON},
    {EZONEPAGE_ID_SELECTOR, MFW_CLASS_BUTTON},
    {EZONEPAGE_ID_REMOVE, MFW_CLASS_BUTTON},
    {EZONEPAGE_ID_EDIT_NAME, MFW_CLASS_BUTTON},
    {1090, MFW_CLASS_LIST},
    {1091, MFW_CLASS_LIST},
    {1092, MFW_CLASS_LIST},
    {1093, MFW_CLASS_LIST},
    {1094, MFW_CLASS_LIST},
    {1095, MFW_CLASS_LIST},
    {1200, MFW_CLASS_STATICTEXT},
    {1205, MFW_CLASS_STATICTEXT},
};
const int kUnitType = 1;
const int kWalk = 10;  // second cursor slot, wrapping
const u32 kSpacing = 4;
const int kLabelFont = 12;
const u8 kDragBackground = 0x92;
const int kRowHeight = 22;
// The label on the white tile is drawn in ink.
const u8 kLabelColour = 0;

bool bInside(const MRect& r, int x, int y) {
  // All four edges count as inside, so a point on a border shared by two rectangles lies in both;
  // OnPenUp relies on its loop order to settle that.
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
}  // namespace

eZonePage::eZonePage() : m_bModified(0), m_ai32Drag{}, m_rcSelector{0, 0, 0, 0}, m_bDragging(0) {}
eZonePage::~eZonePage() = default;

const tagPAGECTRL* eZonePage::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool eZonePage::ExtButtons(int index, u32* id, u32* style, const u8** text, u32* image) const {
  const u32 ids[3] = {0, EZONEPAGE_ID_SAVE, FOOTER_KEY_NEXT_CARD};
  const u32 images[3] = {0, EZONEPAGE_IMAGE_SAVE, EZONEPAGE_IMAGE_RIGHT};
  // Checked before the arrays are read, so any other index gives id and image 0 and the answer
  // false. Each output pointer may be null.
  const bool given = index == 1 || index == 2;
  if (id) *id = given ? ids[index] : 0;
  if (style) *style = 0x104;
  if (text) *text = nullptr;
  if (image) *image = given ? images[index] : 0;
  return given;
}

// ---- the working sets -------------------------------------------------------------

void eZonePage::ClearGroupArray() {
  for (tagDEVSET& s : m_atGroupSet) s.vClear();
}
int eZonePage::GetNoOfAddr(int k) const {
  return k >= 0 && k < EZONEPAGE_GROUPS ? m_atGroupSet[k].i32Count() : 0;
}
int eZonePage::GetAddr(u8 index, int k) const {
  if (k < 0 || k >= EZONEPAGE_GROUPS) return 0;
  const int n = m_atGroupSet[k].i32At(index);
  return n < 0 ? 0 : n;
}
bool eZonePage::IsAddrInGroupArray(MDALIBusEx* bus, int k, int address) const {
  const MdimoraAppData* d = ptGetAppData();
  // The range is that of DALI short addresses, 0 to 63. The sets hold device numbers that tell the
  // two buses apart, so bus and address are joined into one number before the lookup.
  if (!d || k < 0 || k >= EZONEPAGE_GROUPS || address < 0 || address > 63) return false;
  return m_atGroupSet[k].bHas(d->i32DeviceNumber(bus, address));
}
void eZonePage::AddAddrInGroupArray(MDALIBusEx* bus, int k, int address) {
  const MdimoraAppData* d = ptGetAppData();
  if (!d || k < 0 || k >= EZONEPAGE_GROUPS || address < 0 || address > 63) return;
  m_atGroupSet[k].vAdd(d->i32DeviceNumber(bus, address));
}
void eZonePage::DeleteAddrInGroupArray(int k, int device) {
  // Takes a device number, not a short address as the two methods above do, hence the range up to
  // 127.
  if (k < 0 || k >= EZONEPAGE_GROUPS || device < 0 || device > 127) return;
  m_atGroupSet[k].vRemove(device);
}

int eZonePage::i32Selected() const {
  const MdimoraAppData* d = ptGetAppData();
  // Without a current unit the answer is -1; the tile is then neither drawn nor can it be dragged.
  if (!d || !m_tPos.ptDevice || !m_tPos.ptBus) return -1;
  return d->i32DeviceNumber(m_tPos.ptBus, m_tPos.ptDevice->m_u8ShortAddress);
}

void eZonePage::vLabel(int device, char* text, size_t size) {
  MdimoraAppData* d = ptGetAppData();
  // A missing unit gives an empty label, and a long one is cut to the caller's buffer.
  std::snprintf(text, size, "%s",
                d && device >= 0 ? reinterpret_cast<char*>(d->pu8GetDeviceAddressString(device)) : "");
}

// ---- opening ---------------------------------------------------------------------

bool eZonePage::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  MdimoraAppData* d = ptGetAppData();
  if (!d) return false;
  m_bModified = 0;
  if (MButton* b = ptCtrl<MButton>(EZONEPAGE_ID_PREV)) b->SetBitmaps_passive_pressed(224, 5412, 5, false);
  if (MButton* b = ptCtrl<MButton>(EZONEPAGE_ID_NEXT)) b->SetBitmaps_passive_pressed(223, 5412, 5, false);
  ClearGroupArray();
  for (MDALIBusEx* bus : {&d->m_tDALIBusA, &d->m_tDALIBusB}) {
    DEVPOS pos{};
    for (DALIBallast* u = bus->ptGetFirstDevice(&pos, 2, kUnitType); u;
         u = bus->ptGetNextDevice(&pos, 2, kUnitType)) {
      bool inAny = false;
      // A unit may belong to several test groups and then goes into each of their sets.
      for (int k = 0; k < EZONEPAGE_GROUPS; ++k)
        if (u->m_u16GroupMask & (1u << (EZONEPAGE_FIRST_GROUP + k))) {
          AddAddrInGroupArray(bus, k, u->m_u8ShortAddress);
          inAny = true;
        }
      // A unit in none of the test groups gets a default one, spread by address: with six groups,
      // address 8 goes to list 2. Only the set changes here and the unit's own mask follows with
      // vSave, so the page counts as modified from the start.
      if (!inAny) {
        AddAddrInGroupArray(bus, u->m_u8ShortAddress % EZONEPAGE_GROUPS, u->m_u8ShortAddress);
        m_bModified = 1;
      }
    }
  }
  m_tPos = DALIDEVPOS{};
  DALIBallast* first = d->ptGetFirstDevice(&m_tPos, kWalk, kUnitType);
  // i32Selected and ptStep take a null ptDevice as "no unit", so it is set explicitly when the
  // walk finds nothing.
  if (!first) m_tPos.ptDevice = nullptr;
  vShowUnit(nullptr);
  for (int k = 0; k < EZONEPAGE_GROUPS; ++k) {
    const int list = EZONEPAGE_ID_LIST_FIRST + k;
    SetDlgItemNumberOfColumns(list, 1);
    SetDlgItemColumnWidth(list, 0, MLIST_AUTO_WIDTH);
    SetDlgItemGridLines(list, false, false);
    DlgItemSetRowHeight(list, kRowHeight);
    SetDlgItemStyle(list, GetDlgItemStyle(list) | 0x10);
    SetDlgItemHeaderStatus(list, false);
    SetDlgItemBkgndColor(list, 255);
    DlgItemScrollToListItem(list, 0, false, false);
    SetDlgItemText(EZONEPAGE_ID_LABEL_FIRST + k, reinterpret_cast<const u8*>(d->m_au8GroupName[k]), false);
    SetDlgItemFont(EZONEPAGE_ID_LABEL_FIRST + k, 8, false);
  }
  vRowCounts(false);
  // The button only marks a place: its rectangle is read, then it is hidden, and the tile is drawn
  // and touched at that spot instead.
  GetDlgItemWindowRect(EZONEPAGE_ID_SELECTOR, &m_rcSelector);
  HideDlgItem(EZONEPAGE_ID_SELECTOR, false);
  m_bDragging = 0;
  return ok;
}

void eZonePage::vRowCounts(bool redraw) {
  // The lists know only their row counts; the rows are read from the sets when drawn. The counts
  // must therefore be set again whenever a set changes.
  for (int k = 0; k < EZONEPAGE_GROUPS; ++k) {
    SetDlgItemNumberOfItems(EZONEPAGE_ID_LIST_FIRST + k, GetNoOfAddr(k));
    if (redraw) RepaintDlgItem(EZONEPAGE_ID_LIST_FIRST + k);
  }
}

// The unit shown is lit alone: every unit of its bus goes to its minimum
// level and the unit to its maximum.
void eZonePage::vShowUnit(DALIBallast*) {
  // Works from m_tPos and ignores its argument, so callers must move m_tPos first.
  MDALIBusEx* bus = m_tPos.ptBus;
  if (!bus) return;
  // The unit shown is lit (identification): live, no record follows it.
  (void)bus->i32SendDALICommand(DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD, kSpacing);
  // The maximum has to follow the broadcast, which reaches this unit too and would dim it again.
  if (m_tPos.ptDevice)
    (void)bus->i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT, m_tPos.ptDevice->m_u8ShortAddress,
                                  DALI_FLAG_STANDARD, kSpacing);
}

DALIBallast* eZonePage::ptStep(bool next) {
  MdimoraAppData* d = ptGetAppData();
  if (!d || !m_tPos.ptDevice) return nullptr;
  // The unit shown is lit (identification): live, no record follows it.
  if (m_tPos.ptBus)
    (void)m_tPos.ptBus->i32SendDALICommand(DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD,
                                           kSpacing);
  // The walk moves m_tPos, possibly to the other bus. The broadcast must come before it, or the
  // bus of the unit being left would no longer be known and that unit would stay lit.
  DALIBallast* u = next ? d->ptGetNextDevice(&m_tPos, kWalk, kUnitType)
                        : d->ptGetPreviousDevice(&m_tPos, kWalk, kUnitType);
  if (u && m_tPos.ptBus)
    (void)m_tPos.ptBus->i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT, u->m_u8ShortAddress,
                                           DALI_FLAG_STANDARD, kSpacing);
  return u;
}

// ---- drawing ---------------------------------------------------------------------

void eZonePage::DrawAddrSelector(MDC* dc, bool) {
  MRect r = m_rcSelector;
  const int n = i32Selected();
  // The rectangle is empty until OnInitDialog has read it, so a draw before that paints nothing.
  if (!dc || n < 0 || r.right <= r.left || r.bottom <= r.top) return;
  dc->PutBitmap(&r, EZONEPAGE_IMAGE_WHITERECT, MFW_TA_CENTER | MFW_TA_VCENTER, 0, nullptr);
  char label[40];
  vLabel(n, label, sizeof label);
  dc->SetFont(kLabelFont);
  dc->TextOut(&r, reinterpret_cast<u8*>(label), MFW_TA_CENTER | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
              kLabelColour);
}

void eZonePage::DrawDraggedAddr(MDC* dc, int width, int height) {
  // Rectangles include their right and bottom edges, so an image 40 wide runs from 0 to 39.
  MRect r{0, 0, width - 1, height - 1};
  dc->FillSolidRect(&r, kDragBackground, 0);
  char label[40];
  vLabel(i32Selected(), label, sizeof label);
  dc->SetFont(kLabelFont);
  dc->TextOut(&r, reinterpret_cast<u8*>(label), MFW_TA_CENTER | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, 0xFF);
}

bool eZonePage::OnDraw(MDC* dc) {
  // The base class draws first, since the tile is not a control and would be painted over
  // otherwise.
  MPageDlg::OnDraw(dc);
  DrawAddrSelector(dc, false);
  return true;
}

void eZonePage::UpdateControls(bool redraw) {
  if (!redraw) return;
  MRect r = m_rcSelector;
  // The old tile is cleared first because DrawAddrSelector paints nothing when there is no current
  // unit, and the last label would remain.
  m_DC.FillSolidRect(&r, m_u8BackgroundColor, 0);
  DrawAddrSelector(&m_DC, true);
}

// ---- the drag ----------------------------------------------------------------------

bool eZonePage::OnPenDown(int x, int y) {
  const MRect& r = m_rcSelector;
  if (i32Selected() < 0 || r.right <= r.left || !bInside(r, x, y)) return MPageDlg::OnPenDown(x, y);
  // The distance from pen to tile centre is kept for the whole drag, so the image does not jump
  // under the pen. With a tile from 100 to 139 the centre is 119; a touch at 125 stores 6, and
  // moving the pen to 200 puts the image at 194.
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  m_ai32Drag[0] = x;
  m_ai32Drag[1] = y;
  m_ai32Drag[2] = x - cx;
  m_ai32Drag[3] = y - cy;
  vBeginDragImage(x - m_ai32Drag[2], y - m_ai32Drag[3], r,
                  [this](MDC* dc, int width, int height) { DrawDraggedAddr(dc, width, height); });
  m_bDragging = 1;
  // Passing -1 spares no list, so no row stays selected while the tile is being moved.
  vDeselectAll(-1);
  return false;
}

void eZonePage::OnPenMove(int x, int y) {
  if (!m_bDragging) {
    MPageDlg::OnPenMove(x, y);
    return;
  }
  m_ai32Drag[0] = x;
  m_ai32Drag[1] = y;
  g_iTrackX = x - m_ai32Drag[2];
  g_iTrackY = y - m_ai32Drag[3];
}

void eZonePage::OnPenUp(int x, int y) {
  // Cleared before the test below, so the drag image stops on every pen release, also one that
  // ends no drag of this page.
  g_bDoDragDrop = false;
  if (!m_bDragging) {
    MPageDlg::OnPenUp(x, y);
    return;
  }
  m_bDragging = 0;
  int target = -1;
  for (int k = 0; k < EZONEPAGE_GROUPS; ++k) {
    MRect r{0, 0, 0, 0};
    GetDlgItemWindowRect(EZONEPAGE_ID_LIST_FIRST + k, &r);
    if (bInside(r, x, y)) target = k;  // the last list under the pen
  }
  // Released outside the lists, the unit changes no set and only the tile is redrawn. A drop adds
  // the unit to the target and leaves its other groups alone; taking it out of one needs vRemove.
  if (target >= 0 && m_tPos.ptDevice && m_tPos.ptDevice->m_u8ShortAddress < 64) {
    AddAddrInGroupArray(m_tPos.ptBus, target, m_tPos.ptDevice->m_u8ShortAddress);
    SetDlgItemNumberOfItems(EZONEPAGE_ID_LIST_FIRST + target, GetNoOfAddr(target));
    RepaintDlgItem(EZONEPAGE_ID_LIST_FIRST + target);
    m_bModified = 1;
  }
  UpdateControls(true);
}

// ---- keys ----------------------------------------------------------------------------

void eZonePage::vDeselectAll(int except) {
  for (int k = 0; k < EZONEPAGE_GROUPS; ++k) {
    const int list = EZONEPAGE_ID_LIST_FIRST + k;
    // Lists with nothing selected are skipped, so only those that change are redrawn.
    if (list == except || GetDlgItemSelectedItem(list) < 0) continue;
    DlgItemSelectItem(list, -1, true);
  }
}

int eZonePage::i32SelectedList(int* row) {
  for (int k = 0; k < EZONEPAGE_GROUPS; ++k) {
    const int r = GetDlgItemSelectedItem(EZONEPAGE_ID_LIST_FIRST + k);
    // The row is checked against the set as well, so a selection beyond its end is not taken. When
    // no list qualifies, row is left as the caller set it.
    if (r >= 0 && r < GetNoOfAddr(k)) {
      if (row) *row = r;
      return k;
    }
  }
  return -1;
}

void eZonePage::vRemove() {
  MdimoraAppData* d = ptGetAppData();
  int row = -1;
  const int k = i32SelectedList(&row);
  if (!d || k < 0) return;
  // The command goes to the row's unit (the one being removed) at once; a
  // removal the unit did not take leaves its record in the group, and the
  // page changed, so that the next save sends it again.
  const int device = m_atGroupSet[k].i32At(row);
  DeleteAddrInGroupArray(k, device);
  DALIDEVPOS pos;
  int refused = 0;
  if (const DALIBallast* u = d->ptGetDeviceAt(&pos, device, kUnitType)) {
    const u16 bit = static_cast<u16>(1u << (EZONEPAGE_FIRST_GROUP + k));
    // The test group's bit is forced on in the old mask and off in the new one, so the pair
    // differs in just this bit even if the record never had it, as for a unit placed by default or
    // dropped and not saved. With record 0x0001 and bit 0x0020 the pair is 0x0021 and 0x0001.
    refused = d->i32ChangeGroups(
        {{device, static_cast<u16>(u->m_u16GroupMask | bit), static_cast<u16>(u->m_u16GroupMask & ~bit)}});
  }
  const int list = EZONEPAGE_ID_LIST_FIRST + k;
  SetDlgItemNumberOfItems(list, GetNoOfAddr(k));
  // The selection is dropped, or it would pass to whichever unit moves into the row and a second
  // touch on remove would take that one.
  DlgItemSelectItem(list, -1, false);
  RepaintDlgItem(list);
  UpdateControls(true);
  m_bModified = 1;
  if (refused > 0) vTellGroupChangesNotTaken(this);
}

void eZonePage::vSave() {
  MdimoraAppData* d = ptGetAppData();
  if (!d || theSystem.ShowMessageBox(this, EZONEPAGE_SAVE_STRING, EZONEPAGE_SAVE_STYLE) != MDLG_OK) return;
  // Each unit's groups as its record holds them and with the test groups as
  // the lists have them.
  std::vector<MdimoraAppData::tagGROUPSETS> devices;
  for (MDALIBusEx* bus : {&d->m_tDALIBusA, &d->m_tDALIBusB}) {
    DEVPOS pos{};
    for (const DALIBallast* u = bus->ptGetFirstDevice(&pos, 2, kUnitType); u;
         u = bus->ptGetNextDevice(&pos, 2, kUnitType)) {
      // Starting from the record keeps the groups that are not test groups. If the test groups
      // began at bit 4, a unit with 0x0011 that is now only in the second list would go to 0x0001
      // and then to 0x0021, with bit 0 untouched.
      u16 wanted = u->m_u16GroupMask;
      for (int k = 0; k < EZONEPAGE_GROUPS; ++k) {
        const u16 bit = static_cast<u16>(1u << (EZONEPAGE_FIRST_GROUP + k));
        wanted =
            static_cast<u16>(IsAddrInGroupArray(bus, k, u->m_u8ShortAddress) ? wanted | bit : wanted & ~bit);
      }
      devices.push_back({d->i32DeviceNumber(bus, u->m_u8ShortAddress), u->m_u16GroupMask, wanted});
    }
  }
  // What the units did not take stays a change of the page, for the next save.
  const int refused = d->i32ChangeGroups(devices);
  // Any refusal keeps the whole page marked as modified. The next save builds the list anew from
  // the records and the sets, so nothing needs to be remembered for each unit.
  m_bModified = refused > 0 ? 1 : 0;
  if (refused > 0 && MfwIsWindowAlive(this)) vTellGroupChangesNotTaken(this);
}

int eZonePage::i32Leave() {
  MdimoraAppData* d = ptGetAppData();
  // The question comes only when there are changes. Cancel gives 0 and skips the store below; any
  // other answer goes on to it and gives 1.
  if (m_bModified &&
      theSystem.ShowMessageBox(this, PAGE_DISCARD_STRING, PAGE_DISCARD_STYLE) == PAGE_ANSWER_CANCEL)
    return 0;
  // Leaving always stores the configuration, also when set changes are dropped.
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  if (d) (void)d->bSaveAll();
  return 1;
}

i64 eZonePage::i64OnPageNotify(u16 code, i64 lParam) {
  MdimoraAppData* d = ptGetAppData();
  if (code == NN_SKW_RELEASED) {
    const int key = static_cast<int>(lParam);
    if (key == EZONEPAGE_ID_SAVE) {
      vSave();
      return 0;
    }
    // For the keys that lead off the page the result of i32Leave is the answer, so 0 keeps the
    // page open. Other footer keys do nothing here.
    if (key == FOOTER_KEY_HOME || key == FOOTER_KEY_SETTINGS || key == FOOTER_KEY_NEXT_CARD ||
        key == FOOTER_KEY_TEST_LOG)
      return i32Leave();
    return 0;
  }
  if (code == NN_DRAWITEM) {
    tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    const int k = cell ? static_cast<int>(cell->u32Id) - EZONEPAGE_ID_LIST_FIRST : -1;
    if (!d || !cell->pDC || k < 0 || k >= EZONEPAGE_GROUPS || cell->i32Row < 0) return 0;
    const int device = m_atGroupSet[k].i32At(cell->i32Row);
    DALIDEVPOS pos;
    DALIBallast* u = d->ptGetDeviceAt(&pos, device, kUnitType);
    if (!u) return 0;
    char label[40], text[320];
    vLabel(device, label, sizeof label);
    // The precision limits the name to the size of its field, so a name that fills it without a
    // terminator is not read past the end.
    std::snprintf(text, sizeof text, "%s: %.*s", label, static_cast<int>(sizeof u->m_szText1), u->m_szText1);
    MRect r = cell->rect;
    r.left += 5;
    cell->pDC->TextOut(&r, reinterpret_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                       cell->pDC->m_u8TextColor);
    return 0;
  }
  if (code == NN_LIST_SELECTED) {
    tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    const int k = cell ? static_cast<int>(cell->u32Id) - EZONEPAGE_ID_LIST_FIRST : -1;
    if (!d || k < 0 || k >= EZONEPAGE_GROUPS) return 0;
    // Only the touched list keeps its selection. This is what lets i32SelectedList take the first
    // selected row it finds for remove and edit.
    vDeselectAll(static_cast<int>(cell->u32Id));
    const int device = GetAddr(static_cast<u8>(cell->i32Row), k);
    DALIDEVPOS pos;
    // The lookup fills a local position that is copied only on success, so a failed one leaves the
    // current unit as it was.
    if (d->ptGetDeviceAt(&pos, device, kUnitType)) {
      m_tPos = pos;
      vShowUnit(nullptr);
    }
    UpdateControls(true);
    return 0;
  }
  if (code == NN_CLICKED && lParam) {
    switch (reinterpret_cast<MWnd*>(lParam)->m_u16Id) {
      case EZONEPAGE_ID_PREV:
      case EZONEPAGE_ID_NEXT:
        vDeselectAll(-1);
        // The returned unit is not needed: ptStep has already moved m_tPos, and UpdateControls
        // draws the tile from that.
        ptStep(reinterpret_cast<MWnd*>(lParam)->m_u16Id == EZONEPAGE_ID_NEXT);
        UpdateControls(true);
        break;
      case EZONEPAGE_ID_REMOVE:
        vRemove();
        break;
      case EZONEPAGE_ID_EDIT_NAME: {
        int row = -1;
        const int k = i32SelectedList(&row);
        DALIDEVPOS pos;
        if (d && k >= 0 && d->ptGetDeviceAt(&pos, m_atGroupSet[k].i32At(row), kUnitType)) {
          d->vEditDeviceNamesStartingAtCurrentPos(&pos, kUnitType);
          RepaintDlgItem(EZONEPAGE_ID_LIST_FIRST + k);
        }
        break;
      }
      default:
        break;
    }
  }
  // Clicks reach the base class too, after the page's own handling, along with all codes not
  // answered above.
  return MPageDlg::i64OnPageNotify(code, lParam);
}
