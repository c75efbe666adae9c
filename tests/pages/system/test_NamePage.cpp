// The naming page on the headless host: the labels of its four lists by
// application type and numbering, the lists opened on their first row, and
// "Edit" naming the selected row on the on-screen keyboard by taps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MComboBox.h"
#include "MKeyCodes.h"
#include "MKeybWnd.h"
#include "MSystemMgr.h"
#include "NamePage.h"
#include "PageFixture.h"
#include "SettingsPageTest.h"

namespace {

// Tests here queue input on the host's script, while the labels and names are checked by calling
// NamePage's static functions directly, with no page open. Those functions take the layout from
// the application data, so a test sets the type and numbering before asking.
class NamingPage : public SettingsPageTest {
 protected:
  // Collects the list's labels in row order. A row whose label fails is reported but still added,
  // so the loop goes on to the end.
  std::vector<std::string> Labels(int list) {
    std::vector<std::string> v;
    for (int r = 0; r < NamePage::i32Rows(list); r++) {
      char s[40];
      EXPECT_TRUE(NamePage::bLabel(list, r, s, sizeof s));
      v.push_back(s);
    }
    return v;
  }
  // Queues the replacement of a name on the on-screen keyboard. The waits at both ends keep keys
  // from being sent before the keyboard is the modal window, and later taps from landing while it
  // is still up.
  void Type(const std::string& text) {
    Host().When([] { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); });
    // The keyboard may open with the old name in it, such as "Morning", so that is erased first.
    // Twenty presses cover the names used here.
    for (int i = 0; i < 20; ++i) Host().Key(MKEY_BACKSPACE);
    for (char c : text) Host().Key(static_cast<u8>(c));
    Host().Key(MKEY_RETURN);
    Host().When([] { return theSystem.GetSysModalWnd() != &theSystem.GetKeybWnd(); });
  }
};

// Both ends are included: Seq("S", 0, 15) gives the sixteen labels S0 to S15.
std::vector<std::string> Seq(const char* prefix, int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; i++) v.push_back(prefix + std::to_string(i));
  return v;
}
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(NamingPage, LabelsFollowTheApplicationTypeAndTheNumbering) {
  const struct {
    const char* name;
    i32 type;
    i32 fromOne;
    std::vector<std::string> scenes, groups;
  } cases[] = {
      {"basic from 1", APPTYPE_BASIC, 1, Seq("S", 1, 16), Seq("G", 1, 16)},
      {"basic from 0", APPTYPE_BASIC, 0, Seq("S", 0, 15), Seq("G", 0, 15)},
      {"colour from 1", APPTYPE_COLOR, 1, Join(Seq("S", 1, 16), Seq("CS", 1, 8)),
       Join(Seq("G", 1, 4), Seq("Z", 1, 4))},
      {"colour from 0", APPTYPE_COLOR, 0, Join(Seq("S", 0, 15), Seq("CS", 0, 7)),
       Join(Seq("G", 0, 3), Seq("Z", 1, 4))},
      {"dorvex", APPTYPE_DORVEX, 1, Seq("S", 1, 16), Join(Seq("G", 1, 4), Seq("Z", 1, 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Data().m_u32ApplicationType = c.type;
    Data().m_u32NumberingFromOne = c.fromOne;
    EXPECT_EQ(Labels(0), Seq("SQ", 1, 99));
    EXPECT_EQ(Labels(1), c.scenes);
    EXPECT_EQ(Labels(2), c.groups);
    EXPECT_EQ(Labels(3), Seq("SDL", 1, 7));
  }
  // The names behind the rows: colour scenes and zones have their own.
  Data().m_u32ApplicationType = APPTYPE_COLOR;
  // EXPECT_EQ compares addresses here, so the row must yield the very array in the data model.
  // Sixteen scenes come first, so row 17 is colour scene 17 - 16 = 1.
  EXPECT_EQ(NamePage::pszName(1, 17), Data().m_au8ColorSceneName[1]);
  EXPECT_EQ(NamePage::pszName(2, 3), Data().m_au8GroupName[3]);
  EXPECT_EQ(NamePage::pszName(2, 5), Data().m_au8ZoneName[1]);
  // Four groups and four zones fill rows 0 to 7, so row 8 is the first without a name.
  EXPECT_EQ(NamePage::pszName(2, 8), nullptr);
  // An emergency panel's sixteen group rows hold four zones, the rest stay groups.
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  EXPECT_EQ(NamePage::pszName(2, 7), Data().m_au8ZoneName[3]);
  EXPECT_EQ(NamePage::pszName(2, 15), Data().m_au8GroupName[15]);
}

TEST_F(NamingPage, EditNamesTheSelectedRowOfItsListInPlace) {
  Data().m_u32ApplicationType = APPTYPE_COLOR;
  Data().m_u32NumberingFromOne = 1;
  std::snprintf(Data().m_au8SceneName[0], 100, "Morning");
  // Copied as strings before the page runs, so that later changes to the arrays would show.
  const std::string group6 = Data().m_au8GroupName[6], schedule1 = Data().m_au8WeekdayProgramName[0];
  NamePage page;
  std::vector<int> firstRows;
  WhenModal(NamePage::IDD).Wait(60).Call([&] {
    for (int id : {1155, 1156, 1157, 1158}) {
      auto* c = dynamic_cast<MComboBox*>(ptModalCtrl(id));
      // Packs selection and scroll position into one number: row 2 selected with row 1 on top
      // gives 201, and a missing combo box gives -1.
      firstRows.push_back(c ? c->m_List.GetSelectedItem() * 100 + c->m_List.m_i32TopIndex : -1);
    }
    SaveScreen("opened");
  });
  // The scene list's first row, then the zone row 6 ("Z3") of the group list.
  TapId(NamePage::IDC_EDIT_SCENE);
  Type("Evening");
  PickRow(NamePage::IDC_GROUPS, 6);
  TapId(NamePage::IDC_EDIT_GROUP);
  Type("Stage");
  TapId(NamePage::IDC_EDIT_SCHEDULE);
  Host().When([] { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); });
  // A key is typed first so that Escape has a change to discard.
  Host().Key('x');
  Host().Key(MKEY_ESCAPE);  // an escaped keyboard keeps the name
  Host().When([] { return theSystem.GetSysModalWnd() != &theSystem.GetKeybWnd(); });
  Host().Wait(40).Call([this] {
    SaveScreen("named");
    if (auto* d = dynamic_cast<MDialog*>(theSystem.GetSysModalWnd())) d->EndDialog(MDLG_OK);
  });
  // Runs the steps queued above; the last of them ends the dialog.
  RunPage(page, NamePage::IDD);
  EXPECT_TRUE(Host().ScriptDone());
  EXPECT_EQ(firstRows, std::vector<int>({0, 0, 0, 0}));
  EXPECT_STREQ(Data().m_au8SceneName[0], "Evening");
  EXPECT_STREQ(Data().m_au8ZoneName[2], "Stage");
  // Row 6 of the group list is zone 6 - 4 = 2, so the group with index 6 must stay untouched.
  EXPECT_EQ(Data().m_au8GroupName[6], group6);
  EXPECT_EQ(Data().m_au8WeekdayProgramName[0], schedule1);
}

}  // namespace
