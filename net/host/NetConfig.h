// The panel's Ethernet configuration on the host: the eth0 stanza of
// /etc/network/interfaces (address, network, netmask, gateway, the method
// "dhcp" or "static") and the restart of networking. Files are reached below
// the host root and written whole and safely; commands go through the host's
// one runner. Everything blocks until the files are written and the commands
// have returned.
#pragma once
#include <cstddef>

#include "LTypes.h"

// Whether an entry can be written: a netmask is ones followed by zeros (at
// least one; a /32 mask is all ones), and an address is neither the
// network nor the broadcast address of its netmask (masks of /31 and /32
// have neither).
enum { NETENTRY_OK = 0, NETENTRY_BAD_MASK = 1, NETENTRY_NETWORK_OR_BROADCAST = 2 };
int i32CheckNetEntry(const u8 address[4], const u8 mask[4]);
// The same check of a new address or netmask against what eth0 gets with it:
// the stanza's netmask or address, the live one only where the stanza has
// none (the /24 default for a netmask neither gives; a netmask is checked
// alone when there is no address at all).
int i32CheckIpAddressEntry(const u8 address[4]);
int i32CheckNetMaskEntry(const u8 mask[4]);

// Each writes the value into eth0's stanza and restarts networking; the
// result is the exit status of "ifup -a". A new address or netmask rewrites
// the network (and the broadcast address, where the stanza gives one) from
// both; a gateway of 0.0.0.0 removes the gateway line (no gateway). An
// address or netmask that its check above refuses writes nothing and
// restarts nothing: -1.
int SetIpAddress(u8 a, u8 b, u8 c, u8 d);
int SetNetMask(u8 a, u8 b, u8 c, u8 d);
int SetGateway(u8 a, u8 b, u8 c, u8 d);
// The same with four bytes in dotted order; null does nothing.
void SetIpAddressRestart(u8 bytes[4]);
void SetNetMaskRestart(u8 bytes[4]);
void SetGatewayRestart(u8 bytes[4]);
// Applies each of the three that is given, in this order.
void SetIpAddressNetMaskGateway(u8* address, u8* netmask, u8* gateway);

// DHCP on (method "dhcp") or off (method "static", the DHCP client stopped);
// networking restarts unless the carrier is reported down. Result 1.
u8 u8EnableDHCP(u8 on);
int startdhcp_new(const char* ifName);
int stopdhcp_new(const char* ifName);
// "ifdown -a", then "ifup -a"; the status of "ifup -a".
int TcpIpRestart();
int Restart();
void stop_dhcp();
// Runs the DHCP client on the interface (argument vector, no shell): 0 or
// -1 for a name that is not a plain interface name.
int start_dhcp(const char* ifName);

// Writes 'value' for 'key' ("address ", "netmask ", ... or the method key
// "iface <if> inet ") into the interface's stanza: the key's line when the
// stanza has one (only the stanza is searched, the key matched as the line's
// first word), else a new line for the key at the end of the stanza; a
// missing stanza is appended with "auto <if>". 1 written, 0 the file could
// not be read or written (it is then left as it was).
int set_netfile(const char* ifName, const char* key, const char* value);
int set_netfile_int(const char* ifName, const char* key, const char* value);
// The value of key in the interface's stanza, cut to the buffer: 1, or 0 and
// 'out' unchanged when there is none.
int get_netfile(const char* ifName, const char* key, char* out, size_t size = 100);
