// The mail sender of the panel: messages are handed to one thread of its own,
// which sends them one at a time through Send_eMail, so that the GUI thread
// never waits on the network. The queue is bounded; a message that finds it
// full is refused at once with its callback.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "LTypes.h"
#include "SMTPMail.h"

// One message with its own copies of the texts: the caller's buffers may be
// reused as soon as it is queued.
struct tagMailJob {
  std::string strTo, strFrom, strServer, strUser, strPassword, strSubject, strBody;
  MAILRESULTCALLBACK pfnCallback = nullptr;
};

class MMailQueue {
 public:
  // Messages that may wait behind the one being sent.
  static const size_t kMaxWaiting = 4;

  // The one queue of the program; its thread starts with the first message.
  static MMailQueue& tGet();

  // Queues the message. With the queue full the message is dropped, its
  // callback (on the caller's thread) gets ok 0 and the reason, and the
  // result is false. The callback of a sent message runs on the sender's
  // thread once the transfer has ended.
  bool bPost(tagMailJob job);
  // A message posted now would be queued (the queue is not full).
  bool bHasRoom();
  // No message waits and none is being sent.
  bool bIdle();
  // Waits up to ms for the queue to become idle (tests); true when it is.
  bool bWaitIdle(u32 ms);

 private:
  MMailQueue() = default;
  void vRun();

  std::mutex m_mtx;
  std::condition_variable m_cvWork, m_cvIdle;
  std::deque<tagMailJob> m_tJobs;
  bool m_bSending = false;
  bool m_bStarted = false;
};

// The text the callback of a refused message gets.
extern const char* const g_pszMailQueueFull;
