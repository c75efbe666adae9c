// The system manager: the one global object theSystem of the framework. It
// owns the message queue, the window tree, the millisecond timers, focus,
// capture and the system-modal stack, the idle timeout and the language, and
// runs the system loop (a pass whenever a timer, the clock's second, input or
// the HTTP server needs one; nested passes in modal loops).
#pragma once
#include "MMsgQueue.h"
#include "MWndList.h"

class MApplication;
class MBitmap;
class MKeybWnd;
class MTime;
class MWnd;
struct tagCTRLRSC;
struct tagFONT;
struct tagMDLGRSC;

enum {
  MFW_TIMER_COUNT = 65,
  MFW_SYSMODAL_SLOTS = 20,
  MFW_QUEUE_SLOTS = 500,
};

// One millisecond timer; a null target marks a free entry.
struct tagMTIMER {
  u32 u32Remaining;
  u32 u32Period;
  u16 u16Id;
  MCmdTarget* pTarget;
};
extern tagMTIMER m_Timer[MFW_TIMER_COUNT];

class MSystemMgr {
 public:
  MSystemMgr();
  virtual ~MSystemMgr();
  virtual void OnSystemInit();
  virtual void OnSystemShutdown();
  virtual void OnIdle(bool b10msTick);

  // One pass of the system loop; returns the running flag.
  bool DoSystemLoop();
  // Between the passes of a modal loop: when nothing is queued, waits for the
  // next platform event or until the next pass has work (u32MsToNextPass), so
  // a dialog at rest does not spin while timers still fire on time.
  void WaitForNextEvent();
  // How long the loop may sleep before its next pass has work, at most maxMs:
  // 0 when messages wait; else until the first timer falls due, the clock's
  // second changes (the time message) or the idle time-out expires. A pass
  // run earlier does no harm; one run later delays that work.
  u32 u32MsToNextPass(u32 maxMs);
  // Routes one system message (no target); true when its receiver handled it.
  bool HandleWindowMessages(tagMMSG* msg);
  MApplication* GetApp() { return m_pApp; }
  MWndList* GetWndList() { return &m_WndList; }

  bool SetTimer(MCmdTarget* t, u16 id, u32 ms);
  bool KillTimer(MCmdTarget* t, u16 id);
  u32 GetTimerPeriod(MCmdTarget* t, u16 id);
  void SetIdleTimeOut(int ms);

  MWnd* SetFocus(MWnd* w);
  MWnd* GetFocus() { return m_pFocusWnd; }
  bool SetSysModal(MWnd* w);
  bool ReleaseSysModal();
  // Releases w's own entry of the system-modal stack and every entry above
  // it; false, changing nothing, when w is not on the stack.
  bool ReleaseSysModal(MWnd* w);
  MWnd* GetSysModalWnd() { return m_pSysModalWnd[m_i32SysModalTop]; }
  // Whether w holds an entry of the system-modal stack.
  bool bIsSysModal(const MWnd* w) const;

  bool RegisterCommandTarget(MCmdTarget* t);
  bool UnregisterCommandTarget(MCmdTarget* t);
  MWnd* FindWindowFromPoint(int x, int y);

  // The on-screen keyboard (MKeybWnd.cpp): one keyboard for the whole run.
  // ShowKeyboard edits text on it modally with the owner (the focus window
  // when null) dimmed; true when it ended with Enter, text then holding the
  // edited text (at most size - 1 characters). False, showing nothing, when
  // the text is refused (null, longer than 254 characters, size below 1).
  MKeybWnd& GetKeybWnd();
  bool ShowKeyboard(MWnd* owner, int mode, char* text, int size);

  // Resources, languages, fonts and the time zone: declared here, defined
  // with the resource loaders (MSystemMgrResource.cpp).
  const u8* LoadStringResource(int id, const u8* blob);
  const u8* LoadHtmlResource(int id, const u8* blob);
  int LoadCustomResource(const u8** data, int id, const u8* blob);
  bool LoadDialogResource(tagMDLGRSC* dlg, int id, const u8* blob);
  bool LoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId, const u8* blob);
  bool LoadBitmapResource(MBitmap* bmp, int id, const u8* blob);
  int SetLanguage(int lang, bool notify);
  int GetLanguage();
  bool GetSystemFont(int id, tagFONT* font);
  // The zone in force afterwards (MfwSetSystemTimeZone).
  [[nodiscard]] int SetSystemTimeZone(int zone);
  int GetSystemTimeZone();
  void GetSystemTime(MTime* t);

  // The message box (MMessageBox.cpp): shows text (not copied) over owner
  // (null: the main window) and returns the pressed button's id, or 0 when
  // the system loop stopped first. The string form takes the text by string
  // id from the owner's blob or application (null owner: the window under
  // the screen centre); 101 without showing anything when there is none.
  int ShowMessageBox(MWnd* owner, const u8* text, u32 style);
  int ShowMessageBox(MWnd* owner, int stringId, u32 style);

  // Called by dying targets and windows: drop every timer entry, queued
  // message and pointer (application, focus, capture, modal slot, tree node)
  // that still refers to them. The tree node goes without a destroy message.
  void vForgetTarget(MCmdTarget* t);
  void vForgetWindow(MWnd* w);

  // Clears the framework-wide clip rectangle of the drawing context.
  void SendClipReset();

  // Tests only: back to the state after construction (queue, timers, window
  // tree, focus, capture, modal stack, clip, idle and loop state).
  void vResetForTest();

  i64 m_i64StartParam;
  bool m_bRunning;
  const u8* m_pu8FrameworkBlob;
  MApplication* m_pApp;
  MWndList m_WndList;
  MMsgQueue m_MsgQueue;
  MWnd* m_pFocusWnd;
  MWnd* m_pCaptureWnd;
  MWnd* m_pSysModalWnd[MFW_SYSMODAL_SLOTS];
  i32 m_i32SysModalTop;
  bool m_bRoundButtons;
  u8 m_u8LastSecond;
  u32 m_u32IdleTimeout;
  u32 m_u32LastInputTick;

  // Loop state: tick of the previous pass, accumulated ms, the 10 ms flag.
  u32 m_u32PrevTick;
  u32 m_u32AccumMs;
  bool m_b10msTick;

  MSystemMgr(const MSystemMgr&) = delete;
  MSystemMgr& operator=(const MSystemMgr&) = delete;

 private:
  void KillAllTimers(MCmdTarget* t);
  bool RoutePenDown(tagMMSG* msg);
  bool RouteTimeChanged();
  void vInitState();
};

extern MSystemMgr theSystem;
MSystemMgr* MfwGetSystem();
// False before theSystem is constructed and after it is destroyed: targets
// destroyed at program exit after it have nothing left to forget.
bool MfwSystemAlive();
// Whether a window is still in the window tree. Takes a pointer kept from
// while the window was alive: after a handler's answer (a modal dialog, a
// notification to the parent) that window may be gone, and not even a member
// call on it is allowed then. Null is not alive.
bool MfwIsWindowAlive(const MWnd* w);

// The framework's entry points, called by the platform's application object.
int MfwFrameworkStart(int iArgc, char** ppArgv, i64 i64Param);
int MfwFrameworkStepRun();
// theSystem.u32MsToNextPass: what the platform's loop may sleep before the
// next MfwFrameworkStepRun.
u32 MfwFrameworkNextPassMs(u32 maxMs);
int MfwFrameworkStop();
// The application object: defined by the application (or the framework's
// minimal one in the program, or a test's).
MApplication* MfwAppEntry();
