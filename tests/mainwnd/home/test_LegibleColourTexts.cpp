// The texts of the colour pages that a user reads, in the program itself on
// a factory-fresh home, in the states taps bring them to: the colour page's
// target key ("All", and lit once all are switched on), the colour scene
// page's scene keys before and after a scene got a colour, and its strip
// number on each strip. Each is measured on the screen: its ink against the
// face it stands on reaches 4.5:1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "AppJourneyFixture.h"
#include "ColorSceneWnd.h"
#include "HomeLayouts.h"
#include "MDT8ColorPage.h"

using namespace homelayout;

namespace {

double Luminance(u32 rgb) {
  auto lin = [](u32 c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(rgb >> 16 & 0xFF) + 0.7152 * lin(rgb >> 8 & 0xFF) + 0.0722 * lin(rgb & 0xFF);
}
double Contrast(u32 a, u32 b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text on a face of one colour inside r (the face is the colour most of
// the pixels hold; the ink the one of the others that stands out least from
// the face among those of a fair share): the ink's contrast, 0 without ink.
double TextContrast(const MRect& r) {
  std::map<u32, int> count;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) ++count[HeadlessHost::Pixel(x, y)];
  u32 face = 0;
  int most = 0;
  for (const auto& [c, n] : count)
    if (n > most) most = n, face = c;
  int ink = 0;
  for (const auto& [c, n] : count)
    if (c != face) ink = std::max(ink, n);
  double least = 0;
  for (const auto& [c, n] : count)
    if (c != face && n * 2 >= ink && (least == 0 || Contrast(c, face) < least)) least = Contrast(c, face);
  return least;
}

class LegibleColourTexts : public AppJourneyTest {
 protected:
  // The inside of a key of the colour page, or of a window.
  static MRect Inside(const MRect& r) { return MRect{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}; }
  MRect KeyRect(int id) {
    MRect r{-1, -1, -1, -1};
    Wnd().tFrameWnd().GetControlRect(id, &r);
    return r;
  }
};

TEST_F(LegibleColourTexts, TheColourPagesTargetReadsUnlitAndLit) {
  Start();
  for (int i = 0; i < 20 && Wnd().m_u32CurLayout != LAYOUT_DT8; ++i) TapKey(ID_NEXT);
  ASSERT_EQ(Wnd().m_u32CurLayout, static_cast<u32>(LAYOUT_DT8));
  const MRect key = Inside(KeyRect(MDT8ColorPage::ID_ON_OFF));
  ASSERT_GE(key.left, 0);
  EXPECT_GE(TextContrast(key), 4.5) << "All";
  SaveScreen("all");
  TapKey(MDT8ColorPage::ID_ON_OFF);  // all on: the key is lit
  Host().Run(5);
  EXPECT_GE(TextContrast(key), 4.5) << "All, lit";
  SaveScreen("all-lit");
}

TEST_F(LegibleColourTexts, TheColourScenePagesKeysAndStripNumberRead) {
  Start();
  TapKey(ID_SETTINGS);
  TapKey(ID_MENU_COLOUR_SCENES);
  auto* sheet = dynamic_cast<ColorSceneWnd*>(Wnd().m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  ColorSceneDlg* page = sheet->ptPage();
  ASSERT_NE(page, nullptr);
  Host().Run(5);
  for (int k = 0; k < 16; ++k)
    EXPECT_GE(TextContrast(Inside(page->m_atScene[k].m_rcWindow)), 4.5) << "S" << k;
  // Each strip's number on its white field.
  for (int strip = 1; strip <= 3; ++strip) {
    EXPECT_STREQ(reinterpret_cast<const char*>(page->m_tStripNumber.m_au8Text),
                 std::to_string(strip).c_str());
    EXPECT_GE(TextContrast(page->m_tStripNumber.m_rcWindow), 4.5) << "strip " << strip;
    SaveScreen("strip" + std::to_string(strip));
    TapKey(ID_FOOTER_NEXT);
  }
  // Scene 2 selected, a colour of each strip's middle and of its dark end
  // tapped on the canvas: the key takes the colour, and its name reads on it.
  const MRect& canvas = page->m_tCanvas.m_rcWindow;
  const int xs[] = {canvas.left + 40, (canvas.left + canvas.right) / 2, canvas.right - 40};
  const int ys[] = {canvas.top + 10, (canvas.top + canvas.bottom) / 2, canvas.bottom - 10};
  QueueTap([page] { return &page->m_atScene[2]; });
  ASSERT_TRUE(Host().RunScript());
  Host().Run(3);
  for (int x : xs)
    for (int y : ys) {
      Host().Tap(x, y);
      ASSERT_TRUE(Host().RunScript());
      Host().Run(3);
      // The selected key blinks its name: it is measured while shown.
      double best = 0;
      for (int i = 0; i < 40; ++i) {
        best = std::max(best, TextContrast(Inside(page->m_atScene[2].m_rcWindow)));
        Host().Run(1);
      }
      EXPECT_GE(best, 4.5) << "S2 on the colour at " << x << "," << y;
    }
  SaveScreen("scene-coloured");
}

}  // namespace
