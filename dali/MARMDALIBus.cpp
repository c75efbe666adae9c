/*
 * Carries the encoder's hooks to the port. i32SendDALICommand leaves code, kind, instance and
 * flags in members; u32OnDALIOut picks the frame's width and prefix from them, and
 * u16OnGetDALIAnswer then uses the same members to decide whether the answer must first be
 * fetched. Both obey m_u8InitialiseMode, which u32OnDALIOut switches and which init, open, close
 * and cleanup clear.
 */
#include "MARMDALIBus.h"

#include "MDALICommand.h"

namespace {
// Frame types of u8DaliOut.
const u32 kNotSent = 0, kFrame16 = 1, kFrame24 = 2;
}  // namespace

MARMDALIBus::MARMDALIBus() : m_u8InitialiseMode(0), m_u32InitialiseCount(0) {}

MARMDALIBus::~MARMDALIBus() {}

bool MARMDALIBus::bInstallDALICmdHandler(DALICMDHANDLER handler) {
  return SetDALICmdHandler(m_u8Bus, handler);
}

bool MARMDALIBus::bOnDALIBusInit(bool) {
  m_u32InitialiseCount = 0;
  m_u8InitialiseMode = 0;
  return true;
}

bool MARMDALIBus::bOnDALIBusCleanupAndSave() {
  m_u8InitialiseMode = 0;
  return true;
}

bool MARMDALIBus::bOnDALIBusOpen(u8 bus) {
  bool r = bDaliPortOpen(bus);
  m_u8InitialiseMode = 0;
  m_u8Bus = bus;
  m_u8Open = r ? 1 : 0;
  return r;
}

bool MARMDALIBus::bOnDALIBusClose() {
  DALI_PortClose(m_u8Bus);
  m_u8InitialiseMode = 0;
  m_u8Open = 0;
  return true;
}

u32 MARMDALIBus::u32LinePrefix() const {
  return ((m_u32Flags & DALI_FLAG_LINE_E0) ? 0xE0u : static_cast<u32>(m_u8Line) << 5) | (m_u32Instance & 15);
}

u32 MARMDALIBus::u32OnDALIOut(u32 frame, bool) {
  const u32 code = m_u32CmdCode;
  const bool line = m_u8Line >= 1 && m_u8Line <= 7;
  if (m_u32Kind >= 2) return u8PortOut(frame, kNotSent);
  // Must come before the gear branch: raw frames have the gear kind, and its mask would cut them
  // to 16 bits.
  if (m_bRawFrame24) return u8PortOut(frame, kFrame24);

  if (m_u32Kind == DALI_KIND_GEAR) {
    u8 r;
    if (!line || m_u8InitialiseMode)
      r = u8PortOut(frame & 0xFFFF, kFrame16);
    else
      r = u8PortOut(u32LinePrefix() << 16 | (frame & 0xFFFF), kFrame24);
    // The form of this frame is decided; now track the addressing run.
    if (line) {
      if (code == DALI_INITIALISE) {
        // The mode changes after the second INITIALISE in a row has gone out, so both still carry
        // the line prefix and later gear frames go as plain 16 bits.
        if (++m_u32InitialiseCount > 1) m_u8InitialiseMode = 1;
      } else {
        m_u32InitialiseCount = 0;
      }
    }
    // Cleared after the send, so TERMINATE itself still goes out in the form of the phase it ends.
    if (code == DALI_TERMINATE) m_u8InitialiseMode = 0;
    return r;
  }

  // Ostra device: always a 24-bit frame.
  m_u32InitialiseCount = 0;
  u32 prefix;
  u32 payload = frame & 0xFFFF;
  if (m_u8InitialiseMode) {
    prefix = 0;
  } else if (!line) {
    prefix = (m_u32Instance & 15) + (code == 256 ? 0x10 : 0);
  } else {
    prefix = u32LinePrefix();
    if (m_u32Instance != 2) prefix += 0x10;
    if (code == 256) prefix += 0x10;
    if (m_u32Instance == 2 && code < 256) payload = frame & 0xFF;
  }
  return u8PortOut((prefix & 0xFF) << 16 | payload, kFrame24);
}

u16 MARMDALIBus::u16OnGetDALIAnswer() {
  if (m_u32Instance == 2 || m_u8Line == 0 || m_u8InitialiseMode || m_u32Kind > 1) return u16PortAnswer();
  if (!(m_u32Flags & DALI_FLAG_LINE_ANSWER) && !bDALICmdHasAnswer(m_u32CmdCode, static_cast<u8>(m_u32Kind)))
    return u16PortAnswer();
  // Fetch the answer from the line coupler.
  const u32 fetch = ((static_cast<u32>(m_u8Line) << 5) | 2) << 16;
  // Each fetch frame's outcome is the answer word read after it.
  (void)u8PortOut(fetch | 0x40, kFrame24);
  u16 a = u16PortAnswer();
  // Only a first answer byte of 0xFF leads to the second fetch; the result is read from the port
  // anew in either case.
  if ((a >> 8) == DALI_ANSWER && (a & 0xFF) == 0xFF) (void)u8PortOut(fetch | 0x41, kFrame24);
  return u16PortAnswer();
}

u8 MARMDALIBus::u8OnGetDALIAddress(u32 secondAddress) {
  for (const DALIBallast& b : m_aDALIBallast)
    if (b.m_u8ShortAddress != 255 && b.m_u8SecondAddress == secondAddress && b.m_u8DeviceType == 1)
      return b.m_u8ShortAddress & 63;
  return 255;
}
