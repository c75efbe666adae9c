/*
 * Drives DT8 gear and combined lamps from a colour page with a wheel, dimming keys and an on/off
 * key. Pen events first store the colour under the pen; the skin's key reports pass through
 * OnNotify, which turns them into press codes for vExecuteKeyPressOverPageDT8ColorCtrl. That
 * method works on one current target, either a combined lamp or a DALI address, as
 * m_u8CombinedLampMode tells. After a key has acted, vRefreshOnOffKey updates the on/off key from
 * the target's status flags and name. The layout options have to be set before bCreateIn, which
 * composes the keys from them.
 */
#include "MDT8ColorPage.h"

#include <cstdio>
#include <cstring>

#include "CombinedLamp.h"
#include "MApplication.h"
#include "MDialog.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "RgbTargets.h"
#include "RgbWafDlg.h"

namespace {
const int kSmallFont = 7;
const u32 kKeyStyle = 0x10000003;
const char* const kOverlayNormal = "DT8_COLOR_CTRL_A_NEW_plus_more.png";
const char* const kOverlayActive = "DT8_COLOR_CTRL_B_NEW_plus_more.png";
}  // namespace

MDT8ColorPage::MDT8ColorPage() = default;
MDT8ColorPage::~MDT8ColorPage() = default;

bool MDT8ColorPage::bCreateIn(MWnd* owner) {
  if (!Create(owner, PAGE_ID, 0, 0, 800, 480, nullptr,
              MWS_VISIBLE | MWS_ENABLED | MWS_NOBORDER | MWS_NOCAPTION))
    return false;
  vComposePageDT8ColorCtrl(ptGetAppData());
  return true;
}

MWnd* ptCreateDT8ColorPage(MWnd* parent, u32 layoutOptions) {
  auto* page = new MDT8ColorPage;
  page->m_u32LayoutOptions = layoutOptions;
  if (!page->bCreateIn(parent)) {
    delete page;
    return nullptr;
  }
  return page;
}

void MDT8ColorPage::vComposePageDT8ColorCtrl(MdimoraAppData* data) {
  // Clearing first lets the page be composed again without doubling its keys.
  m_tSkin.RemoveAllControls();
  m_tSkin.m_Overlay.LoadFromFile(reinterpret_cast<const u8*>(kOverlayNormal), 1);
  m_tSkin.m_PressedOverlay.LoadFromFile(reinterpret_cast<const u8*>(kOverlayActive), 1);
  const u8* none = MfwText("");
  m_tSkin.AddControl(ID_ALL_OFF, kKeyStyle, 10, 68, 76, 318, none, 0, 10);
  if (m_u32LayoutOptions & 1) {
    m_tSkin.AddControl(ID_DIM_UP, kKeyStyle, 710, 68, 78, 158, none, 0, 1);
    m_tSkin.AddControl(ID_DIM_DOWN, kKeyStyle, 710, 226, 78, 159, none, 0, 1);
  }
  m_tSkin.AddControl(ID_PREV, kKeyStyle, 250, 416, 68, 53, none, 0, 1);
  m_tSkin.AddControl(ID_NEXT, kKeyStyle, 510, 416, 68, 53, none, 0, 1);
  m_tSkin.AddControl(ID_WHEEL, 1, 239, 45, 355, 355, none, 0, 0);
  m_tSkin.AddControl(ID_RGBWAF, 3, 622, 314, 77, 77, none, 0, 0);
  m_tSkin.AddControl(ID_ON_OFF, kKeyStyle, 318, 416, 192, 53, none, 0, 1);
  SetSkin(&m_tSkin, false);
  SetControlTextColor(ID_RGBWAF, 255, 109, 109, false);
  // The target's name in white on the key's dark face, black on its light
  // pressed and lit face.
  SetControlTextColor(ID_ON_OFF, 255, 0, 146, false);
  // Start on all: kind, address and bus at 255, no lamp, no colour picked. This must precede the
  // refresh, which reads the target.
  m_u8Dt8TargetKind = m_u8Dt8TargetAddr = m_u8Dt8TargetBus = 255;
  m_u8CombinedLampMode = m_u8CombinedLamp = 0;
  m_i32ColorWheelValue = m_i32Dt8LastColour = -1;
  vRefreshOnOffKey(data);
}

void MDT8ColorPage::vRefreshOnOffKey(MdimoraAppData* data, bool redraw) {
  // In lamp mode the lamp's channels decide, otherwise the target's own flags. Without data
  // neither branch yields on, and the key is shown unlit.
  int on = 0, up = 0;
  if (data && m_u8CombinedLampMode
          ? bCombinedLampOn(*data)
          : data && data->bGetStatusFlags(m_u8Dt8TargetBus, m_u8Dt8TargetKind, m_u8Dt8TargetAddr, on, up) &&
                on)
    SetControlStyle(ID_ON_OFF, MSKC_LATCHED, false);
  else
    RemoveControlStyle(ID_ON_OFF, MSKC_LATCHED, false);
  // "Combined Lamp %d" is longer than a group name: a smaller font keeps it
  // inside the key.
  SetControlFont(ID_ON_OFF, m_u8CombinedLampMode ? kSmallFont : MSKIN_DEFAULT_FONT, false);
  char name[64];
  vGenerateAddressTextPageDT8ColorCtrl(name, sizeof name,
                                       data ? static_cast<u8>(data->m_u32NumberingFromOne) : 0);
  SetControlText(ID_ON_OFF, reinterpret_cast<const u8*>(name), redraw);
}

namespace {
// The combined lamps with at least one channel assigned follow the RGB groups
// in the target cycle: all, the groups, the lamps, all again.
bool bLampInUse(MdimoraAppData& d, int l) {
  // Codes from 144 up are none, so one channel below that makes the lamp a target.
  return d.m_au8CombinedLampRed[l] < 144 || d.m_au8CombinedLampGreen[l] < 144 ||
         d.m_au8CombinedLampBlue[l] < 144;
}
int iNextLamp(MdimoraAppData* d, int from) {
  // Starting from -1 finds the first lamp in use; a result of -1 means there is none after from,
  // which is also the answer without data.
  for (int l = from + 1; d && l < COMBINED_LAMPS; l++)
    if (bLampInUse(*d, l)) return l;
  return -1;
}
int iPrevLamp(MdimoraAppData* d, int from) {
  for (int l = from - 1; d && l >= 0; l--)
    if (bLampInUse(*d, l)) return l;
  return -1;
}
}  // namespace

void MDT8ColorPage::vSetGroupTarget(u8 g) {
  m_u8CombinedLampMode = 0;
  m_u8Dt8TargetKind = g > 15 ? 255 : 2;
  m_u8Dt8TargetAddr = g;
  m_u8Dt8TargetBus = 255;
}

void MDT8ColorPage::vShowTargetState(MdimoraAppData* data) {
  const MSkinableCtrl* key = m_tSkin.ptFindControl(ID_ON_OFF);
  if (key && !key->bIsPressed()) vRefreshOnOffKey(data, false);
}

void MDT8ColorPage::vSetLampTarget(int lamp) {
  m_u8CombinedLampMode = 1;
  m_u8CombinedLamp = static_cast<u8>(lamp);
}

// With RGB groups 2 and 5 and lamps 0 and 3 assigned, repeated calls go from all to group 2, group
// 5, lamp 0, lamp 3 and back to all. The return value is the group; 255 stands for all and for a
// lamp alike, so m_u8CombinedLampMode has to be read to tell them apart.
u8 MDT8ColorPage::u8SetNextAddressPageDT8ColorCtrl(MdimoraAppData* data) {
  if (m_u8CombinedLampMode) {
    const int l = iNextLamp(data, m_u8CombinedLamp);
    if (l >= 0) {
      vSetLampTarget(l);
      return 255;
    }
    vSetGroupTarget(255);
    return 255;
  }
  const u8 from = m_u8Dt8TargetKind == 2 ? m_u8Dt8TargetAddr : 255;
  const u8 g = u8NextRgbTarget(from, data ? data->u16GetGroupContainRgbDeviceMask() : 0);
  const int lamp = g > 15 ? iNextLamp(data, -1) : -1;
  if (lamp >= 0) {
    vSetLampTarget(lamp);
    return 255;
  }
  vSetGroupTarget(g);
  return g;
}

// With the same groups and lamps, all leads back to lamp 3, lamp 0 to group 5, and group 2 to all.
u8 MDT8ColorPage::u8SetPrevAddressPageDT8ColorCtrl(MdimoraAppData* data) {
  const u16 mask = data ? data->u16GetGroupContainRgbDeviceMask() : 0;
  if (m_u8CombinedLampMode) {
    const int l = iPrevLamp(data, m_u8CombinedLamp);
    if (l >= 0) {
      vSetLampTarget(l);
      return 255;
    }
    // Before the first lamp: the last group, or all.
    const u8 g = u8PrevRgbTarget(255, mask);
    vSetGroupTarget(g);
    return g;
  }
  const u8 from = m_u8Dt8TargetKind == 2 ? m_u8Dt8TargetAddr : 255;
  const int lamp = from == 255 ? iPrevLamp(data, COMBINED_LAMPS) : -1;
  if (lamp >= 0) {
    vSetLampTarget(lamp);
    return 255;
  }
  const u8 g = u8PrevRgbTarget(from, mask);
  vSetGroupTarget(g);
  return g;
}

void MDT8ColorPage::vGenerateAddressTextPageDT8ColorCtrl(char* text, int size, unsigned char offset) {
  if (!text || size <= 0) return;
  MdimoraAppData* data = ptGetAppData();
  if (m_u8CombinedLampMode) {
    snprintf(text, size, "Combined Lamp %d", m_u8CombinedLamp + offset);
  } else if (m_u8Dt8TargetKind == 3 && m_u8Dt8TargetAddr < 64) {
    snprintf(text, size, "%c%d", m_u8Dt8TargetBus == 1 ? 'B' : 'A', m_u8Dt8TargetAddr + offset);
  } else if (m_u8Dt8TargetKind == 2 && m_u8Dt8TargetAddr < 16 && data) {
    const char* name = data->m_au8GroupName[m_u8Dt8TargetAddr];
    // The length is bounded by the field size, which also covers a name that fills its field
    // without a terminator. Up to 14 characters are shown whole; a name of 20 becomes its first 13
    // and a full stop.
    const size_t n = strnlen(name, sizeof data->m_au8GroupName[0]);
    if (n <= 14)
      snprintf(text, size, "%.*s", static_cast<int>(n), name);
    else
      snprintf(text, size, "%.13s.", name);
  } else {
    // A target that cannot be named is turned into all here, so asking for the text can change
    // what the next key acts on.
    m_u8Dt8TargetKind = m_u8Dt8TargetAddr = 255;
    snprintf(text, size, "All");
  }
}

// The dimming keys follow the configured mode and group mask, not the target shown on the page. A
// mask of 5 sends to groups 0 and 2; a mode other than broadcast or groups sends nothing.
void MDT8ColorPage::vDim(MdimoraAppData* data, u32 command) {
  if (data->m_i32DimKeyMode == KEYMODE_BROADCAST) {
    data->u32SendDALICommand(DALI_BUS_BOTH, command, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD);
    data->vSetStatusFlagsAccordingCmd(command, 0, DALI_BUS_BOTH, ADDR_BROADCAST, 255, false);
  } else if (data->m_i32DimKeyMode == KEYMODE_GROUPS) {
    for (u8 g = 0; g < 16; ++g) {
      if (!(data->m_u32DimKeyGroupMask & (1u << g))) continue;
      data->u32SendDALICommand(DALI_BUS_BOTH, command, 0, ADDR_GROUP, g, DALI_FLAG_STANDARD);
      data->vSetStatusFlagsAccordingCmd(command, 0, DALI_BUS_BOTH, ADDR_GROUP, g, false);
    }
  }
}

bool MDT8ColorPage::bCombinedLampKey(MdimoraAppData& data, int id, short pressCode) {
  MCombinedLamp lamp;
  lamp.m_u8CombinedLamp = m_u8CombinedLamp & 3;
  const int l = lamp.m_u8CombinedLamp;
  u8& brightness = data.m_au8CombinedLampBrightness[l];
  u32& colour = data.m_au32CombinedLampColour[l];
  switch (id) {
    case ID_DIM_UP:
      // Above 252, adding 3 would pass 255 and wrap in a byte: 253 would become 0.
      brightness = static_cast<u8>(brightness > 252 ? 255 : brightness + 3);
      lamp.vSendColour(data, colour, brightness);
      return true;
    case ID_DIM_DOWN:
      // The release that ends a hold is no further step.
      if (pressCode == PRESS_RELEASED) return true;
      brightness = static_cast<u8>(brightness < 3 ? 0 : brightness - 3);
      lamp.vSendColour(data, colour, brightness);
      return true;
    case ID_ON_OFF:
      if (pressCode != PRESS_CLICK && pressCode != PRESS_HELD) return true;
      if (bCombinedLampOn(data)) {
        // Off sends brightness 0 without touching the stored one, so switching on returns to it.
        lamp.vSendColour(data, colour, 0);
      } else {
        // A lamp dimmed down to 0 would otherwise stay dark when switched on.
        if (!brightness) brightness = 255;
        lamp.vSendColour(data, colour, brightness);
      }
      return true;
    case ID_WHEEL:
      // A negative value means no colour has been picked, as after the page is composed.
      if (m_i32ColorWheelValue < 0) return true;
      m_i32Dt8LastColour = m_i32ColorWheelValue;
      colour = static_cast<u32>(m_i32ColorWheelValue);
      lamp.vSendColour(data, colour, brightness);
      return true;
    default:
      return false;
  }
}

bool MDT8ColorPage::bCombinedLampOn(MdimoraAppData& data) const {
  // On while any of its channels is on: a lamp showing one primary colour
  // has the other two channels at 0 and must still be switched off.
  const int l = m_u8CombinedLamp & 3;
  const u8 codes[3] = {data.m_au8CombinedLampRed[l], data.m_au8CombinedLampGreen[l],
                       data.m_au8CombinedLampBlue[l]};
  for (u8 code : codes) {
    u8 bus, address, kind;
    vDecompresAddressCombinedLamp(code, &bus, &address, &kind);
    if (bus == COMBINED_NONE_BUS) continue;
    int on = 0, up = 0;
    if (data.bGetStatusFlags(bus, kind, address, on, up) && on) return true;
  }
  return false;
}

void MDT8ColorPage::vExecuteKeyPressOverPageDT8ColorCtrl(MdimoraAppData* data, int id, short pressCode) {
  // Nothing acts on the first touch; a key runs when it repeats or is let go.
  if (pressCode == PRESS_DOWN || !data) return;
  if (m_u8CombinedLampMode && bCombinedLampKey(*data, id, pressCode)) {
    vRefreshOnOffKey(data);
    return;
  }
  switch (id) {
    case ID_NEXT:
      u8SetNextAddressPageDT8ColorCtrl(data);
      break;
    case ID_PREV:
      u8SetPrevAddressPageDT8ColorCtrl(data);
      break;
    case ID_RGBWAF: {
      RgbWafDlg dlg;
      dlg.m_u8Scene = 255;
      // The dialog starts on the page's group, and its choice is read back after the modal call:
      // 0-15 becomes the target, anything else means all.
      dlg.m_u8Group = m_u8Dt8TargetKind == 2 ? m_u8Dt8TargetAddr : 255;
      dlg.CreateModal(this, RgbWafDlg::TEMPLATE_ID, MDLG_CENTER, nullptr);
      m_u8Dt8TargetKind = dlg.m_u8Group <= 15 ? 2 : 255;
      m_u8Dt8TargetAddr = dlg.m_u8Group <= 15 ? dlg.m_u8Group : 255;
      m_u8Dt8TargetBus = 255;
      break;
    }
    case ID_DIM_UP:
      // ON AND STEP UP also lights lamps that are off, which UP alone would not; the later repeats
      // of a hold then only need UP.
      if (pressCode == PRESS_CLICK || pressCode == PRESS_HELD)
        vDim(data, DALI_ON_AND_STEP_UP);
      else if (pressCode == PRESS_HELD_ON)
        vDim(data, DALI_UP);
      break;
    case ID_DIM_DOWN:
      if (pressCode != PRESS_RELEASED) vDim(data, DALI_DOWN);
      break;
    case ID_ON_OFF:
      // A hold toggles just once: its later repeats and its release carry other press codes.
      if (pressCode == PRESS_CLICK || pressCode == PRESS_HELD) {
        int on = 0, up = 0;
        data->bGetStatusFlags(m_u8Dt8TargetBus, m_u8Dt8TargetKind, m_u8Dt8TargetAddr, on, up);
        const u32 level = on ? 0 : 254;
        data->u32SendDALICommand(m_u8Dt8TargetBus, DALI_PSEUDO_LEVEL, level, m_u8Dt8TargetKind,
                                 m_u8Dt8TargetAddr, DALI_FLAG_STANDARD);
        data->vSetStatusFlagsAccordingCmd(DALI_PSEUDO_LEVEL, static_cast<int>(level), m_u8Dt8TargetBus,
                                          m_u8Dt8TargetKind, m_u8Dt8TargetAddr, true);
      }
      break;
    case ID_WHEEL:
      if (m_i32ColorWheelValue >= 0) {
        m_i32Dt8LastColour = m_i32ColorWheelValue;
        data->i32SetRGB(static_cast<u32>(m_i32ColorWheelValue), m_u8Dt8TargetKind, m_u8Dt8TargetAddr, true,
                        m_u8Dt8TargetBus);
      }
      break;
    default:
      return;
  }
  vRefreshOnOffKey(data);
}

void MDT8ColorPage::vWheelAt(int x, int y) {
  // Screen y grows downwards, so it is subtracted from the centre to give a height that grows
  // upwards: a pen 10 pixels above the centre gives +10.
  m_i32ColorWheelValue = i32GetColorFromColorWheel(static_cast<short>(x - WHEEL_CX),
                                                   static_cast<short>(WHEEL_CY - y), WHEEL_GREY);
}

bool MDT8ColorPage::OnPenDown(int x, int y) {
  // Stored before the base class runs, so a key report raised from there sees the colour of this
  // point.
  vWheelAt(x, y);
  return MSkinableWnd::OnPenDown(x, y);
}

void MDT8ColorPage::OnPenMove(int x, int y) {
  vWheelAt(x, y);
  MSkinableWnd::OnPenMove(x, y);
}

void MDT8ColorPage::OnPenUp(int x, int y) {
  vWheelAt(x, y);
  MSkinableWnd::OnPenUp(x, y);
}

// The skin's key reports as the home screen's press codes.
i64 MDT8ColorPage::OnNotify(u16 code, i64 lParam) {
  const int id = static_cast<int>(lParam);
  // With an owner set, the reports are posted on to it unchanged and no key of this page acts.
  if (m_pKeyOwner && code >= NN_SKW_PRESSED && code <= NN_SKW_RELEASED) {
    m_pKeyOwner->vPostMsg(MFWMSG_NOTIFY, code, lParam);
    return 0;
  }
  switch (code) {
    case NN_SKW_PRESSED:
      m_iHeldId = id;
      m_iRepeats = 0;
      vExecuteKeyPressOverPageDT8ColorCtrl(ptGetAppData(), id, PRESS_DOWN);
      return 0;
    case NN_SKW_REPEAT:
      // A hold with three repeats gives PRESS_HELD, then PRESS_HELD_ON twice, then PRESS_RELEASED
      // at the end; a short touch gives PRESS_DOWN and then PRESS_CLICK.
      vExecuteKeyPressOverPageDT8ColorCtrl(ptGetAppData(), id, m_iRepeats++ ? PRESS_HELD_ON : PRESS_HELD);
      return 0;
    case NN_SKW_RELEASED: {
      const short press = (m_iHeldId == id && m_iRepeats) ? PRESS_RELEASED : PRESS_CLICK;
      // The hold state is cleared before the key runs, since the RGBWAF key stays inside its modal
      // dialog until that closes.
      m_iHeldId = -1;
      m_iRepeats = 0;
      vExecuteKeyPressOverPageDT8ColorCtrl(ptGetAppData(), id, press);
      return 0;
    }
    default:
      return MSkinableWnd::OnNotify(code, lParam);
  }
}
