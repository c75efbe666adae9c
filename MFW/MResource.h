// Resource blobs: strings, bitmap names, dialog templates, HTML pages and
// custom data compiled into the program, found by id, type and language.
// Also the current language index and the host's time zone.
#pragma once
#include <cstddef>

#include "LTypes.h"
#include "MClassCodes.h"

class MWnd;

// Record types of a resource blob.
enum {
  MRT_BITMAP = 1,
  MRT_STRING = 3,
  MRT_DIALOG = 4,
  MRT_HTML = 5,
  MRT_BITMAP2 = 6,
  MRT_CUSTOM = 10,
  MRT_FILE = 15,
};

enum {
  MFW_LANG_ANY = 255,        // language byte of a record valid in every language
  MFW_NO_OF_LANGUAGES = 35,  // language indices 0..34
  MFW_LANG_RUSSIAN = 13,
  MFW_RES_HEADER = 9,  // id, type, language, length
  MFW_MAX_DLG_CONTROLS = 100,
  MFW_NO_OF_TIMEZONES = 6,
};

// The generated blobs (library "resource").
extern const u8 g_au8MfwResource[];
extern const u8 g_au8AppResource[];

// One record found in a blob.
struct tagMRESREC {
  u16 u16Id;
  u16 u16Type;
  u8 u8Language;
  u32 u32Length;      // whole record, header included
  const u8* pu8Data;  // payload
  u32 u32DataLength;  // length - 9
};

// A loaded dialog template: header fields and the control list.
struct tagMDLGENTRY {
  u16 u16Id;
  u16 u16Class;
  MWnd* pWnd;
};
struct tagMDLGRSC {
  u16 u16Id;
  i64 i64Left, i64Top, i64Right, i64Bottom;  // dialog units
  i64 i64Style;                              // low byte of the style word
  const u8* pu8Caption;
  i64 i64NoOfControls;
  tagMDLGENTRY atEntries[MFW_MAX_DLG_CONTROLS];
};

// One loaded control record of a template.
struct tagCTRLRSC {
  u16 u16Id;
  u16 u16Class;
  i64 i64X, i64Y, i64Width, i64Height;  // dialog units
  i64 i64Style;
  u16 u16Extra;
  u16 u16BitmapId;  // class 26 only
  const u8* pu8Text;
};

// ---- blobs and language ------------------------------------------------------
// The framework's blob, searched when a loader is given no blob.
void MfwSetFrameworkBlob(const u8* blob);
const u8* MfwGetFrameworkBlob();

// The current language index (0 until the application sets one).
int MfwGetLanguage();
// Sets the language: 0..34, anything else selects 0. Returns the index now in
// force. Notifying the windows is the system manager's.
int MfwSetLanguageIndex(int lang);

// ---- lookup ------------------------------------------------------------------
// Walks the records of blob (null: the framework's) for the first one with this
// id, with type 'type' or 'type2' (0: only 'type'), in language 255 or the
// current one. The walk stops at a record shorter than its header or one that
// runs past the blob's stated size.
bool MfwFindResource(const u8* blob, int id, int type, int type2, tagMRESREC* rec);
// The records of blob (null: the framework's) one after another, in every
// language: *rec with a null pu8Data asks for the first record, any other
// *rec (as this call filled it) for the one after it. False at the end of
// the walk, which stops where MfwFindResource's does.
bool MfwNextResource(const u8* blob, tagMRESREC* rec);

const u8* MfwLoadStringResource(int id, const u8* blob);
const u8* MfwLoadHtmlResource(int id, const u8* blob);
// Payload length (record length - 9) with *data pointing at it; 0 when missing.
int MfwLoadCustomResource(const u8** data, int id, const u8* blob);
bool MfwLoadDialogResource(tagMDLGRSC* dlg, int id, const u8* blob);
bool MfwLoadDlgCtrlResource(tagCTRLRSC* ctrl, int dlgId, int ctrlId, const u8* blob);
// The file name of bitmap record id as the bitmap loader uses it: "System/"
// before the names of the framework's blob, the extension replaced by ".png".
// False when the record is missing or the name does not fit in size bytes.
bool MfwGetBitmapResourceName(int id, const u8* blob, char* name, size_t size);
// Type-15 named file: the bytes after the stored name, *len their count.
const u8* MfwLoadFileServerResource(const char* name, const u8* blob, int* len);
// CRC-16 with the reflected polynomial 0x8408, start 0xFFFF, no final XOR.
u16 MfwCrc16(const u8* data, size_t len);

// ---- the application's view: its own blob first, then the framework's --------
const u8* MfwAppLoadStringResource(const u8* appBlob, int id);
bool MfwAppLoadStringResource(const u8* appBlob, u8* buf, int id, int size);
const u8* MfwAppLoadHtmlResource(const u8* appBlob, int id);
int MfwAppLoadCustomResource(const u8* appBlob, const u8** data, int id);
bool MfwAppLoadDialogResource(const u8* appBlob, tagMDLGRSC* dlg, int id);
bool MfwAppLoadDlgCtrlResource(const u8* appBlob, tagCTRLRSC* ctrl, int dlgId, int ctrlId);
// Which blob holds bitmap id (application first); null when none.
const u8* MfwAppFindBitmapBlob(const u8* appBlob, int id);

// ---- time zone ---------------------------------------------------------------
extern int g_SystemTimeZone;
// Zones 0..5 are stored, written to the host's /etc/timezone and applied by the
// host's time-zone script; any other value changes nothing, and so does a zone
// whose file the host refused. Returns the zone in force: another than the one
// asked for when it was not taken.
[[nodiscard]] int MfwSetSystemTimeZone(int zone);
// Takes zone 0..5 as the panel's own without writing it to the host (the
// stored zone at start when the host refused its file, so the next save
// keeps it).
void MfwHoldSystemTimeZone(int zone);
int MfwGetSystemTimeZone();
// The zone's name as written to /etc/timezone, null for an unknown zone.
const char* MfwTimeZoneName(int zone);
