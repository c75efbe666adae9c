// The network state of the panel's host as the Ethernet page and the network
// setters read it: address and netmask of an interface, the default gateway
// from the kernel's route table, the carrier, the DHCP method of
// /etc/network/interfaces and the MAC address from the kernel command line.
// Everything goes through the host layer and changes nothing.
#pragma once
#include <cstddef>
#include <string>

#include "LTypes.h"

// ---- addresses (four bytes in dotted order) ----------------------------------
// Cleared first, then the value of eth0 (0.0.0.0 when it cannot be read).
void GetIpAddress(u8 out[4]);
void GetNetMask(u8 out[4]);
void GetGateway(u8 out[4]);
// The same with separate bytes; only the pointers given are written, and the
// result is the query's code (address: 0, -1, -2 down, -3; gateway: 1, 0, -1).
int GetIpAddress(u8* a, u8* b, u8* c, u8* d);
int GetNetMask(u8* a, u8* b, u8* c, u8* d);
int GetGateway(u8* a, u8* b, u8* c, u8* d);
int GetIpNetMask(u8* a, u8* b, u8* c, u8* d, u8* m0, u8* m1, u8* m2, u8* m3);
// Address and netmask of a named interface: 0, -1 (no name, no socket, no such
// interface), -2 the interface is down, -3 no address.
int get_ip_netmask(const char* ifName, u8 addr[4], u8 mask[4]);
// Default gateway of a named interface: 1 found (bytes and, when text is
// given, "%d.%d.%d.%d" into it), 0 none, -1 the route table could not be read.
int get_gatewayip(const char* ifName, char* text, u8 out[4], size_t textSize = 16);

// ---- link ------------------------------------------------------------------
// From /sys/class/net/<if>/carrier: 0 up, -3 down, -1 unreadable (eth0).
int GetEthStatus();
// 1 up, 0 down, -1 unreadable.
int get_lan_status(const char* ifName);

// ---- configuration and identity ------------------------------------------------
// 0 when eth0's method in /etc/network/interfaces is exactly "dhcp", -1 another
// text, -2 no eth0 stanza or no file.
int check_for_dhcp();
u8 u8IsDHCPEnabled();
// "?" first; the first line of the file containing key gives the text after
// the key to the end of the line (cut to the buffer): 1; else 0.
int parse_item_from_file(const char* hostFile, const char* key, char* out, size_t size = 200);
// The "ethaddr=" value of /proc/cmdline, cut at the first white space; "?"
// when there is none.
void GetMacAddress(char* out, size_t size = 200);
// Hardware address of the first interface that is not the loopback: 0, else -1.
int mac_addr_sys(u8 out[6]);
u8 u8InterfaceEth0Ok();
u8 CanChangeDHCPSettings();

// ---- the route table, as the kernel sends it ---------------------------------
// A route decoded from one route message (addresses in network order).
struct route_info {
  u32 dstAddr;
  u32 srcAddr;
  u32 gateWay;
  char ifName[16];
};
// The 28-byte route dump request of the process 'pid'.
std::string strRouteDumpRequest(u32 pid);
// Collects the reply datagrams of a route dump. i32Accept: 1 more to come,
// 0 done, -1 a bad or error reply.
class NetlinkRouteReply {
 public:
  int i32Accept(const u8* data, size_t len);
  const std::string& strMessages() const { return m_strMessages; }

 private:
  std::string m_strMessages;
};
// Decodes one route message into rt (cleared first): 1 a route of the main
// IPv4 table, 0 another message.
int parseRoutes(const u8* msg, size_t len, route_info* rt);
// Walks the collected messages for the first route to 0.0.0.0 on the
// interface: 1 and its gateway bytes, 0 none.
int i32FindDefaultGateway(const std::string& messages, const char* ifName, u8 out[4]);
