/*
 * Runs gpe-conf's time page as a host command, through one shared panel object that remembers the
 * last run.
 */
#include "CTimePanel.h"

#include "LDevice.h"
#include "LHost.h"
#include "LTime.h"

void CTimePanel::OpenDialog() {
  // The unsigned difference stays right when the tick wraps; 1499 ms still blocks, 1500 does not.
  if (m_bStarted && LTime::getTickCount() - m_u32LastStart < 1500u) return;
  vSystemReturnHandling(HostRunCommand({"gpe-conf", "time"}));
  m_u32LastStart = LTime::getTickCount();
  m_bStarted = true;
}

CTimePanel& GetTimePanel() {
  static CTimePanel s_panel;
  return s_panel;
}
