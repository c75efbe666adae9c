// The bus's device tables: look-ups, adding and deleting devices, the cursor
// walks over the addresses, and the tables' archive.
#include "MARMDALIBus.h"
#include "MArchive.h"

namespace {

// Highest address each cursor index reaches: index 0 covers 0-62, index 1 0-63.
const int kTop[2] = {62, 63};

int iIndex(u32 flags) { return (flags & MARMDALIBus::DEV_INDEX1) ? 1 : 0; }

bool bTypeFits(u32 filter, u8 type) { return filter >= 255 || filter == type; }

bool bMaskFits(u32 mask, u8 typeBits) { return (typeBits & ~mask) == 0; }

// Upward walk from the cursor. Candidates start after cur (at 0 when cur is
// before the first; a cur beyond the range counts as the top address) and go
// on at 0 after the top. Without wrap the walk ends when a candidate is the
// start address; with wrap when it is back at its first candidate. At most one
// full round, whatever the cursor holds. Returns the address found or -1.
template <typename Match>
int iWalkUp(DEVPOS* pos, int k, bool wrap, Match& match) {
  const int top = kTop[k];
  int cur = pos->cur[k];
  if (cur > top) cur = top;
  if (cur < -1) cur = -1;
  const int first = cur + 1 > top ? 0 : cur + 1;
  const int start = pos->start[k];
  int c = first;
  for (int n = 0; n <= top; ++n) {
    if (!wrap && c == start) break;
    if (match(c)) {
      pos->cur[k] = c;
      return c;
    }
    if (++c > top) c = 0;
  }
  pos->cur[k] = cur;
  if (wrap) pos->start[k] = first;
  return -1;
}

// Downward walk: candidates from cur - 1, going on at the top below 0. The end
// tests (start without wrap, the first candidate with wrap) apply only after
// the walk went on at the top, so without wrap the walk from the first record
// goes round to the last one. From cur 0 or before the first it ends at once
// without wrap, and begins at the top with it.
template <typename Match>
int iWalkDown(DEVPOS* pos, int k, bool wrap, Match& match) {
  const int top = kTop[k];
  int cur = pos->cur[k];
  if (cur > top) cur = top;
  if (cur < -1) cur = -1;
  if (cur <= 0 && !wrap) {
    pos->start[k] = 0;
    return -1;
  }
  const int first = cur <= 0 ? top : cur - 1;
  const int start = pos->start[k];
  int c = first;
  bool wrapped = false;
  for (int n = 0; n < 2 * (top + 1); ++n) {
    if (wrapped && c == (wrap ? first : start)) break;
    if (match(c)) {
      pos->cur[k] = c;
      return c;
    }
    if (--c < 0) {
      c = top;
      wrapped = true;
    }
  }
  pos->cur[k] = cur;
  if (wrap) pos->start[k] = first;
  return -1;
}

// First walk: upwards from 0 over the whole range; the record found becomes
// cur and start, none leaves both at 0.
template <typename Match>
int iWalkFirst(DEVPOS* pos, int k, Match& match) {
  for (int a = 0; a <= kTop[k]; ++a) {
    if (match(a)) {
      pos->cur[k] = pos->start[k] = a;
      return a;
    }
  }
  pos->cur[k] = pos->start[k] = 0;
  return -1;
}

// Search from address a: cur = start = a - 1 (a start out of the range becomes
// 0), then the upward walk. Returns the address found, else the cursor (at
// least 0).
template <typename Match>
u32 u32WalkFrom(DEVPOS* pos, int k, u32 a, bool wrap, Match& match) {
  i64 before = (i64)a - 1;
  pos->cur[k] = (i32)(before > 255 ? 255 : before);
  pos->start[k] = (before >= 0 && before <= kTop[k]) ? (i32)before : 0;
  int found = iWalkUp(pos, k, wrap, match);
  if (found >= 0) return (u32)found;
  return pos->cur[k] < 0 ? 0 : (u32)pos->cur[k];
}

// The first free slot of a table (its address byte 255), null when full.
template <typename T, size_t N>
T* ptFreeSlot(T (&table)[N], u8 T::*address) {
  for (T& r : table)
    if (r.*address == 255) return &r;
  return nullptr;
}

}  // namespace

// ---- control gear ----

u32 MARMDALIBus::u32GetNoOfInstalledDevices(u32 type, bool second) {
  u32 n = 0;
  for (const DALIBallast& b : m_aDALIBallast)
    if (b.m_u8ShortAddress != 255 && bTypeFits(type, b.m_u8DeviceType) &&
        (!second || b.m_u8SecondAddress != 255))
      ++n;
  return n;
}

DALIBallast* MARMDALIBus::ptGetDeviceAt(u32 address, u32 mode, u32 type) {
  // 255 marks a free slot or a missing second address, never a device.
  if (address >= 255) return nullptr;
  for (DALIBallast& b : m_aDALIBallast) {
    if (b.m_u8ShortAddress == 255) continue;
    u8 a = mode == 3 ? b.m_u8ShortAddress : b.m_u8SecondAddress;
    if (a == address) return bTypeFits(type, b.m_u8DeviceType) ? &b : nullptr;
  }
  return nullptr;
}

bool MARMDALIBus::bIsDeviceInstalled(u32 address, u32 mode, u32 type) {
  return ptGetDeviceAt(address, mode, type) != nullptr;
}

u8 MARMDALIBus::u8GetNextAvailableDALIAddress() {
  for (u32 a = 0; a < 64; ++a)
    if (!ptGetDeviceAt(a, 3, 255)) return (u8)a;
  return 255;
}

DALIBallast* MARMDALIBus::AddDevice(u32 second, u8 shortAddress, u8 type, u8 features) {
  DALIBallast* b = ptFreeSlot(m_aDALIBallast, &DALIBallast::m_u8ShortAddress);
  if (!b) return nullptr;
  b->m_u8SecondAddress = (u8)second;
  b->m_u8ShortAddress = shortAddress;
  b->m_u8DeviceType = type;
  b->m_u8ColourFeatures = features;
  return b;
}

DALIBallast* MARMDALIBus::ptAddDevice(const DALIBallast* device) {
  if (!device) return nullptr;
  DALIBallast* b = ptFreeSlot(m_aDALIBallast, &DALIBallast::m_u8ShortAddress);
  if (b) *b = *device;
  return b;
}

bool MARMDALIBus::bDeleteDeviceFromList(u32 address, u32 mode) {
  DALIBallast* b = ptGetDeviceAt(address, mode, 255);
  if (!b) return false;
  b->Clear();
  return true;
}

bool MARMDALIBus::bDeleteAllDevicesFromList() {
  for (DALIBallast& b : m_aDALIBallast) b.Clear();
  return true;
}

bool MARMDALIBus::bDeleteParams(u32 shortAddress, u32 flags) {
  DALIBallast* b = ptGetDeviceAt(shortAddress, 3, 1);
  if (!b) return false;
  if (flags & 1) b->m_u8SecondAddress = 255;
  if (flags & 2) b->m_u8SwitchAddress = 0;
  return true;
}

bool MARMDALIBus::bDeleteAllParams(u32 flags) {
  bool all = true;
  for (u32 a = 0; a < 64; ++a)
    if (!bDeleteParams(a, flags)) all = false;
  return all;
}

u32 MARMDALIBus::u32GetNoOfDevicesWithSwitchAddr(u32 switchAddress, u32 /*flags*/) {
  u32 n = 0;
  for (const DALIBallast& b : m_aDALIBallast)
    if (b.m_u8ShortAddress != 255 && b.m_u8DeviceType == 1 && b.m_u8SwitchAddress == switchAddress) ++n;
  return n;
}

// ---- Ostra devices ----

u32 MARMDALIBus::u32GetNoOfInstalledOstraDevices(u8 cls, u32 mask) {
  if (cls != kOstraClass) return 0;
  u32 n = 0;
  for (const OstraDevice& d : m_aOstraDevice)
    if (d.m_u8Address != 255 && d.m_u8TypeBits != 0 && bMaskFits(mask, d.m_u8TypeBits)) ++n;
  return n;
}

OstraDevice* MARMDALIBus::ptGetOstraDeviceAt(u8 cls, u32 address, u32 mask) {
  if (cls != kOstraClass || address >= 255) return nullptr;
  for (OstraDevice& d : m_aOstraDevice)
    if (d.m_u8Address == address) return bMaskFits(mask, d.m_u8TypeBits) ? &d : nullptr;
  return nullptr;
}

bool MARMDALIBus::bIsOstraDeviceInstalled(u8 cls, u32 address, u32 mask) {
  return ptGetOstraDeviceAt(cls, address, mask) != nullptr;
}

u8 MARMDALIBus::u8GetNextAvailableOstraAddress(u8 cls) {
  if (cls != kOstraClass) return 0;
  for (u32 a = 0; a < 64; ++a)
    if (!ptGetOstraDeviceAt(cls, a, 0xFFFFFFFF)) return (u8)a;
  return 255;
}

OstraDevice* MARMDALIBus::ptAddOstraDevice(const OstraDevice* device) {
  if (!device || device->m_u8Class != kOstraClass) return nullptr;
  OstraDevice* d = ptFreeSlot(m_aOstraDevice, &OstraDevice::m_u8Address);
  if (!d) return nullptr;
  *d = *device;
  d->m_szLocation[sizeof d->m_szLocation - 1] = 0;
  d->m_szName[sizeof d->m_szName - 1] = 0;
  return d;
}

OstraDevice* MARMDALIBus::ptAddOstraDevice(u8 cls, u8 address, u8 typeBits) {
  if (cls != kOstraClass) return nullptr;
  OstraDevice* d = ptFreeSlot(m_aOstraDevice, &OstraDevice::m_u8Address);
  if (!d) return nullptr;
  d->m_u8Class = cls;
  d->m_u8Address = address;
  d->m_u8TypeBits = typeBits;
  return d;
}

bool MARMDALIBus::bDeleteOstraDevicesFromList(u8 cls, u32 address) {
  OstraDevice* d = ptGetOstraDeviceAt(cls, address, 0xFFFFFFFF);
  if (!d) return false;
  d->Clear();
  return true;
}

bool MARMDALIBus::bDeleteAllOstraDevicesFromList(u8 cls) {
  if (cls != kOstraClass) return false;
  for (OstraDevice& d : m_aOstraDevice) d.Clear();
  return true;
}

OstraDevice* MARMDALIBus::ptGetOstraDeviceFromClass(u8 cls) {
  return cls == kOstraClass ? &m_aOstraDevice[0] : nullptr;
}

// ---- cursor walks over the control gear ----

namespace {
// The control gear a walk stops at: by short or second address, through the
// type filter, and without a second address when flag 4 asks for it.
struct GearMatch {
  MARMDALIBus* bus;
  u32 flags;
  u32 type;
  DALIBallast* found = nullptr;
  bool operator()(int a) {
    found = bus->ptGetDeviceAt((u32)a, (flags & MARMDALIBus::DEV_BY_SECOND) ? 4 : 3, type);
    if (found && (flags & MARMDALIBus::DEV_NO_SECOND) && found->m_u8SecondAddress != 255) found = nullptr;
    return found != nullptr;
  }
};

struct OstraMatch {
  MARMDALIBus* bus;
  u8 cls;
  u32 mask;
  OstraDevice* found = nullptr;
  bool operator()(int a) {
    found = bus->ptGetOstraDeviceAt(cls, (u32)a, mask);
    return found != nullptr;
  }
};
}  // namespace

DALIBallast* MARMDALIBus::ptGetFirstDevice(DEVPOS* pos, u32 flags, u32 type) {
  if (!pos) return nullptr;
  GearMatch m{this, flags, type};
  return iWalkFirst(pos, iIndex(flags), m) >= 0 ? m.found : nullptr;
}

DALIBallast* MARMDALIBus::ptGetNextDevice(DEVPOS* pos, u32 flags, u32 type) {
  if (!pos) return nullptr;
  GearMatch m{this, flags, type};
  return iWalkUp(pos, iIndex(flags), flags & DEV_WRAP, m) >= 0 ? m.found : nullptr;
}

DALIBallast* MARMDALIBus::ptGetPreviousDevice(DEVPOS* pos, u32 flags, u32 type) {
  if (!pos) return nullptr;
  GearMatch m{this, flags, type};
  return iWalkDown(pos, iIndex(flags), flags & DEV_WRAP, m) >= 0 ? m.found : nullptr;
}

DALIBallast* MARMDALIBus::ptGetCurrentDevice(DEVPOS* pos, u32 flags) {
  if (!pos) return nullptr;
  i32 cur = pos->cur[iIndex(flags)];
  if (cur < 0) return nullptr;
  return ptGetDeviceAt((u32)cur, (flags & DEV_BY_SECOND) ? 4 : 3, 255);
}

u32 MARMDALIBus::u32GetCurrentAddress(DEVPOS* pos, u32 flags) {
  return pos ? (u32)pos->cur[iIndex(flags)] : 0;
}

u32 MARMDALIBus::u32SetCurrentAddress(DEVPOS* pos, u32 flags, u32 address, u32 type) {
  if (!pos) return 0;
  if (flags & DEV_FREE_SECOND) {
    pos->cur[0] = (i32)(address > 255 ? 255 : address);
    if (address <= 63 && !ptGetDeviceAt(address, 4, 1)) return address;
    return u32GetNextAvailableAddress(pos, flags & ~(u32)DEV_INDEX1);
  }
  GearMatch m{this, flags, type};
  return u32WalkFrom(pos, iIndex(flags), address, flags & DEV_WRAP, m);
}

u32 MARMDALIBus::u32GetNextAvailableAddress(DEVPOS* pos, u32 flags) {
  if (!pos) return 255;
  if (flags & DEV_INDEX1) return u8GetNextAvailableDALIAddress();
  // The first address from the cursor on that no emergency gear has as its
  // second address.
  for (i32 a = pos->cur[0] < 0 ? 0 : pos->cur[0]; a <= 63; ++a)
    if (!ptGetDeviceAt((u32)a, 4, 1)) return (u32)a;
  return (u32)-1;
}

u32 MARMDALIBus::u32GetPreviousAvailableAddress(DEVPOS* pos, u32 flags) {
  if (!pos) return 255;
  if (flags & DEV_INDEX1) {
    for (i32 a = 63; a >= 0; --a)
      if (!ptGetDeviceAt((u32)a, 3, 255)) return (u32)a;
    return 255;
  }
  for (i32 a = pos->cur[0] > 63 ? 63 : pos->cur[0]; a >= 0; --a)
    if (!ptGetDeviceAt((u32)a, 4, 1)) return (u32)a;
  return (u32)-1;
}

// ---- cursor walks over the Ostra devices ----

OstraDevice* MARMDALIBus::ptGetFirstOstraDevice(DEVPOS* pos, u32 flags, u8 cls, u32 mask) {
  if (!pos || cls != kOstraClass) return nullptr;
  OstraMatch m{this, cls, mask};
  return iWalkFirst(pos, iIndex(flags), m) >= 0 ? m.found : nullptr;
}

OstraDevice* MARMDALIBus::ptGetNextOstraDevice(DEVPOS* pos, u32 flags, u8 cls, u32 mask) {
  if (!pos || cls != kOstraClass) return nullptr;
  OstraMatch m{this, cls, mask};
  return iWalkUp(pos, iIndex(flags), flags & DEV_WRAP, m) >= 0 ? m.found : nullptr;
}

OstraDevice* MARMDALIBus::ptGetPreviousOstraDevice(DEVPOS* pos, u32 flags, u8 cls, u32 mask) {
  if (!pos || cls != kOstraClass) return nullptr;
  OstraMatch m{this, cls, mask};
  return iWalkDown(pos, iIndex(flags), flags & DEV_WRAP, m) >= 0 ? m.found : nullptr;
}

OstraDevice* MARMDALIBus::ptGetCurrentOstraDevice(DEVPOS* pos, u32 flags, u8 cls) {
  if (!pos) return nullptr;
  i32 cur = pos->cur[iIndex(flags)];
  return cur < 0 ? nullptr : ptGetOstraDeviceAt(cls, (u32)cur, 0xFFFFFFFF);
}

u32 MARMDALIBus::u32SetCurrenteAddress(DEVPOS* pos, u32 flags, u8 cls, u32 address, u32 mask) {
  if (!pos || cls != kOstraClass) return 0;
  OstraMatch m{this, cls, mask};
  return u32WalkFrom(pos, iIndex(flags), address, flags & DEV_WRAP, m);
}

u32 MARMDALIBus::u32GetNextAvailableeAddress(DEVPOS* pos, u32 flags, u8 cls) {
  if (!pos) return 255;
  if (cls != kOstraClass) return 0;
  if (flags & DEV_INDEX1) return u8GetNextAvailableOstraAddress(cls);
  for (i32 a = pos->cur[0] < 0 ? 0 : pos->cur[0]; a <= 63; ++a)
    if (!ptGetOstraDeviceAt(cls, (u32)a, 0xFFFFFFFF)) return (u32)a;
  return (u32)-1;
}

// ---- archive ----

bool MARMDALIBus::bSerialize(MArchive& ar, bool bOlder) {
  if (!ar.bIsLoading()) {
    if (!bOlder) {
      ar.vStoreI32(kArchiveVersion);
      ar.vStoreU8(m_u8Line);
    }
    for (DALIBallast& b : m_aDALIBallast) b.Serialize(ar);
    if (!bOlder)
      for (OstraDevice& d : m_aOstraDevice) d.Serialize(ar);
    return !ar.bFailed();
  }

  i32 version = 1000;
  if (!bOlder) {
    ar.vLoadI32(version);
    if (ar.bFailed()) return false;
    if (version < 1000) return true;
    u8 line = 0;
    ar.vLoadU8(line);
    if (ar.bFailed()) return false;
    m_u8Line = line;
  }
  for (DALIBallast& b : m_aDALIBallast)
    if (!b.Serialize(ar)) return false;
  if (!bOlder && version > 1001)
    for (OstraDevice& d : m_aOstraDevice)
      if (!d.Serialize(ar)) return false;
  return true;
}
