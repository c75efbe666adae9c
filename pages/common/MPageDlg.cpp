/*
 * Gives pages a common course for filling, redrawing and being left. OnInitDialog and
 * vRefreshControls both fill through the page's vFillControls. OnNotify answers the leave keys
 * through i32AnswerLeave and passes the rest to i64OnPageNotify, so a page should override that
 * and not OnNotify. The questions asked on leaving depend on bHasUnsavedChanges, which a page with
 * edits has to override, or it is left without a question.
 */
#include "MPageDlg.h"

#include "LTrace.h"
#include "MApplication.h"
#include "MKeyCodes.h"
#include "MSystemMgr.h"
#include "MWndList.h"
#include "MdimoraAppData.h"
#include "PageFooter.h"

MPageDlg::MPageDlg() = default;
MPageDlg::~MPageDlg() = default;

MWnd* MPageDlg::ptCtrlOfClass(int id, u16 classCode) {
  MWnd* w = GetDlgItem(id);
  if (!w) return nullptr;
  const u16 c = w->m_u16ClassCode;
  if (c == classCode) return w;
  if (classCode == MFW_CLASS_STATICTEXT && c == MFW_CLASS_EDITTEXT) return w;
  return nullptr;
}

const tagPAGECTRL* MPageDlg::ptUsedControls(int* count) const {
  if (count) *count = 0;
  return nullptr;
}

void MPageDlg::vLogWrongControl(int id, MWnd* w) {
  if (w)
    debugmsg("Page %u: control %d is of class %u, not the one the page needs\n",
             static_cast<unsigned>(m_u16Id), id, static_cast<unsigned>(w->m_u16ClassCode));
  else
    debugmsg("Page %u: no control %d\n", static_cast<unsigned>(m_u16Id), id);
}

bool MPageDlg::OnInitDialog() {
  const bool ok = MDialog::OnInitDialog();
  // Runs after the base initialisation and even when that reports failure, so vFillControls must
  // cope with controls that are not there.
  vFillControls();
  return ok;
}

void MPageDlg::vRefreshControls() {
  vFillControls();
  vRedrawPage();
}

void MPageDlg::vRedrawPage() {
  RedrawWindow();
  // The update posted for the page's rectangle lets the controls paint again over the area just
  // redrawn.
  if (MWndList* list = theSystem.GetWndList()) list->PostUpdateMessage(&m_rcWindow, this);
}

void MPageDlg::vRefreshControl(int id) { RepaintDlgItem(id); }

int MPageDlg::i32AskSaveBeforeLeaving() {
  if (!bHasUnsavedChanges()) return 1;
  // The question is the application's text in the current language, also
  // on a page built from a blob of its own.
  MApplication* app = theSystem.GetApp();
  const u8* question = app ? app->LoadStringResource(PAGE_SAVE_CHANGES_STRING) : nullptr;
  // When the text cannot be loaded, the box is given the string's id instead.
  const int answer = question
                         ? theSystem.ShowMessageBox(this, question, PAGE_SAVE_CHANGES_STYLE)
                         : theSystem.ShowMessageBox(this, PAGE_SAVE_CHANGES_STRING, PAGE_SAVE_CHANGES_STYLE);
  switch (answer) {
    case PAGE_ANSWER_YES:
      // A failed save answers 0, which keeps the page open with its edits.
      return bSaveChanges() ? 1 : 0;
    case PAGE_ANSWER_CANCEL:
      return 0;
    default:
      return 1;
  }
}

int MPageDlg::i32AskDiscardBeforeLeaving() {
  // The box appears only when there are changes, and Cancel returns before anything is saved.
  if (bHasUnsavedChanges() &&
      theSystem.ShowMessageBox(this, PAGE_DISCARD_STRING, PAGE_DISCARD_STYLE) == PAGE_ANSWER_CANCEL)
    return 0;
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  if (MdimoraAppData* data = ptGetAppData()) (void)data->bSaveAll();
  return 1;
}

bool MPageDlg::bCreateEmbedded(MWnd* parent, u16 id, const MRect& rect) {
  // Set before Create, so that OnChar already knows an embedded page while it is being created.
  m_bEmbedded = true;
  return Create(parent, id, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                PAGE_EMBEDDED_STYLE);
}

bool MPageDlg::bCreateEmbedded(MWnd* parent, u16 id) {
  return bCreateEmbedded(parent, id, MRect{0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT});
}

void MPageDlg::OnChar(u16 flags, u32 key) {
  // Ending an embedded page would destroy it under the window that holds it.
  if (m_bEmbedded && (key == MKEY_RETURN || key == MKEY_ESCAPE)) return;
  MDialog::OnChar(flags, key);
}

i64 MPageDlg::OnNotify(u16 code, i64 lParam) {
  // The result is the answer to the main window: 1 lets it leave, 0 holds it on the page.
  if (u32FooterLeaveKey(code, lParam)) return i32AnswerLeave();
  return i64OnPageNotify(code, lParam);
}

i64 MPageDlg::i64OnPageNotify(u16 code, i64 lParam) { return MDialog::OnNotify(code, lParam); }
