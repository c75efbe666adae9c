// The program itself on the interface simulator: the framework started as the
// program's main starts it (application, main window, timers) with its serial
// link on the simulator's pseudo-terminal holding the installation of
// AppSimFixture.h, and stopped again after the test.
#pragma once
#include "AppSimFixture.h"
#include "HTTPServer.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"

// Ends a program a test started with MfwFrameworkStart: the framework, the
// HTTP server it started, and the listen settings and start options the test
// gave it, so the next start begins from the defaults.
inline void vStopTheProgram() {
  MfwFrameworkStop();
  StopHTTPServer();
  vSetHTTPListenSettings("", 80);
  vSetHostOptions(tagHOSTOPTIONS{});
  vForgetGivenHostName();
}

class AppRunTest : public SimFixture {
 protected:
  void SetUp() override {
    StartSim(kAppInstallation);
    theSystem.vResetForTest();
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    data = &GetApp()->m_tAppData;
  }
  void TearDown() override {
    MfwFrameworkStop();
    StopSim();
  }
  // System-loop passes every 20 ms until pred holds (at most about 3 s).
  template <class P>
  bool Passes(P pred, int max = 150) {
    return RunPassesUntil(pred, max);
  }
  MdimoraAppData* data = nullptr;
};
