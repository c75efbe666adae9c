/*
 * Edits a coordinate pair and a level, keeping each coordinate as a float in 0..1 where 1.0 means
 * MASK, and packs the pair into one 32-bit word for the application data. A step or MASK button
 * goes to bChange, which alters the value, marks it with a flag and refreshes the controls; the
 * click that follows calls vOutput, which sends the marked values and clears the flags. A pressed
 * value field opens the number pad through a posted message and sends from there. The constructor
 * keeps the original values, which Cancel needs later.
 */
#include "XY.h"

#include <cstdio>
#include <initializer_list>

#include "MButton.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
enum {
  ID_X_DOWN = 1380,
  ID_X_TEXT = 1387,
  ID_X_UP = 1381,
  ID_X_MASK = 1383,
  ID_Y_DOWN = 1379,
  ID_Y_TEXT = 1388,
  ID_Y_UP = 1382,
  ID_Y_MASK = 1384,
  ID_L_DOWN = 1335,
  ID_L_TEXT = 1345,
  ID_L_UP = 1338,
  ID_L_MASK = 1028,
  ID_OFF = 1360,
  ID_SET_DEFAULT = 1362,
  ID_LOAD_DEFAULT = 1363,
  ID_SCENE_NAME = 1375,
  ID_GROUP_NAME = 1385,
};
enum { BMP_SAVE_SMALL = 5352, BMP_NEXT_SHORT = 5368, BMP_PREV_SHORT = 5369, BMP_CANCEL = 5371 };
enum { VALUE_COLOUR = 219, XY_REPEAT_MS = 75, LEVEL_REPEAT_MS = 150 };
const u16 kOpenPad = 4000;
const float kMask = 1.0f;
const float kStep = 0.01f;
// Highest value a step wraps to. No step from within 0..1 gives 1.0, so MASK comes from its
// button, the pad or a loaded value.
const float kTop = 0.99f;

float fCoord(u32 v16) { return static_cast<float>(v16) / 65535.0f; }
// The first test is written as a negation so that NaN also becomes 0. Adding 0.5 rounds to the
// nearest: 0.5 gives 32767.5 and then 32768, while 1.0 gives 65535.
u32 u32Coord(float c) {
  // Limited to the DT8 range: a coordinate outside 0..1 is never sent raw.
  if (!(c >= 0.0f)) c = 0.0f;
  if (c > 1.0f) c = 1.0f;
  return static_cast<unsigned>(static_cast<double>(c * 65535.0f) + 0.5);
}
}  // namespace

XY::XY(u8 scene, u8 group, u32 xy, u8 level)
    : m_u8Scene(scene), m_u8Group(group), m_u8Level(level), m_u32OrigXY(xy), m_u8OrigLevel(level) {
  SetXyValues(xy);
}
XY::~XY() = default;

// 65535 divides to exactly 1.0f, which is why the comparisons with kMask can test for equality.
void XY::SetXyValues(u32 xy) {
  m_fX = fCoord(xy >> 16);
  m_fY = fCoord(xy & 0xFFFF);
}

void XY::GetXYValues(float& x, float& y) const {
  x = m_fX;
  y = m_fY;
}

u32 XY::GetXYValues() const { return u32Coord(m_fX) << 16 | (u32Coord(m_fY) & 0xFFFF); }

// With 0.30 as the other coordinate, a step down from 0 or from MASK gives 0.99 - 0.30 = 0.69, the
// top of the room left. If the other one is MASK there is no sum to keep, and 0 wraps to 0.99.
float XY::fStepDown(float c, float other) {
  float n = c - kStep;
  if (other == kMask) return n < 0.0f ? kTop : n;
  if (n < 0.0f || n + other >= 1.0f) {
    n = kTop - other;
    if (n < 0.0f) n = 0.0f;
  }
  return n;
}

// Wraps to 0 instead of stopping: with 0.30 as the other coordinate, 0.70 would become 0.71 and
// the sum 1.01, so the result is 0. A step up from MASK also gives 0.
float XY::fStepUp(float c, float other) {
  const float n = c + kStep;
  if (other == kMask) return n >= 1.0f ? 0.0f : n;
  return n + other >= 1.0f ? 0.0f : n;
}

// Unlike the steps, a typed value may bring the sum to exactly 1: beside 0.50, an entry of 0.50 is
// taken and 0.60 leaves the old value. An entry of 1 or more becomes 1.0 and is accepted as MASK
// whatever the other coordinate is.
float XY::fEntry(float v, float old, float other) {
  if (!(v >= 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  if (v == 1.0f || other == kMask || v + other <= 1.0f) return v;
  return old;
}

const tagPAGECTRL* XY::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {100, MFW_CLASS_BUTTON},
      {101, MFW_CLASS_BUTTON},
      {ID_X_DOWN, MFW_CLASS_BUTTON},
      {ID_X_UP, MFW_CLASS_BUTTON},
      {ID_X_MASK, MFW_CLASS_BUTTON},
      {ID_Y_DOWN, MFW_CLASS_BUTTON},
      {ID_Y_UP, MFW_CLASS_BUTTON},
      {ID_Y_MASK, MFW_CLASS_BUTTON},
      {ID_L_DOWN, MFW_CLASS_BUTTON},
      {ID_L_UP, MFW_CLASS_BUTTON},
      {ID_L_MASK, MFW_CLASS_BUTTON},
      {ID_OFF, MFW_CLASS_BUTTON},
      {ID_SET_DEFAULT, MFW_CLASS_BUTTON},
      {ID_LOAD_DEFAULT, MFW_CLASS_BUTTON},
      {ID_X_TEXT, MFW_CLASS_STATICTEXT},
      {ID_Y_TEXT, MFW_CLASS_STATICTEXT},
      {ID_L_TEXT, MFW_CLASS_STATICTEXT},
      {ID_SCENE_NAME, MFW_CLASS_STATICTEXT},
      {ID_GROUP_NAME, MFW_CLASS_STATICTEXT},
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

bool XY::OnInitDialog() {
  const bool ok = MColourDlg::OnInitDialog();
  SetMDialogBorderWidth(1, false);
  MdimoraAppData* data = ptGetAppData();
  if (data) {
    // Read before this dialog sends anything, as vOutput changes what the group shows.
    m_u32ShownXY = data->u32GetLast_XY(2, m_u8Group);
    m_u8ShownLevel = data->u8GetLast_LightLevel(2, m_u8Group);
    // A MASK entry leaves the gear's colour as it was, which the panel may
    // not know: the gear are asked, so that Cancel can put it back.
    if (m_u32OrigXY == 0xFFFFFFFF && m_u32ShownXY == 0xFFFFFFFF)
      m_u32ShownXY = data->u32ReadGroupXY(m_u8Group);
  }
  if (data && m_u8Scene < 16)
    SetDlgItemText(ID_SCENE_NAME, reinterpret_cast<const u8*>(data->m_au8SceneName[m_u8Scene]), false);
  if (data && m_u8Group < 16)
    SetDlgItemText(ID_GROUP_NAME, reinterpret_cast<const u8*>(data->m_au8GroupName[m_u8Group]), false);
  SetDlgItemBitmap(101, BMP_CANCEL, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(100, BMP_SAVE_SMALL, MDC_BMP_CENTRED, false);
  SetDlgItemText(100, MfwText(""), false);
  SetDlgItemText(101, MfwText(""), false);
  for (int id : {ID_X_TEXT, ID_Y_TEXT, ID_L_TEXT}) SetDlgItemBorderColor(id, VALUE_COLOUR, false);
  for (int id : {ID_X_DOWN, ID_Y_DOWN, ID_L_DOWN})
    SetDlgItemBitmap(id, BMP_PREV_SHORT, MDC_BMP_CENTRED, false);
  for (int id : {ID_X_UP, ID_Y_UP, ID_L_UP}) SetDlgItemBitmap(id, BMP_NEXT_SHORT, MDC_BMP_CENTRED, false);
  for (int id : {ID_X_DOWN, ID_X_UP, ID_Y_DOWN, ID_Y_UP}) SetDlgItemAutoRepeat(id, XY_REPEAT_MS);
  for (int id : {ID_L_DOWN, ID_L_UP}) SetDlgItemAutoRepeat(id, LEVEL_REPEAT_MS);
  for (int id : {ID_X_MASK, ID_Y_MASK, ID_L_MASK, ID_OFF})
    SetDlgItemStyle(id, GetDlgItemStyle(id) | MBS_TOGGLE);
  for (int id : {1355, 1183, 1361}) HideDlgItem(id, false);
  UpdateControls(false);
  return ok;
}

void XY::UpdateControls(bool redraw) {
  char t[16];
  const struct {
    float c;
    int text, mask;
  } coords[] = {{m_fX, ID_X_TEXT, ID_X_MASK}, {m_fY, ID_Y_TEXT, ID_Y_MASK}};
  for (const auto& c : coords) {
    // A masked coordinate shows an empty field and a checked button, not 1.000.
    if (c.c < kMask)
      snprintf(t, sizeof t, "%1.3f", static_cast<double>(c.c));
    else
      t[0] = 0;
    SetDlgItemText(c.text, reinterpret_cast<const u8*>(t), redraw);
    SetDlgItemCheck(c.mask, c.c >= kMask, redraw);
  }
  if (m_u8Level == 255)
    t[0] = 0;
  else
    snprintf(t, sizeof t, "%d%%", m_u8Level);
  SetDlgItemText(ID_L_TEXT, reinterpret_cast<const u8*>(t), redraw);
  SetDlgItemCheck(ID_L_MASK, m_u8Level == 255, redraw);
  SetDlgItemCheck(ID_OFF, m_u8Level == 0, redraw);
}

bool XY::bChange(int id) {
  MdimoraAppData* data = ptGetAppData();
  switch (id) {
    case ID_X_DOWN:
      m_fX = fStepDown(m_fX, m_fY);
      break;
    case ID_X_UP:
      m_fX = fStepUp(m_fX, m_fY);
      break;
    case ID_Y_DOWN:
      m_fY = fStepDown(m_fY, m_fX);
      break;
    case ID_Y_UP:
      m_fY = fStepUp(m_fY, m_fX);
      break;
    case ID_X_MASK:
      m_fX = kMask;
      break;
    case ID_Y_MASK:
      m_fY = kMask;
      break;
    case ID_L_DOWN:
      // From OFF or MASK a step down starts at 100; a step up from 100 or from MASK goes to 0.
      m_u8Level = (m_u8Level == 0 || m_u8Level == 255) ? 100 : static_cast<u8>(m_u8Level - 1);
      break;
    case ID_L_UP:
      m_u8Level = (m_u8Level >= 100) ? 0 : static_cast<u8>(m_u8Level + 1);
      break;
    case ID_L_MASK:
      m_u8Level = 255;
      break;
    case ID_OFF:
      m_u8Level = 0;
      break;
    case ID_LOAD_DEFAULT:
      if (!data) return true;
      SetXyValues(data->u32GetDefaultXY());
      // The default level is the top byte of the LWAF word. Both flags are set because both values
      // were replaced, and the click that follows sends them.
      m_u8Level = static_cast<u8>(data->u32GetDefaultLWAF() >> 24);
      m_bFlagXy = m_bFlagLevel = true;
      UpdateControls(true);
      return true;
    case ID_SET_DEFAULT:
      if (!data) return true;
      data->vSetDefaultXY(GetXYValues());
      // Only the top byte changes: level 80 (0x50) turns 0x64112233 into 0x50112233.
      data->vSetDefaultLWAF((data->u32GetDefaultLWAF() & 0xFFFFFF) | static_cast<u32>(m_u8Level) << 24);
      // A failed write is told by the save itself; the default stays in use
      // and the next save writes it.
      (void)data->bSaveAll();
      return true;
    default:
      return false;
  }
  const bool level = id == ID_L_DOWN || id == ID_L_UP || id == ID_L_MASK || id == ID_OFF;
  (level ? m_bFlagLevel : m_bFlagXy) = true;
  UpdateControls(true);
  return true;
}

void XY::vOutput() {
  MdimoraAppData* data = ptGetAppData();
  // Played live: no record follows (the caller stores a scene).
  if (data && m_bFlagXy) (void)data->i32SetXYCoords(GetXYValues(), 2, m_u8Group, 255);
  if (data && m_bFlagLevel) (void)data->i32SetLightLevel(m_u8Level, m_u8Group, 255);
  // Cleared even without application data, so an old change is not sent by a later click.
  m_bFlagXy = m_bFlagLevel = false;
}

void XY::vNumPad(int which) {
  MNumPad pad;
  const double start = which == 0 ? m_fX : which == 1 ? m_fY : m_u8Level;
  pad.m_dValue = start;
  pad.m_dStartValue = start;
  pad.m_pszFormat = which < 2 ? "%1.3f" : "%d";
  pad.SetDigitBehindComma(which < 2);
  if (pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER | MDLG_NO_DIM, nullptr) != MDLG_OK) {
    // NN_TEXTPRESSED set a flag before the pad opened; left set, it would make the next click send
    // a value that was not changed.
    m_bFlagXy = m_bFlagLevel = false;
    return;
  }
  if (which == 0) {
    m_fX = fEntry(static_cast<float>(pad.m_dValue), m_fX, m_fY);
  } else if (which == 1) {
    m_fY = fEntry(static_cast<float>(pad.m_dValue), m_fY, m_fX);
  } else {
    const int v = MNumPad::i32Truncated(pad.m_dValue);
    // MASK starts the pad at 255; confirmed unchanged, it fails this range test and the level
    // stays MASK.
    if (v >= 0 && v <= 100) m_u8Level = static_cast<u8>(v);
  }
  UpdateControls(true);
  vOutput();
}

i64 XY::i64OnPageNotify(u16 code, i64 lParam) {
  // Must come before the cast below, since lParam is a field index from 0 to 2 here and not a
  // window.
  if (code == kOpenPad) {
    if (lParam >= 0 && lParam <= 2) vNumPad(static_cast<int>(lParam));
    return 0;
  }
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  switch (code) {
    case NN_BUTTONDOWN:
      if (id == MDLG_OK) {
        EndDialog(MDLG_OK);
        return 0;
      }
      if (id == MDLG_CANCEL) {
        MdimoraAppData* data = ptGetAppData();
        // Colour and level are chosen separately: a scene with xy at MASK and a level of 50 gets
        // the shown colour and level 50 back.
        const u32 xy = m_u32OrigXY == 0xFFFFFFFF ? m_u32ShownXY : m_u32OrigXY;
        const u8 level = m_u8OrigLevel == 255 ? m_u8ShownLevel : m_u8OrigLevel;
        if (data &&
            (data->u32GetLast_XY(2, m_u8Group) != xy || data->u8GetLast_LightLevel(2, m_u8Group) != level))
          (void)data->i32SetXYCoordsLightLevel(xy, level, 2, m_u8Group,
                                               255);  // put back live, nothing stored
        EndDialog(MDLG_CANCEL);
        return 0;
      }
      [[fallthrough]];
    case NN_BUTTONREPEAT:
      bChange(id);
      return 0;
    case NN_CLICKED:
      // These two acted on the button-down already; without this return their click would reach
      // vOutput.
      if (id == MDLG_OK || id == MDLG_CANCEL) return 0;
      UpdateControls(true);
      vOutput();
      return 0;
    case NN_TEXTPRESSED: {
      const int which = id == ID_X_TEXT ? 0 : id == ID_Y_TEXT ? 1 : id == ID_L_TEXT ? 2 : -1;
      if (which < 0) return 0;
      (which < 2 ? m_bFlagXy : m_bFlagLevel) = true;
      // Posted, so that the modal pad opens after this handler has returned.
      vPostMsg(MFWMSG_NOTIFY, kOpenPad, which);
      return 1;
    }
    default:
      return MColourDlg::i64OnPageNotify(code, lParam);
  }
}
