// The test book: the panel's permanent log of emergency-test results, an
// append-only, wrap-around log of typed, back-linked records in data area 1
// (TestBook.bin), with a cursor that walks the records forwards and backwards
// filtered by a type mask.
//
// The image is 655,360 bytes: ten 64 KiB blocks, block 0 holding only the file
// header, blocks 1-9 the data, each opened by a block header and closed by a
// filler. Integers are little-endian; every record starts on a multiple of 4.
// Records are read in place, and every read is checked against the image, so a
// damaged book ends a walk instead of leading it outside the image.
#pragma once
#include <cstddef>

#include "LTypes.h"
#include "MTime.h"

// Record types.
enum : u32 {
  TESTBOOK_FILEHEADER = 0x01000000,
  TESTBOOK_BLOCKHEADER = 0x02000000,
  TESTBOOK_FILLER = 0x04000000,
  TESTBOOK_TESTENTRY = 0x00000010,
  TESTBOOK_ALL = 0xFFFFFFFF,
};

// Bits of MTestBook::m_u32StoreFlags.
enum : u32 {
  TESTBOOK_STORE_BLOCKCLOSED = 1,
  TESTBOOK_STORE_WRAPPED = 2,
  TESTBOOK_STORE_TESTED = 4,
  TESTBOOK_STORE_WRITTEN = 8,
  TESTBOOK_STORE_KEPT = 16,  // in the book, its file not yet written (see bIsWritePending)
};

// One test result (44 bytes, the layout of the record in the image).
struct TestEntry {
  u32 u32Type;      // TESTBOOK_TESTENTRY
  u32 u32BackLink;  // this record's offset minus the previous one's
  u32 u32Size;      // 44
  u8 u8Marker;      // unset in test entries
  u8 u8Unused1;
  MTime tStamp;  // when the record was written
  u8 u8Kind;     // 1 duration test, 2 function test, 3 communication test
  u8 u8Unused2;
  MTime tTestStart;  // start of the test
  u8 u8Device;       // 0-63 bus A, 64-127 bus B short address + 64
  u8 u8Unused3;
  u16 u16GroupMask;  // the device's groups when the result was stored
  u32 u32Result;     // 0 passed, else the result bits of the test machine
  u32 u32Raw;        // emergency status | failure << 8 | mode << 16 | duration << 24

  TestEntry();
};
static_assert(sizeof(TestEntry) == 44, "a test entry is 44 bytes in the image");
static_assert(offsetof(TestEntry, tStamp) == 14 && offsetof(TestEntry, u8Kind) == 22 &&
                  offsetof(TestEntry, tTestStart) == 24 && offsetof(TestEntry, u8Device) == 32 &&
                  offsetof(TestEntry, u16GroupMask) == 34 && offsetof(TestEntry, u32Result) == 36 &&
                  offsetof(TestEntry, u32Raw) == 40,
              "test entry layout");

class MTestBook {
 public:
  static const u32 kImageSize = 0xA0000;  // ten blocks of 64 KiB
  static const u32 kBlockSize = 0x10000;
  static const u32 kFileHeaderSize = 24;
  static const u32 kBlockHeaderSize = 28;
  static const u32 kFillerSize = 24;

  MTestBook();
  virtual ~MTestBook();
  MTestBook(const MTestBook&) = delete;
  MTestBook& operator=(const MTestBook&) = delete;

  // Loads data area 1 and repairs it: a missing file header is written anew
  // (the data blocks are kept), a book without a block header gets block 1.
  // A file that bIsLoadable refuses is kept aside under another name before
  // anything is written back, and replaced by the part of it bIsLoadable
  // takes (its records up to the first damaged one in each block), so the
  // next start takes the book whole. Puts the cursor on the oldest block.
  // Returns 1.
  int Init();
  virtual bool bIsValidEntryType(u32 type);
  // Whether size bytes at image are a whole book as this panel writes it:
  // exactly 655,360 bytes, the file header at offset 0, at least one block
  // header, every other data block never used (its first word 0 or erased),
  // and in each block a chain of records of valid types whose sizes stay
  // inside the block and whose back-links each point at the record before,
  // up to the erased end of the log (the rest of the block erased) or the
  // filler that closes the block.
  // Reads nothing but the given bytes.
  bool bIsLoadable(const u8* image, u32 size);

  // The word at p; 0 when p is not 4-byte aligned or not inside the image.
  u32 u32GetEntryType(u8* p);
  // p lies in the image, its type is valid and type & mask is non-zero.
  bool bIsValidEntry(u8* p, u32 mask);
  // Block scan: the oldest block header, null when there is none.
  u8* ptSearchOldestBlock();

  u8* tGotoFirstEntry(bool fromFileStart);
  u8* tGotoNextEntry(u32 mask);
  // Newest record matching mask; *count (when not null) := matching records
  // other than block headers and fillers.
  u8* tGotoLastEntry(int* count, u32 mask);
  u8* tGotoPrevEntry(u32 mask);
  int i32GetNumberOfEntries(u32 mask);
  u8* tGotoEntry(int index, u32 mask);
  int i32GetLastIndex(u32 wanted, u32 counted);

  // Appends a record of size bytes (rounded up to a multiple of 4), closing
  // the block when it and a filler would not fit. False when the target is not
  // erased or the book refuses the write (it waits for the restart). A record
  // whose file write failed is stored (true) and waits in the book for the
  // file (TESTBOOK_STORE_KEPT, bIsWritePending).
  bool bGenericStore(u8* record, u32 size);
  // Erases blocks 1-9, opens block 1 and runs Init.
  void vEraseTestBook();

  // The book holds records TestBook.bin does not yet: a write could not
  // replace the file, which keeps the book as it was before. The next write
  // that succeeds, or bWritePending, writes the whole book.
  bool bIsWritePending() const;
  // Writes the book when records wait for the file; true when none wait.
  bool bWritePending();

  u8* m_pu8Cursor;       // the current record
  u8* m_pu8Start;        // first byte of the image (the file header)
  u8* m_pu8End;          // last byte of the image
  u8* m_pu8OldestBlock;  // oldest block header of the last block scan
  u32 m_u32BlockSeq;     // highest block sequence number found or written
  u32 m_u32StoreFlags;   // TESTBOOK_STORE_* of the last store
  u32 m_u32StoreSize;    // size of the last stored record after rounding

 protected:
  // Offset of p in the image, or -1 when p is null or outside it.
  i64 i64Offset(const u8* p) const;
  // Reads the u32 at image offset off; 0 when the word is not inside the image.
  u32 u32WordAt(i64 off) const;
  // A record's type is valid and its size field is one a walk can step by.
  bool bIsWalkable(i64 off);
  void vResetToOldestBlock();
  // The filler before the block header at off, or -1 (see tGotoPrevEntry).
  i64 i64BlockBefore(i64 off, i32 backLink);
  bool bWrite(u32 offset, const u8* data, u32 len, bool erase);
  // Writes a file header, block header or filler; false when it was refused
  // (the image is then unchanged).
  bool bWriteHeader(u32 offset, u32 type, u32 backLink, u32 size, bool erase, u32 seq);
  // The header bytes (28; a file header or filler uses the first 24), stamped now.
  void vComposeHeader(u8* h, u32 type, u32 backLink, u32 size, u32 seq);
  // The record chain of the block at start as the load check reads it: the
  // offset where its records that the check accepts end (the block's end
  // behind a closing filler), -1 when the block has no block header of its
  // own; *whole := the chain ended at the erased end of the log or a filler.
  i64 i64ChainEnd(const u8* image, u32 start, bool* whole);
  // Writes, in one write, the book the load check takes whole: the file
  // header (anew when it is not the panel's own), every block's records up
  // to the first one refused, everything else erased. False when not written.
  bool bWriteLoadablePart();
};

class MTestBook_Varnix : public MTestBook {
 public:
  bool bIsValidEntryType(u32 type) override;

  // Sets type and size and appends the entry; bStore tells whether it was stored.
  void vStore(TestEntry* entry) { (void)bStore(entry); }
  bool bStore(TestEntry* entry);
  // Copies the entry at the cursor and moves the cursor 44 bytes on.
  void vLoad(TestEntry* entry);
  // For a valid test entry: text (if given) := empty, returns its result; else 0.
  u32 u32GetTestResult(u8* entry, u8* text, u32 size);
  bool bGetEntryTypeString(u8* entry, u8* text, u32 size);
  // For a valid test entry: text := its test start (which = 16) or time stamp
  // (any other value) as MTime::GetString with flags, at most size bytes.
  bool bGetEntryDateString(u8* entry, u32 which, u8* text, u32 flags, u32 size);
};
