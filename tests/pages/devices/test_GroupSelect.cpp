// The group selection dialog through taps on its arrows: the selection and
// its text per mode, the wrap-around, the RGB groups and the numbering.
#include <gtest/gtest.h>

#include <string>

#include "DevicePagesFixture.h"
#include "GroupSelect.h"

namespace {

// Each table row sets the shared data, queues taps and a read-out as a host script, and only then
// runs the dialog, which plays that script while it is open. The results are compared after the
// dialog has closed. A last pass goes through the static chooser instead and ends with Cancel.
class GroupSelection : public DevicePagesTest {};

TEST_F(GroupSelection, TheArrowsMoveTheSelectionAndItsTextPerMode) {
  struct {
    const char* what;
    u8 mode, start;
    // Shifts group labels only: group 0 reads G1 with 1 and G0 with 0, while zone 0 reads Zone1
    // even with 0.
    int numberingFromOne;
    // One bit per group: 0x0204 holds groups 2 and 9, so three next taps from 255 (All) give 2, 9
    // and 255 again.
    u16 rgbGroups;
    std::string taps;  // n next, p previous
    u8 sel;
    const char* text;
    const char* caption;
  } cases[] = {
      {"load group: 15 wraps to 0", GROUPSELECT_LOAD_GROUP, 15, 1, 0, "n", 0, "G1:\nHall", "Load group"},
      {"save as group: 0 back to 15", GROUPSELECT_SAVE_GROUP, 0, 1, 0, "p", 15, "G16:\nG15", "Save as group"},
      {"numbering from 0", GROUPSELECT_LOAD_GROUP, 1, 0, 0, "p", 0, "G0:\nHall", "Load group"},
      {"select zone: 0 back to 3", GROUPSELECT_SELECT_ZONE, 0, 1, 0, "p", 3, "Zone4", "Select zone"},
      {"save zone: 3 on to 0", GROUPSELECT_SAVE_ZONE, 3, 0, 0, "n", 0, "Zone1", "Save zone"},
      {"rgb groups: none gives All", GROUPSELECT_RGB_GROUP, 0, 1, 0, "n", 255, "All", "Select rgb group"},
      {"rgb groups: from All on", GROUPSELECT_RGB_GROUP, 255, 1, 0x0204, "nnn", 255, "All",
       "Select rgb group"},
      {"rgb groups: from All back", GROUPSELECT_RGB_GROUP, 255, 1, 0x0204, "p", 9, "G10:\nG9",
       "Select rgb group"},
      {"a group past 15 starts on group 0", GROUPSELECT_LOAD_GROUP, 200, 1, 0, "", 0, "G1:\nHall",
       "Load group"},
  };
  // Names count from 0, so group 15 numbered from one reads G16 above its name G15.
  for (int g = 0; g < 16; ++g)
    std::snprintf(Data().m_au8GroupName[g], sizeof Data().m_au8GroupName[g], "G%d", g);
  std::snprintf(Data().m_au8GroupName[0], sizeof Data().m_au8GroupName[0], "Hall");
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Data().m_u32NumberingFromOne = c.numberingFromOne;
    Data().m_u16GroupContainRgbDeviceMask = c.rgbGroups;
    GroupSelect dlg;
    dlg.m_u8Mode = c.mode;
    dlg.m_u8Sel = c.start;
    std::string text, caption;
    WhenModal(GROUPSELECT_TEMPLATE);
    for (char t : c.taps) TapId(t == 'n' ? GROUPSELECT_NEXT : GROUPSELECT_PREV);
    // Read before the OK tap, while the dialog's controls still exist.
    Host().Call([&] {
      text = reinterpret_cast<const char*>(dlg.GetDlgItemText(GROUPSELECT_TEXT));
      caption = reinterpret_cast<const char*>(dlg.GetCaptionText());
    });
    if (first) Host().Wait(40).Call([&] { SaveScreen(); });
    first = false;
    TapId(MDLG_OK);
    // The strings captured by reference stay empty until this call has played the script.
    EXPECT_EQ(RunPage(dlg, GROUPSELECT_TEMPLATE), MDLG_OK);
    EXPECT_FALSE(Host().PassLimitHit());
    EXPECT_EQ(dlg.m_u8Sel, c.sel);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(caption, c.caption);
  }
  // Cancel leaves the caller's selection as it was.
  u8 sel = 4;
  WhenModal(GROUPSELECT_TEMPLATE);
  TapId(GROUPSELECT_NEXT);
  TapId(MDLG_CANCEL);
  // The tap on next moves on from 4, so a selection written back despite Cancel would show in sel.
  EXPECT_FALSE(GroupSelect::bChoose(&Host().MainWnd(), GROUPSELECT_LOAD_GROUP, &sel));
  EXPECT_EQ(sel, 4);
}

}  // namespace
