// Construction, factory defaults, the adjustment after every load, the
// sequence slots and clean-up of the data model.
#include "MdimoraAppData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LDevice.h"
#include "LFile.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LTrace.h"
#include "MAppText.h"
#include "MApplication.h"
#include "MSystemMgr.h"

namespace {
// Read by the bus monitor on the reader thread.
std::atomic<MdimoraAppData*> g_pAppData{nullptr};
void (*g_pfnInitUserPage)() = nullptr;

MTime tTimeOfDay(u8 hour, u8 minute, u8 weekday = 1) {
  MTime t = kMTimeEpoch;
  t.u8Hour = hour;
  t.u8Minute = minute;
  t.u8WeekDay = weekday;
  return t;
}

// Copies a text into a fixed field, always terminated.
void vCopyText(char* dst, size_t size, const char* src) {
  if (!src) src = "";
  std::snprintf(dst, size, "%s", src);
}

// Formats one number or letter into a name from a resource text that holds a
// single conversion; any other text is taken as it is, with the value after it.
void vFormatName(char* dst, size_t size, const char* fmt, int value, char conv) {
  const char* p = std::strchr(fmt, '%');
  if (p && p[1] == conv && !std::strchr(p + 2, '%')) {
    std::snprintf(dst, size, "%.*s", static_cast<int>(p - fmt), fmt);
    size_t n = std::strlen(dst);
    if (conv == 'c')
      std::snprintf(dst + n, size - n, "%c%s", static_cast<char>(value), p + 2);
    else
      std::snprintf(dst + n, size - n, "%d%s", value, p + 2);
  } else if (conv == 'c') {
    std::snprintf(dst, size, "%s%c", fmt, static_cast<char>(value));
  } else {
    std::snprintf(dst, size, "%s%d", fmt, value);
  }
}

const u32 kColorTempMidsummer[24] = {2700, 2700, 2700, 2700, 3450, 4000, 4500, 4900, 5200, 5500, 5650, 5750,
                                     5800, 5750, 5650, 5500, 5200, 4900, 4500, 4000, 3450, 2700, 2700, 2700};
const u32 kMidwinterSunrise = 463, kMidwinterSunset = 963;
const u32 kMidsummerSunrise = 234, kMidsummerSunset = 1199;
const u32 kFactoryLayouts = 0xFFCF;
const i32 kFactoryPanelPin = 3941;
const i32 kFactoryConfigPin = 7395;
}  // namespace

MdimoraAppData* ptGetAppData() { return g_pAppData; }
void vSetUserPageInitHook(void (*pfn)()) { g_pfnInitUserPage = pfn; }
void vSetAppData(MdimoraAppData* data) { g_pAppData = data; }

// Every plain member starts from the value its declaration gives (the times at
// the epoch, everything else 0); the factory defaults are set by bInit.
namespace {
// The emergency texts in the current language: the application's string, or
// nothing (the engine's English text then) without an application or string.
const char* pszEmergencyText(u16 id) {
  MApplication* app = theSystem.GetApp();
  const u8* s = app ? app->LoadStringResource(id) : nullptr;
  return reinterpret_cast<const char*>(s);
}
}  // namespace

MdimoraAppData::MdimoraAppData() {
  m_tSequencer.vSetHost(&m_tSequencerHost);
  // A device search needs the buses to itself.
  m_tPacedSender.vBind(&m_tDALIBusA, &m_tDALIBusB, [this] { return m_bDeviceSearchActive.load() != 0; });
  m_tTestMachine.vSetHost(&m_tTestMachineHost);
  vSetTestTextSource(pszEmergencyText);
}

MdimoraAppData::~MdimoraAppData() {
  // The reader thread calls into this object: it must be stopped before any
  // member goes.
  if (m_tDALIBusA.m_u8Open || m_tDALIBusB.m_u8Open) bCleanUp();
  vHostCancelRunInNextPass(this);
  MdimoraAppData* self = this;
  g_pAppData.compare_exchange_strong(self, nullptr);
}

Sequence* MdimoraAppData::ptGetSequenceSlot(int slot) {
  if (slot >= 0 && slot < APP_NO_OF_USER_SEQUENCES) return &m_atUserSequence[slot];
  if (slot >= APP_SLOT_FIRST_PROGRAM && slot < APP_SLOT_OFF)
    return &m_atWeekdayProgram[slot - APP_SLOT_FIRST_PROGRAM];
  if (slot == APP_SLOT_OFF) return &m_tOffSequence;
  return nullptr;
}

namespace {
// The slot of a weekly plan day's programme: 0-6 a weekday programme, any
// other value the day without programme.
int i32WeekPlanSlot(u8 plan) { return plan > 6 ? APP_SLOT_OFF : APP_SLOT_FIRST_PROGRAM + plan; }
// The weekly plan's entry for today (the day without programme when the
// clock gives no weekday).
u8 u8WeekPlanToday(const u8 (&plan)[7]) {
  MTime now = kMTimeEpoch;
  now.vGetSystemTime();
  const u8 day = now.u8GetDayOfWeek();
  return (day >= 1 && day <= 7) ? plan[day - 1] : 7;
}
}  // namespace

// The active sequence of the sequence mode: a user sequence in mode 1, the
// programme of today's weekly plan day in mode 3, else the daily programme
// numbered by the active sequence.
Sequence* MdimoraAppData::ptGetActiveSequence() {
  if (m_u16ActiveSequence == APP_ACTIVE_SEQUENCE) return nullptr;
  if (m_i32SequenceMode == 1)
    return m_u16ActiveSequence < APP_NO_OF_USER_SEQUENCES ? &m_atUserSequence[m_u16ActiveSequence] : nullptr;
  if (m_i32SequenceMode == 3) return ptGetSequenceSlot(i32WeekPlanSlot(u8WeekPlanToday(m_au8WeekPlan)));
  return m_u16ActiveSequence < APP_NO_OF_WEEKDAY_PROGRAMS ? &m_atWeekdayProgram[m_u16ActiveSequence]
                                                          : nullptr;
}

void MdimoraAppData::vFollowWeekPlan() {
  if (m_i32SequenceMode != 3 || m_u16ActiveSequence == APP_ACTIVE_SEQUENCE) return;
  const u8 plan = u8WeekPlanToday(m_au8WeekPlan);
  if (plan == m_u8WeekPlanCurrent) return;
  Sequence* prev = ptGetSequenceSlot(i32WeekPlanSlot(m_u8WeekPlanCurrent));
  Sequence* next = ptGetSequenceSlot(i32WeekPlanSlot(plan));
  if (prev != next) {
    m_tSequencer.StopSequence(prev);
    m_tSequencer.ResetSequence(prev);
  }
  // A programme the plan's own start already runs goes on as it is.
  if (m_u8WeekPlanState == 1 && next->m_u8State != SEQSTATE_RUNNING) m_tSequencer.StartSequence(next, -1);
  m_u8WeekPlanCurrent = plan;
  m_bSequenceChangeAsked = true;
  m_tSequencer.vStatusChanged();
}

// Whoever starts, pauses or rewinds a sequence (a key, a heard frame, a remote
// action, the power-up), the status shown follows at once.
void MdimoraAppData::vStartSequence(u16 slot, i32 start) {
  m_bSequenceStateHeld = false;
  m_bSequenceChangeAsked = true;
  if (slot == APP_ACTIVE_SEQUENCE && m_i32SequenceMode == 3) m_u8WeekPlanState = 1;
  m_tSequencer.StartSequence(slot, start);
  m_tSequencer.vStatusChanged();
}

void MdimoraAppData::vStopSequence(u16 slot) {
  m_bSequenceStateHeld = false;
  m_bSequenceChangeAsked = true;
  if (slot == APP_ACTIVE_SEQUENCE && m_i32SequenceMode == 3) m_u8WeekPlanState = 2;
  m_tSequencer.StopSequence(slot);
  m_tSequencer.vStatusChanged();
  vStoreStopAtOnce();
}

void MdimoraAppData::vResetSequence(u16 slot) {
  m_bSequenceStateHeld = false;
  m_bSequenceChangeAsked = true;
  m_tSequencer.ResetSequence(slot);
  m_tSequencer.vStatusChanged();
  vStoreStopAtOnce();
}

bool MdimoraAppData::bStoredRunningNowStopped() {
  // Only where the stored state would bring the programme back running: a
  // stop after a stop, or one the file already holds, stores nothing more.
  if (m_u32SavedSequenceState != SEQSTATE_RUNNING || m_bSequenceStateHeld) return false;
  Sequence* active = ptGetActiveSequence();
  return active && active->m_u8State != SEQSTATE_RUNNING;
}

void MdimoraAppData::vStoreStopAtOnce() {
  // At the start of the next pass, once the action that stopped it has
  // ended (the stop key's rewind, a chooser's new programme): its end is
  // what is stored, and a burst of stops within one pass stores once.
  if (bStoredRunningNowStopped())
    vHostRunInNextPass(
        [](void* self) {
          auto* data = static_cast<MdimoraAppData*>(self);
          if (data->bStoredRunningNowStopped()) data->vStoreSequenceState(true);
        },
        this);
}

bool MdimoraAppData::bPinOpensLock(u32 pin, i32 lockPin) const {
  // 0 is no PIN (an empty pad gives it): it opens nothing, whatever is stored.
  if (pin == 0) return false;
  return pin == static_cast<u32>(lockPin) || (m_u32ServiceCode != 0 && pin == m_u32ServiceCode);
}

void MdimoraAppData::vMendStoredPins() {
  // A stored PIN that no pad can type (0, or more than seven digits) would
  // lock the panel for good: the lock takes its factory PIN instead.
  auto mend = [](i32& pin, i32 factory) {
    if (pin <= 0 || pin > 9999999) pin = factory;
  };
  mend(m_u32ConfigPin, kFactoryConfigPin);
  mend(m_u32PanelPin, kFactoryPanelPin);
}

void MdimoraAppData::vLoadServiceCode(const std::string& path) {
  m_u32ServiceCode = 0;
  std::string text;
  const char* why = nullptr;
  const int state = i32ReadPrivateFile(path, 64, text, &why);
  if (state == LFILE_PRIVATE_MISSING) return;
  if (state == LFILE_PRIVATE_READ) {
    // One number, as the numeric pad can type it; a line end may follow.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
      text.pop_back();
    const bool digits =
        !text.empty() && text.size() <= 7 && text.find_first_not_of("0123456789") == std::string::npos;
    const u32 code = digits ? static_cast<u32>(std::stoul(text)) : 0;
    std::fill(text.begin(), text.end(), '\0');
    if (code != 0) {
      m_u32ServiceCode = code;
      return;
    }
    why = "does not hold one number of 1 to 7 digits other than 0";
  }
  std::fprintf(stderr, "%s: ignored, the file %s\n", path.c_str(), why ? why : "cannot be read");
}

// ---- factory defaults ---------------------------------------------------------

bool MdimoraAppData::bInit() {
  vSetFactoryDefaults();
  bOpenBuses();
  bInitBooloaderVersion(true);
  return true;
}

bool MdimoraAppData::bOpenBuses() {
  // Closing first keeps a factory reset on a running system from leaving a
  // second reader thread or descriptor behind.
  if (m_tDALIBusA.m_u8Open) m_tDALIBusA.bDALIBusClose();
  if (m_tDALIBusB.m_u8Open) m_tDALIBusB.bDALIBusClose();
  g_pAppData = this;  // the monitor handlers report to this data model
  m_tDALIBusA.bDALIBusInit(false);
  if (!m_tDALIBusA.bDaliBusOpen(0)) debugmsg("Startup: DALI bus A did not open\n");
  m_tDALIBusA.bInstallDALICmdHandler(i32DALICmdHandlerBusA);
  m_tDALIBusB.bDALIBusInit(false);
  if (!m_tDALIBusB.bDaliBusOpen(1)) debugmsg("Startup: DALI bus B did not open\n");
  m_tDALIBusB.bInstallDALICmdHandler(i32DALICmdHandlerBusB);
  return m_tDALIBusA.m_u8Open && m_tDALIBusB.m_u8Open;
}

void MdimoraAppData::vSetFactoryDefaults() {
  // Masks and scenes.
  std::memset(m_au32ReservedMask, 0, sizeof m_au32ReservedMask);
  m_bDaylightRefresh = 1;
  m_bDebugOnLcd = 0;
  m_u32DaylightTc = 0;
  m_bDaylightOn = 0;
  m_bDaylightSimulation = 0;
  for (tagScene& s : m_atScene) {
    for (int i = 0; i < 17; i++) {
      s.au8Level[i] = 255;
      s.au32XY[i] = 0xFFFFFFFF;
      s.au32RGB[i] = 0xFFFFFF;
      s.au32DisplayColor[i] = 0x9191AA;
      s.au32WAF[i] = 0xFFFFFF;
    }
    s.u8Used = 0;
    std::memset(s.au8ColorMode, 0, sizeof s.au8ColorMode);
  }

  m_u32PageHandOver = -1;
  m_i32PageHandOverB = -1;
  for (int z = 0; z < 4; z++) {
    m_au32ZoneColor[z] = 0x555555;
    m_au8ZoneParamA[z] = m_au8ZoneParamB[z] = m_au8ZoneParamC[z] = m_au8ZoneParamD[z] = 255;
  }

  m_tTestMachine.Init();

  // Emergency defaults: tests Monday to Saturday at 23:00, status check at midnight.
  for (int i = 0; i < 6; i++) m_atTestScheduleTime[i] = tTimeOfDay(23, 0, static_cast<u8>(i + 2));
  m_tStatusCheckTime = tTimeOfDay(0, 0);
  m_u32FunctionTestSchedule = 1;
  m_u32DurationTestSchedule = 2;
  m_bIndicatorLampsOn = 0;
  m_u8IndicatorLampAddrA = 62;
  m_u8IndicatorLampAddrB = 63;
  m_u32FrameLightMode = 0;
  m_i32EmergencyOption = 3;
  m_i32LampCountdown = 0;
  m_u32Uptime = 0;
  m_i32ReservedC = 0;

  DEBUG_OUT("Startup: initializing the testbook....\n");
  m_tTestBook.Init();

  m_u32PanelPin = kFactoryPanelPin;
  m_u32ConfigPin = kFactoryConfigPin;
  std::memset(m_au8RuntimeFlag, 0, sizeof m_au8RuntimeFlag);
  m_bFrameLightDialogOpen = 0;
  m_u32GroupType240Mask = 0;
  m_u32GroupTcDeviceMask = 0;
  m_u16PowerUpSequence = 0;
  m_u32PowerUpAction = POWERUP_ACTION_NONE;
  m_u32NumberingFromOne = 0;
  m_tDALIMonitorMailbox.m_u16DALIRouting = 0;
  m_u32ApplicationType = APPTYPE_BASIC;

  MApplication* app = theSystem.GetApp();
  vCopyText(m_au8FriendlyName, sizeof m_au8FriendlyName,
            app ? reinterpret_cast<const char*>(app->tGetAppName()) : "");

  m_tDALIBusA.bDeleteAllDevicesFromList();
  m_tDALIBusB.bDeleteAllDevicesFromList();
  for (u8 c = 0; c < 16; c++) {
    m_tDALIBusA.bDeleteAllOstraDevicesFromList(c);
    m_tDALIBusB.bDeleteAllOstraDevicesFromList(c);
  }

  m_u16OffKeyGroupMask = 1;
  m_u16OnKeyGroupMask = 1;
  m_u32DimKeyGroupMask = 1;
  m_i32OffKeyMode = m_i32OffKeyScene = m_i32OnKeyMode = m_i32DimKeyMode = 0;
  m_bOffKeyStopsScheduler = 0;
  m_Daylight_controlled_Group = -1;
  m_bDeviceSearchActive = 0;
  m_i32ActiveSceneCmd = 0;
  m_u16ActiveSequence = 0;
  m_i32DisplayOption = 0;

  // Sequences: user sequences relative, daily programs by time of day over
  // the whole day; every slot's run fields cleared.
  for (Sequence& s : m_atUserSequence) {
    s.vReset();
    s.vResetRunState();
    s.m_i32Mode = 1;
  }
  for (Sequence& s : m_atWeekdayProgram) {
    s.vReset();
    s.vResetRunState();
    s.m_i32Mode = 0;
    s.m_i32StartTime = 0;
    s.m_i32Length = 86399;
  }

  if (g_pfnInitUserPage) g_pfnInitUserPage();

  const char* seqFmt = pszAppText(609, "Sequence%d", EMPTY_TEXT_MISSING);
  for (int n = 1; n <= APP_NO_OF_USER_SEQUENCES; n++)
    vFormatName(m_au8UserSequenceName[n - 1], APP_TEXT_FIELD, seqFmt, n, 'd');
  const char* progFmt = pszAppText(5238, "Schedule %d", EMPTY_TEXT_MISSING);
  for (int n = 1; n <= APP_NO_OF_WEEKDAY_PROGRAMS; n++)
    vFormatName(m_au8WeekdayProgramName[n - 1], APP_TEXT_FIELD, progFmt, n, 'd');
  const char* sceneFmt = pszAppText(5239, "Scene %c", EMPTY_TEXT_MISSING);
  for (int i = 0; i < 16; i++) vFormatName(m_au8SceneName[i], APP_TEXT_FIELD, sceneFmt, 'A' + i, 'c');
  const char* groupFmt = pszAppText(5240, "Group %c", EMPTY_TEXT_MISSING);
  for (int i = 0; i < 16; i++) {
    vFormatName(m_au8GroupName[i], APP_TEXT_FIELD, groupFmt, 'A' + i, 'c');
    m_au32StatusFlagsGroup[i] = 2;
    m_au32GroupTc[i] = 6000;
    for (tagScene& s : m_atScene) s.au32Tc[i] = 6000;
  }
  const char* zoneFmt = pszAppText(5241, "Zone %d", EMPTY_TEXT_MISSING);
  for (int n = 1; n <= 4; n++) vFormatName(m_au8ZoneName[n - 1], APP_TEXT_FIELD, zoneFmt, n, 'd');
  for (int n = 1; n <= 8; n++)
    std::snprintf(m_au8ColorSceneName[n - 1], APP_TEXT_FIELD, "Colour Scene %d", n);

  // Status flags and mirrors.
  m_i32StatusLightBroad = 0;
  m_i32StatusDimBroad = 1;
  m_au64StatusLightShort[0] = m_au64StatusLightShort[1] = 0;
  m_au64StatusDimShort[0] = m_au64StatusDimShort[1] = ~0ULL;
  m_u32DefaultLWAF = 0xFFFFFFFF;
  m_u32DefaultRGB = 0xFFFFFF;
  m_u32DefaultXY = 0xFFFFFFFF;
  m_u32LastRGBBroad = 0xFFFFFF;
  m_u32LastXYBroad = 65535;
  m_u32LastLWAFBroad = 0xFFFFFFFF;
  for (int g = 0; g < 16; g++) {
    m_au32LastRGB[g] = 0xFFFFFF;
    m_au32LastXY[g] = 0xFFFFFFFF;
    m_au32LastLWAF[g] = 0xFFFFFFFF;
  }
  m_bFooterMenuBarVisible = 1;
  m_bPageNumberingVisible = 0;

  vCopyText(m_au8MailRecipient, APP_MAIL_FIELD, "recipient@example.com");
  vCopyText(m_au8MailSender, APP_MAIL_FIELD, "panel@example.com");
  vCopyText(m_au8MailServer, APP_MAIL_FIELD, "smtp.example.com");
  vCopyText(m_au8MailUser, APP_MAIL_FIELD, "user");
  m_au8MailPassword[0] = 0;
  m_u32MailConditions = 0;

  bInitLayout(true);

  for (u8& d : m_au8WeekPlan) d = 0;
  m_u8WeekPlanCurrent = 7;
  m_u8WeekPlanState = 2;
  m_tOffSequence.vReset();
  m_tOffSequence.vResetRunState();
  m_tOffSequence.m_i32Mode = 0;
  m_tOffSequence.m_i32StartTime = 0;
  m_tOffSequence.m_i32Length = 86399;
  m_tOffSequence.m_i32GridStep = 60;
  m_tOffSequence.bAddEntry(0, 16, 0, 0, 0, false);

  m_tFrameLightDayStart = tTimeOfDay(7, 0);
  m_tFrameLightNightStart = tTimeOfDay(19, 0);
  m_u32FrameLightDayColor = 0xFF6820;
  m_u32FrameLightNightColor = 0x0000FF;
  m_tReservedTimeA = tTimeOfDay(7, 0);
  m_tReservedTimeB = tTimeOfDay(19, 0);
  m_u32BacklightMode = 0;
  m_i32ReservedD = 0;

  for (int k = 0; k < 16; k++) {
    tagSceneKeyConfig& key = m_atSceneKeyConfig[k];
    key.i32Action = SKA_SCENE;
    key.i32Scene = k;
    key.u8Flag = 0;
    key.ai32Param[0] = 0;
    key.ai32Param[1] = key.ai32Param[2] = key.ai32Param[3] = k;
    key.ai32Param[4] = key.ai32Param[5] = 0;
  }

  for (int i = 0; i < APP_NO_OF_COLOR_KEY_EVENTS; i++) {
    EVENT& e = m_atColorKeyEvent[i];
    e.m_i32Time = 0;
    e.m_u8Target = i < 6 ? 1 : 0;
    e.m_u8Type = EVENT_COLOR;
    e.m_u8Value = 0;
    e.m_u32Color = 0xFFFFFFFF;
    e.m_bRGBW = false;
  }

  m_i32SequenceMode = 1;
  m_u32ActiveSequenceState = 0;
  // Nothing of the sequence state is stored, seen or held yet.
  m_u32SequenceStoreTick = 0;
  m_u64SeenSequenceState = 0;
  m_bSequenceChangeAsked = false;
  m_u64FailedSequenceState = 0;
  m_bSequenceStateHeld = false;
  m_u16SavedActiveSequence = 0;
  m_i32SavedSequenceMode = 1;
  m_u32SavedSequenceState = 0;

  m_u8ConfigLock = 0;
  m_u8PanelLock = 0;
  m_u8ScreenSaverShown = 0;
  m_u8ScreenSaverOn = 1;

  bInitSolstice(true);
  bInitRgbPlusMinusTable(true);
  // No channel of a combined lamp is assigned; the lamps start white at full brightness.
  for (int l = 0; l < 4; l++) {
    m_au8CombinedLampRed[l] = m_au8CombinedLampGreen[l] = m_au8CombinedLampBlue[l] = 255;
    m_au32CombinedLampColour[l] = 0xFFFFFF;
    m_au8CombinedLampBrightness[l] = 255;
  }
}

// ---- firmware version text ------------------------------------------------------

const tagVERSIONPROBE* MdimoraAppData::ptVersionProbes(int* count) {
  static const tagVERSIONPROBE kProbes[4] = {
      {{"strings", "/dev/mtd1"}, "U-Boot", "[0-9]{4}.[0-9]{2}"},
      {{"strings", "/dev/mtd0"}, "X-Loader", "[0-9].[0-9]{2}"},
      {{"uname", "-v"}, nullptr, "#[0-9]{2}"},
      {{"strings", "/etc/issue"}, nullptr, "[0-9]{8}_v[0-9]{2}"},
  };
  if (count) *count = 4;
  return kProbes;
}

namespace {
// One element of a version pattern: a digit ("[0-9]"), any character (".") or
// a literal, repeated n times ("{n}").
struct tagPATTERNITEM {
  char kind;  // 'd' digit, '.' any, 'l' literal
  char c;
  int n;
};

std::vector<tagPATTERNITEM> tParsePattern(const char* p) {
  std::vector<tagPATTERNITEM> items;
  while (*p) {
    tagPATTERNITEM it = {'l', *p, 1};
    if (std::strncmp(p, "[0-9]", 5) == 0) {
      it.kind = 'd';
      p += 5;
    } else {
      if (*p == '.') it.kind = '.';
      p++;
    }
    if (*p == '{') {
      it.n = std::atoi(p + 1);
      while (*p && *p != '}') p++;
      if (*p) p++;
    }
    items.push_back(it);
  }
  return items;
}

// Length of the match of the pattern at text[pos], 0 when there is none.
size_t uMatchAt(const std::string& text, size_t pos, const std::vector<tagPATTERNITEM>& items) {
  size_t i = pos;
  for (const tagPATTERNITEM& it : items)
    for (int k = 0; k < it.n; k++, i++) {
      if (i >= text.size()) return 0;
      const char c = text[i];
      if ((it.kind == 'd' && (c < '0' || c > '9')) || (it.kind == 'l' && c != it.c)) return 0;
    }
  return i - pos;
}
}  // namespace

// The first match in the first line that holds the filter text, as the
// probe's grep would print it, whole.
std::string MdimoraAppData::strVersionToken(const std::string& output, const tagVERSIONPROBE& probe) {
  const std::vector<tagPATTERNITEM> items = tParsePattern(probe.pszPattern);
  size_t pos = 0;
  while (pos < output.size()) {
    size_t end = output.find('\n', pos);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(pos, end - pos);
    pos = end + 1;
    if (probe.pszFilter && line.find(probe.pszFilter) == std::string::npos) continue;
    for (size_t i = 0; i < line.size(); i++)
      if (size_t n = uMatchAt(line, i, items)) return line.substr(i, n);
  }
  return std::string();
}

bool MdimoraAppData::bInitBooloaderVersion(bool b) {
  int n = 0;
  const tagVERSIONPROBE* probes = ptVersionProbes(&n);
  std::string tokens[4];
  for (int i = 0; i < n && i < 4; i++) {
    std::string out;
    if (HostRunCommandOutput(probes[i].argv, out) >= 0) tokens[i] = strVersionToken(out, probes[i]);
  }
  std::snprintf(m_au8VersionText, sizeof m_au8VersionText, "U%s X%s K%s F%s", tokens[0].c_str(),
                tokens[1].c_str(), tokens[2].c_str(), tokens[3].c_str());
  return b;
}

// ---- layout, colour ring, circadian ---------------------------------------------

bool MdimoraAppData::bInitLayout(bool b) {
  m_u32FeatureFlags = kFactoryLayouts;
  // The factory cycle and the pages offered are the same set: a mask of 0
  // beside a full cycle would make the first renumbering from the mask (any
  // visit to the configuration sheet) drop every page.
  m_u64PageMask = 0;
  u8 p = 0;
  for (int k = 0; k < 64; k++) {
    const bool offered = k < 32 && (kFactoryLayouts >> k) & 1;
    m_au8LayoutOrder[k] = offered ? p++ : 255;
    if (offered) m_u64PageMask |= u64(1) << k;
  }
  return b;
}

u8 MdimoraAppData::u8InitRgbPlusMinusTableIndex2R(u8 y) {
  int v;
  if (y < 85)
    v = 3 * (85 - y);
  else if (y < 170)
    v = 0;
  else
    v = 3 * (y - 170);
  return static_cast<u8>(v == 255 ? 254 : v);
}

bool MdimoraAppData::bInitRgbPlusMinusTable(bool b) {
  for (u32 i = 0; i < APP_RGB_TABLE_SIZE; i++) {
    const u8 x = static_cast<u8>(16 * i / 3);
    const u32 r = u8InitRgbPlusMinusTableIndex2R(x);
    const u32 g = u8InitRgbPlusMinusTableIndex2R(static_cast<u8>(x + 85));
    const u32 bl = u8InitRgbPlusMinusTableIndex2R(static_cast<u8>(x - 86));
    m_au32RgbPlusMinusTable[i] = 0xFF000000u | r << 16 | g << 8 | bl;
  }
  m_u32RgbPlusMinusIndex = 0;
  return b;
}

bool MdimoraAppData::bInitSolstice(bool b) {
  vSetCircadianUserCurve(kColorTempMidsummer, 24);
  vSetCircadianMidwinter(kMidwinterSunrise, kMidwinterSunset);
  vSetCircadianMidsummer(kMidsummerSunrise, kMidsummerSunset);
  m_bCircadianNorth = 1;
  return b;
}

void MdimoraAppData::vSetCircadianUserCurve(const u32* values, u32 n) {
  if (!values) return;
  if (n > 24) n = 24;
  std::memcpy(m_au32CircadianCurve, values, n * sizeof(u32));
}

namespace {
// A pair of minutes is taken only when both are within the day and sunrise
// comes first; a 0 keeps the stored value (and the check uses the kept one).
void vSetSolsticePair(u32& rise, u32& set, u32 newRise, u32 newSet) {
  const u32 r = newRise ? newRise : rise;
  const u32 s = newSet ? newSet : set;
  if (r <= 1439 && s <= 1439 && r < s) {
    rise = r;
    set = s;
  }
}
}  // namespace

void MdimoraAppData::vSetCircadianMidwinter(u32 sunrise, u32 sunset) {
  vSetSolsticePair(m_u32MidwinterSunrise, m_u32MidwinterSunset, sunrise, sunset);
}

void MdimoraAppData::vSetCircadianMidsummer(u32 sunrise, u32 sunset) {
  vSetSolsticePair(m_u32MidsummerSunrise, m_u32MidsummerSunset, sunrise, sunset);
}

void MdimoraAppData::vGetCircadianMidsummerSetWinterTime() {
  if (m_u32MidsummerSunrise >= 60 && m_u32MidsummerSunset >= 60) {
    m_u32MidsummerSunrise -= 60;
    m_u32MidsummerSunset -= 60;
  }
}

// ---- after every load ---------------------------------------------------------------

void MdimoraAppData::vDoAppSpecificInitialization() {
  if (m_u32ApplicationType == APPTYPE_COLOR) {
    m_u32FeatureFlags &= ~0x4700u;
  } else {
    m_u32FeatureFlags &= ~0x80u;
    if (m_u32ApplicationType == APPTYPE_DORVEX) {
      m_u32FeatureFlags &= 0x1840u;
      for (int i = 0; i < 6; i++) {
        m_atColorKeyEvent[i].m_u8Target = 1;
        m_atColorKeyEvent[i].m_bRGBW = true;
      }
    }
  }

  // The faulty flags of the emergency units come back from the test book.
  m_tTestMachine.vRestoreFaultyFlags(m_tTestBook);

  if (m_u32ApplicationType == APPTYPE_EMERGENCY) {
    m_u32BacklightMode = 0;
    m_i32ReservedD = 0;
    m_u32NumberingFromOne = 0;
    if (m_u32PowerUpAction == POWERUP_ACTION_START) m_u32PowerUpAction = POWERUP_ACTION_NONE;
  }

  if (m_u32BacklightMode != 0) {
    LCDBacklightSetFeature(BACKLIGHT_MODE, 1);
    LCDBacklightOn();
  } else {
    LCDBacklightSetFeature(BACKLIGHT_MODE, 0);
  }
}

bool MdimoraAppData::bIsSequenceRunning() {
  // Every slot the sequencer runs counts, the OFF programme of the weekly
  // plan (slot 106) as well as the weekday programmes.
  bool running = m_tOffSequence.m_u8State == SEQSTATE_RUNNING;
  for (const Sequence& s : m_atWeekdayProgram) running = running || s.m_u8State == SEQSTATE_RUNNING;
  for (const Sequence& s : m_atUserSequence) running = running || s.m_u8State == SEQSTATE_RUNNING;
  // The state is stored by the once-a-second look, not here: a look comes
  // between the steps of one action (a stop and its rewind, a stop and the
  // choice of another programme), whose halfway state must not be stored.
  return running;
}

void MdimoraAppData::vStoreSequenceState(bool bNow) {
  Sequence* active = ptGetActiveSequence();
  if (!active || m_bSequenceStateHeld) return;
  m_u32ActiveSequenceState = active->m_u8State;
  const bool otherSequence =
      m_u16ActiveSequence != m_u16SavedActiveSequence || m_i32SequenceMode != m_i32SavedSequenceMode;
  if (!otherSequence && m_u32ActiveSequenceState == m_u32SavedSequenceState) {
    m_u64SeenSequenceState = 0;
    m_u64FailedSequenceState = 0;
    m_bSequenceChangeAsked = false;
    return;
  }
  // A change counts once two looks in a row find it: what an action of
  // several steps, or a burst of them, passes through on its way is never
  // stored, and the store that follows is not held back behind it.
  const u64 seen = (static_cast<u64>(m_u16ActiveSequence) << 40) |
                   (static_cast<u64>(static_cast<u32>(m_i32SequenceMode)) << 8) |
                   static_cast<u8>(m_u32ActiveSequenceState) | (1ull << 63);
  if (!bNow && seen != m_u64SeenSequenceState) {
    m_u64SeenSequenceState = seen;
    return;
  }
  // What was asked for is stored now; a change whose store the file did not
  // take, and the sequencer's own steps, wait for the interval.
  const bool asked = m_bSequenceChangeAsked || (otherSequence && seen != m_u64FailedSequenceState);
  if (!bNow && !asked && m_u32SequenceStoreTick != 0 &&
      SysGetTickDiff(m_u32SequenceStoreTick) < SEQUENCE_STORE_INTERVAL_MS)
    return;
  m_u64SeenSequenceState = 0;
  m_bSequenceChangeAsked = false;
  m_u32SequenceStoreTick = SysGetTicks() | 1;
  MApplication* app = theSystem.GetApp();
  if (!app || !app->bSerialize(true)) {
    // The stored file keeps the state before; the saved values stay, so a
    // later look (or the orderly end) stores this one.
    m_u64FailedSequenceState = seen;
    return;
  }
  m_u64FailedSequenceState = 0;
  m_u16SavedActiveSequence = m_u16ActiveSequence;
  m_i32SavedSequenceMode = m_i32SequenceMode;
  m_u32SavedSequenceState = m_u32ActiveSequenceState;
}

void MdimoraAppData::vHoldSequenceStateForRecovery() {
  m_bSequenceStateHeld =
      m_u32PowerUpAction == POWERUP_ACTION_RECOVER && m_u32ApplicationType != APPTYPE_EMERGENCY;
}

u32 MdimoraAppData::u32TakeSequenceStateToRecover() {
  if (!m_bSequenceStateHeld) return 0;
  m_bSequenceStateHeld = false;
  return static_cast<u32>(m_u32ActiveSequenceState);
}

bool MdimoraAppData::bCleanUp() {
  m_tDALIBusA.bDALIBusClose();
  m_tDALIBusB.bDALIBusClose();
  return true;
}
