#include "HTTPCallback.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "HTTPServer.h"
#include "HttpResponse.h"
#include "LDevice.h"
#include "LDisplay.h"
#include "LFile.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LPath.h"
#include "LTrace.h"
#include "MApplication.h"
#include "MCmdTarget.h"
#include "MConfigData.h"
#include "MSystemMgr.h"
#include "MTestBook.h"
#include "MWnd.h"
#include "MdimoraAppData.h"

u8 u8GSendBuffer[HTTP_SEND_BUFFER_SIZE];

namespace {

enum : u16 {
  SCENE_KEY_BASE = 5001,  // scene key n has the id 5001 + n
  OFF_KEY_ID = 1024,
  MSG_REMOTE_KEY = 0x4142,  // the remote key's own message
};

// How long a packed archive of the user resources is served again, and how
// long the archiver may run before it is stopped.
const u32 kArchiveKeptMs = 5000;
const u32 kArchiverLimitMs = 30000;

const char kTestBookText[] =
    "<p>&nbsp;&nbsp;&nbsp;&nbsp;<img src=\"arrow.gif\" alt=\" \" align=\"baseline\"> <a "
    "href=\"TestBook.bin\">get testbook data bin file</a> </p>";
const char kVarnixFilesText[] =
    "<p>Test files: </p><p>&nbsp;&nbsp;&nbsp;&nbsp;<img src=\"arrow.gif\" alt=\" \" align=\"baseline\"> <a "
    "href=\"LastTest.txt\">get last test</a> </p><p>&nbsp;&nbsp;&nbsp;&nbsp;<img src=\"arrow.gif\" alt=\" \" "
    "align=\"baseline\"> <a href=\"TestBook.txt\">get complete test book</a> </p><p>&nbsp;</p>";
static_assert(sizeof kTestBookText - 1 == 132, "the test book paragraph");
static_assert(sizeof kVarnixFilesText - 1 == 279, "the test files paragraph");

// What follows the white space that starts a placeholder inside an anchor.
const char kPlaceholder[] = "href=\"DTEXT%20";
const size_t kPlaceholderLen = sizeof kPlaceholder - 1;

std::string g_strArchiver;

// The search path the archiver gets, and the program itself: tar on that
// path unless another one was set; empty when there is none.
std::string strSearchPath() {
  const char* path = std::getenv("PATH");
  return path && *path ? path : "/bin:/usr/bin";
}
std::string strArchiverProgram() {
  if (!g_strArchiver.empty()) return g_strArchiver;
  const std::string path = strSearchPath();
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    const std::string tar = (end > at ? path.substr(at, end - at) : std::string(".")) + "/tar";
    if (access(tar.c_str(), X_OK) == 0) return tar;
    at = end + 1;
  }
  return "";
}

MWnd* ptMainWindow() {
  MApplication* app = theSystem.GetApp();
  return app ? app->ptGetMainWindow() : nullptr;
}

// The key that the network pressed: at most one press waits for the
// loop at a time, and a newer press replaces the one that waits. A flood of
// remote actions therefore adds at most one message to the queue, and a tap
// on the screen never waits behind a backlog of them.
class MRemoteKey : public MCmdTarget {
 public:
  void vPress(u16 id) {
    if (!ptMainWindow()) return;
    const bool waiting = m_u16Pending != 0 && (m_bDeferred || bQueued());
    m_u16Pending = id;
    m_u8Yields = 0;
    if (!waiting && !vPostMsg(MSG_REMOTE_KEY, 0, 0)) m_u16Pending = 0;
  }
  // A press and a release of the key, as its touch gives them. What waits
  // in the queue behind the press goes first: a tap that came in the same
  // pass posts its key's notifications while its pen messages are handled,
  // and its key is carried out before the remote one, not after its frames.
  i64 i64OnMessage(u16 msg, u16, i64) override {
    if (msg != MSG_REMOTE_KEY) return 0;
    const MMsgQueue& q = theSystem.m_MsgQueue;
    if (m_u16Pending && !q.bIsEmpty() && m_u8Yields < kMaxYields && vPostMsg(MSG_REMOTE_KEY, 0, 0)) {
      m_u8Yields++;
      return 1;
    }
    // What this pass drew (a tap's new page, say) is not on the screen
    // yet: the press, whose frames hold the loop while the bus carries them,
    // waits for the next pass, so the screen shows the drawing first. Once
    // per press, so whatever keeps drawing cannot hold it back.
    if (m_u16Pending && !m_bWaitedForScreen && LCDUpdateRectNeedUpdate(false)) {
      m_bWaitedForScreen = true;
      m_bDeferred = true;
      vHostRunInNextPass(&MRemoteKey::vPostAgain, this);
      return 1;
    }
    m_bWaitedForScreen = false;
    const u16 id = m_u16Pending;
    m_u16Pending = 0;
    MWnd* main = ptMainWindow();
    if (!id || !main) return 0;
    main->i64SendMsg(MFWMSG_NOTIFY, NN_SKW_PRESSED, id);
    if (MfwIsWindowAlive(main)) main->i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, id);
    return 1;
  }

 private:
  // Whether the press message is still in the queue (a queue set up anew
  // forgets it).
  bool bQueued() const { return theSystem.m_MsgQueue.bHas(this, MSG_REMOTE_KEY); }
  static void vPostAgain(void* self) {
    MRemoteKey* key = static_cast<MRemoteKey*>(self);
    key->m_bDeferred = false;
    if (key->m_u16Pending && !key->vPostMsg(MSG_REMOTE_KEY, 0, 0)) key->m_u16Pending = 0;
  }
  // How often a press lets the queue go first; what handlers keep posting
  // cannot hold it back for longer.
  static constexpr u8 kMaxYields = 8;
  u16 m_u16Pending = 0;
  u8 m_u8Yields = 0;
  bool m_bWaitedForScreen = false;  // the waiting press let the screen show a pass's drawing
  bool m_bDeferred = false;         // the press waits for the next pass, not in the queue
};
MRemoteKey g_tRemoteKey;

// What "action=..." asks for: 1 an action of the table, -1 an action the
// panel does not know, 0 a query that is no action.
int i32ActionKind(const char* q) {
  if (std::strncmp(q, "action=", 7) != 0) return 0;
  const char* a = q + 7;
  if (std::strncmp(a, "scene", 5) == 0 && a[5] != '\0') {
    const u8 n = static_cast<u8>(static_cast<u8>(a[5]) - '0');
    return n >= 1 && n <= 16 ? 1 : -1;
  }
  for (const char* known : {"off", "startseq", "stopseq", "resetseq"})
    if (std::strcmp(a, known) == 0) return 1;
  return -1;
}

int i32CopyText(unsigned char* out, int size, const char* text, size_t n) {
  if (static_cast<int>(n) > size - 1) n = static_cast<size_t>(size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
  return static_cast<int>(n);
}

bool bStartsAnchor(const unsigned char* s, long long i, long long n) {
  return i + 2 < n && s[i] == '<' && (s[i + 1] == 'a' || s[i + 1] == 'A') && s[i + 2] == ' ';
}

// The end of an anchor that starts at i: just after the next "</a>" or
// "</A>", or the end of the text.
long long i64AnchorEnd(const unsigned char* s, long long i, long long n) {
  for (long long j = i + 3; j + 3 < n; j++)
    if (s[j] == '<' && s[j + 1] == '/' && (s[j + 2] == 'a' || s[j + 2] == 'A') && s[j + 3] == '>')
      return j + 4;
  return n;
}

// The last placeholder id inside the anchor [i, end) into id; false when the
// anchor has none. An id too long for the id buffer is kept as far as it
// fits plus one more character, so it matches no known id.
bool bPlaceholderId(const unsigned char* s, long long i, long long end, char* id) {
  bool found = false;
  for (long long j = i; j + 1 + static_cast<long long>(kPlaceholderLen) <= end; j++) {
    const unsigned char c = s[j];
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') continue;
    if (std::memcmp(s + j + 1, kPlaceholder, kPlaceholderLen) != 0) continue;
    long long k = j + 1 + static_cast<long long>(kPlaceholderLen);
    int n = 0;
    while (k < end && s[k] != '"' && n < HTTP_DTEXT_ID_SIZE - 1) id[n++] = static_cast<char>(s[k++]);
    if (k < end && s[k] != '"') id[n - 1] = '\x01';  // longer than the buffer: no id of ours
    id[n] = 0;
    found = true;
  }
  return found;
}

// The stream of the rewritten page; bytes at positions [offset, offset +
// size) go to the destination.
struct Stream {
  unsigned char* dst;
  long long offset, size, pos;
  bool bFull() const { return size > 0 && pos >= offset + size; }
  void vPut(const unsigned char* p, long long n) {
    for (long long k = 0; k < n && !bFull(); k++, pos++)
      if (size > 0 && pos >= offset) dst[pos - offset] = p[k];
  }
};

bool bReadAll(int fd, unsigned char* p, long long n) {
  long long got = 0;
  while (got < n) {
    const ssize_t r = read(fd, p + got, static_cast<size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += r;
  }
  return true;
}

// The last stored file read for a download. The server copies what it is
// handed, so the copy may change with the next download.
std::vector<u8> g_au8StoredCopy;

// A stored file into g_au8StoredCopy: want bytes, the part the file does not
// fill zeroed (as a missing file reads); with want 0 as long as the file is,
// but false when it is missing or longer than cap.
bool bLoadStoredFile(const std::string& path, u32 want, u32 cap) {
  g_au8StoredCopy.clear();
  FILE* f = OpenStoredFile(path, true, nullptr);  // never waits on a FIFO in its place
  if (!want) {
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > cap) {
      std::fclose(f);
      debugmsg("HTTP: %s is missing or too large to be served\n", path.c_str());
      return false;
    }
    want = static_cast<u32>(st.st_size);
  }
  g_au8StoredCopy.assign(want, 0);
  if (f) {
    const size_t got = std::fread(g_au8StoredCopy.data(), 1, want, f);
    std::fclose(f);
    if (cap && got != want) return false;  // changed while it was read
  }
  return true;
}

// A user page file as it is served: every LinkPin text replaced by 0, the
// rest byte for byte, so the PINs that guard user-page links never leave the
// panel while the file keeps its format.
std::string strBlankLinkPins(const u8* p, size_t n) {
  static const char kOpen[] = "<LinkPin";
  static const char kClose[] = "</LinkPin";
  const std::string in(reinterpret_cast<const char*>(p), n);
  std::string out;
  out.reserve(n);
  size_t pos = 0;
  for (;;) {
    size_t tag = in.find(kOpen, pos);
    if (tag == std::string::npos) break;
    const size_t name_end = tag + sizeof kOpen - 1;
    const size_t gt = in.find('>', name_end);
    const char after = name_end < in.size() ? in[name_end] : '\0';
    if (gt == std::string::npos) break;
    if ((after != '>' && after != ' ' && after != '\t' && after != '\r' && after != '\n') ||
        in[gt - 1] == '/') {
      out.append(in, pos, gt + 1 - pos);  // another element, or one without text
      pos = gt + 1;
      continue;
    }
    const size_t close = in.find(kClose, gt + 1);
    if (close == std::string::npos) break;
    out.append(in, pos, gt + 1 - pos);
    out += '0';
    pos = close;
  }
  out.append(in, pos, std::string::npos);
  return out;
}

// A compressed or packed copy (gzip, zip, tar, bzip2, xz, zstd, 7-Zip,
// compress, lz4), told by its first bytes whatever its name: its link PINs
// cannot be blanked without unpacking it, so it stays out of the archive.
bool bIsPackedCopy(const std::vector<u8>& b) {
  auto starts = [&b](const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
  };
  return starts("\x1F\x8B", 2) || starts("\x1F\x9D", 2) || starts("PK\x03\x04", 4) ||
         starts("PK\x05\x06", 4) || starts("PK\x07\x08", 4) || starts("BZh", 3) ||
         starts(
             "\xFD"
             "7zXZ\x00",
             6) ||
         starts("\x28\xB5\x2F\xFD", 4) || starts("7z\xBC\xAF\x27\x1C", 6) || starts("\x04\x22\x4D\x18", 4) ||
         (b.size() >= 262 && std::memcmp(b.data() + 257, "ustar", 5) == 0);
}

// A file in the format of the panel's stored configuration, told by its
// first word (a version of either family the loader reads), whatever its
// name: a copy of ConfigData.bin, one kept aside, a backup.
bool bIsConfigurationCopy(const std::vector<u8>& b) {
  if (b.size() < 4) return false;
  const u32 v = static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
                static_cast<u32>(b[3]) << 24;
  const u32 family = v & 0xFFFF0000u;
  return (family == static_cast<u32>(MConfigData::FAMILY_PANEL) && v > 0x100FFu) ||
         (family == static_cast<u32>(MConfigData::FAMILY_EMERGENCY) && v > 0x200FFu);
}

// The installer's service code, in any folder: a secret file of the panel's
// own that no format tells.
bool bIsServiceCode(const std::string& name) { return name == "service.code"; }

// Removes a tree (symbolic links as links, never followed).
void vRemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (struct dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      closedir(d);
      for (const std::string& n : names) vRemoveTree(path + "/" + n);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// The copy of the folder src that is packed, built at dst: every folder,
// every symbolic link as a link, and every regular file, the ones that hold
// link PINs written with them blanked (with the stored file's time), a copy
// of the stored configuration as the panel's own download hands it out (its
// PINs and mail password blanked), the others linked to the stored file
// itself (copied where no link can be made). Packed copies, configuration
// copies the loader would not take (so none can be blanked) and a service
// code are left out. Names of any bytes are taken as they
// are: nothing of them reaches a command line. False when a file could not
// be read or staged.
bool bStageTree(const std::string& src, const std::string& dst) {
  struct stat dirStat;
  if (lstat(src.c_str(), &dirStat) != 0 || mkdir(dst.c_str(), 0755) != 0) return false;
  DIR* d = opendir(src.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  closedir(d);
  for (const std::string& n : names) {
    const std::string from = src + "/" + n, to = dst + "/" + n;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!bStageTree(from, to)) return false;
    } else if (S_ISLNK(st.st_mode)) {
      std::vector<char> target(static_cast<size_t>(st.st_size) + 2, '\0');
      const ssize_t len = readlink(from.c_str(), target.data(), target.size() - 1);
      if (len < 0 || symlink(std::string(target.data(), static_cast<size_t>(len)).c_str(), to.c_str()) != 0)
        return false;
    } else if (S_ISREG(st.st_mode)) {
      if (bIsServiceCode(n)) {
        debugmsg("HTTP: %s is a service code; it is left out of user_resource.tar\n", from.c_str());
        continue;
      }
      if (!bLoadStoredFile(from, 0, FLASH_FILESYSTEM_BUFFER)) return false;
      if (bIsPackedCopy(g_au8StoredCopy)) {
        debugmsg("HTTP: %s is a packed copy; it is left out of user_resource.tar\n", from.c_str());
        continue;
      }
      std::string copy;
      if (bIsConfigurationCopy(g_au8StoredCopy)) {
        std::vector<u8> shared(FLASH_DATASTORE_SIZE);
        if (!MConfigData::bSharedCopy(g_au8StoredCopy.data(), static_cast<u32>(g_au8StoredCopy.size()),
                                      shared.data())) {
          debugmsg(
              "HTTP: %s is a configuration that cannot be blanked; it is left out of user_resource.tar\n",
              from.c_str());
          continue;
        }
        copy.assign(shared.begin(), shared.end());
      } else {
        copy = strBlankLinkPins(g_au8StoredCopy.data(), g_au8StoredCopy.size());
      }
      const bool same = copy.size() == g_au8StoredCopy.size() &&
                        std::memcmp(copy.data(), g_au8StoredCopy.data(), copy.size()) == 0;
      if (same && link(from.c_str(), to.c_str()) == 0) continue;
      // A new file of the fresh tree: never one opened through a name that
      // is there already (a link to a stored file).
      const int fd =
          open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
      if (fd < 0) return false;
      const bool written = write(fd, copy.data(), copy.size()) == static_cast<ssize_t>(copy.size());
      close(fd);
      if (!written) return false;
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
  }
  const struct timespec times[2] = {dirStat.st_atim, dirStat.st_mtim};
  utimensat(AT_FDCWD, dst.c_str(), times, 0);
  return true;
}

// Adds up the sizes of the files below dir; stops (true) as soon as they
// exceed limit.
bool bLargerThan(const std::string& dir, u64& total, u64 limit) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool larger = false;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    const std::string path = dir + "/" + e->d_name;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      larger = bLargerThan(path, total, limit);
    } else if (S_ISREG(st.st_mode)) {
      total += static_cast<u64>(st.st_size);
      larger = total > limit;
    }
    if (larger) break;
  }
  closedir(d);
  return larger;
}

// The packed user resources: a gzip-compressed tar archive of the user
// resource directory, made by the archiver in a child process that the
// loop watches (the server's requests for it wait meanwhile), one run at a
// time. What it made is served for kArchiveKeptMs to the requests that
// follow. The archive is written beside the folder under a temporary name
// and renamed when complete, so an interrupted run never leaves a
// half-written archive to serve.
class UserResourceArchive {
 public:
  // HTTP_HOOK_STAT: true when the archive (or the refusal) is there to serve, false
  // while the archiver runs; starts it when nothing fresh is kept.
  bool bReady() {
    if (m_pid > 0) vCheckArchiver();
    if (m_pid > 0) return false;
    if (m_bKept && SysGetTickDiff(m_u32MadeTick) < kArchiveKeptMs) return true;
    m_bKept = false;
    m_au8Bytes.clear();
    if (!bStart()) vKeep();
    return m_pid <= 0;
  }
  // HTTP_HOOK_CONTENT: the bytes to serve (empty after a failure or a refusal).
  const std::vector<u8>& tBytes() const { return m_au8Bytes; }
  // Whether the last run made an archive (a packed empty folder is one).
  bool bMade() const { return !m_au8Bytes.empty(); }

 private:
  std::string strHome() const { return GetHomePath(0); }
  void vKeep() {
    m_bKept = true;
    m_u32MadeTick = SysGetTicks();
  }
  bool bStart() {
    const std::string home = strHome();
    if (home.empty()) return false;
    const std::string folder = home + "user_resource";
    unlink((home + "user_resource.tar").c_str());
    unlink((home + "user_resource.zip").c_str());
    unlink((home + "user_resource.tar.new").c_str());
    mkdir(folder.c_str(), 0755);
    u64 total = 0;
    if (bLargerThan(folder, total, FLASH_FILESYSTEM_BUFFER)) {
      debugmsg("HTTP: the user resources are larger than their area: not packed\n");
      return false;
    }
    // The archiver packs a staged copy of the folder (see bStageTree), named
    // user_resource inside a tree of its own beside it: its command line
    // holds fixed paths only, whatever names the user resources hold.
    const std::string stage = home + kStagedFolder;
    vRemoveTree(stage);
    if (mkdir(stage.c_str(), 0700) != 0 || !bStageTree(folder, stage + "/user_resource")) {
      debugmsg("HTTP: the user resources could not be staged: not packed\n");
      vRemoveTree(stage);
      return false;
    }
    std::vector<std::string> argv = {"tar", "-zcf", home + "user_resource.tar.new",
                                     "-C",  stage,  "user_resource"};
    // Started by the platform's process starter, which runs nothing of the
    // panel between the fork and the exec: in a process group of its own,
    // so a stop reaches the compressor as well, and without the panel's
    // descriptors (the clients' sockets above all, whose ends would wait
    // for it).
    argv[0] = strArchiverProgram();
    const int pid = argv[0].empty()
                        ? -1
                        : HostSpawnChild(argv, {"PATH=" + strSearchPath()}, -1, -1, -1, nullptr, 0, true);
    if (pid <= 0) {
      vRemoveTree(stage);
      return false;
    }
    m_pid = pid;
    m_u32StartTick = SysGetTicks();
    return true;
  }
  void vCheckArchiver() {
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0) {
      if (SysGetTickDiff(m_u32StartTick) < kArchiverLimitMs) return;
      kill(-m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
      status = 1;
    } else if (r < 0) {
      status = 1;
    }
    m_pid = 0;
    vRemoveTree(strHome() + kStagedFolder);
    const std::string tarFile = strHome() + "user_resource.tar";
    const std::string tmp = tarFile + ".new";
    m_au8Bytes.clear();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && rename(tmp.c_str(), tarFile.c_str()) == 0 &&
        bLoadStoredFile(tarFile, 0, FLASH_FILESYSTEM_BUFFER))
      m_au8Bytes.swap(g_au8StoredCopy);
    unlink(tmp.c_str());
    unlink(tarFile.c_str());
    vKeep();
  }
  static constexpr const char* kStagedFolder = "user_resource.served";
  pid_t m_pid = 0;
  u32 m_u32StartTick = 0;
  u32 m_u32MadeTick = 0;
  bool m_bKept = false;
  std::vector<u8> m_au8Bytes;
};
UserResourceArchive g_tUserResources;

// The configuration as it is handed out, into g_au8StoredCopy: the stored
// file's settings with the SMTP password and the PINs blanked (the stored
// file itself is not touched). False when the panel holds no configuration
// it would load: none stored yet, or one the start found damaged.
[[nodiscard]] bool bMakeServedConfigData() {
  if (!bLoadStoredFile(strDataStoreFile.c_str(), 0, FLASH_DATASTORE_SIZE)) return false;
  std::vector<u8> stored;
  stored.swap(g_au8StoredCopy);
  if (stored.size() != FLASH_DATASTORE_SIZE) return false;
  g_au8StoredCopy.assign(FLASH_DATASTORE_SIZE, 0);
  if (MConfigData::bSharedCopy(stored.data(), FLASH_DATASTORE_SIZE, g_au8StoredCopy.data())) return true;
  g_au8StoredCopy.clear();
  return false;
}

// The test book as it is handed out, into g_au8StoredCopy: the image itself
// while results in it wait for the file (the copy holds every result the
// panel shows), else the stored book as its file holds it (the live image
// is not reloaded). False when there is no book the panel would load.
[[nodiscard]] bool bMakeServedTestBook() {
  if (FlashFile_IsWritePending(1)) {
    const u8* image = FlashFile_Open(1, 0, nullptr);
    g_au8StoredCopy.assign(image, image + HTTP_TESTBOOK_SIZE);
    return true;
  }
  if (!bLoadStoredFile(strTestBookFile.c_str(), 0, HTTP_TESTBOOK_SIZE)) return false;
  MTestBook_Varnix loader;
  if (!g_au8StoredCopy.empty() &&
      loader.bIsLoadable(g_au8StoredCopy.data(), static_cast<u32>(g_au8StoredCopy.size())))
    return true;
  g_au8StoredCopy.clear();
  return false;
}

int i32RewritePage(int fd, const char* name, struct stat* sb, void** data) {
  if (fd <= 0 || sb->st_size <= 0) return 0;
  const long long size = sb->st_size;
  unsigned char* page = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
  if (!page) return 0;
  if (!bReadAll(fd, page, size)) {
    std::free(page);
    return 0;
  }
  const long long n = ParseAndChangeHTML(nullptr, page, 0, size);
  if (n == 0) {
    // Nothing is left of the page: an empty response, not the page as stored.
    std::free(page);
    sb->st_size = 0;
    return 0;
  }
  unsigned char* out = static_cast<unsigned char*>(httpd_alloc_content(static_cast<size_t>(n)));
  if (!out) {
    std::free(page);
    return 0;
  }
  ParseAndChangeHTML(out, page, n, size);
  std::free(page);
  *data = out;
  sb->st_size = n;
  if (std::strcmp(name, "Qvelmobile.htm") == 0) sb->st_mtime = 0;
  return static_cast<int>(n);
}

}  // namespace

void vSetHTTPArchiver(const std::string& program) { g_strArchiver = program; }

void GetFileStructForSendBuffer(struct stat* sb, int size) {
  std::memset(sb, 0, sizeof *sb);
  sb->st_mode = 0x8004;
  sb->st_size = size;
  const time_t now = HostWallNow();
  sb->st_atime = now;
  sb->st_mtime = now;
  sb->st_ctime = now;
}

int OnGetDText(const unsigned char* id, unsigned char* out, int size) {
  if (!out || size < 1) return 0;
  out[0] = 0;
  if (!id) return 0;
  const char* s = reinterpret_cast<const char*>(id);
  MdimoraAppData* data = ptGetAppData();
  if (std::strcmp(s, "IDDT_PANELNAME") == 0) {
    if (!data) return 0;
    const char* name = reinterpret_cast<const char*>(data->pu8GetFriendlyName());
    const std::string text(name, strnlen(name, APP_FRIENDLY_NAME));
    return static_cast<int>(
        httpd_html_escape(text.c_str(), reinterpret_cast<char*>(out), static_cast<size_t>(size)));
  }
  const bool emergency = data && data->m_u32ApplicationType == APPTYPE_EMERGENCY;
  if (emergency && std::strcmp(s, "IDDT_TESTBOOK") == 0)
    return i32CopyText(out, size, kTestBookText, sizeof kTestBookText - 1);
  if (emergency && std::strcmp(s, "IDDT_VARNIXFILES") == 0)
    return i32CopyText(out, size, kVarnixFilesText, sizeof kVarnixFilesText - 1);
  return 0;
}

long long GetDHtml(const unsigned char* source, unsigned char* destination, long long offset, long long size,
                   long long sourceSize) {
  Stream out{destination, offset, destination ? size : 0, 0};
  if (!source || sourceSize <= 0) return 0;
  long long i = 0;
  char id[HTTP_DTEXT_ID_SIZE];
  unsigned char text[HTTP_DTEXT_SIZE];
  while (i < sourceSize && !out.bFull()) {
    if (!bStartsAnchor(source, i, sourceSize)) {
      out.vPut(source + i, 1);
      i++;
      continue;
    }
    const long long end = i64AnchorEnd(source, i, sourceSize);
    if (bPlaceholderId(source, i, end, id)) {
      const int n = OnGetDText(reinterpret_cast<const unsigned char*>(id), text, sizeof text);
      out.vPut(text, n);
    } else {
      out.vPut(source + i, end - i);
    }
    i = end;
  }
  return out.pos;
}

long long ParseAndChangeHTML(void* destination, const void* source, long long destinationSize,
                             long long sourceSize) {
  return GetDHtml(static_cast<const unsigned char*>(source), static_cast<unsigned char*>(destination), 0,
                  destination ? destinationSize : 0, sourceSize);
}

void vDoAction(const unsigned char* query) {
  if (!query) return;
  const char* q = reinterpret_cast<const char*>(query);
  if (i32ActionKind(q) <= 0) return;
  const char* a = q + 7;
  if (std::strncmp(a, "scene", 5) == 0 && a[5] != '\0') {
    const u8 n = static_cast<u8>(static_cast<u8>(a[5]) - '0');
    if (n >= 1 && n <= 16) g_tRemoteKey.vPress(static_cast<u16>(SCENE_KEY_BASE + n));
    return;
  }
  if (std::strcmp(a, "off") == 0) {
    g_tRemoteKey.vPress(OFF_KEY_ID);
    return;
  }
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // Through the data model, as the keys do: the weekly plan's state, the
  // scheduler page and the stored state follow the remote action.
  if (std::strcmp(a, "startseq") == 0) {
    data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
  } else if (std::strcmp(a, "stopseq") == 0) {
    data->vStopSequence(APP_ACTIVE_SEQUENCE);
  } else if (std::strcmp(a, "resetseq") == 0) {
    data->vResetSequence(APP_ACTIVE_SEQUENCE);
  }
}

int i32HTTPServerCallback(int fd, char* name, char* text, struct stat* sb, void** data, unsigned kind) {
  if (kind == HTTP_HOOK_IS_ACTION) return text ? i32ActionKind(text) : 0;
  if (kind == HTTP_HOOK_ACTION) {
    if (text) vDoAction(reinterpret_cast<const unsigned char*>(text));
    return 0;
  }
  if (!name || (kind != HTTP_HOOK_CONTENT && kind != HTTP_HOOK_STAT) || !sb) return 0;
  MdimoraAppData* model = ptGetAppData();
  const std::string n = name;
  const bool report = n == "TestBook.txt" || n == "LastTest.txt" || n == "Status.txt";
  if (kind == HTTP_HOOK_STAT) {
    int size = 0;
    if (report) {
      // Each request generates its text anew.
      u8GSendBuffer[0] = 0;
      if (model) {
        if (n == "Status.txt")
          size = static_cast<int>(model->u32GetStatusFile(u8GSendBuffer, HTTP_SEND_BUFFER_SIZE));
        else
          size =
              model->i32GetTestResult(u8GSendBuffer, HTTP_SEND_BUFFER_SIZE, n == "TestBook.txt" ? 1 : 0, 0);
      }
      if (size < 0) size = 0;
    } else if (n == "ConfigData.bin" || n == "TestBook.bin") {
      // What the panel does not hold gets the server's error answer, never a
      // file of zeros under a success.
      const bool config = n == "ConfigData.bin";
      if (!(config ? bMakeServedConfigData() : bMakeServedTestBook())) {
        debugmsg("HTTP: no %s the panel would load, none served\n", name);
        return HTTP_HOOK_NOT_MADE;
      }
      size = static_cast<int>(g_au8StoredCopy.size());
    } else if (n == "pages.xml") {
      size = HTTP_STORED_FILE_SIZE;
    } else if (n == "user_resource.tar") {
      if (!g_tUserResources.bReady()) return -1;
      // An archive that could not be made gets the server's error answer,
      // never an empty file.
      if (!g_tUserResources.bMade()) return HTTP_HOOK_NOT_MADE;
      size = HTTP_STORED_FILE_SIZE;
    } else {
      return 0;
    }
    GetFileStructForSendBuffer(sb, size);
    return 1;
  }

  if (!data) return 0;
  if (report) {
    // The server copies the text, so the response keeps it as it was.
    *data = u8GSendBuffer;
    return static_cast<int>(sb->st_size);
  }
  if (n == "ConfigData.bin" || n == "TestBook.bin") {
    // Made anew, as the stored files are read anew for each download.
    if (!(n == "ConfigData.bin" ? bMakeServedConfigData() : bMakeServedTestBook())) return 0;
    *data = g_au8StoredCopy.data();
    return static_cast<int>(g_au8StoredCopy.size());
  }
  if (n == "pages.xml") {
    u32 len = 0;
    u8* p = FlashFile_Open(4, 1, &len);
    const std::string served = p ? strBlankLinkPins(p, len) : std::string();
    g_au8StoredCopy.assign(served.begin(), served.end());
    sb->st_size = static_cast<off_t>(g_au8StoredCopy.size());
    if (g_au8StoredCopy.empty()) return 0;
    *data = g_au8StoredCopy.data();
    return static_cast<int>(g_au8StoredCopy.size());
  }
  if (n == "user_resource.tar") {
    const std::vector<u8>& archive = g_tUserResources.tBytes();
    sb->st_size = static_cast<off_t>(archive.size());
    if (archive.empty()) return 0;
    *data = const_cast<u8*>(archive.data());
    return static_cast<int>(archive.size());
  }
  if (text && std::strncmp(text, "text/html", 9) == 0) return i32RewritePage(fd, name, sb, data);
  return 0;
}
