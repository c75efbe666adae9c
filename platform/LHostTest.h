// The unit tests' host seam (LHostTest.cpp): a fake clock that tests move, a
// journal of the commands instead of running them, the recorded reboot, and
// the fresh temporary host root every test binary runs below. Only test
// binaries include this header; the program's hosts do not define it.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "LHost.h"

namespace hosttest {
// Clock to 0, journal empty, wall = 2024-01-01, no reboot, every command
// answering 0 and the clock set taken.
void Reset();
void AdvanceMs(u32 ms);  // moves the fake tick and wall clock
void SetTickMs(u32 ms);
void SetWallClock(time_t t);
// When set, sleeps really sleep and the tick follows real time (tests that run
// a second thread or process, such as the serial link over a pseudo-terminal).
void UseRealTime(bool on);
const std::vector<std::vector<std::string>>& Journal();  // every command, in order
std::vector<std::string> JournalLines();                 // the same, one joined line each
void ClearJournal();
void SetCommandResult(int code);  // what commands return (default 0)
// What one program returns (argv[0] as given, "ifup" say), above the result
// of every command; the journal records it all the same.
void SetCommandResultOf(const std::string& program, int code);
// When set, the host refuses to set the clock (as clock_settime may): the
// clock runs on as it was and HostSetWallClock gives false.
void RefuseClockSet(bool on);
void SetCommandOutput(const std::string& out);  // what output-capturing commands print
// The network state the tests' host answers with. An interface that was not
// set does not exist (its address query gives -1). Netlink replies are handed
// out in order for each route request; when they run out before the reader
// is done, the receive fails (-3) as a time-out would.
void SetInterface(const std::string& name, bool up, const u8 addr[4], const u8 mask[4], int index = 0);
void SetNetlinkReplies(const std::vector<std::string>& datagrams);
const std::vector<std::string>& NetlinkRequests();  // every request sent, in order
void SetHardwareAddress(const u8 mac[6]);           // none until set (-1)
// Whether a reboot was asked for since the last Reset (it also ends the loop).
bool RebootRequested();
// The fresh temporary folder this test binary was given as its host root at
// start (removed when the binary ends). A fixture that sets its own root
// sets this one back when it is done.
const std::string& DefaultRoot();
}  // namespace hosttest
