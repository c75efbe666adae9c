/*
 * Shows the panel's display settings and applies changes as they are made, with no OK step of its
 * own: language, sound, clock and date go to the system, while design, screen saver and locks go
 * to the data model. vFillControls loads the controls, i64OnPageNotify then routes their events,
 * and vDrawCell looks up the text of a list entry each time it is painted. The application type
 * decides which languages are offered, whether a design can be chosen and which frame-light dialog
 * opens. Checking a lock box leads through vOnLockChecked to the PIN prompts of
 * bAskChangePassword.
 */
#include "MDisplaySettingsWnd.h"

#include "BacklightFramelightDlg.h"
#include "LDevice.h"
#include "MApplication.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MTouchCleanDlg.h"
#include "MdimoraAppData.h"
#include "PagePrompts.h"

namespace {

// The offered languages (framework language indices) in list order; the
// emergency edition offers fewer.
const int kLanguages[] = {0, 1, 2, 3, 4, 6, 29, 13, 9, 10, 8, 20, 32, 12, 11};
// A row means different languages in the two tables: language 8 is row 10 in the full list but row
// 4 here. Rows must therefore be looked up in the table of the current application type.
const int kLanguagesEmergency[] = {0, 1, 3, 4, 8, 9};
// The language whose name is drawn with the alternate font set.
const int kAlternateFontLanguage = 13;
// A position outside the list selects this language.
const int kFallbackLanguage = 1;
const u8 kFontNormalSet = 1;
const u8 kFontAlternateSet = 2;
const u8 kFontDefaultSet = 0;
// What the pads covered: cleared once the PIN change is over.
const MRect kPadArea = {5, 50, 790, 400};

// Without a data model the panel counts as BASIC, which gives the full language list and a visible
// design choice.
int i32AppType() {
  MdimoraAppData* data = ptGetAppData();
  return data ? data->m_u32ApplicationType : APPTYPE_BASIC;
}

// Only for notifications whose lParam is the sending window; list events carry a tagMLISTCELL
// instead. A null sender gives -1, which matches none of the control ids compared below.
int i32SenderId(i64 lParam) {
  MWnd* w = reinterpret_cast<MWnd*>(lParam);
  return w ? w->m_u16Id : -1;
}

}  // namespace

MDisplaySettingsWnd::MDisplaySettingsWnd() : m_i32NoOfLanguages(0), m_u32BackgroundStyle(0) {}
MDisplaySettingsWnd::~MDisplaySettingsWnd() = default;

const tagPAGECTRL* MDisplaySettingsWnd::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {DISPLAY_ID_LANGUAGE_LABEL, MFW_CLASS_STATICTEXT},
      {DISPLAY_ID_LANGUAGE, MFW_CLASS_COMBO},
      {DISPLAY_ID_DESIGN_LABEL, MFW_CLASS_STATICTEXT},
      {DISPLAY_ID_DESIGN, MFW_CLASS_COMBO},
      {DISPLAY_ID_DISPLAY_BITMAP, MFW_CLASS_BITMAPCTRL},
      {DISPLAY_ID_SOUND_BITMAP, MFW_CLASS_BITMAPCTRL},
      {DISPLAY_ID_CLEAN, MFW_CLASS_BUTTON},
      {DISPLAY_ID_FRAMELIGHT, MFW_CLASS_BUTTON},
      {DISPLAY_ID_BEEP, MFW_CLASS_CHECKBOX},
      {DISPLAY_ID_SCREENSAVER, MFW_CLASS_CHECKBOX},
      {DISPLAY_ID_CONFIG_LOCK, MFW_CLASS_CHECKBOX},
      {DISPLAY_ID_PANEL_LOCK, MFW_CLASS_CHECKBOX},
      {DISPLAY_ID_CLOCK, MFW_CLASS_CHECKBOX},
      {DISPLAY_ID_DATE, MFW_CLASS_CHECKBOX},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

const int* MDisplaySettingsWnd::ptOfferedLanguages(int appType, int* count) {
  if (appType == APPTYPE_EMERGENCY) {
    if (count) *count = static_cast<int>(sizeof kLanguagesEmergency / sizeof kLanguagesEmergency[0]);
    return kLanguagesEmergency;
  }
  if (count) *count = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);
  return kLanguages;
}

// The inverse of the table lookup, for the current application type: language 29 gives row 6 in
// the full list and -1 in the emergency edition, which does not offer it.
int MDisplaySettingsWnd::GetLanguageIndex(int language) const {
  int n = 0;
  const int* table = ptOfferedLanguages(i32AppType(), &n);
  for (int i = 0; i < n; ++i)
    if (table[i] == language) return i;
  return -1;
}

bool MDisplaySettingsWnd::OnInitDialog() {
  // The base fills the controls from the data model (vFillControls).
  return MPageDlg::OnInitDialog();
}

void MDisplaySettingsWnd::vFillControls() {
  MdimoraAppData* data = ptGetAppData();
  const bool emergency = i32AppType() == APPTYPE_EMERGENCY;

  SetDlgItemCheck(DISPLAY_ID_BEEP, GetSystemSoundMode() != 0, false);

  ptOfferedLanguages(i32AppType(), &m_i32NoOfLanguages);
  SetDlgItemNumberOfItems(DISPLAY_ID_LANGUAGE, m_i32NoOfLanguages);
  DlgItemSetRowHeight(DISPLAY_ID_LANGUAGE, DISPLAY_ROW_HEIGHT);
  SetDlgItemGridLines(DISPLAY_ID_LANGUAGE, true, false);
  DlgItemSelectItem(DISPLAY_ID_LANGUAGE, GetLanguageIndex(theSystem.GetLanguage()), false);

  // The emergency edition has one design: the choice is hidden and shows 0.
  m_u32BackgroundStyle = data ? static_cast<u32>(data->m_i32DisplayOption) : 0;
  if (emergency) {
    // Only the page's copy is forced to 0; the stored m_i32DisplayOption keeps its value.
    m_u32BackgroundStyle = 0;
    SetDlgItemNumberOfItems(DISPLAY_ID_DESIGN, 1);
    HideDlgItem(DISPLAY_ID_DESIGN, false);
    HideDlgItem(DISPLAY_ID_DESIGN_LABEL, false);
  } else {
    SetDlgItemNumberOfItems(DISPLAY_ID_DESIGN, DISPLAY_DESIGNS);
  }
  DlgItemSetRowHeight(DISPLAY_ID_DESIGN, DISPLAY_ROW_HEIGHT);
  SetDlgItemGridLines(DISPLAY_ID_DESIGN, true, false);
  // A stored style the list does not have selects nothing (and shows nothing).
  DlgItemSelectItem(DISPLAY_ID_DESIGN,
                    m_u32BackgroundStyle < DISPLAY_DESIGNS ? static_cast<int>(m_u32BackgroundStyle) : -1,
                    false);

  // Without a data model the two locks and the screen saver show as off; clock and date below are
  // asked from the system and do not depend on it.
  SetDlgItemCheck(DISPLAY_ID_CONFIG_LOCK, data && data->m_u8ConfigLock, false);
  SetDlgItemCheck(DISPLAY_ID_PANEL_LOCK, data && data->m_u8PanelLock, false);
  SetDlgItemCheck(DISPLAY_ID_SCREENSAVER, data && data->m_u8ScreenSaverOn, false);
  SetDlgItemCheck(DISPLAY_ID_CLOCK, GetClockVisibility() != 0, false);
  SetDlgItemCheck(DISPLAY_ID_DATE, GetDateVisibility() != 0, false);
}

// One entry of a list or the closed combo's field: a language's name (the
// framework's string index + 1) or a design's name.
void MDisplaySettingsWnd::vDrawCell(const tagMLISTCELL& cell, bool comboText) {
  MDC* dc = cell.pDC;
  if (!dc) return;
  const u8* text = nullptr;
  u8 fontSet = kFontNormalSet;
  if (cell.u32Id == DISPLAY_ID_LANGUAGE) {
    int language = -1;
    if (comboText) {
      // The closed field names the active language itself, so it is right even when the offered
      // list does not contain that language.
      language = theSystem.GetLanguage();
    } else {
      int n = 0;
      const int* table = ptOfferedLanguages(i32AppType(), &n);
      if (cell.i32Row >= 0 && cell.i32Row < n) language = table[cell.i32Row];
    }
    if (language < 0) return;
    text = theSystem.LoadStringResource(language + 1, nullptr);
    if (language == kAlternateFontLanguage) fontSet = kFontAlternateSet;
  } else if (cell.u32Id == DISPLAY_ID_DESIGN) {
    // The closed field shows the page's copy of the style, a list row its own number. A stored -1,
    // held as 0xFFFFFFFF in the unsigned member, turns back into -1 here and draws nothing.
    const int style = comboText ? static_cast<int>(m_u32BackgroundStyle) : cell.i32Row;
    if (style < 0 || style >= DISPLAY_DESIGNS) return;
    MApplication* app = theSystem.GetApp();
    text = app ? app->LoadStringResource(DISPLAY_DESIGN_STRING + style) : nullptr;
    // A design's name is a text of the current language, in its code page.
    fontSet = kFontDefaultSet;
  }
  if (!text) return;
  // Keeps the font and changes only its set. The set goes back to the default after the text, or
  // later output through the same DC could come out in the alternate set.
  const i32 oldFont = dc->SetFont(dc->m_iFontId, fontSet);
  MRect rc = cell.rect;
  dc->TextOut(&rc, const_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
              dc->m_u8TextColor);
  dc->SetFont(oldFont, kFontDefaultSet);
}

// The type behind lParam depends on the code: a tagMLISTCELL for the three list codes, the sending
// window for clicks and check changes. What is handled here returns 0 and does not reach the base;
// other buttons, boxes and codes are passed on to it.
i64 MDisplaySettingsWnd::i64OnPageNotify(u16 code, i64 lParam) {
  MdimoraAppData* data = ptGetAppData();
  switch (code) {
    case NN_DRAWITEM:
    case NN_DRAWCOMBOTEXT:
      if (const tagMLISTCELL* cell = reinterpret_cast<const tagMLISTCELL*>(lParam))
        vDrawCell(*cell, code == NN_DRAWCOMBOTEXT);
      return 0;
    case NN_LIST_SELECTED: {
      const tagMLISTCELL* cell = reinterpret_cast<const tagMLISTCELL*>(lParam);
      if (!cell) return 0;
      if (cell->u32Id == DISPLAY_ID_LANGUAGE) {
        int n = 0;
        const int* table = ptOfferedLanguages(i32AppType(), &n);
        const int language = cell->i32Row >= 0 && cell->i32Row < n ? table[cell->i32Row] : kFallbackLanguage;
        // Every window takes its texts anew and redraws in the new language.
        theSystem.SetLanguage(language, true);
      } else if (cell->u32Id == DISPLAY_ID_DESIGN) {
        // The row number is the style number. The page's copy must change too, because vDrawCell
        // takes the closed field's text from it.
        m_u32BackgroundStyle = static_cast<u32>(cell->i32Row);
        if (data) data->m_i32DisplayOption = cell->i32Row;
      }
      return 0;
    }
    case NN_CLICKED: {
      const int id = i32SenderId(lParam);
      if (id == DISPLAY_ID_FRAMELIGHT) {
        vOpenFramelight();
        return 0;
      }
      if (id == DISPLAY_ID_CLEAN) {
        vRunTouchClean();
        return 0;
      }
      break;
    }
    case NN_CHECKCHANGED: {
      const int id = i32SenderId(lParam);
      switch (id) {
        case DISPLAY_ID_BEEP: {
          // The box follows the platform's flag, which it toggles.
          const bool on = GetSystemSoundMode() == 0;
          EnableSystemSound(on ? 1 : 0);
          // Set from the new flag and not read from the box, so a box that disagreed with the
          // platform is brought back in step.
          SetDlgItemCheck(DISPLAY_ID_BEEP, on, true);
          return 0;
        }
        case DISPLAY_ID_SCREENSAVER:
          if (data) data->m_u8ScreenSaverOn = GetDlgItemCheck(id) ? 1 : 0;
          return 0;
        case DISPLAY_ID_CLOCK:
          SetClockVisibility(GetDlgItemCheck(id) ? 1 : 0);
          return 0;
        case DISPLAY_ID_DATE:
          SetDateVisibility(GetDlgItemCheck(id) ? 1 : 0);
          return 0;
        case DISPLAY_ID_CONFIG_LOCK:
        case DISPLAY_ID_PANEL_LOCK:
          vOnLockChecked(id);
          return 0;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

void MDisplaySettingsWnd::vOnLockChecked(int id) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // A reference into the data model, so the assignments below change the stored lock directly.
  u8& lock = id == DISPLAY_ID_CONFIG_LOCK ? data->m_u8ConfigLock : data->m_u8PanelLock;
  if (!GetDlgItemCheck(id)) {
    lock = 0;
    return;
  }
  // The lock is already on in the model while the prompts run; their result then confirms it or
  // takes it back.
  lock = 1;
  const int on = bAskChangePassword(id == DISPLAY_ID_CONFIG_LOCK ? DISPLAY_LOCK_CONFIG : DISPLAY_LOCK_PANEL);
  // Written before the window check: the lock lives in the data model, so the result counts even
  // when the page is gone.
  lock = on ? 1 : 0;
  // The sheet may have closed the page while the pads ran.
  if (!MfwIsWindowAlive(this)) return;
  SetDlgItemCheck(id, on != 0, false);
  vRedrawPage();
}

// Returns 1 when the lock is to stay on and 0 when the caller must clear it. 0 comes from an old
// PIN that was cancelled or does not open the lock, and from two new entries that differ.
// Declining the question, giving up on a new PIN or entering a refused one returns 1 and keeps the
// old PIN.
int MDisplaySettingsWnd::bAskChangePassword(int lock) {
  if (theSystem.ShowMessageBox(this, DISPLAY_PIN_ASK_STRING, DISPLAY_PIN_ASK_STYLE) != MDLG_YES) return 1;
  MdimoraAppData* data = ptGetAppData();
  if (!data) return 1;
  i32& pin = lock == DISPLAY_LOCK_CONFIG ? data->m_u32ConfigPin : data->m_u32PanelPin;

  // Each pad opens at 0 and shows stars for what is typed.
  int result = 0;
  bool refused = false;
  u32 typed = 0;
  // Cancelling the old PIN leaves at once, so the wrong-PIN message at the end is not shown.
  if (!bAskPin(this, &typed, DISPLAY_PIN_OLD_STRING, true)) return 0;
  if (data->bPinOpensLock(typed, pin)) {
    u32 first = 0, second = 0;
    if (!bAskPin(this, &first, DISPLAY_PIN_NEW_STRING, true)) {
      result = 1;  // given up before the new PIN was complete: the old one stays
    } else if (first == 0) {
      // An empty pad, 0 or more than seven digits is no PIN: the lock stays
      // on with the old one, and the user is told why.
      refused = true;
      result = 1;
    } else if (!bAskPin(this, &second, DISPLAY_PIN_AGAIN_STRING, true)) {
      result = 1;
    } else if (first == second) {
      // The only place the PIN changes. With 1234 and then 1243 no branch applies: the PIN stays,
      // result remains 0, and the user gets the same message as for a wrong old PIN.
      pin = static_cast<i32>(first);
      result = 1;
    }
  }

  // Done before the messages below, so they appear over a restored page and not over what the pads
  // left behind.
  if (MfwIsWindowAlive(this)) {
    MRect area = kPadArea;
    m_DC.FillSolidRect(&area, m_u8BackgroundColor, MDC_TEST_AREA);
    vRedrawPage();
  }
  if (result == 0) theSystem.ShowMessageBox(this, DISPLAY_PIN_WRONG_STRING, DISPLAY_PIN_WRONG_STYLE);
  if (refused) theSystem.ShowMessageBox(this, DISPLAY_PIN_RULE_STRING, DISPLAY_PIN_WRONG_STYLE);
  return result;
}

void MDisplaySettingsWnd::vOpenFramelight() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  if (i32AppType() == APPTYPE_EMERGENCY) {
    FrameLightFuncDlg dlg;
    // The dialog works on its own copy of the mode; the model and the light are updated only after
    // OK.
    dlg.m_u32Mode = static_cast<u32>(data->m_u32FrameLightMode);
    if (dlg.CreateModal(this, FRAMELIGHTFUNC_TEMPLATE, FRAMELIGHT_DLG_FLAGS, nullptr) == MDLG_OK) {
      data->m_u32FrameLightMode = static_cast<i32>(dlg.m_u32Mode);
      data->vUpdateFrameLight();
    }
    return;
  }
  BacklightFramelightDlg dlg;
  if (dlg.CreateModal(this, BACKLIGHTFRAMELIGHT_TEMPLATE, FRAMELIGHT_DLG_FLAGS, nullptr) != MDLG_OK) return;
  // Read after the dialog has ended, so that a mode stored on OK takes effect now. Any non-zero
  // mode is passed on as 1 and also switches the backlight on; zero only sets the feature to 0.
  if (data->m_u32BacklightMode != 0) {
    LCDBacklightSetFeature(BACKLIGHT_MODE, 1);
    LCDBacklightOn();
  } else {
    LCDBacklightSetFeature(BACKLIGHT_MODE, 0);
  }
}

void MDisplaySettingsWnd::vRunTouchClean() {
  MTouchCleanDlg dlg;
  // Must come before CreateModal, which returns only when the dialog is over. The other
  // application types keep the dialog's own timeout.
  if (i32AppType() == APPTYPE_DORVEX) dlg.SetTimeout(DISPLAY_CLEAN_SECONDS_DORVEX);
  dlg.CreateModal(this, MTOUCHCLEAN_WND_ID, 0, nullptr);
}
