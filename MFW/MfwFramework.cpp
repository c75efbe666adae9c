// The framework's start, pass and stop entry points. Kept apart from the
// system manager so that programs and tests that never start the framework
// need no application object.
#include "MApplication.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MfwPlatform.h"

int MfwFrameworkStart(int, char**, i64 i64Param) {
  g_SystemTimeZone = 0;
  DEBUG_OUT("\nMFW MAIN\n");
  theSystem.m_i64StartParam = i64Param;
  MApplication* app = MfwAppEntry();
  DEBUG_OUT("|- AppEntry\n");
  if (!theSystem.m_bRunning) {
    HWSystemInit();
    theSystem.m_bRunning = true;
  }
  MfwSetFrameworkBlob(g_au8MfwResource);
  theSystem.m_pu8FrameworkBlob = g_au8MfwResource;
  theSystem.m_pApp = app;
  if (app) app->bInitApplication(nullptr);
  theSystem.SendClipReset();
  DEBUG_OUT("|- AppStart\n");
  return 0;
}

int MfwFrameworkStepRun() {
  theSystem.DoSystemLoop();
  return 0;
}

u32 MfwFrameworkNextPassMs(u32 maxMs) { return theSystem.u32MsToNextPass(maxMs); }

int MfwFrameworkStop() {
  DEBUG_OUT("|- AppStop\n");
  theSystem.m_bRunning = false;
  if (MApplication* app = theSystem.GetApp()) app->bExitApplication();
  HWSystemShutDown();
  DEBUG_OUT("|- Application terminated.\n");
  return 0;
}
