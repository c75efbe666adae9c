// The network state queries: the route dump parser over crafted replies, the
// carrier, the DHCP method, the MAC text and the address queries through the
// host seam, and the host's own answers for the loopback.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "LHostNet.h"
#include "NetHostFixture.h"
#include "NetState.h"

namespace {
// Netlink fields are in host byte order, so the integers are appended as they lie in memory.
void Put16(std::string& s, u16 v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, u32 v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// A route attribute is a 2-byte length, a 2-byte type and the value. The length counts its own
// 4-byte head, hence 8 for a 4-byte value, and no padding is needed.
std::string Attr(u16 type, u32 value) {
  std::string a;
  Put16(a, 8);
  Put16(a, type);
  Put32(a, value);
  return a;
}

// The bytes are copied in reading order, which is network order, so the value can go into a
// message unchanged on either endianness.
u32 Ip(u8 a, u8 b, u8 c, u8 d) {
  const u8 v[4] = {a, b, c, d};
  u32 r;
  std::memcpy(&r, v, 4);
  return r;
}

// One netlink message: header, then the body.
std::string Msg(u16 type, u16 flags, const std::string& body) {
  std::string m;
  // The length field counts the 16-byte header as well: the done message below, with 4 bytes of
  // body, says 20.
  Put32(m, static_cast<u32>(16 + body.size()));
  Put16(m, type);
  Put16(m, flags);
  Put32(m, 0);
  Put32(m, 4242);
  return m + body;
}

// A route message of the family and table, with its attributes.
std::string Route(u8 dstLen, u32 oif, u32 gateway, u32 dst = 0, u8 table = 254, u8 family = 2) {
  // The fixed part is 12 bytes: family, prefix length, two zero bytes, table and seven zero bytes.
  // The attributes follow with the interface first, an order the truncated case below depends on.
  // A default route with a gateway is 16 + 12 + 3 * 8 = 52 bytes.
  std::string b;
  b += static_cast<char>(family);
  b += static_cast<char>(dstLen);
  b += std::string(2, '\0');
  b += static_cast<char>(table);
  b += std::string(7, '\0');
  if (dst) b += Attr(1, dst);
  b += Attr(4, oif);
  if (gateway) b += Attr(5, gateway);
  b += Attr(7, Ip(192, 168, 1, 23));
  return Msg(24, 2, b);
}

// Type 3 ends a dump; without it the reader keeps waiting for more datagrams.
std::string Done() { return Msg(3, 2, std::string(4, '\0')); }

class NetState : public NetHostFixture {
 protected:
  void SetUp() override {
    NetHostFixture::SetUp();
    const u8 none[4] = {0, 0, 0, 0};
    // The last argument is the interface index that the routes carry in their interface attribute:
    // 2 is eth0, 3 is eth1. The addresses stay zero because the gateway search needs only the
    // index.
    hosttest::SetInterface("lo", true, none, none, 1);
    hosttest::SetInterface("eth0", true, none, none, 2);
    hosttest::SetInterface("eth1", true, none, none, 3);
  }
};
}  // namespace

TEST_F(NetState, DefaultGatewayComesFromTheRouteDump) {
  const u32 gw = Ip(192, 168, 1, 1);
  std::string big;  // a table longer than one small receive buffer
  // Each route takes 52 bytes, so the table is 15600 bytes long. The prefix of 24 and interface 3
  // keep every one of them from matching; the third address byte wraps after 255, which does no
  // harm here.
  for (int i = 0; i < 300; ++i) big += Route(24, 3, 0, Ip(10, 0, static_cast<u8>(i), 0));
  std::string truncated = Route(0, 2, gw);
  // 52 - 22 leaves 30 bytes: header and fixed part take 28, so only two bytes of the interface
  // attribute's head remain. The length is then set to 30 and two bytes of padding bring the next
  // message to offset 32.
  truncated.resize(truncated.size() - 22);  // the interface attribute cut off
  truncated[0] = static_cast<char>(truncated.size());
  truncated += std::string(2, '\0');  // padded to the next message, as the kernel pads
  std::string lying = Route(0, 2, gw);
  // Only the lowest length byte is replaced, which is enough on a little-endian host because the
  // real length of 52 leaves the others zero.
  lying[0] = static_cast<char>(200);  // a length past the datagram
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    int result;
    u8 gw[4];
  } cases[] = {
      {"default route on eth0", {Route(0, 2, gw) + Done()}, 1, {192, 168, 1, 1}},
      {"only 10.0.0.0/8 without gateway", {Route(8, 2, 0, Ip(10, 0, 0, 0)) + Done()}, 0, {0, 0, 0, 0}},
      {"default route of another interface", {Route(0, 3, Ip(10, 0, 0, 1)) + Done()}, 0, {0, 0, 0, 0}},
      {"default route of the local table", {Route(0, 2, gw, 0, 255) + Done()}, 0, {0, 0, 0, 0}},
      {"an IPv6 route", {Route(0, 2, gw, 0, 254, 10) + Done()}, 0, {0, 0, 0, 0}},
      {"in the third datagram", {big, big, Route(0, 2, gw), Done()}, 1, {192, 168, 1, 1}},
      {"the first eth0 default of several",
       {Route(0, 3, Ip(9, 9, 9, 9)) + Route(0, 2, gw) + Route(0, 2, Ip(1, 1, 1, 1)) + Done()},
       1,
       {192, 168, 1, 1}},
      {"an error reply", {Msg(2, 0, std::string(20, '\0'))}, -1, {0, 0, 0, 0}},
      {"a reply shorter than a header", {std::string(10, '\0')}, -1, {0, 0, 0, 0}},
      {"a message longer than its datagram", {lying}, -1, {0, 0, 0, 0}},
      {"a truncated last attribute", {truncated + Done()}, 0, {0, 0, 0, 0}},
      {"no done message: the receive times out", {Route(8, 2, 0, Ip(10, 0, 0, 0))}, -1, {0, 0, 0, 0}},
  };
  // One reply list is set for two queries, since get_gatewayip and GetGateway treat the output
  // differently on failure.
  for (const Case& c : cases) {
    hosttest::SetNetlinkReplies(c.replies);
    // The sevens make an untouched buffer distinguishable from one cleared to 0.0.0.0.
    u8 out[4] = {7, 7, 7, 7};
    char text[16] = "";
    EXPECT_EQ(get_gatewayip("eth0", text, out), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(std::memcmp(out, c.gw, 4), 0) << c.what;
      // The text is a constant because each case with result 1 has the same gateway; a case with
      // another one needs its own text.
      EXPECT_STREQ(text, "192.168.1.1") << c.what;
    } else {
      EXPECT_EQ(std::memcmp(out, "\7\7\7\7", 4), 0) << c.what << ": a failed query keeps the caller's bytes";
    }
    GetGateway(out);
    EXPECT_EQ(std::memcmp(out, c.gw, 4), 0) << c.what << ": the byte form clears first";
  }

  // The request: 28 bytes, RTM_GETROUTE, request and dump, this process.
  ASSERT_FALSE(hosttest::NetlinkRequests().empty());
  const std::string& req = hosttest::NetlinkRequests().back();
  ASSERT_EQ(req.size(), 28u);
  u32 len, pid;
  u16 type, flags;
  // Header layout: length at 0, type at 4, flags at 6, sequence at 8 (not checked) and process id
  // at 12.
  std::memcpy(&len, req.data(), 4);
  std::memcpy(&type, req.data() + 4, 2);
  std::memcpy(&flags, req.data() + 6, 2);
  std::memcpy(&pid, req.data() + 12, 4);
  EXPECT_EQ(len, 28u);
  EXPECT_EQ(type, 26);
  // 0x301 is the request flag 1 plus the dump flags 0x300.
  EXPECT_EQ(flags, 0x301);
  EXPECT_EQ(pid, static_cast<u32>(::getpid()));
  // An all-zero body asks for no particular family or table, so the parser has to filter both
  // itself, as the IPv6 and local table cases demand.
  EXPECT_EQ(req.substr(16), std::string(12, '\0'));
}

// Only the exact content "1\n" means link up. A "1" without its newline and "10\n" both count as
// down, while a missing or empty file is an error, -1 from both functions.
TEST_F(NetState, CarrierGivesTheLinkState) {
  struct Case {
    const char* content;  // null: no carrier file
    int eth, lan;
  } cases[] = {
      {"1\n", 0, 1}, {"0\n", -3, 0}, {nullptr, -1, -1}, {"", -1, -1}, {"1", -3, 0}, {"10\n", -3, 0},
  };
  for (const Case& c : cases) {
    // The previous case's file must go, or the null case would read it.
    std::remove(HostPath("/sys/class/net/eth0/carrier").c_str());
    if (c.content) WriteCarrier(c.content);
    const char* what = c.content ? c.content : "(missing)";
    EXPECT_EQ(GetEthStatus(), c.eth) << what;
    EXPECT_EQ(get_lan_status("eth0"), c.lan) << what;
  }
  // An interface name never walks out of the interface's folder.
  m_root.Write("sys/class/net/carrier", "1\n");
  EXPECT_EQ(get_lan_status(".."), -1);
  // Joined unchecked, this name would lead back to the carrier file just written and report a
  // link.
  EXPECT_EQ(get_lan_status("../net"), -1);
  EXPECT_EQ(get_lan_status(nullptr), -1);
}

// 0 means dhcp, -1 an eth0 inet line with another method, -2 no such line. A trailing space
// already makes the method differ, and inet6 or commented lines are not counted.
TEST_F(NetState, DhcpIsOnOnlyForTheExactMethod) {
  struct Case {
    const char* file;  // null: no file
    int result;
  } cases[] = {
      {"auto eth0\niface eth0 inet dhcp\n", 0},
      {"iface eth0 inet dhcp", 0},
      {"iface eth0 inet dhcp \n", -1},
      {"iface eth0 inet static\n\taddress 10.0.0.2\n", -1},
      {"iface eth1 inet dhcp\niface eth0 inet static\n", -1},
      {"# iface eth0 inet dhcp\niface lo inet loopback\n", -2},
      {"iface eth0 inet6 dhcp\n", -2},
      {"auto lo\niface lo inet loopback\n", -2},
      {"", -2},
      {nullptr, -2},
  };
  for (const Case& c : cases) {
    std::remove(HostPath("/etc/network/interfaces").c_str());
    if (c.file) WriteInterfaces(c.file);
    const char* what = c.file ? c.file : "(missing)";
    EXPECT_EQ(check_for_dhcp(), c.result) << what;
    // The flag form folds -1 and -2 into 0.
    EXPECT_EQ(u8IsDHCPEnabled(), c.result == 0 ? 1 : 0) << what;
  }
}

// The word ends at a blank, a tab, a newline or the end of the file. A missing file, a missing
// word and an empty value all give "?". With size 8 the result is cut to seven characters plus the
// terminator.
TEST_F(NetState, MacAddressIsTheEthaddrWordOfTheCommandLine) {
  struct Case {
    const char* cmdline;  // null: no file
    size_t size;
    const char* mac;
  } cases[] = {
      {"console=ttyS0,115200 ethaddr=00:11:22:33:44:55 root=/dev/mmcblk0p2 rootwait\n", 200,
       "00:11:22:33:44:55"},
      {"console=ttyS0 ethaddr=00:11:22:33:44:55", 200, "00:11:22:33:44:55"},
      {"ethaddr=00:11:22:33:44:55\troot=/dev/sda\n", 200, "00:11:22:33:44:55"},
      {"console=ttyS0 ethaddr=00:11:22:33:44:55 root=/dev/sda\n", 8, "00:11:2"},
      {"console=ttyS0 root=/dev/sda\n", 200, "?"},
      {"ethaddr= root=/dev/sda\n", 200, "?"},
      {nullptr, 200, "?"},
  };
  for (const Case& c : cases) {
    std::remove(HostPath("/proc/cmdline").c_str());
    if (c.cmdline) m_root.Write("proc/cmdline", c.cmdline);
    char out[200];
    std::memset(out, 'x', sizeof out);
    GetMacAddress(out, c.size);
    EXPECT_STREQ(out, c.mac) << (c.cmdline ? c.cmdline : "(missing)");
    if (c.size < sizeof out) {
      // The first byte behind the stated size must still hold the fill; at size 200 there is no
      // such byte in the array.
      EXPECT_EQ(out[c.size], 'x') << "written past the buffer";
    }
  }
  GetMacAddress(nullptr);  // nothing, no crash
}

TEST_F(NetState, AddressQueriesAskTheHostForEth0) {
  const u8 addr[4] = {192, 168, 0, 23}, mask[4] = {255, 255, 255, 0};
  u8 out[4] = {9, 9, 9, 9};
  u8 a = 1, b = 1, c = 1, d = 1;

  hosttest::SetInterface("eth0", true, addr, mask, 2);
  GetIpAddress(out);
  EXPECT_EQ(std::memcmp(out, addr, 4), 0);
  GetNetMask(out);
  EXPECT_EQ(std::memcmp(out, mask, 4), 0);
  // Null pointers skip their byte: b stays 1 instead of becoming 168.
  EXPECT_EQ(GetIpAddress(&a, nullptr, &c, nullptr), 0);
  EXPECT_EQ(a, 192);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(b, 1);  // only the bytes asked for are written
  u8 m3 = 0;
  EXPECT_EQ(GetIpNetMask(nullptr, nullptr, nullptr, &d, nullptr, nullptr, nullptr, &m3), 0);
  EXPECT_EQ(d, 23);
  EXPECT_EQ(m3, 0);

  // Interface down, then missing: 0.0.0.0, and the codes -2 and -1.
  hosttest::SetInterface("eth0", false, addr, mask, 2);
  std::memset(out, 9, 4);
  GetIpAddress(out);
  EXPECT_EQ(std::memcmp(out, "\0\0\0\0", 4), 0);
  a = 1;
  EXPECT_EQ(GetNetMask(&a, &b, &c, &d), -2);
  EXPECT_EQ(a, 1);
  hosttest::Reset();
  std::memset(out, 9, 4);
  GetNetMask(out);
  EXPECT_EQ(std::memcmp(out, "\0\0\0\0", 4), 0);
  EXPECT_EQ(GetIpAddress(&a, &b, &c, &d), -1);
  EXPECT_EQ(get_ip_netmask(nullptr, out, out), -1);
}

// The host's own answers, on the machine the tests run on: every Linux host
// has the loopback, and its route table can be read.
TEST(NetStateHost, LoopbackAndRouteTableOfTheBuildMachine) {
  u8 addr[4] = {0, 0, 0, 0}, mask[4] = {0, 0, 0, 0};
  ASSERT_EQ(i32HostSysInterfaceAddress("lo", addr, mask), 0);
  EXPECT_EQ(std::memcmp(addr, "\x7f\0\0\x01", 4), 0);
  EXPECT_EQ(std::memcmp(mask, "\xff\0\0\0", 4), 0);
  EXPECT_EQ(i32HostSysInterfaceAddress("no-such-if0", addr, mask), -1);
  EXPECT_EQ(strHostSysInterfaceName(1), "lo");

  NetlinkRouteReply reply;
  // The request goes to the real kernel, and the callback feeds what arrives into reply, which
  // gathers the messages for the search below.
  const int r = i32HostSysNetlinkRoute(strRouteDumpRequest(static_cast<u32>(::getpid())),
                                       [&reply](const u8* d, size_t n) { return reply.i32Accept(d, n); });
  EXPECT_EQ(r, 0) << "the route dump ends with its done message";
  u8 gw[4];
  // 0 rather than -1: the table was readable, but no route can belong to an interface that does
  // not exist.
  EXPECT_EQ(i32FindDefaultGateway(reply.strMessages(), "no-such-if0", gw), 0);
}
