// The group colour mode dialog touched by control id: one mode at a time,
// only the modes the gear can take, and Cancel keeps the caller's byte.
#include <gtest/gtest.h>

#include "MSystemMgr.h"
#include "ScenePageTest.h"
#include "SelectGroupColorMode.h"

namespace {

class GroupColorMode : public ScenePageTest {};

TEST_F(GroupColorMode, ChoosingABoxSetsItsModeOverTheCapabilities) {
  struct {
    const char* name;
    u8 start;
    int box;     // control tapped, 0 none
    int button;  // 100 OK, 101 Cancel
    u8 result;
    bool changed;
  } cases[] = {
      {"RGB to xy", 0x8B, 1386, 100, 0x1B, true},
      {"xy to Tc", 0x1B, 1370, 100, 0x2B, true},
      {"the checked box again", 0x8B, 1369, 100, 0x8B, false},
      {"Cancel after a change", 0x8B, 1386, 101, 0x8B, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    u8 mode = c.start;
    if (c.box) TapId(c.box);
    Host().Call([&] { SaveScreen(c.name[0] == 'R' ? "chosen" : ""); });
    TapId(c.button);
    EXPECT_EQ(SelectGroupColorMode::bChoose(&Host().MainWnd(), 2, 0, mode), c.changed);
    EXPECT_FALSE(Host().PassLimitHit());
    EXPECT_EQ(mode, c.result);
  }
}

TEST_F(GroupColorMode, OnlyTheModesTheGearCanTakeAreOffered) {
  SelectGroupColorMode dlg;
  dlg.m_u8Group = 4;
  dlg.m_u8ColorMode = COLORMODE_TC | COLORCAP_TC;
  Host().When([&] { return theSystem.GetSysModalWnd() == &dlg; }).Call([&] {
    EXPECT_FALSE(ptModalCtrl(1369)->IsWindowEnabled());
    EXPECT_TRUE(ptModalCtrl(1370)->IsWindowEnabled());
    EXPECT_FALSE(ptModalCtrl(1386)->IsWindowEnabled());
    EXPECT_EQ(dlg.GetDlgItemCheck(1370), 1);
  });
  // A tap on a disabled box changes nothing.
  TapId(1386);
  Host().Call([&] { SaveScreen(); });
  TapId(100);
  EXPECT_EQ(RunPage(dlg, SelectGroupColorMode::TEMPLATE_ID), 100);
  EXPECT_EQ(dlg.m_u8ColorMode, COLORMODE_TC | COLORCAP_TC);
}

}  // namespace
