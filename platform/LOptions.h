// The program's command-line options, read from a small table so that a new
// option is one row and one field.
#pragma once
#include <string>

#include "LTypes.h"

struct tagHOSTOPTIONS {
  std::string strHome;        // --home DIR: "" = the executable's directory
  std::string strHostRoot;    // --host-root DIR: "" = the build's default (never the machine's root)
  i64 i64ExitAfterMs = -1;    // --exit-after MS: end cleanly after MS; -1 never
  bool bHeadless = false;     // --headless: no blocking message boxes
  std::string strTrace;       // --trace FILE: record framework messages
  std::string strTimeServer;  // --time-server NAME: "" = the default pool
  std::string strSerial;      // --serial DEV: the DALI interface; "" = /dev/ttyS0
  i32 i32HttpPort = -1;       // --http-port N: the HTTP server's port 0-65535; -1 = 80
  std::string strHttpBind;    // --http-bind ADDR: the address it listens on; "" = all
  bool bMessageBox =
      false;  // --message-box: a message box over the main window at start (benchmark of an open dialog)
  i32 i32ApplicationMode =
      -1;                // --application-mode N: 0-3 replaces the stored mode (3 the emergency edition)
  i32 i32Language = -1;  // --language CODE (de, en, fr...): the language index for this run; -1 = stored
};

// Reads argv[1..]; false with a one-line reason in err for an unknown option,
// a missing value or a bad number.
bool bParseHostOptions(int argc, char** argv, tagHOSTOPTIONS& opt, std::string& err);
// The options the program runs with (set once by main after parsing).
void vSetHostOptions(const tagHOSTOPTIONS& opt);
const tagHOSTOPTIONS& tGetHostOptions();
// "usage: vantor [--home DIR] ...", one line.
std::string strHostUsage(const char* program);

// The serial device of the DALI interface is the DALI link's setting; the link
// installs the function that takes it, so the host applies --serial without
// knowing the link.
void vSetSerialDeviceHook(void (*pfn)(const std::string& path));
// Hands the path to the installed hook; false when none is installed.
bool bApplySerialDevice(const std::string& path);
