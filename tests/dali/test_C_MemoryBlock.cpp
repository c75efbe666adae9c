// The memory image and its Intel HEX import: what each kind of line does to
// the image, and the error and warning numbers of bad files.
#include "C_MemoryBlock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

// An Intel HEX record with its checksum.
std::string Rec(int type, int address, const std::vector<int>& data) {
  std::vector<int> bytes = {static_cast<int>(data.size()), address >> 8 & 0xFF, address & 0xFF, type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  int sum = 0;
  for (int b : bytes) sum += b;
  bytes.push_back(-sum & 0xFF);
  std::string line = ":";
  char hex[3];
  for (int b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\n";
}

std::vector<int> Bytes(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; i++) v.push_back((first + i) & 0xFF);
  return v;
}

const u8* P(const std::string& s) { return reinterpret_cast<const u8*>(s.c_str()); }

struct ImportCase {
  const char* name;
  std::string file;
  int mode, min, max;
  bool ok;
  int error, warning;
  std::vector<std::pair<int, int>> expect;  // address, byte (0xFF = untouched)
  int size;                                 // image size afterwards
};

class ImportTable : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportTable, LeavesTheImageAndNumbersAsExpected) {
  const ImportCase& c = GetParam();
  TempDir dir;
  std::string path = dir.Write("fw.hex", c.file);
  C_MemoryBlock image(0x10000);
  EXPECT_EQ(c.ok, image.bImportIntelHex(P(path), c.mode, c.min, c.max));
  EXPECT_EQ(c.error, image.GetErrorNr());
  EXPECT_EQ(c.warning, image.GetWarningNr());
  ASSERT_EQ(c.size, image.i32GetSize());
  for (auto [address, value] : c.expect) {
    EXPECT_EQ(value, image.pu8GetBytes()[address]) << "at 0x" << std::hex << address;
  }
}

const std::string kGood = ":0400100001020304E2\n";
const int k64K = 0x10000;

INSTANTIATE_TEST_SUITE_P(
    Lines, ImportTable,
    ::testing::Values(
        ImportCase{"DataRecord", kGood + ":00000001FF\n", 0, 0, 0xFFFF, true, 0, 0,
                   {{0x0F, 0xFF}, {0x10, 1}, {0x11, 2}, {0x12, 3}, {0x13, 4}, {0x14, 0xFF}}, k64K},
        ImportCase{"LowerCaseDigits", ":0400100001020304e2\n", 0, 0, 0xFFFF, true, 0, 0, {{0x13, 4}}, k64K},
        ImportCase{"BadChecksum", kGood + ":0400200001020304E3\n", 0, 0, 0xFFFF, false, 7, 0,
                   {{0x10, 1}, {0x20, 0xFF}}, k64K},
        ImportCase{"BadChecksumFirstLine", ":0400100001020304E3\n", 0, 0, 0xFFFF, false, 7, 0,
                   {{0x10, 0xFF}}, k64K},
        ImportCase{"SegmentBaseDroppedByWindow",
                   ":020000021000EC\n" + Rec(0, 0x10, {0xAA}), 0, 0, 0xFFFF, true, 0, 0,
                   {{0x10, 0xFF}}, k64K},
        ImportCase{"SegmentBaseWithoutLimit",
                   ":020000021000EC\n" + Rec(0, 0x10, {0xAA}), 0, 0, -1, true, 0, 0,
                   {{0x10010, 0xAA}, {0x10, 0xFF}}, 2 * k64K},
        ImportCase{"LinearBase", ":020000040001F9\n" + Rec(0, 0, {0x55}), 0, 0, -1, true, 0, 0,
                   {{0x10000, 0x55}}, 2 * k64K},
        ImportCase{"DataAfterEndRecordStillLoads", ":00000001FF\n" + kGood, 0, 0, 0xFFFF, true, 0, 0,
                   {{0x10, 1}}, k64K},
        ImportCase{"LastByteOfWindowKeptNextDropped", Rec(0, 0xFFFE, {1, 2, 3}), 0, 0, 0xFFFF, true, 0, 0,
                   {{0xFFFE, 1}, {0xFFFF, 2}}, k64K},
        ImportCase{"BelowMinDropped", kGood, 0, 0x12, 0xFFFF, true, 0, 0,
                   {{0x11, 0xFF}, {0x12, 3}, {0x13, 4}}, k64K},
        ImportCase{"WordModeDoublesAddress", Rec(0, 0x08, {7, 8}), 1, 0, -1, true, 0, 0,
                   {{0x08, 0xFF}, {0x10, 7}, {0x11, 8}}, k64K},
        ImportCase{"ByteAtTopGrowsTo128K", Rec(0, 0, {9}) + ":020000040001F9\n" + Rec(0, 0, {9}), 0, 0, -1,
                   true, 0, 0, {{0, 9}, {0x10000, 9}}, 2 * k64K},
        ImportCase{"CrLfLine", kGood + "\r\n" + Rec(0, 0x20, {1}), 0, 0, 0xFFFF, false, 5, 0,
                   {{0x10, 1}, {0x20, 0xFF}}, k64K},
        ImportCase{"NonHexCharacter", kGood + ":04002000010G0304E2\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"OddDigitCount", kGood + ":0400200001020304E\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"WrongByteCount", kGood + ":0500100001020304E1\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"ShortRecord", kGood + ":0000\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"RecordType6", kGood + Rec(6, 0, {1}), 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"NoColon", kGood + "0400100001020304E2\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"SegmentRecordOfWrongLength", kGood + Rec(2, 0, {0x10}), 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"LinearRecordOfWrongLength", kGood + Rec(4, 0, {0, 1, 2}), 0, 0, 0xFFFF, false, 6, 0, {},
                   k64K},
        // More than a line can carry: the reader splits it, and neither half
        // is a record.
        ImportCase{"OverlongLine", kGood + ":" + std::string(1100, '0') + "\n", 0, 0, 0xFFFF, false, 6, 0, {},
                   k64K},
        ImportCase{"WordsCountedAsBytesWarn", Rec(0, 0, Bytes(0, 16)) + Rec(0, 8, Bytes(16, 16)), 0, 0, 0xFFFF,
                   true, 0, 1, {{0, 0}, {8, 16}, {23, 31}}, k64K},
        ImportCase{"DWordsCountedAsBytesWarn", Rec(0, 0, Bytes(0, 16)) + Rec(0, 4, Bytes(16, 16)), 0, 0, 0xFFFF,
                   true, 0, 2, {}, k64K},
        ImportCase{"DWordsCountedAsWordsWarn", Rec(0, 0, Bytes(0, 16)) + Rec(0, 4, Bytes(16, 16)), 1, 0, -1,
                   true, 0, 2, {}, k64K},
        // A far address without an upper limit must not grow the image
        // towards gigabytes.
        ImportCase{"FarAddressWithoutLimitRefused", ":02000004FFFFFC\n" + Rec(0, 0xFFF0, {1}), 0, 0, -1, false,
                   1, 0, {}, k64K},
        ImportCase{"SRecordFile", "S1130000285F245F2212226A000424290008237C2A\n", 0, 0, 0xFFFF, false, 8, 0,
                   {{0, 0xFF}}, k64K},
        ImportCase{"UnknownFormat", "hello\n", 0, 0, 0xFFFF, false, 8, 0, {}, k64K},
        ImportCase{"EmptyFile", "", 0, 0, 0xFFFF, false, 4, 0, {}, k64K},
        ImportCase{"EmptyFirstLine", "\n" + kGood, 0, 0, 0xFFFF, false, 4, 0, {{0x10, 0xFF}}, k64K}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(MemoryBlock, MissingFileGivesError3) {
  TempDir dir;
  C_MemoryBlock image(0x10000);
  EXPECT_FALSE(image.bImportIntelHex(P(dir.File("none.hex")), 0, 0, 0xFFFF));
  EXPECT_EQ(3, image.GetErrorNr());
}

TEST(MemoryBlock, ImportKeepsBytesNotInTheFileAndClearsOldNumbers) {
  TempDir dir;
  C_MemoryBlock image(0x10000);
  EXPECT_FALSE(image.bImportIntelHex(P(dir.Write("bad.hex", kGood + "x\n")), 0, 0, 0xFFFF));
  EXPECT_EQ(6, image.GetErrorNr());
  EXPECT_TRUE(image.bImportIntelHex(P(dir.Write("b.hex", Rec(0, 0x20, {5}))), 0, 0, 0xFFFF));
  EXPECT_EQ(0, image.GetErrorNr());
  EXPECT_EQ(1, image.pu8GetBytes()[0x10]);  // from the file before the bad line
  EXPECT_EQ(5, image.pu8GetBytes()[0x20]);
}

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
    EXPECT_TRUE(empty.bImportIntelHex(P(dir.Write("a.hex", kGood)), 0, 0, -1));
    EXPECT_EQ(0x10000, empty.i32GetSize());
    EXPECT_EQ(4, empty.pu8GetBytes()[0x13]);
  }
}

TEST(MemoryBlock, DetectsTheFormatOfTheFirstLine) {
  struct {
    std::string text;
    int format;
  } cases[] = {
      {kGood, 1},
      {":0400100001020304E3\n", 1},  // only the checksum is wrong
      {"S1130000285F245F2212226A000424290008237C2A\n", 2},
      {"S9030000FC\n", 2},
      {"S5030000FC\n", 0},
      {"hello\n", 0},
  };
  TempDir dir;
  for (auto& c : cases) {
    C_MemoryBlock image(4);
    int format = -1;
    EXPECT_TRUE(image.DetectFileFormat(P(dir.Write("f", c.text)), format)) << c.text;
    EXPECT_EQ(c.format, format) << c.text;
  }
}

TEST(MemoryBlock, MotorolaLineGivesItsAddressAndData) {
  C_MemoryBlock image(4);
  LineRecord rec;
  ASSERT_TRUE(image.ConvertLine_Motorola(P("S1130000285F245F2212226A000424290008237C2A"), &rec));
  EXPECT_EQ(1, rec.u8Kind);
  EXPECT_EQ(0u, rec.u32Address);
  ASSERT_EQ(16, rec.u8Length);
  EXPECT_EQ(0x28, rec.au8Data[0]);
  EXPECT_EQ(0x7C, rec.au8Data[15]);
  EXPECT_FALSE(image.ConvertLine_Motorola(P("S1130000285F245F2212226A000424290008237C2B"), &rec));
  EXPECT_EQ(7, image.GetErrorNr());
}

TEST(MemoryBlock, ErrorTexts) {
  struct {
    int number;
    const char* text;
    bool known;
  } cases[] = {
      {0, "No Error!", true},
      {3, "can't find file", true},
      {7, "Checksum Error", true},
      {11, "MemoryBlock does'nt fit to selected FileFormat", true},
      {13, "unknown record type", true},
      {14, "ERROR(14): UnknownError", false},
      {-1, "ERROR(-1): UnknownError", false},
  };
  C_MemoryBlock image(4);
  for (auto& c : cases) {
    u8 text[80];
    bool known = !c.known;
    image.ErrorMessage(text, c.number, known, sizeof text);
    EXPECT_STREQ(c.text, reinterpret_cast<char*>(text));
    EXPECT_EQ(c.known, known);
  }
  u8 shortText[5];
  image.ErrorMessage(shortText, 0, sizeof shortText);
  EXPECT_STREQ("No E", reinterpret_cast<char*>(shortText));
}

}  // namespace
