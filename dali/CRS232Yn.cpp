#include "CRS232Yn.h"

#include <cstring>

namespace {
// A partly received frame is dropped when no byte followed for this long, so
// that a lost byte cannot swallow the next answer.
const i64 kByteGapMs = 50;
// The longest a sender waits for the reader to hand on the frames it read.
const i64 kHandOnWaitMs = 100;
}  // namespace

CRS232Yn::CRS232Yn()
    : m_u32ResetGen(0),
      m_u32SeenGen(0),
      m_i64LastByteMs(0),
      m_i32Result(1),
      m_pSending(nullptr),
      m_bLastTimedOut(false),
      m_tRequest{},
      m_tAnswer{},
      m_i32AnswerResult(1),
      m_bAnswerFilled(false),
      m_bAwaiting(false),
      m_u32NotHandedOn(0) {}

CRS232Yn::~CRS232Yn() { bClosePort(); }

bool CRS232Yn::bSendFrame(const YnFRAME* frame, bool wait, u32 timeoutMs) {
  u8 wire[YN_MAX_WIRE];
  u32 n = u32YnBuildFrame(*frame, wire);
  m_u32ResetGen.fetch_add(1);
  m_pSending = frame;  // armed as the awaited request under the answer lock
  bool r = bWrite(wire, n, wait, timeoutMs);
  m_pSending = nullptr;
  if (wait) {
    {
      // The wait is over: nothing fills the answer slot any more.
      std::lock_guard<std::mutex> lk(mtxAnswer());
      m_bAwaiting = false;
      m_bLastTimedOut = !m_bAnswerFilled;
    }
    vAwaitHandedOn();
  }
  return r;
}

bool CRS232Yn::bSendAndReceiveFrame(YnFRAME* frame, u32 timeoutMs) {
  bool arrived = bSendFrame(frame, true, timeoutMs);
  std::lock_guard<std::mutex> lk(mtxAnswer());
  if (!arrived || !m_bAnswerFilled) return false;
  frame->u8Cmd = m_tAnswer.u8Cmd;
  frame->u8Len = m_tAnswer.u8Len;
  memcpy(frame->au8Data, m_tAnswer.au8Data, m_tAnswer.u8Len);
  return m_i32AnswerResult == CYnParser::RESULT_VALID;
}

void CRS232Yn::vOnArmAnswer(bool wait) {
  m_bAnswerFilled = false;
  m_bAwaiting = wait && m_pSending;
  if (m_bAwaiting) m_tRequest = *m_pSending;
}

bool CRS232Yn::bIsAnswerFrame(const YnFRAME& /*request*/, const YnFRAME& /*frame*/, i32 /*result*/) const {
  return true;
}

void CRS232Yn::vOnYnFrameReceived(const YnFRAME& /*frame*/) {}

bool CRS232Yn::bTakeAnswer(const YnFRAME& frame, i32 result) {
  std::lock_guard<std::mutex> lk(mtxAnswer());
  if (!m_bAwaiting || m_bAnswerFilled || !bIsAnswerFrame(m_tRequest, frame, result)) return false;
  m_tAnswer = frame;
  m_i32AnswerResult = result;
  m_bAnswerFilled = true;
  vSetAnswerArrivedLocked();
  return true;
}

void CRS232Yn::vFrameDone(void* ctx, const YnFRAME& frame, i32 result) {
  CRS232Yn* self = static_cast<CRS232Yn*>(ctx);
  self->m_i32Result = result;
  const bool valid = result == CYnParser::RESULT_VALID;
  if (self->bWriterReads()) {
    // The sender's own read: its answer ends its wait at once; any other
    // frame (one heard on a bus) goes to the reader to be handed on.
    if (self->bTakeAnswer(frame, result)) {
      if (valid) self->vOnYnFrameReceived(frame);  // before the wait ends, on this thread
      return;
    }
    self->vOnFrameNotTaken(frame, result);
    if (!valid) return;
    {
      std::lock_guard<std::mutex> lk(self->m_mtxRead);
      self->m_atRead.push_back(frame);
      ++self->m_u32NotHandedOn;
    }
    self->vWakeReader();
    return;
  }
  // The reader's own read: the frame is handed on before it ends the
  // sender's wait.
  if (valid) self->vOnYnFrameReceived(frame);
  if (!self->bTakeAnswer(frame, result)) self->vOnFrameNotTaken(frame, result);
}

void CRS232Yn::vOnReaderTurn() {
  std::deque<YnFRAME> read;
  {
    std::lock_guard<std::mutex> lk(m_mtxRead);
    if (m_atRead.empty()) return;
    read.swap(m_atRead);
  }
  for (const YnFRAME& f : read) vOnYnFrameReceived(f);
  std::lock_guard<std::mutex> lk(m_mtxRead);
  m_u32NotHandedOn -= static_cast<u32>(read.size());
  if (!m_u32NotHandedOn) m_cvRead.notify_all();
}

void CRS232Yn::vAwaitHandedOn() {
  // Normally done long before: the reader was woken for each frame. Bounded,
  // so that a reader held up in a receiver never holds the sender for long.
  std::unique_lock<std::mutex> lk(m_mtxRead);
  m_cvRead.wait_for(lk, std::chrono::milliseconds(kHandOnWaitMs), [this] { return m_u32NotHandedOn == 0; });
}

i32 CRS232Yn::i32YnFrameHandler(const u8* bytes, i32 count) {
  if (count < 1) return 1;
  return m_tParser.i32Feed(bytes, count, &CRS232Yn::vFrameDone, this);
}

bool CRS232Yn::bOnReceive(const u8* data, i32 count) {
  u32 gen = m_u32ResetGen.load();
  if (gen != m_u32SeenGen) {
    // A new request went out: whatever partial frame we hold is stale.
    m_u32SeenGen = gen;
    m_tParser.vReset();
  }
  m_i64LastByteMs = i64ReaderNowMs();
  i32YnFrameHandler(data, count);
  return true;  // the answer slot wakes the sender itself
}

i32 CRS232Yn::i32MsToReceiveDeadline() {
  if (!m_tParser.bInFrame()) return -1;
  return i32MsUntil(m_i64LastByteMs + kByteGapMs);
}

void CRS232Yn::vOnReceiveIdle() {
  if (m_tParser.bInFrame() && i64ReaderNowMs() - m_i64LastByteMs >= kByteGapMs) m_tParser.vReset();
}
