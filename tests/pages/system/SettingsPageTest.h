// The fixture of the settings page tests: the page fixture in English with
// the build's images seen from the test's home folder, and a tap on a row of
// a combo box's list (the field is tapped open first; the open list is the
// topmost modal window).
#pragma once
#include <filesystem>
#include <memory>

#include "MComboBox.h"
#include "MSystemMgr.h"
#include "PageFixture.h"

class SettingsPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);  // English
  }
  void PickRow(int id, int row) {
    auto combo = std::make_shared<MComboBox*>(nullptr);
    Host().When([id] { return ptModalCtrl(id) != nullptr; }).Call([id, combo] {
      *combo = dynamic_cast<MComboBox*>(ptModalCtrl(id));
    });
    TapId(id);
    Host().When([combo] { return *combo && (*combo)->IsListShown(); });
    Host().TapAt([combo, row] {
      const MListCtrl& list = (*combo)->m_List;
      const MRect& r = list.m_rcWindow;
      const int pitch = list.m_i32RowHeight + list.m_i32RowGap;
      return tagMPOINT{(r.left + r.right) / 2, r.top + 2 + (row - list.m_i32TopIndex) * pitch + pitch / 2};
    });
    Host().Wait(40);
  }
};
