// The parts of the host seam that are the same in every build: the host root,
// the host files below it and the safe replacement of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "LHost.h"

namespace {
std::string& RootRef() {
  static std::string s_root;
  return s_root;
}
}  // namespace

void HostSetRoot(const std::string& root) {
  std::string r = root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  if (r == "/") r.clear();
  RootRef() = r;
}

const std::string& HostGetRoot() { return RootRef(); }

std::string HostPath(const std::string& hostPath) {
  const std::string& root = RootRef();
  if (root.empty() || hostPath.empty() || hostPath[0] != '/') return hostPath;
  // A path handed out already mapped (the USB stick's folder) is not mapped twice.
  if (hostPath.compare(0, root.size(), root) == 0 &&
      (hostPath.size() == root.size() || hostPath[root.size()] == '/'))
    return hostPath;
  return root + hostPath;
}

bool HostWriteHostFile(const std::string& hostPath, const void* data, size_t len, unsigned mode) {
  const std::string& root = RootRef();
  if (hostPath.empty() || hostPath[0] != '/') return false;
  if (root.empty()) {
    if (HostNeedsRoot()) {
      std::fprintf(stderr, "[host] no host root set: %s is not written\n", hostPath.c_str());
      return false;
    }
    return HostWriteFileAtomic(hostPath, data, len, mode);
  }
  const std::string path = HostPath(hostPath);
  ::mkdir(root.c_str(), 0755);
  // The folders of the host file below the root, as the host has them.
  for (size_t slash = path.find('/', root.size() + 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string dir = path.substr(0, slash);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) break;
  }
  return HostWriteFileAtomic(path, data, len, mode);
}

bool HostWriteFileAtomic(const std::string& path, const void* data, size_t len, unsigned mode) {
  if (path.empty()) return false;
  std::string tmp = path + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return false;
  // A left-over temporary file keeps its old rights: set them explicitly.
  ::fchmod(fd, static_cast<mode_t>(mode));
  const char* p = static_cast<const char*>(data);
  size_t left = len;
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string dir = path;
  size_t slash = dir.find_last_of('/');
  dir = (slash == std::string::npos) ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
