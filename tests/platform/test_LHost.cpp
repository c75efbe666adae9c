// The host seam: paths below the host root, host files written only below
// it, safe file replacement, and the tests' fake clock and journal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "LHost.h"
#include "LHostTest.h"
#include "TempDir.h"

TEST(HostPath, MapsAbsolutePathsBelowTheRoot) {
  struct Case {
    const char* root;
    const char* in;
    const char* out;
  } cases[] = {
      {"", "/etc/hostname", "/etc/hostname"},
      {"/tmp/r", "/etc/hostname", "/tmp/r/etc/hostname"},
      {"/tmp/r/", "/proc/mounts", "/tmp/r/proc/mounts"},
      {"/", "/etc/hostname", "/etc/hostname"},
      {"/tmp/r", "relative/file", "relative/file"},
      {"/tmp/r", "/tmp/r/media/sda1/x", "/tmp/r/media/sda1/x"},  // already below the root
      {"/tmp/r", "/tmp/r", "/tmp/r"},
      {"/tmp/r", "/tmp/rx/etc", "/tmp/r/tmp/rx/etc"},  // a longer name is not below it
  };
  for (const Case& c : cases) {
    HostSetRoot(c.root);
    EXPECT_EQ(HostPath(c.in), c.out) << c.root << " " << c.in;
  }
  HostSetRoot(hosttest::DefaultRoot());
}

TEST(HostRoot, EveryTestBinaryStartsBelowAFreshTemporaryRoot) {
  const std::string root = HostGetRoot();
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root + "/", hosttest::DefaultRoot());
  const std::string tmp = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(root.compare(0, tmp.size(), tmp), 0) << root;
  EXPECT_TRUE(std::filesystem::is_directory(root));
}

TEST(HostWriteHostFile, WritesBelowTheRootAndMakesTheHostsFolders) {
  TempDir root;
  HostSetRoot(root.Path());
  EXPECT_TRUE(HostWriteHostFile("/etc/network/interfaces", "auto lo\n", 8));
  EXPECT_EQ(root.Read("etc/network/interfaces"), "auto lo\n");
  EXPECT_TRUE(HostWriteHostFile("/etc/network/interfaces", "iface", 5));
  EXPECT_EQ(root.Read("etc/network/interfaces"), "iface");
  EXPECT_FALSE(root.Exists("etc/network/interfaces.new"));
  // Only absolute host paths are host files.
  EXPECT_FALSE(HostWriteHostFile("etc/hostname", "x", 1));
  EXPECT_FALSE(HostWriteHostFile("", "x", 1));
  HostSetRoot(hosttest::DefaultRoot());
}

TEST(HostWriteHostFile, WithNoRootOffThePanelNothingIsWrittenAndALineIsLogged) {
  // The host path is a file of the test's own, so a failing refusal would
  // write there and not into the machine's /etc.
  TempDir dir;
  const std::string target = dir.Path() + "etc/hostname";
  HostSetRoot("");
  ASSERT_TRUE(HostNeedsRoot());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(HostWriteHostFile(target, "probe", 5));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no host root set: " + target + " is not written"), std::string::npos) << log;
  EXPECT_FALSE(dir.Exists("etc/hostname"));
  EXPECT_FALSE(dir.Exists("etc/hostname.new"));
  HostSetRoot(hosttest::DefaultRoot());
}

// Every host file is read by one reader: a regular file whole, and nothing
// that could hold the loop (a FIFO with no writer, a device that never ends,
// a folder, a file past the bound), each answered at once.
TEST(HostReadHostFile, TakesOnlyARegularFileWithinItsBound) {
  TempDir root;
  HostSetRoot(root.Path());
  root.Write("etc/plain", "auto eth0\n");
  root.Write("etc/empty", "");
  root.Write("etc/long", std::string(65, 'x'));
  root.Write("etc/full", std::string(64, 'x'));
  root.Write("etc/folder/keep", "x");
  ASSERT_EQ(::mkfifo((root.Path() + "etc/fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", root.Path() + "etc/zero");
  std::filesystem::create_symlink("plain", root.Path() + "etc/link");
  std::filesystem::create_symlink("fifo", root.Path() + "etc/link-to-fifo");
  const struct {
    const char* path;
    int result;
    std::string content;
  } cases[] = {
      {"/etc/plain", HOSTFILE_READ, "auto eth0\n"},
      {"/etc/empty", HOSTFILE_READ, ""},
      {"/etc/full", HOSTFILE_READ, std::string(64, 'x')},
      {"/etc/link", HOSTFILE_READ, "auto eth0\n"},
      {"/etc/missing", HOSTFILE_MISSING, ""},
      {"etc/plain", HOSTFILE_MISSING, ""},  // not a host path
      {"/etc/long", HOSTFILE_TOO_LARGE, ""},
      {"/etc/fifo", HOSTFILE_NOT_REGULAR, ""},
      {"/etc/link-to-fifo", HOSTFILE_NOT_REGULAR, ""},
      {"/etc/zero", HOSTFILE_NOT_REGULAR, ""},
      {"/etc/folder", HOSTFILE_NOT_REGULAR, ""},
  };
  for (const auto& c : cases) {
    std::string content = "left over";
    EXPECT_EQ(HostReadHostFile(c.path, 64, content), c.result) << c.path;
    EXPECT_EQ(content, c.content) << c.path;
  }
  HostSetRoot(hosttest::DefaultRoot());
}

TEST(HostWriteFileAtomic, ReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.Write("ConfigData.bin", "old contents");
  ASSERT_TRUE(HostWriteFileAtomic(path, "new", 3));
  EXPECT_EQ(dir.Read("ConfigData.bin"), "new");
  EXPECT_FALSE(dir.Exists("ConfigData.bin.new"));
}

TEST(HostWriteFileAtomic, FailureKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.Write("sub/ConfigData.bin", "old");
  // A folder where the temporary file should go makes the write fail.
  ::mkdir((path + ".new").c_str(), 0755);
  dir.Write("sub/ConfigData.bin.new/x", "blocker");
  EXPECT_FALSE(HostWriteFileAtomic(path, "new", 3));
  EXPECT_EQ(dir.Read("sub/ConfigData.bin"), "old");
  EXPECT_FALSE(HostWriteFileAtomic(dir.Path() + "missing/dir/file", "x", 1));
}

TEST(HostTest, SleepsAdvanceTheFakeClockAndCommandsAreJournalled) {
  hosttest::Reset();
  EXPECT_EQ(HostMonotonicMs(), 0u);
  HostSleepMs(150);
  EXPECT_EQ(HostMonotonicMs(), 150u);
  time_t w = HostWallNow();
  hosttest::AdvanceMs(2000);
  EXPECT_EQ(HostWallNow(), w + 2);
  hosttest::SetTickMs(0xFFFFFFF0u);
  hosttest::AdvanceMs(0x20);
  EXPECT_EQ(HostMonotonicMs(), 0x10u);

  EXPECT_EQ(HostRunCommand({"shutdown", "-r", "now"}), 0);
  HostRunCommand({"ifdown", "-a"});
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"shutdown -r now", "ifdown -a"}));

  // The faults a test gives the host: one program's status, and a clock the
  // host refuses to set; a reset takes both back.
  hosttest::SetCommandResultOf("ifup", 4);
  EXPECT_EQ(HostRunCommand({"ifup", "-a"}), 4);
  EXPECT_EQ(HostRunCommand({"ifdown", "-a"}), 0);
  hosttest::RefuseClockSet(true);
  const time_t before = HostWallNow();
  EXPECT_FALSE(HostSetWallClock(before + 3600));
  EXPECT_EQ(HostWallNow(), before);
  hosttest::Reset();
  EXPECT_EQ(HostRunCommand({"ifup", "-a"}), 0);
  EXPECT_TRUE(HostSetWallClock(before + 3600));
  EXPECT_EQ(HostWallNow(), before + 3600);
}
