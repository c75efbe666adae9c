#include "NetConfig.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "InterfacesFile.h"
#include "LDevice.h"
#include "LHost.h"
#include "NetState.h"

namespace {
const char kInterfaces[] = "/etc/network/interfaces";
const char kEth0[] = "eth0";

std::string Dotted(u8 a, u8 b, u8 c, u8 d) {
  char s[16];
  std::snprintf(s, sizeof s, "%d.%d.%d.%d", a, b, c, d);
  return s;
}

std::string MethodKey(const std::string& ifName) { return "iface " + ifName + " inet "; }

bool ParseDotted(const char* s, u8 out[4]) {
  unsigned v[4];
  char tail;
  if (!s || std::sscanf(s, "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return false;
  for (unsigned x : v)
    if (x > 255) return false;
  for (int i = 0; i < 4; ++i) out[i] = static_cast<u8>(v[i]);
  return true;
}

int RestartAll() {
  vSystemReturnHandling(HostRunCommand({"ifdown", "-a"}));
  const int r = HostRunCommand({"ifup", "-a"});
  vSystemReturnHandling(r);
  return r;
}
}  // namespace

int set_netfile_int(const char* ifName, const char* key, const char* value) {
  if (!InterfacesFile::bIsPlainInterfaceName(ifName) || !key || !value) return 0;
  InterfacesFile f;
  if (!f.bLoad(kInterfaces)) {
    std::fprintf(stderr, "[net] %s cannot be read: left as it is\n", kInterfaces);
    return 0;
  }
  const std::string iface = ifName;
  const bool method = InterfacesFile::strKeyWord(key) == InterfacesFile::strKeyWord(MethodKey(iface));
  int header = f.i32FindHeader(iface);
  if (header < 0) {
    // A new stanza: the method given, or "static" for a stanza that gets an
    // address or another setting (ifupdown refuses a header without one).
    header = f.i32AppendStanza(iface, method ? value : "static");
  } else if (method) {
    f.vSetMethod(header, value);
  }
  if (!method) {
    const int line = f.i32FindKey(header, key);
    if (line >= 0)
      f.vSetValue(line, value);
    else
      f.vInsertKey(header, key, value);
  }
  if (!f.bSave(kInterfaces)) {
    std::fprintf(stderr, "[net] %s could not be written: left as it was\n", kInterfaces);
    return 0;
  }
  return 1;
}

// One pass writes the value in every case the pass can handle, so there is
// no second one.
int set_netfile(const char* ifName, const char* key, const char* value) {
  return set_netfile_int(ifName, key, value);
}

int get_netfile(const char* ifName, const char* key, char* out, size_t size) {
  if (!ifName || !key || !out || size == 0) return 0;
  InterfacesFile f;
  if (!f.bLoad(kInterfaces)) return 0;
  const int header = f.i32FindHeader(ifName);
  if (header < 0) return 0;
  std::string v;
  if (InterfacesFile::strKeyWord(key) == InterfacesFile::strKeyWord(MethodKey(ifName))) {
    v = f.strMethod(header);
  } else {
    const int line = f.i32FindKey(header, key);
    if (line < 0) return 0;
    v = f.strValue(line);
  }
  std::snprintf(out, size, "%s", v.c_str());
  return 1;
}

namespace {
u32 u32Of(const u8 v[4]) {
  return static_cast<u32>(v[0]) << 24 | static_cast<u32>(v[1]) << 16 | static_cast<u32>(v[2]) << 8 | v[3];
}

std::string DottedOf(u32 v) {
  return Dotted(static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8),
                static_cast<u8>(v));
}

// The value of a dotted key of eth0's stanza; false when it has none that
// reads as one.
bool bGetDotted(const char* key, u8 out[4]) {
  char text[100] = "";
  return get_netfile(kEth0, key, text, sizeof text) && ParseDotted(text, out);
}

// The network, and the broadcast address where the stanza gives one, of the
// address under its netmask.
void vWriteNetwork(const u8 address[4], const u8 mask[4]) {
  const u32 a = u32Of(address), m = u32Of(mask);
  set_netfile(kEth0, "network ", DottedOf(a & m).c_str());
  char text[100] = "";
  if (get_netfile(kEth0, "broadcast ", text, sizeof text))
    set_netfile(kEth0, "broadcast ", DottedOf(a | ~m).c_str());
}
}  // namespace

int i32CheckNetEntry(const u8 address[4], const u8 mask[4]) {
  const u32 m = u32Of(mask);
  // Ones from the top, then zeros: the inverted mask plus one is a power of two.
  if (m == 0 || ((~m + 1) & ~m) != 0) return NETENTRY_BAD_MASK;
  if (!address || (~m) <= 1) return NETENTRY_OK;
  const u32 host = u32Of(address) & ~m;
  return host == 0 || host == ~m ? NETENTRY_NETWORK_OR_BROADCAST : NETENTRY_OK;
}

namespace {
bool bAnyByte(const u8 v[4]) { return (v[0] | v[1] | v[2] | v[3]) != 0; }

// The address and the netmask eth0 gets from a write: the stanza's, the
// live one only where the stanza has none (a panel without a lease or
// after a failed restart has no live address), and the /24 default for a
// netmask neither gives. False for an address when neither gives one.
bool bWrittenAddress(u8 out[4]) {
  if (bGetDotted("address ", out)) return true;
  GetIpAddress(out);
  return bAnyByte(out);
}

void vWrittenNetMask(u8 out[4]) {
  if (bGetDotted("netmask ", out)) return;
  GetNetMask(out);
  if (i32CheckNetEntry(nullptr, out) == NETENTRY_OK) return;
  const u8 kDefault[4] = {255, 255, 255, 0};
  std::memcpy(out, kDefault, 4);
}
}  // namespace

int i32CheckIpAddressEntry(const u8 address[4]) {
  u8 mask[4];
  vWrittenNetMask(mask);
  return i32CheckNetEntry(address, mask);
}

int i32CheckNetMaskEntry(const u8 mask[4]) {
  u8 address[4];
  return i32CheckNetEntry(bWrittenAddress(address) ? address : nullptr, mask);
}

int SetIpAddress(u8 a, u8 b, u8 c, u8 d) {
  const u8 address[4] = {a, b, c, d};
  if (i32CheckIpAddressEntry(address) != NETENTRY_OK) return -1;
  // A netmask line the stanza has stays as it is; without one the stanza
  // gets the netmask the address was checked with.
  char text[100] = "";
  const bool hasMask = get_netfile(kEth0, "netmask ", text, sizeof text) && text[0];
  u8 m[4];
  vWrittenNetMask(m);
  set_netfile(kEth0, "address ", Dotted(a, b, c, d).c_str());
  vWriteNetwork(address, m);
  if (!hasMask) set_netfile(kEth0, "netmask ", DottedOf(u32Of(m)).c_str());
  return RestartAll();
}

int SetNetMask(u8 a, u8 b, u8 c, u8 d) {
  const u8 mask[4] = {a, b, c, d};
  if (i32CheckNetMaskEntry(mask) != NETENTRY_OK) return -1;
  set_netfile(kEth0, "netmask ", Dotted(a, b, c, d).c_str());
  u8 address[4];
  if (bGetDotted("address ", address)) vWriteNetwork(address, mask);
  return RestartAll();
}

int SetGateway(u8 a, u8 b, u8 c, u8 d) {
  if ((a | b | c | d) != 0) {
    set_netfile(kEth0, "gateway ", Dotted(a, b, c, d).c_str());
    return RestartAll();
  }
  // No gateway: the line goes, as ifupdown would take 0.0.0.0 for one.
  InterfacesFile f;
  if (f.bLoad(kInterfaces)) {
    const int header = f.i32FindHeader(kEth0);
    const int line = header < 0 ? -1 : f.i32FindKey(header, "gateway ");
    if (line >= 0) {
      f.vRemoveLine(line);
      if (!f.bSave(kInterfaces))
        std::fprintf(stderr, "[net] %s could not be written: left as it was\n", kInterfaces);
    }
  }
  return RestartAll();
}

void SetIpAddressRestart(u8 bytes[4]) {
  if (bytes) SetIpAddress(bytes[0], bytes[1], bytes[2], bytes[3]);
}
void SetNetMaskRestart(u8 bytes[4]) {
  if (bytes) SetNetMask(bytes[0], bytes[1], bytes[2], bytes[3]);
}
void SetGatewayRestart(u8 bytes[4]) {
  if (bytes) SetGateway(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void SetIpAddressNetMaskGateway(u8* address, u8* netmask, u8* gateway) {
  SetIpAddressRestart(address);
  SetNetMaskRestart(netmask);
  SetGatewayRestart(gateway);
}

int startdhcp_new(const char* ifName) {
  if (!InterfacesFile::bIsPlainInterfaceName(ifName)) return 0;
  set_netfile(ifName, MethodKey(ifName).c_str(), "dhcp");
  if (get_lan_status(ifName) != 0) RestartAll();
  return 0;
}

int stopdhcp_new(const char* ifName) {
  if (!InterfacesFile::bIsPlainInterfaceName(ifName)) return 0;
  set_netfile(ifName, MethodKey(ifName).c_str(), "static");
  vSystemReturnHandling(HostRunCommand({"start-stop-daemon", "--stop", "--quiet", "--name", "udhcpc"}));
  if (get_lan_status(ifName) != 0) RestartAll();
  return 0;
}

u8 u8EnableDHCP(u8 on) {
  if (on)
    startdhcp_new(kEth0);
  else
    stopdhcp_new(kEth0);
  return 1;
}

int TcpIpRestart() { return RestartAll(); }
int Restart() { return RestartAll(); }

void stop_dhcp() { vSystemReturnHandling(HostRunCommand({"killall", "udhcpc"})); }

int start_dhcp(const char* ifName) {
  if (!InterfacesFile::bIsPlainInterfaceName(ifName)) return -1;
  vSystemReturnHandling(HostRunCommand({"udhcpc", "-n", "-t", "3", "-i", ifName}));
  return 0;
}
