// The frame light and display light dialogs, opened by the display page's
// "Framelight" button on the headless host: times and the display light
// stored only by OK and applied to the backlight, colours picked live on the
// frame light (at the interface simulator) and put back by Cancel, and the
// emergency edition's frame-light use.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "BacklightFramelightDlg.h"
#include "LDevice.h"
#include "MButton.h"
#include "MColorPickerCtrl.h"
#include "MComboBox.h"
#include "MDC.h"
#include "MDisplaySettingsWnd.h"
#include "MSystemMgr.h"
#include "MValueCtrl.h"
#include "PageFixture.h"

namespace {

const char* const kGear = "gear A short=1 type=6 groups=1\n";

class FramelightDialogs : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
    vResetBacklightFeatures();
  }
  void TearDown() override {
    if (m_page && MfwIsWindowAlive(m_page.get())) m_page->DestroyWindow();
    m_page.reset();
    PageTest::TearDown();
  }
  // The display page as its sheet shows it, and a tap on its button.
  void OpenFromThePage() {
    m_page = std::make_unique<MDisplaySettingsWnd>();
    ASSERT_TRUE(m_page->bCreateEmbedded(&Host().MainWnd(), DISPLAY_TEMPLATE, MRect{2, 46, 770, 405}));
    Host().Run(2);
    TapCtrl(*m_page, DISPLAY_ID_FRAMELIGHT);
  }
  static MWnd* Modal(int id) { return ptModalCtrl(id); }
  // A tap on the up or down key of a value field of the topmost dialog.
  void Step(int id, bool up) {
    Host().When([id] { return Modal(id) != nullptr; }).TapAt([id, up] {
      auto* v = static_cast<MValueCtrl*>(Modal(id));
      const MRect& w = v->m_rcWindow;
      const int h = w.bottom - w.top;
      return tagMPOINT{w.right - v->m_i32KeyWidth / 2, up ? w.top + h / 4 : w.bottom - h / 4};
    });
  }
  void PickRow(int id, int row) {
    TapId(id);
    Host().When([id] { return Modal(id) == nullptr && theSystem.GetSysModalWnd() != nullptr; }).TapAt([row] {
      const MListCtrl* l = dynamic_cast<MListCtrl*>(theSystem.GetSysModalWnd());
      if (!l) return tagMPOINT{-1, -1};
      return tagMPOINT{l->m_rcWindow.left + 60, l->m_rcWindow.top + 1 + row * l->m_i32RowHeight + 15};
    });
  }

  // Whether the simulator got a frame-light frame of this colour (the serial
  // link hands it over on its own thread: a bounded wait).
  bool FrameLightShown(u32 rgb) {
    for (int i = 0; i < 200; ++i) {
      for (const tagSimFrameLight& f : Sim().tFrameLights())
        if ((static_cast<u32>(f.u8R) << 16 | static_cast<u32>(f.u8G) << 8 | f.u8B) == rgb) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::unique_ptr<MDisplaySettingsWnd> m_page;
};

TEST_F(FramelightDialogs, TimesAndTheDisplayLightAreStoredByOkAndApplied) {
  struct {
    const char* name;
    i32 modeBefore;
    int row;
    int button;
    int dayHour, dayMinute, nightHour, nightMinute;
    i32 mode;
    int backlightMode;  // feature 1 afterwards
  } cases[] = {
      {"OK, always on", 0, 1, MDLG_OK, 8, 59, 18, 1, 1, 1},
      {"OK, dimmed", 1, 0, MDLG_OK, 8, 59, 18, 1, 0, 0},
      {"Cancel", 0, 1, MDLG_CANCEL, 7, 0, 19, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    theSystem.SetLanguage(1, false);
    vResetBacklightFeatures();
    Data().m_tFrameLightDayStart.u8Hour = 7;
    Data().m_tFrameLightDayStart.u8Minute = 0;
    Data().m_tFrameLightNightStart.u8Hour = 19;
    Data().m_tFrameLightNightStart.u8Minute = 0;
    Data().m_u32BacklightMode = c.modeBefore;
    LCDBacklightSetFeature(1, c.modeBefore);
    LCDBacklightSetFeature(7, 10);
    int shownRow = -2;
    OpenFromThePage();
    WhenModal(BACKLIGHTFRAMELIGHT_TEMPLATE).Call([&] {
      auto* combo = dynamic_cast<MComboBox*>(Modal(FRAMELIGHT_ID_DISPLAYLIGHT));
      shownRow = combo ? combo->m_List.GetSelectedItem() : -3;
    });
    Step(FRAMELIGHT_ID_HOUR1, true);
    Step(FRAMELIGHT_ID_MINUTE1, false);  // 0 wraps to 59
    Step(FRAMELIGHT_ID_HOUR2, false);
    Step(FRAMELIGHT_ID_MINUTE2, true);
    PickRow(FRAMELIGHT_ID_DISPLAYLIGHT, c.row);
    Host().Wait(60).Call([this, &c] {
      if (c.button == MDLG_OK && c.row == 1) SaveScreen("dialog");
    });
    TapId(c.button);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(shownRow, c.modeBefore);
    EXPECT_EQ(Data().m_tFrameLightDayStart.u8Hour, c.dayHour);
    EXPECT_EQ(Data().m_tFrameLightDayStart.u8Minute, c.dayMinute);
    EXPECT_EQ(Data().m_tFrameLightNightStart.u8Hour, c.nightHour);
    EXPECT_EQ(Data().m_tFrameLightNightStart.u8Minute, c.nightMinute);
    EXPECT_EQ(Data().m_u32BacklightMode, c.mode);
    EXPECT_EQ(i32GetStoredBacklightFeature(1), c.backlightMode);
    // Always on: the display is lit at its on level at once. A tap on a display
    // that was not always on wakes it to that level as well.
    const bool lit = c.mode == 1 || c.modeBefore == 0;
    EXPECT_EQ(i32GetStoredBacklightFeature(7), lit ? i32GetStoredBacklightFeature(2) : 10);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    m_page->DestroyWindow();
  }
}

TEST_F(FramelightDialogs, APickedColourShowsOnTheFrameLightAndCancelPutsItBack) {
  StartWithSimulator(kGear);
  struct {
    const char* name;
    int colourButton;
    int ending;  // of the frame light and display light dialog
  } cases[] = {{"colour 1, OK", FRAMELIGHT_ID_COLOUR1, MDLG_OK},
               {"colour 2, OK", FRAMELIGHT_ID_COLOUR2, MDLG_OK},
               {"colour 1, Cancel", FRAMELIGHT_ID_COLOUR1, MDLG_CANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    theSystem.SetLanguage(1, false);
    Sim().vClearLog();
    Data().m_u32FrameLightDayColor = 0xFF6820;
    Data().m_u32FrameLightNightColor = 0x0000FF;
    const bool second = c.colourButton == FRAMELIGHT_ID_COLOUR2;
    u32 picked = 0, liveFeature = 0, button = 0;
    u8 previewWhileOpen = 0, pickerStart = 0;
    OpenFromThePage();
    TapId(c.colourButton);
    WhenModal(FRAMELIGHTPICKER_TEMPLATE).Call([&] {
      previewWhileOpen = Data().m_bFrameLightDialogOpen;
      auto* p = static_cast<MColorPickerCtrl*>(Modal(FRAMELIGHT_ID_PICKER));
      pickerStart = p->GetColor() == (second ? 0x0000FFu : 0xFF6820u);
    });
    // A field of the palette: its colour is what the frame light shows.
    Host().TapAt([&] {
      auto* p = static_cast<MColorPickerCtrl*>(Modal(FRAMELIGHT_ID_PICKER));
      const MRect& r = p->m_rcPage;
      const int col = 30, row = 4, w = r.right - r.left, h = r.bottom - r.top;
      picked = MDC::Color2RGB(static_cast<u8>(p->m_au32Palette[row * MCP_COLUMNS + col])) & 0xFFFFFF;
      return tagMPOINT{r.left + col * w / MCP_COLUMNS + w / (2 * MCP_COLUMNS),
                       r.top + row * h / MCP_ROWS + h / (2 * MCP_ROWS)};
    });
    Host().Wait(40).Call([&] {
      liveFeature = static_cast<u32>(i32GetStoredBacklightFeature(52));
      SaveScreen(std::string("picker.") + c.name);
    });
    TapId(MDLG_OK);
    WhenModal(BACKLIGHTFRAMELIGHT_TEMPLATE).Call([&] {
      auto* b = static_cast<MButton*>(Modal(c.colourButton));
      button = b->m_u8BackgroundColor;
    });
    TapId(c.ending);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_TRUE(pickerStart);
    EXPECT_EQ(previewWhileOpen, 1);
    EXPECT_EQ(Data().m_bFrameLightDialogOpen, 0);
    EXPECT_NE(picked, 0xFF6820u);
    EXPECT_EQ(liveFeature, picked);
    EXPECT_EQ(button, u8FramelightButtonColour(picked));
    const u32 expected = c.ending == MDLG_OK ? picked : 0xFF6820u;
    EXPECT_EQ(second ? Data().m_u32FrameLightNightColor : Data().m_u32FrameLightDayColor, expected);
    EXPECT_EQ(second ? Data().m_u32FrameLightDayColor : Data().m_u32FrameLightNightColor,
              second ? 0xFF6820u : 0x0000FFu);
    // The picked colour went to the interface as a frame-light frame.
    EXPECT_TRUE(FrameLightShown(picked));
    m_page->DestroyWindow();
  }
}

TEST_F(FramelightDialogs, TheButtonColourIsTheFrameworksByte) {
  struct {
    u32 rgb;
    u8 byte;
  } cases[] = {{0xFF6820, 0xEC}, {0x0000FF, 0x03}, {0xFFFFFF, 0xFF}, {0x1F1F3F, 0x00},
               {0x20E040, 0x3D}, {0x000000, 0x00}, {0x804080, 0x8A}};
  for (const auto& c : cases) EXPECT_EQ(u8FramelightButtonColour(c.rgb), c.byte) << std::hex << c.rgb;
}

TEST_F(FramelightDialogs, TheEmergencyEditionChoosesHowTheFrameLightShowsTheTests) {
  struct {
    const char* name;
    i32 stored;
    int tapped;  // 0: none
    int ending;
    int shown;  // the box checked at opening
    i32 mode;
    u32 colour;  // the frame light afterwards (no unit faulty)
  } cases[] = {
      {"green when OK", 0, FRAMELIGHTFUNC_ID_OK_GREEN, MDLG_OK, FRAMELIGHTFUNC_ID_OFF, 2, 0x00FF00},
      {"off when OK", 2, FRAMELIGHTFUNC_ID_ERROR_RED, MDLG_OK, FRAMELIGHTFUNC_ID_OK_GREEN, 1, 0},
      {"the checked box stays checked", 1, FRAMELIGHTFUNC_ID_ERROR_RED, MDLG_OK, FRAMELIGHTFUNC_ID_ERROR_RED,
       1, 0},
      {"a stored mode above 2 shows off", 7, 0, MDLG_OK, FRAMELIGHTFUNC_ID_OFF, 0, 0},
      {"Cancel keeps the mode", 0, FRAMELIGHTFUNC_ID_OK_GREEN, MDLG_CANCEL, FRAMELIGHTFUNC_ID_OFF, 0,
       0x123456},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    theSystem.SetLanguage(1, false);
    Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
    Data().m_u32FrameLightMode = c.stored;
    LCDBacklightSetFeature(52, 0x123456);
    int shown = 0, checkedAfterTap = 0;
    OpenFromThePage();
    WhenModal(FRAMELIGHTFUNC_TEMPLATE).Call([&] {
      for (int id = FRAMELIGHTFUNC_ID_OFF; id <= FRAMELIGHTFUNC_ID_OK_GREEN; ++id)
        if (static_cast<MDialogTmplWnd*>(theSystem.GetSysModalWnd())->GetDlgItemCheck(id)) shown += id;
    });
    if (c.tapped) {
      TapId(c.tapped);
      Host().Wait(40).Call([&] {
        for (int id = FRAMELIGHTFUNC_ID_OFF; id <= FRAMELIGHTFUNC_ID_OK_GREEN; ++id)
          if (static_cast<MDialogTmplWnd*>(theSystem.GetSysModalWnd())->GetDlgItemCheck(id))
            checkedAfterTap += id;
        SaveScreen(c.name);
      });
    }
    TapId(c.ending);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(shown, c.shown);
    if (c.tapped) {
      EXPECT_EQ(checkedAfterTap, c.tapped);
    }
    const i32 expectedMode = c.ending == MDLG_OK ? c.mode : c.stored;
    EXPECT_EQ(Data().m_u32FrameLightMode, expectedMode);
    EXPECT_EQ(static_cast<u32>(i32GetStoredBacklightFeature(52)), c.colour);
    m_page->DestroyWindow();
  }
}

}  // namespace
