// The colour strip canvas: the formula colour of a strip point, the search
// that finds a stored colour back on the strip, and the canvas on the
// headless host, touched through the real pen messages, sending its colour to
// DT8 gear of the interface simulator on release only.
#include <gtest/gtest.h>

#include "MSystemMgr.h"
#include "MWndColorCanvas.h"
#include "ScenePageTest.h"

namespace {

const char* const kColourGear =
    "gear A short=4 type=8 groups=2 colour=xy,tc,rgbwaf\n"
    "gear B short=1 type=8 groups=2 colour=rgbwaf\n";

TEST(ColorStripFormula, HueAndFadeAlongTheStrip) {
  struct {
    int X, Y;
    u32 rgb;
  } cases[] = {
      {400, 40, 0x7F007F}, {1200, 40, 0x007F7F}, {2000, 40, 0x7F7F00}, {400, 163, 0x545354},
      {1, 1, 0xFE0000},    {800, 81, 0x0000FE},  {1600, 82, 0x00FE00}, {2399, 10, 0xFD0100},
      {0, 40, 0},          {2400, 40, 0},        {400, 0, 0},          {400, 164, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    EXPECT_EQ(u32ColorStripFormula(c.X, c.Y), c.rgb);
  }
}

TEST(ColorStripSearch, FindsStoredColoursBackOrRefusesThem) {
  struct {
    u32 rgb;
    int found, X, Y;
  } cases[] = {
      {0x7F007F, 1, 400, 41}, {0x102030, 1, 1065, 123}, {0xFE0000, 1, 2397, 41},
      {0xFF0000, 0, 0, 0},    {0xFFFFFF, 0, 0, 0},      {0x000000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
    u16 X = 0, Y = 0;
    ASSERT_EQ(calculate_coordinate_from_color(c.rgb, X, Y), c.found);
    if (!c.found) continue;
    EXPECT_EQ(X, c.X);
    EXPECT_EQ(Y, c.Y);
  }
}

// Every unfaded colour picked on the strip is found back on a point of the
// same formula colour, so the marker returns to what was picked.
TEST(ColorStripSearch, PickAndFindBackRoundTrip) {
  const int points[][2] = {{7, 8},     {333, 20}, {799, 81},  {801, 50},
                           {1234, 41}, {1599, 9}, {1601, 70}, {2398, 30}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
    const u32 picked = u32ColorStripFormula(p[0], p[1]);
    u16 X = 0, Y = 0;
    ASSERT_EQ(calculate_coordinate_from_color(picked, X, Y), 1);
    EXPECT_EQ(u32ColorStripFormula(X, Y), picked);
  }
}

class ColorCanvas : public ScenePageTest {
 protected:
  void SetUp() override {
    ScenePageTest::SetUp();
    cur_ColorScene_addr = 2;
  }
  void TearDown() override {
    cur_ColorScene_addr = 255;
    PageTest::TearDown();
  }
  // The canvas as a child of the main window, as its owners create it.
  void vCreate(MWndColorCanvas& canvas) {
    ASSERT_TRUE(canvas.bCreateIn(&Host().MainWnd()));
    Host().Run(3);
  }
};

TEST_F(ColorCanvas, ReleaseSendsTheFormulaColourToTheGroupOnBothBuses) {
  StartWithSimulator(kColourGear);
  MWndColorCanvas canvas;
  vCreate(canvas);
  Host().PenDown(400, 180).Call([&] {
    // Pen down shows the colour but sends nothing yet.
    EXPECT_EQ(canvas.m_u32Color, 0x7F007Fu);
    EXPECT_EQ(Frames(0), "");
  });
  Host().PenUp(400, 180);
  Host().Run(6);
  EXPECT_EQ(canvas.m_u32Color, 0x7F007Fu);
  // The strip image shows what is sent (the mean of its square may differ
  // by a unit or two).
  EXPECT_NEAR(static_cast<int>(canvas.m_u32PixelColor >> 16), 0x7F, 2);
  EXPECT_NEAR(static_cast<int>(canvas.m_u32PixelColor & 0xFF), 0x7F, 2);
  EXPECT_EQ(canvas.m_i32PenX, 400);
  EXPECT_EQ(canvas.m_i32PenY, 180);
  // DTR, DTR1, DTR2 = R, G, B; ENABLE DEVICE TYPE 8; SET TEMPORARY RGB to
  // group 2; ENABLE DEVICE TYPE 8; ACTIVATE.
  const std::string rgb = "A37F C300 C57F C108 85EB C108 85E2";
  EXPECT_EQ(Frames(0), rgb);
  EXPECT_EQ(Frames(1), rgb);
  for (int bus = 0; bus < 2; ++bus) {
    const tagSimGear g = Sim().tGear(bus, 0);
    EXPECT_EQ(g.tColour.au8RGBWAF[0], 0x7F);
    EXPECT_EQ(g.tColour.au8RGBWAF[1], 0x00);
    EXPECT_EQ(g.tColour.au8RGBWAF[2], 0x7F);
  }
  SaveScreen();
  canvas.DestroyWindow();
}

TEST_F(ColorCanvas, StripsEdgesAndAllGroups) {
  StartWithSimulator(kColourGear);
  MWndColorCanvas canvas;
  vCreate(canvas);
  struct {
    u8 strip;
    int x, y;
    u32 color;  // 0: unchanged from the point before
  } cases[] = {
      {1, 400, 180, 0x007F7F}, {2, 400, 180, 0x7F7F00}, {0, 0, 180, 0},  // column 0 of strip 0
      {0, 400, 140, 0},                                                  // the canvas's top row
      {0, 400, 304, 0},                                                  // its bottom row
      {0, 400, 100, 0},  // above the canvas: held at its top row
  };
  cur_ColorScene_addr = 255;
  u32 before = canvas.m_u32Color;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.strip) << ":" << c.x << "," << c.y);
    canvas.m_u8Strip = c.strip;
    canvas.OnPenDown(c.x, c.y);
    canvas.OnPenUp(c.x, c.y);
    EXPECT_EQ(canvas.m_u32Color, c.color ? c.color : before);
    before = canvas.m_u32Color;
  }
  EXPECT_EQ(canvas.m_i32PenY, 140);
  // All groups: by broadcast (0xFF), on both buses.
  const std::string log = Frames(0);
  EXPECT_NE(log.find("FFEB C108 FFE2"), std::string::npos) << log;
  canvas.DestroyWindow();
}

TEST_F(ColorCanvas, MarkerFollowsAFoundColourAndOnlyOnItsStrip) {
  MWndColorCanvas canvas;
  vCreate(canvas);
  ASSERT_EQ(canvas.i32PlaceMarkerOnColor(0x102030, true), 1);
  EXPECT_EQ(canvas.m_u8Strip, 1);
  EXPECT_EQ(canvas.m_u8PenDownStrip, 1);
  EXPECT_EQ(canvas.m_i32PenX, 265);
  EXPECT_EQ(canvas.m_i32PenY, 263);
  Host().Run(3);
  SaveScreen("marker");
  EXPECT_EQ(canvas.i32PlaceMarkerOnColor(0xFFFFFF, true), 0);
  EXPECT_EQ(canvas.m_u8Strip, 1);
  EXPECT_EQ(canvas.u32GetPixelColorFromCoordinates(400, 500), 0x9191AAu);
  canvas.DestroyWindow();
}

}  // namespace
