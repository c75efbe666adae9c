// The colour picker through the headless host: the palette's fields, a tap
// on a field sets red, green and blue and keeps white, a release outside the
// palette chooses nothing, and the value controls of the RGB and RGBW cards
// set the bytes of the 0xWWRRGGBB colour.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "HeadlessHost.h"
#include "LPath.h"
#include "MColorPickerCtrl.h"
#include "MDC.h"
#include "NotifyRecorder.h"
#include "SavedScreens.h"

namespace {

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

class ColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_parent.Create(&m_host.MainWnd(), 10, 0, 0, 800, 480, U(""), MWS_VISIBLE | MWS_ENABLED);
  }
  // The picker at 100, 50, 420 x 256: the palette below the cards at
  // 100..520 x 96..306 (10 x 14 pixels a field).
  void Make(MColorPickerCtrl& p, bool whiteCard = true) {
    p.m_bWhiteCard = whiteCard ? 1 : 0;
    ASSERT_TRUE(p.Create(&m_parent, 30, 100, 50, 420, 256, U(""), MWS_VISIBLE | MWS_ENABLED));
  }
  // The centre of palette field (row, column).
  static tagMPOINT Field(const MColorPickerCtrl& p, int row, int col) {
    const MRect& r = p.m_rcPage;
    return {r.left + (2 * col + 1) * (r.right - r.left) / (2 * MCP_COLUMNS),
            r.top + (2 * row + 1) * (r.bottom - r.top) / (2 * MCP_ROWS)};
  }
  HeadlessHost m_host;
  NotifyRecorder m_parent;
};

TEST_F(ColorPickerTest, PaletteRunsFromDarkTopToLightBottomOverAHueWalk) {
  MColorPickerCtrl p;
  Make(p);
  struct Case {
    int row, col;
    u32 rgb332;
  } cases[] = {{7, 0, 224},       {7, 7, 224 | 3},  {7, 14, 3},   {7, 21, 31},     {7, 28, 28},
               {7, 35, 224 | 28}, {7, 41, 224 | 4}, {14, 0, 255}, {8, 0, 224 | 4}, {6, 21, 6 << 2 | 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    EXPECT_EQ(p.m_au32Palette[c.row * MCP_COLUMNS + c.col], c.rgb332);
  }
  for (int col = 0; col < MCP_COLUMNS; ++col) EXPECT_EQ(p.m_au32Palette[col], 0u) << col;
  p.DestroyWindow();
}

TEST_F(ColorPickerTest, TappingAFieldSetsItsColourKeepsWhiteAndTellsTheParent) {
  MColorPickerCtrl p;
  Make(p);
  struct Case {
    int row, col;
  } cases[] = {{7, 0}, {7, 21}, {14, 41}, {0, 0}, {3, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    m_parent.Clear();
    p.SetColor(0xAB000000u, false);
    const tagMPOINT at = Field(p, c.row, c.col);
    m_host.Tap(at.x, at.y);
    EXPECT_TRUE(m_host.RunScript());
    const u8 field = static_cast<u8>(p.m_au32Palette[c.row * MCP_COLUMNS + c.col]);
    EXPECT_EQ(p.GetColor(), 0xAB000000u | (MDC::Color2RGB(field) & 0xFFFFFFu));
    EXPECT_EQ(m_parent.Count(NN_CLICKED), 1);
    EXPECT_EQ(p.m_vcWhite.GetValue(), 0xAB);
    EXPECT_EQ(p.m_vcRed.GetValue(), static_cast<int>(p.GetColor() >> 16 & 0xFF));
  }
  p.DestroyWindow();
}

// A palette whose fields are not all of one size (its height and width not
// multiples of the rows and columns): a tap on a field's first pixel row or
// column picks the field drawn there, the colour under the pen.
TEST_F(ColorPickerTest, ATapPicksTheFieldDrawnUnderThePen) {
  MColorPickerCtrl p;
  p.m_bWhiteCard = 1;
  ASSERT_TRUE(p.Create(&m_parent, 30, 100, 50, 419, 251, U(""), MWS_VISIBLE | MWS_ENABLED));
  m_host.Run(2);
  const MRect& r = p.m_rcPage;
  const int w = r.right - r.left, h = r.bottom - r.top;
  ASSERT_NE(h % MCP_ROWS, 0);
  ASSERT_NE(w % MCP_COLUMNS, 0);
  int wrong = 0;
  for (int row = 1; row < MCP_ROWS; row += 3)
    for (int col = 1; col < MCP_COLUMNS; col += 5) {
      const int x = r.left + col * w / MCP_COLUMNS, y = r.top + row * h / MCP_ROWS;
      const u32 seen = HeadlessHost::Pixel(x, y);
      m_host.Tap(x, y);
      EXPECT_TRUE(m_host.RunScript());
      const u8 field = static_cast<u8>(p.m_au32Palette[row * MCP_COLUMNS + col]);
      wrong += (p.GetColor() & 0xFFFFFFu) != (MDC::Color2RGB(field) & 0xFFFFFFu);
      EXPECT_EQ(seen, HeadlessHost::Rgb(field)) << row << "," << col;
    }
  EXPECT_EQ(wrong, 0);
  p.DestroyWindow();
}

TEST_F(ColorPickerTest, AReleaseOutsideThePaletteChoosesNothing) {
  MColorPickerCtrl p;
  Make(p);
  const MRect r = p.m_rcPage;
  const tagMPOINT inside = Field(p, 7, 10);
  struct Case {
    const char* what;
    int x, y;
  } cases[] = {{"left of it", r.left - 1, inside.y},
               {"right of it", r.right, inside.y},
               {"below it", inside.x, r.bottom},
               {"far off", 5000, -4000},
               {"above it, on the cards", inside.x, r.top - 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_parent.Clear();
    p.SetColor(0x11223344u, false);
    m_host.PenDown(inside.x, inside.y).PenMove(c.x, c.y).PenUp(c.x, c.y);
    EXPECT_TRUE(m_host.RunScript());
    EXPECT_EQ(p.GetColor(), 0x11223344u);
    EXPECT_EQ(m_parent.Count(NN_CLICKED), 0);
    EXPECT_EQ(p.m_bPalettePress, 0);
  }
  p.DestroyWindow();
}

TEST_F(ColorPickerTest, ValueControlsSetTheirBytesOnTheRgbAndRgbwCards) {
  MColorPickerCtrl p;
  Make(p);
  EXPECT_FALSE(p.m_vcRed.IsWindowVisible());
  // Card 2 shows all four controls; each reports a value of its own.
  p.SetActivePage(2, 0, false);
  for (MValueCtrl* v : {&p.m_vcRed, &p.m_vcGreen, &p.m_vcBlue, &p.m_vcWhite})
    EXPECT_TRUE(v->IsWindowVisible());
  p.SetColor(0, false);
  struct Step {
    MValueCtrl* ctrl;
    int value;
    u32 colour;
  } steps[] = {{&p.m_vcRed, 0x12, 0x00120000u},
               {&p.m_vcGreen, 0x34, 0x00123400u},
               {&p.m_vcBlue, 0x56, 0x00123456u},
               {&p.m_vcWhite, 0x78, 0x78123456u},
               {&p.m_vcRed, 0xFF, 0x78FF3456u}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.value);
    m_parent.Clear();
    s.ctrl->SetValue(s.value, false);
    s.ctrl->UpdateValue(0, false, true);
    EXPECT_TRUE(m_host.RunScript());
    EXPECT_EQ(p.GetColor(), s.colour);
    EXPECT_EQ(m_parent.Count(NN_CLICKED), 1);
  }
  // A wrap of the red key through the router: 255 + 1 is 0.
  m_parent.Clear();
  const MRect& red = p.m_vcRed.m_rcWindow;
  m_host.Tap(red.right - 5, red.top + 3);
  EXPECT_TRUE(m_host.RunScript());
  EXPECT_EQ(p.GetColor(), 0x78003456u);
  EXPECT_EQ(m_parent.Count(NN_CLICKED), 1);
  // The RGB card hides white; the palette card hides all.
  p.SetActivePage(1, 0, false);
  EXPECT_TRUE(p.m_vcBlue.IsWindowVisible());
  EXPECT_FALSE(p.m_vcWhite.IsWindowVisible());
  p.SetActivePage(0, 0, false);
  EXPECT_FALSE(p.m_vcRed.IsWindowVisible());
  // Setting the colour shows its bytes in the controls.
  p.SetColor(0x0A0B0C0Du, false);
  p.UpdateColor(false);
  EXPECT_EQ(p.m_vcWhite.GetValue(), 0x0A);
  EXPECT_EQ(p.m_vcRed.GetValue(), 0x0B);
  EXPECT_EQ(p.m_vcGreen.GetValue(), 0x0C);
  EXPECT_EQ(p.m_vcBlue.GetValue(), 0x0D);
  p.DestroyWindow();
}

TEST_F(ColorPickerTest, ValueCardsShowTheirControlsWholeAtOnce) {
  // Choosing a value card draws the sheet over the page and then its
  // controls: each shows its frame, the line of its key column and the
  // arrow images before anything touches it.
  vSetHomePath(std::string(VANTOR_BINARY_DIR) + "/");
  for (int card : {1, 2}) {
    SCOPED_TRACE(card);
    MColorPickerCtrl p;
    Make(p);
    p.RedrawWindow();
    p.SetActivePage(card, 0, true);
    m_host.Run(5);
    SaveScreen("card" + std::to_string(card));
    const int n = card == 2 ? 4 : 3;
    MValueCtrl* controls[] = {&p.m_vcRed, &p.m_vcGreen, &p.m_vcBlue, &p.m_vcWhite};
    for (int i = 0; i < n; ++i) {
      const MValueCtrl& v = *controls[i];
      const MRect& w = v.m_rcWindow;
      const int mid = (w.top + w.bottom) / 2, k = v.m_i32KeyWidth;
      EXPECT_TRUE(HeadlessHost::IsPixel(w.left, mid, v.m_u8BorderColor)) << "frame of " << i;
      EXPECT_TRUE(HeadlessHost::IsPixel(w.right - k, mid, v.m_u8BorderColor)) << "key column of " << i;
      EXPECT_FALSE(HeadlessHost::IsRectFilled({w.right - k + 2, w.top + 2, w.right - 2, w.bottom - 2},
                                              v.m_u8BackgroundColor))
          << "arrows of " << i;
    }
    p.DestroyWindow();
  }
  vSetHomePath("");
}

TEST_F(ColorPickerTest, CardsAndOtherNotifications) {
  struct Case {
    bool white;
    int pages;
    bool valid2;
  } cases[] = {{true, 3, true}, {false, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.white);
    MColorPickerCtrl p;
    Make(p, c.white);
    EXPECT_EQ(p.GetNumberOfPages(), c.pages);
    EXPECT_TRUE(p.ValidatePageIndex(1, 0));
    EXPECT_EQ(p.ValidatePageIndex(2, 0), c.valid2);
    EXPECT_FALSE(p.ValidatePageIndex(0, 1));
    EXPECT_FALSE(p.ValidatePageIndex(-1, 0));
    EXPECT_STREQ(reinterpret_cast<const char*>(p.GetCardText(2, 0, nullptr)), "RGBW");
    EXPECT_STREQ(reinterpret_cast<const char*>(p.GetCardText(7, 0, nullptr)), "");
    EXPECT_EQ(p.OnNotify(NN_CLICKED, reinterpret_cast<i64>(&p.m_vcRed)), 0);
    p.SetPickerStyle(MVCS_NUMPAD);
    EXPECT_EQ(p.m_vcWhite.m_u32ControlStyle, u32(MVCS_WRAP | MVCS_NUMPAD));
    p.DestroyWindow();
  }
}

}  // namespace
