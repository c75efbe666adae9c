/*
 * Lets the installer choose a search method, runs the search under a modal progress dialog and
 * offers the way on to the group assignment. The page's timer steps the search while that dialog
 * is open, and the search reports back through the View, which writes into the dialog and looks
 * for a waiting touch on Cancel. Leaving through the edit-groups key hands the method used to the
 * assignment page by way of the application data. A run has to keep the order of start, dialog,
 * stop and reset, because the timer ticks for as long as the page exists.
 */
#include "DevSearchDlg.h"

#include "LDevice.h"
#include "LHostLoop.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }
const u16 kBoxes[] = {IDC_SEARCH_METHOD_EXTEND,   IDC_SEARCH_METHOD_REINIT, IDC_SEARCH_METHOD_PHYSEL,
                      IDC_SEARCH_METHOD_GROUPING, IDC_SEARCH_TEST_A,        IDC_SEARCH_TEST_B};
const u8 kEnabledColour = 219;
const u8 kDisabledColour = 109;
const u8 kPageColour = 146;

u16 u16SenderId(i64 lParam) {
  // lParam must be a window pointer or zero, so this may be called just for codes that carry the
  // sender.
  const MWnd* w = reinterpret_cast<const MWnd*>(lParam);
  return w ? w->m_u16Id : 0;
}
}  // namespace

// ---- the progress dialog ---------------------------------------------------------

bool SearchProgress::OnInitDialog() {
  SetDlgItemFont(IDC_PROGRESS_CANCEL, 10, false);
  for (int id : {SEARCH_TEXT_HEADING, SEARCH_TEXT_FOUND, SEARCH_TEXT_STATUS})
    SetDlgItemText(id, U(""), false);
  // The edit-groups key stays grey and disabled until the run ends or the search switches to bus
  // B.
  SetDlgItemTextColor(IDC_PROGRESS_EDIT_GROUPS, kDisabledColour, false);
  SetDlgItemBorderColor(IDC_PROGRESS_EDIT_GROUPS, kDisabledColour, false);
  SetDlgItemFont(IDC_PROGRESS_EDIT_GROUPS, 10, false);
  EnableDlgItem(IDC_PROGRESS_EDIT_GROUPS, false, false);
  SetDlgItemText(IDC_PROGRESS_BUS_B, U("Bus B"), false);
  // Both fields must be set before the dialog is created, as vRun does. The key is offered for a
  // physical selection that starts on bus A.
  if (m_u8Method == SEARCHMETHOD_PHYSEL && !m_bBusNotA)
    ShowDlgItem(IDC_PROGRESS_BUS_B, false);
  else
    HideDlgItem(IDC_PROGRESS_BUS_B, false);
  return MPageDlg::OnInitDialog();
}

const tagPAGECTRL* SearchProgress::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {SEARCH_TEXT_HEADING, MFW_CLASS_STATICTEXT}, {SEARCH_TEXT_FOUND, MFW_CLASS_STATICTEXT},
      {SEARCH_TEXT_STATUS, MFW_CLASS_STATICTEXT},  {IDC_PROGRESS_EDIT_GROUPS, MFW_CLASS_BUTTON},
      {IDC_PROGRESS_CANCEL, MFW_CLASS_BUTTON},     {IDC_PROGRESS_BUS_B, MFW_CLASS_BUTTON}};
  *count = 6;
  return kUsed;
}

i64 SearchProgress::i64OnPageNotify(u16 code, i64 lParam) {
  // "Bus B" is the page's business: passed on to it.
  if (code == NN_CLICKED && u16SenderId(lParam) == IDC_PROGRESS_BUS_B && m_pParent)
    m_pParent->vPostMsg(MFWMSG_NOTIFY, code, lParam);
  MPageDlg::i64OnPageNotify(code, lParam);
  return 1;
}

bool QueryReinstal::OnInitDialog() {
  SetDlgItemFont(MDLG_OK, 10, false);
  SetDlgItemFont(MDLG_CANCEL, 10, false);
  return MPageDlg::OnInitDialog();
}

// ---- the page --------------------------------------------------------------------

void (*DevSearchDlg::s_pfnEditGroups)() = nullptr;
u32 DevSearchDlg::s_u32PumpPasses = 2000;

// The view and the search start without data and buses; OnCreate supplies them.
DevSearchDlg::DevSearchDlg() : m_tView(this, nullptr), m_tSearch(nullptr, nullptr, &m_tView) {
  SetWindowBackgroundColor(kPageColour, false);
}

DevSearchDlg::~DevSearchDlg() = default;

bool DevSearchDlg::OnCreate() {
  MdimoraAppData* data = ptGetAppData();
  m_tView.vSetData(data);
  m_tView.m_u32PumpPasses = s_u32PumpPasses;
  m_tSearch.m_pBusA = data ? data->ptGetDALIBus(0) : nullptr;
  m_tSearch.m_pBusB = data ? data->ptGetDALIBus(1) : nullptr;
  m_tSearch.vReset();
  m_tSearch.m_u8Method = SEARCHMETHOD_EXTEND;
  // Started after the search has its buses and its method, since a tick may step it.
  bSetTimer(DEVSEARCH_TIMER, DEVSEARCH_TICK_MS);
  return MPageDlg::OnCreate();
}

bool DevSearchDlg::OnDestroy() {
  bKillTimer(DEVSEARCH_TIMER);
  // Cleared on closing whatever state the run was in, so the flag does not outlive the page.
  if (MdimoraAppData* data = ptGetAppData()) data->m_bDeviceSearchActive = 0;
  return MPageDlg::OnDestroy();
}

void DevSearchDlg::OnTimer(u16 id) {
  // The run steps only while its progress dialog is open.
  m_tSearch.vTick(m_tProgress.GetDlgItem(SEARCH_TEXT_HEADING) != nullptr);
  MPageDlg::OnTimer(id);
}

bool DevSearchDlg::OnInitDialog() {
  // The box is hidden here, but vOnCheck and vRun handle it like the others.
  HideDlgItem(IDC_SEARCH_METHOD_PHYSEL, false);
  SetDlgItemFont(IDC_SEARCH_START, 10, false);
  SetDlgItemCheck(IDC_SEARCH_METHOD_EXTEND, true, false);
  return MPageDlg::OnInitDialog();
}

const tagPAGECTRL* DevSearchDlg::ptUsedControls(int* count) const {
  // The count below is written out by hand, so it must change with this table.
  static const tagPAGECTRL kUsed[] = {{IDC_SEARCH_METHOD_EXTEND, MFW_CLASS_CHECKBOX},
                                      {IDC_SEARCH_METHOD_REINIT, MFW_CLASS_CHECKBOX},
                                      {IDC_SEARCH_METHOD_PHYSEL, MFW_CLASS_CHECKBOX},
                                      {IDC_SEARCH_METHOD_GROUPING, MFW_CLASS_CHECKBOX},
                                      {IDC_SEARCH_TEST_A, MFW_CLASS_CHECKBOX},
                                      {IDC_SEARCH_TEST_B, MFW_CLASS_CHECKBOX},
                                      {IDC_SEARCH_START, MFW_CLASS_BUTTON}};
  *count = 7;
  return kUsed;
}

i64 DevSearchDlg::i64OnPageNotify(u16 code, i64 lParam) {
  // Only these two carry the sending control.
  const u16 id = (code == NN_CLICKED || code == NN_CHECKCHANGED) ? u16SenderId(lParam) : 0;
  if (code == NN_CLICKED && id == IDC_SEARCH_START) {
    vRun();
  } else if (code == NN_CLICKED && id == IDC_PROGRESS_BUS_B) {
    // If the search refuses the switch, the dialog stays as it is. After a switch the "Bus B" key
    // is disabled, so it works once per dialog, and the edit-groups key opens.
    if (m_tSearch.bSwitchToBusB()) {
      m_tProgress.EnableDlgItem(IDC_PROGRESS_BUS_B, false, false);
      m_tProgress.SetDlgItemTextColor(IDC_PROGRESS_BUS_B, kDisabledColour, false);
      m_tProgress.SetDlgItemBorderColor(IDC_PROGRESS_BUS_B, kDisabledColour, false);
      m_tProgress.SetDlgItemFont(IDC_PROGRESS_BUS_B, 10, false);
      m_tProgress.EnableDlgItem(IDC_PROGRESS_EDIT_GROUPS, true, false);
      m_tProgress.SetDlgItemTextColor(IDC_PROGRESS_EDIT_GROUPS, kEnabledColour, false);
      m_tProgress.SetDlgItemBorderColor(IDC_PROGRESS_EDIT_GROUPS, kEnabledColour, true);
    }
  } else if (code == NN_CHECKCHANGED) {
    vOnCheck(id);
  }
  MPageDlg::i64OnPageNotify(code, lParam);
  return 0;
}

void DevSearchDlg::vOnCheck(u16 id) {
  bool box = false;
  for (u16 b : kBoxes) box |= b == id;
  // Check boxes other than the six leave the test mode and Start untouched.
  if (!box) return;
  // The six boxes act as one group of radio buttons.
  m_tSearch.vSetTestMode(0);
  // Clearing the six and then setting the touched one keeps a box checked when it is touched
  // twice. The test mode is already back at 0, so moving from a test box to a method box ends the
  // test.
  for (u16 b : kBoxes) SetDlgItemCheck(b, false, true);
  SetDlgItemCheck(id, true, true);
  if (id == IDC_SEARCH_TEST_A || id == IDC_SEARCH_TEST_B) {
    // No search while a communication test runs.
    m_tSearch.vSetTestMode(id == IDC_SEARCH_TEST_A ? 1 : 2);
    EnableDlgItem(IDC_SEARCH_START, false, true);
  } else {
    EnableDlgItem(IDC_SEARCH_START, true, true);
  }
}

void DevSearchDlg::vRun() {
  u8 method;
  // Reinstallation is what remains when none of these three is checked. The test boxes do not lead
  // here, since vOnCheck disables Start for them.
  if (GetDlgItemCheck(IDC_SEARCH_METHOD_GROUPING))
    method = SEARCHMETHOD_GROUPING_ONLY;
  else if (GetDlgItemCheck(IDC_SEARCH_METHOD_EXTEND))
    method = SEARCHMETHOD_EXTEND;
  else if (GetDlgItemCheck(IDC_SEARCH_METHOD_PHYSEL))
    method = SEARCHMETHOD_PHYSEL;
  else
    method = SEARCHMETHOD_REINIT;
  bool start = true;
  if (method == SEARCHMETHOD_REINIT) {
    QueryReinstal ask;
    // An end other than OK skips the run and goes straight to the reset.
    start = ask.CreateModal(this, IDD_QUERY_REINSTAL, MDLG_CENTER, nullptr) == MDLG_OK;
  }
  if (start) {
    // The bus is compared after vStart, and the dialog reads both fields while it opens.
    // CreateModal returns when the dialog has ended; until then OnTimer steps the search.
    m_tSearch.vStart(method);
    m_tProgress.m_u8Method = method;
    m_tProgress.m_bBusNotA = m_tSearch.m_pBus != m_tSearch.m_pBusA;
    const int result = m_tProgress.CreateModal(this, IDD_SEARCH_PROGRESS, MDLG_CENTER, nullptr);
    if (result == IDC_PROGRESS_EDIT_GROUPS) {
      // Stored before the callback, which may open the assignment page. AddressWnd shows the Ostra
      // page when it finds 8 here, the DALI page for other values, and then sets it to -1.
      if (MdimoraAppData* data = ptGetAppData()) data->m_u32PageHandOver = method;
      if (s_pfnEditGroups) s_pfnEditGroups();
    }
    // Reached however the dialog ended, so a cancelled run is stopped too.
    m_tSearch.vStop();
  }
  m_tSearch.vReset();
}

void DevSearchDlg::View::vSetText(u16 id, const char* text, int font) {
  SearchProgress& p = m_pPage->m_tProgress;
  // With no dialog open the text is dropped. A negative font keeps the one in use.
  if (!p.GetDlgItem(id)) return;
  if (font >= 0) p.SetDlgItemFont(id, font, false);
  p.SetDlgItemText(id, U(text), true);
}

bool DevSearchDlg::View::bCancelRequested() {
  MWnd* cancel = m_pPage->m_tProgress.GetDlgItem(IDC_PROGRESS_CANCEL);
  if (!cancel) return false;
  // A step blocks the loop: one host pass every 20 ms lets the touches in,
  // and a release on Cancel waiting in the queue ends the step. The queued
  // touch then ends the dialog as usual once the step has returned.
  if (SysGetTickDiff(m_u32LastLook) >= 20) {
    m_u32LastLook = SysGetTicks();
    HWOnIdle();
  }
  const MMsgQueue& q = theSystem.m_MsgQueue;
  // Reads the ring from the entry after the tail up to and including the head and removes nothing.
  // With size 8, tail 6 and head 1 it looks at entries 7, 0 and 1; equal tail and head mean an
  // empty queue.
  for (int i = q.m_i32Tail; q.m_pRing && i != q.m_i32Head;) {
    i = i + 1 >= q.m_i32Size ? 0 : i + 1;
    const tagMMSG& e = q.m_pRing[i];
    if (e.target || e.code != MFWMSG_PENUP) continue;
    // x is in the low word and y in the next: 0x00C80064 is the point 100, 200.
    if (MfwPtInRect(cancel->m_rcWindow, e.lParam & 0xFFFF, (e.lParam >> 16) & 0xFFFF)) return true;
  }
  return false;
}

void DevSearchDlg::View::vRunEnded() {
  m_pPage->EnableDlgItem(IDC_SEARCH_START, true, false);
  SearchProgress& p = m_pPage->m_tProgress;
  // The last of these calls alone passes true, so the key is redrawn once with its new state and
  // colours.
  p.EnableDlgItem(IDC_PROGRESS_EDIT_GROUPS, true, false);
  p.SetDlgItemTextColor(IDC_PROGRESS_EDIT_GROUPS, kEnabledColour, false);
  p.SetDlgItemBorderColor(IDC_PROGRESS_EDIT_GROUPS, kEnabledColour, true);
}

// ---- the sheet -------------------------------------------------------------------

DevSearchWnd::DevSearchWnd() : MOnePageSheet(U("DevSearchWnd"), 0, g_tFooterNone) { m_bButtonColumn = 0; }

bool DevSearchWnd::OnCreate() {
  m_u32CardStyle = 0;
  m_bCardsShown = 0;
  return MOnePageSheet::OnCreate();
}

i64 DevSearchWnd::OnNotify(u16 code, i64 lParam) {
  MOnePageSheet::OnNotify(code, lParam);
  if (code != NN_SKW_RELEASED) return 0;
  // Home and settings may leave without asking the page. The whole lParam is compared, so an upper
  // word other than 0 gives 0.
  return (lParam == FOOTER_KEY_HOME || lParam == FOOTER_KEY_SETTINGS) ? 1 : 0;
}

MWnd* DevSearchWnd::ptCreatePage(const MRect& r) {
  DevSearchDlg* page = new DevSearchDlg;
  // Has to be set before Create, which places the window.
  page->m_u32PlacementFlags = MDLG_KEEP_RECT;
  if (!page->Create(this, IDD_DEVSEARCH, r.left, r.top, r.right - r.left, r.bottom - r.top, U(""),
                    MWS_VISIBLE | MWS_ENABLED)) {
    delete page;
    return nullptr;
  }
  // Linked after Create has succeeded, so neither the scroll bar nor m_pPage is left pointing at a
  // deleted page.
  m_ScrollBar.SetNotificationWindow(page);
  m_pPage = page;
  return page;
}
