// What the stored-files writer puts into ConfigData.bin and TestBook.bin, and
// what a build of another architecture must read back from them: texts with
// bytes above 0x7F (where a plain char is signed on one machine and unsigned
// on the other), negative numbers, words at odd offsets of the archive, both
// buses' device tables, and test results stamped after January 2038.
#pragma once
#include <cstring>

#include "MTestBook.h"
#include "MTime.h"
#include "MdimoraAppData.h"

namespace storedfiles {

// "Küche" and "Büro Süd" in UTF-8.
inline const char* const kFriendlyName = "K\u00FCche";
inline const char* const kGroupName = "B\u00FCro S\u00FCd";
const i32 kReserved = -123456;
const i32 kEventTime = 86399;
const u32 kEventColor = 0xFFEEDDu;

// The run settings that every load gives the daily programs: a model that is
// to compare equal with its stored and loaded copy has them already.
inline void vSetLoadedRunSettings(MdimoraAppData& m) {
  for (Sequence& p : m.m_atWeekdayProgram) {
    p.m_i32Mode = 0;
    p.m_i32Length = 86399;
    p.m_i32GridStep = 3600;
  }
}

inline void vFillModel(MdimoraAppData& m) {
  m.m_u32FeatureFlags = 0xFFFFFF7Fu;
  m.m_i32ReservedA = kReserved;
  m.m_u8ConfigLock = 1;
  m.m_atUserSequence[7].bAddEntry(kEventTime, 2, 254, 0, kEventColor, true);
  m.m_atWeekdayProgram[2].bAddEntry(43200, 16, 128, 1, 0, false);
  vSetLoadedRunSettings(m);
  m.m_u16ActiveSequence = 11;
  m.m_i32SequenceMode = 1;
  std::strcpy(m.m_au8UserSequenceName[50], "Abend \xE2\x98\xBE");
  std::strcpy(m.m_au8GroupName[15], kGroupName);
  std::strcpy(m.m_au8FriendlyName, kFriendlyName);
  m.m_atScene[3].au8Level[0] = 200;
  m.m_atScene[3].au32XY[16] = 0x8102F304u;
  m.m_atSceneKeyConfig[2].ai32Param[5] = -99;
  m.m_au32RgbPlusMinusTable[47] = 0x80123456u;
  m.m_u32PanelPin = 4711;
  DALIBallast* a = m.m_tDALIBusA.AddDevice(255, 5, 8, 0x10);
  if (a) a->m_u16GroupMask = 0x8003;
  DALIBallast* b = m.m_tDALIBusB.AddDevice(255, 63, 1, 0);
  if (b) std::strcpy(b->m_szText1, "Notausgang \xC3\x96st");
  m.m_tDALIBusB.ptAddOstraDevice(5, 12, 0x03);
}

// The time of the stored test results: after the 32-bit seconds end.
inline MTime tResultTime() {
  // Second, minute, hour, day, weekday, month, year: Thursday 7 March 2041, 21:15:09.
  return MTime(tagMTIME{9, 15, 21, 7, 4, 3, 2041});
}

// The results stored, oldest first: device, kind, result.
struct Result {
  u8 u8Device;
  u8 u8Kind;
  u32 u32Result;
};
inline const Result kResults[] = {{3, 2, 0}, {70, 1, 0x80000001u}, {127, 3, 0x00FF00FFu}};

inline bool bFillBook(MTestBook_Varnix& book) {
  g_SystemTime = tResultTime();
  for (const Result& r : kResults) {
    TestEntry e;
    e.u8Kind = r.u8Kind;
    e.u8Device = r.u8Device;
    e.u16GroupMask = 0x8001;
    e.u32Result = r.u32Result;
    e.tTestStart = tResultTime();
    if (!book.bStore(&e)) return false;
  }
  return true;
}

}  // namespace storedfiles
