/*
 * Builds a help window from a page view and a column with three buttons and a scroll bar, and
 * connects them. OnCreate makes the children and starts the closing timer. After that OnNotify
 * passes button presses to the view, sets the button states from the view's page changes and
 * restarts the timer on use. The timer and the close button both end in DestroyWindow.
 */
#include "MHelpWnd.h"

#include "MSystemMgr.h"

namespace {
const int kImgPrev = 1000, kImgNext = 1001, kImgClose = 1002;
const int kImageCentred = 261;
const u8 kNoText[] = "";
}  // namespace

MHelpWnd::MHelpWnd() : m_u8AutoClose(0), m_u32AutoClosePeriod(MHELP_AUTOCLOSE_MS) {}

MHelpWnd::~MHelpWnd() = default;

bool MHelpWnd::OnDraw(MDC*) { return true; }
bool MHelpWnd::OnEraseBkGnd(MDC*) { return true; }
void MHelpWnd::OnDrawCaption(MDC*, MRect*) {}
void MHelpWnd::OnDrawWindowBorder(MDC*, MRect*) {}

void MHelpWnd::vCreateButton(MButton& b, int x, int y, int image) {
  // The images are the framework's own.
  b.m_pu8ResourceBlob = theSystem.m_pu8FrameworkBlob;
  b.Create(this, 0, x, y, MHELP_COLUMN, MHELP_BUTTON_H, kNoText, MWS_VISIBLE | MWS_ENABLED);
  b.SetRoundButton(false, false);
  b.SetBitmap(image, kImageCentred, false);
}

bool MHelpWnd::OnCreate() {
  MWnd::OnCreate();
  const int L = m_rcWindow.left, T = m_rcWindow.top, R = m_rcWindow.right, B = m_rcWindow.bottom;
  const int X = R - MHELP_COLUMN;
  vCreateButton(m_btnPrev, X, T, kImgPrev);
  vCreateButton(m_btnNext, X, T + MHELP_BUTTON_H, kImgNext);
  // The bar fills what the buttons leave. With T = 0 and B = 240 it is 172 high and ends at 217;
  // the close button starts at 218 and ends at 240.
  const int barH = B - 23 - (T + 45);
  m_ScrollBar.Create(this, 0, X, T + 45, MHELP_COLUMN, barH, kNoText, MWS_VISIBLE | MWS_ENABLED);
  m_ScrollBar.SetNotificationWindow(&m_View);
  vCreateButton(m_btnClose, X, T + 46 + barH, kImgClose);
  m_View.Create(this, 0, L, T, R - 29 - L, B - T, kNoText, MWS_VISIBLE | MWS_ENABLED);
  // Both stay disabled until the view reports a page with NN_HTMLPAGE.
  m_btnNext.EnableWindow(false, false);
  m_btnPrev.EnableWindow(false, false);
  m_u8AutoClose = m_u32AutoClosePeriod != MHELP_NO_AUTOCLOSE;
  if (m_u8AutoClose) bSetTimer(MHELP_CLOSE_TIMER, m_u32AutoClosePeriod);
  return true;
}

bool MHelpWnd::OnDestroy() {
  if (m_u8AutoClose) bKillTimer(MHELP_CLOSE_TIMER);
  // Cuts the link made in OnCreate, so the bar no longer reports to the view once the window is
  // being taken down.
  m_ScrollBar.SetNotificationWindow(nullptr);
  return true;
}

void MHelpWnd::OnTimer(u16) { DestroyWindow(); }

void MHelpWnd::vRestartCloseTimer() {
  if (m_u8AutoClose) bSetTimer(MHELP_CLOSE_TIMER, m_u32AutoClosePeriod);
}

i64 MHelpWnd::OnNotify(u16 code, i64 lParam) {
  const MWnd* from = reinterpret_cast<const MWnd*>(lParam);
  switch (code) {
    case 3:
      if (from == &m_btnClose) {
        DestroyWindow();
        // Leaves at once, since restarting the timer would act on a window that has just been
        // destroyed.
        return 0;
      }
      if (from == &m_btnNext)
        m_View.GotoNext();
      else if (from == &m_btnPrev)
        m_View.GotoPrev();
      vRestartCloseTimer();
      break;
    case NN_HTML_PENUP:
      if (from == &m_View) vRestartCloseTimer();
      break;
    case NN_HTMLPAGE:
    case NN_HTML_SCROLLED:
      if (from != &m_View) break;
      if (code == NN_HTMLPAGE) {
        m_btnNext.EnableWindow(m_View.HasNext(), true);
        m_btnPrev.EnableWindow(m_View.HasPrev(), true);
      }
      vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0);
      vRestartCloseTimer();
      break;
    case NN_HTML_ELEMENT:
    case 114:
      // Elements of the page are the owner's business.
      if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, code, lParam);
      break;
    default:
      break;
  }
  return 0;
}
