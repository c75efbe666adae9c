/*
 * Passes mail jobs from the posting threads to one detached worker, which sends them in order of
 * arrival. One mutex guards the job list and both flags; m_cvWork wakes the worker and m_cvIdle
 * those waiting for the queue to drain. Sending happens outside the mutex, so posting does not
 * wait for a transfer.
 */
#include "MMailQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

const char* const g_pszMailQueueFull = "Too many mails waiting to be sent";

MMailQueue& MMailQueue::tGet() {
  // Never destroyed: the thread may still be sending when the program ends.
  static MMailQueue* s_pQueue = new MMailQueue();
  return *s_pQueue;
}

bool MMailQueue::bPost(tagMailJob job) {
  {
    std::lock_guard<std::mutex> lock(m_mtx);
    if (m_tJobs.size() < kMaxWaiting) {
      m_tJobs.push_back(std::move(job));
      if (!m_bStarted) {
        m_bStarted = true;
        std::thread([this] { vRun(); }).detach();
      }
      m_cvWork.notify_one();
      return true;
    }
  }
  // The job is moved from only when queued, so its texts are still intact here. The lock is
  // already released, so the callback may use the queue.
  std::fprintf(stderr, "mail to %s: %s\n", job.strTo.c_str(), g_pszMailQueueFull);
  if (job.pfnCallback) job.pfnCallback(0, g_pszMailQueueFull);
  return false;
}

bool MMailQueue::bHasRoom() {
  std::lock_guard<std::mutex> lock(m_mtx);
  return m_tJobs.size() < kMaxWaiting;
}

bool MMailQueue::bIdle() {
  std::lock_guard<std::mutex> lock(m_mtx);
  return m_tJobs.empty() && !m_bSending;
}

bool MMailQueue::bWaitIdle(u32 ms) {
  std::unique_lock<std::mutex> lock(m_mtx);
  return m_cvIdle.wait_for(lock, std::chrono::milliseconds(ms),
                           [this] { return m_tJobs.empty() && !m_bSending; });
}

void MMailQueue::vRun() {
  for (;;) {
    tagMailJob job;
    {
      std::unique_lock<std::mutex> lock(m_mtx);
      m_cvWork.wait(lock, [this] { return !m_tJobs.empty(); });
      job = std::move(m_tJobs.front());
      m_tJobs.pop_front();
      // Set under the same lock as the pop; otherwise bIdle could see an empty list while this
      // message is still unsent.
      m_bSending = true;
    }
    Send_eMail(job.strTo.c_str(), job.strFrom.c_str(), job.strServer.c_str(), job.strUser.c_str(),
               job.strPassword.c_str(), job.strSubject.c_str(), job.strBody.data(), job.strBody.size(),
               job.pfnCallback);
    // The thread's copy of the password does not outlive the message.
    std::fill(job.strPassword.begin(), job.strPassword.end(), '\0');
    {
      std::lock_guard<std::mutex> lock(m_mtx);
      m_bSending = false;
      if (m_tJobs.empty()) m_cvIdle.notify_all();
    }
  }
}
