// Loading the framework's bitmaps from PNG files: where a name is looked up,
// and that a name from outside cannot leave its directory.
#include <gtest/gtest.h>

#include <string>

#include "BackBuffer.h"
#include "LPath.h"
#include "MBitmap.h"
#include "TempDir.h"

namespace {

const u8* T(const std::string& s) { return reinterpret_cast<const u8*>(s.c_str()); }

TEST(MBitmap, LoadFromFileByMode) {
  TempDir home;
  vSetHomePath(home.Path());
  WriteSolidPng(home.File("resource/a.png"), 3, 4, 0xFF0000);
  WriteSolidPng(home.File("resource/System/s.png"), 5, 6, 0xFF0000);
  WriteSolidPng(home.File("user_resource/u.png"), 7, 8, 0xFF0000);
  WriteSolidPng(home.File("secret.png"), 9, 9, 0xFF0000);
  struct Case {
    std::string name;
    u8 mode;
    bool ok;
    int width;
  };
  const Case cases[] = {
      {"a.png", 1, true, 3},
      {"System/s.png", 1, true, 5},
      {"u.png", 2, true, 7},
      {home.Path() + "resource/a.png", 0, true, 3},  // any other mode: the name as given
      {"a.png", 2, false, 0},                        // not in the user resource directory
      {"missing.png", 1, false, 0},
      // Names from user pages and uploads stay below their directory.
      {"../secret.png", 1, false, 0},
      {"System/../../secret.png", 1, false, 0},
      {"../secret.png", 2, false, 0},
      {home.Path() + "secret.png", 1, false, 0},
      {std::string(1100, 'x'), 3, false, 0},  // longer than a path may be
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 60) + " mode " + std::to_string(c.mode));
    MBitmap b;
    b.m_u16Id = 77;
    ASSERT_TRUE(b.LoadFromFile(T(home.Path() + "resource/a.png"), 0));  // a previous image
    EXPECT_EQ(b.LoadFromFile(T(c.name), c.mode), c.ok);
    EXPECT_EQ(b.m_Image.width, c.width);  // a failed load leaves no image
    EXPECT_EQ(b.m_u16Id, 77);
  }
  MBitmap b;
  ASSERT_TRUE(b.LoadFromFile(T("a.png"), 1));
  EXPECT_TRUE(b.LoadFromFile(nullptr, 1));  // a null name frees the image
  EXPECT_TRUE(b.m_Image.bIsEmpty());
  vSetHomePath("");
}

}  // namespace
