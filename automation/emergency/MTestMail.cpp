#include "MTestMail.h"

#include <cstdio>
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
  // Said before the queue has it: the sender's thread may tell the outcome
  // at once, and nothing may come after that. A queue without room tells
  // its refusal through the callback, after this.
  MMailSettingsForm::vNoteHandedToSender(callback);
  return MMailQueue::tGet().bPost(std::move(job));
}

namespace {
// The status of the e-mail page: where the last mail (the test mail or a
// result mail) is, waiting for room in the sender's queue, handed to the
// sender (queued, maybe behind others, or on its way), and then what it came
// to; set on the mail sender's thread or the GUI thread and shown by the
// page's timer.
enum {
  STATUS_TEST_MAIL,
  STATUS_RESULT_MAIL,
  STATUS_RESULT_WAITING,
  STATUS_TEST_HANDED,
  STATUS_RESULT_HANDED
};
std::mutex g_mtxStatus;
int g_iStatusKind = STATUS_TEST_MAIL;
std::string g_strStatus;  // the sender's text for the two mail kinds
bool g_bStatusShown = false;
bool g_bStatusChanged = false;

void vSetStatus(int kind, const char* text) {
  std::lock_guard<std::mutex> lock(g_mtxStatus);
  g_iStatusKind = kind;
  g_strStatus = text ? text : "";
  g_bStatusShown = true;
  g_bStatusChanged = true;
}

// The sender's own texts in the current language; libcurl's stay as they are.
std::string strSenderText(const std::string& text) {
  return text == g_pszMailQueueFull ? strTestText(19123) : text;
}
}  // namespace

bool bMailSenderHasRoom() { return MMailQueue::tGet().bHasRoom(); }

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

void MMailSettingsForm::ResultCallback(int, const char* text) { vSetStatus(STATUS_TEST_MAIL, text); }

void MMailSettingsForm::ResultMailCallback(int, const char* text) { vSetStatus(STATUS_RESULT_MAIL, text); }

void MMailSettingsForm::vNoteResultMailWaiting(bool waiting) {
  std::fprintf(stderr,
               waiting ? "[mail] result mail waits: %s\n" : "[mail] result mail handed to the sender%s\n",
               waiting ? g_pszMailQueueFull : " after waiting");
  // Handed over, the status says so already (and may tell the outcome by now).
  if (waiting) vSetStatus(STATUS_RESULT_WAITING, nullptr);
}

void MMailSettingsForm::vNoteHandedToSender(MAILRESULTCALLBACK callback) {
  if (!callback) return;  // nobody follows this mail
  vSetStatus(callback == &MMailSettingsForm::ResultMailCallback ? STATUS_RESULT_HANDED : STATUS_TEST_HANDED,
             nullptr);
}

bool MMailSettingsForm::bTakeStatus(std::string* text) {
  int kind;
  std::string raw;
  bool shown;
  {
    std::lock_guard<std::mutex> lock(g_mtxStatus);
    if (!g_bStatusChanged) return false;
    g_bStatusChanged = false;
    kind = g_iStatusKind;
    raw = g_strStatus;
    shown = g_bStatusShown;
  }
  if (!text) return true;
  if (!shown) {
    text->clear();
  } else if (kind == STATUS_TEST_MAIL) {
    *text = strTestText(19120) + "\n" + strSenderText(raw);
  } else if (kind == STATUS_RESULT_MAIL) {
    *text = strTestText(19121) + "\n" + strSenderText(raw);
  } else if (kind == STATUS_TEST_HANDED) {
    *text = strTestText(19120) + "\n" + strTestText(19124);
  } else {
    *text = strTestText(19121) + "\n" + strTestText(kind == STATUS_RESULT_WAITING ? 19122 : 19124);
  }
  return true;
}

void MMailSettingsForm::vClearStatus() {
  std::lock_guard<std::mutex> lock(g_mtxStatus);
  g_strStatus.clear();
  g_bStatusShown = false;
  g_bStatusChanged = false;
}
