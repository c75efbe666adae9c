// Where the platform sends its frames to the DALI interface co-processor
// (frame light, key click). The DALI port installs itself as the sink; with
// none installed the frames are dropped, as a closed serial link loses them.
#pragma once
#include "LTypes.h"

class IInterfaceFrameSink {
 public:
  virtual ~IInterfaceFrameSink();
  // Sends one frame without waiting for an answer.
  virtual void vSendFrame(u8 cmd, const u8* data, int len) = 0;
};

void vSetInterfaceFrameSink(IInterfaceFrameSink* sink);
IInterfaceFrameSink* ptGetInterfaceFrameSink();
// Hands a frame to the installed sink, if any.
void vSendInterfaceFrame(u8 cmd, const u8* data, int len);
