// Paths, files, the USB stick and strings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "LFile.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "LString.h"
#include "LUsbStick.h"
#include "TempDir.h"

namespace {
// The home path, executable path and host root outlive a single test, so each test starts from the
// same state: no home override and a program at /opt/app/bin/panel. With an empty home, mode 0 of
// GetHomePath falls back to the executable's directory.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    vSetHomePath("");
    vSetExecutablePath("/opt/app/bin/panel");
  }
  // Some tests point the host root at a directory of their own or clear it, so the default root is
  // put back for whatever runs next.
  void TearDown() override {
    vSetExecutablePath("");
    vSetHomePath("");
    HostSetRoot(hosttest::DefaultRoot());
  }
};
}  // namespace

TEST_F(Files, HomeAndResourcePathsFromTheExecutable) {
  // Mode 0 gives the directory with its slash, 1 the whole path, 2 the path without its extension
  // (empty when there is none), and 3 the directory one level up. An unknown mode such as 7 gives
  // an empty string.
  struct Case {
    const char* exe;
    int mode;
    const char* path;
  } cases[] = {
      {"/opt/app/bin/panel", 0, "/opt/app/bin/"},
      {"/opt/app/bin/panel", 1, "/opt/app/bin/panel"},
      {"/opt/app/bin/panel", 2, ""},
      {"/opt/app/bin/panel", 3, "/opt/app/"},
      {"/opt/app/bin/panel.bin", 2, "/opt/app/bin/panel"},
      {"/opt/app/bin/panel", 7, ""},
  };
  for (const Case& c : cases) {
    vSetExecutablePath(c.exe);
    EXPECT_EQ(GetHomePath(c.mode), c.path) << c.exe << " mode " << c.mode;
  }
  vSetExecutablePath("/opt/app/bin/panel");
  EXPECT_EQ(GetResourcePath(), "/opt/app/bin/resource/");
  EXPECT_EQ(GetUserResourcePath(), "/opt/app/bin/user_resource/");
  EXPECT_EQ(GetXmlConfigDataPath(), "/opt/app/bin/");

  // A home given on the command line replaces the executable's directory.
  vSetHomePath("/tmp/panel-home");
  EXPECT_EQ(GetHomePath(0), "/tmp/panel-home/");
  EXPECT_EQ(GetResourcePath(), "/tmp/panel-home/resource/");
  // The override moves the directory only; mode 1 still names the executable itself.
  EXPECT_EQ(GetHomePath(1), "/opt/app/bin/panel");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
  // A relative home is made absolute against the working directory and gets its closing slash.
  vSetHomePath("rel/home");
  EXPECT_EQ(GetHomePath(0), std::string(cwd) + "/rel/home/");
}

// With neither path set, the result depends on where the test binary lies, so only its shape is
// checked. The rfind with position 0 is a prefix test: mode 1 must begin with the directory from
// mode 0.
TEST_F(Files, TheProgramsOwnLinkGivesItsDirectory) {
  vSetExecutablePath("");
  std::string home = GetHomePath(0);
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(home.back(), '/');
  EXPECT_EQ(GetHomePath(1).rfind(home, 0), 0u);
}

TEST_F(Files, LinkReadingIsTerminatedAndRefusesCutTargets) {
  TempDir dir;
  std::string shortTarget = "/opt/app/bin/panel";
  std::string longTarget = "/" + std::string(1100, 'a');
  // readlink neither terminates its result nor reports a cut one. A target that fills the whole
  // buffer looks the same as a longer one, so 1024 bytes are refused just like the 1101 of
  // longTarget.
  std::string fullTarget = "/" + std::string(1023, 'b');  // exactly fills 1024 bytes
  ASSERT_EQ(::symlink(shortTarget.c_str(), dir.File("short").c_str()), 0);
  ASSERT_EQ(::symlink(longTarget.c_str(), dir.File("long").c_str()), 0);
  ASSERT_EQ(::symlink(fullTarget.c_str(), dir.File("full").c_str()), 0);
  std::string got = "stale contents that must not survive";
  EXPECT_TRUE(bReadLinkPath(dir.File("short").c_str(), got));
  EXPECT_EQ(got, shortTarget);
  EXPECT_FALSE(bReadLinkPath(dir.File("long").c_str(), got));
  EXPECT_FALSE(bReadLinkPath(dir.File("full").c_str(), got));
  EXPECT_FALSE(bReadLinkPath(dir.File("missing").c_str(), got));
}

TEST_F(Files, ResourceNamesBecomePngFilesInTheResourceDirectory) {
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {
      {"System/check.bmp", "/opt/app/bin/resource/System/check.png"},
      {"noext", "/opt/app/bin/resource/noext"},
      {"a.b", "/opt/app/bin/resource/a.png"},
      {"logo.jpeg", "/opt/app/bin/resource/logo.png"},
      {"skin.v2/key", "/opt/app/bin/resource/skin.v2/key"},  // a dot in a folder is no extension
  };
  for (const Case& c : cases) {
    char buf[128] = {};
    std::snprintf(buf, sizeof(buf), "%s", c.name);
    // The name is rewritten in place, so the size passed is that of the whole buffer, not the
    // length of the name.
    EXPECT_TRUE(SysAddResourcePath(buf, sizeof(buf))) << c.name;
    EXPECT_STREQ(buf, c.result);
  }
  // A buffer too small for the result is left as it was.
  char small[24] = "System/check.bmp";
  // The result would need 22 characters of directory, 16 of name and the terminator, 39 bytes in
  // all against 24.
  EXPECT_FALSE(SysAddResourcePath(small, sizeof(small)));
  EXPECT_STREQ(small, "System/check.bmp");
}

TEST_F(Files, FileExtensionIsReplacedFromTheLastDot) {
  struct Case {
    const char* name;
    const char* ext;
    bool ok;
    const char* result;
  } cases[] = {
      {"page1.xml", ".bak", true, "page1.bak"},
      {"a.b", ".png", true, "a.png"},
      {"dir.d/file", ".png", false, "dir.d/file"},
      {"plain", ".png", false, "plain"},
  };
  for (const Case& c : cases) {
    LString s(c.name);
    // Without a dot after the last slash this returns false and leaves the string alone, whereas
    // SysAddResourcePath accepts such a name and adds no extension.
    EXPECT_EQ(SetFileExtension(&s, reinterpret_cast<const u8*>(c.ext)), c.ok) << c.name;
    EXPECT_EQ(s.getString(), c.result);
  }
}

TEST_F(Files, DataFilesAreNamedAtSystemStart) {
  vSetHomePath("/srv/panel");
  // The names are built from the home path as it stands at this call, so the home has to be set
  // first.
  HWSystemInit();
  EXPECT_EQ(strTestBookFile.getString(), "/srv/panel/TestBook.bin");
  EXPECT_EQ(strDataStoreFile.getString(), "/srv/panel/ConfigData.bin");
  EXPECT_EQ(strFileSystemFile.getString(), "/srv/panel/FileSys.bin");
  EXPECT_EQ(strPagesXMLFile.getString(), "/srv/panel/user_resource/pages.xml");
  EXPECT_EQ(str_user_resource.getString(), "/srv/panel/user_resource.tar");
}

TEST_F(Files, OpenReadWriteCloseAndTheSyncAfterClose) {
  TempDir dir;
  vSetHomePath(dir.Path());
  LFile f;
  LString name("data.bin");
  u8 buf[8] = {1, 2, 3};
  EXPECT_EQ(f.Read(buf, 3), 0u);  // closed
  EXPECT_EQ(f.Close(), 0);
  EXPECT_TRUE(hosttest::Journal().empty());

  // The last argument decides how the name is read: true places it below the home path, false
  // takes it as a full path.
  ASSERT_TRUE(f.Open(&name, LFile::modeWriteBinary, true));
  EXPECT_EQ(f.Name().getString(), dir.Path() + "data.bin");
  EXPECT_EQ(f.Write(buf, 3), 3u);
  EXPECT_TRUE(f.Flush());
  EXPECT_EQ(f.Close(), 0);
  // Only the close of a file that was really open adds a sync; the Close on the unopened object
  // above left the journal empty.
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"sync"}));
  EXPECT_EQ(dir.Read("data.bin"), std::string("\1\2\3", 3));

  LString missing("nope/none.bin");
  EXPECT_FALSE(f.Open(&missing, LFile::modeReadBinary, true));
  EXPECT_EQ(f.Name().getString(), dir.Path() + "nope/none.bin");  // kept for the caller's message
  LString full(dir.Path() + "data.bin");
  EXPECT_EQ(LFile::Remove(&full), 0);
  EXPECT_EQ(LFile::Remove(&full), -1);
}

TEST_F(Files, CopyTo) {
  TempDir dir;
  std::string content;
  // Multiples of 7 run through all 256 byte values, zero included, so a copy that stopped at a NUL
  // or dropped the last partial block would show.
  for (int i = 0; i < 2500; ++i) content += static_cast<char>(i * 7);
  dir.Write("src.bin", content);
  LString src(dir.Path() + "src.bin"), dst(dir.Path() + "dst.bin");

  LFile f;
  ASSERT_TRUE(f.Open(&src, LFile::modeReadBinary, false));
  EXPECT_EQ(f.CopyTo(&dst), 1);
  EXPECT_EQ(dir.Read("dst.bin"), content);
  f.Close();

  // Not open: the destination is created empty.
  LFile closed;
  LString empty(dir.Path() + "empty.bin");
  // The three results differ: 1 for a finished copy, -1 for a source that is not open, 0 for a
  // destination that cannot be created.
  EXPECT_EQ(closed.CopyTo(&empty), -1);
  EXPECT_TRUE(dir.Exists("empty.bin"));
  EXPECT_EQ(dir.Read("empty.bin"), "");

  LString nowhere(dir.Path() + "missing/dst.bin");
  // The source is opened again after the Close above, so that the missing folder is the only
  // reason for the 0.
  ASSERT_TRUE(f.Open(&src, LFile::modeReadBinary, false));
  EXPECT_EQ(f.CopyTo(&nowhere), 0);
}

TEST_F(Files, UsbStickFromTheMountTable) {
  TempDir root;
  HostSetRoot(root.Path());
  std::string many;
  // These lines come to about 3 KB, which puts the stick's entry far down the table; a reader that
  // takes only the start of the file would miss it.
  for (int i = 0; i < 60; ++i)
    many += "cgroup /sys/fs/cgroup/unit" + std::to_string(i) + " cgroup2 rw,nosuid 0 0\n";
  // The mount point decides, not the device: /media/sdx1 mounted on /mnt is no stick. The table
  // writes a blank in a path as \040, which has to be decoded before the path can be used.
  struct Case {
    const char* what;
    std::string mounts;
    bool found;
    const char* dir;
  } cases[] = {
      {"stick", "/dev/root / ext4 rw 0 0\n/dev/sdb1 /media/sdb1 vfat rw 0 0\n", true, "/media/sdb1/"},
      {"no stick", "/dev/root / ext4 rw 0 0\ntmpfs /tmp tmpfs rw 0 0\n", false, ""},
      {"empty", "", false, ""},
      {"long table", many + "/dev/sda10 /media/sda10 vfat rw 0 0\n", true, "/media/sda10/"},
      {"blank in the path", "/dev/sdc1 /media/sdc1\\040backup vfat rw 0 0\n", true, "/media/sdc1 backup/"},
      {"device name only", "/media/sdx1 /mnt vfat rw 0 0\n", false, ""},
      {"no newline at the end", "/dev/sda1 /media/sda1 vfat rw 0 0", true, "/media/sda1/"},
  };
  // The folder handed out lies below the host root, so whoever opens a file
  // in it (a backup, a report) stays below the root too.
  for (const Case& c : cases) {
    root.Write("proc/mounts", c.mounts);
    LString dir;
    EXPECT_EQ(IsUSBStickAvailable(&dir), c.found) << c.what;
    // root.Path() already ends in a slash, so the +1 skips the leading one of the expected folder.
    // When no stick is found the string stays empty.
    EXPECT_EQ(dir.getString(), c.found ? root.Path() + (c.dir + 1) : "") << c.what;
    if (c.found) {
      // HostPath must leave a path that is already below the root unchanged, or the root would be
      // put in front twice.
      EXPECT_EQ(HostPath(dir.getString()), dir.getString()) << c.what;
    }
  }
  ::unlink(root.File("proc/mounts").c_str());
  // Covers two cases at once: no mount table to read, and a caller that passes no string for the
  // folder.
  EXPECT_FALSE(IsUSBStickAvailable(nullptr));
}

TEST_F(Files, WithoutAHostRootThereIsNoStick) {
  // The machine's own mount table could list a real stick: off the panel it
  // is never used without a root of the program's own.
  HostSetRoot("");
  // The refusal is reported on stderr, so capturing has to start before the first call.
  testing::internal::CaptureStderr();
  LString dir;
  EXPECT_FALSE(IsUSBStickAvailable(&dir));
  u8 data[] = "x";
  EXPECT_FALSE(SaveToUSBFile(data, 1, reinterpret_cast<u8*>(const_cast<char*>("probe.bin"))));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no host root set"), std::string::npos);
  EXPECT_EQ(dir.getString(), "");
}

TEST_F(Files, SaveToUsbFileWritesOnlyPlainNamesOnTheStick) {
  TempDir root;
  HostSetRoot(root.Path());
  u8 data[] = "ConfigData";
  auto save = [&](const char* name) {
    // The length 10 leaves out the terminating NUL of the array, so the file holds just the text.
    return SaveToUSBFile(data, 10, reinterpret_cast<u8*>(const_cast<char*>(name)));
  };
  EXPECT_FALSE(save("backup.bin"));  // no stick

  root.Write("proc/mounts", "/dev/sda1 /media/sda1 vfat rw 0 0\n");
  ::mkdir(root.File("media/sda1").c_str(), 0755);
  EXPECT_TRUE(save("backup.bin"));
  EXPECT_EQ(root.Read("media/sda1/backup.bin"), "ConfigData");
  // A restore opens the stick's file by the folder it is given.
  LString dir;
  ASSERT_TRUE(IsUSBStickAvailable(&dir));
  LString onStick(dir.getString() + "backup.bin");
  LFile f;
  ASSERT_TRUE(f.Open(&onStick, LFile::modeReadBinary, false));
  u8 back[16] = {};
  // The read asks for 16 bytes and returns the 10 that the file has.
  EXPECT_EQ(f.Read(back, sizeof back), 10u);
  f.Close();
  // Anything with a slash, the parent directory and the empty name are refused, so a name cannot
  // lead out of the stick's folder.
  for (const char* bad : {"../escape.bin", "sub/x.bin", "..", "", "/etc/passwd"}) {
    EXPECT_FALSE(save(bad)) << bad;
  }
  // From media/sda1, the name ../escape.bin would have landed here.
  EXPECT_FALSE(root.Exists("media/escape.bin"));
  EXPECT_FALSE(SaveToUSBFile(data, 10, nullptr));
}

TEST(LStringTest, FormatKeepsLongResults) {
  std::string s600(600, 'q');
  LString s;
  s.Format("%s", s600.c_str());
  EXPECT_EQ(s.getString(), s600);
  // Several arguments across the retries come out right each time.
  std::string a(300, 'a'), b(700, 'b');
  // The result is 1006 characters long. A va_list is used up by one formatting pass, so each retry
  // needs a fresh one, or the later arguments would come out wrong.
  s.Format("%s-%d-%s-%c", a.c_str(), 42, b.c_str(), 'z');
  EXPECT_EQ(s.getString(), a + "-42-" + b + "-z");
  // A short result after a long one must leave nothing of the old text behind.
  s.Format("%d", 7);
  EXPECT_EQ(s.getString(), "7");
  s.Format("%s", "");
  EXPECT_EQ(s.getString(), "");
}

TEST(LStringTest, PlusChangesTheLeftOperandToo) {
  LString x("x"), y("y");
  // The operator appends to its left operand and returns the result, so x cannot be used
  // afterwards as if it still held "x".
  LString r = x + y;
  EXPECT_EQ(r.getString(), "xy");
  EXPECT_EQ(x.getString(), "xy");
  EXPECT_EQ(y.getString(), "y");
  LString z("1");
  LString r2 = (z += LString("2"));
  EXPECT_EQ(z.getString(), "12");
  EXPECT_EQ(r2.getString(), "12");
  // Self-assignment must not clear the text before copying it.
  z = z;
  EXPECT_EQ(z.getString(), "12");
  // The cast selects the assignment from a C string; a null pointer there gives an empty string.
  z = static_cast<const char*>(nullptr);
  EXPECT_EQ(z.getString(), "");
}
