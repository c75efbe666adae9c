// Memory image with its Intel HEX and S-record imports and exports.
#include "C_MemoryBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LHost.h"

namespace {

// Indexed by error number: ErrorMessage looks a number up here directly, so the order of the texts
// must follow the error codes.
const char* const kErrorTexts[] = {
    "No Error!",           "Invalid Buffer Size", "Can't allocate memory",
    "can't find file",     "File is empty",       "Line is empty",
    "Syntax Error",        "Checksum Error",      "wrong file format",
    "can't create file",   "no data to export",   "MemoryBlock does'nt fit to selected FileFormat",
    "can't write to file", "unknown record type",
};
const int kErrorTextCount = sizeof(kErrorTexts) / sizeof(kErrorTexts[0]);

// The image grows in steps of this many bytes.
const i64 kGrowStep = 0x10000;

// Zero counts as a line end too, so a last line without a newline still ends properly.
bool bIsLineEnd(u8 c) { return c == 0 || c == '\r' || c == '\n'; }

// Bytes per address entry: 1, 2 or 4. An unknown mode falls back to 1, so callers that must refuse
// one check the mode themselves.
int iScale(int mode) {
  return mode == C_MemoryBlock::kModeWord ? 2 : mode == C_MemoryBlock::kModeDWord ? 4 : 1;
}

}  // namespace

C_MemoryBlock::C_MemoryBlock(int size) {
  if (size <= 0) {
    SetErrorNr(kErrBufferSize);
    return;
  }
  if (size > kMaxSize) {
    SetErrorNr(kErrBufferSize);
    return;
  }
  // Rounded up to a multiple of four (5 becomes 8), so that the word and dword views below cover
  // the block without a remainder.
  i32 rounded = (size + 3) & ~3;
  m_pu8Bytes = static_cast<u8*>(malloc(rounded));
  if (!m_pu8Bytes) {
    SetErrorNr(kErrNoMemory);
    return;
  }
  // 0xFF is the mark of an unused byte: growing and clearing write the same value, and the search
  // for used addresses relies on it.
  memset(m_pu8Bytes, 0xFF, rounded);
  m_i32Size = rounded;
  m_pu16Words = reinterpret_cast<u16*>(m_pu8Bytes);
  m_pu32DWords = reinterpret_cast<u32*>(m_pu8Bytes);
}

C_MemoryBlock::~C_MemoryBlock() { free(m_pu8Bytes); }

// True only for number 0, so a caller can record an error and return false in one statement, or
// record 0 and return true.
bool C_MemoryBlock::SetErrorNr(int nr) {
  m_i32ErrorNr = nr;
  return nr == 0;
}

// Import warnings double as an address mode: the two Check... methods hand the number on as the
// mode they found.
bool C_MemoryBlock::SetWarningNr(int nr) {
  m_i32WarningNr = nr;
  return nr == 0;
}

// 'known' is set even when there is no buffer to write to. snprintf cuts a long text to 'length'
// and still terminates it.
void C_MemoryBlock::ErrorMessage(u8* text, int number, bool& known, int length) {
  known = number >= 0 && number < kErrorTextCount;
  if (!text || length <= 0) return;
  if (known) {
    snprintf(reinterpret_cast<char*>(text), length, "%s", kErrorTexts[number]);
  } else {
    snprintf(reinterpret_cast<char*>(text), length, "ERROR(%i): UnknownError", number);
  }
}

void C_MemoryBlock::ErrorMessage(u8* text, int number, int length) {
  bool known;
  ErrorMessage(text, number, known, length);
}

// Turns pairs of hex digits into bytes up to the line end: "0A1F" gives 0x0A, 0x1F and a count of
// 2. The low digit is looked at only after the high one proved to be a digit, so the loop never
// steps over the terminator.
bool C_MemoryBlock::Convert2BinLine(const u8* text, u8* bytes, int& count) {
  count = 0;
  for (int i = 0; !bIsLineEnd(text[i]); i += 2) {
    u8 hi, lo;
    // An odd number of digits leaves a line end where the low digit belongs.
    if (!ConvertChar2Byte(text[i], hi) || !ConvertChar2Byte(text[i + 1], lo)) return SetErrorNr(kErrSyntax);
    // Tested before the write, so a line with too many digits fails instead of running past the
    // caller's array of kMaxLineBytes.
    if (count >= kMaxLineBytes) return SetErrorNr(kErrSyntax);
    bytes[count++] = static_cast<u8>(hi << 4 | lo);
  }
  return true;
}

// Parses and checks one line without touching the image. The length byte must match the digits
// present: five bytes of frame (length, two address bytes, type, checksum) plus the data.
bool C_MemoryBlock::ConvertLine_Intelhex(const u8* line, LineRecord* rec) {
  if (bIsLineEnd(line[0])) return SetErrorNr(kErrLineEmpty);
  if (line[0] != ':') return SetErrorNr(kErrSyntax);
  u8 bytes[kMaxLineBytes];
  int count;
  if (!Convert2BinLine(line + 1, bytes, count)) return false;
  // length, address high, address low, type, data..., checksum
  if (count < 5 || count != bytes[0] + 5) return SetErrorNr(kErrSyntax);
  u8 type = bytes[3];
  if (type > 5) return SetErrorNr(kErrSyntax);
  // The checksum byte brings the 8-bit sum of the whole record to zero: for ":00000001FF" it is
  // 0x01 + 0xFF = 0x100, which leaves 0.
  u8 sum = 0;
  for (int i = 0; i < count; i++) sum += bytes[i];
  if (sum != 0) return SetErrorNr(kErrChecksum);
  // The Intel kinds sit in a range of their own, apart from the S-record digits, so bStoreRecord
  // can tell both formats by this one field. The constants must therefore follow the order of the
  // record types 0 to 5.
  rec->u8Kind = LineRecord::kIntelData + type;
  rec->u8Length = bytes[0];
  rec->u32Address = static_cast<u32>(bytes[1]) << 8 | bytes[2];
  memcpy(rec->au8Data, bytes + 4, bytes[0]);
  return true;
}

// The S-record counterpart of ConvertLine_Intelhex. The digit after the 'S' fixes the address
// width; digits not listed in the switch, such as 5, are a syntax error.
bool C_MemoryBlock::ConvertLine_Motorola(const u8* line, LineRecord* rec) {
  if (bIsLineEnd(line[0])) return SetErrorNr(kErrLineEmpty);
  if (line[0] != 'S') return SetErrorNr(kErrSyntax);
  int addrLen;
  switch (line[1]) {
    case '0':
    case '1':
    case '9':
      addrLen = 2;
      break;
    case '2':
    case '8':
      addrLen = 3;
      break;
    case '3':
    case '7':
      addrLen = 4;
      break;
    default:
      return SetErrorNr(kErrSyntax);
  }
  u8 bytes[kMaxLineBytes];
  int count;
  if (!Convert2BinLine(line + 2, bytes, count)) return false;
  // count byte (bytes after it), address, data..., checksum
  if (count < 1 || count != bytes[0] + 1 || bytes[0] < addrLen + 1) return SetErrorNr(kErrSyntax);
  // Here the sum over count, address, data and checksum must be 0xFF: "S9030000FC" gives 0x03 +
  // 0xFC = 0xFF.
  u8 sum = 0;
  for (int i = 0; i < count; i++) sum += bytes[i];
  if (sum != 0xFF) return SetErrorNr(kErrChecksum);
  u32 address = 0;
  for (int i = 0; i < addrLen; i++) address = address << 8 | bytes[1 + i];
  // The count byte covers address and checksum as well. The check above made sure that it holds at
  // least those, so the length cannot go negative.
  int length = bytes[0] - addrLen - 1;
  rec->u8Kind = static_cast<u8>(line[1] - '0');
  rec->u8Length = static_cast<u8>(length);
  rec->u32Address = address;
  memcpy(rec->au8Data, bytes + 1 + addrLen, length);
  return true;
}

// Makes the byte at 'address' exist. Growth is in whole steps: with a size of 0x100, address 0x100
// needs one step (new size 0x10100) and address 0x10100 needs two. The step is a multiple of four,
// so the size stays one as well.
bool C_MemoryBlock::bGrowTo(i64 address) {
  i64 size = m_i32Size;
  if (address < size) return true;
  i64 steps = (address - size) / kGrowStep + 1;
  i64 newSize = size + steps * kGrowStep;
  if (newSize > kMaxSize) return SetErrorNr(kErrBufferSize);
  // Kept in a local until it is known to have worked: on failure realloc leaves the old block
  // valid, and the members still point to it.
  u8* grown = static_cast<u8*>(realloc(m_pu8Bytes, static_cast<size_t>(newSize)));
  if (!grown) return SetErrorNr(kErrNoMemory);
  memset(grown + size, 0xFF, static_cast<size_t>(newSize - size));
  m_pu8Bytes = grown;
  // realloc may move the block, so both views are renewed with the byte pointer. A pointer into
  // the image taken before a call that can grow it must not be used afterwards.
  m_pu16Words = reinterpret_cast<u16*>(grown);
  m_pu32DWords = reinterpret_cast<u32*>(grown);
  m_i32Size = static_cast<i32>(newSize);
  return true;
}

bool C_MemoryBlock::ConvertChar2Byte(u8 c, u8& value) {
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else {
    value = 255;
    // A line end returns false without recording an error, as it may be a normal end of input; the
    // caller decides. Any other non-digit is recorded as a syntax error.
    return bIsLineEnd(c) ? false : SetErrorNr(kErrSyntax);
  }
  return true;
}

// Stores one parsed record. The segment and linear bases carry over from call to call and are not
// reset here, so records must be given in file order.
bool C_MemoryBlock::AddLineRec2Buffer(const LineRecord* rec, int mode, int min, int max) {
  return bStoreRecord(rec, mode, min, max, true);
}

// Works out a record's address and, with 'store', writes its data into the image. Without 'store'
// the bases, the previous-record state and the warning are still updated, which is what the dry
// runs of the two Check... methods need.
bool C_MemoryBlock::bStoreRecord(const LineRecord* rec, int mode, int min, int max, bool store) {
  i64 address;
  switch (rec->u8Kind) {
    case LineRecord::kIntelEndOfFile:
    case LineRecord::kIntelStartSegment:
    case LineRecord::kIntelStartLinear:
    // Header and end records carry nothing for the image. They also leave the previous address and
    // length alone, so they do not disturb the comparison below.
    case 0:
    case 7:
    case 8:
    case 9:
      return true;
    case LineRecord::kIntelExtSegment:
      if (rec->u8Length != 2) return SetErrorNr(kErrSyntax);
      // A segment value counts paragraphs of 16 bytes: 0x1234 gives the base 0x12340.
      m_u32SegmentBase = (static_cast<u32>(rec->au8Data[0]) << 8 | rec->au8Data[1]) << 4;
      return true;
    case LineRecord::kIntelExtLinear:
      if (rec->u8Length != 2) return SetErrorNr(kErrSyntax);
      // The value is the upper half of a 32-bit address: 0x0800 gives the base 0x08000000.
      m_u32LinearBase = (static_cast<u32>(rec->au8Data[0]) << 8 | rec->au8Data[1]) << 16;
      return true;
    case LineRecord::kIntelData:
      // Computed wide: segment and linear base together can pass 4 GiB.
      address = static_cast<i64>(m_u32SegmentBase) + rec->u32Address + m_u32LinearBase;
      break;
    case 1:
    case 2:
    case 3:
      address = rec->u32Address;
      break;
    default:
      return SetErrorNr(kErrRecordType);
  }
  i64 lo = min, hi = max;
  int scale = iScale(mode);
  // In word and dword mode the file's addresses count entries, while the image is indexed in
  // bytes: address 0x100 in word mode becomes byte 0x200.
  address *= scale;
  lo *= scale;
  hi *= scale;

  // Records that advance by half or a quarter of their length mean the file
  // counts words, not bytes.
  if (address > m_i64PrevAddress) {
    i64 gap = address - m_i64PrevAddress;
    // Example in byte mode: 16-byte records at 0 and 8 have a gap of 8, and 16 == 2 * 8 suggests
    // words; at 0 and 4, 16 == 4 * 4 suggests dwords. In word mode the addresses are already
    // doubled, so a remaining factor of two means dwords. The first record cannot match, as the
    // previous length starts at 0.
    if (m_u32PrevLength == 2 * gap) {
      if (mode == kModeByte)
        SetWarningNr(1);
      else if (mode == kModeWord)
        SetWarningNr(2);
    } else if (m_u32PrevLength == 4 * gap && mode == kModeByte) {
      SetWarningNr(2);
    }
  }
  // Remembered before the range filter, so records outside min and max take part in the comparison
  // too.
  m_i64PrevAddress = address;
  m_u32PrevLength = rec->u8Length;
  if (!store) return true;

  for (int i = 0; i < rec->u8Length; i++) {
    i64 a = address + i;
    // Bytes outside the range are skipped one by one, so a record may be stored in part. A
    // negative 'max' means no upper limit.
    if (a < lo || (max >= 0 && a > hi)) continue;
    if (!bGrowTo(a)) return false;
    m_pu8Bytes[a] = rec->au8Data[i];
  }
  return true;
}

// Judges by the first line alone. An unrecognised format is not a failure: the result is true with
// kFormatUnknown, and false is left for a file that cannot be opened or has an empty first line.
bool C_MemoryBlock::DetectFileFormat(const u8* path, int& format) {
  format = kFormatUnknown;
  FILE* f = fopen(reinterpret_cast<const char*>(path), "r");
  if (!f) return SetErrorNr(kErrNoFile);
  char line[kMaxLineChars + 1];
  bool bRead = fgets(line, sizeof line, f) != nullptr;
  fclose(f);
  const u8* text = reinterpret_cast<const u8*>(line);
  if (!bRead || bIsLineEnd(text[0])) return SetErrorNr(kErrFileEmpty);
  // A line that only fails its checksum still shows the format; the import
  // then reports the checksum.
  LineRecord rec;
  if (ConvertLine_Motorola(text, &rec) || GetErrorNr() == kErrChecksum) {
    format = kFormatMotorola;
  } else if (ConvertLine_Intelhex(text, &rec) || GetErrorNr() == kErrChecksum) {
    format = kFormatIntelHex;
  }
  // The parse attempts above leave their own error numbers behind; they are cleared because they
  // were only tries.
  return SetErrorNr(kErrNone);
}

// Finds the address mode as well, by a dry run through the whole file. It therefore also fails on
// a bad line further down, with 'format' already set.
bool C_MemoryBlock::DetectFileFormat(const u8* path, int& format, int& mode) {
  mode = kModeByte;
  if (!DetectFileFormat(path, format)) return false;
  if (format == kFormatIntelHex) return CheckIntelHex_AddrModeAndSyntax(path, mode);
  if (format == kFormatMotorola) return CheckMotorolaS_AddrModeAndSyntax(path, mode);
  return true;
}

// Common body of imports and dry runs. The image is not cleared first, so bytes that no record
// covers keep their values. The first bad line ends the import, and an empty line counts as bad;
// what was stored before it stays in the image.
bool C_MemoryBlock::bImportFile(const u8* path, int format, int mode, int min, int max, bool store) {
  // State of an earlier file must not leak into this one: an old base would shift the first
  // records, and an old address or length could raise a false warning.
  m_i64PrevAddress = -1;
  m_u32SegmentBase = 0;
  m_u32LinearBase = 0;
  m_u32PrevLength = 0;
  SetWarningNr(0);
  SetErrorNr(kErrNone);

  int found;
  if (!DetectFileFormat(path, found)) return false;
  if (found != format) return SetErrorNr(kErrFileFormat);
  FILE* f = fopen(reinterpret_cast<const char*>(path), "r");
  if (!f) return SetErrorNr(kErrNoFile);
  char line[kMaxLineChars + 1];
  LineRecord rec;
  while (fgets(line, sizeof line, f)) {
    const u8* text = reinterpret_cast<const u8*>(line);
    bool ok = format == kFormatIntelHex ? ConvertLine_Intelhex(text, &rec) : ConvertLine_Motorola(text, &rec);
    if (!ok || !bStoreRecord(&rec, mode, min, max, store)) {
      fclose(f);
      return false;
    }
  }
  fclose(f);
  return true;
}

bool C_MemoryBlock::bImportIntelHex(const u8* path, int mode, int min, int max) {
  return bImportFile(path, kFormatIntelHex, mode, min, max, true);
}

bool C_MemoryBlock::ImportMotorolaS(const u8* path, int mode, int min, int max) {
  return bImportFile(path, kFormatMotorola, mode, min, max, true);
}

// Dry run in byte mode without a range; nothing is stored. No warning means byte addressing,
// warning 1 words and warning 2 dwords. On failure 'mode' stays at bytes.
bool C_MemoryBlock::CheckIntelHex_AddrModeAndSyntax(const u8* path, int& mode) {
  mode = kModeByte;
  if (!bImportFile(path, kFormatIntelHex, kModeByte, 0, -1, false)) return false;
  mode = GetWarningNr();
  return true;
}

bool C_MemoryBlock::CheckMotorolaS_AddrModeAndSyntax(const u8* path, int& mode) {
  mode = kModeByte;
  if (!bImportFile(path, kFormatMotorola, kModeByte, 0, -1, false)) return false;
  mode = GetWarningNr();
  return true;
}

// The dry run inside DetectFileFormat comes before the storing import, so a file with a syntax or
// checksum error is refused while the image is still unchanged. The mode found there then scales
// the addresses of the second pass.
bool C_MemoryBlock::ImportAutoDetect(const u8* path, int& mode) {
  int format;
  if (!DetectFileFormat(path, format, mode)) return false;
  if (format == kFormatIntelHex) return bImportIntelHex(path, mode, 0, -1);
  if (format == kFormatMotorola) return ImportMotorolaS(path, mode, 0, -1);
  return SetErrorNr(kErrFileFormat);
}

bool C_MemoryBlock::ImportBinary(const u8* /*path*/, int /*first*/) {
  SetWarningNr(0);
  return SetErrorNr(kErrFileFormat);
}

// Turns a range of entries into an inclusive range of bytes, clamped to the image; a negative
// 'last' means up to the end. With 16 bytes, width 4, first 1 and last -1 it gives bytes 4 to 15.
// An empty image has no valid 'first', so it is refused; 'from' and 'to' are then left unset.
bool C_MemoryBlock::bEntryRange(int width, int first, int last, i64& from, i64& to) {
  i64 entries = m_i32Size / width;
  if (first < 0 || first >= entries) return false;
  i64 end = last < 0 || last >= entries ? entries - 1 : last;
  if (end < first) return false;
  from = static_cast<i64>(first) * width;
  to = (end + 1) * width - 1;
  return true;
}

// Writes the range as text records; 'kind' 0 is Intel HEX, 1 to 3 are S1 to S3. All checks come
// before the file is opened, so a refused call creates nothing.
bool C_MemoryBlock::bExportText(const u8* path, int kind, int mode, int first, int last, int recordSize) {
  SetWarningNr(0);
  // Needed here because iScale would quietly treat an unknown mode as bytes.
  if (mode < kModeByte || mode > kModeDWord) return SetErrorNr(kErrNotFitting);
  const int scale = iScale(mode);
  if (recordSize < 1 || recordSize > 255) return SetErrorNr(kErrBufferSize);
  // An S-record's count byte also counts its address and checksum.
  const int addrLen = kind == 0 ? 2 : kind + 1;
  // Keeps the count byte within 255: S1 has 2 address bytes and a checksum, which leaves 252 for
  // data. A larger record size is cut, not refused.
  const int most = kind == 0 ? 255 : 255 - addrLen - 1;
  if (recordSize > most) recordSize = most;
  // A record carries whole entries.
  const i64 perRecord = recordSize / scale * scale;
  // Happens when a record is smaller than one entry, such as 3 bytes in dword mode; the loop below
  // would never advance. A size of 10 in that mode is cut to 8.
  if (perRecord == 0) return SetErrorNr(kErrBufferSize);
  i64 from, to;
  if (!bEntryRange(scale, first, last, from, to)) return SetErrorNr(kErrNoData);
  // Addresses in the file count entries; the record's address field must hold the last.
  const i64 lastAddress = to / scale;
  if ((kind == 1 && lastAddress > 0xFFFF) || (kind == 2 && lastAddress > 0xFFFFFF))
    return SetErrorNr(kErrNotFitting);

  // Written beside its final name and put in place when every line went
  // out, so a failed export leaves no half file under that name.
  HostAtomicFile file(path ? reinterpret_cast<const char*>(path) : "");
  if (!file.bOpen()) return SetErrorNr(kErrCreateFile);
  FILE* f = file.pFile();
  // A reader starts with a base of 0, so the first 64 KiB need no extended address record.
  i64 linear = 0;
  for (i64 b = from; b <= to;) {
    const i64 address = b / scale;
    i64 n = to - b + 1 < perRecord ? to - b + 1 : perRecord;
    if (kind == 0) {
      // Intel HEX records stay within one 64 KiB window of file addresses;
      // the window is set by an extended linear address record.
      const i64 window = address >> 16;
      if (window != linear) {
        const u8 hi = static_cast<u8>(window >> 8), lo = static_cast<u8>(window);
        // The checksum covers length 2, type 4 and the two window bytes: for window 1 it is -(2 +
        // 4 + 0 + 1), written as f9.
        fprintf(f, ":02000004%02x%02x%02x\n", hi, lo, static_cast<u8>(-(2 + 4 + hi + lo)));
        linear = window;
      }
      const i64 room = ((window + 1) << 16) - address;
      // Room is counted in entries, n in bytes. At address 0x1FFF8 eight entries are left in the
      // window, so in word mode the record ends after 16 bytes at most.
      if (n > room * scale) n = room * scale;
      // Starts with length and address; the type byte is 0 and adds nothing. The negated sum at
      // the end makes the total zero, as ConvertLine_Intelhex demands.
      u8 sum = static_cast<u8>(n + (address >> 8 & 0xFF) + (address & 0xFF));
      fprintf(f, ":%02x%04x00", static_cast<unsigned>(n), static_cast<unsigned>(address & 0xFFFF));
      for (i64 i = 0; i < n; i++) {
        fprintf(f, "%02x", m_pu8Bytes[b + i]);
        sum = static_cast<u8>(sum + m_pu8Bytes[b + i]);
      }
      fprintf(f, "%02x\n", static_cast<u8>(-sum));
    } else {
      const u8 count = static_cast<u8>(addrLen + n + 1);
      u8 sum = count;
      fprintf(f, "S%d%02x", kind, count);
      // Address bytes go out highest first, as ConvertLine_Motorola reads them.
      for (int i = addrLen - 1; i >= 0; i--) {
        const u8 a = static_cast<u8>(address >> (8 * i));
        fprintf(f, "%02x", a);
        sum = static_cast<u8>(sum + a);
      }
      for (i64 i = 0; i < n; i++) {
        fprintf(f, "%02x", m_pu8Bytes[b + i]);
        sum = static_cast<u8>(sum + m_pu8Bytes[b + i]);
      }
      // The complement brings the total to 0xFF. One byte 0x12 at 0x0100 as S1: 0x04 + 0x01 + 0x00
      // + 0x12 = 0x17, so the line is S104010012e8.
      fprintf(f, "%02x\n", static_cast<u8>(~sum));
    }
    b += n;
  }
  static const char* const kEnd[] = {":00000001FF", "S9030000FC", "S904000000FB", "S90500000000FA"};
  fprintf(f, "%s\n", kEnd[kind]);
  if (!file.bCommit()) return SetErrorNr(kErrWriteFile);
  return SetErrorNr(kErrNone);
}

bool C_MemoryBlock::ExportIntelHex(const u8* path, int mode, int first, int last, int recordSize) {
  return bExportText(path, 0, mode, first, last, recordSize);
}

bool C_MemoryBlock::ExportMotorolaS(const u8* path, int mode, int first, int last, int recordSize) {
  // The shortest form whose addresses hold the range's last entry.
  i64 from, to;
  const int scale = iScale(mode);
  // For a bad mode or range this stays 1, and bExportText then reports the error.
  int kind = 1;
  if (mode >= kModeByte && mode <= kModeDWord && bEntryRange(scale, first, last, from, to)) {
    const i64 lastAddress = to / scale;
    // The limit applies to entries, not bytes: an image of 0x12000 bytes ends at 0x11FFF in byte
    // mode and needs S2, but at 0x8FFF in word mode, where S1 is enough.
    kind = lastAddress > 0xFFFFFF ? 3 : lastAddress > 0xFFFF ? 2 : 1;
  }
  return bExportText(path, kind, mode, first, last, recordSize);
}

// The form is fixed here, so a range whose last entry lies above 0xFFFF fails with kErrNotFitting
// instead of moving to a longer form.
bool C_MemoryBlock::ExportMotorolaS19(const u8* path, int mode, int first, int last, int recordSize) {
  return bExportText(path, 1, mode, first, last, recordSize);
}

bool C_MemoryBlock::ExportMotorolaS28(const u8* path, int mode, int first, int last, int recordSize) {
  return bExportText(path, 2, mode, first, last, recordSize);
}

bool C_MemoryBlock::ExportMotorolaS37(const u8* path, int mode, int first, int last, int recordSize) {
  return bExportText(path, 3, mode, first, last, recordSize);
}

// Writes the raw bytes of the range, given in byte addresses. The start address is not kept in the
// file.
bool C_MemoryBlock::ExportBinary(const u8* path, int first, int last) {
  i64 from, to;
  if (!bEntryRange(1, first, last, from, to)) return SetErrorNr(kErrNoData);
  HostAtomicFile file(path ? reinterpret_cast<const char*>(path) : "");
  if (!file.bOpen()) return SetErrorNr(kErrCreateFile);
  const size_t n = static_cast<size_t>(to - from + 1);
  if (!file.bWrite(m_pu8Bytes + from, n) || !file.bCommit()) return SetErrorNr(kErrWriteFile);
  return SetErrorNr(kErrNone);
}

// Marks the whole image as unused; its size stays the same.
void C_MemoryBlock::Clear() {
  if (m_pu8Bytes) memset(m_pu8Bytes, 0xFF, m_i32Size);
}

// Fills existing bytes and never grows the image: a 'last' beyond the end is clamped, while a
// 'first' beyond it is an error.
bool C_MemoryBlock::FillByte(u8 value, int first, int last) {
  i64 from, to;
  if (!bEntryRange(1, first, last, from, to)) return SetErrorNr(kErrBufferSize);
  memset(m_pu8Bytes + from, value, static_cast<size_t>(to - from + 1));
  return SetErrorNr(kErrNone);
}

bool C_MemoryBlock::FillWord(u16 value, int first, int last) {
  i64 from, to;
  if (!bEntryRange(2, first, last, from, to)) return SetErrorNr(kErrBufferSize);
  // The range is in whole words, so the division is exact at the start and finds the last word at
  // the end: bytes 2 to 7 are words 1 to 3. The value is stored in the host's byte order.
  for (i64 i = from / 2; i <= to / 2; i++) m_pu16Words[i] = value;
  return SetErrorNr(kErrNone);
}

bool C_MemoryBlock::FillDWord(u32 value, int first, int last) {
  i64 from, to;
  if (!bEntryRange(4, first, last, from, to)) return SetErrorNr(kErrBufferSize);
  for (i64 i = from / 4; i <= to / 4; i++) m_pu32DWords[i] = value;
  return SetErrorNr(kErrNone);
}

// Swaps within each 16-bit word: 11 22 33 44 becomes 22 11 44 33.
void C_MemoryBlock::SwapBytes() {
  for (i32 i = 0; i + 1 < m_i32Size; i += 2) {
    u8 t = m_pu8Bytes[i];
    m_pu8Bytes[i] = m_pu8Bytes[i + 1];
    m_pu8Bytes[i + 1] = t;
  }
}

// Swaps the halves of each dword and keeps the byte order inside them: 11 22 33 44 becomes 33 44
// 11 22.
void C_MemoryBlock::SwapWords() {
  for (i32 i = 0; i + 3 < m_i32Size; i += 4) {
    u8 t0 = m_pu8Bytes[i], t1 = m_pu8Bytes[i + 1];
    m_pu8Bytes[i] = m_pu8Bytes[i + 2];
    m_pu8Bytes[i + 1] = m_pu8Bytes[i + 3];
    m_pu8Bytes[i + 2] = t0;
    m_pu8Bytes[i + 3] = t1;
  }
}

// Reverses each dword, 11 22 33 44 to 44 33 22 11, the same as SwapBytes followed by SwapWords.
void C_MemoryBlock::ReMapDWord() {
  for (i32 i = 0; i + 3 < m_i32Size; i += 4) {
    u8 t0 = m_pu8Bytes[i], t1 = m_pu8Bytes[i + 1];
    m_pu8Bytes[i] = m_pu8Bytes[i + 3];
    m_pu8Bytes[i + 1] = m_pu8Bytes[i + 2];
    m_pu8Bytes[i + 2] = t1;
    m_pu8Bytes[i + 3] = t0;
  }
}

// Returns the entry that holds the first byte other than 0xFF (byte 6 is entry 3 in word mode), or
// -1 when there is none. Stored data of 0xFF cannot be told from unused memory.
int C_MemoryBlock::GetFirstUsedAddress(int mode) {
  const int scale = iScale(mode);
  for (i32 i = 0; i < m_i32Size; i++)
    if (m_pu8Bytes[i] != 0xFF) return i / scale;
  return -1;
}

int C_MemoryBlock::GetLastUsedAddress(int mode) {
  const int scale = iScale(mode);
  for (i32 i = m_i32Size - 1; i >= 0; i--)
    if (m_pu8Bytes[i] != 0xFF) return i / scale;
  return -1;
}

int C_MemoryBlock::GetMemoryBlockSize(int mode) { return m_i32Size / iScale(mode); }

// Copies between the image and a buffer; 'length', 'first' and 'last' count entries of 'width'
// bytes. A negative 'last' means as many entries as the buffer holds. Unlike bEntryRange this does
// not clamp but grows the image, even when reading, so a read past the old end delivers 0xFF and
// leaves the image larger.
bool C_MemoryBlock::bCopy(void* buffer, int width, int length, int first, int last, bool out) {
  if (!buffer || length <= 0 || first < 0) return SetErrorNr(kErrBufferSize);
  i64 end = last < 0 ? static_cast<i64>(first) + length - 1 : last;
  // An explicit range may be shorter than the buffer but not longer, or memcpy would run past its
  // end.
  if (end < first || end - first + 1 > length) return SetErrorNr(kErrBufferSize);
  const i64 from = static_cast<i64>(first) * width, to = (end + 1) * width - 1;
  if (!bGrowTo(to)) return false;
  u8* bytes = static_cast<u8*>(buffer);
  const size_t n = static_cast<size_t>(to - from + 1);
  if (out)
    memcpy(bytes, m_pu8Bytes + from, n);
  else
    memcpy(m_pu8Bytes + from, bytes, n);
  return SetErrorNr(kErrNone);
}

bool C_MemoryBlock::Copy2Buffer(u8* buffer, int length, int first, int last) {
  return bCopy(buffer, 1, length, first, last, true);
}
bool C_MemoryBlock::Copy2Buffer(u16* buffer, int length, int first, int last) {
  return bCopy(buffer, 2, length, first, last, true);
}
bool C_MemoryBlock::Copy2Buffer(u32* buffer, int length, int first, int last) {
  return bCopy(buffer, 4, length, first, last, true);
}
// The const_cast serves the shared helper: with 'out' false the buffer is only read.
bool C_MemoryBlock::InsertFromBuffer(const u8* buffer, int length, int first, int last) {
  return bCopy(const_cast<u8*>(buffer), 1, length, first, last, false);
}
bool C_MemoryBlock::InsertFromBuffer(const u16* buffer, int length, int first, int last) {
  return bCopy(const_cast<u16*>(buffer), 2, length, first, last, false);
}
bool C_MemoryBlock::InsertFromBuffer(const u32* buffer, int length, int first, int last) {
  return bCopy(const_cast<u32*>(buffer), 4, length, first, last, false);
}

// Sets the size directly, rounded up to a multiple of four. Shrinking drops the bytes beyond the
// new end; growing fills the new ones as unused. On failure the old block and size stay in force.
bool C_MemoryBlock::Resize(int size) {
  if (size <= 0 || size > kMaxSize) return SetErrorNr(kErrBufferSize);
  const i32 rounded = (size + 3) & ~3;
  u8* bytes = static_cast<u8*>(realloc(m_pu8Bytes, rounded));
  if (!bytes) return SetErrorNr(kErrNoMemory);
  if (rounded > m_i32Size) memset(bytes + m_i32Size, 0xFF, rounded - m_i32Size);
  m_pu8Bytes = bytes;
  m_pu16Words = reinterpret_cast<u16*>(bytes);
  m_pu32DWords = reinterpret_cast<u32*>(bytes);
  m_i32Size = rounded;
  return SetErrorNr(kErrNone);
}
