/*
 * Fills a simulated bus with unaddressed gear and stands in for the port beneath the command
 * encoder. u8PortOut runs each frame on the CSimBus at the current bus time, turns the result into
 * an answer code and logs it; tFrames and nFramesWith read that log. The CSimBus is held by
 * pointer and must outlive the object.
 */
#include "SimCommission.h"

#include <cstdio>

#include "LDALI.h"

void vSimAddSearchGear(CSimBus& bus, size_t n, u32 seed, const std::vector<u8>& types) {
  u32 x = seed ? seed : 0x9E3779B9u;
  for (size_t i = 0; i < n; ++i) {
    tagSimGear g;
    g.u8Short = 255;
    g.u8DeviceType = types.empty() ? 6 : types[i % types.size()];
    if (g.u8DeviceType == 8) g.u8ColourFeatures = 0x02;
    // One generator step per gear (LCG), so each gear has a seed of its own.
    x = x * 1664525u + 1013904223u;
    // Setting bit 0 keeps the seed from being 0, which the gear's generator would replace with a
    // shared fallback.
    g.u32RandomSeed = x | 1;
    g.u32Random = 0xFFFFFF;
    bus.m_atGear.push_back(g);
  }
}

CSimDirectBus::CSimDirectBus(CSimBus* sim, u8 bus, const tagSimTiming& timing)
    : m_pSim(sim), m_tTiming(timing) {
  m_u8Bus = bus;
  m_u8Open = 1;
}

u8 CSimDirectBus::u8PortOut(u32 frame, u32 type) {
  if (type != 1 && type != 2) {
    // A refused type uses no bus time and leaves no log entry.
    m_u16Answer = DALI_INVALID_OR_NOT_SENT << 8;
    return DALI_INVALID_OR_NOT_SENT;
  }
  const int bits = type == 1 ? 16 : 24;
  // Frames follow each other well inside the send-twice window.
  const tagSimResult r = m_pSim->tFrame(frame, bits, m_u64BusUs / 1000);
  m_u64BusUs += bits == 24 ? m_tTiming.u32Forward24Us : m_tTiming.u32Forward16Us;
  u8 status = 0;
  u8 code = DALI_SENT_NO_ANSWER;
  u8 byte = 0;
  if (r.bAnswerExpected) {
    // Charged even if nobody answers, since the sender has to wait for the answer anyway.
    m_u64BusUs += m_tTiming.u32SettleUs + m_tTiming.u32BackwardUs;
    if (r.iAnswers == 0) {
      status = 1;
      code = DALI_NO_BACKWARD_FRAME;
    } else if (r.bCollision) {
      status = 3;
      code = DALI_INVALID_OR_NOT_SENT;
    } else if (r.bGarbled) {
      status = 8;
      code = DALI_GARBLED_ANSWER;
    } else {
      status = 2;
      code = DALI_ANSWER;
      byte = r.u8Answer;
    }
  }
  ++m_u64Frames;
  if (m_bKeepLog)
    m_atLog.push_back(
        tagSimLogEntry{m_u64BusUs / 1000, m_u8Bus, bits, frame, false, status, byte, r.strText});
  // Code in the high byte, answer in the low one; u16PortAnswer returns this until the next frame.
  m_u16Answer = static_cast<u16>(code << 8 | byte);
  return code;
}

std::string CSimDirectBus::tFrames(size_t from) const {
  std::string s;
  char b[12];
  for (size_t i = from; i < m_atLog.size(); ++i) {
    const tagSimLogEntry& e = m_atLog[i];
    snprintf(b, sizeof b, e.iBits == 24 ? "%06X" : "%04X", e.u32Frame);
    if (!s.empty()) s += ' ';
    s += b;
  }
  return s;
}

size_t CSimDirectBus::nFramesWith(u8 highByte, size_t from) const {
  size_t n = 0;
  for (size_t i = from; i < m_atLog.size(); ++i)
    if (m_atLog[i].iBits == 16 && (m_atLog[i].u32Frame >> 8) == highByte) ++n;
  return n;
}
