/*
 * Saves the display's back buffer as a PNG named after the running test. The overload with an
 * error code does the work; the other calls it and prints the reason of a failure, so neither
 * throws a test off its course.
 */
#include "SavedScreens.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "LDisplay.h"

std::string ScreensDir() {
  const char* dir = std::getenv("VANTOR_SCREENS_DIR");
  if (dir && *dir) return dir;
  return std::string(VANTOR_BINARY_DIR) + "/screens";
}

namespace {
std::string strFileName(const std::string& name) {
  std::string file = "screen";
  if (const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info())
    file = std::string(t->test_suite_name()) + "." + t->name();
  if (!name.empty()) file += "." + name;
  // Slashes in the names of parameterized tests would be read as folders: Roads/Suite.Name/3
  // becomes Roads_Suite.Name_3.png.
  for (char& c : file)
    if (c == '/') c = '_';
  return file + ".png";
}
}  // namespace

std::string SaveScreen(const std::string& name, std::error_code& ec) {
  ec.clear();
  cairo_surface_t* s = ptGetBackBufferSurface();
  if (!s) {
    ec = std::make_error_code(std::errc::no_such_device);
    return "";
  }
  const std::string dir = ScreensDir();
  // A folder that already exists is no error, so ec is set just when it cannot be made.
  std::filesystem::create_directories(dir, ec);
  if (ec) return "";
  const std::string path = dir + "/" + strFileName(name);
  if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    ec = std::make_error_code(std::errc::io_error);
    return "";
  }
  return path;
}

std::string SaveScreen(const std::string& name) {
  std::error_code ec;
  const std::string path = SaveScreen(name, ec);
  if (ec)
    std::cerr << "screen " << strFileName(name) << " not saved in " << ScreensDir() << ": " << ec.message()
              << "\n";
  return path;
}
