#include "MConfigData.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "LDevice.h"
#include "LFlashFile.h"
#include "LTrace.h"
#include "MApplication.h"
#include "MArchive.h"
#include "MCmdTarget.h"
#include "MMessageBox.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {

const int kBacklightFeatures[9] = {BACKLIGHT_MODE,        BACKLIGHT_ON_LEVEL,     BACKLIGHT_OFF_LEVEL,
                                   BACKLIGHT_ON_FADERATE, BACKLIGHT_OFF_FADERATE, BACKLIGHT_OFF_TIMEOUT,
                                   FRAMELIGHT_LEVEL,      FRAMELIGHT_COLOUR,      54};
// Features 1-6 after every load, whatever the file held.
const int kForcedFeatures[6] = {0, 100, 45, 500, 5000, 60};

// The header as a file holds it; which fields exist depends on the version.
struct Header {
  i32 version = 0;
  i32 contrast = 0;
  i32 feature[9] = {};  // 1-6, 50, 52, 54
  i32 touch[4] = {};
  i32 language = 0;
  i32 sound = 0;
  i32 zone = 0;
  i32 clock = 0;
  i32 date = 0;
  bool panel = false;      // family 0x10000
  bool emergency = false;  // family 0x20000
  bool hasFeatures = false;
  bool hasExtraFeatures = false;
  bool hasZone = false;
};

// Reads the header fields of a known version; false for any other version.
bool bReadHeader(MArchive& ar, Header& h) {
  ar.vLoadI32(h.version);
  const i32 v = h.version;
  const i32 family = v & static_cast<i32>(0xFFFF0000);
  h.panel = family == MConfigData::FAMILY_PANEL && v > 0x100FF;
  h.emergency = family == MConfigData::FAMILY_EMERGENCY && v > 0x200FF;
  if (!h.panel && !h.emergency) return false;
  ar.vLoadI32(h.contrast);
  h.hasFeatures = h.emergency || v > 0x101FF;
  h.hasExtraFeatures = h.emergency || v > 0x102FF;
  h.hasZone = h.panel && v >= 0x10400;
  if (h.hasFeatures) {
    for (int i = 0; i < (h.hasExtraFeatures ? 9 : 6); i++) ar.vLoadI32(h.feature[i]);
  } else {
    i32 ignored = 0;
    ar.vLoadI32(ignored);
    ar.vLoadI32(ignored);
  }
  for (i32& t : h.touch) ar.vLoadI32(t);
  ar.vLoadI32(h.language);
  ar.vLoadI32(h.sound);
  if (h.panel) {
    if (h.hasZone) ar.vLoadI32(h.zone);
    ar.vLoadI32(h.clock);
    ar.vLoadI32(h.date);
  }
  return !ar.bFailed();
}

// A trial parse of the archive into a scratch data model: the rows only, no
// setting of the running panel changes.
bool bArchiveParses(MArchive ar, bool emergency) {
  std::unique_ptr<MdimoraAppData> scratch(new MdimoraAppData);
  if (emergency) {
    i32 e = 0;
    return scratch->bSerializeEMRows(ar, e);
  }
  u16 mask = 0;
  scratch->i32SerializeRows(ar, mask);
  return !ar.bFailed();
}

void vApplyBacklight(const Header& h) {
  for (int i = 0; i < (h.hasExtraFeatures ? 9 : 6); i++)
    LCDBacklightSetFeature(kBacklightFeatures[i], h.feature[i]);
  for (int i = 0; i < 6; i++) LCDBacklightSetFeature(kBacklightFeatures[i], kForcedFeatures[i]);
  LCDBacklightOn();
}

// The start options' values and what the stored configuration said.
struct tagRUNHOLD {
  i32 runMode = -1, storedMode = -1;
  i32 runLanguage = -1, storedLanguage = -1;
};
tagRUNHOLD g_tRunHold;

bool bIsOneOf(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (v == s) return true;
  return false;
}

// A save that failed is told in the panel's own message box, never in one
// that stops the loop: the failure posts a message to this target, and the
// box opens in a later pass, over whatever the screen shows then, while the
// loop goes on serving taps, HTTP, the buses and the timers. Failures that
// come before the box is up, or while it is up, are told by that one box.
class SaveFailureTeller : public MCmdTarget {
 public:
  enum : u16 { MSG_TELL = 0x4101 };
  void vFailed(int text) {
    m_iText = text;
    ++m_u32Failed;
    vPostMsg(MSG_TELL, 0, 0);
  }
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override {
    if (msg != MSG_TELL) return MCmdTarget::i64OnMessage(msg, wParam, lParam);
    if (m_bShowing || m_u32Told == m_u32Failed) return 0;
    MApplication* app = theSystem.GetApp();
    const u8* text = app ? app->LoadStringResource(m_iText) : nullptr;
    if (!text) return 0;
    m_u32Told = m_u32Failed;
    m_bShowing = true;
    theSystem.ShowMessageBox(nullptr, text, MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
    m_bShowing = false;
    return 0;
  }

 private:
  int m_iText = MConfigData::IDS_SAVE_FAILED;
  u32 m_u32Failed = 0, m_u32Told = 0;
  bool m_bShowing = false;
};
SaveFailureTeller g_tSaveFailureTeller;

}  // namespace

int MConfigData::i32MapLanguage(int appMode, int index) {
  if (appMode == APPTYPE_EMERGENCY) return bIsOneOf(index, {0, 1, 3, 4, 8, 9}) ? index : 1;
  return bIsOneOf(index, {0, 1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 20, 29, 32}) ? index : 0;
}

void MConfigData::vHoldForThisRun(i32 runMode, i32 storedMode, i32 runLanguage, i32 storedLanguage) {
  g_tRunHold = {runMode, storedMode, runLanguage, storedLanguage};
}

void MConfigData::vTellSaveFailed(int text) { g_tSaveFailureTeller.vFailed(text); }

bool MConfigData::bStore(MdimoraAppData& data) {
  // The stored file already holds what the restart reads: the running
  // configuration is not written over it, and nothing failed.
  if (FlashFile_HeldForRestart()) {
    debugmsg("Save: the stored configuration is kept for the restart, not saved\n");
    return false;
  }
  u8* block = FlashFile_Open(2, 0, nullptr);
  if (!block) return false;
  // The mode and language of a start option are not the panel's own: the
  // file keeps the stored ones until a page chooses another.
  const tagRUNHOLD& hold = g_tRunHold;
  const bool holdMode = hold.runMode >= 0 && static_cast<i32>(data.m_u32ApplicationType) == hold.runMode;
  const bool holdLanguage = hold.runLanguage >= 0 && theSystem.GetLanguage() == hold.runLanguage;
  const u32 runType = data.m_u32ApplicationType;
  if (holdMode) data.m_u32ApplicationType = static_cast<u32>(hold.storedMode);
  MArchive ar(block, FLASH_DATASTORE_SIZE, false);
  ar.vStoreI32(VERSION_WRITTEN);
  ar.vStoreI32(LCDContrastGet());
  for (int f : kBacklightFeatures) ar.vStoreI32(LCDBacklightGetFeature(f));
  int a = 0, b = 0, c = 0, d = 0;
  TouchScreenGetCal(&a, &b, &c, &d);
  for (int t : {a, b, c, d}) ar.vStoreI32(t);
  ar.vStoreI32(holdLanguage ? hold.storedLanguage : theSystem.GetLanguage());
  ar.vStoreI32(GetSystemSoundMode());
  ar.vStoreI32(theSystem.GetSystemTimeZone());
  ar.vStoreI32(GetClockVisibility());
  ar.vStoreI32(GetDateVisibility());
  const bool serialized = data.bSerialize(ar);
  data.m_u32ApplicationType = runType;
  if (!serialized || ar.bFailed()) {
    // Never a cut file: the stored configuration stays as it was, the
    // running one stays in use.
    debugmsg("Save: the configuration is too large to be saved; the stored one is kept\n");
    g_tSaveFailureTeller.vFailed(IDS_SAVE_TOO_LARGE);
    return false;
  }
  const u32 len = static_cast<u32>(ar.u64GetDataSize());
  const bool written = FlashFile_BlockWrite(2, 0, block, len, true) == 1;
  FlashFile_Close(2);
  // The file keeps its old bytes; the data model keeps the changes, which
  // the next save writes whole.
  if (!written) g_tSaveFailureTeller.vFailed(IDS_SAVE_FAILED);
  return written;
}

bool MConfigData::bIsLoadable(const u8* block, u32 size) {
  if (!block || size != FLASH_DATASTORE_SIZE) return false;
  MArchive ar(const_cast<u8*>(block), size, true);
  Header h;
  if (!bReadHeader(ar, h)) return false;
  return bArchiveParses(ar, h.emergency);
}

namespace {
// The block a stored one becomes when edit changes its settings: the header
// as bStore writes it with the values the file holds, then the data model
// read into a scratch copy (the running panel's settings stay as they are)
// and edited. out is all zeros and the result false when the block would not
// be loaded or the edited settings do not fit.
bool bRewrite(const u8* block, u32 size, u8* out, const std::function<void(MdimoraAppData&)>& edit) {
  std::memset(out, 0, FLASH_DATASTORE_SIZE);
  if (!MConfigData::bIsLoadable(block, size)) return false;
  MArchive in(const_cast<u8*>(block), size, true);
  Header h;
  bReadHeader(in, h);
  std::unique_ptr<MdimoraAppData> scratch(new MdimoraAppData);
  if (h.emergency) {
    i32 e = 0;
    scratch->bSerializeEMRows(in, e);
  } else {
    u16 mask = 0;
    scratch->i32SerializeRows(in, mask);
  }
  if (in.bFailed()) return false;
  edit(*scratch);

  MArchive ar(out, FLASH_DATASTORE_SIZE, false);
  ar.vStoreI32(MConfigData::VERSION_WRITTEN);
  ar.vStoreI32(h.contrast);
  for (i32 f : h.feature) ar.vStoreI32(f);
  for (i32 t : h.touch) ar.vStoreI32(t);
  ar.vStoreI32(h.language);
  ar.vStoreI32(h.sound);
  ar.vStoreI32(h.zone);
  ar.vStoreI32(h.clock);
  ar.vStoreI32(h.date);
  if (!scratch->bSerialize(ar) || ar.bFailed()) {
    std::memset(out, 0, FLASH_DATASTORE_SIZE);
    return false;
  }
  // The rest of the block as a written file has it.
  const u32 len = static_cast<u32>(ar.u64GetDataSize());
  std::memset(out + len, 0xFF, FLASH_DATASTORE_SIZE - len);
  return true;
}
}  // namespace

bool MConfigData::bSharedCopy(const u8* block, u32 size, u8* out) {
  return bRewrite(block, size, out, [](MdimoraAppData& d) {
    std::memset(d.m_au8MailPassword, 0, sizeof d.m_au8MailPassword);
    std::memset(d.m_au8BtPIN, 0, sizeof d.m_au8BtPIN);
    d.m_u32PanelPin = 0;
    d.m_u32ConfigPin = 0;
  });
}

bool MConfigData::bRestoredCopy(const u8* block, u32 size, const MdimoraAppData& current, u8* out) {
  if (!bIsLoadable(block, size)) {
    std::memset(out, 0, FLASH_DATASTORE_SIZE);
    return false;
  }
  bool filled = false;
  const bool rewritten = bRewrite(block, size, out, [&current, &filled](MdimoraAppData& d) {
    auto take = [&filled](bool blank, bool set) {
      filled = filled || (blank && set);
      return blank && set;
    };
    if (take(d.m_u32PanelPin == 0, current.m_u32PanelPin != 0)) d.m_u32PanelPin = current.m_u32PanelPin;
    if (take(d.m_u32ConfigPin == 0, current.m_u32ConfigPin != 0)) d.m_u32ConfigPin = current.m_u32ConfigPin;
    if (take(!d.m_au8MailPassword[0], current.m_au8MailPassword[0] != 0))
      std::memcpy(d.m_au8MailPassword, current.m_au8MailPassword, sizeof d.m_au8MailPassword);
    if (take(!d.m_au8BtPIN[0], current.m_au8BtPIN[0] != 0))
      std::memcpy(d.m_au8BtPIN, current.m_au8BtPIN, sizeof d.m_au8BtPIN);
  });
  if (!filled) {
    // Nothing to take over: the block is stored as the stick holds it.
    std::memcpy(out, block, FLASH_DATASTORE_SIZE);
    return true;
  }
  return rewritten;
}

std::string MConfigData::strDeviceNameOf(const u8* block, u32 size) {
  std::string name;
  std::vector<u8> scratch(FLASH_DATASTORE_SIZE);
  bRewrite(block, size, scratch.data(), [&name](MdimoraAppData& d) { name = d.m_au8FriendlyName; });
  return name;
}

MConfigData::Result MConfigData::tLoad(MdimoraAppData& data) {
  u8* block = FlashFile_Open(2, 1, nullptr);
  const i64 size = FlashFile_GetLoadedFileSize(2);
  if (!block || size < 0) return MISSING;
  if (size != FLASH_DATASTORE_SIZE || !bIsLoadable(block, FLASH_DATASTORE_SIZE)) {
    debugmsg("Startup: ConfigData.bin is damaged (%lld bytes); kept aside, the defaults stay\n",
             static_cast<long long>(size));
    FlashFile_KeepAside(2);
    FlashFile_Close(2);
    return DAMAGED;
  }

  MArchive ar(block, FLASH_DATASTORE_SIZE, true);
  Header h;
  bReadHeader(ar, h);
  if (h.emergency) data.m_u32ApplicationType = APPTYPE_EMERGENCY;
  LCDContrastSet(h.contrast);
  if (h.hasFeatures) vApplyBacklight(h);
  TouchScreenSetCal(h.touch[0], h.touch[1], h.touch[2], h.touch[3]);
  if (h.emergency) theSystem.SetLanguage(i32MapLanguage(APPTYPE_EMERGENCY, h.language), false);
  EnableSystemSound(h.sound & 0xFFFF);
  if (h.emergency) {
    data.bSerializeEM(ar);
  } else {
    // A zone the host did not take stays the stored one, so the next save
    // keeps it.
    if (h.hasZone && theSystem.SetSystemTimeZone(h.zone) != h.zone) {
      debugmsg("Load: the host did not take the stored time zone %d\n", h.zone);
      MfwHoldSystemTimeZone(h.zone);
    }
    SetClockVisibility(h.clock);
    SetDateVisibility(h.date);
    data.bSerialize(ar);
    theSystem.SetLanguage(i32MapLanguage(data.m_u32ApplicationType, h.language), false);
  }
  FlashFile_Close(2);
  return LOADED;
}
