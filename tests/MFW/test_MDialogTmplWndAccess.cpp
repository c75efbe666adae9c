// Control access by id for the control kinds with members of their own: a
// template holding one control of each class, every class-bound member
// failing alike on the other classes, on an unknown id and without a
// template, and each member doing its work on the classes it serves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "HeadlessHost.h"
#include "LPath.h"
#include "MBitmapCtrl.h"
#include "MColorPickerCtrl.h"
#include "MComboBox.h"
#include "MControlRegistry.h"
#include "MDialogTmplWnd.h"
#include "MListCtrl.h"
#include "MResource.h"
#include "MScrollbar.h"
#include "MTextCtrl.h"
#include "MValueCtrl.h"
#include "TemplateBlob.h"

namespace {

std::string Text(const u8* s) { return s ? reinterpret_cast<const char*>(s) : "(null)"; }

// One control of each class; the id is the class code minus 20.
enum : int {
  kStatic = 1,
  kEdit = 2,
  kButton = 3,
  kList = 4,
  kBitmap = 6,
  kCheck = 7,
  kValue = 8,
  kCombo = 9,
  kBar = 10,
  kPicker = 15,
  kMissing = 99
};
// The tests walk this list to try each member on each class, so an id that is in the template but
// missing here would go unchecked.
const int kAllIds[] = {kStatic, kEdit, kButton, kList, kBitmap, kCheck, kValue, kCombo, kBar, kPicker};

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MfwSetLanguageIndex(1);
    vSetHomePath(VANTOR_BINARY_DIR "/");  // the controls' images
    m_blob.Dialog(400, 255, 300, 200, "Access",
                  {{kStatic, 21, 5, 5, 40, 10, "static"},
                   {kEdit, 22, 5, 20, 40, 10, "edit"},
                   {kButton, 23, 5, 35, 40, 15, "Push"},
                   {kList, 24, 60, 5, 100, 80, ""},
                   {kBitmap, 26, 5, 55, 20, 20, ""},
                   {kCheck, 27, 5, 80, 60, 12, "Box"},
                   {kValue, 28, 170, 5, 80, 20, ""},
                   {kCombo, 29, 170, 30, 80, 15, ""},
                   {kBar, 30, 260, 5, 15, 100, ""},
                   {kPicker, 35, 5, 110, 250, 85, ""}});
    // Two windows serve the tests: m_w with one control of each class, and m_empty, created from
    // id 499, which the blob does not hold. The second Create has to fail, but its window exists
    // all the same, so TearDown destroys both.
    m_w.m_pu8ResourceBlob = m_blob.Data();
    m_w.m_u32PlacementFlags = MDLG_CENTER;
    ASSERT_TRUE(m_w.Create(&m_host.MainWnd(), 400, 0, 0, 0, 0, nullptr, 3));
    m_empty.m_pu8ResourceBlob = m_blob.Data();
    ASSERT_FALSE(m_empty.Create(&m_host.MainWnd(), 499, 0, 0, 0, 0, nullptr, 3));
    for (int id : kAllIds) ASSERT_NE(m_w.GetDlgItem(id), nullptr) << id;
    // Lets the first painting happen here, so that Draws later sees what the tested call draws and
    // not the start-up.
    m_host.Run(1);
  }
  void TearDown() override {
    m_w.DestroyWindow();
    m_empty.DestroyWindow();
    vSetHomePath("");
  }
  // The cast is not checked, so C must be the class behind the id; SetUp has made sure that the
  // control exists.
  template <class C>
  C* Ctrl(int id) {
    return static_cast<C*>(m_w.GetDlgItem(id));
  }
  // True when the call drew on the screen.
  bool Draws(const std::function<void()>& act) {
    // The first answer is dropped, so that drawing from before the call is not counted; the second
    // then belongs to act alone.
    HeadlessHost::DrewSomething();
    act();
    return HeadlessHost::DrewSomething();
  }
  HeadlessHost m_host;
  TemplateBlob m_blob;
  MDialogTmplWnd m_w, m_empty;
};

TEST_F(AccessTest, ClassBoundMembersFailAlikeOnOtherClassesUnknownIdsAndWithoutTemplate) {
  bool h = true, v = true;
  // Each row calls one member and lists the ids it serves. On the other ids it must give its
  // failure value, and so must an unknown id, an id beyond 16 bits and a window without a
  // template. A new class-bound member needs a row here with the classes it serves.
  struct Member {
    const char* name;
    std::function<i64(MDialogTmplWnd&, int)> call;
    i64 failure;
    std::set<int> serves;  // the controls it acts on
    // False where a valid answer can equal the failure value: no selection is -1, and a control's
    // value may well be 0. On the ids it serves such a row is then not called at all.
    bool succeeds = true;  // as called here, it gives no failure value on them
  } members[] = {
      {"SetDlgItemBitmap(id)",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemBitmap(id, 1, 0, false); },
       0,
       {kButton, kBitmap}},
      {"SetDlgItemTransparency",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemTransparency(id, true, 3); },
       0,
       {kBitmap}},
      {"GetDlgItemValue",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemValue(id); },
       0,
       {kValue, kBar, kPicker},
       false},
      {"GetDlgItemUnlimitedValue",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemUnlimitedValue(id); },
       0,
       {kValue, kBar, kPicker},
       false},
      {"SetDlgItemValue",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemValue(id, 0, false); },
       0,
       {kValue, kBar, kPicker},
       false},
      {"SetDlgItemMinMax",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemMinMax(id, 0, 9); },
       0,
       {kValue, kBar}},
      {"GetDlgItemMin", [](MDialogTmplWnd& d, int id) { return d.GetDlgItemMin(id, 0); }, 0, {kValue}, false},
      {"GetDlgItemMax", [](MDialogTmplWnd& d, int id) { return d.GetDlgItemMax(id, 0); }, 0, {kValue}, false},
      {"SetDlgItemMin", [](MDialogTmplWnd& d, int id) { return d.SetDlgItemMin(id, 0); }, 0, {kValue}},
      {"SetDlgItemMax", [](MDialogTmplWnd& d, int id) { return d.SetDlgItemMax(id, 9); }, 0, {kValue}},
      {"GetDlgItemIncrement",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemIncrement(id); },
       0,
       {kValue},
       false},
      {"GetDlgItemControlStyle",
       [](MDialogTmplWnd& d, int id) { return i64(d.GetDlgItemControlStyle(id)); },
       0,
       {kValue},
       false},
      {"SetDlgItemControlStyle",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemControlStyle(id, 0, false); },
       0,
       {kValue}},
      {"SetDlgItemUnit",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemUnit(id, MfwText("lx")); },
       0,
       {kValue}},
      {"GetDlgItemScrollIncrement",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemScrollIncrement(id); },
       -1,
       {kBar}},
      {"SetDlgItemScrollIncrement",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemScrollIncrement(id, 1); },
       -1,
       {kBar}},
      {"GetDlgItemFastScrollIncrement",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemFastScrollIncrement(id); },
       -1,
       {kBar}},
      {"SetDlgItemFastScrollIncrement",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemFastScrollIncrement(id, 1); },
       -1,
       {kBar}},
      {"GetDlgItemNumberOfItems",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemNumberOfItems(id); },
       -1,
       {kList, kCombo}},
      {"SetDlgItemNumberOfItems",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemNumberOfItems(id, 0); },
       -1,
       {kList, kCombo}},
      {"GetDlgItemNumberOfColumns",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemNumberOfColumns(id); },
       -1,
       {kList, kCombo}},
      {"SetDlgItemNumberOfColumns",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemNumberOfColumns(id, 1); },
       -1,
       {kList, kCombo}},
      {"GetDlgItemColumnWidth",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemColumnWidth(id, 0); },
       -1,
       {kList, kCombo}},
      {"SetDlgItemColumnWidth",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemColumnWidth(id, 0, -1); },
       -1,
       {kList, kCombo}},
      {"GetDlgItemSelectedItem",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemSelectedItem(id); },
       -1,
       {kList, kCombo},
       false},
      {"DlgItemSelectItem",
       [](MDialogTmplWnd& d, int id) { return d.DlgItemSelectItem(id, -1, false); },
       0,
       {kList, kCombo},
       false},
      {"DlgItemScrollToListItem",
       [](MDialogTmplWnd& d, int id) { return d.DlgItemScrollToListItem(id, 0, false, false); },
       0,
       {kList, kCombo}},
      {"GetDlgItemRowHeight",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemRowHeight(id); },
       -1,
       {kList, kCombo}},
      {"DlgItemSetRowHeight",
       [](MDialogTmplWnd& d, int id) { return d.DlgItemSetRowHeight(id, 12); },
       0,
       {kList, kCombo}},
      {"GetDlgItemHeaderStatus",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemHeaderStatus(id); },
       0,
       {kList, kCombo},
       false},
      {"SetDlgItemHeaderStatus",
       [](MDialogTmplWnd& d, int id) {
         return d.SetDlgItemHeaderStatus(id, d.GetDlgItemHeaderStatus(id) != 0);
       },
       0,
       {kList, kCombo},
       false},
      {"GetDlgItemGridLines",
       [&](MDialogTmplWnd& d, int id) {
         h = v = true;
         return d.GetDlgItemGridLines(id, &h, &v);
       },
       0,
       {kList, kCombo}},
      {"SetDlgItemGridLines",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemGridLines(id, false, false); },
       0,
       {kList, kCombo}},
      {"GetDlgItemScrollPos",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemScrollPos(id); },
       -1,
       {kList}},
      {"GetDlgItemItemsPerPage",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemItemsPerPage(id); },
       -1,
       {kList}},
      {"SetDlgItemGridColor",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemGridColor(id, 109); },
       0,
       {kList}},
      {"SetDlgItemClearCellBkgnd",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemClearCellBkgnd(id, true); },
       0,
       {kList}},
      {"SetDlgItemOwnerInvert",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemOwnerInvert(id, false); },
       0,
       {kList}},
      {"GetDlgItemListHeight",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemListHeight(id); },
       -1,
       {kCombo}},
      {"SetDlgItemListHeight",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemListHeight(id, 0); },
       -1,
       {kCombo}},
      {"GetDlgItemListDown",
       [](MDialogTmplWnd& d, int id) { return d.GetDlgItemListDown(id); },
       0,
       {kCombo},
       false},
      {"DlgItemRedrawText",
       [](MDialogTmplWnd& d, int id) { return d.DlgItemRedrawText(id); },
       0,
       {kCombo},
       false},
      {"DlgItemMakeEditable",
       [](MDialogTmplWnd& d, int id) {
         // The cast gives null for other classes and for an id that finds nothing; was is then
         // false and goes unused, because the call below fails.
         MTextCtrl* t = dynamic_cast<MTextCtrl*>(d.GetDlgItem(id));
         const bool was = t && t->m_bEditable;
         const int r = d.DlgItemMakeEditable(id, true);
         // Puts the flag back, so the row leaves the text controls as it found them for the later
         // rows.
         if (r) d.DlgItemMakeEditable(id, was);
         return r;
       },
       0,
       {kStatic, kEdit}},
      {"SetDlgItemTriggerMode",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemTriggerMode(id, false); },
       0,
       {kStatic, kEdit}},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    for (int id : kAllIds) {
      if (!m.serves.count(id)) {
        EXPECT_EQ(m.call(m_w, id), m.failure) << "on id " << id;
      } else if (m.succeeds) {
        EXPECT_NE(m.call(m_w, id), m.failure) << "on id " << id;
      }
    }
    EXPECT_EQ(m.call(m_w, kMissing), m.failure);
    // 4 + 65536 is 65540, which cut to 16 bits is the list's id again. The check has its point in
    // the rows that serve the list; in the others a match with the list would fail as well.
    EXPECT_EQ(m.call(m_w, kList + 65536), m.failure);
    EXPECT_EQ(m.call(m_empty, kList), m.failure);
  }
}

TEST_F(AccessTest, AFailedMemberChangesNothing) {
  MValueCtrl* value = Ctrl<MValueCtrl>(kValue);
  MListCtrl* list = Ctrl<MListCtrl>(kList);
  MScrollbar* bar = Ctrl<MScrollbar>(kBar);
  MTextCtrl* text = Ctrl<MTextCtrl>(kStatic);
  // Read before the calls, so the test compares with whatever the controls were built with and
  // does not depend on their defaults.
  const i32 min = value->m_i32Min, max = value->m_i32Max, step = value->m_i32Step;
  const i32 columns = list->m_i32Columns, items = list->m_i32Items, lineStep = bar->m_i32LineStep;
  // The first three are real controls of other classes: a member that cast them without looking at
  // the class would write into an object of another kind.
  for (int id : {kButton, kCheck, kBitmap, kMissing}) {
    SCOPED_TRACE(id);
    m_w.SetDlgItemMinMax(id, 77, 78);
    m_w.SetDlgItemMin(id, 77);
    m_w.SetDlgItemIncrement(id, 77);
    m_w.SetDlgItemMagicValue(id, 77, MfwText("never"));
    m_w.SetDlgItemNumberOfColumns(id, 7);
    m_w.SetDlgItemNumberOfItems(id, 77);
    m_w.SetDlgItemScrollIncrement(id, 77);
    m_w.SetDlgItemTriggerMode(id, true);
  }
  // Members of one kind given a control of a neighbouring kind.
  m_w.SetDlgItemMin(kBar, 77);
  // The scroll bar does accept SetDlgItemMinMax, so having a range is not enough: each member
  // decides for itself which classes it serves.
  m_w.SetDlgItemIncrement(kBar, 77);
  m_w.SetDlgItemNumberOfItems(kBar, 77);
  m_w.SetDlgItemNumberOfColumns(kValue, 7);
  m_w.SetDlgItemScrollIncrement(kList, 77);
  m_w.SetDlgItemTriggerMode(kCombo, true);
  EXPECT_EQ(value->m_i32Min, min);
  EXPECT_EQ(value->m_i32Max, max);
  EXPECT_EQ(value->m_i32Step, step);
  EXPECT_NE(value->m_i32MagicValue, 77);
  EXPECT_EQ(list->m_i32Columns, columns);
  EXPECT_EQ(list->m_i32Items, items);
  EXPECT_EQ(bar->m_i32LineStep, lineStep);
  EXPECT_EQ(text->m_bTriggerMode, 0);
}

TEST_F(AccessTest, ValueControlMembersWorkItsFields) {
  MValueCtrl* value = Ctrl<MValueCtrl>(kValue);
  EXPECT_EQ(m_w.SetDlgItemMinMax(kValue, 10, 100), 1);
  EXPECT_EQ(m_w.GetDlgItemMin(kValue, 555), 10);
  EXPECT_EQ(m_w.GetDlgItemMax(kValue, 555), 100);
  // The control keeps the number as given beside the one held to the range 10 to 100. 150 is
  // returned as 100 while the unlimited value stays 150; -5 becomes 10 and stays -5 as the
  // unlimited value; 50 lies inside and is the same in both.
  struct Case {
    int set, result, value, unlimited;
  } cases[] = {{150, 100, 100, 150}, {50, 50, 50, 50}, {-5, 10, 10, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(m_w.SetDlgItemValue(kValue, c.set, true), c.result);
    EXPECT_EQ(m_w.GetDlgItemValue(kValue), c.value);
    EXPECT_EQ(m_w.GetDlgItemUnlimitedValue(kValue), c.unlimited);
  }
  EXPECT_EQ(m_w.SetDlgItemMin(kValue, -20), 1);
  EXPECT_EQ(m_w.SetDlgItemMax(kValue, 20), 1);
  EXPECT_EQ(m_w.GetDlgItemMin(kValue, 0), -20);
  EXPECT_EQ(m_w.GetDlgItemMax(kValue, 0), 20);
  m_w.SetDlgItemIncrement(kValue, 5);
  EXPECT_EQ(m_w.GetDlgItemIncrement(kValue), 5);
  EXPECT_EQ(m_w.SetDlgItemControlStyle(kValue, 0x12, false), 1);
  EXPECT_EQ(m_w.GetDlgItemControlStyle(kValue), 0x12u);
  EXPECT_EQ(m_w.SetDlgItemUnit(kValue, MfwText("lx")), 1);
  EXPECT_EQ(Text(value->m_au8Unit), "lx");
  m_w.SetDlgItemMagicValue(kValue, -1, MfwText("off"));
  EXPECT_EQ(value->m_i32MagicValue, -1);
  EXPECT_EQ(Text(value->m_au8MagicText), "off");
  // Setting the control style redraws when asked, whatever the control.
  EXPECT_TRUE(Draws([&] { EXPECT_EQ(m_w.SetDlgItemControlStyle(kStatic, 1, true), 0); }));
  // An unknown id has nothing to redraw, so the redraw request has no effect.
  EXPECT_FALSE(Draws([&] { EXPECT_EQ(m_w.SetDlgItemControlStyle(kMissing, 1, true), 0); }));
  EXPECT_FALSE(Draws([&] { m_w.SetDlgItemControlStyle(kValue, 1, false); }));
}

TEST_F(AccessTest, ColourPickerValueIsItsWholeColour) {
  MColorPickerCtrl* picker = Ctrl<MColorPickerCtrl>(kPicker);
  ASSERT_EQ(picker->m_u16ClassCode, MFW_CLASS_COLORPICKER);
  // A colour fills all 32 bits, so as an int the third is negative and the last is -1. The member
  // returns the colour it set, which leaves no number over to mark a failure: colour 0 returns the
  // same 0 as an unknown id.
  for (u32 colour : {0x00000000u, 0x12345678u, 0xFF00FF00u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(m_w.SetDlgItemValue(kPicker, static_cast<int>(colour), false), static_cast<int>(colour));
    EXPECT_EQ(picker->GetColor(), colour);
    EXPECT_EQ(m_w.GetDlgItemValue(kPicker), static_cast<int>(colour));
    EXPECT_EQ(m_w.GetDlgItemUnlimitedValue(kPicker), static_cast<int>(colour));
  }
  EXPECT_TRUE(Draws([&] { m_w.SetDlgItemValue(kPicker, 0x01020304, true); }));
  // Differs from the colour before in its last digit, so there is a change to show, and the screen
  // stays still because no redraw is asked for.
  EXPECT_FALSE(Draws([&] { m_w.SetDlgItemValue(kPicker, 0x01020305, false); }));
}

TEST_F(AccessTest, ScrollBarPositionRangeAndSteps) {
  MScrollbar* bar = Ctrl<MScrollbar>(kBar);
  // Written straight into the field, past the range check, so that the new range 0 to 30 finds a
  // position of 40 to correct.
  bar->m_i32Pos = 40;
  EXPECT_EQ(m_w.SetDlgItemMinMax(kBar, 0, 30), 1);
  EXPECT_EQ(m_w.GetDlgItemValue(kBar), bar->GetScrollPos());
  EXPECT_LE(bar->GetScrollPos(), 30);  // the range change re-checks the position
  // Widened again, so that the 30 in the last step below is an ordinary position and not the end
  // of the range.
  EXPECT_EQ(m_w.SetDlgItemMinMax(kBar, 0, 100), 1);
  // Each row starts from the position the one before left: the second 20 is no change and draws
  // nothing, -8 is held to 0, and 30 is set without a redraw. The unlimited value follows the held
  // position; unlike the value control, the bar does not keep the -8.
  struct Step {
    int set;
    int pos;
    bool redraw, draws;
  } steps[] = {{20, 20, true, true}, {20, 20, true, false}, {-8, 0, true, true}, {30, 30, false, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.set);
    int r = 0;
    EXPECT_EQ(Draws([&] { r = m_w.SetDlgItemValue(kBar, s.set, s.redraw); }), s.draws);
    // For this member 0 is the failure value, so -1 counts as success. Unlike the value control,
    // the bar does not return the position it took up.
    EXPECT_EQ(r, -1);  // set all the same
    EXPECT_EQ(m_w.GetDlgItemValue(kBar), s.pos);
    EXPECT_EQ(m_w.GetDlgItemUnlimitedValue(kBar), s.pos);
  }
  EXPECT_EQ(m_w.SetDlgItemScrollIncrement(kBar, 3), 1);
  EXPECT_EQ(m_w.SetDlgItemFastScrollIncrement(kBar, 12), 1);
  EXPECT_EQ(m_w.GetDlgItemScrollIncrement(kBar), 3);
  EXPECT_EQ(m_w.GetDlgItemFastScrollIncrement(kBar), 12);
  EXPECT_EQ(bar->m_i32LineStep, 3);
  EXPECT_EQ(bar->m_i32PageStep, 12);
}

TEST_F(AccessTest, ListMembersAndTheColumnCountKeptInItsTable) {
  MListCtrl* list = Ctrl<MListCtrl>(kList);
  // The count is held between 1 and 30: 31 becomes 30, and 0 and -7 become 1. The setter returns
  // the count it replaces, so each row's previous is the kept value of the row before, and the
  // first row reads it from the list itself. Moving a row means changing its neighbours.
  struct Columns {
    int set, previous, kept;
  } columns[] = {{4, list->m_i32Columns, 4}, {31, 4, 30}, {0, 30, 1}, {-7, 1, 1}, {30, 1, 30}, {2, 30, 2}};
  for (const Columns& c : columns) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(m_w.SetDlgItemNumberOfColumns(kList, c.set), c.previous);
    EXPECT_EQ(m_w.GetDlgItemNumberOfColumns(kList), c.kept);
  }
  // Two columns: a fixed one and one that takes the rest.
  EXPECT_EQ(m_w.SetDlgItemColumnWidth(kList, 0, 30), 1);
  EXPECT_EQ(m_w.SetDlgItemColumnWidth(kList, 1, -1), 1);
  // Columns are numbered 0 to 29, so 30 is the first one outside; setting it gives 0 and reading
  // it gives -1.
  EXPECT_EQ(m_w.SetDlgItemColumnWidth(kList, 30, 5), 0);
  EXPECT_EQ(m_w.GetDlgItemColumnWidth(kList, 0), 30);
  // The width was set as -1, but reading it gives the pixels the column really takes, which must
  // be above 0.
  EXPECT_EQ(m_w.GetDlgItemColumnWidth(kList, 1), list->GetColumnWidth(1));
  EXPECT_GT(m_w.GetDlgItemColumnWidth(kList, 1), 0);
  EXPECT_EQ(m_w.GetDlgItemColumnWidth(kList, 30), -1);

  // The vertical bar gives rows per page; rows and the selection.
  m_w.SetDlgItemStyle(kList, m_w.GetDlgItemStyle(kList) | MLS_SCROLLBAR);
  EXPECT_EQ(m_w.DlgItemSetRowHeight(kList, 10), 1);
  EXPECT_EQ(m_w.SetDlgItemHeaderStatus(kList, false), 1);  // it was shown
  EXPECT_EQ(m_w.GetDlgItemHeaderStatus(kList), 0);
  EXPECT_EQ(m_w.SetDlgItemNumberOfItems(kList, 20), 0);
  EXPECT_EQ(m_w.SetDlgItemNumberOfItems(kList, 30), 20);
  EXPECT_EQ(m_w.GetDlgItemNumberOfItems(kList), 30);
  // Depends on the size of the list and its rows, so it is read and not written down. It has to
  // lie between 1 and 30 for the scroll check further down to mean anything: with all rows on one
  // page there would be nothing to scroll.
  const int perPage = m_w.GetDlgItemItemsPerPage(kList);
  EXPECT_EQ(perPage, list->GetItemsPerPage());
  ASSERT_GT(perPage, 1);
  ASSERT_LT(perPage, 30);
  EXPECT_EQ(list->m_ScrollBar.m_i32Max, 29);  // the bar follows the item count

  EXPECT_EQ(m_w.GetDlgItemSelectedItem(kList), -1);
  EXPECT_EQ(m_w.DlgItemSelectItem(kList, 3, false), 1);
  EXPECT_EQ(m_w.GetDlgItemSelectedItem(kList), 3);
  EXPECT_EQ(m_w.DlgItemScrollToListItem(kList, 29, true, false), 1);
  EXPECT_EQ(m_w.GetDlgItemSelectedItem(kList), 29);
  // Scrolling stops with the last row at the bottom of a full page: with 8 rows per page, position
  // 30 - 8 = 22 would show rows 22 to 29.
  EXPECT_EQ(m_w.GetDlgItemScrollPos(kList), 30 - perPage);

  // Row pitch: the row height plus the line between rows.
  EXPECT_EQ(m_w.GetDlgItemRowHeight(kList), 10 + list->m_i32RowGap);
  EXPECT_EQ(m_w.SetDlgItemGridLines(kList, true, false), 1);
  // 10 for the row and 1 for the horizontal line, which the call before switched on; the vertical
  // lines stay off and add nothing.
  EXPECT_EQ(m_w.GetDlgItemRowHeight(kList), 11);
  // Both start as true, so the false for the vertical lines must have been written by the call.
  bool h = true, v = true;
  EXPECT_EQ(m_w.GetDlgItemGridLines(kList, &h, &v), 1);
  EXPECT_TRUE(h);
  EXPECT_FALSE(v);

  EXPECT_EQ(m_w.SetDlgItemGridColor(kList, 3), 1);
  EXPECT_EQ(m_w.SetDlgItemClearCellBkgnd(kList, false), 1);
  EXPECT_EQ(m_w.SetDlgItemOwnerInvert(kList, true), 1);
  EXPECT_EQ(list->m_u8GridColor, 3);
  EXPECT_EQ(list->m_bClearCells, 0);
  EXPECT_EQ(list->m_bOwnerInvert, 1);

  EXPECT_TRUE(Draws([&] { m_w.DlgItemSelectItem(kList, 4, true); }));
  EXPECT_FALSE(Draws([&] { m_w.DlgItemSelectItem(kList, 5, false); }));
}

TEST_F(AccessTest, ComboBoxMembersActOnItsList) {
  MComboBox* combo = Ctrl<MComboBox>(kCombo);
  // A combo box holds a complete list of its own, and the list members given the combo box's id
  // work on this object.
  MListCtrl& inner = combo->m_List;
  EXPECT_EQ(m_w.SetDlgItemNumberOfItems(kCombo, 6), 0);
  EXPECT_EQ(inner.m_i32Items, 6);
  EXPECT_EQ(m_w.SetDlgItemNumberOfColumns(kCombo, 40), 1);
  EXPECT_EQ(inner.m_i32Columns, 30);
  EXPECT_EQ(m_w.DlgItemSelectItem(kCombo, 2, false), 1);
  EXPECT_EQ(inner.GetSelectedItem(), 2);
  EXPECT_EQ(m_w.GetDlgItemSelectedItem(kCombo), 2);
  EXPECT_EQ(m_w.DlgItemSetRowHeight(kCombo, 14), 1);
  EXPECT_EQ(inner.m_i32RowHeight, 14);
  EXPECT_EQ(m_w.GetDlgItemMax(kCombo, 0), 0);

  // 0 is the limit held before one is set. Failure is -1 for this member, so the 0 is a real
  // answer.
  EXPECT_EQ(m_w.SetDlgItemListHeight(kCombo, 120), 0);
  EXPECT_EQ(m_w.SetDlgItemListHeight(kCombo, 90), 120);
  EXPECT_EQ(m_w.GetDlgItemListHeight(kCombo), 90);
  EXPECT_EQ(combo->m_i32ListHeightLimit, 90);
  EXPECT_EQ(m_w.GetDlgItemListDown(kCombo), 0);
  // Selecting with redraw draws the combo box's field, not the closed list.
  EXPECT_TRUE(Draws([&] { m_w.DlgItemSelectItem(kCombo, 1, true); }));
  EXPECT_TRUE(Draws([&] { EXPECT_EQ(m_w.DlgItemRedrawText(kCombo), 1); }));
}

TEST_F(AccessTest, TextAndBitmapControlFlags) {
  for (int id : {kStatic, kEdit}) {
    SCOPED_TRACE(id);
    MTextCtrl* t = Ctrl<MTextCtrl>(id);
    EXPECT_EQ(m_w.SetDlgItemTriggerMode(id, true), 1);
    EXPECT_EQ(t->m_bTriggerMode, 1);
    EXPECT_EQ(m_w.SetDlgItemTriggerMode(id, false), 1);
    EXPECT_EQ(t->m_bTriggerMode, 0);
    // The static text is made editable and the edit field is not, so the flag is tested in both
    // directions.
    const bool editable = id == kStatic;
    EXPECT_EQ(m_w.DlgItemMakeEditable(id, editable), 1);
    EXPECT_EQ(t->m_bEditable, editable ? 1 : 0);
  }
  MBitmapCtrl* bmp = Ctrl<MBitmapCtrl>(kBitmap);
  EXPECT_EQ(bmp->m_bTransparent, 1);  // as built from a template
  EXPECT_EQ(bmp->m_u8TransparencyKey, 255);
  // The key is stored even though transparency is switched off in the same call.
  EXPECT_EQ(m_w.SetDlgItemTransparency(kBitmap, false, 12), 1);
  EXPECT_EQ(bmp->m_bTransparent, 0);
  EXPECT_EQ(bmp->m_u8TransparencyKey, 12);
  MBitmap none;
  // An empty bitmap is enough, as the check is on the draw mode; without a redraw request the call
  // does not have to paint it.
  EXPECT_EQ(m_w.SetDlgItemBitmap(kBitmap, &none, 3, false), 1);
  EXPECT_EQ(bmp->m_u32DrawMode, 3u);
}

}  // namespace
