// The kernel's line requests (CRS232Line.h) clash with <termios.h>, so this
// file does not include that one.
#include "CRS232.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "CRS232Line.h"
#include "LHost.h"
#include "LOptions.h"

namespace {
std::string g_strDevicePath;  // set at start-up, before the port is opened
const int kPollMs = 10;
// A lost device is opened again this often.
const i32 kReopenMs = 3000;

// Raw 8N1 at the given rate, non-blocking.
void vConfigureDevice(int fd, u32 baud) {
  struct termios2 tio;
  if (serialline::bGet(fd, &tio)) {
    // IGNCR and IUCLC go too, so that no data byte (0x0D, capitals) is ever
    // changed or dropped by the line discipline.
    tio.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | INPCK | ISTRIP | INLCR | ICRNL | IGNCR | IUCLC | IXON | IXANY | IXOFF);
    tio.c_oflag = 0;
    tio.c_cflag &= ~(CBAUD | CBAUDEX | PARENB | CSTOPB | CSIZE);
    tio.c_cflag |= BOTHER | CS8;
    tio.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | IEXTEN);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    (void)serialline::bSet(fd, tio);
  }
  (void)fcntl(fd, F_SETFL, O_NONBLOCK);
}

int iOpenDevice(const std::string& name) {
  return open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}
}  // namespace

void CRS232::vSetDevicePath(const std::string& path) { g_strDevicePath = path; }

i64 CRS232::i64ReaderNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

i32 CRS232::i32MsUntil(i64 atMs) {
  const i64 left = atMs - i64ReaderNowMs();
  return left <= 0 ? 0 : left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<i32>(left);
}

namespace {
// The program's --serial option reaches the link through the platform's hook.
[[maybe_unused]] const bool s_bSerialHook = (vSetSerialDeviceHook(&CRS232::vSetDevicePath), true);
}  // namespace

std::string CRS232::tGetDeviceName(u32 port) {
  if (!g_strDevicePath.empty()) return g_strDevicePath;
  char name[32];
  snprintf(name, sizeof name, "/dev/ttyS%d", static_cast<int>(port) - 1);
  return name;
}

CRS232::CRS232()
    : m_iFd(-1),
      m_bStop(false),
      m_bLost(false),
      m_iWakeFd(-1),
      m_u32Baud(0),
      m_bWriterReads(false),
      m_bAnswerArrived(false),
      m_au8RxBuffer{} {}

CRS232::~CRS232() { bClosePort(); }

bool CRS232::bMyInit(u32 port, u32 baud, i32 /*i32Unused*/) {
  if (port == 0) return false;
  bClosePort();  // one port, one reader thread
  const std::string name = tGetDeviceName(port);
  int fd = iOpenDevice(name);
  if (fd < 0) return false;
  vConfigureDevice(fd, baud);
  m_iWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_iWakeFd < 0) {
    close(fd);
    return false;
  }
  m_strName = name;
  m_u32Baud = baud;
  {
    std::lock_guard<std::mutex> lk(m_mtxAnswer);
    m_bAnswerArrived = false;
  }
  m_bStop = false;
  m_bLost = false;
  m_iFd = fd;
  vOnPortOpened();
  m_tReader = std::thread(&CRS232::vReadThread, this);
  return true;
}

void CRS232::vWakeReader() {
  const int w = m_iWakeFd;
  if (w < 0) return;
  const u64 one = 1;
  if (write(w, &one, sizeof one) < 0) {
  }
}

bool CRS232::bClosePort() {
  m_bStop = true;
  if (m_tReader.joinable()) {
    if (m_tReader.get_id() == std::this_thread::get_id()) {
      m_tReader.detach();  // closed from a receive hook: the thread ends by itself
    } else {
      vWakeReader();
      m_tReader.join();
    }
  }
  {
    std::lock_guard<std::mutex> lk(m_mtxWrite);
    int fd = m_iFd.exchange(-1);
    if (fd >= 0) close(fd);
  }
  // The reader has ended (or, closed from its own hook, touches nothing more).
  if (m_iWakeFd >= 0) close(m_iWakeFd);
  m_iWakeFd = -1;
  m_bLost = false;
  return true;
}

void CRS232::vLoseDevice(const char* why) {
  {
    std::lock_guard<std::mutex> lk(m_mtxWrite);
    int fd = m_iFd.exchange(-1);
    if (fd >= 0) close(fd);
  }
  m_bLost = true;
  vOnLinkLost(why);
}

bool CRS232::bReopenDevice() {
  int fd = iOpenDevice(m_strName);
  if (fd < 0) return false;
  vConfigureDevice(fd, m_u32Baud);
  {
    std::lock_guard<std::mutex> lk(m_mtxWrite);
    m_iFd = fd;
  }
  m_bLost = false;
  vOnLinkBack();
  return true;
}

void CRS232::vReadThread() {
  // The wait ends on a byte, a hang-up, the wake descriptor (close, a new
  // deadline, the reading side taken or given back, frames left by a writer)
  // or the first deadline due: the derived class's, or the next reopen of a
  // lost device. With none of them it has no time-out at all. While a writer
  // holds the reading side the reader leaves the descriptor alone.
  i64 reopenAt = 0;
  while (!m_bStop) {
    int fd;
    bool lost, aside;
    i32 wait;
    {
      std::lock_guard<std::mutex> lk(m_mtxRx);
      vOnReaderTurn();
      fd = m_iFd.load();
      lost = m_bLost.load();
      aside = m_bWriterReads.load();
      wait = i32MsToReaderDeadline();
      if (!aside && !lost) {
        const i32 rx = i32MsToReceiveDeadline();
        if (rx >= 0 && (wait < 0 || rx < wait)) wait = rx;
      }
    }
    if (lost) {
      const i32 r = i32MsUntil(reopenAt);
      if (wait < 0 || r < wait) wait = r;
    }
    struct pollfd p[2] = {{lost || aside ? -1 : fd, POLLIN, 0}, {m_iWakeFd, POLLIN, 0}};
    const int r = poll(p, 2, wait);
    if (m_bStop) break;
    if (r < 0) {
      if (errno != EINTR) poll(nullptr, 0, kPollMs);  // never spin on a failing wait
      continue;
    }
    if (p[1].revents & POLLIN) {
      u64 n;
      while (read(m_iWakeFd, &n, sizeof n) > 0) {
      }
    }
    if (lost) {
      if (i64ReaderNowMs() >= reopenAt) {
        if (!bReopenDevice()) reopenAt = i64ReaderNowMs() + kReopenMs;
      } else {
        vOnReaderIdle();
      }
      continue;
    }
    if (fd < 0) break;
    if (aside || r == 0 || !p[0].revents) {
      if (!aside) {
        std::lock_guard<std::mutex> lk(m_mtxRx);
        if (!m_bWriterReads) vOnReceiveIdle();
      }
      vOnReaderIdle();
      continue;
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      std::lock_guard<std::mutex> lk(m_mtxRx);
      // A writer that took the reading side over since the wait began reads
      // these bytes itself.
      if (m_bWriterReads) continue;
      vOnReaderTurn();
      ssize_t n = (p[0].revents & POLLNVAL) ? -1 : read(fd, m_au8RxBuffer, sizeof m_au8RxBuffer);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && !(p[0].revents & ~POLLIN))
        continue;
      if (n <= 0) {
        // A hang-up, an error or the end of the device: it is gone until it
        // can be opened again.
        vLoseDevice((p[0].revents & POLLHUP) ? "hang-up" : n == 0 ? "end of data" : "read error");
        reopenAt = i64ReaderNowMs() + kReopenMs;
        continue;
      }
      if (!bOnReceive(m_au8RxBuffer, static_cast<i32>(n))) {
        std::lock_guard<std::mutex> alk(m_mtxAnswer);
        m_bAnswerArrived = true;
        m_cvAnswer.notify_all();
      }
    }
  }
  // What a writer read just before the close still reaches its receivers.
  std::lock_guard<std::mutex> lk(m_mtxRx);
  vOnReaderTurn();
}

bool CRS232::bOnReceive(const u8* /*data*/, i32 /*count*/) { return true; }

bool CRS232::bWriteAll(const u8* data, u32 len, u32 timeoutMs) {
  // The reader closes a lost device under the same lock, so the descriptor
  // stays this device's for the whole write.
  std::lock_guard<std::mutex> lk(m_mtxWrite);
  int fd = m_iFd.load();
  if (fd < 0) return false;
  u32 done = 0;
  // Bounded by poll periods, not by the clock, so a stuck peer never hangs us.
  u32 slices = timeoutMs / kPollMs + 1;
  while (done < len) {
    ssize_t n = write(fd, data + done, len - done);
    if (n > 0) {
      done += static_cast<u32>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (slices-- == 0) return false;
    struct pollfd p = {fd, POLLOUT, 0};
    poll(&p, 1, kPollMs);
  }
  return true;
}

bool CRS232::bTakeReading() {
  // A receive hook that writes and waits (on the reader thread) cannot take
  // the descriptor from itself: it waits for the answer flag as before.
  if (m_tReader.get_id() == std::this_thread::get_id()) return false;
  {
    std::lock_guard<std::mutex> lk(m_mtxRx);
    if (m_iFd.load() < 0 || m_bLost.load()) return false;
    m_bWriterReads = true;
  }
  return true;
}

void CRS232::vGiveBackReading() {
  {
    std::lock_guard<std::mutex> lk(m_mtxRx);
    m_bWriterReads = false;
  }
  vWakeReader();  // it waits on the descriptor again
}

CRS232::ReadStep CRS232::eReadForAnswer(int fd, i32 waitMs) {
  struct pollfd p = {fd, POLLIN, 0};
  const int r = poll(&p, 1, waitMs);
  if (r < 0) return errno == EINTR ? READ_SOME : READ_LOST;
  if (r == 0) return READ_NOTHING;
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return READ_LOST;
  u8 buf[sizeof m_au8RxBuffer];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? READ_SOME : READ_LOST;
  if (n == 0) return READ_LOST;
  if (!bOnReceive(buf, static_cast<i32>(n))) {
    std::lock_guard<std::mutex> lk(m_mtxAnswer);
    m_bAnswerArrived = true;
  }
  return READ_SOME;
}

bool CRS232::bAwaitAnswer(u32 start, u32 timeoutMs, bool reading) {
  // The answer time-out runs on the clock of the host seam. A wait that ends
  // by its time-out while that clock did not move with it (the tests' clock)
  // lets the host seam account for it.
  const int fd = m_iFd.load();
  auto arrived = [this] {
    std::lock_guard<std::mutex> lk(m_mtxAnswer);
    return m_bAnswerArrived;
  };
  for (;;) {
    if (arrived()) return true;
    const u32 elapsed = HostMonotonicMs() - start;
    if (elapsed >= timeoutMs) {
      // What arrived up to the time-out counts: read it before giving up.
      for (int i = 0; reading && i < 8 && !arrived() && eReadForAnswer(fd, 0) == READ_SOME; ++i) {
      }
      return arrived();
    }
    const u32 slice = timeoutMs - elapsed;
    const u32 t0 = HostMonotonicMs();
    if (reading) {
      i32 wait = static_cast<i32>(slice > 0x7FFFFFFFu ? 0x7FFFFFFFu : slice);
      const i32 rx = i32MsToReceiveDeadline();
      const bool rxFirst = rx >= 0 && rx < wait;
      if (rxFirst) wait = rx;
      const ReadStep step = eReadForAnswer(fd, wait);
      if (step == READ_LOST) {
        // A hang-up or an error: the reader takes the descriptor back and
        // handles the loss; the answer can only come from it now.
        vGiveBackReading();
        reading = false;
        continue;
      }
      if (step == READ_SOME) continue;
      if (rxFirst) {
        vOnReceiveIdle();
        continue;
      }
    } else {
      std::unique_lock<std::mutex> lk(m_mtxAnswer);
      if (m_cvAnswer.wait_for(lk, std::chrono::milliseconds(slice), [this] { return m_bAnswerArrived; }))
        return true;
    }
    const u32 waited = HostMonotonicMs() - t0;
    if (waited < slice) HostSleepMs(slice - waited);
  }
}

bool CRS232::bWrite(const u8* data, u32 len, bool wait, u32 timeoutMs) {
  if (m_iFd.load() < 0) return false;
  {
    std::lock_guard<std::mutex> lk(m_mtxAnswer);
    m_bAnswerArrived = false;
    vOnArmAnswer(wait);
  }
  const u32 start = HostMonotonicMs();
  // The reading side is taken before the bytes go out, so that the reader
  // never takes the answer's bytes; it is told to stop waiting on the
  // descriptor once they are out, long before an answer can arrive, so that
  // the answer wakes only this thread.
  const bool reading = wait && bTakeReading();
  bool ok = bWriteAll(data, len, wait ? timeoutMs : 100);
  if (reading) vWakeReader();
  if (ok && wait) ok = bAwaitAnswer(start, timeoutMs, reading);
  if (reading && m_bWriterReads.load()) vGiveBackReading();
  return ok;
}
