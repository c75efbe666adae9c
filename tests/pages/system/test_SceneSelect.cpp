// The small scene chooser touched by control id: its arrows wrap round the
// 16 scenes, its text follows the scene numbering, and the evaluation flag
// changes only in save mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PageFixture.h"
#include "SceneSelect.h"

namespace {

class SceneChooser : public PageTest {
 protected:
  std::string Text(SceneSelect& dlg) {
    return reinterpret_cast<const char*>(dlg.GetDlgItemText(SceneSelect::ID_SCENE));
  }
};

TEST_F(SceneChooser, ArrowsWrapAndTheTextFollowsTheNumbering) {
  // The names are set once, so they have to outlast the NewHost() call that starts each case.
  std::strcpy(Data().m_au8SceneName[0], "Morning");
  std::strcpy(Data().m_au8SceneName[15], "Night");
  std::strcpy(Data().m_au8SceneName[4], "");
  // The scene index stays 0 to 15 and only the text shifts: index 15 reads S16 with numbering 1
  // and S15 with numbering 0. An empty name still leaves the colon and the line break.
  const struct {
    u8 from;
    int arrow;
    int numbering;
    u8 to;
    const char* text;
  } cases[] = {{15, SceneSelect::ID_NEXT, 1, 0, "S1:\nMorning"},
               {0, SceneSelect::ID_PREV, 1, 15, "S16:\nNight"},
               {0, SceneSelect::ID_PREV, 0, 15, "S15:\nNight"},
               {3, SceneSelect::ID_NEXT, 0, 4, "S4:\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << " arrow " << c.arrow);
    NewHost();
    Data().m_u32NumberingFromOne = c.numbering;
    SceneSelect dlg;
    dlg.m_u8Scene = c.from;
    // Taps and calls are queued here and play while RunPage runs the dialog, so the text is read
    // after the arrow and before the tap on 100, which ends the page with that id as its result.
    TapId(c.arrow);
    Host().Call([&] { EXPECT_EQ(Text(dlg), c.text); });
    TapId(100);
    EXPECT_EQ(RunPage(dlg, SceneSelect::TEMPLATE_ID), 100);
    EXPECT_EQ(dlg.m_u8Scene, c.to);
  }
}

TEST_F(SceneChooser, TheFlagChangesOnlyInSaveMode) {
  for (u8 mode : {SceneSelect::MODE_SELECT, SceneSelect::MODE_SAVE_AS}) {
    SCOPED_TRACE(int(mode));
    NewHost();
    SceneSelect dlg;
    dlg.m_u8Mode = mode;
    dlg.m_u8Scene = 6;
    // Neighbouring scenes start with opposite flags, so in select mode the check must go from 0 to
    // 1 on the step to scene 7.
    dlg.m_au8Flag[6] = 0;
    dlg.m_au8Flag[7] = 1;
    TapId(SceneSelect::ID_FLAG);
    Host().Call([&] {
      EXPECT_EQ(dlg.GetDlgItemCheck(SceneSelect::ID_FLAG), mode == SceneSelect::MODE_SAVE_AS ? 1 : 0);
      // Any non-zero mode counts as save mode here, so MODE_SELECT has to be 0.
      EXPECT_STREQ(reinterpret_cast<const char*>(dlg.GetCaptionText()),
                   reinterpret_cast<const char*>(Host().App().LoadStringResource(mode ? 707 : 706)));
      SaveScreen(mode ? "save" : "select");
    });
    // The next scene shows its own flag.
    TapId(SceneSelect::ID_NEXT);
    Host().Call([&] { EXPECT_EQ(dlg.GetDlgItemCheck(SceneSelect::ID_FLAG), 1); });
    TapId(101);
    EXPECT_EQ(RunPage(dlg, SceneSelect::TEMPLATE_ID), 101);
    EXPECT_EQ(dlg.m_au8Flag[6], mode == SceneSelect::MODE_SAVE_AS ? 1 : 0);
    EXPECT_EQ(dlg.m_au8Flag[7], 1);
  }
}

}  // namespace
