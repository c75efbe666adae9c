// The result mail and the logic of the e-mail settings: the newest result of
// each unit sent as a mail through the SMTP sender, and the settings page's
// values (send conditions, addresses, server, login) with its status text.
#pragma once
#include <string>

#include "LTypes.h"
#include "SMTPMail.h"

class MTestReport;

// The five mail texts of the data model (recipient, sender, SMTP server,
// login, password) and the send conditions.
struct tagMailSettings {
  u32 u32Flags =
      0;  // bit 0 mail when no unit is faulty, bit 1 when a unit is, bit 2 also after communication tests
  std::string strTo, strFrom, strServer, strUser, strPassword;
};

// Builds the report of the newest entry per device (its own copy) and hands
// it with the subject (null: the friendly name and the last result) to the
// mail queue, which sends it off the GUI thread; the callback runs on the
// sender's thread. False when the queue was full (the callback has been told).
bool bSendTestMail(MTestReport& report, const tagMailSettings& settings, const char* subject,
                   MAILRESULTCALLBACK callback);

// The mail sender would take a mail now (its queue is not full).
bool bMailSenderHasRoom();

// The e-mail settings page's logic: the values its controls show, which of
// them is enabled, what leaving the page stores, and the status text of the
// test mail, which the page's 500 ms timer shows once it has changed.
class MMailSettingsForm {
 public:
  // The controls take the stored values.
  void vLoad(const tagMailSettings& stored);
  // "also for communication test" is enabled only while "if test failed" is
  // checked; its own check keeps its value until the page is left.
  bool bCommunicationCheckEnabled() const { return m_bIfFailed; }
  // The page's values into the stored ones; true when anything changed (the
  // caller then stores the whole configuration).
  bool bUpdate(tagMailSettings* stored) const;

  bool m_bIfOk = false, m_bIfFailed = false, m_bAlsoCommunication = false;
  std::string m_strTo, m_strFrom, m_strServer, m_strUser, m_strPassword;

  // The result of the test mail: "Send test mail:\n" and libcurl's text.
  static void ResultCallback(int ok, const char* text);
  // The result of a result mail: "Result mail:\n" and libcurl's text.
  static void ResultMailCallback(int ok, const char* text);
  // A result mail waits for room in the mail sender (the status says so),
  // or has been handed to it after waiting; the trace gets one line.
  static void vNoteResultMailWaiting(bool waiting);
  // A mail with this callback goes to the sender's queue: the status says it
  // was handed to the sender (the test mail's or the result mail's, by the
  // callback; nothing for a mail without one) until its outcome comes.
  static void vNoteHandedToSender(MAILRESULTCALLBACK callback);
  // The status text when it changed since the last call (the timer tick).
  static bool bTakeStatus(std::string* text);
  static void vClearStatus();
};
