// The application base class: the framework's link to the program's one
// application object (its main window, resource blob and name).
#pragma once
#include "MCmdTarget.h"

class MWnd;
class MBitmap;
class MHelpWnd;
struct tagCTRLRSC;
struct tagMDLGRSC;

class MApplication : public MCmdTarget {
 public:
  MApplication();
  ~MApplication() override;
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override;
  virtual bool bOnInitApplication();
  virtual bool bOnExitApplication();
  virtual bool bSerialize(bool bStore);
  virtual void vOnIdle();
  // The process is about to end (no exit handlers run): store what waits.
  virtual void vOnShutdown();

  bool bInitApplication(const u8* blob);
  bool bExitApplication();
  MWnd* ptGetMainWindow() { return m_pMainWnd; }
  const u8* tGetAppName() const { return m_au8Name; }
  void vSetAppName(const u8* name);
  // Shows help page id in the full-screen help window.
  bool bShowHelpPage(int id);

  // Resource accessors: the application blob first, then the framework's
  // (defined with the resource loaders).
  const u8* LoadStringResource(int id);
  bool bLoadStringResource(u8* buf, int id, int size);
  const u8* tLoadHtmlResource(int id);
  i32 i32LoadCustomResource(const u8** data, int id);
  bool bLoadDialogResource(tagMDLGRSC* dlg, int id);
  bool bLoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId);
  bool bLoadBitmapResource(MBitmap* bmp, int id);

  MWnd* m_pMainWnd;
  const u8* m_pu8AppBlob;
  MHelpWnd* m_pHelpWnd;
  i32 m_i32HelpWndId;
  u8 m_au8Name[200];
};

// Copies the application's name into buf (at most n bytes, NUL-terminated).
void MfwGetAppName(u8* buf, int n);
