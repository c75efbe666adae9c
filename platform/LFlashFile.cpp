#include "LFlashFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LDevice.h"
#include "LFile.h"
#include "LHost.h"
#include "LPath.h"

LString strTestBookFile;
LString strDataStoreFile;
LString strFileSystemFile;
LString strPagesXMLFile;
LString str_user_resource;

alignas(FLASH_BLOCK_SIZE) u8 TestBookBuffer[FLASH_TESTBOOK_BUFFER];
alignas(FLASH_BLOCK_SIZE) u8 DataStoreBuffer[FLASH_DATASTORE_SIZE];

namespace {

// Each of areas 3, 4 and 5 has its own image, so loading the packed
// resources never overwrites the user-page text still in use.
alignas(FLASH_BLOCK_SIZE) u8 FileSystemBuffer[FLASH_FILESYSTEM_BUFFER];
alignas(FLASH_BLOCK_SIZE) u8 PagesXMLBuffer[FLASH_FILESYSTEM_BUFFER];
alignas(FLASH_BLOCK_SIZE) u8 UserResourceBuffer[FLASH_FILESYSTEM_BUFFER];

const char kPagesMissing[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<msg>\r\nFile \"pages.xml\" is missing.\r\n</msg>\r\n";
const char kPagesTooLarge[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<msg>\r\nFile \"pages.xml\" is too large.\r\n</msg>\r\n";

// Size of the file each area's last load found, -1 when missing.
i64 g_ai64LoadedSize[6] = {-1, -1, -1, -1, -1, -1};
// Name under which the file found by the last load of area 1 or 2 was kept
// aside, empty when it was not.
std::string g_astrKeptAside[3];

// The image lies at the first 64 KiB boundary above the buffer's start (one
// whole block in, as the buffers are aligned).
u8* pu8AlignedImage(u8* buffer) {
  uintptr_t a = reinterpret_cast<uintptr_t>(buffer);
  return reinterpret_cast<u8*>((a / FLASH_BLOCK_SIZE + 1) * FLASH_BLOCK_SIZE);
}

struct tagAREA {
  u8* pu8Buffer;  // the whole buffer (zeroed when the file is missing)
  u32 u32BufferSize;
  u8* pu8Image;     // where the file's bytes go
  u32 u32Capacity;  // bytes the image holds
  const LString* pPath;
};

bool bGetArea(int area, tagAREA& a) {
  switch (area) {
    case 1:
      a = {TestBookBuffer, FLASH_TESTBOOK_BUFFER, pu8AlignedImage(TestBookBuffer), 0, &strTestBookFile};
      break;
    case 2:
      a = {DataStoreBuffer, FLASH_DATASTORE_SIZE, DataStoreBuffer, FLASH_DATASTORE_SIZE, &strDataStoreFile};
      return true;
    case 3:
      a = {FileSystemBuffer, FLASH_FILESYSTEM_BUFFER, pu8AlignedImage(FileSystemBuffer), 0,
           &strFileSystemFile};
      break;
    case 4:
      a = {PagesXMLBuffer, FLASH_FILESYSTEM_BUFFER, pu8AlignedImage(PagesXMLBuffer), 0, &strPagesXMLFile};
      break;
    case 5:
      a = {UserResourceBuffer, FLASH_FILESYSTEM_BUFFER, pu8AlignedImage(UserResourceBuffer), 0,
           &str_user_resource};
      break;
    default:
      return false;
  }
  a.u32Capacity = (u32)(a.pu8Buffer + a.u32BufferSize - a.pu8Image);
  return true;
}

// Reads the area's file into its image, at most max bytes, and zeroes the rest
// of the image. Returns the bytes read, or -1 when the file cannot be opened
// (the whole buffer is then zeroed). fileSize gets the file's real size, -1
// when it is missing; a file that is not a regular file (a FIFO would block
// the start for good) is not read and counts as one of 0 bytes, so the
// loaders of areas 1 and 2 take it as damaged.
i64 i64LoadFile(const tagAREA& a, u32 max, i64& fileSize) {
  fileSize = -1;
  int state = STORED_MISSING;
  FILE* f = OpenStoredFile(a.pPath->getString(), true, &state);
  if (!f) {
    std::memset(a.pu8Buffer, 0, a.u32BufferSize);
    if (state == STORED_NOT_REGULAR) fileSize = 0;
    return -1;
  }
  struct stat st;
  if (::fstat(::fileno(f), &st) == 0) fileSize = (i64)st.st_size;
  size_t n = std::fread(a.pu8Image, 1, max, f);
  std::fclose(f);
  if (fileSize < (i64)n) fileSize = (i64)n;
  std::memset(a.pu8Image + n, 0, a.u32Capacity - n);
  return (i64)n;
}

// The rights of an area's file: the configuration holds the PINs, the
// service and mail logins, so only its owner may read it.
unsigned iAreaMode(int area) { return area == 2 ? 0600u : 0644u; }

bool g_bHeldForRestart = false;
// Area 1's image holds records its file does not yet: a write-back could not
// replace the file, and the image is written whole once it can be.
bool g_bTestBookPending = false;
// A damaged TestBook.bin could not be kept aside: nothing is written over it
// until it is.
bool g_bTestBookAsideOwed = false;
// The test book itself was restored for the restart or deleted: until the
// restart nothing of the running book is written over that.
bool g_bTestBookReplaced = false;

void vReport(const char* what, const LString& path) {
  std::fprintf(stderr, "[flash] %s: %s\n", what, path.c_str());
}

}  // namespace

void HWSystemInit() {
  // Every start begins with the stored files open to writes.
  g_bHeldForRestart = false;
  g_bTestBookPending = false;
  g_bTestBookAsideOwed = false;
  g_bTestBookReplaced = false;
  const std::string home = GetHomePath(0);
  strTestBookFile = home + "TestBook.bin";
  strDataStoreFile = home + "ConfigData.bin";
  strFileSystemFile = home + "FileSys.bin";
  strPagesXMLFile = GetUserResourcePath() + "pages.xml";
  str_user_resource = home + "user_resource.tar";
}

u8* FlashFile_Open(int area, int mode, u32* len) {
  tagAREA a;
  if (!bGetArea(area, a)) return nullptr;
  if (mode != 1 && mode != 2) return (area == 4 || area == 5) ? nullptr : a.pu8Image;

  i64 size = -1;
  // A test book whose image holds records the file does not keeps its image:
  // the file would bring back the book without them. The image counts as
  // the file it is written to.
  if (area == 1 && g_bTestBookPending && !FlashFile_WritePending(1)) {
    vReport("file behind its image, the image is kept", *a.pPath);
    g_ai64LoadedSize[1] = FLASH_TESTBOOK_FILE;
    g_astrKeptAside[1].clear();
    return a.pu8Image;
  }
  if (area == 1 || area == 2 || area == 3) {
    i64LoadFile(a, a.u32Capacity, size);
    g_ai64LoadedSize[area] = size;
    if (area != 3) g_astrKeptAside[area].clear();
    if (size > (i64)a.u32Capacity) vReport("file larger than its area, read in part", *a.pPath);
    return a.pu8Image;
  }

  // Areas 4 and 5 are texts and archives read whole: one byte of the image is
  // kept for the NUL after them, and a file that does not fit is refused.
  i64 n = i64LoadFile(a, a.u32Capacity - 1, size);
  g_ai64LoadedSize[area] = size;
  u32 bytes = 0;
  if (n < 0) {
    if (area == 4) {
      std::memcpy(a.pu8Image, kPagesMissing, sizeof kPagesMissing);
      bytes = (u32)(sizeof kPagesMissing - 1);
    }
  } else if (size > (i64)(a.u32Capacity - 1)) {
    vReport("file too large for its area, not loaded", *a.pPath);
    std::memset(a.pu8Image, 0, a.u32Capacity);
    if (area == 4) {
      std::memcpy(a.pu8Image, kPagesTooLarge, sizeof kPagesTooLarge);
      bytes = (u32)(sizeof kPagesTooLarge - 1);
    }
  } else {
    bytes = (u32)n;
    a.pu8Image[bytes] = 0;
  }
  if (len) *len = bytes;
  return a.pu8Image;
}

namespace {
// Whether the test book may be written to its file now. A damaged book that
// could not be kept aside is kept aside first, and anything other than a file
// under the book's name (a directory, say, which no write could replace) is
// moved aside; while either fails, nothing is written, the image waits.
bool bTestBookWayClear() {
  const std::string path = strTestBookFile.getString();
  struct stat st;
  const bool present = ::lstat(path.c_str(), &st) == 0;
  if (!present) {
    g_bTestBookAsideOwed = false;
    return true;
  }
  if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && !g_bTestBookAsideOwed) return true;
  // A file stays in place beside its copy; anything else is renamed.
  const std::string aside = StoredKeepAside(path, "damaged", true);
  if (aside.empty()) return false;
  g_astrKeptAside[1] = aside;
  g_bTestBookAsideOwed = false;
  return true;
}
}  // namespace

int FlashFile_BlockWrite(int area, u32 offset, const u8* data, u32 len, bool erase) {
  // Once the files hold what the next start reads (a restored ConfigData.bin,
  // for one), nothing written before the restart may replace them.
  // The test book is written on through a hold that is not its own (a
  // restored configuration, a new mode): a test result that ends before the
  // restart is kept.
  if (FlashFile_HeldForRestart() && (area == 2 || (area == 1 && g_bTestBookReplaced))) {
    vReport(HostRebootPending() ? "reboot under way, not written" : "kept for the restart, not written",
            area == 2 ? strDataStoreFile : strTestBookFile);
    return 0;
  }
  if (area == 2) {
    if (offset > FLASH_DATASTORE_SIZE || len > FLASH_DATASTORE_SIZE - offset || (len && !data)) {
      vReport("data would not fit the file, not written", strDataStoreFile);
      return 0;
    }
    // A fresh block: the data, then erased bytes up to its end. The file is
    // written with the owner's rights only, as it holds the PINs and the mail
    // login.
    std::vector<u8> block(FLASH_DATASTORE_SIZE, 0xFF);
    if (len) std::memcpy(block.data() + offset, data, len);
    (void)erase;  // the block is always fresh
    const std::string path = strDataStoreFile.getString();
    if (!HostWriteFileAtomic(path, block.data(), block.size(), iAreaMode(2))) {
      vReport("file could not be written, the old one is kept", strDataStoreFile);
      return 0;
    }
    return 1;
  }
  if (area == 1) {
    // Only the first 655,360 bytes of the image reach the file: a record
    // beyond them would be lost at the next start, so it is refused.
    if (offset >= FLASH_TESTBOOK_FILE || len > FLASH_TESTBOOK_FILE - offset || (len && !data)) {
      vReport("data would not fit the file, not written", strTestBookFile);
      return 0;
    }
    // The image is the book: the bytes go into it, and the whole image into
    // the file. A file that cannot be replaced keeps the old one, and the
    // image is written whole by the next write-back or FlashFile_WritePending
    // once it can be, so no record is lost and none is written twice.
    u8* image = pu8AlignedImage(TestBookBuffer);
    if (erase) std::memset(image + offset / FLASH_BLOCK_SIZE * FLASH_BLOCK_SIZE, 0xFF, FLASH_BLOCK_SIZE);
    if (len) std::memmove(image + offset, data, len);
    if (!bTestBookWayClear() ||
        !HostWriteFileAtomic(strTestBookFile.getString(), image, FLASH_TESTBOOK_FILE, iAreaMode(1))) {
      if (!g_bTestBookPending)
        vReport("file could not be written, the old one is kept and the image written later",
                strTestBookFile);
      g_bTestBookPending = true;
      return FLASH_WRITE_KEPT;
    }
    if (g_bTestBookPending) vReport("the records kept in the image are written", strTestBookFile);
    g_bTestBookPending = false;
    return 1;
  }
  return 0;
}

int FlashFile_WriteForRestart(int area, const u8* data, u32 len) {
  tagAREA a;
  if ((area != 1 && area != 2) || !bGetArea(area, a) || FlashFile_HeldForRestart()) return 0;
  if (!HostWriteFileAtomic(a.pPath->getString(), data, len, iAreaMode(area))) {
    vReport("file could not be written, the old one is kept", *a.pPath);
    return 0;
  }
  // The restored book replaces the running one at the restart, with what it
  // holds of results not yet written (the operator chose the backup's book).
  if (area == 1 && g_bTestBookPending) {
    vReport("restored; the records the image kept for it are not written over it", *a.pPath);
    g_bTestBookPending = false;
  }
  if (area == 1) g_bTestBookReplaced = true;
  FlashFile_HoldForRestart();
  return 1;
}

void FlashFile_HoldForRestart(bool hold) {
  // The hold keeps what a page stored for the restart; the test results the
  // book's image kept are written before it, so the restart finds them.
  if (hold && !g_bHeldForRestart) FlashFile_WritePending(1);
  g_bHeldForRestart = hold;
  if (!hold) g_bTestBookReplaced = false;
}

int FlashFile_WritePending(int area) {
  if (area != 1 || !g_bTestBookPending) return 1;
  if (!bTestBookWayClear()) return 0;
  if (!HostWriteFileAtomic(strTestBookFile.getString(), pu8AlignedImage(TestBookBuffer), FLASH_TESTBOOK_FILE,
                           iAreaMode(1)))
    return 0;
  g_bTestBookPending = false;
  vReport("the records kept in the image are written", strTestBookFile);
  return 1;
}

bool FlashFile_IsWritePending(int area) { return area == 1 && g_bTestBookPending; }

bool FlashFile_HeldForRestart() { return g_bHeldForRestart || HostRebootPending(); }

int FlashFile_Close(int) {
  vSystemReturnHandling(HostRunCommand({"sync"}));
  return 1;
}

int DeleteTestBookFile() {
  const std::string path = strTestBookFile.getString();
  if (path.empty()) return 0;
  const bool removed = std::remove(path.c_str()) == 0;
  // The book is gone as asked (or was never written): what its image kept
  // goes with it.
  if (removed || errno == ENOENT) {
    g_bTestBookPending = false;
    g_bTestBookReplaced = true;
  }
  return removed ? 1 : 0;
}

i64 FlashFile_GetLoadedFileSize(int area) { return (area >= 1 && area <= 5) ? g_ai64LoadedSize[area] : -1; }

const char* FlashFile_GetKeptAside(int area) {
  return (area == 1 || area == 2) ? g_astrKeptAside[area].c_str() : "";
}

std::string StoredKeepAside(const std::string& path, const char* kind, bool keepInPlace) {
  const size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos || !kind) return std::string();
  const std::string dir = path.substr(0, slash + 1);
  const std::string prefix = path.substr(slash + 1) + "." + kind + ".";

  // The numbers of the copies already kept aside; the new one gets the next.
  std::vector<u64> kept;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
          name.compare(0, prefix.size(), prefix))
        continue;
      const std::string digits = name.substr(prefix.size());
      if (digits.find_first_not_of("0123456789") == std::string::npos) kept.push_back(std::stoull(digits));
    }
    ::closedir(d);
  }
  std::sort(kept.begin(), kept.end());
  u64 next = kept.empty() ? 1 : kept.back() + 1;
  // Never over an existing file, whatever it is.
  struct stat st;
  while (::lstat((dir + prefix + std::to_string(next)).c_str(), &st) == 0) ++next;
  const std::string aside = prefix + std::to_string(next);
  struct stat at;
  if (keepInPlace && ::lstat(path.c_str(), &at) == 0 && S_ISREG(at.st_mode)) {
    // The file stays under its name until its replacement is written over
    // it: a second name for it, or (where the file system has none) a copy.
    if (::link(path.c_str(), (dir + aside).c_str()) != 0) {
      std::vector<u8> bytes;
      if (FILE* f = std::fopen(path.c_str(), "rb")) {
        u8 buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) return std::string();
      } else {
        return std::string();
      }
      if (!HostWriteFileAtomic(dir + aside, bytes.data(), bytes.size(), 0600)) return std::string();
    }
  } else if (std::rename(path.c_str(), (dir + aside).c_str()) != 0) {
    return std::string();
  }
  vReport((std::string(kind) + " file kept aside as").c_str(), LString(dir + aside));

  // Only the newest copies stay.
  kept.push_back(next);
  for (size_t i = 0; i + FLASH_KEPT_ASIDE_COPIES < kept.size(); ++i)
    ::unlink((dir + prefix + std::to_string(kept[i])).c_str());
  return aside;
}

int FlashFile_KeepAside(int area) {
  tagAREA a;
  if ((area != 1 && area != 2) || !bGetArea(area, a)) return 0;
  // A damaged test book stays in place until the book made from it is
  // written over it (a power cut in between leaves the old one to start
  // from again); the configuration goes aside, as the panel runs on its
  // factory settings until the next save.
  const std::string aside = StoredKeepAside(a.pPath->getString(), "damaged", area == 1);
  if (aside.empty()) {
    // A test book that could not be kept aside is not written over until it is.
    struct stat st;
    if (area == 1 && ::lstat(a.pPath->c_str(), &st) == 0) g_bTestBookAsideOwed = true;
    return 0;
  }
  g_astrKeptAside[area] = aside;
  return 1;
}
