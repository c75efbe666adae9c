/*
 * Supplies the single static application object, whose init step creates the main window inside
 * the object itself.
 */
#include "MDefaultApp.h"

#include "MSystemMgr.h"

namespace {
MDefaultApp theDefaultApp;
}

MApplication* MfwAppEntry() { return &theDefaultApp; }

bool MDefaultApp::bOnInitApplication() {
  m_MainWnd.Create(this, 123, 0, 0, 800, 480, MfwText(""), MWS_VISIBLE | MWS_ENABLED);
  m_pMainWnd = &m_MainWnd;
  theSystem.SetIdleTimeOut(120000);
  return true;
}
