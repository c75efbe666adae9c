/*
 * Moves values between variables and a caller's byte buffer, which the archive does not own.
 * Numbers are split and joined byte by byte, so the stored form does not depend on the host's byte
 * order. The cursor moves only when an operation succeeds, and nothing here clears m_bFailed once
 * it is set.
 */
#include "MArchive.h"

#include <cstring>

MArchive::MArchive()
    : m_pCursor(nullptr), m_pStart(nullptr), m_bLoading(true), m_pEnd(nullptr), m_bFailed(false) {}

MArchive::MArchive(u8* pBuffer, size_t capacity, bool bLoading)
    : m_pCursor(pBuffer),
      m_pStart(pBuffer),
      m_bLoading(bLoading),
      m_pEnd(pBuffer ? pBuffer + capacity : nullptr),
      m_bFailed(false) {}

bool MArchive::bStoreBytes(const u8* p, size_t n) {
  // The bytes left are compared with n before anything is written: with 3 left, a 4-byte store
  // writes nothing, and a later 1-byte store fails too.
  if (m_bFailed || !m_pCursor || (size_t)(m_pEnd - m_pCursor) < n) {
    m_bFailed = true;
    return false;
  }
  memcpy(m_pCursor, p, n);
  m_pCursor += n;
  return true;
}

bool MArchive::bLoadBytes(u8* p, size_t n) {
  if (m_bFailed || !m_pCursor || (size_t)(m_pEnd - m_pCursor) < n) {
    m_bFailed = true;
    // u64LoadLE and vLoadMTime ignore the result, so they rely on these zeros.
    memset(p, 0, n);
    return false;
  }
  memcpy(p, m_pCursor, n);
  m_pCursor += n;
  return true;
}

// n may be at most 8, the size of b. The value 0x1234 with n = 2 is stored as 34 12.
void MArchive::vStoreLE(u64 v, size_t n) {
  u8 b[8];
  for (size_t i = 0; i < n; ++i) b[i] = (u8)(v >> (8 * i));
  bStoreBytes(b, n);
}

u64 MArchive::u64LoadLE(size_t n) {
  u8 b[8];
  bLoadBytes(b, n);
  u64 v = 0;
  for (size_t i = 0; i < n; ++i) v |= (u64)b[i] << (8 * i);
  return v;
}

void MArchive::vStoreU8(u8 v) { vStoreLE(v, 1); }
void MArchive::vLoadU8(u8& v) { v = (u8)u64LoadLE(1); }
void MArchive::vStoreI8(i8 v) { vStoreLE((u8)v, 1); }
void MArchive::vLoadI8(i8& v) { v = (i8)(u8)u64LoadLE(1); }
void MArchive::vStoreU16(u16 v) { vStoreLE(v, 2); }
void MArchive::vLoadU16(u16& v) { v = (u16)u64LoadLE(2); }
void MArchive::vStoreI16(i16 v) { vStoreLE((u16)v, 2); }
void MArchive::vLoadI16(i16& v) { v = (i16)(u16)u64LoadLE(2); }
void MArchive::vStoreU32(u32 v) { vStoreLE(v, 4); }
void MArchive::vLoadU32(u32& v) { v = (u32)u64LoadLE(4); }
void MArchive::vStoreI32(i32 v) { vStoreLE((u32)v, 4); }
// The cast to the unsigned type of the same width comes first, so FE FF FF FF loads as -2.
void MArchive::vLoadI32(i32& v) { v = (i32)(u32)u64LoadLE(4); }
void MArchive::vStoreU64(u64 v) { vStoreLE(v, 8); }
void MArchive::vLoadU64(u64& v) { v = u64LoadLE(8); }
void MArchive::vStoreI64(i64 v) { vStoreLE((u64)v, 8); }
void MArchive::vLoadI64(i64& v) { v = (i64)u64LoadLE(8); }
void MArchive::vStoreB(bool v) { vStoreLE(v ? 1 : 0, 4); }
void MArchive::vLoadB(bool& v) { v = u64LoadLE(4) != 0; }

u32 MArchive::u32StoreString(const u8* s, u32 maxLen) {
  if (!s || maxLen == 0) return 0;
  size_t len = strnlen((const char*)s, maxLen);
  if (len < maxLen) return bStoreBytes(s, len + 1) ? (u32)(len + 1) : 0;
  // Cut to maxLen - 1 characters and a terminating 0.
  if (m_bFailed || !m_pCursor || (size_t)(m_pEnd - m_pCursor) < maxLen) {
    m_bFailed = true;
    return 0;
  }
  memcpy(m_pCursor, s, maxLen - 1);
  m_pCursor[maxLen - 1] = 0;
  m_pCursor += maxLen;
  return maxLen;
}

u32 MArchive::u32LoadString(u8* s, u32 maxLen) {
  if (!s || maxLen == 0) return 0;
  // A failed archive counts as having no bytes left, which leads to the failure branch below.
  size_t avail = (m_bFailed || !m_pCursor) ? 0 : (size_t)(m_pEnd - m_pCursor);
  size_t limit = avail < maxLen ? avail : maxLen;
  const u8* zero = limit ? (const u8*)memchr(m_pCursor, 0, limit) : nullptr;
  size_t n;
  if (zero) {
    n = (size_t)(zero - m_pCursor) + 1;
  } else if (limit == maxLen) {
    n = maxLen;
  } else {
    // The buffer ends before the terminator or maxLen bytes.
    m_bFailed = true;
    s[0] = 0;
    return 0;
  }
  memcpy(s, m_pCursor, n);
  // Matters when no 0 was found: with maxLen 4, "hello" loads as "hel", and the next load starts
  // at the 'o'.
  s[n - 1] = 0;
  m_pCursor += n;
  return (u32)n;
}

void MArchive::vStoreMTime(const MTime& t) {
  // The year goes low byte first: 2024 (0x07E8) is stored as E8 07.
  const u8 b[8] = {t.u8Day,  t.u8WeekDay, t.u8Month, (u8)t.u16Year, (u8)(t.u16Year >> 8),
                   t.u8Hour, t.u8Minute,  t.u8Second};
  bStoreBytes(b, sizeof b);
}

void MArchive::vLoadMTime(MTime& t) {
  u8 b[8];
  bLoadBytes(b, sizeof b);
  t.u8Day = b[0];
  t.u8WeekDay = b[1];
  t.u8Month = b[2];
  t.u16Year = (u16)(b[3] | (b[4] << 8));
  t.u8Hour = b[5];
  t.u8Minute = b[6];
  t.u8Second = b[7];
}
