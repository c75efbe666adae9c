// Read-only network state of the host: interface ioctls, the route dump over
// netlink, interface names and hardware addresses.
#include "LHostNet.h"

#include <arpa/inet.h>
#include <errno.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Closes the socket on every path out.
struct Socket {
  // Negative when socket() failed; the destructor then has nothing to close.
  int fd;
  explicit Socket(int f) : fd(f) {}
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

// Zeroes the whole request, so no answer of an earlier ioctl is left in it; a name longer than
// IFNAMSIZ - 1 characters is cut and still terminated.
void CopyName(struct ifreq& ifr, const char* name) {
  std::memset(&ifr, 0, sizeof ifr);
  std::snprintf(ifr.ifr_name, IFNAMSIZ, "%s", name);
}

void StoreInet(const struct sockaddr& sa, u8 out[4]) {
  struct sockaddr_in sin;
  std::memcpy(&sin, &sa, sizeof sin);
  std::memcpy(out, &sin.sin_addr.s_addr, 4);
}
}  // namespace

int i32HostSysInterfaceAddress(const char* ifName, u8 addr[4], u8 mask[4]) {
  if (!ifName) return -1;
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.fd < 0) return -1;
  struct ifreq ifr;
  CopyName(ifr, ifName);
  if (::ioctl(s.fd, SIOCGIFFLAGS, &ifr) < 0) return -1;
  if (!(ifr.ifr_flags & IFF_UP)) return -2;
  // The flags, the address and the netmask share one union in ifreq, so the request is built anew
  // before each ioctl.
  CopyName(ifr, ifName);
  if (::ioctl(s.fd, SIOCGIFADDR, &ifr) < 0) return -3;
  if (addr) StoreInet(ifr.ifr_addr, addr);
  CopyName(ifr, ifName);
  // Asked even when mask is null, so a failure here gives -3 to a caller that wanted the address
  // alone.
  if (::ioctl(s.fd, SIOCGIFNETMASK, &ifr) < 0) return -3;
  if (mask) StoreInet(ifr.ifr_netmask, mask);
  return 0;
}

int i32HostSysNetlinkRoute(const std::string& request, const std::function<int(const u8*, size_t)>& onReply) {
  Socket s(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_ROUTE));
  if (s.fd < 0) return -1;
  // The kernel answers a dump at once; a time-out keeps a lost answer from
  // holding the GUI thread.
  struct timeval tv = {1, 0};
  ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::send(s.fd, request.data(), request.size(), 0) < 0) return -2;
  // One buffer per datagram, large enough for the biggest the kernel sends.
  std::vector<u8> buf(32768);
  for (;;) {
    ssize_t n = ::recv(s.fd, buf.data(), buf.size(), 0);
    if (n < 0) return -3;
    // The bytes are valid only during this call, as the next recv overwrites the buffer.
    int r = onReply(buf.data(), static_cast<size_t>(n));
    // The loop does not parse the messages: onReply must notice the end of the dump itself. If it
    // still returns 1 there, the next recv waits out the one second and the result is -3.
    if (r != 1) return r;
  }
}

std::string strHostSysInterfaceName(int index) {
  char name[IF_NAMESIZE + 1] = {0};
  // The sign is checked before the cast, which would turn -1 into 4294967295.
  if (index <= 0 || !::if_indextoname(static_cast<unsigned>(index), name)) return std::string();
  return name;
}

int i32HostSysHardwareAddress(u8 out[6]) {
  if (!out) return -1;
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.fd < 0) return -1;
  char buf[1024];
  struct ifconf ifc;
  ifc.ifc_len = sizeof buf;
  ifc.ifc_buf = buf;
  if (::ioctl(s.fd, SIOCGIFCONF, &ifc) < 0 || ifc.ifc_len < static_cast<int>(sizeof(struct ifreq))) return -1;
  // The kernel has set ifc_len to the bytes it filled in; with an ifreq of 40 bytes, 80 means two
  // interfaces.
  const int count = ifc.ifc_len / static_cast<int>(sizeof(struct ifreq));
  for (int i = 0; i < count; ++i) {
    struct ifreq ifr;
    // Copied out because a char buffer does not guarantee the alignment of an ifreq.
    std::memcpy(&ifr, buf + i * sizeof(struct ifreq), sizeof ifr);
    struct ifreq q;
    CopyName(q, ifr.ifr_name);
    // An interface whose query fails is passed over, and the search goes on with the next.
    if (::ioctl(s.fd, SIOCGIFFLAGS, &q) < 0 || (q.ifr_flags & IFF_LOOPBACK)) continue;
    CopyName(q, ifr.ifr_name);
    if (::ioctl(s.fd, SIOCGIFHWADDR, &q) < 0) continue;
    std::memcpy(out, q.ifr_hwaddr.sa_data, 6);
    return 0;
  }
  return -1;
}
