// The host network configuration: edits of eth0's stanza in real-world
// interfaces files (every other line byte-identical), the commands recorded
// instead of run, the DHCP switch with the carrier, and files that cannot be
// read.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "NetConfig.h"
#include "NetHostFixture.h"
#include "NetState.h"

namespace {
// A Debian-style file: loopback, eth0 brought up on hot-plug with a hardware
// address and a commented option, a second static interface after it.
const char kStatic[] =
    "# interfaces(5) file used by ifup(8) and ifdown(8)\n"
    "source /etc/network/interfaces.d/*\n"
    "\n"
    "# The loopback network interface\n"
    "auto lo\n"
    "iface lo inet loopback\n"
    "\n"
    "# The primary network interface\n"
    "allow-hotplug eth0\n"
    "iface eth0 inet static\n"
    "\thwaddress ether 00:11:22:33:44:55\n"
    "\taddress 192.168.0.23\n"
    "\tnetmask 255.255.0.0\n"
    "\t# dns-nameservers 192.168.0.1\n"
    "\n"
    "auto eth1\n"
    "iface eth1 inet static\n"
    "    address 10.0.0.5\n"
    "    netmask 255.0.0.0\n"
    "    network 10.0.0.0\n"
    "    gateway 10.0.0.1\n";

// The panel's factory file: DHCP, then an empty line, a wireless stanza.
const char kDhcp[] =
    "auto lo\n"
    "iface lo inet loopback\n"
    "auto eth0\n"
    "iface eth0 inet dhcp\n"
    "\n"
    "allow-hotplug wlan0\n"
    "iface wlan0 inet dhcp\n"
    "    wpa-conf /etc/wpa_supplicant.conf\n"
    "    gateway 172.16.0.1\n";

// eth0 with an IPv6 stanza after the IPv4 one, and a mapping after that.
const char kDual[] =
    "auto eth0\n"
    "iface eth0 inet static\n"
    "  address 192.168.5.5\n"
    "  netmask 255.255.255.0\n"
    "iface eth0 inet6 static\n"
    "  address fd00::5\n"
    "  netmask 64\n"
    "  gateway fd00::1\n"
    "mapping eth2\n"
    "  script /usr/local/sbin/map-scheme\n";

// The order matters: the interface has to be taken down before it is brought up with the new
// settings.
const std::vector<std::string> kRestart = {"ifdown -a", "ifup -a"};

// One edit: the file before it, the call, and what is expected of its result, the whole file and
// the commands. Since complete texts are compared, a changed line elsewhere in the file fails the
// case too.
struct Case {
  const char* what;
  const char* before;  // null: no file
  std::function<int()> action;
  int result;
  std::string after;
  std::vector<std::string> commands;
};
}  // namespace

class NetConfig : public NetHostFixture {};

TEST_F(NetConfig, EditsTouchOnlyTheEth0Stanza) {
  const std::string sStatic = kStatic, sDhcp = kDhcp, sDual = kDual;
  // The head ends where the address line begins and the tail starts at the commented option, so
  // only the address and netmask lines lie between them. The expected texts are glued from these
  // slices, which keeps the rest of the file byte for byte.
  const size_t eth0 = sStatic.find("\taddress 192.168.0.23\n");
  const std::string staticHead = sStatic.substr(0, eth0);
  const std::string staticTail = sStatic.substr(sStatic.find("\t# dns"));
  const std::vector<Case> cases = {
      {"address: netmask kept, network under it, hwaddress untouched", kStatic,
       [] { return SetIpAddress(192, 168, 1, 10); }, NETSET_DONE,
       staticHead + "\taddress 192.168.1.10\n\tnetmask 255.255.0.0\n\tnetwork 192.168.0.0\n" + staticTail,
       kRestart},
      {"gateway added to the stanza, not eth1's changed", kStatic,
       [] { return SetGateway(192, 168, 0, 254); }, NETSET_DONE,
       staticHead + "\taddress 192.168.0.23\n\tnetmask 255.255.0.0\n\tgateway 192.168.0.254\n" + staticTail,
       kRestart},
      {"netmask replaced in place, the network under it follows", kStatic,
       [] { return SetNetMask(255, 255, 255, 128); }, NETSET_DONE,
       staticHead + "\taddress 192.168.0.23\n\tnetmask 255.255.255.128\n\tnetwork 192.168.0.0\n" + staticTail,
       kRestart},
      {"dhcp stanza then an empty line: gateway inserted after the header", kDhcp,
       [] { return SetGateway(192, 168, 0, 1); }, NETSET_DONE,
       "auto lo\niface lo inet loopback\nauto eth0\niface eth0 inet dhcp\n\tgateway 192.168.0.1\n" +
           sDhcp.substr(sDhcp.find("\nallow")),
       kRestart},
      {"no file: the stanza is appended with the address keys", nullptr,
       [] { return SetIpAddress(192, 168, 1, 10); }, NETSET_DONE,
       "auto eth0\niface eth0 inet static\n\taddress 192.168.1.10\n\tnetwork 192.168.1.0\n\tnetmask "
       "255.255.255.0\n",
       kRestart},
      {"no eth0 stanza, last line without a line end", "auto lo\niface lo inet loopback",
       [] { return SetIpAddress(10, 1, 2, 3); }, NETSET_DONE,
       "auto lo\niface lo inet loopback\nauto eth0\niface eth0 inet static\n\taddress 10.1.2.3\n\tnetwork "
       "10.1.2.0\n"
       "\tnetmask 255.255.255.0\n",
       kRestart},
      {"header as the last line: the key is added", "auto eth0\niface eth0 inet static",
       [] { return SetNetMask(255, 0, 0, 0); }, NETSET_DONE,
       "auto eth0\niface eth0 inet static\n\tnetmask 255.0.0.0\n", kRestart},
      {"the inet6 stanza is another stanza", kDual, [] { return SetGateway(192, 168, 5, 1); }, NETSET_DONE,
       "auto eth0\niface eth0 inet static\n  address 192.168.5.5\n  netmask 255.255.255.0\n  gateway "
       "192.168.5.1\n" +
           sDual.substr(sDual.find("iface eth0 inet6")),
       kRestart},
      {"all three at once",
       kDual,
       [] {
         u8 a[4] = {172, 16, 9, 9}, m[4] = {255, 255, 0, 0}, g[4] = {172, 16, 0, 1};
         return SetIpAddressNetMaskGateway(a, m, g);
       },
       NETSET_DONE,
       "auto eth0\niface eth0 inet static\n  address 172.16.9.9\n  netmask 255.255.0.0\n  network "
       "172.16.0.0\n"
       "  gateway 172.16.0.1\n" +
           sDual.substr(sDual.find("iface eth0 inet6")),
       {"ifdown -a", "ifup -a", "ifdown -a", "ifup -a", "ifdown -a", "ifup -a"}},
      // What eth0 would get under a netmask that reads as none is not
      // known: the stanza is left as it is.
      {"a netmask that is no address: nothing written",
       "iface eth0 inet static\n\tnetmask 255.0.999.0\n",
       [] { return SetIpAddress(10, 1, 2, 3); },
       NETSET_UNREADABLE,
       "iface eth0 inet static\n\tnetmask 255.0.999.0\n",
       {}},
      {"the restart wrappers ignore null",
       kDual,
       [] {
         // The bitwise or makes all four calls run, where a logical one could stop after the
         // first.
         return SetIpAddressRestart(nullptr) | SetNetMaskRestart(nullptr) | SetGatewayRestart(nullptr) |
                SetIpAddressNetMaskGateway(nullptr, nullptr, nullptr);
       },
       NETSET_UNCHANGED,
       kDual,
       {}},
  };
  for (const Case& c : cases) {
    hosttest::Reset();
    // Removes what the case before left behind, so that a null "before" really starts without a
    // file.
    std::remove(HostPath("/etc/network/interfaces").c_str());
    if (c.before) WriteInterfaces(c.before);
    EXPECT_EQ(c.action(), c.result) << c.what;
    EXPECT_EQ(Interfaces(), c.after) << c.what;
    EXPECT_EQ(hosttest::JournalLines(), c.commands) << c.what;
    // The new text is first written under this temporary name. It must be gone afterwards, whether
    // the edit was carried out or refused.
    EXPECT_FALSE(m_root.Exists("etc/network/interfaces.new")) << c.what;
  }
}

// Each carrier state is taken through both directions, static and back to DHCP, so the second half
// also shows that the edit can be undone without a trace in the file.
TEST_F(NetConfig, DhcpSwitchSetsTheMethodAndRestartsUnlessTheCableIsOut) {
  const std::string stop = "start-stop-daemon --stop --quiet --name udhcpc";
  struct Carrier {
    const char* content;  // null: no carrier file
    // Only a carrier that reads 0 holds the restart back. A missing carrier file says nothing
    // about the cable, and the restart takes place.
    bool restart;
  } carriers[] = {{"1\n", true}, {"0\n", false}, {nullptr, true}};
  for (const Carrier& k : carriers) {
    const char* what = k.content ? k.content : "(no carrier file)";
    std::remove(HostPath("/sys/class/net/eth0/carrier").c_str());
    if (k.content) WriteCarrier(k.content);

    WriteInterfaces(kDhcp);
    hosttest::Reset();
    EXPECT_EQ(u8EnableDHCP(0), NETSET_DONE);
    std::string expected = kDhcp;
    // 20 is the length of the text searched for. Only the method word on the header line may
    // differ, and eth0 gets no address keys from the switch.
    expected.replace(expected.find("iface eth0 inet dhcp"), 20, "iface eth0 inet static");
    EXPECT_EQ(Interfaces(), expected) << what;
    // The DHCP client is stopped in all three carrier states, and before the restart, so the
    // interface does not come up with the old client still at work.
    std::vector<std::string> cmds = {stop};
    if (k.restart) cmds.insert(cmds.end(), kRestart.begin(), kRestart.end());
    EXPECT_EQ(hosttest::JournalLines(), cmds) << what;
    EXPECT_EQ(u8IsDHCPEnabled(), 0);

    hosttest::Reset();
    EXPECT_EQ(u8EnableDHCP(1), NETSET_DONE);
    EXPECT_EQ(Interfaces(), kDhcp) << what;
    // Switching on sends no stop command, so without a carrier the journal stays empty although
    // the file was changed.
    EXPECT_EQ(hosttest::JournalLines(), k.restart ? kRestart : std::vector<std::string>{}) << what;
    EXPECT_EQ(u8IsDHCPEnabled(), 1);
  }
  // No file at all: DHCP on writes a stanza with its method.
  std::remove(HostPath("/etc/network/interfaces").c_str());
  EXPECT_EQ(u8EnableDHCP(1), NETSET_DONE);
  EXPECT_EQ(Interfaces(), "auto eth0\niface eth0 inet dhcp\n");
}

// Returns 1 with the value or 0 without touching the buffer. The eth0 stanza lies between two
// others that hold the keys it lacks, so a search that ran past either end of it would find a
// wrong value.
TEST_F(NetConfig, ValuesAreReadFromTheStanzaAndCutToTheBuffer) {
  WriteInterfaces(std::string("iface eth1 inet static\n\tnetmask 255.0.0.0\n"
                              "iface eth0 inet dhcp\n\thwaddress ether 00:aa:bb:cc:dd:ee\n\tbroadcast ") +
                  std::string(150, '9') + "\nauto eth2\niface eth2 inet static\n\tgateway 10.9.9.9\n");
  // The text is a marker: the failed lookups must leave it as it is.
  char out[100] = "unchanged";
  EXPECT_EQ(get_netfile("eth0", "address ", out, sizeof out), 0) << "hwaddress is not address";
  EXPECT_EQ(get_netfile("eth0", "netmask ", out, sizeof out), 0) << "eth1's netmask lies before the stanza";
  EXPECT_EQ(get_netfile("eth0", "gateway ", out, sizeof out), 0) << "eth2's gateway lies after it";
  EXPECT_STREQ(out, "unchanged");
  // The key is matched against the header line as well, which is how the method of the stanza can
  // be read.
  EXPECT_EQ(get_netfile("eth0", "iface eth0 inet ", out, sizeof out), 1);
  EXPECT_STREQ(out, "dhcp");
  EXPECT_EQ(get_netfile("eth0", "broadcast ", out, sizeof out), 1);
  // Of the 150 digits 99 fit beside the terminator, and the cut value still counts as found.
  EXPECT_EQ(std::string(out), std::string(99, '9'));
  EXPECT_EQ(get_netfile("eth0", "hwaddress ", out, sizeof out), 1);
  EXPECT_STREQ(out, "ether 00:aa:bb:cc:dd:ee");
}

TEST_F(NetConfig, AnUnreadableFileIsNeverReplaced) {
  // A folder where the file should be: it exists but cannot be read as one.
  ASSERT_EQ(::mkdir(HostPath("/etc").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(HostPath("/etc/network").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(HostPath("/etc/network/interfaces").c_str(), 0755), 0);
  // A file inside keeps the folder from being replaced or removed as an empty one, and reading it
  // back proves that nothing was.
  m_root.Write("etc/network/interfaces/keep", "x");
  EXPECT_EQ(set_netfile("eth0", "address ", "10.0.0.1"), 0);
  EXPECT_EQ(m_root.Read("etc/network/interfaces/keep"), "x");
  // A file that exists but cannot be read has its own code, so the caller need not mistake it for
  // a setting.
  EXPECT_EQ(check_for_dhcp(), -2);
  // A bad interface name reaches neither the file nor a command.
  hosttest::Reset();
  EXPECT_EQ(set_netfile("eth0/../x", "address ", "1.2.3.4"), 0);
  // A name that begins with a dash would be taken as an option by the command, so it is refused
  // before one is built. The journal below has no entry for it.
  EXPECT_EQ(start_dhcp("-x"), -1);
  EXPECT_EQ(start_dhcp("eth0"), 0);
  stop_dhcp();
  EXPECT_EQ(TcpIpRestart(), 0);
  EXPECT_EQ(hosttest::JournalLines(),
            (std::vector<std::string>{"udhcpc -n -t 3 -i eth0", "killall udhcpc", "ifdown -a", "ifup -a"}));
}

// What each setter says of the host: a restart that failed after the file was
// written, a file that could not be replaced (its temporary name blocked by a
// folder), and a value the stanza holds already, which writes and restarts
// nothing.
TEST_F(NetConfig, SettersTellWhatTheHostDidNotTake) {
  const struct {
    const char* what;
    std::function<int()> set;
  } setters[] = {
      {"address", [] { return SetIpAddress(192, 168, 5, 9); }},
      {"netmask", [] { return SetNetMask(255, 255, 0, 0); }},
      {"gateway", [] { return SetGateway(192, 168, 5, 254); }},
      {"no gateway", [] { return SetGateway(0, 0, 0, 0); }},
      {"dhcp", [] { return static_cast<int>(u8EnableDHCP(1)); }},
  };
  const char kWithGateway[] =
      "auto eth0\niface eth0 inet static\n  address 192.168.5.5\n  netmask 255.255.255.0\n"
      "  gateway 192.168.5.1\n";
  enum { IFUP_FAILS, TEMPORARY_BLOCKED };
  for (int fault : {IFUP_FAILS, TEMPORARY_BLOCKED}) {
    for (const auto& c : setters) {
      SCOPED_TRACE(std::string(c.what) + (fault == IFUP_FAILS ? ", ifup fails" : ", temporary blocked"));
      hosttest::Reset();
      // Clears the folder that blocked the temporary name in the round before, as well as the
      // edited file.
      std::filesystem::remove_all(HostPath("/etc/network"));
      WriteInterfaces(kWithGateway);
      if (fault == IFUP_FAILS) {
        // Only ifup fails, so ifdown runs first and both are in the journal. The file has been
        // replaced by then and keeps the new value, which is why this result differs from
        // NETSET_NOT_WRITTEN.
        hosttest::SetCommandResultOf("ifup", 3);
        EXPECT_EQ(c.set(), NETSET_NOT_RESTARTED);
        EXPECT_NE(Interfaces(), kWithGateway);
        EXPECT_EQ(hosttest::JournalLines(), kRestart);
      } else {
        // Writing a file below this path makes the temporary name a folder, so the new text cannot
        // be stored there. The old file must survive, and no restart may follow, as there is
        // nothing new to apply.
        m_root.Write("etc/network/interfaces.new/keep", "x");
        EXPECT_EQ(c.set(), NETSET_NOT_WRITTEN);
        EXPECT_EQ(Interfaces(), kWithGateway);
        EXPECT_TRUE(hosttest::Journal().empty());
      }
    }
  }
  // The values the stanza holds, in each form it may give them.
  const struct {
    const char* what;
    const char* stanza;
    std::function<int()> set;
  } unchanged[] = {
      {"address", kWithGateway, [] { return SetIpAddress(192, 168, 5, 5); }},
      {"address with its prefix", "iface eth0 inet static\n  address 192.168.5.5/24\n",
       [] { return SetIpAddress(192, 168, 5, 5); }},
      {"netmask", kWithGateway, [] { return SetNetMask(255, 255, 255, 0); }},
      {"netmask as bits", "iface eth0 inet static\n  address 192.168.5.5\n  netmask 24\n",
       [] { return SetNetMask(255, 255, 255, 0); }},
      {"netmask as the address's prefix", "iface eth0 inet static\n  address 192.168.5.5/24\n",
       [] { return SetNetMask(255, 255, 255, 0); }},
      {"gateway", kWithGateway, [] { return SetGateway(192, 168, 5, 1); }},
      {"no gateway", "iface eth0 inet static\n  address 192.168.5.5\n",
       [] { return SetGateway(0, 0, 0, 0); }},
  };
  for (const auto& c : unchanged) {
    SCOPED_TRACE(c.what);
    hosttest::Reset();
    std::filesystem::remove_all(HostPath("/etc/network"));
    WriteInterfaces(c.stanza);
    EXPECT_EQ(c.set(), NETSET_UNCHANGED);
    EXPECT_EQ(Interfaces(), c.stanza);
    // An empty journal matters here because a needless restart would interrupt the network for a
    // value already in force.
    EXPECT_TRUE(hosttest::Journal().empty());
  }
  // Every command now gives 3, and TcpIpRestart hands that number on instead of a NETSET code; the
  // setters above turn such a failure into NETSET_NOT_RESTARTED.
  hosttest::SetCommandResult(3);
  EXPECT_EQ(TcpIpRestart(), 3);
}
