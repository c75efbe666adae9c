// The USB backup (template 294): copies ConfigData.bin or, on an emergency
// panel, TestBook.bin between the program directory and the USB stick. The
// stick is outside media: its files are opened without following links and
// must be regular files; a file brought back is checked (size, and for the
// configuration its header and archive) and written beside the old one and
// renamed over it before the panel restarts with it, so a bad or cut file
// on the stick changes nothing. The configuration goes to the stick with
// its secrets (SMTP password, PINs) blanked: the configuration in use, also
// when the flash did not take its last save.
#pragma once
#include <string>

#include "MPageDlg.h"

class SaveBackupDlg : public MPageDlg {
 public:
  enum {
    IDD = 294,
    IDC_CONFIGURATION = 1207,
    IDC_TEST_BOOK = 1208,
    IDC_SAVE = 1270,
    IDC_LOAD = 1271,
    FILE_CONFIGURATION = 0,
    FILE_TEST_BOOK = 1,
    IDS_WRITE_ERROR = 20,
    IDS_WRITTEN = 5281,
    IDS_NOT_FOUND = 5285,
    IDS_READ_ERROR = 5286,
    IDS_NOT_A_BACKUP = 7320,
    IDS_REBOOT = 7321,
    // The stick got the stored configuration: the one in use could not be
    // made into a file.
    IDS_STICK_HOLDS_STORED = 7322,
    // A file on the stick that is there but no regular file.
    IDS_NOT_REGULAR = 7323,
    MESSAGE_STYLE = 0x221,
  };

  SaveBackupDlg();
  ~SaveBackupDlg() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // Copies file (FILE_CONFIGURATION or FILE_TEST_BOOK) to the stick (save)
  // or from it (load), telling the user the outcome. 1 when a save
  // succeeded, else 0; a load that took the file asks for the restart.
  int Copy(int file, bool save);

  // The chosen file: 0 the configuration, 1 the test book.
  int m_i32File;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  int i32Load(const char* name, const std::string& local, const std::string& stick);
  int i32Save(int file, const char* name, const std::string& local, const std::string& stick);
  void vTell(int stringId, const char* name);
};
