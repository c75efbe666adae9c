/*
 * Runs a full-screen notice that closes itself when its countdown ends. Creation sizes the window
 * first, places the two texts from the resulting rectangle and starts a one-second timer. Each
 * tick lowers the shared counter, then either rewrites the countdown line or ends the dialog.
 */
#include "MTouchCleanDlg.h"

#include <cstdio>

#include "MSystemMgr.h"

namespace {
const u32 kTextStyle = 11;
const u32 kAlignLeftTop = 0x08 | 0x01;
const u8 kTransparent = 255;
const u8 kBlank[] = " ";
}  // namespace

MTouchCleanDlg::MTouchCleanDlg() : m_i32Timeout(20) { m_pu8ResourceBlob = theSystem.m_pu8FrameworkBlob; }

bool MTouchCleanDlg::OnCreate() {
  MRect full{0, 0, 799, 479};
  MoveWindow(&full, false);
  const MRect& r = m_rcWindow;
  m_ctlMessage.Create(this, MTOUCHCLEAN_ID_MESSAGE, 161, r.top + 53, r.right - 166, 80,
                      MfwLoadStringResource(MTOUCHCLEAN_ID_MESSAGE, m_pu8ResourceBlob), kTextStyle);
  m_ctlMessage.m_u32Style |= MWS_TEXT_WRAPPED;
  m_ctlCountdown.Create(this, MTOUCHCLEAN_ID_COUNTDOWN, 161, r.top + 143, r.right - 166, 20, kBlank,
                        kTextStyle);
  bSetTimer(MTOUCHCLEAN_TIMER, 1000);
  return MDialog::OnCreate();
}

void MTouchCleanDlg::OnTimer(u16) {
  // The countdown line stays blank until the first tick, which shows 19 for the default of 20; the
  // twentieth tick brings the counter to 0 and closes the dialog without another text.
  --m_i32Timeout;
  if (m_i32Timeout < 1) {
    bKillTimer(MTOUCHCLEAN_TIMER);
    EndDialog(0);
    return;
  }
  const u8* format = MfwLoadStringResource(MTOUCHCLEAN_ID_COUNTDOWN, m_pu8ResourceBlob);
  char line[128];
  // The format is the framework's own string with one %d; a missing string
  // leaves the line as it is.
  if (!format) return;
  std::snprintf(line, sizeof line, reinterpret_cast<const char*>(format), m_i32Timeout);
  m_ctlCountdown.SetWindowText(reinterpret_cast<const u8*>(line), true);
}

bool MTouchCleanDlg::OnDraw(MDC* dc) {
  MBitmap bmp;
  // A picture that cannot be loaded or is empty is skipped, and the drawing still reports success.
  if (theSystem.LoadBitmapResource(&bmp, MTOUCHCLEAN_BMP, theSystem.m_pu8FrameworkBlob) &&
      !bmp.m_Image.bIsEmpty()) {
    MRect at{m_rcWindow.left + 52, m_rcWindow.top + 53, m_rcWindow.left + 52 + bmp.m_Image.width,
             m_rcWindow.top + 53 + bmp.m_Image.height};
    dc->PutBitmap(&at, &bmp, kAlignLeftTop, kTransparent, nullptr);
  }
  return true;
}

void MTouchCleanDlg::OnDrawCaption(MDC*, MRect*) {}

void MTouchCleanDlg::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (dc && rect) dc->FillSolidRect(rect, m_u8BackgroundColor, MDC_TEST_AREA);
}
