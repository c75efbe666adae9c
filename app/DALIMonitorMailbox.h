// The one-slot mailbox of the bus monitor: the last frame heard on a bus that
// matters to the main window. The serial reader thread posts, the GUI thread
// takes; a small lock keeps bus, code and frame of one frame together, and the
// newest frame wins.
#pragma once
#include <mutex>

#include "LTypes.h"

struct tagDALIMONITORFRAME {
  u8 u8Forward;  // 1 = group, broadcast or 24-bit frame (a candidate for repeating)
  i32 i32Bus;    // 0 bus A, 1 bus B
  i32 i32Code;   // DALI command 0-8 or 16-32, 999 direct arc power, 952 24-bit frame
  u32 u32Frame;  // address byte << 8 | data byte for a 16-bit frame
};

class tagDALIMONITORMAILBOX {
 public:
  // Reader thread: replaces whatever waits and has the taker's hook run on
  // the GUI thread in the next pass of the system loop, which it wakes.
  void vPost(i32 bus, u8 forward, i32 code, u32 frame);
  // GUI thread: who takes the frames (the main window), as fn(ctx) run at
  // the start of the pass after each post; null: nobody, and whatever the
  // last hook still had waiting is forgotten.
  void vSetTakerHook(void (*fn)(void*), void* ctx);
  // GUI thread: when a frame waits, copies it out, clears the pending flag and
  // returns true.
  bool bTake(tagDALIMONITORFRAME& out);
  bool bPending();
  // A consistent copy of the last frame recorded (taken or not).
  tagDALIMONITORFRAME tLast();

  // Routing of the main window: 0 A to B, 1 B to A, 2 both ways, 3 off. GUI
  // thread only; the reader thread never touches it.
  u16 m_u16DALIRouting = 0;

 private:
  std::mutex m_tLock;
  void (*m_pfnTaker)(void*) = nullptr;
  void* m_pTakerCtx = nullptr;
  u8 u8Pending = 0;
  tagDALIMONITORFRAME m_tFrame = {0, 0, 0, 0};
};
