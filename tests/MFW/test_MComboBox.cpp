// Combo boxes and bitmap controls driven through the framework's router:
// where the list opens, picking an item, closing without a pick, the field's
// text, a combo box that goes while its list is open, and image drawing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BackBuffer.h"
#include "HeadlessHost.h"
#include "MBitmapCtrl.h"
#include "MComboBox.h"
#include "MControlRegistry.h"
#include "MDialogTmplWnd.h"
#include "NotifyRecorder.h"
#include "TempDir.h"
#include "TemplateBlob.h"

namespace {

constexpr u32 kOn = MWS_VISIBLE | MWS_ENABLED;
// The field spans x 300 to 500. An open list is expected to keep that left edge and width, so only
// its top and height vary between the cases.
constexpr int kL = 300, kW = 200, kH = 40;
constexpr u16 kId = 66;

// A copy of the cell data behind a notification. Copying lets a test look at it after the callback
// has returned, without relying on the sender's cell still being there.
struct Record {
  u16 code;
  u32 id;
  int row;
  MRect rect;
};

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.Create(&host.MainWnd(), 1, 0, 0, 800, 480, T(""), kOn);
    // Only these four codes have their lParam read as a list cell. Others must be left out of the
    // cast, as their lParam need not point to a tagMLISTCELL.
    parent.m_onNotify = [this](u16 code, i64 lParam) {
      if (code == NN_DRAWITEM || code == NN_LIST_SELECTED || code == NN_LIST_DESELECTED ||
          code == NN_DRAWCOMBOTEXT) {
        const tagMLISTCELL* r = reinterpret_cast<const tagMLISTCELL*>(lParam);
        records.push_back({code, r->u32Id, r->i32Row, r->rect});
      }
    };
  }
  // Row height and item count are set before the window exists. The first drawing is then run
  // through and both logs are emptied, so a test sees only the notifications it causes itself.
  void Make(MComboBox& combo, int top, int items) {
    combo.m_List.SetRowHeight(30);
    combo.m_List.m_i32Items = items;
    combo.Create(&parent, kId, kL, top, kW, kH, T(""), kOn);
    combo.RedrawWindow();
    host.Run(1);
    parent.Clear();
    records.clear();
  }
  // Opens the list with a real tap in the middle of the field's height. A failed ASSERT here
  // leaves only this helper, not the calling test.
  void Open(MComboBox& combo) {
    host.Tap(kL + 100, combo.m_rcWindow.top + kH / 2);
    ASSERT_TRUE(host.RunScript());
    ASSERT_TRUE(combo.IsListShown());
  }
  // Whether nothing of an open list is left in the system manager.
  static void ExpectClosed(MComboBox& combo) {
    EXPECT_FALSE(combo.IsListShown());
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    EXPECT_EQ(theSystem.m_pCaptureWnd, nullptr);
    EXPECT_FALSE(MfwIsWindowAlive(&combo.m_List));
    EXPECT_FALSE(HasTimer(&combo.m_List.m_ScrollBar, MSCROLLBAR_TIMER_REPEAT));
  }
  // The pointers lead into records, so they hold only until the next matching notification is
  // appended or records is cleared.
  std::vector<const Record*> Of(u16 code) const {
    std::vector<const Record*> v;
    for (const Record& r : records)
      if (r.code == code) v.push_back(&r);
    return v;
  }

  HeadlessHost host;
  NotifyRecorder parent;
  std::vector<Record> records;
};

TEST_F(ComboTest, TheListOpensOverTheFieldInsideTheScreen) {
  // Rows are 30 high and the list is centred on the field, then moved or cut to fit. With top 200
  // the centre is 220, so 5 items (150) give 145 to 295, a limit of 100 gives 170 to 270, and no
  // items give an empty list at 220. With top 420 the centred list would be 365 to 515, so it
  // moves up 35 to end at 480. A limit of 0 means no limit.
  struct Case {
    const char* name;
    int top, items, limit;
    MRect list;
    bool bar;
  } cases[] = {
      {"5 items centred on the field", 200, 5, 0, {kL, 145, kL + kW, 295}, false},
      {"20 items: the screen high less one, with a bar", 10, 20, 0, {kL, 0, kL + kW, 479}, true},
      {"near the bottom: ends on the last line", 420, 5, 0, {kL, 330, kL + kW, 480}, false},
      {"height limit", 200, 5, 100, {kL, 170, kL + kW, 270}, true},
      {"no items", 200, 0, 0, {kL, 220, kL + kW, 220}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MComboBox combo;
    combo.m_i32ListHeightLimit = c.limit;
    Make(combo, c.top, c.items);
    Open(combo);
    const MRect& r = combo.m_List.m_rcWindow;
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{c.list.left, c.list.top, c.list.right, c.list.bottom}));
    EXPECT_EQ(combo.m_List.m_pVScrollBar != nullptr, c.bar);
    EXPECT_EQ(theSystem.GetSysModalWnd(), &combo.m_List);
    EXPECT_EQ(theSystem.m_pCaptureWnd, &combo);

    // Released outside the list: closed, nobody told, the selection kept.
    const int before = combo.m_List.GetSelectedItem();
    // x 50 is left of the list's edge at 300 in every case, so this tap can't hit a row.
    host.Tap(50, 50);
    ASSERT_TRUE(host.RunScript());
    ExpectClosed(combo);
    EXPECT_TRUE(Of(NN_LIST_SELECTED).empty());
    EXPECT_EQ(combo.m_List.GetSelectedItem(), before);
    combo.DestroyWindow();
  }
}

TEST_F(ComboTest, PickingAnItemClosesTheListAndTellsTheParent) {
  MComboBox combo;
  Make(combo, 200, 5);  // the list at y 145, rows from 146, 30 high
  Open(combo);
  host.Run(2);  // the list draws
  ASSERT_FALSE(Of(NN_DRAWITEM).empty());
  // The rows are drawn by the inner list, but the parent must see the combo box's id, since that
  // is the only id it knows.
  for (const Record* r : Of(NN_DRAWITEM)) EXPECT_EQ(r->id, kId);
  parent.Clear();
  records.clear();

  // y is 221, the middle of the third row (206 to 235), which is row 2 because rows count from 0.
  host.Tap(kL + 100, 146 + 2 * 30 + 15);
  ASSERT_TRUE(host.RunScript());
  ASSERT_EQ(Of(NN_LIST_SELECTED).size(), 1u);
  EXPECT_EQ(Of(NN_LIST_SELECTED)[0]->id, kId);
  EXPECT_EQ(Of(NN_LIST_SELECTED)[0]->row, 2);
  EXPECT_EQ(combo.m_List.GetSelectedItem(), 2);
  ExpectClosed(combo);
  // The list's own press and pass reports stay with the combo box.
  for (const Heard& h : parent.m_heard) {
    EXPECT_NE(h.code, NN_LIST_ITEMDOWN);
    EXPECT_NE(h.code, NN_LIST_PASSBEGIN);
    EXPECT_NE(h.code, NN_LIST_ROWDONE);
  }
}

TEST_F(ComboTest, TheFieldTextIsDrawnByTheParentOnlyWhileTheListIsClosed) {
  MComboBox combo;
  Make(combo, 200, 5);
  // The selection is made while the list is closed, so the row reported for the field's text comes
  // from the list's stored selection, not from a tap.
  combo.m_List.SelectItem(3);
  EXPECT_TRUE(combo.RedrawText(false));
  ASSERT_EQ(Of(NN_DRAWCOMBOTEXT).size(), 1u);
  EXPECT_EQ(Of(NN_DRAWCOMBOTEXT)[0]->id, kId);
  EXPECT_EQ(Of(NN_DRAWCOMBOTEXT)[0]->row, 3);
  const MRect& a = Of(NN_DRAWCOMBOTEXT)[0]->rect;
  // The field is 300 to 500 by 200 to 240. The text area starts 27 pixels in from the left, 1 from
  // the top, and stops 1 short of the right and 3 short of the bottom.
  EXPECT_EQ((std::vector<int>{a.left, a.top, a.right, a.bottom}),
            (std::vector<int>{kL + 27, 201, kL + kW - 1, 237}));

  Open(combo);
  host.Run(2);
  records.clear();
  // The result is dropped on purpose: this call uses up the drawing done so far, so the check
  // below speaks only of RedrawText.
  HeadlessHost::DrewSomething();
  EXPECT_FALSE(combo.RedrawText(false));
  EXPECT_FALSE(HeadlessHost::DrewSomething());
  EXPECT_TRUE(Of(NN_DRAWCOMBOTEXT).empty());
  combo.HideList();
}

TEST_F(ComboTest, AComboBoxThatGoesWhileOpenTakesItsListAlong) {
  // Both combo boxes are allocated with make_unique; heap only chooses whether the object is
  // deleted outright or destroyed as a window and kept.
  struct Case {
    const char* name;
    bool heap;
  } cases[] = {{"destroyed", false}, {"deleted without being destroyed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto combo = std::make_unique<MComboBox>();
    // 20 rows need 600 pixels, more than the screen has, so the list gets the scroll bar whose
    // timer this test depends on.
    Make(*combo, 10, 20);
    Open(*combo);
    // Hold the list's down arrow: the bar's repeat timer runs.
    host.PenDown(477, 465).Wait(200);
    ASSERT_TRUE(host.RunScript());
    ASSERT_TRUE(HasTimer(&combo->m_List.m_ScrollBar, MSCROLLBAR_TIMER_REPEAT));
    // The address is taken while the combo box still exists. After the reset it serves only as a
    // key for the alive check and is not followed.
    const MWnd* list = &combo->m_List;
    if (c.heap) {
      combo.reset();
    } else {
      combo->DestroyWindow();
      // The second call checks that destroying an already destroyed combo box changes nothing.
      combo->DestroyWindow();
      ExpectClosed(*combo);
    }
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    EXPECT_EQ(theSystem.m_pCaptureWnd, nullptr);
    EXPECT_FALSE(MfwIsWindowAlive(list));
    // The pen goes on, timers tick: nothing reaches the gone list.
    host.PenUp(477, 465).Tap(400, 300).Wait(500);
    ASSERT_TRUE(host.RunScript());
  }
}

// With every modal slot taken, the list can't get an entry of its own. HideList must then not
// remove the top entry, which belongs to another window; the top index stays at the last slot.
TEST_F(ComboTest, AFullModalStackKeepsOtherWindowsEntries) {
  MWnd modal[MFW_SYSMODAL_SLOTS];
  for (MWnd& w : modal) {
    w.Create(&parent, 5, 0, 0, 10, 10, T(""), kOn);
    ASSERT_TRUE(theSystem.SetSysModal(&w));
  }
  MComboBox combo;
  Make(combo, 200, 5);
  combo.ShowList();
  combo.HideList();
  EXPECT_EQ(theSystem.GetSysModalWnd(), &modal[MFW_SYSMODAL_SLOTS - 1]);
  EXPECT_EQ(theSystem.m_i32SysModalTop, MFW_SYSMODAL_SLOTS - 1);
  combo.DestroyWindow();
  for (MWnd& w : modal) w.DestroyWindow();
}

TEST_F(ComboTest, BitmapControlsDrawTheirImageAtTheTopLeft) {
  TempDir dir;
  // The parent's background is 0xE0, pure red in the 3-3-2 colour byte. The transparent key is
  // 255, white, so white pixels give way to red while black ones are kept.
  struct Case {
    const char* name;
    u32 image;
    bool transparent;
    u32 expect;
  } cases[] = {
      {"opaque white", 0xFFFFFF, false, 0xFFFFFF},
      {"transparent white shows the background", 0xFFFFFF, true, HeadlessHost::Rgb(0xE0)},
      {"transparent black stays black", 0x000000, true, 0x000000},
  };
  constexpr int x = 100, y = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MBitmap bmp;
    ASSERT_TRUE(bmp.m_Image.LoadFromFile(T(WriteSolidPng(dir.File("img.png"), 10, 10, c.image).c_str())));
    parent.SetWindowBackgroundColor(0xE0, true);  // red under the control
    MBitmapCtrl ctrl;
    ctrl.Create(&parent, 7, x, y, 40, 40, T(""), kOn);
    ctrl.SetTransparency(c.transparent, 255);
    EXPECT_TRUE(ctrl.SetBitmap(&bmp, 2, true));
    bmp.m_Image.Destroy();  // the control keeps its own reference
    ctrl.RedrawWindow();
    EXPECT_EQ(HeadlessHost::Pixel(x, y), c.expect);
    EXPECT_EQ(HeadlessHost::Pixel(x + 9, y + 9), c.expect);
    // The image covers 100 to 109, so this pixel lies outside it but still inside the 40 x 40
    // control, where the background must show.
    EXPECT_EQ(HeadlessHost::Pixel(x + 10, y + 10), HeadlessHost::Rgb(0xE0));
    ctrl.DestroyWindow();
  }
  MBitmapCtrl bare;
  EXPECT_FALSE(bare.SetBitmap(nullptr, 1, false));
  EXPECT_FALSE(bare.SetBitmap(1010, 5, false));  // no blob, no application
  // The draw mode is stored even though the call failed to find a bitmap.
  EXPECT_EQ(bare.m_u32DrawMode, 5u);
}

TEST_F(ComboTest, ATemplateBuildsTheControlsAndGoesSafelyWithAComboOpen) {
  // The dialog is given a pointer to this blob's data. Declared before the dialog, the blob is
  // also destroyed after it.
  TemplateBlob blob;
  blob.Dialog(400, 255, 300, 200, "Controls",
              {{1, 24, 5, 5, 100, 60, ""},
               {2, 29, 5, 80, 100, 20, ""},
               {3, 30, 120, 5, 20, 100, ""},
               {4, 26, 150, 5, 20, 20, "", 0, 1010}});
  MDialogTmplWnd dlg;
  dlg.m_pu8ResourceBlob = blob.Data();
  dlg.m_u32PlacementFlags = 64;
  ASSERT_TRUE(dlg.Create(&host.MainWnd(), 400, 0, 0, 0, 0, nullptr, kOn));
  EXPECT_NE(dynamic_cast<MListCtrl*>(dlg.GetDlgItem(1)), nullptr);
  EXPECT_NE(dynamic_cast<MScrollbar*>(dlg.GetDlgItem(3)), nullptr);
  auto* bitmap = dynamic_cast<MBitmapCtrl*>(dlg.GetDlgItem(4));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->m_bTransparent, 1);
  auto* combo = dynamic_cast<MComboBox*>(dlg.GetDlgItem(2));
  ASSERT_NE(combo, nullptr);
  combo->m_List.m_i32Items = 30;
  host.Run(2);
  host.TapWindow([&] { return combo; });
  ASSERT_TRUE(host.RunScript());
  ASSERT_TRUE(combo->IsListShown());
  // The dialog goes while its child's list is modal and holds up the capture, so destroying the
  // children has to clear both. The tap that follows lands where the dialog was and must find
  // nothing stale.
  dlg.DestroyWindow();
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  EXPECT_EQ(theSystem.m_pCaptureWnd, nullptr);
  host.Tap(400, 240);
  ASSERT_TRUE(host.RunScript());
}

TEST_F(ComboTest, TemplatesBuildCombosAndBitmapControls) {
  for (u16 code : {MFW_CLASS_COMBO, MFW_CLASS_BITMAPCTRL}) {
    SCOPED_TRACE(code);
    MWnd* w = GetNewWindow(code);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_u16ClassCode, code);
    DeleteWindow(w);
  }
  // A template's bitmap control lets white through.
  MWnd* w = GetNewWindow(MFW_CLASS_BITMAPCTRL);
  // The class's hook is called directly on a window that was never created, which shows that the
  // transparency comes from the hook and not from Create.
  MfwFindControlClass(MFW_CLASS_BITMAPCTRL)->pfnBeforeCreate(w, nullptr);
  EXPECT_EQ(static_cast<MBitmapCtrl*>(w)->m_bTransparent, 1);
  EXPECT_EQ(static_cast<MBitmapCtrl*>(w)->m_u8TransparencyKey, 255);
  DeleteWindow(w);
}

}  // namespace
