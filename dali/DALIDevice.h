// The records of the bus's device tables: one DALI control gear, one Ostra
// extended device, and the cursor of the table walks. A slot is free when its
// address is 255. Both records store and load themselves through the archive,
// with a record version first; readers accept every older version.
#pragma once
#include <cstring>

#include "LTypes.h"

class MArchive;

// Cursor of the table walks: cur is the address the cursor stands on (-1 =
// before the first), start the address where the walk began. Index 1 (walk
// flag 2) covers addresses 0-63, index 0 covers 0-62.
struct DEVPOS {
  i32 cur[2];
  i32 start[2];
};

struct DALIBallast {
  u16 m_u16GroupMask;    // bit g = member of group g
  u8 m_u8SecondAddress;  // extra address of emergency gear, 255 = none
  u8 m_u8ShortAddress;   // 0-63, 255 = slot free
  u8 m_u8SwitchAddress;
  u8 m_u8DeviceType;  // as answered to QUERY DEVICE TYPE (1 emergency, 8 colour)
  u8 m_u8ColourFeatures;
  char m_szText1[255];
  char m_szText2[255];
  char m_szText3[255];
  u8 m_u8Param1;
  u8 m_u8Param2;
  u32 m_u32Flags;
  u8 m_u8Param3;
  u8 m_u8Param4;
  bool m_bOption1;
  bool m_bOption2;
  u32 m_u32Word1;
  u32 m_u32Word2;

  DALIBallast() { Clear(); }
  void Clear() {
    m_u16GroupMask = 0;
    m_u8SecondAddress = 255;
    m_u8ShortAddress = 255;
    m_u8SwitchAddress = 0;
    m_u8DeviceType = 0;
    m_u8ColourFeatures = 0;
    strcpy(m_szText1, "?");
    strcpy(m_szText2, "?");
    strcpy(m_szText3, "-");
    m_u8Param1 = 70;
    m_u8Param2 = 5;
    m_u32Flags = 0x10000000;
    m_u8Param3 = 2;
    m_u8Param4 = 1;
    m_bOption1 = false;
    m_bOption2 = false;
    m_u32Word1 = 0;
    m_u32Word2 = 0;
  }

  // Record version written; the three address bytes carry the second, short
  // and switch address from this version on (older files hold the second
  // address in all three).
  static const u8 kVersion = 24;
  // Flag bits that are never stored.
  static const u32 kStoredFlags = 0xB7FFABFF;
  // Stores or loads the record. A load that runs past the archive's end, or of
  // a version this reader does not know, leaves the record as it was, marks the
  // archive failed and returns false.
  bool Serialize(MArchive& ar);
};

struct OstraDevice {
  u8 m_u8Class;     // 5 = the only class the tables handle, 255 = empty
  u8 m_u8TypeBits;  // bit mask of the device's instance types
  u8 m_u8Address;   // 0-63, 255 = slot free
  u8 m_u8Byte1;
  u8 m_u8Byte2;
  u16 m_u16Word;  // the group mask: bit g set = member of group g
  u8 m_au8Bytes[4];
  char m_szLocation[50];
  char m_szName[50];

  OstraDevice() { Clear(); }
  virtual ~OstraDevice() {}
  void Clear() {
    m_u8Class = 255;
    m_u8TypeBits = 0;
    m_u8Address = 255;
    m_u8Byte1 = 0;
    m_u8Byte2 = 0;
    m_u16Word = 0;
    memset(m_au8Bytes, 0, sizeof m_au8Bytes);
    strcpy(m_szLocation, "unknown location");
    strcpy(m_szName, "unknown name");
  }

  static const u8 kVersion = 1;
  // As DALIBallast::Serialize.
  bool Serialize(MArchive& ar);
};
