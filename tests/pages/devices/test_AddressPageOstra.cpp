// The group page of the Ostra devices, shown by the group sheet after a
// physical selection: stepping sends nothing, a touched row drives its
// device to maximum, saving programs only the differences of the Ostra
// records and keeps their group masks, and closing only terminates.
#include <gtest/gtest.h>

#include <string>

#include "AddressPage_Ostra.h"
#include "AddressWnd.h"
#include "DevicePagesFixture.h"

namespace {

class OstraGroupPage : public DevicePagesTest {
 protected:
  OstraDevice* Ostra(int bus, u8 address, u8 type, u16 groups) {
    MDALIBusEx& b = bus ? Data().m_tDALIBusB : Data().m_tDALIBusA;
    OstraDevice* d = b.ptAddOstraDevice(MARMDALIBus::kOstraClass, address, type);
    EXPECT_NE(d, nullptr);
    if (d) d->m_u16Word = groups;
    return d;
  }
  static std::string Members(const AddressPage& p) {
    std::string s;
    for (int r = 0; r < p.GetNoOfAddr(); ++r)
      s += (s.empty() ? "" : " ") + std::to_string(p.GetAddr(static_cast<u8>(r)));
    return s;
  }
};

TEST_F(OstraGroupPage, TheTypeTextsOfTheTypeBytes) {
  const struct {
    u8 type;
    int has;
    const char* text;
  } cases[] = {{0, 1, "text0"}, {3, 1, "text3"}, {6, 1, "text6"}, {7, 0, ""}, {255, 0, ""}};
  for (const auto& c : cases) {
    char text[16] = "x";
    EXPECT_EQ(AddressPage_Ostra::Get_OstraDeviceTypeText(c.type, text, sizeof text), c.has) << int(c.type);
    EXPECT_STREQ(text, c.text) << int(c.type);
  }
}

TEST_F(OstraGroupPage, AssigningOstraDevicesToAGroupProgramsOnlyTheirDifferences) {
  StartWithSimulator(
      "ostra A address=3\n"
      "ostra A address=9\n"
      "ostra B address=2\n"
      "gear A short=3 type=6\n");
  Ostra(0, 3, 1, 1 << 2);
  Ostra(0, 9, 3, 0);
  Ostra(1, 2, 9, 1 << 2);
  DALIBallast* gear = Device(0, 3, 6, 0);
  Data().m_u32PageHandOver = 8;  // the device search's physical selection
  Sim().vClearLog();

  AddressWnd sheet;
  ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
  auto* page = dynamic_cast<AddressPage_Ostra*>(sheet.ptPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->m_u8Class, 5);
  EXPECT_EQ(Data().m_u32PageHandOver, static_cast<u32>(-1));  // used once
  Host().Run(2);
  SaveScreen("opened");
  // Opening and stepping leave every lamp as it is.
  EXPECT_EQ(page->m_tSel.i32ShownNumber(), 3);
  TapCtrl(*page, SELECTOR_NEXT);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page->m_tSel.i32ShownNumber(), 9);
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "");

  // Group 2 holds A3 and B2; the rows name the Ostra type when it has one.
  TapCtrl(*page, ADDRPAGE_LOAD);
  ChooseInGroupSelect(2);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Members(*page), "3 66");
  char row[100];
  page->m_tSel.vRowText(3, ROW_PARENTHESES, row, sizeof row);
  EXPECT_STREQ(row, "Address A3  (text1)");
  page->m_tSel.vRowText(66, ROW_PARENTHESES, row, sizeof row);
  EXPECT_STREQ(row, "Address B2");

  // Touching B2's row drives only B2 to maximum (RECALL MAX LEVEL at 2).
  TapRow(*page, ADDRPAGE_LIST, 1);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "");
  EXPECT_EQ(Frames(1), "0505");
  EXPECT_EQ(page->m_tSel.i32ShownNumber(), 66);

  // B2 is deleted; stepping on from B2 goes round to A3, then A9, which is
  // dragged into the list.
  TapCtrl(*page, ADDRPAGE_DELETE);
  TapCtrl(*page, SELECTOR_NEXT);
  TapCtrl(*page, SELECTOR_NEXT);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page->m_tSel.i32ShownNumber(), 9);
  DragTileTo(page->m_tSel, page->GetDlgItem(ADDRPAGE_LIST));
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Members(*page), "3 9");
  EXPECT_TRUE(page->GroupChanged());
  Host().Run(2);
  SaveScreen("edited");

  // Saved as group 2: A9 joins, B2 leaves, each frame twice.
  Sim().vClearLog();
  TapCtrl(*page, ADDRPAGE_SAVE);
  ChooseInGroupSelect(0);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "1362 1362");
  EXPECT_EQ(Frames(1), "0572 0572");
  EXPECT_FALSE(page->GroupChanged());
  EXPECT_EQ(Data().m_tDALIBusA.ptGetOstraDeviceAt(5, 9, 0xFFFFFFFF)->m_u16Word, 1 << 2);
  EXPECT_EQ(Data().m_tDALIBusA.ptGetOstraDeviceAt(5, 3, 0xFFFFFFFF)->m_u16Word, 1 << 2);
  EXPECT_EQ(Data().m_tDALIBusB.ptGetOstraDeviceAt(5, 2, 0xFFFFFFFF)->m_u16Word, 0);
  // The control gear's record at the same short address is not the page's.
  EXPECT_EQ(gear->m_u16GroupMask, 0);

  // Closing only terminates both buses.
  Sim().vClearLog();
  sheet.DestroyWindow();
  EXPECT_EQ(Frames(0), "A100");
  EXPECT_EQ(Frames(1), "A100");
}

}  // namespace
