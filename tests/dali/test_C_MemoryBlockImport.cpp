// The memory image's imports: what each kind of line of an Intel HEX or
// S-record file does to the image, the error and warning numbers of bad
// files, the detection of a file's format and the dry runs that find its
// address mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C_MemoryBlock.h"
#include "MemoryBlockRecords.h"
#include "TempDir.h"

namespace {

using namespace memoryblocktest;

// One file and what its import must leave behind. Both the Intel HEX table and the S-record table
// use it, so the fields hold nothing that depends on the format.
struct ImportCase {
  const char* name;
  std::string file;
  // The mode scales file addresses by 1, 2 or 4: in mode 1 a record at 8 lands at byte 0x10. The
  // window from min to max includes both ends, and bytes outside it are dropped without an error.
  // A max of -1 removes the upper limit, so the image may grow.
  int mode, min, max;
  bool ok;
  // A warning goes with a successful import: the data is stored, but the addresses look as if
  // counted in words (1) or dwords (2). An error goes with a failed one, though lines before the
  // bad one stay stored.
  int error, warning;
  std::vector<std::pair<int, int>> expect;  // address, byte (0xFF = untouched)
  int size;                                 // image size afterwards
};

// Imports the case's file with one of the image's importers and checks the
// result, the error and warning numbers, the size and the bytes.
using IMPORTER = bool (C_MemoryBlock::*)(const u8*, int, int, int);
// Taking the importer as a member pointer lets one check serve both formats, which have the same
// parameters.
void vCheckImport(const ImportCase& c, const char* name, IMPORTER import) {
  TempDir dir;
  std::string path = dir.Write(name, c.file);
  // The image starts at 64 KiB of 0xFF. Bytes that were not imported are therefore recognizable,
  // and growth shows as a size other than 0x10000.
  C_MemoryBlock image(0x10000);
  // The parentheses around the member access are required, since a call binds more tightly than
  // the member pointer operator.
  EXPECT_EQ(c.ok, (image.*import)(P(path), c.mode, c.min, c.max));
  EXPECT_EQ(c.error, image.GetErrorNr());
  EXPECT_EQ(c.warning, image.GetWarningNr());
  // Stops on a wrong size, because the expected addresses reach past 64 KiB in the cases where the
  // image should have grown.
  ASSERT_EQ(c.size, image.i32GetSize());
  for (auto [address, value] : c.expect) {
    EXPECT_EQ(value, image.pu8GetBytes()[address]) << "at 0x" << std::hex << address;
  }
}

// The two tables need separate fixture types, since each suite has its own test body and its own
// set of values.
class ImportTable : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ImportTable, LeavesTheImageAndNumbersAsExpected) {
  // The format is judged by the content, not by the file name: a row with S-records in this .hex
  // file must give error 8.
  vCheckImport(GetParam(), "fw.hex", &C_MemoryBlock::bImportIntelHex);
}

// A type 2 record's base is shifted by 4 bits and a type 4 record's by 16: 0x1000 with offset 0x10
// gives 0x10010, and 1 gives 0x10000. Warnings come from the address step after a 16-byte record:
// 8 suggests words, 4 suggests dwords. In a bad file, 4 means an empty first line or file, 5 a
// blank line later, 6 a malformed record, 7 a wrong checksum and 8 an unrecognized first line. The
// good line sums to 0x1E, so its checksum is E2 and E3 must fail.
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

// A file that can't be found has its own number, 3, apart from the 4 of a file that exists but is
// empty.
TEST(MemoryBlock, MissingFileGivesError3) {
  TempDir dir;
  C_MemoryBlock image(0x10000);
  EXPECT_FALSE(image.bImportIntelHex(P(dir.File("none.hex")), 0, 0, 0xFFFF));
  EXPECT_EQ(3, image.GetErrorNr());
}

// Two imports run on the same image, the first one failing. The second must add to what is there
// and must not carry over the old error.
TEST(MemoryBlock, ImportKeepsBytesNotInTheFileAndClearsOldNumbers) {
  TempDir dir;
  C_MemoryBlock image(0x10000);
  // The good first line stores 01 to 04 at 0x10 before the line "x" stops the import with error 6.
  EXPECT_FALSE(image.bImportIntelHex(P(dir.Write("bad.hex", kGood + "x\n")), 0, 0, 0xFFFF));
  EXPECT_EQ(6, image.GetErrorNr());
  EXPECT_TRUE(image.bImportIntelHex(P(dir.Write("b.hex", Rec(0, 0x20, {5}))), 0, 0, 0xFFFF));
  // The number describes the last import only, so a successful one sets it back to 0.
  EXPECT_EQ(0, image.GetErrorNr());
  EXPECT_EQ(1, image.pu8GetBytes()[0x10]);  // from the file before the bad line
  EXPECT_EQ(5, image.pu8GetBytes()[0x20]);
}

// The format is 1 for Intel HEX, 2 for S-records and 0 for neither. A wrong checksum doesn't
// change the verdict, so the later import can report it as such. The S5 line has a correct
// checksum (the complement of 03 is FC) and is turned down for its type.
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
    // An unknown format is still a successful detection: the call returns true and the answer is
    // 0.
    EXPECT_TRUE(image.DetectFileFormat(P(dir.Write("f", c.text)), format)) << c.text;
    EXPECT_EQ(c.format, format) << c.text;
  }
}

// Converts a single line without a file. The count 0x13 is 19 bytes: two for the address, one for
// the checksum and so 16 of data.
TEST(MemoryBlock, MotorolaLineGivesItsAddressAndData) {
  C_MemoryBlock image(4);
  LineRecord rec;
  // The checks below read the record, which is meaningful only after a successful conversion.
  ASSERT_TRUE(image.ConvertLine_Motorola(P("S1130000285F245F2212226A000424290008237C2A"), &rec));
  EXPECT_EQ(1, rec.u8Kind);
  EXPECT_EQ(0u, rec.u32Address);
  ASSERT_EQ(16, rec.u8Length);
  EXPECT_EQ(0x28, rec.au8Data[0]);
  // 0x7C is the last data byte; the 2A after it is the checksum and must not be counted as data.
  EXPECT_EQ(0x7C, rec.au8Data[15]);
  // The same line with its checksum one too high, 2B instead of 2A, fails with the number for
  // checksum errors.
  EXPECT_FALSE(image.ConvertLine_Motorola(P("S1130000285F245F2212226A000424290008237C2B"), &rec));
  EXPECT_EQ(7, image.GetErrorNr());
}

// Numbers outside the known list, negative ones included, still give a text with the number in it,
// and the flag tells the caller that it was not a known one.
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
    // Starts as the opposite of the expected answer, so a call that left the flag alone would fail
    // the test.
    bool known = !c.known;
    image.ErrorMessage(text, c.number, known, sizeof text);
    EXPECT_STREQ(c.text, reinterpret_cast<char*>(text));
    EXPECT_EQ(c.known, known);
  }
  u8 shortText[5];
  image.ErrorMessage(shortText, 0, sizeof shortText);
  // The text is cut to the buffer: five bytes hold four characters and the terminating zero.
  EXPECT_STREQ("No E", reinterpret_cast<char*>(shortText));
}

// The same table for ImportMotorolaS.
class SRecordImportTable : public ::testing::TestWithParam<ImportCase> {};

TEST_P(SRecordImportTable, LeavesTheImageAndNumbersAsExpected) {
  // Runs the shared check with the S-record importer; again the content of the file decides, so an
  // Intel HEX line gives error 8.
  vCheckImport(GetParam(), "fw.s19", &C_MemoryBlock::ImportMotorolaS);
}

// The count byte covers address, data and checksum, so four bytes at a 16-bit address give 07. The
// checksum is the complement of the sum: 07 + 10 + 0A is 21, hence DE. An S3 line with count 3
// can't even hold its four address bytes, and a count of 8 over seven bytes is malformed too; both
// give 6, as does an S5 line. The S0 header's data must not reach the image, which is why address
// 0 stays 0xFF. Far addresses without a limit are refused with error 1 rather than growing the
// image.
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

// Each file goes through detection with its dry run, then the dry run of its format alone, and
// last the real import. The first two must leave the image untouched, so all three can share one
// image.
TEST(MemoryBlock, DryRunsFindTheModeAndStoreNothing) {
  struct Case {
    const char* name;
    std::string file;
    // The format is numbered as in the detection test; the mode is compared only in rows that are
    // expected to succeed.
    int format, mode;
    bool ok;
    int error;
    int storedAt;  // where ImportAutoDetect puts the first data byte (-1: nothing)
  };
  // 16 bytes at address 0 are followed by a record at address 8. That fits only if one address
  // stands for two bytes, which is mode 1.
  const std::string words = Rec(0, 0, Bytes(1, 16)) + Rec(0, 8, Bytes(16, 16));
  // The address moves by 4 for 16 bytes, so one address stands for four bytes, mode 2. The first
  // byte then belongs at 0x100 * 4 = 0x400.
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
    // The image starts blank, so the first used address shows directly whether anything was
    // stored, and where.
    C_MemoryBlock image(0x10000);
    int format = -1, mode = -1;
    bool detected = image.DetectFileFormat(P(path), format, mode);
    EXPECT_EQ(c.format, format);
    // Detection with a mode fails for an empty file, or when the format is known but a later line
    // is bad. For "hello" it succeeds with format 0, although the import of that file fails
    // afterwards with error 8.
    EXPECT_EQ(c.error == 4 || (c.format != 0 && !c.ok) ? false : true, detected);
    int dry = -1;
    // Only the dry run that matches the format is called; a file of unknown format has none.
    if (c.format == 1) {
      EXPECT_EQ(c.ok, image.CheckIntelHex_AddrModeAndSyntax(P(path), dry));
    } else if (c.format == 2) {
      EXPECT_EQ(c.ok, image.CheckMotorolaS_AddrModeAndSyntax(P(path), dry));
    }
    // After a failed run the mode has no defined meaning here, so it is compared only on success.
    if (c.ok) {
      EXPECT_EQ(c.mode, mode);
      EXPECT_EQ(c.mode, dry);
    }
    EXPECT_EQ(-1, image.GetFirstUsedAddress(0));  // the dry runs stored nothing
    // Nor may a dry run grow the image, whatever addresses the file contains.
    EXPECT_EQ(0x10000, image.i32GetSize());

    EXPECT_EQ(c.ok, image.ImportAutoDetect(P(path), mode));
    EXPECT_EQ(c.error, image.GetErrorNr());
    // A bad line anywhere means nothing is stored, not even the good lines before it. This differs
    // from the direct imports, which keep what they read up to the error.
    EXPECT_EQ(c.storedAt, image.GetFirstUsedAddress(0));
  }
  // The wrong dry run for the format says so.
  TempDir dir;
  C_MemoryBlock image(4);
  int mode;
  // A valid Intel HEX file given to the S-record check is error 8, the same number as for an
  // unrecognized file.
  EXPECT_FALSE(image.CheckMotorolaS_AddrModeAndSyntax(P(dir.Write("i.hex", kGood)), mode));
  EXPECT_EQ(8, image.GetErrorNr());
  // A missing file is reported as such by the dry run too, and its 3 replaces the 8 left by the
  // call before.
  EXPECT_FALSE(image.CheckIntelHex_AddrModeAndSyntax(P(dir.File("missing")), mode));
  EXPECT_EQ(3, image.GetErrorNr());
}

// Converts one hexadecimal digit in either case to its value. A character that is not a digit
// returns false and sets the value to 255.
TEST(MemoryBlock, ConvertChar2Byte) {
  struct {
    u8 c;
    bool ok;
    // Zero, carriage return and line feed fail without an error number, because they mark the end
    // of a line rather than a bad character. Other characters that are not digits, such as a space
    // or a byte above 0x7F, set error 6.
    int value, error;
  } cases[] = {
      {'0', true, 0, 0},    {'9', true, 9, 0},     {'a', true, 10, 0},    {'F', true, 15, 0},
      {0, false, 255, 0},   {'\r', false, 255, 0}, {'\n', false, 255, 0}, {'g', false, 255, 6},
      {' ', false, 255, 6}, {0xC3, false, 255, 6},
  };
  for (auto& c : cases) {
    // A new image for each character keeps an error 6 from one row out of the next.
    C_MemoryBlock image(4);
    // 77 is neither a digit's value nor 255, so a call that does not write the result is noticed.
    u8 value = 77;
    // The cast prints the character as a number, which keeps control characters readable in a
    // failure message.
    EXPECT_EQ(c.ok, image.ConvertChar2Byte(c.c, value)) << int(c.c);
    EXPECT_EQ(c.value, value) << int(c.c);
    EXPECT_EQ(c.error, image.GetErrorNr()) << int(c.c);
  }
}

}  // namespace
