/*
 * Hands messages over in first-in, first-out order: Add writes to the slot after the head, GetMsg
 * steps the tail and returns that slot, and equal indices mean empty. Init has to run first;
 * without a ring, Add returns 0 and GetMsg null. Entries are blanked in place, not taken out, so
 * the reader also receives entries with code MFWMSG_DELETED and has to skip them.
 */
#include "MMsgQueue.h"

#include <new>

#include "MSystemMgr.h"

MMsgQueue::MMsgQueue() : m_i32Size(0), m_pRing(nullptr), m_i32Head(0), m_i32Tail(0) {}

MMsgQueue::~MMsgQueue() { delete[] m_pRing; }

void MMsgQueue::Init(int n) {
  delete[] m_pRing;
  m_pRing = n > 0 ? new (std::nothrow) tagMMSG[n]() : nullptr;
  m_i32Size = m_pRing ? n : 0;
  m_i32Head = m_i32Tail = 0;
}

int MMsgQueue::Add(MCmdTarget* target, u16 code, u16 wParam, i64 lParam) {
  if (!m_pRing) return 0;
  if (code == MFWMSG_TIMER || code == MFWMSG_PENMOVE || code == MFWMSG_REDRAW) {
    for (int i = m_i32Tail; i != m_i32Head;) {
      i = Next(i);
      tagMMSG& e = m_pRing[i];
      if (e.target != target || e.code != code || e.wParam != wParam) continue;
      if (code == MFWMSG_TIMER) return 0;
      e = tagMMSG{nullptr, MFWMSG_DELETED, 0, 0};
    }
  }
  // One slot stays unused, since head equal to tail already means empty: Init(8) gives room for 7
  // entries, and a further Add returns 0 without storing its message.
  int next = Next(m_i32Head);
  if (next == m_i32Tail) return 0;
  m_pRing[next] = tagMMSG{target, code, wParam, lParam};
  m_i32Head = next;
  return 1;
}

int MMsgQueue::Add(tagMMSG* msg) {
  if (!msg) return 0;
  return Add(msg->target, msg->code, msg->wParam, msg->lParam);
}

tagMMSG* MMsgQueue::GetMsg() {
  if (!m_pRing || bIsEmpty()) return nullptr;
  m_i32Tail = Next(m_i32Tail);
  return &m_pRing[m_i32Tail];
}

int MMsgQueue::DeleteMsg(MCmdTarget* target) {
  for (int i = m_i32Tail; m_pRing && i != m_i32Head;) {
    i = Next(i);
    tagMMSG& e = m_pRing[i];
    if (e.target == target) {
      e.target = nullptr;
      e.code = MFWMSG_DELETED;
      e.wParam = 0;
    }
  }
  return 1;
}

bool MMsgQueue::bHas(const MCmdTarget* target, u16 code) const {
  for (int i = m_i32Tail; m_pRing && i != m_i32Head;) {
    i = Next(i);
    if (m_pRing[i].target == target && m_pRing[i].code == code) return true;
  }
  return false;
}

int MfwPostMessage(u16 code, u16 wParam, i64 lParam) {
  return theSystem.m_MsgQueue.Add(nullptr, code, wParam, lParam);
}
