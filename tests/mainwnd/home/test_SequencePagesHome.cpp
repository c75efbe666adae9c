// The sequence pages reached from the home screen by touches: settings, then
// the menu keys of the sequences (853), the weekday programmes (5026), the
// weekly plan (5301) and the daylight page (5040) show their pages on the
// main window, leaving an edited sequence through the home key asks first,
// the sequence selector (5142) of the scheduler page chooses the active
// sequence, and the daylight page's switches sit on its picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "BackBuffer.h"
#include "DaylightWnd.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "MSystemMgr.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "ScheduleList.h"
#include "SequenceSelect.h"
#include "SequenceWnd.h"

using namespace homelayout;

namespace {

class SequencePagesHome : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    theSystem.SetLanguage(1, false);
    Data().m_u8ConfigLock = 0;
    wnd.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
    Host().Run(3);
  }
  void TearDown() override {
    wnd.DestroyWindow();
    PageTest::TearDown();
  }
  MdimoraWnd wnd;
};

TEST_F(SequencePagesHome, TheMenuKeysOpenTheSequencePages) {
  const struct {
    int key;
    u32 layout;
    const char* name;
  } cases[] = {{ID_MENU_SEQUENCES, LAYOUT_SEQUENCES, "sequences"},
               {ID_MENU_SCHEDULES, LAYOUT_SCHEDULES, "schedules"},
               {ID_MENU_WEEKLY_PLAN, LAYOUT_WEEKLY_PLAN, "weekly_plan"},
               {ID_MENU_CIRCADIAN, LAYOUT_CIRCADIAN, "daylight"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TapKey(wnd, ID_SETTINGS);
    ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_SETTINGS);
    TapKey(wnd, c.key);
    ASSERT_EQ(wnd.m_u32CurLayout, c.layout);
    ASSERT_NE(wnd.m_pActivePage, nullptr);
    if (c.layout == LAYOUT_WEEKLY_PLAN) {
      EXPECT_EQ(wnd.m_pActivePage->m_u16Id, SCHEDULELIST_TEMPLATE);
    } else if (c.layout == LAYOUT_CIRCADIAN) {
      EXPECT_EQ(wnd.m_pActivePage->m_u16Id, DAYLIGHTWND_ID);
    } else {
      auto* sheet = static_cast<SequenceWnd*>(wnd.m_pActivePage);
      EXPECT_EQ(sheet->m_u16Id, SEQUENCEWND_ID);
      ASSERT_NE(sheet->ptPage(), nullptr);
      EXPECT_EQ(sheet->ptPage()->m_bScheduleMode, c.layout == LAYOUT_SCHEDULES);
    }
    Host().Run(3);
    SaveScreen(c.name);
    // Home leaves an unchanged page at once.
    TapFooter(wnd, ID_HOME);
    EXPECT_NE(wnd.m_u32CurLayout, c.layout);
  }
}

// The daylight page reached from home: its "active" and "Test!" boxes
// sit on the picture's own colour, with no box of another shade around
// their check images and texts.
TEST_F(SequencePagesHome, TheDaylightSwitchesSitOnThePicturesOwnColour) {
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_CIRCADIAN);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_CIRCADIAN);
  auto* sheet = dynamic_cast<DaylightWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->ptPage(), nullptr);
  Host().Run(3);
  SaveScreen("daylight switches");
  for (int id : {DaylightDlg::ID_ACTIVE, DaylightDlg::ID_TEST}) {
    SCOPED_TRACE(id);
    MWnd* box = sheet->ptPage()->GetDlgItem(id);
    ASSERT_NE(box, nullptr);
    const MRect& r = box->m_rcWindow;
    // Inside the box's rectangle, past its text, and the picture right of it.
    for (int y : {r.top + 1, (r.top + r.bottom) / 2, r.bottom - 1})
      EXPECT_EQ(HeadlessHost::Pixel(r.right - 2, y), HeadlessHost::Pixel(r.right + 3, y)) << "row " << y;
  }
}

// The contrast ratio of two screen colours (0xRRGGBB), from their relative
// luminance.
double Contrast(u32 a, u32 b) {
  auto luminance = [](u32 rgb) {
    double l = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      const double c = (rgb >> (16 - 8 * i) & 0xFF) / 255.0;
      l += weight[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The daylight page reached from home: every mark of the picture left of
// and below its plot (the kelvin and hour labels) has, at its strongest
// pixel, a contrast of at least 4.5:1 against the picture's ground.
TEST_F(SequencePagesHome, TheDaylightPicturesLabelsStandOutFromItsGround) {
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_CIRCADIAN);
  ASSERT_EQ(wnd.m_u32CurLayout, LAYOUT_CIRCADIAN);
  Host().Run(3);
  SaveScreen("daylight labels");
  const u32 ground = HeadlessHost::Rgb(146);
  // The plot: the white rectangle of the picture.
  int left = 800, top = 480, right = -1, bottom = -1;
  for (int y = 0; y < 405; ++y)
    for (int x = 0; x < 800; ++x)
      if (BackBufferPixel(x, y) == 0xFFFFFFu) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, left);
  // The marks: pixels off the ground left of the plot and below it, joined
  // into blots by their neighbours.
  auto inLabels = [&](int x, int y) {
    return y >= 0 && y < 405 && x >= 0 && x < 800 &&
           ((x < left - 7 && y >= top - 10 && y <= bottom + 10) || (y > bottom + 7 && x <= right + 10));
  };
  std::vector<char> seen(800 * 405, 0);
  int blots = 0;
  for (int y = 0; y < 405; ++y)
    for (int x = 0; x < 800; ++x) {
      if (!inLabels(x, y) || seen[y * 800 + x] || BackBufferPixel(x, y) == ground) continue;
      double strongest = 0;
      std::vector<std::pair<int, int>> todo{{x, y}};
      seen[y * 800 + x] = 1;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        strongest = std::max(strongest, Contrast(BackBufferPixel(px, py), ground));
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (!inLabels(nx, ny) || seen[ny * 800 + nx] || BackBufferPixel(nx, ny) == ground) continue;
            seen[ny * 800 + nx] = 1;
            todo.push_back({nx, ny});
          }
      }
      ++blots;
      EXPECT_GE(strongest, 4.5) << "the mark at " << x << "," << y;
    }
  EXPECT_GE(blots, 22) << "the kelvin and hour labels";
}

TEST_F(SequencePagesHome, HomeAsksBeforeLeavingAnEditedSequence) {
  Data().ptGetSequenceSlot(0)->bAddEntry(60, 3, 0, EVENT_SCENE, 0, false);
  TapKey(wnd, ID_SETTINGS);
  TapKey(wnd, ID_MENU_SEQUENCES);
  auto* sheet = static_cast<SequenceWnd*>(wnd.m_pActivePage);
  ASSERT_NE(sheet, nullptr);
  SequencePage& page = *sheet->ptPage();
  // Select the event and delete it.
  Host().Tap(page.GetSceneXPos(60), page.m_tView.yA - 50);
  TapCtrl(page, SequencePage::ID_DELETE);
  ASSERT_TRUE(Host().RunScript());
  ASSERT_EQ(page.m_tWork.i32GetNumberOfEntries(), 0);
  // Home: the question, Cancel stays on the page.
  QueueTapFooter(wnd, ID_HOME);
  Host().When([] { return ptModalCtrl(PAGE_ANSWER_CANCEL) != nullptr; }).Wait(60).Call([&] {
    SaveScreen("question");
  });
  TapId(PAGE_ANSWER_CANCEL);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(wnd.m_u32CurLayout, LAYOUT_SEQUENCES);
  EXPECT_EQ(Data().ptGetSequenceSlot(0)->i32GetNumberOfEntries(), 1);
}

TEST_F(SequencePagesHome, TheSelectorChoosesTheActiveSequence) {
  Data().m_i32SequenceMode = 1;
  Data().m_u16ActiveSequence = 98;  // SQ99
  wnd.m_u32CurLayout = LAYOUT_SCHEDULER;
  wnd.vSetPageContent(LAYOUT_SCHEDULER, true);
  Host().Run(3);
  // Forward from SQ99 is SDL1, a weekday programme.
  QueueTapKey(wnd, ID_SELECTOR);
  WhenModal(SEQUENCESELECT_TEMPLATE);
  TapIdOf(SEQUENCESELECT_TEMPLATE, SequenceSelect::ID_FORWARD);
  Host().Wait(60).Call([&] { SaveScreen("chooser"); });
  TapIdOf(SEQUENCESELECT_TEMPLATE, MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Data().m_i32SequenceMode, 2);
  EXPECT_EQ(Data().m_u16ActiveSequence, 0);
  u8* text = nullptr;
  wnd.GetControlText(ID_SELECTOR, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)).substr(0, 5), "SDL1:");
}

}  // namespace
