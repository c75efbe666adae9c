// The panel's Ethernet configuration on the host: the eth0 stanza of
// /etc/network/interfaces (address, network, netmask, gateway, the method
// "dhcp" or "static") and the restart of networking. Files are reached below
// the host root, read through the host's one reader and written whole and
// safely; commands go through the host's one runner. Everything blocks until
// the files are written and the commands have returned.
//
// The stanza is read as ifupdown reads it: an address may carry its prefix
// ("address 192.168.0.23/24"), a netmask may be dotted or a number of bits
// ("netmask 29"); where the stanza gives both, the entry must suit each. A
// value written keeps the form its line has.
#pragma once
#include <cstddef>

#include "LTypes.h"

// Whether an entry can be written: a netmask is ones followed by zeros (at
// least one; a /32 mask is all ones), and an address is neither the
// network nor the broadcast address of its netmask (masks of /31 and /32
// have neither).
enum {
  NETENTRY_OK = 0,
  NETENTRY_BAD_MASK = 1,
  NETENTRY_NETWORK_OR_BROADCAST = 2,
  // The file, or eth0's address or netmask in it, cannot be read: what eth0
  // would get is not known, so nothing is written.
  NETENTRY_UNREADABLE = 3,
};
[[nodiscard]] int i32CheckNetEntry(const u8 address[4], const u8 mask[4]);
// The same check of a new address or netmask against what eth0 gets with it:
// the stanza's netmask or address (each netmask the stanza gives), the live
// one only where the stanza has none (the /24 default for a netmask neither
// gives; a netmask is checked alone when there is no address at all).
[[nodiscard]] int i32CheckIpAddressEntry(const u8 address[4]);
[[nodiscard]] int i32CheckNetMaskEntry(const u8 mask[4]);

// What a setter of the network did.
enum {
  // The stanza holds the value already: nothing written, nothing restarted.
  NETSET_UNCHANGED = 0,
  // Written, and networking restarted where it is due.
  NETSET_DONE = 1,
  // Refused by the entry's check above: nothing written.
  NETSET_BAD_MASK = 2,
  NETSET_NETWORK_OR_BROADCAST = 3,
  // The file or eth0's address or netmask in it cannot be read: nothing
  // written, the file left as it is.
  NETSET_UNREADABLE = 4,
  // The file could not be replaced: it is left as it was, nothing restarted.
  NETSET_NOT_WRITTEN = 5,
  // Written, but "ifup -a" failed.
  NETSET_NOT_RESTARTED = 6,
};

// Each writes the value into eth0's stanza in one replacement of the file and
// restarts networking. A new address or netmask rewrites the network (and the
// broadcast address, where the stanza gives one) from both; an address keeps
// the prefix its line has, a netmask is written in the form its line has (or
// as the address's prefix where that gives it); a stanza without either gets
// a dotted netmask line with the address. A gateway of 0.0.0.0 removes the
// gateway line (no gateway). A value the stanza already holds changes nothing.
[[nodiscard]] int SetIpAddress(u8 a, u8 b, u8 c, u8 d);
[[nodiscard]] int SetNetMask(u8 a, u8 b, u8 c, u8 d);
[[nodiscard]] int SetGateway(u8 a, u8 b, u8 c, u8 d);
// The same with four bytes in dotted order; null does nothing (unchanged).
[[nodiscard]] int SetIpAddressRestart(u8 bytes[4]);
[[nodiscard]] int SetNetMaskRestart(u8 bytes[4]);
[[nodiscard]] int SetGatewayRestart(u8 bytes[4]);
// Applies each of the three that is given, in this order, and stops at the
// first that fails: its result; else done when one was written.
[[nodiscard]] int SetIpAddressNetMaskGateway(u8* address, u8* netmask, u8* gateway);

// DHCP on (method "dhcp") or off (method "static", the DHCP client stopped);
// networking restarts unless the carrier is reported down. The result is the
// setter's (NETSET_DONE when written).
[[nodiscard]] u8 u8EnableDHCP(u8 on);
[[nodiscard]] int startdhcp_new(const char* ifName);
[[nodiscard]] int stopdhcp_new(const char* ifName);
// "ifdown -a", then "ifup -a"; the status of "ifup -a".
[[nodiscard]] int TcpIpRestart();
[[nodiscard]] int Restart();
void stop_dhcp();
// Runs the DHCP client on the interface (argument vector, no shell): 0 or
// -1 for a name that is not a plain interface name.
[[nodiscard]] int start_dhcp(const char* ifName);

// Writes 'value' for 'key' ("address ", "netmask ", ... or the method key
// "iface <if> inet ") into the interface's stanza: the key's line when the
// stanza has one (only the stanza is searched, the key matched as the line's
// first word), else a new line for the key at the end of the stanza; a
// missing stanza is appended with "auto <if>". 1 written, 0 the file could
// not be read or written (it is then left as it was).
[[nodiscard]] int set_netfile(const char* ifName, const char* key, const char* value);
[[nodiscard]] int set_netfile_int(const char* ifName, const char* key, const char* value);
// The value of key in the interface's stanza, cut to the buffer: 1, or 0 and
// 'out' unchanged when there is none.
int get_netfile(const char* ifName, const char* key, char* out, size_t size = 100);
