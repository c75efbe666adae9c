// The bus monitor: frames the DALI interface heard on either bus arrive here
// on the serial reader thread. Each is decoded once, by the dali layer's
// decoder: the frames that matter to the main window go into the one-slot
// mailbox with their decoded target, DTR and STORE THE DTR AS FADE TIME update
// the bus object's mirror and fade-time cache as the panel's own frames do
// (the fade time taken as the gear take it, at most 15; one stored in a group
// or one device leaves every entry unknown that differs from it).
#include "DALIMonitorMailbox.h"
#include "LHostLoop.h"
#include "MdimoraAppData.h"

namespace {
// The commands of a group or broadcast frame, and of a frame to one device,
// that the main window reacts to.
bool bIsGroupCommand(u32 d) { return d <= DALI_ON_AND_STEP_UP || (d >= DALI_GO_TO_SCENE && d <= DALI_RESET); }
bool bIsShortCommand(u32 d) { return d <= DALI_ON_AND_STEP_UP || d == DALI_RESET; }
}  // namespace

void tagDALIMONITORMAILBOX::vPost(const tagDALIMONITORFRAME& frame) {
  std::lock_guard<std::mutex> lock(m_tLock);
  m_tFrame = frame;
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
  tagDALIMONITORFRAME f = {};
  f.i32Bus = bus ? 1 : 0;
  f.u16Kind = type;
  f.u32Frame = frame;
  if (type == DALI_HEARD_24BIT) {
    f.u8Forward = 1;
    f.i32Code = DALI_PSEUDO_DEVICE24;
    m_tDALIMonitorMailbox.vPost(f);
    return 0;
  }
  // Reserved special address bytes are no command at all.
  if (type != DALI_HEARD_16BIT || !bDALIDecodeFrame(static_cast<u16>(frame), &f.tFrame)) return 0;
  const tagDALIFRAME& t = f.tFrame;
  MDALIBusEx& busObj = f.i32Bus ? m_tDALIBusB : m_tDALIBusA;
  f.i32Code = t.bDirectArcPower ? DALI_PSEUDO_LEVEL : static_cast<i32>(t.u32Code);

  switch (t.eAddress) {
    case tagDALIFRAME::BROADCAST:
    case tagDALIFRAME::GROUP:
      f.u8Forward = 1;
      if (t.bDirectArcPower || bIsGroupCommand(t.u32Code))
        m_tDALIMonitorMailbox.vPost(f);
      else if (t.u32Code == DALI_STORE_DTR_AS_FADE_TIME)
        busObj.vNoteFadeTimeStored(t);
      break;
    case tagDALIFRAME::SHORT:
      if (t.bDirectArcPower || bIsShortCommand(t.u32Code))
        m_tDALIMonitorMailbox.vPost(f);
      else if (t.u32Code == DALI_STORE_DTR_AS_FADE_TIME)
        // One device got its own fade time: a recall that trusted another
        // fade time for it must send its own again.
        busObj.vNoteFadeTimeStored(t);
      break;
    case tagDALIFRAME::SPECIAL:
      // The special commands (INITIALISE, TERMINATE, ENABLE DEVICE TYPE, ...)
      // are no OFF or ON of any device; only DTR is kept.
      if (t.u32Code == DALI_DTR) busObj.vNoteDTR(static_cast<i32>(t.u8Data));
      break;
  }
  return 0;
}
