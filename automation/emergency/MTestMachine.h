// The emergency-test machine: one test record per device number 0-127 (0-63
// bus A, 64-127 bus B short address + 64) for the emergency units (device
// type 1) of both buses. It starts function, duration and communication tests
// on one unit, a DALI group or all units, counts them down once a second,
// queries each unit when its test time is over, codes the answers into a
// result, writes it into the test book, keeps the unit's faulty flag, saves
// its records to TestStatus.bin so that running tests survive a restart, and
// asks for the result mail when no test runs any more.
//
// The machine lives inside the data model but does not know its class: the
// data model hands it an MTestMachineHost for the bus objects, the test book,
// the schedule and the mail.
#pragma once
#include <string>

#include "LString.h"
#include "LTypes.h"
#include "MDALICommand.h"
#include "MTime.h"

class MARMDALIBus;
class MTestBook_Varnix;

// Test types and states of a device record.
enum { TEST_DURATION = 0, TEST_FUNCTION = 1, TEST_COMMUNICATION = 2 };
enum { TESTSTATE_IDLE = 0, TESTSTATE_RUNNING = 1, TESTSTATE_RETRY = 2, TESTSTATE_DUE = 3 };

// Result codes of a test entry.
enum : u32 {
  TESTRESULT_OK = 0,
  TESTRESULT_LAMP = 1,
  TESTRESULT_BATTERY = 2,
  TESTRESULT_COMMUNICATION = 4,
  TESTRESULT_CHARGER = 8,
  TESTRESULT_TESTFAILURE = 16,
  TESTRESULT_NEVERDONE = 0x110,
};

// One device's test record; also the 28-byte record of TestStatus.bin.
struct tagDeviceTest {
  i32 m_i32State;              // TESTSTATE_*
  i32 m_i32Type;               // test type of the running or last test
  i32 m_i32Countdown;          // seconds left (running) or until the retry
  u8 m_u8FunctionTestPending;  // asked for while a duration test ran
  u8 m_u8DurationTestPending;  // asked for while a function test ran
  MTime m_tStart;              // when the test was started
  u8 m_u8Faulty;               // the unit is faulty
  u8 m_u8Padding;
  i32 m_i32Retries;  // retries of the current test
};
static_assert(sizeof(tagDeviceTest) == 28, "TestStatus.bin holds 28-byte records");

// The automatic test schedule: intervals (bit flags) and the test times of
// the test groups G1-G6 (DALI groups 10-15; weekday, hour and minute used) and
// of the daily communication test (hour and minute).
struct tagTestSchedule {
  u32 u32FunctionTestInterval = 0;  // bit 0 weekly, bit 1 every 2nd week, bit 3 monthly
  u32 u32DurationTestInterval = 0;  // bit 0 monthly, 1 quarterly, 2 every 6 months, 3 yearly
  MTime atGroupTime[6];
  MTime tCommTestTime;
};

// What the test machine needs of the data model.
class MTestMachineHost {
 public:
  virtual ~MTestMachineHost() {}
  // The bus object of bus 0 (A) or 1 (B); null when there is none.
  virtual MARMDALIBus* ptGetDALIBus(u8 bus) = 0;
  // One command to bus 0, 1 or 255 (A then B; the result is bus B's); a short
  // address 64-127 goes to bus B as address - 64. Spacing 4. The default
  // reaches the bus objects directly.
  virtual u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrType, u8 addr, u32 flags);
  // The test book results are stored in; null: results are not stored.
  virtual MTestBook_Varnix* ptGetTestBook() { return nullptr; }
  // A test was started: the status field of the main window is redrawn.
  virtual void vSetStatusFieldDirty() {}
  // A test result or the test status could not be written to its file: the
  // user is told in the panel's own box, as any save that fails. The machine
  // keeps what it holds (the result in the test book) and writes it with its
  // next save or its retry.
  virtual void vTellSaveFailed() {}
  // Bit 0 mail when no unit is faulty, bit 1 when a unit is faulty, bit 2 also
  // after communication tests.
  virtual u32 u32GetMailFlags() { return 0; }
  // Sends the result mail (no subject, no callback).
  virtual void vSendResultMail() {}
  // Hands the result mail to the mail sender when it has room for it; false
  // when it has none (the machine keeps the mail and asks again later).
  virtual bool bSendResultMailIfRoom() {
    vSendResultMail();
    return true;
  }
  // The result mail waits for room in the mail sender (true) or went to it
  // after waiting (false): the e-mail page's status and the trace say so.
  virtual void vNoteResultMailWaiting(bool waiting) { (void)waiting; }
  // The interface is open but not answering (marked absent or lost by the
  // link): queries fail at once and say nothing about the units.
  virtual bool bInterfaceAbsent();
  // The frame-light colour 0xRRGGBB (0 = off); the default sets FRAMELIGHT_COLOUR
  // of the backlight, which the interface shows at once.
  virtual void vSetFrameLightColour(u32 colour);
  // The automatic schedule; false: no automatic tests.
  virtual bool bGetSchedule(tagTestSchedule* schedule) {
    (void)schedule;
    return false;
  }
};

// Full path of TestStatus.bin, set by MTestMachine::Init.
extern LString g_FileTestStatus;

class MTestMachine {
 public:
  static const int kDevices = 128;
  static const u32 kStatusFileSize = kDevices * sizeof(tagDeviceTest);  // 3,584
  static const int kFunctionTestSeconds = 40;
  static const int kDurationTestSeconds = 12600;
  static const int kCommunicationTestSeconds = 3;
  static const int kFunctionTestRetrySeconds = 3600;
  static const int kFunctionTestRetries = 24;
  static const int kDurationTestRetries = 7;

  MTestMachine();
  virtual ~MTestMachine();

  void vSetHost(MTestMachineHost* host) { m_pHost = host; }

  // Resets every record, reloads TestStatus.bin and re-arms the duration and
  // function tests it shows running (their countdown starts afresh).
  void Init();
  // Faulty flag of device 0-127; other numbers are ignored.
  void InitDeviceTestStatus(int device, bool faulty);
  // Restores the faulty flags from the whole book: the newest entry of each
  // installed emergency unit decides.
  void vRestoreFaultyFlags(MTestBook_Varnix& book);
  // Emergency units of both buses whose faulty flag is set.
  int GetNoOfFaultyBallasts();
  // Replaces TestStatus.bin with the 128 records; false when it could not be
  // written (the state then waits for the next save or bWritePending).
  bool SaveTestStatusToFile();

  // Writes what waits for its file: the test results the book keeps and the
  // status. The tick calls it every kPendingWriteSeconds while something
  // waits, the program at its orderly end. True when nothing waits any more.
  bool bWritePending();
  static const int kPendingWriteSeconds = 30;

  // addrType 3 one device (0-127), 2 a group, 255 all units.
  int GetCurrentTestType(u8 addrType, u8 addr);
  bool IsTestRunning(u8 addrType, u8 addr);
  bool IsTestRunning_Device(u8 device);
  bool IsTestRunning_Group(u8 group);
  bool IsTestRunning_Broadcast();
  bool StartTest(int type, u8 addrType, u8 addr);
  bool StartTest_Device(int type, u8 device);
  bool StartTest_Group(int type, u8 group);
  bool StartTest_Broadcast(int type);
  bool StopTest(bool unused, u8 addrType, u8 addr);
  void StopTest_Device(u8 device);
  void StopTest_Group(u8 group);
  void StopTest_Broadcast();

  // ENABLE DEVICE TYPE then the query to the device (0-127), up to 3 tries
  // while the answer is negative; the last answer (-2 without a host).
  int SafeQuery(int deviceType, int query, int value, int addrType, int addr);
  // The one-second step: the schedule at a new minute, the countdowns, at
  // most one evaluation and the mail check. Returns 1.
  int CheckTests(bool minuteChanged);
  // The minute check of the automatic schedule at the current local time,
  // with the minutes since the last check that the tick did not see (up to
  // a day; a longer gap is noted, as is a test started late).
  void CheckForScheduledTests();
  // The newest note of the schedule as a line of the status text ("Started
  // late= ..." or "Not started= ..."), empty when there is none.
  std::string strScheduleNote() const;
  // SCHEDULE_NOT_KNOWN: TestStatus.bin was damaged, so the start could not
  // tell which minutes of the last day passed while the panel was off.
  enum {
    SCHEDULE_NO_NOTE = 0,
    SCHEDULE_STARTED_LATE = 1,
    SCHEDULE_NOT_CAUGHT_UP = 2,
    SCHEDULE_NOT_KNOWN = 3
  };
  // The name (without folder) under which Init kept a damaged TestStatus.bin
  // aside; empty when the file was sound or missing, or could not be renamed.
  const std::string& strStatusKeptAside() const { return m_strStatusKeptAside; }
  // The minute checked last is stored at least this often.
  static const i64 kCheckedMinuteSaveMinutes = 10;
  static const i64 kMinutesPerDay = 24 * 60;
  // Minutes since 1970-01-01 00:00 of a local time, and back.
  static i64 i64MinuteOf(const MTime& t);
  static MTime tMinute(i64 minute);

  tagDeviceTest m_atDevice[kDevices];
  u8 m_bResultChanged;  // a result was stored or the machine was initialised
  u8 m_bMailPending;    // a result mail is due once no test runs
  u8 m_bMailWaiting;    // a result mail found the mail sender full and waits
  // The newest local minute (minutes since 1970) at which the schedule
  // started a test; -1 none. Kept in TestStatus.bin, so a restart or a clock
  // set back onto that minute starts nothing a second time.
  i64 m_i64LastStartedMinute;

 private:
  // The installed emergency unit with this number, or null.
  struct tagUnit {
    MARMDALIBus* ptBus;
    u8 u8Short;
    u16 u16Groups;
  };
  bool bUnit(int device, tagUnit* unit);
  bool bInGroup(int device, u8 group);
  // Commands to one unit on its own bus; to a group or all on both buses.
  void vSendToUnit(const tagUnit& u, u32 cmd, u32 flags);
  void vSendToAll(u8 addrType, u8 addr, u32 cmd, u32 flags);
  void vArm(int device, int type);
  // State idle and no test of either kind queued.
  void vSetIdle(int device);
  // Starts what the schedule holds for this minute; true when a test started.
  // *slot := true when a slot of the schedule falls on the minute.
  bool bStartScheduledAt(const tagTestSchedule& s, const MTime& at, bool* slot);
  // Whether the unit is busy for a test of this type: not idle, and not only
  // in a communication test when a function or duration test is asked for.
  bool bBusyFor(int device, int type);
  void vNoteSchedule(int kind, i64 first, i64 last);
  // Queries the unit after a done-flag reset and notes whether the flag of
  // this test type is still set.
  void vCheckDoneFlagCleared(int device, int type);
  void vEvaluate(int device);
  bool bAnyNotIdle();

  MTestMachineHost* m_pHost;
  // Per device: the done flag was still set after the reset before its test.
  u8 m_au8DoneNotCleared[kDevices] = {};
  // The newest local minute the schedule was checked for (minutes since
  // 1970); -1 before the first tick, which takes its own minute as checked.
  i64 m_i64LastScheduleMinute = -1;
  // The minute the schedule was checked last before the panel stopped, from
  // TestStatus.bin (-1 none), and the one the file holds now.
  i64 m_i64StoredCheckedMinute = -1;
  i64 m_i64SavedCheckedMinute = -1;
  // The newest note: SCHEDULE_*, and its minutes (the first test started
  // late and the start; or the first and last minute not caught up).
  int m_i32ScheduleNote = SCHEDULE_NO_NOTE;
  i64 m_i64NoteFirst = -1;
  i64 m_i64NoteLast = -1;
  // Hands a waiting result mail to the sender when it has room.
  void vTrySendWaitingMail();
  // The waiting mail has been told and stored in TestStatus.bin.
  u8 m_bMailWaitStored = 0;
  // Init found TestStatus.bin damaged (nothing of it taken), and kept it
  // aside under this name (empty when the rename failed).
  u8 m_bStatusDamaged = 0;
  // The last save of the status failed: the state waits for the next one.
  u8 m_bStatusSavePending = 0;
  // The user was told that results wait for TestBook.bin; told again only
  // after the book was written in between.
  u8 m_bToldResultsWaiting = 0;
  // Seconds of the tick since what waits for its file was last tried.
  i32 m_i32PendingWriteSeconds = 0;
  std::string m_strStatusKeptAside;
};
