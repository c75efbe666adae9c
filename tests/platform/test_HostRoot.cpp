// A test binary that sets the time zone and the host name without giving a
// host root: both land below the binary's own temporary root, and the
// machine's /etc is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "LHost.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "MResource.h"

namespace {
// What a machine file is before and after: present, content, inode and time
// of the last change.
struct FileState {
  bool exists = false;
  std::string content;
  ino_t inode = 0;
  long long changedNs = 0;
  bool operator==(const FileState& o) const {
    return exists == o.exists && content == o.content && inode == o.inode && changedNs == o.changedNs;
  }
};

FileState StateOf(const std::string& path) {
  FileState s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.inode = st.st_ino;
  s.changedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  s.content = ss.str();
  return s;
}

std::string Read(const std::string& path) { return StateOf(path).content; }
}  // namespace

TEST(HostRoot, TimeZoneAndHostNameWithNoRootGivenStayBelowTheBinarysRoot) {
  const char* machine[] = {"/etc/hostname", "/etc/timezone", "/etc/hostname.new", "/etc/timezone.new"};
  FileState before[4];
  for (int i = 0; i < 4; ++i) before[i] = StateOf(machine[i]);

  // Nothing here sets a root: the binary's own is in force.
  const std::string root = hosttest::DefaultRoot();
  ASSERT_FALSE(root.empty());
  EXPECT_TRUE(SetHostName(reinterpret_cast<u8*>(const_cast<char*>("vantor-root-probe"))));
  EXPECT_EQ(MfwSetSystemTimeZone(2), 2);

  EXPECT_EQ(Read(root + "etc/hostname"), "vantor-root-probe");
  EXPECT_EQ(Read(root + "etc/timezone"), std::string(MfwTimeZoneName(2)) + "\n");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(StateOf(machine[i]) == before[i]) << machine[i];
  // The host's commands are only journalled.
  EXPECT_EQ(hosttest::JournalLines(),
            (std::vector<std::string>{"ifdown -a", "ifup -a", "/etc/init.d/timezone.sh"}));
}
