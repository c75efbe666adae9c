#include "ScreenSaverDlg.h"

#include <cstring>

#include "LBitmap.h"
#include "LDisplay.h"
#include "LPath.h"
#include "MApplication.h"
#include "MDC.h"
#include "MdimoraAppData.h"
#include "PagePrompts.h"

namespace {
// The panel PIN on the numeric pad ("PIN %d").
bool bAskPanelPin(MWnd* owner, u32* pin) { return bAskPin(owner, pin); }
ScreenSaverDlg::PINASKER g_pfnAskPin = bAskPanelPin;
const int kDrawCopy = 13;
}  // namespace

ScreenSaverDlg::ScreenSaverDlg() = default;
ScreenSaverDlg::~ScreenSaverDlg() = default;

void ScreenSaverDlg::vSetPinAsker(PINASKER ask) { g_pfnAskPin = ask ? ask : bAskPanelPin; }

int ScreenSaverDlg::i32Run(MApplication* owner) {
  ScreenSaverDlg dlg;
  const int result = dlg.CreateModal(owner, SCREEN_SAVER_ID, 0, nullptr);
  // The picture covered the whole screen: the main window draws its page
  // again, or the picture would stay until something else is drawn.
  if (MWnd* main = owner ? owner->ptGetMainWindow() : nullptr) main->RedrawWindow();
  return result;
}

bool ScreenSaverDlg::OnCreate() {
  MoveWindow(0, 0, 799, 479, false);
  return MDialog::OnCreate();
}

// The picture over the whole screen; without it only the background shows.
bool ScreenSaverDlg::OnDraw(MDC*) {
  char name[512] = "screensaver.png";
  LBITMAP picture;
  if (SysAddResourcePath(name, sizeof name) && picture.LoadFromFile(reinterpret_cast<const u8*>(name))) {
    LCDSetClipRect(0, 0, 800, 480);
    LCDDrawBitmap(0, 0, 800, 480, 0, &picture, kDrawCopy, nullptr);
  }
  return true;
}

void ScreenSaverDlg::OnDrawCaption(MDC*, MRect*) {}

void ScreenSaverDlg::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!dc || !rect) return;
  dc->FillSolidRect(rect, 0, 0);
}

bool ScreenSaverDlg::OnPenDown(int, int) { return true; }

void ScreenSaverDlg::OnPenUp(int x, int y) {
  MWnd::OnPenUp(x, y);
  MdimoraAppData* data = ptGetAppData();
  if (!data || !data->m_u8PanelLock) {
    EndDialog(0);
    return;
  }
  u32 pin = 0;
  if (g_pfnAskPin && g_pfnAskPin(this, &pin) && data->bPinOpensLock(pin, data->m_u32PanelPin)) EndDialog(0);
}
