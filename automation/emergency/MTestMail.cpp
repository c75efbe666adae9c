#include "MTestMail.h"

#include <mutex>

#include "MMailQueue.h"
#include "MTestReport.h"

bool bSendTestMail(MTestReport& report, const tagMailSettings& s, const char* subject,
                   MAILRESULTCALLBACK callback) {
  tagMailJob job;
  job.strBody = report.strGetTestResult(REPORT_NEWEST_PER_DEVICE, 0);
  job.strSubject = report.strMailSubject(subject);
  job.strTo = s.strTo;
  job.strFrom = s.strFrom;
  job.strServer = s.strServer;
  job.strUser = s.strUser;
  job.strPassword = s.strPassword;
  job.pfnCallback = callback;
  return MMailQueue::tGet().bPost(std::move(job));
}

namespace {
std::mutex g_mtxStatus;
std::string g_strStatus;
bool g_bStatusChanged = false;
}  // namespace

void MMailSettingsForm::vLoad(const tagMailSettings& s) {
  m_bIfOk = (s.u32Flags & 1) != 0;
  m_bIfFailed = (s.u32Flags & 2) != 0;
  m_bAlsoCommunication = (s.u32Flags & 4) != 0;
  m_strTo = s.strTo;
  m_strFrom = s.strFrom;
  m_strServer = s.strServer;
  m_strUser = s.strUser;
  m_strPassword = s.strPassword;
}

bool MMailSettingsForm::bUpdate(tagMailSettings* s) const {
  bool changed = false;
  const u32 flags =
      (s->u32Flags & ~7u) | (m_bIfOk ? 1u : 0) | (m_bIfFailed ? 2u : 0) | (m_bAlsoCommunication ? 4u : 0);
  if (flags != s->u32Flags) {
    s->u32Flags = flags;
    changed = true;
  }
  auto take = [&changed](std::string& stored, const std::string& shown) {
    // Each text holds at most 199 characters.
    const std::string v = shown.substr(0, 199);
    if (v != stored) {
      stored = v;
      changed = true;
    }
  };
  take(s->strTo, m_strTo);
  take(s->strFrom, m_strFrom);
  take(s->strServer, m_strServer);
  take(s->strUser, m_strUser);
  take(s->strPassword, m_strPassword);
  return changed;
}

void MMailSettingsForm::ResultCallback(int, const char* text) {
  std::lock_guard<std::mutex> lock(g_mtxStatus);
  g_strStatus = std::string("Send test mail:\n") + (text ? text : "");
  g_bStatusChanged = true;
}

bool MMailSettingsForm::bTakeStatus(std::string* text) {
  std::lock_guard<std::mutex> lock(g_mtxStatus);
  if (!g_bStatusChanged) return false;
  g_bStatusChanged = false;
  if (text) *text = g_strStatus;
  return true;
}

void MMailSettingsForm::vClearStatus() {
  std::lock_guard<std::mutex> lock(g_mtxStatus);
  g_strStatus.clear();
  g_bStatusChanged = false;
}
