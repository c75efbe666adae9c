// The panel's home for a fuzz target whose loader writes files: a scratch
// folder of its own, in memory when the machine has a memory file system
// (stores flush their files to disk), removed when the fuzzer ends. The data
// file paths are set up below it, and so is the host root: a loaded
// configuration that sets the time zone or the host name writes there.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "LFlashFile.h"
#include "LHost.h"
#include "LPath.h"

inline std::string FuzzScratchHome(const char* name) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string h =
      (base / (std::string("vantor-fuzz-") + name + "-" + std::to_string(getpid()))).string() + "/";
  std::filesystem::create_directories(h, ec);
  vSetHomePath(h);
  HWSystemInit();
  HostSetRoot(h + "host/");
  static std::string removeAtExit = h;
  std::atexit([] {
    std::error_code e;
    std::filesystem::remove_all(removeAtExit, e);
  });
  return h;
}
