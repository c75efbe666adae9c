// The raw serial port to the DALI interface co-processor: opens a numbered
// serial device in raw mode at any baud rate, runs one reader thread that hands
// every chunk of received bytes to a virtual hook, and writes byte strings,
// optionally waiting until the hook reports that an answer has arrived.
// The reader sleeps on the descriptor until a byte arrives, a deadline of a
// derived class falls due or the port is closed. A hang-up or read error is
// the device lost: the reader closes it, says so once and opens the same
// device path again every few seconds.
// A writer that waits for an answer reads the descriptor itself meanwhile, so
// that the answer wakes the waiting thread directly: it takes the reading side
// over from the reader (which then waits only for its own deadlines and for
// being given the descriptor back) and hands it back when its wait ends.
// Whoever holds the reading side runs the receive hook.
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
  // Whether the reader lost the device (hang-up or read error) and has not
  // opened it again yet. The port counts as open meanwhile: writes fail.
  bool bIsLost() const { return m_bLost.load(); }
  // Any thread: makes the reader look at its deadlines again at once.
  void vWakeReader();

  // The serial device is a setting: an empty path keeps the panel's own
  // numbered devices ("/dev/ttyS<port-1>"); any other path is opened as it is,
  // whatever the port number (the DALI interface simulator's pseudo-terminal).
  static void vSetDevicePath(const std::string& path);
  static std::string tGetDeviceName(u32 port);

 protected:
  // The reading side (the reader thread, or a writer awaiting its answer):
  // called with the bytes of every read that returned some. Returning false
  // means that an answer has arrived; the waiting writer's wait ends.
  virtual bool bOnReceive(const u8* data, i32 count);
  // The reading side: milliseconds until the received bytes need work without
  // another byte arriving (a half-received frame to drop); -1 none.
  // vOnReceiveIdle is called when it falls due.
  virtual i32 i32MsToReceiveDeadline() { return -1; }
  virtual void vOnReceiveIdle() {}
  // Reader thread only, whoever reads: milliseconds until other work of the
  // derived class falls due (a probe to send); -1 none. vOnReaderIdle is
  // called when it falls due.
  virtual i32 i32MsToReaderDeadline() { return -1; }
  virtual void vOnReaderIdle() {}
  // Reader thread, holding the reading side's lock, before each read and
  // whenever it wakes: work that a writer left to it (frames it read that
  // the reader hands on).
  virtual void vOnReaderTurn() {}
  // Whether the calling thread reads as the writer awaiting its answer (true
  // only on that thread, while it holds the reading side).
  bool bWriterReads() const { return m_bWriterReads.load(); }
  // Reader thread: the device hung up or failed ('why' says how); it has been
  // closed. Called once per loss.
  virtual void vOnLinkLost(const char* /*why*/) {}
  // Reader thread: the lost device was opened again (same path and rate).
  virtual void vOnLinkBack() {}
  // bMyInit, before the reader starts: a fresh link.
  virtual void vOnPortOpened() {}
  // Writes bytes that no one waits an answer for, from any thread; false on
  // a closed or lost device.
  bool bWriteBytes(const u8* data, u32 len) { return bWriteAll(data, len, 100); }
  const std::string& tDeviceName() const { return m_strName; }
  // The reader's clock (the host's real monotonic time, also in tests: the
  // reader waits on the descriptor in real time), in ms.
  static i64 i64ReaderNowMs();
  // Milliseconds from now until atMs on that clock; 0 when it has passed.
  static i32 i32MsUntil(i64 atMs);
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
  // The writer's side of the hand-over of the reading side: taking it (false
  // when the writer must leave it to the reader) and giving it back.
  bool bTakeReading();
  void vGiveBackReading();
  // Waits for the answer until timeoutMs after 'start' (host clock), reading
  // the descriptor itself while it holds the reading side.
  bool bAwaitAnswer(u32 start, u32 timeoutMs, bool reading);
  // One wait of the writer on the descriptor, and what it gave: nothing in
  // waitMs, some bytes (handed to the receive hook), or the device hung up or
  // failed (the reader must take it back and handle the loss).
  enum ReadStep { READ_NOTHING, READ_SOME, READ_LOST };
  ReadStep eReadForAnswer(int fd, i32 waitMs);
  void vLoseDevice(const char* why);
  bool bReopenDevice();

  std::atomic<int> m_iFd;
  std::atomic<bool> m_bStop;
  std::atomic<bool> m_bLost;
  int m_iWakeFd;          // eventfd that ends the reader's wait; -1 closed
  std::string m_strName;  // the device opened, for the reopen
  u32 m_u32Baud;          // its rate
  std::mutex m_mtxWrite;  // one writer at a time; the reader closes under it
  // The reading side of the descriptor and everything the receive hook
  // touches: the reader holds the lock while it reads and parses; a writer
  // takes the reading side over (m_bWriterReads) and gives it back under it.
  std::mutex m_mtxRx;
  std::atomic<bool> m_bWriterReads;
  std::thread m_tReader;
  std::mutex m_mtxAnswer;
  std::condition_variable m_cvAnswer;
  bool m_bAnswerArrived;  // guarded by m_mtxAnswer
  u8 m_au8RxBuffer[200];  // reader thread only (a reading writer has its own)
};
