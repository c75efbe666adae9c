// The framework's binary archive: a cursor over a caller's byte buffer with one store
// and one load per value type, little-endian, with no header of its own. Records call
// the same routine to store and to load and ask bIsLoading() which way it runs.
//
// The archive knows its buffer's capacity. A store that does not fit writes nothing,
// a load past the end yields zeros (or an empty string), and either sets a sticky
// failure flag: every later operation of that archive also stores nothing and loads
// zeros. Record readers check bFailed() and report the data as invalid.
#pragma once
#include <cstddef>

#include "LTypes.h"
#include "MTime.h"

class MArchive {
 public:
  // An archive without a buffer: every store and load fails.
  MArchive();
  MArchive(u8* pBuffer, size_t capacity, bool bLoading);
  ~MArchive() {}

  bool bIsLoading() const { return m_bLoading; }
  // Bytes stored or loaded so far.
  u64 u64GetDataSize() const { return (u64)(m_pCursor - m_pStart); }
  // True once a store or load did not fit in the buffer.
  bool bFailed() const { return m_bFailed; }
  // A record reader that finds data it cannot take (an unknown version) marks
  // the archive failed, so nothing after it is read as valid.
  void vSetFailed() { m_bFailed = true; }

  void vStoreU8(u8 v);
  void vLoadU8(u8& v);
  void vStoreI8(i8 v);
  void vLoadI8(i8& v);
  void vStoreU16(u16 v);
  void vLoadU16(u16& v);
  void vStoreI16(i16 v);
  void vLoadI16(i16& v);
  void vStoreU32(u32 v);
  void vLoadU32(u32& v);
  void vStoreI32(i32 v);
  void vLoadI32(i32& v);
  void vStoreU64(u64 v);
  void vLoadU64(u64& v);
  void vStoreI64(i64 v);
  void vLoadI64(i64& v);
  // Four bytes: the value (0 or 1) and three zeros; true when any byte is non-zero.
  void vStoreB(bool v);
  void vLoadB(bool& v);

  // The characters and a terminating 0, no length prefix, at most maxLen bytes (a
  // longer string is cut to maxLen - 1 characters and a 0). Returns the bytes
  // written; 0 for a null string or maxLen 0, or when it did not fit.
  u32 u32StoreString(const u8* s, u32 maxLen);
  // Reads up to and including a 0 byte, at most maxLen bytes; when maxLen bytes hold
  // no 0, s[maxLen - 1] becomes 0 and the rest stays in the stream. Returns the bytes
  // consumed. Past the end: s becomes "" and 0 is returned.
  u32 u32LoadString(u8* s, u32 maxLen);

  // Eight bytes: day, weekday, month, year (u16), hour, minute, second.
  void vStoreMTime(const MTime& t);
  void vLoadMTime(MTime& t);

 private:
  bool bStoreBytes(const u8* p, size_t n);
  bool bLoadBytes(u8* p, size_t n);
  void vStoreLE(u64 v, size_t n);
  u64 u64LoadLE(size_t n);

  u8* m_pCursor;
  u8* m_pStart;
  bool m_bLoading;
  u8* m_pEnd;
  bool m_bFailed;
};
