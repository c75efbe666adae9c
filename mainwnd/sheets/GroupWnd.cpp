/*
 * Runs the scene editor on four cards that share a single page object: a card change re-creates
 * the page's window for another four groups, while the scene is loaded only on opening or from the
 * load chooser. Footer and page keys arrive in OnNotify, which opens the choosers, steps the cards
 * or asks the page whether the main window may leave. Two factory functions build this sheet and
 * the colour scene page and install the hooks that switch between them.
 */
#include "GroupWnd.h"

#include <cstdio>

#include "ColorSceneWnd.h"
#include "HomeLayouts.h"
#include "MApplication.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"
#include "SceneSelect.h"

namespace {
enum { SHEET_H = 407 };
const u8 kCardText[] = "GroupWnd";

bool bSaveDialogOf(void* sheet) { return static_cast<GroupWnd*>(sheet)->SaveSceneDialog(); }

// The hooks are plain functions with no context argument, so they find the window here; either
// factory sets it before creating its sheet.
MdimoraWnd* s_pMain = nullptr;

// The main window shows another configuration layout, its keys released.
void vShowLayout(u32 layout) {
  MdimoraWnd* w = s_pMain;
  if (!w) return;
  if (MSkin* s = w->GetSkin())
    for (MSkinableCtrl& c : s->m_aControls) c.m_u32Flags &= ~MSKC_FLAG_PRESSED;
  w->m_u32CurLayout = layout;
  w->vSetPageContent(layout, true);
}
void vBackToEditor() { vShowLayout(homelayout::LAYOUT_SCENES); }
void vToColorScenePage() { vShowLayout(homelayout::LAYOUT_COLOUR_SCENE_PAGE); }
}  // namespace

GroupWnd::GroupWnd() {
  m_u32CardStyle = MPSCS_IMAGE;
  m_tPage.vSetSaveDialog(&bSaveDialogOf, this);
}
GroupWnd::~GroupWnd() = default;

const u8* GroupWnd::GetCardText(int page, int sub, int* extra) {
  if (extra) *extra = 0;
  if (!ValidatePageIndex(page, sub)) return nullptr;
  MApplication* app = theSystem.GetApp();
  const u8* fmt = app ? app->LoadStringResource(STR_CARD) : nullptr;
  // Page 2 passes 9 and 12, its first and last group numbered from one.
  if (fmt)
    std::snprintf(m_szCardText, sizeof m_szCardText, reinterpret_cast<const char*>(fmt), 4 * page + 1,
                  4 * page + 4);
  else
    m_szCardText[0] = 0;
  return reinterpret_cast<const u8*>(m_szCardText);
}

bool GroupWnd::OnCreate() {
  const bool ok = MPropSheet::OnCreate();
  MdimoraAppData* data = ptGetAppData();
  m_u8Scene = 0;
  m_i8PreselectedGroup = -1;
  // The colour scene page hands over the group and scene it came from, once.
  if (data && data->m_u32PageHandOver != -1) {
    // The scene sits above the low byte and the group in it: 0x0206 gives scene 2 and group 6,
    // which rounds down to 4, the first group of card 1. A value of 16 or more is ignored, leaving
    // scene 0 or no preselection.
    const u32 v = static_cast<u32>(data->m_u32PageHandOver);
    const u32 scene = v >> 8, group = v & 0xFF;
    if (scene < 16) m_u8Scene = static_cast<u8>(scene);
    if (group < 16) m_i8PreselectedGroup = static_cast<i8>(group & ~3u);
    data->m_u32PageHandOver = -1;
  }
  m_tPage.SetScene(m_u8Scene);
  m_tPage.LoadScene();
  return ok;
}

MWnd* GroupWnd::OnCreatePropPage(int page, int sub) {
  if (!ValidatePageIndex(page, sub)) return nullptr;
  // Used up by the first page created, whatever index was passed; later card changes then follow
  // page.
  if (m_i8PreselectedGroup >= 0) {
    m_tPage.m_u8FirstGroup = static_cast<u8>(m_i8PreselectedGroup);
    m_i32Page = m_i8PreselectedGroup / 4;
    m_i8PreselectedGroup = -1;
  } else {
    m_tPage.m_u8FirstGroup = static_cast<u8>(4 * page);
  }
  m_tPage.SetScene(m_u8Scene);
  if (!m_tPage.bCreateEmbedded(this, GroupPage::TEMPLATE_ID, m_rcPage)) {
    m_tPage.DestroyWindow();
    return nullptr;
  }
  return &m_tPage;
}

bool GroupWnd::bCreateEmbedded(MWnd* parent) {
  if (!Create(parent, SHEET_ID, 0, 0, 800, 405, kCardText, 11)) return false;
  // The card is worked out before the call, because creating the page resets the preselection to
  // -1.
  SetActivePage(m_i8PreselectedGroup >= 0 ? m_i8PreselectedGroup / 4 : 0, 0, true);
  return true;
}

void GroupWnd::vLoadSceneDialog() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  SceneSelect dlg;
  dlg.m_u8Scene = m_u8Scene;
  dlg.m_u8Mode = SceneSelect::MODE_SELECT;
  for (int s = 0; s < 16; s++) dlg.m_au8Flag[s] = data->m_atScene[s].u8Used;
  if (dlg.CreateModal(this, SceneSelect::TEMPLATE_ID, MDLG_CENTER, nullptr) != MDLG_OK || dlg.m_u8Scene > 15)
    return;
  m_u8Scene = dlg.m_u8Scene;
  m_tPage.SetScene(m_u8Scene);
  m_tPage.LoadScene();
  // A living page window is refilled in place after the load rather than re-created.
  if (MfwIsWindowAlive(&m_tPage)) {
    m_tPage.OnInitDialog();
    m_tPage.vRedrawPage();
  }
  data->m_i32ActiveSceneCmd = homelayout::ID_SCENE_FIRST + m_u8Scene;
}

// Returns true only for a complete store; a cancel, a refusal or a partial save gives false. The
// page gets the same answer through bSaveDialogOf.
bool GroupWnd::SaveSceneDialog() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return false;
  SceneSelect dlg;
  dlg.m_u8Scene = m_u8Scene;
  dlg.m_u8Mode = SceneSelect::MODE_SAVE_AS;
  for (int s = 0; s < 16; s++) dlg.m_au8Flag[s] = data->m_atScene[s].u8Used;
  if (dlg.CreateModal(this, SceneSelect::TEMPLATE_ID, MDLG_CENTER, nullptr) != MDLG_OK || dlg.m_u8Scene > 15)
    return false;
  const u8 n = dlg.m_u8Scene;
  // Saving comes before m_u8Scene changes, so the early return below leaves the sheet on its
  // earlier scene.
  const GroupPage::SaveResult saved = m_tPage.Save(n);
  auto tell = [this](int id) {
    MApplication* app = theSystem.GetApp();
    const u8* text = app ? app->LoadStringResource(static_cast<u16>(id)) : nullptr;
    if (text) theSystem.ShowMessageBox(this, text, MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
  };
  if (saved == GroupPage::SAVE_NOTHING_SET || saved == GroupPage::SAVE_NOT_SENT) {
    // Nothing was stored: the installer is told, and the editor stays open
    // with the working copy as it was.
    tell(saved == GroupPage::SAVE_NOTHING_SET ? GroupPage::IDS_SCENE_NOTHING_SET
                                              : GroupPage::IDS_SCENE_NOT_SENT);
    return false;
  }
  // A save the gear took in part, or not at all: the editor edits scene n
  // from now on, the groups not taken stay changed in it (unsaved), and the
  // next save sends them again.
  const bool whole = saved == GroupPage::SAVE_STORED;
  m_u8Scene = n;
  data->m_atScene[n].u8Used = dlg.m_au8Flag[n];
  m_tPage.m_tWorkScene.u8Used = dlg.m_au8Flag[n];
  m_tPage.SetScene(n);
  if (MfwIsWindowAlive(&m_tPage)) {
    m_tPage.Update(false);
    m_tPage.vRedrawPage();
  }
  data->m_i32ActiveSceneCmd = homelayout::ID_SCENE_FIRST + n;
  // What the gear took is stored at once, so that a power cut loses none of
  // it; a failed write is told by the save itself.
  if (saved != GroupPage::SAVE_NOT_TAKEN) (void)data->bSaveAll();
  if (!whole) tell(GroupPage::IDS_SCENE_NOT_TAKEN);
  return whole;
}

bool GroupWnd::OnClosePropSheet() {
  if (!m_pParent) return true;
  // Posted rather than sent, so this call returns before the parent acts and perhaps takes the
  // sheet away.
  m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, FOOTER_KEY_SETTINGS);
  return false;
}

i64 GroupWnd::OnNotify(u16 code, i64 lParam) {
  // Only the home and settings keys change this: nonzero lets the main window leave, as when no
  // page window is alive to ask.
  i64 answer = 0;
  if (code == NN_SKW_RELEASED) {
    switch (lParam) {
      case FOOTER_KEY_HOME:
      case FOOTER_KEY_SETTINGS:
        // The page asks "Save changes before closing?" when its scene changed.
        answer = MfwIsWindowAlive(&m_tPage) ? m_tPage.i64SendMsg(MFWMSG_NOTIFY, code, lParam) : 1;
        break;
      case GroupPage::KEY_LOAD:
        vLoadSceneDialog();
        break;
      case GroupPage::KEY_SAVE:
        SaveSceneDialog();
        break;
      case FOOTER_KEY_NEXT_CARD:
        vPostMsg(MFWMSG_NOTIFY, NN_SHEETNEXT, 0);
        break;
      case FOOTER_KEY_PREV_CARD:
        vPostMsg(MFWMSG_NOTIFY, NN_SHEETPREV, 0);
        break;
      default:
        break;
    }
  }
  // The base class sees every code too, but its result is dropped so that the page's answer
  // reaches the caller.
  MPropSheet::OnNotify(code, lParam);
  return answer;
}

MWnd* ptCreateGroupWndPage(MdimoraWnd& wnd, u32) {
  // Static, so the members outlast the window; OnCreate therefore resets the scene and the
  // preselection at each opening.
  static GroupWnd sheet;
  s_pMain = &wnd;
  GroupPage::vSetColorScenePageHook(&vToColorScenePage);
  return sheet.bCreateEmbedded(&wnd) ? &sheet : nullptr;
}

MWnd* ptCreateColorScenePage(MdimoraWnd& wnd, u32) {
  static ColorSceneWnd sheet;
  s_pMain = &wnd;
  ColorSceneWnd::vSetBackHook(&vBackToEditor);
  return sheet.bCreateEmbedded(&wnd) ? &sheet : nullptr;
}
