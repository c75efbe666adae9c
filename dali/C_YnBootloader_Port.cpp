// Client of the DALI interface's boot loader.
#include "C_YnBootloader_Port.h"

#include <cstdio>
#include <cstring>

#include "LHost.h"

namespace {
// These limits apply to one attempt; bMyYnTxWaitRx can make two, so a request may take about twice
// its limit before it fails.
const u32 kInfoTimeoutMs = 100;
const u32 kEnterTimeoutMs = 100;
const u32 kEraseTimeoutMs = 2000;
const u32 kPageTimeoutMs = 1000;
const u32 kLeaveTimeoutMs = 1000;
// After leaving the boot loader the firmware needs a moment to start.
const u32 kRestartWaitMs = 200;
const int kRestartQueries = 5;
// The chunk index of a page-data request is one byte.
const u32 kMaxPageSize = 256 * kPageChunk;
// Most data bytes of one EEPROM write (the boot loader's own limit).
const u32 kEepromChunk = 251;
}  // namespace

C_YnBootloader_Port::C_YnBootloader_Port() : m_tImage(kImageSize), m_tRequest{}, m_tAnswer{} {}

C_YnBootloader_Port::C_YnBootloader_Port(YNTXRXFUNC transport, void* context) : C_YnBootloader_Port() {
  vSetTxRxFunction(transport, context);
}

C_YnBootloader_Port::~C_YnBootloader_Port() = default;

// Until a transport is set, bMyYnTxWaitRx returns false and so does each operation that needs an
// answer. The context pointer is only stored here and handed back on each transport call, so it
// must stay usable as long as requests are sent.
void C_YnBootloader_Port::vSetTxRxFunction(YNTXRXFUNC transport, void* context) {
  m_pfnTransport = transport;
  m_pContext = context;
}

// bRunPhases ignores the returned number, so an override can show progress but cannot stop a run
// through it.
int C_YnBootloader_Port::ProgressFunction(int /*done*/, int /*total*/) { return 1; }

// A page size of 0 makes bValuesFit fail, so after this call the flash operations refuse to work
// until bReadoutInfoBlock has filled the fields again.
void C_YnBootloader_Port::vClearInfo() {
  m_u8InfoValid = 0;
  m_u8InfoByte = 0;
  m_u8AreaCount = 0;
  m_u16PageSize = 0;
  memset(m_atArea, 0, sizeof m_atArea);
  m_u32SumAddress = m_u32XorAddress = 0;
  m_u8SumSeed = m_u8XorSeed = 0;
  m_u8HasEeprom = 0;
  m_u32FlashSize = m_u32FlashAreaCount = m_u32EepromSize = m_u32EepromAreaCount = 0;
}

void C_YnBootloader_Port::vClearVersion() {
  m_u8VersionValid = 0;
  m_u8BootloaderRunning = 0;
  m_u8VersionMajor = m_u8VersionMinor = m_u8VersionPatch = 0;
}

// Only a false from the transport leads to the second attempt; an answer with an unexpected
// command is left for the caller to judge. If just the answer was lost, the receiver sees the same
// request twice.
bool C_YnBootloader_Port::bMyYnTxWaitRx(YnFRAME* request, YnFRAME* answer, u32 timeoutMs) {
  if (!m_pfnTransport) return false;
  if (m_pfnTransport(request, answer, timeoutMs, m_pContext)) return true;
  return m_pfnTransport(request, answer, timeoutMs, m_pContext);
}

// Requests share m_tRequest and m_tAnswer, so the answer's data is good only until the next
// request. The caller keeps len within one frame's data; the largest here are 129 bytes for a page
// chunk and a full frame for the EEPROM.
bool C_YnBootloader_Port::bRequest(u8 cmd, const u8* data, u32 len, u32 timeoutMs, u8 expect, int expectLen) {
  m_tRequest.u8Cmd = cmd;
  m_tRequest.u8Len = static_cast<u8>(len);
  // With len 0 the data pointer may be null, as in bEraseFlash, because the copy is skipped.
  if (len) memcpy(m_tRequest.au8Data, data, len);
  if (!bMyYnTxWaitRx(&m_tRequest, &m_tAnswer, timeoutMs)) return false;
  return m_tAnswer.u8Cmd == expect && (expectLen < 0 || m_tAnswer.u8Len == expectLen);
}

// The same request goes to whichever program is running, and the command of the answer tells which
// one it was. The old version is cleared first, so a failed query leaves both the valid and the
// running flag at 0.
bool C_YnBootloader_Port::bReadVersion() {
  vClearVersion();
  m_tRequest.u8Cmd = YN_BL_INFO;
  m_tRequest.u8Len = 1;
  m_tRequest.au8Data[0] = 0;
  if (!bMyYnTxWaitRx(&m_tRequest, &m_tAnswer, kInfoTimeoutMs)) return false;
  if (m_tAnswer.u8Cmd == YN_BL_INFO_ANSWER && m_tAnswer.u8Len == 5) {
    m_u8VersionValid = 1;
    m_u8BootloaderRunning = 1;
    // The boot loader gives a single number, so minor and patch stay 0: the number 3 makes
    // u32GetVersion return 0x030000.
    m_u8VersionMajor = m_tAnswer.au8Data[1];
  } else if (m_tAnswer.u8Cmd == YN_FW_VERSION_ANSWER && m_tAnswer.u8Len >= 3) {
    m_u8VersionValid = 1;
    m_u8VersionMajor = m_tAnswer.au8Data[0];
    m_u8VersionMinor = m_tAnswer.au8Data[1];
    m_u8VersionPatch = m_tAnswer.au8Data[2];
  }
  return m_u8VersionValid != 0;
}

bool C_YnBootloader_Port::bInfoRequest(u8 index, int expectLen) {
  return bRequest(YN_BL_INFO, &index, 1, kInfoTimeoutMs, YN_BL_INFO_ANSWER, expectLen);
}

// Asks for block 0, then the checksum block, then one block per area, and checks the values
// together at the end. On failure some fields may already be filled, but m_u8InfoValid stays 0.
bool C_YnBootloader_Port::bReadoutInfoBlock() {
  vClearInfo();
  if (!bInfoRequest(0, 5)) return false;
  // This points into the shared answer frame, so after each successful bInfoRequest it shows the
  // new block. Whatever is needed from a block must be copied out before the next request.
  const u8* d = m_tAnswer.au8Data;
  m_u8InfoByte = d[1];
  m_u8AreaCount = d[2];
  // Low byte first: the bytes 0x00 0x02 give a page size of 512.
  m_u16PageSize = static_cast<u16>(d[3] | d[4] << 8);

  if (!bInfoRequest(0x80, 12)) return false;
  m_u32SumAddress = u32GetLe32(d + 2);
  m_u32XorAddress = u32GetLe32(d + 6);
  m_u8SumSeed = d[10];
  m_u8XorSeed = d[11];

  // Block numbers start at 1 and the table at 0. The count is one byte, so at most 255 areas
  // arrive, which is exactly what m_atArea holds.
  for (int i = 1; i <= m_u8AreaCount; i++) {
    if (!bInfoRequest(static_cast<u8>(i), 10)) return false;
    tagAREA& area = m_atArea[i - 1];
    area.u32Kind = d[1];
    area.u32First = u32GetLe32(d + 2);
    area.u32Last = u32GetLe32(d + 6);
  }

  // The boot loader's values index the 64 KiB image and divide addresses
  // into pages: refuse any that does not fit before it is used.
  if (m_u16PageSize == 0 || m_u16PageSize > kMaxPageSize) return false;
  if (m_u32SumAddress >= kImageSize || m_u32XorAddress >= kImageSize) return false;
  for (int i = 0; i < m_u8AreaCount; i++) {
    const tagAREA& area = m_atArea[i];
    if (area.u32Kind > kAreaEeprom || area.u32First > area.u32Last || area.u32Last >= kImageSize)
      return false;
    // Both ends belong to the area: 0x0000 to 0x7FFF gives 0x8000 bytes. The totals built from
    // this become the progress totals in bRunPhases.
    u32 size = area.u32Last - area.u32First + 1;
    if (area.u32Kind == kAreaFlash) {
      m_u32FlashSize += size;
      m_u32FlashAreaCount++;
    } else {
      m_u32EepromSize += size;
      m_u32EepromAreaCount++;
      m_u8HasEeprom = 1;
    }
  }
  // Without a flash area an update would erase the firmware and program
  // nothing, and still report success.
  if (m_u32FlashAreaCount == 0) return false;
  // Set only after every check has passed.
  m_u8InfoValid = 1;
  return true;
}

bool C_YnBootloader_Port::bEraseFlash() {
  return bRequest(YN_BL_ERASE_FLASH, nullptr, 0, kEraseTimeoutMs, YN_BL_ANSWER_OK, -1);
}

void C_YnBootloader_Port::vAddChecksums(const u8* image, u32 first, u32 last, u32 sumAddress, u32 xorAddress,
                                        u8& sum, u8& xr) {
  // The 64-bit counter lets the loop end even if last is the highest 32-bit address, where a
  // 32-bit counter would wrap to 0.
  for (u64 a = first; a <= last; a++) {
    // These two bytes receive the results, so counting them would make the checksums depend on
    // themselves.
    if (a == sumAddress || a == xorAddress) continue;
    // The sum keeps only its low 8 bits: from seeds of 0, the bytes 0xF0 and 0x20 give the sum
    // 0x10 and the XOR 0xD0.
    sum = static_cast<u8>(sum + image[a]);
    xr ^= image[a];
  }
}

// The checked fields are public and can be changed after the readout, so the methods that index
// the image or divide by the page size through them call this again.
bool C_YnBootloader_Port::bValuesFit() const {
  if (m_u16PageSize == 0 || m_u16PageSize > kMaxPageSize) return false;
  if (m_u32SumAddress >= kImageSize || m_u32XorAddress >= kImageSize) return false;
  for (int i = 0; i < m_u8AreaCount; i++) {
    if (m_atArea[i].u32First > m_atArea[i].u32Last || m_atArea[i].u32Last >= kImageSize) return false;
  }
  return true;
}

// One pair of checksums runs on through all flash areas. It is stored only after the loop, and the
// two target bytes are skipped while adding, so a second call on the same image gives the same
// result.
bool C_YnBootloader_Port::CalculateChecksums(u8* image) {
  if (!image || !bValuesFit()) return false;
  u8 sum = m_u8SumSeed, xr = m_u8XorSeed;
  for (int i = 0; i < m_u8AreaCount; i++) {
    if (m_atArea[i].u32Kind != kAreaFlash) continue;
    vAddChecksums(image, m_atArea[i].u32First, m_atArea[i].u32Last, m_u32SumAddress, m_u32XorAddress, sum,
                  xr);
  }
  image[m_u32SumAddress] = sum;
  image[m_u32XorAddress] = xr;
  return true;
}

// The first flash area in the table that overlaps the page decides the range. With a page size of
// 0x200 and an area 0x0000 to 0x7EFF, page 63 covers 0x7E00 to 0x7EFF. The start is not moved up
// to the area's start, so first can lie before the area.
bool C_YnBootloader_Port::bPageRange(u16 page, u32& first, u32& last) const {
  if (!bValuesFit()) return false;
  const u32 start = static_cast<u32>(page) * m_u16PageSize;
  const u32 end = start + m_u16PageSize - 1;
  for (int i = 0; i < m_u8AreaCount; i++) {
    const tagAREA& area = m_atArea[i];
    if (area.u32Kind != kAreaFlash || area.u32First > end || area.u32Last < start) continue;
    // The boot loader writes a page from its start; a page that runs past
    // the area's end stops at it.
    first = start;
    last = end < area.u32Last ? end : area.u32Last;
    return true;
  }
  return false;
}

// Sends the page in chunks, then a write request with the page number and the XOR over all bytes
// sent. A page of 300 bytes goes out as 128, 128 and 44. Any chunk that is not acknowledged ends
// the call before the write request.
bool C_YnBootloader_Port::ProgramFlashPage(u8* image, u16 page) {
  u32 first, last;
  if (!image || !bPageRange(page, first, last)) return false;
  const u32 count = last - first + 1;
  u8 data[1 + kPageChunk];
  u8 xr = kPageXorSeed;
  u32 chunk = 0;
  for (u32 off = 0; off < count; off += kPageChunk, chunk++) {
    u32 n = count - off < kPageChunk ? count - off : kPageChunk;
    // The limit kMaxPageSize keeps this index at 255 or below, so the cast loses nothing.
    data[0] = static_cast<u8>(chunk);
    memcpy(data + 1, image + first + off, n);
    // The XOR covers the image bytes only, not the chunk index in front of them.
    for (u32 i = 0; i < n; i++) xr ^= image[first + off + i];
    if (!bRequest(YN_BL_PAGE_DATA, data, n + 1, kPageTimeoutMs, YN_BL_ANSWER_OK, -1)) return false;
  }
  const u8 write[3] = {static_cast<u8>(page), static_cast<u8>(page >> 8), xr};
  return bRequest(YN_BL_WRITE_PAGE, write, sizeof write, kPageTimeoutMs, YN_BL_ANSWER_OK, -1);
}

// The caller must make sure that the range lies in the image. When reading, a failure part way
// leaves the chunks already received in the image; when verifying, the image is not changed.
bool C_YnBootloader_Port::bReadRange(u8* image, u32 address, u32 count, u8 memory, bool verify) {
  for (u32 off = 0; off < count; off += kReadChunk) {
    u32 n = count - off < kReadChunk ? count - off : kReadChunk;
    u32 a = address + off;
    u8 req[6];
    vPutLe32(req, a);
    req[4] = static_cast<u8>(n);
    req[5] = memory;
    // Demanding exactly n bytes matters because the compare or copy below uses n bytes of the
    // answer.
    if (!bRequest(YN_BL_READ, req, sizeof req, kPageTimeoutMs, YN_BL_READ_ANSWER, static_cast<int>(n)))
      return false;
    if (verify) {
      if (memcmp(image + a, m_tAnswer.au8Data, n) != 0) return false;
    } else {
      memcpy(image + a, m_tAnswer.au8Data, n);
    }
  }
  return true;
}

bool C_YnBootloader_Port::ReadVerifyFlashPage(u8* image, u16 page, bool verify) {
  u32 first, last;
  if (!image || !bPageRange(page, first, last)) return false;
  return bReadRange(image, first, last - first + 1, kAreaFlash, verify);
}

bool C_YnBootloader_Port::ReadFlashPage(u8* image, u16 page) {
  return ReadVerifyFlashPage(image, page, false);
}

bool C_YnBootloader_Port::VerifyFlashPage(u8* image, u16 page) {
  return ReadVerifyFlashPage(image, page, true);
}

bool C_YnBootloader_Port::ReadVerifyFlash(u8* image, u32 address, int length, bool verify) {
  if (!image || length < 0 || !bValuesFit()) return false;
  if (length == 0) return true;
  // Subtracting from the image size avoids an address plus length that could wrap around.
  if (address >= kImageSize || static_cast<u32>(length) > kImageSize - address) return false;
  // Page by page: the first read ends at the end of its page.
  const u32 end = address + static_cast<u32>(length);
  for (u32 a = address; a < end;) {
    // With a page size of 0x200, reading 0x20 bytes from 0x1F0 takes 0x10 bytes up to 0x1FF and
    // then 0x10 from 0x200.
    u32 pageEnd = (a / m_u16PageSize + 1) * m_u16PageSize;
    u32 n = (pageEnd < end ? pageEnd : end) - a;
    if (!bReadRange(image, a, n, kAreaFlash, verify)) return false;
    a += n;
  }
  return true;
}

bool C_YnBootloader_Port::ReadFlash(u8* image, u32 address, int length) {
  return ReadVerifyFlash(image, address, length, false);
}

bool C_YnBootloader_Port::VerifyFlash(u8* image, u32 address, int length) {
  return ReadVerifyFlash(image, address, length, true);
}

// Unlike the flash counterpart this uses neither page size nor area table, so it works without a
// readout of the info block.
bool C_YnBootloader_Port::ReadVerifyEEprom(u8* image, u32 address, int length, bool verify) {
  if (!image || length < 0) return false;
  if (length == 0) return true;
  if (address >= kImageSize || static_cast<u32>(length) > kImageSize - address) return false;
  return bReadRange(image, address, static_cast<u32>(length), kAreaEeprom, verify);
}

bool C_YnBootloader_Port::ReadEEprom(u8* image, u32 address, int length) {
  return ReadVerifyEEprom(image, address, length, false);
}

bool C_YnBootloader_Port::VerifyEEprom(u8* image, u32 address, int length) {
  return ReadVerifyEEprom(image, address, length, true);
}

// Needs the page size from the info block, but does not check the range against the EEPROM areas;
// ProgramEntireEEprom passes the bounds of an area.
bool C_YnBootloader_Port::ProgramEEprom(u8* image, u32 first, u32 last) {
  if (!image || first > last || last >= kImageSize || m_u16PageSize == 0) return false;
  // At most a page, at most 251 bytes, and what fits in a frame after the
  // four address bytes.
  u32 most = m_u16PageSize < kEepromChunk ? m_u16PageSize : kEepromChunk;
  // With frames of 250 data bytes this leaves 246, so a page size of 64 gives writes of 64 bytes
  // and a page size of 512 gives writes of 246.
  if (most > YN_MAX_DATA - 4) most = YN_MAX_DATA - 4;
  u8 data[YN_MAX_DATA];
  for (u32 a = first; a <= last;) {
    u32 n = last - a + 1 < most ? last - a + 1 : most;
    data[0] = static_cast<u8>(a);
    data[1] = static_cast<u8>(a >> 8);
    // Addresses stay below 64 KiB, so the upper two address bytes are 0.
    data[2] = data[3] = 0;
    memcpy(data + 4, image + a, n);
    if (!bRequest(YN_BL_WRITE_EEPROM, data, n + 4, kPageTimeoutMs, YN_BL_ANSWER_OK, -1)) return false;
    a += n;
  }
  return true;
}

bool C_YnBootloader_Port::bRunPhases(
    u8 flags, u32 kind, u32 size,
    const std::function<bool(u8 phase, const tagAREA& area, const ADVANCE& advance)>& step) {
  int phases = ((flags & kProgram) ? 1 : 0) + ((flags & kVerify) ? 1 : 0) + ((flags & kRead) ? 1 : 0);
  // Each phase counts all bytes again: 0x8000 bytes with program and verify make a total of
  // 0x10000.
  int total = static_cast<int>(size) * phases;
  // With no phase asked or no bytes of this kind, the run succeeds without a single progress call.
  if (total == 0) return true;
  ProgressFunction(-1, total);
  int done = 0;
  const ADVANCE advance = [&](u32 bytes) {
    done += static_cast<int>(bytes);
    ProgressFunction(done, total);
  };
  // The order is fixed whatever the flags: verify must follow program, and read comes last because
  // it overwrites the image that verify compares with.
  for (u8 phase : {static_cast<u8>(kProgram), static_cast<u8>(kVerify), static_cast<u8>(kRead)}) {
    if (!(flags & phase)) continue;
    for (int i = 0; i < m_u8AreaCount; i++) {
      // A failed step returns at once, so the closing progress call with -2 is made only for a
      // complete run.
      if (m_atArea[i].u32Kind == kind && !step(phase, m_atArea[i], advance)) return false;
    }
  }
  ProgressFunction(-2, total);
  return true;
}

// The checksums are written into the image first, even when only verify or read is asked.
// Programming expects a flash already erased, since blank pages are not sent.
bool C_YnBootloader_Port::bProgramEntireFlash(u8* image, u8 flags) {
  // Values set by hand rather than read from the boot loader get the same check.
  if (!CalculateChecksums(image)) return false;
  return bRunPhases(flags, kAreaFlash, m_u32FlashSize,
                    [&](u8 phase, const tagAREA& area, const ADVANCE& advance) {
                      // Every page that holds a byte of the area.
                      for (u32 p = area.u32First / m_u16PageSize; p <= area.u32Last / m_u16PageSize; p++) {
                        const u16 page = static_cast<u16>(p);
                        u32 first, last;
                        if (!bPageRange(page, first, last)) return false;
                        if (phase == kProgram) {
                          bool blank = true;
                          // The scan stops at the first byte other than 0xFF. A page of only 0xFF
                          // is what the erase leaves, so sending it is unnecessary; the verify
                          // phase still reads it.
                          for (u32 a = first; a <= last && blank; a++) blank = image[a] == 0xFF;
                          // A page that is not acknowledged is sent once more from its first chunk.
                          if (!blank && !ProgramFlashPage(image, page) && !ProgramFlashPage(image, page))
                            return false;
                        } else if (!ReadVerifyFlashPage(image, page, phase == kVerify)) {
                          return false;
                        }
                        // Progress counts the area's bytes in the page.
                        const u32 from = first > area.u32First ? first : area.u32First;
                        const u32 to = last < area.u32Last ? last : area.u32Last;
                        // The page range can begin before the area: for an area from 0x1100 and a
                        // page size of 0x200, page 8 begins at 0x1000 but only its 0x100 bytes
                        // from 0x1100 on count. Otherwise the progress could exceed its total.
                        advance(to - from + 1);
                      }
                      return true;
                    });
}

bool C_YnBootloader_Port::ProgramEntireEEprom(u8* image, u8 flags) {
  if (!image || !bValuesFit()) return false;
  return bRunPhases(
      flags, kAreaEeprom, m_u32EepromSize, [&](u8 phase, const tagAREA& area, const ADVANCE& advance) {
        // Each area is handled in one step, so the progress moves once per area and not per write.
        const u32 size = area.u32Last - area.u32First + 1;
        const bool ok = phase == kProgram ? ProgramEEprom(image, area.u32First, area.u32Last)
                                          : ReadVerifyEEprom(image, area.u32First, static_cast<int>(size),
                                                             phase == kVerify);
        if (ok) advance(size);
        return ok;
      });
}

// The result of the request is dropped; the caller finds out with bReadVersion whether the boot
// loader is running, as bUpdateAndVerify does.
bool C_YnBootloader_Port::bGotoBootloader() {
  // No answer is awaited: the interface restarts into its boot loader.
  bRequest(YN_BL_ENTER, kBootGuard, sizeof kBootGuard, kEnterTimeoutMs, YN_BL_ANSWER_OK, -1);
  return true;
}

bool C_YnBootloader_Port::QueryDevice(int timeoutMs) {
  const u8 what = 2;
  // A negative time is sent on as 0, because the cast would turn it into a very long wait.
  return bRequest(YN_BL_QUERY_DEVICE, &what, 1, timeoutMs < 0 ? 0 : static_cast<u32>(timeoutMs),
                  YN_BL_DEVICE_PRESENT, -1);
}

bool C_YnBootloader_Port::bExit() {
  if (!bRequest(YN_BL_LEAVE, nullptr, 0, kLeaveTimeoutMs, YN_BL_ANSWER_OK, -1)) return false;
  m_u8BootloaderRunning = 1;
  for (int i = 0; i < kRestartQueries; i++) {
    HostSleepMs(kRestartWaitMs);
    if (!bReadVersion() || !m_u8BootloaderRunning) break;
  }
  if (!m_u8VersionValid || m_u8BootloaderRunning)
    fprintf(stderr, "DALI interface: firmware did not answer after leaving the boot loader\n");
  // False is returned only when the leave request is not acknowledged; a firmware that stays
  // silent shows in the message and the version fields.
  return true;
}

// Everything that can fail without touching the flash, including loading the file, comes before
// the erase. A failure after it returns with the flash erased or partly written, and without
// asking the boot loader to leave.
bool C_YnBootloader_Port::bUpdateAndVerify(const char* hexPath) {
  if (!m_u8BootloaderRunning) bGotoBootloader();
  if (!bReadVersion() || !m_u8BootloaderRunning) return false;
  if (!bReadoutInfoBlock()) return false;
  if (!m_tImage.bImportIntelHex(reinterpret_cast<const u8*>(hexPath), C_MemoryBlock::kModeByte, 0,
                                kImageSize - 1))
    return false;
  // The programming step indexes the image up to kImageSize - 1, so a smaller one would be read
  // past its end.
  if (m_tImage.i32GetSize() < kImageSize) return false;
  if (!bEraseFlash()) return false;
  if (!bProgramEntireFlash(m_tImage.pu8GetBytes(), kProgram | kVerify)) return false;
  // The flash is already verified here, so the result of leaving does not change the outcome of
  // the update.
  bExit();
  return true;
}
