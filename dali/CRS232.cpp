// The kernel's line requests (CRS232Line.h) clash with <termios.h>, so this
// file does not include that one.
#include "CRS232.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "CRS232Line.h"
#include "LHost.h"
#include "LOptions.h"

namespace {
std::string g_strDevicePath;  // set at start-up, before the port is opened
const int kPollMs = 10;
}  // namespace

void CRS232::vSetDevicePath(const std::string& path) { g_strDevicePath = path; }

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

CRS232::CRS232() : m_iFd(-1), m_bStop(false), m_bAnswerArrived(false), m_au8RxBuffer{} {}

CRS232::~CRS232() { bClosePort(); }

bool CRS232::bMyInit(u32 port, u32 baud, i32 /*i32Unused*/) {
  if (port == 0) return false;
  bClosePort();  // one port, one reader thread
  const std::string name = tGetDeviceName(port);
  int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;

  struct termios2 tio;
  if (serialline::bGet(fd, &tio)) {
    // Raw 8N1 at the given rate. IGNCR and IUCLC go too, so that no data byte
    // (0x0D, capitals) is ever changed or dropped by the line discipline.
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

  {
    std::lock_guard<std::mutex> lk(m_mtxAnswer);
    m_bAnswerArrived = false;
  }
  m_bStop = false;
  m_iFd = fd;
  m_tReader = std::thread(&CRS232::vReadThread, this);
  return true;
}

bool CRS232::bClosePort() {
  m_bStop = true;
  if (m_tReader.joinable()) {
    if (m_tReader.get_id() == std::this_thread::get_id())
      m_tReader.detach();  // closed from a receive hook: the thread ends by itself
    else
      m_tReader.join();
  }
  int fd = m_iFd.exchange(-1);
  if (fd >= 0) close(fd);
  return true;
}

void CRS232::vReadThread() {
  while (!m_bStop) {
    int fd = m_iFd.load();
    if (fd < 0) break;
    struct pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, kPollMs);
    if (r == 0) {
      vOnReceiveIdle();
      continue;
    }
    if (r < 0 || !(p.revents & POLLIN)) {
      // Hang-up or error (the peer went away): keep the 10 ms cadence.
      poll(nullptr, 0, kPollMs);
      vOnReceiveIdle();
      continue;
    }
    ssize_t n = read(fd, m_au8RxBuffer, sizeof m_au8RxBuffer);
    if (n <= 0) continue;
    if (!bOnReceive(m_au8RxBuffer, static_cast<i32>(n))) {
      std::lock_guard<std::mutex> lk(m_mtxAnswer);
      m_bAnswerArrived = true;
      m_cvAnswer.notify_all();
    }
  }
}

bool CRS232::bOnReceive(const u8* /*data*/, i32 /*count*/) { return true; }

bool CRS232::bWriteAll(const u8* data, u32 len, u32 timeoutMs) {
  int fd = m_iFd.load();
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

bool CRS232::bWrite(const u8* data, u32 len, bool wait, u32 timeoutMs) {
  if (m_iFd.load() < 0) return false;
  {
    std::lock_guard<std::mutex> lk(m_mtxAnswer);
    m_bAnswerArrived = false;
    vOnArmAnswer(wait);
  }
  const u32 start = HostMonotonicMs();
  if (!bWriteAll(data, len, wait ? timeoutMs : 100)) return false;
  if (!wait) return true;

  // Wait in slices of at most 10 ms on the clock of the host seam; the sender
  // wakes as soon as the reader reports the answer.
  std::unique_lock<std::mutex> lk(m_mtxAnswer);
  for (;;) {
    if (m_bAnswerArrived) return true;
    u32 elapsed = HostMonotonicMs() - start;
    if (elapsed >= timeoutMs) return false;
    u32 slice = timeoutMs - elapsed < static_cast<u32>(kPollMs) ? timeoutMs - elapsed : kPollMs;
    u32 t0 = HostMonotonicMs();
    m_cvAnswer.wait_for(lk, std::chrono::milliseconds(slice), [this] { return m_bAnswerArrived; });
    if (m_bAnswerArrived) return true;
    u32 waited = HostMonotonicMs() - t0;
    if (waited < slice) {
      // A clock that did not move with the wait (the tests' clock): let the
      // host seam account for the slice.
      lk.unlock();
      HostSleepMs(slice - waited);
      lk.lock();
    }
  }
}
