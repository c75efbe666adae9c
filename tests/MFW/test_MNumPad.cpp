// The numeric pad through the headless host: digits tapped on its buttons or
// typed on a USB keyboard, the caption after every step, the result and the
// value, in integer, decimal and masked mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "LTrace.h"
#include "MKeybWnd.h"
#include "MNumPad.h"
#include "MSystemMgr.h"

namespace {

// start goes into m_dStartValue and value into m_dValue before the pad opens. final is what
// m_dValue must hold after it closes, also when it was left by Esc.
struct Case {
  const char* what;
  int tmpl;
  double start, value;
  const char* format;
  bool decimal, masked;
  // Steps: a button's label ("0"-"9", ",", "OK", "Esc"), or "k" and a
  // USB key: "k5", "k.", "kBS", "kRet", "kEsc".
  std::vector<std::string> steps;
  std::vector<std::string> captions;  // after each step; "" not checked
  int result;
  double final;
};

u32 KeyOf(const std::string& k) {
  if (k == "BS") return 0xFF08;
  if (k == "Ret") return 0xFF0D;
  if (k == "Esc") return 0xFF1B;
  // Printable keys are sent as their character code, "5" as 0x35. The cast to u8 keeps a char from
  // being widened as a negative number.
  return static_cast<u8>(k[0]);
}

int IdOf(const std::string& s) {
  if (s == "OK") return MDLG_OK;
  if (s == "Esc") return MDLG_CANCEL;
  if (s == ",") return MNUMPAD_ID_COMMA;
  // Relies on the digit buttons having consecutive ids starting with that of 0.
  return MNUMPAD_ID_DIGIT0 + (s[0] - '0');
}

TEST(NumPad, TypedNumbersCaptionsAndResults) {
  // Digits build on m_dValue, not on the start value: 0 becomes 7 although 42 was shown, and 42
  // becomes 425. In decimal mode each 3 fills the next place. An eighth digit puts the number back
  // to 0. After the comma, Back clears the number but not the place reached, so 3 then counts as
  // 0.03. Esc returns 101 and keeps the 1 typed so far.
  const Case cases[] = {
      {"OK at once keeps the start value", 176, 42, 0, "%d", false, false, {"OK"}, {}, 100, 42},
      {"the first digit replaces the start value",
       176,
       42,
       0,
       "%d",
       false,
       false,
       {"7", "OK"},
       {"7"},
       100,
       7},
      {"decimal digits",
       176,
       0,
       0,
       "%1.3f",
       true,
       false,
       {"3", "3", "3", "OK"},
       {"0.300", "0.330", "0.333"},
       100,
       0.333},
      {"the comma of the wide pad",
       206,
       0,
       0,
       "%1.1f",
       false,
       false,
       {"1", ",", "5", "OK"},
       {"1.0", "", "1.5"},
       100,
       1.5},
      {"eight nines fall back to 0",
       176,
       0,
       0,
       "%d",
       false,
       false,
       {"9", "9", "9", "9", "9", "9", "9", "9", "OK"},
       {"9", "99", "999", "9999", "99999", "999999", "9999999", "0"},
       100,
       0},
      {"Back keeps the decimal place",
       206,
       0,
       0,
       "%1.2f",
       false,
       false,
       {"1", ",", "2", "kBS", "3", "OK"},
       {"", "", "1.20", "0.00", "0.03"},
       100,
       0.03},
      {"USB digits append to the value", 176, 42, 42, "%d", false, false, {"k5", "kRet"}, {"425"}, 100, 425},
      {"masked", 176, 907, 907, "%d", false, true, {"OK"}, {}, 100, 907},
      {"Esc", 176, 5, 0, "%d", false, false, {"1", "Esc"}, {"1"}, 101, 1},
      {"Escape key", 176, 5, 0, "%d", false, false, {"kEsc"}, {}, 101, 5},
      {"a huge start value is clamped, not converted",
       176,
       1e300,
       0,
       "%d",
       false,
       false,
       {"OK"},
       {},
       100,
       1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host and pad for each case, so no steps or values are carried over.
    HeadlessHost host;
    MNumPad pad;
    pad.m_dStartValue = c.start;
    pad.m_dValue = c.value;
    pad.m_pszFormat = c.format;
    pad.m_bMasked = c.masked;
    pad.SetDigitBehindComma(c.decimal);
    std::vector<std::string> seen;
    // The steps wait until the pad is the modal window, which happens inside CreateModal further
    // down.
    host.When([&] { return theSystem.GetSysModalWnd() == &pad; });
    for (const std::string& s : c.steps) {
      if (s.size() > 1 && s[0] == 'k')
        host.Key(KeyOf(s.substr(1)));
      else
        host.TapWindow([&pad, s] { return pad.GetDlgItem(IdOf(s)); });
      // Recorded after each step, checked or not, so that seen[i] belongs to step i.
      host.Call([&] { seen.push_back(reinterpret_cast<const char*>(pad.GetCaptionText())); });
    }
    EXPECT_EQ(pad.CreateModal(&host.MainWnd(), static_cast<u16>(c.tmpl), MDLG_CENTER, nullptr), c.result);
    EXPECT_FALSE(host.PassLimitHit());
    // A value put together digit by digit, such as 0.333, need not be bit for bit the literal, so
    // the comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(pad.m_dValue, c.final);
    // The closing OK or Esc has no caption listed, so only the steps before it must have been
    // seen.
    EXPECT_GE(seen.size(), c.captions.size());
    for (size_t i = 0; i < c.captions.size() && i < seen.size(); ++i) {
      if (c.captions[i].empty()) continue;
      EXPECT_EQ(seen[i], c.captions[i]) << "after step " << i + 1;
    }
  }
}

// A masked pad keeps its caption's text and shows one star for each digit
// typed in place of the number: no star before a digit, never a digit, and
// past seven digits the number (and its stars) start again, so the caption
// never outgrows the pad.
TEST(NumPad, AMaskedCaptionKeepsItsTextAndStarsOnlyTheDigitsTyped) {
  struct Case {
    const char* format;
    std::vector<std::string> steps;
    // Digits typed are counted, not digits of the number, so 0, 0, 7 gives three stars. The eighth
    // digit empties the row and the ninth starts a new one. A format without a blank before %d
    // gets one in front of the stars, and text after the number stays in place.
    std::vector<std::string> captions;  // before the first step, then after each
  } cases[] = {
      {"[1/3] PIN old:%d",
       {"3", "9", "4", "1"},
       {"[1/3] PIN old:", "[1/3] PIN old: *", "[1/3] PIN old: **", "[1/3] PIN old: ***",
        "[1/3] PIN old: ****"}},
      {"PIN %d", {"0", "0", "7"}, {"PIN ", "PIN *", "PIN **", "PIN ***"}},
      {"PIN %d",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {"PIN ", "PIN *", "PIN **", "PIN ***", "PIN ****", "PIN *****", "PIN ******", "PIN *******", "PIN ",
        "PIN *"}},
      {"Password: %d", {"5", "kBS", "6"}, {"Password: ", "Password: *", "Password: ", "Password: *"}},
      {"%d%% PIN", {"2"}, {"% PIN", "*% PIN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    HeadlessHost host;
    MNumPad pad;
    pad.m_pszFormat = c.format;
    pad.m_bMasked = true;
    std::vector<std::string> seen;
    MRect frame{};
    i32 widest = 0;
    // Runs while the pad is open, because its frame and drawing context are needed. The pad's own
    // font is selected before measuring, otherwise the width would be that of another font.
    auto look = [&] {
      seen.push_back(reinterpret_cast<const char*>(pad.GetCaptionText()));
      frame = pad.m_rcWindow;
      i32 w = 0, h = 0;
      pad.m_DC.SetFont(pad.m_i32FontId);
      pad.m_DC.GetTextExtent(pad.GetCaptionText(), 0, &w, &h);
      widest = std::max(widest, w);
    };
    host.When([&] { return theSystem.GetSysModalWnd() == &pad; }).Call(look);
    for (const std::string& s : c.steps) {
      if (s.size() > 1 && s[0] == 'k')
        host.Key(KeyOf(s.substr(1)));
      else
        host.TapWindow([&pad, s] { return pad.GetDlgItem(IdOf(s)); });
      host.Call(look);
    }
    // No look follows OK, so seen has exactly one entry for the opening and one for each step, and
    // can be compared as a whole.
    host.TapWindow([&pad] { return pad.GetDlgItem(IdOf("OK")); });
    EXPECT_EQ(pad.CreateModal(&host.MainWnd(), MNUMPAD_TEMPLATE, MDLG_CENTER, nullptr), MDLG_OK);
    EXPECT_EQ(seen, c.captions);
    // The widest caption of the whole run is compared, not the last, as the row of stars is
    // longest before it starts again.
    EXPECT_LT(widest, frame.right - frame.left) << "the caption runs past the pad";
  }
}

// An integer conversion needs an int and a floating one a double, since printf-style functions do
// not convert. With %d the value is cut, 42.9 to 42, and clamped, -1e12 to the smallest 32-bit
// int. Formats with %s, %ld or two conversions give an empty caption. No pad is opened here; the
// caption is asked for directly.
TEST(NumPad, TheNumberGoesToTheFormatAsTheTypeItsConversionTakes) {
  HeadlessHost host;
  struct Case {
    const char* format;
    bool decimal;
    double value;
    const char* caption;
  } cases[] = {
      {"%d", false, 42.9, "42"},
      {"%d", true, 1.5, "1"},
      {"PIN %d", false, 12, "PIN 12"},
      {"%1.3f", true, 0.333, "0.333"},
      {"%1.1f", false, 7, "7.0"},
      {"%d%%", false, 50, "50%"},
      {"%s", false, 1, ""},
      {"%d %d", false, 1, ""},
      {"%ld", false, 1, ""},
      {"%d", false, -1e12, "-2147483648"},
  };
  for (const Case& c : cases) {
    MNumPad pad;
    pad.m_pszFormat = c.format;
    pad.SetDigitBehindComma(c.decimal);
    pad.m_dStartValue = c.value;
    EXPECT_STREQ(reinterpret_cast<const char*>(pad.GetCaptionText()), c.caption) << c.format;
  }
}

TEST(NumPad, CaptionStripShowsTheValueAsItIsTyped) {
  HeadlessHost host;
  MNumPad pad;
  u64 before = 0, after = 0;
  MRect strip{0, 0, 0, 0};
  host.When([&] { return theSystem.GetSysModalWnd() == &pad; })
      .Wait(40)
      .Call([&] {
        // A strip along the top of the pad, kept inside the frame, so a change of the hash can
        // come from the caption but not from the buttons.
        strip = MRect{pad.m_rcWindow.left + 2, pad.m_rcWindow.top + 2, pad.m_rcWindow.right - 3,
                      pad.m_rcWindow.top + 12};
        before = HeadlessHost::RegionHash(strip);
      })
      .Key('8')
      .Call([&] { after = HeadlessHost::RegionHash(strip); })
      .Key(0xFF0D);
  EXPECT_EQ(pad.CreateModal(&host.MainWnd(), MNUMPAD_TEMPLATE, MDLG_CENTER, nullptr), MDLG_OK);
  EXPECT_NE(before, after);
  EXPECT_DOUBLE_EQ(pad.m_dValue, 8);
}

}  // namespace

namespace {

// The message trace never records where the pen touched a masked pad or a
// keyboard in a PIN field, nor the keys typed there: only that the pen
// touched that window. An open pad keeps its positions in the trace.
TEST(NumPad, TheTraceRecordsNoPositionOrKeyOfASecretEntry) {
  const std::string path = "test_MNumPad.trace";
  // Reads the file anew at each call, as it is rewritten several times in this test.
  auto trace = [&] {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  // The open round is the control: it shows that the searched lines do appear in a trace, so that
  // their absence in the masked round means something.
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked ? "masked" : "open");
    ASSERT_TRUE(HostTraceOpen(path));
    HeadlessHost host;
    MNumPad pad;
    pad.m_bMasked = masked;
    host.When([&] { return theSystem.GetSysModalWnd() == &pad; })
        .TapWindow([&pad] { return pad.GetDlgItem(IdOf("3")); })
        .Key('8')
        .TapWindow([&pad] { return pad.GetDlgItem(IdOf("OK")); });
    EXPECT_EQ(pad.CreateModal(&host.MainWnd(), MNUMPAD_TEMPLATE, MDLG_CENTER, nullptr), MDLG_OK);
    // One digit is tapped and one typed, and the value 38 proves that both arrived. Otherwise a
    // trace without them would say nothing.
    EXPECT_DOUBLE_EQ(pad.m_dValue, 38);
    HostTraceOpen("");
    const std::string t = trace();
    EXPECT_EQ(t.find("msg 100 ") == std::string::npos, masked) << t;
    // 56 is the character code of the 8 that was typed. Each comparison with masked covers both
    // rounds: absent when true, present when false.
    EXPECT_EQ(t.find("msg 110 1 56") == std::string::npos, masked) << t;
    // Here the sense is reversed: the line naming just the window is written for the masked pad in
    // place of the position.
    EXPECT_EQ(t.find("pen down in window 176") != std::string::npos, masked) << t;
    EXPECT_EQ(t.find("pen up in window 176") != std::string::npos, masked) << t;
  }
  // The keyboard of a PIN field.
  ASSERT_TRUE(HostTraceOpen(path));
  {
    HeadlessHost host;
    // Receives the text typed on the keyboard, and its size is passed along with it.
    char secret[20] = "";
    // The keyboard is created inside ShowKeyboard, so the script has no object to compare with and
    // recognises it by its type.
    host.When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Wait(40)
        .Tap(400, 400)
        .Key('x')
        .Key(0xFF0D);
    theSystem.ShowKeyboard(&host.MainWnd(), 0x8002, secret, sizeof secret);
  }
  HostTraceOpen("");
  // The open round left positions in this same file, so the checks below also need the reopening
  // to have started it empty.
  const std::string t = trace();
  EXPECT_EQ(t.find("msg 100 "), std::string::npos) << t;
  // 120 is the character code of the x typed above.
  EXPECT_EQ(t.find("msg 110 1 120"), std::string::npos) << t;
  EXPECT_NE(t.find("pen down in window"), std::string::npos) << t;
  std::remove(path.c_str());
}

}  // namespace
