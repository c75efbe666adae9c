// The memory image with its imports and exports: what each kind of line does
// to the image, the error and warning numbers of bad files, exports read back
// by the imports, and the fills, swaps, queries and copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "C_MemoryBlock.h"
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
        ImportCase{"DataRecord",
                   kGood + ":00000001FF\n",
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x0F, 0xFF}, {0x10, 1}, {0x11, 2}, {0x12, 3}, {0x13, 4}, {0x14, 0xFF}},
                   k64K},
        ImportCase{"LowerCaseDigits", ":0400100001020304e2\n", 0, 0, 0xFFFF, true, 0, 0, {{0x13, 4}}, k64K},
        ImportCase{"BadChecksum",
                   kGood + ":0400200001020304E3\n",
                   0,
                   0,
                   0xFFFF,
                   false,
                   7,
                   0,
                   {{0x10, 1}, {0x20, 0xFF}},
                   k64K},
        ImportCase{
            "BadChecksumFirstLine", ":0400100001020304E3\n", 0, 0, 0xFFFF, false, 7, 0, {{0x10, 0xFF}}, k64K},
        ImportCase{"SegmentBaseDroppedByWindow",
                   ":020000021000EC\n" + Rec(0, 0x10, {0xAA}),
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x10, 0xFF}},
                   k64K},
        ImportCase{"SegmentBaseWithoutLimit",
                   ":020000021000EC\n" + Rec(0, 0x10, {0xAA}),
                   0,
                   0,
                   -1,
                   true,
                   0,
                   0,
                   {{0x10010, 0xAA}, {0x10, 0xFF}},
                   2 * k64K},
        ImportCase{"LinearBase",
                   ":020000040001F9\n" + Rec(0, 0, {0x55}),
                   0,
                   0,
                   -1,
                   true,
                   0,
                   0,
                   {{0x10000, 0x55}},
                   2 * k64K},
        ImportCase{"DataAfterEndRecordStillLoads",
                   ":00000001FF\n" + kGood,
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x10, 1}},
                   k64K},
        ImportCase{"LastByteOfWindowKeptNextDropped",
                   Rec(0, 0xFFFE, {1, 2, 3}),
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0xFFFE, 1}, {0xFFFF, 2}},
                   k64K},
        ImportCase{"BelowMinDropped",
                   kGood,
                   0,
                   0x12,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x11, 0xFF}, {0x12, 3}, {0x13, 4}},
                   k64K},
        ImportCase{"WordModeDoublesAddress",
                   Rec(0, 0x08, {7, 8}),
                   1,
                   0,
                   -1,
                   true,
                   0,
                   0,
                   {{0x08, 0xFF}, {0x10, 7}, {0x11, 8}},
                   k64K},
        ImportCase{"ByteAtTopGrowsTo128K",
                   Rec(0, 0, {9}) + ":020000040001F9\n" + Rec(0, 0, {9}),
                   0,
                   0,
                   -1,
                   true,
                   0,
                   0,
                   {{0, 9}, {0x10000, 9}},
                   2 * k64K},
        ImportCase{"CrLfLine",
                   kGood + "\r\n" + Rec(0, 0x20, {1}),
                   0,
                   0,
                   0xFFFF,
                   false,
                   5,
                   0,
                   {{0x10, 1}, {0x20, 0xFF}},
                   k64K},
        ImportCase{"NonHexCharacter", kGood + ":04002000010G0304E2\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"OddDigitCount", kGood + ":0400200001020304E\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"WrongByteCount", kGood + ":0500100001020304E1\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"ShortRecord", kGood + ":0000\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"RecordType6", kGood + Rec(6, 0, {1}), 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"NoColon", kGood + "0400100001020304E2\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{
            "SegmentRecordOfWrongLength", kGood + Rec(2, 0, {0x10}), 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{
            "LinearRecordOfWrongLength", kGood + Rec(4, 0, {0, 1, 2}), 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        // More than a line can carry: the reader splits it, and neither half
        // is a record.
        ImportCase{
            "OverlongLine", kGood + ":" + std::string(1100, '0') + "\n", 0, 0, 0xFFFF, false, 6, 0, {}, k64K},
        ImportCase{"WordsCountedAsBytesWarn",
                   Rec(0, 0, Bytes(0, 16)) + Rec(0, 8, Bytes(16, 16)),
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   1,
                   {{0, 0}, {8, 16}, {23, 31}},
                   k64K},
        ImportCase{"DWordsCountedAsBytesWarn",
                   Rec(0, 0, Bytes(0, 16)) + Rec(0, 4, Bytes(16, 16)),
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   2,
                   {},
                   k64K},
        ImportCase{"DWordsCountedAsWordsWarn",
                   Rec(0, 0, Bytes(0, 16)) + Rec(0, 4, Bytes(16, 16)),
                   1,
                   0,
                   -1,
                   true,
                   0,
                   2,
                   {},
                   k64K},
        // A far address without an upper limit must not grow the image
        // towards gigabytes.
        ImportCase{"FarAddressWithoutLimitRefused",
                   ":02000004FFFFFC\n" + Rec(0, 0xFFF0, {1}),
                   0,
                   0,
                   -1,
                   false,
                   1,
                   0,
                   {},
                   k64K},
        ImportCase{"SRecordFile",
                   "S1130000285F245F2212226A000424290008237C2A\n",
                   0,
                   0,
                   0xFFFF,
                   false,
                   8,
                   0,
                   {{0, 0xFF}},
                   k64K},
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

// An S-record with its count and checksum; addrLen from the type.
std::string SRec(int type, u32 address, const std::vector<int>& data) {
  int addrLen = type == 2 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
  std::vector<int> bytes = {addrLen + static_cast<int>(data.size()) + 1};
  for (int i = addrLen - 1; i >= 0; i--) bytes.push_back(address >> (8 * i) & 0xFF);
  bytes.insert(bytes.end(), data.begin(), data.end());
  int sum = 0;
  for (int b : bytes) sum += b;
  bytes.push_back(~sum & 0xFF);
  std::string line = "S" + std::to_string(type);
  char hex[3];
  for (int b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\n";
}

// The same table for ImportMotorolaS.
class SRecordImportTable : public ::testing::TestWithParam<ImportCase> {};

TEST_P(SRecordImportTable, LeavesTheImageAndNumbersAsExpected) {
  const ImportCase& c = GetParam();
  TempDir dir;
  std::string path = dir.Write("fw.s19", c.file);
  C_MemoryBlock image(0x10000);
  EXPECT_EQ(c.ok, image.ImportMotorolaS(P(path), c.mode, c.min, c.max));
  EXPECT_EQ(c.error, image.GetErrorNr());
  EXPECT_EQ(c.warning, image.GetWarningNr());
  ASSERT_EQ(c.size, image.i32GetSize());
  for (auto [address, value] : c.expect) {
    EXPECT_EQ(value, image.pu8GetBytes()[address]) << "at 0x" << std::hex << address;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SRecords, SRecordImportTable,
    ::testing::Values(
        ImportCase{"S1Data",
                   SRec(0, 0, {'h', 'i'}) + SRec(1, 0x10, {1, 2, 3, 4}) + "S9030000FC\n",
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x0F, 0xFF}, {0x10, 1}, {0x13, 4}, {0x14, 0xFF}, {0, 0xFF}},
                   k64K},
        ImportCase{"S2AboveTheWindowDropped",
                   SRec(2, 0x10010, {0xAA}),
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x10, 0xFF}},
                   k64K},
        ImportCase{"S2WithoutLimitGrows",
                   SRec(2, 0x10010, {0xAA}) + SRec(8, 0, {}),
                   0,
                   0,
                   -1,
                   true,
                   0,
                   0,
                   {{0x10010, 0xAA}},
                   2 * k64K},
        ImportCase{"S3Data",
                   SRec(3, 0x20, {5, 6}) + SRec(7, 0, {}),
                   0,
                   0,
                   0xFFFF,
                   true,
                   0,
                   0,
                   {{0x20, 5}, {0x21, 6}},
                   k64K},
        ImportCase{"LowerCaseDigits", "S107001001020304de\n", 0, 0, -1, true, 0, 0, {{0x13, 4}}, k64K},
        ImportCase{"WordModeDoublesAddress",
                   SRec(1, 0x08, {7, 8}),
                   1,
                   0,
                   -1,
                   true,
                   0,
                   0,
                   {{0x10, 7}, {0x11, 8}},
                   k64K},
        ImportCase{"WordsCountedAsBytesWarn",
                   SRec(1, 0, Bytes(0, 16)) + SRec(1, 8, Bytes(16, 16)),
                   0,
                   0,
                   -1,
                   true,
                   0,
                   1,
                   {{8, 16}},
                   k64K},
        ImportCase{"BadChecksum",
                   SRec(1, 0x10, {1}) + "S1070020010203045D\n",
                   0,
                   0,
                   -1,
                   false,
                   7,
                   0,
                   {{0x10, 1}, {0x20, 0xFF}},
                   k64K},
        ImportCase{
            "CountRecordS5", SRec(1, 0x10, {1}) + "S5030001FB\n", 0, 0, -1, false, 6, 0, {{0x10, 1}}, k64K},
        ImportCase{
            "CountTooLarge", SRec(1, 0x10, {1}) + "S1080010010203045D\n", 0, 0, -1, false, 6, 0, {}, k64K},
        ImportCase{
            "CountShorterThanAddress", SRec(1, 0x10, {1}) + "S30300FC\n", 0, 0, -1, false, 6, 0, {}, k64K},
        ImportCase{"TypeDigitMissing", SRec(1, 0x10, {1}) + "S\n", 0, 0, -1, false, 6, 0, {}, k64K},
        ImportCase{"BlankLine", SRec(1, 0x10, {1}) + "\r\n", 0, 0, -1, false, 5, 0, {{0x10, 1}}, k64K},
        ImportCase{"OverlongLine",
                   SRec(1, 0x10, {1}) + "S1" + std::string(1100, '0') + "\n",
                   0,
                   0,
                   -1,
                   false,
                   6,
                   0,
                   {},
                   k64K},
        ImportCase{"FarAddressRefused", SRec(3, 0xFFFFFF00, {1}), 0, 0, -1, false, 1, 0, {}, k64K},
        ImportCase{"IntelFile", kGood, 0, 0, -1, false, 8, 0, {{0x10, 0xFF}}, k64K}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

// A 128 KiB image with bytes at both ends and a gap of blank bytes.
void vFillPattern(C_MemoryBlock& image) {
  ASSERT_TRUE(image.Resize(0x20000));
  for (int i = 0; i < 0x30; i++) image.pu8GetBytes()[i] = static_cast<u8>(i * 7);
  for (int i = 0xFFF0; i < 0x10010; i++) image.pu8GetBytes()[i] = static_cast<u8>(i);
  for (int i = 0x1FFF0; i < 0x20000; i++) image.pu8GetBytes()[i] = static_cast<u8>(0xA0 ^ i);
}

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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0, nl;
  while ((nl = text.find('\n', pos)) != std::string::npos) {
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

enum ExportKind { kIntel, kSAuto, kS19, kS28, kS37 };

TEST(MemoryBlockExport, ReadBackByTheAutoDetectingImportGivesTheSameImage) {
  struct Case {
    const char* name;
    ExportKind kind;
    int mode, first, last, recordSize;
    std::vector<std::string> lines;  // expected lines (front, and the last line); "*" = any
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
        EXPECT_EQ(0u, got.rfind(want, 0)) << got;
      }
    }
    bool ext = false;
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
    int to = c.last < 0 ? image.i32GetSize() - 1 : (c.last + 1) * scale - 1;
    ASSERT_GT(back.i32GetSize(), to);
    EXPECT_EQ(0, memcmp(image.pu8GetBytes() + from, back.pu8GetBytes() + from, to - from + 1));
    C_MemoryBlock outside(4);
    ASSERT_TRUE(outside.Resize(back.i32GetSize()));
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
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.pu8GetBytes()) + 0xFFF0, 0x20),
            ReadFile(dir.File("range.bin")));
  // Beyond the image the range stops at its end.
  ASSERT_TRUE(image.ExportBinary(P(dir.File("end.bin")), 0x1FFFE, 0x7FFFFFFF));
  EXPECT_EQ(2u, ReadFile(dir.File("end.bin")).size());
}

TEST(MemoryBlockExport, FailuresGiveTheirNumbersAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::function<bool(C_MemoryBlock&, const u8*)> run;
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
    EXPECT_EQ(c.error == 0, dir.Exists("out"));
    EXPECT_FALSE(dir.Exists("out.new"));
  }
}

TEST(MemoryBlockExport, AFileThatCannotBeReplacedIsKeptAndGivesError12) {
  TempDir dir;
  std::string path = dir.Write("sub/keep", "x");  // a folder named like the export
  C_MemoryBlock image(16);
  image.pu8GetBytes()[0] = 1;
  EXPECT_FALSE(image.ExportIntelHex(P(dir.File("sub")), 0, 0, -1));
  EXPECT_EQ(12, image.GetErrorNr());
  EXPECT_EQ("x", dir.Read("sub/keep"));
  EXPECT_FALSE(dir.Exists("sub.new"));
  // An existing file is replaced whole.
  std::string file = dir.Write("old.hex", std::string(5000, 'z'));
  ASSERT_TRUE(image.ExportIntelHex(P(file), 0, 0, -1));
  EXPECT_EQ(":1000000001fffffffffffffffffffffffffffffffe\n:00000001FF\n", dir.Read("old.hex"));
}

TEST(MemoryBlock, DryRunsFindTheModeAndStoreNothing) {
  struct Case {
    const char* name;
    std::string file;
    int format, mode;
    bool ok;
    int error;
    int storedAt;  // where ImportAutoDetect puts the first data byte (-1: nothing)
  };
  const std::string words = Rec(0, 0, Bytes(1, 16)) + Rec(0, 8, Bytes(16, 16));
  const std::string dwords = SRec(1, 0x100, Bytes(1, 16)) + SRec(1, 0x104, Bytes(16, 16));
  Case cases[] = {
      {"Intel bytes", kGood, 1, 0, true, 0, 0x10},
      {"Intel words", words, 1, 1, true, 0, 0},
      {"S-record bytes", SRec(1, 0x40, {9}), 2, 0, true, 0, 0x40},
      {"S-record 32-bit words", dwords, 2, 2, true, 0, 0x400},
      {"Intel with a bad line later", kGood + ":0400200001020304E3\n", 1, 0, false, 7, -1},
      {"S-record with a bad line later", SRec(1, 0, {1}) + "S1\n", 2, 0, false, 6, -1},
      {"unknown format", "hello\n", 0, 0, false, 8, -1},
      {"empty file", "", 0, 0, false, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.Write("f", c.file);
    C_MemoryBlock image(0x10000);
    int format = -1, mode = -1;
    bool detected = image.DetectFileFormat(P(path), format, mode);
    EXPECT_EQ(c.format, format);
    EXPECT_EQ(c.error == 4 || (c.format != 0 && !c.ok) ? false : true, detected);
    int dry = -1;
    if (c.format == 1) {
      EXPECT_EQ(c.ok, image.CheckIntelHex_AddrModeAndSyntax(P(path), dry));
    } else if (c.format == 2) {
      EXPECT_EQ(c.ok, image.CheckMotorolaS_AddrModeAndSyntax(P(path), dry));
    }
    if (c.ok) {
      EXPECT_EQ(c.mode, mode);
      EXPECT_EQ(c.mode, dry);
    }
    EXPECT_EQ(-1, image.GetFirstUsedAddress(0));  // the dry runs stored nothing
    EXPECT_EQ(0x10000, image.i32GetSize());

    EXPECT_EQ(c.ok, image.ImportAutoDetect(P(path), mode));
    EXPECT_EQ(c.error, image.GetErrorNr());
    EXPECT_EQ(c.storedAt, image.GetFirstUsedAddress(0));
  }
  // The wrong dry run for the format says so.
  TempDir dir;
  C_MemoryBlock image(4);
  int mode;
  EXPECT_FALSE(image.CheckMotorolaS_AddrModeAndSyntax(P(dir.Write("i.hex", kGood)), mode));
  EXPECT_EQ(8, image.GetErrorNr());
  EXPECT_FALSE(image.CheckIntelHex_AddrModeAndSyntax(P(dir.File("missing")), mode));
  EXPECT_EQ(3, image.GetErrorNr());
}

TEST(MemoryBlock, FillsSwapsAndQueries) {
  struct Case {
    const char* name;
    std::function<bool(C_MemoryBlock&)> op;
    bool ok;
    std::vector<int> head;  // first bytes afterwards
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
    for (int i = 0; i < 8; i++) image.pu8GetBytes()[i] = static_cast<u8>(i + 1);
    EXPECT_EQ(c.ok, c.op(image));
    EXPECT_EQ(c.ok, image.GetErrorNr() == 0);
    for (size_t i = 0; i < c.head.size(); i++) EXPECT_EQ(c.head[i], image.pu8GetBytes()[i]) << i;
    for (int mode = 0; mode < 3; mode++) {
      EXPECT_EQ(c.first[mode], image.GetFirstUsedAddress(mode)) << mode;
      EXPECT_EQ(c.last[mode], image.GetLastUsedAddress(mode)) << mode;
      EXPECT_EQ(16 >> mode, image.GetMemoryBlockSize(mode));
    }
  }
}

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
         return m.Copy2Buffer(b, 3, 1, 3) && b[0] == 2 && b[2] == 4;
       },
       true,
       0,
       16,
       {{1, 2}}},
      {"copy words out, last from the length",
       [](C_MemoryBlock& m) {
         u16 w[2] = {};
         return m.Copy2Buffer(w, 2, 1, -1) && w[0] == (4 << 8 | 3) && w[1] == (6 << 8 | 5);
       },
       true,
       0,
       16,
       {}},
      {"copy dwords out past the end grows",
       [](C_MemoryBlock& m) {
         u32 d[2] = {};
         return m.Copy2Buffer(d, 2, 3, 4) && d[0] == 0xFFFFFFFF && d[1] == 0xFFFFFFFF;
       },
       true,
       0,
       0x10010,
       {{16, 0xFF}}},
      {"buffer too short",
       [](C_MemoryBlock& m) {
         u8 b[2];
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
         return m.InsertFromBuffer(w, 1, 0x8000, -1);
       },
       true,
       0,
       0x10010,
       {{0x10000, 0xEF}, {0x10001, 0xBE}, {0x10002, 0xFF}}},
      {"insert dwords",
       [](C_MemoryBlock& m) {
         const u32 d[1] = {0x0A0B0C0D};
         return m.InsertFromBuffer(d, 1, 1, 1);
       },
       true,
       0,
       16,
       {{4, 0x0D}, {7, 0x0A}, {8, 0xFF}}},
      {"insert beyond the size cap",
       [](C_MemoryBlock& m) {
         const u32 d[1] = {0};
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
    ASSERT_EQ(c.size, image.i32GetSize());
    for (auto [address, value] : c.expect) EXPECT_EQ(value, image.pu8GetBytes()[address]) << address;
    // The word and dword views follow the memory.
    EXPECT_EQ(image.pu8GetBytes(), reinterpret_cast<u8*>(image.pu16GetWords()));
    EXPECT_EQ(image.pu8GetBytes(), reinterpret_cast<u8*>(image.pu32GetDWords()));
  }
}

TEST(MemoryBlock, ConvertChar2Byte) {
  struct {
    u8 c;
    bool ok;
    int value, error;
  } cases[] = {
      {'0', true, 0, 0},    {'9', true, 9, 0},     {'a', true, 10, 0},    {'F', true, 15, 0},
      {0, false, 255, 0},   {'\r', false, 255, 0}, {'\n', false, 255, 0}, {'g', false, 255, 6},
      {' ', false, 255, 6}, {0xC3, false, 255, 6},
  };
  for (auto& c : cases) {
    C_MemoryBlock image(4);
    u8 value = 77;
    EXPECT_EQ(c.ok, image.ConvertChar2Byte(c.c, value)) << int(c.c);
    EXPECT_EQ(c.value, value) << int(c.c);
    EXPECT_EQ(c.error, image.GetErrorNr()) << int(c.c);
  }
}

}  // namespace
