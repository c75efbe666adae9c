// Loads arbitrary bytes as a bus's device tables (the first byte picks the older
// format), from a buffer of exactly their size so a read past it is caught. Every
// text loaded stays terminated inside its field, and tables that loaded store and
// load back to the same bytes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSeeds.h"
#include "MARMDALIBus.h"
#include "MArchive.h"

namespace {

[[maybe_unused]] void vCheckTexts(const MARMDALIBus& bus) {
  for (const DALIBallast& b : bus.m_aDALIBallast)
    if (strnlen(b.m_szText1, sizeof b.m_szText1) == sizeof b.m_szText1 ||
        strnlen(b.m_szText2, sizeof b.m_szText2) == sizeof b.m_szText2 ||
        strnlen(b.m_szText3, sizeof b.m_szText3) == sizeof b.m_szText3)
      abort();
  for (const OstraDevice& d : bus.m_aOstraDevice)
    if (strnlen(d.m_szLocation, sizeof d.m_szLocation) == sizeof d.m_szLocation ||
        strnlen(d.m_szName, sizeof d.m_szName) == sizeof d.m_szName)
      abort();
}

std::vector<u8> Store(MARMDALIBus& bus, bool older) {
  std::vector<u8> out(128 * 1024);
  MArchive ar(out.data(), out.size(), false);
  if (!bus.bSerialize(ar, older)) abort();
  out.resize((size_t)ar.u64GetDataSize());
  return out;
}

}  // namespace

#ifdef VANTOR_FUZZ_SEEDS
#include <cstdio>
#include <string>

// Seeds: tables with control gear of several kinds and an Ostra device, in the
// current and the older format.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  MARMDALIBus bus;
  bus.m_u8Line = 1;
  bus.AddDevice(3, 7, 1, 0)->m_u8SwitchAddress = 2;
  bus.AddDevice(255, 20, 8, 0x13)->m_u16GroupMask = 0x8001;
  strcpy(bus.AddDevice(255, 63, 6, 0)->m_szText1, "Hall");
  bus.ptAddOstraDevice(5, 12, 0x03);
  for (bool older : {false, true}) {
    std::vector<u8> bytes = Store(bus, older);
    bytes.insert(bytes.begin(), older ? 1 : 0);
    if (!bWriteFuzzSeed(argv[1], older ? "older" : "current", bytes)) return 1;
  }
  return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  const bool older = data[0] & 1;
  const size_t cap = size - 1;
  std::unique_ptr<u8[]> buf(new u8[cap ? cap : 1]);
  memcpy(buf.get(), data + 1, cap);

  static MARMDALIBus* bus = new MARMDALIBus;
  bus->bDeleteAllDevicesFromList();
  bus->bDeleteAllOstraDevicesFromList(5);
  MArchive ar(buf.get(), cap, true);
  bool ok = bus->bSerialize(ar, older);
  if (ar.u64GetDataSize() > cap || ok == ar.bFailed()) abort();
  vCheckTexts(*bus);

  // The walks end on whatever was loaded.
  DEVPOS pos{};
  for (DALIBallast* b = bus->ptGetFirstDevice(&pos, 2, 255); b; b = bus->ptGetNextDevice(&pos, 2, 255)) {
  }
  if (!ok) return 0;

  std::vector<u8> once = Store(*bus, older);
  static MARMDALIBus* again = new MARMDALIBus;
  MArchive ld(once.data(), once.size(), true);
  if (!again->bSerialize(ld, older)) abort();
  if (Store(*again, older) != once) abort();
  return 0;
}
#endif
