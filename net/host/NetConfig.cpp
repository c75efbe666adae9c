#include "NetConfig.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "InterfacesFile.h"
#include "LDevice.h"
#include "LHost.h"
#include "NetState.h"

namespace {
const char kInterfaces[] = "/etc/network/interfaces";
const char kEth0[] = "eth0";

std::string MethodKey(const std::string& ifName) { return "iface " + ifName + " inet "; }

// A number of 1 to 'digits' decimal digits and nothing else.
bool ParseNumber(const std::string& s, size_t digits, unsigned& out) {
  if (s.empty() || s.size() > digits) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// Four dotted decimal numbers of 0-255, as ifupdown hands an address on.
bool ParseDotted(const std::string& s, u32& out) {
  out = 0;
  size_t p = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t dot = i < 3 ? s.find('.', p) : s.size();
    if (dot == std::string::npos) return false;
    unsigned v;
    if (!ParseNumber(s.substr(p, dot - p), 3, v) || v > 255) return false;
    out = out << 8 | v;
    p = dot + 1;
  }
  return true;
}

// A prefix length 0-32.
bool ParseBits(const std::string& s, int& bits) {
  unsigned v;
  if (!ParseNumber(s, 2, v) || v > 32) return false;
  bits = static_cast<int>(v);
  return true;
}

u32 MaskOfBits(int bits) { return bits <= 0 ? 0u : ~0u << (32 - bits); }

// The prefix length of a netmask of ones followed by zeros.
int BitsOfMask(u32 m) {
  int bits = 0;
  while (bits < 32 && (m & (0x80000000u >> bits))) ++bits;
  return bits;
}

u32 u32Of(const u8 v[4]) {
  return static_cast<u32>(v[0]) << 24 | static_cast<u32>(v[1]) << 16 | static_cast<u32>(v[2]) << 8 | v[3];
}

void vBytesOf(u32 v, u8 out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<u8>(v >> (24 - 8 * i));
}

std::string DottedOf(u32 v) {
  char s[16];
  std::snprintf(s, sizeof s, "%u.%u.%u.%u", v >> 24, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
  return s;
}

int RestartAll() {
  vSystemReturnHandling(HostRunCommand({"ifdown", "-a"}));
  const int r = HostRunCommand({"ifup", "-a"});
  vSystemReturnHandling(r);
  return r;
}

// The file replaced, then networking restarted.
int i32SaveAndRestart(const InterfacesFile& f) {
  if (!f.bSave(kInterfaces)) {
    std::fprintf(stderr, "[net] %s could not be written: left as it was\n", kInterfaces);
    return NETSET_NOT_WRITTEN;
  }
  const int status = RestartAll();
  if (status == 0) return NETSET_DONE;
  std::fprintf(stderr, "[net] %s written, but \"ifup -a\" failed (%d)\n", kInterfaces, status);
  return NETSET_NOT_RESTARTED;
}

// eth0's stanza as ifupdown reads it: where its address and netmask lines
// are and what they give. A line that is there but does not read as an
// address (with or without its prefix) or a netmask (dotted or a number of
// bits) makes the stanza unreadable, and so does a file that cannot be read.
struct tagETH0 {
  InterfacesFile file;
  bool bRead = false;
  int i32Header = -1;
  int i32AddressLine = -1;
  u32 u32Address = 0;
  int i32AddressBits = -1;  // the prefix of "address A/NN", -1 none
  int i32MaskLine = -1;
  u32 u32Mask = 0;
  bool bMaskAsBits = false;  // "netmask NN"

  bool bHasAddress() const { return i32AddressLine >= 0; }
  // Each netmask the stanza gives eth0: its netmask line's, its address's
  // prefix.
  std::vector<u32> tMasks() const {
    std::vector<u32> masks;
    if (i32MaskLine >= 0) masks.push_back(u32Mask);
    if (i32AddressBits >= 0) masks.push_back(MaskOfBits(i32AddressBits));
    return masks;
  }
};

bool bReadEth0(tagETH0& s) {
  if (!s.file.bLoad(kInterfaces)) {
    std::fprintf(stderr, "[net] %s cannot be read: left as it is\n", kInterfaces);
    return false;
  }
  s.i32Header = s.file.i32FindHeader(kEth0);
  s.bRead = true;
  if (s.i32Header < 0) return true;
  s.i32AddressLine = s.file.i32FindKey(s.i32Header, "address ");
  s.i32MaskLine = s.file.i32FindKey(s.i32Header, "netmask ");
  if (s.i32AddressLine >= 0) {
    const std::string v = s.file.strValue(s.i32AddressLine);
    const size_t slash = v.find('/');
    s.bRead = ParseDotted(v.substr(0, slash), s.u32Address) &&
              (slash == std::string::npos || ParseBits(v.substr(slash + 1), s.i32AddressBits));
  }
  if (s.bRead && s.i32MaskLine >= 0) {
    const std::string v = s.file.strValue(s.i32MaskLine);
    int bits = -1;
    if (ParseBits(v, bits)) {
      s.bMaskAsBits = true;
      s.u32Mask = MaskOfBits(bits);
    } else {
      s.bRead = ParseDotted(v, s.u32Mask);
    }
  }
  if (!s.bRead) std::fprintf(stderr, "[net] eth0's address or netmask in %s cannot be read\n", kInterfaces);
  return s.bRead;
}

bool bAnyByte(const u8 v[4]) { return (v[0] | v[1] | v[2] | v[3]) != 0; }

// The netmasks an address is checked with: the stanza's, the live one only
// where the stanza has none (a panel without a lease or after a failed
// restart has no live address), and the /24 default where neither gives one.
std::vector<u32> tMasksForAddress(const tagETH0& s) {
  std::vector<u32> masks = s.tMasks();
  if (!masks.empty()) return masks;
  u8 live[4];
  GetNetMask(live);
  if (i32CheckNetEntry(nullptr, live) == NETENTRY_OK) return {u32Of(live)};
  return {0xFFFFFF00u};
}

int i32CheckAddress(const tagETH0& s, const u8 address[4]) {
  for (u32 m : tMasksForAddress(s)) {
    u8 mask[4];
    vBytesOf(m, mask);
    const int r = i32CheckNetEntry(address, mask);
    if (r != NETENTRY_OK) return r;
  }
  return NETENTRY_OK;
}

// The address a netmask is checked with: the stanza's, the live one where the
// stanza has none; false when neither gives one.
bool bAddressForMask(const tagETH0& s, u8 out[4]) {
  if (s.bHasAddress()) {
    vBytesOf(s.u32Address, out);
    return true;
  }
  GetIpAddress(out);
  return bAnyByte(out);
}

int i32SetResultOf(int check) {
  return check == NETENTRY_BAD_MASK ? NETSET_BAD_MASK : NETSET_NETWORK_OR_BROADCAST;
}

// The stanza's header line, a static stanza appended where there is none.
int i32HeaderFor(tagETH0& s) {
  if (s.i32Header < 0) s.i32Header = s.file.i32AppendStanza(kEth0, "static");
  return s.i32Header;
}

void vSetKey(InterfacesFile& f, int header, const char* key, const std::string& value) {
  const int line = f.i32FindKey(header, key);
  if (line >= 0)
    f.vSetValue(line, value);
  else
    f.vInsertKey(header, key, value);
}

// The network, and the broadcast address where the stanza gives one, of the
// address under its netmask.
void vWriteNetwork(InterfacesFile& f, int header, u32 address, u32 mask) {
  vSetKey(f, header, "network ", DottedOf(address & mask));
  if (f.i32FindKey(header, "broadcast ") >= 0) vSetKey(f, header, "broadcast ", DottedOf(address | ~mask));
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
  if (!method) vSetKey(f, header, key, value);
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

int i32CheckNetEntry(const u8 address[4], const u8 mask[4]) {
  const u32 m = u32Of(mask);
  // Ones from the top, then zeros: the inverted mask plus one is a power of two.
  if (m == 0 || ((~m + 1) & ~m) != 0) return NETENTRY_BAD_MASK;
  if (!address || (~m) <= 1) return NETENTRY_OK;
  const u32 host = u32Of(address) & ~m;
  return host == 0 || host == ~m ? NETENTRY_NETWORK_OR_BROADCAST : NETENTRY_OK;
}

int i32CheckIpAddressEntry(const u8 address[4]) {
  tagETH0 s;
  if (!bReadEth0(s)) return NETENTRY_UNREADABLE;
  return i32CheckAddress(s, address);
}

int i32CheckNetMaskEntry(const u8 mask[4]) {
  tagETH0 s;
  if (!bReadEth0(s)) return NETENTRY_UNREADABLE;
  u8 address[4];
  return i32CheckNetEntry(bAddressForMask(s, address) ? address : nullptr, mask);
}

int SetIpAddress(u8 a, u8 b, u8 c, u8 d) {
  const u8 address[4] = {a, b, c, d};
  tagETH0 s;
  if (!bReadEth0(s)) return NETSET_UNREADABLE;
  const int check = i32CheckAddress(s, address);
  if (check != NETENTRY_OK) return i32SetResultOf(check);
  const u32 v = u32Of(address);
  if (s.bHasAddress() && s.u32Address == v) return NETSET_UNCHANGED;
  // The network follows the netmask the address was checked with; the
  // netmask line stands before the address's prefix, as ifupdown takes it.
  const std::vector<u32> masks = tMasksForAddress(s);
  const bool stanzaMask = !s.tMasks().empty();
  const int header = i32HeaderFor(s);
  std::string text = DottedOf(v);
  if (s.i32AddressBits >= 0) text += "/" + std::to_string(s.i32AddressBits);
  vSetKey(s.file, header, "address ", text);
  vWriteNetwork(s.file, header, v, masks.front());
  // A stanza that gave no netmask gets the one the address was checked with.
  if (!stanzaMask) vSetKey(s.file, header, "netmask ", DottedOf(masks.front()));
  return i32SaveAndRestart(s.file);
}

int SetNetMask(u8 a, u8 b, u8 c, u8 d) {
  const u8 mask[4] = {a, b, c, d};
  tagETH0 s;
  if (!bReadEth0(s)) return NETSET_UNREADABLE;
  u8 address[4];
  const int check = i32CheckNetEntry(bAddressForMask(s, address) ? address : nullptr, mask);
  if (check != NETENTRY_OK) return i32SetResultOf(check);
  const u32 m = u32Of(mask);
  const std::vector<u32> masks = s.tMasks();
  bool same = !masks.empty();
  for (u32 given : masks) same = same && given == m;
  if (same) return NETSET_UNCHANGED;
  const int header = i32HeaderFor(s);
  const std::string bits = std::to_string(BitsOfMask(m));
  // Each line that gives the netmask takes the new one in its own form, so
  // the stanza gives one netmask afterwards; a stanza with neither gets a
  // dotted netmask line.
  if (s.i32MaskLine >= 0) s.file.vSetValue(s.i32MaskLine, s.bMaskAsBits ? bits : DottedOf(m));
  if (s.i32AddressBits >= 0) {
    const std::string v = s.file.strValue(s.i32AddressLine);
    s.file.vSetValue(s.i32AddressLine, v.substr(0, v.find('/') + 1) + bits);
  }
  if (masks.empty()) vSetKey(s.file, header, "netmask ", DottedOf(m));
  if (s.bHasAddress()) vWriteNetwork(s.file, header, s.u32Address, m);
  return i32SaveAndRestart(s.file);
}

int SetGateway(u8 a, u8 b, u8 c, u8 d) {
  const u32 g = static_cast<u32>(a) << 24 | static_cast<u32>(b) << 16 | static_cast<u32>(c) << 8 | d;
  tagETH0 s;
  if (!s.file.bLoad(kInterfaces)) {
    std::fprintf(stderr, "[net] %s cannot be read: left as it is\n", kInterfaces);
    return NETSET_UNREADABLE;
  }
  s.i32Header = s.file.i32FindHeader(kEth0);
  const int line = s.i32Header < 0 ? -1 : s.file.i32FindKey(s.i32Header, "gateway ");
  u32 old = 0;
  if (g == 0) {
    // No gateway: the line goes, as ifupdown would take 0.0.0.0 for one.
    if (line < 0) return NETSET_UNCHANGED;
    s.file.vRemoveLine(line);
  } else {
    if (line >= 0 && ParseDotted(s.file.strValue(line), old) && old == g) return NETSET_UNCHANGED;
    vSetKey(s.file, i32HeaderFor(s), "gateway ", DottedOf(g));
  }
  return i32SaveAndRestart(s.file);
}

int SetIpAddressRestart(u8 bytes[4]) {
  return bytes ? SetIpAddress(bytes[0], bytes[1], bytes[2], bytes[3]) : NETSET_UNCHANGED;
}
int SetNetMaskRestart(u8 bytes[4]) {
  return bytes ? SetNetMask(bytes[0], bytes[1], bytes[2], bytes[3]) : NETSET_UNCHANGED;
}
int SetGatewayRestart(u8 bytes[4]) {
  return bytes ? SetGateway(bytes[0], bytes[1], bytes[2], bytes[3]) : NETSET_UNCHANGED;
}

int SetIpAddressNetMaskGateway(u8* address, u8* netmask, u8* gateway) {
  int result = NETSET_UNCHANGED;
  // Each setter only once the one before it went through.
  int (*const setters[])(u8*) = {SetIpAddressRestart, SetNetMaskRestart, SetGatewayRestart};
  u8* const values[] = {address, netmask, gateway};
  for (int i = 0; i < 3; ++i) {
    const int r = setters[i](values[i]);
    if (r != NETSET_UNCHANGED && r != NETSET_DONE) return r;
    if (r == NETSET_DONE) result = NETSET_DONE;
  }
  return result;
}

namespace {
// The method of the interface's stanza, then the DHCP client stopped where
// asked, then networking restarted unless the carrier is reported down.
int i32SetMethod(const char* ifName, const char* method, bool stopClient) {
  if (!InterfacesFile::bIsPlainInterfaceName(ifName)) return NETSET_UNREADABLE;
  InterfacesFile f;
  if (!f.bLoad(kInterfaces)) {
    std::fprintf(stderr, "[net] %s cannot be read: left as it is\n", kInterfaces);
    return NETSET_UNREADABLE;
  }
  const int header = f.i32FindHeader(ifName);
  if (header < 0)
    f.i32AppendStanza(ifName, method);
  else
    f.vSetMethod(header, method);
  if (!f.bSave(kInterfaces)) {
    std::fprintf(stderr, "[net] %s could not be written: left as it was\n", kInterfaces);
    return NETSET_NOT_WRITTEN;
  }
  // The client may not be running: what the stop says is of no account.
  if (stopClient)
    vSystemReturnHandling(HostRunCommand({"start-stop-daemon", "--stop", "--quiet", "--name", "udhcpc"}));
  if (get_lan_status(ifName) == 0) return NETSET_DONE;
  const int status = RestartAll();
  if (status == 0) return NETSET_DONE;
  std::fprintf(stderr, "[net] %s written, but \"ifup -a\" failed (%d)\n", kInterfaces, status);
  return NETSET_NOT_RESTARTED;
}
}  // namespace

int startdhcp_new(const char* ifName) { return i32SetMethod(ifName, "dhcp", false); }

int stopdhcp_new(const char* ifName) { return i32SetMethod(ifName, "static", true); }

u8 u8EnableDHCP(u8 on) { return static_cast<u8>(on ? startdhcp_new(kEth0) : stopdhcp_new(kEth0)); }

int TcpIpRestart() { return RestartAll(); }
int Restart() { return RestartAll(); }

void stop_dhcp() { vSystemReturnHandling(HostRunCommand({"killall", "udhcpc"})); }

int start_dhcp(const char* ifName) {
  if (!InterfacesFile::bIsPlainInterfaceName(ifName)) return -1;
  vSystemReturnHandling(HostRunCommand({"udhcpc", "-n", "-t", "3", "-i", ifName}));
  return 0;
}
