/*
 * Lets the user step through the 16 scenes and shows the number, name and flag of the current one.
 * The caller sets m_u8Scene, m_u8Mode and m_au8Flag before the dialog runs; OnInitDialog brings
 * the scene into range, and UpdateControls draws from these members after each step. The notify
 * handler changes only these members: the data model is read for names and numbering and is not
 * written here.
 */
#include "SceneSelect.h"

#include <cstdio>

#include "MApplication.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
enum { BACKGROUND = 146, TEXT_BACKGROUND = 219, BMP_NEXT = 223, BMP_PREV = 224 };
enum { STR_SCENE = 801, STR_SELECT = 706, STR_SAVE_AS = 707, BUTTON_FONT = 10 };
const u8 kEmpty[] = "";
}  // namespace

SceneSelect::SceneSelect() { m_u8BackgroundColor = BACKGROUND; }
SceneSelect::~SceneSelect() = default;

const tagPAGECTRL* SceneSelect::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {{ID_SCENE, MFW_CLASS_STATICTEXT}, {ID_NEXT, MFW_CLASS_BUTTON},
                                       {ID_PREV, MFW_CLASS_BUTTON},      {ID_FLAG, MFW_CLASS_CHECKBOX},
                                       {100, MFW_CLASS_BUTTON},          {101, MFW_CLASS_BUTTON}};
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

const u8* SceneSelect::GetCaptionText() {
  MApplication* app = theSystem.GetApp();
  // A mode other than the two known ones gives id 0, which skips the string lookup and leaves the
  // caption empty.
  const int id = m_u8Mode == MODE_SELECT ? STR_SELECT : m_u8Mode == MODE_SAVE_AS ? STR_SAVE_AS : 0;
  const u8* text = id && app ? app->LoadStringResource(id) : nullptr;
  return text ? text : kEmpty;
}

bool SceneSelect::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  // Must come before UpdateControls, which uses the scene as an index into the 16 flags and the
  // scene names.
  if (m_u8Scene > 15) m_u8Scene = 0;
  SetDlgItemBkgndColor(ID_SCENE, TEXT_BACKGROUND);
  SetDlgItemBitmap(ID_NEXT, BMP_NEXT, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_PREV, BMP_PREV, MDC_BMP_CENTRED, false);
  SetDlgItemFont(100, BUTTON_FONT, false);
  SetDlgItemFont(101, BUTTON_FONT, false);
  UpdateControls(false);
  return ok;
}

void SceneSelect::UpdateControls(bool redraw) {
  MdimoraAppData* data = ptGetAppData();
  MApplication* app = theSystem.GetApp();
  const u8* fmt = app ? app->LoadStringResource(STR_SCENE) : nullptr;
  char label[16], t[140];
  // Scenes are held from 0; with numbering from one, scene 0 is shown as 1. Only the label shifts,
  // not the index.
  snprintf(label, sizeof label, fmt ? reinterpret_cast<const char*>(fmt) : "S%d",
           m_u8Scene + (data && data->m_u32NumberingFromOne == 1 ? 1 : 0));
  snprintf(t, sizeof t, "%s:\n%s", label, data ? data->m_au8SceneName[m_u8Scene] : "");
  SetDlgItemText(ID_SCENE, reinterpret_cast<const u8*>(t), redraw);
  SetDlgItemCheck(ID_FLAG, m_au8Flag[m_u8Scene] != 0, redraw);
}

i64 SceneSelect::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  if (code == NN_CLICKED && (id == ID_NEXT || id == ID_PREV)) {
    // Adding 15 modulo 16 steps back without a negative value: 5 gives 20 % 16 = 4, and 0 gives
    // 15. Forward, 15 wraps to 0.
    m_u8Scene = static_cast<u8>((m_u8Scene + (id == ID_NEXT ? 1 : 15)) % 16);
    UpdateControls(true);
  } else if (code == NN_CHECKCHANGED && id == ID_FLAG) {
    // Only the save mode sets the flag; otherwise the box is set back.
    if (m_u8Mode == MODE_SAVE_AS)
      m_au8Flag[m_u8Scene] = GetDlgItemCheck(ID_FLAG) ? 1 : 0;
    else
      SetDlgItemCheck(ID_FLAG, m_au8Flag[m_u8Scene] != 0, true);
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
