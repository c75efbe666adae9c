// The program's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CRS232.h"
#include "LOptions.h"

namespace {
// Puts the program name in as argv[0] and lends the strings' own buffers as a writable argv. The
// pointers are taken only after the insert, which can move the strings, and args, a copy, keeps
// them alive through the parse.
bool Parse(std::vector<std::string> args, tagHOSTOPTIONS& opt, std::string& err) {
  args.insert(args.begin(), "vantor");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return bParseHostOptions(static_cast<int>(argv.size()), argv.data(), opt, err);
}
}  // namespace

TEST(Options, AllOptionsTogether) {
  tagHOSTOPTIONS opt;
  std::string err;
  ASSERT_TRUE(Parse({"--home",
                     "/tmp/h",
                     "--host-root",
                     "/tmp/r",
                     "--exit-after",
                     "3000",
                     "--headless",
                     "--trace",
                     "/tmp/t",
                     "--time-server",
                     "ntp.example.org",
                     "--serial",
                     "/dev/pts/7",
                     "--http-port",
                     "8080",
                     "--http-bind",
                     "127.0.0.1",
                     "--message-box",
                     "--application-mode",
                     "3",
                     "--language",
                     "ru"},
                    opt, err))
      << err;
  EXPECT_EQ(opt.strHome, "/tmp/h");
  EXPECT_EQ(opt.strHostRoot, "/tmp/r");
  EXPECT_EQ(opt.i64ExitAfterMs, 3000);
  EXPECT_TRUE(opt.bHeadless);
  EXPECT_EQ(opt.strTrace, "/tmp/t");
  EXPECT_EQ(opt.strTimeServer, "ntp.example.org");
  EXPECT_EQ(opt.strSerial, "/dev/pts/7");
  EXPECT_EQ(opt.i32HttpPort, 8080);
  EXPECT_EQ(opt.strHttpBind, "127.0.0.1");
  EXPECT_TRUE(opt.bMessageBox);
  EXPECT_EQ(opt.i32ApplicationMode, 3);
  // The code ru is turned into the language's number, 13.
  EXPECT_EQ(opt.i32Language, 13);

  tagHOSTOPTIONS none;
  ASSERT_TRUE(Parse({}, none, err));
  // -1 stands for no time given and cannot come from the command line, where a negative value is
  // refused.
  EXPECT_EQ(none.i64ExitAfterMs, -1);
  EXPECT_FALSE(none.bHeadless);
  EXPECT_FALSE(none.bMessageBox);
  EXPECT_EQ(none.strHostRoot, "");
  EXPECT_EQ(none.i32ApplicationMode, -1);  // the stored mode
}

// Numbers have to be digits to the end, so 12x and 80x fail; ports end at 65535, and EN fails
// while the lower-case ru above is taken. A time server with a leading dash would reach ntpdate as
// an option.
TEST(Options, BadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--home"},
      {"--exit-after", "soon"},
      {"--exit-after", "-5"},
      {"--exit-after", "12x"},
      {"--headless", "extra"},
      {"--time-server", "-s"},
      {"--home", ""},
      // the machine's own root is never the host root
      {"--host-root", ""},
      {"--host-root", "/"},
      {"--host-root", "//"},
      {"--serial", ""},
      {"--http-port", "65536"},
      {"--http-port", "-1"},
      {"--http-port", "80x"},
      {"--http-bind", ""},
      {"--application-mode", "4"},
      {"--application-mode", "-1"},
      {"--application-mode", "31"},
      {"--language", "xx"},
      {"--language", "EN"},
  };
  for (const auto& args : bad) {
    // Fresh for each row, so that a message left from the row before cannot satisfy the check on
    // err.
    tagHOSTOPTIONS opt;
    std::string err;
    EXPECT_FALSE(Parse(args, opt, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
  std::string usage = strHostUsage("/usr/bin/vantor");
  // Searching backwards from position 0 tests only the start of the text; the folder of the
  // program path is dropped from it.
  EXPECT_EQ(usage.rfind("usage: vantor [--home DIR]", 0), 0u) << usage;
  EXPECT_EQ(usage.find('\n'), std::string::npos);
}

TEST(Options, TheSerialDeviceReachesTheDALILinkThroughItsHook) {
  // The link installs the hook when it is linked in; the platform does not
  // know the link.
  EXPECT_TRUE(bApplySerialDevice("/dev/pts/77"));
  EXPECT_EQ(CRS232::tGetDeviceName(1), "/dev/pts/77");
  // One path serves both device numbers.
  EXPECT_EQ(CRS232::tGetDeviceName(2), "/dev/pts/77");
  vSetSerialDeviceHook(nullptr);
  // Without a hook nothing takes the device: the call returns false and the link keeps
  // /dev/pts/77.
  EXPECT_FALSE(bApplySerialDevice("/dev/pts/78"));
  EXPECT_EQ(CRS232::tGetDeviceName(1), "/dev/pts/77");
  // Leaves the link with its default name again for whatever runs next.
  CRS232::vSetDevicePath("");
  EXPECT_EQ(CRS232::tGetDeviceName(1), "/dev/ttyS0");
}
