// The framework's start, pass and stop entry points with the test's own
// application object, and the clip reset.
#include "LHostTest.h"
#include "MDC.h"
#include "MResource.h"
#include "MfwProbe.h"

namespace {

// The main window is created inside bOnInitApplication, so it must already be in the window list
// when MfwFrameworkStart returns.
class StartApp : public TestApp {
 public:
  int m_iInits = 0, m_iExits = 0;
  ProbeWnd m_main;
  bool bOnInitApplication() override {
    ++m_iInits;
    m_main.Create(this, 123, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    m_pMainWnd = &m_main;
    return true;
  }
  bool bOnExitApplication() override {
    ++m_iExits;
    return true;
  }
};

// The counters live as long as the program and are not reset between tests; the expected count of
// 1 relies on a single start and stop.
StartApp g_startApp;

}  // namespace

// This stands outside the unnamed namespace because the framework has to link to it:
// MfwFrameworkStart gets the application from here.
MApplication* MfwAppEntry() { return &g_startApp; }

namespace {

class Framework : public MfwTest {
 protected:
  void SetUp() override {
    MfwTest::SetUp();
    // With no application registered, GetApp can only return the one that the start itself put
    // there.
    theSystem.m_pApp = nullptr;
  }
};

TEST_F(Framework, StartRegistersTheApplicationAndTheFirstPassShowsItsMainWindow) {
  // Values other than zero are planted so that the zeros checked below prove a reset by the start.
  g_GlobalClipRect = MRect{1, 2, 3, 4};
  g_SystemTimeZone = 3;
  EXPECT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
  EXPECT_TRUE(theSystem.m_bRunning);
  EXPECT_EQ(theSystem.GetApp(), &g_startApp);
  EXPECT_EQ(g_startApp.m_iInits, 1);
  EXPECT_EQ(theSystem.m_pu8FrameworkBlob, g_au8MfwResource);
  EXPECT_EQ(g_SystemTimeZone, 0);
  EXPECT_EQ(g_GlobalClipRect.right, 0);
  EXPECT_TRUE(theSystem.m_WndList.IsWindowInList(&g_startApp.m_main));
  // Nothing is drawn at start: the first pass delivers the messages.
  EXPECT_EQ(CountOf(&g_startApp, MFWMSG_CREATE), 0);
  EXPECT_EQ(CountOf(&g_startApp.m_main, MFWMSG_SHOW), 0);
  hosttest::AdvanceMs(20);
  EXPECT_EQ(MfwFrameworkStepRun(), 0);
  EXPECT_EQ(CountOf(&g_startApp, MFWMSG_CREATE), 1);
  EXPECT_EQ(CountOf(&g_startApp.m_main, MFWMSG_SHOW), 1);
  EXPECT_EQ(LogOf(MFWMSG_TIMECHANGED).size(), 1u);

  EXPECT_EQ(MfwFrameworkStop(), 0);
  EXPECT_FALSE(theSystem.m_bRunning);
  EXPECT_EQ(g_startApp.m_iExits, 1);
  EXPECT_EQ(CountOf(&g_startApp.m_main, MFWMSG_DESTROY), 1);
  EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&g_startApp.m_main));
  // The main window's destroy message came during the stop, but the application's own is still
  // queued and needs one more pass.
  Log().clear();
  MfwFrameworkStepRun();
  EXPECT_EQ(CountOf(&g_startApp, MFWMSG_DESTROY), 1);
}

TEST_F(Framework, TheClipResetMessageClearsTheGlobalClipAndGoesNoFurther) {
  ProbeWnd main;
  Make(main, &m_app, 0, 0, 799, 479);
  // An application and a main window are in place as possible receivers, so an empty log shows
  // that the message was swallowed.
  theSystem.m_pApp = &m_app;
  m_app.m_pMainWnd = &main;
  Drain();
  Log().clear();
  g_GlobalClipRect = MRect{10, 10, 20, 20};
  MfwPostMessage(MFWMSG_CLIPRESET, 7, 8);
  Drain();
  EXPECT_EQ(g_GlobalClipRect.left, 0);
  EXPECT_EQ(g_GlobalClipRect.bottom, 0);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
