/*
 * Forwards a target's registration, timer and posting calls to theSystem, with the target itself
 * as the key; a sent message skips the queue and runs i64OnMessage before i64SendMsg returns.
 */
#include "MCmdTarget.h"

#include "MSystemMgr.h"

MCmdTarget::MCmdTarget() : m_i64Kind(MCMDTARGET_PLAIN), m_bRegistered(false), m_i64MsgFilter(0) {}

MCmdTarget::~MCmdTarget() {
  // Dialogs live on the stack: a timer entry or queued message left behind
  // would later be delivered to freed memory.
  if (MfwSystemAlive()) theSystem.vForgetTarget(this);
  m_bRegistered = false;
}

i64 MCmdTarget::i64OnMessage(u16, u16, i64) { return 0; }

bool MCmdTarget::bRegister() {
  m_bRegistered = theSystem.RegisterCommandTarget(this);
  return m_bRegistered;
}

// Returns false whether or not the target was registered, so the result says nothing about
// success.
bool MCmdTarget::bUnregister() {
  theSystem.UnregisterCommandTarget(this);
  m_bRegistered = false;
  return false;
}

i64 MCmdTarget::i64SendMsg(u16 msg, u16 wParam, i64 lParam) { return i64OnMessage(msg, wParam, lParam); }

int MCmdTarget::vPostMsg(u16 msg, u16 wParam, i64 lParam) {
  return theSystem.m_MsgQueue.Add(this, msg, wParam, lParam);
}

bool MCmdTarget::bSetTimer(u16 id, u32 ms) { return theSystem.SetTimer(this, id, ms); }

bool MCmdTarget::bKillTimer(u16 id) { return theSystem.KillTimer(this, id); }

u32 MCmdTarget::u32GetTimerPeriod(u16 id) { return theSystem.GetTimerPeriod(this, id); }
