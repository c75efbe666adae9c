// The drawing context without windows: colours, device capabilities, the
// point and area tests against its rectangle and the global clip, fills,
// inversion and bitmaps, read back from the back buffer.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackBuffer.h"
#include "LDisplay.h"
#include "MDC.h"
#include "MFont.h"
#include "TempDir.h"

namespace {

// The global clip outlives a test, so it is reset both before and after each one; an all-zero
// rectangle means no global clip. Each test gets a new fixture and with it a newly constructed dc,
// so changes to its fields don't carry over.
class DrawingContext : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshBackBuffer();
    g_GlobalClipRect = {0, 0, 0, 0};
  }
  void TearDown() override { g_GlobalClipRect = {0, 0, 0, 0}; }
  MDC dc;
};

TEST_F(DrawingContext, StartsWithTheDocumentedState) {
  EXPECT_EQ(dc.m_u8BkColor, 255);
  EXPECT_EQ(dc.m_u8PenColor, 0);
  EXPECT_EQ(dc.m_iPenStyle, 1);
  EXPECT_EQ(dc.m_iPenWidth, 1);
  EXPECT_EQ(dc.m_iFontId, 9);
  EXPECT_EQ(dc.m_u32TextAlign, 10u);
  EXPECT_EQ(dc.m_u32TextFormat, 0x1000u);
  EXPECT_EQ(dc.m_iRop, 13);
  EXPECT_EQ(dc.m_iMode, 0);
  // The default clip holds the screen's width and height, not its last column and row, although
  // clip edges count as inside.
  EXPECT_EQ(dc.m_rcClip.right, 800);
  EXPECT_EQ(dc.m_rcClip.bottom, 480);
  EXPECT_EQ(dc.m_pWnd, nullptr);
}

TEST_F(DrawingContext, SelectsFontNineAndToleratesAMissingFontBlob) {
  EXPECT_EQ(dc.m_Font.u16Id, 11);  // font id 9 is system font 11
  EXPECT_NE(dc.m_Font.pu8GlyphTable, nullptr);
  const u8* blob = MfwGetFontBlob();
  // The blob is taken away only while bare is constructed, as that is when the font is selected.
  // It is put back before the checks, so later contexts find their fonts again.
  MfwSetFontBlob(nullptr);
  MDC bare;
  MfwSetFontBlob(blob);
  EXPECT_EQ(bare.m_Font.u8Height, 0);
  EXPECT_EQ(bare.m_Font.pu8GlyphTable, nullptr);
  EXPECT_EQ(bare.m_Font.pu8Bitmaps, nullptr);
}

TEST_F(DrawingContext, Color2RGBWidensToRRGGBB) {
  // A colour byte holds red and green in three bits each and blue in two. A nonzero level n widens
  // to (n + 1) * 32 - 1, or (n + 1) * 64 - 1 for blue, and 0 stays 0. So 0x92 has levels 4, 4 and
  // 2, which become 0x9F, 0x9F and 0xBF.
  struct Case {
    u8 in;
    u32 out;
  } cases[] = {{0x01, 0x00007F}, {0x1C, 0x00FF00}, {0xFF, 0xFFFFFF}, {0x00, 0x000000},
               {0xE0, 0xFF0000}, {0x24, 0x3F3F00}, {0x92, 0x9F9FBF}};
  for (const Case& c : cases) EXPECT_EQ(MDC::Color2RGB(c.in), c.out) << int(c.in);
  // The screen's own widening differs (bit replication, red in the low byte).
  EXPECT_EQ(TranslateColor(0x01), 0x00550000u);
}

TEST_F(DrawingContext, DeviceCapsAndCanvasMode) {
  // The canvas column holds for mode 1, a surface of 160 x 2000 with one bit per pixel. Indexes 0
  // and 15 are answered with -1 in both modes.
  struct Case {
    i64 index, screen, canvas;
  } cases[] = {{1, 256, 256}, {4, 800, 160}, {5, 480, 2000}, {6, 24, 1}, {11, 0xFFFFFF, 0xFFFFFF},
               {14, 1, 1},    {0, -1, -1},   {15, -1, -1}};
  MDC canvas;
  EXPECT_EQ(canvas.SetDCMode(1), 1);
  EXPECT_EQ(canvas.m_rcClip.right, 160);
  EXPECT_EQ(canvas.m_rcClip.bottom, 2000);
  for (const Case& c : cases) {
    EXPECT_EQ(dc.GetDeviceCaps(c.index), c.screen) << c.index;
    EXPECT_EQ(canvas.GetDeviceCaps(c.index), c.canvas) << c.index;
  }
  // A mode that is not accepted returns 0 and leaves the current one in force.
  EXPECT_EQ(canvas.SetDCMode(2), 0);
  EXPECT_EQ(canvas.m_iMode, 1);
  EXPECT_EQ(canvas.SetDCMode(0), 1);
  EXPECT_EQ(canvas.m_iMode, 0);
}

// A point must pass both rectangles, and their edges belong to them: x 30 is drawable, 31 is not.
// In the last row (15, 24) is within the context's rectangle but one line above the global clip.
TEST_F(DrawingContext, PointTestHonoursItsRectangleAndTheGlobalClipInclusively) {
  dc.m_rcClip = {10, 20, 30, 40};
  struct Case {
    MRect global;
    int x, y;
    i32 drawable;
  } cases[] = {
      {{0, 0, 0, 0}, 10, 20, 1},     {{0, 0, 0, 0}, 30, 40, 1},     {{0, 0, 0, 0}, 9, 20, 0},
      {{0, 0, 0, 0}, 31, 40, 0},     {{0, 0, 0, 0}, 10, 41, 0},     {{0, 0, 0, 0}, 20, 19, 0},
      {{15, 25, 20, 30}, 20, 30, 1}, {{15, 25, 20, 30}, 21, 30, 0}, {{15, 25, 20, 30}, 15, 24, 0},
  };
  for (const Case& c : cases) {
    g_GlobalClipRect = c.global;
    EXPECT_EQ(dc.CheckClipping(c.x, c.y), c.drawable) << c.x << "," << c.y;
  }
}

TEST_F(DrawingContext, RectsOverlapWhenTheyTouch) {
  // Edges are inclusive, so sharing the single pixel (20, 20) is an overlap while starting at 21
  // is not. The last case encloses a entirely, which a test of b's corners alone would miss. Both
  // argument orders must agree.
  MRect a = {10, 10, 20, 20};
  struct Case {
    MRect b;
    i32 overlap;
  } cases[] = {{{20, 20, 30, 30}, 1}, {{21, 10, 30, 20}, 0}, {{0, 0, 10, 10}, 1},  {{0, 0, 9, 30}, 0},
               {{12, 0, 14, 9}, 0},   {{12, 12, 14, 14}, 1}, {{0, 0, 100, 100}, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(MDC::CheckRectsOverlap(&a, const_cast<MRect*>(&c.b)), c.overlap) << c.b.left;
    EXPECT_EQ(MDC::CheckRectsOverlap(const_cast<MRect*>(&c.b), &a), c.overlap) << c.b.left;
  }
}

// A true result means the area is not wholly visible and needs clipping; false means it can be
// drawn untested. Without a global clip and an owning window the answer is false even far off the
// screen.
TEST_F(DrawingContext, AreaTestNeedsBothCornersInsideTheGlobalClip) {
  EXPECT_FALSE(dc.CheckClippingArea(-100, -100, 5000, 5000));  // no global clip, no owner
  g_GlobalClipRect = {10, 10, 100, 100};
  EXPECT_FALSE(dc.CheckClippingArea(10, 10, 100, 100));
  EXPECT_TRUE(dc.CheckClippingArea(10, 10, 101, 100));
  EXPECT_TRUE(dc.CheckClippingArea(9, 10, 100, 100));
  // Only the low 32 bits of a coordinate count.
  EXPECT_FALSE(dc.CheckClippingArea((i64(1) << 32) + 20, 20, 30, 30));
  const i32 calls = g_iTotalClippingCalls;
  dc.CheckClippingArea(0, 0, 1, 1);
  EXPECT_EQ(g_iTotalClippingCalls, calls + 1);
}

TEST_F(DrawingContext, FillSolidRectFillsWhatTheClipsLeave) {
  // Corners are inclusive and may come in either order, so 10 to 11 fills two pixels. Equal edges
  // are the exception: they fill nothing rather than one line. Flag 1 draws nothing, and flag 2
  // skips the global clip.
  struct Case {
    const char* what;
    MRect rect;
    i32 flags;
    MRect global;
    PxSet filled;
  } cases[] = {
      {"2 x 2", {10, 10, 11, 11}, 0, {}, Block(10, 10, 11, 11)},
      {"reversed", {11, 11, 10, 10}, 0, {}, Block(10, 10, 11, 11)},
      {"left = right", {10, 10, 10, 20}, 0, {}, {}},
      {"top = bottom", {10, 10, 20, 10}, 0, {}, {}},
      {"flags 1", {10, 10, 20, 20}, 1, {}, {}},
      {"partly outside the global clip", {10, 10, 20, 20}, 0, {0, 0, 15, 479}, Block(10, 10, 15, 20)},
      {"one column inside the global clip", {10, 10, 20, 20}, 0, {0, 0, 10, 479}, Block(10, 10, 10, 20)},
      {"wholly outside the global clip", {10, 10, 20, 20}, 0, {30, 0, 40, 479}, {}},
      {"flags 2 draws regardless", {10, 10, 20, 20}, 2, {0, 0, 15, 479}, Block(10, 10, 20, 20)},
  };
  for (const Case& c : cases) {
    FreshBackBuffer();
    g_GlobalClipRect = c.global;
    MRect r = c.rect;
    // The return value is 1 even when nothing was filled, so it can't be used to tell whether
    // pixels changed.
    EXPECT_EQ(dc.FillSolidRect(&r, 0xFF, c.flags), 1);
    EXPECT_EQ(DrawnPixels(), c.filled) << c.what;
  }
}

TEST_F(DrawingContext, FillSolidRectIsCutAtTheBottomOfTheContextsRectangle) {
  // The platform clip is the context's rectangle; fills are cut at its bottom.
  dc.m_rcClip = {0, 0, 799, 474};
  // The rectangle asks for rows 470 to 490, but the clip's last row is 474, so five rows remain.
  MRect r = {100, 470, 110, 490};
  dc.FillSolidRect(&r, 0xFF, 0);
  EXPECT_EQ(DrawnPixels(), Block(100, 470, 110, 474));
}

TEST_F(DrawingContext, InvertRectInvertsInsideTheContextsRectangle) {
  // The red ground covers every rectangle tried below. Inverted red is 0x00FFFF, so counting that
  // colour finds exactly the inverted pixels.
  MRect base = {0, 0, 40, 40};
  dc.FillSolidRect(&base, 0xE0, 2);
  dc.m_rcClip = {5, 5, 20, 20};
  struct Case {
    MRect rect;
    PxSet inverted;
  } cases[] = {
      {{10, 10, 12, 12}, Block(10, 10, 12, 12)},
      {{0, 0, 30, 8}, Block(5, 5, 20, 8)},  // clipped to the context's rectangle
      {{25, 25, 30, 30}, {}},               // wholly outside: nothing, also not mirrored
      {{10, 10, 10, 15}, {}},
  };
  for (const Case& c : cases) {
    MRect r = c.rect;
    EXPECT_EQ(dc.InvertRect(&r), 1);
    EXPECT_EQ(PixelsOf(0x00FFFF), c.inverted) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(dc.m_iRop, 13);
    dc.InvertRect(&r);  // inverting twice restores
    EXPECT_TRUE(PixelsOf(0x00FFFF).empty());
  }
}

TEST_F(DrawingContext, PointBitmapsDrawTheirVisibleParts) {
  TempDir dir;
  MBitmap bmp;
  ASSERT_TRUE(bmp.m_Image.LoadFromFile(
      reinterpret_cast<const u8*>(WriteSolidPng(dir.File("b.png"), 10, 10, 0x0000FF).c_str())));
  // Partly inside the global clip: the part inside, within the context's
  // rectangle.
  g_GlobalClipRect = {0, 0, 101, 101};
  // The image would cover 100 to 109. The global clip ends at 101 and is the tighter of the two,
  // so a 2 x 2 corner is left.
  dc.m_rcClip = {0, 0, 105, 799};
  EXPECT_EQ(dc.PutBitmap(100, 100, &bmp, nullptr, false), 1);
  EXPECT_EQ(PixelsOf(0x0000FF), Block(100, 100, 101, 101));
  // Wholly outside: nothing.
  FreshBackBuffer();
  EXPECT_EQ(dc.PutBitmap(102, 100, &bmp, nullptr, false), 0);
  EXPECT_TRUE(DrawnPixels().empty());
  g_GlobalClipRect = {0, 0, 0, 0};
  // A part of the image.
  MRect src = {0, 0, 3, 2};
  // The source rectangle's right and bottom are exclusive, unlike those of clips and fills: {0, 0,
  // 3, 2} draws 3 x 2 pixels.
  EXPECT_EQ(dc.PutBitmap(10, 10, &bmp, &src, false), 1);
  EXPECT_EQ(PixelsOf(0x0000FF), Block(10, 10, 12, 11));

  // Doubled coordinates: the corner test at half, the clip doubled, and the
  // screen update where the image really is.
  FreshBackBuffer();
  // In doubled mode the corner 200 is tested as 100, which the global clip up to 101 lets through,
  // while 204 becomes 102 and is refused. The context's limit of 150 counts as 300, so the image
  // is not cut.
  dc.m_rcClip = {0, 0, 150, 150};
  g_GlobalClipRect = {0, 0, 101, 101};
  EXPECT_EQ(dc.PutBitmap(200, 200, &bmp, nullptr, true), 1);
  EXPECT_EQ(PixelsOf(0x0000FF), Block(200, 200, 209, 209));
  // The update rectangle's right edge is one past the image's last column, 209.
  EXPECT_EQ(iLCDUpdateRectRight, 210);
  EXPECT_EQ(dc.PutBitmap(204, 200, &bmp, nullptr, true), 0);
  g_GlobalClipRect = {0, 0, 0, 0};
  dc.m_rcClip = {0, 0, 800, 480};

  // An image name beginning with '0' stands for no image; null neither.
  MBitmap none;
  none.m_szPath[0] = '0';
  EXPECT_EQ(dc.PutBitmap(0, 0, &none, nullptr, false), 0);
  // The cast picks the overload that takes a bitmap pointer.
  EXPECT_EQ(dc.PutBitmap(0, 0, static_cast<MBitmap*>(nullptr), nullptr, false), 0);
  // Loading by id needs an owning window.
  EXPECT_EQ(dc.PutBitmap(i64(0), i64(0), 1, false, nullptr), 0);
  MRect dst = {0, 0, 50, 50};
  EXPECT_EQ(dc.PutBitmap(&dst, 1, 0, 0, nullptr), 0);
}

// A 10 x 10 image whose every pixel has its own colour, so a shifted source
// shows.
std::string WritePatternPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
  // Cairo wants a flush before the pixels are touched directly and a dirty mark afterwards, or it
  // may miss the changes.
  cairo_surface_flush(s);
  u32* data = reinterpret_cast<u32*>(cairo_image_surface_get_data(s));
  // Cairo gives the stride in bytes; dividing by 4 turns it into 32-bit pixels, the unit data is
  // indexed in.
  const int stride = cairo_image_surface_get_stride(s) / 4;
  // Red grows with x and green with y in steps of 0x10, up to 0xA0 at index 9, so neither runs
  // into its neighbour. Pixel (0, 0) is 0x101040.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) data[y * stride + x] = 0x100000u * (x + 1) + 0x1000u * (y + 1) + 0x40;
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}

// The observer is a plain function and can't capture anything, so its reports are gathered in a
// global.
std::vector<tagMTEXTFIT> g_images;
void RecordImage(const tagMTEXTFIT* f) {
  if (f->u8Kind == MFW_FIT_IMAGE) g_images.push_back(*f);
}

// Draws each image twice, with PutBitmap and with PutBitmapCut, and compares the pixels. The
// pattern makes a wrong source offset visible: at (96, 96) the first four rows and columns are
// cut, so the pixel at (100, 100) must be the image's (4, 4).
TEST_F(DrawingContext, ACutBitmapDrawsWhatTheClipShowsAndReportsOnlyThat) {
  TempDir dir;
  MBitmap bmp;
  ASSERT_TRUE(
      bmp.m_Image.LoadFromFile(reinterpret_cast<const u8*>(WritePatternPng(dir.File("p.png")).c_str())));
  const MRect clip = {100, 100, 140, 130};
  // Reaches 20 pixels beyond the clip on every side, enough to catch any part of these 10 x 10
  // images drawn outside it.
  const MRect area = {80, 80, 160, 150};
  struct Case {
    int x, y;
    MRect shown;  // the part inside the clip, edges inclusive
  } cases[] = {
      {110, 110, {110, 110, 119, 119}},  // wholly inside
      {95, 110, {100, 110, 104, 119}},   // across the left edge
      {135, 125, {135, 125, 140, 130}},  // across the right and the bottom edge
      {96, 96, {100, 100, 105, 105}},    // across the top-left corner
  };
  MfwSetTextFitObserver(RecordImage);
  for (const Case& c : cases) {
    dc.m_rcClip = clip;
    FreshBackBuffer();
    EXPECT_EQ(dc.PutBitmap(c.x, c.y, &bmp, nullptr, false), 1);
    std::vector<u32> whole;
    for (int y = area.top; y <= area.bottom; ++y)
      for (int x = area.left; x <= area.right; ++x) whole.push_back(BackBufferPixel(x, y));
    FreshBackBuffer();
    // PutBitmap ran with the observer already set, so the list is emptied to count the cut
    // drawing's report alone.
    g_images.clear();
    EXPECT_EQ(dc.PutBitmapCut(c.x, c.y, &bmp), 1);
    std::vector<u32> cut;
    for (int y = area.top; y <= area.bottom; ++y)
      for (int x = area.left; x <= area.right; ++x) cut.push_back(BackBufferPixel(x, y));
    EXPECT_EQ(cut, whole) << c.x << "," << c.y;
    ASSERT_EQ(g_images.size(), 1u);
    const MRect& r = g_images[0].rcInk;
    // A cut image still counts as fitting, because the reported rectangle is only the part inside
    // the clip.
    EXPECT_TRUE(g_images[0].bFits);
    EXPECT_EQ((std::vector<i32>{r.left, r.top, r.right, r.bottom}),
              (std::vector<i32>{c.shown.left, c.shown.top, c.shown.right, c.shown.bottom}))
        << c.x << "," << c.y;
  }
  // Wholly outside: nothing drawn, nothing reported.
  FreshBackBuffer();
  g_images.clear();
  // x 141 is one past the clip's last column. In the next call the image covers rows 89 to 98 and
  // ends above the clip's first row, 100.
  EXPECT_EQ(dc.PutBitmapCut(141, 110, &bmp), 0);
  EXPECT_EQ(dc.PutBitmapCut(100, 89, &bmp), 0);
  EXPECT_TRUE(DrawnPixels().empty());
  EXPECT_TRUE(g_images.empty());
  // The observer is global and would go on collecting in later tests.
  MfwSetTextFitObserver(nullptr);
  dc.m_rcClip = {0, 0, 800, 480};
}

TEST_F(DrawingContext, RectangleBitmapsAlignAndDarkenWithTrans255) {
  TempDir dir;
  MBitmap white, blue;
  ASSERT_TRUE(white.m_Image.LoadFromFile(
      reinterpret_cast<const u8*>(WriteSolidPng(dir.File("w.png"), 10, 10, 0xFFFFFF).c_str())));
  ASSERT_TRUE(blue.m_Image.LoadFromFile(
      reinterpret_cast<const u8*>(WriteSolidPng(dir.File("b.png"), 10, 10, 0x0000FF).c_str())));
  MRect back = {0, 0, 200, 200};
  dc.FillSolidRect(&back, 0xE0, 2);

  MRect dst = {0, 0, 100, 100};
  EXPECT_EQ(dc.PutBitmap(&dst, &blue, MDC_BMP_CENTRED, 0, nullptr), 1);
  // Centring leaves (100 - 10) / 2 = 45 pixels before the image.
  EXPECT_EQ(PixelsOf(0x0000FF), Block(45, 45, 54, 54));
  // Darken: white leaves the background as it is.
  EXPECT_EQ(dc.PutBitmap(&dst, &white, 0, 255, nullptr), 1);
  EXPECT_EQ(BackBufferPixel(5, 5), 0xFF0000u);
  // With 3 in place of 255 the same white image covers the red, so the darkening belongs to the
  // value 255.
  EXPECT_EQ(dc.PutBitmap(&dst, &white, 0, 3, nullptr), 1);
  EXPECT_EQ(BackBufferPixel(5, 5), 0xFFFFFFu);

  // Not wholly visible: the part that is visible, as the fading layer.
  g_GlobalClipRect = {0, 0, 104, 104};
  MRect lower = {100, 100, 200, 200};
  EXPECT_EQ(dc.PutBitmap(&lower, &blue, 0, 0, nullptr), 1);
  EXPECT_EQ(BackBufferPixel(103, 103), 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(106, 106), 0xFF0000u);
  // The red ground is restored, with flag 2 to get past the global clip; otherwise the blue left
  // by PutBitmap would satisfy the check on the fading variant.
  dc.FillSolidRect(&back, 0xE0, 2);
  EXPECT_EQ(dc.PutBitmap_fade(&lower, &blue, 9, 0, nullptr), 1);
  EXPECT_EQ(BackBufferPixel(103, 103), 0x0000FFu);
  EXPECT_EQ(BackBufferPixel(106, 106), 0xFF0000u);
}

}  // namespace
