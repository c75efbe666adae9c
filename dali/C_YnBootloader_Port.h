// Client of the DALI interface's boot loader: reads its version and info
// blocks, erases the flash, programs and verifies it page by page from a
// 64 KiB image loaded from Intel HEX, reads, verifies and writes the EEPROM,
// and leaves the boot loader. It speaks
// Yn frames through a transport function (the DALI port's send-and-receive).
//
// Everything the boot loader reports (page size, areas, checksum addresses)
// is checked against the image before it is used.
#pragma once
#include <functional>

#include "C_MemoryBlock.h"
#include "LTypes.h"
#include "YnFrame.h"

// Boot-loader commands of the Yn protocol.
enum {
  YN_BL_ANSWER_OK = 0x0B,
  YN_BL_QUERY_DEVICE = 0x0C,
  YN_BL_DEVICE_PRESENT = 0x0A,
  YN_BL_LEAVE = 0x0D,
  YN_BL_PAGE_DATA = 0x0E,
  YN_BL_ERASE_FLASH = 0x0F,
  YN_BL_WRITE_PAGE = 0x10,
  YN_BL_WRITE_EEPROM = 0x11,
  YN_BL_INFO = 0x14,  // [0] version, [0x80] checksums, [i] area i
  YN_BL_INFO_ANSWER = 0x15,
  YN_BL_READ = 0x16,  // [address u32 LE, count, 0 flash / 1 EEPROM]
  YN_BL_READ_ANSWER = 0x17,
  YN_FW_VERSION_ANSWER = 0x20,
  YN_BL_ENTER = 0xFF,  // [guard bytes]
};
// The two guard bytes of the enter request; the interface ignores the request
// with any other bytes, so no stray frame starts the boot loader.
const u8 kBootGuard[2] = {0xB0, 0x07};
// Start of the running XOR that a page write carries.
const u8 kPageXorSeed = 0xA5;
// Most data bytes one page-data request carries, and one read returns (a
// Yn frame carries at most 250 data bytes).
const u32 kPageChunk = 128;
const u32 kReadChunk = YN_MAX_DATA;

// Addresses travel as 32-bit little-endian numbers in boot-loader frames.
inline u32 u32GetLe32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
inline void vPutLe32(u8* p, u32 v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<u8>(v >> (8 * i));
}

typedef bool (*YNTXRXFUNC)(YnFRAME* request, YnFRAME* answer, u32 timeoutMs, void* context);

class C_YnBootloader_Port {
 public:
  enum { kImageSize = 0x10000, kMaxAreas = 255 };
  enum { kAreaFlash = 0, kAreaEeprom = 1 };
  enum { kProgram = 1, kVerify = 2, kRead = 4 };
  struct tagAREA {
    u32 u32Kind;
    u32 u32First;
    u32 u32Last;
  };

  C_YnBootloader_Port();
  C_YnBootloader_Port(YNTXRXFUNC transport, void* context);
  virtual ~C_YnBootloader_Port();
  C_YnBootloader_Port(const C_YnBootloader_Port&) = delete;
  C_YnBootloader_Port& operator=(const C_YnBootloader_Port&) = delete;

  void vSetTxRxFunction(YNTXRXFUNC transport, void* context);

  // Called with done = -1 at the start of a programming run, after every
  // page with the bytes done so far, and with -2 at the end.
  virtual int ProgressFunction(int done, int total);

  // Asks for the version: the firmware answers with its version, the boot
  // loader with its own number. True when one of them answered (the version
  // is then valid).
  [[nodiscard]] bool bReadVersion();
  // Reads the boot loader's info block and area table; false when an answer
  // is missing or reports values that do not fit the image.
  bool bReadoutInfoBlock();
  bool bEraseFlash();
  // flags: kProgram, kVerify, kRead (reads the flash back into the image).
  bool bProgramEntireFlash(u8* image, u8 flags);
  // The EEPROM counterpart of bProgramEntireFlash (no checksums, no pages
  // skipped): every EEPROM area, with the same flags.
  bool ProgramEntireEEprom(u8* image, u8 flags);
  // Leaves the boot loader and waits for the firmware to answer again.
  bool bExit();
  // Asks the running firmware to restart into its boot loader (guarded
  // request 0xFF); no answer is awaited, so it always returns true.
  bool bGotoBootloader();
  // Request 0x0C [2]: true when the boot loader answers that the device is present.
  bool QueryDevice(int timeoutMs);
  // Stores the additive and the XOR checksum over every flash area at the
  // two checksum addresses of the image; false when the boot loader's
  // values do not fit the image.
  bool CalculateChecksums(u8* image);
  // One flash page (its bytes from page x page size, up to the end of the
  // flash area): sent in chunks and written, or read back into the image,
  // or compared with it. False for a page outside every flash area.
  bool ProgramFlashPage(u8* image, u16 page);
  bool ReadFlashPage(u8* image, u16 page);
  bool VerifyFlashPage(u8* image, u16 page);
  bool ReadVerifyFlashPage(u8* image, u16 page, bool verify);
  // The flash bytes address..address + length - 1, page by page.
  bool ReadFlash(u8* image, u32 address, int length);
  bool VerifyFlash(u8* image, u32 address, int length);
  bool ReadVerifyFlash(u8* image, u32 address, int length, bool verify);
  // Writes the EEPROM bytes first..last from the image (at the same addresses).
  bool ProgramEEprom(u8* image, u32 first, u32 last);
  // The EEPROM bytes address..address + length - 1.
  bool ReadEEprom(u8* image, u32 address, int length);
  bool VerifyEEprom(u8* image, u32 address, int length);
  bool ReadVerifyEEprom(u8* image, u32 address, int length, bool verify);
  // The whole update from an Intel HEX file.
  bool bUpdateAndVerify(const char* hexPath);
  // One request with its one repetition when no valid answer came.
  bool bMyYnTxWaitRx(YnFRAME* request, YnFRAME* answer, u32 timeoutMs);

  // Adds the bytes of first..last, except the two checksum addresses, to an
  // additive and an XOR checksum (the caller seeds them). The interface
  // checks its firmware with the same sums.
  static void vAddChecksums(const u8* image, u32 first, u32 last, u32 sumAddress, u32 xorAddress, u8& sum,
                            u8& xr);

  u32 u32GetVersion() const {
    return static_cast<u32>(m_u8VersionMajor) << 16 | static_cast<u32>(m_u8VersionMinor) << 8 |
           m_u8VersionPatch;
  }
  C_MemoryBlock& tGetImage() { return m_tImage; }

  u8 m_u8InfoValid = 0;
  u8 m_u8InfoByte = 0;
  u8 m_u8AreaCount = 0;
  u16 m_u16PageSize = 0;
  tagAREA m_atArea[kMaxAreas] = {};
  u32 m_u32SumAddress = 0;
  u32 m_u32XorAddress = 0;
  u8 m_u8SumSeed = 0;
  u8 m_u8XorSeed = 0;
  u8 m_u8HasEeprom = 0;
  u32 m_u32FlashSize = 0;
  u32 m_u32FlashAreaCount = 0;
  u32 m_u32EepromSize = 0;
  u32 m_u32EepromAreaCount = 0;
  u8 m_u8VersionValid = 0;
  u8 m_u8BootloaderRunning = 0;
  u8 m_u8VersionMajor = 0;
  u8 m_u8VersionMinor = 0;
  u8 m_u8VersionPatch = 0;

 private:
  void vClearInfo();
  void vClearVersion();
  // Sends request 'cmd' with 'len' data bytes; true when the answer has
  // command 'expect' (and, unless expectLen is -1, that length).
  bool bRequest(u8 cmd, const u8* data, u32 len, u32 timeoutMs, u8 expect, int expectLen);
  bool bInfoRequest(u8 index, int expectLen);
  // The page size, checksum addresses and areas index the image: false
  // when any of them does not fit.
  bool bValuesFit() const;
  // Bytes first..last of a page that lie in the flash area overlapping it.
  bool bPageRange(u16 page, u32& first, u32& last) const;
  // Reads (or compares) count bytes of flash or EEPROM from address on.
  bool bReadRange(u8* image, u32 address, u32 count, u8 memory, bool verify);
  // The phases asked in 'flags' (program, verify, read, in that order) over
  // every area of one kind, whose bytes add up to 'size': 'step' does one
  // phase of one area and tells each part it finished through 'advance'.
  // The progress runs over all phases: -1 first, the bytes done after each
  // part, -2 at the end. False as soon as a step fails.
  using ADVANCE = std::function<void(u32 bytes)>;
  bool bRunPhases(u8 flags, u32 kind, u32 size,
                  const std::function<bool(u8 phase, const tagAREA& area, const ADVANCE& advance)>& step);

  YNTXRXFUNC m_pfnTransport = nullptr;
  void* m_pContext = nullptr;
  C_MemoryBlock m_tImage;
  YnFRAME m_tRequest;
  YnFRAME m_tAnswer;
};
