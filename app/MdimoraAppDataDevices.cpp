// The devices of both buses as one list of 128 (0-63 bus A, 64-127 bus B):
// the cursor walks over both tables, device numbers and their address texts,
// the group changes sent to the gear, the naming walk, and the friendly name
// and Bluetooth PIN.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "LNetServices.h"
#include "MConfigData.h"
#include "MDALICommand.h"
#include "MKeybWnd.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {

// The keyboard's buffer size for a name: 24 characters at most.
const int kNameKeyboardLimit = 25;
const int kKeyboardModeName = 2;
const int kKeyboardModeAddressAndName = 0x1002;

int iCursorIndex(int flags) { return (flags & MARMDALIBus::DEV_INDEX1) ? 1 : 0; }

}  // namespace

u32 u32Append_(u8* dst, const u8* text, u32 pos) {
  const size_t n = std::strlen(reinterpret_cast<const char*>(text));
  std::memcpy(dst + pos, text, n + 1);
  return static_cast<u32>(n);
}

namespace {

// The walks of both buses as one list, for either kind of record. A bus's
// own walk ends at its last record; the wrap flag (8) goes round both buses
// here. Walk is a functor with first, next and previous over one bus.
template <class Pos, class Walk>
auto ptFirstOfBoth(MDALIBusEx& a, MDALIBusEx& b, Pos* pos, u32 f, const Walk& walk) {
  pos->ptBus = &a;
  pos->ptDevice = walk.first(a, &pos->tPos, f);
  if (!pos->ptDevice) {
    pos->ptBus = &b;
    pos->ptDevice = walk.first(b, &pos->tPos, f);
  }
  return pos->ptDevice;
}

template <class Pos, class Walk>
auto ptNextOfBoth(MDALIBusEx& a, MDALIBusEx& b, Pos* pos, int flags, const Walk& walk) {
  const u32 f = static_cast<u32>(flags) & ~static_cast<u32>(MARMDALIBus::DEV_WRAP);
  if (!pos->ptBus) pos->ptBus = &a;
  auto d = walk.next(*pos->ptBus, &pos->tPos, f);
  if (!d && pos->ptBus == &a) {
    pos->ptBus = &b;
    d = walk.first(b, &pos->tPos, f);
  }
  if (!d && (flags & MARMDALIBus::DEV_WRAP)) d = ptFirstOfBoth(a, b, pos, f, walk);
  pos->ptDevice = d;
  return d;
}

template <class Pos, class Walk>
auto ptPreviousOfBoth(MDALIBusEx& a, MDALIBusEx& b, Pos* pos, int flags, const Walk& walk) {
  const u32 f = static_cast<u32>(flags) & ~static_cast<u32>(MARMDALIBus::DEV_WRAP);
  const int k = iCursorIndex(flags);
  if (!pos->ptBus) pos->ptBus = &a;
  // A step back on the cursor's bus; the bus walk goes round from its first
  // device to its last, which here is the other bus's turn.
  const DEVPOS before = pos->tPos;
  auto d = walk.previous(*pos->ptBus, &pos->tPos, f);
  if (d && before.cur[k] >= 0 && pos->tPos.cur[k] >= before.cur[k]) {
    pos->tPos = before;
    d = nullptr;
  }
  // The last device of a bus: its first, then one wrapping step back.
  auto last = [&](MDALIBusEx* bus) -> decltype(d) {
    if (!walk.first(*bus, &pos->tPos, f)) return nullptr;
    pos->ptBus = bus;
    return walk.previous(*bus, &pos->tPos, f | MARMDALIBus::DEV_WRAP);
  };
  if (!d) {
    MDALIBusEx* own = pos->ptBus;
    MDALIBusEx* other = own == &a ? &b : &a;
    d = last(other);
    if (!d) d = last(own);
  }
  pos->ptDevice = d;
  return d;
}

struct tagGEARWALK {
  u32 type;
  DALIBallast* first(MDALIBusEx& bus, DEVPOS* p, u32 f) const { return bus.ptGetFirstDevice(p, f, type); }
  DALIBallast* next(MDALIBusEx& bus, DEVPOS* p, u32 f) const { return bus.ptGetNextDevice(p, f, type); }
  DALIBallast* previous(MDALIBusEx& bus, DEVPOS* p, u32 f) const {
    return bus.ptGetPreviousDevice(p, f, type);
  }
};

// Ostra records of any type bits.
const u32 kAnyOstraType = 0xFFFFFFFFu;
struct tagOSTRAWALK {
  u8 cls;
  OstraDevice* first(MDALIBusEx& bus, DEVPOS* p, u32 f) const {
    return bus.ptGetFirstOstraDevice(p, f, cls, kAnyOstraType);
  }
  OstraDevice* next(MDALIBusEx& bus, DEVPOS* p, u32 f) const {
    return bus.ptGetNextOstraDevice(p, f, cls, kAnyOstraType);
  }
  OstraDevice* previous(MDALIBusEx& bus, DEVPOS* p, u32 f) const {
    return bus.ptGetPreviousOstraDevice(p, f, cls, kAnyOstraType);
  }
};

}  // namespace

DALIBallast* MdimoraAppData::ptGetFirstDevice(DALIDEVPOS* pos, int flags, int type) {
  if (!pos) return nullptr;
  const u32 f = static_cast<u32>(flags) & ~static_cast<u32>(MARMDALIBus::DEV_WRAP);
  return ptFirstOfBoth(m_tDALIBusA, m_tDALIBusB, pos, f, tagGEARWALK{static_cast<u32>(type)});
}

DALIBallast* MdimoraAppData::ptGetNextDevice(DALIDEVPOS* pos, int flags, int type) {
  return pos ? ptNextOfBoth(m_tDALIBusA, m_tDALIBusB, pos, flags, tagGEARWALK{static_cast<u32>(type)})
             : nullptr;
}

DALIBallast* MdimoraAppData::ptGetPreviousDevice(DALIDEVPOS* pos, int flags, int type) {
  return pos ? ptPreviousOfBoth(m_tDALIBusA, m_tDALIBusB, pos, flags, tagGEARWALK{static_cast<u32>(type)})
             : nullptr;
}

OstraDevice* MdimoraAppData::ptGetFirstOstraDevice(OSTRADEVPOS* pos, int flags, u8 cls) {
  if (!pos) return nullptr;
  const u32 f = static_cast<u32>(flags) & ~static_cast<u32>(MARMDALIBus::DEV_WRAP);
  return ptFirstOfBoth(m_tDALIBusA, m_tDALIBusB, pos, f, tagOSTRAWALK{cls});
}

OstraDevice* MdimoraAppData::ptGetNextOstraDevice(OSTRADEVPOS* pos, int flags, u8 cls) {
  return pos ? ptNextOfBoth(m_tDALIBusA, m_tDALIBusB, pos, flags, tagOSTRAWALK{cls}) : nullptr;
}

OstraDevice* MdimoraAppData::ptGetPreviousOstraDevice(OSTRADEVPOS* pos, int flags, u8 cls) {
  return pos ? ptPreviousOfBoth(m_tDALIBusA, m_tDALIBusB, pos, flags, tagOSTRAWALK{cls}) : nullptr;
}

OstraDevice* MdimoraAppData::ptGetOstraDeviceAt(OSTRADEVPOS* pos, int addr, u8 cls) {
  int address = 0;
  MDALIBusEx* bus = ptBusOfDeviceNumber(addr, &address);
  if (!bus) {
    if (pos) pos->ptDevice = nullptr;
    return nullptr;
  }
  OstraDevice* d = bus->ptGetOstraDeviceAt(cls, static_cast<u32>(address), kAnyOstraType);
  if (pos) {
    pos->ptBus = bus;
    pos->ptDevice = d;
    // The walks by address go on from the device found.
    pos->tPos.cur[1] = d ? d->m_u8Address : 0;
    pos->tPos.start[0] = pos->tPos.start[1] = 0;
  }
  return d;
}

DALIBallast* MdimoraAppData::ptGetDeviceAt(DALIDEVPOS* pos, int addr, int type) {
  int address = 0;
  MDALIBusEx* bus = ptBusOfDeviceNumber(addr, &address);
  if (!bus) {
    if (pos) pos->ptDevice = nullptr;
    return nullptr;
  }
  DALIBallast* d = bus->ptGetDeviceAt(static_cast<u32>(address), 3, static_cast<u32>(type));
  if (pos) {
    pos->ptBus = bus;
    pos->ptDevice = d;
    // The walks by short address go on from the device found.
    pos->tPos.cur[1] = d ? d->m_u8ShortAddress : 0;
    pos->tPos.start[0] = pos->tPos.start[1] = 0;
  }
  return d;
}

i32 MdimoraAppData::i32GetCurrentDeviceAddress(DALIDEVPOS* pos) {
  if (!pos || !pos->ptBus || !pos->ptDevice) return 0;
  return i32DeviceNumber(pos->ptBus, pos->ptDevice->m_u8ShortAddress);
}

int MdimoraAppData::i32ChangeGroups(const std::vector<tagGROUPCHANGE>& changes,
                                    const std::function<void()>& follow) {
  int refused = 0;
  bool taken = false;
  for (const tagGROUPCHANGE& c : changes) {
    if (!c.ptBus || c.u8Group > 15 || c.u8Address > 63) {
      ++refused;
      continue;
    }
    const i32 r =
        c.ptBus->i32SendDALICommand((c.bJoin ? DALI_ADD_TO_GROUP : DALI_REMOVE_FROM_GROUP) + c.u8Group, 0,
                                    ADDR_SHORT, c.u8Address, DALI_FLAG_STANDARD, 4);
    // A configuration command has no answer: "no answer" is the frame sent.
    if (r < 0 && r != DALI_RES_NO_ANSWER) {
      ++refused;
      continue;
    }
    taken = true;
    if (!c.pu16Mask) continue;
    const u16 bit = static_cast<u16>(1u << c.u8Group);
    *c.pu16Mask = static_cast<u16>(c.bJoin ? *c.pu16Mask | bit : *c.pu16Mask & ~bit);
  }
  if (follow) follow();
  // Stored at once when the gear took a change; a save with nothing left to
  // send stores what the records hold, so a write that failed before is made.
  if (taken || changes.empty()) bSaveAll();
  return refused;
}

DALIBallast* MdimoraAppData::ptGetCurrentDevice(DALIDEVPOS* pos, int) {
  return (pos && pos->ptBus) ? pos->ptDevice : nullptr;
}

bool MdimoraAppData::bIsDeviceInstalled(int addr, int) { return ptGetDeviceAt(nullptr, addr, 1) != nullptr; }

u8* MdimoraAppData::pu8GetDeviceAddressString(u32 addr, MDALIBusEx* bus) {
  const u32 n = addr + (m_u32NumberingFromOne == 1 ? 1 : 0);
  std::snprintf(m_au8DeviceAddressString, sizeof m_au8DeviceAddressString, "%c%u",
                bus == &m_tDALIBusB ? 'B' : 'A', n);
  return reinterpret_cast<u8*>(m_au8DeviceAddressString);
}

u8* MdimoraAppData::pu8GetDeviceAddressString(u32 addr) {
  int address = 0;
  if (MDALIBusEx* bus = ptBusOfDeviceNumber(addr > 127 ? -1 : static_cast<int>(addr), &address))
    return pu8GetDeviceAddressString(static_cast<u32>(address), bus);
  // Past the last device number: counted on from bus B's first.
  return pu8GetDeviceAddressString(addr - 64, &m_tDALIBusB);
}

void MdimoraAppData::vEditDeviceNamesStartingAtCurrentPos(DALIDEVPOS* pos, int type) {
  if (!pos || !pos->ptDevice) return;
  const int flags = MARMDALIBus::DEV_INDEX1;
  bool first = true;
  while (pos->ptDevice) {
    DALIBallast* d = pos->ptDevice;
    const bool named = d->m_szText1[0] != '?';
    if (first || !named) {
      // The longest text the keyboard takes; it edits what fits its limit and
      // Enter writes the edited text back here.
      char text[MKEYB_MAX_TEXT + 1];
      int mode = kKeyboardModeAddressAndName;
      std::string offer = d->m_szText1;
      if (first && named) {
        mode = kKeyboardModeName;
      } else {
        char address[16];
        std::snprintf(address, sizeof address, "%c%d: ", pos->ptBus == &m_tDALIBusB ? 'B' : 'A',
                      d->m_u8ShortAddress + (m_u32NumberingFromOne == 1 ? 1 : 0));
        offer = address + offer;
      }
      std::snprintf(text, sizeof text, "%.*s", static_cast<int>(MKEYB_MAX_TEXT), offer.c_str());
      // The on-screen keyboard over the focus window, modal until Enter or Escape.
      if (!theSystem.ShowKeyboard(nullptr, mode, text, kNameKeyboardLimit)) {
        ptGetNextDevice(pos, flags, type);
        return;
      }
      const size_t n = strnlen(text, sizeof d->m_szText1 - 1);
      std::memcpy(d->m_szText1, text, n);
      d->m_szText1[n] = 0;
    }
    if (first) {
      first = false;
      ptGetFirstDevice(pos, flags, type);
    }
    ptGetNextDevice(pos, flags, type);
  }
}

namespace {
// The letters of a Latin character (code point 0xC0-0xFF) in the host-name
// alphabet, as they are written without their marks ("ü" as "ue"); null for
// a sign that is no letter.
const char* pszPlainLetters(unsigned cp) {
  static const char* const kUpper[32] = {"A",  "A",     "A", "A", "Ae", "A", "Ae", "C", "E",  "E", "E",
                                         "E",  "I",     "I", "I", "I",  "D", "N",  "O", "O",  "O", "O",
                                         "Oe", nullptr, "O", "U", "U",  "U", "Ue", "Y", "Th", "ss"};
  if (cp >= 0xC0 && cp < 0xE0) return kUpper[cp - 0xC0];
  if (cp >= 0xE0 && cp <= 0xFF) {
    static const char* const kLower[32] = {"a",  "a",     "a", "a", "ae", "a", "ae", "c", "e",  "e", "e",
                                           "e",  "i",     "i", "i", "i",  "d", "n",  "o", "o",  "o", "o",
                                           "oe", nullptr, "o", "u", "u",  "u", "ue", "y", "th", "y"};
    return kLower[cp - 0xE0];
  }
  return nullptr;
}
}  // namespace

void MdimoraAppData::vHostNameOf(const char* name, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = 0;
  bool dash = false;
  const size_t limit = size - 1 < 63 ? size - 1 : 63;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name ? name : "");
  while (*p && n < limit) {
    // A name typed on the panel is in code page 1252; one from a file or the
    // network may be UTF-8: a two-byte sequence of the Latin range reads as
    // its character.
    unsigned cp = *p++;
    if ((cp == 0xC3 || cp == 0xC2) && *p >= 0x80 && *p < 0xC0) cp = ((cp & 0x1F) << 6) | (*p++ & 0x3F);
    char one[2] = {static_cast<char>(cp), 0};
    const char* letters = cp < 128 && std::isalnum(static_cast<int>(cp)) ? one : pszPlainLetters(cp);
    if (!letters) {
      dash = true;
      continue;
    }
    const size_t len = std::strlen(letters);
    if (n + (dash && n > 0 ? 1 : 0) + len > limit) break;
    if (dash && n > 0) out[n++] = '-';
    dash = false;
    for (size_t i = 0; i < len; ++i) out[n++] = letters[i];
  }
  out[n] = 0;
}

bool MdimoraAppData::bSetHostNameOf(const char* name) {
  char host[64];
  vHostNameOf(name, host, sizeof host);
  return !host[0] || SetHostName(reinterpret_cast<u8*>(host));
}

void MdimoraAppData::vHoldOwnHostName() const {
  char host[64];
  vHostNameOf(m_au8FriendlyName, host, sizeof host);
  vHoldHostName(host);
}

void MdimoraAppData::vSetFriendlyName(u8* name) {
  if (!name) return;
  std::snprintf(m_au8FriendlyName, sizeof m_au8FriendlyName, "%s", reinterpret_cast<const char*>(name));
  if (!bSetHostNameOf(m_au8FriendlyName)) MConfigData::vTellSaveFailed(IDS_HOST_NAME_NOT_SET);
}

void MdimoraAppData::vSetBtPIN(u8* pin) {
  if (!pin) return;
  std::snprintf(m_au8BtPIN, sizeof m_au8BtPIN, "%.16s", reinterpret_cast<const char*>(pin));
}

u8 MdimoraAppData::tGetColor(u8 index) {
  switch (index) {
    case 1:
      return 0x9E;
    case 3:
      return 0x03;
    default:
      return 0xE0;
  }
}
