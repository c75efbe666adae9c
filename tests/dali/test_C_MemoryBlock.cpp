// The memory image itself: its size, and the fills, swaps, queries and
// copies on it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "C_MemoryBlock.h"
#include "MemoryBlockRecords.h"
#include "TempDir.h"

namespace {

using namespace memoryblocktest;

// A size is rounded up to a multiple of 4, so 5 becomes 8 and the dword view holds whole entries.
// New bytes read 0xFF, the blank value. Sizes 0 and -4 leave an image of size 0 with error 1 set.
TEST(MemoryBlock, SizeIsRoundedAndBadSizesGiveError1) {
  C_MemoryBlock odd(5);
  EXPECT_EQ(8, odd.i32GetSize());
  EXPECT_EQ(0, odd.GetErrorNr());
  EXPECT_EQ(0xFF, odd.pu8GetBytes()[7]);
  for (int size : {0, -4}) {
    C_MemoryBlock empty(size);
    EXPECT_EQ(1, empty.GetErrorNr());
    EXPECT_EQ(0, empty.i32GetSize());
    // An empty image still takes an import; it grows as needed.
    TempDir dir;
    // The line holds 01 02 03 04 for address 0x10, so its last byte lands at 0x13. An upper limit
    // of -1 lets the image grow, here from nothing to 0x10000 bytes.
    EXPECT_TRUE(empty.bImportIntelHex(P(dir.Write("a.hex", kGood)), 0, 0, -1));
    EXPECT_EQ(0x10000, empty.i32GetSize());
    EXPECT_EQ(4, empty.pu8GetBytes()[0x13]);
  }
}

// Each operation runs on a fresh 16-byte image, then the bytes, the error number and the used
// range are compared with the row. Fill ranges are inclusive and counted in units of the fill's
// width, and a last address of -1 means up to the end.
TEST(MemoryBlock, FillsSwapsAndQueries) {
  struct Case {
    const char* name;
    std::function<bool(C_MemoryBlock&)> op;
    bool ok;
    std::vector<int> head;  // first bytes afterwards
    // The index is the mode: 0 bytes, 1 words, 2 dwords. A used byte at address 9 gives 9, 4 and
    // 2, that is 9 >> mode. All six are -1 when every byte is 0xFF, even if a fill wrote those
    // bytes.
    int first[3], last[3];  // used addresses in bytes, words, dwords
  };
  // The image starts as 01 02 03 04 05 06 07 08, then 0xFF up to 16 bytes.
  Case cases[] = {
      {"nothing",
       [](C_MemoryBlock&) { return true; },
       true,
       {1, 2, 3, 4, 5, 6, 7, 8, 0xFF},
       {0, 0, 0},
       {7, 3, 1}},
      {"clear",
       [](C_MemoryBlock& m) {
         m.Clear();
         return true;
       },
       true,
       {0xFF, 0xFF},
       {-1, -1, -1},
       {-1, -1, -1}},
      {"fill bytes 2..3",
       [](C_MemoryBlock& m) { return m.FillByte(0xAB, 2, 3); },
       true,
       {1, 2, 0xAB, 0xAB, 5},
       {0, 0, 0},
       {7, 3, 1}},
      {"fill bytes to the end",
       [](C_MemoryBlock& m) { return m.FillByte(0, 14, -1); },
       true,
       {1},
       {0, 0, 0},
       {15, 7, 3}},
      {"fill past the end stops there",
       [](C_MemoryBlock& m) { return m.FillByte(0, 15, 100); },
       true,
       {1},
       {0, 0, 0},
       {15, 7, 3}},
      {"fill starting past the end",
       [](C_MemoryBlock& m) { return m.FillByte(0, 16, -1); },
       false,
       {1, 2},
       {0, 0, 0},
       {7, 3, 1}},
      {"fill last before first",
       [](C_MemoryBlock& m) { return m.FillByte(0, 3, 2); },
       false,
       {1, 2, 3, 4},
       {0, 0, 0},
       {7, 3, 1}},
      {"fill words",
       [](C_MemoryBlock& m) { return m.FillWord(0x1234, 1, 1); },
       true,
       {1, 2, 0x34, 0x12, 5},
       {0, 0, 0},
       {7, 3, 1}},
      {"fill words to the end",
       [](C_MemoryBlock& m) { return m.FillWord(0, 7, -1); },
       true,
       {1},
       {0, 0, 0},
       {15, 7, 3}},
      {"fill dwords",
       [](C_MemoryBlock& m) { return m.FillDWord(0xFFFFFFFF, 0, 1); },
       true,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {-1, -1, -1},
       {-1, -1, -1}},
      {"fill dwords past the end",
       [](C_MemoryBlock& m) { return m.FillDWord(0, 4, 4); },
       false,
       {1},
       {0, 0, 0},
       {7, 3, 1}},
      {"swap bytes",
       [](C_MemoryBlock& m) {
         m.SwapBytes();
         return true;
       },
       true,
       {2, 1, 4, 3, 6, 5, 8, 7},
       {0, 0, 0},
       {7, 3, 1}},
      {"swap words",
       [](C_MemoryBlock& m) {
         m.SwapWords();
         return true;
       },
       true,
       {3, 4, 1, 2, 7, 8, 5, 6},
       {0, 0, 0},
       {7, 3, 1}},
      {"remap dwords",
       [](C_MemoryBlock& m) {
         // Reverses the four bytes of each dword, 01 02 03 04 to 04 03 02 01. That equals a byte
         // swap in each word followed by a word swap in each dword.
         m.ReMapDWord();
         return true;
       },
       true,
       {4, 3, 2, 1, 8, 7, 6, 5},
       {0, 0, 0},
       {7, 3, 1}},
      {"one byte in the middle",
       [](C_MemoryBlock& m) {
         m.Clear();
         // Clearing first leaves byte 9 as the sole used one, so the first and last address agree
         // in each of the three units.
         return m.FillByte(0, 9, 9);
       },
       true,
       {0xFF},
       {9, 4, 2},
       {9, 4, 2}},
      {"binary import loads nothing",
       [](C_MemoryBlock& m) { return m.ImportBinary(P("/dev/null")); },
       false,
       {1, 2, 3},
       {0, 0, 0},
       {7, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_MemoryBlock image(16);
    // Only the first half is written; bytes 8 to 15 keep the 0xFF they were created with and so
    // count as unused.
    for (int i = 0; i < 8; i++) image.pu8GetBytes()[i] = static_cast<u8>(i + 1);
    EXPECT_EQ(c.ok, c.op(image));
    // The return value and the error number must agree: the number is 0 exactly when the operation
    // succeeded.
    EXPECT_EQ(c.ok, image.GetErrorNr() == 0);
    for (size_t i = 0; i < c.head.size(); i++) EXPECT_EQ(c.head[i], image.pu8GetBytes()[i]) << i;
    for (int mode = 0; mode < 3; mode++) {
      EXPECT_EQ(c.first[mode], image.GetFirstUsedAddress(mode)) << mode;
      EXPECT_EQ(c.last[mode], image.GetLastUsedAddress(mode)) << mode;
      // The size is given in units of the mode: 16 bytes, 8 words or 4 dwords.
      EXPECT_EQ(16 >> mode, image.GetMemoryBlockSize(mode));
    }
  }
}

// Copy addresses are inclusive and counted in elements of the buffer's type, not in bytes. Failed
// operations must set error 1 and leave the size at 16, while a copy past the end succeeds by
// growing the image.
TEST(MemoryBlock, CopiesAndResize) {
  struct Case {
    const char* name;
    std::function<bool(C_MemoryBlock&)> op;
    bool ok;
    int error, size;
    std::vector<std::pair<int, int>> expect;  // address, byte
  };
  Case cases[] = {
      {"copy bytes out",
       [](C_MemoryBlock& m) {
         u8 b[3] = {};
         // Bytes 1 to 3 hold 2, 3 and 4, so both ends of the range are included.
         return m.Copy2Buffer(b, 3, 1, 3) && b[0] == 2 && b[2] == 4;
       },
       true,
       0,
       16,
       {{1, 2}}},
      {"copy words out, last from the length",
       [](C_MemoryBlock& m) {
         u16 w[2] = {};
         // With last at -1 the length of 2 decides: words 1 and 2 are bytes 2 to 5, holding 3, 4,
         // 5, 6. The low byte comes first, so the first word is 0x0403.
         return m.Copy2Buffer(w, 2, 1, -1) && w[0] == (4 << 8 | 3) && w[1] == (6 << 8 | 5);
       },
       true,
       0,
       16,
       {}},
      {"copy dwords out past the end grows",
       [](C_MemoryBlock& m) {
         u32 d[2] = {};
         // Dwords 3 and 4 are bytes 12 to 19, past the 16-byte end. Even this read grows the
         // image, to 0x10010 bytes, and the added bytes read 0xFF.
         return m.Copy2Buffer(d, 2, 3, 4) && d[0] == 0xFFFFFFFF && d[1] == 0xFFFFFFFF;
       },
       true,
       0,
       0x10010,
       {{16, 0xFF}}},
      {"buffer too short",
       [](C_MemoryBlock& m) {
         u8 b[2];
         // Addresses 0 to 2 are three bytes, one more than the buffer holds, so the call is
         // refused.
         return m.Copy2Buffer(b, 2, 0, 2);
       },
       false,
       1,
       16,
       {}},
      {"no buffer",
       [](C_MemoryBlock& m) { return m.Copy2Buffer(static_cast<u8*>(nullptr), 4, 0, 3); },
       false,
       1,
       16,
       {}},
      {"negative first",
       [](C_MemoryBlock& m) {
         u8 b[2];
         return m.Copy2Buffer(b, 2, -1, 0);
       },
       false,
       1,
       16,
       {}},
      {"insert bytes",
       [](C_MemoryBlock& m) {
         const u8 b[2] = {0xA1, 0xA2};
         return m.InsertFromBuffer(b, 2, 14, 15);
       },
       true,
       0,
       16,
       {{13, 0xFF}, {14, 0xA1}, {15, 0xA2}, {0, 1}}},
      {"insert words past the end grows",
       [](C_MemoryBlock& m) {
         const u16 w[1] = {0xBEEF};
         // Word 0x8000 starts at byte 0x10000. The low byte 0xEF goes there and 0xBE after it, and
         // the image grows by 0x10000 to make room.
         return m.InsertFromBuffer(w, 1, 0x8000, -1);
       },
       true,
       0,
       0x10010,
       {{0x10000, 0xEF}, {0x10001, 0xBE}, {0x10002, 0xFF}}},
      {"insert dwords",
       [](C_MemoryBlock& m) {
         const u32 d[1] = {0x0A0B0C0D};
         // Dword 1 covers bytes 4 to 7, low byte first: 0x0D at 4 and 0x0A at 7.
         return m.InsertFromBuffer(d, 1, 1, 1);
       },
       true,
       0,
       16,
       {{4, 0x0D}, {7, 0x0A}, {8, 0xFF}}},
      {"insert beyond the size cap",
       [](C_MemoryBlock& m) {
         const u32 d[1] = {0};
         // An insert grows the image only up to the cap; beyond it the call fails and the old
         // content stays.
         return m.InsertFromBuffer(d, 1, C_MemoryBlock::kMaxSize / 4, -1);
       },
       false,
       1,
       16,
       {{0, 1}}},
      {"grow", [](C_MemoryBlock& m) { return m.Resize(21); }, true, 0, 24, {{0, 1}, {15, 0xFF}, {23, 0xFF}}},
      {"shrink", [](C_MemoryBlock& m) { return m.Resize(2); }, true, 0, 4, {{0, 1}, {3, 4}}},
      {"size 0", [](C_MemoryBlock& m) { return m.Resize(0); }, false, 1, 16, {{0, 1}}},
      {"negative size", [](C_MemoryBlock& m) { return m.Resize(-8); }, false, 1, 16, {{0, 1}}},
      {"above the size cap",
       [](C_MemoryBlock& m) { return m.Resize(C_MemoryBlock::kMaxSize + 1); },
       false,
       1,
       16,
       {{0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_MemoryBlock image(16);
    for (int i = 0; i < 8; i++) image.pu8GetBytes()[i] = static_cast<u8>(i + 1);
    EXPECT_EQ(c.ok, c.op(image));
    EXPECT_EQ(c.error, image.GetErrorNr());
    // A wrong size ends the test here, because the checks below index the memory by addresses that
    // need the expected size.
    ASSERT_EQ(c.size, image.i32GetSize());
    for (auto [address, value] : c.expect) EXPECT_EQ(value, image.pu8GetBytes()[address]) << address;
    // The word and dword views follow the memory.
    EXPECT_EQ(image.pu8GetBytes(), reinterpret_cast<u8*>(image.pu16GetWords()));
    // A resize may move the memory, so all three pointers are fetched again after the operation
    // and must name the same start.
    EXPECT_EQ(image.pu8GetBytes(), reinterpret_cast<u8*>(image.pu32GetDWords()));
  }
}

}  // namespace
