// Yn framing on the serial port: sends frames, parses received bytes into
// frames on the reader thread, and offers a blocking send-and-receive.
// The parser belongs to whoever holds the reading side of the port: the
// reader thread, or the sender while it awaits its answer. The sender arms a
// fresh answer slot with its request, which is filled with the first frame
// that finishes and answers that request. The other valid frames the sender
// reads are handed on (vOnYnFrameReceived) on the reader thread, in the order
// the frames arrived, before the sender's call returns.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "CRS232.h"
#include "YnFrame.h"

class CRS232Yn : public CRS232 {
 public:
  CRS232Yn();
  ~CRS232Yn() override;

  bool bOpen(int port, u32 baud) { return bMyInit(static_cast<u32>(port), baud, 0); }
  // Sends one frame (data cut to 250 bytes). With 'wait': true when an answer
  // frame (valid or with a checksum error) finished within the time-out.
  bool bSendFrame(const YnFRAME* frame, bool wait, u32 timeoutMs);
  // Sends and waits. On a time-out false, the frame unchanged. Otherwise the
  // answer is copied over the frame, and the result is true only when its
  // checksum was valid.
  bool bSendAndReceiveFrame(YnFRAME* frame, u32 timeoutMs);

  // The byte parser (reader thread; unit tests feed it directly). Returns 1
  // when no frame finished, else the result of the last one: 0 valid,
  // 2 checksum error.
  virtual i32 i32YnFrameHandler(const u8* bytes, i32 count);
  // Called for every valid frame, on the reader thread; only the answer that
  // a sender read for itself is handed on on the sender's thread, before its
  // wait ends.
  virtual void vOnYnFrameReceived(const YnFRAME& frame);
  // Whether a finished frame answers the request the sender waits on (the
  // reading side, answer lock held). The base takes any frame.
  virtual bool bIsAnswerFrame(const YnFRAME& request, const YnFRAME& frame, i32 result) const;
  // The reading side: a finished frame that answers no waiting request
  // (nobody waits, the wait was answered already, or bIsAnswerFrame refused it).
  virtual void vOnFrameNotTaken(const YnFRAME& /*frame*/, i32 /*result*/) {}
  void vFlush() {}

  // Whether the last bSendAndReceiveFrame ended without any frame (sender only).
  bool bLastWaitTimedOut() const { return m_bLastTimedOut; }
  // Result of the last finished frame: 1 none yet, 0 valid, 2 checksum error.
  i32 i32LastResult() const { return m_i32Result.load(); }

 protected:
  bool bOnReceive(const u8* data, i32 count) override;
  i32 i32MsToReceiveDeadline() override;
  void vOnReceiveIdle() override;
  void vOnReaderTurn() override;
  void vOnArmAnswer(bool wait) override;

 private:
  static void vFrameDone(void* ctx, const YnFRAME& frame, i32 result);
  // Takes a finished frame as the awaited answer when it is one.
  bool bTakeAnswer(const YnFRAME& frame, i32 result);
  // Sender: waits until the reader has handed on the frames it left to it.
  void vAwaitHandedOn();

  // The parser and its state belong to the reading side.
  CYnParser m_tParser;
  std::atomic<u32> m_u32ResetGen;  // bumped by the sender: drop a partial frame
  u32 m_u32SeenGen;
  i64 m_i64LastByteMs;  // when the last byte came
  std::atomic<i32> m_i32Result;
  const YnFRAME* m_pSending;  // sender only: the frame bSendFrame writes
  bool m_bLastTimedOut;       // sender only
  // The answer slot, guarded by the answer lock of CRS232: the request it
  // waits on and the answer taken for it.
  YnFRAME m_tRequest;
  YnFRAME m_tAnswer;
  i32 m_i32AnswerResult;
  bool m_bAnswerFilled;
  bool m_bAwaiting;
  // Valid frames the sender read, for the reader to hand on.
  std::mutex m_mtxRead;  // guards the three below
  std::condition_variable m_cvRead;
  std::deque<YnFRAME> m_atRead;
  u32 m_u32NotHandedOn;  // of those, not handed on yet
};
