/*
 * Edits group membership in memory and shows the four groups of the current zone as lists.
 * OnInitDialog fills m_atGroupSet from the device records; drops, deletions and zone changes then
 * work on these sets alone, until vSaveZone hands the chosen zone's groups to the devices. A list
 * row is an index into the set that u32GroupOf finds for m_u32Zone, so after a change of zone or
 * set the row counts must be set again before the lists are drawn. m_bChanged marks edits not yet
 * saved.
 */
#include "ZonePage.h"

#include <cstdio>
#include <vector>

#include "GroupSelect.h"
#include "MApplication.h"
#include "MButton.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"

namespace {
enum {
  kBackground = 146,
  kHeadingFont = 10,
  kHintFont = 7,
  kListFont = 7,  // the four lists are narrow: their rows use the small font
  kPrevBitmap = 224,
  kNextBitmap = 223,
  kArrowPosition = 0x105,
  kWalkPlain = 2,
};
// Both tables are indexed by channel k in the order white, red, green, blue, the order of the list
// ids and of u32GroupOf.
const u8 kLabelColour[ZONEPAGE_CHANNELS] = {255, 224, 16, 3};
const int kLabelId[ZONEPAGE_CHANNELS] = {ZONEPAGE_LABEL_WHITE, ZONEPAGE_LABEL_RED, ZONEPAGE_LABEL_GREEN,
                                         ZONEPAGE_LABEL_BLUE};

// The ids of the first two entries are those that GroupListPage::i64OnPageNotify turns into
// vLoadCommand and vSaveCommand, which here choose and save a zone.
const tagSHEETFOOTER kFooter = {{
    {PAGE_CMD_LOAD, FOOTER_CARD_STYLE, nullptr, 5195, 5340, 290},
    {PAGE_CMD_SAVE, FOOTER_CARD_STYLE, nullptr, 5196, 5341, 369},
    {FOOTER_KEY_COMBINED_LAMPS, FOOTER_CARD_STYLE, nullptr, FOOTER_IMAGE_COMBINED_LAMPS,
     FOOTER_IMAGE_COMBINED_LAMPS_PRESSED, 731},
}};

bool bTypeText(const DALIBallast* d, char* text, int size) {
  return d && ZonePage::GetDeviceTypeText(d->m_u8DeviceType, d->m_u8ColourFeatures, text, size) == 1;
}
}  // namespace

// The base gets the first list id and the count 4, so the start of a drag clears the selection in
// all four lists.
ZonePage::ZonePage() : GroupListPage(ZONEPAGE_LIST_WHITE, ZONEPAGE_CHANNELS), m_tSel(bTypeText, false) {
  m_u8BackgroundColor = kBackground;
}
ZonePage::~ZonePage() = default;

MWnd* ZonePage::ptCreate(MWnd* parent) {
  auto* page = new ZonePage;
  // A page whose window could not be created is destroyed and deleted here, so the caller owns a
  // page only when the result is not null.
  if (!page->bCreateEmbedded(parent)) {
    page->DestroyWindow();
    delete page;
    return nullptr;
  }
  return page;
}

bool ZonePage::ExtButtons(int slot, u32* id, u32* style, const u8** text, u32* image, u32* pressedImage,
                          i32* x) const {
  return bFooterSlot(kFooter, slot, id, style, text, image, pressedImage, x);
}

const tagPAGECTRL* ZonePage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {{ZONEPAGE_HEADING, MFW_CLASS_STATICTEXT},
                                      {SELECTOR_PREV, MFW_CLASS_BUTTON},
                                      {SELECTOR_PLACEHOLDER, MFW_CLASS_BUTTON},
                                      {SELECTOR_NEXT, MFW_CLASS_BUTTON},
                                      {ZONEPAGE_DELETE, MFW_CLASS_BUTTON},
                                      {ZONEPAGE_HINT, MFW_CLASS_STATICTEXT},
                                      {1001, MFW_CLASS_LIST},
                                      {1002, MFW_CLASS_LIST},
                                      {1003, MFW_CLASS_LIST},
                                      {1004, MFW_CLASS_LIST},
                                      {ZONEPAGE_LABEL_WHITE, MFW_CLASS_STATICTEXT},
                                      {ZONEPAGE_LABEL_RED, MFW_CLASS_STATICTEXT},
                                      {ZONEPAGE_LABEL_GREEN, MFW_CLASS_STATICTEXT},
                                      {ZONEPAGE_LABEL_BLUE, MFW_CLASS_STATICTEXT}};
  *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

int ZonePage::GetDeviceTypeText(u8 type, u8 features, char* text, int size) {
  // Type 8 never reaches the address page's texts, so its colour features make no difference. The
  // result is 1 only if there was a buffer to write to.
  if (type != 8) return AddressPage::GetDeviceTypeText(type, features, text, size);
  if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "DT8");
  return text && size > 0 ? 1 : 0;
}

// ---- the sets -----------------------------------------------------------------------

int ZonePage::GetAddr(u8 row, int k) const {
  if (k < 0 || k >= ZONEPAGE_CHANNELS) return 0;
  const int n = m_atGroupSet[u32GroupOf(m_u32Zone, k)].i32At(row);
  // A row past the end also gives 0, so 0 means device 0 only while row is below GetNoOfAddr(k).
  return n < 0 ? 0 : n;
}

// n is a device number (0-127), unlike the addr of IsAddrInGroupArray, which is a short address on
// the selector's bus.
void ZonePage::DeleteAddrInGroupArray(u32 group, int n) {
  if (group <= 15) m_atGroupSet[group].vRemove(n);
}

bool ZonePage::IsAddrInGroupArray(u32 group, int addr) const {
  MdimoraAppData* data = ptGetAppData();
  if (!data || group > 15 || addr < 0 || addr > 63) return false;
  return m_atGroupSet[group].bHas(data->i32DeviceNumber(m_tSel.m_pBus, addr));
}

void ZonePage::ClearGroupArray() {
  for (tagDEVSET& s : m_atGroupSet) s.vClear();
}

int ZonePage::i32ChannelOf(u32 listId) const {
  const int k = static_cast<int>(listId) - ZONEPAGE_LIST_WHITE;
  return k >= 0 && k < ZONEPAGE_CHANNELS ? k : -1;
}

void ZonePage::vSetRowCounts() {
  for (int k : {1, 2, 3, 0}) {
    SetDlgItemNumberOfItems(i32ListOf(k), GetNoOfAddr(k));
    // A selection beyond the new end is dropped: row 5 cannot stay selected in a list that now has
    // 3 rows, or the delete key would be enabled for a row without a device.
    if (GetDlgItemSelectedItem(i32ListOf(k)) >= GetNoOfAddr(k)) DlgItemSelectItem(i32ListOf(k), -1, false);
  }
}

// ---- opening and drawing -------------------------------------------------------

bool ZonePage::OnInitDialog() {
  m_u32Zone = 0;
  m_bChanged = 0;
  SetDlgItemBitmap(SELECTOR_PREV, kPrevBitmap, kArrowPosition, false);
  SetDlgItemBitmap(SELECTOR_NEXT, kNextBitmap, kArrowPosition, false);
  SetDlgItemFont(ZONEPAGE_HEADING, kHeadingFont, false);
  SetDlgItemFont(ZONEPAGE_HINT, kHintFont, false);

  // All sixteen groups are filled, not just the four of zone 0, so a later zone change need not
  // read the records again. A device with mask 0x0011 joins groups 0 and 4, the white and red
  // lists of zone 0.
  ClearGroupArray();
  if (MdimoraAppData* data = ptGetAppData()) {
    DALIDEVPOS pos;
    for (DALIBallast* d = data->ptGetFirstDevice(&pos, kWalkPlain, SELECTOR_ANY_TYPE); d;
         d = data->ptGetNextDevice(&pos, kWalkPlain, SELECTOR_ANY_TYPE))
      for (int g = 0; g < 16; ++g)
        if (d->m_u16GroupMask >> g & 1)
          m_atGroupSet[g].vAdd(data->i32DeviceNumber(pos.ptBus, d->m_u8ShortAddress));
  }
  m_tSel.vAttach(this);
  m_tSel.bShowFirst();

  // Runs after the sets are filled, because the lists take their row counts from them.
  for (int k = 0; k < ZONEPAGE_CHANNELS; ++k) {
    const int id = i32ListOf(k);
    vSetUpList(id, GetNoOfAddr(k));
    SetDlgItemBkgndColor(kLabelId[k], kLabelColour[k]);
  }
  // White on the blue label: black there stood out at only 2.4:1.
  SetDlgItemTextColor(ZONEPAGE_LABEL_BLUE, 255, false);
  // UpdateControls(false) does not touch this key, so it is disabled here, where no row is
  // selected yet.
  EnableDlgItem(ZONEPAGE_DELETE, false, false);
  UpdateControls(false);
  m_tSel.m_bDragging = 0;
  MPageDlg::OnInitDialog();
  return true;
}

void ZonePage::UpdateControls(bool redraw) {
  // Comes before the data check, so the delete key and the tile are updated even when there is no
  // data for the heading.
  if (redraw) {
    bool selected = false;
    for (int k : {1, 2, 3, 0}) selected = selected || GetDlgItemSelectedItem(i32ListOf(k)) >= 0;
    EnableDlgItem(ZONEPAGE_DELETE, selected, true);
    m_tSel.vRedrawTile();
  }
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  MApplication* app = theSystem.GetApp();
  const u8* of = app ? app->LoadStringResource(ADDRESSING_OF_STRING) : nullptr;
  // Keeps the index within the four zone names.
  const u32 z = m_u32Zone & 3;
  char text[300];
  // Zones are numbered from 1 whatever the address numbering.
  std::snprintf(text, sizeof text, "%s Z%u: %s", of ? reinterpret_cast<const char*>(of) : "", z + 1,
                data->m_au8ZoneName[z]);
  SetDlgItemText(ZONEPAGE_HEADING, reinterpret_cast<const u8*>(text), redraw);
}

// ---- the footer commands ----------------------------------------------------------

void ZonePage::vChooseZone() {
  u8 z = static_cast<u8>(m_u32Zone);
  if (!GroupSelect::bChoose(this, GROUPSELECT_SELECT_ZONE, &z) || !MfwIsWindowAlive(this)) return;
  // Edits made in the zone left behind stay in its sets and show again when that zone is chosen
  // later.
  m_u32Zone = z & 3;
  vSetRowCounts();
  for (int k = 0; k < ZONEPAGE_CHANNELS; ++k) RepaintDlgItem(i32ListOf(k));
  UpdateControls(true);
}

// What is written are the chosen zone's own sets, and the page moves to that zone. Cancelling
// leaves the zone, the lists and m_bChanged as they were.
void ZonePage::vSaveZone() {
  u8 chosen = static_cast<u8>(m_u32Zone);
  if (!GroupSelect::bChoose(this, GROUPSELECT_SAVE_ZONE, &chosen) || !MfwIsWindowAlive(this)) return;
  m_bChanged = 0;
  m_u32Zone = chosen & 3;
  MdimoraAppData* data = ptGetAppData();
  int refused = 0;
  if (data) {
    // Each device's groups as its record holds them and with the zone's
    // channel groups as the lists have them.
    std::vector<MdimoraAppData::tagGROUPSETS> devices;
    DALIDEVPOS pos;
    for (DALIBallast* d = data->ptGetFirstDevice(&pos, kWalkPlain, SELECTOR_ANY_TYPE); d;
         d = data->ptGetNextDevice(&pos, kWalkPlain, SELECTOR_ANY_TYPE)) {
      const int n = data->i32DeviceNumber(pos.ptBus, d->m_u8ShortAddress);
      // Starting from the record's mask keeps groups outside the zone. In zone 1 (groups 1, 7, 8,
      // 9) a device with mask 0x0081 that is now only in the green list loses bit 7, gains bit 8
      // and keeps bit 0: 0x0101.
      u16 wanted = d->m_u16GroupMask;
      for (int k = 0; k < ZONEPAGE_CHANNELS; ++k) {
        const u32 g = u32GroupOf(m_u32Zone, k);
        const u16 bit = static_cast<u16>(1u << g);
        wanted = static_cast<u16>(m_atGroupSet[g].bHas(n) ? wanted | bit : wanted & ~bit);
      }
      // Devices whose groups stay the same are passed too, with equal old and wanted masks.
      devices.push_back({n, d->m_u16GroupMask, wanted});
    }
    refused = data->i32ChangeGroups(devices);
  }
  // A change the gear did not take stays in the lists, unsaved.
  if (refused > 0) m_bChanged = 1;
  m_tSel.vRestore();
  vSetRowCounts();
  for (int k = 0; k < ZONEPAGE_CHANNELS; ++k) RepaintDlgItem(i32ListOf(k));
  UpdateControls(true);
  // Told last, when the lists and the heading already show the result.
  if (refused > 0) vTellGroupChangesNotTaken(this);
}

i64 ZonePage::i64OnPageNotify(u16 code, i64 lParam) {
  switch (code) {
    case NN_LIST_SELECTED: {
      const tagMLISTCELL* c = reinterpret_cast<const tagMLISTCELL*>(lParam);
      const int k = c ? i32ChannelOf(c->u32Id) : -1;
      if (k < 0) break;
      // Clearing the other lists leaves one selected row on the page, which the delete key relies
      // on: it acts on the first list that has a selection.
      for (int o = 0; o < ZONEPAGE_CHANNELS; ++o)
        if (o != k && GetDlgItemSelectedItem(i32ListOf(o)) >= 0) DlgItemSelectItem(i32ListOf(o), -1, true);
      m_tSel.bShowDevice(m_atGroupSet[u32GroupOf(m_u32Zone, k)].i32At(c->i32Row));
      UpdateControls(true);
      break;
    }
    case NN_DRAWITEM: {
      tagMLISTCELL* c = reinterpret_cast<tagMLISTCELL*>(lParam);
      const int k = c ? i32ChannelOf(c->u32Id) : -1;
      if (k >= 0 && c->i32Row >= 0)
        m_tSel.vDrawRow(*c, m_atGroupSet[u32GroupOf(m_u32Zone, k)].i32At(c->i32Row), ROW_PARENTHESES,
                        kListFont);
      // Row drawing for the lists ends here and is not passed to the base.
      return 0;
    }
    case NN_CLICKED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      if (!MfwIsWindowAlive(w)) break;
      if (w->m_u16Id == SELECTOR_PREV || w->m_u16Id == SELECTOR_NEXT) {
        m_tSel.bStep(w->m_u16Id == SELECTOR_NEXT);
        UpdateControls(true);
      } else if (w->m_u16Id == ZONEPAGE_DELETE) {
        for (int k = 0; k < ZONEPAGE_CHANNELS; ++k) {
          const int id = i32ListOf(k);
          if (GetDlgItemSelectedItem(id) < 0) continue;
          i32DeleteSelected(id, &m_atGroupSet[u32GroupOf(m_u32Zone, k)]);
          // i32DeleteSelected has cleared the selection, so this call disables the delete key
          // again.
          UpdateControls(true);
          m_bChanged = 1;
          break;
        }
      }
      break;
    }
    default:
      break;
  }
  // Cases that break still reach the base, which picks out the two footer commands.
  return GroupListPage::i64OnPageNotify(code, lParam);
}

// ---- the drop --------------------------------------------------------------------

void ZonePage::vDropped(int x, int y) {
  // The list under the pen decides the channel; a drop outside all four changes nothing. The page
  // is redrawn after a drop on a list even if the selector had no device to add.
  for (int k = 0; k < ZONEPAGE_CHANNELS; ++k) {
    const int id = i32ListOf(k);
    if (!bOnList(id, x, y)) continue;
    if (bAddShown(id, &m_atGroupSet[u32GroupOf(m_u32Zone, k)])) m_bChanged = 1;
    vRedrawPage();
    UpdateControls(true);
    return;
  }
}
