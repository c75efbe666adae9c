// The panel's one link to the DALI interface (the global DALIPort) and the
// flat functions of the DALI port: one forward frame on bus 0 (DALI A) or
// bus 1 (DALI B) with its outcome, the per-bus monitor callbacks for frames
// heard on the buses, and the frame-light and click frames of the platform.
#pragma once
#include <atomic>

#include "CRS232Yn.h"
#include "C_YnBootloader_Port.h"
#include "DALIPortStatus.h"
#include "LInterfaceFrameSink.h"

// Yn commands of the interface.
enum {
  YN_CMD_MONITOR = 0x21,     // interface -> panel: a frame heard on a bus
  YN_CMD_DALI = 0x22,        // panel -> interface: send one forward frame; answered
  YN_CMD_FRAMELIGHT = 0x50,  // panel -> interface: frame-light colour; not answered
  YN_CMD_CLICK = 0x60,       // panel -> interface: key-click sound; not answered
};

// Monitor callback of a bus: code DALI_HEARD_16BIT or DALI_HEARD_24BIT (the
// kinds of a heard frame, dali/MDALICommand.h) and the frame.
typedef int (*DALICMDHANDLER)(u16 code, u32 frame);

class LDALI : public CRS232Yn, public IInterfaceFrameSink {
 public:
  LDALI();
  ~LDALI() override;

  void vOnYnFrameReceived(const YnFRAME& frame) override;
  // A frame heard on a bus never answers. A DALI request (0x22) is answered
  // only by a 0x22 frame carrying its sequence byte; any other request by
  // any frame but those two, so a late DALI answer is never taken for it.
  bool bIsAnswerFrame(const YnFRAME& request, const YnFRAME& frame, i32 result) const override;
  // Counts and logs a DALI answer that answers no waiting request: one that
  // came after its request's time-out.
  void vOnFrameNotTaken(const YnFRAME& frame, i32 result) override;
  // DALI answers dropped as stale since the program started.
  u32 u32StaleAnswers() const { return m_u32StaleAnswers.load(); }

  // Whether the interface is there: the link is open, its device was not
  // lost and it has not fallen silent. While it is absent u8DaliOut refuses
  // every frame at once, as on a closed port.
  enum { LINK_PRESENT = 0, LINK_ABSENT = 1, LINK_LOST = 2 };
  bool bInterfacePresent() const { return m_u8Link.load() == LINK_PRESENT; }
  u8 u8LinkState() const { return m_u8Link.load(); }
  // How often the link has turned present (the port opened, or an absent
  // interface answered again) since the program started: what the panel
  // remembers of the gear from before may no longer hold once it changes.
  u32 u32PresentCount() const { return m_u32PresentCount.load(); }
  // GUI thread, after each DALI exchange: whether it ended without its
  // answer. The third time-out in a row marks it absent (an interface that
  // still answers its version but no bus request too); one probe a second, a
  // bus request, then looks for it, and the first answer to a bus request
  // marks it present again.
  void vNoteExchange(bool timedOut);
  // The message is the pseudo-command of the frame's kind: DALI_PSEUDO_RAW
  // (a 16-bit frame) gives DALI_HEARD_16BIT, DALI_PSEUDO_DEVICE24 (a 24-bit
  // frame) DALI_HEARD_24BIT; hands the frame with its kind to the bus's
  // callback on the reader thread. Returns 0.
  virtual i32 i32OnReceiveDALI(u16 message, u32 frame, u8 bus);

  // Frames without answer to the interface (frame light, click sound). The
  // global DALIPort is the platform's frame sink.
  void vSendFrame(u8 cmd, const u8* data, int len) override;

 protected:
  // The probe of an absent interface, sent by the reader thread.
  i32 i32MsToReaderDeadline() override;
  void vOnReaderIdle() override;
  void vOnLinkLost(const char* why) override;
  void vOnLinkBack() override;
  void vOnPortOpened() override;

 public:
  // Transport of the boot-loader client: sends the request and copies the
  // answer (or, when none came, the request) to 'answer'. 'context' is the
  // LDALI to use.
  [[nodiscard]] static bool bYnSendReceive(YnFRAME* request, YnFRAME* answer, u32 timeoutMs, void* context);

  u8 m_u8PortOpen;                    // GUI thread only: gates u8DaliOut
  u8 m_u8Sequence;                    // GUI thread only: sequence byte of 0x22 requests
  C_YnBootloader_Port m_tBootloader;  // the firmware update, through this port

 private:
  void vSendProbe();

  std::atomic<u32> m_u32StaleAnswers;  // written by the reader thread
  std::atomic<u8> m_u8Link;            // LINK_PRESENT, LINK_ABSENT or LINK_LOST
  std::atomic<u32> m_u32Timeouts;      // time-outs in a row (the reader clears it)
  std::atomic<i64> m_i64NextProbeMs;   // when the next probe of an absent interface goes out
  std::atomic<u32> m_u32Probes;        // probes sent (even: bus A, odd: bus B)
  std::atomic<u32> m_u32PresentCount;  // turns to LINK_PRESENT
};

extern LDALI DALIPort;
extern std::atomic<DALICMDHANDLER> g_DALICmdHandler[2];
extern u16 m_u16DALIAnswer[2];  // GUI thread only: status << 8 | answer byte

int DALI_PortInit();
// Bus 0 opens the serial link (port 1, 38400 Bd), brings the interface
// firmware up to date and sets the port-open flag; other buses do nothing.
// Always true (DALIPortOpen.cpp).
bool bDaliPortOpen(u8 bus);
int DALI_PortClose(u8 bus);
bool SetDALICmdHandler(u8 bus, DALICMDHANDLER handler);
// Sends one forward frame: type 1 = 16-bit, 2 = 24-bit. Returns the status
// code (0-5) and stores the bus's answer word. A port that is not open (never
// opened, or lost) gives the interface error 4 at once; a frame type the
// interface does not send gives 3. Either is stored, so no earlier answer is
// reused.
[[nodiscard]] u8 u8DaliOut(u32 frame, u32 u32Unused, u32 type, u32 bus, u32 u32Unused2);
[[nodiscard]] u16 GetDALIAnswer(u8 bus);
// Decodes an interface answer to a 0x22 request on 'bus' into a status code
// and answer byte (byte 0 unless the status is 1).
u8 u8DecodeDALIAnswer(const YnFRAME& answer, u32 bus, u8* answerByte);
