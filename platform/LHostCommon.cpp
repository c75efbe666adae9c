// The parts of the host seam that are the same in every build: the host root,
// the host files below it and the safe replacement of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "LDevice.h"
#include "LFile.h"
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

int HostReadHostFile(const std::string& hostPath, size_t maxBytes, std::string& content) {
  content.clear();
  if (hostPath.empty() || hostPath[0] != '/') return HOSTFILE_MISSING;
  const std::string path = HostPath(hostPath);
  // The stored files' open: never waiting, and only a regular file.
  int state = STORED_MISSING;
  FILE* f = OpenStoredFile(path, true, &state);
  if (!f) {
    switch (state) {
      case STORED_MISSING:
        return HOSTFILE_MISSING;
      case STORED_NOT_REGULAR:
        return HOSTFILE_NOT_REGULAR;
      default:
        return HOSTFILE_UNREADABLE;
    }
  }
  // A regular file may still say nothing of its length (the kernel's state
  // files give 0 or a page): it is read to its end or one byte past the
  // bound, whichever comes first.
  char buf[4096];
  bool tooLarge = false;
  for (;;) {
    const size_t room = maxBytes + 1 - content.size();
    const size_t n = std::fread(buf, 1, room < sizeof buf ? room : sizeof buf, f);
    if (n == 0) break;
    content.append(buf, n);
    if (content.size() > maxBytes) {
      tooLarge = true;
      break;
    }
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (tooLarge || failed) {
    content.clear();
    if (tooLarge)
      std::fprintf(stderr, "[host] longer than %zu bytes, not read: %s\n", maxBytes, path.c_str());
    return tooLarge ? HOSTFILE_TOO_LARGE : HOSTFILE_UNREADABLE;
  }
  return HOSTFILE_READ;
}

HostAtomicFile::HostAtomicFile(const std::string& path, unsigned mode)
    : m_strPath(path), m_strTemp(path.empty() ? std::string() : path + ".new"), m_uMode(mode) {}

HostAtomicFile::~HostAtomicFile() {
  if (!m_pFile) return;
  std::fclose(m_pFile);
  ::unlink(m_strTemp.c_str());
}

bool HostAtomicFile::bOpen() {
  if (m_strPath.empty() || m_pFile) return false;
  // A left-over of an earlier write is removed, whatever it is: unlink takes
  // a link or a FIFO itself, never what it names. The new file is then made
  // only where nothing has its name, not through a link, and not waiting on
  // a FIFO put there in between.
  ::unlink(m_strTemp.c_str());
  const int fd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        static_cast<mode_t>(m_uMode));
  if (fd < 0) {
    std::fprintf(stderr, "[host] %s cannot be made afresh, %s is not written\n", m_strTemp.c_str(),
                 m_strPath.c_str());
    return false;
  }
  // The rights as asked, whatever the process's mask.
  ::fchmod(fd, static_cast<mode_t>(m_uMode));
  m_pFile = ::fdopen(fd, "wb");
  if (!m_pFile) {
    ::close(fd);
    ::unlink(m_strTemp.c_str());
    return false;
  }
  return true;
}

bool HostAtomicFile::bWrite(const void* data, size_t len) {
  return m_pFile && (len == 0 || std::fwrite(data, 1, len, m_pFile) == len);
}

bool HostAtomicFile::bCommit(bool syncAfter) {
  if (!m_pFile) return false;
  bool ok = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile) && ::fsync(::fileno(m_pFile)) == 0;
  ok = std::fclose(m_pFile) == 0 && ok;
  m_pFile = nullptr;
  if (!ok || ::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
    ::unlink(m_strTemp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const size_t slash = m_strPath.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_strPath.substr(0, slash));
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // A stick that may be pulled next: the file counts as saved only once the
  // whole file system is flushed.
  if (syncAfter) {
    const int synced = HostRunCommand({"sync"});
    vSystemReturnHandling(synced);
    if (synced != 0) {
      std::fprintf(stderr, "[host] %s: sync failed (%d), not confirmed as saved\n", m_strPath.c_str(),
                   synced);
      return false;
    }
  }
  return true;
}

bool HostWriteFileAtomic(const std::string& path, const void* data, size_t len, unsigned mode,
                         bool syncAfter) {
  HostAtomicFile file(path, mode);
  return file.bOpen() && file.bWrite(data, len) && file.bCommit(syncAfter);
}

u32 HostRealMonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<u32>(static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u);
}

void HostRealSleepMs(u32 ms) { ::usleep(static_cast<useconds_t>(ms) * 1000u); }

// Seconds and their fraction from one clock, so that a wait until the next
// second ends when the seconds have moved on (time() may lag by a tick).
struct timespec HostRealWallTime() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

u32 HostRealMsToNextSecond() { return 1000u - static_cast<u32>(HostRealWallTime().tv_nsec / 1000000); }
