// The main window of the application modes 0 to 2 (the home screen). It polls
// the bus monitor's mailbox every 50 ms and reacts to the frames heard on the
// buses on the GUI thread.
#pragma once
#include "MSkinableWnd.h"

class MdimoraWnd : public MSkinableWnd {
 public:
  enum { TIMER_BUS_MONITOR = 1235, BUS_MONITOR_PERIOD_MS = 50 };

  MdimoraWnd();
  ~MdimoraWnd() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;

  // Shows the active sequence in the home screen's sequence selector.
  void vRedrawSequenceComboBox(bool redraw);
  // One frame taken from the mailbox: the status flags follow what was heard.
  virtual void vDALICommandHandler(i32 bus, i32 code, u32 frame);
};
