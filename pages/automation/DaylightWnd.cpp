#include "DaylightWnd.h"

#include <algorithm>
#include <cstdio>

#include "LTrace.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
const u8 kCardText[] = "DaylightWnd";
const u8 kPicture[] = "daylight_new.png";
enum {
  BACKGROUND = 146,
  BLACK = 0,
  GROUPS = 16,
  BROADCAST_BIT = 31,
  EDIT_BITMAP_ID = 7275,
};
}  // namespace

// ---- the graph ----------------------------------------------------------------------

i32 MMyWnd::i32MarkerX(i32 minutes) {
  if (minutes < 60 || minutes >= 1380) return -1;
  return 572 * minutes / 1440 + 63;
}

i32 MMyWnd::i32DotY(i32 kelvin) {
  // Computed signed: a user curve may hold values below 1500 K or above
  // 6000 K; the dot stays on the plot's edge then.
  const i32 y = 415 - 311 * (kelvin - 1500) / 4500;
  return y < 104 ? 104 : y > 415 ? 415 : y;
}

bool MMyWnd::OnCreate() {
  bSetTimer(TIMER_POLL, POLL_MS);
  return MWnd::OnCreate();
}

bool MMyWnd::OnDestroy() {
  bKillTimer(TIMER_POLL);
  return MWnd::OnDestroy();
}

void MMyWnd::OnTimer(u16 id) {
  MdimoraAppData* data = ptGetAppData();
  // While the group editor is open the graph lies dimmed behind it and is
  // not drawn again: its marker moves on when the editor has closed.
  if (id != TIMER_POLL || !data || m_bEditorOpen || !data->m_bDaylightTcSet) return;
  data->m_bDaylightTcSet = 0;
  RedrawWindow();
  // The switches and the button lie over the graph: each is drawn again
  // whole, its frame too (a framed key's frame reaches a pixel past its
  // rectangle, where the graph has just drawn), not only its client area.
  if (m_pParent)
    for (int id : {DaylightDlg::ID_ACTIVE, DaylightDlg::ID_TEST, DaylightDlg::ID_EDIT})
      if (MWnd* w = static_cast<MDialogTmplWnd*>(m_pParent)->GetDlgItem(id)) w->RedrawWindow();
}

bool MMyWnd::OnDraw(MDC* dc) {
  const MdimoraAppData* data = ptGetAppData();
  // Also while the group editor is open: the page behind the editor is drawn
  // dimmed, its picture included.
  if (!dc || !data) return true;
  if (!m_bLoaded) {
    m_bLoaded = true;
    m_tPicture.LoadFromFile(kPicture, 1);
  }
  if (m_tPicture.m_Image.width > 0) {
    // The picture lies at the window's origin; only its part inside the
    // border is drawn, so it never reaches past the window.
    const i32 w = m_tPicture.m_Image.width, h = m_tPicture.m_Image.height;
    MRect src{m_rcClient.left - m_rcWindow.left, m_rcClient.top - m_rcWindow.top,
              std::min<i32>(m_rcClient.right - m_rcWindow.left, w),
              std::min<i32>(m_rcClient.bottom - m_rcWindow.top, h)};
    if (src.right > src.left && src.bottom > src.top)
      dc->PutBitmap(m_rcClient.left, m_rcClient.top, &m_tPicture, &src, false);
  }
  const i32 minutes = data->m_tDaylightTime.u8Hour * 60 + data->m_tDaylightTime.u8Minute;
  const i32 x = i32MarkerX(minutes);
  if (x >= 0) {
    MRect line{m_rcWindow.left + x - 1, m_rcWindow.top + 64, m_rcWindow.left + x + 1, m_rcWindow.top + 375};
    dc->FillSolidRect(&line, MARKER_COLOUR, MDC_TEST_AREA);
    dc->FillCircle(m_rcWindow.left + x, m_rcWindow.top + i32DotY(data->m_u32DaylightTc), 4, BLACK,
                   MDC_TEST_AREA);
  }
  return true;
}

void MMyWnd::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  MWnd::OnDrawWindowBorder(dc, rect);
  if (!dc || !IsWindowVisible() || (m_u32Style & MWS_NOBORDER)) return;
  // The graph's border is a whole rectangle: the frame's border leaves out
  // the top edge, where the row under the graph would show through.
  MRect top{m_rcWindow.left, m_rcWindow.top, m_rcWindow.right, m_rcWindow.top + 1};
  dc->FillSolidRect(&top, m_u8BorderColor, MDC_TEST_AREA);
}

// ---- the page -----------------------------------------------------------------------

const tagPAGECTRL* DaylightDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {ID_ACTIVE, MFW_CLASS_CHECKBOX}, {ID_TEST, MFW_CLASS_CHECKBOX}, {ID_EDIT, MFW_CLASS_BUTTON}};
  *count = 3;
  return kCtrls;
}

bool DaylightDlg::OnCreate() {
  // The graph first, so the switches and the button lie over it.
  if (MdimoraAppData* data = ptGetAppData()) data->m_bDaylightSimulation = 0;
  m_tGraph.m_bEditorOpen = false;
  m_tGraph.Create(this, DAYLIGHT_GRAPH_ID, m_rcWindow.left, m_rcWindow.top, 800, 405, MfwText(""), 3);
  return MPageDlg::OnCreate();
}

bool DaylightDlg::OnInitDialog() {
  SetMDialogBackgroundColor(BACKGROUND, false);
  SetDlgItemBitmap(ID_EDIT, EDIT_BITMAP_ID, MDC_BMP_CENTRED, false);
  const MdimoraAppData* data = ptGetAppData();
  SetDlgItemCheck(ID_ACTIVE, data && data->m_bDaylightOn, false);
  bSetTimer(TIMER_SYNC, SYNC_MS);
  return MPageDlg::OnInitDialog();
}

bool DaylightDlg::OnDestroy() {
  bKillTimer(TIMER_SYNC);
  m_tGraph.DestroyWindow();
  return MPageDlg::OnDestroy();
}

void DaylightDlg::OnTimer(u16 id) {
  const MdimoraAppData* data = ptGetAppData();
  if (id != TIMER_SYNC || !data) return;
  // Keys and the leave command switch the control elsewhere.
  if ((GetDlgItemCheck(ID_ACTIVE) != 0) != (data->m_bDaylightOn != 0))
    SetDlgItemCheck(ID_ACTIVE, data->m_bDaylightOn != 0, true);
  if ((GetDlgItemCheck(ID_TEST) != 0) != (data->m_bDaylightSimulation != 0))
    SetDlgItemCheck(ID_TEST, data->m_bDaylightSimulation != 0, true);
}

void DaylightDlg::vEditGroups() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  data->m_bDaylightSimulation = 0;
  m_tGraph.m_bEditorOpen = true;
  const i32 before = data->m_Daylight_controlled_Group;
  DaylightConfigMenu menu;
  if (menu.CreateModal(this, DAYLIGHTMENU_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_CANCEL)
    data->m_Daylight_controlled_Group = before;
  if (!MfwIsWindowAlive(this)) return;
  m_tGraph.m_bEditorOpen = false;
  vRedrawPage();
}

i64 DaylightDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  MdimoraAppData* data = ptGetAppData();
  if (data && code == NN_CHECKCHANGED && id == ID_ACTIVE) {
    data->m_bDaylightOn = GetDlgItemCheck(ID_ACTIVE) ? 1 : 0;
    data->m_bDaylightRefresh = 1;
    return 0;
  }
  if (data && code == NN_CHECKCHANGED && id == ID_TEST) {
    data->m_bDaylightSimulation = data->m_bDaylightSimulation ? 0 : 1;
    if (data->m_bDaylightSimulation) {
      // The first step of the test day shows 01:00.
      MTime now;
      now.vGetSystemTime();
      now.u8Hour = 0;
      now.u8Minute = 45;
      data->m_tDaylightTime = now;
    }
    data->m_bDaylightRefresh = 1;
    return 0;
  }
  if (code == NN_CLICKED && id == ID_EDIT) {
    vEditGroups();
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// ---- the group choice ---------------------------------------------------------------

const tagPAGECTRL* DaylightConfigMenu::ptUsedControls(int* count) const {
  static tagPAGECTRL ctrls[GROUPS + 4];
  ctrls[0] = {ID_BROADCAST, MFW_CLASS_CHECKBOX};
  ctrls[1] = {ID_GROUP, MFW_CLASS_CHECKBOX};
  for (int g = 0; g < GROUPS; ++g) ctrls[2 + g] = {static_cast<u16>(ID_FIRST_GROUP + g), MFW_CLASS_CHECKBOX};
  ctrls[GROUPS + 2] = {MDLG_OK, MFW_CLASS_BUTTON};
  ctrls[GROUPS + 3] = {MDLG_CANCEL, MFW_CLASS_BUTTON};
  *count = GROUPS + 4;
  return ctrls;
}

bool DaylightConfigMenu::OnInitDialog() {
  SetMDialogBackgroundColor(BACKGROUND, false);
  SetDlgItemFont(MDLG_OK, 10, false);
  SetDlgItemFont(MDLG_CANCEL, 10, false);
  const MdimoraAppData* data = ptGetAppData();
  const int shift = data && data->m_u32NumberingFromOne == 1 ? 1 : 0;
  for (int g = 0; g < GROUPS; ++g) {
    char text[8];
    std::snprintf(text, sizeof text, "G%d", g + shift);
    SetDlgItemText(ID_FIRST_GROUP + g, reinterpret_cast<const u8*>(text), false);
  }
  const bool ok = MPageDlg::OnInitDialog();
  vShow(false);
  return ok;
}

void DaylightConfigMenu::vShow(bool redraw) {
  const MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  const i32 mask = data->m_Daylight_controlled_Group;
  const bool broadcast = mask < 0;
  SetDlgItemCheck(ID_BROADCAST, broadcast, redraw);
  SetDlgItemCheck(ID_GROUP, !broadcast, redraw);
  for (int g = 0; g < GROUPS; ++g) {
    EnableDlgItem(ID_FIRST_GROUP + g, !broadcast, redraw);
    SetDlgItemCheck(ID_FIRST_GROUP + g, !broadcast && ((mask >> g) & 1), redraw);
  }
}

i64 DaylightConfigMenu::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  MdimoraAppData* data = ptGetAppData();
  if (!data || code != NN_CHECKCHANGED) return MPageDlg::i64OnPageNotify(code, lParam);
  u32 mask = static_cast<u32>(data->m_Daylight_controlled_Group);
  const u32 broadcastBit = 1u << BROADCAST_BIT;
  if (id == ID_BROADCAST || id == ID_GROUP) {
    const bool on = GetDlgItemCheck(id) != 0;
    const bool broadcast = id == ID_BROADCAST ? on : !on;
    mask = broadcast ? (mask | broadcastBit) : (mask & ~broadcastBit);
  } else if (id >= ID_FIRST_GROUP && id < ID_FIRST_GROUP + GROUPS) {
    const u32 bit = 1u << (id - ID_FIRST_GROUP);
    mask = GetDlgItemCheck(id) ? (mask | bit) : (mask & ~bit);
  } else {
    return MPageDlg::i64OnPageNotify(code, lParam);
  }
  data->m_Daylight_controlled_Group = static_cast<i32>(mask);
  debugmsg("pData->m_Daylight_controlled_Group:0x%08x\n", mask);
  vShow(true);
  return 0;
}

// ---- the sheet ----------------------------------------------------------------------

DaylightWnd::DaylightWnd() : MOnePageSheet(kCardText, 0) { m_bButtonColumn = 0; }
DaylightWnd::~DaylightWnd() = default;

bool DaylightWnd::OnCreate() {
  m_bCardsShown = 0;
  return MOnePageSheet::OnCreate();
}

MWnd* DaylightWnd::ptCreatePage(const MRect& rect) {
  auto* page = new DaylightDlg;
  if (!page->bCreateEmbedded(this, DAYLIGHTDLG_TEMPLATE, rect)) {
    page->DestroyWindow();
    delete page;
    return nullptr;
  }
  return page;
}

DaylightDlg* DaylightWnd::ptPage() const { return static_cast<DaylightDlg*>(GetPageWnd()); }

i64 DaylightWnd::OnNotify(u16 code, i64 lParam) {
  if (u32FooterLeaveKey(code, lParam)) {
    MdimoraAppData* data = ptGetAppData();
    DaylightDlg* page = ptPage();
    if (data) {
      if (page) data->m_bDaylightOn = page->GetDlgItemCheck(DaylightDlg::ID_ACTIVE) ? 1 : 0;
      // A failed write is told by the save itself; the running configuration
      // stays in use and the next save writes it.
      (void)data->bSaveAll();
      data->m_bDaylightRefresh = 1;
      data->m_bDaylightSimulation = 0;
    }
    MOnePageSheet::OnNotify(code, lParam);
    return 1;
  }
  return MOnePageSheet::OnNotify(code, lParam);
}

bool DaylightWnd::bCreateEmbedded(MWnd* parent) {
  if (!Create(parent, DAYLIGHTWND_ID, 0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT, kCardText,
              PAGE_EMBEDDED_STYLE))
    return false;
  SetActivePage(0, 0, true);
  return true;
}

MWnd* DaylightWnd::ptCreate(MWnd* parent) {
  auto* sheet = new DaylightWnd;
  if (!sheet->bCreateEmbedded(parent)) {
    sheet->DestroyWindow();
    delete sheet;
    return nullptr;
  }
  return sheet;
}
