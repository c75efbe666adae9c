#include "MdimoraWnd.h"

#include "MSystemMgr.h"
#include "MdimoraAppData.h"

MdimoraWnd::MdimoraWnd() = default;
MdimoraWnd::~MdimoraWnd() = default;

bool MdimoraWnd::OnCreate() {
  MSkinableWnd::OnCreate();
  theSystem.SetTimer(this, TIMER_BUS_MONITOR, BUS_MONITOR_PERIOD_MS);
  // The standard main window runs the sequences; the emergency edition's does not.
  if (MdimoraAppData* data = ptGetAppData()) {
    data->m_tSequencer.Init();
    data->m_tSequencer.vSetTickHook(MSequenceStatus::vOnSequencerTick, &m_tSequenceStatus);
  }
  return true;
}

bool MdimoraWnd::OnDestroy() {
  theSystem.KillTimer(this, TIMER_BUS_MONITOR);
  if (MdimoraAppData* data = ptGetAppData()) data->m_tSequencer.vSetTickHook(nullptr, nullptr);
  return MSkinableWnd::OnDestroy();
}

void MdimoraWnd::OnTimer(u16 id) {
  if (id != TIMER_BUS_MONITOR) {
    MSkinableWnd::OnTimer(id);
    return;
  }
  MdimoraAppData* data = ptGetAppData();
  tagDALIMONITORFRAME f;
  if (data && data->m_tDALIMonitorMailbox.bTake(f)) vDALICommandHandler(f.i32Bus, f.i32Code, f.u32Frame, f.u8Forward);
}

void MdimoraWnd::vRedrawSequenceComboBox(bool redraw) { m_tSequenceStatus.vRedrawSequenceComboBox(redraw); }

void MdimoraWnd::vDALICommandHandler(i32 bus, i32 code, u32 frame, u8 forward) {
  m_tBusMonitor.vDALICommandHandler(static_cast<u32>(bus), static_cast<u32>(code), frame, forward);
}
