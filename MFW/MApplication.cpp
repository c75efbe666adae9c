/*
 * Ties the application object to the window system and owns its help window, which lives as long
 * as the application. bInitApplication stores the blob before it registers and runs the init hook,
 * so that hook can already use resources. bExitApplication runs its hook first, while the main
 * window and the registration still stand.
 */
#include "MApplication.h"

#include <cstring>

#include "MHelpWnd.h"
#include "MSystemMgr.h"
#include "MWnd.h"

MApplication::MApplication()
    : m_pMainWnd(nullptr), m_pu8AppBlob(nullptr), m_pHelpWnd(new MHelpWnd), m_i32HelpWndId(0) {
  m_i64Kind = MCMDTARGET_APPLICATION;
  m_i64MsgFilter = 2;
  m_au8Name[0] = 0;
}

MApplication::~MApplication() {
  // The window is taken down only while the system is alive; the object is deleted either way.
  if (m_pHelpWnd && MfwSystemAlive()) m_pHelpWnd->DestroyWindow();
  delete m_pHelpWnd;
}

i64 MApplication::i64OnMessage(u16, u16, i64) { return 0; }
bool MApplication::bOnInitApplication() { return bSerialize(false); }
bool MApplication::bOnExitApplication() { return true; }
void MApplication::vOnShutdown() {}
bool MApplication::bSerialize(bool) { return true; }
void MApplication::vOnIdle() {}

bool MApplication::bInitApplication(const u8* blob) {
  m_pu8AppBlob = blob;
  bRegister();
  bOnInitApplication();
  return true;
}

bool MApplication::bExitApplication() {
  bOnExitApplication();
  if (m_pMainWnd) m_pMainWnd->DestroyWindow();
  bUnregister();
  return true;
}

void MApplication::vSetAppName(const u8* name) {
  if (!name) name = MfwText("");
  // At most 199 of the 200 bytes are copied, which leaves room for the 0.
  size_t n = strnlen(reinterpret_cast<const char*>(name), sizeof m_au8Name - 1);
  std::memcpy(m_au8Name, name, n);
  m_au8Name[n] = 0;
}

bool MApplication::bShowHelpPage(int id) {
  if (!m_pHelpWnd) return false;
  // A second request while the window is up shows the new page in it.
  m_pHelpWnd->DestroyWindow();
  m_pHelpWnd->SetHTMLResourceID(id);
  MDC& dc = m_pHelpWnd->m_DC;
  const int w = static_cast<int>(dc.GetDeviceCaps(4)), h = static_cast<int>(dc.GetDeviceCaps(5));
  // The last two coordinates are inclusive: a width of 800 gives 799.
  m_pHelpWnd->Create(this, static_cast<u16>(m_i32HelpWndId), 0, 0, w - 1, h - 1, MfwText(""),
                     MWS_VISIBLE | MWS_ENABLED);
  return true;
}

void MfwGetAppName(u8* buf, int n) {
  if (!buf || n <= 0) return;
  MApplication* app = theSystem.GetApp();
  const char* name = app ? reinterpret_cast<const char*>(app->tGetAppName()) : "";
  std::strncpy(reinterpret_cast<char*>(buf), name, static_cast<size_t>(n));
  // strncpy adds no 0 when the name fills all n bytes.
  buf[n - 1] = 0;
}
