/*
 * Draws a band of cards, keeps one page window in step with the current page and sub-page numbers,
 * and turns pen taps and button clicks into page changes. Page changes end in SetActivePage, which
 * checks the numbers, destroys the old page window and asks the derived sheet for a new one.
 * Requests sent by pages pass through OnNotify back into the queue before vRunPageRequest acts on
 * them. DrawCard leaves behind flags and a row position that OnDraw and OnPenDown read, so the
 * band has to be drawn before they can rely on them.
 */
#include "MPropSheet.h"

#include <algorithm>

#include "MApplication.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {
// The bottom the button column is laid out against: the screen's, or the
// sheet's own when it is shorter (a sheet above the main window's footer), so
// the scroll bar and the help and close buttons stay inside the sheet.
int ColumnBottom(MDC& dc, const MRect& sheet) {
  return std::min(static_cast<int>(dc.GetDeviceCaps(5)), static_cast<int>(sheet.bottom));
}

const int kColumnWidth = 29;
const int kButtonSize = 28;
const u32 kButtonBitmapFlags = 0x105;
const int kImgSubInto = 162, kImgSubOutOf = 163;
const int kImgNext = 1021, kImgPrev = 1022, kImgHelp = 1006, kImgClose = 1002;
// The highest sub-row piece is 142 + 17 = 159, the last slot of the 27 cached bitmaps that start
// at 133. An id outside that range is silently not drawn by vPutCardPiece.
const int kSubRowOffset = 17;
// Card pieces (main row; the sub-page row adds 17).
const int kStartActive = 133, kJunctionAfterActive = 134, kEndInactive = 135, kBeforeActive = 136,
          kEndActive = 137, kBetweenInactive = 138, kStartInactive = 139, kTileActive = 140,
          kTileInactive = 141, kFiller = 142;
const u8 kDisabledBackground = 255;
// The queued form of a page request: wParam the notification code.
const u16 kMsgPageRequest = 30262;
// Three card pieces of 22 pixels: the distance OnPenDown skips between the last card and the first
// one when the row starts over.
const int kWrapGap = 66;

}  // namespace

MPropSheet::MPropSheet()
    : m_i32Page(0),
      m_i32SubPage(0),
      m_i32SubRowTop(0),
      m_pPageWnd(nullptr),
      m_rcPage{0, 0, 0, 0},
      m_u32CardStyle(MPSCS_IMAGE),
      m_bButtonColumn(1),
      m_bCardsShown(1),
      m_bNextVisible(0),
      m_bCardsScrolled(0),
      m_i32FirstCard(0),
      m_abCardLoaded{} {
  m_u16ClassCode = MFW_CLASS_PROPSHEET;
}

// The page pointer is only dropped here. OnDestroy is where the page is destroyed, because in this
// destructor the derived part is already gone and a virtual call would reach only the base
// OnDestroyPropPage.
MPropSheet::~MPropSheet() {
  m_pPageWnd = nullptr;
  m_ScrollBar.DestroyWindow();
  m_btnClose.DestroyWindow();
  m_btnSubPage.DestroyWindow();
  m_btnHelp.DestroyWindow();
  m_btnPrev.DestroyWindow();
  m_btnNext.DestroyWindow();
}

// ---- what a derived sheet supplies ------------------------------------------------

bool MPropSheet::OnCallHelp(int page, int sub) {
  MApplication* app = theSystem.GetApp();
  return app && app->bShowHelpPage(GetHelpPageID(page, sub));
}

MWnd* MPropSheet::OnCreatePropPage(int, int) { return nullptr; }

bool MPropSheet::OnDestroyPropPage(MWnd* page) {
  if (page) page->DestroyWindow();
  return true;
}

int MPropSheet::GetHelpPageID(int, int) { return 0; }
bool MPropSheet::OnClosePropSheet() { return true; }
// The base refuses every index, so a sheet that does not override this gets no page: SetActivePage
// returns early and GetCardTextLen gives 0.
bool MPropSheet::ValidatePageIndex(int, int) { return false; }
int MPropSheet::GetNumberOfPages() { return 0; }
int MPropSheet::GetNumberOfSubPages(int) { return 0; }
bool MPropSheet::GetCardBitmap(int, int, MBitmap*) { return false; }
const u8* MPropSheet::GetCardText(int, int, int*) { return nullptr; }

// ---- creation and layout ----------------------------------------------------------

void MPropSheet::vCreateButton(MButton& b, u16 id, int x, int y, int h, int image, bool visible) {
  // The buttons' images are the framework's own.
  b.m_pu8ResourceBlob = theSystem.m_pu8FrameworkBlob;
  b.Create(this, id, x, y, kButtonSize, h, MfwText(""), visible ? (MWS_VISIBLE | MWS_ENABLED) : MWS_ENABLED);
  b.SetRoundButton(false, false);
  b.SetBitmap(image, kButtonBitmapFlags, false);
}

// Creates the controls but no page window; that waits for SetActivePage. The card buttons, the
// sub-page toggle and the scroll bar start hidden and are shown by OnDraw, once it is known which
// of them apply.
bool MPropSheet::OnCreate() {
  MWnd::OnCreate();
  const int W = static_cast<int>(m_DC.GetDeviceCaps(4));
  const int H = ColumnBottom(m_DC, m_rcWindow);
  const int x = W - kColumnWidth;
  if (m_bCardsShown && (m_u32CardStyle & (MPSCS_ROLLING | MPSCS_CARDBUTTONS))) {
    vCreateButton(m_btnNext, MPS_ID_NEXT, x, 0, 27, kImgNext, false);
    vCreateButton(m_btnPrev, MPS_ID_PREV, m_rcWindow.left, 0, 27, kImgPrev, false);
  }
  if (m_bButtonColumn) {
    vCreateButton(m_btnSubPage, MPS_ID_SUBPAGE, x, 27, 20, kImgSubInto, false);
    // The bar ends at 48 + H - 90 = H - 42, the same bottom ResizeButtons uses. With H = 240 it
    // spans 48 to 198, help starts at 199 and close at 219.
    m_ScrollBar.Create(this, MPS_ID_SCROLLBAR, x, 48, kButtonSize, H - 90, MfwText(""), MWS_ENABLED);
    vCreateButton(m_btnHelp, MPS_ID_HELP, x, H - 41, 20, kImgHelp, true);
    vCreateButton(m_btnClose, MPS_ID_CLOSE, x, H - 21, 20, kImgClose, true);
  }
  CalculatePropPageRect();
  return true;
}

bool MPropSheet::OnDestroy() {
  // The page goes with its sheet.
  if (MWnd* page = m_pPageWnd) {
    // The member is cleared before the hook runs, so code called during the destruction finds no
    // current page, and the scroll bar stops notifying the window before it goes away.
    m_pPageWnd = nullptr;
    m_ScrollBar.SetNotificationWindow(nullptr);
    page->m_u8DestroyResult = 0;
    OnDestroyPropPage(page);
  }
  return MWnd::OnDestroy();
}

// Works from m_i32SubPage, so the new sub-page number must be stored before the call. The main row
// takes 46 pixels, the offset at which DrawCard starts the left border; with sub-pages the
// caption's text height plus 29 is taken instead, for example 43 at a text height of 14.
void MPropSheet::CalculatePropPageRect() {
  const MRect& w = m_rcWindow;
  m_rcPage = w;
  if (m_bCardsShown) {
    if (m_i32SubPage > 0) {
      MDC dc;
      dc.SetFont(10);
      m_rcPage.top = w.top + 29 + dc.GetTextHeight();
    } else {
      m_rcPage.top = w.top + 46;
    }
  }
  if (m_bButtonColumn) m_rcPage.right = w.right - kColumnWidth;
}

// Fits the column to m_rcPage.top, so CalculatePropPageRect has to run first. With a top of 46 the
// card buttons end at 44, the toggle covers 45 to 64 and the scroll bar starts at 66.
void MPropSheet::ResizeButtons() {
  if (!m_bButtonColumn) return;
  const int t = m_rcPage.top;
  const int H = ColumnBottom(m_DC, m_rcWindow);
  auto place = [](MWnd& b, int top, int bottom) {
    MRect r{b.m_rcWindow.left, top, b.m_rcWindow.right, bottom};
    b.MoveWindow(&r, true);
  };
  // The card buttons exist only for the rolling and card-button styles, so each is checked before
  // it is moved.
  if (MfwIsWindowAlive(&m_btnNext)) place(m_btnNext, 0, t - 2);
  if (MfwIsWindowAlive(&m_btnPrev)) place(m_btnPrev, 0, t - 2);
  // A framed button draws its 2-pixel frame on its bottom row and the row
  // below: the bar starts under it, so the two never overlap and the column
  // looks the same whichever of them was drawn last.
  place(m_btnSubPage, t - 1, t + 18);
  place(m_ScrollBar, t + 20, H - 42);
}

// ---- pages ------------------------------------------------------------------------

int MPropSheet::SetActivePage(int page, int sub, bool redraw) {
  // A refused index changes nothing: the old page window stays and its number is returned, so a
  // caller detects the refusal by comparing the result with what it asked for.
  if (!ValidatePageIndex(page, sub)) return m_i32Page;
  m_i32Page = page;
  // A rolling row starts with the current page. Otherwise the scroll position is kept and limited
  // here, because the card buttons step it without a check: with 4 pages, 3 + 1 = 4 comes back as
  // 3. The inner max keeps the clamp range valid when there are no pages.
  if (m_u32CardStyle & MPSCS_ROLLING)
    m_i32FirstCard = page;
  else
    m_i32FirstCard = std::clamp(m_i32FirstCard, 0, std::max(0, GetNumberOfPages() - 1));
  // A page without sub-pages turns any positive sub into 0, so the toggle button cannot open an
  // empty second row.
  m_i32SubPage = std::min(sub, GetNumberOfSubPages(page));
  if (redraw) vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0);

  // The old page is destroyed before the new one is created, so two pages do not share the area.
  // The member is cleared first, so that the hook finds no current page.
  if (MWnd* old = m_pPageWnd) {
    old->m_u8DestroyResult = 0;
    m_pPageWnd = nullptr;
    OnDestroyPropPage(old);
    m_ScrollBar.SetNotificationWindow(nullptr);
  }
  // On a hidden or disabled sheet only the numbers are stored and m_pPageWnd stays null. Another
  // call, such as a recreate request, is needed to get the window once the sheet is shown.
  if (IsWindowVisible() && IsWindowEnabled()) {
    CalculatePropPageRect();
    ResizeButtons();
    m_pPageWnd = OnCreatePropPage(m_i32Page, m_i32SubPage);
    if (m_pPageWnd) m_ScrollBar.SetNotificationWindow(m_pPageWnd);
    // The help key always answers: a page without help of its own opens the
    // help's page that says so, instead of a key that looks live and does
    // nothing.
    if (m_bButtonColumn) m_btnHelp.EnableWindow(true, true);
  }
  return m_i32Page;
}

// Steps within the sub-pages while one is open, otherwise through the main pages. Sub-pages count
// from 1 and both ends lead to 1: of 3, forward from 3 and back from 1 give 1. Main pages wrap
// from the last to 0 going forward but stop at 0 going back.
int MPropSheet::ChangePage(bool forward) {
  if (m_i32SubPage > 0) {
    const int n = GetNumberOfSubPages(m_i32Page);
    int s = forward ? m_i32SubPage + 1 : m_i32SubPage - 1;
    if (s > n || s < 1) s = 1;
    return SetActivePage(m_i32Page, s, true);
  }
  const int n = GetNumberOfPages();
  int p = forward ? m_i32Page + 1 : m_i32Page - 1;
  if (forward && p >= n) p = 0;
  if (p < 0) p = 0;
  return SetActivePage(p, 0, true);
}

// Returns at once with the current number; the page window is still the old one until the posted
// request has been handled.
int MPropSheet::ReCreatePage() {
  vPostMsg(MFWMSG_NOTIFY, NN_SHEETRECREATE, 0);
  return m_i32Page;
}

i64 MPropSheet::i64OnMessage(u16 msg, u16 wParam, i64 lParam) {
  if (msg == kMsgPageRequest) {
    vRunPageRequest(wParam, lParam);
    return 0;
  }
  return MWnd::i64OnMessage(msg, wParam, lParam);
}

void MPropSheet::vRunPageRequest(u16 code, i64 lParam) {
  const int n = GetNumberOfPages();
  switch (code) {
    case NN_SHEETRECREATE:
      SetActivePage(m_i32Page, m_i32SubPage, true);
      break;
    case NN_SHEETSELECT:
      // The page is in the upper 16 bits and the sub-page in the lower: 0x00020001 selects page 2,
      // sub-page 1.
      SetActivePage(static_cast<int>((lParam >> 16) & 0xFFFF), static_cast<int>(lParam & 0xFFFF), true);
      break;
    case NN_SHEETNEXT: {
      int p = m_i32Page + 1;
      // lParam 0 wraps around, any other value stops at the end. With 5 pages, next from page 4
      // gives 0 or stays at 4; the previous request mirrors this at page 0.
      if (p > n - 1) p = lParam == 0 ? 0 : n - 1;
      SetActivePage(p, 0, true);
      break;
    }
    case NN_SHEETPREV: {
      int p = m_i32Page - 1;
      if (p < 0) p = lParam == 0 ? n - 1 : 0;
      SetActivePage(p, 0, true);
      break;
    }
    default:
      break;
  }
}

i64 MPropSheet::OnNotify(u16 code, i64 lParam) {
  switch (code) {
    case NN_CLICKED: {
      // The sender is compared, never looked at.
      const MWnd* from = reinterpret_cast<const MWnd*>(lParam);
      if (from == &m_btnNext || from == &m_btnPrev) {
        const bool next = from == &m_btnNext;
        if (m_u32CardStyle & MPSCS_ROLLING) {
          ChangePage(next);
        } else {
          // Without the rolling style the buttons scroll the cards and leave the page number
          // alone. SetActivePage limits the new position and redraws, which also rebuilds the page
          // window.
          m_i32FirstCard += next ? 1 : -1;
          SetActivePage(m_i32Page, m_i32SubPage, true);
        }
      } else if (from == &m_btnHelp) {
        OnCallHelp(m_i32Page, m_i32SubPage);
      } else if (from == &m_btnSubPage) {
        SetActivePage(m_i32Page, m_i32SubPage == 0 ? 1 : 0, true);
      } else if (from == &m_btnClose) {
        // The derived sheet can veto the close by returning false. Otherwise the main window is
        // shown before this one is destroyed, unless the sheet is itself the main window.
        if (OnClosePropSheet()) {
          MApplication* app = m_pApp ? m_pApp : theSystem.GetApp();
          MWnd* main = app ? app->ptGetMainWindow() : nullptr;
          if (main && main != this) main->ShowWindow(true, false);
          DestroyWindow();
        }
      }
      return 0;
    }
    case NN_SHEETCLOSE:
      // A close request is posted as a click on the close button, so it takes the same path, veto
      // included, after the sender's handler has returned.
      vPostMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(&m_btnClose));
      return 0;
    case NN_SHEETRECREATE:
    case NN_SHEETSELECT:
    case NN_SHEETNEXT:
    case NN_SHEETPREV:
      vPostMsg(kMsgPageRequest, code, lParam);
      return 0;
    default:
      return 0;
  }
}

i64 MPropSheet::OnUserMessage(u16 msg, u16 wParam, i64 lParam) {
  if (msg == MPS_USERMSG_PAGE && m_pPageWnd) m_pPageWnd->vPostMsg(msg, wParam, lParam);
  return 0;
}

// ---- cards ------------------------------------------------------------------------

int MPropSheet::GetCardTextLen(int page, int sub) {
  // Width 0 means there is no such card; DrawCard ends its row on it. An existing card is at least
  // one piece wide, even without text or image.
  if (!ValidatePageIndex(page, sub)) return 0;
  int w = 0;
  bool text = (m_u32CardStyle & MPSCS_TEXT) != 0;
  if (m_u32CardStyle & MPSCS_IMAGE) {
    MBitmap bmp;
    if (!m_pApp)
      w = 0;
    else if (GetCardBitmap(page, sub, &bmp))
      w = std::max(0, static_cast<int>(bmp.m_Image.width));
    else
      text = true;
  }
  // With both style bits set the text decides the width. An image card whose bitmap is missing
  // also falls back to its text, as it does in DrawCard.
  if (text) {
    const u8* t = GetCardText(page, sub, nullptr);
    w = t ? std::max(0, static_cast<int>(m_DC.GetTextLength(t))) : 0;
  }
  // Rounds to whole pieces, above the content width: 10 gives 22, 44 gives 66 and 50 gives 66. The
  // tiles of DrawCard therefore fill a card exactly.
  return MPS_CARD_PIECE + (w / MPS_CARD_PIECE) * MPS_CARD_PIECE;
}

void MPropSheet::vPutCardPiece(MDC* dc, int id, int x, int y) {
  const int i = id - MPS_FIRST_CARD_BMP;
  if (i < 0 || i >= MPS_CARD_BMPS) return;
  // Each piece is loaded on first use and kept with the sheet. The flag is set without looking at
  // the result of the load, so it is tried once.
  if (!m_abCardLoaded[i]) {
    theSystem.LoadBitmapResource(&m_aCardBmp[i], id, theSystem.m_pu8FrameworkBlob);
    m_abCardLoaded[i] = true;
  }
  // The row starts half outside the band and its last filler runs past the
  // band's end: each piece is cut at the band's edges.
  dc->PutBitmapCut(x, y, &m_aCardBmp[i]);
}

// In a rolling row the active card is the leftmost, since SetActivePage makes the current page the
// first card. Otherwise a sub-row draws all its cards as active, and the main row only the current
// page.
bool MPropSheet::bCardActive(int index, bool first, bool subRow) {
  if (m_u32CardStyle & MPSCS_ROLLING) return first;
  if (subRow) return true;
  return index == m_i32Page;
}

int MPropSheet::DrawCaptionIfSubItemsActive(MDC* dc) {
  const MRect& w = m_rcWindow;
  const int h = dc->GetTextHeight();
  MRect r{w.left, w.top, w.right - 28, w.top + h - 1};
  dc->FillSolidRect(&r, IsWindowEnabled() ? m_u8BackgroundColor : kDisabledBackground, MDC_TEST_AREA);
  const i32 font = dc->SetFont(10);
  const i32 transparent = dc->m_bTransparentText;
  const u8 colour = dc->m_u8TextColor;
  const u32 align = dc->m_u32TextAlign;
  dc->m_bTransparentText = 0;
  dc->m_u8TextColor = 0;
  dc->m_u32TextAlign = MFW_TA_TOP | MFW_TA_CENTER;
  dc->TextOut((w.left + w.right - 28) / 2, w.top, GetCardText(m_i32Page, 0, nullptr));
  dc->m_u32TextAlign = align;
  dc->m_u8TextColor = colour;
  dc->m_bTransparentText = transparent;
  dc->SetFont(font);
  // The second row starts this far below the sheet's top, 13 pixels at a text height of 14.
  return h - 1;
}

void MPropSheet::DrawCard(MDC* dc) {
  const MRect& w = m_rcWindow;
  const MRect savedClip = dc->m_rcClip;
  const u8 savedColour = dc->m_u8TextColor;
  const u32 savedAlign = dc->m_u32TextAlign;
  const i32 savedTransparent = dc->m_bTransparentText;
  const bool rolling = (m_u32CardStyle & MPSCS_ROLLING) != 0;
  const bool buttons = (m_u32CardStyle & (MPSCS_ROLLING | MPSCS_CARDBUTTONS)) != 0;
  const i32 savedFont = dc->SetFont(rolling ? 10 : 9);
  dc->m_u8TextColor = 0;
  dc->m_u32TextAlign = MFW_TA_TOP | MFW_TA_CENTER;
  dc->m_bTransparentText = 1;

  // OnDraw reads these two flags right after this method to show or hide the card buttons.
  m_bNextVisible = buttons ? 1 : 0;
  m_bCardsScrolled = (buttons && m_i32FirstCard != 0) ? 1 : 0;
  int l = w.left, r = w.right;
  if (buttons) {
    r -= kColumnWidth;
    if (m_bCardsScrolled) l += kColumnWidth;
  }
  dc->m_rcClip = MRect{l, w.top, r, w.top + 51};
  dc->FillSolidRect(&dc->m_rcClip, m_u8BackgroundColor, MDC_TEST_AREA);
  int y = w.top;
  const bool subRow = m_i32SubPage > 0;
  const int off = subRow ? kSubRowOffset : 0;
  if (subRow) {
    y = w.top + DrawCaptionIfSubItemsActive(dc);
    m_i32SubRowTop = y;
    dc->m_rcClip = MRect{l, y, r, y + 30};
    l += 1;
  }
  // An unscrolled row starts half a piece to the left, so the clip cuts its first piece in half
  // and the first main card begins at w.left + 11.
  if (!m_bCardsScrolled) l -= 11;

  // The row's cards: pages from the first card on, or the current page's
  // sub-pages from the current one on.
  int card = subRow ? m_i32SubPage : m_i32FirstCard;
  auto widthOf = [&](int c) { return subRow ? GetCardTextLen(m_i32Page, c) : GetCardTextLen(c, 0); };
  const bool firstActive = bCardActive(card, true, subRow);
  if (!rolling) {
    if (!m_bCardsScrolled) {
      if (firstActive)
        vPutCardPiece(dc, kStartActive + off, l, y);
      else
        vPutCardPiece(dc, kStartInactive + off, l + 1, y);
    } else {
      // The strip left of the band lies outside its clip, so the fillers are drawn with the
      // caller's clip, and the band's clip is put back before the first real piece.
      const MRect band = dc->m_rcClip;
      dc->m_rcClip = savedClip;
      for (int i = 0; i < 3; ++i) vPutCardPiece(dc, kFiller + off, w.left + i * MPS_CARD_PIECE, y);
      dc->m_rcClip = band;
      vPutCardPiece(dc, (firstActive ? kBeforeActive : kBetweenInactive) + off, l, y);
    }
  } else {
    vPutCardPiece(dc, ((m_i32FirstCard == 0 || m_i32SubPage == 1) ? kStartActive : kBeforeActive) + off, l,
                  y);
  }

  int x = l + MPS_CARD_PIECE;
  int cw = widthOf(card);
  bool first = true;
  while (x < r && cw >= 1) {
    const bool active = bCardActive(card, first, subRow);
    for (int tx = x; tx < x + cw; tx += MPS_CARD_PIECE)
      vPutCardPiece(dc, (active ? kTileActive : kTileInactive) + off, tx, y);
    const int page = subRow ? m_i32Page : card, sub = subRow ? card : 0;
    bool drawn = false;
    if (m_u32CardStyle & MPSCS_IMAGE) {
      MBitmap bmp;
      if (GetCardBitmap(page, sub, &bmp)) {
        dc->PutBitmap(x, y + 3, &bmp, nullptr, false);
        drawn = true;
      }
    }
    if ((m_u32CardStyle & MPSCS_TEXT) || !drawn) {
      const i32 f = dc->SetFont(9);
      dc->TextOut(x + cw / 2, y + 4 + (subRow ? 1 : 0), GetCardText(page, sub, nullptr));
      dc->SetFont(f);
    }
    // The next card is measured before the joining piece is chosen: width 0 calls for an end piece
    // and fillers up to the right edge, otherwise the piece depends on which neighbour is active.
    const int nextW = widthOf(card + 1);
    if (nextW < 1) {
      vPutCardPiece(dc, (active ? kEndActive : kEndInactive) + off, x + cw, y);
      for (int fx = x + cw + MPS_CARD_PIECE; fx < r; fx += MPS_CARD_PIECE)
        vPutCardPiece(dc, kFiller + off, fx, y);
      break;
    }
    int junction = kBetweenInactive;
    if (active)
      junction = kJunctionAfterActive;
    else if (!rolling && bCardActive(card + 1, false, subRow))
      junction = kBeforeActive;
    vPutCardPiece(dc, junction + off, x + cw, y);
    x += cw + MPS_CARD_PIECE;
    cw = nextW;
    ++card;
    first = false;
  }

  dc->m_rcClip = savedClip;
  const int lineTop = subRow ? m_i32SubRowTop + 29 : w.top + 46;
  dc->DrawLine(w.left, lineTop, w.left, w.bottom + 1, dc->m_u8PenColor, MDC_TEST_AREA);
  dc->DrawLine(w.left + 1, lineTop, w.left + 1, w.bottom + 1, dc->m_u8PenColor, MDC_TEST_AREA);
  dc->SetFont(savedFont);
  dc->m_u8TextColor = savedColour;
  dc->m_u32TextAlign = savedAlign;
  dc->m_bTransparentText = savedTransparent;
}

// ---- drawing and the pen ----------------------------------------------------------

void MPropSheet::OnDrawCaption(MDC*, MRect*) {}
void MPropSheet::OnDrawWindowBorder(MDC*, MRect*) {}
void MPropSheet::OnPenMove(int, int) {}

// The background is erased only while there is no page window; with one, the erase is skipped but
// still reported as done.
bool MPropSheet::OnEraseBkGnd(MDC* dc) {
  if (!m_pPageWnd) MWnd::OnEraseBkGnd(dc);
  return true;
}

bool MPropSheet::OnDraw(MDC* dc) {
  if (!dc) return true;
  // Must come before the card buttons are shown or hidden below, as it sets the flags they depend
  // on.
  if (m_bCardsShown) DrawCard(dc);
  if (m_bButtonColumn) {
    if (m_i32SubPage > 0) {
      m_btnSubPage.SetBitmap(kImgSubOutOf, kButtonBitmapFlags, true);
    } else {
      m_btnSubPage.SetBitmap(kImgSubInto, kButtonBitmapFlags, false);
      m_btnSubPage.EnableWindow(GetNumberOfSubPages(m_i32Page) > 0, true);
    }
    if (!m_btnSubPage.IsWindowVisible()) m_btnSubPage.ShowWindow(true, true);
  }
  if (m_bCardsShown && (m_u32CardStyle & (MPSCS_ROLLING | MPSCS_CARDBUTTONS))) {
    m_btnNext.ShowWindow(m_bNextVisible != 0, true);
    m_btnPrev.ShowWindow(m_bCardsScrolled != 0, true);
  }
  if (m_bButtonColumn && !m_ScrollBar.IsWindowVisible()) m_ScrollBar.ShowWindow(true, true);
  return true;
}

bool MPropSheet::OnPenDown(int x, int y) {
  const MRect& w = m_rcWindow;
  // GetCardTextLen measures with the font of m_DC, so the card font has to be selected during the
  // hit test. The loops leave by break, not return, so that the font is restored at the end.
  const i32 savedFont = m_DC.SetFont(9);
  bool hit = false;
  if (m_i32SubPage == 0) {
    const int n = GetNumberOfPages();
    // Without pages there is no card to hit (and nothing to wrap around to).
    if (n > 0 && y > w.top && y <= w.top + 45) {
      // Hit areas begin and end in the middle of the joining pieces. In an unscrolled row a first
      // card 44 wide is drawn from 11 to 55 but answers from 0 to 65, and the next one from 66.
      int x0 = w.left + (m_i32FirstCard != 0 ? 39 : 0);
      int c = m_i32FirstCard;
      while (x0 < w.right) {
        if (c >= n) {
          if (!(m_u32CardStyle & MPSCS_ROLLING)) break;
          c = 0;
          x0 += kWrapGap;
          continue;
        }
        const int cw = GetCardTextLen(c, 0);
        if (x >= x0 && x < x0 + cw + MPS_CARD_PIECE) {
          // A tap on the current page's card opens its first sub-page if it has any; another card
          // opens its main page.
          if (c == m_i32Page && GetNumberOfSubPages(m_i32Page) > 0)
            SetActivePage(m_i32Page, 1, true);
          else
            SetActivePage(c, 0, true);
          hit = true;
          break;
        }
        ++c;
        x0 += cw + MPS_CARD_PIECE;
      }
    }
  } else if (y >= w.top && y < m_i32SubRowTop) {
    SetActivePage(m_i32Page, 0, true);
    hit = true;
  } else if (y >= m_i32SubRowTop && y <= m_i32SubRowTop + 29) {
    const int ns = GetNumberOfSubPages(m_i32Page);
    int x0 = w.left + 12;
    int s = m_i32SubPage;
    while (ns > 0 && x0 < w.right) {
      if (s > ns) {
        s = 1;
        x0 += kWrapGap;
        continue;
      }
      const int cw = GetCardTextLen(m_i32Page, s);
      if (x >= x0 && x <= x0 + cw + MPS_CARD_PIECE) {
        SetActivePage(m_i32Page, s, true);
        hit = true;
        break;
      }
      ++s;
      x0 += cw + MPS_CARD_PIECE + 1;
    }
  }
  m_DC.SetFont(savedFont);
  return hit;
}
