/*
 * Keeps one set of device numbers per group, filled from the device records, and beside them a
 * single edit list that adding, dropping and deleting change. Loading copies a group's set into
 * the edit list. Saving hands the old and new membership of the devices to the data model and then
 * reads the saved group back from the records. Unsaved edits are found by comparing the edit list
 * with the set of the current group, so m_u32Group and the edit list have to be changed together.
 * A derived page swaps the device kind by bringing its own selector and overriding the device
 * walk.
 */
#include "AddressPage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GroupSelect.h"
#include "MApplication.h"
#include "MButton.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
enum {
  kBackground = 146,
  kHeadingFont = 10,
  kHintFont = 7,
  kLoadBitmap = 5353,
  kSaveBitmap = 5352,
  kDeleteBitmap = 5345,
  kPrevBitmap = 224,
  kNextBitmap = 223,
  kCommandBitmapPosition = 5,
  kArrowPosition = 0x105,
  kTypeBlind = 240,
  kTypeColour = 8,
  kWalkPlain = 2,
};

// The selector calls this for its type texts; a null device and a type without a text both give
// false.
bool bTypeText(const DALIBallast* d, char* text, int size) {
  return d && AddressPage::GetDeviceTypeText(d->m_u8DeviceType, d->m_u8ColourFeatures, text, size) == 1;
}

}  // namespace

AddressPage::AddressPage() : AddressPage(std::make_unique<DeviceSelector>(bTypeText, true)) {}
// m_pSelector is declared before m_tSel and so is initialised first. With the two members swapped,
// the reference would be bound through a pointer that is not set yet.
AddressPage::AddressPage(std::unique_ptr<DeviceSelector> selector)
    : GroupListPage(ADDRPAGE_LIST, 1), m_pSelector(std::move(selector)), m_tSel(*m_pSelector) {
  m_u8BackgroundColor = kBackground;
}
AddressPage::~AddressPage() = default;

const tagPAGECTRL* AddressPage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {{ADDRPAGE_HEADING, MFW_CLASS_STATICTEXT},
                                      {ADDRPAGE_LOAD, MFW_CLASS_BUTTON},
                                      {ADDRPAGE_SAVE, MFW_CLASS_BUTTON},
                                      {SELECTOR_PREV, MFW_CLASS_BUTTON},
                                      {SELECTOR_PLACEHOLDER, MFW_CLASS_BUTTON},
                                      {SELECTOR_NEXT, MFW_CLASS_BUTTON},
                                      {ADDRPAGE_ADD, MFW_CLASS_BUTTON},
                                      {ADDRPAGE_DELETE, MFW_CLASS_BUTTON},
                                      {ADDRPAGE_LIST, MFW_CLASS_LIST},
                                      {ADDRPAGE_HINT, MFW_CLASS_STATICTEXT},
                                      {ADDRPAGE_NUMBERING_LABEL, MFW_CLASS_STATICTEXT},
                                      {ADDRPAGE_FROM_ONE, MFW_CLASS_CHECKBOX},
                                      {ADDRPAGE_FROM_ZERO, MFW_CLASS_CHECKBOX}};
  *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

// ---- type texts -------------------------------------------------------------------

void AddressPage::GetDeviceDT8Text(u8 features, char* text, int size) {
  if (!text || size <= 0) return;
  std::string s = "DT8-";
  bool first = true;
  // A part brings a slash unless it is the first: features 0x06 gives "DT8-RGB/Tc", 0x03 gives
  // "DT8-Tc/XY", and 0 leaves the bare "DT8-".
  auto part = [&](bool on, const char* p) {
    if (!on) return;
    if (!first) s += "/";
    s += p;
    first = false;
  };
  part((features & 0xFC) != 0, "RGB");
  part((features & 0x02) != 0, "Tc");
  part((features & 0x01) != 0, "XY");
  // A text longer than the buffer is cut, and the buffer still ends with a zero.
  std::snprintf(text, static_cast<size_t>(size), "%s", s.c_str());
}

int AddressPage::GetDeviceTypeText(u8 type, u8 features, char* text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  static const char* const kTexts[] = {"", "EM", "HID", "LV", "INC", "CONV", "LED"};
  // The type is the index into the table, so this bound and the table's length must change
  // together. Type 0 succeeds with an empty text, so the result, not the text, tells whether a
  // type is known.
  if (type <= 6) {
    std::snprintf(text, static_cast<size_t>(size), "%s", kTexts[type]);
    return 1;
  }
  switch (type) {
    case kTypeColour:
      GetDeviceDT8Text(features, text, size);
      return 1;
    case kTypeBlind:
      std::snprintf(text, static_cast<size_t>(size), "BLIND");
      return 1;
    case 254:
      std::snprintf(text, static_cast<size_t>(size), "MSensor");
      return 1;
    default:
      return 0;
  }
}

MDALIBusEx* AddressPage::ptBusOfNumber(MDALIBusEx* bus, int& n) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || n < 0) return nullptr;
  // The data model picks the bus and rewrites n as the address on it, so a caller must read n
  // after this call. With a bus given, n has to be a short address already, and 64 or more gives
  // null.
  if (!bus) return data->ptBusOfDeviceNumber(n, &n);
  return n > 63 ? nullptr : bus;
}

int AddressPage::GetDeviceTypeTextFromAddress(MDALIBusEx* bus, int n, char* text, int size) {
  if (text && size > 0) text[0] = 0;
  bus = ptBusOfNumber(bus, n);
  if (!bus) return 0;
  const DALIBallast* d = bus->ptGetDeviceAt(static_cast<u32>(n), 3, SELECTOR_ANY_TYPE);
  return d ? GetDeviceTypeText(d->m_u8DeviceType, d->m_u8ColourFeatures, text, size) : 0;
}

// ---- the sets -----------------------------------------------------------------------

int AddressPage::GetAddr(u8 row) const {
  // A row past the end reads as 0, which is also a device number, so check the row against
  // GetNoOfAddr first.
  const int n = m_tEditSet.i32At(row);
  return n < 0 ? 0 : n;
}

void AddressPage::AddAddrInTmpGroupArray(int addr) {
  MdimoraAppData* data = ptGetAppData();
  // addr is a short address, 0 to 63, on the bus the selector shows, while the edit list holds
  // numbers that run over both buses.
  if (!data || addr < 0 || addr > 63) return;
  m_tEditSet.vAdd(data->i32DeviceNumber(m_tSel.m_pBus, addr));
}

void AddressPage::DeleteAddrFromTmpGroupArray(int n) {
  // Here n is a device number over both buses, 0 to 127, not a short address as in the method
  // above.
  if (n >= 0 && n < 128) m_tEditSet.vRemove(n);
}

void AddressPage::vForEachDevice(const DEVICEVISIT& f) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // The walk keeps its place in pos, which also names the bus of the device just found. The bus is
  // needed because the same short address can occur on both.
  DALIDEVPOS pos;
  for (DALIBallast* d = data->ptGetFirstDevice(&pos, kWalkPlain, SELECTOR_ANY_TYPE); d;
       d = data->ptGetNextDevice(&pos, kWalkPlain, SELECTOR_ANY_TYPE))
    f(data->i32DeviceNumber(pos.ptBus, d->m_u8ShortAddress), d->m_u16GroupMask);
}

void AddressPage::vLoadGroupSets() {
  // The walk below just adds members, so without clearing first a device that has left a group
  // would stay in its set.
  for (tagDEVSET& s : m_atGroupSet) s.vClear();
  vForEachDevice([this](int n, u16 mask) {
    // Bit g of the mask stands for group g: mask 0x0005 puts device n into sets 0 and 2.
    for (int g = 0; g < 16; ++g)
      if (mask >> g & 1) m_atGroupSet[g].vAdd(n);
  });
}

void AddressPage::vSetRowCount() {
  SetDlgItemNumberOfItems(ADDRPAGE_LIST, GetNoOfAddr());
  // Clears a selection past the new end: with row 7 selected and five members loaded it becomes
  // -1. A selection within the new count is not touched here, though its row may now show another
  // device.
  if (GetDlgItemSelectedItem(ADDRPAGE_LIST) >= GetNoOfAddr()) DlgItemSelectItem(ADDRPAGE_LIST, -1, false);
}

// ---- opening and drawing ----------------------------------------------------------

bool AddressPage::OnInitDialog() {
  m_u32Group = 0;
  SetDlgItemBitmap(ADDRPAGE_LOAD, kLoadBitmap, kCommandBitmapPosition, false);
  SetDlgItemBitmap(ADDRPAGE_SAVE, kSaveBitmap, kCommandBitmapPosition, false);
  SetDlgItemBitmap(ADDRPAGE_DELETE, kDeleteBitmap, kCommandBitmapPosition, false);
  SetDlgItemBitmap(SELECTOR_PREV, kPrevBitmap, kArrowPosition, false);
  SetDlgItemBitmap(SELECTOR_NEXT, kNextBitmap, kArrowPosition, false);
  // The unary plus turns the enumerators, which are not all from one enum, into int, so that the
  // braced list has a single element type.
  for (int id : {+ADDRPAGE_LOAD, +ADDRPAGE_SAVE, +ADDRPAGE_DELETE, +SELECTOR_PREV, +SELECTOR_NEXT})
    if (MButton* b = ptCtrl<MButton>(id)) b->SetWindowStyle(PAGE_EMBEDDED_STYLE);
  // Their icons stand at the left, the texts at the right.
  for (int id : {+ADDRPAGE_LOAD, +ADDRPAGE_SAVE})
    if (MButton* b = ptCtrl<MButton>(id)) b->SetTextAlign(MFW_TA_RIGHT);
  SetDlgItemFont(ADDRPAGE_HEADING, kHeadingFont, false);
  SetDlgItemFont(ADDRPAGE_HINT, kHintFont, false);

  // The order matters: the sets are filled, group 0 is copied into the edit list, and the list
  // control then takes its row count from that copy.
  vLoadGroupSets();
  m_tEditSet = m_atGroupSet[0];
  m_tSel.vAttach(this);
  m_tSel.bShowFirst();

  vSetUpList(ADDRPAGE_LIST, GetNoOfAddr());

  MdimoraAppData* data = ptGetAppData();
  const bool fromOne = data && data->m_u32NumberingFromOne == 1;
  SetDlgItemCheck(ADDRPAGE_FROM_ONE, fromOne, false);
  SetDlgItemCheck(ADDRPAGE_FROM_ZERO, !fromOne, false);
  // UpdateControls(false) skips the branch that sets this button, so its first state is set here.
  EnableDlgItem(ADDRPAGE_DELETE, false, false);
  UpdateControls(false);
  m_tSel.m_bDragging = 0;
  MPageDlg::OnInitDialog();
  return true;
}

// With redraw false just the heading is set, as needed while the page opens; true also refreshes
// the selector's tile and ties "Delete address" to a selected row.
void AddressPage::UpdateControls(bool redraw) {
  if (redraw) {
    m_tSel.vRedrawTile();
    EnableDlgItem(ADDRPAGE_DELETE, GetDlgItemSelectedItem(ADDRPAGE_LIST) >= 0, true);
  }
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  MApplication* app = theSystem.GetApp();
  const u8* of = app ? app->LoadStringResource(ADDRESSING_OF_STRING) : nullptr;
  // The group is kept as 0 to 15 and shifted for display alone: group 0 reads "G0", or "G1" when
  // numbering starts at one.
  const u32 g = m_u32Group & 15;
  char text[300];
  std::snprintf(text, sizeof text, "%s G%u: %s", of ? reinterpret_cast<const char*>(of) : "",
                g + (data->m_u32NumberingFromOne == 1 ? 1 : 0), data->m_au8GroupName[g]);
  SetDlgItemText(ADDRPAGE_HEADING, reinterpret_cast<const u8*>(text), redraw);
}

// ---- notifications -------------------------------------------------------------

void AddressPage::vLoadGroup() {
  u8 g = static_cast<u8>(m_u32Group);
  // The page may have been destroyed by the time the choice returns, so it is checked before a
  // member is used. A cancelled choice changes nothing.
  if (!GroupSelect::bChoose(this, GROUPSELECT_LOAD_GROUP, &g) || !MfwIsWindowAlive(this)) return;
  // The edit list is replaced outright, without a question about edits not yet saved.
  m_tEditSet = m_atGroupSet[g & 15];
  m_u32Group = g & 15;
  vSetRowCount();
  RepaintDlgItem(ADDRPAGE_LIST);
  UpdateControls(true);
}

void AddressPage::vSaveGroup() {
  u8 chosen = static_cast<u8>(m_u32Group);
  if (!GroupSelect::bChoose(this, GROUPSELECT_SAVE_GROUP, &chosen) || !MfwIsWindowAlive(this)) return;
  const u32 g = chosen & 15;
  // The list may be saved to another group than the one it was loaded from. The chosen group
  // becomes the current one, so GroupChanged compares with the right set afterwards.
  m_u32Group = g;
  vSetRowCount();
  MdimoraAppData* data = ptGetAppData();
  int refused = 0;
  if (data) {
    // Each device in group g as the page held it and as the edit list has it.
    std::vector<MdimoraAppData::tagGROUPSETS> devices;
    const u16 bit = static_cast<u16>(1u << g);
    vForEachDevice([&](int n, u16 mask) {
      // Both masks carry the other 15 groups as the record has them and can differ in bit g alone.
      // For g = 2 and mask 0x0005, a member of the old set that was taken off the list gives
      // 0x0005 as the old mask and 0x0001 as the new one.
      const u16 others = static_cast<u16>(mask & ~bit);
      devices.push_back({n, static_cast<u16>(others | (m_atGroupSet[g].bHas(n) ? bit : 0)),
                         static_cast<u16>(others | (m_tEditSet.bHas(n) ? bit : 0)), bOstraDevices()});
    });
    // The scenes' colour modes of the group follow its gear before the store.
    refused = data->i32ChangeGroups(devices, [this, g] { vGroupSaved(g); });
  }
  // The group as the device records now hold it: a change the gear did not
  // take stays in the edit list, unsaved, for the next save.
  m_atGroupSet[g].vClear();
  // Reading back set g is enough, since the other groups' bits were handed over unchanged.
  vForEachDevice([&](int n, u16 mask) {
    if (mask >> g & 1) m_atGroupSet[g].vAdd(n);
  });
  m_tSel.vRestore();
  RepaintDlgItem(ADDRPAGE_LIST);
  UpdateControls(true);
  // Told last, when the list and the heading already show the outcome.
  if (refused > 0 && MfwIsWindowAlive(this)) vTellGroupChangesNotTaken(this);
}

// Runs as the callback given to i32ChangeGroups. Being virtual, it lets the Ostra page leave the
// scenes' colour modes alone.
void AddressPage::vGroupSaved(u32 g) {
  if (MdimoraAppData* data = ptGetAppData())
    data->vSetAutomaticallyColorModeOfGroupInAllScenes(static_cast<u8>(g));
}

// The meaning of lParam depends on the code: a list cell for selecting and drawing, the sending
// window for clicks and check changes. Drawing is answered here; the other codes go on to the base
// class after their case.
i64 AddressPage::i64OnPageNotify(u16 code, i64 lParam) {
  switch (code) {
    case NN_LIST_SELECTED: {
      const tagMLISTCELL* c = reinterpret_cast<const tagMLISTCELL*>(lParam);
      if (c && c->u32Id == ADDRPAGE_LIST) {
        // Selecting a row brings its device into the selector, so the tile and the list show the
        // same one.
        m_tSel.bShowDevice(m_tEditSet.i32At(c->i32Row));
        UpdateControls(true);
      }
      break;
    }
    case NN_DRAWITEM: {
      tagMLISTCELL* c = reinterpret_cast<tagMLISTCELL*>(lParam);
      if (c && c->u32Id == ADDRPAGE_LIST && c->i32Row >= 0)
        m_tSel.vDrawRow(*c, m_tEditSet.i32At(c->i32Row), eRowStyle());
      return 0;
    }
    case NN_CHECKCHANGED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      MdimoraAppData* data = ptGetAppData();
      if (!data || !MfwIsWindowAlive(w) ||
          (w->m_u16Id != ADDRPAGE_FROM_ONE && w->m_u16Id != ADDRPAGE_FROM_ZERO))
        break;
      // The two boxes work as a pair: the one touched is set and the other cleared, so touching a
      // checked box leaves it checked. The device sets stay as they are; the heading and the list
      // are drawn again for the new numbering.
      const bool fromOne = w->m_u16Id == ADDRPAGE_FROM_ONE;
      data->m_u32NumberingFromOne = fromOne ? 1 : 0;
      SetDlgItemCheck(ADDRPAGE_FROM_ONE, fromOne, true);
      SetDlgItemCheck(ADDRPAGE_FROM_ZERO, !fromOne, true);
      UpdateControls(true);
      RepaintDlgItem(ADDRPAGE_LIST);
      break;
    }
    case NN_CLICKED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      if (!MfwIsWindowAlive(w)) break;
      switch (w->m_u16Id) {
        case ADDRPAGE_DELETE:
          i32DeleteSelected(ADDRPAGE_LIST, &m_tEditSet);
          UpdateControls(true);
          break;
        case SELECTOR_PREV:
        case SELECTOR_NEXT:
          m_tSel.bStep(w->m_u16Id == SELECTOR_NEXT);
          UpdateControls(true);
          break;
        case ADDRPAGE_ADD:
          bAddShown(ADDRPAGE_LIST, &m_tEditSet);
          break;
        case ADDRPAGE_LOAD:
        case ADDRPAGE_SAVE:
          // Posted rather than called, so this click is finished before the group choice opens.
          vPostMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED,
                   w->m_u16Id == ADDRPAGE_LOAD ? PAGE_CMD_LOAD : PAGE_CMD_SAVE);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return GroupListPage::i64OnPageNotify(code, lParam);
}

// ---- the drop --------------------------------------------------------------------

void AddressPage::vDropped(int x, int y) {
  // A drop anywhere else leaves the edit list unchanged.
  if (bOnList(ADDRPAGE_LIST, x, y)) bAddShown(ADDRPAGE_LIST, &m_tEditSet);
  // The page is drawn again after every drag, whether it was dropped or not.
  vRedrawPage();
  UpdateControls(true);
}

// ---- closing ----------------------------------------------------------------------

bool AddressPage::OnDestroy() {
  MdimoraAppData* data = ptGetAppData();
  if (data) {
    // Ends an addressing state the gear may still be in; they leave it by
    // themselves too, and no record follows it.
    (void)data->u32SendDALICommand(DALI_BUS_BOTH, DALI_TERMINATE, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD);
    // Runs on closing whether or not a group was saved; the Ostra page overrides OnDestroy to
    // leave it out.
    data->vTakeGroupsFromDevices();
  }
  return MPageDlg::OnDestroy();
}
