// The emergency-test machine: one test record per device number 0-127 (0-63
// bus A, 64-127 bus B short address + 64) for the emergency units (device
// type 1) of both buses. The records are saved to TestStatus.bin so that
// running tests survive a restart; the faulty flag of a unit is kept across
// tests.
//
// The machine lives inside the data model but does not know its class: the
// data model hands it an MTestMachineHost for the bus objects.
#pragma once
#include "LString.h"
#include "LTypes.h"
#include "MTime.h"

class MARMDALIBus;

// Test types and states of a device record.
enum { TEST_DURATION = 0, TEST_FUNCTION = 1, TEST_COMMUNICATION = 2 };
enum { TESTSTATE_IDLE = 0, TESTSTATE_RUNNING = 1, TESTSTATE_RETRY = 2, TESTSTATE_DUE = 3 };

// One device's test record; also the 28-byte record of TestStatus.bin.
struct tagDeviceTest {
  i32 m_i32State;                 // TESTSTATE_*
  i32 m_i32Type;                  // test type of the running or last test
  i32 m_i32Countdown;             // seconds left (running) or until the retry
  u8 m_u8FunctionTestPending;     // asked for while a duration test ran
  u8 m_u8DurationTestPending;     // asked for while a function test ran
  MTime m_tStart;                 // when the test was started
  u8 m_u8Faulty;                  // the unit is faulty
  u8 m_u8Padding;
  i32 m_i32Retries;               // retries of the current test
};
static_assert(sizeof(tagDeviceTest) == 28, "TestStatus.bin holds 28-byte records");

// What the test machine needs of the data model.
class MTestMachineHost {
 public:
  virtual ~MTestMachineHost() {}
  // The bus object of bus 0 (A) or 1 (B); null when there is none.
  virtual MARMDALIBus* ptGetDALIBus(u8 bus) = 0;
};

// Full path of TestStatus.bin, set by MTestMachine::Init.
extern LString g_FileTestStatus;

class MTestMachine {
 public:
  static const int kDevices = 128;
  static const u32 kStatusFileSize = kDevices * sizeof(tagDeviceTest);  // 3,584

  MTestMachine();
  virtual ~MTestMachine();

  void vSetHost(MTestMachineHost* host) { m_pHost = host; }

  // Resets every record, reloads TestStatus.bin and re-arms the duration and
  // function tests it shows running (their countdown starts afresh).
  void Init();
  // Faulty flag of device 0-127; other numbers are ignored.
  void InitDeviceTestStatus(int device, bool faulty);
  // Emergency units of both buses whose faulty flag is set.
  int GetNoOfFaultyBallasts();
  // Replaces TestStatus.bin with the 128 records; false when it could not be written.
  bool SaveTestStatusToFile();

  tagDeviceTest m_atDevice[kDevices];
  u8 m_bResultChanged;  // a result was stored or the machine was initialised
  u8 m_bMailPending;    // a result mail is due once no test runs

 private:
  MTestMachineHost* m_pHost;
};
