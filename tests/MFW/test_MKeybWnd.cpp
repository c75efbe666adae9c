// The on-screen keyboard through the headless host: its layout cells, words
// typed with Shift, Caps Lock and AltGr in the three layouts, editing with
// the pen and USB keys, Enter and Escape, masking, and what a run leaves
// behind (no text, no timer, the focus given back).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HeadlessHost.h"
#include "MKeybWnd.h"
#include "MSystemMgr.h"

namespace {

// Key cell centres of the docked 800 x 341 keyboard (keys 52 px, field at
// 2, 208), the text row's centre line and the Esc key.
tagMPOINT Cell(int col, int row) { return tagMPOINT{2 + 53 * col + 26, 208 + 53 * row + 26}; }
const int kTextRowY = 139 + 11 + 26;
const MRect kKeyField{0, 206, 799, 473};
const MRect kTextField{108, 150, 797, 202};

MKeybWnd& Kb() { return theSystem.GetKeybWnd(); }
bool KbShown() { return theSystem.GetSysModalWnd() == &Kb(); }

// x of the middle of character pos (from 1) of a plain text shown from its
// first character.
int CharX(const std::string& text, int pos) {
  MDC dc;
  dc.SetFont(9);
  const std::string before = text.substr(0, pos - 1), ch = text.substr(pos - 1, 1);
  return 110 + dc.GetTextLength(reinterpret_cast<const u8*>(before.c_str())) +
         dc.GetTextLength(reinterpret_cast<const u8*>(ch.c_str())) / 2;
}

bool KbHasTimer() {
  for (const tagMTIMER& t : m_Timer)
    if (t.pTarget == &Kb()) return true;
  return false;
}

// One step of an entry: a key cell tapped, a press on one character of the
// text row and a release on another, or a USB key.
struct Act {
  enum Kind { kKey, kText, kUsb } kind;
  int a, b;
};
Act K(int col, int row) { return {Act::kKey, col, row}; }
Act T(int down, int up) { return {Act::kText, down, up}; }
Act U(u32 sym) { return {Act::kUsb, static_cast<int>(sym), 0}; }

class KeybTest : public ::testing::Test {
 protected:
  ~KeybTest() override { theSystem.SetLanguage(1, false); }

  // Runs one entry of text with the steps, then Enter (or a last step of
  // the caller's), and returns ShowKeyboard's result.
  bool Run(int language, int mode, char* buf, int size, const std::string& shown,
           const std::vector<Act>& acts, bool enter = true) {
    theSystem.SetLanguage(language, false);
    m_host.When(KbShown);
    for (const Act& a : acts) {
      if (a.kind == Act::kKey) {
        const tagMPOINT p = Cell(a.a, a.b);
        m_host.Tap(p.x, p.y);
      } else if (a.kind == Act::kText) {
        m_host.PenDown(CharX(shown, a.a), kTextRowY).PenUp(CharX(shown, a.b), kTextRowY);
      } else {
        m_host.Key(static_cast<u32>(a.a));
      }
    }
    if (enter) m_host.Key(0xFF0D);
    const bool ok = theSystem.ShowKeyboard(&m_host.MainWnd(), mode, buf, size);
    EXPECT_FALSE(m_host.PassLimitHit());
    return ok;
  }
  HeadlessHost m_host;
};

TEST(KeybLayout, CellsOfEveryLayout) {
  struct Case {
    int layout, col, row;
    u32 code;
  } cases[] = {
      {0, 0, 0, '`'},         {0, 14, 1, KBC_ENTER},  {0, 2, 2, 'a'},    {0, 0, 3, KBC_SHIFT},
      {1, 2, 2, 'A'},         {1, 13, 2, '|'},        {1, 8, 0, '*'},    {2, 1, 0, 0xC2A1},
      {2, 2, 1, 0xC3A4},      {2, 5, 2, KBC_EMPTY_A}, {3, 4, 0, 0xC2A3}, {3, 11, 2, 0xC2B0},
      {4, 11, 0, 0xC39F},     {4, 7, 1, 'z'},         {4, 2, 3, '<'},    {5, 0, 0, 0xC2B0},
      {5, 13, 2, '\''},       {6, 2, 1, '@'},         {6, 9, 3, 0xC2B5}, {7, 11, 0, '\\'},
      {8, 0, 0, 0xC2B8},      {8, 2, 1, 0xC3A9},      {8, 14, 1, '\\'},  {8, 13, 2, KBC_ENTER},
      {9, 3, 0, 0xC2B9},      {9, 2, 1, 0xC389},      {9, 12, 3, ','},   {10, 11, 4, KBC_EMPTY_B},
      {11, 11, 4, KBC_ALTGR}, {11, 0, 0, 0xC2A8},     {11, 4, 4, ' '},   {0, 4, 4, ' '},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KBChars[c.layout * MKEYB_CELLS + c.col * MKEYB_ROWS + c.row], c.code)
        << "layout " << c.layout << " cell " << c.col << "," << c.row;
  EXPECT_EQ(MKeybWnd::u8CharOfCode(0xC3A9), 0xE9);
  EXPECT_EQ(MKeybWnd::u8CharOfCode(0xC2A1), 0xA1);
  EXPECT_EQ(MKeybWnd::u8CharOfCode(KBC_SHIFT), 0);
}

TEST_F(KeybTest, WordsTypedWithShiftCapsLockAndAltGr) {
  const Act shift = K(0, 3), caps = K(0, 2), altgr = K(11, 4), space = K(7, 4);
  struct Case {
    const char* what;
    int language, mode;
    std::vector<Act> acts;
    std::string typed;
  } cases[] = {
      {"shift acts on one letter", 1, 2, {shift, K(2, 2), K(2, 2)}, "Aa"},
      {"caps lock inverts shift", 1, 2, {caps, shift, K(2, 2), K(2, 2)}, "aA"},
      {"mode 0 starts with a capital", 1, 0, {K(7, 2), K(9, 1), space, K(8, 1)}, "Hi u"},
      {"US AltGr", 1, 2, {altgr, K(2, 1), altgr, K(3, 1)}, "\xE4w"},
      {"German layout and AltGr",
       0,
       2,
       {shift, K(6, 3), K(2, 2), K(8, 3), altgr, K(2, 1), altgr, K(7, 1)},
       "Van@z"},
      {"Russian row 1",
       13,
       2,
       {K(2, 1), K(3, 1), K(4, 1), K(5, 1), K(6, 1), K(7, 1), K(8, 1), K(9, 1), K(10, 1), K(11, 1), K(12, 1),
        K(13, 1)},
       "\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA"},
      {"caps lock on for the next run", 1, 2, {caps}, ""},
      {"mode 1 keeps the states and splits the field: column 4 is no key",
       1,
       1,
       {K(4, 1), K(5, 1), K(8, 1)},
       "RU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buf[100] = "";
    EXPECT_TRUE(Run(c.language, c.mode, buf, sizeof buf, "", c.acts));
    EXPECT_EQ(std::string(buf), c.typed);
    EXPECT_EQ(Kb().m_acText[0], 0) << "the keyboard keeps no text after a run";
  }
}

TEST_F(KeybTest, PenAndUsbEditing) {
  struct Case {
    const char* what;
    std::string text;
    int mode, size;
    std::vector<Act> acts;
    std::string result;
  } cases[] = {
      {"a tap puts the cursor behind the character", "abcd", 2, 100, {T(3, 3), K(2, 2)}, "abcad"},
      {"a pen selection, then Back", "abcd", 2, 100, {T(1, 3), K(13, 0), K(2, 2)}, "ad"},
      {"a selection dragged backwards", "abcd", 2, 100, {T(3, 2), K(13, 0)}, "ad"},
      {"select all, then typing replaces it", "abcdef", 0x1002, 100, {K(3, 1)}, "w"},
      {"select all of a full text still replaces it", "abcd", 0x1002, 5, {K(3, 1)}, "w"},
      {"size 25 takes 24 characters",
       "abcdefghijklmnopqrstuvw",
       2,
       25,
       {K(2, 2), K(3, 2)},
       "abcdefghijklmnopqrstuvwa"},
      {"USB characters, Left, Delete and Back",
       "abcd",
       2,
       100,
       {U('x'), U(0xFF51), U(0xFF51), U(0xFFFF), U(0xFF08), U(0xFF53), U('y')},
       "abxy"},
      {"select all, then USB keys replace it as a tap does", "A0: ?", 0x1002, 25, {U('F'), U('l')}, "Fl"},
      {"a pen selection, then a USB key", "abcd", 2, 100, {T(2, 3), U('x')}, "axd"},
      {"Back at the start and Delete at the end do nothing",
       "ab",
       2,
       100,
       {U(0xFFFF), U(0xFF51), U(0xFF51), U(0xFF08), U('z')},
       "zab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buf[100];
    std::snprintf(buf, sizeof buf, "%s", c.text.c_str());
    EXPECT_TRUE(Run(1, c.mode, buf, c.size, c.text, c.acts));
    EXPECT_EQ(std::string(buf), c.result);
  }
}

// A text longer than the field: the shown part follows the cursor, with
// USB keys and on-screen keys alike. After Home and three Rights the field
// shows the text from its start (as a short text is drawn) with the cursor
// behind "abc", and what is typed goes in there; End shows the end again.
TEST_F(KeybTest, TheShownPartOfALongTextFollowsTheCursor) {
  const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  MDC dc;
  dc.SetFont(9);
  const int abc = dc.GetTextLength(reinterpret_cast<const u8*>("abc"));
  const MRect start{110, 150, 110 + abc - 1, 202};  // "abc" as drawn from the start, no cursor
  u64 shortText = 0;
  char small[20] = "abcdef";
  m_host.When(KbShown).Wait(40).Call([&] { shortText = HeadlessHost::RegionHash(start); }).Key(0xFF0D);
  ASSERT_TRUE(theSystem.ShowKeyboard(&m_host.MainWnd(), 2, small, sizeof small));

  const u32 home = 0xFF50, right = 0xFF53, end = 0xFF57;
  const std::vector<Act> toAbc = {U(home), U(right), U(right), U(right)};
  struct Case {
    const char* what;
    std::vector<Act> acts;
    std::string result;
  } cases[] = {
      {"a USB key", {U('H')}, "abcH" + text.substr(3)},
      {"an on-screen key", {K(2, 2)}, "abca" + text.substr(3)},
      {"the on-screen Back", {K(13, 0)}, "ab" + text.substr(3)},
      {"End, then a key", {U(end), U('H')}, text + "H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buf[100];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    theSystem.SetLanguage(1, false);
    m_host.When(KbShown);
    for (const Act& a : toAbc) m_host.Key(static_cast<u32>(a.a));
    m_host.Wait(40).Call([&] {
      EXPECT_EQ(Kb().m_i32CursorX, 110 + abc);
      EXPECT_EQ(HeadlessHost::RegionHash(start), shortText) << "the field shows the text from its start";
    });
    for (const Act& a : c.acts) {
      if (a.kind == Act::kKey) {
        const tagMPOINT p = Cell(a.a, a.b);
        m_host.Tap(p.x, p.y);
      } else {
        m_host.Key(static_cast<u32>(a.a));
      }
    }
    m_host.Wait(40).Call([&] {
      EXPECT_GT(Kb().m_i32CursorX, 0) << "the cursor is in sight";
      EXPECT_LE(Kb().m_i32CursorX, kTextField.right - 2);
      HeadlessHost::SaveScreen(std::string(VANTOR_BINARY_DIR) + "/keyb-long-text-" +
                               std::to_string(&c - cases) + ".png");
    });
    m_host.Key(0xFF0D);
    EXPECT_TRUE(theSystem.ShowKeyboard(&m_host.MainWnd(), 2, buf, sizeof buf));
    EXPECT_FALSE(m_host.PassLimitHit());
    EXPECT_EQ(std::string(buf), c.result);
  }
}

TEST_F(KeybTest, PressOnOneKeyAndReleaseOnAnotherLeavesTheFieldAsItWas) {
  u64 before = 0, after = 0;
  char buf[20] = "ab";
  theSystem.SetLanguage(1, false);
  const tagMPOINT a = Cell(2, 2), s = Cell(3, 2), enter = Cell(14, 1);
  m_host.When(KbShown)
      .Wait(40)
      .Call([&] { before = HeadlessHost::RegionHash(kKeyField); })
      .PenDown(a.x, a.y)
      .Call([&] { EXPECT_NE(HeadlessHost::RegionHash(kKeyField), before) << "the pressed key is shown"; })
      .PenUp(s.x, s.y)
      .Wait(40)
      .Call([&] { after = HeadlessHost::RegionHash(kKeyField); })
      .PenDown(enter.x, enter.y)  // the upper cell of the two-row Enter key
      .PenUp(enter.x, enter.y);
  EXPECT_TRUE(theSystem.ShowKeyboard(&m_host.MainWnd(), 2, buf, sizeof buf));
  EXPECT_EQ(before, after);
  EXPECT_STREQ(buf, "ab");
}

TEST_F(KeybTest, EscapeLeavesTheBufferAndTheRunLeavesNothingBehind) {
  char buf[20] = "keep";
  MWnd other;
  other.Create(&m_host.MainWnd(), 7, 0, 0, 10, 10, nullptr, 3);
  theSystem.SetFocus(&other);
  for (bool pen : {false, true}) {
    m_host.When(KbShown).Call([] { EXPECT_TRUE(KbHasTimer()); }).Key('x');
    if (pen)
      m_host.Tap(20, kTextRowY);
    else
      m_host.Key(0xFF1B);
    EXPECT_FALSE(theSystem.ShowKeyboard(nullptr, 2, buf, sizeof buf));
    EXPECT_STREQ(buf, "keep");
    EXPECT_FALSE(KbHasTimer());
    EXPECT_EQ(theSystem.GetFocus(), &other);
    EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&Kb()));
    EXPECT_EQ(Kb().m_acText[0], 0);
  }
  // A second destroy of the ended keyboard changes nothing.
  Kb().DestroyWindow();
  Kb().DestroyWindow();
  EXPECT_EQ(theSystem.GetFocus(), &other);
  other.DestroyWindow();
}

TEST_F(KeybTest, MaskedEntryShowsStarsAndReturnsThePlainText) {
  u64 masked = 0, stars = 0;
  char secret[20] = "abc", plain[20] = "***";
  m_host.When(KbShown).Wait(40).Call([&] { masked = HeadlessHost::RegionHash(kTextField); }).Key(0xFF0D);
  EXPECT_TRUE(theSystem.ShowKeyboard(&m_host.MainWnd(), 0x8002, secret, sizeof secret));
  m_host.When(KbShown).Wait(40).Call([&] { stars = HeadlessHost::RegionHash(kTextField); }).Key(0xFF0D);
  EXPECT_TRUE(theSystem.ShowKeyboard(&m_host.MainWnd(), 2, plain, sizeof plain));
  EXPECT_EQ(masked, stars);
  EXPECT_STREQ(secret, "abc");
}

TEST_F(KeybTest, RefusedTextsShowNothingAndTouchNoBuffer) {
  // A masked entry first: nothing of it may show up in a refused run.
  char secret[20] = "pin";
  m_host.When(KbShown).Key(0xFF0D);
  EXPECT_TRUE(theSystem.ShowKeyboard(&m_host.MainWnd(), 0x8002, secret, sizeof secret));

  std::string longText(255, 'x');
  std::vector<char> tooLong(longText.begin(), longText.end());
  tooLong.push_back(0);
  char small[4] = "abc";
  struct Case {
    const char* what;
    char* text;
    int size;
  } cases[] = {
      {"null text", nullptr, 10},
      {"255 characters", tooLong.data(), 400},
      {"size 0", small, 0},
      {"negative size", small, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int passes = m_host.Passes();
    m_host.Key(0xFF0D);
    EXPECT_FALSE(theSystem.ShowKeyboard(&m_host.MainWnd(), 2, c.text, c.size));
    EXPECT_EQ(m_host.Passes(), passes) << "the keyboard did not run";
    EXPECT_EQ(Kb().m_acText[0], 0);
    EXPECT_EQ(Kb().m_pCallerBuf, nullptr);
    m_host.RunScript();
  }
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(tooLong[254], 'x');
}

TEST_F(KeybTest, DockedGeometry) {
  EXPECT_EQ(MKeybWnd::GetKBHeight(800), 341);
  char buf[4] = "";
  m_host.When(KbShown)
      .Call([] {
        const MKeybWnd& k = Kb();
        EXPECT_EQ(k.m_rcWindow.top, 139);
        EXPECT_EQ(k.m_rcWindow.bottom, 480);
        EXPECT_EQ(k.m_i32KeyWidth, 52);
        EXPECT_EQ(k.m_i32KeyFieldLeft, 2);
        EXPECT_EQ(k.m_i32TextRowTop, 11);
        EXPECT_EQ(k.m_i32KeyFieldTop, 69);
        EXPECT_EQ(k.m_i32TextFieldLeft, 108);
        EXPECT_EQ(k.m_i32BottomMargin, 6);
      })
      .Key(0xFF1B);
  theSystem.ShowKeyboard(&m_host.MainWnd(), 2, buf, sizeof buf);
}

TEST_F(KeybTest, ClosingOverASmallerDialogRedrawsThePageAroundIt) {
  // A page with a smaller system-modal dialog on it; the keyboard opens from
  // a field of the dialog and covers both. Once it is closed, the page shows
  // its own colour again wherever the dialog does not lie.
  const u32 style = MWS_VISIBLE | MWS_ENABLED | MWS_NOBORDER | MWS_NOCAPTION;
  MWnd page, dialog, field;
  page.m_u8BackgroundColor = 0x1C;
  page.Create(&m_host.MainWnd(), 70, 0, 0, 800, 480, nullptr, style);
  dialog.m_u8BackgroundColor = 0xE0;
  const MRect rcDialog = {250, 100, 550, 300};
  dialog.Create(&page, 71, rcDialog.left, rcDialog.top, 300, 200, nullptr, style);
  field.m_u8BackgroundColor = 0xFF;
  field.Create(&dialog, 72, 300, 150, 200, 40, nullptr, style);
  ASSERT_TRUE(theSystem.SetSysModal(&dialog));
  page.RedrawWindow();
  dialog.RedrawWindow();
  field.RedrawWindow();

  char buf[8] = "";
  m_host.When(KbShown).Key(0xFF1B);
  theSystem.ShowKeyboard(&field, 2, buf, sizeof buf);
  m_host.Run(10);
  HeadlessHost::SaveScreen(std::string(VANTOR_BINARY_DIR) + "/keyboard_closed_over_dialog.png");
  // Below, left and right of the dialog, where the keyboard was.
  for (const MRect& r : {MRect{0, 301, 799, 479}, MRect{0, 139, 249, 300}, MRect{551, 139, 799, 300}})
    EXPECT_TRUE(HeadlessHost::IsRectFilled(r, 0x1C)) << "the page at " << r.left << "," << r.top;
  EXPECT_TRUE(HeadlessHost::IsPixel(260, 290, 0xE0)) << "the dialog over the page";
  EXPECT_TRUE(HeadlessHost::IsPixel(400, 170, 0xFF)) << "its field";
  theSystem.ReleaseSysModal(&dialog);
  field.DestroyWindow();
  dialog.DestroyWindow();
  page.DestroyWindow();
}

}  // namespace
