// The screens the tests save: the display's back buffer as a PNG, for people
// to look at beside the pages. A picture is a side product: one that cannot
// be written (a read-only build tree, a full disk) is reported on the error
// stream and never fails or stops the test that saves it.
#pragma once
#include <string>
#include <system_error>

// The folder the pictures go below: the environment's VANTOR_SCREENS_DIR
// when it is set and not empty, else the build tree's screens/ (so two runs
// of one build can keep their pictures apart).
std::string ScreensDir();

// Writes the back buffer as <ScreensDir()>/<suite>.<test>[.<name>].png, the
// names of the test that runs ('/' in them as '_'). Returns the path written,
// or "" with the reason in ec when no picture was written (no back buffer, a
// folder that cannot be made, a file that cannot be written).
std::string SaveScreen(const std::string& name, std::error_code& ec);
// The same, the reason of a failure written to the error stream.
std::string SaveScreen(const std::string& name = "");
