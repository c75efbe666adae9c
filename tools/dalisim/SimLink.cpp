// The link faults of the simulated interface: the pseudo-terminal hung up and
// brought back behind the same path, an interface that falls silent, and one
// not plugged in at all.
#include <errno.h>
#include <unistd.h>

#include <cstring>

#include "DaliSim.h"

bool CDaliSim::bLink(const std::string& path, std::string* err) {
  m_strLinkPath = path;
  unlink(path.c_str());
  if (m_bAbsent) return true;  // made when it is plugged in
  if (symlink(m_strSlavePath.c_str(), path.c_str()) != 0) {
    if (err) *err = "cannot link " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

void CDaliSim::vHangUp() {
  // Closing the master side hangs up every open slave descriptor: the panel's
  // reads fail from then on.
  vStop();
  if (!m_strLinkPath.empty()) unlink(m_strLinkPath.c_str());
}

bool CDaliSim::bComeBack(std::string* err) {
  if (m_bRunning) return true;
  const u64 started = m_u64StartUs;
  if (!bStart(err)) return false;
  {
    std::lock_guard<std::mutex> lk(m_mtx);
    m_u64StartUs = started;  // the log's times go on
  }
  return m_strLinkPath.empty() || bLink(m_strLinkPath, err);
}

void CDaliSim::vSetSilent(bool silent) {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_bSilent = silent;
}

void CDaliSim::vSetAbsent(bool absent) {
  m_bAbsent = absent;
  if (m_strLinkPath.empty()) return;
  if (absent) {
    unlink(m_strLinkPath.c_str());
    return;
  }
  if (m_bRunning) bLink(m_strLinkPath, nullptr);
}
