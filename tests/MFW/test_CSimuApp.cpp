// The program's platform application object: the host's pen and keys become
// framework messages that reach the window under the pen, its start runs the
// framework start and its pass one framework pass.
#include "CSimuApp.h"
#include "LHostInput.h"
#include "LHostTest.h"
#include "MfwProbe.h"

namespace {

class HostApp : public TestApp {
 public:
  ProbeWnd m_main, m_button;
  bool bOnInitApplication() override {
    m_main.Create(this, 123, 0, 0, 799, 479, reinterpret_cast<const u8*>(""), 3);
    m_button.Create(&m_main, 7, 700, 400, 99, 79, reinterpret_cast<const u8*>(""), 3);
    m_button.m_bHandlePen = true;
    m_pMainWnd = &m_main;
    return true;
  }
};

HostApp g_hostApp;

}  // namespace

MApplication* MfwAppEntry() { return &g_hostApp; }

namespace {

class Host : public MfwTest {
 protected:
  void SetUp() override {
    MfwTest::SetUp();
    theSystem.m_pApp = nullptr;
    vHostReset();
    theApp.OnAppInit();
    theApp.OnAppStart();
  }
  void HostPass() {
    hosttest::AdvanceMs(20);
    theApp.OnIdle();
  }
};

TEST_F(Host, APenPressFromTheHostReachesTheWindowUnderThePen) {
  EXPECT_EQ(LGetApplication(), &theApp);
  EXPECT_EQ(theApp.m_rcClient.right, 800);
  HostPass();
  Log().clear();
  // Beyond the screen's corner: the host limits the position to the screen.
  vHostPenPress(900, 600, 100000);
  vHostPenMove(799, 470);
  vHostPenRelease(799, 479);
  vHostKey('x', 0);
  HostPass();
  const std::vector<Delivery> want = {
      {&g_hostApp.m_button, MFWMSG_SETFOCUS, 0, 0},
      {&g_hostApp.m_button, MFWMSG_PENDOWN, 64, 0x01DF031F},
      {&g_hostApp.m_button, MFWMSG_PENMOVE, 64, Pos(799, 470)},
      {&g_hostApp.m_button, MFWMSG_PENUP, 64, Pos(799, 479)},
      {&g_hostApp.m_button, MFWMSG_CHAR, 1, 'x'},
  };
  std::vector<Delivery> got;
  for (const Delivery& d : Log())
    if (d.target == &g_hostApp.m_button) got.push_back(d);
  EXPECT_EQ(got, want);
  EXPECT_EQ(m_clicks.m_sounds, (std::vector<int>{1}));
}

}  // namespace
