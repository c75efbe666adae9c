// A growable byte image of a microcontroller's memory, filled with 0xFF where
// nothing was loaded, with the Intel HEX and Motorola S-record imports that
// fill it, exports to both formats and to raw binary, and fills, swaps and
// copies. The firmware update loads the interface firmware into one 64 KiB
// image with the Intel HEX import.
//
// Every line of a file is outside input: a bad line ends the import with an
// error number and nothing is ever written outside the image.
#pragma once
#include "LTypes.h"

// One parsed line of an Intel HEX or Motorola S-record file.
struct LineRecord {
  enum {
    // Motorola S-record types keep their digit (0-3, 7-9).
    kIntelData = 100,
    kIntelEndOfFile = 101,
    kIntelExtSegment = 102,
    kIntelStartSegment = 103,
    kIntelExtLinear = 104,
    kIntelStartLinear = 105,
  };
  u8 u8Kind;
  u8 u8Length;  // number of data bytes
  u32 u32Address;
  u8 au8Data[256];
};

class C_MemoryBlock {
 public:
  // Error numbers (ErrorMessage gives their texts).
  enum {
    kErrNone = 0,
    kErrBufferSize = 1,
    kErrNoMemory = 2,
    kErrNoFile = 3,
    kErrFileEmpty = 4,
    kErrLineEmpty = 5,
    kErrSyntax = 6,
    kErrChecksum = 7,
    kErrFileFormat = 8,
    kErrCreateFile = 9,
    kErrNoData = 10,
    kErrNotFitting = 11,
    kErrWriteFile = 12,
    kErrRecordType = 13,
  };
  // Addressing modes of the import: the file counts bytes, 16-bit or 32-bit words.
  enum { kModeByte = 0, kModeWord = 1, kModeDWord = 2 };
  // File formats found by DetectFileFormat.
  enum { kFormatUnknown = 0, kFormatIntelHex = 1, kFormatMotorola = 2 };
  // An import never grows the image beyond this, whatever addresses a file
  // names (an extended linear address alone could ask for 4 GiB).
  static const i32 kMaxSize = 0x1000000;
  // Longest line read from a file, and most bytes one line may carry.
  static const int kMaxLineChars = 1000;
  static const int kMaxLineBytes = 500;

  explicit C_MemoryBlock(int size);
  virtual ~C_MemoryBlock();
  C_MemoryBlock(const C_MemoryBlock&) = delete;
  C_MemoryBlock& operator=(const C_MemoryBlock&) = delete;

  virtual int GetErrorNr() { return m_i32ErrorNr; }
  virtual int GetWarningNr() { return m_i32WarningNr; }
  // Both store the number and return true only for 0, so an operation can
  // fail with "return SetErrorNr(n);".
  virtual bool SetErrorNr(int nr);
  virtual bool SetWarningNr(int nr);

  // Loads an Intel HEX file; only bytes whose address lies in min..max are
  // stored (max below 0: no upper limit). The image is not cleared first.
  bool bImportIntelHex(const u8* path, int mode, int min, int max);
  // The same for a Motorola S-record file (S0-S3, S7-S9).
  bool ImportMotorolaS(const u8* path, int mode, int min, int max);
  // Dry runs of the imports: every line is checked and nothing is stored;
  // mode is the file's addressing mode (the warning number a byte-mode
  // import gives: 0 bytes, 1 16-bit words, 2 32-bit words).
  bool CheckIntelHex_AddrModeAndSyntax(const u8* path, int& mode);
  bool CheckMotorolaS_AddrModeAndSyntax(const u8* path, int& mode);
  // Looks at the first line: kFormatMotorola, kFormatIntelHex or kFormatUnknown.
  bool DetectFileFormat(const u8* path, int& format);
  // The same followed by the dry run of the format found, which gives mode.
  bool DetectFileFormat(const u8* path, int& format, int& mode);
  // Detection, dry run and the matching import with no address limit.
  bool ImportAutoDetect(const u8* path, int& mode);
  // Raw binary files are not imported: loads nothing and returns false.
  bool ImportBinary(const u8* path, int first = 0);

  // Exports the entries first..last (in the units of mode; last below 0:
  // the last entry of the image) as text records of recordSize data bytes
  // (1-255, at most what an S-record's count byte allows, rounded down to
  // whole entries). Intel HEX uses extended linear
  // address records above 64 KiB; ExportMotorolaS picks the shortest
  // S-record form that holds the last address.
  bool ExportIntelHex(const u8* path, int mode, int first, int last, int recordSize = 16);
  bool ExportMotorolaS(const u8* path, int mode, int first, int last, int recordSize = 16);
  bool ExportMotorolaS19(const u8* path, int mode, int first, int last, int recordSize = 16);
  bool ExportMotorolaS28(const u8* path, int mode, int first, int last, int recordSize = 16);
  bool ExportMotorolaS37(const u8* path, int mode, int first, int last, int recordSize = 16);
  // The raw bytes first..last (last below 0: the last byte of the image).
  bool ExportBinary(const u8* path, int first, int last);

  // Every byte 0xFF.
  void Clear();
  // Fill the entries of 1, 2 or 4 bytes from index first to last (last
  // below 0: the last entry of the image); false when the range does not
  // lie in the image.
  bool FillByte(u8 value, int first, int last);
  bool FillWord(u16 value, int first, int last);
  bool FillDWord(u32 value, int first, int last);
  // Exchange the bytes of each 16-bit word (b1 b0 b3 b2), the words of each
  // 32-bit word (b2 b3 b0 b1), or reverse the bytes of each 32-bit word
  // (b3 b2 b1 b0).
  void SwapBytes();
  void SwapWords();
  void ReMapDWord();
  // First and last entry that is not all ones (-1: none), and the size, in
  // bytes (mode 0), words (mode 1) or 32-bit words (mode 2).
  int GetFirstUsedAddress(int mode);
  int GetLastUsedAddress(int mode);
  int GetMemoryBlockSize(int mode);
  // Copy the entries first..last out of or into the image (last below 0:
  // first + length - 1); the buffer holds length entries. The image grows
  // to hold the range (new bytes 0xFF).
  bool Copy2Buffer(u8* buffer, int length, int first, int last);
  bool Copy2Buffer(u16* buffer, int length, int first, int last);
  bool Copy2Buffer(u32* buffer, int length, int first, int last);
  bool InsertFromBuffer(const u8* buffer, int length, int first, int last);
  bool InsertFromBuffer(const u16* buffer, int length, int first, int last);
  bool InsertFromBuffer(const u32* buffer, int length, int first, int last);
  // Reallocates to size rounded up to 4; new bytes 0xFF.
  bool Resize(int size);
  // One hexadecimal digit into value (true); NUL, CR and LF give 255 and
  // false, any other character false with error 6.
  bool ConvertChar2Byte(u8 character, u8& value);
  // Copies the text of an error number (at most length bytes, terminated);
  // known is false for numbers outside the table.
  void ErrorMessage(u8* text, int number, bool& known, int length);
  void ErrorMessage(u8* text, int number, int length);

  // Steps of the import, one line each.
  bool ConvertLine_Intelhex(const u8* line, LineRecord* rec);
  bool ConvertLine_Motorola(const u8* line, LineRecord* rec);
  // Hex digit pairs up to NUL, CR or LF into bytes; count = bytes made.
  bool Convert2BinLine(const u8* text, u8* bytes, int& count);
  bool AddLineRec2Buffer(const LineRecord* rec, int mode, int min, int max);

  u8* pu8GetBytes() { return m_pu8Bytes; }
  u16* pu16GetWords() { return m_pu16Words; }
  u32* pu32GetDWords() { return m_pu32DWords; }
  int i32GetSize() const { return m_i32Size; }

 private:
  bool bGrowTo(i64 address);
  // The import loop shared by the imports and their dry runs.
  bool bImportFile(const u8* path, int format, int mode, int min, int max, bool store);
  bool bStoreRecord(const LineRecord* rec, int mode, int min, int max, bool store);
  // Entry range first..last of entries of 'width' bytes as a byte range.
  bool bEntryRange(int width, int first, int last, i64& from, i64& to);
  bool bCopy(void* buffer, int width, int length, int first, int last, bool out);
  // kind 0: Intel HEX, else the S-record type 1, 2 or 3.
  bool bExportText(const u8* path, int kind, int mode, int first, int last, int recordSize);

  u8* m_pu8Bytes = nullptr;
  u16* m_pu16Words = nullptr;   // the same memory as 16-bit entries
  u32* m_pu32DWords = nullptr;  // the same memory as 32-bit entries
  i32 m_i32ErrorNr = 0;
  i32 m_i32WarningNr = 0;
  i32 m_i32Size = 0;  // always a multiple of 4
  u32 m_u32SegmentBase = 0;
  u32 m_u32LinearBase = 0;
  i64 m_i64PrevAddress = -1;  // of the previous data record, -1 before the first
  u32 m_u32PrevLength = 0;
};
