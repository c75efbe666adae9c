#include "NetState.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "InterfacesFile.h"
#include "LHost.h"

namespace {
const char kEth0[] = "eth0";
// The longest state file read (the kernel's command line, a link state).
const size_t kStateFileMax = 64 * 1024;

// Netlink message and route attribute layout (little-endian host order, as
// the kernel writes it on this machine).
const size_t kNlHdr = 16;
// The fixed route part between the message header and the attributes; a dump request is thus 16 +
// 12 = 28 bytes.
const size_t kRtMsg = 12;
const u16 kNlmsgError = 2;
const u16 kNlmsgDone = 3;
const u16 kNlmFMulti = 2;
const u8 kAfInet = 2;
const u8 kRtTableMain = 254;
const u16 kRtaDst = 1;
const u16 kRtaOif = 4;
const u16 kRtaGateway = 5;
const u16 kRtaPrefsrc = 7;

// Copies instead of casting, as the pointer may not be aligned. Address bytes keep their order in
// memory, so copying the u32 back out gives them in dotted order.
u32 Get32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}
u16 Get16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return v;
}
// Netlink pads messages and attributes to four bytes: 13 becomes 16, and 16 stays 16.
size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

void PutBytes(const u8 v[4], u8* a, u8* b, u8* c, u8* d) {
  if (a) *a = v[0];
  if (b) *b = v[1];
  if (c) *c = v[2];
  if (d) *d = v[3];
}

// Prints the current errno, so a caller that found the fault itself must set errno first.
void ReadError(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
  std::fputs("Read From Socket Failed...\n", stderr);
}
}  // namespace

// ---- addresses ----------------------------------------------------------------

int get_ip_netmask(const char* ifName, u8 addr[4], u8 mask[4]) {
  if (!ifName) return -1;
  return HostInterfaceAddress(ifName, addr, mask);
}

void GetIpAddress(u8 out[4]) {
  if (!out) return;
  std::memset(out, 0, 4);
  u8 mask[4];
  u8 addr[4] = {0, 0, 0, 0};
  // When only the netmask cannot be read (-3 after the address), the address
  // read stands.
  const int r = get_ip_netmask(kEth0, addr, mask);
  if (r == 0 || r == -3) std::memcpy(out, addr, 4);
}

void GetNetMask(u8 out[4]) {
  if (!out) return;
  std::memset(out, 0, 4);
  u8 addr[4];
  u8 mask[4] = {0, 0, 0, 0};
  // Stricter than GetIpAddress: any result but 0 leaves 0.0.0.0. i32CheckNetEntry refuses that as
  // a netmask, which is how tMasksForAddress comes to its /24 default.
  if (get_ip_netmask(kEth0, addr, mask) == 0) std::memcpy(out, mask, 4);
}

int GetIpAddress(u8* a, u8* b, u8* c, u8* d) {
  u8 addr[4], mask[4];
  int r = get_ip_netmask(kEth0, addr, mask);
  // Unlike the array form, a result of -3 does not hand out the address here.
  if (r == 0) PutBytes(addr, a, b, c, d);
  return r;
}

int GetNetMask(u8* a, u8* b, u8* c, u8* d) {
  u8 addr[4], mask[4];
  int r = get_ip_netmask(kEth0, addr, mask);
  if (r == 0) PutBytes(mask, a, b, c, d);
  return r;
}

// Takes both from one get_ip_netmask call, and writes either both or neither.
int GetIpNetMask(u8* a, u8* b, u8* c, u8* d, u8* m0, u8* m1, u8* m2, u8* m3) {
  u8 addr[4], mask[4];
  int r = get_ip_netmask(kEth0, addr, mask);
  if (r == 0) {
    PutBytes(addr, a, b, c, d);
    PutBytes(mask, m0, m1, m2, m3);
  }
  return r;
}

// ---- the route table ------------------------------------------------------------

std::string strRouteDumpRequest(u32 pid) {
  // The zeroed route part names no family and no table, so the reply may hold other routes too;
  // parseRoutes filters them out.
  u8 req[kNlHdr + kRtMsg] = {0};
  const u32 len = sizeof req;
  const u16 type = 26;      // RTM_GETROUTE
  const u16 flags = 0x301;  // request, dump
  std::memcpy(req + 0, &len, 4);
  std::memcpy(req + 4, &type, 2);
  std::memcpy(req + 6, &flags, 2);
  std::memcpy(req + 12, &pid, 4);  // sequence 0, then the port id
  // The size is given because the request contains zero bytes, at which a C string would end.
  return std::string(reinterpret_cast<const char*>(req), sizeof req);
}

// Returns 1 when more datagrams are to come, 0 when the reply is complete and -1 for an error.
int NetlinkRouteReply::i32Accept(const u8* data, size_t len) {
  if (!data || len < kNlHdr) {
    errno = EBADMSG;
    ReadError("Error in recieved packet");
    return -1;
  }
  const u32 first = Get32(data);
  const u16 type = Get16(data + 4);
  // A bad length in the first message fails the datagram. Further on it only ends the loop, and
  // the messages gathered before it stay.
  if (first < kNlHdr || first > len || type == kNlmsgError) {
    errno = EBADMSG;
    ReadError("Error in recieved packet");
    return -1;
  }
  // Every datagram has its own buffer, so a long table is never cut off. A
  // datagram may carry several messages, the done message among them.
  size_t p = 0;
  while (len - p >= kNlHdr) {
    const u32 mlen = Get32(data + p);
    if (mlen < kNlHdr || mlen > len - p) break;
    const u16 mtype = Get16(data + p + 4);
    if (mtype == kNlmsgDone) return 0;
    if (mtype == kNlmsgError) {
      errno = EBADMSG;
      ReadError("Error in recieved packet");
      return -1;
    }
    // The last message may come without its padding: with 30 bytes left and a length of 30, Align4
    // gives 32, so the step is held to 30. This also keeps len - p from wrapping below zero.
    const size_t step = Align4(mlen) < len - p ? Align4(mlen) : len - p;
    m_strMessages.append(reinterpret_cast<const char*>(data + p), step);
    // A message without the multipart flag is a whole reply in itself, and no done message follows
    // it.
    if (!(Get16(data + p + 6) & kNlmFMulti)) return 0;
    p += step;
  }
  return 1;
}

int parseRoutes(const u8* msg, size_t len, route_info* rt) {
  if (!rt) return 0;
  // A default route carries no destination attribute, so its dstAddr stays at the zero set here,
  // which is what i32FindDefaultGateway looks for.
  std::memset(rt, 0, sizeof *rt);
  if (!msg || len < kNlHdr + kRtMsg) return 0;
  const u8* body = msg + kNlHdr;
  if (body[0] != kAfInet || body[4] != kRtTableMain) return 0;
  size_t p = kNlHdr + kRtMsg;
  while (p + 4 <= len) {
    const u16 alen = Get16(msg + p);
    const u16 atype = Get16(msg + p + 2);
    // The length includes the attribute's own 4-byte header. A length of 0 would never move p on,
    // and one below 4 would wrap vlen.
    if (alen < 4 || p + alen > len) break;
    const u8* v = msg + p + 4;
    const size_t vlen = alen - 4u;
    if (vlen >= 4) {
      switch (atype) {
        case kRtaDst:
          rt->dstAddr = Get32(v);
          break;
        case kRtaOif: {
          // The attribute holds an interface index; the name is looked up so that routes can be
          // matched by name.
          const std::string name = HostInterfaceName(static_cast<int>(Get32(v)));
          std::snprintf(rt->ifName, sizeof rt->ifName, "%s", name.c_str());
          break;
        }
        case kRtaGateway:
          rt->gateWay = Get32(v);
          break;
        case kRtaPrefsrc:
          rt->srcAddr = Get32(v);
          break;
        default:
          break;
      }
    }
    // Rounding can carry p past len, which is why the loop adds to p instead of subtracting it
    // from len.
    p += Align4(alen);
  }
  return 1;
}

// The first match in the order of the dump wins; metrics are not compared. A default route without
// a gateway attribute matches too and gives 0.0.0.0.
int i32FindDefaultGateway(const std::string& messages, const char* ifName, u8 out[4]) {
  if (!ifName) return 0;
  const u8* base = reinterpret_cast<const u8*>(messages.data());
  size_t p = 0;
  const size_t n = messages.size();
  while (n - p >= kNlHdr) {
    const u32 mlen = Get32(base + p);
    if (mlen < kNlHdr || mlen > n - p) break;
    route_info rt;
    if (parseRoutes(base + p, mlen, &rt) && rt.dstAddr == 0 && !std::strcmp(rt.ifName, ifName)) {
      if (out) std::memcpy(out, &rt.gateWay, 4);
      return 1;
    }
    const size_t step = Align4(mlen);
    // Without this stop an unpadded last message would carry p past n, and the unsigned n - p
    // would wrap.
    if (step > n - p) break;
    p += step;
  }
  return 0;
}

// Returns 1 for a gateway found, 0 when the interface has no default route and -1 when the table
// could not be read. Both outputs are written only on 1.
int get_gatewayip(const char* ifName, char* text, u8 out[4], size_t textSize) {
  if (!ifName) return -1;
  NetlinkRouteReply reply;
  const int r = HostNetlinkRoute(strRouteDumpRequest(static_cast<u32>(::getpid())),
                                 [&reply](const u8* d, size_t len) { return reply.i32Accept(d, len); });
  if (r == -1) return -1;
  if (r == -2) {
    std::fputs("Write To Socket Failed...\n", stderr);
    return -1;
  }
  if (r == -3) {
    ReadError("SOCK READ");
    return -1;
  }
  if (r < 0) return -1;
  u8 gw[4] = {0, 0, 0, 0};
  if (!i32FindDefaultGateway(reply.strMessages(), ifName, gw)) return 0;
  if (out) std::memcpy(out, gw, 4);
  if (text && textSize) std::snprintf(text, textSize, "%d.%d.%d.%d", gw[0], gw[1], gw[2], gw[3]);
  return 1;
}

void GetGateway(u8 out[4]) {
  if (!out) return;
  std::memset(out, 0, 4);
  get_gatewayip(kEth0, nullptr, out);
}

int GetGateway(u8* a, u8* b, u8* c, u8* d) {
  u8 gw[4];
  int r = get_gatewayip(kEth0, nullptr, gw);
  if (r == 1) PutBytes(gw, a, b, c, d);
  return r;
}

// ---- link -----------------------------------------------------------------------

int get_lan_status(const char* ifName) {
  // The name becomes part of a path below, so it must not hold a '/' or be "..".
  if (!InterfacesFile::bIsPlainInterfaceName(ifName)) return -1;
  std::string text;
  // An unreadable carrier is -1, not 0. i32SetMethod skips its restart only on 0, so an unknown
  // state still restarts networking.
  if (HostReadHostFile(std::string("/sys/class/net/") + ifName + "/carrier", kStateFileMax, text) !=
          HOSTFILE_READ ||
      text.empty())
    return -1;
  // The first two characters tell, as the kernel writes "1\n" or "0\n".
  return text.compare(0, 2, "1\n") == 0 ? 1 : 0;
}

// Turns the carrier state into a status where 0 is good: carrier 1 gives 0, carrier 0 gives -3 and
// unknown gives -1.
int GetEthStatus() {
  switch (get_lan_status(kEth0)) {
    case 1:
      return 0;
    case 0:
      return -3;
    default:
      return -1;
  }
}

// ---- configuration and identity ---------------------------------------------------

int check_for_dhcp() {
  // Tells what is configured, not whether a client runs or a lease is held. A missing file loads
  // as empty and so ends in -2 at the header lookup.
  InterfacesFile f;
  if (!f.bLoad("/etc/network/interfaces")) return -2;
  const int h = f.i32FindHeader(kEth0);
  if (h < 0) return -2;
  // The match is exact, and strMethod keeps trailing blanks, so "dhcp " counts as not DHCP.
  return f.strMethod(h) == "dhcp" ? 0 : -1;
}

// Off and unknown both give 0.
u8 u8IsDHCPEnabled() { return check_for_dhcp() == 0 ? 1 : 0; }

int parse_item_from_file(const char* hostFile, const char* key, char* out, size_t size) {
  if (!out || size == 0) return 0;
  // Set before anything can fail, so the buffer holds "?" whenever 0 is returned from here on.
  std::snprintf(out, size, "?");
  if (!hostFile || !key || !*key) return 0;
  std::string text;
  if (HostReadHostFile(hostFile, kStateFileMax, text) != HOSTFILE_READ) return 0;
  for (size_t p = 0; p < text.size();) {
    size_t nl = text.find('\n', p);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = text.substr(p, nl - p);
    // The key matches anywhere in a line, even inside a longer word, so pass one that is
    // distinctive, with its "=".
    const size_t k = line.find(key);
    if (k != std::string::npos) {
      std::snprintf(out, size, "%s", line.c_str() + k + std::strlen(key));
      return 1;
    }
    // After a last line without "\n", nl is the text's size, so p lands one past it and the loop
    // ends.
    p = nl + 1;
  }
  return 0;
}

void GetMacAddress(char* out, size_t size) {
  if (!out || size == 0) return;
  parse_item_from_file("/proc/cmdline", "ethaddr=", out, size);
  // The kernel command line goes on after the address: only the address is
  // the MAC text.
  for (char* p = out; *p; ++p)
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      *p = 0;
      break;
    }
  // An "ethaddr=" followed directly by a blank was cut to nothing above; it reads as unknown, like
  // a missing key.
  if (!*out) std::snprintf(out, size, "?");
}

// Asks the host for the raw bytes, whereas GetMacAddress takes its text from the kernel's command
// line, so the two need not agree.
int mac_addr_sys(u8 out[6]) { return HostHardwareAddress(out); }

u8 u8InterfaceEth0Ok() { return 1; }
u8 CanChangeDHCPSettings() { return 1; }
