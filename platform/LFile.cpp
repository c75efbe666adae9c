/*
 * Wraps C streams for reading, writing and copying files, and adds two guarded ways to open a file
 * for reading. An LFile owns at most one stream: Open closes the previous one first, and the
 * destructor closes what is left. Close and CopyTo end by running the host's sync command. The two
 * free functions judge a file through its open descriptor and report the outcome as a code.
 */
#include "LFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "LDevice.h"
#include "LHost.h"
#include "LPath.h"

const u8 LFile::modeRead[] = "r";
const u8 LFile::modeReadBinary[] = "rb";
const u8 LFile::modeWrite[] = "w";
const u8 LFile::modeWriteBinary[] = "wb";
const u8 LFile::modeAppend[] = "a";
const u8 LFile::modeAppendBinary[] = "ab";
const u8 LFile::modeReadWrite[] = "r+";
const u8 LFile::modeReadWriteBinary[] = "rb+";
const u8 LFile::modeWriteRead[] = "w+";
const u8 LFile::modeWriteReadBinary[] = "wb+";
const u8 LFile::modeReadWriteFromFileEnd[] = "a+";
const u8 LFile::modeReadWriteFromFileEndBinary[] = "ab+";

namespace {
void HostSync() { vSystemReturnHandling(HostRunCommand({"sync"})); }
}  // namespace

FILE* OpenStoredFile(const std::string& path, bool followLinks, int* state) {
  int dummy = 0;
  int& why = state ? *state : dummy;
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  // An empty path skips open and leaves errno stale, so it is tested before errno below.
  const int fd = path.empty() ? -1 : ::open(path.c_str(), flags);
  if (fd < 0) {
    // A link that is not followed is something other than the file.
    why = path.empty() || errno == ENOENT ? STORED_MISSING
          : errno == ELOOP                ? STORED_NOT_REGULAR
                                          : STORED_UNREADABLE;
    if (why == STORED_NOT_REGULAR)
      std::fprintf(stderr, "[file] not a regular file, not read: %s\n", path.c_str());
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = STORED_NOT_REGULAR;
    std::fprintf(stderr, "[file] not a regular file, not read: %s\n", path.c_str());
    ::close(fd);
    return nullptr;
  }
  // A regular file never blocks; reads go on as usual.
  (void)::fcntl(fd, F_SETFL, O_RDONLY);
  // On success the stream owns the descriptor; on failure it is still ours to close.
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    why = STORED_UNREADABLE;
    return nullptr;
  }
  why = STORED_OK;
  return f;
}

LFile::~LFile() {
  if (m_pFile) Close();
}

bool LFile::Open(LString* name, const u8* mode, bool relToHome) {
  if (m_pFile) Close();
  std::string n = name ? name->getString() : std::string();
  m_strName = relToHome ? GetHomePath(0) + n : n;
  if (!mode) return false;
  m_pFile = std::fopen(m_strName.c_str(), reinterpret_cast<const char*>(mode));
  return m_pFile != nullptr;
}

u32 LFile::Read(u8* buf, u32 n) {
  if (!m_pFile || !buf) return 0;
  return static_cast<u32>(std::fread(buf, 1, n, m_pFile));
}

u32 LFile::Write(u8* buf, u32 n) {
  if (!m_pFile || !buf) return 0;
  return static_cast<u32>(std::fwrite(buf, 1, n, m_pFile));
}

bool LFile::Flush() {
  if (!m_pFile) return false;
  // The stream's buffer must reach the kernel first, as fsync does not see bytes still held in it.
  bool ok = std::fflush(m_pFile) == 0;
  ::fsync(::fileno(m_pFile));
  return ok;
}

int LFile::Close() {
  if (!m_pFile) return 0;
  int r = std::fclose(m_pFile);
  // Cleared even when fclose fails, as the stream is unusable either way.
  m_pFile = nullptr;
  HostSync();
  return r;
}

int LFile::Remove(LString* name) {
  if (!name) return -1;
  return ::unlink(name->c_str());
}

int LFile::CopyTo(LString* dest) {
  if (!dest) return 0;
  FILE* out = std::fopen(dest->c_str(), "wb");
  if (!out) return 0;
  int result = 1;
  if (!m_pFile) {
    result = -1;
  } else {
    u8 block[1000];
    size_t n;
    // Copying starts at the current position: 2500 remaining bytes go as 1000, 1000 and 500.
    while ((n = std::fread(block, 1, sizeof(block), m_pFile)) > 0) {
      if (std::fwrite(block, 1, n, out) != n) {
        result = 0;
        break;
      }
    }
  }
  std::fflush(out);
  ::fsync(::fileno(out));
  // A failing fclose turns only a success into 0, so -1 survives.
  if (std::fclose(out) != 0 && result == 1) result = 0;
  HostSync();
  return result;
}

int i32ReadPrivateFile(const std::string& path, u32 maxBytes, std::string& content, const char** why) {
  content.clear();
  const char* reason = nullptr;
  // The file is opened without following a link and then checked on its own
  // descriptor, so what is checked is what is read.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Returns before why is written, so the caller's pointer keeps its old value.
    if (errno == ENOENT) return LFILE_PRIVATE_MISSING;
    reason = errno == ELOOP ? "is a link" : "cannot be read";
  }
  struct stat st {};
  // The first failed check sets the reason and skips the rest, including the read.
  if (!reason && fstat(fd, &st) != 0) reason = "cannot be read";
  if (!reason && !S_ISREG(st.st_mode)) reason = "is not a plain file";
  // Mode 0600 & 077 is 0 and passes; 0640 leaves 040 and is refused.
  if (!reason && (st.st_mode & 077)) reason = "may be read or written by others than its owner";
  if (!reason && st.st_uid != geteuid()) reason = "belongs to another user";
  if (!reason && static_cast<u64>(st.st_size) > maxBytes) reason = "is too long";
  if (!reason) {
    content.resize(static_cast<size_t>(st.st_size));
    // An empty file skips the read and succeeds with empty content; a short read is refused.
    const ssize_t n = st.st_size ? read(fd, &content[0], content.size()) : 0;
    if (n != static_cast<ssize_t>(content.size())) {
      content.clear();
      reason = "cannot be read";
    }
  }
  if (fd >= 0) close(fd);
  if (why) *why = reason;
  return reason ? LFILE_PRIVATE_REFUSED : LFILE_PRIVATE_READ;
}
