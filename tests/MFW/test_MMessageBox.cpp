// The message box through the headless host: its buttons by style, their
// places and results, its height and placement, the keys, dimming and
// caption by the style word, its icon, and the string-id entry point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackBuffer.h"
#include "HeadlessHost.h"
#include "LPath.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"

namespace {

// Returns the message box now open, or null when no modal window is up or it is of another class.
// The class code is checked first because it is what makes the static_cast valid. Scripts call it
// afresh in every step, since the box exists only while ShowMessageBox is running.
MMessageBox* Box() {
  MWnd* w = theSystem.GetSysModalWnd();
  return w && w->m_u16ClassCode == MFW_CLASS_MESSAGEBOX ? static_cast<MMessageBox*>(w) : nullptr;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vSetHomePath(VANTOR_BINARY_DIR "/");  // the generated images
    // Set before each test because the expected English labels depend on it, and a test below
    // switches to language 14 without switching back.
    MfwSetLanguageIndex(1);
  }
  void TearDown() override { vSetHomePath(""); }
  HeadlessHost m_host;
};

TEST_F(MessageBoxTest, TheStyleChoosesButtonsTheirPlacesAndTheResult) {
  // The tens digit of the style picks the buttons. Each is 140 wide in a box of 450: one is
  // centred at 155, three stand at 10, 155 and 300 with gaps of 5, and two at 58 and 251. A result
  // belongs to the label, not the place: Cancel gives 101 whether it is first, second or third.
  struct Case {
    u32 style;
    std::vector<std::string> labels;
    std::vector<int> offsets;  // button left - box left
    int tap;                   // index of the button tapped
    int result;
    bool dims, framed;
  } cases[] = {
      // An odd icon (exclamation, question) dims as every other box does.
      {0x231, {"OK", "Cancel"}, {58, 251}, 0, 100, true, true},
      {0x231, {"OK", "Cancel"}, {58, 251}, 1, 101, true, true},
      {0x261, {"yes", "no", "Cancel"}, {10, 155, 300}, 1, 103, true, true},
      {0x272, {"Cancel"}, {155}, 0, 101, true, true},
      {0x210, {"discard", "retry", "ignore"}, {10, 155, 300}, 1, 111, true, true},
      {0x240, {"retry", "Cancel"}, {58, 251}, 0, 111, true, true},
      {0x280, {"OK"}, {155}, 0, 100, true, false},
      {0, {"OK"}, {155}, 0, 100, true, true},  // 0 keeps the default style 0x23
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style << " tap " << c.tap);
    bool checked = false;
    // The script is queued before the box is opened, because ShowMessageBox does not return until
    // the box is answered. The steps run inside that call.
    m_host.When([] { return Box() != nullptr; })
        .Call([&] {
          MMessageBox* b = Box();
          checked = true;
          int n = 0;
          for (MButton& btn : b->m_aButtons) {
            // The array holds button objects for the largest layout. Those the style does not use
            // have no window and are passed over, so n counts the buttons really shown.
            if (!theSystem.m_WndList.IsWindowInList(&btn)) continue;
            // A failing ASSERT leaves just this lambda. The script still goes on to tap a button,
            // so the box closes and the test does not hang.
            ASSERT_LT(n, static_cast<int>(c.labels.size()));
            EXPECT_EQ(reinterpret_cast<const char*>(btn.GetWindowText()), c.labels[n]);
            EXPECT_EQ(btn.m_rcWindow.left - b->m_rcWindow.left, c.offsets[n]);
            // With a height of 50 this leaves 5 pixels between the buttons and the bottom edge of
            // the box.
            EXPECT_EQ(btn.m_rcWindow.top, b->m_rcWindow.bottom - 55);
            EXPECT_EQ(btn.m_rcWindow.right - btn.m_rcWindow.left, 140);
            EXPECT_EQ(btn.m_rcWindow.bottom - btn.m_rcWindow.top, 50);
            ++n;
          }
          EXPECT_EQ(n, static_cast<int>(c.labels.size()));
          EXPECT_EQ(m_host.MainWnd().m_bDimmed != 0, c.dims);
          EXPECT_EQ((b->m_u32Style & MWS_NOBORDER) == 0, c.framed);
          EXPECT_EQ(reinterpret_cast<const char*>(b->GetWindowText()), std::string("Vantor"));
        })
        .TapWindow([&] { return Box() ? static_cast<MWnd*>(&Box()->m_aButtons[c.tap]) : nullptr; });
    EXPECT_EQ(theSystem.ShowMessageBox(&m_host.MainWnd(), MfwText("Proceed?"), c.style), c.result);
    // Without this flag a case would pass unnoticed if the checking step had not run.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_host.ScriptDone());
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
    // The dimming seen while the box was open must be undone by the time the call returns.
    EXPECT_FALSE(m_host.MainWnd().m_bDimmed);
  }
  EXPECT_FALSE(m_host.PassLimitHit());
}

TEST_F(MessageBoxTest, HeightFollowsTheTextAndPlacementTheStyle) {
  // A low window at y 400: a box of height 157 centred on it would run off the screen, so it has
  // to be moved up until its bottom is at 479 (479 - 157 = 322).
  MWnd bottomOwner;
  bottomOwner.Create(&m_host.MainWnd(), 9, 0, 400, 800, 80, MfwText(""), 3);
  struct Case {
    u32 style;
    const char* text;
    MWnd* owner;
    // The hundreds digit of the style places the box: 2 in the middle of the screen, 1 over the
    // owner, 0 at (5, 5). One line gives a height of 157 in either font. Three lines give 209, 26
    // for each extra line, and the box grows evenly up and down (161 to 135, 318 to 344).
    MRect want;
  } cases[] = {
      {0x222, "One line.", &m_host.MainWnd(), {174, 161, 624, 318}},
      {0x221 | 0x1000, "One line in the large font.", &m_host.MainWnd(), {174, 161, 624, 318}},
      {0x121, "Near the bottom.", &bottomOwner, {174, 322, 624, 479}},
      {0x121, "Over the middle.", &m_host.MainWnd(), {174, 161, 624, 318}},  // owner 0..480
      {0x021, "Top left.", &m_host.MainWnd(), {5, 5, 455, 162}},
      {0x222, "First line\nsecond line\nthird line", &m_host.MainWnd(), {174, 135, 624, 344}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MRect got{};
    // The rectangle is copied while the box is open, since it is gone after the call. Escape then
    // closes the box with 101 even though these styles show just an OK button.
    m_host.When([] { return Box() != nullptr; }).Call([&] { got = Box()->m_rcWindow; }).Key(0xFF1B);
    EXPECT_EQ(theSystem.ShowMessageBox(c.owner, MfwText(c.text), c.style), 101);
    // Compared as vectors so that a failure prints all four edges.
    EXPECT_EQ((std::vector<int>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
  }
  bottomOwner.DestroyWindow();
}

TEST_F(MessageBoxTest, ReturnAndEscapeAnswerWhateverButtonsAreShown) {
  for (u32 key : {0xFF0Du, 0xFF1Bu}) {
    m_host.When([] { return Box() != nullptr; }).Key(key);
    // The keys give the results of OK and Cancel, 100 and 101, and not that of a button on show:
    // "no" would be 103.
    EXPECT_EQ(theSystem.ShowMessageBox(&m_host.MainWnd(), MfwText("Yes or no?"), 0x253),
              key == 0xFF0D ? 100 : 101);
  }
  EXPECT_FALSE(m_host.PassLimitHit());
}

TEST_F(MessageBoxTest, TheIconAndTheTextAreDrawnInTheClientArea) {
  MRect client{}, icon{};
  m_host.When([] { return Box() != nullptr; })
      .Wait(40)
      .Call([&] {
        client = Box()->m_rcClient;
        // A square of 32 by 32 pixels, as both edges count, so the loops below run up to and
        // including right and bottom.
        icon = MRect{client.left + 5, client.top + 15, client.left + 36, client.top + 46};
      })
      .Call([&] {
        // The icon darkens part of its square; the text is drawn right of it.
        int drawn = 0;
        for (int y = icon.top; y <= icon.bottom; ++y)
          for (int x = icon.left; x <= icon.right; ++x) drawn += !HeadlessHost::IsPixel(x, y, 146);
        // A low bound out of 1024 pixels: it tells that an icon was drawn without tying the test
        // to the picture. The image is looked up under the home path from SetUp.
        EXPECT_GT(drawn, 50);
        EXPECT_FALSE(HeadlessHost::IsRectFilled(
            MRect{client.left + 42, client.top + 15, client.left + 200, client.top + 40}, 146));
        // Below the single line of text the background must be untouched.
        EXPECT_TRUE(HeadlessHost::IsRectFilled(
            MRect{client.left + 42, client.top + 50, client.left + 200, client.top + 60}, 146));
      })
      .Key(0xFF0D);
  EXPECT_EQ(theSystem.ShowMessageBox(&m_host.MainWnd(), MfwText("Saved."), 0x222), 100);
}

TEST_F(MessageBoxTest, AStringIdWithoutStringShowsNothingAndAnswersCancel) {
  const int passes = m_host.Passes();
  EXPECT_EQ(theSystem.ShowMessageBox(&m_host.MainWnd(), 64999, 0x231), 101);
  EXPECT_EQ(theSystem.ShowMessageBox(nullptr, 64999, 0x231), 101);
  // An unchanged pass count shows that no modal loop was started, so the answer came at once and
  // without a box, with or without an owner.
  EXPECT_EQ(m_host.Passes(), passes);

  // A string of the framework found through the owner's application, and
  // the window under the screen centre as owner when none is given.
  for (MWnd* owner : {&m_host.MainWnd(), static_cast<MWnd*>(nullptr)}) {
    std::string shown;
    m_host.When([] { return Box() != nullptr; })
        .Call([&] {
          shown = reinterpret_cast<const char*>(Box()->m_pu8Text);
          // With a null owner the box must still end up under the main window, so both rounds
          // expect the same parent.
          EXPECT_EQ(Box()->m_pParent, &m_host.MainWnd());
        })
        .Key(0xFF1B);
    EXPECT_EQ(theSystem.ShowMessageBox(owner, 282, 0x231), 101);
    EXPECT_EQ(shown, "Sunday");
  }
}

TEST_F(MessageBoxTest, LabelsMissingInTheLanguageLeaveTheirButtonsOut) {
  // The three labels of style 0x261 cannot be found in this language, so no button is created. The
  // message itself is passed as text and does not depend on it.
  MfwSetLanguageIndex(14);  // a language the framework's blob has no texts in
  // Set to 0 by the step itself, so a result of -1 would mean that the step was not reached.
  int buttons = -1;
  m_host.When([] { return Box() != nullptr; })
      .Call([&] {
        buttons = 0;
        for (MButton& b : Box()->m_aButtons) buttons += theSystem.m_WndList.IsWindowInList(&b);
      })
      .Key(0xFF1B);
  // Escape is the way out here, as there is no button to tap.
  EXPECT_EQ(theSystem.ShowMessageBox(&m_host.MainWnd(), MfwText("No labels."), 0x261), 101);
  EXPECT_EQ(buttons, 0);
}

TEST_F(MessageBoxTest, ABoxThatIsNeverAnsweredReturnsZeroWhenTheSystemStops) {
  // No script answers the box, so the host stops the system after 100 passes. The result 0 is
  // distinct from every button result used above, and the modal window must be released as well.
  m_host.SetPassLimit(100);
  EXPECT_EQ(theSystem.ShowMessageBox(&m_host.MainWnd(), MfwText("Nobody answers."), 0x222), 0);
  EXPECT_TRUE(m_host.PassLimitHit());
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
}

}  // namespace
