#include "MTestMachine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LDALI.h"
#include "LDevice.h"
#include "LFile.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LPath.h"
#include "MARMDALIBus.h"
#include "MDALIBus.h"
#include "MDALICommand.h"
#include "MTestBook.h"

LString g_FileTestStatus;

namespace {

const u32 kQueryFlags = DALI_FLAG_STANDARD;
// Every emergency control command (start, stop, the done-flag resets) goes
// out twice: gear act on it only when the pair arrives.
const u32 kStartStopFlags = DALI_FLAG_TWICE;
const u32 kSpacing = 4;
const int kQueryTries = 3;

MTime tNow() {
  MTime t;
  t.vGetSystemTime();
  return t;
}

int i32Seconds(int type) {
  return type == TEST_DURATION   ? MTestMachine::kDurationTestSeconds
         : type == TEST_FUNCTION ? MTestMachine::kFunctionTestSeconds
                                 : MTestMachine::kCommunicationTestSeconds;
}

// Record n of TestStatus.bin, little-endian field by field.
void vPutI32(u8* p, i32 v) {
  const u32 u = static_cast<u32>(v);
  p[0] = static_cast<u8>(u);
  p[1] = static_cast<u8>(u >> 8);
  p[2] = static_cast<u8>(u >> 16);
  p[3] = static_cast<u8>(u >> 24);
}
i32 i32Get(const u8* p) {
  return static_cast<i32>(static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 |
                          static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24);
}
void vPutTime(u8* p, const MTime& t) {
  p[0] = t.u8Second;
  p[1] = t.u8Minute;
  p[2] = t.u8Hour;
  p[3] = t.u8Day;
  p[4] = t.u8WeekDay;
  p[5] = t.u8Month;
  p[6] = static_cast<u8>(t.u16Year);
  p[7] = static_cast<u8>(t.u16Year >> 8);
}
MTime tGetTime(const u8* p) {
  MTime t;
  t.u8Second = p[0];
  t.u8Minute = p[1];
  t.u8Hour = p[2];
  t.u8Day = p[3];
  t.u8WeekDay = p[4];
  t.u8Month = p[5];
  t.u16Year = static_cast<u16>(p[6] | p[7] << 8);
  return t;
}

// A u32 in the padding bytes (offset 23) of records first to first + 3.
void vPutPadding(u8* file, int first, u32 v) {
  for (int i = 0; i < 4; ++i) file[(first + i) * sizeof(tagDeviceTest) + 23] = static_cast<u8>(v >> (8 * i));
}
u32 u32Padding(const u8* file, int first) {
  u32 v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<u32>(file[(first + i) * sizeof(tagDeviceTest) + 23]) << (8 * i);
  return v;
}

// Whether the 3,584 bytes are records as this panel writes them: every field
// in the range the machine gives it, the padding bytes of the records that
// carry nothing zero, and the schedule's note whole (a kind with both its
// minutes, or none with none). Random bytes or an erased file fail at once.
bool bIsSoundStatusFile(const u8* file) {
  for (int i = 0; i < MTestMachine::kDevices; ++i) {
    const u8* r = file + i * sizeof(tagDeviceTest);
    const i32 state = i32Get(r), type = i32Get(r + 4), countdown = i32Get(r + 8), retries = i32Get(r + 24);
    if (state < TESTSTATE_IDLE || state > TESTSTATE_DUE || type < TEST_DURATION || type > TEST_COMMUNICATION)
      return false;
    // A duration retry counts down from 0, so -1 is a countdown it may hold.
    if (countdown < -1 || countdown > MTestMachine::kDurationTestSeconds) return false;
    if (retries < 0 || retries > MTestMachine::kFunctionTestRetries + 1) return false;
    if (r[12] > 1 || r[13] > 1 || r[22] > 1) return false;
    if (i >= 18 && r[23] != 0) return false;
  }
  if (file[4 * sizeof(tagDeviceTest) + 23] > 1) return false;
  const u8 note = file[9 * sizeof(tagDeviceTest) + 23];
  const u32 first = u32Padding(file, 10), last = u32Padding(file, 14);
  if (note > MTestMachine::SCHEDULE_NOT_KNOWN) return false;
  if (note == MTestMachine::SCHEDULE_NO_NOTE ? first != 0 || last != 0 : first == 0 || last < first)
    return false;
  return true;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
i64 i64DaysOf(i64 y, unsigned m, unsigned d) {
  y -= m <= 2;
  const i64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<i64>(doe) - 719468;
}

}  // namespace

i64 MTestMachine::i64MinuteOf(const MTime& t) {
  return (i64DaysOf(t.u16Year, t.u8Month, t.u8Day) * 24 + t.u8Hour) * 60 + t.u8Minute;
}

MTime MTestMachine::tMinute(i64 minute) {
  const i64 z0 = minute / (24 * 60);
  const i64 mod = minute - z0 * 24 * 60;
  // The civil date of a day count.
  const i64 z = z0 + 719468;
  const i64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const i64 y = static_cast<i64>(yoe) + era * 400 + (m <= 2);
  MTime t;
  t.u16Year = static_cast<u16>(y);
  t.u8Month = static_cast<u8>(m);
  t.u8Day = static_cast<u8>(d);
  t.u8Hour = static_cast<u8>(mod / 60);
  t.u8Minute = static_cast<u8>(mod % 60);
  t.u8Second = 0;
  t.u8WeekDay = t.u8GetDayOfWeek();
  return t;
}

u32 MTestMachineHost::u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrType, u8 addr, u32 flags) {
  auto send = [&](u8 n, u8 a) -> u32 {
    MARMDALIBus* b = ptGetDALIBus(n);
    if (!b) return 0xFFFF;
    return static_cast<u32>(b->i32SendDALICommand(cmd, value, addrType, a, flags, kSpacing));
  };
  if (addrType == ADDR_SHORT && addr != 255 && addr > 63 && addr < 128)
    return send(1, static_cast<u8>(addr - 64));
  if (bus == 0) return send(0, addr);
  if (bus == 1) return send(1, addr);
  if (bus != 255) return 0xFFFF;
  send(0, addr);
  return send(1, addr);
}

bool MTestMachineHost::bInterfaceAbsent() { return DALIPort.m_u8PortOpen && !DALIPort.bInterfacePresent(); }

void MTestMachineHost::vSetFrameLightColour(u32 colour) {
  LCDBacklightSetFeature(FRAMELIGHT_COLOUR, static_cast<int>(colour));
}

MTestMachine::MTestMachine()
    : m_bResultChanged(0),
      m_bMailPending(0),
      m_bMailWaiting(0),
      m_i64LastStartedMinute(-1),
      m_pHost(nullptr) {
  std::memset(static_cast<void*>(m_atDevice), 0, sizeof m_atDevice);
  for (tagDeviceTest& d : m_atDevice) d.m_tStart = kMTimeEpoch;
}

MTestMachine::~MTestMachine() {}

void MTestMachine::Init() {
  m_bResultChanged = 1;
  m_bMailPending = 0;
  m_bMailWaiting = 0;
  m_bMailWaitStored = 0;
  m_i64LastScheduleMinute = -1;
  m_i64LastStartedMinute = -1;
  m_i64StoredCheckedMinute = -1;
  m_i64SavedCheckedMinute = -1;
  m_i32ScheduleNote = SCHEDULE_NO_NOTE;
  m_i64NoteFirst = m_i64NoteLast = -1;
  m_bStatusDamaged = 0;
  m_bStatusSavePending = 0;
  m_i32PendingWriteSeconds = 0;
  m_strStatusKeptAside.clear();
  std::memset(m_au8DoneNotCleared, 0, sizeof m_au8DoneNotCleared);
  for (tagDeviceTest& d : m_atDevice) {
    d.m_i32State = TESTSTATE_IDLE;
    d.m_i32Type = TEST_FUNCTION;
    d.m_i32Countdown = 0;
    d.m_u8FunctionTestPending = 0;
    d.m_u8DurationTestPending = 0;
    d.m_u8Faulty = 0;
    d.m_i32Retries = 0;
  }

  // Duration and function tests that ran when the panel stopped start their
  // countdown afresh; communication tests and idle records are dropped.
  // Nothing of the file is taken unless it is one this panel writes (exactly
  // the records' size, a regular file, every field in its range): a damaged
  // file is kept aside before the first save replaces it, and told, and the
  // machine starts as with no file, knowing that it cannot tell how long the
  // panel was off (a FIFO in its place is never waited for).
  g_FileTestStatus = GetHomePath(0) + "TestStatus.bin";
  int why = STORED_OK;
  FILE* f = OpenStoredFile(g_FileTestStatus.getString(), true, &why);
  if (!f && why == STORED_MISSING) return;
  u8 stored[kStatusFileSize + 1];
  size_t n = 0;
  if (f) {
    n = std::fread(stored, 1, sizeof stored, f);
    std::fclose(f);
  }
  if (!f || n != kStatusFileSize || !bIsSoundStatusFile(stored)) {
    m_bStatusDamaged = 1;
    m_strStatusKeptAside = StoredKeepAside(g_FileTestStatus.getString(), "damaged");
    std::fprintf(stderr,
                 "emergency test: %s is damaged (%s); %s, nothing of it is used and the scheduled tests "
                 "of the time the panel was off are not caught up\n",
                 g_FileTestStatus.c_str(),
                 !f                    ? "not a readable file"
                 : n > kStatusFileSize ? "too long"
                 : n < kStatusFileSize ? "too short"
                                       : "records out of range",
                 m_strStatusKeptAside.empty() ? "it could not be kept aside"
                                              : ("kept aside as " + m_strStatusKeptAside).c_str());
    return;
  }
  // The padding bytes of the first records carry the schedule's last started
  // minute (plus one, 0 none; records 0-3, little-endian), whether a result
  // mail waits (record 4), the last minute the schedule was checked (plus
  // one; records 5-8) and the newest note of a late or missed start (its
  // kind in record 9, its two minutes plus one in records 10-13 and 14-17);
  // older files hold zeros there.
  m_i64LastStartedMinute = static_cast<i64>(u32Padding(stored, 0)) - 1;
  m_i64StoredCheckedMinute = static_cast<i64>(u32Padding(stored, 5)) - 1;
  m_i32ScheduleNote = stored[9 * sizeof(tagDeviceTest) + 23];
  m_i64NoteFirst = static_cast<i64>(u32Padding(stored, 10)) - 1;
  m_i64NoteLast = static_cast<i64>(u32Padding(stored, 14)) - 1;
  m_bMailWaiting = stored[4 * sizeof(tagDeviceTest) + 23] & 1;
  m_bMailWaitStored = m_bMailWaiting;
  for (int i = 0; i < kDevices; ++i) {
    const u8* r = stored + i * sizeof(tagDeviceTest);
    const i32 state = i32Get(r);
    const i32 type = i32Get(r + 4);
    if (state == TESTSTATE_IDLE || (type != TEST_DURATION && type != TEST_FUNCTION)) continue;
    tagDeviceTest& d = m_atDevice[i];
    d.m_i32State = TESTSTATE_RUNNING;
    d.m_i32Type = type;
    d.m_tStart = tGetTime(r + 14);
    d.m_i32Countdown = i32Seconds(type);
  }
}

void MTestMachine::InitDeviceTestStatus(int device, bool faulty) {
  if (device < 0 || device >= kDevices) return;
  m_atDevice[device].m_u8Faulty = faulty ? 1 : 0;
}

void MTestMachine::vRestoreFaultyFlags(MTestBook_Varnix& book) {
  // Newest first over the whole book (the walk is bounded by the book); the
  // newest entry of each device decides, and the walk ends once every
  // installed unit has been seen.
  bool seen[kDevices] = {};
  int installed = 0, found = 0;
  for (int d = 0; d < kDevices; ++d)
    if (bUnit(d, nullptr)) ++installed;
  u8* p = book.tGotoLastEntry(nullptr, TESTBOOK_ALL);
  for (int step = 0; p && found < installed && step < (int)(MTestBook::kImageSize / 24) + 1; ++step) {
    if (book.u32GetEntryType(p) == TESTBOOK_TESTENTRY) {
      TestEntry e;
      std::memcpy(static_cast<void*>(&e), p, sizeof e);
      const u8 d = e.u8Device;
      if (d < kDevices && !seen[d]) {
        seen[d] = true;
        if (bUnit(d, nullptr)) {
          ++found;
          if (e.u32Result != 0) InitDeviceTestStatus(d, true);
        }
      }
    }
    u8* q = book.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    p = q;
  }
}

bool MTestMachine::bUnit(int device, tagUnit* unit) {
  if (!m_pHost || device < 0 || device >= kDevices) return false;
  MARMDALIBus* b = m_pHost->ptGetDALIBus(device < 64 ? 0 : 1);
  if (!b) return false;
  DALIBallast* d = b->ptGetDeviceAt(static_cast<u32>(device & 63), ADDR_SHORT, 1);
  if (!d) return false;
  if (unit) {
    unit->ptBus = b;
    unit->u8Short = static_cast<u8>(device & 63);
    unit->u16Groups = d->m_u16GroupMask;
  }
  return true;
}

bool MTestMachine::bInGroup(int device, u8 group) {
  tagUnit u;
  return group < 16 && bUnit(device, &u) && ((u.u16Groups >> group) & 1);
}

int MTestMachine::GetNoOfFaultyBallasts() {
  int n = 0;
  for (int d = 0; d < kDevices; ++d)
    if (m_atDevice[d].m_u8Faulty && bUnit(d, nullptr)) ++n;
  return n;
}

bool MTestMachine::SaveTestStatusToFile() {
  if (g_FileTestStatus.Length() == 0) return false;
  u8 file[kStatusFileSize];
  std::memset(file, 0, sizeof file);
  for (int i = 0; i < kDevices; ++i) {
    const tagDeviceTest& d = m_atDevice[i];
    u8* r = file + i * sizeof(tagDeviceTest);
    vPutI32(r, d.m_i32State);
    vPutI32(r + 4, d.m_i32Type);
    vPutI32(r + 8, d.m_i32Countdown);
    r[12] = d.m_u8FunctionTestPending;
    r[13] = d.m_u8DurationTestPending;
    vPutTime(r + 14, d.m_tStart);
    r[22] = d.m_u8Faulty;
    r[23] = 0;
    vPutI32(r + 24, d.m_i32Retries);
  }
  const u32 started = m_i64LastStartedMinute >= 0 ? static_cast<u32>(m_i64LastStartedMinute + 1) : 0;
  for (int i = 0; i < 4; ++i) file[i * sizeof(tagDeviceTest) + 23] = static_cast<u8>(started >> (8 * i));
  file[4 * sizeof(tagDeviceTest) + 23] = m_bMailWaiting ? 1 : 0;
  const i64 checked = m_i64LastScheduleMinute >= 0 ? m_i64LastScheduleMinute : m_i64StoredCheckedMinute;
  vPutPadding(file, 5, checked >= 0 ? static_cast<u32>(checked + 1) : 0);
  file[9 * sizeof(tagDeviceTest) + 23] = static_cast<u8>(m_i32ScheduleNote);
  vPutPadding(file, 10, static_cast<u32>(m_i64NoteFirst + 1));
  vPutPadding(file, 14, static_cast<u32>(m_i64NoteLast + 1));
  // Every save of the status comes here. The file is the whole state, so one
  // that could not be written stays in memory and the next save, or the
  // tick's retry, writes it; the user is told at the first save that fails.
  if (!HostWriteFileAtomic(g_FileTestStatus.getString(), file, sizeof file)) {
    if (!m_bStatusSavePending) {
      std::fprintf(stderr, "emergency test: %s could not be written; the status is kept and written later\n",
                   g_FileTestStatus.c_str());
      if (m_pHost) m_pHost->vTellSaveFailed();
    }
    m_bStatusSavePending = 1;
    return false;
  }
  if (m_bStatusSavePending)
    std::fprintf(stderr, "emergency test: %s written with the status kept for it\n",
                 g_FileTestStatus.c_str());
  m_bStatusSavePending = 0;
  if (checked >= 0) m_i64SavedCheckedMinute = checked;
  return true;
}

int MTestMachine::GetCurrentTestType(u8 addrType, u8 addr) {
  if (addrType == ADDR_SHORT) return addr < kDevices ? m_atDevice[addr].m_i32Type : TEST_COMMUNICATION;
  if (addrType != ADDR_GROUP && addrType != ADDR_BROADCAST) return TEST_COMMUNICATION;
  bool function = false;
  for (int d = 0; d < kDevices; ++d) {
    if (addrType == ADDR_GROUP ? !bInGroup(d, addr) : !bUnit(d, nullptr)) continue;
    if (m_atDevice[d].m_i32Type == TEST_DURATION) return TEST_DURATION;
    if (m_atDevice[d].m_i32Type == TEST_FUNCTION) function = true;
  }
  return function ? TEST_FUNCTION : TEST_COMMUNICATION;
}

bool MTestMachine::IsTestRunning(u8 addrType, u8 addr) {
  switch (addrType) {
    case ADDR_SHORT:
      return IsTestRunning_Device(addr);
    case ADDR_GROUP:
      return IsTestRunning_Group(addr);
    case ADDR_BROADCAST:
      return IsTestRunning_Broadcast();
    default:
      return false;
  }
}

bool MTestMachine::IsTestRunning_Device(u8 device) {
  return device < kDevices && m_atDevice[device].m_i32State != TESTSTATE_IDLE;
}

bool MTestMachine::IsTestRunning_Group(u8 group) {
  for (int d = 0; d < kDevices; ++d)
    if (bInGroup(d, group) && m_atDevice[d].m_i32State != TESTSTATE_IDLE) return true;
  return false;
}

bool MTestMachine::IsTestRunning_Broadcast() { return bAnyNotIdle(); }

bool MTestMachine::bBusyFor(int device, int type) {
  // A communication test only asks whether the unit answers, and a function
  // or duration test's evaluation asks that too: such a test takes the unit
  // over, so a communication test that started first (the daily one of 00:00
  // caught up in the same gap, or one still being evaluated) never keeps a
  // unit from its scheduled test.
  const tagDeviceTest& d = m_atDevice[device];
  if (d.m_i32State == TESTSTATE_IDLE) return false;
  return !(type != TEST_COMMUNICATION && d.m_i32Type == TEST_COMMUNICATION &&
           (d.m_i32State == TESTSTATE_RUNNING || d.m_i32State == TESTSTATE_DUE));
}

bool MTestMachine::bAnyNotIdle() {
  for (int d = 0; d < kDevices; ++d)
    if (m_atDevice[d].m_i32State != TESTSTATE_IDLE && bUnit(d, nullptr)) return true;
  return false;
}

void MTestMachine::vSendToUnit(const tagUnit& u, u32 cmd, u32 flags) {
  // Without its ENABLE DEVICE TYPE 1 the command would reach the unit as
  // another one: it is not sent.
  if (!bDALICarried(u.ptBus->i32SendDALICommand(DALI_ENABLE_DEVICE_TYPE, 1, ADDR_BROADCAST, 255, kQueryFlags,
                                                kSpacing)))
    return;
  // What the unit made of it the machine reads back with its queries.
  (void)u.ptBus->i32SendDALICommand(cmd, 0, ADDR_SHORT, u.u8Short, flags, kSpacing);
}

void MTestMachine::vSendToAll(u8 addrType, u8 addr, u32 cmd, u32 flags) {
  for (u8 bus = 0; bus < 2; ++bus) {
    m_pHost->u32SendDALICommand(bus, DALI_ENABLE_DEVICE_TYPE, 1, ADDR_BROADCAST, 255, kQueryFlags);
    m_pHost->u32SendDALICommand(bus, cmd, 0, addrType, addr, flags);
  }
}

void MTestMachine::vArm(int device, int type) {
  tagDeviceTest& d = m_atDevice[device];
  d.m_i32State = TESTSTATE_RUNNING;
  d.m_i32Type = type;
  d.m_tStart = tNow();
  d.m_i32Countdown = i32Seconds(type);
}

bool MTestMachine::StartTest(int type, u8 addrType, u8 addr) {
  if (m_pHost) m_pHost->vSetStatusFieldDirty();
  bool r;
  switch (addrType) {
    case ADDR_SHORT:
      r = StartTest_Device(type, addr);
      break;
    case ADDR_GROUP:
      r = StartTest_Group(type, addr);
      break;
    case ADDR_BROADCAST:
      r = StartTest_Broadcast(type);
      break;
    default:
      return false;
  }
  SaveTestStatusToFile();
  return r;
}

bool MTestMachine::StartTest_Device(int type, u8 device) {
  tagUnit u;
  if (type < TEST_DURATION || type > TEST_COMMUNICATION || !bUnit(device, &u)) return false;
  tagDeviceTest& d = m_atDevice[device];
  if (!bBusyFor(device, type) || d.m_i32State == TESTSTATE_RETRY) {
    if (type != TEST_COMMUNICATION) {
      vSendToUnit(u,
                  type == TEST_DURATION ? DALI_DT1_RESET_DURATION_TEST_DONE_FLAG
                                        : DALI_DT1_RESET_FUNCTION_TEST_DONE_FLAG,
                  kStartStopFlags);
      vCheckDoneFlagCleared(device, type);
      vSendToUnit(u, type == TEST_DURATION ? DALI_DT1_START_DURATION_TEST : DALI_DT1_START_FUNCTION_TEST,
                  kStartStopFlags);
    }
    vArm(device, type);
    return true;
  }
  // Busy: a test of the other kind is remembered and started once it is idle.
  if (type == TEST_FUNCTION && d.m_i32Type == TEST_DURATION) d.m_u8FunctionTestPending = 1;
  if (type == TEST_DURATION && d.m_i32Type == TEST_FUNCTION) d.m_u8DurationTestPending = 1;
  return false;
}

bool MTestMachine::StartTest_Group(int type, u8 group) {
  if (!m_pHost || group > 15 || type < TEST_DURATION || type > TEST_COMMUNICATION) return false;
  bool busy = false;
  for (int d = 0; d < kDevices && !busy; ++d) busy = bInGroup(d, group) && bBusyFor(d, type);
  if (busy) {
    if (type == TEST_COMMUNICATION) return false;
    bool any = false;
    for (int d = 0; d < kDevices; ++d)
      if (bInGroup(d, group) && StartTest_Device(type, static_cast<u8>(d))) any = true;
    return any;
  }
  if (type != TEST_COMMUNICATION) {
    vSendToAll(ADDR_GROUP, group,
               type == TEST_DURATION ? DALI_DT1_RESET_DURATION_TEST_DONE_FLAG
                                     : DALI_DT1_RESET_FUNCTION_TEST_DONE_FLAG,
               kStartStopFlags);
    for (int d = 0; d < kDevices; ++d)
      if (bInGroup(d, group)) vCheckDoneFlagCleared(d, type);
    vSendToAll(ADDR_GROUP, group,
               type == TEST_DURATION ? DALI_DT1_START_DURATION_TEST : DALI_DT1_START_FUNCTION_TEST,
               kStartStopFlags);
  }
  for (int d = 0; d < kDevices; ++d)
    if (bInGroup(d, group)) vArm(d, type);
  return true;
}

bool MTestMachine::StartTest_Broadcast(int type) {
  if (!m_pHost || type < TEST_DURATION || type > TEST_COMMUNICATION) return false;
  bool busy = false;
  for (int d = 0; d < kDevices && !busy; ++d) busy = bUnit(d, nullptr) && bBusyFor(d, type);
  if (busy) {
    if (type == TEST_COMMUNICATION) return false;
    bool any = false;
    for (int d = 0; d < kDevices; ++d)
      if (bUnit(d, nullptr) && StartTest_Device(type, static_cast<u8>(d))) any = true;
    return any;
  }
  if (type != TEST_COMMUNICATION) {
    vSendToAll(ADDR_BROADCAST, 255,
               type == TEST_DURATION ? DALI_DT1_RESET_DURATION_TEST_DONE_FLAG
                                     : DALI_DT1_RESET_FUNCTION_TEST_DONE_FLAG,
               kStartStopFlags);
    for (int d = 0; d < kDevices; ++d)
      if (bUnit(d, nullptr)) vCheckDoneFlagCleared(d, type);
    vSendToAll(ADDR_BROADCAST, 255,
               type == TEST_DURATION ? DALI_DT1_START_DURATION_TEST : DALI_DT1_START_FUNCTION_TEST,
               kStartStopFlags);
  }
  for (int d = 0; d < kDevices; ++d)
    if (bUnit(d, nullptr)) vArm(d, type);
  return true;
}

bool MTestMachine::StopTest(bool, u8 addrType, u8 addr) {
  bool r = true;
  switch (addrType) {
    case ADDR_SHORT:
      StopTest_Device(addr);
      break;
    case ADDR_GROUP:
      StopTest_Group(addr);
      break;
    case ADDR_BROADCAST:
      StopTest_Broadcast();
      break;
    default:
      r = false;
      break;
  }
  SaveTestStatusToFile();
  return r;
}

void MTestMachine::StopTest_Device(u8 device) {
  if (device >= kDevices) return;
  tagUnit u;
  if (bUnit(device, &u)) vSendToUnit(u, DALI_DT1_STOP_TEST, kStartStopFlags);
  vSetIdle(device);
}

void MTestMachine::vSetIdle(int device) {
  // A stopped unit also forgets the test of the other kind it had queued, so
  // nothing starts behind the stop.
  tagDeviceTest& d = m_atDevice[device];
  d.m_i32State = TESTSTATE_IDLE;
  d.m_u8FunctionTestPending = 0;
  d.m_u8DurationTestPending = 0;
}

void MTestMachine::vCheckDoneFlagCleared(int device, int type) {
  // Gear that missed the reset still reports the last test done; its next
  // "done" would be the old test's, so the unit is marked until a reset is
  // seen to take.
  const int status = SafeQuery(1, DALI_DT1_QUERY_EMERGENCY_STATUS, 0, ADDR_SHORT, device);
  const int doneBit = type == TEST_FUNCTION ? 0x02 : 0x04;
  m_au8DoneNotCleared[device] = status >= 0 && (status & doneBit) ? 1 : 0;
}

void MTestMachine::StopTest_Group(u8 group) {
  if (!m_pHost || group > 15) return;
  vSendToAll(ADDR_GROUP, group, DALI_DT1_STOP_TEST, kStartStopFlags);
  for (int d = 0; d < kDevices; ++d)
    if (bInGroup(d, group)) vSetIdle(d);
}

void MTestMachine::StopTest_Broadcast() {
  if (!m_pHost) return;
  vSendToAll(ADDR_BROADCAST, 255, DALI_DT1_STOP_TEST, kStartStopFlags);
  for (int d = 0; d < kDevices; ++d)
    if (bUnit(d, nullptr)) vSetIdle(d);
}

int MTestMachine::SafeQuery(int deviceType, int query, int value, int addrType, int addr) {
  if (!m_pHost) return DALI_RES_NO_BACKWARD_FRAME;
  int r = DALI_RES_NO_ANSWER;
  for (int i = 0; i < kQueryTries; ++i) {
    // ENABLE DEVICE TYPE goes on the bus the query goes to (device numbers
    // 64-127 are bus B).
    m_pHost->u32SendDALICommand(0, DALI_ENABLE_DEVICE_TYPE, static_cast<u32>(deviceType),
                                static_cast<u8>(addrType), static_cast<u8>(addr), kQueryFlags);
    r = static_cast<i32>(m_pHost->u32SendDALICommand(0, static_cast<u32>(query), static_cast<u32>(value),
                                                     static_cast<u8>(addrType), static_cast<u8>(addr),
                                                     kQueryFlags));
    // An absent interface fails every try at once and tells nothing more.
    if (r >= 0 || m_pHost->bInterfaceAbsent()) break;
  }
  return r;
}

void MTestMachine::vEvaluate(int device) {
  tagDeviceTest& d = m_atDevice[device];
  tagUnit u;
  const bool installed = bUnit(device, &u);
  const int type = d.m_i32Type;
  u32 result = 0, raw = 0;

  // A query that failed because the interface is absent says nothing about
  // the unit: it stays due and is evaluated again once the interface is back.
  auto absent = [this](int answer) { return answer < 0 && m_pHost && m_pHost->bInterfaceAbsent(); };
  const int mode = SafeQuery(1, DALI_DT1_QUERY_EMERGENCY_MODE, 0, ADDR_SHORT, device);
  if (absent(mode)) return;
  if (type == TEST_COMMUNICATION) {
    if (mode >= 0) {
      d.m_i32State = TESTSTATE_IDLE;
      return;
    }
    d.m_u8Faulty = 1;
    result = TESTRESULT_COMMUNICATION;
  } else {
    const int status = SafeQuery(1, DALI_DT1_QUERY_EMERGENCY_STATUS, 0, ADDR_SHORT, device);
    const int failure = SafeQuery(1, DALI_DT1_QUERY_FAILURE_STATUS, 0, ADDR_SHORT, device);
    const int duration =
        type == TEST_DURATION ? SafeQuery(1, DALI_DT1_QUERY_DURATION_TEST_RESULT, 0, ADDR_SHORT, device) : 0;
    if (absent(status) || absent(failure) || absent(duration)) return;
    if (status < 0 || failure < 0) {
      d.m_u8Faulty = 1;
      result = TESTRESULT_COMMUNICATION;
    } else {
      // An unanswered mode is stored as 0, never as the low byte of an error.
      raw = static_cast<u32>(status & 0xFF) | static_cast<u32>(failure & 0xFF) << 8 |
            (mode >= 0 ? static_cast<u32>(mode & 0xFF) << 16 : 0);
      // A done flag that was still set after the reset belongs to an earlier
      // test: this one is not taken as done.
      const bool done = !m_au8DoneNotCleared[device] &&
                        (type == TEST_FUNCTION ? (status & 0x02) != 0 : (status & 0x04) != 0);
      if (!done) {
        ++d.m_i32Retries;
        if (type == TEST_FUNCTION) {
          d.m_i32Countdown = kFunctionTestRetrySeconds;
          if (d.m_i32Retries <= kFunctionTestRetries) {
            d.m_i32State = TESTSTATE_RETRY;
            return;
          }
        } else {
          d.m_i32Countdown = 0;
          if (d.m_i32Retries <= kDurationTestRetries) {
            d.m_i32State = TESTSTATE_RETRY;
            return;
          }
        }
        result = TESTRESULT_NEVERDONE;  // the faulty flag keeps its value
      } else {
        d.m_u8Faulty = (failure & 0xCF) != 0 ? 1 : 0;
        if ((failure & 0xC0) && !(failure & 0x0F)) result = TESTRESULT_TESTFAILURE;
        if (failure & 0x08) result |= TESTRESULT_LAMP;
        if (failure & 0x06) result |= TESTRESULT_BATTERY;
        if (failure & 0x01) result |= TESTRESULT_CHARGER;
        // A unit that answered 0 minutes is stored as 1; an unanswered
        // duration as 0 (no duration is shown for it).
        if (type == TEST_DURATION && duration >= 0)
          raw |= static_cast<u32>(duration == 0 ? 1 : (duration & 0xFF)) << 24;
      }
    }
  }

  // Storing.
  d.m_i32State = TESTSTATE_IDLE;
  m_bResultChanged = 1;
  const u32 mailFlags = m_pHost ? m_pHost->u32GetMailFlags() : 0;
  if (type != TEST_COMMUNICATION || (mailFlags & 4)) m_bMailPending = 1;
  TestEntry e;
  e.u8Kind = type == TEST_DURATION ? 1 : type == TEST_FUNCTION ? 2 : 3;
  e.tTestStart = d.m_tStart;
  e.u8Device = static_cast<u8>(device);
  e.u16GroupMask = installed ? u.u16Groups : 0;
  e.u32Result = result;
  e.u32Raw = raw;
  // A result whose file write failed is in the book all the same and is
  // written with the book's next write: the user is told once, at the first
  // result that has to wait (the book may have waited since the start, when
  // its header could not be written). A book that refuses the store waits
  // for the restart, which reads the book stored for it.
  MTestBook_Varnix* book = m_pHost ? m_pHost->ptGetTestBook() : nullptr;
  if (book && !book->bStore(&e)) {
    std::fprintf(stderr, "emergency test: the result of device %d could not be stored in the test book\n",
                 device);
  } else if (book && book->bIsWritePending()) {
    std::fprintf(stderr,
                 "emergency test: the result of device %d is kept in the test book until TestBook.bin can be "
                 "written\n",
                 device);
    if (!m_bToldResultsWaiting && m_pHost) m_pHost->vTellSaveFailed();
    m_bToldResultsWaiting = 1;
  } else if (book) {
    m_bToldResultsWaiting = 0;
  }
  SaveTestStatusToFile();
}

bool MTestMachine::bWritePending() {
  MTestBook_Varnix* book = m_pHost ? m_pHost->ptGetTestBook() : nullptr;
  bool done = !book || book->bWritePending();
  if (book && !book->bIsWritePending()) m_bToldResultsWaiting = 0;
  if (m_bStatusSavePending && !SaveTestStatusToFile()) done = false;
  return done;
}

int MTestMachine::CheckTests(bool minuteChanged) {
  // The schedule is checked whenever the local minute is another than the
  // one checked last, whatever the tick is told: a clock stepped by whole
  // days changes no minute field. The first tick after the start goes on
  // from the minute the panel checked last before it stopped (kept in
  // TestStatus.bin), so the minutes it was off are caught up as a clock
  // step's are; a panel with no such minute takes its own as checked.
  const i64 nowMinute = i64MinuteOf(tNow());
  if (m_i64LastScheduleMinute < 0) {
    if (m_i64StoredCheckedMinute >= 0) {
      m_i64LastScheduleMinute = m_i64StoredCheckedMinute;
      m_i64SavedCheckedMinute = m_i64StoredCheckedMinute;
      CheckForScheduledTests();
    } else {
      m_i64LastScheduleMinute = nowMinute;
      // A damaged file left no minute to go on from: nothing is started on
      // a guess (a test that did run would run again, a duration test on
      // batteries still charging), and the last day, as far as a catch-up
      // would have reached, is noted as not caught up.
      tagTestSchedule s;
      if (m_bStatusDamaged && m_pHost && m_pHost->bGetSchedule(&s))
        vNoteSchedule(SCHEDULE_NOT_KNOWN, nowMinute - kMinutesPerDay, nowMinute - 1);
      SaveTestStatusToFile();  // from now on a restart knows where to go on from
    }
  } else if (minuteChanged || nowMinute != m_i64LastScheduleMinute) {
    CheckForScheduledTests();
  }

  for (int n = 0; n < kDevices; ++n) {
    if (!bUnit(n, nullptr)) continue;
    tagDeviceTest& d = m_atDevice[n];
    switch (d.m_i32State) {
      case TESTSTATE_RUNNING:
        if (d.m_i32Countdown > 0)
          --d.m_i32Countdown;
        else
          d.m_i32State = TESTSTATE_DUE;
        break;
      case TESTSTATE_RETRY:
        if (--d.m_i32Countdown <= 0) {
          // Nothing is asked or started while the interface is absent: the
          // retry goes out once it is back.
          if (m_pHost->bInterfaceAbsent()) {
            d.m_i32Countdown = 0;
            break;
          }
          // A test that has ended meanwhile is evaluated as it is: starting it
          // again would reset its done flag and lose the result.
          const int status = SafeQuery(1, DALI_DT1_QUERY_EMERGENCY_STATUS, 0, ADDR_SHORT, n);
          const int doneBit = d.m_i32Type == TEST_FUNCTION ? 0x02 : d.m_i32Type == TEST_DURATION ? 0x04 : 0;
          if (status >= 0 && (status & doneBit) && !m_au8DoneNotCleared[n])
            d.m_i32State = TESTSTATE_DUE;
          else
            StartTest_Device(d.m_i32Type, static_cast<u8>(n));
        }
        break;
      case TESTSTATE_IDLE:
        d.m_i32Retries = 0;
        if (d.m_u8FunctionTestPending) {
          StartTest_Device(TEST_FUNCTION, static_cast<u8>(n));
          d.m_u8FunctionTestPending = 0;
        } else if (d.m_u8DurationTestPending) {
          StartTest_Device(TEST_DURATION, static_cast<u8>(n));
          d.m_u8DurationTestPending = 0;
        }
        break;
      default:
        break;
    }
  }

  for (int n = 0; n < kDevices; ++n) {
    if (m_atDevice[n].m_i32State == TESTSTATE_DUE && bUnit(n, nullptr)) {
      vEvaluate(n);
      break;
    }
  }

  // What waits for its file (a test result kept in the book, the status) is
  // written again every kPendingWriteSeconds until the file takes it.
  MTestBook_Varnix* book = m_pHost ? m_pHost->ptGetTestBook() : nullptr;
  if (m_bStatusSavePending || (book && book->bIsWritePending())) {
    if (++m_i32PendingWriteSeconds >= kPendingWriteSeconds) {
      m_i32PendingWriteSeconds = 0;
      bWritePending();
    }
  } else {
    m_i32PendingWriteSeconds = 0;
  }

  if (m_bMailPending && !bAnyNotIdle()) {
    m_bMailPending = 0;
    const int faulty = GetNoOfFaultyBallasts();
    const u32 flags = m_pHost ? m_pHost->u32GetMailFlags() : 0;
    if (m_pHost && ((faulty == 0 && (flags & 1)) || (faulty > 0 && (flags & 2)))) {
      // One mail for a result that waits and a newer one: the report holds
      // the newest result of every unit either way.
      m_bMailWaiting = 1;
      vTrySendWaitingMail();
    }
  } else if (m_bMailWaiting) {
    vTrySendWaitingMail();
  }
  return 1;
}

void MTestMachine::vTrySendWaitingMail() {
  if (!m_pHost || !m_bMailWaiting) return;
  if (m_pHost->bSendResultMailIfRoom()) {
    m_bMailWaiting = 0;
    if (m_bMailWaitStored) {
      m_bMailWaitStored = 0;
      m_pHost->vNoteResultMailWaiting(false);
      SaveTestStatusToFile();
    }
    return;
  }
  // Told once, and kept in TestStatus.bin so that it survives a restart.
  if (!m_bMailWaitStored) {
    m_bMailWaitStored = 1;
    m_pHost->vNoteResultMailWaiting(true);
    SaveTestStatusToFile();
  }
}

void MTestMachine::CheckForScheduledTests() {
  tagTestSchedule s;
  if (!m_pHost || !m_pHost->bGetSchedule(&s)) return;
  const MTime now = tNow();
  const i64 minute = i64MinuteOf(now);
  // Every minute up to 'seen' has had its chance: the newest one checked and
  // the newest one that started a test (also from before a restart). A clock
  // set back by up to a day starts nothing until it passes them again; one set
  // back further was plainly wrong before and starts afresh from now.
  i64 seen = std::max(m_i64LastScheduleMinute, m_i64LastStartedMinute);
  if (m_i64LastScheduleMinute < 0 || seen - minute > kMinutesPerDay) {
    seen = minute;
    if (m_i64LastStartedMinute > minute) m_i64LastStartedMinute = -1;
  }
  m_i64LastScheduleMinute = std::max(seen, minute);
  if (minute <= seen) return;
  // Minutes the tick did not see (a pass that blocked, the clock set forward,
  // the panel switched off) are caught up in order, each once; a gap of more
  // than a day catches nothing up, and that is noted.
  const i64 from = minute - seen <= kMinutesPerDay ? seen + 1 : minute;
  bool started = false, slot = false;
  i64 late = -1;
  for (i64 m = from; m <= minute; ++m)
    if (bStartScheduledAt(s, m == minute ? now : tMinute(m), &slot)) {
      started = true;
      m_i64LastStartedMinute = m;
      if (m < minute && late < 0) late = m;
    }
  bool note = false;
  if (late >= 0) {
    vNoteSchedule(SCHEDULE_STARTED_LATE, late, minute);
    note = true;
  } else if (from > seen + 1) {
    vNoteSchedule(SCHEDULE_NOT_CAUGHT_UP, seen + 1, minute - 1);
    note = true;
  }
  // Scheduled tests survive a restart like those started by hand, and so does
  // the minute that started them. The minute checked is kept too, at every
  // minute that holds a slot and now and then between them, so the next
  // start catches up no further back than the panel really was off.
  if (started || slot || note || minute - m_i64SavedCheckedMinute >= kCheckedMinuteSaveMinutes ||
      m_i64SavedCheckedMinute > minute)
    SaveTestStatusToFile();
}

void MTestMachine::vNoteSchedule(int kind, i64 first, i64 last) {
  m_i32ScheduleNote = kind;
  m_i64NoteFirst = first;
  m_i64NoteLast = last;
  const std::string line = strScheduleNote();
  std::fprintf(stderr, "emergency test: %s", line.c_str());
}

std::string MTestMachine::strScheduleNote() const {
  if (m_i32ScheduleNote != SCHEDULE_STARTED_LATE && m_i32ScheduleNote != SCHEDULE_NOT_CAUGHT_UP &&
      m_i32ScheduleNote != SCHEDULE_NOT_KNOWN)
    return "";
  auto text = [](i64 minute) {
    const MTime t = tMinute(minute);
    char b[32];
    std::snprintf(b, sizeof b, "%02u.%02u.%04u %02u:%02u", static_cast<unsigned>(t.u8Day),
                  static_cast<unsigned>(t.u8Month), static_cast<unsigned>(t.u16Year),
                  static_cast<unsigned>(t.u8Hour), static_cast<unsigned>(t.u8Minute));
    return std::string(b);
  };
  if (m_i32ScheduleNote == SCHEDULE_STARTED_LATE)
    return "Started late= the scheduled tests from " + text(m_i64NoteFirst) + " at " + text(m_i64NoteLast) +
           "\r\n";
  if (m_i32ScheduleNote == SCHEDULE_NOT_KNOWN)
    return "Not started= the scheduled tests from " + text(m_i64NoteFirst) + " to " + text(m_i64NoteLast) +
           " whose minutes passed while the panel was off (TestStatus.bin damaged)\r\n";
  return "Not started= the scheduled tests from " + text(m_i64NoteFirst) + " to " + text(m_i64NoteLast) +
         " (more than a day)\r\n";
}

bool MTestMachine::bStartScheduledAt(const tagTestSchedule& s, const MTime& now, bool* slot) {
  const u8 weekday = now.u8GetDayOfWeek() != 255 ? now.u8GetDayOfWeek() : now.u8WeekDay;
  const u8 day = now.u8Day, month = now.u8Month;
  bool started = false;
  for (int i = 0; i < 6; ++i) {
    const MTime& t = s.atGroupTime[i];
    if (t.u8WeekDay != weekday || t.u8Hour != now.u8Hour || t.u8Minute != now.u8Minute) continue;
    *slot = true;
    const u8 group = static_cast<u8>(10 + i);
    const u32 dt = s.u32DurationTestInterval;
    const bool durationDue =
        day <= 7 && ((dt & 1) || ((dt & 2) && (month == 1 || month == 4 || month == 7 || month == 10)) ||
                     ((dt & 4) && (month == 1 || month == 7)) || ((dt & 8) && month == 1));
    if (durationDue) {
      started = StartTest_Group(TEST_DURATION, group) || started;
      continue;
    }
    const u32 ft = s.u32FunctionTestInterval;
    if ((ft & 1) || ((ft & 2) && ((day >= 1 && day <= 7) || (day >= 15 && day <= 21))) ||
        ((ft & 8) && day <= 7))
      started = StartTest_Group(TEST_FUNCTION, group) || started;
  }
  if (s.tCommTestTime.u8Hour == now.u8Hour && s.tCommTestTime.u8Minute == now.u8Minute) {
    *slot = true;
    started = StartTest_Broadcast(TEST_COMMUNICATION) || started;
  }
  return started;
}
