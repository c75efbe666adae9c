#include "MDefaultApp.h"

#include "LOptions.h"
#include "MSystemMgr.h"

namespace {
MDefaultApp theDefaultApp;
// Shows the message box of the --message-box option.
const u16 kMsgShowMessageBox = 0x4000;
const int kStrOpenMessageBox = 990;
}

MApplication* MfwAppEntry() { return &theDefaultApp; }

bool MDefaultApp::bOnInitApplication() {
  m_MainWnd.Create(this, 123, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), MWS_VISIBLE | MWS_ENABLED);
  m_pMainWnd = &m_MainWnd;
  theSystem.SetIdleTimeOut(120000);
  if (tGetHostOptions().bMessageBox) vPostMsg(kMsgShowMessageBox, 0, 0);
  return true;
}

i64 MDefaultApp::i64OnMessage(u16 msg, u16 wParam, i64 lParam) {
  if (msg == kMsgShowMessageBox) return theSystem.ShowMessageBox(&m_MainWnd, kStrOpenMessageBox, 0x222);
  return MApplication::i64OnMessage(msg, wParam, lParam);
}
