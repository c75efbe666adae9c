// The screen saver on the headless host: a tap ends it, with the panel lock
// on only a PIN that opens the lock does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "HeadlessHost.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "PageFixture.h"
#include "ScreenSaverDlg.h"

namespace {

u32 g_u32TypedPin = 0;
int g_iAsked = 0;
bool TypedPin(MWnd*, u32* pin) {
  ++g_iAsked;
  *pin = g_u32TypedPin;
  return true;
}

class ScreenSaver : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    data = std::make_unique<MdimoraAppData>();
    data->m_u32PanelPin = 3941;
    data->m_u32ServiceCode = 3857;
    vSetAppData(data.get());
    ScreenSaverDlg::vSetPinAsker(TypedPin);
    g_iAsked = 0;
  }
  void TearDown() override {
    ScreenSaverDlg::vSetPinAsker(nullptr);
    vSetAppData(nullptr);
  }
  std::unique_ptr<MdimoraAppData> data;
};

TEST_F(ScreenSaver, ATapEndsItAndItCoversTheScreen) {
  HeadlessHost host;
  MWnd* top = nullptr;
  MRect rc = {};
  host.When([&] { return (top = theSystem.GetSysModalWnd()) != nullptr; })
      .Call([&] { rc = top->m_rcWindow; })
      .Tap(400, 240);
  EXPECT_EQ(ScreenSaverDlg::i32Run(&host.App()), 0);
  EXPECT_FALSE(host.PassLimitHit());
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.top, 0);
  EXPECT_GE(rc.right, 799);
  EXPECT_GE(rc.bottom, 479);
  EXPECT_EQ(g_iAsked, 0);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
}

TEST_F(ScreenSaver, WithThePanelLockOnlyAPinThatOpensItEndsIt) {
  data->m_u8PanelLock = 1;
  struct {
    const char* name;
    u32 pin;
    bool ends;
  } cases[] = {{"wrong PIN", 1234, false},
               {"panel PIN", 3941, true},
               {"service code", 3857, true},
               {"config PIN", 7395, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessHost host(200);
    g_u32TypedPin = c.pin;
    g_iAsked = 0;
    host.When([] { return theSystem.GetSysModalWnd() != nullptr; }).Tap(400, 240);
    ScreenSaverDlg::i32Run(&host.App());
    EXPECT_EQ(g_iAsked, 1);
    // A saver that stays runs until the host's pass limit stops its loop.
    EXPECT_EQ(host.PassLimitHit(), !c.ends);
  }
}

// The locked screen saver asks on the framework's numeric pad: the digits are
// tapped on the pad and its OK or Esc ends the question.
class ScreenSaverPin : public PageTest {};

TEST_F(ScreenSaverPin, TheLockedSaverAsksForThePinOnTheNumericPad) {
  struct {
    const char* name;
    const char* typed;
    int button;
    bool ends;
  } cases[] = {{"panel PIN", "3941", MDLG_OK, true},
               {"service code", "3857", MDLG_OK, true},
               {"wrong PIN", "1234", MDLG_OK, false},
               {"panel PIN, Esc", "3941", MDLG_CANCEL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost(300);
    Data().m_u8PanelLock = 1;
    Data().m_u32PanelPin = 3941;
    Data().m_u32ServiceCode = 3857;
    std::string caption;
    Host().When([] { return theSystem.GetSysModalWnd() != nullptr; }).Tap(400, 240);
    WhenModal(MNUMPAD_TEMPLATE);
    for (const char* p = c.typed; *p; ++p) TapId(MNUMPAD_ID_DIGIT0 + (*p - '0'));
    Host().Call([&] {
      if (auto* pad = dynamic_cast<MNumPad*>(theSystem.GetSysModalWnd()))
        caption = reinterpret_cast<const char*>(pad->GetCaptionText());
      if (c.ends && c.button == MDLG_OK && c.typed[1] == '9') SaveScreen("pin");
    });
    TapId(c.button);
    ScreenSaverDlg::i32Run(&Host().App());
    // The PIN is masked: the caption's text stays, a star for each digit typed.
    EXPECT_EQ(caption, "PIN " + std::string(std::strlen(c.typed), '*'));
    // A saver that stays runs until the host's pass limit stops its loop.
    EXPECT_EQ(Host().PassLimitHit(), !c.ends);
    EXPECT_TRUE(Host().ScriptDone());
  }
}

}  // namespace
