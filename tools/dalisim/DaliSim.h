// The DALI interface co-processor stand-in: opens a pseudo-terminal, keeps its
// slave side open and raw, and speaks the interface's Yn protocol on the
// master side with two simulated DALI buses (0 = A, 1 = B). Tests start it
// in-process, read its bus log and gear state, inject frames as if heard from
// other bus masters and switch on faults.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BootLoader.h"
#include "SimBus.h"
#include "YnFrame.h"

// Simulated bus times in microseconds (IEC 62386-101, Te = 416.7 us).
struct tagSimTiming {
  u32 u32Forward16Us = 15800;  // 38 Te
  u32 u32Forward24Us = 22500;  // 54 Te
  u32 u32SettleUs = 4200;      // 10 Te between forward and backward frame
  u32 u32BackwardUs = 9200;    // 22 Te
  static tagSimTiming tZero() { return tagSimTiming{0, 0, 0, 0}; }
};

// Fault switches; each stays on until switched off.
struct tagSimFaults {
  bool bNoAnswer = false;           // 0x22 requests are not answered
  u32 u32LateAnswerMs = 0;          // answer this long after the request (0 = on time)
  u32 u32LateAnswerCount = 0;       // ...only the next that many answers (0 = every one)
  bool bChecksumError = false;      // the answer's checksum is wrong
  bool bWrongBus = false;           // the answer names the other bus
  int iForceStatus = -1;            // status nibble of every answer (e.g. 3, 8); -1 = real
  u8 u8ForceSubCode = 0;            // data[6] with a forced status
  bool bMonitorDuringWait = false;  // a 0x21 frame goes out between request and answer
  u32 u32MonitorFrame = 0xFF05;     // ...carrying this 16-bit frame
  bool bSameChunk = false;          // ...in the same write as the answer
  bool bReportOwnFrames = false;    // the panel's own frames come back as 0x21
  // Every n-th answer that carries a backward frame reports it invalid
  // (status 3, [6] = 3), as on a bus whose backward frames cannot be read
  // (a weak bus supply, a noisy line): 1 every one, 2 every second; 0 off.
  u32 u32InvalidBackwardEvery = 0;
  bool bInvalidWhenNone = false;  // ...counting the answers without one too (noise on a quiet line)
  // Every n-th answer is lost after its frame went out on the bus: the gear
  // act on it and the panel gets no answer (1 every one, 2 every second; 0 off).
  u32 u32LoseAnswerEvery = 0;
};

struct tagSimLogEntry {
  u64 u64Ms;  // since the simulator started
  int iBus;
  int iBits;  // 16 or 24
  u32 u32Frame;
  bool bInjected;  // heard from another bus master (not the panel)
  u8 u8Status;     // status nibble answered to the panel (0, 1, 2, 3)
  u8 u8Answer;
  std::string strText;
  std::string tLine() const;
};

struct tagSimFrameLight {
  u8 u8Level, u8Mode, u8R, u8G, u8B;
};

class CDaliSim {
 public:
  CDaliSim();
  ~CDaliSim();
  CDaliSim(const CDaliSim&) = delete;
  CDaliSim& operator=(const CDaliSim&) = delete;

  bool bStart(std::string* err);
  void vStop();
  const std::string& tSlavePath() const { return m_strSlavePath; }
  int iSlaveFd() const { return m_iSlave; }

  // Installation text: see README.md. False with a message naming the line.
  bool bLoadInstallation(const std::string& text, std::string* err);
  bool bLoadInstallationFile(const std::string& path, std::string* err);

  void vSetTiming(const tagSimTiming& t);
  void vSetFaults(const tagSimFaults& f);
  void vSetFirmwareVersion(u8 major, u8 minor, u8 patch);
  // The firmware identity and boot loader (factory version, faults, flash).
  CSimBootLoader& tBootLoader() { return m_tBoot; }
  // Called with every readable log line (the program prints them).
  void vSetLogSink(std::function<void(const std::string&)> fn);
  // Called on the server thread right before bytes go out to the panel (the
  // benchmark times the panel's side of the link from there).
  void vSetSentSink(std::function<void()> fn);

  // A frame heard on 'bus' from another bus master: the gear act on it and
  // the panel gets it as a 0x21 frame.
  void vInject(int bus, u32 frame, int bits = 16);

  // The link as the panel sees it (SimLink.cpp). bLink makes 'path' a
  // symbolic link to the pseudo-terminal, now and after every come-back.
  // vHangUp closes the pseudo-terminal (the panel's side hangs up) and
  // removes the link; bComeBack opens a new one with the same gear and log
  // and links it again. vSetSilent(true): nothing the panel sends is
  // answered or acted on, as of an interface that stopped working.
  bool bLink(const std::string& path, std::string* err);
  void vHangUp();
  bool bComeBack(std::string* err);
  void vSetSilent(bool silent);
  // vSetAbsent(true): the interface is not plugged in. The link path (bLink,
  // now or later) does not exist, so a panel started now finds no serial
  // device; vSetAbsent(false) makes the link, as when it is plugged in.
  void vSetAbsent(bool absent);

  // Inspection (copies, taken under the simulator's lock).
  std::vector<tagSimLogEntry> tBusLog() const;
  std::string tBusLogText() const;
  void vClearLog();
  std::vector<tagSimFrameLight> tFrameLights() const;
  int iClicks(bool sounding) const;  // 0x60 frames with [1] = 1 (or = 0)
  u32 u32Requests() const;           // 0x22 requests received
  // Gear by index on a bus, in installation order; the bus lists for setup.
  tagSimGear tGear(int bus, size_t index) const;
  size_t nGear(int bus) const;
  // Runs fn on the bus models under the lock (to build or inspect state).
  void vWithBuses(const std::function<void(CSimBus* buses)>& fn);
  // Waits until pred (called under the lock) holds; false after timeoutMs.
  bool bWaitFor(const std::function<bool()>& pred, u32 timeoutMs);
  bool bWaitForLog(size_t entries, u32 timeoutMs);

 private:
  void vServe();
  void vOnFrame(const YnFRAME& f, i32 result);
  static void vFrameCb(void* ctx, const YnFRAME& f, i32 result);
  void vHandleFirmware(const YnFRAME& f);
  void vHandleDALI(const YnFRAME& f);
  void vQueue(const u8* bytes, u32 n, u64 dueUs);
  void vQueueFrame(u8 cmd, const u8* data, u32 len, u64 dueUs, bool badChecksum = false);
  void vMonitorFrame(int bus, u32 frame, int bits, u8* data7);
  void vLog(const tagSimLogEntry& e);
  u64 u64NowUs() const;

  struct tagOut {
    u64 u64DueUs;
    std::vector<u8> bytes;
  };

  mutable std::mutex m_mtx;
  std::condition_variable m_cv;
  std::thread m_tServer;
  bool m_bRunning = false;
  bool m_bStop = false;
  int m_iMaster = -1;
  int m_iSlave = -1;
  int m_aiWake[2] = {-1, -1};
  std::string m_strSlavePath;
  u64 m_u64StartUs = 0;

  CYnParser m_tParser;  // server thread only
  CSimBus m_atBus[2];
  tagSimTiming m_tTiming;
  tagSimFaults m_tFaults;
  CSimBootLoader m_tBoot;
  std::vector<tagOut> m_atOut;
  u64 m_u64BusFreeUs = 0;     // the buses are busy until then
  u64 m_u64AnswerDueUs = 0;   // the last answer queued goes out then
  u32 m_u32LateLeft = 0;      // late answers still to give (u32LateAnswerCount)
  u32 m_u32BackwardSeen = 0;  // answers counted for u32InvalidBackwardEvery
  u32 m_u32AnswersSeen = 0;   // answers counted for u32LoseAnswerEvery

  std::vector<tagSimLogEntry> m_atLog;
  std::vector<tagSimFrameLight> m_atFrameLights;
  int m_aiClicks[2] = {0, 0};
  u32 m_u32Requests = 0;
  std::function<void(const std::string&)> m_fnLog;
  std::function<void()> m_fnSent;
  std::string m_strLinkPath;  // the panel's path to the pseudo-terminal (bLink)
  bool m_bSilent = false;     // guarded by m_mtx
  bool m_bAbsent = false;     // the link path is not made (vSetAbsent)
};
