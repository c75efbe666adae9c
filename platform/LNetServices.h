// What the platform needs of the network services: the HTTP server's poll,
// run once per pass of the system loop, and the host name.
#pragma once
#include <string>

#include "LTypes.h"

struct pollfd;

// One non-blocking pass of the HTTP server; nothing until the server has
// installed its poll with vSetTCPIPPollHook (when it starts).
void TCPIPDoPoll();
void vSetTCPIPPollHook(void (*pfn)());
// Whether the HTTP server's poll is installed (the server runs).
bool bTCPIPPollActive();
// What the HTTP server waits for between its polls, so the loop can sleep
// until it has work: at most max of its descriptors (as for poll) copied to
// fds, their number returned (more than max: ask again with room for all);
// *pi32TimerMs := ms until its next timer, -1 none. Without the server's hook
// 0 and -1.
int TCPIPGetWaitSet(struct pollfd* fds, int max, i32* pi32TimerMs);
void vSetTCPIPWaitHook(int (*pfn)(struct pollfd* fds, int max, i32* pi32TimerMs));
bool bTCPIPWaitActive();

// Where the HTTP server listens: bind address in dotted form ("" = all
// addresses) and port (80 unless set). The program's options set them; the
// application hands them to the server before it starts it.
void vSetHTTPListenSettings(const std::string& bindAddress, int port);
const std::string& strHTTPBindSetting();
int i32HTTPPortSetting();

// Whether name is a valid host name label: letters, digits and '-',
// 1 to 63 characters, not beginning or ending with '-'.
bool bIsValidHostName(const char* name);
// Writes the name as the host's name (/etc/hostname below the host root) and
// restarts the network interfaces. A null or invalid name changes nothing.
// True when the host's file holds the name; false when the name was refused
// or the file could not be written (the host keeps its name, and the panel
// does not answer to the new one).
[[nodiscard]] bool SetHostName(u8* name);
// The last host name SetHostName gave the host in this run ("" none): the
// panel's own name at once, beside the kernel's, which may only change at
// the next start.
std::string strGivenHostName();
void vForgetGivenHostName();
// Takes name as the host name the panel holds as its own without writing it
// (at start, the name stored with the configuration): after a restart it
// counts at once, as the kernel's may still be another. An invalid or empty
// name holds none.
void vHoldHostName(const char* name);
