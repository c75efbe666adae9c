// The data model's archive: the whole stored configuration in one stream, in
// the order the fields were added to the format over its versions. One table
// of rows, each with the first version that has it, serves the writer (every
// row) and the reader (rows up to the file's version), so both stay in step.
// The reader of the older emergency product's archive and the conversion of
// the old home-page bits into layout positions are here too.
//
// Loading is bounded by the archive: a file that runs out or holds a record
// the readers cannot take leaves the archive failed, and the loader reports
// the data as invalid (bSerialize returns whether the archive stayed valid).
#include <cstring>

#include "MArchive.h"
#include "MConfigData.h"
#include "MdimoraAppData.h"

namespace {

const i32 kWriteVersion = 1157;
const u32 kOldDisplayWhite = 0xFFFFFF;
const u32 kDisplayDefault = 0x9191AA;

// One store-or-load over the archive, by its direction.
struct Io {
  MArchive& ar;
  bool load;
  explicit Io(MArchive& a) : ar(a), load(a.bIsLoading()) {}

  void U8(u8& v) { load ? ar.vLoadU8(v) : ar.vStoreU8(v); }
  void U16(u16& v) { load ? ar.vLoadU16(v) : ar.vStoreU16(v); }
  void I32(i32& v) { load ? ar.vLoadI32(v) : ar.vStoreI32(v); }
  void U32(u32& v) { load ? ar.vLoadU32(v) : ar.vStoreU32(v); }
  // A u16 member held in an i32.
  void U16AsI32(u16& v) {
    i32 w = v;
    I32(w);
    if (load) v = static_cast<u16>(w);
  }
  // A byte flag held as a four-byte bool.
  void Flag(u8& v) {
    bool b = v != 0;
    load ? ar.vLoadB(b) : ar.vStoreB(b);
    if (load) v = b ? 1 : 0;
  }
  void Bool(bool& v) { load ? ar.vLoadB(v) : ar.vStoreB(v); }
  void ZeroBool() {
    bool b = false;
    Bool(b);
  }
  void ZeroI32() {
    i32 w = 0;
    I32(w);
  }
  void Text(char* s, u32 n) {
    if (load)
      ar.u32LoadString(reinterpret_cast<u8*>(s), n);
    else
      ar.u32StoreString(reinterpret_cast<const u8*>(s), n);
  }
  void Time(MTime& t) { load ? ar.vLoadMTime(t) : ar.vStoreMTime(t); }
  void Seq(Sequence& s) {
    if (!s.bSerialize(ar)) ar.vSetFailed();
  }
};

void vFixDisplayColor(u32& c) {
  if (c == kOldDisplayWhite) c = kDisplayDefault;
}

struct Row {
  i32 since;
  void (*fn)(MdimoraAppData& d, Io& io, u16& oldPageMask);
};

// Rows from the names on; the reader stops at the first row newer than the file.
const Row kRows[] = {
    {65,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.Text(d.m_au8UserSequenceName[0], APP_TEXT_FIELD);
       io.Text(d.m_au8UserSequenceName[1], APP_TEXT_FIELD);
       for (auto& n : d.m_au8SceneName) io.Text(n, APP_TEXT_FIELD);
       for (auto& n : d.m_au8GroupName) io.Text(n, APP_TEXT_FIELD);
     }},
    {67,
     [](MdimoraAppData&, Io& io, u16&) {
       io.ZeroBool();
       io.ZeroBool();
     }},
    {69, [](MdimoraAppData& d, Io& io, u16&) { io.Flag(d.m_u8ConfigLock); }},
    {70, [](MdimoraAppData& d, Io& io, u16&) { io.U32(d.m_u32FeatureFlags); }},
    {71,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.Flag(d.m_u8PanelLock);
       io.Flag(d.m_u8ScreenSaverOn);
     }},
    {72,
     [](MdimoraAppData&, Io& io, u16&) {
       io.ZeroBool();
       io.ZeroBool();
     }},
    {73, [](MdimoraAppData& d, Io& io, u16&) { for (u32& m : d.m_au32ReservedMask) io.U32(m); }},
    {74, [](MdimoraAppData&, Io& io, u16&) { for (int i = 0; i < 6; i++) io.ZeroI32(); }},
    {75,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (int e = 0; e < 6; e++) {
         EVENT& ev = d.m_atColorKeyEvent[e];
         io.Bool(ev.m_bRGBW);
         io.U32(ev.m_u32Color);
         io.I32(ev.m_i32Time);
         io.U8(ev.m_u8Value);
         io.U8(ev.m_u8Target);
         io.U8(ev.m_u8Type);
         if (io.load) ev.m_u8Type = 2;
       }
       for (auto& n : d.m_au8ZoneName) io.Text(n, APP_TEXT_FIELD);
     }},
    {76, [](MdimoraAppData& d, Io& io, u16&) { io.I32(d.m_u32ApplicationType); }},
    {77, [](MdimoraAppData& d, Io& io, u16&) { io.Text(d.m_au8FriendlyName, APP_FRIENDLY_NAME); }},
    {78,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.Text(d.m_au8BtPIN, 16);
       d.m_au8BtPIN[16] = 0;
     }},
    {79, [](MdimoraAppData& d, Io& io, u16&) { for (u8& p : d.m_au8WeekPlan) io.U8(p); }},
    {1117,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.U16(d.m_u16OffKeyGroupMask);
       io.I32(d.m_i32OffKeyMode);
     }},
    {1118, [](MdimoraAppData& d, Io& io, u16&) { io.I32(d.m_i32DisplayOption); }},
    {1119, [](MdimoraAppData& d, Io& io, u16&) { io.Flag(d.m_bReservedFlag); }},
    {1120,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& n : d.m_au8WeekdayProgramName) io.Text(n, APP_TEXT_FIELD);
       for (int s = 2; s < APP_NO_OF_USER_SEQUENCES; s++) io.Text(d.m_au8UserSequenceName[s], APP_TEXT_FIELD);
     }},
    {1121,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.U16(d.m_u16OnKeyGroupMask);
       io.I32(d.m_i32OnKeyMode);
     }},
    {1122,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.I32(d.m_u32PowerUpAction);
       io.I32(d.m_u32PanelPin);
       io.I32(d.m_u32ConfigPin);
       io.U32(d.m_u32GroupType240Mask);
     }},
    {1123,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& n : d.m_au8ColorSceneName) io.Text(n, APP_TEXT_FIELD);
       for (int e = 6; e < APP_NO_OF_COLOR_KEY_EVENTS; e++) {
         EVENT& ev = d.m_atColorKeyEvent[e];
         io.U8(ev.m_u8Target);
         io.U8(ev.m_u8Value);
         io.U32(ev.m_u32Color);
         io.Bool(ev.m_bRGBW);
       }
     }},
    {1124, [](MdimoraAppData& d, Io& io, u16&) { for (auto& k : d.m_atSceneKeyConfig) io.I32(k.i32Action); }},
    {1125,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.Time(d.m_tFrameLightDayStart);
       io.Time(d.m_tFrameLightNightStart);
       io.U32(d.m_u32FrameLightDayColor);
       io.U32(d.m_u32FrameLightNightColor);
       io.Time(d.m_tReservedTimeA);
       io.Time(d.m_tReservedTimeB);
       io.I32(d.m_u32BacklightMode);
       io.I32(d.m_i32ReservedD);
     }},
    {1126,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.I32(d.m_i32DimKeyMode);
       io.U32(d.m_u32DimKeyGroupMask);
     }},
    {1127,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& k : d.m_atSceneKeyConfig) {
         io.I32(k.i32Scene);
         io.I32(k.ai32Param[1]);
         io.I32(k.ai32Param[2]);
         // Written as an i32 0/1, read as a bool; cleared after every load.
         io.Flag(k.u8Flag);
         if (io.load) k.u8Flag = 0;
         io.I32(k.ai32Param[0]);
       }
       io.I32(d.m_u32NumberingFromOne);
     }},
    {1128, [](MdimoraAppData& d, Io& io, u16&) { io.U32(d.m_u32GroupTcDeviceMask); }},
    {1129,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& s : d.m_atScene)
         for (u32& tc : s.au32Tc) io.U32(tc);
     }},
    {1130,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.I32(d.m_i32EmergencyOption);
       io.I32(d.m_u32FrameLightMode);
       io.U32(d.m_u32FunctionTestSchedule);
       io.U32(d.m_u32DurationTestSchedule);
       for (MTime& t : d.m_atTestScheduleTime) io.Time(t);
       io.Flag(d.m_bIndicatorLampsOn);
       io.U8(d.m_u8IndicatorLampAddrA);
       io.U8(d.m_u8IndicatorLampAddrB);
       if (io.load && d.m_u8IndicatorLampAddrA == 255) d.m_u8IndicatorLampAddrA = 62;
       if (io.load && d.m_u8IndicatorLampAddrB == 255) d.m_u8IndicatorLampAddrB = 63;
       if (!d.m_tDALIBusA.bSerialize(io.ar, false)) io.ar.vSetFailed();
       if (!d.m_tDALIBusB.bSerialize(io.ar, false)) io.ar.vSetFailed();
     }},
    {1131, [](MdimoraAppData& d, Io& io, u16&) { io.Time(d.m_tStatusCheckTime); }},
    {1132,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.U32(d.m_u32MailConditions);
       io.Text(d.m_au8MailRecipient, APP_MAIL_FIELD);
       io.Text(d.m_au8MailServer, APP_MAIL_FIELD);
       io.Text(d.m_au8MailUser, APP_MAIL_FIELD);
       io.Text(d.m_au8MailPassword, APP_MAIL_FIELD);
     }},
    {1133, [](MdimoraAppData& d, Io& io, u16&) { io.Text(d.m_au8MailSender, APP_MAIL_FIELD); }},
    {1134, [](MdimoraAppData& d, Io& io, u16&) { io.I32(d.m_i32ReservedC); }},
    {1135, [](MdimoraAppData& d, Io& io, u16&) { io.Flag(d.m_bDaylightOn); }},
    {1136,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& s : d.m_atScene) {
         io.U32(s.au32RGB[0]);
         io.U32(s.au32DisplayColor[0]);
         if (io.load) vFixDisplayColor(s.au32DisplayColor[0]);
       }
     }},
    {1137,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (int z = 0; z < 4; z++) {
         io.U8(d.m_au8ZoneParamA[z]);
         io.U8(d.m_au8ZoneParamB[z]);
         io.U8(d.m_au8ZoneParamC[z]);
       }
     }},
    {1138, [](MdimoraAppData& d, Io& io, u16&) { for (auto& s : d.m_atScene) io.U8(s.u8Used); }},
    {1139,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& s : d.m_atScene)
         for (int i = 1; i < 17; i++) {
           io.U32(s.au32RGB[i]);
           io.U32(s.au32DisplayColor[i]);
           if (io.load) vFixDisplayColor(s.au32DisplayColor[i]);
         }
     }},
    {1140, [](MdimoraAppData& d, Io& io, u16&) { io.I32(d.m_Daylight_controlled_Group); }},
    {1141,
     [](MdimoraAppData&, Io& io, u16& oldMask) {
       u16 m = 0;
       io.U16(m);
       if (io.load) oldMask = m;
     }},
    {1143, [](MdimoraAppData& d, Io& io, u16&) { io.U16AsI32(d.m_u16PowerUpSequence); }},
    {1144,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& s : d.m_atScene)
         for (u32& w : s.au32WAF) io.U32(w);
     }},
    {1145, [](MdimoraAppData& d, Io& io, u16&) { for (auto& s : d.m_atScene) io.U8(s.au8Level[0]); }},
    {1146,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.U32(d.m_u32DefaultLWAF);
       io.U32(d.m_u32DefaultRGB);
     }},
    {1147,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.I32(d.m_u32ActiveSequenceState);
       if (io.load) d.m_u32SavedSequenceState = d.m_u32ActiveSequenceState;
     }},
    {1148, [](MdimoraAppData& d, Io& io, u16&) { for (auto& k : d.m_atSceneKeyConfig) io.I32(k.ai32Param[5]); }},
    {1149,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.I32(d.m_i32OffKeyScene);
       io.Flag(d.m_bOffKeyStopsScheduler);
     }},
    {1150, [](MdimoraAppData& d, Io& io, u16&) { io.U16(d.m_tDALIMonitorMailbox.m_u16DALIRouting); }},
    {1151, [](MdimoraAppData& d, Io& io, u16&) { for (u8& p : d.m_au8LayoutOrder) io.U8(p); }},
    {1152,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (auto& s : d.m_atScene)
         for (u8& m : s.au8ColorMode) io.U8(m);
     }},
    {1153, [](MdimoraAppData& d, Io& io, u16&) { io.Flag(d.m_bFooterMenuBarVisible); }},
    {1154, [](MdimoraAppData& d, Io& io, u16&) { io.Flag(d.m_bPageNumberingVisible); }},
    {1155,
     [](MdimoraAppData& d, Io& io, u16&) {
       io.U32(d.m_u32DefaultXY);
       for (auto& s : d.m_atScene)
         for (u32& xy : s.au32XY) io.U32(xy);
     }},
    {1156,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (u32& c : d.m_au32CircadianCurve) io.U32(c);
       io.U32(d.m_u32MidwinterSunrise);
       io.U32(d.m_u32MidwinterSunset);
       io.U32(d.m_u32MidsummerSunrise);
       io.U32(d.m_u32MidsummerSunset);
       io.Flag(d.m_bCircadianNorth);
       io.U32(d.m_u32RgbPlusMinusIndex);
       for (u32& c : d.m_au32RgbPlusMinusTable) io.U32(c);
     }},
    // The channel codes of the combined lamps, lamp by lamp red, green, blue.
    // Readers of the earlier versions stop before this row.
    {1157,
     [](MdimoraAppData& d, Io& io, u16&) {
       for (int l = 0; l < 4; l++) {
         io.U8(d.m_au8CombinedLampRed[l]);
         io.U8(d.m_au8CombinedLampGreen[l]);
         io.U8(d.m_au8CombinedLampBlue[l]);
       }
     }},
};

}  // namespace

i32 MdimoraAppData::i32ArchiveVersion() { return kWriteVersion; }

// Rows 1 to 62 (row 8 only in the versions that had it). Loading: the rows of
// the file's version with their corrections, no follow-up steps. Returns the
// version read (or written) and the old page mask of row 48.
i32 MdimoraAppData::i32SerializeRows(MArchive& ar, u16& oldPageMask) {
  Io io(ar);
  i32 v = kWriteVersion;
  io.I32(v);
  oldPageMask = 0;
  if (io.load) {
    if (v <= 63) return v;
    if (v > kWriteVersion) v = kWriteVersion;
  }
  io.I32(m_i32ReservedA);
  io.I32(m_i32ReservedB);
  for (auto& s : m_atScene)
    for (int i = 1; i < 17; i++) io.U8(s.au8Level[i]);
  const int userSequences = v >= 66 ? APP_NO_OF_USER_SEQUENCES : 2;
  for (int s = 0; s < userSequences && !ar.bFailed(); s++) io.Seq(m_atUserSequence[s]);
  if (v >= 68)
    for (int p = 0; p < APP_NO_OF_WEEKDAY_PROGRAMS && !ar.bFailed(); p++) io.Seq(m_atWeekdayProgram[p]);
  if (v >= 66) {
    io.U16AsI32(m_u16ActiveSequence);
    if (io.load && m_u16ActiveSequence > 98) m_u16ActiveSequence = 98;
  }
  if (v >= 68) {
    io.I32(m_i32SequenceMode);
    if (io.load) {
      if (m_i32SequenceMode == 2 && m_u16ActiveSequence > 6) m_u16ActiveSequence = 6;
      if (m_i32SequenceMode == 3) m_u16ActiveSequence = 0;
      if (m_i32SequenceMode < 1 || m_i32SequenceMode > 3) m_i32SequenceMode = 1;
    }
  }
  if (io.load && v >= 1141 && v <= 1146) io.I32(m_u32ActiveSequenceState);
  if (io.load) {
    m_u16SavedActiveSequence = m_u16ActiveSequence;
    m_i32SavedSequenceMode = m_i32SequenceMode;
    m_u32SavedSequenceState = m_u32ActiveSequenceState;
  }
  for (const Row& r : kRows) {
    if (ar.bFailed() || (io.load && r.since > v)) break;
    r.fn(*this, io, oldPageMask);
  }
  return v;
}

bool MdimoraAppData::bSerialize(MArchive& ar) {
  u16 oldPageMask = 0;
  const i32 v = i32SerializeRows(ar, oldPageMask);
  if (!ar.bIsLoading()) return !ar.bFailed();
  if (ar.bFailed()) return false;

  if (v >= 75 && v <= 1138) {
    // One colour per scene in slot 0 then: every group of the scene takes it.
    for (auto& s : m_atScene)
      for (int g = 0; g < 16; g++) {
        s.au32RGB[g + 1] = s.au32RGB[0];
        s.au32DisplayColor[g + 1] = s.au32DisplayColor[0];
      }
  }
  if (v >= 64 && v <= 1151)
    for (u8 g = 0; g < 16; g++) vSetAutomaticallyColorModeOfGroupInAllScenes(g);
  if (v >= 64) vDoAppSpecificInitialization();
  if (v >= 64 && v <= 1150) vSerializeTransferOldVarsToNewLayoutOrderingStyle(oldPageMask);
  vResetRunSettingsAndPageMask();
  vMendStoredPins();
  return true;
}

void MdimoraAppData::vResetRunSettingsAndPageMask() {
  for (Sequence& s : m_atUserSequence) s.m_i32Mode = 1;
  for (Sequence& s : m_atWeekdayProgram) {
    s.m_i32Mode = 0;
    s.m_i32Length = 86399;
    s.m_i32GridStep = 3600;
  }
  // The pages offered are the ones the stored cycle holds, and only those: a
  // layout the user took out of the cycle stays out (its factory bit would
  // otherwise bring it back at the next renumbering from the mask).
  m_u64PageMask = 0;
  for (int k = 0; k < 64; k++)
    if (m_au8LayoutOrder[k] < 64) m_u64PageMask |= u64(1) << k;
}

void MdimoraAppData::vSerializeTransferOldVarsToNewLayoutOrderingStyle(u16 userPageMask) {
  u8 p = 0;
  for (int b = 1; b <= 15; b++)
    if (m_u32FeatureFlags & (1u << b)) m_au8LayoutOrder[b - 1] = p++;
  for (int i = 0; i < 16; i++)
    if (userPageMask & (1u << i)) m_au8LayoutOrder[32 + i] = p++;
}

// The older emergency product's archive (load only). Reads the fields into
// the model as it goes; the rows alone are the trial the loader runs.
bool MdimoraAppData::bSerializeEMRows(MArchive& ar, i32& e) {
  e = 0;
  if (!ar.bIsLoading()) return false;
  Io io(ar);
  io.I32(e);
  if (ar.bFailed()) return false;
  if (e < 67) return true;
  io.Flag(m_u8ConfigLock);
  io.Flag(m_u8PanelLock);
  io.Flag(m_u8ScreenSaverOn);
  for (int i = 0; i < 4; i++) io.ZeroBool();
  for (int i = 0; i < 6; i++) io.ZeroI32();
  for (u32& m : m_au32ReservedMask) io.U32(m);
  m_u32ApplicationType = APPTYPE_EMERGENCY;
  io.U32(m_u32FunctionTestSchedule);
  io.U32(m_u32DurationTestSchedule);
  for (MTime& t : m_atTestScheduleTime) io.Time(t);
  for (int g = 0; g < 6; g++) io.Text(m_au8GroupName[g], APP_TEXT_FIELD);
  if (!ar.bFailed() && !m_tDALIBusA.bSerialize(ar, false)) ar.vSetFailed();
  io.I32(m_i32EmergencyOption);
  if (e >= 68) {
    if (!ar.bFailed() && !m_tDALIBusB.bSerialize(ar, false)) ar.vSetFailed();
    io.Text(m_au8FriendlyName, APP_FRIENDLY_NAME);
    io.Text(m_au8BtPIN, 16);
    m_au8BtPIN[16] = 0;
  }
  if (e >= 69) io.I32(m_u32FrameLightMode);
  if (e >= 70) io.Flag(m_bReservedFlag);
  if (e >= 71) io.Flag(m_bIndicatorLampsOn);
  if (e >= 108) {
    io.U8(m_u8IndicatorLampAddrA);
    io.U8(m_u8IndicatorLampAddrB);
    if (m_u8IndicatorLampAddrA == 255) m_u8IndicatorLampAddrA = 62;
    if (m_u8IndicatorLampAddrB == 255) m_u8IndicatorLampAddrB = 63;
  }
  return !ar.bFailed();
}

bool MdimoraAppData::bSerializeEM(MArchive& ar) {
  if (!ar.bIsLoading()) return false;
  i32 e = 0;
  if (!bSerializeEMRows(ar, e)) return false;
  if (e >= 67) vDoAppSpecificInitialization();
  return true;
}

bool MdimoraAppData::bSaveAll() { return MConfigData::bStore(*this); }
