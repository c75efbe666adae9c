// The resource accessors of the system manager and of the application: the
// lookup itself lives with the blobs (MResource); these add the framework's
// defaults (the framework blob, the application blob first) and the posts
// of a language change.
#include "MApplication.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTime.h"

const u8* MSystemMgr::LoadStringResource(int id, const u8* blob) { return MfwLoadStringResource(id, blob); }

const u8* MSystemMgr::LoadHtmlResource(int id, const u8* blob) { return MfwLoadHtmlResource(id, blob); }

int MSystemMgr::LoadCustomResource(const u8** data, int id, const u8* blob) {
  return MfwLoadCustomResource(data, id, blob);
}

bool MSystemMgr::LoadDialogResource(tagMDLGRSC* dlg, int id, const u8* blob) {
  return MfwLoadDialogResource(dlg, id, blob);
}

bool MSystemMgr::LoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId, const u8* blob) {
  return MfwLoadDlgCtrlResource(ctrl, dlgId, ctrlId, blob);
}

int MSystemMgr::SetLanguage(int lang, bool notify) {
  int now = MfwSetLanguageIndex(lang);
  if (notify) {
    m_WndList.PostMessageToAllWindows(MFWMSG_SETTINGSCHANGED, 1, 0);
    m_WndList.PostUpdateMessage(nullptr, nullptr);
  }
  return now;
}

int MSystemMgr::GetLanguage() { return MfwGetLanguage(); }

int MSystemMgr::SetSystemTimeZone(int zone) { return MfwSetSystemTimeZone(zone); }

int MSystemMgr::GetSystemTimeZone() { return MfwGetSystemTimeZone(); }

void MSystemMgr::GetSystemTime(MTime* t) {
  if (t) *t = g_SystemTime;
}

const u8* MApplication::LoadStringResource(int id) { return MfwAppLoadStringResource(m_pu8AppBlob, id); }

bool MApplication::bLoadStringResource(u8* buf, int id, int size) {
  return MfwAppLoadStringResource(m_pu8AppBlob, buf, id, size);
}

const u8* MApplication::tLoadHtmlResource(int id) { return MfwAppLoadHtmlResource(m_pu8AppBlob, id); }

i32 MApplication::i32LoadCustomResource(const u8** data, int id) {
  return MfwAppLoadCustomResource(m_pu8AppBlob, data, id);
}

bool MApplication::bLoadDialogResource(tagMDLGRSC* dlg, int id) {
  return MfwAppLoadDialogResource(m_pu8AppBlob, dlg, id);
}

bool MApplication::bLoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId) {
  return MfwAppLoadDlgCtrlResource(m_pu8AppBlob, ctrl, dlgId, ctrlId);
}
