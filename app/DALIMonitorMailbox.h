// The one-slot mailbox of the bus monitor: the last frame heard on a bus that
// matters to the main window. The serial reader thread posts, the GUI thread
// takes; a small lock keeps the record of one frame together, and the newest
// frame wins.
#pragma once
#include <mutex>

#include "LTypes.h"
#include "MDALICommand.h"

// One frame heard, as the bus monitor recorded it: decoded once, on the
// reader thread, so the main window reads its target from tFrame.
struct tagDALIMONITORFRAME {
  u8 u8Forward;         // 1 = group, broadcast or 24-bit frame (a candidate for repeating)
  i32 i32Bus;           // 0 bus A, 1 bus B
  i32 i32Code;          // DALI command 0-8 or 16-32, DALI_PSEUDO_LEVEL for direct arc power,
                        // DALI_PSEUDO_DEVICE24 for a 24-bit frame
  u32 u32Frame;         // as heard; address byte << 8 | data byte for a 16-bit frame
  u16 u16Kind;          // DALI_HEARD_16BIT or DALI_HEARD_24BIT
  tagDALIFRAME tFrame;  // a 16-bit frame taken apart: target, address, command, data byte
};

class tagDALIMONITORMAILBOX {
 public:
  // Reader thread: replaces whatever waits and has the taker's hook run on
  // the GUI thread in the next pass of the system loop, which it wakes.
  void vPost(const tagDALIMONITORFRAME& frame);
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
  tagDALIMONITORFRAME m_tFrame = {};
};
