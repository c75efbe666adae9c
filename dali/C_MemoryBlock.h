// A growable byte image of a microcontroller's memory, filled with 0xFF where
// nothing was loaded, and the Intel HEX import that fills it. The firmware
// update loads the interface firmware into one 64 KiB image with it.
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
  // Looks at the first line: kFormatMotorola, kFormatIntelHex or kFormatUnknown.
  bool DetectFileFormat(const u8* path, int& format);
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
