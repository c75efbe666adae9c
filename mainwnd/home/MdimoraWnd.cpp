#include "MdimoraWnd.h"

#include "MSystemMgr.h"
#include "MdimoraAppData.h"

MdimoraWnd::MdimoraWnd() = default;
MdimoraWnd::~MdimoraWnd() = default;

bool MdimoraWnd::OnCreate() {
  MSkinableWnd::OnCreate();
  theSystem.SetTimer(this, TIMER_BUS_MONITOR, BUS_MONITOR_PERIOD_MS);
  // The standard main window runs the sequences; the emergency edition's does not.
  if (MdimoraAppData* data = ptGetAppData()) data->m_tSequencer.Init();
  return true;
}

bool MdimoraWnd::OnDestroy() {
  theSystem.KillTimer(this, TIMER_BUS_MONITOR);
  return MSkinableWnd::OnDestroy();
}

void MdimoraWnd::OnTimer(u16 id) {
  if (id != TIMER_BUS_MONITOR) {
    MSkinableWnd::OnTimer(id);
    return;
  }
  MdimoraAppData* data = ptGetAppData();
  tagDALIMONITORFRAME f;
  if (data && data->m_tDALIMonitorMailbox.bTake(f)) vDALICommandHandler(f.i32Bus, f.i32Code, f.u32Frame);
}

void MdimoraWnd::vRedrawSequenceComboBox(bool) {}

// The target of a heard 16-bit frame from its address byte: broadcast, group
// (A >> 1) & 15 or short address (A >> 1) & 63 of the bus it was heard on.
void MdimoraWnd::vDALICommandHandler(i32 bus, i32 code, u32 frame) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || code == 952) return;
  const u32 a = (frame >> 8) & 0xFF;
  int kind, addr;
  if ((a & 0xFE) == 0xFE) {
    kind = ADDR_BROADCAST;
    addr = 0;
  } else if ((a & 0xE0) == 0x80) {
    kind = ADDR_GROUP;
    addr = static_cast<int>((a >> 1) & 15);
  } else if (!(a & 0x80)) {
    kind = ADDR_SHORT;
    addr = static_cast<int>((a >> 1) & 63);
  } else {
    return;
  }
  data->vSetStatusFlagsAccordingCmd(static_cast<u32>(code), static_cast<int>(frame & 0xFF), bus ? 1 : 0, kind,
                                    addr, true);
}
