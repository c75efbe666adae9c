#include "LUsbStick.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "LHost.h"
#include "LTrace.h"

namespace {
// The mount table escapes blanks, tabs, newlines and backslashes in a path
// as a backslash and three octal digits.
std::string DecodeMountField(const std::string& f) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '\\' && i + 3 < f.size()) {
      const char* d = f.c_str() + i + 1;
      if (d[0] >= '0' && d[0] <= '3' && d[1] >= '0' && d[1] <= '7' && d[2] >= '0' && d[2] <= '7') {
        out += static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += f[i];
  }
  return out;
}
}  // namespace

bool IsUSBStickAvailable(LString* dir) {
  if (HostGetRoot().empty() && HostNeedsRoot()) {
    std::fprintf(stderr, "[host] no host root set: the USB stick is not used\n");
    return false;
  }
  // The mount table through the host's one reader: never a FIFO or a
  // device in its place, and bounded.
  std::string table;
  if (HostReadHostFile("/proc/mounts", 1024 * 1024, table) != HOSTFILE_READ) return false;
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint;
    if (!(fields >> device >> mountPoint)) continue;
    std::string point = DecodeMountField(mountPoint);
    if (point.compare(0, 9, "/media/sd") != 0) continue;
    if (dir) *dir = HostPath(point) + "/";
    return true;
  }
  return false;
}

bool SaveToUSBFile(u8* data, int len, u8* name) {
  const char* n = reinterpret_cast<const char*>(name);
  if (!n || !*n || std::strchr(n, '/') || std::strstr(n, "..") || len < 0 || (len > 0 && !data)) return false;
  LString dir;
  if (!IsUSBStickAvailable(&dir)) {
    debugmsg("USB not available! (LogPath: %s)\n", dir.c_str());
    return false;
  }
  // Through the one writer that replaces a file whole: the report goes to a
  // new file beside the old one, never through a link or into a FIFO lying
  // under either name, is flushed and renamed over it, and the stick is
  // synced, so a stick pulled when "saved" shows holds the whole report.
  return HostWriteFileAtomic(dir.getString() + n, data, static_cast<size_t>(len), 0644, true);
}
