#include "MTestBook.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "LFlashFile.h"
#include "LTrace.h"

namespace {

// The smallest record: the common header (22 bytes) rounded up to a word.
const u32 kMinRecordSize = 24;
// A forward walk steps at least kMinRecordSize bytes and wraps to block 1 only
// at the image's end, so a walk that visits more records than this has gone
// round a damaged book and is ended.
const int kMaxWalkSteps = (int)(MTestBook::kImageSize / kMinRecordSize) + 1;
const u8 kHeaderMarker = 16;

MTime tNow() {
  MTime t;
  t.vGetSystemTime();
  return t;
}

void vPutU32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

}  // namespace

TestEntry::TestEntry() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

MTestBook::MTestBook()
    : m_pu8Cursor(nullptr),
      m_pu8Start(nullptr),
      m_pu8End(nullptr),
      m_pu8OldestBlock(nullptr),
      m_u32BlockSeq(0),
      m_u32StoreFlags(0),
      m_u32StoreSize(0) {}

MTestBook::~MTestBook() {}

bool MTestBook::bIsValidEntryType(u32 type) {
  return type == TESTBOOK_FILEHEADER || type == TESTBOOK_BLOCKHEADER || type == TESTBOOK_FILLER;
}

i64 MTestBook::i64Offset(const u8* p) const {
  if (!p || !m_pu8Start) return -1;
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const uintptr_t s = reinterpret_cast<uintptr_t>(m_pu8Start);
  if (a < s || a - s >= kImageSize) return -1;
  return (i64)(a - s);
}

u32 MTestBook::u32WordAt(i64 off) const {
  if (!m_pu8Start || off < 0 || off + 4 > (i64)kImageSize) return 0;
  u32 v;
  std::memcpy(&v, m_pu8Start + off, 4);
  return v;
}

u32 MTestBook::u32GetEntryType(u8* p) {
  const i64 off = i64Offset(p);
  if (off < 0 || (off & 3)) return 0;
  return u32WordAt(off);
}

bool MTestBook::bIsValidEntry(u8* p, u32 mask) {
  const u32 type = u32GetEntryType(p);
  return bIsValidEntryType(type) && (type & mask) != 0;
}

// A record a walk can step over: a valid type, a size that holds at least a
// header and does not run past the image's end (a filler closing block 9 ends
// exactly there).
bool MTestBook::bIsWalkable(i64 off) {
  if (off < 0 || (off & 3) || !bIsValidEntryType(u32WordAt(off))) return false;
  const u32 size = u32WordAt(off + 8);
  return size >= kMinRecordSize && (u64)off + size <= kImageSize;
}

u8* MTestBook::ptSearchOldestBlock() {
  if (!m_pu8Start) return nullptr;
  u8* oldest = nullptr;
  u32 oldestSeq = 0;
  bool any = false;
  for (u32 b = 1; b < kImageSize / kBlockSize; ++b) {
    const i64 off = (i64)b * kBlockSize;
    if (u32WordAt(off) != TESTBOOK_BLOCKHEADER) continue;
    const u32 seq = u32WordAt(off + 24);
    if (!any || seq > m_u32BlockSeq) m_u32BlockSeq = seq;
    any = true;
    if (seq != 0xFFFFFFFF && (!oldest || seq < oldestSeq)) {
      oldest = m_pu8Start + off;
      oldestSeq = seq;
    }
  }
  return oldest;
}

void MTestBook::vResetToOldestBlock() {
  if (!m_pu8Start) return;
  u8* oldest = ptSearchOldestBlock();
  m_pu8OldestBlock = oldest ? oldest : m_pu8Start + kBlockSize;
  m_pu8Cursor = m_pu8OldestBlock;
}

bool MTestBook::bWrite(u32 offset, const u8* data, u32 len, bool erase) {
  // A write the file could not take is in the book all the same: the image
  // keeps it and the platform writes it with the next write that succeeds.
  const int r = FlashFile_BlockWrite(1, offset, data, len, erase);
  if (r == FLASH_WRITE_KEPT) m_u32StoreFlags |= TESTBOOK_STORE_KEPT;
  return r == 1 || r == FLASH_WRITE_KEPT;
}

bool MTestBook::bIsWritePending() const { return FlashFile_IsWritePending(1); }

bool MTestBook::bWritePending() { return FlashFile_WritePending(1) == 1; }

bool MTestBook::bWriteHeader(u32 offset, u32 type, u32 backLink, u32 size, bool erase, u32 seq) {
  u8 h[kBlockHeaderSize];
  vComposeHeader(h, type, backLink, size, seq);
  return bWrite(offset, h, type == TESTBOOK_BLOCKHEADER ? kBlockHeaderSize : kFillerSize, erase);
}

void MTestBook::vComposeHeader(u8* h, u32 type, u32 backLink, u32 size, u32 seq) {
  std::memset(h, 0, kBlockHeaderSize);
  vPutU32(h, type);
  vPutU32(h + 4, backLink);
  vPutU32(h + 8, size);
  h[12] = kHeaderMarker;
  const MTime now = tNow();
  std::memcpy(h + 14, &now, sizeof(tagMTIME));
  if (type == TESTBOOK_BLOCKHEADER) vPutU32(h + 24, seq);
}

int MTestBook::Init() {
  m_pu8Start = FlashFile_Open(1, 1, nullptr);
  m_pu8End = m_pu8Start + kImageSize - 1;
  m_pu8Cursor = m_pu8Start;

  // A file that is not a whole book as this panel writes it is kept aside
  // before the first write replaces it. The book that takes its place is one
  // the next start takes whole: what of the file the check accepts stays,
  // the rest is erased, so results stored from now on survive every restart.
  const i64 fileSize = FlashFile_GetLoadedFileSize(1);
  if (fileSize >= 0 && (fileSize != (i64)kImageSize || !bIsLoadable(m_pu8Start, kImageSize))) {
    FlashFile_KeepAside(1);
    if (!bWriteLoadablePart())
      std::fprintf(stderr, "[test book] the book that replaces the damaged one could not be written\n");
  }

  if (u32WordAt(0) != TESTBOOK_FILEHEADER) {
    debugmsg("Invalid Testbook Header! -> erasing Testbook....");
    bWriteHeader(0, TESTBOOK_FILEHEADER, 0, kFileHeaderSize, true, 0);
  }
  u8* oldest = ptSearchOldestBlock();
  if (!oldest) {
    bWriteHeader(kBlockSize, TESTBOOK_BLOCKHEADER, 0, kBlockHeaderSize, true, 0);
    oldest = m_pu8Start + kBlockSize;
    m_u32BlockSeq = 0;
  }
  m_pu8OldestBlock = oldest;
  m_pu8Cursor = oldest;
  return 1;
}

i64 MTestBook::i64ChainEnd(const u8* image, u32 start, bool* whole) {
  auto word = [image](u32 off) {
    u32 v;
    std::memcpy(&v, image + off, 4);
    return v;
  };
  *whole = false;
  if (word(start) != TESTBOOK_BLOCKHEADER || word(start + 8) != kBlockHeaderSize) return -1;
  const u32 end = start + kBlockSize;
  u32 p = start + kBlockHeaderSize;
  u32 prevSize = kBlockHeaderSize;
  while (p < end) {
    const u32 type = word(p);
    if (type == 0xFFFFFFFF) {
      // The end of the log: the rest of the block is erased, as every store
      // behind it takes bytes that were never written.
      for (u32 q = p; q < end; ++q)
        if (image[q] != 0xFF) return p;
      *whole = true;
      return p;
    }
    if (type == TESTBOOK_FILEHEADER || type == TESTBOOK_BLOCKHEADER || !bIsValidEntryType(type)) return p;
    const u32 recSize = word(p + 8);
    if (word(p + 4) != prevSize || recSize < kMinRecordSize || (recSize & 3) || recSize > end - p) return p;
    if (type == TESTBOOK_FILLER) {
      if (p + recSize != end) return p;  // a filler closes its block
      *whole = true;
      return end;
    }
    if (end - p - recSize < kFillerSize) return p;  // a record always leaves room for the closing filler
    prevSize = recSize;
    p += recSize;
  }
  return p;
}

bool MTestBook::bIsLoadable(const u8* image, u32 size) {
  if (!image || size != kImageSize) return false;
  u32 h[3];
  std::memcpy(h, image, sizeof h);
  if (h[0] != TESTBOOK_FILEHEADER || h[1] != 0 || h[2] != kFileHeaderSize) return false;
  bool anyBlock = false;
  for (u32 start = kBlockSize; start < kImageSize; start += kBlockSize) {
    u32 first;
    std::memcpy(&first, image + start, 4);
    if (first == 0 || first == 0xFFFFFFFF) continue;  // a block the log never reached
    bool whole = false;
    if (i64ChainEnd(image, start, &whole) < 0 || !whole) return false;
    anyBlock = true;
  }
  return anyBlock;
}

bool MTestBook::bWriteLoadablePart() {
  std::vector<u8> book(m_pu8Start, m_pu8Start + kImageSize);
  // Block 0 holds the file header only; a header that is not the panel's own
  // is written anew.
  u32 h[3];
  std::memcpy(h, book.data(), sizeof h);
  if (h[0] != TESTBOOK_FILEHEADER || h[1] != 0 || h[2] != kFileHeaderSize) {
    u8 header[kBlockHeaderSize];
    vComposeHeader(header, TESTBOOK_FILEHEADER, 0, kFileHeaderSize, 0);
    std::memcpy(book.data(), header, kFileHeaderSize);
  }
  std::memset(book.data() + kFileHeaderSize, 0xFF, kBlockSize - kFileHeaderSize);
  // Each data block keeps its records up to the first one the check refuses;
  // the rest of it, and every block that does not begin with a block header,
  // is erased.
  bool anyBlock = false;
  for (u32 start = kBlockSize; start < kImageSize; start += kBlockSize) {
    bool whole = false;
    const i64 end = i64ChainEnd(book.data(), start, &whole);
    const u32 keep = end < 0 ? start : (u32)end;
    if (end >= 0) anyBlock = true;
    std::memset(book.data() + keep, 0xFF, start + kBlockSize - keep);
  }
  if (!anyBlock) {
    u8 header[kBlockHeaderSize];
    vComposeHeader(header, TESTBOOK_BLOCKHEADER, 0, kBlockHeaderSize, 0);
    std::memcpy(book.data() + kBlockSize, header, kBlockHeaderSize);
  }
  return bIsLoadable(book.data(), kImageSize) && bWrite(0, book.data(), kImageSize, false);
}

u8* MTestBook::tGotoFirstEntry(bool fromFileStart) {
  if (fromFileStart)
    m_pu8Cursor = m_pu8Start;
  else
    vResetToOldestBlock();
  return m_pu8Cursor;
}

u8* MTestBook::tGotoNextEntry(u32 mask) {
  if (!bIsValidEntry(m_pu8Cursor, TESTBOOK_ALL)) vResetToOldestBlock();
  i64 p = i64Offset(m_pu8Cursor);
  for (int step = 0; step < kMaxWalkSteps; ++step) {
    if (!bIsWalkable(p)) break;
    p += u32WordAt(p + 8);
    if (p >= (i64)kImageSize) p = kBlockSize;  // the log wraps to block 1, never to block 0
    p = (p + 3) & ~(i64)3;
    const u32 type = u32WordAt(p);
    if (type & mask) {
      m_pu8Cursor = m_pu8Start + p;
      return m_pu8Cursor;
    }
    if (!bIsValidEntryType(type)) break;  // the end of the log
  }
  return m_pu8Cursor;
}

u8* MTestBook::tGotoLastEntry(int* count, u32 mask) {
  if (mask != TESTBOOK_ALL || !bIsValidEntry(m_pu8Cursor, TESTBOOK_ALL)) vResetToOldestBlock();
  if (!bIsValidEntry(m_pu8Cursor, TESTBOOK_ALL)) {
    if (count) *count = 0;
    return m_pu8Cursor;
  }
  auto bCounts = [](u32 type) { return type != TESTBOOK_BLOCKHEADER && type != TESTBOOK_FILLER; };
  u8* last = m_pu8Cursor;
  u32 type = u32GetEntryType(last);
  int n = ((type & mask) && bCounts(type)) ? 1 : 0;
  for (int step = 0; step < kMaxWalkSteps; ++step) {
    u8* before = m_pu8Cursor;
    tGotoNextEntry(TESTBOOK_ALL);
    if (m_pu8Cursor == before || !bIsValidEntry(m_pu8Cursor, TESTBOOK_ALL)) break;
    type = u32GetEntryType(m_pu8Cursor);
    if (type & mask) {
      last = m_pu8Cursor;
      if (bCounts(type)) ++n;
    }
  }
  m_pu8Cursor = last;
  if (count) *count = n;
  return m_pu8Cursor;
}

u8* MTestBook::tGotoPrevEntry(u32 mask) {
  if (!bIsValidEntry(m_pu8Cursor, TESTBOOK_ALL)) {
    vResetToOldestBlock();
    return m_pu8Cursor;
  }
  i64 p = i64Offset(m_pu8Cursor);
  for (int step = 0; step < kMaxWalkSteps; ++step) {
    const i32 backLink = (i32)u32WordAt(p + 4);
    if (backLink < 1) return m_pu8Cursor;
    if (u32WordAt(p) == TESTBOOK_BLOCKHEADER) {
      p = i64BlockBefore(p, backLink);
      if (p < 0) return m_pu8Cursor;
    } else {
      // Inside a block back-links point strictly backwards.
      p -= backLink;
      if (p < 0) return m_pu8Cursor;
    }
    const u32 type = u32GetEntryType(m_pu8Start + p);
    if (!bIsValidEntryType(type)) return m_pu8Cursor;
    if (type & mask) break;
  }
  if (!(u32GetEntryType(m_pu8Start + p) & mask)) return m_pu8Cursor;
  m_pu8Cursor = m_pu8Start + p;
  return m_pu8Cursor;
}

// From the block header at off back to the filler that closed the block
// written before it. After the log has wrapped, that block lies at the end of
// the image (block 9 before block 1). The step is taken only when the filler
// is there, ends its block and that block's sequence is one less, so a walk
// stops at the oldest block instead of running on into newer records.
i64 MTestBook::i64BlockBefore(i64 off, i32 backLink) {
  const i64 block = off / kBlockSize;
  if (block < 1 || off != block * kBlockSize) return -1;
  const i64 prevBlock = block == 1 ? (i64)(kImageSize / kBlockSize) - 1 : block - 1;
  if (prevBlock == block) return -1;
  const i64 prevEnd = (prevBlock + 1) * kBlockSize;
  const i64 filler = prevEnd - backLink;
  if (filler < prevBlock * kBlockSize + (i64)kBlockHeaderSize) return -1;
  if (u32WordAt(filler) != TESTBOOK_FILLER || u32WordAt(filler + 8) != (u32)backLink) return -1;
  const i64 prevHeader = prevBlock * kBlockSize;
  const u32 seq = u32WordAt(off + 24);
  if (u32WordAt(prevHeader) != TESTBOOK_BLOCKHEADER || seq == 0 || u32WordAt(prevHeader + 24) != seq - 1)
    return -1;
  return filler;
}

int MTestBook::i32GetNumberOfEntries(u32 mask) {
  u8* keep = m_pu8Cursor;
  vResetToOldestBlock();
  int n = 0;
  tGotoLastEntry(&n, mask);
  m_pu8Cursor = keep;
  return n;
}

u8* MTestBook::tGotoEntry(int index, u32 mask) {
  if (index < 0) return nullptr;
  vResetToOldestBlock();
  for (int i = 0; i <= index; ++i) {
    u8* before = m_pu8Cursor;
    tGotoNextEntry(mask);
    // A step that found nothing further leaves the cursor where it was.
    if (m_pu8Cursor == before) return nullptr;
    const u32 type = u32GetEntryType(m_pu8Cursor);
    if (type == 0 || !bIsValidEntryType(type)) return nullptr;
  }
  return m_pu8Cursor;
}

int MTestBook::i32GetLastIndex(u32 wanted, u32 counted) {
  u8* keep = m_pu8Cursor;
  vResetToOldestBlock();
  int index = 0, result = -1;
  for (int step = 0; step < kMaxWalkSteps; ++step) {
    const u32 type = u32GetEntryType(m_pu8Cursor);
    if (type == 0 || !bIsValidEntryType(type)) break;
    if (type != TESTBOOK_BLOCKHEADER && type != TESTBOOK_FILLER && (type & counted)) {
      if (type & wanted) result = index;
      ++index;
    }
    u8* before = m_pu8Cursor;
    tGotoNextEntry(TESTBOOK_ALL);
    if (m_pu8Cursor == before) break;
  }
  m_pu8Cursor = keep;
  return result;
}

bool MTestBook::bGenericStore(u8* record, u32 size) {
  m_u32StoreFlags = 0;
  // A record holds at least the common header and fits a fresh block behind
  // its block header together with the closing filler.
  if (!record || !m_pu8Start || size < kMinRecordSize ||
      size > kBlockSize - kBlockHeaderSize - kFillerSize - 4)
    return false;
  const i64 prev = i64Offset(tGotoLastEntry(nullptr, TESTBOOK_ALL));
  i64 pos = i64Offset(tGotoNextEntry(TESTBOOK_ALL));
  if (prev < 0 || pos <= prev) return false;  // no erased position behind the newest record

  size = (size + 3) & ~3u;
  vPutU32(record + 4, (u32)(pos - prev));
  vPutU32(record + 8, size);
  m_u32StoreSize = size;
  const MTime now = tNow();
  std::memcpy(record + 14, &now, sizeof(tagMTIME));

  auto bErased = [this](i64 off, u32 n) {
    for (u32 i = 0; i < n; ++i)
      if (m_pu8Start[off + i] != 0xFF) return false;
    return true;
  };

  const i64 boundary = (pos / kBlockSize + 1) * kBlockSize;
  if (boundary <= pos + (i64)kFillerSize + size) {
    // Close the block with a filler and open the next one (block 1 after the
    // last), erased. The filler goes only onto erased bytes.
    // The next block is opened first: should the filler then not be
    // written, the log still ends in the block before, and the next store
    // opens the new block again; a filler with no block behind it would lead
    // the walks into whatever that block held.
    if (pos + (i64)kFillerSize > boundary || !bErased(pos, kFillerSize)) return false;
    m_u32StoreFlags |= TESTBOOK_STORE_BLOCKCLOSED;
    const u32 fillerSize = (u32)(boundary - pos);
    i64 next = boundary;
    if (next == (i64)kImageSize) {
      next = kBlockSize;
      m_u32StoreFlags |= TESTBOOK_STORE_WRAPPED;
    }
    // The new block follows the one it closes: a block opened before a
    // power cut took the filler is opened again under the same number, so
    // the walk back from it still crosses into the block before.
    const i64 closing = pos / kBlockSize * kBlockSize;
    const u32 seq =
        u32WordAt(closing) == TESTBOOK_BLOCKHEADER ? u32WordAt(closing + 24) + 1 : m_u32BlockSeq + 1;
    if (!bWriteHeader((u32)next, TESTBOOK_BLOCKHEADER, fillerSize, kBlockHeaderSize, true, seq)) return false;
    if (!bWriteHeader((u32)pos, TESTBOOK_FILLER, (u32)(pos - prev), fillerSize, false, 0)) return false;
    m_u32BlockSeq = std::max(m_u32BlockSeq, seq);
    vPutU32(record + 4, kBlockHeaderSize);
    pos = next + kBlockHeaderSize;
    m_pu8Cursor = m_pu8Start + pos;
  }

  if (m_pu8Start[pos] != 0xFF) return false;
  m_u32StoreFlags |= TESTBOOK_STORE_TESTED;
  if (pos + size > kImageSize || !bErased(pos, size)) return false;
  if (!bWrite((u32)pos, record, size, false)) return false;
  m_u32StoreFlags |= TESTBOOK_STORE_WRITTEN;
  return true;
}

void MTestBook::vEraseTestBook() {
  // One write of the whole book, blocks 1-9 erased and block 1 opened, so a
  // power cut leaves the old book or the empty one and the start after it
  // takes either whole.
  if (m_pu8Start) {
    std::vector<u8> book(m_pu8Start, m_pu8Start + kImageSize);
    std::memset(book.data() + kBlockSize, 0xFF, kImageSize - kBlockSize);
    u8 header[kBlockHeaderSize];
    vComposeHeader(header, TESTBOOK_BLOCKHEADER, 0, kBlockHeaderSize, 0);
    std::memcpy(book.data() + kBlockSize, header, kBlockHeaderSize);
    bWrite(0, book.data(), kImageSize, false);
  }
  Init();
}

bool MTestBook_Varnix::bIsValidEntryType(u32 type) {
  return type == TESTBOOK_TESTENTRY || MTestBook::bIsValidEntryType(type);
}

bool MTestBook_Varnix::bStore(TestEntry* entry) {
  if (!entry) return false;
  entry->u32Type = TESTBOOK_TESTENTRY;
  entry->u32Size = sizeof(TestEntry);
  return bGenericStore(reinterpret_cast<u8*>(entry), sizeof(TestEntry));
}

void MTestBook_Varnix::vLoad(TestEntry* entry) {
  const i64 off = i64Offset(m_pu8Cursor);
  if (!entry || off < 0 || off + (i64)sizeof(TestEntry) > (i64)kImageSize) return;
  std::memcpy(static_cast<void*>(entry), m_pu8Cursor, sizeof(TestEntry));
  m_pu8Cursor += sizeof(TestEntry);
}

namespace {
// A test entry whose 44 bytes lie inside the image.
bool bWholeEntry(MTestBook& book, u8* entry) {
  return book.bIsValidEntry(entry, TESTBOOK_TESTENTRY) && entry + sizeof(TestEntry) <= book.m_pu8End + 1;
}
}  // namespace

u32 MTestBook_Varnix::u32GetTestResult(u8* entry, u8* text, u32 size) {
  if (!bWholeEntry(*this, entry)) return 0;
  if (text && size) text[0] = 0;
  u32 result;
  std::memcpy(&result, entry + offsetof(TestEntry, u32Result), 4);
  return result;
}

bool MTestBook_Varnix::bGetEntryTypeString(u8* entry, u8* text, u32 size) {
  if (!bWholeEntry(*this, entry)) return false;
  if (text && size) text[0] = 0;
  return true;
}

bool MTestBook_Varnix::bGetEntryDateString(u8* entry, u32 which, u8* text, u32 flags, u32 size) {
  if (!bWholeEntry(*this, entry)) return false;
  MTime t;
  std::memcpy(static_cast<void*>(&t),
              entry + (which == 16 ? offsetof(TestEntry, tTestStart) : offsetof(TestEntry, tStamp)),
              sizeof(tagMTIME));
  t.GetString(text, flags, size);
  return true;
}
