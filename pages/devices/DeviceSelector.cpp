/*
 * Keeps one device of either bus as the shown one and presents it as a tile, a list row text and a
 * drag image. Two pieces of state run side by side: the cursor, which the walks move, and the
 * shown address and bus, which vTakeShown sets. bShowFirst, bStep and bShowDevice find a device
 * through the virtual ptWalk or ptCursorTo and pass it to the virtual vIdentify, so a derived
 * selector changes the kind of device without touching that flow. vAttach comes first, because
 * drawing and the pen's hit test use the rectangle it reads. A drag then runs through bPenDown,
 * vPenMove and bPenUp.
 */
#include "DeviceSelector.h"

#include <cstdio>
#include <cstring>

#include "DeviceListAdapter.h"
#include "DragImage.h"
#include "LDisplay.h"
#include "MAppText.h"
#include "MApplication.h"
#include "MDialogTmplWnd.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
const u32 kAddressFormat = MFW_TF_TRANSPARENT | MFW_TA_CENTER | MFW_TA_VCENTER;  // 0x8050
const u32 kTypeFormat = MFW_TF_TRANSPARENT | MFW_TA_CENTER | MFW_TA_TOP;         // 0x8011
const u32 kRowAlign = MFW_TA_LEFT | MFW_TA_VCENTER;                              // 72
const int kMultLimit = 7;

bool bInside(const MRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

DeviceSelector::DeviceSelector(DEVTYPETEXT typeText, bool groupPage)
    : m_pfnTypeText(typeText), m_bGroupPage(groupPage) {}

// A null page only clears the page pointer, after which vRedrawTile does nothing; the rectangle
// taken from the previous page stays.
void DeviceSelector::vAttach(MDialogTmplWnd* page) {
  m_pPage = page;
  if (!page) return;
  MRect r = {0, 0, 0, 0};
  // Read into a local first, so a failed lookup leaves the tile's place as it was. Before the
  // first success that is the empty rectangle, which is neither drawn nor accepted for a drag.
  if (page->GetDlgItemWindowRect(SELECTOR_PLACEHOLDER, &r)) m_tSelectorRect = r;
  page->HideDlgItem(SELECTOR_PLACEHOLDER, false);
}

// ---- the walk --------------------------------------------------------------------

namespace {
// The two kinds of device a selector walks, each over both buses with the
// data model's walks of that kind: a cursor, its walks and a record's address.
struct tagGEARKIND {
  typedef DALIDEVPOS POS;
  DALIBallast* first(MdimoraAppData* d, POS* p) const {
    return d->ptGetFirstDevice(p, SELECTOR_WALK, SELECTOR_ANY_TYPE);
  }
  DALIBallast* next(MdimoraAppData* d, POS* p) const {
    return d->ptGetNextDevice(p, SELECTOR_WALK, SELECTOR_ANY_TYPE);
  }
  DALIBallast* previous(MdimoraAppData* d, POS* p) const {
    return d->ptGetPreviousDevice(p, SELECTOR_WALK, SELECTOR_ANY_TYPE);
  }
  DALIBallast* at(MdimoraAppData* d, POS* p, int n) const {
    return d->ptGetDeviceAt(p, n, SELECTOR_ANY_TYPE);
  }
  // Slot 2 is the slot the walk uses (SELECTOR_WALK is 2 plus the wrap flag 8), so this reads the
  // position the walk left.
  DALIBallast* current(MdimoraAppData* d, POS* p) const { return d->ptGetCurrentDevice(p, 2); }
  static int address(const DALIBallast* r) { return r->m_u8ShortAddress; }
};

struct tagOSTRAKIND {
  typedef OSTRADEVPOS POS;
  u8 cls;
  OstraDevice* first(MdimoraAppData* d, POS* p) const {
    return d->ptGetFirstOstraDevice(p, SELECTOR_WALK, cls);
  }
  OstraDevice* next(MdimoraAppData* d, POS* p) const {
    return d->ptGetNextOstraDevice(p, SELECTOR_WALK, cls);
  }
  OstraDevice* previous(MdimoraAppData* d, POS* p) const {
    return d->ptGetPreviousOstraDevice(p, SELECTOR_WALK, cls);
  }
  OstraDevice* at(MdimoraAppData* d, POS* p, int n) const { return d->ptGetOstraDeviceAt(p, n, cls); }
  OstraDevice* current(MdimoraAppData*, POS* p) const {
    // The question goes to the cursor's own bus, so a cursor without a bus or device has to yield
    // null before the call.
    return p->ptBus && p->ptDevice ? p->ptBus->ptGetCurrentOstraDevice(&p->tPos, 2, cls) : nullptr;
  }
  static int address(const OstraDevice* r) { return r->m_u8Address; }
};

// Moves the cursor to the first (step 0), next (1) or previous (-1) device
// of the kind; its bus and *address, or null when there is none.
template <class Kind>
MDALIBusEx* ptWalkCursor(const Kind& kind, typename Kind::POS& cursor, int step, int* address) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return nullptr;
  const auto* d = step == 0  ? kind.first(data, &cursor)
                  : step > 0 ? kind.next(data, &cursor)
                             : kind.previous(data, &cursor);
  if (!d) return nullptr;
  *address = Kind::address(d);
  return cursor.ptBus;
}

// Moves the cursor onto device number n; its bus and *address, or null with
// the cursor untouched when there is no such device.
template <class Kind>
MDALIBusEx* ptCursorOnto(const Kind& kind, typename Kind::POS& cursor, int n, int* address) {
  MdimoraAppData* data = ptGetAppData();
  // Two buses with short addresses 0 to 63 give the device numbers 0 to 127.
  if (!data || n < 0 || n > 127) return nullptr;
  // The lookup works on a scratch position that is copied over only on success; this is what keeps
  // the cursor in place when n names no device.
  typename Kind::POS pos;
  const auto* d = kind.at(data, &pos, n);
  if (!d) return nullptr;
  cursor = pos;
  *address = Kind::address(d);
  return pos.ptBus;
}

// The device number of the device at the cursor, -1 when there is none.
template <class Kind>
int i32NumberAtCursor(const Kind& kind, typename Kind::POS& cursor) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return -1;
  const auto* d = kind.current(data, &cursor);
  return d ? data->i32DeviceNumber(cursor.ptBus, Kind::address(d)) : -1;
}
}  // namespace

// Every pointer other than bus B's counts as bus A, including null and the case where there is no
// application data.
u8 DeviceSelector::u8BusOf(const MDALIBusEx* bus) const {
  MdimoraAppData* data = ptGetAppData();
  return data && bus == &data->m_tDALIBusB ? DALI_BUS_B : DALI_BUS_A;
}

// Moves m_pBus along with the cursor but leaves m_i32SelAddr alone. Until vTakeShown sets both,
// bus and address may belong to different devices, so a caller that still needs the old device
// must save its bus beforehand.
DALIBallast* DeviceSelector::ptGearWalk(int step) {
  int address = 0;
  MDALIBusEx* bus = ptWalkCursor(tagGEARKIND{}, m_tCursor, step, &address);
  if (!bus) return nullptr;
  m_pBus = bus;
  return m_tCursor.ptDevice;
}

DALIBallast* DeviceSelector::ptFirst() { return ptGearWalk(0); }
DALIBallast* DeviceSelector::ptNext() { return ptGearWalk(1); }
DALIBallast* DeviceSelector::ptPrevious() { return ptGearWalk(-1); }

MDALIBusEx* DeviceSelector::ptWalk(int step, int* address) {
  DALIBallast* d = ptGearWalk(step);
  if (!d) return nullptr;
  *address = d->m_u8ShortAddress;
  return m_tCursor.ptBus;
}

// Unlike ptWalk, this leaves m_pBus alone, so bShowDevice can still pass it on as the bus of the
// device shown so far.
MDALIBusEx* DeviceSelector::ptCursorTo(int n, int* address) {
  return ptCursorOnto(tagGEARKIND{}, m_tCursor, n, address);
}

bool DeviceSelector::bHasDevice(const MDALIBusEx* bus, int address) const {
  // The range is tested before the cast, since a negative address would turn into a huge unsigned
  // one.
  return bus && address >= 0 && address <= 63 &&
         const_cast<MDALIBusEx*>(bus)->ptGetDeviceAt(static_cast<u32>(address), 3, SELECTOR_ANY_TYPE);
}

bool DeviceSelector::bTypeTextAt(const MDALIBusEx* bus, int address, char* text, int size) const {
  // Cleared before any test, so each false return for a missing device or callback leaves an empty
  // text. The buffer must hold at least one character.
  text[0] = 0;
  if (!bHasDevice(bus, address) || !m_pfnTypeText) return false;
  const DALIBallast* d =
      const_cast<MDALIBusEx*>(bus)->ptGetDeviceAt(static_cast<u32>(address), 3, SELECTOR_ANY_TYPE);
  // A callback that reports success but writes nothing counts as having no type text.
  return m_pfnTypeText(d, text, size) && text[0];
}

void DeviceSelector::vTakeShown(MDALIBusEx* bus, int address) {
  m_i32SelAddr = address;
  m_pBus = bus;
  m_bSelValid = 1;
}

// Gear is lit however it was chosen, so the last argument plays no part here. When a step wraps
// round to the same single device, it gets the command that takes it down first and the maximum
// second, and so ends lit.
void DeviceSelector::vIdentify(MDALIBusEx* bus, int address, MDALIBusEx* oldBus, bool) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || !bus) return;
  // The old device is found through m_i32SelAddr, so this must happen before vTakeShown overwrites
  // it. Going from address 3 on bus A to address 5 on bus B, the lookup needs oldBus = A and 3. If
  // that device is no longer installed, no command goes to it.
  const DALIBallast* old = m_bSelValid && oldBus && m_i32SelAddr >= 0 && m_i32SelAddr <= 63
                               ? oldBus->ptGetDeviceAt(static_cast<u32>(m_i32SelAddr), 3, SELECTOR_ANY_TYPE)
                               : nullptr;
  if (old) {
    // Types 1 and 2 are switched off; the others go to their minimum level, which leaves the lamp
    // burning.
    const u8 cmd = old->m_u8DeviceType == 1 || old->m_u8DeviceType == 2 ? DALI_OFF : DALI_RECALL_MIN_LEVEL;
    // The device shown is lit (identification): live, no record follows it.
    (void)data->u32SendDALICommand(u8BusOf(oldBus), cmd, 0, ADDR_SHORT, static_cast<u8>(m_i32SelAddr),
                                   DALI_FLAG_STANDARD);
  }
  vTakeShown(bus, address);
  (void)data->u32SendDALICommand(u8BusOf(bus), DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT,
                                 static_cast<u8>(m_i32SelAddr), DALI_FLAG_STANDARD);
}

bool DeviceSelector::bShowFirst() {
  // Cleared before the walk, so that nothing counts as shown if no device is found. With the flag
  // down and a null old bus, vIdentify drives no earlier device down.
  m_bSelValid = 0;
  int address = 0;
  MDALIBusEx* bus = ptWalk(0, &address);
  if (!bus) return false;
  vIdentify(bus, address, nullptr, false);
  return true;
}

bool DeviceSelector::bStep(bool next) {
  // The walk moves the bus on; the device shown so far is still on this one.
  MDALIBusEx* shownBus = m_pBus;
  int address = 0;
  MDALIBusEx* bus = ptWalk(next ? 1 : -1, &address);
  if (!bus) {
    // vRestore works out the device number from m_pBus, so the bus has to be the shown device's
    // again before the call.
    m_pBus = shownBus;
    vRestore();
    return false;
  }
  vIdentify(bus, address, shownBus, false);
  return true;
}

bool DeviceSelector::bShowDevice(int n) {
  int address = 0;
  MDALIBusEx* bus = ptCursorTo(n, &address);
  // A number without a device ends here, with cursor, shown device and lamps unchanged.
  if (!bus) return false;
  vIdentify(bus, address, m_pBus, true);
  return true;
}

// Goes by device number through the virtual ptCursorTo, so it also puts a derived selector's
// cursor back. It sends no command. If the shown device has gone, the cursor stays where the walk
// left it.
void DeviceSelector::vRestore() {
  MdimoraAppData* data = ptGetAppData();
  if (!data || !m_bSelValid || !m_pBus) return;
  int address = 0;
  ptCursorTo(data->i32DeviceNumber(m_pBus, m_i32SelAddr), &address);
}

// Asks the device tables on each call instead of relying on the flag alone, so a device removed
// after it was shown is no longer drawn or numbered.
bool DeviceSelector::bShownValid() const {
  return m_bSelValid && m_pBus && m_i32SelAddr >= 0 && m_i32SelAddr <= 63 && bHasDevice(m_pBus, m_i32SelAddr);
}

DALIBallast* DeviceSelector::ptShown() const {
  if (!m_bSelValid || !m_pBus || m_i32SelAddr < 0 || m_i32SelAddr > 63) return nullptr;
  return m_pBus->ptGetDeviceAt(static_cast<u32>(m_i32SelAddr), 3, SELECTOR_ANY_TYPE);
}

int DeviceSelector::i32ShownNumber() const {
  MdimoraAppData* data = ptGetAppData();
  if (!data || !bShownValid()) return -1;
  return data->i32DeviceNumber(m_pBus, m_i32SelAddr);
}

// This follows the cursor, not the shown device; the two differ after a bare ptFirst, ptNext or
// ptPrevious until vRestore.
int DeviceSelector::i32CursorNumber() { return i32NumberAtCursor(tagGEARKIND{}, m_tCursor); }

// ---- the Ostra devices ------------------------------------------------------------

MDALIBusEx* OstraSelector::ptWalk(int step, int* address) {
  // The kind is built from m_u8Class on each call, so a class set with vSetClass applies from the
  // next walk on; the cursor itself is not reset.
  return ptWalkCursor(tagOSTRAKIND{m_u8Class}, m_tOstraCursor, step, address);
}

MDALIBusEx* OstraSelector::ptCursorTo(int n, int* address) {
  return ptCursorOnto(tagOSTRAKIND{m_u8Class}, m_tOstraCursor, n, address);
}

bool OstraSelector::bHasDevice(const MDALIBusEx* bus, int address) const {
  return bus && address >= 0 && address <= 63 &&
         const_cast<MDALIBusEx*>(bus)->bIsOstraDeviceInstalled(m_u8Class, static_cast<u32>(address),
                                                               0xFFFFFFFFu);
}

bool OstraSelector::bTypeTextAt(const MDALIBusEx* bus, int address, char* text, int size) const {
  text[0] = 0;
  if (!bHasDevice(bus, address) || !m_pfnOstraText) return false;
  // The dereference below relies on bHasDevice having accepted the same class and address just
  // before.
  const OstraDevice* d =
      const_cast<MDALIBusEx*>(bus)->ptGetOstraDeviceAt(m_u8Class, static_cast<u32>(address), 0xFFFFFFFFu);
  return m_pfnOstraText(d->m_u8TypeBits, text, size) && text[0];
}

void OstraSelector::vIdentify(MDALIBusEx* bus, int address, MDALIBusEx*, bool touched) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || !bus) return;
  vTakeShown(bus, address);
  // The device shown is lit (identification): live, no record follows it.
  if (touched)
    (void)data->u32SendDALICommand(u8BusOf(bus), DALI_RECALL_MAX_LEVEL, 0, ADDR_SHORT,
                                   static_cast<u8>(address), DALI_FLAG_STANDARD);
}

int OstraSelector::i32CursorNumber() { return i32NumberAtCursor(tagOSTRAKIND{m_u8Class}, m_tOstraCursor); }

// ---- drawing ----------------------------------------------------------------------

namespace {
// A DT8 text too long for the tile is shown as "DT8-Mult".
void vTileRule(char* text, int size) {
  // Both conditions must hold: "DT8 RGB" has 7 characters and stays, "DT8 RGBW" has 8 and is
  // replaced, and a long text without "DT8" stays as it is.
  if (std::strstr(text, "DT8") && std::strlen(text) > static_cast<size_t>(kMultLimit))
    std::snprintf(text, static_cast<size_t>(size), "DT8-Mult");
}
}  // namespace

bool DeviceSelector::bTileTypeText(const DALIBallast* d, char* text, int size) const {
  if (!text || size <= 0) return false;
  text[0] = 0;
  // An Ostra selector passes a null gear callback to the base class, so this returns false there
  // with an empty text.
  if (!d || !m_pfnTypeText || !m_pfnTypeText(d, text, size) || !text[0]) return false;
  vTileRule(text, size);
  return true;
}

// The virtual bTypeTextAt lets other kinds of device share the tile's shortening. Row texts call
// bTypeTextAt directly and so keep the full type text.
bool DeviceSelector::bTileText(const MDALIBusEx* bus, int address, char* text, int size) const {
  if (!bTypeTextAt(bus, address, text, size)) return false;
  vTileRule(text, size);
  return true;
}

void DeviceSelector::DrawAddrSelector(MDC* dc, bool) {
  const MRect& r = m_tSelectorRect;
  if (!dc || r.right - r.left < 1 || r.bottom - r.top < 1) return;
  MRect tile = r;
  // The tile's texts are drawn transparent and erase nothing, so the fill clears what the bitmap
  // does not cover.
  if (m_bGroupPage) dc->FillSolidRect(&tile, SELECTOR_BACKGROUND, MDC_TEST_AREA);
  vDrawTile(dc, tile, true);
}

void DeviceSelector::vRedrawTile() {
  if (!m_pPage || !m_pPage->IsWindowVisible()) return;
  MDC& dc = m_pPage->m_DC;
  // The drawing context belongs to the page: its clip is narrowed to the tile for this one drawing
  // and must be put back, or the page's later output would be cut off at the tile.
  const MRect saved = dc.m_rcClip;
  dc.m_rcClip = m_tSelectorRect;
  DrawAddrSelector(&dc, true);
  dc.m_rcClip = saved;
}

void DeviceSelector::DrawDraggedAddr(MDC* dc, int width, int height) {
  if (!dc) return;
  const u8 oldBk = dc->m_u8BkColor;
  const i32 oldTransparent = dc->m_bTransparentText;
  dc->m_u8BkColor = SELECTOR_BACKGROUND;
  dc->m_bTransparentText = 1;
  // The drag surface has its own origin, so the tile starts at 0,0. The type text is left out;
  // only the address travels with the pen.
  vDrawTile(dc, MRect{0, 0, width, height}, false);
  dc->m_u8BkColor = oldBk;
  dc->m_bTransparentText = oldTransparent;
}

void DeviceSelector::vDrawTile(MDC* dc, MRect tile, bool typeText) const {
  MBitmap bmp;
  MApplication* app = theSystem.GetApp();
  if (app && app->bLoadBitmapResource(&bmp, SELECTOR_BITMAP))
    dc->PutBitmap(&tile, &bmp, MDC_BMP_CENTRED, 0, nullptr);
  MdimoraAppData* data = ptGetAppData();
  // The image is already drawn at this point, so without a valid shown device the tile appears
  // without text rather than not at all.
  if (!data || !bShownValid()) return;
  const i32 oldFont = dc->SetFont(SELECTOR_ADDRESS_FONT);
  dc->TextOut(&tile, data->pu8GetDeviceAddressString(static_cast<u32>(m_i32SelAddr), m_pBus), kAddressFormat,
              SELECTOR_TEXT_COLOUR);
  char type[64];
  if (typeText && bTileText(m_pBus, m_i32SelAddr, type, sizeof type)) {
    dc->SetFont(SELECTOR_TYPE_FONT);
    // The address is centred in the whole tile, while the type text hangs from the top, 4 pixels
    // down: a tile starting at 100 has its type text from 104.
    MRect top = {tile.left, tile.top + 4, tile.right, tile.bottom};
    dc->TextOut(&top, reinterpret_cast<u8*>(type), kTypeFormat, SELECTOR_TEXT_COLOUR);
  }
  dc->SetFont(oldFont);
}

void DeviceSelector::vRowText(int n, tagROWSTYLE style, char* text, int size) const {
  if (!text || size <= 0) return;
  text[0] = 0;
  MdimoraAppData* data = ptGetAppData();
  if (!data || n < 0 || n > 127) return;
  char address[32];
  std::snprintf(address, sizeof address, "%s",
                reinterpret_cast<const char*>(data->pu8GetDeviceAddressString(static_cast<u32>(n))));
  // The resource's one "%s" takes the address; a text without exactly that
  // conversion is not used as a format.
  const char* format = pszAppText(ROW_ADDRESS_STRING, "Address %s");
  // "Address %s" passes. "Address %d" has no "%s", "%s of %s" has a second percent sign after it,
  // and "%d %s" has one before it; each of these falls back to the built-in text, as a further
  // conversion would read an argument that is not passed.
  const char* conv = std::strstr(format, "%s");
  if (!conv || std::strchr(conv + 2, '%') || std::strchr(format, '%') != conv) format = "Address %s";
  int used = std::snprintf(text, static_cast<size_t>(size), format, address);
  // snprintf returns the length the whole text needs, not what it wrote. With size 20 and a needed
  // length of 25, text + used would lie beyond the buffer, so the shortened address is left as the
  // result.
  if (used < 0 || used >= size) return;
  char type[64];
  int shortAddress = 0;
  MDALIBusEx* bus = data->ptBusOfDeviceNumber(n, &shortAddress);
  // A number without an installed device, or a device without type text, keeps the plain address.
  if (!bTypeTextAt(bus, shortAddress, type, sizeof type)) return;
  if (style == ROW_COLON)
    std::snprintf(text + used, static_cast<size_t>(size - used), ": %s", type);
  else
    std::snprintf(text + used, static_cast<size_t>(size - used), "  (%s)", type);
}

void DeviceSelector::vDrawRow(tagMLISTCELL& cell, int n, tagROWSTYLE style, int font) const {
  if (!cell.pDC || cell.i32Column != 0 || n < 0) return;
  char text[300];
  vRowText(n, style, text, sizeof text);
  MDC* dc = cell.pDC;
  // The list's drawing context serves other cells too, so alignment, format rectangle and font are
  // saved here and restored after the text.
  const u32 oldAlign = dc->m_u32TextAlign;
  const MRect oldFormat = dc->m_rcFormat;
  const i32 oldFont = dc->m_iFontId;
  if (font >= 0) dc->SetFont(font);
  MRect r = cell.rect;
  r.left += 5;
  r.right -= 2;
  const u8 colour = cell.bSelected ? DEVLIST_SELECTED_TEXT_COLOUR : DEVLIST_TEXT_COLOUR;
  dc->TextOut(&r, reinterpret_cast<u8*>(text), kRowAlign | MFW_TF_TRANSPARENT, colour);
  dc->m_u32TextAlign = oldAlign;
  dc->m_rcFormat = oldFormat;
  dc->SetFont(oldFont);
}

// ---- the drag -----------------------------------------------------------------------

bool DeviceSelector::bPenDown(int x, int y) {
  const MRect& r = m_tSelectorRect;
  if (r.right - r.left < 1 || !bInside(r, x, y)) return false;
  const int halfW = (r.right - r.left) / 2, halfH = (r.bottom - r.top) / 2;
  m_tDrag[0] = x;
  m_tDrag[1] = y;
  // The drag keeps the pen's distance from the tile's centre, so the image does not jump to the
  // pen. With a tile from 100 to 160 and the pen at 140, the distance is 140 - 100 - 30 = 10; a
  // move to 150 then puts the image centre at 140.
  m_tDrag[2] = x - r.left - halfW;
  // On group pages the distance is one smaller, and since vPenMove subtracts it, the image lies
  // one pixel lower.
  m_tDrag[3] = y - r.top - (m_bGroupPage ? 1 : 0) - halfH;
  m_bDragging = 1;
  // The drawing callback holds a pointer to this selector, which must therefore live as long as
  // the drag image can still be drawn.
  vBeginDragImage(r.left + halfW, r.top + halfH, r,
                  [this](MDC* dc, int width, int height) { DrawDraggedAddr(dc, width, height); });
  return true;
}

void DeviceSelector::vPenMove(int x, int y) {
  // Without a drag of its own the selector must not write the tracking position, which is global
  // and not tied to one selector.
  if (!m_bDragging) return;
  m_tDrag[0] = x;
  m_tDrag[1] = y;
  g_iTrackX = x - m_tDrag[2];
  g_iTrackY = y - m_tDrag[3];
}

bool DeviceSelector::bPenUp(int x, int y) {
  // Cleared before the test, so the drag image is ended even when this selector has no drag
  // running.
  g_bDoDragDrop = false;
  if (!m_bDragging) return false;
  m_bDragging = 0;
  // The release point stays in the first two entries after the drag has ended; the distances in
  // the other two are left unchanged.
  m_tDrag[0] = x;
  m_tDrag[1] = y;
  return true;
}
