// The host network files and answers the panel parses: route dump replies
// (datagrams of any length and content) and /etc/network/interfaces text,
// read and edited in memory. The first byte chooses which.
#include <cstddef>
#include <cstdint>
#include <string>

#include "InterfacesFile.h"
#include "NetState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    // Datagrams, each behind a one-byte length.
    NetlinkRouteReply reply;
    size_t p = 0;
    while (p < rest.size()) {
      const size_t n = static_cast<uint8_t>(rest[p++]) * 4u;
      const size_t take = n < rest.size() - p ? n : rest.size() - p;
      if (reply.i32Accept(reinterpret_cast<const u8*>(rest.data() + p), take) != 1) break;
      p += take;
    }
    u8 gw[4];
    i32FindDefaultGateway(reply.strMessages(), "eth0", gw);
    return 0;
  }
  InterfacesFile f;
  f.vSetText(rest);
  const int h = f.i32FindHeader("eth0");
  f.strMethod(h);
  const int line = f.i32FindKey(h, "address ");
  f.strValue(line);
  if (h >= 0) {
    f.vSetMethod(h, "static");
    if (line >= 0)
      f.vSetValue(line, "10.0.0.1");
    else
      f.vInsertKey(h, "address ", "10.0.0.1");
  } else {
    f.i32AppendStanza("eth0", "dhcp");
  }
  f.strText();
  return 0;
}
