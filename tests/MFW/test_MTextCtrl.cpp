// Text fields through the headless host: a press reports to the parent and
// opens the on-screen keyboard (or only triggers), Enter replaces the text,
// Escape keeps it, a masked field shows stars and opens a masked, empty
// keyboard, and a field destroyed while its keyboard runs is not touched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HeadlessHost.h"
#include "MKeybWnd.h"
#include "MSystemMgr.h"
#include "MTextCtrl.h"
#include "NotifyRecorder.h"

namespace {

bool KbShown() { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); }
const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

class TextCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_parent.Create(&m_host.MainWnd(), 10, 0, 0, 800, 130, U(""), MWS_VISIBLE | MWS_ENABLED);
  }
  void Make(MTextCtrl& t, const char* text, bool editable, u32 extraStyle = 0) {
    t.MakeEditable(editable);
    t.Create(&m_parent, 20, 100, 40, 300, 40, U(text), MWS_VISIBLE | MWS_ENABLED | extraStyle);
  }
  HeadlessHost m_host;
  NotifyRecorder m_parent;
};

TEST_F(TextCtrlTest, PressesReportAndEditThroughTheKeyboard) {
  struct Case {
    const char* what;
    bool editable, trigger;
    std::vector<u32> keys;  // typed while the keyboard shows
    std::string text;
    std::vector<u16> codes;
    bool keyboard;
  } cases[] = {
      {"trigger mode", true, true, {}, "abc", {234, 10}, false},
      {"Enter replaces the text", true, false, {'x', 0xFF0D}, "abcx", {234, 233}, true},
      {"Escape keeps it", true, false, {'x', 0xFF1B}, "abc", {234}, true},
      {"a label only reports", false, false, {}, "abc", {234}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_parent.Clear();
    MTextCtrl t;
    Make(t, "abc", c.editable);
    t.SetTriggerMode(c.trigger);
    bool shown = false;
    m_host.Tap(200, 60).Wait(100);
    if (c.keyboard) m_host.When(KbShown).Call([&] { shown = true; });
    for (u32 k : c.keys) m_host.Key(k);
    EXPECT_TRUE(m_host.RunScript());
    m_host.Run(10);
    EXPECT_EQ(shown, c.keyboard);
    EXPECT_FALSE(KbShown());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.GetWindowText())), c.text);
    EXPECT_EQ(m_parent.Codes(), c.codes);
    t.DestroyWindow();
  }
}

TEST_F(TextCtrlTest, TheReleaseOfTheOpeningTapStaysOffTheKeyboard) {
  // The field opens the keyboard on the pen-down; the release comes once the
  // keyboard is up, over its Esc key or its text row. The keyboard neither
  // closes nor moves its cursor: the typed key goes after the whole text.
  const int kTextRowY = 139 + 11 + 26;
  for (int upX : {40, 112}) {
    SCOPED_TRACE(upX);
    MTextCtrl t;
    Make(t, "abc", true);
    bool stillShown = false;
    m_host.PenDown(200, 60)
        .When(KbShown)
        .PenUp(upX, kTextRowY)
        .Wait(100)
        .Call([&] { stillShown = KbShown(); })
        .Key('x')
        .Key(0xFF0D);
    EXPECT_TRUE(m_host.RunScript());
    m_host.Run(10);
    EXPECT_TRUE(stillShown);
    EXPECT_STREQ(reinterpret_cast<const char*>(t.GetWindowText()), "abcx");
    t.DestroyWindow();
  }
}

TEST_F(TextCtrlTest, MaskedFieldShowsBoundedStarsAndEditsMasked) {
  // The masked field's pixels equal those of a plain field showing the stars.
  struct Case {
    size_t length;
    const char* stars;
  } cases[] = {{2, "****"}, {7, "*******"}, {30, "********************"}};
  const MRect field{100, 40, 400, 80};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    MTextCtrl masked, plain;
    Make(masked, std::string(c.length, 'q').c_str(), true);
    masked.SetMasked(true);
    masked.RedrawWindow();
    const u64 h1 = HeadlessHost::RegionHash(field);
    masked.DestroyWindow();
    Make(plain, c.stars, true);
    plain.RedrawWindow();
    EXPECT_EQ(HeadlessHost::RegionHash(field), h1);
    plain.DestroyWindow();
  }

  MTextCtrl pw;
  Make(pw, "secret", true);
  pw.SetMasked(true);
  bool maskedKb = false, empty = false;
  m_host.Tap(200, 60)
      .When(KbShown)
      .Call([&] {
        maskedKb = theSystem.GetKeybWnd().m_bMasked;
        empty = theSystem.GetKeybWnd().m_acText[0] == 0;
      })
      .Key('n')
      .Key('e')
      .Key(0xFF0D);
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_TRUE(maskedKb);
  EXPECT_TRUE(empty);
  EXPECT_STREQ(reinterpret_cast<const char*>(pw.GetWindowText()), "ne");
  pw.DestroyWindow();
}

TEST_F(TextCtrlTest, AnEditableFieldKeepsItsFrameWithoutBorderStyle) {
  struct Case {
    bool editable;
    u32 style;
    bool framed;
  } cases[] = {{true, MWS_NOBORDER, true}, {false, MWS_NOBORDER, false}, {false, 0, true}};
  for (const Case& c : cases) {
    MTextCtrl t;
    t.m_u8BorderColor = 0;
    t.m_u8BackgroundColor = 255;
    Make(t, "", c.editable, c.style);
    t.RedrawWindow();
    EXPECT_EQ(HeadlessHost::IsPixel(150, 40, 0), c.framed) << c.editable << " " << c.style;
    t.DestroyWindow();
  }
}

TEST_F(TextCtrlTest, TextsTheKeyboardRefusesChangeNothing) {
  MTextCtrl t;
  const std::string longText(300, 'l');
  Make(t, longText.c_str(), true);
  m_host.Tap(200, 60).Wait(100);
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.GetWindowText())), longText);
  EXPECT_EQ(m_parent.Codes(), std::vector<u16>{234});
  t.DestroyWindow();
}

TEST_F(TextCtrlTest, FieldDestroyedWhileItsKeyboardRunsIsNotTouched) {
  MWnd* page = new MWnd;
  page->Create(&m_parent, 30, 0, 0, 800, 130, U(""), MWS_VISIBLE | MWS_ENABLED);
  MTextCtrl* t = new MTextCtrl;
  t->MakeEditable(true);
  t->Create(page, 20, 100, 40, 300, 40, U("abc"), MWS_VISIBLE | MWS_ENABLED);
  m_host.Tap(200, 60)
      .When(KbShown)
      .Key('x')
      .Call([&] {
        t->DestroyWindow();
        delete t;
        page->DestroyWindow();
        delete page;
      })
      .Key(0xFF0D);
  EXPECT_TRUE(m_host.RunScript());
  m_host.Run(5);
  EXPECT_FALSE(KbShown());
  EXPECT_EQ(m_parent.Count(233), 0);
}

}  // namespace
