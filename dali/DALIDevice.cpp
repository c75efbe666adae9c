#include "DALIDevice.h"

#include "MArchive.h"

// Each record's fields are listed once, in stored order, with the record
// version that added them; the writer and the reader walk the same list, so
// they cannot drift apart.
namespace {

// One field store or load by the archive's direction. While loading, a field
// newer than the record's version is not read and keeps its value.
struct FieldIo {
  MArchive& ar;
  bool load;
  u8 version;  // of the record being read (the current one when storing)

  bool bHas(u8 since) const { return !load || version >= since; }
  void U8(u8& v, u8 since = 0) {
    if (bHas(since)) load ? ar.vLoadU8(v) : ar.vStoreU8(v);
  }
  void U16(u16& v, u8 since = 0) {
    if (bHas(since)) load ? ar.vLoadU16(v) : ar.vStoreU16(v);
  }
  void U32(u32& v, u8 since = 0) {
    if (bHas(since)) load ? ar.vLoadU32(v) : ar.vStoreU32(v);
  }
  void B(bool& v, u8 since = 0) {
    if (bHas(since)) load ? ar.vLoadB(v) : ar.vStoreB(v);
  }
  template <size_t N>
  void Text(char (&s)[N]) {
    if (load)
      ar.u32LoadString(reinterpret_cast<u8*>(s), N);
    else
      ar.u32StoreString(reinterpret_cast<const u8*>(s), N);
  }
};

// The control-gear fields behind the three address bytes.
void vBallastFields(DALIBallast& t, FieldIo& io) {
  io.U8(t.m_u8DeviceType);
  io.Text(t.m_szText1);
  io.Text(t.m_szText2);
  io.Text(t.m_szText3);
  io.U8(t.m_u8Param1);
  io.U8(t.m_u8Param2);
  io.U32(t.m_u32Flags);
  io.U8(t.m_u8Param3, 19);
  io.U8(t.m_u8Param4, 19);
  io.B(t.m_bOption1, 20);
  io.B(t.m_bOption2, 21);
  io.U16(t.m_u16GroupMask, 22);
  io.U8(t.m_u8ColourFeatures, 23);
}

void vOstraFields(OstraDevice& t, FieldIo& io) {
  io.U8(t.m_u8Class);
  io.U8(t.m_u8TypeBits);
  io.U8(t.m_u8Address);
  io.U8(t.m_u8Byte1);
  io.U8(t.m_u8Byte2);
  io.U16(t.m_u16Word);
  for (u8& b : t.m_au8Bytes) io.U8(b);
  io.Text(t.m_szLocation);
  io.Text(t.m_szName);
}

}  // namespace

bool DALIBallast::Serialize(MArchive& ar) {
  if (!ar.bIsLoading()) {
    ar.vStoreU8(kVersion);
    ar.vStoreU8(m_u8SecondAddress);
    ar.vStoreU8(m_u8ShortAddress);
    ar.vStoreU8(m_u8SwitchAddress);
    DALIBallast t = *this;
    t.m_u32Flags &= kStoredFlags;
    FieldIo io{ar, false, kVersion};
    vBallastFields(t, io);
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
  FieldIo io{ar, true, v};
  vBallastFields(t, io);
  // What older records did not hold.
  t.m_u32Flags &= kStoredFlags;
  if (v <= 17) t.m_u32Flags = 0x10000000;
  if (v < 20) t.m_bOption1 = t.m_u8Param3 == 0 || t.m_u8Param3 == 1;
  if (v < 21) t.m_bOption2 = false;
  if (ar.bFailed()) return false;
  *this = t;
  return true;
}

bool OstraDevice::Serialize(MArchive& ar) {
  if (!ar.bIsLoading()) {
    ar.vStoreU8(kVersion);
    FieldIo io{ar, false, kVersion};
    vOstraFields(*this, io);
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
  FieldIo io{ar, true, v};
  vOstraFields(t, io);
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
