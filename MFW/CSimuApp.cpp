#include "CSimuApp.h"

#include "LHostLoop.h"
#include "LOptions.h"
#include "MApplication.h"
#include "MCmdTarget.h"
#include "MMessageBox.h"
#include "MMsgQueue.h"
#include "MSystemMgr.h"

CSimuApp theApp;

namespace {
const u16 kMsgShowMessageBox = 0x4000;
const int kStrOpenMessageBox = 990;

// The message box of the --message-box option (the benchmark of an open
// dialog), shown from inside a pass over whatever window the application
// put under the screen centre.
class CMessageBoxAtStart : public MCmdTarget {
 public:
  i64 i64OnMessage(u16 msg, u16, i64) override {
    return msg == kMsgShowMessageBox
               ? theSystem.ShowMessageBox(nullptr, kStrOpenMessageBox,
                                          MMB_CENTER | MMB_OKONLY | MMB_ICON_INFORMATION)
               : 0;
  }
};
CMessageBoxAtStart s_tMessageBoxAtStart;
}  // namespace

LApplication* LGetApplication() { return &theApp; }

// The pen position as the framework carries it: x in bits 0-15, y in 16-31.
// The host has already limited both to the screen.
static i64 Pack(int x, int y) { return static_cast<i32>(static_cast<u32>(x) | static_cast<u32>(y) << 16); }

void CSimuApp::OnAppInit() {
  m_rcClient = {0, 0, 800, 480};
  m_strTitle = "dimora II";
}

void CSimuApp::OnAppStart() {
  MfwFrameworkStart(0, nullptr, 0);
  // The host sleeps between passes until the framework has work again.
  vSetPassDelayHook(MfwFrameworkNextPassMs);
  if (tGetHostOptions().bMessageBox) s_tMessageBoxAtStart.vPostMsg(kMsgShowMessageBox, 0, 0);
}
void CSimuApp::OnAppRun() {}
void CSimuApp::OnAppExit() { MfwFrameworkStop(); }
void CSimuApp::OnAppShutdown() {
  if (MApplication* app = theSystem.GetApp()) app->vOnShutdown();
}

void CSimuApp::OnIdle() {
  MfwFrameworkStepRun();
  LApplication::OnIdle();
}

void CSimuApp::OnTap(int x, int y) { MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pack(x, y)); }
void CSimuApp::OnTapMove(int x, int y) { MfwPostMessage(MFWMSG_PENMOVE, MFW_PEN_TOUCH, Pack(x, y)); }
void CSimuApp::OnTapRelease(int x, int y) { MfwPostMessage(MFWMSG_PENUP, MFW_PEN_TOUCH, Pack(x, y)); }
void CSimuApp::OnChar(unsigned key, unsigned flags) {
  MfwPostMessage(MFWMSG_CHAR, static_cast<u16>(flags & 0xFFFF), key);
}
