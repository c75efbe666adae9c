// The skin's control slots: where an add lands, what it copies, how removal
// and the walks treat the slots, and the count that only grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BackBuffer.h"
#include "BlobFixture.h"
#include "HeadlessHost.h"
#include "LPath.h"
#include "MSkin.h"
#include "TempDir.h"

namespace {

// Collects the ids in slot order; the walk ends when the skin returns null.
std::vector<int> IdsForward(MSkin& s) {
  std::vector<int> v;
  for (MSkinableCtrl* c = s.GetFirstControl(); c; c = s.GetNextControl(c)) v.push_back(c->m_i32Id);
  return v;
}
std::vector<int> IdsBackward(MSkin& s) {
  std::vector<int> v;
  for (MSkinableCtrl* c = s.GetLastControl(); c; c = s.GetPreviousControl(c)) v.push_back(c->m_i32Id);
  return v;
}

// The return value is a running number of successful adds, not a slot index and not the number of
// controls in use.
TEST(MSkin, AddFillsTheFirstFreeSlotAndTheCountNeverShrinks) {
  MSkin s;
  for (int i = 0; i < MSKIN_CONTROLS; ++i)
    EXPECT_EQ(s.AddControl(100 + i, 2, 0, 0, 10, 10, MfwText("k"), 0, 0), i + 1);
  // Full: the 51st changes nothing and returns the count.
  EXPECT_EQ(s.AddControl(999, 2, 0, 0, 10, 10, MfwText("x"), 0, 0), 50);
  EXPECT_EQ(s.GetIndexOfControlID(999), -1);
  // Freed slots are reused from the lowest; the count goes on from 50.
  s.RemoveControlIndex(7);
  // Id 103 sits in slot 3, so slots 7 and 3 are now free. The next add takes slot 3 and returns
  // 51, although 49 controls were left.
  s.RemoveControlID(103);
  EXPECT_EQ(s.AddControl(500, 2, 0, 0, 10, 10, MfwText("a"), 0, 0), 51);
  EXPECT_EQ(s.GetIndexOfControlID(500), 3);
  EXPECT_EQ(s.AddControl(501, 2, 0, 0, 10, 10, MfwText("b"), 0, 0), 52);
  EXPECT_EQ(s.GetIndexOfControlID(501), 7);
  EXPECT_EQ(s.RemoveAllControls(), 1);
  EXPECT_EQ(s.GetFirstControl(), nullptr);
  // Even an emptied skin counts on from 52, while the slots start again at 0.
  EXPECT_EQ(s.AddControl(1, 2, 0, 0, 10, 10, MfwText("c"), 0, 0), 53);
  EXPECT_EQ(s.GetIndexOfControlID(1), 0);
  // Indexes outside the slots are ignored.
  for (int bad : {-1, 50, 1 << 30}) EXPECT_EQ(s.RemoveControlIndex(bad), 1);
  EXPECT_EQ(s.GetIndexOfControlID(1), 0);
}

TEST(MSkin, AddedControlTakesItsValuesAndTheSkinsDefaults) {
  MSkin s;
  // Set before the add, because a control copies the default colours at that moment.
  s.m_au8DefaultColors[2] = 77;
  const std::string longText(250, 'T');
  // Of the 250 characters 199 are kept. The style lacks MSKC_VISIBLE, which the add puts in by
  // itself. Position and size become edges: 10 + 30 = 40 and 20 + 40 = 60.
  s.AddControl(42, MSKC_TEXT | MSKC_DISABLED, 10, 20, 30, 40, MfwText(longText.c_str()), 0, 5);
  MSkinableCtrl* c = s.ptFindControl(42);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_u32Style, static_cast<u32>(MSKC_TEXT | MSKC_DISABLED | MSKC_VISIBLE));
  EXPECT_EQ(c->m_rcRect.left, 10);
  EXPECT_EQ(c->m_rcRect.top, 20);
  EXPECT_EQ(c->m_rcRect.right, 40);
  EXPECT_EQ(c->m_rcRect.bottom, 60);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c->m_au8Text)), std::string(199, 'T'));
  EXPECT_EQ(c->m_i32ImageId, 42);  // no image id: the control id
  EXPECT_EQ(c->m_i32RepeatDelay, 5);
  EXPECT_EQ(c->m_i32Font, 10);
  EXPECT_EQ(c->m_pSkin, &s);
  const u8 want[MSKIN_COLORS] = {146, 158, 77, 146, 219, 0, 146};
  EXPECT_EQ(std::vector<u8>(c->m_au8Colors, c->m_au8Colors + 7), std::vector<u8>(want, want + 7));

  MBitmap a, b;
  MRect src{1, 2, 11, 22};
  s.AddBitmapControl(43, MSKC_IMAGE, 0, 0, 5, 5, &a, &b, &src, 0);
  c = s.ptFindControl(43);
  // The control holds the addresses of the caller's bitmaps, not copies of them.
  EXPECT_EQ(c->m_pNormalBitmap, &a);
  EXPECT_EQ(c->m_pPressedBitmap, &b);
  EXPECT_EQ(c->m_rcSource.right, 11);
  EXPECT_EQ(c->m_rcSource.bottom, 22);
  EXPECT_EQ(c->m_au8Text[0], 0);
  // The other overload takes an image id; since one is given, it is kept and does not fall back to
  // the control id 44.
  s.AddBitmapControl(44, MSKC_IMAGE, 0, 0, 5, 5, 1234, nullptr, 0);
  EXPECT_EQ(s.ptFindControl(44)->m_i32ImageId, 1234);
}

// An id missing from the blob, such as 701, and the id 0 both leave an empty text, and the control
// is added all the same.
TEST(MSkin, TextByStringIdComesFromTheApplication) {
  HeadlessHost host;
  const std::vector<u8> blob = TextBlob(3, {{700, "Scenes"}});
  host.App().m_pu8AppBlob = blob.data();
  MSkin s;
  s.AddControl(1, MSKC_TEXT, 0, 0, 10, 10, 700, 0, 0);
  s.AddControl(2, MSKC_TEXT, 0, 0, 10, 10, 0, 0, 0);
  s.AddControl(3, MSKC_TEXT, 0, 0, 10, 10, 701, 0, 0);
  EXPECT_STREQ(reinterpret_cast<char*>(s.ptFindControl(1)->m_au8Text), "Scenes");
  EXPECT_STREQ(reinterpret_cast<char*>(s.ptFindControl(2)->m_au8Text), "");
  EXPECT_STREQ(reinterpret_cast<char*>(s.ptFindControl(3)->m_au8Text), "");
  // The application holds a bare pointer into the blob, and the blob is destroyed before the host,
  // so the pointer is taken back first.
  host.App().m_pu8AppBlob = nullptr;
}

TEST(MSkin, WalksVisitTheUsedSlotsInBothDirections) {
  MSkin s;
  for (int id : {1, 2, 3, 4}) s.AddControl(id, 2, 0, 0, 1, 1, MfwText(""), 0, 0);
  // Frees slot 1, which held id 2, so both walks have to step over a gap.
  s.RemoveControlIndex(1);
  EXPECT_EQ(IdsForward(s), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(IdsBackward(s), (std::vector<int>{4, 3, 1}));
  // A control that is in none of the skin's slots has no successor, so the walk ends instead of
  // running on from a foreign address.
  MSkinableCtrl foreign;
  EXPECT_EQ(s.GetNextControl(&foreign), nullptr);
  EXPECT_EQ(s.GetNextControl(nullptr), nullptr);
}

TEST(MSkin, BackgroundLoadClearsTheLayer) {
  TempDir home;
  vSetHomePath(home.Path());
  WriteSolidPng(home.File("resource/page.png"), 800, 480, 0x102030);
  MSkin s;
  // Fills the layer first; otherwise its being empty after the background load would show nothing.
  ASSERT_TRUE(s.m_BackgroundLayer.LoadFromFile(MfwText("page.png"), 1));
  EXPECT_TRUE(s.LoadSkinBackgroundBitmap(MfwText("page.png"), 1));
  EXPECT_EQ(s.m_Background.m_Image.width, 800);
  EXPECT_TRUE(s.m_BackgroundLayer.m_Image.bIsEmpty());
  // A failed load does not keep the old picture: the background is empty afterwards.
  EXPECT_FALSE(s.LoadSkinBackgroundBitmap(MfwText("missing.png"), 1));
  EXPECT_TRUE(s.m_Background.m_Image.bIsEmpty());
  vSetHomePath("");
}

}  // namespace
