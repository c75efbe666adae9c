// The bus monitor: frames the DALI interface heard on either bus arrive here
// on the serial reader thread. Only a few words are copied: the frames that
// matter to the main window go into the one-slot mailbox, DTR and STORE THE DTR
// AS FADE TIME update the bus object's mirror and fade-time cache (a fade time
// stored in a group or one device leaves the broadcast entry unknown).
#include "DALIMonitorMailbox.h"
#include "LHostLoop.h"
#include "MdimoraAppData.h"

namespace {
enum { FRAME_24BIT = 6, FRAME_16BIT = 7 };
enum { CODE_DIRECT_LEVEL = 999, CODE_24BIT = 952, CMD_STORE_DTR_AS_FADE = 46, ADDR_DTR = 0xA3 };

bool bIsGroupCommand(u32 d) { return d <= 8 || (d >= 16 && d <= 32); }
bool bIsShortCommand(u32 d) { return d <= 8 || d == 32; }
}  // namespace

void tagDALIMONITORMAILBOX::vPost(i32 bus, u8 forward, i32 code, u32 frame) {
  std::lock_guard<std::mutex> lock(m_tLock);
  m_tFrame = {forward, bus, code, frame};
  u8Pending = 1;
  // Under the lock, so that a taker that has just unhooked is never called.
  if (m_pfnTaker) vHostRunInNextPass(m_pfnTaker, m_pTakerCtx);
}

void tagDALIMONITORMAILBOX::vSetTakerHook(void (*fn)(void*), void* ctx) {
  std::lock_guard<std::mutex> lock(m_tLock);
  if (m_pTakerCtx && m_pTakerCtx != ctx) vHostCancelRunInNextPass(m_pTakerCtx);
  m_pfnTaker = fn;
  m_pTakerCtx = fn ? ctx : nullptr;
  if (!fn && ctx) vHostCancelRunInNextPass(ctx);
}

bool tagDALIMONITORMAILBOX::bTake(tagDALIMONITORFRAME& out) {
  std::lock_guard<std::mutex> lock(m_tLock);
  if (!u8Pending) return false;
  u8Pending = 0;
  out = m_tFrame;
  return true;
}

bool tagDALIMONITORMAILBOX::bPending() {
  std::lock_guard<std::mutex> lock(m_tLock);
  return u8Pending != 0;
}

tagDALIMONITORFRAME tagDALIMONITORMAILBOX::tLast() {
  std::lock_guard<std::mutex> lock(m_tLock);
  return m_tFrame;
}

i32 MdimoraAppData::i32DALICmdHandlerBusA(u16 type, u32 frame) {
  return static_cast<i32>(ui32DALICmdHandler(0, type, frame));
}
i32 MdimoraAppData::i32DALICmdHandlerBusB(u16 type, u32 frame) {
  return static_cast<i32>(ui32DALICmdHandler(1, type, frame));
}

u32 MdimoraAppData::ui32DALICmdHandler(u32 bus, u16 type, u32 frame) {
  MdimoraAppData* data = ptGetAppData();
  return data ? data->u32OnMonitorFrame(bus, type, frame) : 0;
}

u32 MdimoraAppData::u32OnMonitorFrame(u32 bus, u16 type, u32 frame) {
  if (m_bDeviceSearchActive.load()) return 1;
  const i32 b = bus ? 1 : 0;
  if (type == FRAME_24BIT) {
    m_tDALIMonitorMailbox.vPost(b, 1, CODE_24BIT, frame);
    return 0;
  }
  if (type != FRAME_16BIT) return 0;

  const u32 a = (frame >> 8) & 0xFF;
  const u32 d = frame & 0xFF;
  const bool command = (a & 1) != 0;
  MDALIBusEx& busObj = b ? m_tDALIBusB : m_tDALIBusA;

  if ((a & 0xFE) == 0xFE || (a & 0xE0) == 0x80) {
    // Broadcast or group.
    if (!command) {
      m_tDALIMonitorMailbox.vPost(b, 1, CODE_DIRECT_LEVEL, frame);
    } else if (bIsGroupCommand(d)) {
      m_tDALIMonitorMailbox.vPost(b, 1, static_cast<i32>(d), frame);
    } else if (d == CMD_STORE_DTR_AS_FADE) {
      const u8 group = (a & 0xE0) == 0x80 ? static_cast<u8>((a >> 1) & 15) : 255;
      busObj.SetLastFadeTime(group, busObj.m_u8DTRMirror.load() & 0xFF);
    }
    return 0;
  }
  if (a == ADDR_DTR) {
    busObj.m_u8DTRMirror.store(static_cast<i32>(d));
    return 0;
  }
  // Only an address byte with bit 7 clear names a short address; the special
  // commands (INITIALISE, TERMINATE, ENABLE DEVICE TYPE, ...) are no OFF or ON
  // of any device.
  if (a & 0x80) return 0;
  if (!command)
    m_tDALIMonitorMailbox.vPost(b, 0, CODE_DIRECT_LEVEL, frame);
  else if (bIsShortCommand(d))
    m_tDALIMonitorMailbox.vPost(b, 0, static_cast<i32>(d), frame);
  else if (d == CMD_STORE_DTR_AS_FADE)
    // One device got its own fade time: a broadcast recall must send it again.
    busObj.vForgetBroadcastFadeTime();
  return 0;
}
