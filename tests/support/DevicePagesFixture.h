// The fixture of the group and zone page tests: the page fixture with the
// pages created as the main window's embedded 800 x 405 page, pen drags from
// the address selector's tile, taps on list rows, and the simulator's gear
// groups.
#pragma once
#include <unistd.h>

#include <string>

#include "DeviceSelector.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "PageFixture.h"

class DevicePagesTest : public PageTest {
 protected:
  // The texts the tests read are the English ones (language 1 of
  // resource/application/languages.txt).
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
  }
  // A device in the data model's table of bus 0 or 1.
  DALIBallast* Device(int bus, u8 shortAddress, u8 type, u16 groups = 0, u8 features = 0) {
    MDALIBusEx& b = bus ? Data().m_tDALIBusB : Data().m_tDALIBusA;
    DALIBallast* d = b.AddDevice(255, shortAddress, type, features);
    EXPECT_NE(d, nullptr);
    if (d) d->m_u16GroupMask = groups;
    return d;
  }
  // The panel's device records as the simulator's gear are (bus, short,
  // type, groups), so that a page opens on what the gear holds.
  void RecordsFromGear() {
    for (int bus = 0; bus < 2; ++bus)
      for (size_t i = 0; i < Sim().nGear(bus); ++i) {
        const tagSimGear g = Sim().tGear(bus, i);
        Device(bus, g.u8Short, g.u8DeviceType, g.u16Groups, g.u8ColourFeatures);
      }
  }
  // The group mask of the simulator's gear with that short address (-1: none).
  int GearGroups(int bus, int shortAddress) {
    for (size_t i = 0; i < Sim().nGear(bus); ++i)
      if (Sim().tGear(bus, i).u8Short == shortAddress) return Sim().tGear(bus, i).u16Groups;
    return -1;
  }
  int GearLevel(int bus, int shortAddress) {
    for (size_t i = 0; i < Sim().nGear(bus); ++i)
      if (Sim().tGear(bus, i).u8Short == shortAddress) return Sim().tGear(bus, i).u8Level;
    return -1;
  }
  // A pen drag from the middle of the tile to the middle of a window (or a
  // point), through two moves.
  void DragTileTo(const DeviceSelector& sel, int x, int y) {
    const MRect t = sel.rcTile();
    const int cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
    Host().PenDown(cx, cy).PenMove((cx + x) / 2, (cy + y) / 2).PenMove(x, y).PenUp(x, y);
  }
  void DragTileTo(const DeviceSelector& sel, MWnd* target) {
    ASSERT_NE(target, nullptr);
    DragTileTo(sel, (target->m_rcWindow.left + target->m_rcWindow.right) / 2,
               (target->m_rcWindow.top + target->m_rcWindow.bottom) / 2);
  }
  // A tap on a row of a list of the page.
  void TapRow(MDialogTmplWnd& page, int listId, int row) {
    QueueTapRow([&page, listId] { return dynamic_cast<MListCtrl*>(page.GetDlgItem(listId)); }, row);
  }
  // Taps next (or previous) n times in the open group selection dialog, then OK.
  // With a screen name the dialog's screen is saved before OK.
  void ChooseInGroupSelect(int steps, bool next = true, const std::string& screen = "") {
    WhenModal(267);
    for (int i = 0; i < steps; ++i) TapId(next ? 1152 : 1151);
    if (!screen.empty()) Host().Call([this, screen] { SaveScreen(screen); });
    TapId(100);
  }
};
