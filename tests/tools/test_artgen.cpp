// The image generator: every bitmap the framework's resources name is drawn,
// at the size its layout needs, and the build leaves them where the program
// looks (the resource directory of its home).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ArtGen.h"
#include "TempDir.h"

namespace {

struct Loaded {
  int w = -1, h = -1;
  int opaque = 0, translucent = 0, clear = 0;
};

Loaded Load(const std::string& path) {
  Loaded r;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    r.w = cairo_image_surface_get_width(s);
    r.h = cairo_image_surface_get_height(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    for (int y = 0; y < r.h; ++y) {
      for (int x = 0; x < r.w; ++x) {
        const uint32_t px = *reinterpret_cast<const uint32_t*>(d + y * stride + 4 * x);
        const unsigned a = alpha ? px >> 24 : 255;
        if (a == 255)
          ++r.opaque;
        else if (a == 0)
          ++r.clear;
        else
          ++r.translucent;
      }
    }
  }
  cairo_surface_destroy(s);
  return r;
}

// Image names of the bitmap records of a resource source: `<id> "<name>.bmp"`.
std::set<std::string> BitmapNames(const std::string& source) {
  std::set<std::string> names;
  std::ifstream in(source);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    long id = 0;
    std::string quoted;
    if (!(ls >> id >> quoted) || quoted.size() < 7 || quoted.front() != '"') continue;
    const std::string name = quoted.substr(1, quoted.size() - 2);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
      names.insert(name.substr(0, name.size() - 4));
  }
  return names;
}

class ArtGen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new TempDir();
    std::string err;
    ASSERT_EQ(ArtWriteAll(s_dir->Path(), &err), 0) << err;
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static TempDir* s_dir;
};
TempDir* ArtGen::s_dir = nullptr;

TEST_F(ArtGen, EveryFrameworkBitmapRecordHasItsImage) {
  const std::set<std::string> names = BitmapNames(VANTOR_SOURCE_DIR "/resource/framework/bitmaps.bmps");
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    const Loaded img = Load(s_dir->Path() + "/System/" + n + ".png");
    EXPECT_GT(img.w, 0) << n;
    // Something is drawn: no image of the framework is empty.
    EXPECT_GT(img.opaque + img.translucent, 0) << n;
  }
}

TEST_F(ArtGen, SizesFollowTheLayouts) {
  const std::map<std::string, std::pair<int, int>> sizes = {
      // Scroll arrows and track tiles: 20-pixel images centred in the bar.
      {"System/upscroll.png", {20, 20}},
      {"System/dnscroll.png", {20, 20}},
      {"System/vscroll.png", {20, 20}},
      {"System/hscroll.png", {20, 20}},
      {"System/leftscroll.png", {20, 20}},
      {"System/rightscroll.png", {20, 20}},
      // Message-box icons: the text starts 42 pixels right of the client edge.
      {"System/IDB_MB_ICONSTOP.png", {32, 32}},
      {"System/IDB_MB_ICONQUESTION.png", {32, 32}},
      // Check images: the caption starts 32 pixels right of the box's edge.
      {"System/check.png", {28, 28}},
      {"System/uncheck.png", {28, 28}},
      {"System/checkdis.png", {28, 28}},
      // Sheet buttons: 28 wide; 20 high in the column, 27 for the card buttons.
      {"System/exit.png", {28, 20}},
      {"System/id_help.png", {28, 20}},
      {"System/id_into.png", {28, 20}},
      {"System/id_next.png", {28, 27}},
      {"System/id_prev.png", {28, 27}},
      // Card pieces: 22-pixel steps; the card band is 46 high, the sub-page row 30.
      {"System/id_card1.png", {22, 46}},
      {"System/id_card12.png", {22, 46}},
      {"System/id_card1s.png", {22, 30}},
      {"System/id_card12s.png", {22, 30}},
      // The cleaning picture fits between x 52 and the text at 161.
      {"System/clean.png", {96, 96}},
      {"FADING_LAYER.png", {800, 480}},
      {"screensaver.png", {800, 480}},
  };
  for (const auto& [path, wh] : sizes) {
    const Loaded img = Load(s_dir->Path() + "/" + path);
    EXPECT_EQ(img.w, wh.first) << path;
    EXPECT_EQ(img.h, wh.second) << path;
  }
}

TEST_F(ArtGen, FadingLayerIsOneEvenVeil) {
  // Over a dimmed window the layer darkens everything alike and hides nothing.
  const Loaded img = Load(s_dir->Path() + "/FADING_LAYER.png");
  EXPECT_EQ(img.translucent, 800 * 480);
}

TEST_F(ArtGen, ScreenSaverCoversTheWholeScreen) {
  // Nothing of the page below shows through the picture.
  const Loaded img = Load(s_dir->Path() + "/screensaver.png");
  EXPECT_EQ(img.opaque, 800 * 480);
}

TEST_F(ArtGen, GlyphsLeaveTheControlBehindVisible) {
  // Button and scroll images are glyphs on a clear ground: the control's own
  // fill and pressed colour show around them.
  for (const char* path :
       {"System/exit.png", "System/upscroll.png", "System/id_next.png", "System/id_help.png"}) {
    const Loaded img = Load(s_dir->Path() + "/" + path);
    EXPECT_GT(img.clear, img.w * img.h / 2) << path;
  }
}

TEST_F(ArtGen, TableNamesEachImageOnce) {
  std::set<std::string> seen;
  for (const tagARTIMAGE& img : ArtImages()) EXPECT_TRUE(seen.insert(img.pszPath).second) << img.pszPath;
}

TEST(ArtGenBuild, ImagesLieInTheResourceDirectoryOfTheBuild) {
  // The program's home is its own directory: <build>/resource/...
  EXPECT_EQ(Load(VANTOR_BINARY_DIR "/resource/System/check.png").w, 28);
  EXPECT_EQ(Load(VANTOR_BINARY_DIR "/resource/FADING_LAYER.png").w, 800);
}

TEST(ArtGenWrite, UnwritableDirectoryIsReported) {
  std::string err;
  EXPECT_EQ(ArtWriteAll("/proc/no-such-dir", &err), static_cast<int>(ArtImages().size()));
  EXPECT_NE(err.find("/proc/no-such-dir/"), std::string::npos);
}

}  // namespace
