// The skeleton of a new configuration page: as the main window's embedded
// page it opens without a template of its own (an empty card, no crash) and
// answers the footer like every sheet: home and settings leave, the
// previous-page key stays.
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "TemplateWnd.h"

namespace {

class Skeleton : public PageTest {};

TEST_F(Skeleton, OpensWithoutItsTemplateAndAnswersTheFooter) {
  TemplateWnd sheet;
  ASSERT_TRUE(sheet.Create(&Host().MainWnd(), 10121, 0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT,
                           reinterpret_cast<const u8*>("TemplateWnd"), PAGE_EMBEDDED_STYLE));
  sheet.SetActivePage(0, 0, true);
  Host().Run(2);
  EXPECT_EQ(sheet.GetPageWnd(), nullptr);
  u32 id = 1;
  EXPECT_TRUE(sheet.ExtButtons(2, &id, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, FOOTER_KEY_HOME), 1);
  EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, FOOTER_KEY_SETTINGS), 1);
  EXPECT_EQ(sheet.i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, FOOTER_KEY_PREV), 0);
  sheet.DestroyWindow();
}

}  // namespace
