// The group assignment page and its sheet on the main window's page area:
// saving an edit list as a group programs exactly the differences into the
// simulator's gear (ADD TO GROUP / REMOVE FROM GROUP, each sent twice), the
// gear's groups then equal what the page shows; leaving with unsaved edits
// asks first; closing terminates both buses and rebuilds the group masks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "AddressPage.h"
#include "AddressWnd.h"
#include "DevicePagesFixture.h"
#include "LPath.h"
#include "MSystemMgr.h"

namespace {

class GroupPage : public DevicePagesTest {
 protected:
  // The members of the page's edit list as device numbers.
  static std::string Members(const AddressPage& p) {
    std::string s;
    for (int r = 0; r < p.GetNoOfAddr(); ++r)
      s += (s.empty() ? "" : " ") + std::to_string(p.GetAddr(static_cast<u8>(r)));
    return s;
  }
  bool ConfigSaved() {
    struct stat st;
    return stat((GetHomePath(0) + "ConfigData.bin").c_str(), &st) == 0;
  }
};

TEST_F(GroupPage, SavingTheListOfGroup3AsGroup5ProgramsOnlyTheDifferences) {
  StartWithSimulator(
      "gear A short=1 type=6 groups=3\n"
      "gear A short=2 type=6 groups=3,5\n"
      "gear A short=4 type=6 groups=5\n"
      "gear B short=0 type=6 groups=3\n");
  RecordsFromGear();
  AddressWnd sheet;
  ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
  AddressPage& page = *sheet.ptPage();
  Host().Run(2);
  SaveScreen("opened");

  // Load group 3: three steps from group 0 in the dialog.
  TapCtrl(page, ADDRPAGE_LOAD);
  ChooseInGroupSelect(3, true, "load group");
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.m_u32Group, 3u);
  EXPECT_EQ(Members(page), "1 2 64");
  EXPECT_FALSE(page.GroupChanged());
  Sim().vClearLog();

  // Save as group 5: two steps on from group 3.
  TapCtrl(page, ADDRPAGE_SAVE);
  ChooseInGroupSelect(2);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.m_u32Group, 5u);
  // A1 joins group 5, A4 leaves it, A2 stays, B0 joins: each frame twice.
  EXPECT_EQ(Frames(0), "0365 0365 0975 0975");
  EXPECT_EQ(Frames(1), "0165 0165");
  EXPECT_EQ(GearGroups(0, 1), 1 << 3 | 1 << 5);
  EXPECT_EQ(GearGroups(0, 2), 1 << 3 | 1 << 5);
  EXPECT_EQ(GearGroups(0, 4), 0);
  EXPECT_EQ(GearGroups(1, 0), 1 << 3 | 1 << 5);
  // The records follow the gear; group 3 is untouched.
  for (int bus = 0; bus < 2; ++bus)
    for (int s : {0, 1, 2, 4}) {
      const DALIBallast* d = (bus ? Data().m_tDALIBusB : Data().m_tDALIBusA).ptGetDeviceAt(s, 3, 256);
      if (d) {
        EXPECT_EQ(d->m_u16GroupMask, GearGroups(bus, s)) << bus << "/" << s;
      }
    }
  EXPECT_EQ(Members(page), "1 2 64");
  EXPECT_EQ(page.GetDlgItemNumberOfItems(ADDRPAGE_LIST), 3);
  Host().Run(2);
  SaveScreen("saved");

  // Saving again changes nothing and sends nothing.
  Sim().vClearLog();
  TapCtrl(page, ADDRPAGE_SAVE);
  ChooseInGroupSelect(0);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "");

  // Closing terminates both buses.
  Sim().vClearLog();
  sheet.DestroyWindow();
  EXPECT_EQ(Frames(0), "A100");
  EXPECT_EQ(Frames(1), "A100");
}

TEST_F(GroupPage, ADraggedAndADeletedDeviceReachTheGearOnSave) {
  StartWithSimulator(
      "gear A short=0 type=6 groups=0\n"
      "gear A short=7 type=8 colour=tc\n"
      "gear B short=5 type=6 groups=0\n");
  RecordsFromGear();
  AddressWnd sheet;
  ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
  AddressPage& page = *sheet.ptPage();
  ASSERT_EQ(Members(page), "0 69");
  // The selector shows A0; next is A7, dragged into the list of group 0.
  TapCtrl(page, SELECTOR_NEXT);
  DragTileTo(page.m_tSel, page.GetDlgItem(ADDRPAGE_LIST));
  // B5 (row 2 now) is touched and deleted.
  TapRow(page, ADDRPAGE_LIST, 2);
  Host().Call([&] { EXPECT_TRUE(page.IsDlgItemEnabled(ADDRPAGE_DELETE)); });
  TapCtrl(page, ADDRPAGE_DELETE);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Members(page), "0 7");
  EXPECT_TRUE(page.GroupChanged());
  Host().Run(2);
  SaveScreen("edited");
  Sim().vClearLog();
  TapCtrl(page, ADDRPAGE_SAVE);
  ChooseInGroupSelect(0);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "0F60 0F60");
  EXPECT_EQ(Frames(1), "0B70 0B70");
  EXPECT_EQ(GearGroups(0, 0), 1);
  EXPECT_EQ(GearGroups(0, 7), 1);
  EXPECT_EQ(GearGroups(1, 5), 0);
  EXPECT_FALSE(page.GroupChanged());
  sheet.DestroyWindow();
}

// Leaving through home or settings: the sheet asks the page it shows.
TEST_F(GroupPage, LeavingWithUnsavedEditsAsksAndSavesTheConfiguration) {
  struct {
    const char* what;
    bool edit;
    int button;  // the box's button tapped, 0: no box expected
    u32 key;
    i64 answer;
  } cases[] = {
      {"no edit leaves without asking", false, 0, 5030, 1},
      {"an edit and OK leaves", true, MDLG_OK, 5032, 1},
      {"an edit and Cancel stays", true, MDLG_CANCEL, 5030, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    remove((GetHomePath(0) + "ConfigData.bin").c_str());
    Data().m_tDALIBusA.bDeleteAllDevicesFromList();
    Device(0, 3, 6);
    AddressWnd sheet;
    ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
    AddressPage& page = *sheet.ptPage();
    if (c.edit) {
      TapCtrl(page, ADDRPAGE_ADD);
      ASSERT_TRUE(Host().RunScript());
      ASSERT_TRUE(page.GroupChanged());
    }
    bool boxShown = false;
    if (c.button) {
      Host().When([] { return ptModalCtrl(MDLG_OK) != nullptr; }).Call([&] { boxShown = true; });
      Host().Wait(40).Call([&] {
        if (c.button == MDLG_OK) SaveScreen("question");
      });
      TapId(c.button);
    }
    Host().SetPassLimit(300);
    EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, c.key), c.answer);
    EXPECT_FALSE(Host().PassLimitHit());
    EXPECT_EQ(boxShown, c.button != 0);
    EXPECT_EQ(ConfigSaved(), c.answer == 1);
    // The previous-page key is no leave: the page stays and nothing is asked.
    EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5031), 0);
    sheet.DestroyWindow();
  }
}

TEST_F(GroupPage, TheNumberingBoxesRenumberTheHeadingAndTheRows) {
  Data().m_u32NumberingFromOne = 1;
  std::snprintf(Data().m_au8GroupName[0], sizeof Data().m_au8GroupName[0], "Hall");
  Device(0, 0, 6, 1);
  AddressWnd sheet;
  ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
  AddressPage& page = *sheet.ptPage();
  auto heading = [&] {
    return std::string(reinterpret_cast<const char*>(page.GetDlgItemText(ADDRPAGE_HEADING)));
  };
  char row[100];
  EXPECT_EQ(heading(), "Addressing of G1: Hall");
  EXPECT_EQ(page.GetDlgItemCheck(ADDRPAGE_FROM_ONE), 1);
  page.m_tSel.vRowText(0, ROW_COLON, row, sizeof row);
  EXPECT_STREQ(row, "Address A1: LED");
  TapCtrl(page, ADDRPAGE_FROM_ZERO);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u32NumberingFromOne, 0);
  EXPECT_EQ(heading(), "Addressing of G0: Hall");
  EXPECT_EQ(page.GetDlgItemCheck(ADDRPAGE_FROM_ONE), 0);
  EXPECT_EQ(page.GetDlgItemCheck(ADDRPAGE_FROM_ZERO), 1);
  page.m_tSel.vRowText(0, ROW_COLON, row, sizeof row);
  EXPECT_STREQ(row, "Address A0: LED");
  Host().Run(2);
  SaveScreen();
  sheet.DestroyWindow();
}

TEST_F(GroupPage, ClosingRebuildsTheBlindAndColourTemperatureGroupMasks) {
  Device(0, 1, 8, 1 << 2 | 1 << 5, 0x02);  // colour temperature gear
  Device(0, 2, 8, 1 << 7, 0x01);           // xy only: not counted
  Device(1, 3, 240, 1 << 9);               // a blind
  Data().m_u32GroupTcDeviceMask = 0;
  Data().m_u32GroupType240Mask = 0;
  remove((GetHomePath(0) + "ConfigData.bin").c_str());
  {
    AddressWnd sheet;
    ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
    sheet.DestroyWindow();
  }
  EXPECT_EQ(Data().m_u32GroupTcDeviceMask, 0x24u);
  EXPECT_EQ(Data().m_u32GroupType240Mask, 1u << 9);
  EXPECT_TRUE(ConfigSaved());
  EXPECT_EQ(Data().u16GetGroupIsUsedMask(), 1 << 2 | 1 << 5 | 1 << 7 | 1 << 9);
  // Unchanged masks: closing again saves nothing.
  remove((GetHomePath(0) + "ConfigData.bin").c_str());
  {
    AddressWnd sheet;
    ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
    sheet.DestroyWindow();
  }
  EXPECT_FALSE(ConfigSaved());
}

}  // namespace
