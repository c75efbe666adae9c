// The outcome of one forward frame at the DALI interface, as the port
// reports it (u8DaliOut) and as the high byte of a bus's answer word. The
// bus objects map it to their send results without knowing the port.
#pragma once
#include "LTypes.h"

enum {
  DALI_SENT_NO_ANSWER = 0,
  DALI_ANSWER = 1,
  DALI_NO_BACKWARD_FRAME = 2,
  DALI_INVALID_OR_NOT_SENT = 3,
  DALI_INTERFACE_ERROR = 4,
  // An answer came but was corrupted (a checksum error, or a frame that is
  // no answer to the request): the interface is there, the frame may be
  // asked again.
  DALI_GARBLED_ANSWER = 5,
};

// The port's status word (bit 16: the address is not valid); 0 on this port.
u32 GetDALIStatus();
