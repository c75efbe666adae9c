// What the platform needs of the network services: the HTTP server's poll,
// run once per pass of the system loop, and the host name.
#pragma once
#include "LTypes.h"

// One non-blocking pass of the HTTP server; nothing until the server has
// installed its poll with vSetTCPIPPollHook (when it starts).
void TCPIPDoPoll();
void vSetTCPIPPollHook(void (*pfn)());

// Whether name is a valid host name label: letters, digits and '-',
// 1 to 63 characters, not beginning or ending with '-'.
bool bIsValidHostName(const char* name);
// Writes the name as the host's name (/etc/hostname below the host root) and
// restarts the network interfaces. A null or invalid name changes nothing.
void SetHostName(u8* name);
