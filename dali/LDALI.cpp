#include "LDALI.h"

#include <cstdio>
#include <cstring>

#include "LTrace.h"
#include "MDALIBus.h"
#include "MDALICommand.h"

LDALI DALIPort;
std::atomic<DALICMDHANDLER> g_DALICmdHandler[2] = {{nullptr}, {nullptr}};
u16 m_u16DALIAnswer[2] = {0, 0};

namespace {
// The platform's frame-light and click frames go out through DALIPort.
struct tagSINKINSTALLER {
  tagSINKINSTALLER() { vSetInterfaceFrameSink(&DALIPort); }
  ~tagSINKINSTALLER() {
    if (ptGetInterfaceFrameSink() == &DALIPort) vSetInterfaceFrameSink(nullptr);
  }
} g_tSinkInstaller;
}  // namespace

namespace {
const u32 kDALIAnswerTimeoutMs = 1000;
// Time-outs in a row that mark the interface absent, and the probe period then.
const u32 kTimeoutsToAbsent = 3;
const i64 kProbePeriodMs = 1000;
// The probe of an absent interface is a bus request (a query of every gear,
// which changes nothing), so that only an interface whose buses answer again
// counts as back; one that answers its version but no bus request stays
// absent. Its sequence byte is its own: no command's answer is taken for it.
const u32 kProbeFrame = 0xFF91;  // broadcast QUERY CONTROL GEAR PRESENT
const u8 kProbeSequence = 0xFF;

// The interface's kinds of a heard frame (low nibble of its report): 3, 5
// and 6 are 16-bit forward frames, 4 a 24-bit frame; 0 for the kinds that are
// not handed on.
u16 u16HeardKind(u8 interfaceKind) {
  switch (interfaceKind) {
    case 3:
    case 5:
    case 6:
      return DALI_HEARD_16BIT;
    case 4:
      return DALI_HEARD_24BIT;
    default:
      return 0;
  }
}

// The link's reports go to standard error, one line each.
void vLinkLog(const char* text) {
  std::fprintf(stderr, "[dali] %s\n", text);
  std::fflush(stderr);
}
}  // namespace

LDALI::LDALI()
    : m_u8PortOpen(0),
      m_u8Sequence(0),
      m_u32StaleAnswers(0),
      m_u8Link(LINK_PRESENT),
      m_u32Timeouts(0),
      m_i64NextProbeMs(0),
      m_u32Probes(0),
      m_u32PresentCount(0) {
  m_tBootloader.vSetTxRxFunction(&LDALI::bYnSendReceive, this);
}

void LDALI::vOnPortOpened() {
  m_u8Link = LINK_PRESENT;
  m_u32Timeouts = 0;
  m_u32PresentCount.fetch_add(1);
}

void LDALI::vNoteExchange(bool timedOut) {
  if (!timedOut) {
    m_u32Timeouts = 0;
    return;
  }
  if (m_u32Timeouts.fetch_add(1) + 1 < kTimeoutsToAbsent) return;
  u8 present = LINK_PRESENT;
  if (!m_u8Link.compare_exchange_strong(present, LINK_ABSENT)) return;
  m_i64NextProbeMs = i64ReaderNowMs() + kProbePeriodMs;
  char text[160];
  std::snprintf(text, sizeof text,
                "DALI interface absent (no answer %u times in a row): bus commands fail at once; "
                "looking for it once a second",
                kTimeoutsToAbsent);
  vLinkLog(text);
  vWakeReader();  // its wait now ends at the first probe
}

i32 LDALI::i32MsToReaderDeadline() {
  if (m_u8Link.load() != LINK_ABSENT) return -1;
  return i32MsUntil(m_i64NextProbeMs.load());
}

void LDALI::vOnReaderIdle() {
  if (m_u8Link.load() != LINK_ABSENT) return;
  const i64 now = i64ReaderNowMs();
  if (now < m_i64NextProbeMs.load()) return;
  m_i64NextProbeMs = now + kProbePeriodMs;
  vSendProbe();
}

// A bus request on bus A and bus B in turn: any answer to it marks the
// interface present.
void LDALI::vSendProbe() {
  const u8 bus = static_cast<u8>(m_u32Probes.fetch_add(1) & 1);
  YnFRAME f;
  f.u8Cmd = YN_CMD_DALI;
  f.u8Len = 11;
  const u8 req[11] = {kProbeSequence,
                      bus,
                      0,
                      3,
                      0,
                      0,
                      static_cast<u8>(kProbeFrame >> 8),
                      static_cast<u8>(kProbeFrame),
                      0,
                      0,
                      0};
  std::memcpy(f.au8Data, req, sizeof req);
  u8 wire[YN_MAX_WIRE];
  const u32 n = u32YnBuildFrame(f, wire);
  bWriteBytes(wire, n);
}

void LDALI::vOnLinkLost(const char* why) {
  m_u8Link = LINK_LOST;
  char text[256];
  std::snprintf(
      text, sizeof text,
      "DALI interface lost (%s on %s): bus commands fail at once; opening it again every few seconds", why,
      tDeviceName().c_str());
  vLinkLog(text);
}

void LDALI::vOnLinkBack() {
  // The link's start-up: the probe goes out at once, and its answer brings
  // the buses back.
  m_i64NextProbeMs = i64ReaderNowMs();
  m_u8Link = LINK_ABSENT;
  char text[256];
  std::snprintf(text, sizeof text, "DALI interface device %s open again: asking its buses",
                tDeviceName().c_str());
  vLinkLog(text);
}

LDALI::~LDALI() { bClosePort(); }

bool LDALI::bIsAnswerFrame(const YnFRAME& request, const YnFRAME& frame, i32 /*result*/) const {
  // A frame heard on a bus is dispatched, never taken as the answer.
  if (frame.u8Cmd == YN_CMD_MONITOR) return false;
  // The interface echoes the request's sequence byte: an answer with another
  // one belongs to an earlier request whose wait has ended. A frame with a
  // checksum error but the right sequence byte still ends the wait (it is
  // decoded as an interface error).
  if (request.u8Cmd == YN_CMD_DALI)
    return frame.u8Cmd == YN_CMD_DALI && frame.u8Len >= 1 && request.u8Len >= 1 &&
           frame.au8Data[0] == request.au8Data[0];
  return frame.u8Cmd != YN_CMD_DALI;
}

void LDALI::vOnFrameNotTaken(const YnFRAME& frame, i32 /*result*/) {
  // The probe's answers are awaited by nobody.
  if (frame.u8Cmd != YN_CMD_DALI || (frame.u8Len >= 1 && frame.au8Data[0] == kProbeSequence)) return;
  const u32 n = m_u32StaleAnswers.fetch_add(1) + 1;
  debugmsg("DALI interface: stale answer (sequence %u) dropped, %u so far\n",
           frame.u8Len >= 1 ? frame.au8Data[0] : 0u, n);
}

void LDALI::vOnYnFrameReceived(const YnFRAME& frame) {
  // Only an answer to a bus request brings an absent interface back: its
  // version answers and the frames it hears say nothing about whether it
  // carries bus requests.
  u8 absent = LINK_ABSENT;
  if (frame.u8Cmd == YN_CMD_DALI && m_u8Link.compare_exchange_strong(absent, LINK_PRESENT)) {
    m_u32Timeouts = 0;
    m_u32PresentCount.fetch_add(1);
    vLinkLog("DALI interface back: DALI bus A open, bus B open");
  }
  if (frame.u8Cmd != YN_CMD_MONITOR || frame.u8Len < 7) return;
  const u8* d = frame.au8Data;
  if (d[1] > 1) return;
  const u16 kind = u16HeardKind(d[2] & 15);
  if (!kind) return;
  u32 value =
      static_cast<u32>(d[3]) << 24 | static_cast<u32>(d[4]) << 16 | static_cast<u32>(d[5]) << 8 | d[6];
  i32OnReceiveDALI(kind == DALI_HEARD_24BIT ? DALI_PSEUDO_DEVICE24 : DALI_PSEUDO_RAW, value, d[1]);
}

i32 LDALI::i32OnReceiveDALI(u16 message, u32 frame, u8 bus) {
  u16 kind;
  if (message == DALI_PSEUDO_RAW)
    kind = DALI_HEARD_16BIT;
  else if (message == DALI_PSEUDO_DEVICE24)
    kind = DALI_HEARD_24BIT;
  else
    return 0;
  if (bus > 1) return 0;
  DALICMDHANDLER fn = g_DALICmdHandler[bus].load();
  if (fn) fn(kind, frame);
  return 0;
}

void LDALI::vSendFrame(u8 cmd, const u8* data, int len) {
  YnFRAME f;
  f.u8Cmd = cmd;
  if (len < 0) len = 0;
  if (len > static_cast<int>(YN_MAX_DATA)) len = YN_MAX_DATA;
  f.u8Len = static_cast<u8>(len);
  if (len) memcpy(f.au8Data, data, len);
  bSendFrame(&f, false, 0);
}

bool LDALI::bYnSendReceive(YnFRAME* request, YnFRAME* answer, u32 timeoutMs, void* context) {
  if (!context) return false;
  YnFRAME local = *request;
  bool ok = static_cast<LDALI*>(context)->bSendAndReceiveFrame(&local, timeoutMs);
  *answer = local;
  return ok;
}

int DALI_PortInit() { return 1; }

int DALI_PortClose(u8 bus) {
  if (bus == 0) {
    DALIPort.bClosePort();
    DALIPort.m_u8PortOpen = 0;
  }
  return 1;
}

bool SetDALICmdHandler(u8 bus, DALICMDHANDLER handler) {
  if (bus > 1) return false;
  g_DALICmdHandler[bus].store(handler);
  return true;
}

u8 u8DecodeDALIAnswer(const YnFRAME& answer, u32 bus, u8* answerByte) {
  *answerByte = 0;
  if (answer.u8Cmd != YN_CMD_DALI || answer.u8Len < 7 || answer.au8Data[1] != bus) return DALI_GARBLED_ANSWER;
  const u8 s = answer.au8Data[2] & 15;
  if (s == 0) return DALI_SENT_NO_ANSWER;
  if (s == 1) return DALI_NO_BACKWARD_FRAME;
  if (s == 2) {
    *answerByte = answer.au8Data[6];
    return DALI_ANSWER;
  }
  if (s <= 7 && answer.au8Data[6] == 3) return DALI_INVALID_OR_NOT_SENT;
  return DALI_INTERFACE_ERROR;
}

u8 u8DaliOut(u32 frame, u32 /*u32Unused*/, u32 type, u32 bus, u32 /*u32Unused2*/) {
  u8 code;
  u8 byte = 0;
  if (!DALIPort.m_u8PortOpen) {
    // A port never opened (or closed) has no interface behind it: the
    // interface error at once, never the answer of a collision.
    code = DALI_INTERFACE_ERROR;
  } else if (type != 1 && type != 2) {
    // A frame type the interface does not send: refused at once.
    code = DALI_INVALID_OR_NOT_SENT;
  } else if (!DALIPort.bInterfacePresent()) {
    // An interface that is absent or lost fails at once with the interface
    // error a silent one gives (never a collision's answer), only without
    // the wait.
    code = DALI_INTERFACE_ERROR;
  } else {
    YnFRAME f;
    f.u8Cmd = YN_CMD_DALI;
    f.u8Len = 11;
    const u8 req[11] = {DALIPort.m_u8Sequence,
                        static_cast<u8>(bus),
                        0,
                        static_cast<u8>(type == 1 ? 3 : 4),
                        static_cast<u8>(frame >> 24),
                        static_cast<u8>(frame >> 16),
                        static_cast<u8>(frame >> 8),
                        static_cast<u8>(frame),
                        0,
                        0,
                        0};
    memcpy(f.au8Data, req, sizeof req);
    // The probe's sequence byte is never a command's.
    if (++DALIPort.m_u8Sequence == kProbeSequence) DALIPort.m_u8Sequence = 0;
    // A time-out is an interface error; an answer with a checksum error is
    // a garbled one: the interface did answer.
    if (DALIPort.bSendAndReceiveFrame(&f, kDALIAnswerTimeoutMs))
      code = u8DecodeDALIAnswer(f, bus, &byte);
    else
      code = DALIPort.bLastWaitTimedOut() ? DALI_INTERFACE_ERROR : DALI_GARBLED_ANSWER;
    DALIPort.vNoteExchange(DALIPort.bLastWaitTimedOut());
  }
  if (bus <= 1) m_u16DALIAnswer[bus] = static_cast<u16>(code << 8 | byte);
  return code;
}

u16 GetDALIAnswer(u8 bus) { return bus <= 1 ? m_u16DALIAnswer[bus] : 0; }

u32 GetDALIStatus() { return 0; }
