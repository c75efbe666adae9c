/*
 * Shows one group or zone at a time and lets two arrows move the choice until the dialog is
 * closed. bChoose sets the mode and the selection before CreateModal, because OnInitDialog checks
 * the selection against the mode and writes the first text. An arrow click passes through
 * i64OnPageNotify to vStep, which changes m_u8Sel, and then to UpdateControls, which turns it into
 * text. The caller's value is overwritten only after OK.
 */
#include "GroupSelect.h"

#include <cstdio>
#include <cstring>

#include "MApplication.h"
#include "MButton.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
enum {
  kLoadGroupString = 716,
  kSaveGroupString = 717,
  kZoneString = 5229,
  kSelectZoneString = 5230,
  kSaveZoneString = 5231,
  kGroupNumberString = 802,  // "G%d"
  kTextBackground = 219,
  kArrowPosition = 261,
  kButtonFont = 10,
  kNextBitmap = 223,
  kPrevBitmap = 224,
};
const char kRgbCaption[] = "Select rgb group";
const char kAll[] = "All";

const char* pszString(int id) {
  MApplication* app = theSystem.GetApp();
  const u8* s = app ? app->LoadStringResource(id) : nullptr;
  return s ? reinterpret_cast<const char*>(s) : nullptr;
}

// A resource text used as a format: only when its one conversion is the
// one expected ("%d" or "%s").
bool bFormatTakes(const char* format, char conv) {
  // "G%d" passes for 'd', while "G%02d" and "%d%%" fail, as does a null format. p + 2 is at most
  // the terminator, since p[1] has already matched conv.
  const char* p = format ? std::strchr(format, '%') : nullptr;
  return p && p[1] == conv && !std::strchr(p + 2, '%');
}
}  // namespace

GroupSelect::GroupSelect() {
  m_u8BackgroundColor = 146;
  m_u8BorderColor = 219;
}
GroupSelect::~GroupSelect() = default;

bool GroupSelect::bChoose(MWnd* owner, u8 mode, u8* sel) {
  GroupSelect dlg;
  dlg.m_u8Mode = mode;
  // Without sel the dialog starts at 0 and only the return value reports the outcome.
  dlg.m_u8Sel = sel ? *sel : 0;
  if (dlg.CreateModal(owner, GROUPSELECT_TEMPLATE, GROUPSELECT_FLAGS, nullptr) != MDLG_OK) return false;
  if (sel) *sel = dlg.m_u8Sel;
  return true;
}

const u8* GroupSelect::GetCaptionText() {
  // Static because the pointer is returned to the caller; the next call, from whichever dialog,
  // overwrites the text.
  static char s_caption[1000];
  const char* text = "";
  switch (m_u8Mode) {
    case GROUPSELECT_LOAD_GROUP:
      text = pszString(kLoadGroupString);
      break;
    case GROUPSELECT_SAVE_GROUP:
      text = pszString(kSaveGroupString);
      break;
    case GROUPSELECT_RGB_GROUP:
      text = kRgbCaption;
      break;
    case GROUPSELECT_SELECT_ZONE:
      text = pszString(kSelectZoneString);
      break;
    case GROUPSELECT_SAVE_ZONE:
      text = pszString(kSaveZoneString);
      break;
    default:
      break;
  }
  // The text goes through "%s", so a percent sign in a resource string is copied and not read as a
  // conversion.
  std::snprintf(s_caption, sizeof s_caption, "%s", text ? text : "");
  return reinterpret_cast<const u8*>(s_caption);
}

const tagPAGECTRL* GroupSelect::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {{GROUPSELECT_TEXT, MFW_CLASS_STATICTEXT},
                                      {GROUPSELECT_PREV, MFW_CLASS_BUTTON},
                                      {GROUPSELECT_NEXT, MFW_CLASS_BUTTON},
                                      {MDLG_OK, MFW_CLASS_BUTTON},
                                      {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool GroupSelect::OnInitDialog() {
  // A caller's selection outside the mode's range would index past the
  // group names: it starts on the first group or zone instead.
  if (bZoneMode() ? m_u8Sel > 3 : (m_u8Sel > 15 && m_u8Sel != GROUPSELECT_ALL)) m_u8Sel = 0;
  DlgItemMakeEditable(GROUPSELECT_TEXT, false);
  SetDlgItemBkgndColor(GROUPSELECT_TEXT, kTextBackground);
  SetDlgItemBitmap(GROUPSELECT_NEXT, kNextBitmap, kArrowPosition, false);
  SetDlgItemBitmap(GROUPSELECT_PREV, kPrevBitmap, kArrowPosition, false);
  for (int id : {GROUPSELECT_NEXT, GROUPSELECT_PREV})
    if (MButton* b = ptCtrl<MButton>(id)) b->SetWindowStyle(PAGE_EMBEDDED_STYLE);
  UpdateControls(false);
  SetDlgItemFont(MDLG_OK, kButtonFont, false);
  SetDlgItemFont(MDLG_CANCEL, kButtonFont, false);
  MPageDlg::OnInitDialog();
  return true;
}

void GroupSelect::UpdateControls(bool redraw) {
  char text[300];
  MdimoraAppData* data = ptGetAppData();
  if (bZoneMode()) {
    const char* zone = pszString(kZoneString);
    std::snprintf(text, sizeof text, "%s%d", zone ? zone : "", m_u8Sel + 1);
  } else if (m_u8Sel == GROUPSELECT_ALL) {
    std::snprintf(text, sizeof text, "%s", kAll);
  } else {
    const char* format = pszString(kGroupNumberString);
    // The dash covers a missing or unsuitable format, missing data and a selection that would
    // index past the sixteen names.
    if (!bFormatTakes(format, 'd') || !data || m_u8Sel > 15) {
      std::snprintf(text, sizeof text, "-");
    } else {
      char number[40];
      // Only the shown number depends on the numbering: group 0 reads as 1 when counting starts
      // from one, but m_u8Sel and the name index stay zero-based.
      std::snprintf(number, sizeof number, format, m_u8Sel + (data->m_u32NumberingFromOne == 1 ? 1 : 0));
      std::snprintf(text, sizeof text, "%s:\n%s", number, data->m_au8GroupName[m_u8Sel]);
    }
  }
  SetDlgItemText(GROUPSELECT_TEXT, reinterpret_cast<const u8*>(text), redraw);
}

// With groups 2 and 5 in the mask (0x0024), 255 leads to 2, 2 to 5 and 5 to 255, so the next step
// starts again at 2.
u8 GroupSelect::u8NextGroupOf(u16 mask, u8 sel) {
  for (int g = sel == GROUPSELECT_ALL ? 0 : sel + 1; g < 16; ++g)
    if (mask >> g & 1) return static_cast<u8>(g);
  return GROUPSELECT_ALL;
}

u8 GroupSelect::u8PrevGroupOf(u16 mask, u8 sel) {
  // From sel 0 the loop starts at -1 and ends at once with 255. A sel between 17 and 254 starts
  // above 15, and the g < 16 test skips those numbers before the mask is shifted.
  for (int g = sel == GROUPSELECT_ALL ? 15 : static_cast<int>(sel) - 1; g >= 0; --g)
    if (g < 16 && (mask >> g & 1)) return static_cast<u8>(g);
  return GROUPSELECT_ALL;
}

void GroupSelect::vStep(bool next) {
  if (m_u8Mode == GROUPSELECT_RGB_GROUP) {
    MdimoraAppData* data = ptGetAppData();
    // Without data the mask is empty, and a step in either direction gives 255.
    const u16 mask = data ? data->u16GetGroupContainRgbDeviceMask() : 0;
    m_u8Sel = next ? u8NextGroupOf(mask, m_u8Sel) : u8PrevGroupOf(mask, m_u8Sel);
    return;
  }
  const int n = bZoneMode() ? 4 : 16;
  // Going back adds n - 1 instead of subtracting 1, which keeps the sum from going negative: zone
  // 0 gives (0 + 3) % 4 = 3, and group 15 going forward gives 16 % 16 = 0.
  m_u8Sel = static_cast<u8>((m_u8Sel + (next ? 1 : n - 1)) % n);
}

i64 GroupSelect::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CLICKED && MfwIsWindowAlive(reinterpret_cast<MWnd*>(lParam))) {
    const u16 id = reinterpret_cast<MWnd*>(lParam)->m_u16Id;
    if (id == GROUPSELECT_NEXT || id == GROUPSELECT_PREV) {
      vStep(id == GROUPSELECT_NEXT);
      UpdateControls(true);
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
