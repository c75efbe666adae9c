// The memory image's exports: Intel HEX, S-records and binary, read back by
// the imports, and failures that leave no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "C_MemoryBlock.h"
#include "MemoryBlockRecords.h"
#include "TempDir.h"

namespace {

using namespace memoryblocktest;

// A 128 KiB image with bytes at both ends and a gap of blank bytes.
void vFillPattern(C_MemoryBlock& image) {
  // A fatal assertion only returns from this helper, not from the test that called it, and it
  // needs a function returning void. The resize leaves the added bytes at 0xFF, which makes the
  // gaps between the three patterns blank.
  ASSERT_TRUE(image.Resize(0x20000));
  // Gives 00 07 0E 15 and so on, cut to eight bits: address 0x2E holds 0x42 (46 * 7 = 322 =
  // 0x142).
  for (int i = 0; i < 0x30; i++) image.pu8GetBytes()[i] = static_cast<u8>(i * 7);
  // Each byte equals the low byte of its address, and the run crosses 64 KiB: 0xFFF8 holds F8 and
  // 0x10000 holds 00. Exports that split a record there can be checked by eye.
  for (int i = 0xFFF0; i < 0x10010; i++) image.pu8GetBytes()[i] = static_cast<u8>(i);
  for (int i = 0x1FFF0; i < 0x20000; i++) image.pu8GetBytes()[i] = static_cast<u8>(0xA0 ^ i);
}

// A file that can't be opened gives an empty string, the same as an empty file. Binary mode keeps
// every byte as it is on disk.
std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  return text;
}

// Only text ended by a newline counts as a line; a last piece without one is dropped. A carriage
// return would stay at the end of its line and show up in comparisons.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0, nl;
  while ((nl = text.find('\n', pos)) != std::string::npos) {
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

// kSAuto leaves the choice of record type to the exporter, which takes S1 while the addresses fit
// 16 bits and S2 for a range ending at 0x1000F. The last three force one type.
enum ExportKind { kIntel, kSAuto, kS19, kS28, kS37 };

// Each case exports part of the pattern, checks selected lines of the text, then imports the file
// into a new image and compares the bytes.
TEST(MemoryBlockExport, ReadBackByTheAutoDetectingImportGivesTheSameImage) {
  struct Case {
    const char* name;
    ExportKind kind;
    // The range is counted in units of the mode, with -1 for the end of the image. The record size
    // is a limit in data bytes: 255 over a range of 0x30 bytes gives one S1 record with count
    // 0x33, which is 48 data bytes, two address bytes and the checksum.
    int mode, first, last, recordSize;
    std::vector<std::string> lines;  // expected lines (front, and the last line); "*" = any
    // Needed once an Intel HEX address exceeds 16 bits. The 0x20000 bytes need it in byte mode,
    // but as 0x10000 words their last address is 0xFFFF, which fits.
    bool hasExtLinear;
  };
  Case cases[] = {
      {"Intel, bytes, whole image",
       kIntel,
       0,
       0,
       -1,
       16,
       {":1000000000070e151c232a31383f464d545b6269", "*"},
       true},
      {"Intel, 16-bit words", kIntel, 1, 0, 0xFFFF, 16, {":1000000000070e151c232a31383f464d545b6269"}, false},
      {"Intel, 32-bit words",
       kIntel,
       2,
       0,
       -1,
       32,
       {":2000000000070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9"},
       false},
      {"Intel, record split at 64 KiB",
       kIntel,
       0,
       0xFFF8,
       0x10007,
       32,
       {":08fff800f8f9fafbfcfdfeff", ":020000040001f9", ":0800000000010203040506", ":00000001FF"},
       true},
      {"S19",
       kS19,
       0,
       0,
       0x2F,
       16,
       {"S113000000070e151c232a31383f464d545b6269", "*", "*", "S9030000FC"},
       false},
      {"S19 longest record", kS19, 0, 0, 0x2F, 255, {"S1330000", "S9030000FC"}, false},
      {"S28", kS28, 0, 0x1FFF0, -1, 16, {"S21401fff0", "S904000000FB"}, false},
      {"S37", kS37, 0, 0x1FFF0, -1, 16, {"S3150001fff0", "S90500000000FA"}, false},
      {"S-records pick S1 below 64 KiB", kSAuto, 0, 0x10, 0x1F, 16, {"S1130010", "S9030000FC"}, false},
      {"S-records pick S2 above", kSAuto, 0, 0xFFF0, 0x1000F, 16, {"S214", "*", "S904000000FB"}, false},
      {"S-records, words", kSAuto, 1, 0, 0xFFFF, 16, {"S1130000"}, false},
      {"one byte per record", kIntel, 0, 0x2E, 0x2F, 1, {":01002e0042", ":01002f0049", ":00000001FF"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("out");
    C_MemoryBlock image(4);
    vFillPattern(image);
    bool ok = false;
    switch (c.kind) {
      case kIntel:
        ok = image.ExportIntelHex(P(path), c.mode, c.first, c.last, c.recordSize);
        break;
      case kSAuto:
        ok = image.ExportMotorolaS(P(path), c.mode, c.first, c.last, c.recordSize);
        break;
      case kS19:
        ok = image.ExportMotorolaS19(P(path), c.mode, c.first, c.last, c.recordSize);
        break;
      case kS28:
        ok = image.ExportMotorolaS28(P(path), c.mode, c.first, c.last, c.recordSize);
        break;
      case kS37:
        ok = image.ExportMotorolaS37(P(path), c.mode, c.first, c.last, c.recordSize);
        break;
    }
    ASSERT_TRUE(ok) << image.GetErrorNr();
    EXPECT_FALSE(dir.Exists("out.new"));
    std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_GE(lines.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); i++) {
      const std::string& want = c.lines[i];
      // The last expected line is the file's last line; the others its first.
      const std::string& got = i + 1 == c.lines.size() && c.lines.size() > 1 ? lines.back() : lines[i];
      if (want != "*") {
        // A search allowed to match only at position 0 is a "starts with" test, so the table can
        // leave out the rest of a record.
        EXPECT_EQ(0u, got.rfind(want, 0)) << got;
      }
    }
    bool ext = false;
    // The whole file is searched, as the extended address record comes just before the first data
    // that needs it.
    for (auto& l : lines) ext |= l.rfind(":02000004", 0) == 0;
    EXPECT_EQ(c.hasExtLinear, ext);

    // The import finds the format and the addressing mode, and gives back
    // the range byte for byte, with nothing outside it.
    C_MemoryBlock back(4);
    int mode = -1;
    ASSERT_TRUE(back.ImportAutoDetect(P(path), mode)) << back.GetErrorNr();
    EXPECT_EQ(c.mode, mode);
    int scale = 1 << c.mode;
    int from = c.first * scale;
    // The last address is inclusive, so the range ends at the final byte of its last unit: word
    // 0xFFFF gives 0x10000 * 2 - 1 = 0x1FFFF.
    int to = c.last < 0 ? image.i32GetSize() - 1 : (c.last + 1) * scale - 1;
    // Guards the comparison below, which reads the imported image up to that address.
    ASSERT_GT(back.i32GetSize(), to);
    EXPECT_EQ(0, memcmp(image.pu8GetBytes() + from, back.pu8GetBytes() + from, to - from + 1));
    C_MemoryBlock outside(4);
    ASSERT_TRUE(outside.Resize(back.i32GetSize()));
    // Builds a blank image holding only the exported range. If it equals the imported one over its
    // full size, the import put nothing outside the range.
    ASSERT_TRUE(outside.InsertFromBuffer(back.pu8GetBytes() + from, to - from + 1, from, to));
    EXPECT_EQ(0, memcmp(outside.pu8GetBytes(), back.pu8GetBytes(), back.i32GetSize()));
  }
}

TEST(MemoryBlockExport, BinaryHoldsTheRawBytes) {
  TempDir dir;
  C_MemoryBlock image(4);
  vFillPattern(image);
  ASSERT_TRUE(image.ExportBinary(P(dir.File("all.bin")), 0, -1));
  std::string all = ReadFile(dir.File("all.bin"));
  ASSERT_EQ(0x20000u, all.size());
  EXPECT_EQ(0, memcmp(all.data(), image.pu8GetBytes(), all.size()));
  ASSERT_TRUE(image.ExportBinary(P(dir.File("range.bin")), 0xFFF0, 0x1000F));
  // Both ends count, so the range is 0x20 bytes. The length is given explicitly because the data
  // contains a zero byte at 0x10000, which would end a plain C string.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pu8GetBytes()) + 0xFFF0, 0x20),
            ReadFile(dir.File("range.bin")));
  // Beyond the image the range stops at its end.
  ASSERT_TRUE(image.ExportBinary(P(dir.File("end.bin")), 0x1FFFE, 0x7FFFFFFF));
  // Only 0x1FFFE and 0x1FFFF exist, so two bytes are written and the large last address is no
  // error.
  EXPECT_EQ(2u, ReadFile(dir.File("end.bin")).size());
}

TEST(MemoryBlockExport, FailuresGiveTheirNumbersAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::function<bool(C_MemoryBlock&, const u8*)> run;
    // 0 means the export must succeed. Word 0xFFFF, for instance, is the last word of the image
    // and still fits an S1 address. -1 marks the row that checks an image of its own.
    int error;
  };
  Case cases[] = {
      {"folder missing",
       [](C_MemoryBlock& m, const u8*) { return m.ExportIntelHex(P("/nonexistent-dir/x.hex"), 0, 0, -1); },
       9},
      {"binary, folder missing",
       [](C_MemoryBlock& m, const u8*) { return m.ExportBinary(P("/nonexistent-dir/x.bin"), 0, -1); }, 9},
      {"first beyond the image",
       [](C_MemoryBlock& m, const u8* p) { return m.ExportIntelHex(p, 0, 0x20000, -1); }, 10},
      {"first beyond the image in words",
       [](C_MemoryBlock& m, const u8* p) { return m.ExportMotorolaS(p, 1, 0x10000, -1); }, 10},
      {"last before first", [](C_MemoryBlock& m, const u8* p) { return m.ExportMotorolaS37(p, 0, 8, 7); },
       10},
      {"negative first", [](C_MemoryBlock& m, const u8* p) { return m.ExportBinary(p, -1, 7); }, 10},
      {"S19 past 64 KiB", [](C_MemoryBlock& m, const u8* p) { return m.ExportMotorolaS19(p, 0, 0, 0x10000); },
       11},
      {"S19 of words past 64 Ki words",
       [](C_MemoryBlock& m, const u8* p) { return m.ExportMotorolaS19(p, 1, 0xFFFF, -1); }, 0},
      {"unknown mode", [](C_MemoryBlock& m, const u8* p) { return m.ExportIntelHex(p, 3, 0, -1); }, 11},
      {"record size 0", [](C_MemoryBlock& m, const u8* p) { return m.ExportIntelHex(p, 0, 0, -1, 0); }, 1},
      {"record smaller than an entry",
       [](C_MemoryBlock& m, const u8* p) { return m.ExportIntelHex(p, 2, 0, -1, 3); }, 1},
      {"empty image",
       [](C_MemoryBlock&, const u8* p) {
         C_MemoryBlock e(0);
         // True here means the check failed: either the export of an image without bytes went
         // through, or its error was not 10.
         return e.ExportIntelHex(p, 0, 0, -1) || e.GetErrorNr() != 10 ? true : false;
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("out");
    C_MemoryBlock image(4);
    vFillPattern(image);
    bool ok = c.run(image, P(path));
    if (c.error < 0) {
      EXPECT_FALSE(ok);  // the check ran on its own image
      continue;
    }
    EXPECT_EQ(c.error == 0, ok);
    EXPECT_EQ(c.error, image.GetErrorNr());
    // The target exists exactly when the export succeeded, and the line below rules out a leftover
    // temporary file in both outcomes.
    EXPECT_EQ(c.error == 0, dir.Exists("out"));
    EXPECT_FALSE(dir.Exists("out.new"));
  }
}

TEST(MemoryBlockExport, AFileThatCannotBeReplacedIsKeptAndGivesError12) {
  TempDir dir;
  std::string path = dir.Write("sub/keep", "x");  // a folder named like the export
  C_MemoryBlock image(16);
  image.pu8GetBytes()[0] = 1;
  // The target name belongs to a folder with a file in it, so it can't be replaced by the export.
  // The folder's content must survive and the temporary file must be gone.
  EXPECT_FALSE(image.ExportIntelHex(P(dir.File("sub")), 0, 0, -1));
  EXPECT_EQ(12, image.GetErrorNr());
  EXPECT_EQ("x", dir.Read("sub/keep"));
  EXPECT_FALSE(dir.Exists("sub.new"));
  // An existing file is replaced whole.
  std::string file = dir.Write("old.hex", std::string(5000, 'z'));
  ASSERT_TRUE(image.ExportIntelHex(P(file), 0, 0, -1));
  // The 16 bytes are 01 and fifteen FF. With the count 10 they sum to 0xF02, whose low byte 02
  // negated gives the checksum FE. None of the 5000 old characters may remain behind the new text.
  EXPECT_EQ(":1000000001fffffffffffffffffffffffffffffffe\n:00000001FF\n", dir.Read("old.hex"));
}

}  // namespace
