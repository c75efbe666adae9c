// The raw serial port to the DALI interface co-processor: opens a numbered
// serial device in raw mode at any baud rate, runs one reader thread that hands
// every chunk of received bytes to a virtual hook, and writes byte strings,
// optionally waiting until the hook reports that an answer has arrived.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "LTypes.h"

class CRS232 {
 public:
  CRS232();
  virtual ~CRS232();
  CRS232(const CRS232&) = delete;
  CRS232& operator=(const CRS232&) = delete;

  // Opens port 'port' (1 = the first serial device) at 'baud' and starts the
  // reader thread. Port 0, or a device that cannot be opened, gives false.
  bool bMyInit(u32 port, u32 baud, i32 i32Unused);
  // Stops and joins the reader thread, then closes the device. Always true.
  bool bClosePort();
  // Writes all bytes (a short write is continued). With 'wait' it then blocks
  // until the receive hook reports an answer or 'timeoutMs' has passed.
  // False on a closed port, an incomplete write or a time-out.
  bool bWrite(const u8* data, u32 len, bool wait, u32 timeoutMs);
  bool bIsOpen() const { return m_iFd.load() >= 0; }

  // The serial device is a setting: an empty path keeps the panel's own
  // numbered devices ("/dev/ttyS<port-1>"); any other path is opened as it is,
  // whatever the port number (the DALI interface simulator's pseudo-terminal).
  static void vSetDevicePath(const std::string& path);
  static std::string tGetDeviceName(u32 port);

 protected:
  // Reader thread: called with the bytes of every read that returned some.
  // Returning false means that an answer has arrived; the waiting writer wakes.
  virtual bool bOnReceive(const u8* data, i32 count);
  // Reader thread: called when no byte came for one poll period (10 ms).
  virtual void vOnReceiveIdle() {}
  // Called by the writer (GUI thread) right before the bytes go out, with the
  // answer lock held, so that a derived class can arm a fresh answer slot;
  // 'wait' tells whether the writer will wait for an answer.
  virtual void vOnArmAnswer(bool /*wait*/) {}
  // The lock that orders the hand-over of an answer between the two threads,
  // and the signal to the waiting writer (call it with the lock held), so that
  // a derived class stores its answer and wakes the writer in one step.
  std::mutex& mtxAnswer() { return m_mtxAnswer; }
  void vSetAnswerArrivedLocked() {
    m_bAnswerArrived = true;
    m_cvAnswer.notify_all();
  }

 private:
  void vReadThread();
  bool bWriteAll(const u8* data, u32 len, u32 timeoutMs);

  std::atomic<int> m_iFd;
  std::atomic<bool> m_bStop;
  std::thread m_tReader;
  std::mutex m_mtxAnswer;
  std::condition_variable m_cvAnswer;
  bool m_bAnswerArrived;  // guarded by m_mtxAnswer
  u8 m_au8RxBuffer[200];  // reader thread only
};
