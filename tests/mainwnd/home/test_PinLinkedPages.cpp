// A page behind a PIN link, as an installer sets one up and a user meets it,
// in the program itself on a factory-fresh home: the user page files in the
// user resource folder, the pages ticked on the User's card by taps, and then
// every way through the home screen: the arrows all round the cycle both
// ways, the home key, a start of the program, a page of the cycle whose file
// went missing (passed over), and the link itself with a wrong PIN, a
// cancelled pad and the right PIN. The page shows only through its link
// after the PIN; a link without a PIN keeps its page in the cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppJourneyFixture.h"
#include "HomeLayouts.h"
#include "MNumPad.h"
#include "UserPage.h"
#include "UserPagesOnOff.h"

using namespace homelayout;

namespace {

const int kPin = 1357;

std::string Key(int y, const std::string& name, const std::string& body) {
  return "<Button><Name>" + name + "</Name><Coordinates><UpperLeftX>89</UpperLeftX><UpperLeftY>" +
         std::to_string(y) + "</UpperLeftY><BottomRightX>389</BottomRightX><BottomRightY>" +
         std::to_string(y + 80) + "</BottomRightY></Coordinates>" + body + "</Button>";
}
std::string Site(int n, const std::string& name, const std::string& keys) {
  return "<Site><SiteNumber>" + std::to_string(n) + "</SiteNumber><SiteName>" + name + "</SiteName>" + keys +
         "</Site>";
}
// A key of page 1 whose link leads to target ("UserPage" 2 or "EmbedPage" n)
// behind pin (0: none).
std::string LinkKey(const std::string& target, int pin) {
  return Key(63, "Office",
             "<Function><Type>5</Type></Function><Link><LinkPin>" + std::to_string(pin) + "</LinkPin>" +
                 target + "</Link>");
}
std::string Pages(const std::string& link) {
  return Site(1, "Lobby", link) + Site(2, "Office", Key(63, "Inside", "")) +
         Site(3, "Hall", Key(63, "Hall", ""));
}

class PinLinkedPages : public AppJourneyTest {
 protected:
  // The user page files: one pages.xml, or a page<n>.xml per page.
  void WriteFiles(const std::string& link, bool single) {
    if (!single) {
      home.Write("user_resource/pages.xml", "<Configuration>" + Pages(link) + "</Configuration>");
      return;
    }
    home.Write("user_resource/page1.xml", "<Configuration>" + Site(1, "Lobby", link) + "</Configuration>");
    home.Write("user_resource/page2.xml",
               "<Configuration>" + Site(2, "Office", Key(63, "Inside", "")) + "</Configuration>");
    home.Write("user_resource/page3.xml",
               "<Configuration>" + Site(3, "Hall", Key(63, "Hall", "")) + "</Configuration>");
  }
  // The User's card: user pages 1-3 ticked by taps; the settings left by
  // the home key, which stores them.
  void TickUserPages() {
    UserPagesOnOff* card = OpenCard(&SystemWnd::m_tUserPagesOnOff);
    ASSERT_NE(card, nullptr);
    for (int n = 1; n <= 3; ++n) {
      const int box = USERPAGES_FIRST_BOX + n - 1;
      if (!card->GetDlgItemCheck(box)) QueueTap([card, box] { return card->GetDlgItem(box); });
    }
    ASSERT_TRUE(Host().RunScript());
    SaveScreen("users-card");
    TapKey(ID_HOME);
    ASSERT_EQ(Data().m_u64PageMask >> LAYOUT_USER_FIRST & 7, 7u);
  }
  // The layouts the arrow key shows, tapped n times.
  std::vector<u32> Arrow(int id, int n) {
    std::vector<u32> shown;
    for (int i = 0; i < n; ++i) {
      TapKey(id);
      shown.push_back(Wnd().m_u32CurLayout);
    }
    return shown;
  }
  // The arrows until the layout is shown; false when it never came.
  bool GoTo(u32 layout) {
    for (int i = 0; i < 24 && Wnd().m_u32CurLayout != layout; ++i) TapKey(ID_NEXT);
    return Wnd().m_u32CurLayout == layout;
  }
  // A tap on the link key of page 1, and the PIN pad answered: the digits
  // of pin and OK, or Cancel when pin is negative.
  void FollowLink(int pin) {
    const structKey& k = asUserKeys[0];
    const int x = (k.rect[0] + k.rect[2]) / 2, y = (k.rect[1] + k.rect[3]) / 2;
    Host().Tap(x, y);
    WhenModal(MNUMPAD_TEMPLATE).Wait(40);
    if (pin < 0) {
      QueueTapModal(MDLG_CANCEL);
    } else {
      for (char d : std::to_string(pin)) QueueTapModal(MNUMPAD_ID_DIGIT0 + (d - '0'));
      QueueTapModal(MDLG_OK);
    }
    Host().When([] { return theSystem.GetSysModalWnd() == nullptr; });
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
  }
};

bool Holds(const std::vector<u32>& v, u32 layout) {
  for (u32 l : v)
    if (l == layout) return true;
  return false;
}

TEST_F(PinLinkedPages, APageBehindAPinLinkShowsOnlyThroughItsLinkAfterThePin) {
  const u32 kPage1 = LAYOUT_USER_FIRST, kPage2 = LAYOUT_USER_FIRST + 1, kPage3 = LAYOUT_USER_FIRST + 2;
  const struct {
    const char* what;
    bool single;     // a file per page instead of pages.xml
    int pin;         // of the link to page 2
    bool page3Gone;  // page3.xml removed after the ticks
  } cases[] = {
      {"pages.xml", false, kPin, false},
      {"a file per page", true, kPin, false},
      {"a file per page, page 3's file gone", true, kPin, true},
      {"a link without a PIN", false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartFresh();
    WriteFiles(LinkKey("<UserPage>2</UserPage>", c.pin), c.single);
    TickUserPages();
    if (c.page3Gone) std::filesystem::remove(home.Path() + "user_resource/page3.xml");
    const bool guarded = c.pin > 0;
    // The arrows all round the cycle, both ways, from the first page.
    const std::vector<u32> forth = Arrow(ID_NEXT, 20), back = Arrow(ID_PREV, 20);
    EXPECT_EQ(Holds(forth, kPage2), !guarded);
    EXPECT_EQ(Holds(back, kPage2), !guarded);
    EXPECT_TRUE(Holds(forth, kPage1) && Holds(back, kPage1));
    EXPECT_EQ(Holds(forth, kPage3), !c.page3Gone);
    // The link: a wrong PIN and a cancelled pad leave page 1; the right
    // PIN (or none) shows page 2.
    ASSERT_TRUE(GoTo(kPage1));
    if (guarded) {
      FollowLink(c.pin + 1);
      EXPECT_EQ(Wnd().m_u32CurLayout, kPage1) << "a wrong PIN";
      FollowLink(-1);
      EXPECT_EQ(Wnd().m_u32CurLayout, kPage1) << "a cancelled pad";
      FollowLink(c.pin);
    } else {
      const structKey& k = asUserKeys[0];
      Host().Tap((k.rect[0] + k.rect[2]) / 2, (k.rect[1] + k.rect[3]) / 2);
      ASSERT_TRUE(Host().RunScript());
      Host().Run(3);
    }
    EXPECT_EQ(Wnd().m_u32CurLayout, kPage2) << "the link shows its page";
    EXPECT_STREQ(asUserKeys[0].name, "Inside");
    SaveScreen(std::string(guarded ? "guarded" : "open") + "-page2");
    // From the page the link showed the arrows lead on, and back past it.
    TapKey(ID_NEXT);
    const u32 after = Wnd().m_u32CurLayout;
    EXPECT_NE(after, kPage2);
    TapKey(ID_PREV);
    EXPECT_EQ(Wnd().m_u32CurLayout == kPage2, !guarded) << "the way back from " << after;
    // The home key and a new start show the first page of the cycle.
    TapKey(ID_HOME);
    EXPECT_NE(Wnd().m_u32CurLayout, kPage2);
    Restart();
    EXPECT_NE(Wnd().m_u32CurLayout, kPage2);
  }
}

// A link behind a PIN to a home page (the group status, and the first page
// of the cycle) takes that page out of the cycle too: the arrows pass it,
// and the start and the home key show the page after it.
TEST_F(PinLinkedPages, AHomePageBehindAPinLinkLeavesTheCycle) {
  const struct {
    const char* what;
    u32 layout;
  } cases[] = {{"the group status", LAYOUT_STATUS}, {"the first four scenes", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartFresh();
    WriteFiles(LinkKey("<EmbedPage>" + std::to_string(c.layout + 1) + "</EmbedPage>", kPin), false);
    TickUserPages();
    const std::vector<u32> forth = Arrow(ID_NEXT, 20), back = Arrow(ID_PREV, 20);
    EXPECT_FALSE(Holds(forth, c.layout));
    EXPECT_FALSE(Holds(back, c.layout));
    TapKey(ID_HOME);
    EXPECT_NE(Wnd().m_u32CurLayout, c.layout);
    Restart();
    EXPECT_NE(Wnd().m_u32CurLayout, c.layout);
    SaveScreen(std::string("start-") + std::to_string(c.layout));
    ASSERT_TRUE(GoTo(LAYOUT_USER_FIRST));
    FollowLink(kPin);
    EXPECT_EQ(Wnd().m_u32CurLayout, c.layout) << "the link shows its page";
  }
}

}  // namespace
