// The test book over data area 1: a new book, storing and walking, block
// switches and the wrap to block 1, the walk that restores faulty flags, and
// damaged TestBook.bin files (cut, too long, garbage, absurd record sizes and
// links), which must never lead a walk outside the image and are kept aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MTestBook.h"
#include "TempDir.h"

namespace {

const u32 kImage = MTestBook::kImageSize;
const u32 kBlock = MTestBook::kBlockSize;

// A TestBook.bin image built record by record.
struct BookImage {
  std::vector<u8> img = std::vector<u8>(kImage, 0xFF);

  void Word(u32 off, u32 v) { std::memcpy(&img[off], &v, 4); }
  void Header(u32 off, u32 type, u32 backLink, u32 size, u8 marker = 16) {
    Word(off, type);
    Word(off + 4, backLink);
    Word(off + 8, size);
    img[off + 12] = marker;
    img[off + 13] = 0;
    for (u32 i = 14; i < 22; ++i) img[off + i] = 0;
  }
  void FileHeader() { Header(0, TESTBOOK_FILEHEADER, 0, 24); }
  void BlockHeader(u32 block, u32 seq, u32 backLink) {
    Header(block * kBlock, TESTBOOK_BLOCKHEADER, backLink, 28);
    Word(block * kBlock + 24, seq);
  }
  void Filler(u32 off, u32 backLink, u32 size) { Header(off, TESTBOOK_FILLER, backLink, size); }
  void Entry(u32 off, u32 backLink, u8 device, u32 result) {
    Header(off, TESTBOOK_TESTENTRY, backLink, 44, 0);
    img[off + 22] = 2;
    for (u32 i = 23; i < 44; ++i) img[off + i] = 0;
    img[off + 32] = device;
    Word(off + 36, result);
  }
  // n entries behind the header of block b; returns the offset after the last.
  u32 Entries(u32 block, int n, u8 device = 1) {
    u32 off = block * kBlock + 28;
    for (int k = 0; k < n; ++k, off += 44) Entry(off, k == 0 ? 28 : 44, (u8)(device + k % 100), 0);
    return off;
  }
  // Block b opened and closed by a filler right behind its header.
  void EmptyClosedBlock(u32 block, u32 seq, u32 backLink) {
    BlockHeader(block, seq, backLink);
    Filler(block * kBlock + 28, 28, kBlock - 28);
  }
};

class TestBook : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    vSetHomePath(dir.Path());
    HWSystemInit();
    MTime now;
    now.u16Year = 2026;
    now.u8Month = 5;
    now.u8Day = 4;
    now.u8WeekDay = 2;
    now.u8Hour = 23;
    g_SystemTime = now;
  }
  void TearDown() override { vSetHomePath(""); }

  void WriteFile(const std::vector<u8>& bytes) {
    dir.Write("TestBook.bin", std::string(bytes.begin(), bytes.end()));
  }
  std::string File() { return dir.Read("TestBook.bin"); }
  // Whether the next start takes the book on disk whole: nothing is kept
  // aside and every entry is there.
  void ExpectTakenByTheNextStart() {
    const int entries = book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY);
    MTestBook_Varnix again;
    again.Init();
    EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
    EXPECT_EQ(again.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), entries);
  }
  u32 Off(u8* p) { return (u32)(p - book.m_pu8Start); }
  u32 Word(u32 off) {
    u32 v;
    std::memcpy(&v, book.m_pu8Start + off, 4);
    return v;
  }
  bool Store(u8 device, u32 result) {
    TestEntry e;
    e.u8Kind = 2;
    e.u8Device = device;
    e.u32Result = result;
    return book.bStore(&e);
  }

  TempDir dir;
  MTestBook_Varnix book;
};

// Every walk and reader of the book on whatever it holds: each ends, and each
// record it hands out lies inside the image.
void vWalkEverything(MTestBook_Varnix& b) {
  auto inside = [&](u8* p) { return p >= b.m_pu8Start && p <= b.m_pu8End; };
  int n = -1;
  u8* p = b.tGotoLastEntry(&n, TESTBOOK_ALL);
  ASSERT_TRUE(inside(p));
  EXPECT_GE(n, 0);
  int steps = 0;
  for (; steps < 100000; ++steps) {
    u8* q = b.tGotoPrevEntry(TESTBOOK_ALL);
    ASSERT_TRUE(inside(q));
    b.u32GetTestResult(q, nullptr, 0);
    if (q == p) break;
    p = q;
  }
  EXPECT_LT(steps, 100000) << "a backward walk must end";
  b.tGotoFirstEntry(false);
  for (int i = 0; i < 2000; ++i) {
    u8* before = b.m_pu8Cursor;
    u8* q = b.tGotoNextEntry(TESTBOOK_TESTENTRY);
    ASSERT_TRUE(inside(q));
    u8 text[64];
    b.bGetEntryDateString(q, 16, text, 0x7F, sizeof text);
    if (q == before || !b.bIsValidEntry(q, TESTBOOK_ALL)) break;
  }
  b.tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
  b.i32GetNumberOfEntries(TESTBOOK_ALL);
  b.i32GetLastIndex(TESTBOOK_TESTENTRY, TESTBOOK_ALL);
  for (int i : {0, 1, 7, 5000}) {
    u8* q = b.tGotoEntry(i, TESTBOOK_TESTENTRY);
    if (q) {
      ASSERT_TRUE(inside(q));
    }
  }
  TestEntry e;
  b.tGotoFirstEntry(true);
  b.vLoad(&e);
}

}  // namespace

TEST_F(TestBook, ANewBookOnAMissingFile) {
  ASSERT_EQ(book.Init(), 1);
  EXPECT_EQ(Word(0), (u32)TESTBOOK_FILEHEADER);
  EXPECT_EQ(Word(8), 24u);
  EXPECT_EQ(book.m_pu8Start[12], 16);
  EXPECT_EQ(Word(kBlock), (u32)TESTBOOK_BLOCKHEADER);
  EXPECT_EQ(Word(kBlock + 4), 0u);
  EXPECT_EQ(Word(kBlock + 24), 0u);
  EXPECT_EQ(Off(book.m_pu8Cursor), kBlock);
  EXPECT_EQ(File().size(), (size_t)kImage);
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
  ExpectTakenByTheNextStart();

  int n = -1;
  EXPECT_EQ(Off(book.tGotoLastEntry(&n, TESTBOOK_TESTENTRY)), kBlock);
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(Store(5, 0));
  EXPECT_EQ(Word(kBlock + 28), (u32)TESTBOOK_TESTENTRY);
  EXPECT_EQ(Word(kBlock + 28 + 4), 28u);
  EXPECT_EQ(book.m_u32StoreFlags, (u32)(TESTBOOK_STORE_TESTED | TESTBOOK_STORE_WRITTEN));
  // The stamp is the clock's time, in the image's byte order.
  EXPECT_EQ(book.m_pu8Start[kBlock + 28 + 14 + 2], 23);  // hour
  EXPECT_EQ(book.m_pu8Start[kBlock + 28 + 14 + 3], 4);   // day
}

TEST_F(TestBook, StoredEntriesAreWalkedBothWaysAndSurviveARestart) {
  book.Init();
  for (u8 d : {3, 4, 5}) ASSERT_TRUE(Store(d, d * 10u));

  int n = 0;
  u8* newest = book.tGotoLastEntry(&n, TESTBOOK_TESTENTRY);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(Off(newest), kBlock + 28 + 88);
  EXPECT_EQ(book.u32GetTestResult(newest, nullptr, 0), 50u);
  // The step behind the newest record is the erased position, not a record.
  u8* behind = book.tGotoNextEntry(TESTBOOK_TESTENTRY);
  EXPECT_EQ(Off(behind), kBlock + 28 + 132);
  EXPECT_FALSE(book.bIsValidEntry(behind, TESTBOOK_ALL));

  book.tGotoLastEntry(nullptr, TESTBOOK_ALL);
  std::vector<u32> back;
  for (u8* p = book.m_pu8Cursor;;) {
    back.push_back(Off(p));
    u8* q = book.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    p = q;
  }
  EXPECT_EQ(back, (std::vector<u32>{kBlock + 116, kBlock + 72, kBlock + 28, kBlock}));
  EXPECT_EQ(book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 3);
  EXPECT_EQ(Off(book.tGotoEntry(1, TESTBOOK_TESTENTRY)), kBlock + 72);
  EXPECT_EQ(book.tGotoEntry(3, TESTBOOK_TESTENTRY), nullptr);
  EXPECT_EQ(book.i32GetLastIndex(TESTBOOK_TESTENTRY, TESTBOOK_ALL), 2);

  MTestBook_Varnix again;
  again.Init();
  EXPECT_EQ(again.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 3);
  TestEntry e;
  again.tGotoEntry(2, TESTBOOK_TESTENTRY);
  again.vLoad(&e);
  EXPECT_EQ(e.u8Device, 5);
  EXPECT_EQ(e.u32Result, 50u);
  u8 text[40];
  EXPECT_TRUE(again.bGetEntryDateString(again.tGotoEntry(0, TESTBOOK_TESTENTRY), 0, text, 8 | 32 | 64 | 4 | 2,
                                        sizeof text));
  EXPECT_STREQ((const char*)text, "04.05.2026 23:00");
  ExpectTakenByTheNextStart();
}

// The walk that restores the faulty flags at start-up goes back from the
// newest record and ends at the newest block's header.
TEST_F(TestBook, TheWalkBackFromTheNewestRecordEndsAtItsBlockHeader) {
  BookImage b;
  b.FileHeader();
  b.BlockHeader(1, 0, 0);
  b.Entry(kBlock + 28, 28, 9, 5);
  b.Filler(kBlock + 72, 44, kBlock - 72);
  b.BlockHeader(2, 1, kBlock - 72);
  b.Entry(2 * kBlock + 28, 28, 5, 3);
  b.Entry(2 * kBlock + 72, 44, 7, 1);
  b.Entry(2 * kBlock + 116, 44, 5, 0);
  WriteFile(b.img);
  book.Init();

  std::vector<std::pair<int, u32>> seen;  // device, result, newest first
  u8* p = book.tGotoLastEntry(nullptr, TESTBOOK_ALL);
  while (book.u32GetEntryType(p) == TESTBOOK_TESTENTRY) {
    seen.push_back({p[32], book.u32GetTestResult(p, nullptr, 0)});
    u8* q = book.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    p = q;
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int, u32>>{{5, 0}, {7, 1}, {5, 3}}));
  EXPECT_EQ(book.u32GetEntryType(p), (u32)TESTBOOK_BLOCKHEADER);
  EXPECT_EQ(Off(p), 2 * kBlock);
  // One step further back is the filler of the older block.
  EXPECT_EQ(Off(book.tGotoPrevEntry(TESTBOOK_ALL)), kBlock + 72);
  EXPECT_EQ(book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 4);
}

TEST_F(TestBook, TheEntryThatNoLongerFitsClosesTheBlockAndOpensTheNextErased) {
  BookImage b;
  b.FileHeader();
  b.BlockHeader(1, 0, 0);
  EXPECT_EQ(b.Entries(1, 1488), kBlock + 65500);
  std::fill(b.img.begin() + 2 * kBlock, b.img.begin() + 3 * kBlock, 0x11);
  WriteFile(b.img);
  book.Init();
  ASSERT_TRUE(Store(42, 0));
  EXPECT_EQ(book.m_u32StoreFlags,
            (u32)(TESTBOOK_STORE_BLOCKCLOSED | TESTBOOK_STORE_TESTED | TESTBOOK_STORE_WRITTEN));
  EXPECT_EQ(Word(kBlock + 65500), (u32)TESTBOOK_FILLER);
  EXPECT_EQ(Word(kBlock + 65500 + 8), 36u);
  EXPECT_EQ(Word(2 * kBlock), (u32)TESTBOOK_BLOCKHEADER);
  EXPECT_EQ(Word(2 * kBlock + 4), 36u);
  EXPECT_EQ(Word(2 * kBlock + 24), 1u);
  EXPECT_EQ(Word(2 * kBlock + 28 + 4), 28u);
  EXPECT_EQ(book.m_pu8Start[2 * kBlock + 28 + 32], 42);
  for (u32 off = 2 * kBlock + 72; off < 3 * kBlock; ++off) ASSERT_EQ(book.m_pu8Start[off], 0xFF) << off;
  EXPECT_EQ(book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 1489);
  ExpectTakenByTheNextStart();
}

// A power cut between the two writes of a block switch (the next block is
// opened first, then the filler closes the full one) leaves a book the next
// start takes; the switch is then made again under the same block number,
// and the walk back from the new entry still reaches every older one.
TEST_F(TestBook, ABlockSwitchCutByAPowerFailureIsMadeAgainUnderTheSameNumber) {
  BookImage b;
  b.FileHeader();
  b.BlockHeader(1, 0, 0);
  b.Entries(1, 1488);
  b.BlockHeader(2, 1, 36);  // opened, but block 1 has no filler yet
  WriteFile(b.img);
  book.Init();
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
  ASSERT_TRUE(Store(42, 0));
  EXPECT_EQ(Word(kBlock + 65500), (u32)TESTBOOK_FILLER);
  EXPECT_EQ(Word(2 * kBlock + 24), 1u);
  EXPECT_EQ(book.m_u32BlockSeq, 1u);
  int back = 0;
  u8* p = book.tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
  for (int i = 0; i < 3000; ++i) {
    if (book.u32GetEntryType(p) == TESTBOOK_TESTENTRY) ++back;
    u8* q = book.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    p = q;
  }
  EXPECT_EQ(back, 1489);
  ExpectTakenByTheNextStart();
}

TEST_F(TestBook, AfterBlockNineTheLogWrapsToBlockOneAndBlockTwoIsTheOldest) {
  BookImage b;
  b.FileHeader();
  for (u32 blk = 1; blk <= 8; ++blk) b.EmptyClosedBlock(blk, blk - 1, blk == 1 ? 0 : kBlock - 28);
  b.BlockHeader(9, 8, kBlock - 28);
  b.Entries(9, 1488);
  WriteFile(b.img);
  book.Init();
  EXPECT_EQ(Off(book.m_pu8OldestBlock), kBlock);
  ASSERT_TRUE(Store(7, 4));
  EXPECT_EQ(book.m_u32StoreFlags, (u32)(TESTBOOK_STORE_BLOCKCLOSED | TESTBOOK_STORE_WRAPPED |
                                        TESTBOOK_STORE_TESTED | TESTBOOK_STORE_WRITTEN));
  EXPECT_EQ(Word(kBlock + 24), 9u);
  EXPECT_EQ(Word(kBlock + 4), 36u);
  EXPECT_EQ(Off(book.ptSearchOldestBlock()), 2 * kBlock);
  EXPECT_EQ(book.m_u32BlockSeq, 9u);

  // Back from block 1's header the walk goes on at the filler that closed
  // block 9, and it ends at the oldest block's header: every record is
  // reached newest first too.
  u8* newest = book.tGotoLastEntry(nullptr, TESTBOOK_ALL);
  EXPECT_EQ(Off(newest), kBlock + 28);
  u8* header = book.tGotoPrevEntry(TESTBOOK_ALL);
  EXPECT_EQ(Off(header), kBlock);
  EXPECT_EQ(Off(book.tGotoPrevEntry(TESTBOOK_ALL)), kImage - 36);
  EXPECT_EQ(Off(book.tGotoPrevEntry(TESTBOOK_TESTENTRY)), kImage - 36 - 44);
  int entries = 1;
  u8* p = book.tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
  for (int i = 0; i < 20000; ++i) {
    u8* q = book.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    if (book.u32GetEntryType(q) == TESTBOOK_TESTENTRY) ++entries;
    p = q;
  }
  EXPECT_EQ(Off(p), 2 * kBlock) << "the walk ends at the oldest block";
  EXPECT_EQ(entries, 1489);
  // Forward from the oldest block every record is still reached.
  EXPECT_EQ(book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 1489);
  ExpectTakenByTheNextStart();
}

TEST_F(TestBook, AFileHeaderDamagedAloneIsRewrittenAndTheEntriesKept) {
  BookImage b;
  b.FileHeader();
  b.Word(0, 0x12345678);
  b.BlockHeader(1, 0, 0);
  b.Entries(1, 3);
  WriteFile(b.img);
  book.Init();
  EXPECT_EQ(Word(0), (u32)TESTBOOK_FILEHEADER);
  EXPECT_EQ(book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 3);
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "TestBook.bin.damaged.1");
  EXPECT_EQ(dir.Read("TestBook.bin.damaged.1"), std::string(b.img.begin(), b.img.end()));
  EXPECT_EQ(File().substr(0, 4), std::string("\0\0\0\1", 4));
}

TEST_F(TestBook, DamagedFilesNeverLeadAWalkOutsideTheImageAndAreKeptAside) {
  BookImage good;
  good.FileHeader();
  good.BlockHeader(1, 0, 0);
  good.Entries(1, 3);

  std::mt19937 rng(7);
  std::vector<u8> garbage(kImage);
  for (u8& c : garbage) c = (u8)rng();

  struct Case {
    const char* what;
    std::vector<u8> bytes;
    bool keptAside;
    int entriesAfter;  // test entries the book holds after Init, -1 = any
  };
  std::vector<Case> cases;
  cases.push_back({"cut short", std::vector<u8>(good.img.begin(), good.img.begin() + 70000), true, 3});
  {
    std::vector<u8> longer = good.img;
    longer.resize(kImage + 100, 0x5A);
    cases.push_back({"too long", longer, true, 3});
  }
  cases.push_back({"garbage", garbage, true, -1});
  cases.push_back({"zeros", std::vector<u8>(kImage, 0), true, 0});
  cases.push_back({"a few bytes", std::vector<u8>{1, 0, 0}, true, 0});
  {
    std::vector<u8> g = garbage;
    std::memcpy(g.data(), good.img.data(), 24);  // a valid file header over garbage
    cases.push_back({"garbage behind a file header", g, true, -1});
  }
  auto withEntry = [&](const char* what, u32 size, u32 backLink) {
    BookImage b = good;
    b.Entry(kBlock + 28 + 132, 44, 9, 0);
    b.Word(kBlock + 28 + 132 + 8, size);
    b.Word(kBlock + 28 + 132 + 4, backLink);
    cases.push_back({what, b.img, true, 3});
  };
  {
    // Behind the erased end of the log, bytes that were never erased: a store
    // would make them part of the log.
    BookImage b = good;
    b.Entry(kBlock + 28 + 132 + 48, 44, 9, 0);
    cases.push_back({"written bytes behind the end of the log", b.img, true, 3});
  }
  withEntry("size 0", 0, 44);
  withEntry("size 3", 3, 44);
  withEntry("size past the image", 0x7FFFFFF0, 44);
  withEntry("unaligned size", 45, 44);
  withEntry("negative back-link", 44, 0xFFFFFFF0);
  withEntry("back-link past the start", 44, 0x00F00000);
  withEntry("unaligned back-link", 44, 46);
  {
    // Every block full and closed: a forward walk would go round for ever.
    BookImage b;
    b.FileHeader();
    for (u32 blk = 1; blk <= 9; ++blk) b.EmptyClosedBlock(blk, blk - 1, blk == 1 ? 0 : kBlock - 28);
    cases.push_back({"a ring of full blocks", b.img, false, 0});
  }
  {
    // The last record starts in the image's final word.
    BookImage b;
    b.FileHeader();
    for (u32 blk = 1; blk <= 8; ++blk) b.EmptyClosedBlock(blk, blk - 1, blk == 1 ? 0 : kBlock - 28);
    b.BlockHeader(9, 8, kBlock - 28);
    b.Filler(9 * kBlock + 28, 28, kBlock - 32);
    b.Word(kImage - 4, TESTBOOK_TESTENTRY);
    cases.push_back({"a record at the image's end", b.img, true, -1});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir d;
    vSetHomePath(d.Path());
    HWSystemInit();
    d.Write("TestBook.bin", std::string(c.bytes.begin(), c.bytes.end()));
    MTestBook_Varnix b;
    ASSERT_EQ(b.Init(), 1);
    EXPECT_EQ(d.Exists("TestBook.bin.damaged.1"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(d.Read("TestBook.bin.damaged.1"), std::string(c.bytes.begin(), c.bytes.end()));
    }
    u32 header;
    std::memcpy(&header, b.m_pu8Start, 4);
    EXPECT_EQ(header, (u32)TESTBOOK_FILEHEADER);
    if (c.entriesAfter >= 0) {
      EXPECT_EQ(b.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), c.entriesAfter);
    }
    vWalkEverything(b);
    TestEntry e;
    e.u8Device = 1;
    // Stored or refused, never written over a record; into the book that
    // replaced a kept-aside file, always stored.
    const bool stored = b.bStore(&e);
    if (c.keptAside) {
      EXPECT_TRUE(stored);
    }
    vWalkEverything(b);
    // The next start takes that book whole: nothing more is kept aside and
    // the result stored after the damage is still there.
    const int entries = b.i32GetNumberOfEntries(TESTBOOK_TESTENTRY);
    MTestBook_Varnix again;
    again.Init();
    EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
    EXPECT_FALSE(d.Exists("TestBook.bin.damaged.2"));
    EXPECT_EQ(again.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), entries);
  }
}

TEST_F(TestBook, AStoreOverBytesThatAreNotErasedIsRefusedAndOneTheFileCannotTakeWaitsInTheBook) {
  BookImage b;
  b.FileHeader();
  b.BlockHeader(1, 0, 0);
  u32 end = b.Entries(1, 2);
  WriteFile(b.img);
  book.Init();
  // (No file the start takes holds such bytes: they are put into the image.)
  std::fill(book.m_pu8Start + end, book.m_pu8Start + end + 200, 0x11);
  EXPECT_FALSE(Store(1, 0));
  EXPECT_EQ(book.m_pu8Start[end], 0x11);
  EXPECT_EQ(book.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 2);

  // The file cannot be replaced: the file is kept, and the store goes into
  // the book all the same, for an entry and for the block switch before it
  // alike; once the file can be written, the next store (or bWritePending)
  // writes the whole book, each record once, and a restart reads it whole.
  for (bool full : {false, true}) {
    for (bool byNextStore : {true, false}) {
      SCOPED_TRACE(std::string(full ? "block switch" : "entry") + (byNextStore ? ", next store" : ", retry"));
      TempDir d;
      vSetHomePath(d.Path());
      HWSystemInit();
      if (full) {
        BookImage f;
        f.FileHeader();
        f.BlockHeader(1, 0, 0);
        f.Entries(1, 1488);
        d.Write("TestBook.bin", std::string(f.img.begin(), f.img.end()));
      }
      MTestBook_Varnix fresh;
      fresh.Init();
      const std::string before = d.Read("TestBook.bin");
      const int entries = fresh.i32GetNumberOfEntries(TESTBOOK_TESTENTRY);
      ::mkdir(d.File("TestBook.bin.new").c_str(), 0755);
      TestEntry e;
      e.u8Device = 3;
      EXPECT_TRUE(fresh.bStore(&e));
      EXPECT_TRUE(fresh.m_u32StoreFlags & TESTBOOK_STORE_KEPT);
      EXPECT_TRUE(fresh.bIsWritePending());
      EXPECT_EQ(d.Read("TestBook.bin"), before);
      EXPECT_EQ(fresh.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), entries + 1);
      EXPECT_TRUE(fresh.bIsLoadable(fresh.m_pu8Start, kImage));
      EXPECT_FALSE(fresh.bWritePending());
      ::rmdir(d.File("TestBook.bin.new").c_str());
      e.u8Device = 4;
      if (byNextStore)
        EXPECT_TRUE(fresh.bStore(&e));
      else
        EXPECT_TRUE(fresh.bWritePending());
      EXPECT_FALSE(fresh.bIsWritePending());
      const int stored = entries + (byNextStore ? 2 : 1);
      EXPECT_EQ(fresh.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), stored);
      MTestBook_Varnix again;
      again.Init();
      EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
      EXPECT_EQ(again.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), stored);
      TestEntry last;
      again.tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
      again.vLoad(&last);
      EXPECT_EQ(last.u8Device, byNextStore ? 4 : 3);
    }
  }
}

TEST_F(TestBook, TheStepBackOverTheWrapIsTakenOnlyToTheFillerOfTheBlockBefore) {
  // Block 1 (seq 9) newest after a wrap; its back-link names the filler that
  // closed block 9. The step is refused when block 9 is not the block before.
  struct Case {
    const char* what;
    u32 seq9;        // sequence of block 9
    u32 fillerSize;  // size of the filler at the end of block 9
    u32 backLink;    // block 1's back-link
    bool crosses;
  };
  const Case cases[] = {
      {"the block before", 8, 36, 36, true},
      {"block 9 is newer", 10, 36, 36, false},
      {"block 9 is much older", 3, 36, 36, false},
      {"the filler has another size", 8, 40, 36, false},
      {"the link misses the filler", 8, 36, 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BookImage b;
    b.FileHeader();
    b.BlockHeader(1, 9, c.backLink);
    b.Entry(kBlock + 28, 28, 3, 0);
    for (u32 blk = 2; blk <= 8; ++blk) b.EmptyClosedBlock(blk, blk - 1, kBlock - 28);
    b.BlockHeader(9, c.seq9, kBlock - 28);
    b.Entry(9 * kBlock + 28, 28, 4, 0);
    b.Filler(kImage - c.fillerSize, kImage - c.fillerSize - 9 * kBlock - 28, c.fillerSize);
    WriteFile(b.img);
    book.Init();
    u8* newest = book.tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
    EXPECT_EQ(Off(book.tGotoPrevEntry(TESTBOOK_TESTENTRY)), c.crosses ? 9 * kBlock + 28 : Off(newest));
    vWalkEverything(book);
  }
}
