/*
 * Runs a simulated DALI interface behind a pseudo-terminal. A server thread reads panel bytes,
 * parses them into frames, offers each valid frame to the boot loader and passes the rest to the
 * DALI, frame light and click handling. Replies are never written directly: they are queued with a
 * due time, and the server loop sends them when the simulated bus would have finished. One mutex
 * guards the buses, queue, faults and logs. The frame handlers and log helper expect it to be held
 * already, while the public setters and readers take it themselves. Installation text is parsed
 * into fresh buses and swapped in only on success.
 */
#include "DaliSim.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "SimEmergency.h"

namespace {
const u8 YN_MONITOR = 0x21, YN_DALI = 0x22, YN_FRAMELIGHT = 0x50, YN_CLICK = 0x60;

// Codes 0 to 3 are the ones the DALI handler produces itself; anything else, such as 8 for a
// refused request, falls to the default and prints as "status 8".
std::string tStatusText(u8 status, u8 answer) {
  char b[32];
  switch (status) {
    case 0:
      return "sent";
    case 1:
      return "no backward frame";
    case 2:
      snprintf(b, sizeof b, "answer 0x%02X (%u)", answer, answer);
      return b;
    case 3:
      return "collision";
    default:
      snprintf(b, sizeof b, "status %u", status);
      return b;
  }
}
}  // namespace

std::string tagSimLogEntry::tLine() const {
  char b[96];
  // The frame prints as 6 hex digits for 24 bits and 4 otherwise, so 0xFF05 on a 16-bit frame
  // shows as FF05. The free text is appended outside the fixed buffer, so its length is not cut.
  snprintf(b, sizeof b, "%8llu ms  %c  %2d  %0*X  %-8s ", static_cast<unsigned long long>(u64Ms),
           iBus == 0 ? 'A' : 'B', iBits, iBits == 24 ? 6 : 4, u32Frame, bInjected ? "heard" : "panel");
  std::string s = b;
  s += strText;
  if (!bInjected) s += "  -> " + tStatusText(u8Status, u8Answer);
  return s;
}

CDaliSim::CDaliSim() {}

CDaliSim::~CDaliSim() { vStop(); }

// Steady clock, so a change of the wall clock cannot shift due times or log stamps.
u64 CDaliSim::u64NowUs() const {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
}

// Starting twice is harmless: the second call returns true and changes nothing. On failure the
// descriptors opened so far are closed and m_bRunning stays false, so vStop then has nothing to
// do.
bool CDaliSim::bStart(std::string* err) {
  if (m_bRunning) return true;
  int m = posix_openpt(O_RDWR | O_NOCTTY);
  if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
    if (err) *err = std::string("pseudo-terminal: ") + strerror(errno);
    if (m >= 0) close(m);
    return false;
  }
  // ptsname returns a pointer to storage it may reuse, so the path is copied at once.
  const char* name = ptsname(m);
  m_strSlavePath = name ? name : "";
  // Keep the slave open and raw for the whole run: otherwise its line
  // discipline echoes what we write, and reads on the master fail while the
  // panel has it closed.
  int s = open(m_strSlavePath.c_str(), O_RDWR | O_NOCTTY);
  if (s < 0) {
    if (err) *err = "cannot open " + m_strSlavePath;
    close(m);
    return false;
  }
  struct termios tio;
  if (tcgetattr(s, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(s, TCSANOW, &tio);
  }
  // The server thread reads and writes the master while holding or about to take the lock, so
  // neither call may block.
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  if (pipe(m_aiWake) != 0) {
    close(s);
    close(m);
    return false;
  }
  // Both pipe ends are non-blocking: the server drains the read end until it is empty, and a
  // writer must not hang on a full pipe, where a wake-up is pending anyway.
  fcntl(m_aiWake[0], F_SETFL, O_NONBLOCK);
  fcntl(m_aiWake[1], F_SETFL, O_NONBLOCK);
  m_iMaster = m;
  m_iSlave = s;
  // Log times count from here, so they begin again at 0 with each start.
  m_u64StartUs = u64NowUs();
  m_bStop = false;
  m_bRunning = true;
  m_tServer = std::thread(&CDaliSim::vServe, this);
  return true;
}

// Must be called without m_mtx held and not from a sink running on the server thread, because it
// joins that thread.
void CDaliSim::vStop() {
  if (!m_bRunning) return;
  {
    std::lock_guard<std::mutex> lk(m_mtx);
    m_bStop = true;
  }
  // Ends a ppoll that may still have a long time to run, so the join below returns promptly.
  if (write(m_aiWake[1], "x", 1) < 0) {
  }
  // The thread uses all four descriptors until it ends, so they are closed only after the join.
  m_tServer.join();
  m_bRunning = false;
  close(m_iMaster);
  close(m_iSlave);
  close(m_aiWake[0]);
  close(m_aiWake[1]);
  m_iMaster = m_iSlave = -1;
  m_aiWake[0] = m_aiWake[1] = -1;
}

// Each pass sends what is due, works out how long it may sleep, then waits for panel bytes, a
// wake-up or the next due time. The lock is released during the wait, which is when other threads
// get at the state.
void CDaliSim::vServe() {
  // Answers go out at their simulated time to a few microseconds: no timer
  // slack, and the last stretch before a due answer is waited out awake
  // (a sleep can end late on a busy machine).
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  const u64 kAwakeUs = 300;
  u8 buf[512];
  for (;;) {
    // With nothing queued the loop still looks again after 50 ms.
    u64 timeoutUs = 50000;
    {
      std::lock_guard<std::mutex> lk(m_mtx);
      if (m_bStop) break;
      const u64 now = u64NowUs();
      // Send what is due, in order; keep the rest.
      std::vector<tagOut> later;
      // All ones means that nothing is waiting to be sent.
      u64 next = ~0ull;
      for (tagOut& o : m_atOut) {
        if (o.u64DueUs <= now) {
          if (m_fnSent) m_fnSent();
          size_t done = 0;
          // A write may take only part of the bytes or none when the terminal's buffer is full.
          // After 100 attempts, with 1 ms pauses after failed ones, the rest of this entry is
          // dropped, so a panel that does not read cannot hold the lock for good.
          for (int tries = 0; done < o.bytes.size() && tries < 100; ++tries) {
            ssize_t n = write(m_iMaster, o.bytes.data() + done, o.bytes.size() - done);
            if (n > 0)
              done += static_cast<size_t>(n);
            else
              poll(nullptr, 0, 1);
          }
        } else {
          if (o.u64DueUs < next) next = o.u64DueUs;
          later.push_back(std::move(o));
        }
      }
      m_atOut.swap(later);
      // An answer due in 29200 us gives a sleep of 28900 us; within the last 300 us the timeout is
      // 0 and the loop spins until the answer is due.
      if (next != ~0ull) timeoutUs = next - now > kAwakeUs ? next - now - kAwakeUs : 0;
    }
    struct pollfd p[2] = {{m_iMaster, POLLIN, 0}, {m_aiWake[0], POLLIN, 0}};
    // Microsecond wake-ups, so that simulated bus times are kept closely.
    struct timespec ts = {static_cast<time_t>(timeoutUs / 1000000),
                          static_cast<long>(timeoutUs % 1000000) * 1000};
    int r = ppoll(p, 2, &ts, nullptr);
    if (r <= 0) continue;
    // The bytes in the pipe carry no meaning; they are emptied so that the next ppoll does not
    // return at once.
    if (p[1].revents & POLLIN) {
      while (read(m_aiWake[0], buf, sizeof buf) > 0) {
      }
    }
    if (p[0].revents & POLLIN) {
      ssize_t n = read(m_iMaster, buf, sizeof buf);
      if (n > 0) {
        // The lock is held over the whole feed, because the frame callback changes buses, queue
        // and logs without locking.
        std::lock_guard<std::mutex> lk(m_mtx);
        m_tParser.i32Feed(buf, static_cast<i32>(n), &CDaliSim::vFrameCb, this);
      }
    } else if (p[0].revents & (POLLHUP | POLLERR)) {
      // A hang-up stays signalled, so without this pause the loop would spin.
      poll(nullptr, 0, 5);
    }
  }
}

void CDaliSim::vFrameCb(void* ctx, const YnFRAME& f, i32 result) {
  static_cast<CDaliSim*>(ctx)->vOnFrame(f, result);
}

void CDaliSim::vOnFrame(const YnFRAME& f, i32 result) {
  if (result != CYnParser::RESULT_VALID) return;  // a corrupted request is not acted on
  if (m_bSilent) return;                          // a dead interface hears nothing
  // Version query and boot loader first; the rest only reaches a running firmware.
  std::vector<YnFRAME> replies;
  if (m_tBoot.bOnFrame(f, replies)) {
    // All replies to one request are due about 1 ms from now and leave in the order they were
    // queued.
    for (const YnFRAME& r : replies) vQueueFrame(r.u8Cmd, r.au8Data, r.u8Len, u64NowUs() + 1000);
    return;
  }
  vHandleFirmware(f);
}

// Needs m_mtx held. It does not wake the server: entries queued by the server thread itself are
// seen on its next pass, before it sleeps again.
void CDaliSim::vQueue(const u8* bytes, u32 n, u64 dueUs) {
  tagOut o;
  o.u64DueUs = dueUs;
  o.bytes.assign(bytes, bytes + n);
  m_atOut.push_back(std::move(o));
  m_cv.notify_all();
}

void CDaliSim::vQueueFrame(u8 cmd, const u8* data, u32 len, u64 dueUs, bool badChecksum) {
  u8 wire[YN_MAX_WIRE];
  u32 n = u32YnBuild(cmd, data, len, wire);
  // XOR with a non-zero value always changes the last byte, so the damaged frame can never match
  // by chance.
  if (badChecksum) wire[n - 1] ^= 0x5A;
  vQueue(wire, n, dueUs);
}

void CDaliSim::vHandleFirmware(const YnFRAME& f) {
  const u64 now = u64NowUs();
  switch (f.u8Cmd) {
    case YN_DALI:
      vHandleDALI(f);
      break;
    case YN_FRAMELIGHT:
      // Byte 0 is not used; level, mode and the three colour bytes sit at 1 to 5, hence at least 6
      // bytes.
      if (f.u8Len >= 6) {
        m_atFrameLights.push_back({f.au8Data[1], f.au8Data[2], f.au8Data[3], f.au8Data[4], f.au8Data[5]});
        char b[80];
        snprintf(b, sizeof b, "%8llu ms  frame light %02X%02X%02X, level %u, mode %u",
                 static_cast<unsigned long long>((now - m_u64StartUs) / 1000), f.au8Data[3], f.au8Data[4],
                 f.au8Data[5], f.au8Data[1], f.au8Data[2]);
        if (m_fnLog) m_fnLog(b);
      }
      m_cv.notify_all();
      break;
    case YN_CLICK:
      if (f.u8Len >= 2) {
        // Slot 1 counts sounding clicks and slot 0 silent ones, the same indexing iClicks uses.
        ++m_aiClicks[f.au8Data[1] ? 1 : 0];
        char b[48];
        snprintf(b, sizeof b, "%8llu ms  %s", static_cast<unsigned long long>((now - m_u64StartUs) / 1000),
                 f.au8Data[1] ? "click" : "click (silent)");
        if (m_fnLog) m_fnLog(b);
      }
      m_cv.notify_all();
      break;
    default:
      break;  // unknown commands are ignored
  }
}

// Fills exactly 7 bytes. Frame 0xFF05 on bus 0 with 16 bits becomes 00 00 03 00 00 FF 05; the
// length codes 3 and 4 are the same as in a DALI request.
void CDaliSim::vMonitorFrame(int bus, u32 frame, int bits, u8* d) {
  d[0] = 0;
  d[1] = static_cast<u8>(bus);
  d[2] = bits == 24 ? 4 : 3;
  d[3] = 0;
  d[4] = bits == 24 ? static_cast<u8>(frame >> 16) : 0;
  d[5] = static_cast<u8>(frame >> 8);
  d[6] = static_cast<u8>(frame);
}

// Runs the frame on the bus model at once and only delays the answer to its simulated time. The
// steps are ordered: real result, counted faults, log entry, then the faults that alter or delay
// the answer, so the log keeps the real status and bus even when the panel is told something else.
void CDaliSim::vHandleDALI(const YnFRAME& f) {
  const u64 now = u64NowUs();
  // Counted before the length check, so a request too short to be answered counts too.
  ++m_u32Requests;
  m_cv.notify_all();
  if (f.u8Len < 8) return;
  const u8* d = f.au8Data;
  // Bytes 0, 1 and 3 echo the request; byte 2 takes the status and byte 6 the answer or sub-code.
  u8 ans[11] = {d[0], d[1], 0, d[3], 0, 0, 0, 0, 0, 0, 0};
  const int bus = d[1];
  const int bits = d[3] == 3 ? 16 : d[3] == 4 ? 24 : 0;
  // A frame starts when the previous one has finished, and both buses share this time. Two 16-bit
  // commands arriving together at time 0 with default timing end at 15800 and 31600 us.
  u64 due = (m_u64BusFreeUs > now ? m_u64BusFreeUs : now);
  bool garbled = false, lost = false;
  if (bus > 1 || !bits) {
    ans[2] = 8;  // not a bus or frame type of this interface
  } else {
    // The frame is big-endian and right-aligned in bytes 5 to 7; a 16-bit frame leaves byte 5
    // unused.
    const u32 frame = bits == 16 ? (u32(d[6]) << 8 | d[7]) : (u32(d[5]) << 16 | u32(d[6]) << 8 | d[7]);
    tagSimResult r = m_atBus[bus].tFrame(frame, bits, (now - m_u64StartUs) / 1000);
    garbled = r.bGarbled;
    due += bits == 24 ? m_tTiming.u32Forward24Us : m_tTiming.u32Forward16Us;
    u8 status = 0;
    if (r.bAnswerExpected) {
      // Only a query takes the extra time: with default timing a 16-bit query ends after 15800 +
      // 4200 + 9200 = 29200 us, even when no gear answers, since the silence has to be waited out.
      due += m_tTiming.u32SettleUs + m_tTiming.u32BackwardUs;
      if (r.iAnswers == 0) {
        status = 1;
      } else if (r.bCollision) {
        status = 3;
        ans[6] = 3;
      } else {
        status = 2;
        ans[6] = r.u8Answer;
      }
      const u32 every = m_tFaults.u32InvalidBackwardEvery;
      // The counter sits last in the condition, so only eligible answers advance it. With a value
      // of 2, the second, fourth and so on become invalid; real collisions are not counted.
      if (every && (status == 2 || (status == 1 && m_tFaults.bInvalidWhenNone)) &&
          ++m_u32BackwardSeen % every == 0) {
        status = 3;
        ans[6] = 3;
        r.strText += " (backward frame invalid)";
      }
    }
    ans[2] = status;
    // The gear have already acted and the frame is still logged and takes bus time; only the
    // answer to the panel is held back.
    if (m_tFaults.u32LoseAnswerEvery && ++m_u32AnswersSeen % m_tFaults.u32LoseAnswerEvery == 0) {
      lost = true;
      r.strText += " (answer lost)";
    }
    tagSimLogEntry e{(now - m_u64StartUs) / 1000, bus, bits, frame, false, status, ans[6], r.strText};
    vLog(e);
    if (m_tFaults.bReportOwnFrames) {
      u8 mon[7];
      vMonitorFrame(bus, frame, bits, mon);
      vQueueFrame(YN_MONITOR, mon, 7, due);
    }
  }
  // Stored before the late-answer fault moves the due time, so a late answer does not keep the bus
  // busy longer.
  m_u64BusFreeUs = due;
  if (m_tFaults.iForceStatus >= 0) {
    ans[2] = static_cast<u8>(m_tFaults.iForceStatus);
    ans[6] = m_tFaults.u8ForceSubCode;
  }
  if (m_tFaults.bWrongBus) ans[1] ^= 1;
  if (m_tFaults.bNoAnswer || lost) return;
  // A count of 0 delays every answer; a count of 2 delays the next two, after which answers are on
  // time again.
  if (m_tFaults.u32LateAnswerMs && (m_tFaults.u32LateAnswerCount == 0 || m_u32LateLeft > 0)) {
    if (m_u32LateLeft) --m_u32LateLeft;
    due = now + u64(m_tFaults.u32LateAnswerMs) * 1000;
  }
  // The interface answers its requests in order: no answer overtakes a late one.
  if (due < m_u64AnswerDueUs) due = m_u64AnswerDueUs;
  m_u64AnswerDueUs = due;
  if (m_tFaults.bMonitorDuringWait) {
    u8 mon[7];
    vMonitorFrame(bus > 1 ? 0 : bus, m_tFaults.u32MonitorFrame, 16, mon);
    if (m_tFaults.bSameChunk) {
      // Both frames are built back to back and queued as one entry, so they go into one write
      // call; as separate entries they could reach the panel apart.
      u8 wire[2 * YN_MAX_WIRE];
      u32 n = u32YnBuild(YN_MONITOR, mon, 7, wire);
      n += u32YnBuild(YN_DALI, ans, 11, wire + n);
      if (m_tFaults.bChecksumError) wire[n - 1] ^= 0x5A;
      vQueue(wire, n, due);
      return;
    }
    // Well before the answer, so that it arrives while the panel waits.
    vQueueFrame(YN_MONITOR, mon, 7, now + (due > now + 2000 ? (due - now) / 2 : 0));
    // Keeps a gap even with zero timing: the monitor frame is then due now and the answer 2 ms
    // later. The stored due time follows, so later answers stay behind this one.
    if (due < now + 2000) due = now + 2000;
    m_u64AnswerDueUs = due;
  }
  vQueueFrame(YN_DALI, ans, 11, due, m_tFaults.bChecksumError || garbled);
}

// Needs m_mtx held, and calls the log sink with it held.
void CDaliSim::vLog(const tagSimLogEntry& e) {
  m_atLog.push_back(e);
  m_cv.notify_all();
  if (m_fnLog) m_fnLog(e.tLine());
}

// The frame takes its place after current bus traffic and delays later panel requests. It is
// logged with status 0, which tLine leaves out for injected frames, and is not counted as a
// request.
void CDaliSim::vInject(int bus, u32 frame, int bits) {
  if (bus < 0 || bus > 1) return;
  if (m_bRunning && write(m_aiWake[1], "x", 1) < 0) {
  }
  std::lock_guard<std::mutex> lk(m_mtx);
  const u64 now = u64NowUs();
  const u64 start = m_u64BusFreeUs > now ? m_u64BusFreeUs : now;
  tagSimResult r = m_atBus[bus].tFrame(frame, bits, (now - m_u64StartUs) / 1000);
  tagSimLogEntry e{(now - m_u64StartUs) / 1000, bus, bits, frame, true, 0, 0, r.strText};
  vLog(e);
  u8 mon[7];
  vMonitorFrame(bus, frame, bits, mon);
  const u64 due = start + (bits == 24 ? m_tTiming.u32Forward24Us : m_tTiming.u32Forward16Us);
  m_u64BusFreeUs = due;
  vQueueFrame(YN_MONITOR, mon, 7, due);
}

void CDaliSim::vSetTiming(const tagSimTiming& t) {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_tTiming = t;
}

// The counters restart, so "every n-th" is counted from this call and a repeated call gives a full
// set of late answers again.
void CDaliSim::vSetFaults(const tagSimFaults& f) {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_tFaults = f;
  m_u32LateLeft = f.u32LateAnswerCount;
  m_u32BackwardSeen = m_u32AnswersSeen = 0;
}

// Does not take m_mtx, because bLoadInstallation calls it with that lock held; the boot loader has
// its own.
void CDaliSim::vSetFirmwareVersion(u8 major, u8 minor, u8 patch) {
  m_tBoot.vSetFactoryVersion(static_cast<u32>(major) << 16 | static_cast<u32>(minor) << 8 | patch);
}

// The sink runs under m_mtx, so it must not call members that lock it, such as tBusLog, or it
// would deadlock.
void CDaliSim::vSetLogSink(std::function<void(const std::string&)> fn) {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_fnLog = std::move(fn);
}

void CDaliSim::vSetSentSink(std::function<void()> fn) {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_fnSent = std::move(fn);
}

std::vector<tagSimLogEntry> CDaliSim::tBusLog() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_atLog;
}

std::string CDaliSim::tBusLogText() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  std::string s;
  for (const tagSimLogEntry& e : m_atLog) s += e.tLine() + "\n";
  return s;
}

// Clears only the bus log; frame lights, clicks and the request count go on. bWaitForLog counts
// from the cleared log.
void CDaliSim::vClearLog() {
  std::lock_guard<std::mutex> lk(m_mtx);
  m_atLog.clear();
}

std::vector<tagSimFrameLight> CDaliSim::tFrameLights() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_atFrameLights;
}

int CDaliSim::iClicks(bool sounding) const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_aiClicks[sounding ? 1 : 0];
}

u32 CDaliSim::u32Requests() const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_u32Requests;
}

// The bus must be 0 or 1; an index past the last gear throws std::out_of_range.
tagSimGear CDaliSim::tGear(int bus, size_t index) const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_atBus[bus].m_atGear.at(index);
}

size_t CDaliSim::nGear(int bus) const {
  std::lock_guard<std::mutex> lk(m_mtx);
  return m_atBus[bus].m_atGear.size();
}

void CDaliSim::vWithBuses(const std::function<void(CSimBus*)>& fn) {
  std::lock_guard<std::mutex> lk(m_mtx);
  fn(m_atBus);
}

// The predicate runs with m_mtx held, so it must read state directly and not through locking
// members. It is checked again when something notifies m_cv (a log entry, request, queued frame,
// light or click) and once more at the timeout.
bool CDaliSim::bWaitFor(const std::function<bool()>& pred, u32 timeoutMs) {
  std::unique_lock<std::mutex> lk(m_mtx);
  return m_cv.wait_for(lk, std::chrono::milliseconds(timeoutMs), pred);
}

bool CDaliSim::bWaitForLog(size_t entries, u32 timeoutMs) {
  return bWaitFor([&] { return m_atLog.size() >= entries; }, timeoutMs);
}

// ---- installation ---------------------------------------------------------

namespace {
// Base 0 accepts decimal, 0x hex and octal with a leading 0: "0x1F" gives 31 and "010" gives 8.
// Empty text, trailing characters or a value over max fail and leave the output as it was.
bool bNumber(const std::string& s, u32 max, u32* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoul sets errno only on error, so an old value would be mistaken for an overflow.
  errno = 0;
  unsigned long v = strtoul(s.c_str(), &end, 0);
  if (errno || *end || v > max) return false;
  *out = static_cast<u32>(v);
  return true;
}

// Empty pieces are dropped, so "1,,2" gives two parts.
std::vector<std::string> tSplit(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep))
    if (!cur.empty()) parts.push_back(cur);
  return parts;
}
}  // namespace

// Replaces both buses completely; text without entries leaves them empty. Any error returns before
// the swap at the end, so the running installation stays as it was.
bool CDaliSim::bLoadInstallation(const std::string& text, std::string* err) {
  CSimBus buses[2];
  const u32 factory = m_tBoot.tConfig().u32FactoryVersion;
  // Without a firmware line the configured version is kept: 0x020103 splits into 2, 1, 3.
  u8 version[3] = {static_cast<u8>(factory >> 16), static_cast<u8>(factory >> 8), static_cast<u8>(factory)};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (err) *err = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind, busName;
    // Blank lines and lines holding only a remark have no first word and are skipped, but still
    // count for the line number in messages.
    if (!(words >> kind)) continue;
    if (kind == "firmware") {
      std::string v;
      words >> v;
      std::vector<std::string> p = tSplit(v, '.');
      u32 a, b, c;
      if (p.size() != 3 || !bNumber(p[0], 255, &a) || !bNumber(p[1], 255, &b) || !bNumber(p[2], 255, &c))
        return fail("firmware needs major.minor.patch");
      version[0] = static_cast<u8>(a);
      version[1] = static_cast<u8>(b);
      version[2] = static_cast<u8>(c);
      continue;
    }
    if (kind != "gear" && kind != "ostra") return fail("unknown entry '" + kind + "'");
    if (!(words >> busName) || (busName != "A" && busName != "B")) return fail("bus must be A or B");
    const int bus = busName == "A" ? 0 : 1;
    tagSimGear g;
    tagSimOstra o;
    // Each line gets a different but repeatable seed, so gear draw different random addresses.
    // Adding a line above shifts the seeds below it; a seed= setting fixes one.
    g.u32RandomSeed = 0x9E3779B9u * static_cast<u32>(lineNo);
    std::string kv;
    while (words >> kv) {
      size_t eq = kv.find('=');
      if (eq == std::string::npos) return fail("expected key=value, got '" + kv + "'");
      const std::string key = kv.substr(0, eq), val = kv.substr(eq + 1);
      u32 n = 0;
      if (kind == "ostra") {
        if (key == "address" && bNumber(val, 63, &n))
          o.u8Address = static_cast<u8>(n);
        else if (key == "instances" && bNumber(val, 0xFFFF, &n))
          o.u8Instances = static_cast<u8>(n);
        else if (key == "value") {
          std::vector<std::string> p = tSplit(val, ':');
          u32 i, op, v;
          // The limits keep both indexes in range: "2:48:17" stores answer 17 for instance 2,
          // opcode 48.
          if (p.size() != 3 || !bNumber(p[0], 15, &i) || !bNumber(p[1], 255, &op) || !bNumber(p[2], 255, &v))
            return fail("value needs instance:opcode:answer");
          o.au8Value[i][op] = static_cast<u8>(v);
        } else
          return fail("bad ostra setting '" + kv + "'");
        continue;
      }
      // A known key with a value out of range fails its condition and falls through the chain, so
      // level=255 ends as "bad gear setting". Keys that give their own message test the value
      // inside their branch.
      if (key == "short") {
        if (val == "none")
          g.u8Short = 255;
        else if (bNumber(val, 63, &n))
          g.u8Short = static_cast<u8>(n);
        else
          return fail("short must be 0-63 or none");
      } else if (key == "random" && bNumber(val, 0xFFFFFF, &n)) {
        g.u32Random = n;
      } else if (key == "type" && bNumber(val, 255, &n)) {
        g.u8DeviceType = static_cast<u8>(n);
      } else if (key == "groups") {
        for (const std::string& s : tSplit(val, ',')) {
          if (!bNumber(s, 15, &n)) return fail("groups are 0-15");
          // One bit per group: "0,3" sets 0x0009. Bits are only added, so repeating the key
          // extends the set.
          g.u16Groups |= static_cast<u16>(1u << n);
        }
      } else if (key == "level" && bNumber(val, 254, &n)) {
        g.u8Level = static_cast<u8>(n);
      } else if (key == "min" && bNumber(val, 254, &n)) {
        g.u8Min = static_cast<u8>(n);
      } else if (key == "max" && bNumber(val, 254, &n)) {
        g.u8Max = static_cast<u8>(n);
      } else if (key == "physmin" && bNumber(val, 254, &n)) {
        g.u8PhysMin = static_cast<u8>(n);
      } else if (key == "seed" && bNumber(val, 0xFFFFFFFF, &n)) {
        g.u32RandomSeed = n;
      } else if (key == "types") {
        for (const std::string& s : tSplit(val, ',')) {
          if (!bNumber(s, 15, &n)) return fail("types are 0-15");
          g.u16TypeSet |= static_cast<u16>(1u << n);
        }
      } else if (key == "keeprandom" && bNumber(val, 255, &n)) {
        g.u8KeepRandom = static_cast<u8>(n);
      } else if (key == "programoffset" && bNumber(val, 63, &n)) {
        g.u8ProgramOffset = static_cast<u8>(n);
      } else if (key == "compareevery" && bNumber(val, 255, &n)) {
        g.u8CompareEvery = static_cast<u8>(n);
      } else if (key == "testfail" && bNumber(val, 15, &n)) {
        g.u8TestResultFailure = static_cast<u8>(n);
      } else if (key == "colour") {
        for (const std::string& s : tSplit(val, ',')) {
          if (s == "xy")
            g.u8ColourFeatures |= 0x01;
          else if (s == "tc")
            g.u8ColourFeatures |= 0x02;
          else if (s == "rgbwaf")
            g.u8ColourFeatures |= 6 << 5;
          else if (s == "rgb")
            g.u8ColourFeatures |= 3 << 5;
          else
            return fail("colour is a list of xy, tc, rgb, rgbwaf");
        }
      } else if (bSimEmergencySetting(g, key, val)) {
      } else {
        return fail("bad gear setting '" + kv + "'");
      }
    }
    if (kind == "gear")
      buses[bus].m_atGear.push_back(g);
    else
      buses[bus].m_atOstra.push_back(o);
  }
  // Only this swap needs the lock; parsing worked on local copies, so the server thread was not
  // held up.
  std::lock_guard<std::mutex> lk(m_mtx);
  for (int b = 0; b < 2; ++b) m_atBus[b] = buses[b];
  vSetFirmwareVersion(version[0], version[1], version[2]);
  return true;
}

bool CDaliSim::bLoadInstallationFile(const std::string& path, std::string* err) {
  std::ifstream f(path);
  if (!f) {
    if (err) *err = "cannot read " + path;
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return bLoadInstallation(ss.str(), err);
}
