// The system manager's and the application's resource loaders, the language
// switch and the time zone, over the blob lookup of MResource.
#include <cstring>

#include "LPath.h"
#include "MApplication.h"
#include "MBitmap.h"
#include "MCmdTarget.h"
#include "MFont.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTime.h"

namespace {
// The framework's blob as the system manager holds it (the resource module
// keeps its own default until the framework start hands one in).
void SyncFrameworkBlob() {
  if (theSystem.m_pu8FrameworkBlob && theSystem.m_pu8FrameworkBlob != MfwGetFrameworkBlob())
    MfwSetFrameworkBlob(theSystem.m_pu8FrameworkBlob);
}

// Fills bmp from bitmap record id of blob: its id, its image's full path
// (<home>resource/[System/]name.png) and the image. True once the record is
// found, also when the image cannot be read; a path that does not fit in the
// bitmap's buffer leaves it without image.
bool LoadBitmap(MBitmap* bmp, int id, const u8* blob) {
  tagMRESREC rec;
  if (!bmp || !MfwFindResource(blob, id, MRT_BITMAP, MRT_BITMAP2, &rec)) return false;
  bmp->m_u16Id = static_cast<u16>(id);
  bmp->m_Image.Destroy();
  char path[MBITMAP_PATH_SIZE];
  if (MfwGetBitmapResourceName(id, blob, path, sizeof path) && SysAddResourcePath(path, sizeof path)) {
    memcpy(bmp->m_szPath, path, sizeof path);
    bmp->m_Image.LoadFromFile(reinterpret_cast<const u8*>(bmp->m_szPath));
  } else {
    bmp->m_szPath[0] = 0;
  }
  return true;
}
}  // namespace

const u8* MSystemMgr::LoadStringResource(int id, const u8* blob) {
  SyncFrameworkBlob();
  return MfwLoadStringResource(id, blob);
}

const u8* MSystemMgr::LoadHtmlResource(int id, const u8* blob) {
  SyncFrameworkBlob();
  return MfwLoadHtmlResource(id, blob);
}

int MSystemMgr::LoadCustomResource(const u8** data, int id, const u8* blob) {
  SyncFrameworkBlob();
  return MfwLoadCustomResource(data, id, blob);
}

bool MSystemMgr::LoadDialogResource(tagMDLGRSC* dlg, int id, const u8* blob) {
  SyncFrameworkBlob();
  return MfwLoadDialogResource(dlg, id, blob);
}

bool MSystemMgr::LoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId, const u8* blob) {
  SyncFrameworkBlob();
  return MfwLoadDlgCtrlResource(ctrl, dlgId, ctrlId, blob);
}

bool MSystemMgr::LoadBitmapResource(MBitmap* bmp, int id, const u8* blob) {
  SyncFrameworkBlob();
  return LoadBitmap(bmp, id, blob);
}

int MSystemMgr::SetLanguage(int lang, bool notify) {
  const int now = MfwSetLanguageIndex(lang);
  if (notify) {
    // Template windows reload their texts on the settings message; then all redraw.
    m_WndList.PostMessageToAllWindows(MFWMSG_SETTINGSCHANGED, 1, 0);
    m_WndList.PostUpdateMessage(nullptr, nullptr);
  }
  return now;
}

int MSystemMgr::GetLanguage() { return MfwGetLanguage(); }

bool MSystemMgr::GetSystemFont(int id, tagFONT* font) { return ::GetSystemFont(id, font); }

int MSystemMgr::SetSystemTimeZone(int zone) { return MfwSetSystemTimeZone(zone); }

int MSystemMgr::GetSystemTimeZone() { return MfwGetSystemTimeZone(); }

void MSystemMgr::GetSystemTime(MTime* t) {
  if (t) *t = g_SystemTime;
}

// ---- the application's accessors ------------------------------------------------
const u8* MApplication::LoadStringResource(int id) {
  SyncFrameworkBlob();
  return MfwAppLoadStringResource(m_pu8AppBlob, id);
}

bool MApplication::bLoadStringResource(u8* buf, int id, int size) {
  SyncFrameworkBlob();
  return MfwAppLoadStringResource(m_pu8AppBlob, buf, id, size);
}

const u8* MApplication::tLoadHtmlResource(int id) {
  SyncFrameworkBlob();
  return MfwAppLoadHtmlResource(m_pu8AppBlob, id);
}

i32 MApplication::i32LoadCustomResource(const u8** data, int id) {
  SyncFrameworkBlob();
  return MfwAppLoadCustomResource(m_pu8AppBlob, data, id);
}

bool MApplication::bLoadDialogResource(tagMDLGRSC* dlg, int id) {
  SyncFrameworkBlob();
  return MfwAppLoadDialogResource(m_pu8AppBlob, dlg, id);
}

bool MApplication::bLoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId) {
  SyncFrameworkBlob();
  return MfwAppLoadDlgCtrlResource(m_pu8AppBlob, ctrl, dlgId, ctrlId);
}

bool MApplication::bLoadBitmapResource(MBitmap* bmp, int id) {
  SyncFrameworkBlob();
  const u8* blob = MfwAppFindBitmapBlob(m_pu8AppBlob, id);
  return blob && LoadBitmap(bmp, id, blob);
}
