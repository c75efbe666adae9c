// The fixture of the colour page tests: the page fixture with the images the
// build drew (the colour strips, the framework's bitmaps) reachable in the
// test home's resource directory, as beside the program.
#pragma once
#include <filesystem>

#include "PageFixture.h"

class ScenePageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    std::error_code ec;
    std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource",
                                              m_home.Path() + "resource", ec);
  }
};
