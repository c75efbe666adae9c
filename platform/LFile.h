// The platform's file: a C stream with the full path of its last open.
// Closing a file flushes the host's file system caches ("sync"), so files
// are closed only after whole-file writes.
#pragma once
#include <cstdio>
#include <string>

#include "LString.h"
#include "LTypes.h"

// How OpenStoredFile found a file.
enum { STORED_OK, STORED_MISSING, STORED_NOT_REGULAR, STORED_UNREADABLE };

// Opens a stored data file (ConfigData.bin, TestBook.bin, ConfigData.xml,
// TestStatus.bin, a backup on the stick) for reading without ever waiting:
// the open does not block, and only a regular file is taken, since a FIFO,
// device or folder in its place would hang or mislead the reader. A link is
// followed unless followLinks is false. Returns the stream ("rb"), or null
// with *state saying why; a file that is there but not a regular one gets a
// log line. state may be null.
FILE* OpenStoredFile(const std::string& path, bool followLinks, int* state);

class LFile {
 public:
  static const u8 modeRead[];
  static const u8 modeReadBinary[];
  static const u8 modeWrite[];
  static const u8 modeWriteBinary[];
  static const u8 modeAppend[];
  static const u8 modeAppendBinary[];
  static const u8 modeReadWrite[];
  static const u8 modeReadWriteBinary[];
  static const u8 modeWriteRead[];
  static const u8 modeWriteReadBinary[];
  static const u8 modeReadWriteFromFileEnd[];
  static const u8 modeReadWriteFromFileEndBinary[];

  LFile() = default;
  ~LFile();
  LFile(const LFile&) = delete;
  LFile& operator=(const LFile&) = delete;

  // Opens home + name (relToHome) or name; the name is kept even when the
  // open fails.
  bool Open(LString* name, const u8* mode, bool relToHome);
  u32 Read(u8* buf, u32 n);
  u32 Write(u8* buf, u32 n);
  // fflush and fsync; true when fflush succeeded.
  bool Flush();
  // The fclose result; closed: 0 and nothing else.
  int Close();
  static int Remove(LString* name);
  bool IsOpen() const { return m_pFile != nullptr; }
  const LString& Name() const { return m_strName; }
  // 1 copied, 0 destination not created, -1 this file is not open (the
  // destination is then created empty). Copies the rest of this file.
  int CopyTo(LString* dest);

 private:
  FILE* m_pFile = nullptr;
  LString m_strName;
};

// A small installation file that only its owner may read or write (a
// regular file, no permission bits for group or others): LFILE_PRIVATE_READ
// with its content (at most maxBytes), LFILE_PRIVATE_MISSING when there is
// none, LFILE_PRIVATE_REFUSED for a link, another kind of file, wider
// permissions or a larger file (why says which, never what it holds).
enum { LFILE_PRIVATE_READ = 1, LFILE_PRIVATE_MISSING = 0, LFILE_PRIVATE_REFUSED = -1 };
int i32ReadPrivateFile(const std::string& path, u32 maxBytes, std::string& content, const char** why);
