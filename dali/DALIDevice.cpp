#include "DALIDevice.h"

#include "MArchive.h"

bool DALIBallast::Serialize(MArchive& ar) {
  if (!ar.bIsLoading()) {
    ar.vStoreU8(kVersion);
    ar.vStoreU8(m_u8SecondAddress);
    ar.vStoreU8(m_u8ShortAddress);
    ar.vStoreU8(m_u8SwitchAddress);
    ar.vStoreU8(m_u8DeviceType);
    ar.u32StoreString(reinterpret_cast<const u8*>(m_szText1), sizeof m_szText1);
    ar.u32StoreString(reinterpret_cast<const u8*>(m_szText2), sizeof m_szText2);
    ar.u32StoreString(reinterpret_cast<const u8*>(m_szText3), sizeof m_szText3);
    ar.vStoreU8(m_u8Param1);
    ar.vStoreU8(m_u8Param2);
    ar.vStoreU32(m_u32Flags & kStoredFlags);
    ar.vStoreU8(m_u8Param3);
    ar.vStoreU8(m_u8Param4);
    ar.vStoreB(m_bOption1);
    ar.vStoreB(m_bOption2);
    ar.vStoreU16(m_u16GroupMask);
    ar.vStoreU8(m_u8ColourFeatures);
    return !ar.bFailed();
  }

  u8 v = 0;
  ar.vLoadU8(v);
  if (ar.bFailed()) return false;
  if (v <= 15) return true;  // too old: nothing more stored
  if (v > kVersion) {
    ar.vSetFailed();
    return false;
  }
  // Loaded into a copy, taken over only when the whole record was there.
  DALIBallast t = *this;
  u8 a1 = 0, a2 = 0, a3 = 0;
  ar.vLoadU8(a1);
  if (v >= 17) ar.vLoadU8(a2);
  ar.vLoadU8(a3);
  t.m_u8SecondAddress = a1;
  if (v >= 24) {
    t.m_u8ShortAddress = a2;
    t.m_u8SwitchAddress = a3;
  } else if (v >= 17 ? (a2 != a1 || a3 != a1) : a3 != a1) {
    // Older writers stored the second address in every address byte; bytes
    // that differ were written apart and carry the short and switch address.
    if (v >= 17) t.m_u8ShortAddress = a2;
    t.m_u8SwitchAddress = a3;
  }
  ar.vLoadU8(t.m_u8DeviceType);
  ar.u32LoadString(reinterpret_cast<u8*>(t.m_szText1), sizeof t.m_szText1);
  ar.u32LoadString(reinterpret_cast<u8*>(t.m_szText2), sizeof t.m_szText2);
  ar.u32LoadString(reinterpret_cast<u8*>(t.m_szText3), sizeof t.m_szText3);
  ar.vLoadU8(t.m_u8Param1);
  ar.vLoadU8(t.m_u8Param2);
  ar.vLoadU32(t.m_u32Flags);
  t.m_u32Flags &= kStoredFlags;
  if (v <= 17) t.m_u32Flags = 0x10000000;
  if (v >= 19) {
    ar.vLoadU8(t.m_u8Param3);
    ar.vLoadU8(t.m_u8Param4);
  }
  if (v >= 20)
    ar.vLoadB(t.m_bOption1);
  else
    t.m_bOption1 = t.m_u8Param3 == 0 || t.m_u8Param3 == 1;
  if (v >= 21)
    ar.vLoadB(t.m_bOption2);
  else
    t.m_bOption2 = false;
  if (v >= 22) ar.vLoadU16(t.m_u16GroupMask);
  if (v >= 23) ar.vLoadU8(t.m_u8ColourFeatures);
  if (ar.bFailed()) return false;
  *this = t;
  return true;
}

bool OstraDevice::Serialize(MArchive& ar) {
  if (!ar.bIsLoading()) {
    ar.vStoreU8(kVersion);
    ar.vStoreU8(m_u8Class);
    ar.vStoreU8(m_u8TypeBits);
    ar.vStoreU8(m_u8Address);
    ar.vStoreU8(m_u8Byte1);
    ar.vStoreU8(m_u8Byte2);
    ar.vStoreU16(m_u16Word);
    for (u8 b : m_au8Bytes) ar.vStoreU8(b);
    ar.u32StoreString(reinterpret_cast<const u8*>(m_szLocation), sizeof m_szLocation);
    ar.u32StoreString(reinterpret_cast<const u8*>(m_szName), sizeof m_szName);
    return !ar.bFailed();
  }

  u8 v = 0;
  ar.vLoadU8(v);
  if (ar.bFailed()) return false;
  if (v == 0) return true;
  if (v > kVersion) {
    ar.vSetFailed();
    return false;
  }
  OstraDevice t;
  ar.vLoadU8(t.m_u8Class);
  ar.vLoadU8(t.m_u8TypeBits);
  ar.vLoadU8(t.m_u8Address);
  ar.vLoadU8(t.m_u8Byte1);
  ar.vLoadU8(t.m_u8Byte2);
  ar.vLoadU16(t.m_u16Word);
  for (u8& b : t.m_au8Bytes) ar.vLoadU8(b);
  ar.u32LoadString(reinterpret_cast<u8*>(t.m_szLocation), sizeof t.m_szLocation);
  ar.u32LoadString(reinterpret_cast<u8*>(t.m_szName), sizeof t.m_szName);
  if (ar.bFailed()) return false;
  m_u8Class = t.m_u8Class;
  m_u8TypeBits = t.m_u8TypeBits;
  m_u8Address = t.m_u8Address;
  m_u8Byte1 = t.m_u8Byte1;
  m_u8Byte2 = t.m_u8Byte2;
  m_u16Word = t.m_u16Word;
  memcpy(m_au8Bytes, t.m_au8Bytes, sizeof m_au8Bytes);
  memcpy(m_szLocation, t.m_szLocation, sizeof m_szLocation);
  memcpy(m_szName, t.m_szName, sizeof m_szName);
  return true;
}
