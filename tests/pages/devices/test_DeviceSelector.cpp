// The address selector of the group and zone pages: the walk over both
// buses, the identification of the device shown at the simulator's gear, the
// tile's texts, and the drag from the tile through pen down, moves and pen up.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressPage.h"
#include "AddressWnd.h"
#include "DevicePagesFixture.h"
#include "LDisplay.h"

namespace {

class Selector : public DevicePagesTest {};

TEST_F(Selector, TheWalkCoversBothBusesAndWrapsAsTheCursorSays) {
  struct {
    const char* what;
    std::vector<int> a, b;  // short addresses on bus A and bus B
    std::string steps;      // n next, p previous
    std::vector<int> seen;  // the first device, then after each step (-1 none)
  } cases[] = {
      {"only bus B: next on the last wraps to the first of B", {}, {3, 7}, "nnn", {67, 71, 67, 71}},
      {"A 5, B 2: next goes over to B and back to A", {5}, {2}, "nn", {5, 66, 5}},
      {"previous from the first of A is the last of B", {1, 4}, {9, 12}, "pp", {1, 76, 73}},
      {"previous from the first of B is the last of A", {1, 4}, {9}, "np", {1, 4, 1}},
      {"a lone device finds itself", {20}, {}, "np", {20, 20, 20}},
      {"no device: nothing", {}, {}, "np", {-1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (MDALIBusEx* b : {&Data().m_tDALIBusA, &Data().m_tDALIBusB}) b->bDeleteAllDevicesFromList();
    for (int s : c.a) Device(0, static_cast<u8>(s), 6);
    for (int s : c.b) Device(1, static_cast<u8>(s), 6);
    DeviceSelector sel(nullptr, true);
    std::vector<int> seen;
    auto number = [&](DALIBallast* d) {
      return d ? d->m_u8ShortAddress + (sel.m_tCursor.ptBus == &Data().m_tDALIBusB ? 64 : 0) : -1;
    };
    seen.push_back(number(sel.ptFirst()));
    for (char s : c.steps) seen.push_back(number(s == 'n' ? sel.ptNext() : sel.ptPrevious()));
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(Selector, TheDeviceShownFlashesAndTheOneBeforeGoesBackDown) {
  StartWithSimulator(
      "gear A short=1 type=1 level=0\n"
      "gear A short=2 type=6 level=0 min=40\n"
      "gear B short=0 type=6 level=0\n");
  RecordsFromGear();
  AddressWnd sheet;
  ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
  AddressPage* page = sheet.ptPage();
  ASSERT_NE(page, nullptr);
  // Opening shows the first device, the emergency unit A1, at maximum.
  EXPECT_EQ(Frames(0), "0305");
  EXPECT_EQ(GearLevel(0, 1), 254);
  Sim().vClearLog();
  // Next: the emergency unit is switched off, A2 goes to maximum.
  TapCtrl(*page, SELECTOR_NEXT);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "0300 0505");
  EXPECT_EQ(GearLevel(0, 1), 0);
  EXPECT_EQ(GearLevel(0, 2), 254);
  Sim().vClearLog();
  // Next: the LED gear A2 goes back to its minimum, B0 on bus B to maximum.
  TapCtrl(*page, SELECTOR_NEXT);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Frames(0), "0506");
  EXPECT_EQ(Frames(1), "0105");
  EXPECT_EQ(GearLevel(0, 2), 40);
  EXPECT_EQ(GearLevel(1, 0), 254);
  EXPECT_EQ(page->m_tSel.i32ShownNumber(), 64);
  SaveScreen();
  sheet.DestroyWindow();
}

TEST_F(Selector, TheTileShowsTheTypeTextAndMultiColourGearAsDT8Mult) {
  struct {
    u8 type, features;
    int has;
    const char* page;  // the group page's type text
    const char* tile;  // as the tile shows it
  } cases[] = {
      {0, 0, 1, "", ""},
      {1, 0, 1, "EM", "EM"},
      {2, 0, 1, "HID", "HID"},
      {3, 0, 1, "LV", "LV"},
      {4, 0, 1, "INC", "INC"},
      {5, 0, 1, "CONV", "CONV"},
      {6, 0, 1, "LED", "LED"},
      {7, 0, 0, "", ""},
      {240, 0, 1, "BLIND", "BLIND"},
      {254, 0, 1, "MSensor", "MSensor"},
      {99, 0, 0, "", ""},
      {8, 0x02, 1, "DT8-Tc", "DT8-Tc"},
      {8, 0x01, 1, "DT8-XY", "DT8-XY"},
      {8, 0x04, 1, "DT8-RGB", "DT8-RGB"},
      {8, 0x03, 1, "DT8-Tc/XY", "DT8-Mult"},
      {8, 0xE3, 1, "DT8-RGB/Tc/XY", "DT8-Mult"},
      {8, 0x00, 1, "DT8-", "DT8-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.features));
    char text[64] = "x";
    EXPECT_EQ(AddressPage::GetDeviceTypeText(c.type, c.features, text, sizeof text), c.has);
    EXPECT_STREQ(text, c.page);
    Data().m_tDALIBusA.bDeleteAllDevicesFromList();
    DALIBallast* d = Device(0, 3, c.type, 0, c.features);
    DeviceSelector sel(
        [](const DALIBallast* b, char* t, int n) {
          return AddressPage::GetDeviceTypeText(b->m_u8DeviceType, b->m_u8ColourFeatures, t, n) == 1;
        },
        true);
    char tile[64] = "x";
    sel.bTileTypeText(d, tile, sizeof tile);
    EXPECT_STREQ(tile, c.tile);
  }
}

// The drag through the real pen messages: a drop on the list adds the device
// at the cursor once; a drop beside it adds nothing; a press beside the tile
// starts no drag and shows no drag image.
TEST_F(Selector, DraggingTheTileOntoTheListAddsItsDeviceOnce) {
  Data().m_u32NumberingFromOne = 0;
  Device(0, 4, 6);
  Device(1, 2, 6, 2);
  AddressWnd sheet;
  ASSERT_TRUE(sheet.bCreateEmbedded(&Host().MainWnd()));
  AddressPage& page = *sheet.ptPage();
  MWnd* list = page.GetDlgItem(ADDRPAGE_LIST);
  ASSERT_NE(list, nullptr);
  const MRect tile = page.m_tSel.rcTile();
  ASSERT_GT(tile.right - tile.left, 50);
  ASSERT_EQ(page.GetNoOfAddr(), 0);  // group 0: nobody yet on bus A

  // A press beside the tile (on the page's free area) starts nothing.
  bool dragImage = true;
  Host().PenDown(tile.left - 3, tile.bottom + 3).Call([&] { dragImage = g_bDoDragDrop; });
  Host().PenMove(list->m_rcWindow.left + 20, list->m_rcWindow.top + 20);
  Host().PenUp(list->m_rcWindow.left + 20, list->m_rcWindow.top + 20);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(dragImage);
  EXPECT_EQ(page.GetNoOfAddr(), 0);

  // A drag onto the list: the image follows the pen, the drop adds A4.
  bool during = false;
  int trackX = 0, trackY = 0;
  const int cx = (tile.left + tile.right) / 2, cy = (tile.top + tile.bottom) / 2;
  const int lx = (list->m_rcWindow.left + list->m_rcWindow.right) / 2;
  const int ly = (list->m_rcWindow.top + list->m_rcWindow.bottom) / 2;
  Host().PenDown(cx + 4, cy + 2).PenMove(lx, ly).Call([&] {
    during = g_bDoDragDrop;
    trackX = g_iTrackX;
    trackY = g_iTrackY;
    // The drag image beside the screen, when the screen could be saved.
    const std::string path = SaveScreen("drag");
    if (!path.empty())
      cairo_surface_write_to_png(ptGetDragImageSurface(),
                                 (path.substr(0, path.size() - 4) + ".image.png").c_str());
  });
  Host().PenUp(lx, ly);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(during);
  EXPECT_FALSE(g_bDoDragDrop);
  // The image's centre keeps the pen's offset from the tile's centre (one
  // pixel lower on the group pages).
  EXPECT_EQ(trackX, lx - 4);
  EXPECT_EQ(trackY, ly - 1);
  ASSERT_EQ(page.GetNoOfAddr(), 1);
  EXPECT_EQ(page.GetAddr(0), 4);
  EXPECT_EQ(page.GetDlgItemNumberOfItems(ADDRPAGE_LIST), 1);

  // The same device again, then a drop beside the list: still one row.
  DragTileTo(page.m_tSel, list);
  DragTileTo(page.m_tSel, list->m_rcWindow.left - 30, list->m_rcWindow.top + 5);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.GetNoOfAddr(), 1);
  // After the next arrow the drop adds B2 (device 66) below A4.
  TapCtrl(page, SELECTOR_NEXT);
  DragTileTo(page.m_tSel, list);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_EQ(page.GetNoOfAddr(), 2);
  EXPECT_EQ(page.GetAddr(1), 66);
  char row[100];
  page.m_tSel.vRowText(66, ROW_COLON, row, sizeof row);
  EXPECT_STREQ(row, "Address B2: LED");
  SaveScreen();
  sheet.DestroyWindow();
}

}  // namespace
