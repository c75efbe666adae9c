// The zone page on the main window's page area: devices dragged into the
// channel lists of a zone are written to the zone's four groups at the
// simulator's gear on "save zone", only the differences and in the order
// white, red, green, blue; edits of another zone wait until it is saved;
// leaving with unsaved edits asks first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "AddressWnd.h"
#include "DevicePagesFixture.h"
#include "LPath.h"
#include "MSystemMgr.h"
#include "ZonePage.h"

namespace {

class Zones : public DevicePagesTest {
 protected:
  std::string Heading(ZonePage& page) {
    return reinterpret_cast<const char*>(page.GetDlgItemText(ZONEPAGE_HEADING));
  }
};

TEST_F(Zones, TheZonesGroupsAndFooterKeysAreAsTheMainWindowNeedsThem) {
  // Zone z: white z, red 3z + 4, green 3z + 5, blue 3z + 6 (masks 0x0071 ...).
  const u16 masks[4] = {0x0071, 0x0382, 0x1C04, 0xE008};
  for (u32 z = 0; z < 4; ++z) {
    u16 m = 0;
    for (int k = 0; k < 4; ++k) m = static_cast<u16>(m | 1u << ZonePage::u32GroupOf(z, k));
    EXPECT_EQ(m, masks[z]) << z;
  }
  ZonePage page;
  u32 id = 0, image = 0;
  i32 x = 0;
  EXPECT_TRUE(page.ExtButtons(0, &id, nullptr, nullptr, &image, nullptr, &x));
  EXPECT_EQ(id, 5033u);
  EXPECT_EQ(image, 5195u);
  EXPECT_EQ(x, 290);
  EXPECT_TRUE(page.ExtButtons(1, &id, nullptr, nullptr, &image, nullptr, &x));
  EXPECT_EQ(id, 5034u);
  EXPECT_EQ(x, 369);
  // The combined-lamp page is reached from here.
  EXPECT_TRUE(page.ExtButtons(2, &id, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(id, 5041u);
}

TEST_F(Zones, SavingAZoneWritesItsFourGroupsInOrderAndOnlyTheDifferences) {
  StartWithSimulator(
      "gear A short=3 type=8 colour=rgbwaf groups=10\n"
      "gear A short=6 type=6 groups=2,0\n"
      "gear B short=1 type=6\n");
  RecordsFromGear();
  Data().m_u32ApplicationType = APPTYPE_COLOR;
  std::snprintf(Data().m_au8ZoneName[2], sizeof Data().m_au8ZoneName[2], "Bar");
  MWnd* made = ptCreateAssignmentPage(&Host().MainWnd());
  auto* page = dynamic_cast<ZonePage*>(made);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(made->m_rcWindow.right - made->m_rcWindow.left, 800);
  EXPECT_EQ(made->m_rcWindow.bottom - made->m_rcWindow.top, 405);
  EXPECT_EQ(Heading(*page), std::string("Addressing of Z1: ") + Data().m_au8ZoneName[0]);

  // Zone 2 (two steps on from zone 0).
  PostFooterKey(*page, 5033);
  ChooseInGroupSelect(2);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page->m_u32Zone, 2u);
  EXPECT_EQ(Heading(*page), "Addressing of Z3: Bar");
  EXPECT_EQ(page->GetNoOfAddr(0), 1);  // white: A6
  EXPECT_EQ(page->GetNoOfAddr(1), 1);  // red: A3
  // The selector shows A3 first; B1 (two steps on) goes into all four lists.
  TapCtrl(*page, SELECTOR_NEXT);
  TapCtrl(*page, SELECTOR_NEXT);
  for (int k = 0; k < 4; ++k) DragTileTo(page->m_tSel, page->GetDlgItem(1001 + k));
  // A6 leaves white.
  TapRow(*page, 1001, 0);
  TapCtrl(*page, ZONEPAGE_DELETE);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page->m_tSel.i32ShownNumber(), 6);  // the touched row's device is shown
  EXPECT_EQ(page->GetNoOfAddr(0), 1);
  EXPECT_EQ(page->GetAddr(0, 0), 65);
  EXPECT_EQ(page->m_bChanged, 1);
  Host().Run(2);
  SaveScreen("edited");

  Sim().vClearLog();
  PostFooterKey(*page, 5034);
  ChooseInGroupSelect(0, true, "save zone");
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page->m_bChanged, 0);
  // A6 out of white (group 2); B1 into 2, 10, 11 and 12, in this order.
  EXPECT_EQ(Frames(0), "0D72 0D72");
  EXPECT_EQ(Frames(1), "0362 0362 036A 036A 036B 036B 036C 036C");
  EXPECT_EQ(GearGroups(0, 6), 1 << 0);
  EXPECT_EQ(GearGroups(0, 3), 1 << 10);
  EXPECT_EQ(GearGroups(1, 1), 1 << 2 | 1 << 10 | 1 << 11 | 1 << 12);
  made->DestroyWindow();
  delete made;
}

TEST_F(Zones, AnEditOfOneZoneWaitsUntilThatZoneIsSaved) {
  StartWithSimulator("gear A short=9 type=6\n");
  RecordsFromGear();
  ZonePage page;
  ASSERT_TRUE(page.bCreateEmbedded(&Host().MainWnd()));
  DragTileTo(page.m_tSel, page.GetDlgItem(1002));  // red of zone 0: group 4
  PostFooterKey(page, 5033);
  ChooseInGroupSelect(1);  // zone 1
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.GetNoOfAddr(1), 0);
  EXPECT_EQ(Frames(0), "1305");  // only the identification at the opening
  Sim().vClearLog();
  PostFooterKey(page, 5034);
  ChooseInGroupSelect(1, false);  // save zone 0
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "1364 1364");
  EXPECT_EQ(GearGroups(0, 9), 1 << 4);
  page.DestroyWindow();
}

TEST_F(Zones, LeavingAfterASaveAsksNothingAndWithAnEditAsksFirst) {
  struct {
    const char* what;
    bool edit, save;
    int button;
    i64 answer;
  } cases[] = {
      {"saved, no further edit", true, true, 0, 1},
      {"edited, Cancel stays", true, false, MDLG_CANCEL, 0},
      {"edited, OK leaves", true, false, MDLG_OK, 1},
  };
  // The saved zone reaches the gear (a save the gear did not take stays an edit).
  StartWithSimulator("gear A short=1 type=6\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    remove((GetHomePath(0) + "ConfigData.bin").c_str());
    Data().m_tDALIBusA.bDeleteAllDevicesFromList();
    Device(0, 1, 6);
    ZonePage page;
    ASSERT_TRUE(page.bCreateEmbedded(&Host().MainWnd()));
    if (c.edit) DragTileTo(page.m_tSel, page.GetDlgItem(1003));
    if (c.save) {
      PostFooterKey(page, 5034);
      ChooseInGroupSelect(0);
    }
    ASSERT_TRUE(Host().RunScript());
    bool boxShown = false;
    if (c.button) {
      Host().When([] { return ptModalCtrl(MDLG_OK) != nullptr; }).Call([&] { boxShown = true; });
      TapId(c.button);
    }
    Host().SetPassLimit(300);
    EXPECT_EQ(page.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5030), c.answer);
    EXPECT_EQ(boxShown, c.button != 0);
    struct stat st;
    EXPECT_EQ(stat((GetHomePath(0) + "ConfigData.bin").c_str(), &st) == 0, c.answer == 1);
    EXPECT_EQ(page.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5031), 0);
    page.DestroyWindow();
  }
}

// An embedded page lives until the main window destroys it: Return and
// Escape from a keyboard do not end it.
TEST_F(Zones, ReturnAndEscapeDoNotEndTheEmbeddedPage) {
  ZonePage page;
  ASSERT_TRUE(page.bCreateEmbedded(&Host().MainWnd()));
  Host().Key(0xFF0D).Key(0xFF1B);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(MfwIsWindowAlive(&page));
  EXPECT_TRUE(page.IsWindowVisible());
  page.DestroyWindow();
}

}  // namespace
