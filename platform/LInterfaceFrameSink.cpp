/*
 * Holds one unowned sink pointer; a sink must be replaced or cleared with null before it is
 * destroyed, since sends call through it.
 */
#include "LInterfaceFrameSink.h"

namespace {
IInterfaceFrameSink* g_pFrameSink = nullptr;
}

IInterfaceFrameSink::~IInterfaceFrameSink() = default;

void vSetInterfaceFrameSink(IInterfaceFrameSink* sink) { g_pFrameSink = sink; }

IInterfaceFrameSink* ptGetInterfaceFrameSink() { return g_pFrameSink; }

void vSendInterfaceFrame(u8 cmd, const u8* data, int len) {
  if (g_pFrameSink) g_pFrameSink->vSendFrame(cmd, data, len);
}
