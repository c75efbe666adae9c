#include "EthernetDlg.h"

#include <cstdio>
#include <cstring>

#include "IPPickerDlg.h"
#include "MCmdTarget.h"
#include "MSystemMgr.h"
#include "MTextCtrl.h"
#include "MWndList.h"
#include "NetConfig.h"
#include "NetState.h"

namespace {
const int kLabelFont = 7;
const int kAddressFont = 10;
const int kBitmapPosition = 261;
const int kMacLine = 200;

void ShowAddress(EthernetDlg* dlg, int id, const u8 v[4], bool redraw) {
  char s[24];
  std::snprintf(s, sizeof s, "%03d.%03d.%03d.%03d", v[0], v[1], v[2], v[3]);
  dlg->SetDlgItemText(id, reinterpret_cast<const u8*>(s), redraw);
}
}  // namespace

EthernetDlg::EthernetDlg() : m_i32LinkState(-3), m_bPicking(false) {}

const tagPAGECTRL* EthernetDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_MAC, MFW_CLASS_STATICTEXT},           {IDC_DHCP, MFW_CLASS_CHECKBOX},
      {IDC_IP_LABEL, MFW_CLASS_STATICTEXT},      {IDC_IP, MFW_CLASS_STATICTEXT},
      {IDC_MASK_LABEL, MFW_CLASS_STATICTEXT},    {IDC_MASK, MFW_CLASS_STATICTEXT},
      {IDC_GATEWAY_LABEL, MFW_CLASS_STATICTEXT}, {IDC_GATEWAY, MFW_CLASS_STATICTEXT},
      {IDC_STATUS, MFW_CLASS_STATICTEXT},        {IDC_LINK_BITMAP, MFW_CLASS_BITMAPCTRL},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

// The page's controls show the host's state, not the data model's.
void EthernetDlg::vFillControls() {}

bool EthernetDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  for (int id : {IDC_MAC, IDC_IP_LABEL, IDC_MASK_LABEL, IDC_GATEWAY_LABEL, IDC_STATUS})
    SetDlgItemFont(id, kLabelFont, false);
  for (int id : {IDC_IP, IDC_MASK, IDC_GATEWAY}) {
    SetDlgItemFont(id, kAddressFont, false);
    SetDlgItemTriggerMode(id, true);
  }
  UpdateUI(false);
  m_i32LinkState = -3;
  bSetTimer(IDT_LINK, 1000);
  return true;
}

bool EthernetDlg::OnDestroy() {
  bKillTimer(IDT_LINK);
  return MPageDlg::OnDestroy();
}

void EthernetDlg::UpdateUI(bool redraw) {
  SetDlgItemCheck(IDC_DHCP, u8IsDHCPEnabled() != 0, true);
  char mac[kMacLine];
  GetMacAddress(mac, sizeof mac);
  char line[kMacLine + 8];
  std::snprintf(line, sizeof line, "MAC: %s", mac);
  SetDlgItemText(IDC_MAC, reinterpret_cast<const u8*>(line), redraw);
  u8 v[4];
  GetIpAddress(v);
  ShowAddress(this, IDC_IP, v, redraw);
  GetNetMask(v);
  ShowAddress(this, IDC_MASK, v, redraw);
  GetGateway(v);
  ShowAddress(this, IDC_GATEWAY, v, redraw);
}

int EthernetDlg::i32StatusStringId(int link) {
  if (link == 0) return IDS_CONNECTED;
  if (link >= -3 && link <= -1) return IDS_UNPLUGGED;
  return 0;
}

void EthernetDlg::OnTimer(u16 id) {
  if (id != IDT_LINK) {
    MPageDlg::OnTimer(id);
    return;
  }
  m_i32LinkState = GetEthStatus();
  if (m_bPicking) return;
  const int sid = i32StatusStringId(m_i32LinkState);
  const u8* text = sid ? theSystem.LoadStringResource(sid, nullptr) : nullptr;
  SetDlgItemText(IDC_STATUS, text ? text : MfwText("?"), true);
  UpdateUI(true);
  // A bitmap control paints its picture over what it showed before, so a
  // changed picture has the page redrawn (and whatever lies above it).
  const int picture = m_i32LinkState == 0 ? IDB_NETHOOD : IDB_NETHOOD_PROBLEM;
  MBitmapCtrl* bmp = ptCtrl<MBitmapCtrl>(IDC_LINK_BITMAP);
  const bool changed = !bmp || bmp->m_Bitmap.m_u16Id != picture;
  SetDlgItemBitmap(IDC_LINK_BITMAP, picture, kBitmapPosition, !changed);
  if (changed) {
    MRect r = m_rcWindow;
    theSystem.GetWndList()->PostUpdateMessage(&r, this);
  }
}

void EthernetDlg::vPrefill(int field, const u8 ip[4], const u8 mask[4], const u8 gateway[4], u8 out[4]) {
  static const u8 kAddress[4] = {192, 168, 0, 23};
  static const u8 kMask[4] = {255, 255, 255, 0};
  switch (field) {
    case IDC_IP:
      std::memcpy(out, (ip[0] | ip[1] | ip[2] | ip[3]) ? ip : kAddress, 4);
      break;
    case IDC_MASK:
      std::memcpy(out, (mask[0] | mask[1] | mask[2]) ? mask : kMask, 4);
      break;
    default:
      if (gateway[0] | gateway[1] | gateway[2]) {
        std::memcpy(out, gateway, 4);
      } else if (ip[0] | ip[1] | ip[2]) {
        std::memcpy(out, ip, 3);
        out[3] = 1;
      } else {
        const u8 def[4] = {192, 168, 0, 1};
        std::memcpy(out, def, 4);
      }
      break;
  }
}

void EthernetDlg::vPickAddress(int field) {
  if (u8IsDHCPEnabled()) return;
  u8 ip[4], mask[4], gw[4];
  GetIpAddress(ip);
  GetNetMask(mask);
  GetGateway(gw);
  IPPickerDlg picker;
  vPrefill(field, ip, mask, gw, picker.m_au8Ip);
  const int label = field == IDC_IP ? IDC_IP_LABEL : (field == IDC_MASK ? IDC_MASK_LABEL : IDC_GATEWAY_LABEL);
  // The address fields are not redrawn by the timer from here until the
  // refusal box, when there is one, is answered: they would cross it.
  m_bPicking = true;
  const int result = picker.CreateModal(this, IPPickerDlg::IDD, MDLG_CENTER, GetDlgItemText(label));
  // The sheet may have closed the page while the picker ran.
  if (!MfwIsWindowAlive(this)) return;
  if (result != MDLG_OK) {
    m_bPicking = false;
    return;
  }
  // The entry goes to the host's configuration; what it did not take (an
  // entry that would cut the panel off the network, a stanza that cannot be
  // read, a file that could not be written, a restart that failed) is told.
  int set;
  if (field == IDC_IP)
    set = SetIpAddressRestart(picker.m_au8Ip);
  else if (field == IDC_MASK)
    set = SetNetMaskRestart(picker.m_au8Ip);
  else
    set = SetGatewayRestart(picker.m_au8Ip);
  vTellSetResult(set);
  if (MfwIsWindowAlive(this)) m_bPicking = false;
}

int EthernetDlg::i32ResultStringId(int result) {
  switch (result) {
    case NETSET_BAD_MASK:
      return IDS_BAD_NETMASK;
    case NETSET_NETWORK_OR_BROADCAST:
      return IDS_NETWORK_OR_BROADCAST;
    case NETSET_UNREADABLE:
      return IDS_STANZA_UNREADABLE;
    case NETSET_NOT_WRITTEN:
      return IDS_NOT_WRITTEN;
    case NETSET_NOT_RESTARTED:
      return IDS_NOT_RESTARTED;
    default:
      return 0;
  }
}

void EthernetDlg::vTellSetResult(int result) {
  const int text = i32ResultStringId(result);
  if (text) theSystem.ShowMessageBox(this, text, REFUSAL_STYLE);
}

i64 EthernetDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(from) ? from->m_u16Id : -1;
  if (code == NN_TEXTTRIGGER && (id == IDC_IP || id == IDC_MASK || id == IDC_GATEWAY)) {
    vPickAddress(id);
    return 0;
  }
  if (code == NN_CHECKCHANGED && id == IDC_DHCP) {
    // A switch the host did not take is told, and the box shows the method
    // the file has.
    m_bPicking = true;
    vTellSetResult(u8EnableDHCP(GetDlgItemCheck(IDC_DHCP) ? 1 : 0));
    if (!MfwIsWindowAlive(this)) return 0;
    m_bPicking = false;
    SetDlgItemCheck(IDC_DHCP, u8IsDHCPEnabled() != 0, true);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
