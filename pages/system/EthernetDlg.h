// The "TCP/IP" page of the system sheet (template 516): the MAC address, the
// DHCP switch, the address, netmask and gateway of eth0 and its link state,
// polled once a second. While DHCP is off a touch on an address opens the
// address picker; what it gives is written to the host's configuration at
// once and networking restarts. What the host did not take is told in a box.
#pragma once
#include "MPageDlg.h"

class EthernetDlg : public MPageDlg {
 public:
  enum {
    IDD = 516,
    IDC_MAC = 1014,
    IDC_DHCP = 1025,
    IDC_IP_LABEL = 1016,
    IDC_IP = 1017,
    IDC_MASK_LABEL = 1019,
    IDC_MASK = 1020,
    IDC_GATEWAY_LABEL = 1022,
    IDC_GATEWAY = 1023,
    IDC_STATUS = 1024,
    IDC_LINK_BITMAP = 1236,
    IDT_LINK = 1256,
    IDB_NETHOOD = 281,
    IDB_NETHOOD_PROBLEM = 282,
    IDS_CONNECTED = 3024,
    IDS_UNPLUGGED = 3022,
    IDS_BAD_NETMASK = 19160,
    IDS_NETWORK_OR_BROADCAST = 19161,
    IDS_STANZA_UNREADABLE = 19280,
    IDS_NOT_WRITTEN = 19281,
    IDS_NOT_RESTARTED = 19282,
    REFUSAL_STYLE = 0x221,
  };

  EthernetDlg();
  bool OnInitDialog() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  void UpdateUI(bool redraw);
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // What the picker of a field opens with, from the current address, netmask
  // and gateway (the defaults of a panel that has none).
  static void vPrefill(int field, const u8 ip[4], const u8 mask[4], const u8 gateway[4], u8 out[4]);
  // The link text for a link state: the string id, or 0 for "?".
  static int i32StatusStringId(int link);
  // The box text for what a network setter did: the string id, or 0 when
  // there is nothing to tell (written, or unchanged).
  static int i32ResultStringId(int result);

  i32 m_i32LinkState;
  // While the page's address picker or one of its boxes runs, the page lies
  // dimmed below it and its timer leaves the screen alone.
  bool m_bPicking;

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vPickAddress(int field);
  void vTellSetResult(int result);
};
