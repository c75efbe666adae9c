/*
 * Edits seven values in m_au8Value and sends changes to the gear. A press or repeat goes through
 * bStep, which changes a value and flags its set (RGB, WAF or level); the release calls vOutput,
 * which sends the flagged sets and clears the flags. A press on a value text posts a message that
 * opens the numeric pad, and an accepted pad sends in the same way. m_u32RGB and m_u32LWAF keep
 * the entry as it was, and with m_au8Shown they let vCancel restore the gear. Scene and group must
 * be set before OnInitDialog, which lays out the dialog by them.
 */
#include "RgbWafDlg.h"

#include <cstdio>
#include <initializer_list>

#include "MApplication.h"
#include "MButton.h"
#include "MKeyCodes.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MTextCtrl.h"
#include "MdimoraAppData.h"
#include "RgbTargets.h"

namespace {
// One row per value: name, step down, value, step up, MASK.
const u16 kDown[7] = {1329, 1330, 1331, 1332, 1333, 1334, 1335};
// The index is the VAL_ number in all of these tables, so their order must match that enum: index
// 0 is red, index 6 the level.
const u16 kText[7] = {1339, 1340, 1341, 1342, 1343, 1344, 1345};
const u16 kUp[7] = {1182, 1185, 1188, 1191, 1336, 1337, 1338};
const u16 kMask[7] = {1356, 1357, 1358, 1359, 1026, 1027, 1028};
const u16 kName[7] = {1346, 1347, 1348, 1349, 1350, 1351, 1352};
enum {
  ID_TITLE = 1326,
  ID_SCENE_LABEL = 1327,
  ID_GROUP_LABEL = 1328,
  ID_SCENE_NAME = 1353,
  ID_GROUP_NAME = 1354,
  ID_OFF = 1360,
  ID_SET_DEFAULT = 1362,
  ID_LOAD_DEFAULT = 1363,
  ID_PREV_GROUP = 1355,
  ID_LIVE_GROUP = 1361,
  ID_NEXT_GROUP = 1183,
  ID_DIM_UP = 1184,
  ID_DIM_DOWN = 1364,
  ID_ON_OFF = 1365,
};
enum {
  BMP_SAVE_SMALL = 5352,
  BMP_NEXT_SHORT = 5368,
  BMP_PREV_SHORT = 5369,
  BMP_CANCEL = 5371,
  BMP_POWER = 5372,
  BMP_UP_2 = 10112,
  BMP_DOWN_2 = 10114,
};
enum { STR_NOT_SET = 5380, STR_ALL = 5381 };
enum { VALUE_COLOUR = 219, REPEAT_MS = 150, LIVE_SHRINK = 62 };
// Posted to itself: open the numeric pad for a row (after the pen's press).
const u16 kOpenPad = 4000;
// MASK stands for a value left as it is or not known. The step buttons therefore stay within 0-254
// for colours and 0-100 for the level.
const u8 kMask8 = 255;

const u8* pu8Text(int id) {
  MApplication* app = theSystem.GetApp();
  const u8* t = app ? app->LoadStringResource(static_cast<u16>(id)) : nullptr;
  return t ? t : MfwText("");
}

// Gives -1 for an id outside the table, which includes the -1 used for a sender that no longer
// exists.
int iRowOf(const u16* ids, int id) {
  for (int i = 0; i < 7; ++i)
    if (ids[i] == id) return i;
  return -1;
}
}  // namespace

RgbWafDlg::RgbWafDlg() = default;
RgbWafDlg::~RgbWafDlg() = default;

// Sets the entry that Cancel returns to as well as the values being edited. Code that wants to
// change only the edited values has to restore the first two afterwards.
void RgbWafDlg::SetRgbLWafValues(u32 rgb, u32 lwaf) {
  m_u32RGB = rgb;
  m_u32LWAF = lwaf;
  vUnpack(rgb, lwaf, m_au8Value);
}

// Groups without RGB gear are skipped, so an empty mask counts as equal. The level is not
// compared.
bool RgbWafDlg::LastValuesOfGroupRgbwafAreEqualToBroad() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return true;
  const u32 rgb = data->u32GetLast_RGB(255, 255), waf = data->u32GetLast_WAF(255, 255);
  const u16 mask = data->u16GetGroupContainRgbDeviceMask();
  for (int g = 0; g < 16; ++g)
    if ((mask & (1u << g)) && (data->u32GetLast_RGB(2, g) != rgb || data->u32GetLast_WAF(2, g) != waf))
      return false;
  return true;
}

u32 RgbWafDlg::u32RGB() const {
  return static_cast<u32>(m_au8Value[VAL_R]) << 16 | static_cast<u32>(m_au8Value[VAL_G]) << 8 |
         m_au8Value[VAL_B];
}
// The top byte is left 0; callers that need the packed LWAF form put the level there.
u32 RgbWafDlg::u32WAF() const {
  return static_cast<u32>(m_au8Value[VAL_W]) << 16 | static_cast<u32>(m_au8Value[VAL_A]) << 8 |
         m_au8Value[VAL_F];
}

const tagPAGECTRL* RgbWafDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {100, MFW_CLASS_BUTTON},      {101, MFW_CLASS_BUTTON},      {1329, MFW_CLASS_BUTTON},
      {1330, MFW_CLASS_BUTTON},     {1331, MFW_CLASS_BUTTON},     {1332, MFW_CLASS_BUTTON},
      {1333, MFW_CLASS_BUTTON},     {1334, MFW_CLASS_BUTTON},     {1335, MFW_CLASS_BUTTON},
      {1182, MFW_CLASS_BUTTON},     {1185, MFW_CLASS_BUTTON},     {1188, MFW_CLASS_BUTTON},
      {1191, MFW_CLASS_BUTTON},     {1336, MFW_CLASS_BUTTON},     {1337, MFW_CLASS_BUTTON},
      {1338, MFW_CLASS_BUTTON},     {1356, MFW_CLASS_BUTTON},     {1357, MFW_CLASS_BUTTON},
      {1358, MFW_CLASS_BUTTON},     {1359, MFW_CLASS_BUTTON},     {1026, MFW_CLASS_BUTTON},
      {1027, MFW_CLASS_BUTTON},     {1028, MFW_CLASS_BUTTON},     {1360, MFW_CLASS_BUTTON},
      {1362, MFW_CLASS_BUTTON},     {1363, MFW_CLASS_BUTTON},     {1355, MFW_CLASS_BUTTON},
      {1183, MFW_CLASS_BUTTON},     {1184, MFW_CLASS_BUTTON},     {1364, MFW_CLASS_BUTTON},
      {1365, MFW_CLASS_BUTTON},     {1339, MFW_CLASS_STATICTEXT}, {1340, MFW_CLASS_STATICTEXT},
      {1341, MFW_CLASS_STATICTEXT}, {1342, MFW_CLASS_STATICTEXT}, {1343, MFW_CLASS_STATICTEXT},
      {1344, MFW_CLASS_STATICTEXT}, {1345, MFW_CLASS_STATICTEXT}, {1353, MFW_CLASS_STATICTEXT},
      {1354, MFW_CLASS_STATICTEXT}, {1361, MFW_CLASS_STATICTEXT},
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  // The table is static, so the pointer stays valid after the return.
  return kCtrls;
}

void RgbWafDlg::vLoadLiveValues() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // For all groups there is one common colour only if each RGB group matches the last broadcast.
  // Otherwise the six colours are shown as MASK and the level as 0.
  if (m_u8Group > 15 && !LastValuesOfGroupRgbwafAreEqualToBroad()) {
    for (int i = VAL_R; i <= VAL_F; ++i) m_au8Value[i] = kMask8;
    m_au8Value[VAL_LEVEL] = 0;
    // This equals the packed form of the values just set: MASK colours with a level byte of 0.
    m_u32RGB = m_u32LWAF = 0xFFFFFF;
  } else {
    SetRgbLWafValues(data->u32GetLast_RGB(2, m_u8Group), data->u32GetLast_LWAF(2, m_u8Group));
  }
  m_u8LightOn = data->u8GetLast_LightLevel(2, m_u8Group) != 0;
}

bool RgbWafDlg::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  SetMDialogBorderWidth(1, false);
  MdimoraAppData* data = ptGetAppData();
  SetDlgItemText(ID_SCENE_NAME,
                 m_u8Scene <= 15 && data ? reinterpret_cast<const u8*>(data->m_au8SceneName[m_u8Scene])
                                         : pu8Text(STR_NOT_SET),
                 false);
  SetDlgItemText(ID_GROUP_NAME,
                 m_u8Group <= 15 && data ? reinterpret_cast<const u8*>(data->m_au8GroupName[m_u8Group])
                                         : pu8Text(STR_ALL),
                 false);
  SetDlgItemBitmap(100, BMP_SAVE_SMALL, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(101, BMP_CANCEL, MDC_BMP_CENTRED, false);
  SetDlgItemText(100, MfwText(""), false);
  SetDlgItemText(101, MfwText(""), false);
  for (int i = 0; i < VAL_COUNT; ++i) {
    SetDlgItemBkgndColor(kText[i], VALUE_COLOUR);
    SetDlgItemBorderColor(kText[i], VALUE_COLOUR, false);
    SetDlgItemBitmap(kDown[i], BMP_PREV_SHORT, MDC_BMP_CENTRED, false);
    SetDlgItemBitmap(kUp[i], BMP_NEXT_SHORT, MDC_BMP_CENTRED, false);
    SetDlgItemAutoRepeat(kDown[i], REPEAT_MS);
    SetDlgItemAutoRepeat(kUp[i], REPEAT_MS);
    // The toggle style is added to the existing bits, so the button's other styles survive.
    SetDlgItemStyle(kMask[i], GetDlgItemStyle(kMask[i]) | MBS_TOGGLE);
  }
  SetDlgItemStyle(ID_OFF, GetDlgItemStyle(ID_OFF) | MBS_TOGGLE);
  if (!bLiveMode()) {
    for (int id : std::initializer_list<int>{ID_PREV_GROUP, ID_NEXT_GROUP, ID_LIVE_GROUP, ID_DIM_DOWN,
                                             ID_DIM_UP, ID_ON_OFF})
      HideDlgItem(id, false);
  } else {
    // Live mode has a shorter window. It hides Cancel, the scene and group names, the default
    // buttons and the whole level row, as the level is then set by the dim and on/off keys.
    MRect r = m_rcWindow;
    r.bottom -= LIVE_SHRINK;
    MoveWindow(&r, false);
    for (int id :
         std::initializer_list<int>{ID_SCENE_LABEL, ID_SCENE_NAME, ID_GROUP_LABEL, ID_GROUP_NAME, 101,
                                    ID_SET_DEFAULT, ID_LOAD_DEFAULT, 1335, 1338, 1345, 1352, 1028, ID_OFF})
      HideDlgItem(id, false);
    SetDlgItemBkgndColor(ID_LIVE_GROUP, VALUE_COLOUR);
    SetDlgItemBorderColor(ID_LIVE_GROUP, VALUE_COLOUR, false);
    SetDlgItemBitmap(ID_PREV_GROUP, BMP_PREV_SHORT, MDC_BMP_CENTRED, false);
    SetDlgItemBitmap(ID_NEXT_GROUP, BMP_NEXT_SHORT, MDC_BMP_CENTRED, false);
    SetDlgItemBitmap(ID_DIM_DOWN, BMP_DOWN_2, MDC_BMP_CENTRED, false);
    SetDlgItemBitmap(ID_DIM_UP, BMP_UP_2, MDC_BMP_CENTRED, false);
    SetDlgItemBitmap(ID_ON_OFF, BMP_POWER, MDC_BMP_CENTRED, false);
    SetDlgItemAutoRepeat(ID_DIM_DOWN, REPEAT_MS);
    SetDlgItemAutoRepeat(ID_DIM_UP, REPEAT_MS);
    // Replaces the values given by the caller with those last sent to the live target.
    vLoadLiveValues();
  }
  if (data) m_u8LightOn = data->u8GetLast_LightLevel(2, m_u8Group) != 0;
  // Must run before the dialog sends anything, because it records what the gear shows at opening.
  if (data && !bLiveMode()) vKeepShown(data);
  UpdateControls(false);
  return ok;
}

// Rebuilds the texts and checks from m_au8Value alone. A level of 50 reads "50%", a colour of 50
// reads "50", and MASK gives a blank text with its MASK button checked. The Off button is checked
// when the level is 0.
void RgbWafDlg::UpdateControls(bool redraw) {
  char t[16];
  for (int i = 0; i < VAL_COUNT; ++i) {
    const u8 v = m_au8Value[i];
    if (v == kMask8)
      t[0] = 0;
    else
      snprintf(t, sizeof t, i == VAL_LEVEL ? "%d%%" : "%d", v);
    SetDlgItemText(kText[i], reinterpret_cast<const u8*>(t), redraw);
    SetDlgItemCheck(kMask[i], v == kMask8, redraw);
  }
  SetDlgItemCheck(ID_OFF, m_au8Value[VAL_LEVEL] == 0, redraw);
  MdimoraAppData* data = ptGetAppData();
  SetDlgItemText(ID_LIVE_GROUP,
                 m_u8Group <= 15 && data ? reinterpret_cast<const u8*>(data->m_au8GroupName[m_u8Group])
                                         : pu8Text(STR_ALL),
                 redraw);
}

// A press or auto-repeat tick on a value button; true when it was one.
bool RgbWafDlg::bStep(int id) {
  int row;
  if ((row = iRowOf(kDown, id)) >= 0) {
    // Steps down in a ring: a colour goes 1, 0, 254 and a level 1, 0, 100. MASK also enters at the
    // top, so stepping never yields MASK.
    u8& v = m_au8Value[row];
    if (row == VAL_LEVEL)
      v = (v == 0 || v == kMask8) ? 100 : static_cast<u8>(v - 1);
    else
      v = (v == 0 || v == kMask8) ? 254 : static_cast<u8>(v - 1);
  } else if ((row = iRowOf(kUp, id)) >= 0) {
    // Steps up in a ring: a colour goes 253, 254, 0 and a level 99, 100, 0. MASK falls under the
    // same comparison and enters at 0.
    u8& v = m_au8Value[row];
    if (row == VAL_LEVEL)
      v = (v >= 100) ? 0 : static_cast<u8>(v + 1);
    else
      v = (v >= 254) ? 0 : static_cast<u8>(v + 1);
  } else if ((row = iRowOf(kMask, id)) >= 0) {
    m_au8Value[row] = kMask8;
  } else if (id == ID_OFF) {
    // The Off button is in none of the tables, so the row is set by hand for the choice of flag
    // below.
    row = VAL_LEVEL;
    m_au8Value[VAL_LEVEL] = 0;
  } else if (id == ID_LOAD_DEFAULT) {
    MdimoraAppData* data = ptGetAppData();
    if (!data) return true;
    const u32 lwaf = data->u32GetDefaultLWAF();
    // SetRgbLWafValues also overwrites the entry, so it is saved and put back; without this,
    // Cancel would return to the defaults instead of the opening values.
    const u32 keepRgb = m_u32RGB, keepLwaf = m_u32LWAF;
    SetRgbLWafValues(data->u32GetDefaultRGB(), lwaf);
    m_u32RGB = keepRgb, m_u32LWAF = keepLwaf;
    m_bFlagRgb = m_bFlagWaf = m_bFlagLevel = true;
    UpdateControls(true);
    return true;
  } else if (id == ID_SET_DEFAULT) {
    MdimoraAppData* data = ptGetAppData();
    if (!data) return true;
    // Storing the defaults raises no flag, so it gives the release nothing to send.
    data->vSetDefaultLWAF(static_cast<u32>(m_au8Value[VAL_LEVEL]) << 24 | u32WAF());
    data->vSetDefaultRGB(u32RGB());
    data->bSaveAll();
    return true;
  } else {
    return false;
  }
  // Relies on the enum order R, G, B, W, A, F, level: row 4, amber, is above VAL_B but not above
  // VAL_F and flags WAF.
  if (row <= VAL_B)
    m_bFlagRgb = true;
  else if (row <= VAL_F)
    m_bFlagWaf = true;
  else
    m_bFlagLevel = true;
  UpdateControls(true);
  return true;
}

// Sends whole sets: a change of green alone sends red and blue with it. RGB and WAF go in a single
// call when both changed, and the level follows. Without flags nothing is sent, so each release
// may call this.
void RgbWafDlg::vOutput() {
  MdimoraAppData* data = ptGetAppData();
  if (data) {
    // Group 3 is addressed as kind 2, address 3; all groups as 255, 255.
    const int kind = m_u8Group <= 15 ? 2 : 255, addr = m_u8Group <= 15 ? m_u8Group : 255;
    if (m_bFlagRgb && m_bFlagWaf)
      data->i32SetRGBWAF(u32RGB(), u32WAF(), kind, addr, true, 255);
    else if (m_bFlagRgb)
      data->i32SetRGB(u32RGB(), kind, addr, true, 255);
    else if (m_bFlagWaf)
      data->i32SetWAF(u32WAF(), kind, addr, true, 255);
    if (m_bFlagLevel) data->i32SetLightLevel(m_au8Value[VAL_LEVEL], m_u8Group, 255);
  }
  // The flags are cleared even without application data, so an old change is not sent at a later
  // release.
  m_bFlagRgb = m_bFlagWaf = m_bFlagLevel = false;
}

void RgbWafDlg::vNumPad(int row) {
  MNumPad pad;
  pad.m_dValue = m_au8Value[row];
  pad.m_dStartValue = m_au8Value[row];
  pad.m_pszFormat = "%d";
  pad.SetDigitBehindComma(false);
  // The press on the text raised a flag; it is dropped here, so a cancelled pad leaves nothing for
  // the next release to send.
  if (pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER | MDLG_NO_DIM, nullptr) != MDLG_OK) {
    m_bFlagRgb = m_bFlagWaf = m_bFlagLevel = false;
    return;
  }
  const int v = MNumPad::i32Truncated(pad.m_dValue);
  // A number out of range is ignored and the old value stays: 120 is refused for the level but
  // accepted for a colour. Typing 255 for a colour sets MASK.
  if (v >= 0 && v <= (row == VAL_LEVEL ? 100 : 255)) m_au8Value[row] = static_cast<u8>(v);
  UpdateControls(true);
  vOutput();
}

void RgbWafDlg::vKeepShown(MdimoraAppData* data) {
  const int kind = m_u8Group <= 15 ? 2 : 255, addr = m_u8Group <= 15 ? m_u8Group : 255;
  const u32 rgb = data->u32GetLast_RGB(kind, addr), lwaf = data->u32GetLast_LWAF(kind, addr);
  u8 entry[VAL_COUNT];
  // The entry is unpacked from m_u32RGB and m_u32LWAF, so both must still hold the opening values.
  vUnpack(m_u32RGB, m_u32LWAF, entry);
  vUnpack(rgb, lwaf, m_au8Shown);
  // A MASK channel of the entry leaves the gear's channel as it was, which
  // the panel may not know: the gear are asked, so that Cancel can put it
  // back.
  bool unknown = false;
  // Only colours that are MASK in the entry and also unknown to the panel need a query; the level
  // is not part of this test.
  for (int i = VAL_R; i <= VAL_F; ++i) unknown |= entry[i] == kMask8 && m_au8Shown[i] == kMask8;
  // Six bytes in the order R, G, B, W, A, F. Only values still unknown are filled in, and with all
  // groups selected or a failed read they stay MASK.
  u8 read[6];
  if (unknown && m_u8Group <= 15 && data->bReadGroupRGBWAF(m_u8Group, read))
    for (int i = VAL_R; i <= VAL_F; ++i)
      if (m_au8Shown[i] == kMask8) m_au8Shown[i] = read[i - VAL_R];
}

// An lwaf of 0x32FF0A00 gives level 50, white 255 (MASK), amber 10 and free colour 0.
void RgbWafDlg::vUnpack(u32 rgb, u32 lwaf, u8 out[VAL_COUNT]) {
  out[VAL_R] = static_cast<u8>(rgb >> 16);
  out[VAL_G] = static_cast<u8>(rgb >> 8);
  out[VAL_B] = static_cast<u8>(rgb);
  out[VAL_W] = static_cast<u8>(lwaf >> 16);
  out[VAL_A] = static_cast<u8>(lwaf >> 8);
  out[VAL_F] = static_cast<u8>(lwaf);
  out[VAL_LEVEL] = static_cast<u8>(lwaf >> 24);
}

void RgbWafDlg::vCancel() {
  const u32 lwaf = static_cast<u32>(m_au8Value[VAL_LEVEL]) << 24 | u32WAF();
  MdimoraAppData* data = ptGetAppData();
  // Compares with the entry, so if the values are unchanged or were stepped back to it, nothing is
  // sent.
  if (data && (u32RGB() != m_u32RGB || lwaf != m_u32LWAF)) {
    // The entry as it was, and where it was MASK what the gear showed when
    // the dialog opened.
    u8 v[VAL_COUNT];
    // An entry with red MASK and a shown red of 120 sends 120; if the shown value is unknown too,
    // MASK goes out.
    vUnpack(m_u32RGB, m_u32LWAF, v);
    for (int i = 0; i < VAL_COUNT; ++i)
      if (v[i] == kMask8) v[i] = m_au8Shown[i];
    const u32 rgb = static_cast<u32>(v[VAL_R]) << 16 | static_cast<u32>(v[VAL_G]) << 8 | v[VAL_B];
    const u32 waf = static_cast<u32>(v[VAL_W]) << 16 | static_cast<u32>(v[VAL_A]) << 8 | v[VAL_F];
    const int kind = m_u8Group <= 15 ? 2 : 255, addr = m_u8Group <= 15 ? m_u8Group : 255;
    // Colours and level are both sent, whichever of them differed.
    data->i32SetRGBWAF(rgb, waf, kind, addr, true, 255);
    data->i32SetLightLevel(v[VAL_LEVEL], m_u8Group, 255);
  }
  EndDialog(MDLG_CANCEL);
}

void RgbWafDlg::OnChar(u16 flags, u32 key) {
  if ((flags & 1) && key == MKEY_ESCAPE) {
    if (bLiveMode())
      EndDialog(MDLG_OK);
    else
      vCancel();
    // Returning here keeps the base class from handling the same Escape after the dialog has been
    // ended.
    return;
  }
  MPageDlg::OnChar(flags, key);
}

void RgbWafDlg::vLiveKey(int id) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // All groups are reached by broadcast (a group frame cannot name them).
  const u8 kind = m_u8Group <= 15 ? 2 : 255, addr = m_u8Group <= 15 ? m_u8Group : 255;
  switch (id) {
    case ID_DIM_UP:
      // In DALI, UP does not light a lamp that is off, so the first step from off uses the command
      // that switches on as well.
      data->u32SendDALICommand(DALI_BUS_BOTH, m_u8LightOn ? DALI_UP : DALI_ON_AND_STEP_UP, 0, kind, addr,
                               DALI_FLAG_STANDARD);
      m_u8LightOn = 1;
      break;
    case ID_DIM_DOWN:
      // DALI's DOWN dims no further than the minimum level and does not switch off, so m_u8LightOn
      // stays as it is.
      data->u32SendDALICommand(DALI_BUS_BOTH, DALI_DOWN, 0, kind, addr, DALI_FLAG_STANDARD);
      break;
    case ID_ON_OFF:
      // Switches by the last stored level, not by m_u8LightOn, which is then read back from the
      // data.
      data->i32SetLightLevel(data->u8GetLast_LightLevel(2, m_u8Group) == 0 ? 100 : 0, m_u8Group, 255);
      m_u8LightOn = data->u8GetLast_LightLevel(2, m_u8Group) != 0;
      break;
    case ID_NEXT_GROUP:
    case ID_PREV_GROUP:
      m_u8Group = id == ID_NEXT_GROUP ? u8NextRgbTarget(m_u8Group, data->u16GetGroupContainRgbDeviceMask())
                                      : u8PrevRgbTarget(m_u8Group, data->u16GetGroupContainRgbDeviceMask());
      // Changing the target only loads and shows its values; nothing is sent to the gear.
      vLoadLiveValues();
      UpdateControls(true);
      break;
    default:
      break;
  }
}

i64 RgbWafDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  // For kOpenPad lParam is a row number, not a window, and must not be used as a pointer. Other
  // senders are checked because the window may be gone by the time the message is handled.
  const int id = (code != kOpenPad && MfwIsWindowAlive(sender)) ? sender->m_u16Id : -1;
  switch (code) {
    case NN_BUTTONDOWN:
      if (id == MDLG_OK) {
        EndDialog(MDLG_OK);
        return 0;
      }
      if (id == MDLG_CANCEL) {
        vCancel();
        return 0;
      }
      [[fallthrough]];
    case NN_BUTTONREPEAT:
      if (bLiveMode() && (id == ID_DIM_UP || id == ID_DIM_DOWN || id == ID_ON_OFF || id == ID_NEXT_GROUP ||
                          id == ID_PREV_GROUP)) {
        vLiveKey(id);
        return 0;
      }
      bStep(id);
      return 0;
    case NN_CLICKED:
      // OK and Cancel acted on their press.
      if (id == MDLG_OK || id == MDLG_CANCEL) return 0;
      // The toggle buttons can change their own check on a click, so the checks are set again from
      // the values before sending.
      UpdateControls(true);
      vOutput();
      return 0;
    case NN_TEXTPRESSED: {
      const int row = iRowOf(kText, id);
      if (row >= 0) {
        (row <= VAL_B ? m_bFlagRgb : row <= VAL_F ? m_bFlagWaf : m_bFlagLevel) = true;
        // The pad opens after the press, not inside the pen's handler.
        vPostMsg(MFWMSG_NOTIFY, kOpenPad, row);
        return 1;
      }
      if (id == ID_LIVE_GROUP && bLiveMode()) {
        // Pressing the group's name sends all seven values to the target again, changed or not.
        m_bFlagRgb = m_bFlagWaf = m_bFlagLevel = true;
        vOutput();
        return 1;
      }
      return 0;
    }
    default:
      break;
  }
  if (code == kOpenPad) {
    // The row indexes m_au8Value, so it is checked at full width before being narrowed to int.
    if (lParam >= 0 && lParam < VAL_COUNT) vNumPad(static_cast<int>(lParam));
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
