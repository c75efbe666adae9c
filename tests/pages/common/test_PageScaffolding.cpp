// The shared page scaffolding through the real message path: a page built
// from a compiled test template, its controls tapped by id, the main
// window's footer notification and the message box answered by taps, the
// device list over the data model's device tables, the one-page sheet, and
// the keyboard the data model's naming walk edits names on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DeviceListAdapter.h"
#include "MKeybWnd.h"
#include "MNumPad.h"
#include "MOnePageSheet.h"
#include "MPageDlg.h"
#include "MSystemMgr.h"
#include "PageFixture.h"
#include "PageFooter.h"
#include "PagePrompts.h"

extern const u8 g_au8ScaffoldResource[];

namespace {

enum { kPage = 900, kLock = 901, kName = 902, kDevices = 903 };

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// A page on the scaffolding: the check box mirrors the panel lock, OK-less
// leaving asks to save it, the list shows the installed devices and a
// chosen row hands its device number over in the data model.
class ScaffoldPage : public MPageDlg {
 public:
  ScaffoldPage() { m_pu8ResourceBlob = g_au8ScaffoldResource; }
  bool m_bSaveWorks = true;
  bool m_bRecallMaxOnOk = false;
  DeviceListAdapter m_tDevices{kDevices};

  // OK recalls the maximum level of group 4 on bus A.
  bool OnCloseDialog(int code) override {
    if (code == MDLG_OK && m_bRecallMaxOnOk)
      (void)ptGetAppData()->u32SendDALICommand(DALI_BUS_A, DALI_RECALL_MAX_LEVEL, 0, ADDR_GROUP, 4,
                                               DALI_FLAG_STANDARD);  // its frame is what the test reads
    return MPageDlg::OnCloseDialog(code);
  }

  const tagPAGECTRL* ptUsedControls(int* count) const override {
    static const tagPAGECTRL kUsed[] = {
        {kLock, MFW_CLASS_CHECKBOX}, {kName, MFW_CLASS_STATICTEXT}, {kDevices, MFW_CLASS_LIST}};
    *count = 3;
    return kUsed;
  }

 protected:
  bool OnInitDialog() override {
    if (MListCtrl* list = ptCtrl<MListCtrl>(kDevices)) list->SetRowHeight(24);
    SetDlgItemColumnWidth(kDevices, 0, MLIST_AUTO_WIDTH);
    return MPageDlg::OnInitDialog();
  }
  void vFillControls() override {
    MdimoraAppData* data = ptGetAppData();
    SetDlgItemCheck(kLock, data->m_u8PanelLock != 0, false);
    m_tDevices.i32Fill(this, data);
  }
  bool bHasUnsavedChanges() override {
    return (GetDlgItemCheck(kLock) != 0) != (ptGetAppData()->m_u8PanelLock != 0);
  }
  bool bSaveChanges() override {
    if (!m_bSaveWorks) return false;
    ptGetAppData()->m_u8PanelLock = GetDlgItemCheck(kLock) ? 1 : 0;
    return true;
  }
  i64 i64OnPageNotify(u16 code, i64 lParam) override {
    if (m_tDevices.bOnNotify(code, lParam)) return 0;
    if (code == NN_LIST_SELECTED && lParam) {
      const tagMLISTCELL* c = reinterpret_cast<const tagMLISTCELL*>(lParam);
      if (c->u32Id == kDevices) ptGetAppData()->m_u32PageHandOver = m_tDevices.i32DeviceAt(c->i32Row);
    }
    return MPageDlg::i64OnPageNotify(code, lParam);
  }
};

class Scaffolding : public PageTest {
 protected:
  // A device in the data model's tables of bus 0 or 1, with a name.
  DALIBallast* Device(int bus, u8 shortAddress, u8 type, const char* name) {
    MDALIBusEx& b = bus ? Data().m_tDALIBusB : Data().m_tDALIBusA;
    DALIBallast* d = b.AddDevice(255, shortAddress, type, 0);
    EXPECT_NE(d, nullptr);
    if (d) std::snprintf(d->m_szText1, sizeof d->m_szText1, "%s", name);
    return d;
  }
  // A tap on a row of the page's list.
  void TapRow(ScaffoldPage& page, int row) {
    QueueTapRow([&page] { return page.ptCtrl<MListCtrl>(kDevices); }, row);
  }
};

// ---- the fixture ------------------------------------------------------------------

TEST_F(Scaffolding, APageRunsModallyAndItsTappedOkReachesTheSimulatorsGear) {
  StartWithSimulator("gear A short=1 type=6 groups=4 level=0\ngear A short=2 type=6 groups=1 level=0\n");
  ScaffoldPage page;
  page.m_bRecallMaxOnOk = true;
  WhenModal(kPage).Wait(20).Call([&] { SaveScreen(); });
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(page, kPage), MDLG_OK);
  EXPECT_FALSE(Host().PassLimitHit());
  EXPECT_EQ(Frames(0), "8905");
  EXPECT_EQ(Frames(1), "");
  // The gear in the order of the installation: short 1 in group 4, short 2 not.
  ASSERT_EQ(Sim().nGear(0), 2u);
  EXPECT_EQ(Sim().tGear(0, 0).u8Level, 254);
  EXPECT_EQ(Sim().tGear(0, 1).u8Level, 0);
}

// ---- the footer ------------------------------------------------------------------

TEST(PageFooter, OnlyTheReleaseOfHomeOrSettingsAsksThePageWhetherItMayBeLeft) {
  struct {
    const char* what;
    u16 code;
    i64 lParam;
    bool pageLets;
    i64 answer;
    bool asked;
  } cases[] = {
      {"home, page lets go", NN_SKW_RELEASED, FOOTER_KEY_HOME, true, 1, true},
      {"settings, page lets go", NN_SKW_RELEASED, FOOTER_KEY_SETTINGS, true, 1, true},
      {"home, page stays", NN_SKW_RELEASED, FOOTER_KEY_HOME, false, 0, true},
      {"previous page", NN_SKW_RELEASED, FOOTER_KEY_PREV, true, 0, false},
      {"home with an upper word", NN_SKW_RELEASED, FOOTER_KEY_HOME | (1 << 16), true, 0, false},
      {"home pressed, not released", NN_SKW_PRESSED, FOOTER_KEY_HOME, true, 0, false},
      {"home clicked as a button", NN_CLICKED, FOOTER_KEY_HOME, true, 0, false},
      {"another key", NN_SKW_RELEASED, FOOTER_KEY_NEXT_CARD, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool asked = false;
    EXPECT_EQ(i64AnswerFooter(c.code, c.lParam, [&] { return asked = true, c.pageLets; }), c.answer);
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(PageFooter, ASheetsTableGivesItsThreeSlots) {
  struct {
    int slot;
    bool known;
    u32 id, style, image, pressed;
    i32 x;
  } cases[] = {{0, true, 0, 0, 0, 0, 0},
               {1, true, 5038, 260, 5031, 5338, 598},
               {2, true, 5037, 260, 5024, 5337, 731},
               {3, false, 0, 0, 0, 0, 0},
               {-1, false, 0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    u32 id = 99, style = 99, image = 99, pressed = 99;
    i32 x = 99;
    const u8* text = U("x");
    EXPECT_EQ(bFooterSlot(g_tFooterCards, c.slot, &id, &style, &text, &image, &pressed, &x), c.known);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(style, c.style);
    EXPECT_EQ(image, c.image);
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(text, nullptr);
  }
  u32 id = 99;
  for (int slot = 0; slot < FOOTER_SLOTS; ++slot) {
    EXPECT_TRUE(bFooterSlot(g_tFooterNone, slot, &id, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 0u);
  }
}

// ---- the page base -------------------------------------------------------------

TEST_F(Scaffolding, ControlsAreReachedOnlyAsTheClassTheirTemplateBuilt) {
  ScaffoldPage page;
  ASSERT_TRUE(page.CreateModeless(&Host().MainWnd(), kPage, 8));
  EXPECT_NE(page.ptCtrl<MCheckBox>(kLock), nullptr);
  EXPECT_NE(page.ptCtrl<MTextCtrl>(kName), nullptr);
  EXPECT_NE(page.ptCtrl<MListCtrl>(kDevices), nullptr);
  EXPECT_NE(page.ptCtrl<MButton>(MDLG_OK), nullptr);
  // Another class, or an id the template lacks, is no control.
  EXPECT_EQ(page.ptCtrl<MButton>(kLock), nullptr);
  EXPECT_EQ(page.ptCtrl<MComboBox>(kDevices), nullptr);
  EXPECT_EQ(page.ptCtrl<MCheckBox>(kName), nullptr);
  EXPECT_EQ(page.ptCtrl<MButton>(4711), nullptr);
  EXPECT_NE(page.ptCtrlOfClass(kName, MFW_CLASS_STATICTEXT), nullptr);
  EXPECT_EQ(page.ptCtrlOfClass(kName, MFW_CLASS_EDITTEXT), nullptr);
  page.DestroyWindow();
}

TEST_F(Scaffolding, ThePageFillsItsControlsFromTheDataModelAndRefreshesThem) {
  Data().m_u8PanelLock = 1;
  ScaffoldPage page;
  ASSERT_TRUE(page.CreateModeless(&Host().MainWnd(), kPage, 8));
  EXPECT_EQ(page.GetDlgItemCheck(kLock), 1);
  Data().m_u8PanelLock = 0;
  Device(0, 2, 6, "Hall");
  page.vRefreshControls();
  EXPECT_EQ(page.GetDlgItemCheck(kLock), 0);
  EXPECT_EQ(page.GetDlgItemNumberOfItems(kDevices), 1);
  page.DestroyWindow();
}

// The main window's footer notification reaches the page, which asks to save
// a tapped change; the box is answered by a tap.
TEST_F(Scaffolding, LeavingAChangedPageAsksToSaveIt) {
  struct {
    const char* what;
    bool change;
    u32 key;
    int button;  // the box's button tapped, 0: no box expected
    bool saveWorks;
    i64 answer;
    u8 lockAfter;
  } cases[] = {
      {"unchanged leaves without asking", false, FOOTER_KEY_HOME, 0, true, 1, 0},
      {"yes saves and leaves", true, FOOTER_KEY_HOME, PAGE_ANSWER_YES, true, 1, 1},
      {"yes with a failing save stays", true, FOOTER_KEY_SETTINGS, PAGE_ANSWER_YES, false, 0, 0},
      {"no leaves without saving", true, FOOTER_KEY_SETTINGS, PAGE_ANSWER_NO, true, 1, 0},
      {"cancel stays without saving", true, FOOTER_KEY_HOME, PAGE_ANSWER_CANCEL, true, 0, 0},
      {"previous page is not a leave", true, FOOTER_KEY_PREV, 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Data().m_u8PanelLock = 0;
    ScaffoldPage page;
    page.m_bSaveWorks = c.saveWorks;
    ASSERT_TRUE(page.CreateModeless(&Host().MainWnd(), kPage, 8));
    if (c.change) {
      TapCtrl(page, kLock);
      ASSERT_TRUE(Host().RunScript());
      ASSERT_EQ(page.GetDlgItemCheck(kLock), 1);
    }
    bool boxShown = false;
    if (c.button) {
      Host().When([] { return ptModalCtrl(PAGE_ANSWER_YES) != nullptr; }).Call([&] { boxShown = true; });
      // The box is drawn in the pass after it opened.
      Host().Wait(40).Call([&] {
        if (c.button == PAGE_ANSWER_YES && c.saveWorks) SaveScreen("question");
      });
      TapId(c.button);
    }
    Host().SetPassLimit(300);
    EXPECT_EQ(page.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, c.key), c.answer);
    EXPECT_FALSE(Host().PassLimitHit());
    EXPECT_EQ(boxShown, c.button != 0);
    EXPECT_EQ(Data().m_u8PanelLock, c.lockAfter);
    page.DestroyWindow();
  }
}

// ---- the device list -------------------------------------------------------------

TEST_F(Scaffolding, TheDeviceListShowsTheDevicesOfItsTypeAndAChosenRowNamesOne) {
  Device(1, 3, 6, "Stairs");
  Device(0, 5, 1, "Exit");
  Device(0, 0, 6, "Hall");
  ScaffoldPage page;
  ASSERT_TRUE(page.CreateModeless(&Host().MainWnd(), kPage, 8));
  // Bus A first in address order, then bus B (+ 64).
  ASSERT_EQ(page.m_tDevices.i32Count(), 3);
  EXPECT_EQ(page.GetDlgItemNumberOfItems(kDevices), 3);
  EXPECT_EQ(page.m_tDevices.i32DeviceAt(0), 0);
  EXPECT_EQ(page.m_tDevices.i32DeviceAt(1), 5);
  EXPECT_EQ(page.m_tDevices.i32DeviceAt(2), 67);
  EXPECT_EQ(page.m_tDevices.i32DeviceAt(3), -1);
  EXPECT_EQ(page.m_tDevices.i32RowOf(67), 2);
  EXPECT_STREQ(page.m_tDevices.ptDeviceAt(1)->m_szText1, "Exit");
  page.RedrawWindow();
  Host().Run(2);
  SaveScreen("list");

  Data().m_u32PageHandOver = -1;
  TapRow(page, 2);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_u32PageHandOver, 67);

  // Only the emergency units (type 1).
  DeviceListAdapter units(kDevices, 1);
  EXPECT_EQ(units.i32Fill(&page, &Data()), 1);
  EXPECT_EQ(units.i32DeviceAt(0), 5);
  page.DestroyWindow();
}

TEST_F(Scaffolding, TheDeviceListDrawsItsRowsAndIgnoresOtherNotifications) {
  Device(0, 0, 6, "Hall");
  ScaffoldPage page;
  ASSERT_TRUE(page.CreateModeless(&Host().MainWnd(), kPage, 8));
  // Another list's draw request, a row past the end and other codes are not drawn.
  tagMLISTCELL other = {};
  other.u32Id = 4711;
  EXPECT_FALSE(page.m_tDevices.bOnNotify(NN_DRAWITEM, reinterpret_cast<i64>(&other)));
  EXPECT_FALSE(page.m_tDevices.bOnNotify(NN_DRAWITEM, 0));
  tagMLISTCELL past = {};
  past.u32Id = kDevices;
  past.i32Row = 7;
  EXPECT_TRUE(page.m_tDevices.bOnNotify(NN_DRAWITEM, reinterpret_cast<i64>(&past)));
  EXPECT_FALSE(page.m_tDevices.bOnNotify(NN_CLICKED, reinterpret_cast<i64>(&past)));
  // The row with a device differs from the empty one below it once drawn.
  page.RedrawWindow();
  Host().Run(2);
  auto* list = page.ptCtrl<MListCtrl>(kDevices);
  ASSERT_NE(list, nullptr);
  const MRect& r = list->m_rcWindow;
  const int pitch = list->m_i32RowHeight + list->m_i32RowGap;
  const int top = r.top + (list->m_bHeaderShown ? list->m_i32HeaderHeight : 0) + 2;
  MRect row0 = {r.left + 2, top, r.left + 60, top + pitch - 4};
  MRect row1 = {r.left + 2, top + pitch, r.left + 60, top + 2 * pitch - 4};
  EXPECT_NE(HeadlessHost::RegionHash(row0), HeadlessHost::RegionHash(row1));
  page.DestroyWindow();
}

// ---- the one-page sheet -----------------------------------------------------------

class OneCardSheet : public MOnePageSheet {
 public:
  OneCardSheet() : MOnePageSheet(U("Network"), 5123, g_tFooterCards) {}
  MWnd* m_pMade = nullptr;

 protected:
  MWnd* ptCreatePage(const MRect& r) override {
    MWnd* w = new MWnd;
    w->Create(this, 500, r.left, r.top, r.right - r.left, r.bottom - r.top, U(""), MWS_VISIBLE | MWS_ENABLED);
    m_pMade = w;
    return w;
  }
};

TEST_F(Scaffolding, TheOnePageSheetShowsItsOnePageUnderItsCard) {
  OneCardSheet sheet;
  ASSERT_TRUE(sheet.Create(&Host().MainWnd(), 67, 0, 0, 800, 405, U(""), MWS_VISIBLE | MWS_ENABLED));
  sheet.SetActivePage(0, 0, true);
  Host().Run(2);
  SaveScreen();
  EXPECT_EQ(sheet.GetNumberOfPages(), 1);
  EXPECT_NE(sheet.m_pMade, nullptr);
  EXPECT_EQ(sheet.GetPageWnd(), sheet.m_pMade);
  int extra = 1;
  EXPECT_STREQ(reinterpret_cast<const char*>(sheet.GetCardText(0, 0, &extra)), "Network");
  EXPECT_EQ(sheet.GetCardText(1, 0, &extra), nullptr);
  EXPECT_EQ(sheet.GetHelpPageID(0, 0), 5123);
  EXPECT_TRUE(sheet.OnClosePropSheet());
  // There is no other page to change to.
  EXPECT_EQ(sheet.SetActivePage(1, 0, true), 0);
  sheet.ChangePage(true);
  EXPECT_EQ(sheet.GetActivePage(), 0);
  EXPECT_EQ(sheet.GetPageWnd(), sheet.m_pMade);
  u32 id = 0;
  EXPECT_TRUE(sheet.ExtButtons(2, &id, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(id, 5037u);
  sheet.DestroyWindow();
}

// ---- the prompts -----------------------------------------------------------------

TEST_F(Scaffolding, ThePinPromptReadsTheNumberTypedOnTheNumericPad) {
  struct {
    const char* what;
    std::vector<int> digits;
    int button;
    bool ok;
    u32 pin;
  } cases[] = {{"OK", {3, 9, 4, 1}, MDLG_OK, true, 3941},
               {"OK without digits", {}, MDLG_OK, true, 0},
               {"Esc", {1, 2}, MDLG_CANCEL, false, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string caption;
    WhenModal(MNUMPAD_TEMPLATE);
    for (int d : c.digits) TapId(MNUMPAD_ID_DIGIT0 + d);
    Host().Call([&] {
      auto* pad = dynamic_cast<MNumPad*>(theSystem.GetSysModalWnd());
      if (pad) caption = reinterpret_cast<const char*>(pad->GetCaptionText());
      if (c.ok && !c.digits.empty()) SaveScreen("pad");
    });
    TapId(c.button);
    u32 pin = 77;
    EXPECT_EQ(bAskPin(&Host().MainWnd(), &pin), c.ok);
    EXPECT_FALSE(Host().PassLimitHit());
    EXPECT_EQ(pin, c.pin);
    // A PIN is masked: the caption's text stays, one star for each digit
    // typed, no digit.
    EXPECT_EQ(caption, "PIN " + std::string(c.digits.size(), '*'));
  }
}

}  // namespace
