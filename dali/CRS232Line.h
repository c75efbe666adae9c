// A serial line's settings through the kernel's own requests: termios2, which
// takes any rate (BOTHER), where the kernel has it; else the classic request,
// which takes the standard rates by their codes (older kernels, and user-mode
// emulators that lack termios2). The kernel's definitions clash with
// <termios.h>: a file that includes this header does not include that one.
#pragma once
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstring>

#include "LTypes.h"

namespace serialline {

// termios2 is the classic record followed by the two speeds.
static_assert(sizeof(struct termios2) == sizeof(struct termios) + 2 * sizeof(speed_t), "termios2 layout");

struct Rate {
  u32 u32Baud;
  tcflag_t code;
};
inline constexpr Rate kRates[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},
                                  {9600, B9600},   {19200, B19200},   {38400, B38400},
                                  {57600, B57600}, {115200, B115200}, {230400, B230400}};

// Reads the line's settings; through the classic request the speeds are
// those of its rate code (0 for a code not in the table).
inline bool bGet(int fd, struct termios2* t) {
  if (ioctl(fd, TCGETS2, t) == 0) return true;
  struct termios c;
  if (ioctl(fd, TCGETS, &c) != 0) return false;
  std::memset(t, 0, sizeof *t);
  std::memcpy(t, &c, sizeof c);
  for (const Rate& r : kRates)
    if ((c.c_cflag & CBAUD) == r.code) t->c_ispeed = t->c_ospeed = r.u32Baud;
  return true;
}

// Writes the settings; a rate given as BOTHER goes through the classic
// request as its standard code, and one without a code is refused there.
inline bool bSet(int fd, const struct termios2& t) {
  if (ioctl(fd, TCSETS2, &t) == 0) return true;
  struct termios c;
  std::memcpy(&c, &t, sizeof c);
  if ((c.c_cflag & CBAUD) == BOTHER) {
    const Rate* found = nullptr;
    for (const Rate& r : kRates)
      if (r.u32Baud == t.c_ospeed) found = &r;
    if (!found) return false;
    c.c_cflag = (c.c_cflag & ~CBAUD) | found->code;
  }
  return ioctl(fd, TCSETS, &c) == 0;
}

}  // namespace serialline
