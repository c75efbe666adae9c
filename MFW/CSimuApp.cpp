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
// put under the screen centre. It is opened here, not through the system's
// ShowMessageBox: it is there to wait, also in a --headless run, where
// every other box is logged and answered at once.
class CMessageBoxAtStart : public MCmdTarget {
 public:
  i64 i64OnMessage(u16 msg, u16, i64) override {
    if (msg != kMsgShowMessageBox) return 0;
    MWnd* owner = theSystem.FindWindowFromPoint(400, 240);
    if (!owner) return MDLG_CANCEL;
    const u8* text =
        owner->m_pu8ResourceBlob ? theSystem.LoadStringResource(kStrOpenMessageBox, owner->m_pu8ResourceBlob)
        : owner->m_pApp          ? owner->m_pApp->LoadStringResource(kStrOpenMessageBox)
                        : theSystem.LoadStringResource(kStrOpenMessageBox, theSystem.m_pu8FrameworkBlob);
    if (!text) return MDLG_CANCEL;
    const u32 style = MMB_CENTER | MMB_OKONLY | MMB_ICON_INFORMATION;
    MMessageBox box;
    box.SetMBTextP(text, style);
    if (owner->m_pApp) box.SetWindowText(owner->m_pApp->tGetAppName(), false);
    return box.CreateModal(owner, MMB_WINDOW_ID, style, nullptr);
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
