// The main window of the application modes 0 to 2 (the home screen). It polls
// the bus monitor's mailbox every 50 ms and reacts to the frames heard on the
// buses on the GUI thread.
#pragma once
#include "BusMonitorReactions.h"
#include "MSkinableWnd.h"
#include "SequenceStatus.h"

class MdimoraWnd : public MSkinableWnd, public MHomeScreenHost {
 public:
  enum { TIMER_BUS_MONITOR = 1235, BUS_MONITOR_PERIOD_MS = 50 };

  MdimoraWnd();
  ~MdimoraWnd() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;

  // Shows the active sequence in the home screen's sequence selector.
  void vRedrawSequenceComboBox(bool redraw);
  // One frame taken from the mailbox (the bus-monitor reactions).
  virtual void vDALICommandHandler(i32 bus, i32 code, u32 frame, u8 forward);

  // The home screen as the bus-monitor reactions and the sequence status see it.
  MSkinableWnd* ptGetHomeWnd() override { return this; }
  u32 u32GetCurLayout() override { return m_u32CurLayout; }
  void vRecomposeLayout() override {}

  u32 m_u32CurLayout = 0;
  MSequenceStatus m_tSequenceStatus{*this};
  MBusMonitorReactions m_tBusMonitor{*this, m_tSequenceStatus};
};
