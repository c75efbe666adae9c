// Template windows: placement by the template and its flags, one control per
// entry through the factory, safe handling of faulty records, the language
// switch, control access by id, and the end of every control with the window.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "BackBuffer.h"
#include "HeadlessHost.h"
#include "LPath.h"
#include "MButton.h"
#include "MCheckBox.h"
#include "MDialogTmplWnd.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "ProbeControl.h"
#include "TempDir.h"
#include "TemplateBlob.h"

namespace {

// Null becomes a readable text, since building a std::string from a null pointer is undefined; a
// failed comparison then prints something useful.
std::string Text(const u8* s) { return s ? reinterpret_cast<const char*>(s) : "(null)"; }

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The probe stands in for these classes and keeps count of its live and destroyed objects.
    // Code 99 is left out and serves below as the unknown class.
    ProbeControl::Register({21, 22, 23, 26, 27, 28, 29, 30});
    // The destruction log and the language are shared by all tests, and some tests change them, so
    // each one starts from an empty log and language 1.
    ProbeControl::Destroyed().clear();
    MfwSetLanguageIndex(1);
  }
  // Counts direct children along the sibling chain of the window's element in the system tree; a
  // window not in the tree gives 0. It counts windows, so a control missing from the id table
  // still shows up.
  int Children(MWnd& w) {
    MWLElem* e = theSystem.m_WndList.FindWindow(&w);
    int n = 0;
    for (MWLElem* c = e ? e->m_pFirstChild : nullptr; c; c = c->m_pNext) ++n;
    return n;
  }
  // Creates w from blob's template id as a child of the main window.
  bool Make(MDialogTmplWnd& w, u16 id, u32 flags, u32 style = 3, MRect at = MRect{0, 0, 0, 0}) {
    w.m_pu8ResourceBlob = m_blob.Data();
    w.m_u32PlacementFlags = flags;
    // Create takes a size, so the preset {100, 50, 400, 300} is passed on as 300 by 250. Blob and
    // flags are set before it, because the placement and the controls depend on them.
    return w.Create(&m_host.MainWnd(), id, at.left, at.top, at.right - at.left, at.bottom - at.top, nullptr,
                    style);
  }
  HeadlessHost m_host;
  TemplateBlob m_blob;
};

TEST_F(TemplateTest, PlacementFollowsTheTemplateAndItsFlags) {
  // A template unit is 26/7 pixels across and 28/11 down, rounded down: 87 gives 323, and 153
  // gives 389, plus 15 for the caption, 404. With flag 8 the left edge is (800 - 323) / 2 = 238
  // and the top (480 - 404) / 2 = 38; flag 16 puts the bottom at 479 and so the top at 75. The
  // control at 5, 5 lies 18 right and 12 + 15 = 27 down, which is 256, 65 for flag 8.
  m_blob.Dialog(300, 255, 87, 153, "Geometry", {{5, 21, 5, 5, 10, 10, "x"}});
  struct Case {
    u32 flags, style;
    int lang;
    // The preset is filled in for flag 32 alone, which keeps the caller's rectangle; the other
    // rows leave it at zeros.
    MRect preset, want;
    int ctrlX, ctrlY;
  } cases[] = {
      {16, 3, 1, {}, {238, 75, 561, 479}, 256, 102},
      {16, 3, 13, {}, {238, 75, 561, 479}, 256, 102},  // the alternate font set lays out as language 1
      {64, 3, 1, {}, {0, 0, 799, 479}, 18, 27},
      {32, 3, 1, {100, 50, 400, 300}, {100, 50, 400, 300}, 118, 77},
      {8, 3, 1, {}, {238, 38, 561, 442}, 256, 65},
      {8, 11, 1, {}, {238, 45, 561, 434}, 256, 57},  // no caption: 15 less in height and offset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " style " << c.style << " language " << c.lang);
    MfwSetLanguageIndex(c.lang);
    MDialogTmplWnd w;
    ASSERT_TRUE(Make(w, 300, c.flags, c.style, c.preset));
    const MRect& r = w.m_rcWindow;
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
    MRect cr{};
    ASSERT_EQ(w.GetDlgItemWindowRect(5, &cr), 1);
    EXPECT_EQ(cr.left, c.ctrlX);
    EXPECT_EQ(cr.top, c.ctrlY);
    EXPECT_EQ(cr.right - cr.left, 10 * 26 / 7);
    EXPECT_EQ(cr.bottom - cr.top, 10 * 28 / 11);
    EXPECT_EQ(Text(w.GetWindowText()), "Geometry");
    EXPECT_EQ(MfwGetLanguage(), c.lang);
    w.DestroyWindow();
  }
}

TEST_F(TemplateTest, TemplateStyleBitsGiveTheControlsWindowStyle) {
  // The class takes part in the mapping: style 0 gives 0x80200B for class 21 but 0x802003 for
  // class 23. For class 21, style 0x23 then sets 0x4000 and clears 8, giving 0x806003.
  struct Case {
    u16 cls;
    u32 tmpl, want;
  } cases[] = {
      {21, 0, 0x80200B},    {21, 0x23, 0x806003}, {22, 2, 0x80400B},       {22, 0x10000, 0xA0200B},
      {23, 0, 0x802003},    {23, 0x30, 0x802001}, {23, 1, 0x802003},       {27, 0x10, 0x8002009},
      {27, 3, 0x800600B},   {28, 0x40, 0x300B},   {28, 0x20000, 0x40200B}, {29, 0x6000, 0x200B},
      {30, 0x1000, 0x200B}, {24, 3, 0x600B},      {35, 0x20, 0x2003},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MDialogTmplWnd::u32TemplateStyleToWindowStyle(c.cls, c.tmpl), c.want)
        << "class " << c.cls << " template style 0x" << std::hex << c.tmpl;

  // Built from a template: a button has a border whatever its style, the font is 9.
  m_blob.Dialog(301, 255, 100, 100, "", {{1, 23, 0, 0, 20, 10, "b"}, {2, 21, 0, 20, 20, 10, "t", 0x10}});
  MDialogTmplWnd w;
  ASSERT_TRUE(Make(w, 301, 0));
  EXPECT_EQ(w.GetDlgItemStyle(1) & MWS_NOBORDER, 0u);
  // The 0x10 in this record's style disables the control. In the table above the same style leaves
  // bit 2 out of the window style of class 27.
  EXPECT_FALSE(w.IsDlgItemEnabled(2));
  EXPECT_EQ(w.GetDlgItemFont(1), 9);
  EXPECT_EQ(w.GetDlgItem(2)->m_u8BackgroundColor, w.m_u8BackgroundColor);
  w.DestroyWindow();
}

TEST_F(TemplateTest, FaultyRecordsBuildWhatTheyCanAndTheRestIsSkipped) {
  TempDir home;
  vSetHomePath(home.Path());
  // The template names pic.bmp while the file is pic.png, so the image is found by its base name.
  // Its 64 by 48 differs from the record's 10 by 10, which shows below which size is used.
  WriteSolidPng(home.File("resource/pic.png"), 64, 48, 0xFF0000);
  m_blob.Bitmap(500, "pic.bmp").Bitmap(501, "missing.bmp");
  m_blob.Dialog(302, 255, 150, 100, "Faulty",
                {{10, 21, 1, 1, 10, 10, "ten"},
                 {11, 99, 1, 1, 10, 10, "unknown class"},
                 {12, 21, 1, 1, 10, 10, "cut short", 0, 0, 12},
                 {13, 23, 1, 1, 10, 10, "thirteen"},
                 {14, 26, 2, 2, 10, 10, "", 0, 500},
                 {15, 26, 2, 2, 10, 10, "", 0, 501},
                 {16, 21, 1, 1, 10, 10, "runs past the record", 0, 0, 400}});
  MDialogTmplWnd w;
  ASSERT_TRUE(Make(w, 302, 0));
  ASSERT_NE(w.ptGetTemplate(), nullptr);
  // Seven records go in, six are counted and four get a window, so an entry can be counted without
  // having a control.
  EXPECT_EQ(w.ptGetTemplate()->i64NoOfControls, 6);
  for (int id : {10, 13, 14, 15}) EXPECT_NE(w.GetDlgItem(id), nullptr) << id;
  for (int id : {11, 12, 16}) EXPECT_EQ(w.GetDlgItem(id), nullptr) << id;
  EXPECT_EQ(Children(w), 4);
  MRect r{};
  w.GetDlgItemWindowRect(14, &r);
  EXPECT_EQ(r.right - r.left, 64);
  EXPECT_EQ(r.bottom - r.top, 48);
  w.GetDlgItemWindowRect(15, &r);
  // Bitmap 501 has no file, so the control keeps its template width, 10 * 26 / 7 = 37.
  EXPECT_EQ(r.right - r.left, 10 * 26 / 7);
  w.DestroyWindow();
  EXPECT_EQ(ProbeControl::Live(), 0);
  vSetHomePath("");
}

TEST_F(TemplateTest, ATemplateWithMoreControlsThanTheTableBuildsWhatFits) {
  std::vector<CtrlRec> many;
  // Ids run from 1000 to 1119. The table is full after a hundred, so 1099 is found and 1100 is
  // not.
  for (u16 i = 0; i < 120; ++i) many.push_back({static_cast<u16>(1000 + i), 21, 0, 0, 5, 5, "c"});
  m_blob.Dialog(303, 255, 200, 200, "Many", many);
  MDialogTmplWnd w;
  ASSERT_TRUE(Make(w, 303, 0));
  EXPECT_NE(w.GetDlgItem(1099), nullptr);
  EXPECT_EQ(w.GetDlgItem(1100), nullptr);
  EXPECT_EQ(Children(w), MFW_MAX_DLG_CONTROLS);
  w.DestroyWindow();
  EXPECT_EQ(ProbeControl::Live(), 0);
}

TEST_F(TemplateTest, WithoutTemplateTheWindowHasNoControlsAndEveryAccessFails) {
  MDialogTmplWnd w;
  // Create reports failure, yet the window itself is in the tree, so it still has to be destroyed
  // at the end.
  EXPECT_FALSE(Make(w, 304, 0));
  EXPECT_TRUE(theSystem.m_WndList.IsWindowInList(&w));
  EXPECT_EQ(w.ptGetTemplate(), nullptr);
  EXPECT_EQ(Children(w), 0);
  EXPECT_EQ(w.GetDlgItem(10), nullptr);
  EXPECT_EQ(w.GetDlgItemFont(10), -1);
  EXPECT_EQ(w.SetDlgItemText(10, MfwText("x"), true), 0);
  w.DestroyWindow();
}

TEST_F(TemplateTest, ALanguageSwitchChangesTextsOnlyAndEveryControlDiesOnceWithTheWindow) {
  m_blob.Dialog(
      305, 1, 120, 80, "Caption",
      {{20, 21, 5, 5, 40, 10, "Hello"}, {21, 23, 5, 20, 40, 10, "World"}, {22, 21, 5, 40, 40, 10, "Extra"}});
  m_blob.Dialog(305, 0, 120, 80, "Titel", {{20, 21, 5, 5, 40, 10, "Hallo"}, {21, 23, 5, 20, 40, 10, "Welt"}});
  MDialogTmplWnd w;
  ASSERT_TRUE(Make(w, 305, 8));
  // Taken now, because after the switch the id no longer finds this control although it lives on
  // as a child.
  MWnd* extra = w.GetDlgItem(22);
  ASSERT_NE(extra, nullptr);
  MRect before{}, after{};
  w.GetDlgItemWindowRect(21, &before);

  theSystem.SetLanguage(0, true);
  m_host.Run(1);
  EXPECT_EQ(Text(w.GetDlgItemText(20)), "Hallo");
  EXPECT_EQ(Text(w.GetDlgItemText(21)), "Welt");
  EXPECT_EQ(Text(w.GetWindowText()), "Caption");
  w.GetDlgItemWindowRect(21, &after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(w.GetDlgItem(22), nullptr);  // not in this language's table, still a child
  EXPECT_TRUE(theSystem.m_WndList.IsWindowInList(extra));
  EXPECT_EQ(ProbeControl::Live(), 3);

  w.DestroyWindow();
  EXPECT_EQ(ProbeControl::Live(), 0);
  EXPECT_EQ(ProbeControl::Destroyed().size(), 3u);
  for (const auto& d : ProbeControl::Destroyed()) EXPECT_EQ(d.second, 1);
  w.DestroyWindow();  // a second destroy finds nothing to do
  EXPECT_EQ(ProbeControl::Destroyed().size(), 3u);
}

TEST_F(TemplateTest, ControlAccessFindsTheLastEntryWithTheIdAndFailsAlikeOtherwise) {
  m_blob.Dialog(
      306, 255, 200, 120, "Access",
      {{30, 21, 5, 5, 40, 10, "abc"}, {40, 21, 5, 20, 40, 10, "first"}, {40, 21, 5, 35, 40, 10, "second"}});
  MDialogTmplWnd w, empty;
  ASSERT_TRUE(Make(w, 306, 0));
  EXPECT_FALSE(Make(empty, 399, 0));
  // Both entries are built (each from the first record with the id); the later one is found.
  ASSERT_NE(w.ptGetTemplate()->atEntries[1].pWnd, nullptr);
  EXPECT_EQ(w.GetDlgItem(40), w.ptGetTemplate()->atEntries[2].pWnd);

  MRect r{1, 2, 3, 4};
  // Each row gives the number expected for a known id and for a failing one: -1 marks failure for
  // the two font members, 0 for the others. The rows act on one control in turn, so MoveDlgItem
  // moves it to where it already is and HideDlgItem is followed by ShowDlgItem.
  struct Member {
    const char* name;
    std::function<i64(MDialogTmplWnd&, int)> call;
    i64 failure;
    i64 success = 1;
  } members[] = {
      {"GetDlgItem", [](MDialogTmplWnd& d, int id) { return d.GetDlgItem(id) ? 1 : 0; }, 0},
      {"GetDlgItemText", [](MDialogTmplWnd& d, int id) { return d.GetDlgItemText(id) ? 1 : 0; }, 0},
      {"SetDlgItemText(text)",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemText(id, MfwText("abc"), false); }, 0},
      {"SetDlgItemText(string id)",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemText(id, 100, false); }, 0},
      {"GetDlgItemStyle", [](MDialogTmplWnd& d, int id) { return d.GetDlgItemStyle(id) != 0; }, 0},
      {"SetDlgItemStyle",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemStyle(id, d.GetDlgItemStyle(id)) != 0; }, 0},
      {"GetDlgItemClientRect", [&](MDialogTmplWnd& d, int id) { return d.GetDlgItemClientRect(id, &r); }, 0},
      {"GetDlgItemWindowRect", [&](MDialogTmplWnd& d, int id) { return d.GetDlgItemWindowRect(id, &r); }, 0},
      {"GetDlgItemFont", [](MDialogTmplWnd& d, int id) { return d.GetDlgItemFont(id); }, -1, 9},
      {"SetDlgItemFont", [](MDialogTmplWnd& d, int id) { return d.SetDlgItemFont(id, 9, false); }, -1, 9},
      {"SetDlgItemBorderWidth", [](MDialogTmplWnd& d, int id) { return d.SetDlgItemBorderWidth(id, 2); }, 0},
      {"SetDlgItemTextColor", [](MDialogTmplWnd& d, int id) { return d.SetDlgItemTextColor(id, 0, false); },
       0},
      {"SetDlgItemBorderColor",
       [](MDialogTmplWnd& d, int id) { return d.SetDlgItemBorderColor(id, 0, false); }, 0},
      {"SetDlgItemBkgndColor", [](MDialogTmplWnd& d, int id) { return d.SetDlgItemBkgndColor(id, 146); }, 0},
      {"RepaintDlgItem", [](MDialogTmplWnd& d, int id) { return d.RepaintDlgItem(id); }, 0},
      {"ShowDlgItem", [](MDialogTmplWnd& d, int id) { return d.ShowDlgItem(id, false); }, 0},
      {"HideDlgItem",
       [](MDialogTmplWnd& d, int id) { return d.HideDlgItem(id, false) && d.ShowDlgItem(id, false); }, 0},
      {"MoveDlgItem",
       [](MDialogTmplWnd& d, int id) {
         MRect m{};
         d.GetDlgItemWindowRect(id, &m);
         return d.MoveDlgItem(id, &m, false);
       },
       0},
      {"IsDlgItemEnabled", [](MDialogTmplWnd& d, int id) { return d.IsDlgItemEnabled(id); }, 0},
      {"EnableDlgItem", [](MDialogTmplWnd& d, int id) { return d.EnableDlgItem(id, true, false); }, 0},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.call(w, 30), m.success);
    EXPECT_EQ(m.call(w, 31), m.failure);          // unknown id
    // 30 + 65536 is 65566, which cut to 16 bits would be 30 again and find the control.
    EXPECT_EQ(m.call(w, 30 + 65536), m.failure);  // ids are 16-bit: no wrap-around match
    EXPECT_EQ(m.call(w, -1), m.failure);
    EXPECT_EQ(m.call(empty, 30), m.failure);  // no template
  }
  w.DestroyWindow();
  empty.DestroyWindow();
}

TEST_F(TemplateTest, TextAndEnableRedrawOnlyOnAChange) {
  m_blob.Dialog(307, 255, 200, 120, "Redraw", {{30, 21, 5, 5, 40, 10, "abc"}});
  MDialogTmplWnd w;
  ASSERT_TRUE(Make(w, 307, 8));
  m_host.Run(1);
  // The steps must keep their order, since each starts from the state the one before left. The
  // last one does change the control, from disabled to enabled, and just the missing redraw
  // request keeps it from drawing.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool draws;
  } steps[] = {
      {"same text", [&] { w.SetDlgItemText(30, MfwText("abc"), true); }, false},
      {"new text", [&] { w.SetDlgItemText(30, MfwText("xyz"), true); }, true},
      {"same state", [&] { w.EnableDlgItem(30, true, true); }, false},
      {"disabled", [&] { w.EnableDlgItem(30, false, true); }, true},
      {"changed, no redraw asked", [&] { w.EnableDlgItem(30, true, false); }, false},
  };
  for (const Step& s : steps) {
    // Asked once with the answer dropped, so that drawing from before the step is not counted.
    HeadlessHost::DrewSomething();
    s.act();
    EXPECT_EQ(HeadlessHost::DrewSomething(), s.draws) << s.what;
  }
  EXPECT_EQ(Text(w.GetDlgItemText(30)), "xyz");
  w.DestroyWindow();
}

TEST_F(TemplateTest, ButtonAndCheckBoxMembersActOnTheirClassesOnly) {
  // SetUp registered probes under these codes; the casts and members below need the real classes.
  MfwRegisterButtonClasses();
  MfwRegisterCheckBoxClass();
  vSetHomePath(VANTOR_BINARY_DIR "/");  // the check images
  m_blob.Dialog(
      308, 255, 200, 120, "Buttons",
      {{50, 23, 5, 5, 40, 15, "Push"}, {51, 27, 5, 25, 60, 12, "Box"}, {52, 21, 5, 45, 40, 10, "Text"}});
  MDialogTmplWnd w;
  ASSERT_TRUE(Make(w, 308, 8));
  m_host.Run(1);
  MButton* button = static_cast<MButton*>(w.GetDlgItem(50));
  ASSERT_EQ(button->m_u16ClassCode, 23);

  EXPECT_EQ(w.GetDlgItemAutoRepeat(50), 0);
  // The setter returns the value it replaces: 0 here, then 200. A wrong class or unknown id gives
  // -1, which cannot be mistaken for the initial 0.
  EXPECT_EQ(w.SetDlgItemAutoRepeat(50, 200), 0);
  EXPECT_EQ(w.SetDlgItemAutoRepeat(50, 150), 200);
  EXPECT_EQ(button->GetAutoRepeat(), 150);
  for (int id : {51, 52, 99}) {
    EXPECT_EQ(w.GetDlgItemAutoRepeat(id), -1) << id;
    EXPECT_EQ(w.SetDlgItemAutoRepeat(id, 100), -1) << id;
  }
  // For the check state the failure value is 0, the same answer as for an unchecked box.
  EXPECT_EQ(w.GetDlgItemCheck(52), 0);
  EXPECT_EQ(w.SetDlgItemCheck(52, true, true), 0);

  // A check box and a toggle button redraw only on a change of state.
  button->m_bToggle = 1;
  struct Step {
    int id;
    bool state;
    // The result is the state before the call, so a row draws exactly where result and state
    // differ.
    int result;
    bool draws;
  } steps[] = {
      {51, false, 0, false}, {51, true, 0, true},  {51, true, 1, false}, {50, false, 0, false},
      {50, true, 0, true},   {50, true, 1, false}, {50, false, 1, true},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.id << " -> " << st.state);
    HeadlessHost::DrewSomething();
    EXPECT_EQ(w.SetDlgItemCheck(st.id, st.state, true), st.result);
    EXPECT_EQ(HeadlessHost::DrewSomething(), st.draws);
    EXPECT_EQ(w.GetDlgItemCheck(st.id), st.state ? 1 : 0);
  }
  w.DestroyWindow();
  vSetHomePath("");
}

}  // namespace
