#include "MVarnixWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommToolDlg.h"
#include "DevSearchDlg.h"
#include "MApplication.h"
#include "MClassCodes.h"
#include "MDC.h"
#include "MFont.h"
#include "MPicker.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MTime.h"
#include "MdimoraAppData.h"
#include "PageFooter.h"
#include "PagePrompts.h"
#include "StartTestDlg.h"
#include "TestScheduleDlg.h"
#include "VarnixLayout.h"

namespace {

using varnixlayout::kFooterX;
static_assert(varnixlayout::kFooterY == MVarnixWnd::FOOTER_Y &&
                  varnixlayout::kFooterW == MVarnixWnd::FOOTER_W &&
                  varnixlayout::kFooterH == MVarnixWnd::FOOTER_H &&
                  varnixlayout::kPageHeight == MVarnixWnd::PAGE_HEIGHT,
              "the key faces are drawn where the window places its keys");

// The home screen's look: the dark background with the footer's bar, and
// the keys' faces cut out of two overlays (at rest, and pressed or switched
// on). Colours of the skin: highlight, normal, pressed, disabled, text,
// pressed text, disabled text: light texts on the dark faces and the
// background, dark ones on the lit faces.
const u8 kColours[MSKIN_COLORS] = {219, 146, 182, 146, 255, 0, 146};
const u8 kTextColour = kColours[4];
// The pages that are dialogs (test protocol, groups, indicator lamps) on the
// dark of the background: their texts, check boxes and images with light
// texts on it. Buttons, lists and fields keep their own faces, as does
// anything whose colour the page sets itself.
const u8 kPageColour = 0x00;
// A dialog's own background colour, which its controls take when made.
const u8 kDialogColour = 146;
// Font 7 is 23 pixels high here (18 in the Cyrillic set): the date line of
// 15 pixels and the two lines of the running-test text in the footer take
// font 5, 16 pixels high in every set, whose last row holds only the tails
// of descenders.
const int kSmallFont = 5;
const char* const kBackground = "EM_BACKGROUND.png";
const char* const kKeys = "EM_KEYS_A.png";
const char* const kKeysLit = "EM_KEYS_B.png";
// The texts of page 0 are drawn over the background (cut out of it, without
// the keys' faces); the keys get their faces from the overlays.
const u32 kLabel = MSKC_LABEL | MSKC_TEXT | MSKC_BACKGROUND | MSKC_NOOVERLAY;
const u32 kTextKey = MSKC_HIGHLIGHT | MSKC_TEXT | MSKC_BACKGROUND;
// The running indicator's key shows the footer's bar (no face of its own)
// under the indicator and the running-test text.
const u32 kRunningKey = MVarnixWnd::RUNNING_STYLE | MSKC_BACKGROUND | MSKC_NOOVERLAY;
const tagMRECT kRunningRect = {647, 453, 800, 480};
// The footer keys are 30 pixels high: the sheets' arrows are drawn in that
// size under their own images.
struct tagFOOTERIMAGE {
  u32 u32Image, u32FooterImage;
};
const tagFOOTERIMAGE kFooterImages[] = {{5031, 5415}, {5024, 5416}};

// The friendly name on one line of the status page's name field: a longer
// one ends in "..." after as much of it as fits, so that it never wraps over
// the line of "System Status:" below it.
std::string strNameLine(const char* name, size_t max) {
  std::string line(name, strnlen(name, max));
  std::replace(line.begin(), line.end(), '\n', ' ');
  tagFONT font;
  if (!MfwSelectFont(&font, MSKIN_DEFAULT_FONT, 0)) return line;
  const i32 width = 800 - 16;
  if (MfwGetTextLength(&font, MfwText(line.c_str())) <= width) return line;
  const i32 dots = 3 * MfwCharWidth(&font, '.');
  i32 w = 0;
  size_t n = 0;
  while (n < line.size() && w + MfwCharWidth(&font, static_cast<u8>(line[n])) + dots <= width)
    w += MfwCharWidth(&font, static_cast<u8>(line[n++]));
  line.resize(n);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "...";
}

// The device search sheet while page 76 shows it, and the window its "Edit
// Groups" goes back to.
DevSearchWnd* g_pSearchSheet = nullptr;
MVarnixWnd* g_pSearchOwner = nullptr;
}  // namespace

MVarnixWnd::MVarnixWnd()
    : m_pActivePage(nullptr),
      m_i32Page(PAGE_STATUS),
      m_u8Locked(0),
      m_i32IdentTickA(0),
      m_i32IdentTickB(0),
      m_u8RunBlink(0),
      m_u8RunIndicatorShown(0),
      m_bIdentifyBusA(0),
      m_bIdentifyBusB(0) {}

MVarnixWnd::~MVarnixWnd() = default;

MdimoraAppData* MVarnixWnd::ptData() { return ptGetAppData(); }

bool MVarnixWnd::OnEraseBkGnd(MDC* dc) {
  if (MdimoraAppData* d = ptData()) d->m_bStatusFieldDirty = 1;
  MSkinableWnd::OnEraseBkGnd(dc);
  return true;
}

bool MVarnixWnd::OnDraw(MDC* dc) {
  MSkinableWnd::OnDraw(dc);
  if (dc && m_u8RunIndicatorShown && m_i32Page <= PAGE_SETTINGS) vDrawRunningField(dc);
  return true;
}

bool MVarnixWnd::OnCreate() {
  MSkinableWnd::OnCreate();
  MdimoraAppData* d = ptData();
  SetPageContent(m_i32Page, false);
  m_u8Locked = d ? d->m_u8ConfigLock : 0;
  m_i32IdentTickA = m_i32IdentTickB = 0;
  m_u8RunIndicatorShown = 0;
  bSetTimer(TIMER_STATUS, TIMER_STATUS_MS);
  return true;
}

bool MVarnixWnd::OnDestroy() {
  bKillTimer(TIMER_STATUS);
  if (m_pActivePage) m_pActivePage->DestroyWindow();
  m_pActivePage = nullptr;
  vDeleteSearchSheet();
  const bool r = MSkinableWnd::OnDestroy();
  return r;
}

void MVarnixWnd::OnTimeChanged(i64 units) {
  MdimoraAppData* d = ptData();
  if (!d || !(units & 1)) return;
  // The emergency tests' one-second tick (the data model knows the edition).
  d->bCheckTests((units & 2) != 0);
  DisplayTime(m_i32Page == PAGE_STATUS);
}

void MVarnixWnd::DisplayTime(bool redraw) {
  MTime now;
  now.vGetSystemTime();
  u8 text[120] = {0};
  now.GetString(text, TIME_FLAGS, sizeof text);
  // Behind a modal dialog the new text is kept and shown when the window is
  // drawn again after the dialog.
  SetControlText(ID_DATE_TIME, text,
                 redraw && m_i32Page == PAGE_STATUS && GetSkin() == &m_tSkin && bDrawsNow());
}

// Whether the window may draw on the screen itself: not while it is hidden
// or dimmed, nor while a modal window (a message box that dims nothing, say)
// lies over it, which such a draw would cover.
bool MVarnixWnd::bDrawsNow() {
  if (!IsWindowVisible() || m_bDimmed) return false;
  MWnd* top = theSystem.GetSysModalWnd();
  return !top || top == this || !MfwIsWindowAlive(top);
}

void MVarnixWnd::UpdateMainStatus() {
  MdimoraAppData* d = ptData();
  if (!d || m_i32Page != PAGE_STATUS) return;
  const int faulty = d->i32GetNoOfFaultyBallasts();
  const u8 colour = MdimoraAppData::tGetColor(faulty == 0 ? 1 : 2);
  MApplication* app = theSystem.GetApp();
  auto text = [app](int id) {
    const u8* s = app ? app->LoadStringResource(id) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
  };
  SetControlText(ID_SYSTEM_STATUS, MfwText(text(faulty == 0 ? STR_OK : STR_ERROR)), false);
  for (int id : {ID_SYSTEM_STATUS, ID_SYSTEM_NAME, ID_DATE_TIME})
    SetControlTextColor(id, colour, colour, colour, false);
  char units[200];
  if (faulty == 0) {
    const u32 n = d->m_tDALIBusA.u32GetNoOfInstalledDevices(1, false) +
                  d->m_tDALIBusB.u32GetNoOfInstalledDevices(1, false);
    std::snprintf(units, sizeof units, "%d Emergency units installed", static_cast<int>(n));
    const char* fmt = text(STR_UNITS);
    if (std::strstr(fmt, "%d")) std::snprintf(units, sizeof units, fmt, static_cast<int>(n));
  } else {
    std::snprintf(units, sizeof units, "%s", text(STR_ERROR));
  }
  SetControlText(ID_UNITS, MfwText(units), false);
  SetControlTextColor(ID_UNITS, colour, colour, colour, false);
  if (GetSkin() == &m_tSkin && bDrawsNow())
    for (int id : {ID_SYSTEM_STATUS, ID_SYSTEM_NAME, ID_DATE_TIME, ID_UNITS}) RedrawControl(id);
}

void MVarnixWnd::vComposeStatusPage() {
  MdimoraAppData* d = ptData();
  MSkin& s = m_tSkin;
  s.AddControl(ID_DATE_TIME, kLabel, 0, 0, 800, 15, MfwText(""), 0, 0);
  SetControlFont(ID_DATE_TIME, kSmallFont, false);
  char name[APP_FRIENDLY_NAME + 200];
  MApplication* app = theSystem.GetApp();
  const u8* title = app ? app->LoadStringResource(ID_SYSTEM_NAME) : nullptr;
  const std::string line = d ? strNameLine(d->m_au8FriendlyName, APP_FRIENDLY_NAME) : std::string();
  std::snprintf(name, sizeof name, "%s\n \n%s", line.c_str(),
                title ? reinterpret_cast<const char*>(title) : "");
  s.AddControl(ID_SYSTEM_NAME, kLabel, 0, 15, 800, 65, MfwText(name), 0, 0);
  s.AddControl(ID_SYSTEM_STATUS, kLabel, 0, 80, 800, 336, STR_OK, 0, 0);
  SetControlFont(ID_SYSTEM_STATUS, 14, false);
  s.AddControl(ID_UNITS, kLabel, 0, 416, 800, 24, MfwText(" "), 0, 0);
  SetControlFont(ID_UNITS, 9, false);
  DisplayTime(false);
  UpdateMainStatus();
}

void MVarnixWnd::vComposeSettingsMenu() {
  for (const varnixlayout::tagVARNIXKEY& k : varnixlayout::kSettingsMenu) {
    const int text = k.iId == ID_IDENT_TOOL ? STR_IDENT_TOOL : k.iId;
    m_tSkin.AddControl(k.iId, kTextKey, k.x, k.y, k.w, k.h, text, 0, 0);
    const bool latched = (k.iId == ID_IDENT_A && m_bIdentifyBusA) || (k.iId == ID_IDENT_B && m_bIdentifyBusB);
    if (latched) SetControlStyle(k.iId, MSKC_LATCHED, false);
  }
  // The identification keys' two-line texts on one line: a key of 37 pixels
  // holds one line of the menu's font.
  for (int id : {ID_IDENT_A, ID_IDENT_B})
    if (MSkinableCtrl* c = m_tSkin.ptFindControl(id))
      for (u8* p = c->m_au8Text; *p; ++p)
        if (*p == '\n') *p = ' ';
}

void MVarnixWnd::vAddExtButton(int slot, int x) {
  if (!m_pActivePage) return;
  u32 id = 0, style = 0, image = 0;
  const u8* text = nullptr;
  bool given = false;
  if (m_i32Page == PAGE_CONFIGURATION) {
    if (auto* sheet = dynamic_cast<SystemWnd*>(m_pActivePage))
      given = sheet->ExtButtons(slot, &id, &style, &text, &image, nullptr, nullptr);
  } else if (m_i32Page == PAGE_GROUPS)
    given = m_tZonePage.ExtButtons(slot, &id, &style, &text, &image);
  else if (m_i32Page == PAGE_LAMPS)
    given = m_tFailAddrSelPage.ExtButtons(slot, &id, &style, &text, &image);
  if (!given || !id) return;
  for (const tagFOOTERIMAGE& f : kFooterImages)
    if (image == f.u32Image) image = f.u32FooterImage;
  m_tSkin.AddControl(static_cast<int>(id), style | MSKC_BACKGROUND, x, FOOTER_Y, FOOTER_W, FOOTER_H,
                     text ? text : MfwText(""), static_cast<int>(image), 0);
}

void MVarnixWnd::vComposeFooter(int page) {
  MSkin& s = m_tSkin;
  // The footer keys' faces come from the overlays.
  const u32 FOOTER_STYLE = MVarnixWnd::FOOTER_STYLE | MSKC_BACKGROUND;
  s.AddControl(ID_INFO, FOOTER_STYLE, kFooterX[0], FOOTER_Y, FOOTER_W, FOOTER_H, MfwText(""), IMAGE_INFO, 0);
  s.AddControl(ID_PROTOCOL, FOOTER_STYLE, kFooterX[1], FOOTER_Y, FOOTER_W, FOOTER_H, MfwText(""),
               IMAGE_PROTOCOL, 0);
  s.AddControl(ID_SETTINGS, FOOTER_STYLE, kFooterX[2], FOOTER_Y, FOOTER_W, FOOTER_H, MfwText(""),
               IMAGE_SETTINGS, 0);
  switch (page) {
    case PAGE_STATUS:
    case PAGE_PROTOCOL:
      s.AddControl(ID_RUNNING, kRunningKey, kFooterX[4], FOOTER_Y, FOOTER_W, FOOTER_H, MfwText(""), 0, 0);
      break;
    case PAGE_SETTINGS:
      s.AddControl(ID_CLOCK, FOOTER_STYLE, kFooterX[3], FOOTER_Y, FOOTER_W, FOOTER_H, MfwText(""),
                   IMAGE_CLOCK, 0);
      s.AddControl(ID_RUNNING, kRunningKey, kFooterX[4], FOOTER_Y, FOOTER_W, FOOTER_H, MfwText(""), 0, 0);
      break;
    case PAGE_CONFIGURATION:
    case PAGE_GROUPS:
    case PAGE_LAMPS:
      vAddExtButton(1, kFooterX[3]);
      vAddExtButton(2, kFooterX[4]);
      break;
    default:
      break;
  }
}

MWnd* MVarnixWnd::ptCreateConfigurationSheet() {
  // The configuration sheet (the system sheet of the emergency edition), a
  // child over the whole page area; it stores the configuration when the
  // info, test-log or settings key leaves it. It is the program's one
  // configuration sheet, made on first use: as a member of this window,
  // which the application object holds, it would be destroyed at exit after
  // the framework it unregisters from.
  return SystemWnd::ptCreate(this, PAGE_HEIGHT);
}

MWnd* MVarnixWnd::ptCreateSearchSheet() {
  auto* sheet = new DevSearchWnd;
  if (!sheet->Create(this, DEVSEARCH_SHEET_ID, 0, 0, 800, PAGE_HEIGHT, MfwText("DevSearchWnd"),
                     PAGE_EMBEDDED_STYLE)) {
    sheet->DestroyWindow();
    delete sheet;
    return nullptr;
  }
  sheet->SetActivePage(0, 0, true);
  g_pSearchSheet = sheet;
  g_pSearchOwner = this;
  DevSearchDlg::s_pfnEditGroups = &MVarnixWnd::vEditGroups;
  return sheet;
}

void MVarnixWnd::vDeleteSearchSheet() {
  if (g_pSearchOwner != this) return;
  if (DevSearchDlg::s_pfnEditGroups == &MVarnixWnd::vEditGroups) DevSearchDlg::s_pfnEditGroups = nullptr;
  delete g_pSearchSheet;
  g_pSearchSheet = nullptr;
  g_pSearchOwner = nullptr;
}

void MVarnixWnd::vEditGroups() {
  if (g_pSearchOwner) g_pSearchOwner->vPostMsg(MFWMSG_NOTIFY, NN_SHOW_GROUPS, PAGE_GROUPS);
}

bool MVarnixWnd::bEmbedThemed(MPageDlg& page, u16 id) {
  // The page was themed when it was shown before: its controls take the
  // dialog's own colour when they are made, and only some of them get the
  // page's.
  page.SetWindowBackgroundColor(kDialogColour, false);
  if (!page.bCreateEmbedded(this, id, MRect{0, 0, 800, PAGE_HEIGHT})) return false;
  page.SetWindowBackgroundColor(kPageColour, false);
  const tagMDLGRSC* t = page.ptGetTemplate();
  for (i64 i = 0; t && i < t->i64NoOfControls && i < MFW_MAX_DLG_CONTROLS; ++i) {
    MWnd* w = t->atEntries[i].pWnd;
    const u16 c = w ? w->m_u16ClassCode : 0;
    if (c != MFW_CLASS_STATICTEXT && c != MFW_CLASS_CHECKBOX && c != MFW_CLASS_BITMAPCTRL) continue;
    if (w->m_u8BackgroundColor != kDialogColour) continue;
    w->SetWindowBackgroundColor(kPageColour, false);
    w->SetWindowTextColor(kTextColour, false);
  }
  m_pActivePage = &page;
  return true;
}

void MVarnixWnd::vCreateEmbeddedPage(int page) {
  // The sheets (configuration, device search) are the home screens' own.
  switch (page) {
    case PAGE_PROTOCOL:
      bEmbedThemed(m_tStatusWnd, STATUSWND_TEMPLATE);
      break;
    case PAGE_CONFIGURATION:
      m_pActivePage = ptCreateConfigurationSheet();
      break;
    case PAGE_GROUPS:
      bEmbedThemed(m_tZonePage, EZONEPAGE_TEMPLATE);
      break;
    case PAGE_LAMPS:
      bEmbedThemed(m_tFailAddrSelPage, FAILADDR_TEMPLATE);
      break;
    case PAGE_SEARCH:
      m_pActivePage = ptCreateSearchSheet();
      break;
    default:
      break;
  }
}

void MVarnixWnd::SetPageContent(int page, bool redraw) {
  MdimoraAppData* d = ptData();
  if (d) d->m_bStatusFieldDirty = 1;
  if (m_pActivePage) m_pActivePage->DestroyWindow();
  m_pActivePage = nullptr;
  vDeleteSearchSheet();
  m_i32Page = page;
  m_u8RunIndicatorShown = 0;
  MSkin& s = m_tSkin;
  s.RemoveAllControls();
  SetSkin(&s, false);
  s.m_i32Divisor = 1;
  std::memcpy(s.m_au8DefaultColors, kColours, sizeof kColours);
  s.m_Overlay.LoadFromFile(MfwText(kKeys), 1);
  s.m_PressedOverlay.LoadFromFile(MfwText(kKeysLit), 1);
  s.m_BackgroundLayer.LoadFromFile(nullptr, 0);
  s.LoadSkinBackgroundBitmap(MfwText(kBackground), 1);
  if (page == PAGE_STATUS) vComposeStatusPage();
  if (page == PAGE_SETTINGS) vComposeSettingsMenu();
  vCreateEmbeddedPage(page);
  vComposeFooter(page);
  SetSkin(&s, redraw);
  if (redraw) {
    RedrawWindow();
    if (m_pActivePage) m_pActivePage->RedrawWindow();
  }
}

i64 MVarnixWnd::i64AskActivePage(int id) {
  // The device search has nothing to save (a run is modal and stores itself).
  if (!m_pActivePage || m_i32Page == PAGE_SEARCH) return 1;
  return m_pActivePage->i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, id);
}

void MVarnixWnd::vSettingsKey() {
  MdimoraAppData* d = ptData();
  if (m_u8Locked) {
    // The configuration password only; the pad shows stars, never the digits.
    u32 pin = 0;
    if (bAskPin(this, &pin, STR_PASSWORD) && pin != 0 &&
        static_cast<i64>(pin) == static_cast<i64>(d->m_u32ConfigPin))
      m_u8Locked = 0;
  }
  if (m_u8Locked) return;
  SetPageContent(PAGE_SETTINGS, true);
}

i64 MVarnixWnd::OnNotify(u16 code, i64 lParam) {
  if (!ptData()) return 0;
  if (code == NN_SHOW_GROUPS) {
    SetPageContent(PAGE_GROUPS, true);
    return 0;
  }
  if (code == NN_SKW_RELEASED) {
    const int id = static_cast<int>(lParam);
    if (bPageKey(id)) return 0;
    vToolKey(id);
  }
  // Everything else is the embedded page's (posted: it may change the page).
  if (m_pActivePage) m_pActivePage->vPostMsg(MFWMSG_NOTIFY, code, lParam);
  return 0;
}

bool MVarnixWnd::bPageKey(int id) {
  MdimoraAppData* d = ptData();
  switch (id) {
    case ID_CONFIGURATION:
      SetPageContent(PAGE_CONFIGURATION, true);
      return true;
    case ID_INFO:
    case ID_PROTOCOL:
    case ID_SETTINGS:
      if (!i64AskActivePage(id)) return true;
      if (id == ID_SETTINGS) {
        vSettingsKey();
      } else {
        m_u8Locked = d->m_u8ConfigLock;
        SetPageContent(id == ID_INFO ? PAGE_STATUS : PAGE_PROTOCOL, true);
      }
      return true;
    case FOOTER_KEY_NEXT_CARD:
      if (m_i32Page != PAGE_GROUPS) return false;
      if (i64AskActivePage(id) && m_pActivePage) SetPageContent(PAGE_LAMPS, true);
      return true;
    case FOOTER_KEY_PREV_CARD:
      if (m_i32Page != PAGE_LAMPS) return false;
      if (i64AskActivePage(id) && m_pActivePage) SetPageContent(PAGE_GROUPS, true);
      return true;
    case ID_ADDRESSING:
      // The settings menu's way to the device search; its "Edit Groups"
      // leads on to the emergency groups, whose neighbour page is the
      // indicator lamps.
      SetPageContent(PAGE_SEARCH, true);
      return true;
    default:
      return false;
  }
}

void MVarnixWnd::vToolKey(int id) {
  MdimoraAppData* d = ptData();
  switch (id) {
    case ID_TEST_TIMES: {
      TestScheduleDlg dlg;
      dlg.CreateModal(this, TESTSCHEDULE_TEMPLATE, MDLG_CENTER, nullptr);
      break;
    }
    case ID_COMMISSIONING_TEST: {
      StartTestDlg dlg(1);
      if (dlg.CreateModal(this, STARTTEST_ALL_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_OK)
        d->bStartTest(dlg.m_u8Function == 1 ? 1 : 0, ADDR_BROADCAST, 0);
      break;
    }
    case ID_IDENT_A:
    case ID_IDENT_B: {
      u8& on = id == ID_IDENT_A ? m_bIdentifyBusA : m_bIdentifyBusB;
      on = on ? 0 : 1;
      if (on)
        SetControlStyle(id, MSKC_LATCHED, true);
      else
        RemoveControlStyle(id, MSKC_LATCHED, true);
      break;
    }
    case ID_IDENT_TOOL: {
      CommToolDlg dlg;
      dlg.CreateModal(this, COMMTOOL_TEMPLATE, MDLG_CENTER, nullptr);
      break;
    }
    case ID_CLOCK: {
      MTimeAndDatePickerDlg dlg;
      dlg.CreateModal(this, MPICK_TMPL_TIME_DATE, MDLG_CENTER | MDLG_PICKER_1 | MDLG_PICKER_2, nullptr);
      break;
    }
    case ID_RUNNING:
      if (d->bIsTestRunning(ADDR_BROADCAST, 0) &&
          theSystem.ShowMessageBox(this, STR_CANCEL_TESTS, CANCEL_TESTS_STYLE) == MDLG_YES)
        d->bStopTest(false, ADDR_BROADCAST, 0);
      d->m_bStatusFieldDirty = 1;
      break;
    default:
      break;
  }
}

void MVarnixWnd::vIdentify(u8 bus, u8 on, i32& tick) {
  MdimoraAppData* d = ptData();
  if (!on) {
    tick = 0;
    return;
  }
  if (--tick > 0) return;
  tick = IDENT_TICKS;
  // Without its ENABLE DEVICE TYPE 1 the command would reach the gear as
  // another one: it waits for the next round.
  if (!bDALICarried(static_cast<i32>(
          d->u32SendDALICommand(bus, DALI_ENABLE_DEVICE_TYPE, 1, ADDR_BROADCAST, 0, DALI_FLAG_STANDARD))))
    return;
  // Identification is live and repeated every round: no record follows it.
  (void)d->u32SendDALICommand(bus, DALI_DT1_START_IDENTIFICATION, 0, ADDR_BROADCAST, 0, DALI_FLAG_TWICE);
}

void MVarnixWnd::OnTimer(u16 id) {
  if (id != TIMER_STATUS) {
    MSkinableWnd::OnTimer(id);
    return;
  }
  MdimoraAppData* d = ptData();
  if (!d) return;
  if (d->bGetNeedUpdateTestResult()) {
    d->vClearNeedUpdateTestResult();
    UpdateMainStatus();
    if (m_i32Page == PAGE_PROTOCOL && m_pActivePage == &m_tStatusWnd) m_tStatusWnd.UpdateList(true);
    // The status texts drawn again may cover the running-test text's first
    // line: it is drawn again too.
    d->m_bStatusFieldDirty = 1;
  }
  vIdentify(DALI_BUS_A, m_bIdentifyBusA, m_i32IdentTickA);
  vIdentify(DALI_BUS_B, m_bIdentifyBusB, m_i32IdentTickB);
  DrawStatusField();
}

void MVarnixWnd::vRunningTestTexts(MdimoraAppData& d, char* groups, size_t groupsSize, char* types,
                                   size_t typesSize) {
  bool kinds[3] = {false, false, false};  // duration, function, communication
  std::string g;
  for (int k = 0; k < 6; ++k) {
    const u8 group = static_cast<u8>(10 + k);
    if (!d.bIsTestRunning(ADDR_GROUP, group)) continue;
    g += g.empty() ? "G" : ",";
    g += std::to_string(k + 1);
    const int t = d.i32GetCurrentTestType(ADDR_GROUP, group);
    if (t >= 0 && t <= 2) kinds[t] = true;
  }
  std::string t;
  const struct {
    int type;
    const char* text;
  } order[] = {{TEST_FUNCTION, "FT"}, {TEST_DURATION, "DT"}, {TEST_COMMUNICATION, "CT"}};
  for (const auto& o : order)
    if (kinds[o.type]) t += (t.empty() ? "" : ", ") + std::string(o.text);
  std::snprintf(groups, groupsSize, "%s", g.c_str());
  std::snprintf(types, typesSize, "%s", t.c_str());
}

void MVarnixWnd::vEraseStatusText() {
  // The field and the text's rectangle (the text may start above it).
  MRect area{kRunningRect.left, kRunningRect.top, kRunningRect.right, kRunningRect.bottom};
  if (m_rcStatusText.left >= 0) {
    area.left = std::min(area.left, m_rcStatusText.left);
    area.top = std::min(area.top, m_rcStatusText.top);
    area.right = std::max(area.right, m_rcStatusText.right);
    area.bottom = std::max(area.bottom, m_rcStatusText.bottom);
  }
  m_rcStatusText = MRect{-1, -1, -1, -1};
  if (!bDrawsNow()) return;
  const MRect saved = m_DC.m_rcClip;
  m_DC.m_rcClip = area;
  MSkinableWnd::OnEraseBkGnd(&m_DC);
  MSkinableWnd::OnDraw(&m_DC);
  m_DC.m_rcClip = saved;
}

void MVarnixWnd::DrawStatusField() {
  MdimoraAppData* d = ptData();
  if (!d || m_i32Page > PAGE_SETTINGS) return;
  if (!d->bIsTestRunning(ADDR_BROADCAST, 0)) {
    if (m_u8RunIndicatorShown) {
      m_u8RunIndicatorShown = 0;
      m_szRunGroups[0] = m_szRunTypes[0] = 0;
      vEraseStatusText();
      d->m_bStatusFieldDirty = 1;
    }
    return;
  }
  if (d->m_bStatusFieldDirty || !m_u8RunIndicatorShown) {
    d->m_bStatusFieldDirty = 0;
    vRunningTestTexts(*d, m_szRunGroups, sizeof m_szRunGroups, m_szRunTypes, sizeof m_szRunTypes);
  }
  m_u8RunIndicatorShown = 1;
  // The two images are drawn over the field's background, one at a time,
  // with the text again over them.
  m_u8RunBlink = m_u8RunBlink ? 0 : 1;
  if (!bDrawsNow()) return;
  vEraseStatusText();
  vDrawRunningField(&m_DC);
}

void MVarnixWnd::vDrawRunningField(MDC* dc) {
  MRect r{kRunningRect.left, kRunningRect.top, kRunningRect.right, kRunningRect.bottom};
  // The blink flag was toggled after the image was chosen: set, the first.
  dc->PutBitmap(&r, m_u8RunBlink ? IMAGE_RUNNING : IMAGE_RUNNING1, MFW_TA_RIGHT | MFW_TA_VCENTER, 0, nullptr);
  vDrawRunningTexts(dc);
}

void MVarnixWnd::vDrawRunningTexts(MDC* dc) {
  if (!m_szRunGroups[0] && !m_szRunTypes[0]) return;
  const MRect r{kRunningRect.left, kRunningRect.top, kRunningRect.right, kRunningRect.bottom};
  const i32 font = dc->SetFont(kSmallFont);
  const int h = dc->GetTextHeight();
  const int x = r.left + 15;
  // One pixel above the field, or as high as both lines need to stay on
  // the screen with the font at hand.
  const int y = std::min(r.top - 1, r.bottom - (2 * h - 2));
  m_rcStatusText = MRect{x, y, r.right, y + 2 * h - 2};
  MRect line2{x, y, r.right, y + h};
  dc->TextOut(&line2, reinterpret_cast<u8*>(m_szRunTypes), MFW_TA_LEFT | MFW_TA_TOP | MFW_TF_TRANSPARENT,
              kTextColour);
  MRect line1{x, y + h - 2, r.right, y + 2 * h - 2};
  const bool wide = dc->GetTextLength(reinterpret_cast<u8*>(m_szRunGroups)) > r.right - x;
  dc->TextOut(&line1, reinterpret_cast<u8*>(m_szRunGroups),
              (wide ? MFW_TA_RIGHT : MFW_TA_LEFT) | MFW_TA_TOP | MFW_TF_TRANSPARENT, kTextColour);
  dc->SetFont(font);
}
