/*
 * Holds three settings dialogs for the frame light and display light. The first edits the day and
 * night start times, both colours and the display light mode; its colour buttons run the second, a
 * picker that sends each picked colour to the frame light at once. Colours go into the application
 * data right after the picker's OK, while times and mode wait for the first dialog's own OK, so
 * closing it otherwise has to put the colours back. The third stands alone, keeping one box
 * checked and leaving the choice in m_u32Mode.
 */
#include "BacklightFramelightDlg.h"

#include "LDevice.h"
#include "MApplication.h"
#include "MColorPickerCtrl.h"
#include "MDC.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {

const int kValueFont = 10;
const u32 kValueStyle = MVCS_ACCELERATE | MVCS_WRAP;
const u8 kHourUnit[] = "h";
const u8 kMinuteUnit[] = "'";
const int kRowHeight = 30;
const int kLineBelow = 6;

// -1 matches no control id used here, so a click without a sender goes on to the base class.
int i32SenderId(i64 lParam) {
  MWnd* w = reinterpret_cast<MWnd*>(lParam);
  return w ? w->m_u16Id : -1;
}

}  // namespace

// Keeps three bits of red, three of green and two of blue: 0xFF8040 gives 0xE0 | 0x10 | 0x01 =
// 0xF1. The lower bits are cut off, not rounded, so near colours can look alike on a button.
u8 u8FramelightButtonColour(u32 rgb) {
  const u32 r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<u8>((r & 0xE0) | (g & 0xE0) >> 3 | (b & 0xC0) >> 6);
}

// ---- the frame light and display light dialog ----------------------------------

BacklightFramelightDlg::BacklightFramelightDlg()
    : m_au32Colour{0, 0}, m_au32ColourAtOpen{0, 0}, m_i32DisplayLightRow(0) {}
BacklightFramelightDlg::~BacklightFramelightDlg() = default;

const tagPAGECTRL* BacklightFramelightDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {FRAMELIGHT_ID_HOUR1, MFW_CLASS_VALUE},
      {FRAMELIGHT_ID_MINUTE1, MFW_CLASS_VALUE},
      {FRAMELIGHT_ID_HOUR2, MFW_CLASS_VALUE},
      {FRAMELIGHT_ID_MINUTE2, MFW_CLASS_VALUE},
      {FRAMELIGHT_ID_COLOUR1, MFW_CLASS_BUTTON},
      {FRAMELIGHT_ID_COLOUR2, MFW_CLASS_BUTTON},
      {FRAMELIGHT_ID_DISPLAYLIGHT, MFW_CLASS_COMBO},
      {MDLG_OK, MFW_CLASS_BUTTON},
      {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool BacklightFramelightDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  MdimoraAppData* data = ptGetAppData();
  // Without application data the controls are not filled, and OnCloseDialog stores nothing.
  if (!data) return true;
  m_au32ColourAtOpen[0] = m_au32Colour[0] = data->m_u32FrameLightDayColor;
  m_au32ColourAtOpen[1] = m_au32Colour[1] = data->m_u32FrameLightNightColor;

  const struct {
    int id, max, value;
    const u8* unit;
  } fields[] = {
      {FRAMELIGHT_ID_HOUR1, 23, data->m_tFrameLightDayStart.u8Hour, kHourUnit},
      {FRAMELIGHT_ID_MINUTE1, 59, data->m_tFrameLightDayStart.u8Minute, kMinuteUnit},
      {FRAMELIGHT_ID_HOUR2, 23, data->m_tFrameLightNightStart.u8Hour, kHourUnit},
      {FRAMELIGHT_ID_MINUTE2, 59, data->m_tFrameLightNightStart.u8Minute, kMinuteUnit},
  };
  for (const auto& f : fields) {
    SetDlgItemMinMax(f.id, 0, f.max);
    SetDlgItemControlStyle(f.id, kValueStyle, false);
    SetDlgItemFont(f.id, kValueFont, false);
    SetDlgItemUnit(f.id, f.unit);
    SetDlgItemValue(f.id, f.value, false);
  }
  for (int k = 0; k < 2; ++k)
    if (MButton* b = ptCtrl<MButton>(k ? FRAMELIGHT_ID_COLOUR2 : FRAMELIGHT_ID_COLOUR1))
      b->SetMButtonBackgroundColor(u8FramelightButtonColour(m_au32Colour[k]), false);

  // Any stored mode other than 1 is shown as row 0, and OK with that row then stores 0.
  m_i32DisplayLightRow = data->m_u32BacklightMode == 1 ? 1 : 0;
  // Only the number of rows is set; their texts are drawn on request in i64OnPageNotify.
  SetDlgItemNumberOfItems(FRAMELIGHT_ID_DISPLAYLIGHT, FRAMELIGHT_DISPLAYLIGHT_ROWS);
  DlgItemSetRowHeight(FRAMELIGHT_ID_DISPLAYLIGHT, kRowHeight);
  SetDlgItemGridLines(FRAMELIGHT_ID_DISPLAYLIGHT, true, false);
  DlgItemSelectItem(FRAMELIGHT_ID_DISPLAYLIGHT, m_i32DisplayLightRow, false);
  return true;
}

bool BacklightFramelightDlg::OnDraw(MDC* dc) {
  MPageDlg::OnDraw(dc);
  MRect field;
  // The line lies 6 pixels under the second hour field and is left out if that field's rectangle
  // cannot be had.
  if (!dc || !GetDlgItemWindowRect(FRAMELIGHT_ID_HOUR2, &field)) return true;
  const i64 y = field.bottom + kLineBelow;
  dc->DrawLine(m_rcClient.left, y, m_rcClient.right, y, m_u8BorderColor, MDC_TEST_AREA);
  return true;
}

// The index is 0 for the day colour and 1 for the night colour, as in both colour arrays.
void BacklightFramelightDlg::vPickColour(int which) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // While the picker is open the main window leaves the frame light to it.
  data->m_bFrameLightDialogOpen = 1;
  FramelightDlg picker;
  picker.m_u32Colour = m_au32Colour[which];
  // The result is kept in a variable so that the flag is cleared on every path, also when the
  // picker is not left with OK.
  const int result = picker.CreateModal(this, FRAMELIGHTPICKER_TEMPLATE, FRAMELIGHT_DLG_FLAGS, nullptr);
  data->m_bFrameLightDialogOpen = 0;
  if (result != MDLG_OK) return;
  m_au32Colour[which] = picker.m_u32Colour;
  (which ? data->m_u32FrameLightNightColor : data->m_u32FrameLightDayColor) = picker.m_u32Colour;
  if (MButton* b = ptCtrl<MButton>(which ? FRAMELIGHT_ID_COLOUR2 : FRAMELIGHT_ID_COLOUR1))
    b->SetMButtonBackgroundColor(u8FramelightButtonColour(picker.m_u32Colour), true);
}

// Colours need no step on OK, as vPickColour has stored them. Times and mode are first written
// here, so any other code has only the two colours to undo.
bool BacklightFramelightDlg::OnCloseDialog(int code) {
  MdimoraAppData* data = ptGetAppData();
  if (data && code == MDLG_OK) {
    data->m_tFrameLightDayStart.u8Hour = static_cast<u8>(GetDlgItemValue(FRAMELIGHT_ID_HOUR1));
    data->m_tFrameLightDayStart.u8Minute = static_cast<u8>(GetDlgItemValue(FRAMELIGHT_ID_MINUTE1));
    data->m_tFrameLightNightStart.u8Hour = static_cast<u8>(GetDlgItemValue(FRAMELIGHT_ID_HOUR2));
    data->m_tFrameLightNightStart.u8Minute = static_cast<u8>(GetDlgItemValue(FRAMELIGHT_ID_MINUTE2));
    const int row = GetDlgItemSelectedItem(FRAMELIGHT_ID_DISPLAYLIGHT);
    m_i32DisplayLightRow = row == 1 ? 1 : 0;
    data->m_u32BacklightMode = m_i32DisplayLightRow;
  } else if (data) {
    // Cancel (or Escape) undoes the colours the pickers already stored.
    data->m_u32FrameLightDayColor = m_au32ColourAtOpen[0];
    data->m_u32FrameLightNightColor = m_au32ColourAtOpen[1];
  }
  return MPageDlg::OnCloseDialog(code);
}

i64 BacklightFramelightDlg::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CLICKED) {
    // For the two draw codes below lParam is a list cell and not a window, so it is read as a
    // sender only once the code is known.
    const int id = i32SenderId(lParam);
    if (id == FRAMELIGHT_ID_COLOUR1 || id == FRAMELIGHT_ID_COLOUR2) {
      vPickColour(id == FRAMELIGHT_ID_COLOUR2 ? 1 : 0);
      return 0;
    }
  } else if (code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    const tagMLISTCELL* cell = reinterpret_cast<const tagMLISTCELL*>(lParam);
    if (!cell || cell->u32Id != FRAMELIGHT_ID_DISPLAYLIGHT || !cell->pDC) return 0;
    // The row is added to a string id below, so a row outside the list would load some other text.
    if (cell->i32Row < 0 || cell->i32Row >= FRAMELIGHT_DISPLAYLIGHT_ROWS) return 0;
    MApplication* app = theSystem.GetApp();
    const u8* text = app ? app->LoadStringResource(FRAMELIGHT_DISPLAYLIGHT_STRING + cell->i32Row) : nullptr;
    if (!text) return 0;
    MRect rc = cell->rect;
    cell->pDC->TextOut(&rc, const_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                       cell->pDC->m_u8TextColor);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// ---- the frame-light colour picker -----------------------------------------------

FramelightDlg::FramelightDlg() : m_u32Colour(0) { m_u8BackgroundColor = FRAMELIGHT_PICKER_BACKGROUND; }
FramelightDlg::~FramelightDlg() = default;

const tagPAGECTRL* FramelightDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {{FRAMELIGHT_ID_PICKER, MFW_CLASS_COLORPICKER},
                                      {MDLG_OK, MFW_CLASS_BUTTON}};
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool FramelightDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  SetMDialogBackgroundColor(FRAMELIGHT_PICKER_BACKGROUND, false);
  if (MColorPickerCtrl* picker = ptCtrl<MColorPickerCtrl>(FRAMELIGHT_ID_PICKER)) {
    // The frame light has no white channel: red, green and blue only.
    picker->m_bWhiteCard = 0;
    picker->SetPickerStyle(FRAMELIGHT_PICKER_STYLE);
    // The top byte is masked off here and again when the colour is read back, so only red, green
    // and blue go in or out.
    picker->SetColor(m_u32Colour & 0xFFFFFF, false);
    picker->SetActivePage(0, 0, false);
  }
  return true;
}

i64 FramelightDlg::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CLICKED && i32SenderId(lParam) == FRAMELIGHT_ID_PICKER) {
    if (MColorPickerCtrl* picker = ptCtrl<MColorPickerCtrl>(FRAMELIGHT_ID_PICKER)) {
      m_u32Colour = picker->GetColor() & 0xFFFFFF;
      // Sent before OK: the light gets the pick even if the dialog is then left another way, while
      // vPickColour takes the colour only after OK.
      LCDBacklightSetFeature(FRAMELIGHT_FEATURE_COLOUR, static_cast<int>(m_u32Colour));
    }
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// ---- the emergency edition's frame-light use ----------------------------------------

FrameLightFuncDlg::FrameLightFuncDlg() : m_u32Mode(0) {}
FrameLightFuncDlg::~FrameLightFuncDlg() = default;

const tagPAGECTRL* FrameLightFuncDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {FRAMELIGHTFUNC_ID_OFF, MFW_CLASS_CHECKBOX},
      {FRAMELIGHTFUNC_ID_ERROR_RED, MFW_CLASS_CHECKBOX},
      {FRAMELIGHTFUNC_ID_OK_GREEN, MFW_CLASS_CHECKBOX},
      {MDLG_OK, MFW_CLASS_BUTTON},
      {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

// Sets every box, the unchecked ones too, and relies on the box ids following each other in mode
// order from FRAMELIGHTFUNC_ID_OFF.
void FrameLightFuncDlg::vCheckMode(bool redraw) {
  for (u32 k = 0; k < FRAMELIGHTFUNC_MODES; ++k)
    SetDlgItemCheck(static_cast<int>(FRAMELIGHTFUNC_ID_OFF + k), k == m_u32Mode, redraw);
}

bool FrameLightFuncDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  // An unknown mode would leave no box checked, so it becomes 0 before the boxes are set.
  if (m_u32Mode >= FRAMELIGHTFUNC_MODES) m_u32Mode = 0;
  vCheckMode(false);
  return true;
}

i64 FrameLightFuncDlg::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CHECKCHANGED) {
    const int id = i32SenderId(lParam);
    // The mode changes with the touch, not with OK: touching the box at FRAMELIGHTFUNC_ID_OFF + 2
    // sets m_u32Mode to 2, and it stays 2 if the dialog is then cancelled.
    if (id >= FRAMELIGHTFUNC_ID_OFF && id < FRAMELIGHTFUNC_ID_OFF + FRAMELIGHTFUNC_MODES) {
      // Exactly the touched box stays checked, also when it was checked before.
      m_u32Mode = static_cast<u32>(id - FRAMELIGHTFUNC_ID_OFF);
      vCheckMode(true);
      return 0;
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
