// The host seam: paths below the host root, safe file replacement, and the
// tests' fake clock and journal.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "LHost.h"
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
  };
  for (const Case& c : cases) {
    HostSetRoot(c.root);
    EXPECT_EQ(HostPath(c.in), c.out) << c.root << " " << c.in;
  }
  HostSetRoot("");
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
}
