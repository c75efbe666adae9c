// The host's settings as an installer meets them, in the program itself on a
// factory-fresh home: the TCP/IP card reached by taps over a host root laid
// out as an installer's /etc would be (eth0's stanza in each form ifupdown
// reads), the date and time dialogs of both editions, and the device name of
// the System card; the host refusing what a host may refuse (a clock it does
// not take, a file it cannot replace, a restart of the network that fails),
// and host files that are no files (a FIFO, a link to /dev/zero). The host
// files, the journal of the host's commands, the boxes shown and the screens
// (PNGs in the build tree) show what happened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppRunFixture.h"
#include "EthernetDlg.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "IPPickerDlg.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "MComboBox.h"
#include "MKeyCodes.h"
#include "MKeybWnd.h"
#include "MListCtrl.h"
#include "MMessageBox.h"
#include "MPicker.h"
#include "MSystemMgr.h"
#include "MTimeAndDatePickerDlgNew.h"
#include "MValueCtrl.h"
#include "MVarnixWnd.h"
#include "MdimoraApp.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "SystemPage.h"
#include "SystemWnd.h"

using namespace homelayout;

namespace {

const char kNotAHost[] =
    "The address is the network or broadcast address of its netmask. Nothing was changed.";
const char kUnreadable[] =
    "The settings of eth0 in /etc/network/interfaces cannot be read. Nothing was changed.";
const char kNotWritten[] = "The network settings could not be written. Nothing was changed.";
const char kNotRestarted[] =
    "The network settings were written, but the network could not be restarted with them.";
const char kClockRefused[] = "The system refused the new time: the clock was not changed.";
const char kZoneRefused[] = "The system refused the new time zone: the time zone was not changed.";
const char kNameRefused[] =
    "The device name could not be given to the panel's network: its host name stays as it was.";

const char kInterfaces[] = "host/etc/network/interfaces";

class HostSettingsJourney : public AppRunTest {
 protected:
  void SetUp() override {
    // The program's own start on a fresh home, on the headless host so its
    // dialogs take taps; its HTTP server on loopback.
    m_host = std::make_unique<HeadlessHost>(2000000);
    vSetHTTPListenSettings("127.0.0.1", 0);
    AppRunTest::SetUp();
    ASSERT_FALSE(home.Exists("ConfigData.bin"));
    std::filesystem::create_directory_symlink(VANTOR_BINARY_DIR "/resource", home.Path() + "resource");
    theSystem.SetLanguage(1, false);
    Run(1000);  // the framework's time follows the clock
  }
  void TearDown() override {
    vStopTheProgram();
    m_host.reset();
    StopSim();
  }

  // The program started anew on the same home in application mode 'mode'.
  void Restart(int mode) {
    vStopTheProgram();
    m_host.reset();
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = mode;
    vSetHostOptions(options);
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    theSystem.SetLanguage(1, false);
    Run(1000);  // the framework's time follows the clock
  }

  MdimoraWnd& Wnd() { return GetApp()->m_tMainWnd; }
  MVarnixWnd& Varnix() { return GetApp()->m_tVarnixWnd; }
  static MMessageBox* ptBox() { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()); }
  static IPPickerDlg* ptPicker() { return dynamic_cast<IPPickerDlg*>(theSystem.GetSysModalWnd()); }

  // Passes for about ms on the real clock.
  void Run(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      m_host->Run(1);
      usleep(10000);
    }
  }
  // A tap on a key of the skin shown (the home window's, or the emergency
  // edition's), or on the footer button of that id where a sheet shows the
  // footer, queued behind the script so far.
  void QueueTapKey(int id) {
    for (MButton& b : Wnd().m_atFooterButton)
      if (b.m_u16Id == id && b.IsWindowVisible() && MfwIsWindowAlive(&b)) {
        m_host->Tap((b.m_rcWindow.left + b.m_rcWindow.right) / 2,
                    (b.m_rcWindow.top + b.m_rcWindow.bottom) / 2);
        return;
      }
    MSkinableWnd& skin = data->m_u32ApplicationType == APPTYPE_EMERGENCY
                             ? static_cast<MSkinableWnd&>(Varnix())
                             : Wnd().tFrameWnd();
    MRect r{-1, -1, -1, -1};
    skin.GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id;
    m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The same tap, the script run to its end.
  void TapKey(int id) {
    QueueTapKey(id);
    ASSERT_TRUE(m_host->RunScript());
    Run(60);
  }
  // A card of the configuration sheet, reached by taps (settings,
  // configuration, the cards stepped through); null when not reached.
  MWnd* ptOpenCard(int kind) {
    TapKey(ID_SETTINGS);
    TapKey(ID_MENU_CONFIGURATION);
    auto* sheet = dynamic_cast<SystemWnd*>(Wnd().m_pActivePage);
    if (!sheet) return nullptr;
    for (int i = 0; i < 8 && sheet->i32CardKind(sheet->GetActivePage()) != kind; ++i) TapKey(ID_FOOTER_NEXT);
    return sheet->i32CardKind(sheet->GetActivePage()) == kind ? sheet->GetPageWnd() : nullptr;
  }
  EthernetDlg* ptOpenTcpIp() { return dynamic_cast<EthernetDlg*>(ptOpenCard(SystemWnd::CARD_TCPIP)); }

  // Taps on the step keys of one number of the open address picker: up for
  // steps above 0, down below.
  void QueueSteps(int byte, int steps) {
    for (int i = 0; i < std::abs(steps); ++i)
      m_host->TapAt([byte, steps] {
        MRect r{};
        if (!ptPicker()) return tagMPOINT{-1, -1};
        ptPicker()->GetDlgItemWindowRect(IPPickerDlg::IDC_FIRST + byte, &r);
        return tagMPOINT{r.right - 4, steps > 0 ? r.top + 4 : r.bottom - 4};
      });
  }
  // The box that opens next read, its screen saved, and answered; nothing
  // is queued when no box is awaited. A box that was not awaited holds the
  // loop until the pass limit ends the test's script.
  void QueueReadBox(bool awaited, std::string& told, const std::string& screen) {
    if (!awaited) return;
    m_host->When([] { return ptBox() != nullptr; }).Wait(60).Call([&told, screen] {
      told = ptBox()->m_pu8Text ? reinterpret_cast<const char*>(ptBox()->m_pu8Text) : "";
      strSaveTestScreen(screen);
    });
    m_host->TapWindow([] { return ptBox() ? static_cast<MWnd*>(&ptBox()->m_aButtons[0]) : nullptr; });
  }
  // The script run to its end within a bound of passes, then a while for
  // what it set off.
  void RunBounded() {
    m_host->SetPassLimit(40000);
    ASSERT_TRUE(m_host->RunScript());
    Run(100);
    EXPECT_EQ(ptBox(), nullptr);
  }

  // The host as an installer's /etc gives it: eth0's stanza, a cable in, the
  // kernel's command line with the MAC, and eth0 up with this address.
  void Installer(const std::string& stanza, const u8 ip[4], const u8 mask[4]) {
    for (const char* f : {kInterfaces, "host/etc/network/interfaces.new", "host/sys/class/net/eth0/carrier",
                          "host/proc/cmdline"})
      std::filesystem::remove_all(home.Path() + f);
    home.Write(kInterfaces, stanza);
    home.Write("host/sys/class/net/eth0/carrier", "1\n");
    home.Write("host/proc/cmdline", "console=ttyS0,115200 ethaddr=00:50:c2:8e:41:07 root=/dev/mmcblk0p2\n");
    hosttest::SetInterface("eth0", true, ip, mask, 2);
    // A route table without a default route: no gateway.
    const char done[20] = {20, 0, 0, 0, 3, 0, 2, 0};
    hosttest::SetNetlinkReplies({std::string(done, sizeof done)});
    hosttest::ClearJournal();
  }
  // The network commands the host was asked to run since the journal was
  // cleared, in order.
  static std::vector<std::string> NetworkCommands() {
    std::vector<std::string> lines;
    for (const std::string& l : hosttest::JournalLines())
      if (l.rfind("if", 0) == 0 || l.rfind("start-stop-daemon", 0) == 0) lines.push_back(l);
    return lines;
  }
  static std::string ScreenName(std::string what) {
    for (char& c : what)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return what;
  }

  std::unique_ptr<HeadlessHost> m_host;
};

const std::vector<std::string> kRestart = {"ifdown -a", "ifup -a"};

// eth0's stanza in each form ifupdown reads (the address with its prefix, a
// netmask as a number of bits, dotted), an entry typed by taps on the
// address picker of the TCP/IP card and OK: an entry that would make the
// panel's address the network or broadcast address of what eth0 gets is
// refused with a box and writes nothing, one that fits is written in the
// form the stanza uses, and OK on an unchanged field leaves the file byte for
// byte and restarts nothing.
TEST_F(HostSettingsJourney, TheTcpIpCardReadsAndWritesEveryStanzaForm) {
  const u8 k29[4] = {255, 255, 255, 248}, k24[4] = {255, 255, 255, 0};
  const u8 a20[4] = {192, 168, 0, 20}, a23[4] = {192, 168, 0, 23};
  const std::string head = "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet static\n";
  const std::string bits29 = head + "\taddress 192.168.0.20\n\tnetmask 29\n";
  const std::string prefix24 = head + "\taddress 192.168.0.23/24\n";
  const std::string prefix29 = head + "\taddress 192.168.0.20/29\n";
  const std::string dotted29 = head + "\taddress 192.168.0.20\n\tnetmask 255.255.255.248\n";
  const std::string both = head + "\taddress 192.168.0.23/24\n\tnetmask 29\n";
  const std::string badMask = head + "\taddress 192.168.0.20\n\tnetmask 255.255.255.2488\n";
  const struct {
    const char* what;
    const std::string& stanza;
    const u8* ip;
    const u8* mask;  // eth0 as it runs
    int field;
    int byte, steps;    // the picker's number stepped, and how far
    const char* told;   // the box shown, or null
    std::string after;  // the file after OK (empty: as it was)
  } rows[] = {
      {"netmask 29: the network address", bits29, a20, k29, EthernetDlg::IDC_IP, 3, -4, kNotAHost, ""},
      {"netmask 29: a host address", bits29, a20, k29, EthernetDlg::IDC_IP, 3, -1, nullptr,
       head + "\taddress 192.168.0.19\n\tnetmask 29\n\tnetwork 192.168.0.16\n"},
      {"netmask 29: a netmask making the address a network address", bits29, a20, k29, EthernetDlg::IDC_MASK,
       3, 4, kNotAHost, ""},
      {"netmask 29: a netmask stays a number of bits", bits29, a20, k29, EthernetDlg::IDC_MASK, 3, -8,
       nullptr, head + "\taddress 192.168.0.20\n\tnetmask 28\n\tnetwork 192.168.0.16\n"},
      {"netmask 29: OK on the unchanged netmask", bits29, a20, k29, EthernetDlg::IDC_MASK, 3, 0, nullptr, ""},
      {"address A/24: a netmask making the address a broadcast address", prefix24, a23, k24,
       EthernetDlg::IDC_MASK, 3, -8, kNotAHost, ""},
      {"address A/24: a host address keeps the prefix", prefix24, a23, k24, EthernetDlg::IDC_IP, 3, -1,
       nullptr, head + "\taddress 192.168.0.22/24\n\tnetwork 192.168.0.0\n"},
      {"address A/24: a netmask goes into the prefix", prefix24, a23, k24, EthernetDlg::IDC_MASK, 2, -1,
       nullptr, head + "\taddress 192.168.0.23/23\n\tnetwork 192.168.0.0\n"},
      {"address A/29: OK on the unchanged address", prefix29, a20, k29, EthernetDlg::IDC_IP, 3, 0, nullptr,
       ""},
      {"address A/29: OK on the unchanged netmask", prefix29, a20, k29, EthernetDlg::IDC_MASK, 3, 0, nullptr,
       ""},
      {"address A/29: the broadcast address", prefix29, a20, k29, EthernetDlg::IDC_IP, 3, 3, kNotAHost, ""},
      {"dotted: the broadcast address", dotted29, a20, k29, EthernetDlg::IDC_IP, 3, 3, kNotAHost, ""},
      {"dotted: a netmask stays dotted", dotted29, a20, k29, EthernetDlg::IDC_MASK, 3, -8, nullptr,
       head + "\taddress 192.168.0.20\n\tnetmask 255.255.255.240\n\tnetwork 192.168.0.16\n"},
      {"dotted: OK on the unchanged address", dotted29, a20, k29, EthernetDlg::IDC_IP, 3, 0, nullptr, ""},
      {"prefix and netmask line: the entry must suit each", both, a23, k29, EthernetDlg::IDC_IP, 3, 0,
       kNotAHost, ""},
      {"prefix and netmask line: a netmask goes into both", both, a23, k29, EthernetDlg::IDC_MASK, 3, 8,
       nullptr, head + "\taddress 192.168.0.23/24\n\tnetmask 24\n\tnetwork 192.168.0.0\n"},
      {"a netmask that reads as none", badMask, a20, k29, EthernetDlg::IDC_IP, 3, -1, kUnreadable, ""},
  };
  EthernetDlg* page = ptOpenTcpIp();
  ASSERT_NE(page, nullptr);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Installer(r.stanza, r.ip, r.mask);
    Run(1100);  // the card shows the host's state within a second
    std::vector<int> typed;
    m_host->TapWindow([page, &r] { return page->GetDlgItem(r.field); }).When([] {
      return ptPicker() != nullptr;
    });
    QueueSteps(r.byte, r.steps);
    m_host
        ->Call([&typed] {
          for (int i = 0; i < 4; ++i)
            typed.push_back(ptPicker()->GetDlgItemValue(IPPickerDlg::IDC_FIRST + i));
        })
        .TapWindow([] { return ptPicker() ? ptPicker()->GetDlgItem(MDLG_OK) : nullptr; });
    std::string told;
    QueueReadBox(r.told != nullptr, told, ScreenName(r.what));
    RunBounded();
    EXPECT_EQ(ptPicker(), nullptr);
    EXPECT_EQ(told, r.told ? r.told : "");
    EXPECT_EQ(home.Read(kInterfaces), r.after.empty() ? r.stanza : r.after);
    EXPECT_EQ(NetworkCommands(), r.after.empty() ? std::vector<std::string>() : kRestart);
    EXPECT_FALSE(home.Exists("host/etc/network/interfaces.new"));
    if (!r.told && r.after.empty()) strSaveTestScreen(ScreenName(r.what));
  }
}

// A write the host did not take, on each road of the card that writes (an
// address typed, the DHCP box): a file that cannot be replaced (its
// temporary name taken by a folder) is left as it was and nothing restarts;
// a restart of the network that fails after the write is told as such. The
// box says which, and the card shows the method the file has.
TEST_F(HostSettingsJourney, AWriteTheHostDidNotTakeIsToldOnEveryRoadOfTheCard) {
  const u8 ip[4] = {192, 168, 0, 20}, mask[4] = {255, 255, 255, 248};
  const std::string stanza = "auto eth0\niface eth0 inet static\n\taddress 192.168.0.20\n\tnetmask 29\n";
  enum { ADDRESS, DHCP };
  enum { TEMPORARY_BLOCKED, IFUP_FAILS };
  EthernetDlg* page = ptOpenTcpIp();
  ASSERT_NE(page, nullptr);
  for (int road : {ADDRESS, DHCP}) {
    for (int fault : {TEMPORARY_BLOCKED, IFUP_FAILS}) {
      const std::string what = std::string(road == ADDRESS ? "address" : "dhcp") +
                               (fault == TEMPORARY_BLOCKED ? " temporary blocked" : " ifup fails");
      SCOPED_TRACE(what);
      Installer(stanza, ip, mask);
      Run(1100);
      if (fault == TEMPORARY_BLOCKED)
        home.Write("host/etc/network/interfaces.new/keep", "x");
      else
        hosttest::SetCommandResultOf("ifup", 1);
      if (road == ADDRESS) {
        m_host->TapWindow([page] { return page->GetDlgItem(EthernetDlg::IDC_IP); }).When([] {
          return ptPicker() != nullptr;
        });
        QueueSteps(3, -1);
        m_host->TapWindow([] { return ptPicker() ? ptPicker()->GetDlgItem(MDLG_OK) : nullptr; });
      } else {
        m_host->TapWindow([page] { return page->GetDlgItem(EthernetDlg::IDC_DHCP); });
      }
      std::string told;
      QueueReadBox(true, told, ScreenName(what));
      RunBounded();
      Run(1100);
      EXPECT_EQ(told, fault == TEMPORARY_BLOCKED ? kNotWritten : kNotRestarted);
      if (fault == TEMPORARY_BLOCKED) {
        EXPECT_EQ(home.Read(kInterfaces), stanza);
        EXPECT_TRUE(NetworkCommands().empty());
        EXPECT_EQ(home.Read("host/etc/network/interfaces.new/keep"), "x");
      } else {
        const std::string written =
            road == ADDRESS ? "auto eth0\niface eth0 inet static\n\taddress 192.168.0.19\n\tnetmask 29\n"
                              "\tnetwork 192.168.0.16\n"
                            : "auto eth0\niface eth0 inet dhcp\n\taddress 192.168.0.20\n\tnetmask 29\n";
        EXPECT_EQ(home.Read(kInterfaces), written);
        EXPECT_EQ(NetworkCommands(), kRestart);
      }
      EXPECT_EQ(page->GetDlgItemCheck(EthernetDlg::IDC_DHCP), road == DHCP && fault == IFUP_FAILS ? 1 : 0);
      hosttest::SetCommandResultOf("ifup", 0);
    }
  }
}

// The host files the card reads (eth0's stanza, the link state, the kernel's
// command line), each in turn a FIFO no one writes or a link to /dev/zero:
// the card opens, its once-a-second timer runs on and the loop serves taps;
// what cannot be read shows as unknown, and a stanza that cannot be read is
// never written over.
TEST_F(HostSettingsJourney, HostFilesThatAreNoFilesNeverHoldTheLoop) {
  const u8 ip[4] = {192, 168, 0, 20}, mask[4] = {255, 255, 255, 248};
  const std::string stanza = "auto eth0\niface eth0 inet static\n\taddress 192.168.0.20\n\tnetmask 29\n";
  const char* files[] = {kInterfaces, "host/sys/class/net/eth0/carrier", "host/proc/cmdline"};
  for (const char* file : files) {
    for (bool fifo : {true, false}) {
      const std::string what = std::string(file) + (fifo ? " FIFO" : " link to /dev/zero");
      SCOPED_TRACE(what);
      Installer(stanza, ip, mask);
      const std::string path = home.Path() + file;
      std::filesystem::remove(path);
      if (fifo)
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      else
        std::filesystem::create_symlink("/dev/zero", path);
      EthernetDlg* page = ptOpenTcpIp();
      ASSERT_NE(page, nullptr);
      // Three ticks of the card's timer, the loop passing all the while
      // (a pass held on a file would hold the test to its time-out).
      const int passes = m_host->Passes();
      m_host->SetPassLimit(40000);
      m_host->Wait(3100);
      ASSERT_TRUE(m_host->RunScript());
      EXPECT_GT(m_host->Passes() - passes, 100);
      const std::string mac = reinterpret_cast<const char*>(page->GetDlgItemText(EthernetDlg::IDC_MAC));
      const std::string status = reinterpret_cast<const char*>(page->GetDlgItemText(EthernetDlg::IDC_STATUS));
      EXPECT_EQ(mac, file == files[2] ? "MAC: ?" : "MAC: 00:50:c2:8e:41:07");
      EXPECT_EQ(status, file == files[1] ? "Status: Network cable unplugged." : "Status: Connected.");
      EXPECT_EQ(page->GetDlgItemCheck(EthernetDlg::IDC_DHCP), 0);
      // A tap still opens the picker; its OK on a stanza that cannot be read
      // is refused and the FIFO or link stays as it was.
      m_host->TapWindow([page] { return page->GetDlgItem(EthernetDlg::IDC_IP); }).When([] {
        return ptPicker() != nullptr;
      });
      QueueSteps(3, -1);
      m_host->TapWindow([] { return ptPicker() ? ptPicker()->GetDlgItem(MDLG_OK) : nullptr; });
      std::string told;
      QueueReadBox(file == files[0], told, ScreenName(what));
      RunBounded();
      std::error_code ec;
      const auto st = std::filesystem::symlink_status(path, ec);
      if (file == files[0]) {
        EXPECT_EQ(told, kUnreadable);
        EXPECT_TRUE(NetworkCommands().empty());
        EXPECT_EQ(st.type(), fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
      } else {
        EXPECT_EQ(told, "");
        EXPECT_EQ(home.Read(kInterfaces),
                  "auto eth0\niface eth0 inet static\n\taddress 192.168.0.19\n\tnetmask 29\n\tnetwork "
                  "192.168.0.16\n");
        EXPECT_EQ(NetworkCommands(), kRestart);
      }
      // Nothing was changed on the card: leaving it asks nothing.
      QueueTapKey(ID_HOME);
      RunBounded();
    }
  }
}

// The date and time dialog of each edition opened by taps, an hour stepped
// on and OK, with the host refusing the time: the dialog tells it in a box
// and closes, the panel's clock runs on as it did, and neither the time zone
// script nor the save of the hardware clock runs. A time zone whose file the
// host cannot replace is told the same way and stays as it was.
TEST_F(HostSettingsJourney, AClockOrZoneTheHostRefusedIsToldAndChangesNothing) {
  const struct {
    const char* what;
    int mode;
    bool zone;  // the zone is changed too, and its file blocked
  } rows[] = {
      {"home edition, clock refused", APPTYPE_BASIC, false},
      {"home edition, zone refused", APPTYPE_BASIC, true},
      {"emergency edition, clock refused", APPTYPE_EMERGENCY, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    if (static_cast<int>(data->m_u32ApplicationType) != r.mode) {
      Restart(r.mode);
      data = &GetApp()->m_tAppData;
    }
    ASSERT_EQ(static_cast<int>(data->m_u32ApplicationType), r.mode);
    hosttest::RefuseClockSet(!r.zone);
    if (r.zone) home.Write("host/etc/timezone/keep", "x");
    const int zone = theSystem.GetSystemTimeZone();
    const std::string stored = home.Read("ConfigData.bin");
    hosttest::ClearJournal();
    const time_t before = HostWallNow();
    // The dialog opened by taps: the settings menu's date and time key, or
    // the emergency edition's clock.
    if (r.mode == APPTYPE_EMERGENCY) {
      TapKey(MVarnixWnd::ID_SETTINGS);
      QueueTapKey(MVarnixWnd::ID_CLOCK);
      m_host->When([] { return dynamic_cast<MValueCtrl*>(ptTopModalCtrl(MPICK_ID_HOUR)) != nullptr; })
          .TapAt([] {
            auto* v = dynamic_cast<MValueCtrl*>(ptTopModalCtrl(MPICK_ID_HOUR));
            const MRect& w = v->m_rcWindow;
            return tagMPOINT{w.right - v->m_i32KeyWidth / 2, w.top + (w.bottom - w.top) / 4};
          });
    } else {
      TapKey(ID_SETTINGS);
      QueueTapKey(ID_DATE_TIME_KEY);
      m_host->When([] { return ptTopModalCtrl(MTimeAndDatePickerDlgNew::IDC_HOUR_UP) != nullptr; })
          .TapWindow([] { return ptTopModalCtrl(MTimeAndDatePickerDlgNew::IDC_HOUR_UP); });
    }
    if (r.zone) {
      // Another zone picked from the dialog's list, which takes the pen
      // while it is open.
      auto combo = std::make_shared<MComboBox*>(nullptr);
      m_host
          ->Call([combo] {
            *combo = dynamic_cast<MComboBox*>(ptTopModalCtrl(MTimeAndDatePickerDlgNew::IDC_ZONE));
          })
          .TapWindow([combo] { return *combo; })
          .When([combo] { return *combo && (*combo)->IsListShown(); })
          .TapAt([combo, zone] {
            const MListCtrl& list = (*combo)->m_List;
            const int pitch = list.m_i32RowHeight + list.m_i32RowGap;
            const int row = zone == 2 ? 3 : 2;
            return tagMPOINT{(list.m_rcWindow.left + list.m_rcWindow.right) / 2,
                             list.m_rcWindow.top + 2 + (row - list.m_i32TopIndex) * pitch + pitch / 2};
          })
          .Wait(40);
    }
    m_host->TapWindow([] { return ptTopModalCtrl(MDLG_OK); });
    std::string told;
    QueueReadBox(true, told, ScreenName(r.what));
    RunBounded();
    EXPECT_EQ(told, r.zone ? kZoneRefused : kClockRefused);
    EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr) << "the dialog closed";
    // With only the zone refused the clock is set and saved in the
    // hardware clock; a refused clock is not.
    const std::vector<std::string> journal = hosttest::JournalLines();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "/etc/init.d/save-rtc.sh"), r.zone ? 1 : 0);
    EXPECT_EQ(theSystem.GetSystemTimeZone(), zone);
    EXPECT_EQ(home.Read("ConfigData.bin"), stored) << "the zone is not stored";
    const double moved = static_cast<double>(HostWallNow() - before);
    // Refused, the clock moved by the time the passes took alone; the zone
    // alone refused, by the hour stepped on.
    EXPECT_NEAR(moved, r.zone ? 3600.0 : 0.0, 120.0);
    std::filesystem::remove_all(home.Path() + "host/etc/timezone");
    hosttest::RefuseClockSet(false);
    TapKey(r.mode == APPTYPE_EMERGENCY ? static_cast<int>(MVarnixWnd::ID_INFO) : static_cast<int>(ID_HOME));
  }
}

// The device name typed on the System card and the settings left, with the
// host's /etc/hostname unable to take it: the panel's own box tells it, the
// host keeps its name (the panel does not answer to the new one), and the
// name is stored as typed.
TEST_F(HostSettingsJourney, ADeviceNameTheHostCouldNotTakeIsTold) {
  home.Write("host/etc/hostname/keep", "x");
  auto* page = dynamic_cast<SystemPage*>(ptOpenCard(SystemWnd::CARD_SYSTEM));
  ASSERT_NE(page, nullptr);
  m_host->TapWindow([page] { return page->GetDlgItem(SystemPage::IDC_NAME); });
  m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) != nullptr; });
  for (int i = 0; i < 40; ++i) m_host->Key(MKEY_BACKSPACE);
  for (unsigned char c : std::string("hall7")) m_host->Key(c);
  m_host->Key(MKEY_RETURN);
  m_host->When([] { return dynamic_cast<MKeybWnd*>(theSystem.GetSysModalWnd()) == nullptr; });
  ASSERT_TRUE(m_host->RunScript());
  Run(60);
  hosttest::ClearJournal();
  std::string told;
  QueueTapKey(ID_HOME);
  QueueReadBox(true, told, "name refused");
  RunBounded();
  EXPECT_EQ(told, kNameRefused);
  EXPECT_EQ(home.Read("host/etc/hostname/keep"), "x");
  EXPECT_NE(strGivenHostName(), "hall7");
  EXPECT_TRUE(NetworkCommands().empty());
  EXPECT_STREQ(data->m_au8FriendlyName, "hall7");
}

}  // namespace
