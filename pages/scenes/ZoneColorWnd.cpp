/*
 * Collects a colour, a zone mask, two flags and the event timing in its members; UpdateControls
 * carries them to the controls and the notifications carry changes back. A new colour goes into
 * m_u32Color first and is then announced to the parent window, which can read it from the sender.
 * The zone and RGBW boxes are followed as they change, while the MASK box is read only at OK. The
 * timing values pass through a second dialog that vTiming runs.
 */
#include "ZoneColorWnd.h"

#include <cstdio>
#include <cstring>

#include "EventWnd.h"
#include "MAppText.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
enum { STR_ZONE = 5241, ONE_ZONE_TYPE = 2 };

}  // namespace

ZoneColorWnd::ZoneColorWnd() = default;
ZoneColorWnd::~ZoneColorWnd() = default;

const tagPAGECTRL* ZoneColorWnd::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {ID_PICKER, MFW_CLASS_COLORPICKER},
      {ID_HEADING, MFW_CLASS_STATICTEXT},
      {ID_ZONE_FIRST, MFW_CLASS_CHECKBOX},
      {ID_ZONE_FIRST + 1, MFW_CLASS_CHECKBOX},
      {ID_ZONE_FIRST + 2, MFW_CLASS_CHECKBOX},
      {ID_ZONE_FIRST + 3, MFW_CLASS_CHECKBOX},
      {ID_OFF, MFW_CLASS_BUTTON},
      {ID_MASK, MFW_CLASS_CHECKBOX},
      {ID_TIMING, MFW_CLASS_BUTTON},
      {ID_RGBW, MFW_CLASS_CHECKBOX},
      {MDLG_OK, MFW_CLASS_BUTTON},
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

// Bits are tested from the top, so 6 gives zone 3 and 15 gives zone 4; an empty mask gives 0.
int ZoneColorWnd::i32HeadingZone(u8 mask) {
  if (mask & 8) return 4;
  if (mask & 4) return 3;
  if (mask & 2) return 2;
  return mask & 1;
}

bool ZoneColorWnd::OnInitDialog() {
  SetMDialogBackgroundColor(146, false);
  const bool ok = MPageDlg::OnInitDialog();
  UpdateControls(false);
  return ok;
}

void ZoneColorWnd::UpdateControls(bool redraw) {
  SetDlgItemCheck(ID_RGBW, m_bRGBW != 0, redraw);
  const MdimoraAppData* data = ptGetAppData();
  auto show = [&](int id, bool on) {
    if (MWnd* w = GetDlgItem(id)) w->ShowWindow(on, redraw);
  };
  // The mask is overwritten in this case, so the caller gets 1 back whatever zones it passed in.
  if (data && data->m_u32ApplicationType == ONE_ZONE_TYPE) {
    // One colour zone: nothing to choose.
    m_u8ZoneMask = 1;
    static const int kHidden[] = {
        ID_HEADING, ID_ZONE_FIRST, ID_ZONE_FIRST + 1, ID_ZONE_FIRST + 2, ID_ZONE_FIRST + 3, ID_OFF, ID_MASK};
    for (int id : kHidden) show(id, false);
  } else {
    // The zone boxes, or one zone named in the heading with OFF and MASK.
    const bool boxes = m_bZoneBoxes != 0;
    show(ID_HEADING, true);
    for (int z = 0; z < 4; ++z) show(ID_ZONE_FIRST + z, boxes);
    show(ID_OFF, !boxes);
    show(ID_MASK, !boxes);
    if (!boxes) {
      const char* fmt = pszAppText(STR_ZONE, "Zone %d");
      const char* c = std::strstr(fmt, "%d");
      // The text serves as a format with one int argument, so %d must be its first and only
      // percent sign. "Zone %d" passes; "Zone %d%%" or a text with %s falls back to the English
      // one.
      if (!c || std::strchr(c + 2, '%') || std::strchr(fmt, '%') != c) fmt = "Zone %d";
      char heading[64];
      std::snprintf(heading, sizeof heading, fmt, i32HeadingZone(m_u8ZoneMask));
      SetDlgItemText(ID_HEADING, reinterpret_cast<const u8*>(heading), redraw);
      SetDlgItemCheck(ID_MASK, m_bMask != 0, redraw);
    }
  }
  for (int z = 0; z < 4; ++z) SetDlgItemCheck(ID_ZONE_FIRST + z, (m_u8ZoneMask >> z) & 1, redraw);
  if (MColorPickerCtrl* picker = ptCtrl<MColorPickerCtrl>(ID_PICKER)) {
    picker->SetPickerStyle(PICKER_STYLE);
    picker->SetColor(m_u32Color, redraw);
  }
}

// The message looks like a click from this window: lParam is the dialog itself, so m_u32Color has
// to be set before the call. Without a parent nothing is sent.
void ZoneColorWnd::vNotifyOwner() {
  // Synchronously, so the owner shows the colour before the next change.
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(this));
}

// Works on copies, so a cancelled sub-dialog leaves all four timing values alone. m_bWithTime only
// picks the template; the time fields are passed either way.
void ZoneColorWnd::vTiming() {
  EventWnd dlg;
  dlg.m_i32Time = m_i32Time;
  dlg.m_u8Fade = m_u8Fade;
  dlg.m_i32TimeOffset = m_i32TimeOffset;
  dlg.m_i32MaxTime = m_i32MaxTime;
  if (dlg.CreateModal(this, m_bWithTime ? EVENTWND_TIME_FADE : EVENTWND_FADE, MDLG_CENTER, nullptr) !=
      MDLG_OK)
    return;
  m_i32Time = dlg.m_i32Time;
  m_u8Fade = dlg.m_u8Fade;
  m_i32TimeOffset = dlg.m_i32TimeOffset;
  m_i32MaxTime = dlg.m_i32MaxTime;
}

i64 ZoneColorWnd::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  if (code == NN_CLICKED) {
    switch (id) {
      case ID_PICKER:
        if (MColorPickerCtrl* picker = ptCtrl<MColorPickerCtrl>(ID_PICKER)) m_u32Color = picker->GetColor();
        vNotifyOwner();
        break;
      case ID_OFF:
        m_u32Color = 0;
        if (MColorPickerCtrl* picker = ptCtrl<MColorPickerCtrl>(ID_PICKER)) picker->SetColor(0, true);
        vNotifyOwner();
        break;
      case ID_TIMING:
        vTiming();
        break;
      case MDLG_OK:
        // Taken from the controls before the base class gets the click below.
        m_bRGBW = GetDlgItemCheck(ID_RGBW) ? 1 : 0;
        m_bMask = GetDlgItemCheck(ID_MASK) ? 1 : 0;
        break;
      default:
        break;
    }
  } else if (code == NN_CHECKCHANGED) {
    if (id >= ID_ZONE_FIRST && id < ID_ZONE_FIRST + 4) {
      // Id 1002 gives the bit value 4; unchecking that box turns mask 15 into 11.
      const u8 bit = static_cast<u8>(1 << (id - ID_ZONE_FIRST));
      m_u8ZoneMask = GetDlgItemCheck(id) ? (m_u8ZoneMask | bit) : (m_u8ZoneMask & ~bit);
    } else if (id == ID_RGBW) {
      m_bRGBW = GetDlgItemCheck(ID_RGBW) ? 1 : 0;
    }
  }
  // The base class sees every notification, but its result is not passed on.
  MPageDlg::i64OnPageNotify(code, lParam);
  return 0;
}
