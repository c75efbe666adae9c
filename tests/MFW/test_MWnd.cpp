// The base window: the text rule and text resources, message dispatch and
// disabled windows, the default pen notifications, drawing on show, move,
// enable and the setters, caption and border geometry, and a touch that
// reaches the window under the pen.
#include <cstring>
#include <string>

#include "BackBuffer.h"
#include "LDisplay.h"
#include "MResource.h"
#include "MfwProbe.h"

namespace {

// Exercises the base window through probe windows that log the messages delivered to them. The
// fixture sets up a main window under the application object, delivers what its creation posted
// and empties the log, so a test starts from silence. Tests then either call a window directly or
// post messages and Drain them, and judge the outcome by the log, the draw counters or pixels of
// the back buffer. The resource blobs and the language are shared state that the tests or the
// fixture put back.
std::string Text(const MWnd& w) { return reinterpret_cast<const char*>(w.GetWindowText()); }
const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// A resource blob of string records {id, language, text}.
struct StringRec {
  u16 id;
  u8 lang;
  const char* text;
};
// Builds a four-byte length, low byte first, followed by the records. A record is a nine-byte
// head, the text and its zero, and its own length covers the three: "null" takes 9 + 4 + 1 = 14
// bytes. Two bytes of that length are stored, so a text has to stay well under 64 KB.
std::vector<u8> Blob(const std::vector<StringRec>& recs) {
  std::vector<u8> b(4, 0);
  for (const StringRec& r : recs) {
    const u32 len = static_cast<u32>(9 + std::strlen(r.text) + 1);
    const u8 head[9] = {static_cast<u8>(r.id), static_cast<u8>(r.id >> 8), 3, 0, r.lang,
                        static_cast<u8>(len),  static_cast<u8>(len >> 8),  0, 0};
    b.insert(b.end(), head, head + 9);
    b.insert(b.end(), r.text, r.text + std::strlen(r.text) + 1);
  }
  const u32 n = static_cast<u32>(b.size() - 4);
  // The stored length leaves out these four bytes: the records "null" and "one" give 14 + 13 = 27.
  // An empty list gives four zero bytes.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<u8>(n >> (8 * i));
  return b;
}

// Counts what the drawing and sizing handlers are asked to do.
class DrawProbe : public ProbeWnd {
 public:
  int m_iDraws = 0, m_iSizes = 0;
  bool m_bSizeResult = true, m_bCreateResult = true;
  bool OnDraw(MDC* dc) override {
    ++m_iDraws;
    return MWnd::OnDraw(dc);
  }
  // Replaces the base handler; its result decides whether MoveWindow draws afterwards, so a false
  // m_bSizeResult suppresses the drawing.
  bool OnSize(bool redraw) override {
    ++m_iSizes;
    return m_bSizeResult && redraw;
  }
  bool OnCreate() override { return m_bCreateResult; }
};

class Window : public MfwTest {
 protected:
  void SetUp() override {
    MfwTest::SetUp();
    FreshBackBuffer();
    Make(m_main, &m_app, 0, 0, 799, 479);
    m_app.m_pMainWnd = &m_main;
    Drain();
    Log().clear();
  }
  void TearDown() override {
    // One test installs a blob held in a local vector, so the regular one goes back before the
    // next test.
    MfwSetFrameworkBlob(g_au8MfwResource);
    MfwTest::TearDown();
  }
  ProbeWnd m_main;
};

// The limit counts characters written, not read: 398 letters plus backslash and n fit, because the
// pair becomes one newline, the 399th character. After 399 letters the pair is dropped whole. In
// two backslashes followed by n, the second one pairs with the n and the first stays.
TEST(WindowText, CopiesAtMost399CharactersAndTurnsBackslashNIntoANewline) {
  const std::string a398(398, 'a'), a399(399, 'a'), a500(500, 'a');
  const struct {
    std::string in, want;
  } cases[] = {
      {"a\\nb", "a\nb"}, {"end\\", "end\\"},          {"\\t", "\\t"},       {"\\\\n", "\\\n"}, {"", ""},
      {a500, a399},      {a398 + "\\n", a398 + "\n"}, {a399 + "\\n", a399},
  };
  for (const auto& c : cases) {
    u8 out[MWND_TEXT_SIZE];
    // A non-zero fill makes a missing terminator show up as extra characters in the comparison.
    std::memset(out, 0x55, sizeof out);
    MWnd::vCopyWindowText(out, U(c.in.c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), c.want) << c.in.substr(0, 20);
  }
}

TEST(WindowText, InvertedGreyMarksAColourAndKeepsBlackBlack) {
  const struct {
    u32 rgb;
    u8 want;
  } cases[] = {{0x000000, 0}, {0xFFFFFF, 0}, {0x808080, 146}, {0x204060, 0xDB}, {0xFF0000, 0xB6}};
  for (const auto& c : cases)
    EXPECT_EQ(MWnd::convert_RGB32_to_inverted_gray(c.rgb), c.want) << std::hex << c.rgb;
}

TEST_F(Window, TextComesFromTheWindowsBlobOrTheApplication) {
  const std::vector<u8> own = Blob({{40, 255, "own forty"}});
  const std::vector<u8> app = Blob({{41, 255, "app forty-one"}});
  m_app.m_pu8AppBlob = app.data();
  const std::vector<u8> framework = Blob({});
  // An empty framework blob keeps its strings from answering for the missing ids.
  MfwSetFrameworkBlob(framework.data());

  ProbeWnd fromBlob, missingInBlob, fromApp, missingInApp, inherits;
  fromBlob.m_pu8ResourceBlob = own.data();
  fromBlob.Create(&m_main, 40, 0, 0, 10, 10, nullptr, 3);
  // Id 41 exists in the application blob, but a window with a blob of its own is not given it: the
  // text ends up empty.
  missingInBlob.m_pu8ResourceBlob = own.data();
  missingInBlob.Create(&m_main, 41, 0, 0, 10, 10, nullptr, 3);
  fromApp.Create(&m_main, 41, 0, 0, 10, 10, nullptr, 3);
  // Shows that a failed lookup in the application blob leaves the text as it was, unlike the
  // failed lookup in an own blob.
  std::strcpy(reinterpret_cast<char*>(missingInApp.m_au8Text), "kept");
  missingInApp.Create(&m_main, 42, 0, 0, 10, 10, nullptr, 3);
  inherits.Create(&fromBlob, 40, 0, 0, 10, 10, nullptr, 3);
  EXPECT_EQ(Text(fromBlob), "own forty");
  EXPECT_EQ(Text(missingInBlob), "");
  EXPECT_EQ(Text(fromApp), "app forty-one");
  EXPECT_EQ(Text(missingInApp), "kept");
  EXPECT_EQ(Text(inherits), "own forty");
  EXPECT_EQ(inherits.m_pu8ResourceBlob, own.data());
  // Destroying forgets the blob, so a new Create inherits anew.
  inherits.DestroyWindow();
  EXPECT_EQ(inherits.m_pu8ResourceBlob, nullptr);
  m_app.m_pu8AppBlob = nullptr;
}

TEST_F(Window, ALanguageChangeReloadsTheTextOfItsStringId) {
  const std::vector<u8> app = Blob({{50, 0, "null"}, {50, 1, "one"}});
  m_app.m_pu8AppBlob = app.data();
  ProbeWnd w;
  Make(w, &m_main, 10, 10, 50, 20);
  w.SetWindowText(50, false);
  EXPECT_EQ(Text(w), "null");
  EXPECT_EQ(w.m_i32TextStringId, 50);
  w.SetWindowText(U("typed"), false);  // a positive string id stays
  EXPECT_EQ(w.m_i32TextStringId, 50);
  // The change is announced by message, so the text is reloaded from the remembered string id 50
  // once Drain has run; that replaces "typed" as well.
  theSystem.SetLanguage(1, true);
  Drain();
  EXPECT_EQ(Text(w), "one");
  EXPECT_EQ(CountOf(&w, MFWMSG_SETTINGSCHANGED), 1);
  // A window whose text never came from a string keeps it.
  EXPECT_EQ(m_main.m_i32TextStringId, -1);
  theSystem.SetLanguage(0, false);
  m_app.m_pu8AppBlob = nullptr;
}

TEST_F(Window, InputToADisabledWindowIsSwallowedOrPassedToItsParent) {
  struct Case {
    const char* name;
    u32 style;
    bool parentHandles;
    i64 want;
    bool parentSees;
    bool childSees;
  };
  const Case cases[] = {
      {"disabled and visible", MWS_VISIBLE, true, 0, false, false},
      {"disabled and invisible", 0, true, 1, true, false},
      {"enabled and invisible", MWS_ENABLED, false, 1, false, true},
  };
  for (const Case& c : cases) {
    ProbeWnd child;
    child.m_bHandlePen = true;
    m_main.m_bHandlePen = c.parentHandles;
    Make(child, &m_main, 10, 10, 50, 20, c.style);
    for (u16 msg : {MFWMSG_PENDOWN, MFWMSG_PENUP, MFWMSG_PENMOVE, MFWMSG_CHAR}) {
      Log().clear();
      // Sent straight to the child, without a search for the window under the pen, so the
      // invisible cases can be tried too.
      const i64 got = child.i64SendMsg(msg, 64, Pos(20, 20));
      if (msg == MFWMSG_PENDOWN) {
        EXPECT_EQ(got, c.want) << c.name;
      }
      // An enabled window that does not take a key hands it on to its parent.
      const bool handedOn = msg == MFWMSG_CHAR && (c.style & MWS_ENABLED);
      EXPECT_EQ(CountOf(&m_main, msg), c.parentSees || handedOn ? 1 : 0) << c.name << " " << msg;
    }
    Drain();
    child.DestroyWindow();
  }
  m_main.m_bHandlePen = false;
}

TEST_F(Window, PenDefaultsNotifyThePressOnceAndEveryRelease) {
  ProbeWnd child, orphan;
  Make(child, &m_main, 10, 10, 50, 20);
  Make(orphan, &m_app, 600, 400, 50, 20);
  Drain();
  // The notification carries its code in wParam and the sender's address in lParam; matching both
  // and the receiver keeps other windows' notes out.
  auto notes = [&](u16 code) {
    int n = 0;
    for (const Delivery& d : LogOf(MFWMSG_NOTIFY))
      n += d.target == &m_main && d.wParam == code && d.lParam == reinterpret_cast<i64>(&child);
    return n;
  };
  Log().clear();
  for (int i = 0; i < 2; ++i) {
    MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(20, 20));
    MfwPostMessage(MFWMSG_PENUP, MFW_PEN_TOUCH, Pos(20, 20));
  }
  Drain();
  // The release leaves the pressed flag set, so the second press is silent while both releases
  // report.
  EXPECT_EQ(notes(NN_PRESSED), 1);
  EXPECT_EQ(notes(NN_RELEASED), 2);
  // Losing the focus clears the pressed flag: the next press notifies again.
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(610, 410));
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(20, 20));
  Drain();
  EXPECT_EQ(notes(NN_PRESSED), 2);
  // A window without a parent never notifies.
  Log().clear();
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(610, 410));
  MfwPostMessage(MFWMSG_PENUP, MFW_PEN_TOUCH, Pos(610, 410));
  Drain();
  EXPECT_TRUE(LogOf(MFWMSG_NOTIFY).empty());
}

TEST_F(Window, ATouchReachesTheWindowUnderThePen) {
  ProbeWnd left, right;
  Make(left, &m_main, 100, 100, 100, 50);
  Make(right, &m_main, 300, 100, 100, 50);
  right.m_bHandlePen = true;
  Drain();
  Log().clear();
  // As the platform's application object posts them.
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(350, 120));
  MfwPostMessage(MFWMSG_PENUP, MFW_PEN_TOUCH, Pos(352, 121));
  Pass();
  std::vector<Delivery> downs = LogOf(MFWMSG_PENDOWN), ups = LogOf(MFWMSG_PENUP);
  ASSERT_EQ(downs.size(), 1u);
  // The position arrives in screen coordinates, not relative to the window's corner at 300, 100.
  EXPECT_EQ(downs[0], (Delivery{&right, MFWMSG_PENDOWN, 64, Pos(350, 120)}));
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].target, &right);
  EXPECT_EQ(CountOf(&left, MFWMSG_PENDOWN), 0);
  EXPECT_EQ(m_clicks.m_sounds, (std::vector<int>{1}));
  EXPECT_EQ(theSystem.GetFocus(), &right);
}

TEST_F(Window, ShowMoveAndEnableDrawOnlyWhenAskedAndShown) {
  DrawProbe hiddenParent, child, top;
  Make(hiddenParent, &m_main, 0, 0, 400, 300, MWS_ENABLED);
  Make(child, &hiddenParent, 10, 10, 100, 50, MWS_ENABLED);
  Make(top, &m_main, 500, 300, 100, 100, MWS_ENABLED);
  Drain();

  // ShowWindow tells whether it drew: the child's own flag turns on here, but the hidden parent
  // keeps the result false and the draw count at 0.
  EXPECT_FALSE(child.ShowWindow(true, true));
  EXPECT_TRUE(child.IsWindowVisible());
  EXPECT_EQ(child.m_iDraws, 0);  // its parent is hidden

  EXPECT_FALSE(top.ShowWindow(true, false));
  EXPECT_EQ(top.m_iDraws, 0);
  EXPECT_TRUE(top.ShowWindow(true, true));
  EXPECT_EQ(top.m_iDraws, 1);
  top.ShowWindow(false, true);
  EXPECT_EQ(top.m_iDraws, 1);  // hiding draws nothing

  top.MoveWindow(510, 310, 80, 80, true);  // invisible: no OnSize
  EXPECT_EQ(top.m_iSizes, 0);
  EXPECT_EQ(top.m_rcWindow.right, 590);
  top.ShowWindow(true, false);
  top.MoveWindow(500, 300, 100, 100, true);
  EXPECT_EQ(top.m_iSizes, 1);
  EXPECT_EQ(top.m_iDraws, 2);
  top.m_bSizeResult = false;
  MRect r{500, 300, 600, 400};
  top.MoveWindow(&r, true);
  EXPECT_EQ(top.m_iSizes, 2);
  EXPECT_EQ(top.m_iDraws, 2);

  top.EnableWindow(false, false);
  EXPECT_FALSE(top.IsWindowEnabled());
  EXPECT_EQ(top.m_iDraws, 2);
  top.EnableWindow(true, true);
  top.SetWindowBackgroundColor(3, true);
  top.SetWindowBorderColor(4, false);
  top.SetWindowText(U("t"), true);
  // Starting from 2, enabling, the background colour and the text draw once each; the border
  // colour is set without a redraw.
  EXPECT_EQ(top.m_iDraws, 5);
  EXPECT_EQ(top.m_u8BackgroundColor, 3);
  EXPECT_EQ(top.m_u8BorderColor, 4);

  // Messages 3, 4 and 6 draw a visible window; Repaint posts 3.
  top.Repaint();
  top.vPostMsg(MFWMSG_REDRAW, 0, 0);
  Drain();
  // Both posts draw, without being merged, which takes the count from 5 to 7.
  EXPECT_EQ(top.m_iDraws, 7);
}

TEST_F(Window, CaptionAndBorderDecideTheClientRectangle) {
  struct Case {
    const char* name;
    u32 style;
    const char* text;
    bool withCaptionHeight;
    int inset;
  };
  const Case cases[] = {
      {"no caption, no border", MWS_VISIBLE | MWS_ENABLED | MWS_NOCAPTION | MWS_NOBORDER, "x", false, 0},
      {"empty caption, border", MWS_VISIBLE | MWS_ENABLED, "", false, 1},
      {"no caption, border", MWS_VISIBLE | MWS_ENABLED | MWS_NOCAPTION, "x", false, 1},
      {"caption and border", MWS_VISIBLE | MWS_ENABLED, "Caption", true, 1},
  };
  for (const Case& c : cases) {
    ProbeWnd w;
    w.Create(&m_main, 1, 100, 100, 200, 100, U(c.text), c.style);
    w.RedrawWindow();
    i32 cw = 0, ch = 0;
    w.m_DC.SetFont(w.m_i32FontId, 0);
    // The expected caption height is measured with the window's own font, so the test does not
    // depend on a font size. With height ch the last case expects the client from 101, 101 + ch to
    // 299, 199.
    w.m_DC.GetTextExtent(U(c.text), 0, &cw, &ch);
    const int h = c.withCaptionHeight ? ch : 0;
    EXPECT_EQ(w.m_rcClient.left, 100 + c.inset) << c.name;
    EXPECT_EQ(w.m_rcClient.top, 100 + h + c.inset) << c.name;
    EXPECT_EQ(w.m_rcClient.right, 300 - c.inset) << c.name;
    EXPECT_EQ(w.m_rcClient.bottom, 200 - c.inset) << c.name;
    w.DestroyWindow();
  }
}

TEST_F(Window, TheClientAreaIsFilledWithTheBackgroundOrWhiteWhenDisabled) {
  // Reference colours drawn by the platform itself.
  LCDFillRect(700, 0, 1, 1, 146, 13);
  LCDFillRect(700, 10, 1, 1, 255, 13);
  LCDFillRect(700, 20, 1, 1, 182, 13);
  // Comparing pixels with pixels keeps these checks independent of how the back buffer encodes a
  // colour. The samples at x 700 lie outside the window, which ends at 300.
  const u32 bg = BackBufferPixel(700, 0), white = BackBufferPixel(700, 10), grey = BackBufferPixel(700, 20);
  ProbeWnd w;
  w.Create(&m_app, 1, 100, 100, 200, 100, U(""), MWS_VISIBLE | MWS_ENABLED | MWS_NOCAPTION);
  w.RedrawWindow();
  EXPECT_EQ(BackBufferPixel(200, 150), bg);
  EXPECT_EQ(BackBufferPixel(300, 150), 0u);  // the border colour 0 at the right edge
  w.EnableWindow(false, true);
  EXPECT_EQ(BackBufferPixel(200, 150), white);
  EXPECT_EQ(BackBufferPixel(300, 150), grey);
  w.DestroyWindow();
}

TEST_F(Window, DestroyingPurgesItsMessagesAndACreateThatFailsStillRegisters) {
  DrawProbe w;
  Make(w, &m_main, 10, 10, 50, 20);
  w.vPostMsg(1000, 0, 0);
  w.DestroyWindow();
  EXPECT_FALSE(w.IsWindowVisible());
  EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&w));
  // Emptied after the destruction, so a count of 0 means that Drain had nothing left to deliver
  // for w.
  Log().clear();
  Drain();
  EXPECT_EQ(CountOf(&w, 1000), 0);

  DrawProbe failing;
  failing.m_bCreateResult = false;
  // When OnCreate returns false, Create returns false too, but the window is already in the list
  // and linked to its parent, so the caller still has to destroy it.
  EXPECT_FALSE(failing.Create(&m_main, 2, 0, 0, 10, 10, U(""), 3));
  EXPECT_TRUE(theSystem.m_WndList.IsWindowInList(&failing));
  EXPECT_TRUE(failing.IsChildOf(&m_main));
  EXPECT_FALSE(m_main.IsChildOf(&failing));
  failing.DestroyWindow();
}

}  // namespace
