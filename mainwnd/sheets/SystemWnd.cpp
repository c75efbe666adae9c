#include "SystemWnd.h"

#include "MAppText.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"

u8 numpages = 5;

namespace {
enum {
  IDS_DISPLAY = 300,
  IDS_SYSTEM = 501,
  IDS_NAMES = 718,
  IDS_TCPIP = 5220,
  IDS_LAYOUT = 719,
  IDS_EMERGENCY = 5272,
  IDS_EMAIL = 5283,
  LAYOUTS = 64,
  NOT_IN_CYCLE = 255,
  NEWLY_ADDED = 254,
};

const tagSHEETFOOTER& Footer() { return g_tFooterCards; }

const u8* AppText(int id) { return reinterpret_cast<const u8*>(pszAppText(id, "")); }
}  // namespace

// The framework lays out the sheet's button column for the full screen; on
// the main window's page area it would lie over the footer's card keys, so
// the sheet has none (its pages fit their card without scrolling).
SystemWnd::SystemWnd() : m_bEmergency(false) {
  m_u32CardStyle = CARD_STYLE;
  m_bButtonColumn = 0;
}
SystemWnd::~SystemWnd() = default;

bool SystemWnd::bReadUserSites() {
  if (m_tUserPagesOnOff.ExtractSiteInfo("pages.xml")) return true;
  bool found = false;
  for (int n = 0; n < USERPAGES_SITES; n++)
    if (m_tUserPagesOnOff.ExtractSiteInfo(n)) found = true;
  return found;
}

bool SystemWnd::OnCreate() {
  MdimoraAppData* data = ptGetAppData();
  m_bEmergency = data && data->m_u32ApplicationType == APPTYPE_EMERGENCY;
  numpages = bReadUserSites() ? 6 : 5;
  m_u32CardStyle = CARD_STYLE;
  // Seven cards (an emergency panel with user pages), or long card texts,
  // can be more than the sheet's width holds: the card buttons then scroll
  // the row, so that no card is cut off at the sheet's right edge.
  const int last = GetNumberOfPages() - 1;
  if (i32RowEnd(0, last, false) > m_rcWindow.right) m_u32CardStyle |= MPSCS_CARDBUTTONS;
  m_u8BackgroundColor = BACKGROUND_COLOUR;
  m_i32Page = 0;
  m_iCardPage = -1;
  return MPropSheet::OnCreate();
}

int SystemWnd::i32RowEnd(int first, int last, bool buttons) {
  // The row starts 11 pixels left of the sheet, or, scrolled, right of the
  // previous-cards button; each card is its middle part and a 22-pixel
  // junction (or end piece).
  const i32 font = m_DC.SetFont(9, 0);
  const bool scrolled = buttons && first != 0;
  int x = m_rcWindow.left + (scrolled ? 29 : -11) + MPS_CARD_PIECE;
  for (int c = first; c <= last; ++c) x += GetCardTextLen(c, 0) + MPS_CARD_PIECE;
  m_DC.SetFont(font, 0);
  return x;
}

bool SystemWnd::OnDestroy() {
  if (m_pParent) m_pParent->i64SendMsg(MSG_SHEET_CLOSED, 0, reinterpret_cast<i64>(this));
  return MPropSheet::OnDestroy();
}

int SystemWnd::GetNumberOfPages() { return numpages + (m_bEmergency ? 1 : 0); }

bool SystemWnd::ValidatePageIndex(int page, int sub) {
  return sub == 0 && page >= 0 && page < GetNumberOfPages();
}

int SystemWnd::i32CardKind(int card) const {
  const int n = numpages + (m_bEmergency ? 1 : 0);
  if (card < 0 || card >= n) return -1;
  if (card < CARD_USER_PAGES) return card;
  // Card 5 is the user pages' while there are any; the e-mail card ends the row.
  if (card == CARD_USER_PAGES && numpages == 6) return CARD_USER_PAGES;
  return CARD_EMAIL;
}

const u8* SystemWnd::GetCardText(int page, int sub, int* extra) {
  if (extra) *extra = 0;
  if (!ValidatePageIndex(page, sub)) return nullptr;
  switch (i32CardKind(page)) {
    case CARD_DISPLAY:
      return AppText(IDS_DISPLAY);
    case CARD_SYSTEM:
      return AppText(IDS_SYSTEM);
    case CARD_NAMES:
      return AppText(IDS_NAMES);
    case CARD_TCPIP:
      return AppText(IDS_TCPIP);
    case CARD_LAYOUT:
      return AppText(m_bEmergency ? IDS_EMERGENCY : IDS_LAYOUT);
    case CARD_USER_PAGES:
      return MfwText("User's");
    default:
      return AppText(IDS_EMAIL);
  }
}

MWnd* SystemWnd::OnCreatePropPage(int page, int sub) {
  if (!ValidatePageIndex(page, sub)) return nullptr;
  // A scrolled row keeps the current page's card whole, also when the
  // footer's card keys step to a card the row does not show; the card
  // buttons (the same page activated again) scroll it as they will.
  if ((m_u32CardStyle & MPSCS_CARDBUTTONS) && page != m_iCardPage) {
    m_iCardPage = page;
    if (page < m_i32FirstCard) m_i32FirstCard = page;
    while (m_i32FirstCard < page && i32RowEnd(m_i32FirstCard, page, true) > m_rcWindow.right - 29)
      ++m_i32FirstCard;
  }
  // The page lies 2 pixels in from the sheet's left and ends a pixel short
  // of its right edge.
  const MRect r{m_rcPage.left + 2, m_rcPage.top, m_rcPage.right - 1, m_rcPage.bottom};
  MPageDlg* dlg = nullptr;
  u16 id = 0;
  const int kind = i32CardKind(page);
  switch (kind) {
    case CARD_DISPLAY:
      dlg = &m_tDisplaySettingsWnd;
      id = DISPLAY_TEMPLATE;
      break;
    case CARD_SYSTEM:
      dlg = &m_tSystemPage;
      id = SystemPage::IDD;
      break;
    case CARD_NAMES:
      if (m_bEmergency) {
        dlg = &m_tNamePageEm;
        id = NAMEPAGEEM_TEMPLATE;
      } else {
        dlg = &m_tNamePage;
        id = NamePage::IDD;
      }
      break;
    case CARD_TCPIP:
      dlg = &m_tEthernetDlg;
      id = EthernetDlg::IDD;
      break;
    case CARD_LAYOUT:
      if (m_bEmergency) {
        dlg = &m_tFeaturesPage;
        id = EMFEATURES_TEMPLATE;
      } else {
        dlg = &m_tLayoutPage;
        id = LAYOUTPAGE_TEMPLATE;
      }
      break;
    case CARD_USER_PAGES:
      dlg = &m_tUserPagesOnOff;
      id = USERPAGES_TEMPLATE;
      break;
    case CARD_EMAIL:
      dlg = &m_tMailDlg;
      id = EMAIL_TEMPLATE;
      break;
    default:
      return nullptr;
  }
  dlg->SetMDialogBackgroundColor(BACKGROUND_COLOUR, false);
  if (!dlg->bCreateEmbedded(this, id, r)) {
    dlg->DestroyWindow();
    return nullptr;
  }
  return dlg;
}

i64 SystemWnd::OnNotify(u16 code, i64 lParam) {
  i64 answer = 0;
  if (code == NN_SKW_RELEASED) {
    switch (lParam) {
      case FOOTER_KEY_NEXT_CARD:
        vPostMsg(MFWMSG_NOTIFY, NN_SHEETNEXT, 0);
        break;
      case FOOTER_KEY_PREV_CARD:
        vPostMsg(MFWMSG_NOTIFY, NN_SHEETPREV, 0);
        break;
      case FOOTER_KEY_HOME:
      case FOOTER_KEY_SETTINGS:
      case FOOTER_KEY_TEST_LOG:
        if (MdimoraAppData* data = ptGetAppData()) {
          ReorderLayouts(*data);
          // A failed write is told by the save itself; the running configuration
          // stays in use and the next save writes it.
          (void)data->bSaveAll();
        }
        answer = 1;
        break;
      default:
        break;
    }
  }
  MPropSheet::OnNotify(code, lParam);
  return answer;
}

void SystemWnd::ReorderLayouts(MdimoraAppData& data) {
  u8* order = data.m_au8LayoutOrder;
  for (int l = 0; l < LAYOUTS; l++) {
    if (!((data.m_u64PageMask >> l) & 1))
      order[l] = NOT_IN_CYCLE;
    else if (order[l] >= LAYOUTS)
      order[l] = NEWLY_ADDED;
  }
  for (int p = 0; p < LAYOUTS; p++) {
    bool taken = false;
    for (int l = 0; l < LAYOUTS && !taken; l++) taken = order[l] == p;
    if (taken) continue;
    // The next in the old order (or the lowest newly added layout) moves up.
    int next = -1;
    for (int l = 0; l < LAYOUTS; l++)
      if (order[l] > p && order[l] <= NEWLY_ADDED && (next < 0 || order[l] < order[next])) next = l;
    if (next < 0) break;
    order[next] = static_cast<u8>(p);
  }
}

bool SystemWnd::ExtButtons(int slot, u32* id, u32* style, const u8** text, u32* image, u32* pressedImage,
                           i32* x) const {
  return bFooterSlot(Footer(), slot, id, style, text, image, pressedImage, x);
}

MWnd* SystemWnd::ptCreate(MWnd* parent, int height) {
  static SystemWnd sheet;
  if (!sheet.Create(parent, IDD, 0, 0, PAGE_EMBEDDED_WIDTH, height, MfwText(""), PAGE_EMBEDDED_STYLE))
    return nullptr;
  sheet.SetActivePage(0, 0, true);
  return &sheet;
}

MWnd* ptSystemWnd(MdimoraWnd& wnd, u32) { return SystemWnd::ptCreate(&wnd); }
