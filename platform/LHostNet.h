// The host's own answers to the network state queries: socket ioctls on a
// named interface, the kernel's route dump over netlink, interface names by
// index and the first hardware address. They only read the host's state. The
// panel's host seam answers with these; the desktop and the tests answer
// themselves (a test may still ask the build machine's loopback here).
#pragma once
#include <functional>
#include <string>

#include "LTypes.h"

// Address and netmask of the interface: 0; -1 no socket or no such interface;
// -2 the interface is not up; -3 it has no address (the address stays stored
// when only the netmask fails).
int i32HostSysInterfaceAddress(const char* ifName, u8 addr[4], u8 mask[4]);
// Sends 'request' on a routing netlink socket and hands each reply datagram,
// in its own buffer, to 'onReply' until it returns anything but 1. Result: the
// last answer of onReply; -1 no socket, -2 the request could not be sent, -3 a
// receive failed or timed out (errno tells why).
int i32HostSysNetlinkRoute(const std::string& request, const std::function<int(const u8*, size_t)>& onReply);
// Name of the interface with that index; empty when there is none.
std::string strHostSysInterfaceName(int index);
// Hardware address of the first interface that is not the loopback: 0, else -1.
int i32HostSysHardwareAddress(u8 out[6]);
