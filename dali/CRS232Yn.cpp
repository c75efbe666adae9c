#include "CRS232Yn.h"

#include <cstring>

namespace {
// A partly received frame is dropped when no byte followed for this long, so
// that a lost byte cannot swallow the next answer.
const i64 kByteGapMs = 50;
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
      m_bAwaiting(false) {}

CRS232Yn::~CRS232Yn() { bClosePort(); }

bool CRS232Yn::bSendFrame(const YnFRAME* frame, bool wait, u32 timeoutMs) {
  u8 wire[YN_MAX_WIRE];
  u32 n = u32YnBuildFrame(*frame, wire);
  m_u32ResetGen.fetch_add(1);
  m_pSending = frame;  // armed as the awaited request under the answer lock
  bool r = bWrite(wire, n, wait, timeoutMs);
  m_pSending = nullptr;
  return r;
}

bool CRS232Yn::bSendAndReceiveFrame(YnFRAME* frame, u32 timeoutMs) {
  bool arrived = bSendFrame(frame, true, timeoutMs);
  std::lock_guard<std::mutex> lk(mtxAnswer());
  m_bAwaiting = false;
  m_bLastTimedOut = !m_bAnswerFilled;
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

void CRS232Yn::vFrameDone(void* ctx, const YnFRAME& frame, i32 result) {
  CRS232Yn* self = static_cast<CRS232Yn*>(ctx);
  self->m_i32Result = result;
  if (result == CYnParser::RESULT_VALID) self->vOnYnFrameReceived(frame);
  {
    std::lock_guard<std::mutex> lk(self->mtxAnswer());
    if (self->m_bAwaiting && !self->m_bAnswerFilled &&
        self->bIsAnswerFrame(self->m_tRequest, frame, result)) {
      self->m_tAnswer = frame;
      self->m_i32AnswerResult = result;
      self->m_bAnswerFilled = true;
      self->vSetAnswerArrivedLocked();
      return;
    }
  }
  self->vOnFrameNotTaken(frame, result);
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

i32 CRS232Yn::i32MsToReaderDeadline() {
  if (!m_tParser.bInFrame()) return -1;
  return i32MsUntil(m_i64LastByteMs + kByteGapMs);
}

void CRS232Yn::vOnReceiveIdle() {
  if (m_tParser.bInFrame() && i64ReaderNowMs() - m_i64LastByteMs >= kByteGapMs) m_tParser.vReset();
}
