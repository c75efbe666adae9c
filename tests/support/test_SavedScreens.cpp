// The tests' saved screens go below the folder the environment names, and a
// picture that cannot be written is told, never a failure or an exception of
// the test that saves it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "BackBuffer.h"
#include "LDisplay.h"
#include "SavedScreens.h"
#include "TempDir.h"

namespace {

class SavedScreens : public testing::Test {
 protected:
  void SetUp() override { FreshBackBuffer(); }
  void TearDown() override {
    unsetenv("VANTOR_SCREENS_DIR");
    vPlatformDestroyBackBuffer();
  }
  TempDir home;
};

TEST_F(SavedScreens, APictureGoesBelowTheNamedFolderOrIsToldAsNotWritten) {
  home.Write("taken", "a file where a folder should be");
  const struct {
    const char* what;
    std::string dir;  // VANTOR_SCREENS_DIR
    bool buffer;      // a back buffer to save
    std::string written;
  } cases[] = {
      {"nested folders made", home.Path() + "run/screens", true,
       home.Path() + "run/screens/SavedScreens.APictureGoesBelowTheNamedFolderOrIsToldAsNotWritten.a_b.png"},
      {"a file in the folder's place", home.Path() + "taken/screens", true, ""},
      {"no back buffer", home.Path() + "none", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("VANTOR_SCREENS_DIR", c.dir.c_str(), 1);
    if (!c.buffer) vPlatformDestroyBackBuffer();
    EXPECT_EQ(ScreensDir(), c.dir);
    std::error_code ec;
    EXPECT_EQ(SaveScreen("a/b", ec), c.written);
    EXPECT_EQ(static_cast<bool>(ec), c.written.empty()) << ec.message();
    EXPECT_EQ(SaveScreen("a/b"), c.written);
    if (!c.written.empty()) {
      EXPECT_EQ(FileText(c.written).substr(1, 3), "PNG");
    }
  }
  unsetenv("VANTOR_SCREENS_DIR");
  EXPECT_EQ(ScreensDir(), std::string(VANTOR_BINARY_DIR) + "/screens");
}

}  // namespace
