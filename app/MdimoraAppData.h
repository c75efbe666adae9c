// The panel's data model: every setting, name and runtime value that pages,
// engines and the HTTP hook share, the two bus objects with their device
// tables, and the sequence, test and sequencer engines. One object, held by
// value in the application object; no window header is included here.
//
// Its operations are spread over a few sources by concern:
//   MdimoraAppData.cpp          construction, factory defaults, clean-up
//   MdimoraAppDataArchive.cpp   the stored configuration's rows
//   MdimoraAppDataCommands.cpp  light, scene and colour commands to the buses
//   MdimoraAppDataStatus.cpp    status flags, device masks and last values
//   MdimoraAppDataScene.cpp     scene records and colour modes
//   MdimoraAppDataDevices.cpp   the devices of both buses, names
//   MdimoraAppDataMonitor.cpp   the bus monitor on the serial reader thread
//   MdimoraAppDataDaylight.cpp  the circadian control's tick
//   MdimoraAppDataBursts.cpp    the panel's own bursts of commands, paced
//   MdimoraAppDataSequence.cpp  the active sequence and engine settings
//   MdimoraAppDataTests.cpp     the emergency tests' tick, reports and mail
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "DALIMonitorMailbox.h"
#include "LTypes.h"
#include "MCircadian.h"
#include "MDALIBusEx.h"
#include "MPacedSender.h"
#include "MSequencer.h"
#include "MTestBook.h"
#include "MTestMachine.h"
#include "MTestMail.h"
#include "MTestReport.h"
#include "MTestTick.h"
#include "MTime.h"
#include "SceneRecord.h"
#include "Sequence.h"

class MArchive;

// A cursor over the devices of both buses: the bus it stands on (null before
// the first use), the device (null when none) and the bus's own cursor.
struct DALIDEVPOS {
  MDALIBusEx* ptBus = nullptr;
  DALIBallast* ptDevice = nullptr;
  DEVPOS tPos = {{-1, -1}, {0, 0}};
};

// The same cursor over the Ostra devices of one class on both buses.
struct OSTRADEVPOS {
  MDALIBusEx* ptBus = nullptr;
  OstraDevice* ptDevice = nullptr;
  DEVPOS tPos = {{-1, -1}, {0, 0}};
};

// How the home screen's OFF, ON and DIM keys act (m_i32OffKeyMode,
// m_i32OnKeyMode, m_i32DimKeyMode).
enum {
  KEYMODE_BROADCAST = 0,  // the whole installation
  KEYMODE_GROUPS = 1,     // the groups of the key's group mask
  KEYMODE_NONE = 2,       // the key sends nothing
  KEYMODE_SCENE = 3,      // the OFF key recalls its scene
};

// What the panel does on the buses when it starts (m_u32PowerUpAction).
enum {
  POWERUP_ACTION_NONE = 0,
  POWERUP_ACTION_OFF = 1,        // OFF by broadcast on both buses
  POWERUP_ACTION_MAX = 2,        // RECALL MAX LEVEL by broadcast
  POWERUP_ACTION_MIN = 3,        // RECALL MIN LEVEL by broadcast
  POWERUP_ACTION_START = 4,      // starts the active sequence
  POWERUP_ACTION_RECOVER = 5,    // puts the sequence back as it was stopped
  POWERUP_ACTION_AUTOSTART = 6,  // starts the chosen power-up sequence
  POWERUP_ACTIONS = 7,
};

// Appends text at dst + pos and returns its length (callers advance pos by it).
u32 u32Append_(u8* dst, const u8* text, u32 pos);

enum {
  APPTYPE_BASIC = 0,
  APPTYPE_COLOR = 1,
  APPTYPE_DORVEX = 2,
  APPTYPE_EMERGENCY = 3,
};
enum {
  DALI_BUS_A = 0,
  DALI_BUS_B = 1,
  DALI_BUS_BOTH = 255,
  DALI_BUS_NONE = 222,
};
enum {
  APP_NO_OF_USER_SEQUENCES = 99,
  APP_NO_OF_WEEKDAY_PROGRAMS = 7,
  APP_SEQUENCE_SLOTS = 107,  // user sequences, daily programs, day without program
  APP_SLOT_FIRST_PROGRAM = 99,
  APP_SLOT_OFF = 106,
  APP_ACTIVE_SEQUENCE = 65535,
  APP_NO_OF_COLOR_KEY_EVENTS = 38,
  APP_RGB_TABLE_SIZE = 48,
  APP_TEXT_FIELD = 100,
  APP_MAIL_FIELD = 200,
  APP_FRIENDLY_NAME = 248,
  APP_BT_PIN = 17,
};

// The shell probes of the firmware version text: argument vectors and the
// pattern whose first match is kept (whole).
struct tagVERSIONPROBE {
  std::vector<std::string> argv;
  const char* pszFilter;   // a line must contain it (null: every line)
  const char* pszPattern;  // the token: [0-9] a digit, . any character, {n} n times
};

class MdimoraAppData {
 public:
  MdimoraAppData();
  ~MdimoraAppData();

  // ---- life cycle (MdimoraAppData.cpp) ---------------------------------------
  // Factory defaults, then both buses opened (the serial link, its reader
  // thread and the firmware check) and the firmware version text read.
  bool bInit();
  // The factory defaults alone: no bus is opened, no serial port needed.
  void vSetFactoryDefaults();
  // Bus A, then bus B: initialised, opened and their monitor handlers
  // installed; true when both opened.
  bool bOpenBuses();
  void vDoAppSpecificInitialization();
  bool bIsSequenceRunning();
  // Stores the configuration when the active sequence, the sequence mode or
  // the active sequence's state differ from what was stored last. Called
  // once a second from the time message: a change is stored once two calls
  // in a row find it (so only where an action ended, about 2 s after it).
  // A start, pause or rewind asked for from outside the sequencer (a key, a
  // remote action, a heard frame, the power-up; a stop of a sequence stored
  // as running at once, vStoreStopAtOnce), a switch of the weekly
  // plan and a change of the active sequence or the mode are stored so
  // whenever they come; the sequencer's own steps (a sequence that ends, one
  // that another starts) at most once per SEQUENCE_STORE_INTERVAL_MS, which
  // spares the flash. A store the file did not take is tried again by a
  // later call once the interval has passed, at the next change asked for,
  // and at the orderly end. bNow stores at once (at the orderly end, after
  // the power-up recovery).
  void vStoreSequenceState(bool bNow);
  // A stop or rewind asked for that leaves the active sequence not running
  // while the stored state says it runs is stored at once (at the start of
  // the next pass, when the action has ended), before the looks: no power
  // cut after a stop brings the programme back running.
  void vStoreStopAtOnce();
  bool bStoredRunningNowStopped();
  // The power-up action "Recover Scheduler" acts on the state of the active
  // sequence as the last run stored it. From the start until that action has
  // run (or a start, pause or rewind has overruled it) the stored state is
  // held: the sequencer's idle state after the start neither replaces it nor
  // is stored over it, so a look at the sequencer, or a second power cut
  // before the action, loses nothing. Held only where the action is chosen.
  void vHoldSequenceStateForRecovery();
  // The held state, released; 0 (idle, nothing to recover) when none is held.
  u32 u32TakeSequenceStateToRecover();
  static constexpr u32 SEQUENCE_STORE_INTERVAL_MS = 30000;
  bool bCleanUp();
  bool bInitBooloaderVersion(bool b);
  bool bInitLayout(bool b);
  bool bInitRgbPlusMinusTable(bool b);
  static u8 u8InitRgbPlusMinusTableIndex2R(u8 y);
  void vOnIdle() {}

  // Sequences: one index over the 107 slots (0-98 user sequences, 99-105 the
  // daily programs, 106 the day without program); null outside.
  Sequence* ptGetSequenceSlot(int slot);
  // The active sequence of the sequence mode; in the weekly plan today's
  // programme. Only reads.
  Sequence* ptGetActiveSequence();
  // The weekly plan's move to the programme of a new day (the sequencer's
  // tick): the programme of the day before is paused and rewound, and
  // today's started when the plan runs.
  void vFollowWeekPlan();
  void vStartSequence(u16 slot, i32 start);
  void vStopSequence(u16 slot);
  void vResetSequence(u16 slot);

  // Circadian settings.
  bool bInitSolstice(bool b);
  void vSetCircadianUserCurve(const u32* values, u32 n);
  void vSetCircadianMidwinter(u32 sunrise, u32 sunset);
  void vSetCircadianMidsummer(u32 sunrise, u32 sunset);
  void vSetCircadianHemisphere(bool north) { m_bCircadianNorth = north ? 1 : 0; }
  u32 vGetCircadianMidsummerDayTime() const { return m_u32MidsummerSunset - m_u32MidsummerSunrise; }
  u32 vGetCircadianMidwinterDayTime() const { return m_u32MidwinterSunset - m_u32MidwinterSunrise; }
  u32 vGetCircadianMidsummerSunrise() const { return m_u32MidsummerSunrise; }
  u32 vGetCircadianMidsummerSunset() const { return m_u32MidsummerSunset; }
  u32 vGetCircadianMidwinterSunrise() const { return m_u32MidwinterSunrise; }
  u32 vGetCircadianMidwinterSunset() const { return m_u32MidwinterSunset; }
  void vGetCircadianMidsummerSetWinterTime();
  // The circadian control's one-second tick (MdimoraAppDataDaylight.cpp):
  // the value is computed once a minute (each second in the test run) and
  // sent to the controlled lights when the control or the test run is on.
  void vUpdateDayLight(bool minuteChanged);
  // Maps hour and minute of t onto the midsummer day, in place.
  void vUpdateDayLightInterpolateTime(MTime& t);

  // ---- the panel's own bursts (MdimoraAppDataBursts.cpp) --------------------
  // What the panel sends by itself goes out paced (m_tPacedSender): op runs
  // with both bus objects recording its commands instead of sending them
  // (status flags and last values change as op changes them, at once); of
  // what it recorded, a command to a group goes to a bus only when groups
  // (when given) has the group's bit for that bus, with the ENABLE DEVICE
  // TYPE right before it, and a bus left with nothing that acts on gear gets
  // nothing. The rest is queued as one burst of that kind.
  void vQueueBurst(u8 kind, const u16* groups, const std::function<void()>& op);
  // The groups of the bus's device table that hold gear: any gear, or only
  // colour gear that takes a colour temperature.
  u16 u16GroupsWithGear(u8 bus, bool colourTemperature);
  // The groups of both buses, for vQueueBurst.
  struct tagBUSGROUPS {
    u16 au16[2];
  };
  tagBUSGROUPS tGroupsWithGear(bool colourTemperature) {
    return {{u16GroupsWithGear(0, colourTemperature), u16GroupsWithGear(1, colourTemperature)}};
  }

  // Locks: a PIN opens a lock when it is the lock's PIN or the service code
  // (when the installation set one).
  bool bPinOpensLock(u32 pin, i32 lockPin) const;
  // After a load: a stored lock PIN that is no PIN becomes the factory one.
  void vMendStoredPins();
  // The service code from the installation file beside the program (owner
  // only, one decimal number of 1-7 digits, not 0); none without a valid
  // file. A file that is there but not taken gives one log line.
  void vLoadServiceCode(const std::string& path);

  // The bus object of bus B for 1, of bus A otherwise.
  MDALIBusEx* ptGetDALIBus(u8 bus) { return bus == 1 ? &m_tDALIBusB : &m_tDALIBusA; }

  // The shell probes of the version text (tests read them).
  static const tagVERSIONPROBE* ptVersionProbes(int* count);
  // The first match of a probe's pattern in its output, whole.
  static std::string strVersionToken(const std::string& output, const tagVERSIONPROBE& probe);

  // ---- the stored configuration (MdimoraAppDataArchive.cpp, MConfigData.cpp) ---
  // Saves the whole configuration into ConfigData.bin; false when it was not
  // saved (the old file is kept and the user is told).
  [[nodiscard]] bool bSaveAll();
  // Stores or loads the data-model archive at the archive's position. Loading
  // reads the rows of the file's version, then applies the corrections and
  // migrations of older files. True when the archive stayed valid (a load that
  // ran out or met a record it cannot take gives false).
  [[nodiscard]] bool bSerialize(MArchive& ar);
  // The older emergency product's archive, load only; false in store mode or
  // when the data ran out.
  bool bSerializeEM(MArchive& ar);
  void vSerializeTransferOldVarsToNewLayoutOrderingStyle(u16 userPageMask);
  // The rows alone, without the follow-up steps (the loader's trial parse).
  i32 i32SerializeRows(MArchive& ar, u16& oldPageMask);
  bool bSerializeEMRows(MArchive& ar, i32& version);
  static i32 i32ArchiveVersion();

  // ---- devices of both buses as one list of 128 (MdimoraAppDataDevices.cpp) ----
  // Device numbers 0-63 are bus A, 64-127 bus B. Flags and type are those of
  // the bus walks; the wrap flag (8) is handled here.
  DALIBallast* ptGetFirstDevice(DALIDEVPOS* pos, int flags, int type);
  DALIBallast* ptGetNextDevice(DALIDEVPOS* pos, int flags, int type);
  DALIBallast* ptGetPreviousDevice(DALIDEVPOS* pos, int flags, int type);
  DALIBallast* ptGetDeviceAt(DALIDEVPOS* pos, int addr, int type);
  i32 i32GetCurrentDeviceAddress(DALIDEVPOS* pos);
  // The device number of short address 'address' on bus: the address on bus
  // A, the address + 64 on bus B.
  i32 i32DeviceNumber(const MDALIBusEx* bus, int address) const {
    return address + (bus == &m_tDALIBusB ? 64 : 0);
  }
  // The inverse: the bus of device number n (above 63 bus B), and in
  // *address (when given) its short address; null for a number outside 0-127.
  MDALIBusEx* ptBusOfDeviceNumber(int n, int* address = nullptr) {
    if (n < 0 || n > 127) return nullptr;
    if (address) *address = n & 63;
    return n > 63 ? &m_tDALIBusB : &m_tDALIBusA;
  }
  DALIBallast* ptGetCurrentDevice(DALIDEVPOS* pos, int flags);
  bool bIsDeviceInstalled(int addr, int unused);
  // The same walks over the Ostra devices of class cls (any type bits).
  OstraDevice* ptGetFirstOstraDevice(OSTRADEVPOS* pos, int flags, u8 cls);
  OstraDevice* ptGetNextOstraDevice(OSTRADEVPOS* pos, int flags, u8 cls);
  OstraDevice* ptGetPreviousOstraDevice(OSTRADEVPOS* pos, int flags, u8 cls);
  OstraDevice* ptGetOstraDeviceAt(OSTRADEVPOS* pos, int addr, u8 cls);
  // "A%d" / "B%d" in m_au8DeviceAddressString (one buffer for every call).
  u8* pu8GetDeviceAddressString(u32 addr, MDALIBusEx* bus);
  u8* pu8GetDeviceAddressString(u32 addr);
  // The groups of one device by its device number, a control gear's or
  // (bOstra) the Ostra device's: as the page found them (u16Was, bit g for
  // group g) and as the user set them (u16Wanted).
  struct tagGROUPSETS {
    i32 i32Device;
    u16 u16Was;
    u16 u16Wanted;
    bool bOstra = false;
  };
  // For every group in which a device's two sets differ, sends ADD TO GROUP
  // or REMOVE FROM GROUP to the gear (the bus object sends these commands
  // twice), devices in the order given, each one's groups from 0 up, and
  // changes the device record's mask only for what the frame reached: on an
  // interface error (any result below 0 but "no answer") the record keeps
  // that group as it was, so that the device table mirrors the gear and the
  // next save sends the change again; a device number without such a device
  // takes nothing. When any change was taken the configuration is stored at once,
  // so that a power cut loses nothing the gear took, and when there was
  // nothing to send it is stored as the records hold it (a write that failed
  // before is made); follow (when given) runs first, after the masks
  // changed, for what the caller derives from them (the scenes' colour
  // modes). Returns the number of group changes not taken.
  [[nodiscard]] int i32ChangeGroups(const std::vector<tagGROUPSETS>& devices,
                                    const std::function<void()>& follow = nullptr);
  // Names the devices of the type on the framework's on-screen keyboard: the
  // cursor's device first, then every unnamed one from the start of bus A on;
  // Escape ends the walk.
  void vEditDeviceNamesStartingAtCurrentPos(DALIDEVPOS* pos, int type);
  u8* pu8GetFriendlyName() { return reinterpret_cast<u8*>(m_au8FriendlyName); }
  // Keeps the name as typed (cut to the field) and gives the host a host name
  // made of it; a host name the host refused is told in the panel's own box
  // (the name is kept all the same).
  void vSetFriendlyName(u8* name);
  u8* pu8GetBtPIN() { return reinterpret_cast<u8*>(m_au8BtPIN); }
  void vSetBtPIN(u8* pin);
  i32 i32GetNoOfExtenders() { return 0; }
  static u8 tGetColor(u8 index);
  // The host name a friendly name gives: letters and digits kept, a Latin
  // letter with marks written without them ("Büro" as "Buero"), any other run
  // of characters one '-', at most 63 characters; empty when none is left.
  static void vHostNameOf(const char* name, char* out, size_t size);
  // Gives the host the host name of a friendly name (the host keeps its own
  // when the name has no letter or digit: nothing refused). False when the
  // host refused it: its callers tell IDS_HOST_NAME_NOT_SET.
  [[nodiscard]] static bool bSetHostNameOf(const char* name);
  enum { IDS_HOST_NAME_NOT_SET = 19283 };
  // The host name of the device name held as the panel's own, without
  // writing it: the start does this once the configuration is loaded.
  void vHoldOwnHostName() const;

  // ---- sequences and small settings (MdimoraAppDataSequence.cpp) --------------
  u8* pu8GetActiveSequenceName();
  void vSetSequencerInhibitTime(u32 t);
  i32 i32GetSequencerInhibitTime();
  void vSetFooterMenuBarVisibiliety(bool on) { m_bFooterMenuBarVisible = on ? 1 : 0; }
  bool bGetFooterMenuBarVisibiliety() const { return m_bFooterMenuBarVisible != 0; }
  void vSetPageNumberingVisibiliety(bool on) { m_bPageNumberingVisible = on ? 1 : 0; }
  bool bGetPageNumberingVisibiliety() const { return m_bPageNumberingVisible != 0; }
  bool bGetNeedUpdateTestResult();
  void vClearNeedUpdateTestResult();

  // ---- commands (MdimoraAppDataCommands.cpp) ----------------------------------
  // Each returns a send result (MDALIBus.h). The raw command gives the last
  // bus's; the operations of the bus extension on both buses give the
  // outcome of both (i32DALIThen: bus A's when its frames were not carried,
  // else bus B's), so that a store counts only when both buses carried it.
  [[nodiscard]] u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrType, u8 addr, u32 flags);
  [[nodiscard]] i32 i32SetLightLevel(int percent, int group, int fade);
  [[nodiscard]] i32 i32RecallScene(int scene, int fade, int group);
  [[nodiscard]] i32 i32RecallSceneSequencer(int scene, int fade, int group);
  [[nodiscard]] i32 i32SaveScene(int scene, int group, int level);
  [[nodiscard]] i32 i32StoreXYScene(int scene, u32 xy, int addrType, int addr, bool levelMask);
  [[nodiscard]] i32 i32StoreRGBWAFScene(int scene, u32 rgb, u32 waf, int addrType, int addr, bool activate,
                                        bool levelMask);
  // The scene level a colour is stored with for a group (0-15, above 15 the
  // broadcast). MASK would take the gear out of the scene and the colour
  // would never be recalled: a colour goes in with the level the gear show
  // now, the preview's. Gear whose level is not known are set to 100 %
  // first, so that the scene and the gear agree; *sent gets the outcome of
  // that level ("no answer" when none was needed).
  [[nodiscard]] u8 u8ColourSceneLevel(u8 level, int group, i32* sent);
  // The xy that the colour gear of a group (0-15) show now, read back from
  // the first gear of the group with xy in the device tables (bus A, then
  // B); all ones when there is none or it does not answer.
  [[nodiscard]] u32 u32ReadGroupXY(int group);
  // The same for the six RGBWAF channels of the first gear of the group with
  // RGBWAF channels: R, G, B, W, A, F into out; false when there is none or
  // it does not answer.
  [[nodiscard]] bool bReadGroupRGBWAF(int group, u8 out[6]);
  [[nodiscard]] i32 i32StoreRGBScene(int scene, u32 rgb, int addrType, int addr, bool activate,
                                     bool levelMask);
  [[nodiscard]] i32 i32RemoveFromScene(int scene, int addrType, int addr);
  [[nodiscard]] i32 i32SetRGBLevel(u32 levelRgb, int zone, int fade, bool withLevel);
  [[nodiscard]] i32 i32SetColorTemperatureMirek(int mirek, int addrType, int addr, bool activate);
  [[nodiscard]] i32 i32SetColorTemperatureStepUpDown(int bus, int addrType, int addr, bool warmer, int steps);
  [[nodiscard]] i32 i32SetColorTemperature(int kelvin, int bus, int addrType, int addr, bool activate);
  [[nodiscard]] i32 i32SetXYCoords(u32 xy, int addrType, int addr, u8 bus);
  [[nodiscard]] i32 i32SetXYCoordsLightLevel(u32 xy, u8 percent, int addrType, int addr, u8 bus);
  [[nodiscard]] i32 i32SetRGB(u32 rgb, u32 addrType, u32 addr, bool activate, u8 bus);
  [[nodiscard]] i32 i32SetWAF(u32 waf, int addrType, int addr, bool activate, u8 bus);
  [[nodiscard]] i32 i32SetRGBWAF(u32 rgb, u32 waf, int addrType, int addr, bool activate, u8 bus);
  [[nodiscard]] i32 i32RgbPlusMinus(int delta, u32 addrType, u32 addr, u8 bus);
  void vSetRgbPlusMinusTable(const u32* table, u32 count);
  [[nodiscard]] i32 i32SetColorTemperature_active_groups_only(int kelvin, int groupMask);
  void vUpdateFrameLight();
  i32 i32GetNoOfFaultyBallasts() { return m_tTestMachine.GetNoOfFaultyBallasts(); }

  // ---- last values and the active scene (MdimoraAppDataStatus.cpp) ------------
  u32 u32GetLast_RGB(int addrType, int addr);
  u32 u32GetLast_XY(int addrType, int addr);
  u32 u32GetLast_LWAF(int addrType, int addr);
  u32 u32GetLast_WAF(int addrType, int addr) { return u32GetLast_LWAF(addrType, addr) & 0xFFFFFF; }
  u8 u8GetLast_LightLevel(int addrType, int addr) {
    return static_cast<u8>(u32GetLast_LWAF(addrType, addr) >> 24);
  }
  void vSetLast_RGB(u32 addrType, u32 addr, u32 rgb);
  void vSetLast_XY(int addrType, int addr, u32 xy);
  void vSetLast_WAF(int addrType, int addr, u32 waf);
  void vSetLast_LightLevel(int addrType, int addr, u8 level);
  void vSetDefaultRGB(u32 v) { m_u32DefaultRGB = v; }
  u32 u32GetDefaultRGB() const { return m_u32DefaultRGB; }
  void vSetDefaultXY(u32 v) { m_u32DefaultXY = v; }
  u32 u32GetDefaultXY() const { return m_u32DefaultXY; }
  void vSetDefaultLWAF(u32 v) { m_u32DefaultLWAF = v; }
  u32 u32GetDefaultLWAF() const { return m_u32DefaultLWAF; }
  // The recalled scene, kept as its home key's id: sceneCmd is its GO TO
  // SCENE opcode, -1 none.
  static i32 i32SceneKeyOfCommand(u32 sceneCmd) {
    return SCENE_KEY_FIRST + static_cast<i32>(sceneCmd) - DALI_GO_TO_SCENE;
  }
  void vSetActiveSceneCmd(i16 sceneCmd) {
    m_i32ActiveSceneCmd = sceneCmd >= 0 ? i32SceneKeyOfCommand(static_cast<u32>(sceneCmd)) : -1;
  }
  i16 i16get_active_scene() const {
    return static_cast<i16>(m_i32ActiveSceneCmd - SCENE_KEY_FIRST + DALI_GO_TO_SCENE);
  }

  // ---- status flags and device masks (MdimoraAppDataStatus.cpp) ---------------
  void vSetStatusFlagsBroad(int light, int dim);
  void vSetStatusFlagsGroup(int group, int light, int dim);
  void vSetStatusFlagsShort(int bus, int addr, int light, int dim);
  bool bGetStatusFlags(int bus, int addrType, int addr, int& light, int& dim);
  u16 u16GetGroupIsUsedMask() const { return m_u16GroupIsUsedMask; }
  u64 u64GetShortAddressIsUsedMask(u8 bus) const { return m_au64ShortAddressIsUsedMask[bus ? 1 : 0]; }
  u16 u16GetGroupContainRgbDeviceMask() const { return m_u16GroupContainRgbDeviceMask; }
  i16 i16GetGroupContainXyDeviceMask() const { return static_cast<i16>(m_u16GroupContainXyDeviceMask); }
  void vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
  // After the devices' groups changed (the group page left, a device search
  // ended or closed): the blind and Tc group masks (the configuration is
  // saved when either changed), the derived masks, cleared status flags and
  // the groups' colour modes in every scene, from the device tables.
  void vTakeGroupsFromDevices();
  void vSetStatusFlagsAccordingCmd(u32 cmd, int value, int bus, int addrType, int addr, bool markScene);
  void vSetStatusFlagsCrossDependencies(int addrType, int addr, int light, int dim);
  void vSetStatusFlagsToGroupDependencies();
  void vSetStatusFlagsGroupToBroadDependencies();

  // ---- scenes (MdimoraAppDataScene.cpp) ---------------------------------------
  void vResetScene(u8 scene);
  u8 u8GetColorModeOfGroupInScene(u8 group, u8 scene);
  void vSetColorModeOfGroupInScene(u8 group, u8 scene, u8 mode);
  void vSetAutomaticallyColorModeOfGroupInAllScenes(u8 group);
  int i32TransferGoToSCENEnToDirectLightControl(u32& cmd, int& value, int addrType, int addr);

  // ---- bus monitor (MdimoraAppDataMonitor.cpp), on the serial reader thread ----
  static i32 i32DALICmdHandlerBusA(u16 type, u32 frame);
  static i32 i32DALICmdHandlerBusB(u16 type, u32 frame);
  static u32 ui32DALICmdHandler(u32 bus, u16 type, u32 frame);
  // The frame handling of one report for this data model.
  u32 u32OnMonitorFrame(u32 bus, u16 type, u32 frame);

  // ---- emergency tests, reports and mail (MdimoraAppDataTests.cpp) ------------
  // The one-second tick: in the emergency edition the frame light, the
  // indicator lamps and the test machine; otherwise the circadian update.
  bool bCheckTests(bool minuteChanged);
  bool bStartTest(int type, u8 addrType, u8 addr) { return m_tTestMachine.StartTest(type, addrType, addr); }
  bool bStopTest(bool b, u8 addrType, u8 addr) { return m_tTestMachine.StopTest(b, addrType, addr); }
  bool bIsTestRunning(u8 addrType, u8 addr) { return m_tTestMachine.IsTestRunning(addrType, addr); }
  i32 i32GetCurrentTestType(u8 addrType, u8 addr) {
    return m_tTestMachine.GetCurrentTestType(addrType, addr);
  }
  // The test report of a selection (REPORT_*) into buf of size bytes; its length.
  i32 i32GetTestResult(u8* buf, u32 size, int selection, int index);
  // The status text into buf of size bytes; its length (0 for a null buffer).
  u32 u32GetStatusFile(u8* buf, int size);
  // Sends the newest result of each unit as mail (subject null: the friendly
  // name and the last result).
  void vSendMail(u8* subject, MAILRESULTCALLBACK callback);
  // Writes a report to the USB stick and shows the outcome.
  void vStoreTestResult(int selection, int index, u8* fileName);
  tagMailSettings tGetMailSettings() const;
  void vSetMailSettings(const tagMailSettings& s);

  // ================================ members ====================================
  // General settings and daylight state.
  u8 m_bReservedFlag = 0;
  i32 m_i32DisplayOption = 0;
  u8 m_bDebugOnLcd = 0;
  i32 m_u32ApplicationType = 0;
  std::atomic<u8> m_bDeviceSearchActive{0};  // written on the GUI thread, read by the bus monitor
  i32 m_u32NumberingFromOne = 0;
  u8 m_bDaylightOn = 0;
  u8 m_bDaylightSimulation = 0;
  i32 m_u32DaylightTc = 0;
  u8 m_bDaylightRefresh = 0;
  MTime m_tDaylightTime = kMTimeEpoch;
  u8 m_bDaylightTcSet = 0;

  // Per-zone values of the four colour zones.
  u8 m_au8ZoneParamA[4] = {};
  u8 m_au8ZoneParamB[4] = {};
  u8 m_au8ZoneParamC[4] = {};
  u32 m_au32ZoneColor[4] = {};
  u8 m_au8ZoneParamD[4] = {};

  i32 m_i32ReservedA = 0;
  i32 m_i32ReservedB = 0;

  // Bus monitor and scenes.
  tagDALIMONITORMAILBOX m_tDALIMonitorMailbox;
  tagScene m_atScene[16] = {};
  EVENT m_atColorKeyEvent[APP_NO_OF_COLOR_KEY_EVENTS];
  i32 m_i32ActiveSceneCmd = 0;
  u8 m_au8RuntimeFlag[3] = {};
  i32 m_i32ReservedC = 0;
  i32 m_u32Uptime = 0;

  // Sequences.
  Sequence m_atUserSequence[APP_NO_OF_USER_SEQUENCES];
  Sequence m_atWeekdayProgram[APP_NO_OF_WEEKDAY_PROGRAMS];
  Sequence m_tOffSequence;
  u8 m_au8WeekPlan[7] = {};
  u8 m_u8WeekPlanCurrent = 0;
  u8 m_u8WeekPlanState = 0;
  char m_au8UserSequenceName[APP_NO_OF_USER_SEQUENCES][APP_TEXT_FIELD] = {};
  char m_au8WeekdayProgramName[APP_NO_OF_WEEKDAY_PROGRAMS][APP_TEXT_FIELD] = {};
  u16 m_u16ActiveSequence = 0;
  i32 m_i32SequenceMode = 0;
  i32 m_u32ActiveSequenceState = 0;
  bool m_bSequenceStateHeld = false;
  u16 m_u16SavedActiveSequence = 0;
  i32 m_i32SavedSequenceMode = 0;
  i32 m_u32SavedSequenceState = 0;
  u32 m_u32SequenceStoreTick = 0;       // when the sequence state was stored last; 0 never
  u64 m_u64SeenSequenceState = 0;       // the change the last look found, not yet stored; 0 none
  bool m_bSequenceChangeAsked = false;  // a start, pause, rewind or plan switch since the last store
  u64 m_u64FailedSequenceState = 0;     // the change whose store the file did not take; 0 none

  // Locks, power-up and PINs.
  u8 m_u8ConfigLock = 0;
  u8 m_u8PanelLock = 0;
  u8 m_u8ScreenSaverOn = 0;
  u8 m_u8ScreenSaverShown = 0;
  i32 m_u32PowerUpAction = 0;
  u16 m_u16PowerUpSequence = 0;
  i32 m_u32PanelPin = 0;
  i32 m_u32ConfigPin = 0;
  u32 m_u32GroupType240Mask = 0;
  u32 m_u32GroupTcDeviceMask = 0;

  tagSceneKeyConfig m_atSceneKeyConfig[16] = {};

  // Frame light, backlight and emergency tests.
  MTime m_tFrameLightDayStart = kMTimeEpoch;
  MTime m_tFrameLightNightStart = kMTimeEpoch;
  u32 m_u32FrameLightDayColor = 0;
  u32 m_u32FrameLightNightColor = 0;
  MTime m_tReservedTimeA = kMTimeEpoch;
  MTime m_tReservedTimeB = kMTimeEpoch;
  i32 m_u32BacklightMode = 0;
  i32 m_i32ReservedD = 0;
  u32 m_u32FrameLightColor = 0;
  u8 m_bFrameLightDialogOpen = 0;
  u32 m_u32FunctionTestSchedule = 0;
  u32 m_u32DurationTestSchedule = 0;
  MTime m_atTestScheduleTime[6] = {kMTimeEpoch, kMTimeEpoch, kMTimeEpoch,
                                   kMTimeEpoch, kMTimeEpoch, kMTimeEpoch};
  MTime m_tStatusCheckTime = kMTimeEpoch;
  MTestBook_Varnix m_tTestBook;
  MTestMachine m_tTestMachine;
  u8 m_bNeedUpdateTestResult = 0;
  u32 m_u32MailConditions = 0;
  char m_au8MailRecipient[APP_MAIL_FIELD] = {};
  char m_au8MailSender[APP_MAIL_FIELD] = {};
  char m_au8MailServer[APP_MAIL_FIELD] = {};
  char m_au8MailUser[APP_MAIL_FIELD] = {};
  char m_au8MailPassword[APP_MAIL_FIELD] = {};
  i32 m_u32FrameLightMode = 0;
  u8 m_bIndicatorLampsOn = 0;
  u8 m_u8IndicatorLampAddrA = 0;
  u8 m_u8IndicatorLampAddrB = 0;
  i32 m_i32LampCountdown = 0;
  i32 m_i32EmergencyOption = 0;

  // Names.
  char m_au8SceneName[16][APP_TEXT_FIELD] = {};
  char m_au8ColorSceneName[8][APP_TEXT_FIELD] = {};
  char m_au8GroupName[16][APP_TEXT_FIELD] = {};
  char m_au8ZoneName[4][APP_TEXT_FIELD] = {};

  // Engines, layout and key settings.
  MSequencer m_tSequencer;
  MPacedSender m_tPacedSender;
  u32 m_u32SequencerInhibitTime = 0;
  u32 m_u32FeatureFlags = 0;
  u8 m_au8LayoutOrder[64] = {};
  u64 m_u64PageMask = 0;
  u16 m_u16OffKeyGroupMask = 0;
  i32 m_i32OffKeyMode = 0;
  i32 m_i32OffKeyScene = 0;
  u8 m_bOffKeyStopsScheduler = 0;
  u16 m_u16OnKeyGroupMask = 0;
  i32 m_i32OnKeyMode = 0;
  i32 m_Daylight_controlled_Group = 0;
  i32 m_i32DimKeyMode = 0;
  u32 m_u32DimKeyGroupMask = 0;
  u32 m_au32GroupTc[16] = {};
  u8 m_bStatusFlagsChanged = 0;
  i32 m_u32PageHandOver = 0;
  i32 m_i32PageHandOverB = 0;
  MDALIBusEx m_tDALIBusA;
  MDALIBusEx m_tDALIBusB;
  char m_au8VersionText[100] = {};

  // Status flags, masks, names and last values.
  i32 m_i32StatusLightBroad = 0;
  i32 m_i32StatusDimBroad = 0;
  u32 m_au32StatusFlagsGroup[16] = {};
  u64 m_au64StatusLightShort[2] = {};
  u64 m_au64StatusDimShort[2] = {};
  u16 m_au16ShortToGroup[64][2] = {};
  u16 m_u16GroupIsUsedMask = 0;
  u64 m_au64ShortAddressIsUsedMask[2] = {};
  u16 m_u16GroupContainRgbDeviceMask = 0;
  u16 m_u16GroupContainXyDeviceMask = 0;
  u32 m_au32ReservedMask[3] = {};
  char m_au8FriendlyName[APP_FRIENDLY_NAME] = {};
  char m_au8BtPIN[APP_BT_PIN] = {};
  char m_au8DeviceAddressString[100] = {};
  u32 m_u32DefaultLWAF = 0;
  u32 m_u32DefaultRGB = 0;
  u32 m_u32DefaultXY = 0;
  u32 m_u32LastRGBBroad = 0;
  u32 m_u32LastXYBroad = 0;
  u32 m_u32LastLWAFBroad = 0;
  u32 m_au32LastRGB[16] = {};
  u32 m_au32LastXY[16] = {};
  u32 m_au32LastLWAF[16] = {};
  u8 m_bFooterMenuBarVisible = 0;
  u8 m_bPageNumberingVisible = 0;

  // Circadian settings.
  u32 m_au32CircadianCurve[24] = {};
  u32 m_u32MidwinterSunrise = 0;
  u32 m_u32MidwinterSunset = 0;
  u32 m_u32MidsummerSunrise = 0;
  u32 m_u32MidsummerSunset = 0;
  u8 m_bCircadianNorth = 0;

  // RGB +/- keys.
  u32 m_au32RgbPlusMinusTable[APP_RGB_TABLE_SIZE] = {};
  u32 m_u32RgbPlusMinusIndex = 0;

  // The service code that opens both locks besides their own PINs: read
  // from the installation file at start (0: none), never shown, logged,
  // served or stored with the configuration.
  u32 m_u32ServiceCode = 0;

  // Runtime values the emergency status field and the combined-lamp pages
  // keep here; never stored.
  u8 m_bStatusFieldDirty = 0;          // set when an emergency test is started
  u8 m_au8CombinedLampBackup[3] = {};  // the edited lamp's red, green and blue codes before the edit
  // The four combined lamps: each channel's coded address (0-63 bus A,
  // 64-127 bus B + 64, 128-143 group + 128, 144-255 none; stored), and the
  // colour 0xRRGGBB and brightness the lamp is driven with (not stored).
  u8 m_au8CombinedLampRed[4] = {255, 255, 255, 255};
  u8 m_au8CombinedLampGreen[4] = {255, 255, 255, 255};
  u8 m_au8CombinedLampBlue[4] = {255, 255, 255, 255};
  u32 m_au32CombinedLampColour[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  u8 m_au8CombinedLampBrightness[4] = {255, 255, 255, 255};

  MdimoraAppData(const MdimoraAppData&) = delete;
  MdimoraAppData& operator=(const MdimoraAppData&) = delete;

 private:
  // What the sequencer and the test machine reach of the data model.
  class SequencerHost : public MSequencerHost {
   public:
    explicit SequencerHost(MdimoraAppData* data) : m_pData(data) {}
    Sequence* ptGetSequence(u16 slot) override { return m_pData->ptGetSequenceSlot(slot); }
    Sequence* ptGetActiveSequence() override { return m_pData->ptGetActiveSequence(); }
    void vOnTick() override { m_pData->vFollowWeekPlan(); }
    i32 i32GetSequenceMode() override { return m_pData->m_i32SequenceMode; }
    u16 u16GetActiveSequence() override { return m_pData->m_u16ActiveSequence; }
    bool bColourEvents() override { return m_pData->m_u32ApplicationType != APPTYPE_BASIC; }
    // The events go out paced, and to a group only where it holds gear.
    i32 i32RecallSceneSequencer(int scene, int fade, int group) override;
    // A sequence's all off keeps the status flags as its scene recalls do,
    // and as the OFF key and a heard OFF do.
    u32 u32SendDALICommand(u8 bus, u32 command, u32 value, u8 addrKind, u8 address, u32 flags) override;
    i32 i32SetRGBLevel(u32 color, int zone, int fade, bool rgbw) override;
    const u8* pu8LoadString(u16 id) override;

   private:
    MdimoraAppData* m_pData;
  };
  class TestMachineHost : public MTestMachineHost, public MTestReportHost {
   public:
    explicit TestMachineHost(MdimoraAppData* data) : m_pData(data) {}
    MARMDALIBus* ptGetDALIBus(u8 bus) override { return m_pData->ptGetDALIBus(bus); }
    u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrType, u8 addr, u32 flags) override {
      return m_pData->u32SendDALICommand(bus, cmd, value, addrType, addr, flags);
    }
    MTestBook_Varnix* ptGetTestBook() override { return &m_pData->m_tTestBook; }
    void vSetStatusFieldDirty() override { m_pData->m_bStatusFieldDirty = 1; }
    void vTellSaveFailed() override;
    u32 u32GetMailFlags() override { return m_pData->m_u32MailConditions; }
    void vSendResultMail() override { m_pData->vSendMail(nullptr, nullptr); }
    bool bSendResultMailIfRoom() override;
    void vNoteResultMailWaiting(bool waiting) override;
    bool bGetSchedule(tagTestSchedule* s) override;
    std::string strFriendlyName() override;
    bool bNumberingFromOne() override { return m_pData->m_u32NumberingFromOne == 1; }
    bool bGetDeviceName(int device, std::string* name) override;
    int i32GetNoOfFaultyBallasts() override { return m_pData->m_tTestMachine.GetNoOfFaultyBallasts(); }
    u32 u32GetNoOfEmergencyUnits(u8 bus) override {
      return m_pData->ptGetDALIBus(bus)->u32GetNoOfInstalledDevices(1, false);
    }

   private:
    MdimoraAppData* m_pData;
  };
  // What the circadian control reaches of the data model.
  class CircadianHost : public MCircadianHost {
   public:
    explicit CircadianHost(MdimoraAppData* data) : m_pData(data) {}
    const u32* pu32GetCurve() override { return m_pData->m_au32CircadianCurve; }
    tagSOLSTICE tGetSolstice() override;
    MTime tGetNow() override;
    MTime& rtGetClock() override { return m_pData->m_tDaylightTime; }
    bool bIsActive() override { return m_pData->m_bDaylightOn != 0; }
    bool bIsTest() override { return m_pData->m_bDaylightSimulation != 0; }
    bool bIsUpdateDue() override { return m_pData->m_bDaylightRefresh != 0; }
    void vClearUpdateDue() override { m_pData->m_bDaylightRefresh = 0; }
    void vSetColorTemperature(u32 kelvin) override;
    i32 i32GetControlledGroups() override { return m_pData->m_Daylight_controlled_Group; }
    void vSendBroadcast(u32 kelvin) override;
    void vSendGroups(u32 kelvin, i32 groupMask) override;

   private:
    MdimoraAppData* m_pData;
  };
  SequencerHost m_tSequencerHost{this};
  CircadianHost m_tCircadianHost{this};
  TestMachineHost m_tTestMachineHost{this};

  // Writes one group's or the broadcast's mirrors (group > 15 = broadcast).
  void vWriteMirrors(int group, u32 rgb, u32 xy, u32 waf, int level);
  void vApplyCmdToTarget(u32 cmd, int value, int bus, int addrType, int addr, int sceneLevel, int& lastLight);
  i32 i32RecallSceneOnBoth(int (MDALIBusEx::*recall)(int, int, int), int scene, int fade, int group);
  void vRecordRGB(u32 addrType, u32 addr, u32 rgb);
  void vRecordWAF(u32 addrType, u32 addr, u32 waf);
  void vResetRunSettingsAndPageMask();
};

static_assert(sizeof(MdimoraAppData::m_au8FriendlyName) == 248, "the archive keeps 248 bytes of the name");
static_assert(sizeof(MdimoraAppData::m_au8BtPIN) == 17, "the Bluetooth PIN field");
static_assert(sizeof(MdimoraAppData::m_au8SceneName[0]) == 100, "name fields are 100 bytes");
static_assert(sizeof(MdimoraAppData::m_au8MailRecipient) == 200, "mail fields are 200 bytes");

// The data model of the running program: the application object's, set when
// the application object is built (tests may point it at their own).
MdimoraAppData* ptGetAppData();
void vSetAppData(MdimoraAppData* data);

// The user pages are initialised by the layer that owns them: it installs its
// initialisation here, and bInit runs it once.
void vSetUserPageInitHook(void (*pfn)());
