// Loads arbitrary bytes as ConfigData.bin through the real loader (data area 2
// and the configuration's header and archive readers). The first byte says how
// the file is made: bit 0 set, the bytes are the start of a 65,536-byte file
// whose rest is erased (0xFF), as every saved file is; clear, they are the
// whole file. A file the loader takes must leave every text terminated in its
// field and the active sequence in range, and a file it refuses is kept aside.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzScratchHome.h"
#include "FuzzSeeds.h"
#include "LDALI.h"
#include "LFlashFile.h"
#include "LPath.h"
#include "MConfigData.h"
#include "MdimoraAppData.h"

namespace {

[[maybe_unused]] std::vector<u8> File(const u8* data, size_t size) {
  std::vector<u8> file(data + 1, data + size);
  if ((data[0] & 1) && file.size() < FLASH_DATASTORE_SIZE) file.resize(FLASH_DATASTORE_SIZE, 0xFF);
  return file;
}

[[maybe_unused]] bool bTerminated(const char* s, size_t n) { return strnlen(s, n) < n; }

[[maybe_unused]] void vCheck(const MdimoraAppData& d) {
  for (const auto& n : d.m_au8UserSequenceName)
    if (!bTerminated(n, sizeof n)) abort();
  for (const auto& n : d.m_au8SceneName)
    if (!bTerminated(n, sizeof n)) abort();
  if (!bTerminated(d.m_au8FriendlyName, sizeof d.m_au8FriendlyName) ||
      !bTerminated(d.m_au8BtPIN, sizeof d.m_au8BtPIN) ||
      !bTerminated(d.m_au8MailPassword, sizeof d.m_au8MailPassword))
    abort();
  if (d.m_u16ActiveSequence > 98) abort();
}

}  // namespace

#ifdef VANTOR_FUZZ_SEEDS
// Seeds: the file of a fresh model, of a model with devices and events, and an
// older file of the emergency product.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  vSetHomePath(dir + "/");
  HWSystemInit();
  CRS232::vSetDevicePath("/nonexistent/vantor-serial");
  auto d = std::make_unique<MdimoraAppData>();
  d->bInit();
  if (!d->bSaveAll()) return 1;
  auto keep = [&](const std::string& name) {
    std::vector<u8> bytes(FLASH_DATASTORE_SIZE);
    FILE* f = fopen((dir + "/ConfigData.bin").c_str(), "rb");
    if (!f || fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
    fclose(f);
    // Seeds carry the archive part only: the fuzzer's own padding restores the rest.
    size_t n = bytes.size();
    while (n > 0 && bytes[n - 1] == 0xFF) --n;
    bytes.resize(n);
    bytes.insert(bytes.begin(), 1);
    return bWriteFuzzSeed(argv[1], name, bytes);
  };
  if (!keep("fresh")) return 1;
  d->m_tDALIBusA.AddDevice(255, 5, 8, 0x10)->m_u16GroupMask = 3;
  d->m_tDALIBusB.AddDevice(7, 20, 1, 0);
  d->m_atUserSequence[0].bAddEntry(60, 2, 50, 0, 0x102030, true);
  d->m_atWeekdayProgram[1].bAddEntry(3600, 16, 0, 1, 0, false);
  std::strcpy(d->m_au8BtPIN, "1234");
  if (!d->bSaveAll() || !keep("devices")) return 1;
  std::remove((dir + "/ConfigData.bin").c_str());
  // An emergency-product header with an archive of version 108.
  std::vector<u8> em(1, 1);
  auto word = [&](u32 w) {
    for (int i = 0; i < 4; i++) em.push_back(static_cast<u8>(w >> (8 * i)));
  };
  word(0x20100);
  for (int i = 0; i < 16; i++) word(0);
  word(108);
  return bWriteFuzzSeed(argv[1], "emergency", em) ? 0 : 1;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  static const std::string home = [] {
    std::string h = FuzzScratchHome("config-data");
    CRS232::vSetDevicePath("/nonexistent/vantor-serial");
    return h;
  }();
  const std::vector<u8> file = File(data, size);
  const std::string path = home + "ConfigData.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  auto d = std::make_unique<MdimoraAppData>();
  const MConfigData::Result r = MConfigData::tLoad(*d);
  if (r == MConfigData::MISSING) abort();
  if (r == MConfigData::DAMAGED) {
    // Kept aside under the name the load reports.
    const std::string kept = home + FlashFile_GetKeptAside(2);
    if (!*FlashFile_GetKeptAside(2) || access(kept.c_str(), F_OK) != 0) abort();
    std::remove(kept.c_str());
  }
  if (r == MConfigData::LOADED) vCheck(*d);
  return 0;
}
#endif
