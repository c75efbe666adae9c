// The Ethernet page on the headless host over a fixture host: what it shows
// of the host's state, the link line once a second, the address pickers
// opened by touches with their prefills, and what OK and the DHCP box write
// into the host's files and commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "EthernetDlg.h"
#include "IPPickerDlg.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MBitmapCtrl.h"
#include "MMessageBox.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "NetState.h"
#include "PageFixture.h"

namespace {
void Put16(std::string& s, u16 v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, u32 v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// The kernel's answer to a route dump: eth0's default route through the
// gateway (none when all zero), then the done message.
std::vector<std::string> RouteDump(const u8 gw[4]) {
  std::string body;
  body += '\x02';
  body += std::string(3, '\0');
  body += '\xfe';
  body += std::string(7, '\0');
  Put16(body, 8);
  Put16(body, 4);
  Put32(body, 2);  // eth0
  if (gw[0] | gw[1] | gw[2] | gw[3]) {
    Put16(body, 8);
    Put16(body, 5);
    body.append(reinterpret_cast<const char*>(gw), 4);
  }
  std::string msg, done;
  Put32(msg, static_cast<u32>(16 + body.size()));
  Put16(msg, 24);
  Put16(msg, 2);
  Put32(msg, 0);
  Put32(msg, 0);
  Put32(done, 20);
  Put16(done, 3);
  Put16(done, 2);
  Put32(done, 0);
  Put32(done, 0);
  Put32(done, 0);
  return {msg + body + done};
}

std::string Text(MDialogTmplWnd& w, int id) {
  const u8* t = w.GetDlgItemText(id);
  return t ? reinterpret_cast<const char*>(t) : "";
}

class EthernetPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    MfwSetLanguageIndex(1);
    hosttest::ClearJournal();  // the data model's start-up probes
    Write("proc/cmdline", "console=ttyS0,115200 ethaddr=00:50:c2:8e:41:07 root=/dev/mmcblk0p2 rootwait\n");
  }
  void TearDown() override {
    if (m_bOpen) m_page.DestroyWindow();
    PageTest::TearDown();
  }

  // Host files below the host root.
  void Write(const std::string& rel, const std::string& content) { m_home.Write("host/" + rel, content); }
  std::string Read(const std::string& rel) { return m_home.Read("host/" + rel); }

  // The host's eth0: up with this address and netmask (down when all zero),
  // the default gateway and the carrier.
  void SetHost(const u8 ip[4], const u8 mask[4], const u8 gw[4], const char* carrier) {
    hosttest::SetInterface("eth0", (ip[0] | ip[1] | ip[2] | ip[3]) != 0, ip, mask, 2);
    hosttest::SetNetlinkReplies(RouteDump(gw));
    std::remove(HostPath("/sys/class/net/eth0/carrier").c_str());
    if (carrier) Write("sys/class/net/eth0/carrier", carrier);
  }

  // The page as the system sheet shows it: not modal, over the screen.
  void Open() {
    ASSERT_TRUE(m_page.CreateModeless(&Host().MainWnd(), EthernetDlg::IDD, 0));
    m_bOpen = true;
    Host().Run(2);
  }

  IPPickerDlg* Picker() { return dynamic_cast<IPPickerDlg*>(theSystem.GetSysModalWnd()); }

  EthernetDlg m_page;
  bool m_bOpen = false;
};
}  // namespace

TEST_F(EthernetPage, ShowsTheHostStateAndTheLinkOnceASecond) {
  const u8 ip[4] = {192, 168, 0, 23}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 0, 1};
  Write("etc/network/interfaces", "auto eth0\niface eth0 inet static\n\taddress 192.168.0.23\n");
  SetHost(ip, mask, gw, "1\n");
  Open();
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_MAC), "MAC: 00:50:c2:8e:41:07");
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_IP), "192.168.000.023");
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_MASK), "255.255.255.000");
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_GATEWAY), "192.168.000.001");
  EXPECT_EQ(m_page.GetDlgItemCheck(EthernetDlg::IDC_DHCP), 0);
  EXPECT_EQ(m_page.m_i32LinkState, -3);

  struct Case {
    const char* what;
    const char* carrier;  // null: no carrier file
    int link;
    const char* status;
    int bitmap;
  } cases[] = {
      {"connected", "1\n", 0, "Status: Connected.", EthernetDlg::IDB_NETHOOD},
      {"cable out", "0\n", -3, "Status: Network cable unplugged.", EthernetDlg::IDB_NETHOOD_PROBLEM},
      {"no carrier file", nullptr, -1, "Status: Network cable unplugged.", EthernetDlg::IDB_NETHOOD_PROBLEM},
  };
  for (const Case& c : cases) {
    SetHost(ip, mask, gw, c.carrier);
    Host().Wait(1000);
    ASSERT_TRUE(Host().RunScript()) << c.what;
    Host().Run(2);
    EXPECT_EQ(m_page.m_i32LinkState, c.link) << c.what;
    EXPECT_EQ(Text(m_page, EthernetDlg::IDC_STATUS), c.status) << c.what;
    auto* bmp = dynamic_cast<MBitmapCtrl*>(m_page.GetDlgItem(EthernetDlg::IDC_LINK_BITMAP));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->m_Bitmap.m_u16Id, c.bitmap) << c.what;
    SaveScreen(std::string("status_") + (c.link == 0 ? "connected" : c.carrier ? "unplugged" : "nocarrier"));
  }
  for (int link : {1, -4, 7}) EXPECT_EQ(EthernetDlg::i32StatusStringId(link), 0) << link;

  // A new lease shows within a second; with the interface down, zeros.
  const u8 leased[4] = {10, 20, 30, 40}, none[4] = {0, 0, 0, 0};
  SetHost(leased, mask, none, "1\n");
  Host().Wait(1000);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_IP), "010.020.030.040");
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_GATEWAY), "000.000.000.000");
  SetHost(none, none, none, "1\n");
  Host().Wait(1000);
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_IP), "000.000.000.000");
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_MASK), "000.000.000.000");
  EXPECT_TRUE(hosttest::Journal().empty()) << "showing the state changes nothing";
}

TEST_F(EthernetPage, TouchedAddressesOpenThePickerWithItsPrefill) {
  struct Case {
    const char* what;
    u8 ip[4], mask[4], gw[4];
    int field;
    u8 prefill[4];
    const char* caption;
  } cases[] = {
      {"no address",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       EthernetDlg::IDC_IP,
       {192, 168, 0, 23},
       "IP address:"},
      {"no netmask",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       EthernetDlg::IDC_MASK,
       {255, 255, 255, 0},
       "Subnet mask:"},
      {"no gateway, no address",
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       EthernetDlg::IDC_GATEWAY,
       {192, 168, 0, 1},
       "Gateway:"},
      {"no gateway",
       {10, 1, 2, 3},
       {255, 0, 0, 0},
       {0, 0, 0, 0},
       EthernetDlg::IDC_GATEWAY,
       {10, 1, 2, 1},
       "Gateway:"},
      {"current address",
       {10, 1, 2, 3},
       {255, 0, 0, 0},
       {0, 0, 0, 0},
       EthernetDlg::IDC_IP,
       {10, 1, 2, 3},
       "IP address:"},
      {"current netmask",
       {10, 1, 2, 3},
       {255, 0, 0, 0},
       {0, 0, 0, 0},
       EthernetDlg::IDC_MASK,
       {255, 0, 0, 0},
       "Subnet mask:"},
      {"current gateway",
       {10, 1, 2, 3},
       {255, 0, 0, 0},
       {10, 1, 0, 254},
       EthernetDlg::IDC_GATEWAY,
       {10, 1, 0, 254},
       "Gateway:"},
  };
  const std::string file = "auto eth0\niface eth0 inet static\n\taddress 10.1.2.3\n\tnetmask 255.0.0.0\n";
  Write("etc/network/interfaces", file);
  Open();
  bool saved = false;
  for (const Case& c : cases) {
    SetHost(c.ip, c.mask, c.gw, "1\n");
    hosttest::ClearJournal();
    int values[4] = {-1, -1, -1, -1};
    std::string caption;
    u64 before = 0, after = 1;
    const MRect kScreen = {0, 0, 799, 479};
    Host()
        .TapWindow([&] { return m_page.GetDlgItem(c.field); })
        .When([&] { return Picker() != nullptr; })
        .Call([&] {
          for (int i = 0; i < 4; ++i) values[i] = Picker()->GetDlgItemValue(IPPickerDlg::IDC_FIRST + i);
          caption = reinterpret_cast<const char*>(Picker()->GetWindowText());
        })
        .Wait(60)
        .Call([&] { before = HeadlessHost::RegionHash(kScreen); })
        // The page's timer runs on below the picker, which it must not
        // paint over.
        .Wait(1100)
        .Call([&] {
          after = HeadlessHost::RegionHash(kScreen);
          if (!saved) SaveScreen("picker");
          saved = true;
        })
        .TapWindow([&] { return Picker() ? Picker()->GetDlgItem(MDLG_CANCEL) : nullptr; });
    ASSERT_TRUE(Host().RunScript()) << c.what;
    EXPECT_EQ(Picker(), nullptr) << c.what;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], c.prefill[i]) << c.what << " byte " << i;
    EXPECT_EQ(caption, c.caption) << c.what;
    EXPECT_EQ(before, after) << c.what << ": the screen changed below the picker";
    EXPECT_EQ(Read("etc/network/interfaces"), file) << c.what << ": Cancel changes nothing";
    EXPECT_TRUE(hosttest::Journal().empty()) << c.what;
  }
}

// A file without an eth0 stanza gets one whose method is "static": a header
// without a method would make ifupdown refuse the whole file.
TEST_F(EthernetPage, OkWritesTheAddressAndRestartsNetworking) {
  const u8 ip[4] = {10, 1, 2, 3}, mask[4] = {255, 0, 0, 0}, none[4] = {0, 0, 0, 0};
  const struct {
    const char* what;
    const char* before;
    const char* after;
  } cases[] = {
      {"the stanza gets the key",
       "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n\taddress 10.1.2.3\n"
       "\tnetmask 255.0.0.0\n",
       "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n\taddress 10.1.2.3\n"
       "\tnetmask 255.0.0.0\n\tgateway 10.1.2.2\n"},
      {"no eth0 stanza: a static one is added", "auto lo\niface lo inet loopback\n",
       "auto lo\niface lo inet loopback\nauto eth0\niface eth0 inet static\n\tgateway 10.1.2.2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("etc/network/interfaces", c.before);
    hosttest::ClearJournal();
    SetHost(ip, mask, none, "1\n");
    Open();
    // The gateway picker opens with 10.1.2.1; its last number is stepped up
    // once and OK pressed.
    Host()
        .TapWindow([&] { return m_page.GetDlgItem(EthernetDlg::IDC_GATEWAY); })
        .When([&] { return Picker() != nullptr; })
        .TapAt([&] {
          MRect r{};
          Picker()->GetDlgItemWindowRect(IPPickerDlg::IDC_FIRST + 3, &r);
          return tagMPOINT{r.right - 4, r.top + 4};
        })
        .TapWindow([&] { return Picker() ? Picker()->GetDlgItem(MDLG_OK) : nullptr; });
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Picker(), nullptr);
    EXPECT_EQ(Read("etc/network/interfaces"), c.after);
    EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"ifdown -a", "ifup -a"}));
    m_page.DestroyWindow();
    m_bOpen = false;
  }
}

TEST_F(EthernetPage, WithDhcpOnTheAddressesStayAndTheBoxSwitchesTheMethod) {
  const u8 ip[4] = {192, 168, 7, 50}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 7, 1};
  Write("etc/network/interfaces", "auto eth0\niface eth0 inet dhcp\n");
  SetHost(ip, mask, gw, "1\n");
  Open();
  EXPECT_EQ(m_page.GetDlgItemCheck(EthernetDlg::IDC_DHCP), 1);
  SaveScreen("dhcp");
  for (int field : {EthernetDlg::IDC_IP, EthernetDlg::IDC_MASK, EthernetDlg::IDC_GATEWAY}) {
    bool opened = false;
    Host().TapWindow([&] { return m_page.GetDlgItem(field); }).Call([&] { opened = opened || Picker(); });
    ASSERT_TRUE(Host().RunScript());
    Host().Run(3);
    EXPECT_FALSE(opened || Picker()) << field;
  }
  EXPECT_TRUE(hosttest::Journal().empty());

  // The box off: the method "static", the DHCP client stopped, networking
  // restarted (the cable is in); the addresses shown stay those of the host.
  Host().TapWindow([&] { return m_page.GetDlgItem(EthernetDlg::IDC_DHCP); });
  ASSERT_TRUE(Host().RunScript());
  Host().Run(2);
  EXPECT_EQ(Read("etc/network/interfaces"), "auto eth0\niface eth0 inet static\n");
  EXPECT_EQ(
      hosttest::JournalLines(),
      (std::vector<std::string>{"start-stop-daemon --stop --quiet --name udhcpc", "ifdown -a", "ifup -a"}));
  EXPECT_EQ(u8IsDHCPEnabled(), 0);
  EXPECT_EQ(Text(m_page, EthernetDlg::IDC_IP), "192.168.007.050");

  // And on again.
  hosttest::ClearJournal();
  Host().TapWindow([&] { return m_page.GetDlgItem(EthernetDlg::IDC_DHCP); });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Read("etc/network/interfaces"), "auto eth0\niface eth0 inet dhcp\n");
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"ifdown -a", "ifup -a"}));
}

// What the page writes for an entry, from the host's address 192.168.0.23/24
// and a stanza that gives the network and the broadcast address: an entry
// that would cut the panel off the network is refused with a message and
// writes nothing; an accepted address or netmask rewrites the network and the
// broadcast address with it; a gateway of 0.0.0.0 takes the gateway line away.
TEST_F(EthernetPage, EntriesThatWouldCutThePanelOffAreRefusedAndTheRestKeepTheStanzaWhole) {
  const char kBefore[] =
      "auto eth0\niface eth0 inet static\n\taddress 192.168.0.23\n\tnetmask 255.255.255.0\n"
      "\tnetwork 192.168.0.0\n\tbroadcast 192.168.0.255\n\tgateway 192.168.0.1\n";
  const char kBadMask[] =
      "The netmask is not valid: its ones must come first, without a gap. Nothing was changed.";
  const char kNotAHost[] =
      "The address is the network or broadcast address of its netmask. Nothing was changed.";
  const struct {
    const char* what;
    int field;
    u8 entry[4];
    const char* told;   // the refusal shown, or null
    const char* after;  // the file after OK (null: as before)
  } cases[] = {
      {"a netmask with a gap", EthernetDlg::IDC_MASK, {255, 0, 255, 0}, kBadMask, nullptr},
      {"a netmask of zeros", EthernetDlg::IDC_MASK, {0, 0, 0, 0}, kBadMask, nullptr},
      {"a netmask that makes the address its broadcast address",
       EthernetDlg::IDC_MASK,
       {255, 255, 255, 248},
       kNotAHost,
       nullptr},
      {"the network address", EthernetDlg::IDC_IP, {192, 168, 0, 0}, kNotAHost, nullptr},
      {"the broadcast address", EthernetDlg::IDC_IP, {192, 168, 0, 255}, kNotAHost, nullptr},
      {"a wider netmask",
       EthernetDlg::IDC_MASK,
       {255, 255, 0, 0},
       nullptr,
       "auto eth0\niface eth0 inet static\n\taddress 192.168.0.23\n\tnetmask 255.255.0.0\n"
       "\tnetwork 192.168.0.0\n\tbroadcast 192.168.255.255\n\tgateway 192.168.0.1\n"},
      {"an address in another network",
       EthernetDlg::IDC_IP,
       {192, 168, 7, 9},
       nullptr,
       "auto eth0\niface eth0 inet static\n\taddress 192.168.7.9\n\tnetmask 255.255.255.0\n"
       "\tnetwork 192.168.7.0\n\tbroadcast 192.168.7.255\n\tgateway 192.168.0.1\n"},
      {"no gateway",
       EthernetDlg::IDC_GATEWAY,
       {0, 0, 0, 0},
       nullptr,
       "auto eth0\niface eth0 inet static\n\taddress 192.168.0.23\n\tnetmask 255.255.255.0\n"
       "\tnetwork 192.168.0.0\n\tbroadcast 192.168.0.255\n"},
  };
  const u8 ip[4] = {192, 168, 0, 23}, mask[4] = {255, 255, 255, 0}, gw[4] = {192, 168, 0, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("etc/network/interfaces", kBefore);
    SetHost(ip, mask, gw, "1\n");
    hosttest::ClearJournal();
    Open();
    std::string told;
    Host()
        .TapWindow([&] { return m_page.GetDlgItem(c.field); })
        .When([&] { return Picker() != nullptr; })
        .Call([&] {
          for (int i = 0; i < 4; ++i) Picker()->SetDlgItemValue(IPPickerDlg::IDC_FIRST + i, c.entry[i], true);
        })
        .TapWindow([&] { return Picker() ? Picker()->GetDlgItem(MDLG_OK) : nullptr; });
    if (c.told) {
      Host()
          .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
          .Wait(60)
          .Call([&] {
            auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
            told = box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "";
            SaveScreen(std::string("refused-") + (c.field == EthernetDlg::IDC_MASK ? "mask" : "address"));
          })
          .TapWindow([] {
            auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
            return box ? static_cast<MWnd*>(&box->m_aButtons[0]) : nullptr;
          });
    }
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(told, c.told ? c.told : "");
    EXPECT_EQ(Read("etc/network/interfaces"), c.after ? c.after : kBefore);
    const std::vector<std::string> restart = {"ifdown -a", "ifup -a"};
    EXPECT_EQ(hosttest::JournalLines(), c.after ? restart : std::vector<std::string>());
    m_page.DestroyWindow();
    m_bOpen = false;
  }
}

// A panel whose eth0 has no live address (no lease, or a restart of the
// network that failed): the entries typed by taps on the picker's keys are
// checked against what the write gives eth0, the stanza's address and
// netmask, so none can make the panel's address the network or broadcast
// address of its netmask. A refusal writes nothing and its box stays whole
// while the page's once-a-second timer runs below it.
TEST_F(EthernetPage, EntriesAreCheckedAgainstTheStanzaWhenTheInterfaceHasNoAddress) {
  const char kSlash24[] =
      "auto eth0\niface eth0 inet static\n\taddress 192.168.0.23\n\tnetmask 255.255.255.0\n"
      "\tnetwork 192.168.0.0\n";
  const char kSlash29[] =
      "auto eth0\niface eth0 inet static\n\taddress 192.168.0.20\n\tnetmask 255.255.255.248\n"
      "\tnetwork 192.168.0.16\n";
  const char kBadMask[] =
      "The netmask is not valid: its ones must come first, without a gap. Nothing was changed.";
  const char kNotAHost[] =
      "The address is the network or broadcast address of its netmask. Nothing was changed.";
  const struct {
    const char* what;
    const char* before;
    int field;
    int byte;   // the picker's number stepped down
    int downs;  // taps on its down key (the picker opens with 192.168.0.23 or 255.255.255.0)
    u8 entry[4];
    const char* told;   // the refusal shown, or null
    const char* after;  // the file after OK (null: as before)
  } cases[] = {
      {"netmask /29: the stanza's address is its broadcast address",
       kSlash24,
       EthernetDlg::IDC_MASK,
       3,
       8,
       {255, 255, 255, 248},
       kNotAHost,
       nullptr},
      {"a netmask with a gap", kSlash24, EthernetDlg::IDC_MASK, 1, 1, {255, 254, 255, 0}, kBadMask, nullptr},
      {"the network address of the stanza's netmask",
       kSlash29,
       EthernetDlg::IDC_IP,
       3,
       7,
       {192, 168, 0, 16},
       kNotAHost,
       nullptr},
      {"the broadcast address of the stanza's netmask",
       kSlash29,
       EthernetDlg::IDC_IP,
       3,
       0,
       {192, 168, 0, 23},
       kNotAHost,
       nullptr},
      {"a host address under the stanza's netmask",
       kSlash29,
       EthernetDlg::IDC_IP,
       3,
       2,
       {192, 168, 0, 21},
       nullptr,
       "auto eth0\niface eth0 inet static\n\taddress 192.168.0.21\n\tnetmask 255.255.255.248\n"
       "\tnetwork 192.168.0.16\n"},
      // The stanza's values are read without the blanks behind them, as
      // ifupdown reads them.
      {"the broadcast address of a netmask line with a trailing blank",
       "auto eth0\niface eth0 inet static\n\taddress 192.168.0.20\n\tnetmask 255.255.255.248 \n"
       "\tgateway 192.168.0.17\n",
       EthernetDlg::IDC_IP,
       3,
       0,
       {192, 168, 0, 23},
       kNotAHost,
       nullptr},
      {"netmask /29 under an address line with a trailing tab and CRLF line ends",
       "auto eth0\r\niface eth0 inet static\r\n\taddress 192.168.0.23\t\r\n\tnetmask 255.255.255.0\r\n",
       EthernetDlg::IDC_MASK,
       3,
       8,
       {255, 255, 255, 248},
       kNotAHost,
       nullptr},
      {"a host address under a netmask line with a trailing blank",
       "auto eth0\niface eth0 inet static\n\taddress 192.168.0.20\n\tnetmask 255.255.255.248 \n",
       EthernetDlg::IDC_IP,
       3,
       2,
       {192, 168, 0, 21},
       nullptr,
       "auto eth0\niface eth0 inet static\n\taddress 192.168.0.21\n\tnetmask 255.255.255.248 \n"
       "\tnetwork 192.168.0.16\n"},
      {"a netmask and no address anywhere",
       "auto eth0\niface eth0 inet static\n",
       EthernetDlg::IDC_MASK,
       3,
       8,
       {255, 255, 255, 248},
       nullptr,
       "auto eth0\niface eth0 inet static\n\tnetmask 255.255.255.248\n"},
  };
  const u8 none[4] = {0, 0, 0, 0};
  const MRect kScreen = {0, 0, 799, 479};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("etc/network/interfaces", c.before);
    SetHost(none, none, none, "1\n");
    hosttest::ClearJournal();
    Open();
    int typed[4] = {-1, -1, -1, -1};
    Host().TapWindow([&] { return m_page.GetDlgItem(c.field); }).When([&] { return Picker() != nullptr; });
    for (int i = 0; i < c.downs; ++i)
      Host().TapAt([&] {
        MRect r{};
        Picker()->GetDlgItemWindowRect(IPPickerDlg::IDC_FIRST + c.byte, &r);
        return tagMPOINT{r.right - 4, r.bottom - 4};
      });
    Host()
        .Call([&] {
          for (int i = 0; i < 4; ++i) typed[i] = Picker()->GetDlgItemValue(IPPickerDlg::IDC_FIRST + i);
        })
        .TapWindow([&] { return Picker() ? Picker()->GetDlgItem(MDLG_OK) : nullptr; });
    std::string told;
    u64 shown = 0, later = 1;
    if (c.told) {
      Host()
          .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
          .Wait(60)
          .Call([&] {
            auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
            told = box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "";
            shown = HeadlessHost::RegionHash(kScreen);
          })
          // Three ticks of the page's timer while the box waits.
          .Wait(3100)
          .Call([&] {
            later = HeadlessHost::RegionHash(kScreen);
            SaveScreen(std::string("no-live-address-refused-") +
                       (c.field == EthernetDlg::IDC_MASK ? "mask" : "address") + "-" +
                       std::to_string(c.entry[3]));
          })
          .TapWindow([] {
            auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
            return box ? static_cast<MWnd*>(&box->m_aButtons[0]) : nullptr;
          });
    }
    ASSERT_TRUE(Host().RunScript());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(typed[i], c.entry[i]) << "byte " << i;
    EXPECT_EQ(told, c.told ? c.told : "");
    if (c.told) {
      EXPECT_EQ(shown, later) << "the box was drawn over while it waited";
    }
    EXPECT_EQ(Read("etc/network/interfaces"), c.after ? c.after : c.before);
    const std::vector<std::string> restart = {"ifdown -a", "ifup -a"};
    EXPECT_EQ(hosttest::JournalLines(), c.after ? restart : std::vector<std::string>());
    m_page.DestroyWindow();
    m_bOpen = false;
  }
}
