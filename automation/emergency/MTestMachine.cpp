#include "MTestMachine.h"

#include <cstdio>
#include <cstring>

#include "LHost.h"
#include "LPath.h"
#include "MARMDALIBus.h"

LString g_FileTestStatus;

namespace {

const int kFunctionTestSeconds = 40;
const int kDurationTestSeconds = 12600;
const int kOtherTestSeconds = 3;

}  // namespace

MTestMachine::MTestMachine() : m_bResultChanged(0), m_bMailPending(0), m_pHost(nullptr) {
  std::memset(static_cast<void*>(m_atDevice), 0, sizeof m_atDevice);
  for (tagDeviceTest& d : m_atDevice) d.m_tStart = kMTimeEpoch;
}

MTestMachine::~MTestMachine() {}

void MTestMachine::Init() {
  m_bResultChanged = 1;
  m_bMailPending = 0;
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
  // countdown afresh; communication tests and idle records are dropped. Only
  // a file of exactly the records' size is taken.
  g_FileTestStatus = GetHomePath(0) + "TestStatus.bin";
  FILE* f = std::fopen(g_FileTestStatus.c_str(), "rb");
  if (!f) return;
  tagDeviceTest stored[kDevices];
  const size_t n = std::fread(stored, 1, sizeof stored, f);
  std::fclose(f);
  if (n != sizeof stored) return;
  for (int i = 0; i < kDevices; ++i) {
    const tagDeviceTest& s = stored[i];
    if (s.m_i32State == TESTSTATE_IDLE || s.m_i32Type == TEST_COMMUNICATION) continue;
    tagDeviceTest& d = m_atDevice[i];
    d.m_i32State = TESTSTATE_RUNNING;
    d.m_i32Type = s.m_i32Type;
    d.m_tStart = s.m_tStart;
    d.m_i32Countdown = s.m_i32Type == TEST_FUNCTION   ? kFunctionTestSeconds
                       : s.m_i32Type == TEST_DURATION ? kDurationTestSeconds
                                                      : kOtherTestSeconds;
  }
}

void MTestMachine::InitDeviceTestStatus(int device, bool faulty) {
  if (device < 0 || device >= kDevices) return;
  m_atDevice[device].m_u8Faulty = faulty ? 1 : 0;
}

int MTestMachine::GetNoOfFaultyBallasts() {
  if (!m_pHost) return 0;
  int n = 0;
  for (u8 bus = 0; bus < 2; ++bus) {
    MARMDALIBus* b = m_pHost->ptGetDALIBus(bus);
    if (!b) continue;
    for (u32 a = 0; a < 64; ++a)
      if (b->ptGetDeviceAt(a, 3, 1) && m_atDevice[bus * 64 + a].m_u8Faulty) ++n;
  }
  return n;
}

bool MTestMachine::SaveTestStatusToFile() {
  if (g_FileTestStatus.Length() == 0) return false;
  return HostWriteFileAtomic(g_FileTestStatus.getString(), m_atDevice, sizeof m_atDevice);
}
