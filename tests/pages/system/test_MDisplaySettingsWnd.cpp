// The display page in a one-page sheet that holds it by value, built from
// its compiled template on the headless host and driven by taps: settings
// that reach the data model, the platform and ConfigData.bin, the PIN change
// of both locks, the language list re-showing the page in the language
// picked, the lists of the emergency edition, and the cleaning countdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LDevice.h"
#include "MComboBox.h"
#include "MConfigData.h"
#include "MDisplaySettingsWnd.h"
#include "MMessageBox.h"
#include "MNumPad.h"
#include "MOnePageSheet.h"
#include "MSystemMgr.h"
#include "MTouchCleanDlg.h"
#include "PageFixture.h"
#include "ScreenSaverDlg.h"

namespace {

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

const int kYes = MDLG_YES, kNo = 103;
const u16 kSheetId = 70;

// The configuration sheet's way of holding its display card: the page is a
// member, created in the page area whenever the card is shown and only
// destroyed (never deleted) when it goes.
class DisplaySheet : public MOnePageSheet {
 public:
  DisplaySheet() : MOnePageSheet(U("Display"), 0) {}
  bool OnDestroyPropPage(MWnd* page) override { return MPropSheet::OnDestroyPropPage(page); }
  MDisplaySettingsWnd m_tPage;

 protected:
  MWnd* ptCreatePage(const MRect& r) override {
    const MRect rc{r.left + 2, r.top, r.right - 1, r.bottom};
    return m_tPage.bCreateEmbedded(this, DISPLAY_TEMPLATE, rc) ? &m_tPage : nullptr;
  }
};

class DisplayPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
    EnableSystemSound(0);
    SetClockVisibility(0);
    SetDateVisibility(0);
    vResetBacklightFeatures();
  }
  void TearDown() override {
    if (m_sheet && MfwIsWindowAlive(m_sheet.get())) m_sheet->DestroyWindow();
    m_sheet.reset();
    theSystem.SetLanguage(1, false);
    PageTest::TearDown();
  }
  // A fresh host for the next case of a table, in English.
  void NewCase() {
    NewHost();
    theSystem.SetLanguage(1, false);
  }
  void Open() {
    if (!m_sheet) m_sheet = std::make_unique<DisplaySheet>();
    ASSERT_TRUE(m_sheet->Create(&Host().MainWnd(), kSheetId, 0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT,
                                U(""), PAGE_EMBEDDED_STYLE));
    m_sheet->SetActivePage(0, 0, true);
    Host().Run(2);
  }
  void Close() {
    m_sheet->DestroyWindow();
    Host().Run(1);
  }
  MDisplaySettingsWnd& Page() { return m_sheet->m_tPage; }
  HeadlessHost& Tap(int id) { return TapCtrl(Page(), id); }
  bool Checked(int id) { return Page().GetDlgItemCheck(id) != 0; }
  std::string Text(int id) {
    MWnd* w = Page().GetDlgItem(id);
    return w ? reinterpret_cast<const char*>(w->GetWindowText()) : "<none>";
  }
  MComboBox* Combo(int id) { return dynamic_cast<MComboBox*>(Page().GetDlgItem(id)); }
  // Opens a combo box's list with a tap and taps one of its rows.
  void Pick(int id, int row, const char* screen = nullptr) {
    Tap(id);
    Host().When([this, id] { return Combo(id) && Combo(id)->IsListShown(); });
    if (screen) Host().Wait(40).Call([this, screen] { SaveScreen(screen); });
    Host().TapAt([this, id, row] {
      const MListCtrl& l = Combo(id)->m_List;
      return tagMPOINT{l.m_rcWindow.left + 60, l.m_rcWindow.top + 1 + row * l.m_i32RowHeight + 15};
    });
    Host().When([this, id] { return !Combo(id)->IsListShown(); });
  }
  // Types a number on the numeric pad that is up and ends it with a button.
  void Type(const char* digits, int button = MDLG_OK) {
    WhenModal(MNUMPAD_TEMPLATE).Call([this] {
      if (auto* pad = dynamic_cast<MNumPad*>(theSystem.GetSysModalWnd())) {
        m_vFormats.push_back(pad->m_pszFormat ? pad->m_pszFormat : "");
        m_vMasked.push_back(pad->m_bMasked);
      }
    });
    for (const char* p = digits; *p; ++p) TapId(MNUMPAD_ID_DIGIT0 + (*p - '0'));
    TapId(button);
  }
  // The data model after a restart of the panel: the stored configuration
  // loaded into a fresh model, the platform's flags coming from it too.
  std::unique_ptr<MdimoraAppData> Restart() {
    EnableSystemSound(0);
    SetClockVisibility(0);
    SetDateVisibility(0);
    theSystem.SetLanguage(1, false);
    auto d = std::make_unique<MdimoraAppData>();
    d->vSetFactoryDefaults();
    EXPECT_EQ(MConfigData::tLoad(*d), MConfigData::LOADED);
    return d;
  }

  std::unique_ptr<DisplaySheet> m_sheet;
  std::vector<std::string> m_vFormats;
  std::vector<bool> m_vMasked;
};

TEST_F(DisplayPage, TappedSettingsReachTheModelThePlatformAndTheStoredConfiguration) {
  Data().m_u8ScreenSaverOn = 0;  // on by factory
  Open();
  bool sawStart = false;
  Host().Call([&] {
    sawStart = !Checked(DISPLAY_ID_BEEP) && !Checked(DISPLAY_ID_SCREENSAVER) && !Checked(DISPLAY_ID_CLOCK) &&
               !Checked(DISPLAY_ID_PANEL_LOCK) && Combo(DISPLAY_ID_DESIGN)->m_List.GetSelectedItem() == 0;
  });
  Tap(DISPLAY_ID_BEEP);
  Tap(DISPLAY_ID_SCREENSAVER);
  Tap(DISPLAY_ID_CLOCK);
  Tap(DISPLAY_ID_DATE);
  Pick(DISPLAY_ID_DESIGN, 2);
  // The panel lock switched on, the PIN left as it is.
  Tap(DISPLAY_ID_PANEL_LOCK);
  TapId(kNo);
  Host().Wait(100).Call([this] { SaveScreen("set"); });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_TRUE(sawStart);

  EXPECT_EQ(GetSystemSoundMode(), 1);
  EXPECT_EQ(GetClockVisibility(), 1);
  EXPECT_EQ(GetDateVisibility(), 1);
  EXPECT_EQ(Data().m_u8ScreenSaverOn, 1);
  EXPECT_EQ(Data().m_i32DisplayOption, 2);
  EXPECT_EQ(Page().m_u32BackgroundStyle, 2u);
  EXPECT_EQ(Data().m_u8PanelLock, 1);
  EXPECT_EQ(Data().m_u32PanelPin, 3941);
  EXPECT_EQ(Data().m_u8ConfigLock, 0);
  for (int id :
       {DISPLAY_ID_BEEP, DISPLAY_ID_SCREENSAVER, DISPLAY_ID_CLOCK, DISPLAY_ID_DATE, DISPLAY_ID_PANEL_LOCK})
    EXPECT_TRUE(Checked(id)) << id;

  // Leaving the sheet stores the configuration; after a restart the page,
  // built anew by the same sheet, shows what was set.
  Close();
  ASSERT_TRUE(Data().bSaveAll());
  std::unique_ptr<MdimoraAppData> d = Restart();
  EXPECT_EQ(d->m_u8ScreenSaverOn, 1);
  EXPECT_EQ(d->m_i32DisplayOption, 2);
  EXPECT_EQ(d->m_u8PanelLock, 1);
  EXPECT_EQ(d->m_u32PanelPin, 3941);
  EXPECT_EQ(GetSystemSoundMode(), 1);
  EXPECT_EQ(GetClockVisibility(), 1);
  EXPECT_EQ(GetDateVisibility(), 1);
  vSetAppData(d.get());
  Open();
  for (int id :
       {DISPLAY_ID_BEEP, DISPLAY_ID_SCREENSAVER, DISPLAY_ID_CLOCK, DISPLAY_ID_DATE, DISPLAY_ID_PANEL_LOCK})
    EXPECT_TRUE(Checked(id)) << id;
  EXPECT_FALSE(Checked(DISPLAY_ID_CONFIG_LOCK));
  EXPECT_EQ(Combo(DISPLAY_ID_DESIGN)->m_List.GetSelectedItem(), 2);

  // Tapped again, each setting goes off; a lock switched off asks nothing.
  for (int id :
       {DISPLAY_ID_BEEP, DISPLAY_ID_SCREENSAVER, DISPLAY_ID_CLOCK, DISPLAY_ID_DATE, DISPLAY_ID_PANEL_LOCK})
    Tap(id);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(GetSystemSoundMode(), 0);
  EXPECT_EQ(GetClockVisibility(), 0);
  EXPECT_EQ(GetDateVisibility(), 0);
  EXPECT_EQ(d->m_u8ScreenSaverOn, 0);
  EXPECT_EQ(d->m_u8PanelLock, 0);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
  Close();
  vSetAppData(&Data());
}

TEST_F(DisplayPage, SwitchingALockOnRunsThePinChange) {
  struct Case {
    const char* name;
    int box;
    bool yes;
    std::vector<const char*> pads;  // typed on each pad; "" ends it with Cancel
    bool lockOn;
    i32 pin;
    bool wrong;  // "PIN is wrong!" shown
  } cases[] = {
      {"no change wanted", DISPLAY_ID_PANEL_LOCK, false, {}, true, 3941, false},
      {"old PIN cancelled", DISPLAY_ID_PANEL_LOCK, true, {""}, false, 3941, false},
      {"old PIN wrong", DISPLAY_ID_CONFIG_LOCK, true, {"1111"}, false, 7395, true},
      {"new PINs differ", DISPLAY_ID_PANEL_LOCK, true, {"3941", "2468", "2469"}, false, 3941, true},
      {"new PIN repeated", DISPLAY_ID_CONFIG_LOCK, true, {"7395", "2468", "2468"}, true, 2468, false},
      {"service code for the old PIN",
       DISPLAY_ID_PANEL_LOCK,
       true,
       {"3857", "1357", "1357"},
       true,
       1357,
       false},
      {"the other lock's PIN", DISPLAY_ID_PANEL_LOCK, true, {"7395"}, false, 3941, true},
      {"new PIN cancelled", DISPLAY_ID_CONFIG_LOCK, true, {"7395", ""}, true, 7395, false},
      {"repeat cancelled", DISPLAY_ID_PANEL_LOCK, true, {"3941", "2468", ""}, true, 3941, false},
  };
  const char* const kOld = "[1/3] PIN old:%d";
  const char* const kNew = "[2/3] PIN new: %d";
  const char* const kAgain = "[3/3] PIN new: %d";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase();
    Data().m_u32PanelPin = 3941;
    Data().m_u32ConfigPin = 7395;
    Data().m_u32ServiceCode = 3857;  // an installation with a service code
    Data().m_u8PanelLock = Data().m_u8ConfigLock = 0;
    m_vFormats.clear();
    m_vMasked.clear();
    m_sheet.reset();
    Open();
    bool wrongShown = false, pageRedrawn = false;
    Tap(c.box);
    TapId(c.yes ? kYes : kNo);
    for (size_t i = 0; i < c.pads.size(); ++i) {
      const bool cancel = !*c.pads[i];
      Type(c.pads[i], cancel ? MDLG_CANCEL : MDLG_OK);
    }
    if (c.wrong) {
      Host().When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; });
      Host().Wait(40).Call([&] {
        auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
        wrongShown =
            box->m_pu8Text && std::string(reinterpret_cast<const char*>(box->m_pu8Text)) == "PIN is wrong!";
        SaveScreen("wrong");
      });
      TapId(MDLG_OK);
    }
    Host().Wait(60).Call([&] { pageRedrawn = Page().GetDlgItem(DISPLAY_ID_CLEAN) != nullptr; });
    ASSERT_TRUE(Host().RunScript());
    const u8 lock = c.box == DISPLAY_ID_PANEL_LOCK ? Data().m_u8PanelLock : Data().m_u8ConfigLock;
    const i32 pin = c.box == DISPLAY_ID_PANEL_LOCK ? Data().m_u32PanelPin : Data().m_u32ConfigPin;
    EXPECT_EQ(lock, c.lockOn ? 1 : 0);
    EXPECT_EQ(Checked(c.box), c.lockOn);
    EXPECT_EQ(pin, c.pin);
    EXPECT_EQ(wrongShown, c.wrong);
    EXPECT_TRUE(pageRedrawn);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    // The other lock is left alone.
    EXPECT_EQ(c.box == DISPLAY_ID_PANEL_LOCK ? Data().m_u8ConfigLock : Data().m_u8PanelLock, 0);
    // The pads ask in turn for the old, the new and the repeated PIN, masked.
    const std::vector<std::string> all = {kOld, kNew, kAgain};
    EXPECT_EQ(m_vFormats, std::vector<std::string>(all.begin(), all.begin() + c.pads.size()));
    for (bool masked : m_vMasked) EXPECT_TRUE(masked);
    Close();
  }
}

TEST_F(DisplayPage, ANewPanelPinIsTheOneTheScreenSaverAsksFor) {
  Open();
  Tap(DISPLAY_ID_PANEL_LOCK);
  TapId(MDLG_YES);
  Type("3941");
  Type("2468");
  Type("2468");
  ASSERT_TRUE(Host().RunScript());
  ASSERT_EQ(Data().m_u8PanelLock, 1);
  Close();

  struct {
    const char* typed;
    bool ends;
  } cases[] = {{"3941", false}, {"2468", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    NewHost(300);
    theSystem.SetLanguage(1, false);
    Host().When([] { return theSystem.GetSysModalWnd() != nullptr; }).Tap(400, 240);
    Type(c.typed);
    ScreenSaverDlg::i32Run(&Host().App());
    EXPECT_EQ(Host().PassLimitHit(), !c.ends);
  }
}

TEST_F(DisplayPage, ALanguagePickedReShowsThePageInIt) {
  Open();
  Host().Call([this] { SaveScreen("english"); });
  Pick(DISPLAY_ID_LANGUAGE, 0, "list");  // "Deutsch"
  Host().Wait(60).Call([this] { SaveScreen("deutsch"); });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(theSystem.GetLanguage(), 0);
  EXPECT_EQ(Text(DISPLAY_ID_LANGUAGE_LABEL), "Sprache:");
  EXPECT_EQ(Text(DISPLAY_ID_CLEAN), "Reinigen");
  EXPECT_EQ(Text(DISPLAY_ID_PANEL_LOCK), "Panel\nsperren");
  EXPECT_EQ(Combo(DISPLAY_ID_LANGUAGE)->m_List.GetSelectedItem(), 0);

  // Back to English, and the page's texts follow.
  Pick(DISPLAY_ID_LANGUAGE, 1);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(theSystem.GetLanguage(), 1);
  EXPECT_EQ(Text(DISPLAY_ID_LANGUAGE_LABEL), "Language:");
  EXPECT_EQ(Text(DISPLAY_ID_CLEAN), "Clean");
}

TEST_F(DisplayPage, TheOfferedListsFollowTheApplicationType) {
  struct Case {
    const char* name;
    int type;
    int items;
    bool designShown;
    int designSelected;
    int row;       // picked in the language list
    int language;  // what it selects
  } cases[] = {
      {"basic", APPTYPE_BASIC, 15, true, 2, 7, 13},
      {"basic, last row", APPTYPE_BASIC, 15, true, 2, 14, 11},
      {"colour", APPTYPE_COLOR, 15, true, 2, 6, 29},
      {"emergency", APPTYPE_EMERGENCY, 6, false, 0, 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewCase();
    Data().m_u32ApplicationType = c.type;
    Data().m_i32DisplayOption = 2;
    m_sheet.reset();
    Open();
    EXPECT_EQ(Combo(DISPLAY_ID_LANGUAGE)->m_List.NoOfItems(), c.items);
    EXPECT_EQ(Combo(DISPLAY_ID_LANGUAGE)->m_List.GetSelectedItem(), 1);  // English
    EXPECT_EQ(Page().GetDlgItem(DISPLAY_ID_DESIGN)->IsWindowVisible(), c.designShown);
    EXPECT_EQ(Page().GetDlgItem(DISPLAY_ID_DESIGN_LABEL)->IsWindowVisible(), c.designShown);
    EXPECT_EQ(Combo(DISPLAY_ID_DESIGN)->m_List.GetSelectedItem(), c.designSelected);
    Pick(DISPLAY_ID_LANGUAGE, c.row);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(theSystem.GetLanguage(), c.language);
    EXPECT_EQ(Combo(DISPLAY_ID_LANGUAGE)->m_List.GetSelectedItem(), c.row);
    if (c.type == APPTYPE_EMERGENCY) {
      // The stored design is kept, only shown as the first.
      EXPECT_EQ(Data().m_i32DisplayOption, 2);
      SaveScreen("emergency");
    }
    Close();
  }
  // A language the list does not offer selects no entry.
  NewHost();
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  theSystem.SetLanguage(2, false);
  m_sheet.reset();
  Open();
  ASSERT_NE(Combo(DISPLAY_ID_LANGUAGE), nullptr);
  EXPECT_EQ(Combo(DISPLAY_ID_LANGUAGE)->m_List.GetSelectedItem(), -1);
  EXPECT_EQ(Page().GetLanguageIndex(2), -1);
  EXPECT_EQ(Page().GetLanguageIndex(9), 5);
  Data().m_u32ApplicationType = APPTYPE_BASIC;
  EXPECT_EQ(Page().GetLanguageIndex(2), 2);
  EXPECT_EQ(Page().GetLanguageIndex(32), 12);
  EXPECT_EQ(Page().GetLanguageIndex(5), -1);
}

TEST_F(DisplayPage, CleanRunsTheCountdownOfTheApplicationType) {
  struct {
    int type;
    int seconds;
  } cases[] = {{APPTYPE_BASIC, 20}, {APPTYPE_DORVEX, 10}, {APPTYPE_EMERGENCY, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    NewCase();
    Data().m_u32ApplicationType = c.type;
    m_sheet.reset();
    Open();
    int shown = -1;
    Tap(DISPLAY_ID_CLEAN);
    Host()
        .When([] { return dynamic_cast<MTouchCleanDlg*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Call([&] { shown = dynamic_cast<MTouchCleanDlg*>(theSystem.GetSysModalWnd())->m_i32Timeout; })
        .PassMs(250);
    // It ends by itself when the countdown has run out.
    Host().When([] { return theSystem.GetSysModalWnd() == nullptr; });
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(shown, c.seconds);
    Close();
  }
}

}  // namespace
