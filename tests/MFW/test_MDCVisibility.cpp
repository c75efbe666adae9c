// What the drawing context draws when other windows lie on top of its owner:
// later siblings of the owner and of its ancestors, and system-modal windows.
// Drawn into the back buffer and read back.
#include <initializer_list>

#include "BackBuffer.h"
#include "LDisplay.h"
#include "MDC.h"
#include "MfwProbe.h"
#include "TempDir.h"

namespace {

// screen > main window W (100,100)-(500,400) with a child C, and a later
// sibling S over W's lower-right part (300,250)-(500,400) with a child that
// lies outside S.
class Covering : public MfwTest {
 protected:
  void SetUp() override {
    MfwTest::SetUp();
    Make(screen, &m_app, 0, 0, 799, 479);
    Make(W, &screen, 100, 100, 400, 300);
    Make(C, &W, 120, 120, 300, 250);
    Make(S, &screen, 300, 250, 200, 150);
    Make(SChild, &S, 600, 100, 50, 50);
    Drain();
    Log().clear();
    FreshBackBuffer();
    g_GlobalClipRect = {0, 0, 0, 0};
    dc.m_pWnd = &W;
    dc.m_rcClip = W.m_rcWindow;
  }
  void TearDown() override {
    g_GlobalClipRect = {0, 0, 0, 0};
    MfwTest::TearDown();
  }
  PxSet Fill(MDC& d, MRect r, i32 flags) {
    FreshBackBuffer();
    d.FillSolidRect(&r, 0xFF, flags);
    return DrawnPixels();
  }
  ProbeWnd screen, W, C, S, SChild;
  MDC dc;
};

// The block less the pixels of the rectangles given (edges inclusive).
PxSet Less(PxSet px, std::initializer_list<MRect> covers) {
  for (const MRect& c : covers)
    for (const Px& p : Block(c.left, c.top, c.right, c.bottom)) px.erase(p);
  return px;
}

TEST_F(Covering, FillsDrawWhatNoWindowCovers) {
  const MRect s = {300, 250, 500, 400};
  struct Case {
    const char* what;
    MRect rect;
    i32 flags;
    PxSet drawn;
  } cases[] = {
      {"the whole window less S", {100, 100, 500, 400}, 0, Less(Block(100, 100, 500, 400), {s})},
      {"touching S by one row", {310, 110, 400, 250}, 0, Block(310, 110, 400, 249)},
      {"touching S by one column", {110, 260, 300, 270}, 0, Block(110, 260, 299, 270)},
      {"one row short of S", {310, 110, 400, 249}, 0, Block(310, 110, 400, 249)},
      {"reversed, one row short of S", {400, 249, 310, 110}, 0, Block(310, 110, 400, 249)},
      {"a column left of S, one pixel wide", {299, 240, 310, 260}, 0, Less(Block(299, 240, 310, 260), {s})},
      {"wholly under S", {310, 260, 400, 300}, 0, {}},
      {"flags 2 draws under S", {100, 100, 500, 400}, 2, Block(100, 100, 500, 400)},
      {"flags 1 draws nothing", {110, 110, 290, 249}, 1, {}},
      {"no width", {110, 110, 110, 249}, 0, {}},
      {"S's child does not cover", {590, 90, 660, 160}, 0, Block(590, 90, 660, 160)},
  };
  dc.m_rcClip = {0, 0, 799, 479};
  for (const Case& c : cases) EXPECT_EQ(Fill(dc, c.rect, c.flags), c.drawn) << c.what;
  // A hidden window covers nothing.
  S.ShowWindow(false, false);
  EXPECT_EQ(Fill(dc, {100, 100, 499, 399}, 0), Block(100, 100, 499, 399));
}

TEST_F(Covering, FillsStayInsideTheContextAndTheGlobalClip) {
  // A second sibling over W's upper-left corner, so the parts between two
  // covering windows count too.
  ProbeWnd S2;
  Make(S2, &screen, 50, 50, 100, 100);
  Drain();
  dc.m_rcClip = {120, 120, 450, 350};
  EXPECT_EQ(Fill(dc, {0, 0, 799, 479}, 0), Less(Block(120, 120, 450, 350), {S2.m_rcWindow, S.m_rcWindow}));
  EXPECT_EQ(Fill(dc, {0, 0, 799, 479}, 2), Block(120, 120, 450, 350)) << "flags 2 keeps the context";
  g_GlobalClipRect = {200, 200, 320, 300};
  EXPECT_EQ(Fill(dc, {0, 0, 799, 479}, 0), Less(Block(200, 200, 320, 300), {S.m_rcWindow}));
  S2.DestroyWindow();
}

TEST_F(Covering, PixelTestsSkipExactlyTheCoveredPixels) {
  // A line across S's left edge, and a child of W covered by its parent's
  // later sibling.
  for (MWnd* owner : {static_cast<MWnd*>(&W), static_cast<MWnd*>(&C)}) {
    FreshBackBuffer();
    dc.m_pWnd = owner;
    dc.m_rcClip = {0, 0, 799, 479};
    dc.m_u8PenColor = 0xFF;
    dc.m_ptCurPos = {150, 300};
    dc.LineTo(450, 300, 0);
    EXPECT_EQ(DrawnPixels(), Block(150, 300, 299, 300)) << (owner == &W ? "W" : "C");
  }
  // The line wholly beside S: no pixel test, so nothing limits it.
  FreshBackBuffer();
  dc.DrawLine(150, 200, 250, 200, 0xFF, 0);
  EXPECT_EQ(DrawnPixels(), Block(150, 200, 249, 200));
}

TEST_F(Covering, WithoutOwnerOnlyTheClipsCount) {
  dc.CheckClippingArea(300, 300, 310, 310);  // leaves S in the covering list
  ASSERT_EQ(g_iNoOfClipWindows, 1);
  MDC free;
  free.m_u8PenColor = 0xFF;
  free.m_rcClip = {0, 0, 799, 479};
  g_GlobalClipRect = {0, 0, 799, 300};  // makes the line test its pixels
  free.DrawLine(250, 300, 350, 300, 0xFF, 0);
  EXPECT_EQ(DrawnPixels(), Block(250, 300, 349, 300));
}

TEST_F(Covering, SystemModalWindows) {
  // D is a system-modal dialog over S with a control K inside it; D2 a
  // second one above it over K's left part.
  ProbeWnd D, K, D2;
  Make(D, &m_app, 320, 260, 150, 100);
  Make(K, &D, 330, 270, 100, 50);
  ASSERT_TRUE(theSystem.SetSysModal(&D));
  Drain();

  MDC inK;
  inK.m_pWnd = &K;
  inK.m_rcClip = K.m_rcWindow;
  EXPECT_FALSE(Fill(inK, {330, 270, 430, 320}, 0).empty()) << "S lies under D, not over K";
  EXPECT_TRUE(Fill(dc, {300, 260, 310, 270}, 0).empty()) << "W is covered by S";
  EXPECT_FALSE(Fill(dc, {110, 110, 290, 249}, 0).empty());

  Make(D2, &m_app, 300, 280, 40, 40);
  ASSERT_TRUE(theSystem.SetSysModal(&D2));
  Drain();
  EXPECT_EQ(Fill(inK, {330, 270, 430, 320}, 0), Less(Block(330, 270, 430, 320), {D2.m_rcWindow}))
      << "D2 lies above K's dialog";
  EXPECT_FALSE(Fill(inK, {360, 270, 430, 320}, 0).empty());

  // A window outside every modal window is covered by all visible ones.
  MDC inScreen;
  inScreen.m_pWnd = &screen;
  EXPECT_EQ(Fill(inScreen, {450, 100, 460, 270}, 0), Block(450, 100, 460, 259)) << "D covers the screen";
  D.ShowWindow(false, false);
  EXPECT_FALSE(Fill(inScreen, {450, 100, 460, 270}, 0).empty()) << "a hidden D covers nothing";
  D.ShowWindow(true, false);

  theSystem.ReleaseSysModal();
  theSystem.ReleaseSysModal();
  D2.DestroyWindow();
  K.DestroyWindow();
  D.DestroyWindow();
}

TEST_F(Covering, ModalRectanglesAreListedOnceSiblingsAsOftenAsTheyLie) {
  ProbeWnd D, Dsame, S2;
  Make(D, &m_app, 600, 300, 100, 100);
  Make(Dsame, &m_app, 600, 300, 100, 100);
  theSystem.SetSysModal(&D);
  theSystem.SetSysModal(&Dsame);
  Make(S2, &screen, 300, 250, 200, 150);  // the same rectangle as S
  Drain();
  // D once from the modal stack (Dsame has the same rectangle); S and S2
  // both, as W's later siblings; D and Dsame again as later top-level
  // siblings of W's parent.
  EXPECT_TRUE(dc.CheckClippingArea(0, 0, 799, 479));
  ASSERT_EQ(g_iNoOfClipWindows, 5);
  const MRect want[] = {D.m_rcWindow, S.m_rcWindow, S2.m_rcWindow, D.m_rcWindow, Dsame.m_rcWindow};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_pClipWndRect[i].left, want[i].left) << i;
    EXPECT_EQ(g_pClipWndRect[i].top, want[i].top) << i;
  }
  theSystem.ReleaseSysModal();
  theSystem.ReleaseSysModal();
  S2.DestroyWindow();
  Dsame.DestroyWindow();
  D.DestroyWindow();
}

TEST_F(Covering, AtMostFiftyCoveringRectangles) {
  // 51 one-pixel windows on a row above W's line; the 51st is not listed, so
  // the pixel under it is drawn.
  std::vector<std::unique_ptr<ProbeWnd>> covers;
  for (int i = 0; i < 51; ++i) {
    covers.emplace_back(new ProbeWnd);
    Make(*covers.back(), &screen, 120 + 2 * i, 150, 0, 0);
  }
  Drain();
  FreshBackBuffer();
  dc.DrawLine(120, 150, 230, 150, 0xFF, 0);
  EXPECT_EQ(g_iNoOfClipWindows, 50);
  const PxSet px = DrawnPixels();
  for (int i = 0; i < 51; ++i) EXPECT_EQ(px.count({120 + 2 * i, 150}), i == 50 ? 1u : 0u) << i;
  EXPECT_EQ(px.count({121, 150}), 1u);
  for (auto& w : covers) w->DestroyWindow();
}

TEST_F(Covering, BitmapsDrawOnlyWhereNothingCoversThem) {
  TempDir dir;
  MBitmap bmp;
  ASSERT_TRUE(bmp.m_Image.LoadFromFile(
      reinterpret_cast<const u8*>(WriteSolidPng(dir.File("b.png"), 20, 20, 0x0000FF).c_str())));
  // A corner under S: the image less S's pixels, also for the rectangle form.
  EXPECT_EQ(dc.PutBitmap(290, 240, &bmp, nullptr, false), 1);
  EXPECT_EQ(PixelsOf(0x0000FF), Less(Block(290, 240, 309, 259), {S.m_rcWindow}));
  FreshBackBuffer();
  MRect dst = {290, 240, 310, 260};
  EXPECT_EQ(dc.PutBitmap(&dst, &bmp, 0, 0, nullptr), 1);
  EXPECT_EQ(PixelsOf(0x0000FF), Less(Block(290, 240, 309, 259), {S.m_rcWindow}));
  // Wholly under S: nothing.
  FreshBackBuffer();
  EXPECT_EQ(dc.PutBitmap(310, 260, &bmp, nullptr, false), 0);
  EXPECT_TRUE(DrawnPixels().empty());
}

TEST_F(Covering, ShapesUnderACover) {
  dc.m_u8PenColor = 0xFF;
  // The rounded rectangle's outline skips S's pixels; its fill keeps only the
  // corner discs, tested pixel by pixel.
  MRect rc = {250, 200, 350, 300};
  FreshBackBuffer();
  dc.RoundRect(&rc, 10, 0);
  for (const Px& p : DrawnPixels()) EXPECT_FALSE(p.first >= 300 && p.second >= 250) << p.first;
  FreshBackBuffer();
  dc.FillRoundRect(&rc, 10, 0xFF, 0);
  const PxSet filled = DrawnPixels();
  EXPECT_EQ(filled.count({300, 250}), 0u);
  EXPECT_EQ(filled.count({340, 300}), 0u);
  EXPECT_EQ(filled.count({300, 210}), 1u) << "the top band lies beside S";
  EXPECT_EQ(filled.count({299, 280}), 1u) << "the centre band is filled up to S";
  EXPECT_EQ(filled.count({260, 210}), 1u) << "inside the upper-left disc";
  // A frame skips the pixels a covering window hides, as the other shapes do
  // (a field's frame never shows across a dialog above it), and draws the
  // rest of its ring.
  FreshBackBuffer();
  dc.FrameRect(&rc, 0);
  const PxSet frame = DrawnPixels();
  EXPECT_EQ(frame.count({350, 280}), 0u);
  EXPECT_EQ(frame.count({340, 300}), 0u);
  EXPECT_EQ(frame.count({350, 210}), 1u) << "the right side above S";
  EXPECT_EQ(frame.count({250, 280}), 1u) << "the left side beside S";
  EXPECT_EQ(frame.count({299, 300}), 1u) << "the bottom up to S";
}

}  // namespace
