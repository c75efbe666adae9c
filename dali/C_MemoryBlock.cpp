// Memory image and Intel HEX import.
#include "C_MemoryBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kErrorTexts[] = {
    "No Error!",
    "Invalid Buffer Size",
    "Can't allocate memory",
    "can't find file",
    "File is empty",
    "Line is empty",
    "Syntax Error",
    "Checksum Error",
    "wrong file format",
    "can't create file",
    "no data to export",
    "MemoryBlock does'nt fit to selected FileFormat",
    "can't write to file",
    "unknown record type",
};
const int kErrorTextCount = sizeof(kErrorTexts) / sizeof(kErrorTexts[0]);

// The image grows in steps of this many bytes.
const i64 kGrowStep = 0x10000;

bool bIsLineEnd(u8 c) { return c == 0 || c == '\r' || c == '\n'; }

// One hexadecimal digit; false for anything else.
bool bHexDigit(u8 c, u8& value) {
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else {
    return false;
  }
  return true;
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
  i32 rounded = (size + 3) & ~3;
  m_pu8Bytes = static_cast<u8*>(malloc(rounded));
  if (!m_pu8Bytes) {
    SetErrorNr(kErrNoMemory);
    return;
  }
  memset(m_pu8Bytes, 0xFF, rounded);
  m_i32Size = rounded;
  m_pu16Words = reinterpret_cast<u16*>(m_pu8Bytes);
  m_pu32DWords = reinterpret_cast<u32*>(m_pu8Bytes);
}

C_MemoryBlock::~C_MemoryBlock() { free(m_pu8Bytes); }

bool C_MemoryBlock::SetErrorNr(int nr) {
  m_i32ErrorNr = nr;
  return nr == 0;
}

bool C_MemoryBlock::SetWarningNr(int nr) {
  m_i32WarningNr = nr;
  return nr == 0;
}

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

bool C_MemoryBlock::Convert2BinLine(const u8* text, u8* bytes, int& count) {
  count = 0;
  for (int i = 0; !bIsLineEnd(text[i]); i += 2) {
    u8 hi, lo;
    // An odd number of digits leaves a line end where the low digit belongs.
    if (!bHexDigit(text[i], hi) || !bHexDigit(text[i + 1], lo)) return SetErrorNr(kErrSyntax);
    if (count >= kMaxLineBytes) return SetErrorNr(kErrSyntax);
    bytes[count++] = static_cast<u8>(hi << 4 | lo);
  }
  return true;
}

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
  u8 sum = 0;
  for (int i = 0; i < count; i++) sum += bytes[i];
  if (sum != 0) return SetErrorNr(kErrChecksum);
  rec->u8Kind = LineRecord::kIntelData + type;
  rec->u8Length = bytes[0];
  rec->u32Address = static_cast<u32>(bytes[1]) << 8 | bytes[2];
  memcpy(rec->au8Data, bytes + 4, bytes[0]);
  return true;
}

bool C_MemoryBlock::ConvertLine_Motorola(const u8* line, LineRecord* rec) {
  if (bIsLineEnd(line[0])) return SetErrorNr(kErrLineEmpty);
  if (line[0] != 'S') return SetErrorNr(kErrSyntax);
  int addrLen;
  switch (line[1]) {
    case '0': case '1': case '9': addrLen = 2; break;
    case '2': case '8': addrLen = 3; break;
    case '3': case '7': addrLen = 4; break;
    default: return SetErrorNr(kErrSyntax);
  }
  u8 bytes[kMaxLineBytes];
  int count;
  if (!Convert2BinLine(line + 2, bytes, count)) return false;
  // count byte (bytes after it), address, data..., checksum
  if (count < 1 || count != bytes[0] + 1 || bytes[0] < addrLen + 1) return SetErrorNr(kErrSyntax);
  u8 sum = 0;
  for (int i = 0; i < count; i++) sum += bytes[i];
  if (sum != 0xFF) return SetErrorNr(kErrChecksum);
  u32 address = 0;
  for (int i = 0; i < addrLen; i++) address = address << 8 | bytes[1 + i];
  int length = bytes[0] - addrLen - 1;
  rec->u8Kind = static_cast<u8>(line[1] - '0');
  rec->u8Length = static_cast<u8>(length);
  rec->u32Address = address;
  memcpy(rec->au8Data, bytes + 1 + addrLen, length);
  return true;
}

bool C_MemoryBlock::bGrowTo(i64 address) {
  i64 size = m_i32Size;
  if (address < size) return true;
  i64 steps = (address - size) / kGrowStep + 1;
  i64 newSize = size + steps * kGrowStep;
  if (newSize > kMaxSize) return SetErrorNr(kErrBufferSize);
  u8* grown = static_cast<u8*>(realloc(m_pu8Bytes, static_cast<size_t>(newSize)));
  if (!grown) return SetErrorNr(kErrNoMemory);
  memset(grown + size, 0xFF, static_cast<size_t>(newSize - size));
  m_pu8Bytes = grown;
  m_pu16Words = reinterpret_cast<u16*>(grown);
  m_pu32DWords = reinterpret_cast<u32*>(grown);
  m_i32Size = static_cast<i32>(newSize);
  return true;
}

bool C_MemoryBlock::AddLineRec2Buffer(const LineRecord* rec, int mode, int min, int max) {
  i64 address;
  switch (rec->u8Kind) {
    case LineRecord::kIntelEndOfFile:
    case LineRecord::kIntelStartSegment:
    case LineRecord::kIntelStartLinear:
    case 0: case 7: case 8: case 9:
      return true;
    case LineRecord::kIntelExtSegment:
      if (rec->u8Length != 2) return SetErrorNr(kErrSyntax);
      m_u32SegmentBase = (static_cast<u32>(rec->au8Data[0]) << 8 | rec->au8Data[1]) << 4;
      return true;
    case LineRecord::kIntelExtLinear:
      if (rec->u8Length != 2) return SetErrorNr(kErrSyntax);
      m_u32LinearBase = (static_cast<u32>(rec->au8Data[0]) << 8 | rec->au8Data[1]) << 16;
      return true;
    case LineRecord::kIntelData:
      // Computed wide: segment and linear base together can pass 4 GiB.
      address = static_cast<i64>(m_u32SegmentBase) + rec->u32Address + m_u32LinearBase;
      break;
    case 1: case 2: case 3:
      address = rec->u32Address;
      break;
    default:
      return SetErrorNr(kErrRecordType);
  }
  i64 lo = min, hi = max;
  int scale = mode == kModeWord ? 2 : mode == kModeDWord ? 4 : 1;
  address *= scale;
  lo *= scale;
  hi *= scale;

  // Records that advance by half or a quarter of their length mean the file
  // counts words, not bytes.
  if (address > m_i64PrevAddress) {
    i64 gap = address - m_i64PrevAddress;
    if (m_u32PrevLength == 2 * gap) {
      if (mode == kModeByte) SetWarningNr(1);
      else if (mode == kModeWord) SetWarningNr(2);
    } else if (m_u32PrevLength == 4 * gap && mode == kModeByte) {
      SetWarningNr(2);
    }
  }
  m_i64PrevAddress = address;
  m_u32PrevLength = rec->u8Length;

  for (int i = 0; i < rec->u8Length; i++) {
    i64 a = address + i;
    if (a < lo || (max >= 0 && a > hi)) continue;
    if (!bGrowTo(a)) return false;
    m_pu8Bytes[a] = rec->au8Data[i];
  }
  return true;
}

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
  return SetErrorNr(kErrNone);
}

bool C_MemoryBlock::bImportIntelHex(const u8* path, int mode, int min, int max) {
  m_i64PrevAddress = -1;
  m_u32SegmentBase = 0;
  m_u32LinearBase = 0;
  m_u32PrevLength = 0;
  SetWarningNr(0);
  SetErrorNr(kErrNone);

  int format;
  if (!DetectFileFormat(path, format)) return false;
  if (format != kFormatIntelHex) return SetErrorNr(kErrFileFormat);
  FILE* f = fopen(reinterpret_cast<const char*>(path), "r");
  if (!f) return SetErrorNr(kErrNoFile);
  char line[kMaxLineChars + 1];
  LineRecord rec;
  while (fgets(line, sizeof line, f)) {
    const u8* text = reinterpret_cast<const u8*>(line);
    if (!ConvertLine_Intelhex(text, &rec) || !AddLineRec2Buffer(&rec, mode, min, max)) {
      fclose(f);
      return false;
    }
  }
  fclose(f);
  return true;
}
