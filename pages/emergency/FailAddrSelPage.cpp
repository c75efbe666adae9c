/*
 * Chooses a bus-A short address for each of two indicator lamps and lights the device just chosen.
 * OnInitDialog turns the stored addresses into installed ones and sets a cursor for each lamp, so
 * it must run before vStep moves a cursor. The drawing methods paint both numbers from m_ai32Addr.
 * The choices stay in the page until vStore copies them to the application data and saves.
 */
#include "FailAddrSelPage.h"

#include <cstdio>

#include "MDC.h"
#include "MTextLayout.h"
#include "PageFooter.h"

namespace {
const tagPAGECTRL kUsed[] = {
    {FAILADDR_ID_TITLE, MFW_CLASS_STATICTEXT},      {FAILADDR_ID_OK_LABEL, MFW_CLASS_STATICTEXT},
    {FAILADDR_ID_FAIL_LABEL, MFW_CLASS_STATICTEXT}, {FAILADDR_ID_PREV1, MFW_CLASS_BUTTON},
    {FAILADDR_ID_SHOW1, MFW_CLASS_STATICTEXT},      {FAILADDR_ID_NEXT1, MFW_CLASS_BUTTON},
    {FAILADDR_ID_PREV2, MFW_CLASS_BUTTON},          {FAILADDR_ID_SHOW2, MFW_CLASS_STATICTEXT},
    {FAILADDR_ID_NEXT2, MFW_CLASS_BUTTON},
};
const u32 kSpacing = 4;
// The count, the search and the walk all take this type, so they agree on which devices can be
// chosen.
const u8 kLampType = 0;
}  // namespace

// Until OnInitDialog has run, both addresses are -1, which draws as "-" and makes vStore keep the
// stored ones.
FailAddrSelPage::FailAddrSelPage() : m_atPos{}, m_ai32Addr{-1, -1}, m_rcDrawn{0, 0, 0, 0}, m_u8Flag(0) {}
FailAddrSelPage::~FailAddrSelPage() = default;

const tagPAGECTRL* FailAddrSelPage::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

// The outputs are optional and are filled for the empty slots too, so the return value tells
// whether slot index has a key.
bool FailAddrSelPage::ExtButtons(int index, u32* id, u32* style, const u8** text, u32* image) const {
  const bool given = index == 2;
  if (id) *id = given ? FOOTER_KEY_PREV_CARD : 0;
  if (style) *style = 0x104;
  if (text) *text = nullptr;
  if (image) *image = FOOTER_IMAGE_LEFT;
  return given;
}

// Null without application data, so each caller checks the result before using the bus.
MDALIBusEx* FailAddrSelPage::ptBusA() {
  MdimoraAppData* d = ptGetAppData();
  return d ? &d->m_tDALIBusA : nullptr;
}

int FailAddrSelPage::i32FirstFrom(int address) {
  MDALIBusEx* bus = ptBusA();
  if (!bus || bus->u32GetNoOfInstalledDevices(kLampType, false) == 0) return -1;
  for (int i = 0; i < 64; ++i) {
    // The mask wraps the search: from 62 it tries 62, 63, 0 and on to 61, so each of the 64
    // addresses is tried once.
    const int a = (address + i) & 63;
    if (bus->ptGetDeviceAt(static_cast<u32>(a), 3, kLampType)) return a;
  }
  return -1;
}

// The broadcast has to go first: sent after the single command, it would dim the chosen lamp
// again. A negative address sends nothing.
void FailAddrSelPage::vLight(int address) {
  MDALIBusEx* bus = ptBusA();
  if (!bus || address < 0) return;
  // The lamp chosen is lit (identification): live, no record follows it.
  (void)bus->i32SendDALICommand(DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD, kSpacing);
  (void)bus->i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT, static_cast<u8>(address),
                                DALI_FLAG_STANDARD, kSpacing);
}

bool FailAddrSelPage::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  m_u8Flag = 0;
  const int prev[2] = {FAILADDR_ID_PREV1, FAILADDR_ID_PREV2};
  const int next[2] = {FAILADDR_ID_NEXT1, FAILADDR_ID_NEXT2};
  for (int k = 0; k < 2; ++k) {
    if (MButton* b = ptCtrl<MButton>(prev[k]))
      b->SetBitmaps_passive_pressed(FAILADDR_IMAGE_PREV, FAILADDR_IMAGE_PRESSED, 5, false);
    if (MButton* b = ptCtrl<MButton>(next[k]))
      b->SetBitmaps_passive_pressed(FAILADDR_IMAGE_NEXT, FAILADDR_IMAGE_PRESSED, 5, false);
  }
  for (int id : {FAILADDR_ID_TITLE, FAILADDR_ID_OK_LABEL, FAILADDR_ID_FAIL_LABEL})
    SetDlgItemFont(id, 10, false);
  // DrawAddrSelector paints the numbers itself, using these two controls only for their
  // rectangles.
  HideDlgItem(FAILADDR_ID_SHOW1, false);
  HideDlgItem(FAILADDR_ID_SHOW2, false);
  MdimoraAppData* d = ptGetAppData();
  MDALIBusEx* bus = ptBusA();
  if (!d || !bus) return false;
  const u8 stored[2] = {d->m_u8IndicatorLampAddrA, d->m_u8IndicatorLampAddrB};
  for (int k = 0; k < 2; ++k) {
    // A stored address without a type 0 device moves to the next one that has it, and leaving the
    // page stores that address even if no key was pressed. The mask brings the start into 0-63; a
    // stored 255 starts at 63.
    m_ai32Addr[k] = i32FirstFrom(stored[k] & 63);
    m_atPos[k] = DEVPOS{};
    if (m_ai32Addr[k] >= 0)
      bus->u32SetCurrentAddress(&m_atPos[k], FAILADDR_WALK, static_cast<u32>(m_ai32Addr[k]), kLampType);
    // The second lamp's broadcast dims the first lamp's device, so the page opens with the second
    // lamp's choice lit.
    vLight(m_ai32Addr[k]);
  }
  return ok;
}

void FailAddrSelPage::vStep(int k, bool next) {
  MDALIBusEx* bus = ptBusA();
  if (!bus) return;
  // The lamp chosen is lit (identification): live, no record follows it.
  (void)bus->i32SendDALICommand(DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD, kSpacing);
  if (m_ai32Addr[k] < 0) return;  // no device of type 0: nothing to choose
  DALIBallast* dev = next ? bus->ptGetNextDevice(&m_atPos[k], FAILADDR_WALK, kLampType)
                          : bus->ptGetPreviousDevice(&m_atPos[k], FAILADDR_WALK, kLampType);
  // The address changes only when the walk gives a device that is also found at its address;
  // otherwise the old one stays and is lit again.
  if (dev && bus->ptGetDeviceAt(dev->m_u8ShortAddress, 3, kLampType)) m_ai32Addr[k] = dev->m_u8ShortAddress;
  (void)bus->i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT, static_cast<u8>(m_ai32Addr[k]),
                                DALI_FLAG_STANDARD, kSpacing);
  UpdateControls(true);
}

// Reached from the footer keys and from i32AnswerLeave; it saves even when neither address has
// changed.
void FailAddrSelPage::vStore() {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return;
  // A lamp without a device keeps its stored address.
  if (m_ai32Addr[0] >= 0) d->m_u8IndicatorLampAddrA = static_cast<u8>(m_ai32Addr[0]);
  if (m_ai32Addr[1] >= 0) d->m_u8IndicatorLampAddrB = static_cast<u8>(m_ai32Addr[1]);
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  (void)d->bSaveAll();
}

void FailAddrSelPage::DrawAddrSelector(MDC* dc, int id) {
  MRect r{0, 0, 0, 0};
  GetDlgItemWindowRect(id, &r);
  if (!dc || r.right <= r.left || r.bottom <= r.top) return;
  m_rcDrawn = r;
  // The tile goes down before the text, so it covers the number drawn earlier.
  dc->PutBitmap(&r, FAILADDR_IMAGE_WHITERECT, MFW_TA_CENTER | MFW_TA_VCENTER, 0, nullptr);
  // An id other than FAILADDR_ID_SHOW1 counts as the second lamp.
  const int a = m_ai32Addr[id == FAILADDR_ID_SHOW1 ? 0 : 1];
  char text[16];
  if (a >= 0)
    std::snprintf(text, sizeof text, "%d", a);
  else
    std::snprintf(text, sizeof text, "-");
  dc->SetFont(FAILADDR_FONT);
  // Ink on the white tile.
  dc->TextOut(&r, reinterpret_cast<u8*>(text), MFW_TA_CENTER | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, 0);
}

bool FailAddrSelPage::OnDraw(MDC* dc) {
  MPageDlg::OnDraw(dc);
  DrawAddrSelector(dc, FAILADDR_ID_SHOW1);
  DrawAddrSelector(dc, FAILADDR_ID_SHOW2);
  return true;
}

// Paints straight to the page's own m_DC, so a step shows at once without a full OnDraw.
void FailAddrSelPage::UpdateControls(bool redraw) {
  if (!redraw) return;
  DrawAddrSelector(&m_DC, FAILADDR_ID_SHOW1);
  DrawAddrSelector(&m_DC, FAILADDR_ID_SHOW2);
}

// Released footer keys are answered here and do not reach the base class: 1 after storing for the
// four keys that leave, 0 for the others. Clicks step a lamp and then go on to the base class.
i64 FailAddrSelPage::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_SKW_RELEASED) {
    const int key = static_cast<int>(lParam);
    if (key == FOOTER_KEY_HOME || key == FOOTER_KEY_SETTINGS || key == FOOTER_KEY_PREV_CARD ||
        key == FOOTER_KEY_TEST_LOG) {
      vStore();
      return 1;
    }
    return 0;
  }
  if (code == NN_CLICKED && lParam) {
    switch (reinterpret_cast<MWnd*>(lParam)->m_u16Id) {
      case FAILADDR_ID_PREV1:
        vStep(0, false);
        break;
      case FAILADDR_ID_NEXT1:
        vStep(0, true);
        break;
      case FAILADDR_ID_PREV2:
        vStep(1, false);
        break;
      case FAILADDR_ID_NEXT2:
        vStep(1, true);
        break;
      default:
        break;
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
