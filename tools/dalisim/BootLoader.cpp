// The simulated interface's firmware identity and boot loader.
#include "BootLoader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "C_YnBootloader_Port.h"

namespace {

// Cuts data longer than YN_MAX_DATA instead of failing. With len 0 data is never read, so callers
// may pass any pointer for an empty frame.
YnFRAME tFrame(u8 cmd, const u8* data, u32 len) {
  YnFRAME f{};
  if (len > YN_MAX_DATA) len = YN_MAX_DATA;
  f.u8Cmd = cmd;
  f.u8Len = static_cast<u8>(len);
  if (len) memcpy(f.au8Data, data, len);
  return f;
}

// Starts from the same seeds and covers the same range as vConfigure() when it writes the two
// bytes; change both together, or the factory firmware will no longer start. The flash must reach
// kSimFlashLast.
bool bValidChecksums(const std::vector<u8>& flash) {
  u8 sum = kSimSumSeed, xr = kSimXorSeed;
  C_YnBootloader_Port::vAddChecksums(flash.data(), kSimFlashFirst, kSimFlashLast, kSimSumAddress,
                                     kSimXorAddress, sum, xr);
  return flash[kSimSumAddress] == sum && flash[kSimXorAddress] == xr;
}

}  // namespace

CSimBootLoader::CSimBootLoader() { vConfigure(tagSimBootConfig()); }

// Acts as a power-up with fresh memories: flash, EEPROM and log are all lost. Whether the boot
// loader runs is not copied from the config but follows from what bStartFirmware() finds in the
// flash.
void CSimBootLoader::vConfigure(const tagSimBootConfig& config) {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_tConfig = config;
  if (m_tConfig.u16PageSize == 0) m_tConfig.u16PageSize = kSimPageSize;
  m_au8Flash.assign(kSimFlashLast + 1, 0xFF);
  m_au8Eeprom.assign(kSimEepromLast + 1, 0xFF);
  m_atLog.clear();
  if (!config.bStartInBootLoader) {
    // The factory firmware: its identity block and valid checksums.
    bPutFirmwareIdent(m_au8Flash.data(), static_cast<u32>(m_au8Flash.size()), config.u32FactoryVersion);
    // Must come after the identity block is written, since the sums run over the flash contents.
    u8 sum = kSimSumSeed, xr = kSimXorSeed;
    C_YnBootloader_Port::vAddChecksums(m_au8Flash.data(), kSimFlashFirst, kSimFlashLast, kSimSumAddress,
                                       kSimXorAddress, sum, xr);
    m_au8Flash[kSimSumAddress] = sum;
    m_au8Flash[kSimXorAddress] = xr;
  }
  // Needs the page size settled above, as the buffer takes its length from it.
  vResetPageBuffer();
  m_bBootLoader = !bStartFirmware();
}

// Restarts the whole simulation, not just the version. The mutex is not recursive, so tConfig()
// has to release it before vConfigure() takes it again; never call this with the lock held.
void CSimBootLoader::vSetFactoryVersion(u32 version) {
  tagSimBootConfig config = tConfig();
  config.u32FactoryVersion = version;
  vConfigure(config);
}

tagSimBootConfig CSimBootLoader::tConfig() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_tConfig;
}

// The caller holds the mutex. A chunk that is never sent stays 0xFF, which leaves the flash
// unchanged when the page is ANDed in.
void CSimBootLoader::vResetPageBuffer() {
  m_au8Page.assign(m_tConfig.u16PageSize, 0xFF);
  m_u32PageFill = 0;
}

// The caller holds the mutex. On failure m_u32Version keeps its old value, which is why
// u32Version() checks the mode first.
bool CSimBootLoader::bStartFirmware() {
  u32 version;
  if (!bGetFirmwareIdent(m_au8Flash.data(), static_cast<u32>(m_au8Flash.size()), version) ||
      !bValidChecksums(m_au8Flash))
    return false;
  m_u32Version = version;
  return true;
}

// False means the running firmware's boot part has no interest in the frame; it is then not
// logged. True does not promise a reply: replies may be empty. While the boot loader runs it takes
// every frame.
bool CSimBootLoader::bOnFrame(const YnFRAME& request, std::vector<YnFRAME>& replies) {
  std::lock_guard<std::mutex> lk(m_mtx);
  replies.clear();
  bool forFirmware = request.u8Cmd == YN_BL_INFO || request.u8Cmd == YN_BL_ENTER ||
                     (request.u8Cmd >= YN_BL_DEVICE_PRESENT && request.u8Cmd <= YN_BL_READ_ANSWER);
  if (!m_bBootLoader && !forFirmware) return false;
  // Logged before handling, so an accepted YN_BL_ENTER is recorded with the firmware still
  // running.
  m_atLog.push_back(
      {request.u8Cmd, std::vector<u8>(request.au8Data, request.au8Data + request.u8Len), m_bBootLoader});
  if (m_bBootLoader)
    vHandleBootLoader(request, replies);
  else
    vHandleFirmware(request, replies);
  return true;
}

void CSimBootLoader::vHandleFirmware(const YnFRAME& req, std::vector<YnFRAME>& replies) {
  if (req.u8Cmd == YN_BL_INFO && req.u8Len >= 1 && req.au8Data[0] == 0) {
    // High byte first, unlike the boot loader's numbers: version 0x010203 goes out as 1, 2, 3.
    const u8 v[3] = {static_cast<u8>(m_u32Version >> 16), static_cast<u8>(m_u32Version >> 8),
                     static_cast<u8>(m_u32Version)};
    replies.push_back(tFrame(YN_FW_VERSION_ANSWER, v, 3));
  } else if (req.u8Cmd == YN_BL_ENTER && !m_tConfig.bOldHardware && req.u8Len == 2 &&
             req.au8Data[0] == kBootGuard[0] && req.au8Data[1] == kBootGuard[1]) {
    // The interface restarts into its boot loader; the request gets no answer.
    m_bBootLoader = true;
    vResetPageBuffer();
  }
}

void CSimBootLoader::vHandleBootLoader(const YnFRAME& req, std::vector<YnFRAME>& replies) {
  // Silence also covers YN_BL_LEAVE, so once entered this boot loader runs until the next
  // vConfigure().
  if (m_tConfig.bSilentBootLoader) return;
  const u8* d = req.au8Data;
  const u32 len = req.u8Len;
  const u32 pageSize = m_tConfig.u16PageSize;
  const u8 ok = 0;
  auto vAck = [&] { replies.push_back(tFrame(YN_BL_ANSWER_OK, &ok, 0)); };
  auto vRefuse = [&] { replies.push_back(tFrame(kRefused, &ok, 0)); };

  switch (req.u8Cmd) {
    case YN_BL_INFO: {
      if (len < 1) return;
      u8 a[12] = {};
      if (d[0] == 0) {
        // The page size goes low byte first: 128 is sent as 0x80, 0x00.
        const u8 info[5] = {0, kBootLoaderNumber, 2, static_cast<u8>(pageSize),
                            static_cast<u8>(pageSize >> 8)};
        replies.push_back(tFrame(YN_BL_INFO_ANSWER, info, 5));
      } else if (d[0] == 0x80) {
        vPutLe32(a + 2, kSimSumAddress);
        vPutLe32(a + 6, kSimXorAddress);
        a[10] = kSimSumSeed;
        a[11] = kSimXorSeed;
        replies.push_back(tFrame(YN_BL_INFO_ANSWER, a, 12));
      } else if (d[0] == 1 || d[0] == 2) {
        // Byte 1 numbers the memory as YN_BL_READ does in its last byte: 0 for flash, 1 for
        // EEPROM. Both addresses are inclusive.
        bool flash = d[0] == 1;
        a[1] = flash ? 0 : 1;
        vPutLe32(a + 2, flash ? kSimFlashFirst : kSimEepromFirst);
        vPutLe32(a + 6, flash ? kSimFlashLast : kSimEepromLast);
        replies.push_back(tFrame(YN_BL_INFO_ANSWER, a, 10));
      }
      return;
    }
    case YN_BL_ERASE_FLASH:
      std::fill(m_au8Flash.begin(), m_au8Flash.end(), 0xFF);
      vResetPageBuffer();
      vAck();
      return;
    case YN_BL_PAGE_DATA: {
      if (len < 1) return vRefuse();
      // Chunk 0 starts a new page and drops what was collected, so it must be sent first; the
      // others may follow in any order.
      u32 off = d[0] * kPageChunk, n = len - 1;
      if (d[0] == 0) vResetPageBuffer();
      if (off + n > pageSize) return vRefuse();
      memcpy(&m_au8Page[off], d + 1, n);
      // Keeps the highest end reached, so repeating an earlier chunk does not shorten the page.
      if (off + n > m_u32PageFill) m_u32PageFill = off + n;
      return vAck();
    }
    case YN_BL_WRITE_PAGE: {
      if (len < 3) return vRefuse();
      u32 page = d[0] | d[1] << 8;
      // Page 3 of 128 bytes starts at 384 and, when full, ends at 511. Two 16-bit factors cannot
      // overflow the u32.
      u32 address = page * pageSize;
      u8 xr = kPageXorSeed;
      for (u32 i = 0; i < m_u32PageFill; i++) xr ^= m_au8Page[i];
      // The test for an empty buffer comes first, because the - 1 would wrap at address 0.
      bool fits = m_u32PageFill > 0 && address + m_u32PageFill - 1 <= kSimFlashLast;
      if (!fits || xr != d[2] || static_cast<int>(page) == m_tConfig.iRefusePage) {
        // A refusal empties the buffer too, so the sender must repeat the chunks before another
        // write.
        vResetPageBuffer();
        return vRefuse();
      }
      // Flash cells only go from 1 to 0: a page written without an erase
      // keeps the old zeros, as on the chip.
      for (u32 i = 0; i < m_u32PageFill; i++) m_au8Flash[address + i] &= m_au8Page[i];
      vResetPageBuffer();
      return vAck();
    }
    case YN_BL_READ: {
      if (len < 6) return vRefuse();
      u32 address = u32GetLe32(d), count = d[4];
      const std::vector<u8>& mem = d[5] == 1 ? m_au8Eeprom : m_au8Flash;
      // The address is a full 32-bit value, so the size is compared by subtraction; address +
      // count could wrap. The address test before it keeps the subtraction from going below zero.
      if (d[5] > 1 || count == 0 || count > YN_MAX_DATA || address >= mem.size() ||
          count > mem.size() - address)
        return vRefuse();
      replies.push_back(tFrame(YN_BL_READ_ANSWER, &mem[address], count));
      return;
    }
    case YN_BL_WRITE_EEPROM: {
      // [address low, address high, 0, 0, data]: at most a page and at most
      // 251 bytes, all inside the EEPROM.
      if (len < 5 || d[2] != 0 || d[3] != 0) return vRefuse();
      u32 address = d[0] | d[1] << 8, n = len - 4;
      if (n > pageSize || n > 251) return vRefuse();
      if (address >= m_au8Eeprom.size() || n > m_au8Eeprom.size() - address) return vRefuse();
      memcpy(&m_au8Eeprom[address], d + 4, n);
      return vAck();
    }
    case YN_BL_QUERY_DEVICE: {
      if (len >= 1 && d[0] == 2) replies.push_back(tFrame(YN_BL_DEVICE_PRESENT, &ok, 0));
      return;
    }
    case YN_BL_LEAVE:
      // Acknowledged before the start is tried, so the answer does not tell whether the firmware
      // runs.
      vAck();
      // Runs the flashed firmware, or stays in the boot loader when the
      // flash holds none that checks out.
      m_bBootLoader = !bStartFirmware();
      return;
    default:
      return;  // a boot loader does no DALI, no frame light, no click
  }
}

bool CSimBootLoader::bFirmwareRunning() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return !m_bBootLoader;
}

u32 CSimBootLoader::u32Version() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_bBootLoader ? 0 : m_u32Version;
}

std::vector<u8> CSimBootLoader::tFlash() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_au8Flash;
}

std::vector<u8> CSimBootLoader::tEeprom() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_au8Eeprom;
}

// Shorter input is padded with 0xFF and longer input cut, so the size stays what the address
// checks rely on.
void CSimBootLoader::vSetEeprom(const std::vector<u8>& bytes) {
  std::lock_guard<std::mutex> lk(m_mtx);
  std::vector<u8> eeprom(bytes);
  eeprom.resize(kSimEepromLast + 1, 0xFF);
  m_au8Eeprom = eeprom;
}

std::vector<tagSimBootLogEntry> CSimBootLoader::tLog() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_atLog;
}

void CSimBootLoader::vClearLog() {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_atLog.clear();
}

// Shows only the first data byte, in hex without padding: command 0x21 with data 5, 7 becomes
// "0x21[5]".
std::string CSimBootLoader::tLogText() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  std::string text;
  char item[16];
  for (const tagSimBootLogEntry& e : m_atLog) {
    if (e.data.empty())
      snprintf(item, sizeof item, "0x%02x", e.u8Cmd);
    else
      snprintf(item, sizeof item, "0x%02x[%x]", e.u8Cmd, e.data[0]);
    if (!text.empty()) text += ' ';
    text += item;
  }
  return text;
}

const char* const kBootOptionsUsage =
    "  --old-hardware      the old V1.0 interface: no boot loader (use with --firmware 1.0.x)\n"
    "  --in-bootloader     no firmware in the flash: the boot loader runs at power-up\n"
    "  --refuse-page N     the boot loader refuses every write of page N\n"
    "  --silent-bootloader the boot loader, once entered, answers nothing\n"
    "  --page-size N       flash page size of the boot loader (default 128)\n";

// On success i rests on the last argument used; on false it has not moved, so the caller can try
// the argument elsewhere. A missing or bad value returns false just like an unknown option.
bool bParseBootOption(int& i, int argc, char** argv, tagSimBootConfig& config) {
  std::string a = argv[i];
  auto number = [&](long lo, long hi, long& v) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    // Base 0 also takes hex and octal: "0x80" is 128, "010" is 8.
    v = strtol(argv[i + 1], &end, 0);
    if (!*argv[i + 1] || *end || v < lo || v > hi) return false;
    ++i;
    return true;
  };
  long v;
  if (a == "--old-hardware")
    config.bOldHardware = true;
  else if (a == "--in-bootloader")
    config.bStartInBootLoader = true;
  else if (a == "--silent-bootloader")
    config.bSilentBootLoader = true;
  else if (a == "--refuse-page" && number(0, 0xFFFF, v))
    config.iRefusePage = static_cast<int>(v);
  else if (a == "--page-size" && number(1, 0x8000, v))
    config.u16PageSize = static_cast<u16>(v);
  else
    return false;
  return true;
}
