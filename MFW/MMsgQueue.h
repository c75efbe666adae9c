// The framework's message queue: a fixed ring that never allocates after
// Init. Timer messages are never waiting twice for one target and id; bursts
// of pen moves and redraws collapse onto their newest entry.
#pragma once
#include "MCmdTarget.h"

struct tagMMSG {
  MCmdTarget* target;  // null: a system message, routed by the system manager
  u16 code;
  u16 wParam;
  i64 lParam;
};

class MMsgQueue {
 public:
  MMsgQueue();
  ~MMsgQueue();
  void Init(int n);
  int Add(MCmdTarget* target, u16 code, u16 wParam, i64 lParam);
  int Add(tagMMSG* msg);
  // The next entry, or null when empty. Points into the ring: valid until
  // the slot is reused.
  tagMMSG* GetMsg();
  int DeleteMsg(MCmdTarget* target);
  // Whether a message of this code to this target waits in the queue.
  bool bHas(const MCmdTarget* target, u16 code) const;
  // Whether no entry waits (an entry deleted in place still takes its slot).
  bool bIsEmpty() const { return m_i32Tail == m_i32Head; }

  i32 m_i32Size;
  tagMMSG* m_pRing;
  i32 m_i32Head;  // index of the newest entry
  i32 m_i32Tail;  // index of the entry taken last

  MMsgQueue(const MMsgQueue&) = delete;
  MMsgQueue& operator=(const MMsgQueue&) = delete;

 private:
  int Next(int i) const { return i + 1 >= m_i32Size ? 0 : i + 1; }
};

// Posts a system message (no target); the platform's pen and key input.
int MfwPostMessage(u16 code, u16 wParam, i64 lParam);
