// The layouts of the home screen: the page cycle, the composition of a page
// (frame, content, home bar) and the date and time field.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "AddressWnd.h"
#include "DaylightWnd.h"
#include "DevSearchDlg.h"
#include "GroupWnd.h"
#include "HomeLayouts.h"
#include "LDevice.h"
#include "MDT8ColorPage.h"
#include "MSystemMgr.h"
#include "MTime.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"
#include "PageLooks.h"
#include "ScheduleList.h"
#include "SequenceSelect.h"
#include "SequenceStatus.h"
#include "SequenceWnd.h"
#include "SystemWnd.h"
#include "UserPage.h"
#include "ZonePage.h"

using namespace homelayout;

namespace {
// Layout 66: the zone page in the colour application types, the group
// assignment sheet otherwise. The zone page has no use for the device
// search's hand-over, so it is used up here; left behind it would reach the
// scene and colour scene pages as a group and scene of theirs.
MWnd* ptAssignmentPage(MdimoraWnd& wnd, u32) {
  MWnd* page = ptCreateAssignmentPage(&wnd);
  if (auto* zone = dynamic_cast<ZonePage*>(page)) {
    wnd.vTakeFooterSlots(*zone);
    if (MdimoraAppData* d = ptGetAppData()) d->m_u32PageHandOver = -1;
  } else if (auto* sheet = dynamic_cast<AddressWnd*>(page)) {
    wnd.vTakeFooterSlots(*sheet);
  }
  return wnd.ptAdoptPage(page);
}

// Layout 76: the device search sheet showing its one page.
MWnd* ptDeviceSearchPage(MdimoraWnd& wnd, u32) {
  auto* sheet = new DevSearchWnd;
  if (!sheet->Create(&wnd, DEVSEARCH_SHEET_ID, 0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT,
                     MfwText("DevSearchWnd"), PAGE_EMBEDDED_STYLE)) {
    sheet->DestroyWindow();
    delete sheet;
    return nullptr;
  }
  sheet->SetActivePage(0, 0, true);
  wnd.vTakeFooterSlots(*sheet);
  return wnd.ptAdoptPage(sheet);
}

// The sequence sheet on user sequences (68) or weekday programmes (69), and
// the weekly plan page (71).
MWnd* ptSequences(MdimoraWnd& wnd, u32 layout) {
  return wnd.ptAdoptPage(SequenceWnd::ptCreate(&wnd, layout == LAYOUT_SCHEDULES));
}
// The selector's text as the sequence chooser shows the number, with all
// three kinds offered.
void vSequenceString(u8* text, u32 size, u16 number) {
  SequenceSelect::GetSequenceString(reinterpret_cast<char*>(text), static_cast<int>(size), number, true, true,
                                    true);
}
const bool kSequenceStringInstalled = (MSequenceStatus::vSetSequenceStringFn(&vSequenceString), true);
MWnd* ptDaylight(MdimoraWnd& wnd, u32) { return wnd.ptAdoptPage(DaylightWnd::ptCreate(&wnd)); }
MWnd* ptWeeklyPlan(MdimoraWnd& wnd, u32) {
  auto* page = new ScheduleList;
  if (page->bCreateEmbedded(&wnd, SCHEDULELIST_TEMPLATE)) return wnd.ptAdoptPage(page);
  page->DestroyWindow();
  delete page;
  return nullptr;
}
}  // namespace

// The pages shown on the configuration layouts. A page that is not built yet
// has no creator: its layout shows the frame and the footer buttons only.
const tagEMBEDDEDPAGE g_atEmbeddedPages[] = {
    {LAYOUT_ADDRESSING, &ptAssignmentPage},               // AddressWnd (mode 0) or ZonePage (modes 1, 2)
    {LAYOUT_SCENES, &ptCreateGroupWndPage},               // GroupWnd
    {LAYOUT_SEQUENCES, &ptSequences},                     // SequenceWnd, sequence mode
    {LAYOUT_SCHEDULES, &ptSequences},                     // SequenceWnd, schedule mode
    {LAYOUT_CONFIGURATION, ptSystemWnd},                  // SystemWnd
    {LAYOUT_WEEKLY_PLAN, &ptWeeklyPlan},                  // ScheduleList
    {LAYOUT_COLOUR_SCENE_PAGE, &ptCreateColorScenePage},  // ColorSceneWnd
    {LAYOUT_COMBINED_LAMP, nullptr},                      // combined-lamp addressing
    {LAYOUT_CIRCADIAN, &ptDaylight},                      // DaylightWnd
    {LAYOUT_DEVICE_SEARCH, &ptDeviceSearchPage},          // DevSearchWnd
};
const int g_iEmbeddedPageCount = sizeof g_atEmbeddedPages / sizeof g_atEmbeddedPages[0];

namespace {
// The lowest layout at position p that is not in skip (bit n: layout n), or -1.
int iLayoutAt(const MdimoraAppData& d, int p, u64 skip) {
  for (int l = 0; l < 64; l++)
    if (d.m_au8LayoutOrder[l] == p && !((skip >> l) & 1)) return l;
  return -1;
}
u32 u32NeighbourSkipping(const MdimoraAppData& d, u32 layout, int step, u64 skip) {
  int p = layout < 64 ? d.m_au8LayoutOrder[layout] : 64;
  if (layout == LAYOUT_BEFORE_FIRST) p = 64;
  for (int tries = 0; tries < 65; tries++) {
    p += step;
    if (p > 63) p = 0;
    if (p < 0) p = 63;
    const int l = iLayoutAt(d, p, skip);
    if (l >= 0) return static_cast<u32>(l);
  }
  return 0;
}
// The pages a key link guards with a PIN are not in the cycle the arrows,
// the home key and the start go through: they show only through their link.
u64 u64PinLinked() { return u64PinLinkedLayouts(MfwText("pages.xml")); }
// The neighbour in the page cycle as it is shown.
u32 u32Neighbour(const MdimoraAppData& d, u32 layout, int step) {
  return u32NeighbourSkipping(d, layout, step, u64PinLinked());
}
}  // namespace

u32 MdimoraWnd::u32GetNextLayout(u32 layout) {
  m_u8LayoutDirection = 1;
  MdimoraAppData* d = ptData();
  return d ? u32Neighbour(*d, layout, 1) : 0;
}

u32 MdimoraWnd::u32GetPrevLayout(u32 layout) {
  m_u8LayoutDirection = 0;
  MdimoraAppData* d = ptData();
  return d ? u32Neighbour(*d, layout, -1) : 0;
}

u32 MdimoraWnd::u32GetStartLayout() const {
  const MdimoraAppData* d = ptGetAppData();
  if (!d) return 0;
  const u64 skip = u64PinLinked();
  for (int p = 0; p < 64; p++) {
    const int l = iLayoutAt(*d, p, skip);
    if (l >= 0) return static_cast<u32>(l);
  }
  return 0;
}

void MdimoraWnd::vPageNumberText(const MdimoraAppData& d, u32 layout, char* text, int size) {
  const u8 p = layout < 64 ? d.m_au8LayoutOrder[layout] : static_cast<u8>(NO_POSITION);
  std::snprintf(text, static_cast<size_t>(size), "%d", p >= 64 ? 1 : p + 1);
}

void MdimoraWnd::vExecuteKeyPressOverLayoutOrderDigit(MdimoraAppData* d, int id, short code) {
  // Consecutive holds seen on the page number: the eleventh (about a second
  // of holding) opens the mode.
  static u8 delay_counter = 0;
  if (!d) return;
  if (id == ID_PAGE_NUMBER) {
    if (code != NN_SKW_LONGPRESS) delay_counter = 0;
    if (!m_u8ReorderState) {
      if (code != NN_SKW_LONGPRESS) return;
      if (delay_counter + 1 < 11) {
        delay_counter++;
        return;
      }
      delay_counter = 0;
      PlaySystemSound(1);
      // The held number gives up its pressed look before the PIN pad covers
      // the page: behind the pad it keeps the colour of its footer.
      tFrameWnd().ResetControl(ID_PAGE_NUMBER, true);
      if (!bTestConfigLock()) {
        m_u8ReorderState = 2;
        m_u8ReorderLayout = static_cast<u8>(m_u32CurLayout);
      }
      m_u8Locked = d->m_u8ConfigLock;
    } else if (code == NN_SKW_CLICK || code == NN_SKW_RELEASED) {
      m_u8ReorderState = 0;
      char text[8];
      vPageNumberText(*d, m_u8ReorderLayout, text, sizeof text);
      tFrameWnd().SetControlText(ID_PAGE_NUMBER, MfwText(text), true);
      d->bSaveAll();
    }
    return;
  }
  if (!m_u8ReorderState || (id != ID_PREV && id != ID_NEXT)) return;
  // The neighbour in the cycle swaps places with the page being moved; the
  // page shown stays.
  m_u8LayoutDirection = id == ID_NEXT ? 1 : 0;
  // Positions are swapped in the whole cycle, the pages behind a PIN link too.
  const u32 other = u32NeighbourSkipping(*d, m_u8ReorderLayout, id == ID_NEXT ? 1 : -1, 0);
  std::swap(d->m_au8LayoutOrder[other], d->m_au8LayoutOrder[m_u8ReorderLayout]);
}

void MdimoraWnd::vReleaseFooterButtons() {
  for (MButton& b : m_atFooterButton) {
    if (b.m_pParent) b.DestroyWindow();
    b.m_PassiveBitmap.LoadFromFile(nullptr, 0);
    b.m_PressedBitmap.LoadFromFile(nullptr, 0);
  }
  m_u8FooterButtonCount = 0;
}

void MdimoraWnd::vAddFooterButton(int id, int x, const char* passive, const char* pressed, int passiveId,
                                  int pressedId) {
  if (m_u8FooterButtonCount >= FOOTER_BUTTONS) return;
  MButton& b = m_atFooterButton[m_u8FooterButtonCount++];
  // The images fill the button whole: no face of its own, which would show
  // as a white line along its right and bottom edges.
  b.Create(this, static_cast<u16>(id), x, kBarY, kBarW, kBarH, MfwText(""), 11 | MBS_NOBACKGROUND);
  b.SetMButtonBackgroundColor(255, false);
  b.SetMButtonPressBackgroundColor(255, false);
  if (passive)
    b.SetBitmaps_passive_pressed(MfwText(passive), MfwText(pressed), 5, 1);
  else if (passiveId > 0)
    b.SetBitmaps_passive_pressed(passiveId, pressedId, 5, false);
}

MWnd* MdimoraWnd::ptAdoptPage(MWnd* page) {
  m_pOwnedPage.reset(page);
  return page;
}

void MdimoraWnd::vDestroyPages() {
  if (m_pActivePage) m_pActivePage->DestroyWindow();
  m_pActivePage = nullptr;
  m_pOwnedPage.reset();
  if (m_pDT8Page) m_pDT8Page->DestroyWindow();
  m_pDT8Page = nullptr;
  m_pOwnedDT8Page.reset();
}

MSkinableWnd& MdimoraWnd::tFrameWnd() {
  if (m_pDT8Page) return *m_pDT8Page;
  return *this;
}

void MdimoraWnd::vShowLayout(u32 layout) { vGoTo(layout); }

bool MdimoraWnd::bPageKeyHeld() const { return bKeyHeld() || (m_pDT8Page && m_pDT8Page->bKeyHeld()); }

MdimoraWnd::tagFRAME MdimoraWnd::tFrameNow(u32 layout) {
  const MdimoraAppData* d = ptData();
  if (!d) return tagFRAME{layout, false, false, false, false, 0};
  return tagFRAME{layout,
                  d->bGetFooterMenuBarVisibiliety(),
                  d->bGetPageNumberingVisibiliety(),
                  (d->m_u32FeatureFlags & 1) != 0,
                  d->m_bDebugOnLcd != 0,
                  d->m_i32DisplayOption};
}

void MdimoraWnd::vRefreshLayout() {
  MdimoraAppData* d = ptData();
  if (!d || m_u32CurLayout >= LAYOUT_SETTINGS) return;
  // Drawn over a dialog of the colour page, the page's keys would show
  // undimmed through it; the dialog's end draws the page.
  const bool draw = !m_bDimmed && !(m_pDT8Page && m_pDT8Page->m_bDimmed);
  const bool held = bPageKeyHeld();
  if (!(m_tComposed == tFrameNow(m_u32CurLayout)) && draw && !held) {
    vSetPageContent(m_u32CurLayout, true);
    return;
  }
  // A held key keeps its look and a dialog hides the page: both are caught
  // up once the key is released or the dialog has closed.
  if (!draw || held) m_bPageBehind = true;
  MPageLooks home(*this);
  std::unique_ptr<MPageLooks> colour(m_pDT8Page ? new MPageLooks(*m_pDT8Page) : nullptr);
  vRefreshPageState();
  if (!draw) return;
  home.vRedrawChanged();
  if (colour && m_pDT8Page) colour->vRedrawChanged();
}

void MdimoraWnd::vCatchUpPage() {
  if (!m_bPageBehind && !m_tSequenceStatus.m_bTextBehind) return;
  if (m_bDimmed || (m_pDT8Page && m_pDT8Page->m_bDimmed) || theSystem.GetSysModalWnd() || bPageKeyHeld())
    return;
  m_bPageBehind = false;
  m_tSequenceStatus.m_bTextBehind = false;
  vRefreshLayout();
}

void MdimoraWnd::vRefreshPageState() {
  MdimoraAppData* d = ptData();
  const u32 layout = m_u32CurLayout;
  // The reordering mode ends with a heard frame as with a composition; the
  // page number shows the page's place again.
  if (m_u8ReorderState) {
    m_u8ReorderState = 0;
    char text[8];
    vPageNumberText(*d, layout, text, sizeof text);
    tFrameWnd().SetControlText(ID_PAGE_NUMBER, MfwText(text), false);
  }
  if (layout == LAYOUT_DT8) {
    if (m_pDT8Page) m_pDT8Page->vShowTargetState(d);
  } else if (layout >= LAYOUT_USER_FIRST && layout <= LAYOUT_USER_LAST) {
    vRefreshUserPage(d, *this);
    m_tSequenceStatus.vSetSequenceTextUserKeys(true);
  } else {
    vRefreshHomeKeys(layout);
  }
}

// The keys of a home page as vComposeHomePage leaves them: scene key texts,
// the lit key where the page restores it, the group keys' names and lights
// and their up and down keys, the dimming keys a heard UP or DOWN lit, and
// the scheduler's selector, status text and start key.
void MdimoraWnd::vRefreshHomeKeys(u32 layout) {
  MdimoraAppData* d = ptData();
  const bool dim = (d->m_u32FeatureFlags & 1) != 0;
  const i32 lit = d->m_i32ActiveSceneCmd;
  tagHOMEKEY keys[40];
  const int n = iHomePageKeys(layout, dim, keys);
  const bool restoresLit =
      (n && layout <= LAYOUT_SCENE8_LAST) || layout == LAYOUT_SCHEDULER || layout == LAYOUT_CLEANING;
  for (int i = 0; i < n; i++) {
    const int id = keys[i].iId;
    if (id >= ID_SCENE_FIRST && id <= ID_SCENE_LAST) {
      vSetSceneButtonText(id, false);
      MPageLooks::vShowStyle(*this, id, ST_LIT, restoresLit && id == lit);
    } else if (id >= ID_GROUP_FIRST && id <= ID_GROUP_LAST) {
      const int g = id - ID_GROUP_FIRST;
      SetControlText(id, MfwText(d->m_au8GroupName[g]), false);
      int on = 0, up = 0;
      d->bGetStatusFlags(DALI_BUS_BOTH, ADDR_GROUP, g, on, up);
      MPageLooks::vShowStyle(*this, id, ST_LIT, on == 1);
      if (layout != LAYOUT_STATUS) {
        MPageLooks::vShowStyle(*this, ID_UP_FIRST + g, ST_ENABLED, on == 1);
        MPageLooks::vShowStyle(*this, ID_DOWN_FIRST + g, ST_ENABLED, on == 1);
      }
    } else if (id == ID_DIM_UP || id == ID_DIM_DOWN) {
      const u8 heard = id == ID_DIM_UP ? m_tBusMonitor.m_u8AllUpLit : m_tBusMonitor.m_u8AllDownLit;
      MPageLooks::vShowStyle(*this, id, ST_LIT, heard != 0);
    }
  }
  if (layout == LAYOUT_SCHEDULER) {
    vRedrawSequenceComboBox(false);
    vSetSequenceText(false);
    SetControlBitmap(ID_START_PAUSE,
                     d->bIsSequenceRunning() ? MSequenceStatus::IMG_PAUSE : MSequenceStatus::IMG_PLAY,
                     nullptr, false);
  }
  MPageLooks::vShowStyle(*this, ID_OFF, ST_LIT, restoresLit && lit == ID_OFF);
}

void MdimoraWnd::vSequenceKeysChanged() { m_tSequenceStatus.vSetSequenceTextUserKeys(true); }

void MdimoraWnd::vComposeFrame(u32 layout) {
  MdimoraAppData* d = ptData();
  MSkin& s = m_tHomeSkin;
  s.m_i32Divisor = 1;
  static const u8 kColours[MSKIN_COLORS] = {146, 146, 146, 146, 255, 0, 255};
  std::memcpy(s.m_au8DefaultColors, kColours, sizeof kColours);
  m_u8ReorderState = 0;
  // The design chosen on the display page (stored with the configuration).
  m_u32BackgroundStyle = d->m_i32DisplayOption >= 0 && d->m_i32DisplayOption <= 3 ? d->m_i32DisplayOption : 0;
  std::snprintf(m_szBackground, sizeof m_szBackground, "%s", pszBackground(m_u32BackgroundStyle));
  vDestroyPages();
  s.RemoveAllControls();
  SetSkin(&s, false);
  if (!s.LoadSkinBackgroundBitmap(MfwText(m_szBackground), 1)) {
    std::snprintf(m_szBackground, sizeof m_szBackground, "%s", pszBackground(0));
    s.LoadSkinBackgroundBitmap(MfwText(m_szBackground), 1);
  }
  s.m_Overlay.LoadFromFile(nullptr, 0);
  s.m_PressedOverlay.LoadFromFile(nullptr, 0);
  if (d->bGetFooterMenuBarVisibiliety() || layout < 32 || layout == LAYOUT_SETTINGS)
    s.AddControl(kFooterBar.iId, kFooterBar.u32Style, kFooterBar.x, kFooterBar.y, kFooterBar.w, kFooterBar.h,
                 MfwText(""), 0, 0);
  vReleaseFooterButtons();
}

namespace {
// The special controls of every home page: the diagnostic field, the hidden
// footer switch and the date and time field.
void vAddDiagnosticField(MSkin& s, u32 layout) {
  char t[50];
  std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(layout));
  s.AddControl(ID_DIAGNOSTIC, 0x2040003, 0, 0, 280, 30, MfwText(t), 0, 0);
}
void vAddSpecialControls(MSkin& s, u32 layout, bool diagnostic) {
  if (diagnostic) vAddDiagnosticField(s, layout);
  s.AddControl(ID_FOOTER_SWITCH, 0x12000403, 0, 0, 40, 30, MfwText(""), 0, 20);
  s.AddControl(ID_DATE_TIME, 0x2040203, MdimoraWnd::kDateTimeRight - MdimoraWnd::kDateTimeWidth, 2,
               MdimoraWnd::kDateTimeWidth, 30, MfwText(""), 0, 0);
}
}  // namespace

void MdimoraWnd::vSetPageContent(u32 layout, bool redraw) {
  MdimoraAppData* d = ptData();
  if (!d) return;
  m_tComposed.u32Layout = 0xFFFFFFFFu;
  // A user page file's diagnostic Site switches the field on for the run.
  m_u8DiagnosticField = d->m_bDebugOnLcd ? 1 : 0;
  if (layout == LAYOUT_COMBINED_LAMP || layout == 64 || layout > LAYOUT_SETTINGS) {
    vComposeEmbedded(layout);
    SetSkin(&m_tHomeSkin, redraw);
    if (redraw) {
      RedrawWindow();
      // The frame is drawn under its children: the footer buttons and the page.
      for (int i = 0; i < m_u8FooterButtonCount; i++) m_atFooterButton[i].RedrawWindow();
      if (m_pActivePage) m_pActivePage->RedrawWindow();
    }
    return;
  }
  vComposeFrame(layout);
  m_u8StatusFieldHold = 0;
  MSkin& s = m_tHomeSkin;
  user_page_show_date = user_page_show_clock = 255;
  vAddSpecialControls(s, layout, m_u8DiagnosticField != 0);
  vDrawDateAndTimeField();
  bool showRunKey = true;
  vComposeContent(m_u32CurLayout, showRunKey);
  // The user page just read may have asked for the diagnostic field: it
  // shows on that page already, not only from the next composition on.
  if (!m_u8DiagnosticField && d->m_bDebugOnLcd) {
    m_u8DiagnosticField = 1;
    if (!m_pDT8Page) vAddDiagnosticField(s, m_u32CurLayout);
  }
  if (m_pDT8Page) {
    // The DT8 colour page covers the main window: it carries the frame's
    // fields and the home bar itself and hands their keys to this window.
    MSkin& p = m_pDT8Page->tSkin();
    p.m_au8DefaultColors[MSKC_COL_TEXT] = 255;
    p.LoadSkinBackgroundBitmap(MfwText(m_szBackground), 1);
    p.m_BackgroundLayer.LoadFromFile(MfwText("FOOTER_BAR.png"), 1);
    vAddSpecialControls(p, m_u32CurLayout, m_u8DiagnosticField != 0);
    vComposeHomeBar(m_u32CurLayout, showRunKey, p);
    vDrawDateAndTimeField();
  } else {
    vComposeHomeBar(m_u32CurLayout, showRunKey, s);
  }
  m_tComposed = tFrameNow(m_u32CurLayout);
  m_bPageBehind = false;
  SetSkin(&s, redraw);
  if (redraw) {
    RedrawWindow();
    for (int i = 0; i < m_u8FooterButtonCount; i++) m_atFooterButton[i].RedrawWindow();
    if (m_pDT8Page) m_pDT8Page->RedrawWindow();
  }
}

// Pages that are not shown are passed over in the direction of the last
// move; after 64 attempts the first four-scene page is shown.
void MdimoraWnd::vComposeContent(u32 layout, bool& showRunKey) {
  MdimoraAppData* d = ptData();
  u32 l = layout;
  for (int attempt = 0; attempt < 64; attempt++) {
    if (l >= LAYOUT_USER_FIRST && l <= LAYOUT_USER_LAST) {
      if (bComposeUserPage(l)) return;
    } else if (l != LAYOUT_COLOUR_SCENES && !(l >= 15 && l < LAYOUT_USER_FIRST)) {
      m_u32CurLayout = l;
      if (l == LAYOUT_DT8) {
        showRunKey = false;
        vComposeDT8Page();
      } else {
        vComposeHomePage(l);
      }
      return;
    }
    l = m_u8LayoutDirection ? u32Neighbour(*d, l, 1) : u32Neighbour(*d, l, -1);
    m_u32CurLayout = l;
  }
  m_u32CurLayout = 0;
  vComposeHomePage(0);
}

// A user page offered in the page mask whose site loads from the user page
// file; false leaves the skin as it was.
bool MdimoraWnd::bComposeUserPage(u32 layout) {
  MdimoraAppData* d = ptData();
  if (!((d->m_u64PageMask >> layout) & 1)) return false;
  if (!bUserSite(d, MfwText("pages.xml"), static_cast<int>(layout))) return false;
  m_u32CurLayout = layout;
  vComposeUserPage(d, *this, m_tHomeSkin, m_szBackground, d->bGetFooterMenuBarVisibiliety());
  m_tSequenceStatus.vSetSequenceTextUserKeys(true);
  if (m_u8FooterButtonCount + 2 <= FOOTER_BUTTONS) {
    MButton& prev = m_atFooterButton[m_u8FooterButtonCount];
    MButton& next = m_atFooterButton[m_u8FooterButtonCount + 1];
    vCreateUserPageSelectorButtons(*this, prev, next);
    if (prev.m_pParent) m_u8FooterButtonCount = static_cast<u8>(m_u8FooterButtonCount + 2);
  }
  return true;
}

// The DT8 colour page: a child over the whole window with the layout
// options (bit 0: its dimming keys), whose keys come back to OnNotify.
void MdimoraWnd::vComposeDT8Page() {
  MdimoraAppData* d = ptData();
  MWnd* page = ptCreateDT8ColorPage(this, d->m_u32FeatureFlags);
  if (!page) return;
  m_pOwnedDT8Page.reset(static_cast<MDT8ColorPage*>(page));
  m_pDT8Page = m_pOwnedDT8Page.get();
  m_pDT8Page->m_pKeyOwner = this;
  m_u16DT8Code = NN_SKW_PRESSED;
}

void MdimoraWnd::vRestoreLitKey() {
  MdimoraAppData* d = ptData();
  if (d && d->m_i32ActiveSceneCmd > 0) SetControlStyle(d->m_i32ActiveSceneCmd, ST_LIT, false);
}

void MdimoraWnd::vComposeHomePage(u32 layout) {
  MdimoraAppData* d = ptData();
  MSkin& s = m_tHomeSkin;
  const bool dim = (d->m_u32FeatureFlags & 1) != 0;
  if (const char* a = pszOverlay(layout, dim, false)) {
    s.m_Overlay.LoadFromFile(MfwText(a), 1);
    s.m_PressedOverlay.LoadFromFile(MfwText(pszOverlay(layout, dim, true)), 1);
  }
  tagHOMEKEY keys[40];
  const int n = iHomePageKeys(layout, dim, keys);
  for (int i = 0; i < n; i++) {
    const tagHOMEKEY& k = keys[i];
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, MfwText(""), 0, k.iDelay);
    if (k.iId >= ID_SCENE_FIRST && k.iId <= ID_SCENE_LAST) vSetSceneButtonText(k.iId, false);
    if (k.iId >= ID_GROUP_FIRST && k.iId <= ID_GROUP_LAST) {
      const int g = k.iId - ID_GROUP_FIRST;
      SetControlText(k.iId, MfwText(d->m_au8GroupName[g]), false);
      int on = 0, up = 0;
      d->bGetStatusFlags(DALI_BUS_BOTH, ADDR_GROUP, g, on, up);
      if (on == 1) {
        SetControlStyle(k.iId, ST_LIT, false);
      } else if (layout != LAYOUT_STATUS) {
        RemoveControlStyle(ID_UP_FIRST + g, ST_ENABLED, false);
        RemoveControlStyle(ID_DOWN_FIRST + g, ST_ENABLED, false);
      }
    }
  }
  if (n && layout <= LAYOUT_SCENE8_LAST) vRestoreLitKey();
  if (layout == LAYOUT_SCHEDULER) {
    for (const tagHOMEKEY& k : kScheduler)
      s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, MfwText(""), 0, 0);
    SetControlTextColor(ID_SELECTOR, 255, 0, 146, false);
    SetControlTextColor(ID_SEQ_STATUS, 255, 0, 146, false);
    SetControlStyle(ID_SELECTOR, 6, false);
    vRedrawSequenceComboBox(false);
    vSetSequenceText(false);
    // The start key draws its play or pause image over its face (the
    // page's images hold the face only): pause while a sequence runs.
    SetControlStyle(ID_START_PAUSE, MSKC_IMAGE, false);
    SetControlBitmap(ID_START_PAUSE,
                     d->bIsSequenceRunning() ? MSequenceStatus::IMG_PAUSE : MSequenceStatus::IMG_PLAY,
                     nullptr, false);
    s.AddControl(kOffKey.iId, kOffKey.u32Style, kOffKey.x, kOffKey.y, kOffKey.w, kOffKey.h, MfwText(""), 0,
                 kOffKey.iDelay);
    vRestoreLitKey();
  } else if (layout == LAYOUT_CLEANING) {
    s.AddControl(kCleaning.iId, kCleaning.u32Style, kCleaning.x, kCleaning.y, kCleaning.w, kCleaning.h,
                 MfwText(""), 0, 0);
    vRestoreLitKey();
  } else if (layout == LAYOUT_SETTINGS) {
    s.LoadSkinBackgroundBitmap(MfwText("GREY_BACKGROUND.png"), 1);
    s.m_au8DefaultColors[MSKC_COL_TEXT] = 0;
    for (const tagHOMEKEY& k : kSettingsMenu)
      s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, k.iTextId, 0, 0);
  }
}

void MdimoraWnd::vComposeHomeBar(u32 layout, bool showRunKey, MSkin& s) {
  MdimoraAppData* d = ptData();
  if (!d->bGetFooterMenuBarVisibiliety() && layout >= 32 && layout != LAYOUT_SETTINGS) return;
  for (const tagHOMEKEY& k : kHomeBar) {
    if (k.iId == ID_RUNNING && !showRunKey) continue;
    if ((k.iId == ID_PREV || k.iId == ID_NEXT) && layout > 63) continue;
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, MfwText(""), 0, 0);
  }
  if (layout < 64 && d->bGetPageNumberingVisibiliety()) {
    char t[8];
    vPageNumberText(*d, layout, t, sizeof t);
    const tagHOMEKEY& k = kPageNumber;
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, MfwText(t), 0, 0);
    tFrameWnd().SetControlTextColor(k.iId, 109, 0, 146, false);
  }
}

void MdimoraWnd::vComposeEmbedded(u32 layout) {
  MdimoraAppData* d = ptData();
  MSkin& s = m_tHomeSkin;
  s.m_i32Divisor = 1;
  s.m_Overlay.LoadFromFile(nullptr, 0);
  s.m_PressedOverlay.LoadFromFile(nullptr, 0);
  s.m_Background.LoadFromFile(nullptr, 0);
  s.m_BackgroundLayer.LoadFromFile(nullptr, 0);
  static const u8 kColours[MSKIN_COLORS] = {255, 146, 255, 146, 255, 0, 182};
  std::memcpy(s.m_au8DefaultColors, kColours, sizeof kColours);
  vDestroyPages();
  s.RemoveAllControls();
  SetSkin(&s, false);
  vReleaseFooterButtons();
  m_u8ReorderState = 0;
  if (m_u8DiagnosticField) vAddDiagnosticField(s, layout);
  m_u8StatusFieldHold = 0;
  // The default footer slots; a page's own slots replace them.
  static const tagSLOT kDefaultSlots[FOOTER_SLOTS] = {
      {ID_RUNNING, 0, 0, 0}, {ID_PREV, ID_PREV, 5338, 598}, {ID_NEXT, ID_NEXT, 5337, 731}};
  std::memcpy(m_atFooterSlot, kDefaultSlots, sizeof kDefaultSlots);
  m_bFooterSlotsTaken = false;
  const bool handOver = layout == LAYOUT_COLOUR_SCENE_PAGE && d->m_u32PageHandOver != -1;
  if (layout != LAYOUT_COMBINED_LAMP) {
    s.LoadSkinBackgroundBitmap(MfwText("GREY_BACKGROUND.png"), 1);
    s.m_BackgroundLayer.LoadFromFile(MfwText("FOOTER_BAR.png"), 1);
  }
  bool tabled = false;
  for (int i = 0; i < g_iEmbeddedPageCount; i++) {
    if (g_atEmbeddedPages[i].u32Layout != layout) continue;
    tabled = true;
    if (g_atEmbeddedPages[i].pfnCreate) m_pActivePage = g_atEmbeddedPages[i].pfnCreate(*this, layout);
  }
  // The default slots belong to the layouts without a page (64, 72); a page
  // that reports no slots of its own, or one that is not there yet, has none.
  if (tabled && !m_bFooterSlotsTaken)
    for (tagSLOT& slot : m_atFooterSlot) slot.u32Id = 0;
  if (handOver) {
    vAddFooterButton(ID_BACK, 25, nullptr, nullptr, ID_PREV, 5338);
  } else {
    vAddFooterButton(ID_HOME, 25, "IDB_HOME.png", "IDB_HOME_2.png", 0, 0);
    vAddFooterButton(ID_SETTINGS, 142, "IDB_SETTINGS.png", "IDB_SETTINGS_2.png", 0, 0);
  }
  if (layout == LAYOUT_COMBINED_LAMP) {
    vComposeCombinedLampAddrPage(d);
    return;
  }
  if (layout == LAYOUT_SCENES || layout == LAYOUT_COLOUR_SCENE_PAGE || layout == LAYOUT_CONFIGURATION) {
    vAddFooterButton(ID_FOOTER_PREV, 598, nullptr, nullptr, ID_PREV, 5338);
    vAddFooterButton(ID_FOOTER_NEXT, 731, nullptr, nullptr, ID_NEXT, 5337);
  }
  // A slot without an image would be an invisible key; slot 0's default
  // (5039 at x 0) would lie over the home button.
  for (const tagSLOT& slot : m_atFooterSlot)
    if (slot.u32Id > 0 && slot.u32Image > 0)
      vAddFooterButton(static_cast<int>(slot.u32Id), slot.i32X, nullptr, nullptr,
                       static_cast<int>(slot.u32Image), static_cast<int>(slot.u32PressedImage));
}

void MdimoraWnd::vDrawDateAndTimeField() {
  MTime t;
  t.vGetSystemTime();
  const bool date = user_page_show_date == 1 || (user_page_show_date == 255 && GetDateVisibility());
  const bool clock = user_page_show_clock == 1 || (user_page_show_clock == 255 && GetClockVisibility());
  u8 text[120] = {0};
  u32 n = 0;
  if (date) {
    n = t.u32GetDateString(text, 120, 100);
    text[n++] = ' ';
    text[n] = 0;
  }
  if (clock) {
    n += t.u32GetTimeString(text + n, 6, static_cast<u32>(sizeof text - n - 2));
    text[n++] = ' ';
    text[n] = 0;
  }
  if (!text[0]) return;
  MSkinableWnd& w = tFrameWnd();
  vFitDateAndTimeField(w, text);
  if (t.u8Second & 1)
    if (u8* c = reinterpret_cast<u8*>(std::strchr(reinterpret_cast<char*>(text), ':'))) *c = ' ';
  w.SetControlText(ID_DATE_TIME, text, !m_bDimmed && GetSkin() == &m_tHomeSkin && w.IsWindowVisible());
}

// The field keeps the screen's right edge as its end and grows to the left
// until the whole text fits at its font, so no language loses a digit. It
// is measured with the colon shown, the wider of the two blink states, and
// never shrinks while the page is shown: the wider rectangle covers what an
// earlier text drew.
void MdimoraWnd::vFitDateAndTimeField(MSkinableWnd& w, const u8* text) {
  MSkin* skin = w.GetSkin();
  MSkinableCtrl* c = skin ? skin->ptFindControl(ID_DATE_TIME) : nullptr;
  if (!c) return;
  const i32 oldFont = w.m_DC.SetFont(c->m_i32Font);
  i32 width = 0, height = 0;
  w.m_DC.GetTextExtent(text, 0, &width, &height);
  w.m_DC.SetFont(oldFont);
  const i32 left = kDateTimeRight - std::max<i32>(width + kDateTimeMargin, kDateTimeWidth);
  if (left < c->m_rcRect.left) c->m_rcRect.left = std::max<i32>(left, 0);
}
