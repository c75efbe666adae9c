// Lines, frames, circles, arcs, discs and rounded rectangles of the drawing
// context, read back pixel by pixel from the back buffer. White pen on black.
#include <gtest/gtest.h>

#include <functional>

#include "BackBuffer.h"
#include "LDisplay.h"
#include "MDC.h"

namespace {

const int O = 50;  // origin of every case, so negative offsets stay on screen
const u32 WHITE = 0xFFFFFF;

PxSet Shift(const std::vector<Px>& v) {
  PxSet out;
  for (const Px& p : v) out.insert({p.first + O, p.second + O});
  return out;
}

PxSet Minus(PxSet a, const PxSet& b) {
  for (const Px& p : b) a.erase(p);
  return a;
}

// The eight octant images of the pairs (x, y) around the origin.
PxSet Octants(const std::vector<Px>& pairs) {
  std::vector<Px> v;
  for (const Px& p : pairs)
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        v.push_back({sx * p.first, sy * p.second});
        v.push_back({sx * p.second, sy * p.first});
      }
  return Shift(v);
}

class Shapes : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshBackBuffer();
    g_GlobalClipRect = {0, 0, 0, 0};
    dc.m_u8PenColor = 0xFF;
  }
  // What a drawing leaves on a fresh back buffer.
  PxSet Drawn(const std::function<void(MDC&)>& draw) {
    FreshBackBuffer();
    draw(dc);
    return DrawnPixels();
  }
  // The pixels of one-pixel lines from DrawLine, the reference for pen lines.
  PxSet Lines(const std::vector<std::array<int, 4>>& lines) {
    return Drawn([&](MDC& d) {
      for (const auto& l : lines) d.DrawLine(O + l[0], O + l[1], O + l[2], O + l[3], 0xFF, 2);
    });
  }
  MDC dc;
};

TEST_F(Shapes, DrawLineStepsFromTheSmallerEndAndLeavesOutTheEndPoint) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<Px> pixels;
  } cases[] = {
      {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {5, 0, 0, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {0, 0, 6, 3, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}},
      {6, 3, 0, 0, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},  // along y
      {1, 3, 0, 0, {{0, 1}, {1, 2}, {1, 3}}},
      {0, 0, 3, -3, {{0, 0}, {1, -1}, {2, -2}}},  // a tie steps along x
      {0, 4, 0, 0, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {2, 2, 2, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Drawn([&](MDC& d) { d.DrawLine(O + c.x1, O + c.y1, O + c.x2, O + c.y2, 0xFF, 0); }),
              Shift(c.pixels))
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
}

// A wholly visible solid line is written by the back end in one call; lines
// tested pixel by pixel go through the single-pixel path. Both must set the
// same pixels and grow the dirty rectangle alike, on screen, across its
// edges and beyond it.
TEST_F(Shapes, TheBackEndsLineEqualsThePixelByPixelLine) {
  std::vector<std::array<int, 4>> lines = {{0, 0, 799, 479},     {799, 0, 0, 479},  {10, 10, 10, 400},
                                           {400, 5, 20, 5},      {-30, 20, 60, 80}, {790, 470, 830, 500},
                                           {100, 100, 101, 300}, {3, 7, 3, 6}};
  u32 seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<u32>(range));
  };
  for (int i = 0; i < 200; ++i)
    lines.push_back({next(860) - 30, next(540) - 30, next(860) - 30, next(540) - 30});
  dc.m_rcClip = {-1000, -1000, 2000, 2000};
  for (const auto& l : lines) {
    LRect fast = {}, tested = {};
    const PxSet a = Drawn([&](MDC& d) {
      LCDResetUpdateRect();
      d.DrawLine(l[0], l[1], l[2], l[3], 0xFF, MDC_NO_TEST);
      bLCDGetUpdateRect(&fast, true);
    });
    const PxSet b = Drawn([&](MDC& d) {
      LCDResetUpdateRect();
      d.DrawLine(l[0], l[1], l[2], l[3], 0xFF, MDC_TEST_PIXELS);
      bLCDGetUpdateRect(&tested, true);
    });
    EXPECT_EQ(a, b) << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
    EXPECT_TRUE(fast.left == tested.left && fast.top == tested.top && fast.right == tested.right &&
                fast.bottom == tested.bottom)
        << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
  }
}

TEST_F(Shapes, LineToAppliesThePenWidth) {
  struct Case {
    int width, x1, y1, x2, y2;
    std::vector<std::array<int, 4>> lines;  // the one-pixel lines it is made of
  } cases[] = {
      {3, 0, 0, 3, 3, {{0, 1, 2, 3}, {0, 0, 3, 3}, {1, 0, 3, 2}}},
      {2, 0, 0, 3, 3, {{0, 0, 3, 3}, {0, -1, 4, 3}}},
      {4, 0, 0, 3, 3, {{0, 1, 2, 3}, {0, 0, 3, 3}, {1, 0, 3, 2}, {2, 0, 3, 1}}},
      {3, 0, 0, 0, 6, {{-1, 0, -1, 6}, {0, 0, 0, 6}, {1, 0, 1, 6}}},  // steep
      {2, 0, 0, 6, 1, {{0, 0, 6, 1}, {0, 1, 6, 2}}},                  // flat
      {2, 4, 4, 4, 4, {{4, 5, 3, 4}}},                                // zero length: the single pixel below
      {1, 4, 4, 4, 4, {}},
      {0, 0, 0, 6, 0, {}},
  };
  for (const Case& c : cases) {
    const PxSet expected = Lines(c.lines);
    dc.m_iPenWidth = c.width;
    dc.m_ptCurPos = {O + c.x1, O + c.y1};
    EXPECT_EQ(Drawn([&](MDC& d) { EXPECT_EQ(d.LineTo(O + c.x2, O + c.y2, 0), 1); }), expected)
        << "width " << c.width << " to " << c.x2 << "," << c.y2;
    EXPECT_EQ(dc.m_ptCurPos.x, O + c.x2);
    EXPECT_EQ(dc.m_ptCurPos.y, O + c.y2);
  }
  // A zero-length segment of width 2 is the one pixel (cx, cy + 1).
  EXPECT_EQ(Lines({{4, 5, 3, 4}}), Shift({{4, 5}}));
}

TEST_F(Shapes, PolyLineVisitsEveryPoint) {
  tagMPOINT pts[] = {{O + 4, O}, {O + 4, O + 3}, {O, O + 3}};
  dc.m_ptCurPos = {O, O};
  EXPECT_EQ(Drawn([&](MDC& d) { d.PolyLineTo(pts, 3, 0); }),
            Lines({{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 3}}));
  EXPECT_EQ(dc.m_ptCurPos.x, O);
  EXPECT_EQ(dc.m_ptCurPos.y, O + 3);
}

TEST_F(Shapes, DottedPenKeepsItsRhythmAcrossLines) {
  const PxSet drawn = Drawn([](MDC& d) {
    d.DrawLine(O, O, O + 1, O, 0xFF, 2);  // one solid pixel
    d.m_iPenStyle = MDC_PEN_DOTTED;
    d.DrawLine(O, O + 2, O + 7, O + 2, 0xFF, 2);  // seven pixels
    d.DrawLine(O, O + 4, O + 3, O + 4, 0xFF, 2);  // the next starts drawn
    d.m_iPenStyle = MDC_PEN_SOLID;
  });
  EXPECT_EQ(drawn, Shift({{0, 0}, {1, 2}, {3, 2}, {5, 2}, {0, 4}, {2, 4}}));
}

TEST_F(Shapes, FrameRectDrawsEachRingPixelOnceAndIgnoresClipping) {
  // Inverting with a white pen shows pixels written an even number of times
  // as black again, so the ring below proves every pixel is written once.
  dc.m_iRop = MDC_ROP_INVERT;
  dc.m_rcClip = {0, 0, 1, 1};
  g_GlobalClipRect = {0, 0, 2, 2};
  struct Case {
    int width;
    PxSet ring;
  } cases[] = {
      {1, Minus(Block(O, O, O + 5, O + 3), Block(O + 1, O + 1, O + 4, O + 2))},
      {2, Minus(Block(O, O, O + 6, O + 4), Block(O + 2, O + 2, O + 4, O + 2))},
      {3, Minus(Block(O - 1, O - 1, O + 6, O + 4), Block(O + 2, O + 2, O + 3, O + 1))},
      {0, {}},
  };
  for (const Case& c : cases) {
    dc.m_iPenWidth = c.width;
    tagMRECT rc = {O, O, O + 5, O + 3};
    EXPECT_EQ(Drawn([&](MDC& d) { d.FrameRect(&rc, 0); }), c.ring) << "width " << c.width;
  }
  g_GlobalClipRect = {0, 0, 0, 0};
}

TEST_F(Shapes, CirclesArcsAndDiscs) {
  const PxSet r5 = Octants({{0, 5}, {1, 5}, {2, 5}, {3, 4}});
  ASSERT_EQ(r5.size(), 28u);
  const PxSet r5Axes = Shift({{0, 5}, {5, 0}, {0, -5}, {-5, 0}});
  PxSet upperRight;
  for (const Px& p : r5)
    if (p.first >= O && p.second <= O) upperRight.insert(p);

  struct Case {
    const char* what;
    std::function<void(MDC&)> draw;
    PxSet pixels;
  } cases[] = {
      {"circle r5", [](MDC& d) { d.DrawCircle(O, O, 5, 0xFF, 0); }, r5},
      // 32 writes on 28 pixels: the four axis points are written twice.
      {"inverted circle r5",
       [](MDC& d) {
         d.m_iRop = MDC_ROP_INVERT;
         d.DrawCircle(O, O, 5, 0xFF, 0);
         d.m_iRop = MDC_ROP_COPY;
       },
       Minus(r5, r5Axes)},
      {"circle r0", [](MDC& d) { d.DrawCircle(O, O, 0, 0xFF, 0); }, Shift({{0, 0}})},
      {"inverted circle r0: eight writes",
       [](MDC& d) {
         d.m_iRop = MDC_ROP_INVERT;
         d.DrawCircle(O, O, 0, 0xFF, 0);
         d.m_iRop = MDC_ROP_COPY;
       },
       {}},
      {"circle r-1", [](MDC& d) { d.DrawCircle(O, O, -1, 0xFF, 0); }, {}},
      {"arc quadrant 2", [](MDC& d) { d.DrawArc(O, O, 5, 2, 0xFF, 0); }, upperRight},
      {"arc quadrant 5", [](MDC& d) { d.DrawArc(O, O, 5, 5, 0xFF, 0); }, {}},
      {"disc r3", [](MDC& d) { d.FillCircle(O, O, 3, 0xFF, 0); },
       Shift({{-1, -3}, {0, -3}, {1, -3}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-3, -1}, {-2, -1},
              {-1, -1}, {0, -1}, {1, -1}, {2, -1},  {3, -1},  {-3, 0}, {-2, 0}, {-1, 0}, {0, 0},   {1, 0},
              {2, 0},   {3, 0},  {-3, 1}, {-2, 1},  {-1, 1},  {0, 1},  {1, 1},  {2, 1},  {3, 1},   {-2, 2},
              {-1, 2},  {0, 2},  {1, 2},  {2, 2},   {-1, 3},  {0, 3},  {1, 3}})},
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.draw), c.pixels) << c.what;
}

TEST_F(Shapes, PenWidthCirclesAreConcentricRings) {
  const PxSet rings = Drawn([](MDC& d) {
    for (int r : {4, 3, 2, 1}) d.DrawCircle(O, O, r, 0xFF, 0);
  });
  dc.m_iPenWidth = 4;
  EXPECT_EQ(Drawn([](MDC& d) { d.Circle(O, O, 3, 0); }), rings);

  const PxSet arcs = Drawn([](MDC& d) {
    for (int r : {4, 3, 2}) d.DrawArc(O, O, r, 3, 0xFF, 0);
  });
  dc.m_iPenWidth = 3;
  EXPECT_EQ(Drawn([](MDC& d) { d.Arc(O, O, 3, 3, 0); }), arcs);
}

TEST_F(Shapes, RoundRectOutline) {
  // Width 1: the border of the box without its four corner pixels.
  tagMRECT rc = {O, O, O + 10, O + 6};
  const PxSet border = Minus(Block(O, O, O + 10, O + 6), Block(O + 1, O + 1, O + 9, O + 5));
  EXPECT_EQ(Drawn([&](MDC& d) { d.RoundRect(&rc, 2, 0); }),
            Minus(border, Shift({{0, 0}, {10, 0}, {0, 6}, {10, 6}})));
  EXPECT_EQ(dc.m_ptCurPos.x, O);
  EXPECT_EQ(dc.m_ptCurPos.y, O + 2);

  // An even pen lies one pixel further out on the right and bottom.
  struct Case {
    int width;
    int left, top, right, bottom;  // bounding box
  } cases[] = {{1, 0, 0, 10, 6}, {2, 0, 0, 11, 7}, {3, -1, -1, 11, 7}, {4, -1, -1, 12, 8}};
  for (const Case& c : cases) {
    dc.m_iPenWidth = c.width;
    const PxSet px = Drawn([&](MDC& d) { d.RoundRect(&rc, 2, 0); });
    ASSERT_FALSE(px.empty());
    int l = 1000, t = 1000, r = -1000, b = -1000;
    for (const Px& p : px) {
      l = std::min(l, p.first - O);
      r = std::max(r, p.first - O);
      t = std::min(t, p.second - O);
      b = std::max(b, p.second - O);
    }
    EXPECT_EQ((std::array<int, 4>{l, t, r, b}), (std::array<int, 4>{c.left, c.top, c.right, c.bottom}))
        << "width " << c.width;
  }
}

TEST_F(Shapes, FillRoundRectAndItsBandsUnderAPartialClip) {
  tagMRECT rc = {O, O, O + 10, O + 6};
  EXPECT_EQ(Drawn([&](MDC& d) { d.FillRoundRect(&rc, 2, 0xFF, 0); }),
            Minus(Block(O, O, O + 10, O + 6), Shift({{0, 0}, {10, 0}, {0, 6}, {10, 6}})));

  // Not wholly visible: the corner discs tested pixel by pixel, the bands
  // filled where the clip leaves them, so the shape is cut at the clip.
  g_GlobalClipRect = {0, 0, 799, O + 3};
  EXPECT_EQ(Drawn([&](MDC& d) { d.FillRoundRect(&rc, 2, 0xFF, 0); }),
            Minus(Block(O, O, O + 10, O + 3), Shift({{0, 0}, {10, 0}})));
  g_GlobalClipRect = {0, 0, 0, 0};
}

TEST_F(Shapes, PixelTestsFollowTheAreaTestOrTheCallersFlags) {
  // The line crosses the edge of the global clip: with the area test (0) or
  // pixel tests (1) only the inside is drawn; with 2 the whole line.
  g_GlobalClipRect = {0, 0, O + 2, 479};
  EXPECT_EQ(Drawn([](MDC& d) { d.DrawLine(O, O, O + 5, O, 0xFF, 0); }), Shift({{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Drawn([](MDC& d) { d.DrawLine(O, O, O + 5, O, 0xFF, 1); }), Shift({{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(Drawn([](MDC& d) { d.DrawLine(O, O, O + 5, O, 0xFF, 2); }).size(), 5u);
  // Wholly visible: no pixel is tested, so the context's rectangle does not
  // limit it either.
  g_GlobalClipRect = {0, 0, 0, 0};
  dc.m_rcClip = {0, 0, O + 1, 479};
  EXPECT_EQ(Drawn([](MDC& d) { d.DrawLine(O, O, O + 5, O, 0xFF, 0); }).size(), 5u);
  EXPECT_EQ(Drawn([](MDC& d) { d.DrawLine(O, O, O + 5, O, 0xFF, 1); }), Shift({{0, 0}, {1, 0}}));
}

}  // namespace
