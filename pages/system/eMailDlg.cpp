/*
 * Moves the mail settings between the application data, a form object and the page's controls.
 * Filling loads the form from the stored settings and copies it into the controls; UpdateFromUI
 * goes the other way and stores the result if the form reports a change. The outcome of a test
 * mail arrives through a static callback that hands it to MMailSettingsForm. A 500 ms timer,
 * running from OnInitDialog to OnDestroy, takes it from there and redraws the status field.
 */
#include "eMailDlg.h"

#include <cstring>

#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
// ptUsedControls hands out this static table itself, so the pointer stays valid after the page is
// gone.
const tagPAGECTRL kUsed[] = {
    {EMAIL_ID_IF_OK, MFW_CLASS_CHECKBOX},     {EMAIL_ID_IF_FAILED, MFW_CLASS_CHECKBOX},
    {EMAIL_ID_ALSO_COMM, MFW_CLASS_CHECKBOX}, {EMAIL_ID_TO, MFW_CLASS_EDITTEXT},
    {EMAIL_ID_FROM, MFW_CLASS_EDITTEXT},      {EMAIL_ID_SERVER, MFW_CLASS_EDITTEXT},
    {EMAIL_ID_USER, MFW_CLASS_EDITTEXT},      {EMAIL_ID_PASSWORD, MFW_CLASS_EDITTEXT},
    {EMAIL_ID_SEND_TEST, MFW_CLASS_BUTTON},   {EMAIL_ID_STATUS, MFW_CLASS_STATICTEXT},
};
}  // namespace

eMailDlg::eMailDlg() = default;

eMailDlg::~eMailDlg() {
  // The page's copy of the password does not outlive the page.
  std::fill(m_tForm.m_strPassword.begin(), m_tForm.m_strPassword.end(), '\0');
}

const tagPAGECTRL* eMailDlg::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool eMailDlg::OnInitDialog() {
  // The status belongs to no single page object, so an outcome left from an earlier visit is
  // dropped before the timer can show it.
  MMailSettingsForm::vClearStatus();
  const bool ok = MPageDlg::OnInitDialog();
  if (MTextCtrl* status = ptCtrl<MTextCtrl>(EMAIL_ID_STATUS)) {
    status->m_i32FontId = EMAIL_STATUS_FONT;
    status->m_u32Style |= EMAIL_STATUS_TOP;
    status->SetWindowText(MfwText(""), false);
  }
  bSetTimer(EMAIL_TIMER_STATUS, EMAIL_STATUS_MS);
  return ok;
}

void eMailDlg::vFillControls() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  m_tForm.vLoad(data->tGetMailSettings());
  const struct {
    int id;
    bool checked;
  } checks[] = {{EMAIL_ID_IF_OK, m_tForm.m_bIfOk},
                {EMAIL_ID_IF_FAILED, m_tForm.m_bIfFailed},
                {EMAIL_ID_ALSO_COMM, m_tForm.m_bAlsoCommunication}};
  for (const auto& c : checks)
    if (MCheckBox* box = ptCtrl<MCheckBox>(c.id)) box->SetCheck(c.checked, false);
  // The start state comes from the form; later i64OnPageNotify makes it follow the "failed" check.
  if (MCheckBox* comm = ptCtrl<MCheckBox>(EMAIL_ID_ALSO_COMM))
    comm->EnableWindow(m_tForm.bCommunicationCheckEnabled(), false);
  vSetText(EMAIL_ID_TO, m_tForm.m_strTo);
  vSetText(EMAIL_ID_FROM, m_tForm.m_strFrom);
  vSetText(EMAIL_ID_SERVER, m_tForm.m_strServer);
  vSetText(EMAIL_ID_USER, m_tForm.m_strUser);
  // The password is drawn as stars and typed afresh on a masked keyboard.
  if (MTextCtrl* pw = ptCtrl<MTextCtrl>(EMAIL_ID_PASSWORD)) pw->SetMasked(true);
  vSetText(EMAIL_ID_PASSWORD, m_tForm.m_strPassword);
}

void eMailDlg::vSetText(int id, const std::string& text) {
  if (MTextCtrl* t = ptCtrl<MTextCtrl>(id))
    t->SetWindowText(reinterpret_cast<const u8*>(text.c_str()), false);
}

// The length is bounded by MWND_TEXT_SIZE, so a text without a terminating 0 is not read beyond
// that. A missing control reads as an empty text, which UpdateFromUI would take as the user's
// entry.
std::string eMailDlg::strText(int id) {
  MTextCtrl* t = ptCtrl<MTextCtrl>(id);
  if (!t) return std::string();
  const char* s = reinterpret_cast<const char*>(t->GetWindowText());
  return std::string(s, strnlen(s, MWND_TEXT_SIZE));
}

bool eMailDlg::bChecked(int id) {
  MCheckBox* box = ptCtrl<MCheckBox>(id);
  return box && box->GetCheck();
}

void eMailDlg::vReadControls() {
  m_tForm.m_bIfOk = bChecked(EMAIL_ID_IF_OK);
  m_tForm.m_bIfFailed = bChecked(EMAIL_ID_IF_FAILED);
  m_tForm.m_bAlsoCommunication = bChecked(EMAIL_ID_ALSO_COMM);
  m_tForm.m_strTo = strText(EMAIL_ID_TO);
  m_tForm.m_strFrom = strText(EMAIL_ID_FROM);
  m_tForm.m_strServer = strText(EMAIL_ID_SERVER);
  m_tForm.m_strUser = strText(EMAIL_ID_USER);
  m_tForm.m_strPassword = strText(EMAIL_ID_PASSWORD);
}

// Works on a copy of the stored settings: bUpdate puts the form's values into it and tells whether
// anything differs. Only then is the copy set back and saved.
void eMailDlg::UpdateFromUI() {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  vReadControls();
  tagMailSettings stored = data->tGetMailSettings();
  if (m_tForm.bUpdate(&stored)) {
    data->vSetMailSettings(stored);
    // A failed write is told by the save itself; the running configuration
    // stays in use and the next save writes it.
    (void)data->bSaveAll();
  }
  std::fill(stored.strPassword.begin(), stored.strPassword.end(), '\0');
}

void eMailDlg::ResultCallback(int ok, const char* text) { MMailSettingsForm::ResultCallback(ok, text); }

void eMailDlg::OnTimer(u16 id) {
  if (id == EMAIL_TIMER_STATUS) {
    std::string text;
    // Ticks without a new text leave the field alone, so it is not redrawn twice a second.
    if (MMailSettingsForm::bTakeStatus(&text)) {
      vSetText(EMAIL_ID_STATUS, text);
      vRefreshControl(EMAIL_ID_STATUS);
    }
    return;
  }
  MPageDlg::OnTimer(id);
}

i64 eMailDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  // The sender may be gone by now, so its id is read only from a live window; -1 matches none of
  // the ids below.
  const int id = MfwIsWindowAlive(from) ? from->m_u16Id : -1;
  if (code == NN_CLICKED && id == EMAIL_ID_SEND_TEST) {
    // vSendMail is given no settings from here, so the values on the page go into the application
    // data first.
    UpdateFromUI();
    if (MdimoraAppData* data = ptGetAppData()) data->vSendMail(nullptr, &eMailDlg::ResultCallback);
  } else if (code == NN_CHECKCHANGED && id == EMAIL_ID_IF_FAILED) {
    // The communication check keeps its own value until the page is left.
    if (MCheckBox* comm = ptCtrl<MCheckBox>(EMAIL_ID_ALSO_COMM))
      comm->EnableWindow(bChecked(EMAIL_ID_IF_FAILED), true);
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

// The controls are read before the base class ends the page; strText and bChecked give empty and
// unchecked for a control that no longer exists.
bool eMailDlg::OnDestroy() {
  bKillTimer(EMAIL_TIMER_STATUS);
  // A page ended with Cancel keeps the stored settings as they were.
  if (GetResult() != MDLG_CANCEL) UpdateFromUI();
  return MPageDlg::OnDestroy();
}
