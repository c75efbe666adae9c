// Resource lookup over the compiled-in blobs, the language index and the
// host's time zone.
#include "MResource.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "LDevice.h"
#include "LHost.h"

// Finds records in compiled-in byte blobs: a 4-byte little-endian size, then records back to back,
// each a 9-byte header (id, type, language, length) and a payload. MfwNextResource steps from
// record to record, MfwFindResource filters that walk by id, type and current language, and the
// typed loaders parse the payload found. Texts and custom data are returned as pointers into the
// blob, so they are valid only as long as it is. The MfwApp functions try the same loaders on the
// application's blob and then on the framework's. The time zone functions stand apart and share
// only g_SystemTimeZone.
int g_SystemTimeZone = 0;

namespace {
const u8* s_pFrameworkBlob = g_au8MfwResource;
int s_iLanguage = 0;

u16 Rd16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 Rd32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

const u8* Blob(const u8* blob) { return blob ? blob : s_pFrameworkBlob; }

// A NUL-terminated text that starts at p and ends before end, or null.
const u8* TextIn(const u8* p, const u8* end) {
  if (p >= end) return nullptr;
  return memchr(p, 0, static_cast<size_t>(end - p)) ? p : nullptr;
}

const u8* FindText(int id, int type, const u8* blob) {
  tagMRESREC rec;
  if (!MfwFindResource(blob, id, type, 0, &rec)) return nullptr;
  return TextIn(rec.pu8Data, rec.pu8Data + rec.u32DataLength);
}

// The control records of a dialog payload: [first, end).
struct DlgBody {
  const u8* pu8Caption;
  u32 u32Style;
  const u8* pu8Controls;
  const u8* pu8End;
};

// Payload layout: four 16-bit rectangle values (8 bytes), the NUL-terminated caption, a 32-bit
// style, then the control records. The rectangle is only skipped here; MfwLoadDialogResource reads
// it from the payload itself and relies on the length check made here.
bool ParseDialog(const tagMRESREC& rec, DlgBody* body) {
  const u8* p = rec.pu8Data;
  const u8* end = p + rec.u32DataLength;
  if (end - p < 8) return false;
  const u8* caption = TextIn(p + 8, end);
  if (!caption) return false;
  const u8* q = caption + strlen(reinterpret_cast<const char*>(caption)) + 1;
  if (end - q < 4) return false;
  body->pu8Caption = caption;
  body->u32Style = Rd32(q);
  body->pu8Controls = q + 4;
  body->pu8End = end;
  return true;
}

// Steps over the control record at p; null at the end of the list (a length of
// 0, or one that does not fit in what is left).
const u8* NextControl(const u8* p, const u8* end, u32* len) {
  if (end - p < 9) return nullptr;
  *len = Rd32(p + 5);
  // The minimum of 9 also keeps the callers' loops moving, as they advance by this length: a 0
  // would hold them on the same record for ever.
  if (*len < 9 || *len > static_cast<u32>(end - p)) return nullptr;
  return p;
}

// Control record: id at 0, class at 2, record length at 5, x, y, width and height from 9 to 16,
// the text from 17, then style (4 bytes) and extra (2). The fields are gathered in a local copy,
// so *ctrl stays untouched when a later check fails.
bool ReadControl(const u8* p, u32 len, tagCTRLRSC* ctrl) {
  const u8* end = p + len;
  if (len < 17) return false;
  const u8* text = TextIn(p + 17, end);
  if (!text) return false;
  const u8* q = text + strlen(reinterpret_cast<const char*>(text)) + 1;
  if (end - q < 6) return false;
  tagCTRLRSC c;
  c.u16Id = Rd16(p);
  c.u16Class = Rd16(p + 2);
  c.i64X = Rd16(p + 9);
  c.i64Y = Rd16(p + 11);
  c.i64Width = Rd16(p + 13);
  c.i64Height = Rd16(p + 15);
  c.pu8Text = text;
  c.i64Style = Rd32(q);
  c.u16Extra = Rd16(q + 4);
  c.u16BitmapId = 0;
  if (c.u16Class == MFW_CLASS_BITMAPCTRL) {
    if (end - q < 8) return false;
    c.u16BitmapId = Rd16(q + 6);
  }
  *ctrl = c;
  return true;
}

const char* const s_apszTimeZones[MFW_NO_OF_TIMEZONES] = {
    "Universal", "Europe/London", "Europe/Paris", "Europe/Bucharest", "Europe/Helsinki", "Europe/Athens",
};
}  // namespace

void MfwSetFrameworkBlob(const u8* blob) { s_pFrameworkBlob = blob; }
const u8* MfwGetFrameworkBlob() { return s_pFrameworkBlob; }

int MfwGetLanguage() { return s_iLanguage; }

int MfwSetLanguageIndex(int lang) {
  s_iLanguage = (lang >= 0 && lang < MFW_NO_OF_LANGUAGES) ? lang : 0;
  return s_iLanguage;
}

bool MfwNextResource(const u8* blob, tagMRESREC* rec) {
  blob = Blob(blob);
  if (!blob || !rec) return false;
  const u8* end = blob + 4 + Rd32(blob);
  // The next record starts at the previous header plus its full length: for a record at offset 4
  // with length 20, pu8Data is at 13, and 13 - 9 + 20 gives 24. This needs pu8Data and u32Length
  // as the last call left them.
  const u8* p = rec->pu8Data ? rec->pu8Data - MFW_RES_HEADER + rec->u32Length : blob + 4;
  if (p < blob + 4 || p > end || end - p < MFW_RES_HEADER) return false;
  const u32 len = Rd32(p + 5);
  if (len < MFW_RES_HEADER || len > static_cast<u32>(end - p)) return false;
  rec->u16Id = Rd16(p);
  rec->u16Type = Rd16(p + 2);
  rec->u8Language = p[4];
  rec->u32Length = len;
  rec->pu8Data = p + MFW_RES_HEADER;
  rec->u32DataLength = len - MFW_RES_HEADER;
  return true;
}

bool MfwFindResource(const u8* blob, int id, int type, int type2, tagMRESREC* rec) {
  if (!rec) return false;
  tagMRESREC r{};
  while (MfwNextResource(blob, &r)) {
    // The first match in blob order wins, so a record for any language that lies before one for
    // the current language hides it.
    if (r.u16Id == id && (r.u16Type == type || (type2 != 0 && r.u16Type == type2)) &&
        (r.u8Language == MFW_LANG_ANY || r.u8Language == s_iLanguage)) {
      *rec = r;
      return true;
    }
  }
  return false;
}

const u8* MfwLoadStringResource(int id, const u8* blob) { return FindText(id, MRT_STRING, blob); }
const u8* MfwLoadHtmlResource(int id, const u8* blob) { return FindText(id, MRT_HTML, blob); }

int MfwLoadCustomResource(const u8** data, int id, const u8* blob) {
  tagMRESREC rec;
  if (!data || !MfwFindResource(blob, id, MRT_CUSTOM, 0, &rec)) return 0;
  *data = rec.pu8Data;
  return static_cast<int>(rec.u32DataLength);
}

bool MfwLoadDialogResource(tagMDLGRSC* dlg, int id, const u8* blob) {
  tagMRESREC rec;
  DlgBody body;
  if (!dlg || !MfwFindResource(blob, id, MRT_DIALOG, 0, &rec) || !ParseDialog(rec, &body)) return false;
  const u8* p = rec.pu8Data;
  dlg->u16Id = static_cast<u16>(id);
  // The corners are signed 16-bit values, hence the cast before widening: the bytes F6 FF become
  // -10, not 65526.
  dlg->i64Left = static_cast<i16>(Rd16(p));
  dlg->i64Top = static_cast<i16>(Rd16(p + 2));
  dlg->i64Right = static_cast<i16>(Rd16(p + 4));
  dlg->i64Bottom = static_cast<i16>(Rd16(p + 6));
  dlg->i64Style = body.u32Style & 0xFF;
  dlg->pu8Caption = body.pu8Caption;
  // Templates hold at most 51 controls; any beyond the table's room are left out.
  i64 n = 0;
  u32 len = 0;
  for (const u8* c = body.pu8Controls; n < MFW_MAX_DLG_CONTROLS && NextControl(c, body.pu8End, &len);
       c += len) {
    dlg->atEntries[n].u16Id = Rd16(c);
    dlg->atEntries[n].u16Class = Rd16(c + 2);
    dlg->atEntries[n].pWnd = nullptr;
    ++n;
  }
  for (i64 i = n; i < MFW_MAX_DLG_CONTROLS; ++i) dlg->atEntries[i] = tagMDLGENTRY{0, 0, nullptr};
  dlg->i64NoOfControls = n;
  return true;
}

bool MfwLoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId, const u8* blob) {
  tagMRESREC rec;
  DlgBody body;
  if (!ctrl || !MfwFindResource(blob, dlgId, MRT_DIALOG, 0, &rec) || !ParseDialog(rec, &body)) return false;
  u32 len = 0;
  for (const u8* c = body.pu8Controls; NextControl(c, body.pu8End, &len); c += len) {
    // The first control with this id settles the answer: if its record cannot be read, later ones
    // with the same id are not tried.
    if (Rd16(c) == ctrlId) return ReadControl(c, len, ctrl);
  }
  return false;
}

bool MfwGetBitmapResourceName(int id, const u8* blob, char* name, size_t size) {
  tagMRESREC rec;
  if (!name || size == 0 || !MfwFindResource(blob, id, MRT_BITMAP, MRT_BITMAP2, &rec)) return false;
  // From here on a failure leaves an empty name; a missing record has already returned above and
  // leaves the caller's buffer as it was.
  name[0] = 0;
  const u8* file = TextIn(rec.pu8Data, rec.pu8Data + rec.u32DataLength);
  if (!file) return false;
  std::string s = Blob(blob) == s_pFrameworkBlob ? "System/" : "";
  s += reinterpret_cast<const char*>(file);
  // The four characters from the last '.' become ".png".
  const size_t dot = s.rfind('.');
  // A dot followed by a '/' belongs to a directory and is kept: "a.b/icon" stays as it is, while
  // "a/icon.bmp" becomes "a/icon.png".
  if (dot != std::string::npos && s.find('/', dot) == std::string::npos) s.replace(dot, 4, ".png");
  if (s.size() + 1 > size) return false;
  memcpy(name, s.c_str(), s.size() + 1);
  return true;
}

// Named files are stored under this value of their name as record id, so a changed result would no
// longer find them in existing blobs.
u16 MfwCrc16(const u8* data, size_t len) {
  u16 crc = 0xFFFF;
  for (size_t i = 0; i < len; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b)
      crc = (crc & 1) ? static_cast<u16>((crc >> 1) ^ 0x8408) : static_cast<u16>(crc >> 1);
  }
  return crc;
}

const u8* MfwLoadFileServerResource(const char* name, const u8* blob, int* len) {
  if (len) *len = 0;
  if (!name) return nullptr;
  const size_t n = strlen(name);
  const int id = MfwCrc16(reinterpret_cast<const u8*>(name), n);
  blob = Blob(blob);
  if (!blob) return nullptr;
  // Several names may share a CRC: walk on past records whose stored name differs.
  const u8* p = blob + 4;
  const u8* end = p + Rd32(blob);
  // This walk repeats the bounds checks of MfwNextResource but not the language filter of
  // MfwFindResource, so a named file is found whatever language is current.
  while (end - p >= MFW_RES_HEADER) {
    const u32 rlen = Rd32(p + 5);
    if (rlen < MFW_RES_HEADER || rlen > static_cast<u32>(end - p)) break;
    const u8* data = p + MFW_RES_HEADER;
    // The payload must be long enough for the name and its NUL before data[n] is read. The NUL
    // test keeps a name that is only the beginning of the stored one from matching, such as "ab"
    // against "abc".
    if (Rd16(p) == id && Rd16(p + 2) == MRT_FILE && rlen - MFW_RES_HEADER >= n + 1 && data[n] == 0 &&
        memcmp(data, name, n) == 0) {
      // A record of 30 bytes with a 5-character name leaves 30 - 9 - 6 = 15 bytes.
      if (len) *len = static_cast<int>(rlen - MFW_RES_HEADER - (n + 1));
      return data + n + 1;
    }
    p += rlen;
  }
  return nullptr;
}

// The application's accessors try its own blob, then the framework's.
namespace {
const u8* AppBlob(const u8* appBlob) { return appBlob ? appBlob : s_pFrameworkBlob; }
}  // namespace

const u8* MfwAppLoadStringResource(const u8* appBlob, int id) {
  const u8* t = MfwLoadStringResource(id, AppBlob(appBlob));
  return t ? t : MfwLoadStringResource(id, s_pFrameworkBlob);
}

bool MfwAppLoadStringResource(const u8* appBlob, u8* buf, int id, int size) {
  if (!buf || size <= 0) return false;
  const u8* t = MfwAppLoadStringResource(appBlob, id);
  if (!t) {
    buf[0] = 0;
    return false;
  }
  size_t n = strlen(reinterpret_cast<const char*>(t));
  // One byte is kept for the NUL: with size 8 a text of 10 characters is cut to 7, and the call
  // still answers true.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  memcpy(buf, t, n);
  buf[n] = 0;
  return true;
}

const u8* MfwAppLoadHtmlResource(const u8* appBlob, int id) {
  const u8* t = MfwLoadHtmlResource(id, AppBlob(appBlob));
  return t ? t : MfwLoadHtmlResource(id, s_pFrameworkBlob);
}

int MfwAppLoadCustomResource(const u8* appBlob, const u8** data, int id) {
  const int n = MfwLoadCustomResource(data, id, AppBlob(appBlob));
  // An empty record in the application's blob counts as missing here, though *data may already
  // point at it; only a result above 0 makes *data meaningful.
  return n > 0 ? n : MfwLoadCustomResource(data, id, s_pFrameworkBlob);
}

bool MfwAppLoadDialogResource(const u8* appBlob, tagMDLGRSC* dlg, int id) {
  return MfwLoadDialogResource(dlg, id, AppBlob(appBlob)) || MfwLoadDialogResource(dlg, id, s_pFrameworkBlob);
}

bool MfwAppLoadDlgCtrlResource(const u8* appBlob, tagCTRLRSC* ctrl, int dlgId, int ctrlId) {
  return MfwLoadDlgCtrlResource(ctrl, dlgId, ctrlId, AppBlob(appBlob)) ||
         MfwLoadDlgCtrlResource(ctrl, dlgId, ctrlId, s_pFrameworkBlob);
}

const u8* MfwAppFindBitmapBlob(const u8* appBlob, int id) {
  tagMRESREC rec;
  if (MfwFindResource(AppBlob(appBlob), id, MRT_BITMAP, MRT_BITMAP2, &rec)) return AppBlob(appBlob);
  if (MfwFindResource(s_pFrameworkBlob, id, MRT_BITMAP, MRT_BITMAP2, &rec)) return s_pFrameworkBlob;
  return nullptr;
}

// ---- time zone ---------------------------------------------------------------
const char* MfwTimeZoneName(int zone) {
  return (zone >= 0 && zone < MFW_NO_OF_TIMEZONES) ? s_apszTimeZones[zone] : nullptr;
}

int MfwSetSystemTimeZone(int zone) {
  const char* name = MfwTimeZoneName(zone);
  if (!name) return g_SystemTimeZone;
  // The zone name goes straight into the file; the host's script then applies it.
  const std::string text = std::string(name) + "\n";
  if (!HostWriteHostFile("/etc/timezone", text.data(), text.size())) {
    std::fprintf(stderr, "[time] /etc/timezone could not be written: the zone stays %d\n", g_SystemTimeZone);
    return g_SystemTimeZone;
  }
  // Set only after the file has been written, so a refused write leaves the old zone in force. The
  // script's result goes to vSystemReturnHandling and does not change the answer.
  g_SystemTimeZone = zone;
  vSystemReturnHandling(HostRunCommand({"/etc/init.d/timezone.sh"}));
  return g_SystemTimeZone;
}

void MfwHoldSystemTimeZone(int zone) {
  if (MfwTimeZoneName(zone)) g_SystemTimeZone = zone;
}

int MfwGetSystemTimeZone() { return g_SystemTimeZone; }
