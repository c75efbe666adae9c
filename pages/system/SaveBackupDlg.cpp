#include "SaveBackupDlg.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "LDevice.h"
#include "LFile.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LTrace.h"
#include "LUsbStick.h"
#include "MApplication.h"
#include "MConfigData.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MTestBook.h"
#include "MdimoraAppData.h"

namespace {
// A text of the application's blob (the framework's when it has none).
const u8* AppText(int id) {
  MApplication* app = theSystem.GetApp();
  const u8* t = app ? app->LoadStringResource(id) : nullptr;
  return t ? t : MfwText("");
}
const char* const kNames[2] = {"ConfigData.bin", "TestBook.bin"};

// Reads a regular file whole, never through a link; false when it cannot
// be opened as one or holds more than limit bytes.
bool bReadRegularFile(const std::string& path, size_t limit, std::vector<u8>& out, bool* found) {
  FILE* f = OpenStoredFile(path, false, nullptr);
  *found = f != nullptr;
  if (!f) return false;
  out.clear();
  u8 buf[16384];
  bool ok = true;
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (out.size() + n > limit) {
      ok = false;
      break;
    }
    out.insert(out.end(), buf, buf + n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

// Keeps the panel's own file as "<file>.bak" before a restore replaces it;
// true when it was kept or there is none.
bool bKeepBackup(const std::string& local) {
  std::vector<u8> old;
  bool found = false;
  const bool read = bReadRegularFile(local, FLASH_TESTBOOK_BUFFER, old, &found);
  if (!found) return true;
  return read && HostWriteFileAtomic(local + ".bak", old.data(), old.size());
}

}  // namespace

SaveBackupDlg::SaveBackupDlg() : m_i32File(FILE_CONFIGURATION) {}
SaveBackupDlg::~SaveBackupDlg() = default;

const tagPAGECTRL* SaveBackupDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kUsed[] = {
      {IDC_CONFIGURATION, MFW_CLASS_CHECKBOX},
      {IDC_TEST_BOOK, MFW_CLASS_CHECKBOX},
      {IDC_SAVE, MFW_CLASS_BUTTON},
      {IDC_LOAD, MFW_CLASS_BUTTON},
      {MDLG_CANCEL, MFW_CLASS_BUTTON},
  };
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

bool SaveBackupDlg::OnInitDialog() {
  MPageDlg::OnInitDialog();
  m_i32File = FILE_CONFIGURATION;
  SetDlgItemCheck(IDC_CONFIGURATION, true, false);
  SetDlgItemCheck(IDC_TEST_BOOK, false, false);
  // Only an emergency panel keeps a test book.
  MdimoraAppData* data = ptGetAppData();
  if (!data || data->m_u32ApplicationType != APPTYPE_EMERGENCY) EnableDlgItem(IDC_TEST_BOOK, false, false);
  return true;
}

i64 SaveBackupDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* from = reinterpret_cast<MWnd*>(lParam);
  const int id = MfwIsWindowAlive(from) ? from->m_u16Id : -1;
  if (code == NN_CHECKCHANGED && (id == IDC_CONFIGURATION || id == IDC_TEST_BOOK)) {
    SetDlgItemCheck(IDC_CONFIGURATION, id == IDC_CONFIGURATION, true);
    SetDlgItemCheck(IDC_TEST_BOOK, id == IDC_TEST_BOOK, true);
    m_i32File = id - IDC_CONFIGURATION;
    return 0;
  }
  if (code == NN_CLICKED && (id == IDC_SAVE || id == IDC_LOAD)) {
    const int file = GetDlgItemCheck(IDC_CONFIGURATION) ? FILE_CONFIGURATION : FILE_TEST_BOOK;
    if (id == IDC_SAVE && file == FILE_CONFIGURATION) {
      if (MdimoraAppData* data = ptGetAppData()) data->bSaveAll();
    }
    Copy(file, id == IDC_SAVE);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

void SaveBackupDlg::vTell(int stringId, const char* name) {
  const u8* format = AppText(stringId);
  char text[300];
  std::snprintf(text, sizeof text, format ? reinterpret_cast<const char*>(format) : "%s", name);
  theSystem.ShowMessageBox(nullptr, reinterpret_cast<const u8*>(text), MESSAGE_STYLE);
}

int SaveBackupDlg::Copy(int file, bool save) {
  file = file == FILE_TEST_BOOK ? FILE_TEST_BOOK : FILE_CONFIGURATION;
  const char* name = kNames[file];
  const std::string local = (file == FILE_TEST_BOOK ? strTestBookFile : strDataStoreFile).getString();
  LString dir;
  if (!IsUSBStickAvailable(&dir)) {
    vTell(save ? IDS_WRITE_ERROR : IDS_READ_ERROR, name);
    return 0;
  }
  // The file holds every result the book does: what its image kept for it
  // is written first, so the copy on the stick, and the panel's own kept
  // beside a restored one, lack none.
  if (file == FILE_TEST_BOOK) FlashFile_WritePending(1);
  const std::string stick = dir.getString() + name;
  return save ? i32Save(file, name, local, stick) : i32Load(name, local, stick);
}

int SaveBackupDlg::i32Load(const char* name, const std::string& local, const std::string& stick) {
  const bool config = std::strcmp(name, kNames[FILE_CONFIGURATION]) == 0;
  const size_t limit = config ? FLASH_DATASTORE_SIZE : FLASH_TESTBOOK_FILE;
  std::vector<u8> bytes;
  bool found = false;
  const bool read = bReadRegularFile(stick, limit, bytes, &found);
  if (!found) {
    vTell(IDS_NOT_FOUND, name);
    return 0;
  }
  // Only a whole file of its kind, one its own loader takes, replaces the
  // panel's own.
  MTestBook_Varnix book;
  const u32 size = static_cast<u32>(bytes.size());
  const bool valid =
      read && !bytes.empty() &&
      (config ? MConfigData::bIsLoadable(bytes.data(), size) : book.bIsLoadable(bytes.data(), size));
  if (!valid) {
    debugmsg("USB backup: %s on the stick refused (%zu bytes)\n", name, bytes.size());
    vTell(IDS_NOT_A_BACKUP, name);
    return 0;
  }
  if (config) {
    // The stick holds a copy with the secrets blanked: each blank one keeps
    // the panel's own, the rest of the configuration is the stick's.
    MdimoraAppData* data = ptGetAppData();
    std::vector<u8> restored(FLASH_DATASTORE_SIZE);
    if (data &&
        !MConfigData::bRestoredCopy(bytes.data(), static_cast<u32>(bytes.size()), *data, restored.data())) {
      debugmsg("USB backup: %s on the stick cannot take the panel's secrets\n", name);
      vTell(IDS_NOT_A_BACKUP, name);
      return 0;
    }
    if (data) bytes.swap(restored);
  } else if (!bKeepBackup(local)) {
    debugmsg("USB backup: the panel's %s could not be kept as %s.bak\n", name, name);
    MConfigData::vTellSaveFailed(MConfigData::IDS_RESTORE_NOT_SAVED);
    return 0;
  }
  // From here until the restart nothing the running panel saves replaces
  // the restored file.
  // The stick was read; what failed is the save into the panel's home, and
  // it is told as every failed save is.
  if (!FlashFile_WriteForRestart(config ? 2 : 1, bytes.data(), static_cast<u32>(bytes.size()))) {
    MConfigData::vTellSaveFailed(MConfigData::IDS_RESTORE_NOT_SAVED);
    return 0;
  }
  // The host is named after the restored device name, as the next start
  // runs with it (the running panel keeps its own until then).
  // A name the host refused is told; the restore goes on.
  if (config && !MdimoraAppData::bSetHostNameOf(
                    MConfigData::strDeviceNameOf(bytes.data(), static_cast<u32>(bytes.size())).c_str()))
    theSystem.ShowMessageBox(nullptr, MdimoraAppData::IDS_HOST_NAME_NOT_SET,
                             MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
  vTell(IDS_REBOOT, name);
  SysReboot();
  return 0;
}

int SaveBackupDlg::i32Save(int file, const char* name, const std::string& local, const std::string& stick) {
  const size_t limit = file == FILE_CONFIGURATION ? FLASH_DATASTORE_SIZE : FLASH_TESTBOOK_FILE;
  std::vector<u8> bytes;
  bool found = false;
  if (file == FILE_TEST_BOOK && FlashFile_IsWritePending(1)) {
    // Results the file could not take yet are in the book's image alone:
    // the copy is made from it, so the stick holds every result the panel
    // shows.
    const u8* image = FlashFile_Open(1, 0, nullptr);
    bytes.assign(image, image + FLASH_TESTBOOK_FILE);
  } else if (!bReadRegularFile(local, limit, bytes, &found) || bytes.empty()) {
    vTell(IDS_WRITE_ERROR, name);
    return 0;
  }
  if (file == FILE_CONFIGURATION) {
    std::vector<u8> shared(FLASH_DATASTORE_SIZE);
    if (!MConfigData::bSharedCopy(bytes.data(), static_cast<u32>(bytes.size()), shared.data())) {
      vTell(IDS_WRITE_ERROR, name);
      return 0;
    }
    bytes.swap(shared);
  }
  // Neither name on the stick is followed when it is a link, and the stick
  // may be pulled right after the message: its file system is flushed.
  if (!HostWriteFileAtomic(stick, bytes.data(), bytes.size(), 0644, true)) {
    vTell(IDS_WRITE_ERROR, name);
    return 0;
  }
  vTell(IDS_WRITTEN, name);
  return 1;
}
