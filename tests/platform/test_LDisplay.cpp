// The display back end drawn into a real back buffer: colours, fills, the
// bottom clip, bitmap placement, raster operations and the dirty rectangle.
#include <gtest/gtest.h>

#include <string>

#include "BackBuffer.h"
#include "LDisplay.h"
#include "TempDir.h"

static bool operator==(const LRect& a, const LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& o, const LRect& r) {
  return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

u32 Pixel(int x, int y, cairo_surface_t* s = nullptr) { return BackBufferPixel(x, y, s); }

// The bounding box of the pixels of one colour; left > right when none.
LRect Find(u32 rgb) {
  LRect box = {10000, 10000, -1, -1};
  for (const Px& p : PixelsOf(rgb)) {
    box.left = std::min(box.left, p.first);
    box.top = std::min(box.top, p.second);
    box.right = std::max(box.right, p.first);
    box.bottom = std::max(box.bottom, p.second);
  }
  return box;
}

LRect Dirty() { return {iLCDUpdateRectLeft, iLCDUpdateRectTop, iLCDUpdateRectRight, iLCDUpdateRectBottom}; }

std::string WritePng(const TempDir& dir, const char* name, int w, int h, u32 rgb) {
  return WriteSolidPng(dir.File(name), w, h, rgb);
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshBackBuffer();
    ASSERT_NE(ptGetBackBufferSurface(), nullptr);
  }
  void TearDown() override { vPlatformDestroyBackBuffer(); }
};

TEST_F(Display, TranslateColorReplicatesBitsWithRedInTheLowByte) {
  struct Case {
    u8 in;
    u32 bgr;
  } cases[] = {
      {0xFF, 0x00FFFFFF}, {0xE0, 0x000000FF}, {0x1C, 0x0000FF00}, {0x03, 0x00FF0000},
      {0x24, 0x00002424}, {0x00, 0x00000000}, {0x92, 0x00AA9292},  // the window background: r 4, g 4, b 2
  };
  int x = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateColor(c.in), c.bgr) << int(c.in);
    // On the screen the low byte is red: read back as 0xRRGGBB.
    const u32 rgb = (c.bgr & 0xFF) << 16 | (c.bgr & 0xFF00) | c.bgr >> 16;
    LCDFillRect(x, 0, 1, 1, c.in, 13);
    LCDSetPixel(x, 5, c.in, 13);
    EXPECT_EQ(Pixel(x, 0), rgb) << "fill " << int(c.in);
    EXPECT_EQ(Pixel(x, 5), rgb) << "pixel " << int(c.in);
    x += 3;
  }
}

TEST_F(Display, FillIncludesBothEndsAndZeroSizeDrawsNothing) {
  LCDFillRect(10, 10, 0, 5, 0xE0, 13);
  LCDFillRect(10, 10, 5, 0, 0xE0, 13);
  EXPECT_FALSE(LCDUpdateRectNeedUpdate(false));
  EXPECT_EQ(Find(0xFF0000).right, -1);

  LCDFillRect(10, 10, 1, 1, 0xE0, 13);
  EXPECT_EQ(Find(0xFF0000), (LRect{10, 10, 11, 11}));
  EXPECT_EQ(Dirty(), (LRect{10, 10, 11, 11}));

  // A negative size covers the same span from the other end, nothing beyond.
  LCDFillRect(50, 60, -3, -2, 0x03, 13);
  EXPECT_EQ(Find(0x0000FF), (LRect{47, 58, 50, 60}));
}

TEST_F(Display, FillIsCutAtTheClipBottomOnly) {
  LCDSetClipRect(0, 0, 799, 474);
  LCDFillRect(100, 470, 10, 20, 0x1C, 13);
  EXPECT_EQ(Find(0x00FF00), (LRect{100, 470, 110, 474}));
  // The dirty rectangle takes the rectangle as asked.
  EXPECT_EQ(Dirty(), (LRect{100, 470, 110, 490}));

  // A fill that starts below the clip's bottom edge is not cut, and without a
  // clip a fill from above the screen reaches into it.
  g_ClipRect = {0, 0, 0, 0};
  LCDFillRect(300, -5, 2, 10, 0x03, 13);
  EXPECT_EQ(Find(0x0000FF), (LRect{300, 0, 302, 5}));
}

TEST_F(Display, DirtyRectangleCountsOnePixelAndResets) {
  // A single pixel is a change: the edges are inclusive.
  LCDSetPixel(7, 9, 0, 13);
  EXPECT_EQ(Dirty(), (LRect{7, 9, 7, 9}));
  LRect r{};
  EXPECT_TRUE(bLCDGetUpdateRect(&r, true));
  EXPECT_EQ(r, (LRect{7, 9, 7, 9}));
  EXPECT_EQ(Dirty(), (LRect{800, 480, 0, 0}));
  EXPECT_FALSE(LCDUpdateRectNeedUpdate(true));

  // A one-row fill, then a pixel further out: the rectangle grows around both.
  LCDFillRect(20, 30, 40, 0, 0, 13);  // zero height: nothing
  LCDFillRect(20, 30, 40, 1, 0, 13);
  LCDSetPixel(5, 31, 0, 13);
  EXPECT_EQ(Dirty(), (LRect{5, 30, 60, 31}));
  EXPECT_TRUE(LCDUpdateRectNeedUpdate(false));

  // What the host copies stays on the back buffer.
  LCDSetPixel(-3, -4, 0, 13);
  LCDSetPixel(900, 500, 0, 13);
  EXPECT_TRUE(bLCDGetUpdateRect(&r, true));
  EXPECT_EQ(r, (LRect{0, 0, 799, 479}));
  EXPECT_FALSE(bLCDGetUpdateRect(&r, false));
}

TEST_F(Display, BitmapIsPlacedByItsAlignmentFlags) {
  TempDir dir;
  const std::string png = WritePng(dir, "box.png", 10, 10, 0x0000FF);
  LBITMAP bmp;
  ASSERT_TRUE(bmp.LoadFromFile(reinterpret_cast<const u8*>(png.c_str())));
  EXPECT_EQ(bmp.width, 10);
  EXPECT_EQ(bmp.height, 10);

  struct Case {
    LRect box;
    u32 flags;
    int x, y;
  } cases[] = {
      {{0, 0, 100, 100}, 0x50, 45, 45},
      {{0, 0, 100, 100}, 0x26, 90, 90},
      {{0, 0, 100, 100}, 0x00, 0, 0},
      {{0, 0, 99, 99}, 0x50, 44, 44},
      {{200, 100, 300, 120}, 0x22, 290, 110},  // right and bottom by 0x02 alone
      {{0, 0, 0, 0}, 0x50, 0, 0},              // a box smaller than the image: no shift
  };
  for (const Case& c : cases) {
    SetUp();
    LCDDrawBitmap(c.box.left, c.box.top, c.box.right, c.box.bottom, c.flags, &bmp, 13, nullptr);
    EXPECT_EQ(Find(0x0000FF), (LRect{c.x, c.y, c.x + 9, c.y + 9})) << c.box << " " << c.flags;
    EXPECT_EQ(Dirty(), (LRect{c.x, c.y, c.x + 10, c.y + 10})) << c.box << " " << c.flags;
  }
}

TEST_F(Display, BitmapPartAndPlatformClip) {
  TempDir dir;
  LBITMAP bmp;
  ASSERT_TRUE(
      bmp.LoadFromFile(reinterpret_cast<const u8*>(WritePng(dir, "b.png", 10, 10, 0x0000FF).c_str())));
  // A 4 x 3 part of the image, then the whole image clipped to 3 x 3.
  const LRect src = {2, 2, 6, 5};
  LCDDrawBitmap(50, 50, 0, 0, 9, &bmp, 13, &src);
  EXPECT_EQ(Find(0x0000FF), (LRect{50, 50, 53, 52}));
  SetUp();
  LCDSetClipRect(100, 100, 102, 102);
  LCDDrawBitmap(98, 98, 0, 0, 9, &bmp, 13, nullptr);
  EXPECT_EQ(Find(0x0000FF), (LRect{100, 100, 102, 102}));
}

TEST_F(Display, UnreadableImagesGiveAnEmptyBitmapThatDrawsNothing) {
  TempDir dir;
  const std::string missing = dir.File("none.png");
  const std::string garbage = dir.Write("bad.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  const std::string text = dir.Write("text.png", "not an image at all");
  // A real image cut off in the middle of its data.
  std::string whole = dir.Read(WritePng(dir, "whole.png", 40, 40, 0x123456).substr(dir.Path().size()));
  ASSERT_GT(whole.size(), 60u);
  const std::string cut = dir.Write("cut.png", whole.substr(0, whole.size() / 2));
  for (const std::string& path : {missing, garbage, text, cut}) {
    LBITMAP bmp;
    EXPECT_FALSE(bmp.LoadFromFile(reinterpret_cast<const u8*>(path.c_str()))) << path;
    EXPECT_TRUE(bmp.bIsEmpty());
    EXPECT_EQ(bmp.width, 0);
    EXPECT_EQ(bmp.pu8GetData(), nullptr);
    LCDDrawBitmap(0, 0, 100, 100, 0x50, &bmp, 13, nullptr);
    EXPECT_FALSE(LCDUpdateRectNeedUpdate(false));
  }
  LCDDrawBitmap(0, 0, 100, 100, 0x50, nullptr, 13, nullptr);
  EXPECT_FALSE(LCDUpdateRectNeedUpdate(false));
}

TEST_F(Display, CopiesShareTheImageAndExposeItsPixels) {
  TempDir dir;
  LBITMAP copy;
  {
    LBITMAP bmp;
    ASSERT_TRUE(
        bmp.LoadFromFile(reinterpret_cast<const u8*>(WritePng(dir, "c.png", 3, 2, 0x123456).c_str())));
    copy = bmp;
  }
  ASSERT_FALSE(copy.bIsEmpty());
  EXPECT_EQ(copy.width, 3);
  ASSERT_NE(copy.pu8GetData(), nullptr);
  EXPECT_GE(copy.i32GetStride(), 12);
  EXPECT_EQ(reinterpret_cast<const u32*>(copy.pu8GetData())[0] & 0xFFFFFF, 0x123456u);
  LCDDrawBitmap(0, 0, 0, 0, 0, &copy, 13, nullptr);
  EXPECT_EQ(Pixel(2, 1), 0x123456u);
}

TEST_F(Display, PixelsReachTheWindowAndLaterCairoDrawing) {
  // The host's copy to the window: cairo must know of pixels written into a
  // freshly created (clear) back buffer, or it skips the copy.
  LCDSetPixel(3, 4, 0xE0, 13);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
  cairo_t* cr = cairo_create(window);
  cairo_set_source_surface(cr, ptGetBackBufferSurface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  EXPECT_EQ(Pixel(3, 4, window), 0xFF0000u);
  cairo_surface_destroy(window);
  // A cairo fill after a pixel sees it: inverting turns red into cyan.
  LCDSetPixel(6, 6, 0xE0, 13);
  LCDFillRect(6, 6, 1, 1, 0xFF, 6);
  EXPECT_EQ(Pixel(6, 6), 0x00FFFFu);
  EXPECT_EQ(Pixel(7, 7), 0xFFFFFFu);
}

TEST_F(Display, RasterOperations) {
  // Difference with white inverts, also for single pixels.
  LCDFillRect(0, 0, 9, 9, 0xE0, 13);
  LCDFillRect(0, 0, 4, 4, 0xFF, 6);
  LCDSetPixel(8, 8, 0xFF, 6);
  EXPECT_EQ(Pixel(2, 2), 0x00FFFFu);
  EXPECT_EQ(Pixel(8, 8), 0x00FFFFu);
  EXPECT_EQ(Pixel(6, 6), 0xFF0000u);

  // Darken: a white bitmap leaves the background, a black one draws.
  TempDir dir;
  LBITMAP white, black;
  ASSERT_TRUE(
      white.LoadFromFile(reinterpret_cast<const u8*>(WritePng(dir, "w.png", 4, 4, 0xFFFFFF).c_str())));
  ASSERT_TRUE(
      black.LoadFromFile(reinterpret_cast<const u8*>(WritePng(dir, "k.png", 4, 4, 0x000000).c_str())));
  LCDDrawBitmap(0, 0, 0, 0, 0, &white, 17, nullptr);
  EXPECT_EQ(Pixel(1, 1), 0x00FFFFu);
  LCDDrawBitmap(5, 5, 0, 0, 0, &black, 17, nullptr);
  EXPECT_EQ(Pixel(6, 6), 0x000000u);
  EXPECT_EQ(cairo_get_operator(ptGetBackBufferDC()->m_pCr), CAIRO_OPERATOR_OVER);
}

TEST_F(Display, DragFlagSendsDrawingToTheDragImage) {
  g_bDrawToDragDC = true;
  LCDFillRect(0, 0, 3, 3, 0x03, 13);
  LCDSetPixel(50, 50, 0xE0, 13);
  g_bDrawToDragDC = false;
  EXPECT_EQ(Pixel(1, 1, ptGetDragImageSurface()), 0x0000FFu);
  EXPECT_EQ(Pixel(50, 50, ptGetDragImageSurface()), 0xFF0000u);
  EXPECT_EQ(Pixel(1, 1), 0u);
  ClearDragImage();
  cairo_surface_flush(ptGetDragImageSurface());
  EXPECT_EQ(reinterpret_cast<const u32*>(cairo_image_surface_get_data(ptGetDragImageSurface()))[0], 0u);
}

TEST(DisplayWithoutBackBuffer, FillsAndPixelsAreDropped) {
  vPlatformDestroyBackBuffer();
  EXPECT_EQ(ptGetBackBufferSurface(), nullptr);
  LCDFillRect(0, 0, 5, 5, 0xE0, 13);
  LCDSetPixel(1, 1, 0xE0, 13);
  EXPECT_EQ(ptGetBackBufferSurface(), nullptr);
}

}  // namespace
