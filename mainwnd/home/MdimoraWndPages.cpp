// The layouts of the home screen: the page cycle, the composition of a page
// (frame, content, home bar) and the date and time field.
#include <cstdio>
#include <cstring>

#include "DaylightWnd.h"
#include "HomeLayouts.h"
#include "LDevice.h"
#include "MSystemMgr.h"
#include "MTime.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"
#include "ScheduleList.h"
#include "SequenceSelect.h"
#include "SequenceStatus.h"
#include "SequenceWnd.h"
#include "UserPage.h"

using namespace homelayout;

namespace {
// The sequence sheet on user sequences (68) or weekday programmes (69), and
// the weekly plan page (71).
MWnd* ptSequences(MdimoraWnd& wnd, u32 layout) {
  return SequenceWnd::ptCreate(&wnd, layout == LAYOUT_SCHEDULES);
}
// The selector's text as the sequence chooser shows the number, with all
// three kinds offered.
void vSequenceString(u8* text, u32 size, u16 number) {
  SequenceSelect::GetSequenceString(reinterpret_cast<char*>(text), static_cast<int>(size), number, true, true,
                                    true);
}
const bool kSequenceStringInstalled = (MSequenceStatus::vSetSequenceStringFn(&vSequenceString), true);
MWnd* ptDaylight(MdimoraWnd& wnd, u32) { return DaylightWnd::ptCreate(&wnd); }
MWnd* ptWeeklyPlan(MdimoraWnd& wnd, u32) {
  auto* page = new ScheduleList;
  if (page->bCreateEmbedded(&wnd, SCHEDULELIST_TEMPLATE)) return page;
  page->DestroyWindow();
  delete page;
  return nullptr;
}
}  // namespace

// The pages shown on the configuration layouts. A page that is not built yet
// has no creator: its layout shows the frame and the footer buttons only.
const tagEMBEDDEDPAGE g_atEmbeddedPages[] = {
    {LAYOUT_ADDRESSING, nullptr},         // AddressWnd (mode 0) or ZonePage (modes 1, 2)
    {LAYOUT_SCENES, nullptr},             // GroupWnd
    {LAYOUT_SEQUENCES, &ptSequences},     // SequenceWnd, sequence mode
    {LAYOUT_SCHEDULES, &ptSequences},     // SequenceWnd, schedule mode
    {LAYOUT_CONFIGURATION, nullptr},      // SystemWnd
    {LAYOUT_WEEKLY_PLAN, &ptWeeklyPlan},  // ScheduleList
    {LAYOUT_COLOUR_SCENE_PAGE, nullptr},  // ColorSceneWnd
    {LAYOUT_COMBINED_LAMP, nullptr},      // combined-lamp addressing
    {LAYOUT_CIRCADIAN, &ptDaylight},      // DaylightWnd
    {LAYOUT_DEVICE_SEARCH, nullptr},      // DevSearchWnd
};
const int g_iEmbeddedPageCount = sizeof g_atEmbeddedPages / sizeof g_atEmbeddedPages[0];

namespace {
const u8* T(const char* s) { return reinterpret_cast<const u8*>(s); }
// The lowest layout at position p, or -1.
int iLayoutAt(const MdimoraAppData& d, int p) {
  for (int l = 0; l < 64; l++)
    if (d.m_au8LayoutOrder[l] == p) return l;
  return -1;
}
u32 u32Neighbour(const MdimoraAppData& d, u32 layout, int step) {
  int p = layout < 64 ? d.m_au8LayoutOrder[layout] : 64;
  if (layout == LAYOUT_BEFORE_FIRST) p = 64;
  for (int tries = 0; tries < 65; tries++) {
    p += step;
    if (p > 63) p = 0;
    if (p < 0) p = 63;
    const int l = iLayoutAt(d, p);
    if (l >= 0) return static_cast<u32>(l);
  }
  return 0;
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
  for (int p = 0; p < 64; p++) {
    const int l = iLayoutAt(*d, p);
    if (l >= 0) return static_cast<u32>(l);
  }
  return 0;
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
  b.Create(this, static_cast<u16>(id), x, kBarY, kBarW, kBarH, T(""), 11);
  b.SetMButtonBackgroundColor(255, false);
  b.SetMButtonPressBackgroundColor(255, false);
  if (passive)
    b.SetBitmaps_passive_pressed(T(passive), T(pressed), 5, 1);
  else if (passiveId > 0)
    b.SetBitmaps_passive_pressed(passiveId, pressedId, 5, false);
}

void MdimoraWnd::vComposeFrame(u32 layout) {
  MdimoraAppData* d = ptData();
  MSkin& s = m_tHomeSkin;
  s.m_i32Divisor = 1;
  static const u8 kColours[MSKIN_COLORS] = {146, 146, 146, 146, 255, 0, 255};
  std::memcpy(s.m_au8DefaultColors, kColours, sizeof kColours);
  m_u8ReorderState = 0;
  std::snprintf(m_szBackground, sizeof m_szBackground, "%s", pszBackground(m_u32BackgroundStyle));
  if (m_pActivePage) m_pActivePage->DestroyWindow();
  m_pActivePage = nullptr;
  s.RemoveAllControls();
  SetSkin(&s, false);
  if (!s.LoadSkinBackgroundBitmap(T(m_szBackground), 1)) {
    std::snprintf(m_szBackground, sizeof m_szBackground, "%s", pszBackground(0));
    s.LoadSkinBackgroundBitmap(T(m_szBackground), 1);
  }
  s.m_Overlay.LoadFromFile(nullptr, 0);
  s.m_PressedOverlay.LoadFromFile(nullptr, 0);
  if (d->bGetFooterMenuBarVisibiliety() || layout < 32 || layout == LAYOUT_SETTINGS)
    s.AddControl(kFooterBar.iId, kFooterBar.u32Style, kFooterBar.x, kFooterBar.y, kFooterBar.w, kFooterBar.h,
                 T(""), 0, 0);
  vReleaseFooterButtons();
}

void MdimoraWnd::vSetPageContent(u32 layout, bool redraw) {
  MdimoraAppData* d = ptData();
  if (!d) return;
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
  if (m_u8DiagnosticField) {
    char t[50];
    std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(layout));
    s.AddControl(ID_DIAGNOSTIC, 0x2040003, 0, 0, 280, 30, T(t), 0, 0);
  }
  s.AddControl(ID_FOOTER_SWITCH, 0x12000403, 0, 0, 40, 30, T(""), 0, 20);
  user_page_show_date = user_page_show_clock = 255;
  s.AddControl(ID_DATE_TIME, 0x2040203, 520, 2, 280, 30, T(""), 0, 0);
  vDrawDateAndTimeField();
  bool showRunKey = true;
  vComposeContent(m_u32CurLayout, showRunKey);
  vComposeHomeBar(m_u32CurLayout, showRunKey);
  SetSkin(&s, redraw);
  if (redraw) RedrawWindow();
}

// Pages that are not shown are passed over in the direction of the last
// move; after 64 attempts the first four-scene page is shown.
void MdimoraWnd::vComposeContent(u32 layout, bool& showRunKey) {
  MdimoraAppData* d = ptData();
  u32 l = layout;
  for (int attempt = 0; attempt < 64; attempt++) {
    const bool skipped = l == LAYOUT_COLOUR_SCENES || (l >= 15 && l <= LAYOUT_USER_LAST);
    if (!skipped) {
      if (l == LAYOUT_DT8) showRunKey = false;
      m_u32CurLayout = l;
      vComposeHomePage(l);
      return;
    }
    // User pages load through the user-page model once it is on this
    // branch; until then they count as pages that cannot be loaded.
    l = m_u8LayoutDirection ? u32Neighbour(*d, l, 1) : u32Neighbour(*d, l, -1);
    m_u32CurLayout = l;
  }
  m_u32CurLayout = 0;
  vComposeHomePage(0);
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
    s.m_Overlay.LoadFromFile(T(a), 1);
    s.m_PressedOverlay.LoadFromFile(T(pszOverlay(layout, dim, true)), 1);
  }
  tagHOMEKEY keys[40];
  const int n = iHomePageKeys(layout, dim, keys);
  for (int i = 0; i < n; i++) {
    const tagHOMEKEY& k = keys[i];
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, T(""), 0, k.iDelay);
    if (k.iId >= ID_SCENE_FIRST && k.iId <= ID_SCENE_LAST) vSetSceneButtonText(k.iId, false);
    if (k.iId >= ID_GROUP_FIRST && k.iId <= ID_GROUP_LAST) {
      const int g = k.iId - ID_GROUP_FIRST;
      SetControlText(k.iId, T(d->m_au8GroupName[g]), false);
      int on = 0, up = 0;
      d->bGetStatusFlags(255, 2, g, on, up);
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
    for (const tagHOMEKEY& k : kScheduler) s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, T(""), 0, 0);
    SetControlTextColor(ID_SELECTOR, 255, 0, 146, false);
    SetControlTextColor(ID_SEQ_STATUS, 255, 0, 146, false);
    SetControlStyle(ID_SELECTOR, 6, false);
    vRedrawSequenceComboBox(false);
    vSetSequenceText(false);
    s.AddControl(kOffKey.iId, kOffKey.u32Style, kOffKey.x, kOffKey.y, kOffKey.w, kOffKey.h, T(""), 0,
                 kOffKey.iDelay);
    vRestoreLitKey();
  } else if (layout == LAYOUT_CLEANING) {
    s.AddControl(kCleaning.iId, kCleaning.u32Style, kCleaning.x, kCleaning.y, kCleaning.w, kCleaning.h, T(""),
                 0, 0);
    vRestoreLitKey();
  } else if (layout == LAYOUT_SETTINGS) {
    s.LoadSkinBackgroundBitmap(T("GREY_BACKGROUND.png"), 1);
    s.m_au8DefaultColors[MSKC_COL_TEXT] = 0;
    for (const tagHOMEKEY& k : kSettingsMenu)
      s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, k.iTextId, 0, 0);
  }
}

void MdimoraWnd::vComposeHomeBar(u32 layout, bool showRunKey) {
  MdimoraAppData* d = ptData();
  if (!d->bGetFooterMenuBarVisibiliety() && layout >= 32 && layout != LAYOUT_SETTINGS) return;
  MSkin& s = m_tHomeSkin;
  for (const tagHOMEKEY& k : kHomeBar) {
    if (k.iId == ID_RUNNING && !showRunKey) continue;
    if ((k.iId == ID_PREV || k.iId == ID_NEXT) && layout > 63) continue;
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, T(""), 0, 0);
  }
  if (layout < 64 && d->bGetPageNumberingVisibiliety()) {
    char t[8];
    const u8 p = d->m_au8LayoutOrder[layout];
    std::snprintf(t, sizeof t, "%d", p >= 64 ? 1 : p + 1);
    const tagHOMEKEY& k = kPageNumber;
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, T(t), 0, 0);
    SetControlTextColor(k.iId, 109, 0, 146, false);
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
  if (m_pActivePage) m_pActivePage->DestroyWindow();
  m_pActivePage = nullptr;
  s.RemoveAllControls();
  SetSkin(&s, false);
  vReleaseFooterButtons();
  m_u8ReorderState = 0;
  if (m_u8DiagnosticField) {
    char t[50];
    std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(layout));
    s.AddControl(ID_DIAGNOSTIC, 0x2040003, 0, 0, 280, 30, T(t), 0, 0);
  }
  m_u8StatusFieldHold = 0;
  const bool handOver = layout == LAYOUT_COLOUR_SCENE_PAGE && d->m_u32PageHandOver != -1;
  if (layout != LAYOUT_COMBINED_LAMP) {
    s.LoadSkinBackgroundBitmap(T("GREY_BACKGROUND.png"), 1);
    s.m_BackgroundLayer.LoadFromFile(T("FOOTER_BAR.png"), 1);
  }
  for (int i = 0; i < g_iEmbeddedPageCount; i++)
    if (g_atEmbeddedPages[i].u32Layout == layout && g_atEmbeddedPages[i].pfnCreate)
      m_pActivePage = g_atEmbeddedPages[i].pfnCreate(*this, layout);
  if (handOver) {
    vAddFooterButton(ID_BACK, 25, nullptr, nullptr, ID_PREV, 5338);
  } else {
    vAddFooterButton(ID_HOME, 25, "IDB_HOME.png", "IDB_HOME_2.png", 0, 0);
    vAddFooterButton(ID_SETTINGS, 142, "IDB_SETTINGS.png", "IDB_SETTINGS_2.png", 0, 0);
  }
  if (layout == LAYOUT_COMBINED_LAMP) return;
  if (layout == LAYOUT_SCENES || layout == LAYOUT_COLOUR_SCENE_PAGE) {
    vAddFooterButton(ID_FOOTER_PREV, 598, nullptr, nullptr, ID_PREV, 5338);
    vAddFooterButton(ID_FOOTER_NEXT, 731, nullptr, nullptr, ID_NEXT, 5337);
  }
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
  if (t.u8Second & 1)
    if (u8* c = reinterpret_cast<u8*>(std::strchr(reinterpret_cast<char*>(text), ':'))) *c = ' ';
  if (!text[0]) return;
  SetControlText(ID_DATE_TIME, text, !m_bDimmed && GetSkin() == &m_tHomeSkin && IsWindowVisible());
}
