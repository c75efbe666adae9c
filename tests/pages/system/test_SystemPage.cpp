// The system page, its USB backup and the application mode dialog on the
// headless host, built from their compiled templates and set by taps: what
// they write into the data model, the stored ConfigData.bin, the host files
// below the host root and the host's command journal (a restart is only
// recorded). The USB stick is a folder below the host root named in the
// fixture's /proc/mounts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigRows.h"
#include "LDevice.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MAppSettingsDlg.h"
#include "MArchive.h"
#include "MComboBox.h"
#include "MConfigData.h"
#include "MKeyCodes.h"
#include "MKeybWnd.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MTestBook.h"
#include "PageFixture.h"
#include "PowerUpConfigPage.h"
#include "SaveBackupDlg.h"
#include "SettingsPageTest.h"
#include "SystemPage.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool JournalHas(const std::string& line) {
  for (const std::string& l : hosttest::JournalLines())
    if (l == line) return true;
  return false;
}

class SystemPages : public SettingsPageTest {
 protected:
  void SetUp() override {
    SettingsPageTest::SetUp();
    ASSERT_TRUE(Data().bSaveAll());
    m_strStored = Config();
  }
  std::string ConfigPath() { return m_home.Path() + "ConfigData.bin"; }
  std::string Config() { return FileText(ConfigPath()); }
  bool Stored() { return Config() != m_strStored; }
  // A stick mounted at /media/sda1 (below the host root); its folder.
  std::string MountStick() {
    const std::string mounts = "/dev/root / ext4 rw 0 0\n/dev/sda1 /media/sda1 vfat rw 0 0\n";
    EXPECT_TRUE(HostWriteHostFile("/proc/mounts", mounts.data(), mounts.size()));
    const std::string dir = HostPath("/media/sda1") + "/";
    ::mkdir(HostPath("/media").c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    return dir;
  }

  // The USB backup dialog by touch: the test book, then Save or Load, the
  // message that follows answered with OK, the dialog left.
  void BackUpTheTestBook(int action) {
    SaveBackupDlg dlg;
    TapId(SaveBackupDlg::IDC_TEST_BOOK);
    TapId(action);
    Answer(MDLG_OK);
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    RunPage(dlg, SaveBackupDlg::IDD);
  }

  // When the next message box shows: its text is kept, then the button is tapped.
  void Answer(int button) {
    Host()
        .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Wait(60)
        .Call([this] {
          auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
          m_vMessages.push_back(box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "");
          SaveScreen("message" + std::to_string(m_vMessages.size()));
        });
    TapId(button);
  }
  // Ends the topmost modal page once the script got there.
  void EndPage() {
    Host().Wait(40).Call([] {
      if (auto* d = dynamic_cast<MDialog*>(theSystem.GetSysModalWnd())) d->EndDialog(MDLG_OK);
    });
  }
  static bool Checked(int id) {
    auto* b = dynamic_cast<MCheckBox*>(ptModalCtrl(id));
    return b && b->GetCheck();
  }
  static bool Shown(int id) { return ptModalCtrl(id) && ptModalCtrl(id)->IsWindowVisible(); }
  static bool Enabled(int id) { return ptModalCtrl(id) && ptModalCtrl(id)->IsWindowEnabled(); }
  static std::string Text(int id) {
    MWnd* w = ptModalCtrl(id);
    return w ? reinterpret_cast<const char*>(w->GetWindowText()) : "<none>";
  }

  std::string m_strStored;
  std::vector<std::string> m_vMessages;
};

// ---- the system page -------------------------------------------------------

TEST_F(SystemPages, ShowsTheVersionsAndSetsNumberingAndRoutingAsRadioGroups) {
  std::snprintf(Data().m_au8VersionText, sizeof Data().m_au8VersionText, "U1 X2 K3 F4");
  Data().m_u32NumberingFromOne = 1;
  Data().m_tDALIMonitorMailbox.m_u16DALIRouting = 7;  // no routing the page knows
  SystemPage page;
  std::string version, system, web;
  bool routingRead = false, offered = false;
  WhenModal(SystemPage::IDD).Wait(60).Call([&] {
    version = Text(SystemPage::IDC_VERSION);
    system = Text(SystemPage::IDC_SYSTEM_VERSION);
    web = Text(SystemPage::IDC_WEB_ADDRESS);
    routingRead = Checked(1003) && !Checked(1004) && !Checked(1005) && !Checked(1006) &&
                  Data().m_tDALIMonitorMailbox.m_u16DALIRouting == 0;
    offered = Shown(SystemPage::IDC_APPLICATION) && Shown(SystemPage::IDC_USB_BACKUP) && Checked(1000) &&
              !Checked(1002);
    SaveScreen("opened");
  });
  TapId(1002);
  TapId(1002);  // a second tap on the checked box keeps it checked
  TapId(1005);
  bool numbering = false, routing = false;
  Host().Wait(40).Call([&] {
    numbering = Checked(1002) && !Checked(1000) && Data().m_u32NumberingFromOne == 0;
    routing = Checked(1005) && !Checked(1003) && !Checked(1004) && !Checked(1006) &&
              Data().m_tDALIMonitorMailbox.m_u16DALIRouting == 2;
  });
  TapId(1006);
  EndPage();
  RunPage(page, SystemPage::IDD);
  EXPECT_TRUE(Host().ScriptDone());
  EXPECT_EQ(version.substr(version.size() - 9), " V1.08.31") << version;
  EXPECT_EQ(system, "U1 X2 K3 F4");
  EXPECT_EQ(web, SystemPage::strWebAddress());
  EXPECT_TRUE(routingRead);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(numbering);
  EXPECT_TRUE(routing);
  EXPECT_EQ(Data().m_tDALIMonitorMailbox.m_u16DALIRouting, 3);
  // The page stores nothing itself: the sheet does when it is left.
  EXPECT_FALSE(Stored());
}

TEST_F(SystemPages, AnEmergencyPanelHasNoNumberingChoice) {
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  SystemPage page;
  bool hidden = false;
  WhenModal(SystemPage::IDD).Wait(60).Call([&] {
    hidden = !Shown(1027) && !Shown(1000) && !Shown(1002) && Shown(1003);
    SaveScreen();
  });
  EndPage();
  RunPage(page, SystemPage::IDD);
  EXPECT_TRUE(hidden);
}

TEST_F(SystemPages, AChangedDeviceNameBecomesTheHostNameWhenThePageCloses) {
  const struct {
    const char* typed;  // null: the name is left as it is
    const char* hostFile;
  } cases[] = {
      {nullptr, nullptr},
      {"Hall 2 / East", "Hall-2-East"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "unchanged");
    NewHost();
    theSystem.SetLanguage(1, false);
    hosttest::ClearJournal();
    std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Panel");
    ASSERT_TRUE(Data().bSaveAll());
    m_strStored = Config();
    ::unlink(HostPath("/etc/hostname").c_str());
    SystemPage page;
    if (c.typed) {
      TapId(SystemPage::IDC_NAME);
      Host().When([] { return theSystem.GetSysModalWnd() == &theSystem.GetKeybWnd(); });
      for (int i = 0; i < 10; ++i) Host().Key(MKEY_BACKSPACE);
      for (const char* p = c.typed; *p; ++p) Host().Key(static_cast<u8>(*p));
      Host().Key(MKEY_RETURN);
      Host().When([] { return theSystem.GetSysModalWnd() != &theSystem.GetKeybWnd(); });
    }
    EndPage();
    RunPage(page, SystemPage::IDD);
    EXPECT_TRUE(Host().ScriptDone());
    if (!c.typed) {
      EXPECT_STREQ(Data().m_au8FriendlyName, "Panel");
      EXPECT_FALSE(Exists(HostPath("/etc/hostname")));
      EXPECT_FALSE(JournalHas("ifup -a"));
      EXPECT_FALSE(Stored());
      continue;
    }
    EXPECT_STREQ(Data().m_au8FriendlyName, c.typed);
    EXPECT_EQ(FileText(HostPath("/etc/hostname")), c.hostFile);
    EXPECT_TRUE(JournalHas("ifdown -a"));
    EXPECT_TRUE(JournalHas("ifup -a"));
    EXPECT_TRUE(Stored());
  }
}

TEST_F(SystemPages, FactoryResetKeepsAnEmergencyPanelAndAsksAboutItsTestBook) {
  const struct {
    const char* name;
    i32 type;
    std::vector<int> answers;  // the buttons tapped in the boxes, in order
    bool reset;
    i32 typeAfter;
    bool testBookGone;
    bool saveFails = false;  // a directory in the place of the new ConfigData.bin
  } cases[] = {
      {"basic, no", APPTYPE_COLOR, {PAGE_ANSWER_NO}, false, APPTYPE_COLOR, false},
      {"colour, yes", APPTYPE_COLOR, {MDLG_YES}, true, APPTYPE_BASIC, false},
      {"emergency, keep the test book",
       APPTYPE_EMERGENCY,
       {MDLG_YES, PAGE_ANSWER_NO},
       true,
       APPTYPE_EMERGENCY,
       false},
      {"emergency, delete the test book",
       APPTYPE_EMERGENCY,
       {MDLG_YES, MDLG_YES},
       true,
       APPTYPE_EMERGENCY,
       true},
      // The failure is told and nothing restarts: the panel runs on the
      // factory settings, the stored file keeps its bytes.
      {"colour, yes, the save fails", APPTYPE_COLOR, {MDLG_YES, MDLG_OK}, true, APPTYPE_BASIC, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    Data().m_u32ApplicationType = c.type;
    Data().m_u32NumberingFromOne = 1;
    ASSERT_TRUE(Data().bSaveAll());
    m_strStored = Config();
    const std::string book = m_home.Write("TestBook.bin", "book");
    std::remove(HostPath("/etc/hostname").c_str());
    if (c.saveFails) {
      ASSERT_EQ(::mkdir((ConfigPath() + ".new").c_str(), 0755), 0);
    }
    SystemPage page;
    TapId(SystemPage::IDC_FACTORY_RESET);
    for (int a : c.answers) Answer(a);
    EndPage();
    RunPage(page, SystemPage::IDD);
    if (c.saveFails) ::rmdir((ConfigPath() + ".new").c_str());
    EXPECT_EQ(m_vMessages.size(), c.answers.size());
    if (c.saveFails && !m_vMessages.empty()) {
      // The reset is in use but not stored, and the panel did not restart.
      EXPECT_EQ(
          m_vMessages.back(),
          "The factory settings could not be saved, so the panel does not restart. The stored "
          "configuration is kept; the factory settings stay in use and are saved with the next change.");
    }
    EXPECT_EQ(Data().m_u32ApplicationType, c.typeAfter);
    EXPECT_EQ(Data().m_u32NumberingFromOne, c.reset ? 0 : 1);
    EXPECT_EQ(hosttest::RebootRequested(), c.reset && !c.saveFails);
    EXPECT_EQ(Stored(), c.reset && !c.saveFails);
    EXPECT_EQ(Exists(book), !c.testBookGone);
    // The host name follows the factory device name.
    EXPECT_EQ(FileText(HostPath("/etc/hostname")), c.reset ? "Vantor" : "");
    if (c.reset && !c.saveFails) {
      // What the panel starts with after the restart.
      const std::string stored = Config();
      std::vector<u8> block(stored.begin(), stored.end());
      EXPECT_TRUE(MConfigData::bIsLoadable(block.data(), static_cast<u32>(block.size())));
    }
  }
}

// ---- the application mode dialog --------------------------------------------

TEST_F(SystemPages, ApplicationModeChangesTheTypeOnlyAfterTheQuestionAndRestarts) {
  const struct {
    const char* name;
    i32 stored;
    int openRow;
    int pickRow;    // -1: OK on the row it opened with
    int boxAnswer;  // 0: no question expected
    i32 typeAfter;
    bool saveFails = false;  // told in a second box; nothing restarts
  } cases[] = {
      {"unknown type opens as BASIC and OK asks", 5, 0, -1, MDLG_CANCEL, 5},
      {"same row again", APPTYPE_COLOR, 1, 1, 0, APPTYPE_COLOR},
      {"cancelled in the box", APPTYPE_BASIC, 0, 2, MDLG_CANCEL, APPTYPE_BASIC},
      {"changed", APPTYPE_BASIC, 0, 3, MDLG_OK, APPTYPE_EMERGENCY},
      {"changed, the save fails", APPTYPE_BASIC, 0, 3, MDLG_OK, APPTYPE_BASIC, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    Data().m_u32ApplicationType = c.stored;
    ASSERT_TRUE(Data().bSaveAll());
    m_strStored = Config();
    SystemPage page;
    int opened = -1;
    TapId(SystemPage::IDC_APPLICATION);
    WhenModal(MAppSettingsDlg::IDD).Wait(60).Call([&] {
      auto* d = dynamic_cast<MAppSettingsDlg*>(theSystem.GetSysModalWnd());
      opened = d->GetDlgItemSelectedItem(MAppSettingsDlg::IDC_TYPES);
      SaveScreen("opened");
    });
    if (c.pickRow >= 0) {
      PickRow(MAppSettingsDlg::IDC_TYPES, c.pickRow);
      Host().Wait(40).Call([this] { SaveScreen("picked"); });
    }
    if (c.saveFails) {
      ASSERT_EQ(::mkdir((ConfigPath() + ".new").c_str(), 0755), 0);
    }
    TapIdOf(MAppSettingsDlg::IDD, MDLG_OK);
    if (c.boxAnswer) Answer(c.boxAnswer);
    if (c.saveFails) Answer(MDLG_OK);
    bool closed = false;
    Host().Wait(40).Call(
        [&] { closed = theSystem.GetSysModalWnd() == &page || hosttest::RebootRequested(); });
    EndPage();
    RunPage(page, SystemPage::IDD);
    if (c.saveFails) ::rmdir((ConfigPath() + ".new").c_str());
    EXPECT_EQ(opened, c.openRow);
    EXPECT_TRUE(closed || hosttest::RebootRequested());
    EXPECT_EQ(m_vMessages.size(), (c.boxAnswer ? 1u : 0u) + (c.saveFails ? 1u : 0u));
    // The mode stays the old one, and the box says so.
    if (c.saveFails && !m_vMessages.empty()) {
      EXPECT_EQ(m_vMessages.back(),
                "The application was not changed: the configuration could not be saved. The stored "
                "configuration is kept.");
    }
    EXPECT_EQ(Data().m_u32ApplicationType, c.typeAfter);
    const bool changed = c.typeAfter != c.stored;
    EXPECT_EQ(hosttest::RebootRequested(), changed);
    EXPECT_EQ(Stored(), changed);
  }
}

TEST_F(SystemPages, ThePowerUpButtonOpensTheActionDialogAndOkStoresTheChoice) {
  struct {
    const char* name;
    int button;
    i32 action;  // in the data model and ConfigData.bin afterwards
  } cases[] = {
      {"MAX on OK is stored", MDLG_OK, 2},
      {"Cancel keeps the stored action", MDLG_CANCEL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    Data().m_u32PowerUpAction = 0;
    ASSERT_TRUE(Data().bSaveAll());
    m_strStored = Config();
    SystemPage page;
    TapId(SystemPage::IDC_POWER_UP);
    WhenModal(POWERUP_TEMPLATE).Wait(60).Call([this] { SaveScreen("power-up"); });
    TapIdOf(POWERUP_TEMPLATE, POWERUP_MAX);
    TapIdOf(POWERUP_TEMPLATE, c.button);
    WhenModal(SystemPage::IDD);
    EndPage();
    RunPage(page, SystemPage::IDD);
    EXPECT_EQ(Data().m_u32PowerUpAction, c.action);
    EXPECT_EQ(Stored(), c.button == MDLG_OK);
    const auto loaded = ptLoadedRows(Config());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_u32PowerUpAction, c.action);
  }
}

// ---- the USB backup ---------------------------------------------------------

TEST_F(SystemPages, BackupWithoutAStickOrFileTellsSoAndChangesNothing) {
  const struct {
    const char* name;
    bool stick;
    int button;
    const char* message;
  } cases[] = {
      {"save, no stick", false, SaveBackupDlg::IDC_SAVE, "Error writing to the USB memory stick!"},
      {"load, no stick", false, SaveBackupDlg::IDC_LOAD, "USB drive read error on file ConfigData.bin."},
      {"load, no file", true, SaveBackupDlg::IDC_LOAD, "Unable to find file ConfigData.bin on USB drive."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    ::unlink(HostPath("/proc/mounts").c_str());
    if (c.stick) MountStick();
    SaveBackupDlg dlg;
    TapId(c.button);
    Answer(MDLG_OK);
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    EXPECT_EQ(RunPage(dlg, SaveBackupDlg::IDD), MDLG_CANCEL);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0], c.message);
    EXPECT_TRUE(Config() == m_strStored);
    EXPECT_FALSE(hosttest::RebootRequested());
  }
}

// A FIFO, a link or a stale file named like the temporary file of a save,
// on the panel or on the stick, is removed and never followed or waited on:
// the backup's save writes both files, the panel's with the owner's rights
// only, and what a link named stays as it was.
TEST_F(SystemPages, WhatLiesUnderATemporaryFilesNameIsNeverFollowedNorWaitedOn) {
  const struct {
    const char* name;
    std::function<void(const std::string&, const std::string&)> put;  // temporary file, link target
  } kinds[] = {
      {"fifo", [](const std::string& tmp, const std::string&) { ASSERT_EQ(::mkfifo(tmp.c_str(), 0666), 0); }},
      {"link", [](const std::string& tmp,
                  const std::string& target) { ASSERT_EQ(::symlink(target.c_str(), tmp.c_str()), 0); }},
      {"stale file",
       [](const std::string& tmp, const std::string&) {
         std::ofstream(tmp) << "left over";
         ::chmod(tmp.c_str(), 0666);
       }},
  };
  ::alarm(60);  // a save that waits on a FIFO ends the binary instead of hanging it
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    const std::string stick = MountStick();
    const std::string target = m_home.Write(std::string("target-") + k.name, "not the panel's");
    ::chmod(target.c_str(), 0644);
    for (const std::string& tmp : {ConfigPath() + ".new", stick + "ConfigData.bin.new"}) {
      ::unlink(tmp.c_str());
      k.put(tmp, target);
    }
    std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Saved %s", k.name);
    SaveBackupDlg dlg;
    TapId(SaveBackupDlg::IDC_SAVE);
    Answer(MDLG_OK);
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    RunPage(dlg, SaveBackupDlg::IDD);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0],
              "The file 'ConfigData.bin' has been written to the USB memory stick successfully.");
    EXPECT_EQ(FileText(target), "not the panel's");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::lstat(ConfigPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(Config().find(std::string("Saved ") + k.name), std::string::npos);
    EXPECT_NE(FileText(stick + "ConfigData.bin").find(std::string("Saved ") + k.name), std::string::npos);
    for (const std::string& tmp : {ConfigPath() + ".new", stick + "ConfigData.bin.new"})
      EXPECT_FALSE(Exists(tmp)) << tmp;
  }
  ::alarm(0);
}

TEST_F(SystemPages, SavedConfigurationGoesToTheStickWithItsSecretsBlanked) {
  const std::string stick = MountStick();
  tagMailSettings mail = Data().tGetMailSettings();
  mail.strPassword = "smtp-secret";
  Data().vSetMailSettings(mail);
  Data().m_u32PanelPin = 4711;
  Data().m_u32ConfigPin = 815;
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Hall 2");
  SystemPage page;
  TapId(SystemPage::IDC_USB_BACKUP);
  WhenModal(SaveBackupDlg::IDD).Wait(60).Call([this] { SaveScreen("backup"); });
  TapId(SaveBackupDlg::IDC_SAVE);
  Answer(MDLG_OK);
  TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
  EndPage();
  RunPage(page, SystemPage::IDD);
  ASSERT_EQ(m_vMessages.size(), 1u);
  EXPECT_EQ(m_vMessages[0],
            "The file 'ConfigData.bin' has been written to the USB memory stick successfully.");
  EXPECT_TRUE(JournalHas("sync"));
  // The stored configuration keeps its secrets; the stick's copy has none.
  const std::string copy = FileText(stick + "ConfigData.bin");
  ASSERT_EQ(copy.size(), static_cast<size_t>(FLASH_DATASTORE_SIZE));
  EXPECT_EQ(copy.find("smtp-secret"), std::string::npos);
  EXPECT_NE(copy.find("Hall 2"), std::string::npos);
  EXPECT_NE(Config().find("smtp-secret"), std::string::npos);
  const auto loaded = ptLoadedRows(copy);
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(loaded->m_au8FriendlyName, "Hall 2");
  EXPECT_EQ(loaded->m_u32PanelPin, 0);
  EXPECT_EQ(loaded->m_u32ConfigPin, 0);
  EXPECT_STREQ(loaded->m_au8MailPassword, "");
  EXPECT_FALSE(Exists(stick + "ConfigData.bin.new"));
}

// A configuration in use that no longer fits its file (a sequence of
// thousands of events): the save says so, and the stick gets the stored
// configuration, which the box names plainly as the one without the changes;
// it is never said to be written as the one in use.
TEST_F(SystemPages, AConfigurationTooLargeToStoreLeavesTheStoredOneOnTheStickAndSaysSo) {
  const std::string stick = MountStick();
  theSystem.SetLanguage(1, false);
  Sequence& s = Data().m_atUserSequence[5];
  for (int i = 0; i < 8000; i++) s.bAddEntry(i, 1, 0, EVENT_SCENE, 0, false);
  SaveBackupDlg dlg;
  TapId(SaveBackupDlg::IDC_SAVE);
  Answer(MDLG_OK);
  Answer(MDLG_OK);
  TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
  RunPage(dlg, SaveBackupDlg::IDD);
  EXPECT_EQ(m_vMessages,
            (std::vector<std::string>{
                "The configuration is too large to be saved. The stored configuration is kept; the "
                "changes stay in use until the panel is restarted.",
                "The configuration in use could not be written to the USB memory stick. The file "
                "'ConfigData.bin' on it holds the stored configuration, without the changes that "
                "could not be saved."}));
  EXPECT_TRUE(Config() == m_strStored);
  const auto loaded = ptLoadedRows(FileText(stick + "ConfigData.bin"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->m_atUserSequence[5].i32GetNumberOfEntries(), 0);
}

TEST_F(SystemPages, LoadedConfigurationReplacesTheStoredOneAndRestarts) {
  const std::string stick = MountStick();
  // The backup: another panel's configuration.
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Other panel");
  ASSERT_TRUE(Data().bSaveAll());
  const std::string backup = Config();
  ASSERT_TRUE(HostWriteFileAtomic(stick + "ConfigData.bin", backup.data(), backup.size()));
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "This panel");
  ASSERT_TRUE(Data().bSaveAll());
  m_strStored = Config();
  ASSERT_NE(m_strStored, backup);

  SaveBackupDlg dlg;
  TapId(SaveBackupDlg::IDC_LOAD);
  Answer(MDLG_OK);
  RunPage(dlg, SaveBackupDlg::IDD);
  ASSERT_EQ(m_vMessages.size(), 1u);
  EXPECT_EQ(m_vMessages[0], "Reboot.");
  EXPECT_TRUE(Config() == backup);
  EXPECT_TRUE(hosttest::RebootRequested());
  EXPECT_FALSE(Exists(ConfigPath() + ".new"));
  // Nothing the program still does after the restart was asked overwrites it.
  EXPECT_FALSE(Data().bSaveAll());
  EXPECT_TRUE(Config() == backup);
}

// The stick is read, but the home cannot take the restored file (a directory
// in the place of the new file): the box tells the failed save, not a bad
// stick; the stored file keeps its bytes and nothing restarts.
TEST_F(SystemPages, ARestoreThatCannotBeSavedOnThePanelIsToldAsAFailedSave) {
  const std::string stick = MountStick();
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Other panel");
  ASSERT_TRUE(Data().bSaveAll());
  const std::string backup = Config();
  ASSERT_TRUE(HostWriteFileAtomic(stick + "ConfigData.bin", backup.data(), backup.size()));
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "This panel");
  ASSERT_TRUE(Data().bSaveAll());
  m_strStored = Config();
  ASSERT_EQ(::mkdir((ConfigPath() + ".new").c_str(), 0755), 0);

  SaveBackupDlg dlg;
  TapId(SaveBackupDlg::IDC_LOAD);
  Answer(MDLG_OK);
  TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
  RunPage(dlg, SaveBackupDlg::IDD);
  ::rmdir((ConfigPath() + ".new").c_str());
  ASSERT_EQ(m_vMessages.size(), 1u);
  EXPECT_EQ(m_vMessages[0],
            "The backup could not be saved on the panel. The stored file is kept; nothing was restored.");
  EXPECT_TRUE(Config() == m_strStored);
  EXPECT_FALSE(hosttest::RebootRequested());
}

// From the moment the restored file is written, while "Reboot." is open and
// after, no save of the running panel replaces it (the sequence state a
// remote action or the sequencer stores, a page's own save), none tells of
// a failure, and the file is the owner's alone, as every save leaves it.
std::vector<std::string> g_vPlatformBoxes;
int RecordPlatformBox(const char* text) {
  g_vPlatformBoxes.push_back(text);
  return 1;
}

TEST_F(SystemPages, WhileTheRestartIsDueNoSaveReplacesTheRestoredConfiguration) {
  const struct {
    const char* name;
    std::function<void(MdimoraAppData&)> save;
  } savers[] = {
      {"sequence started and its state stored",
       [](MdimoraAppData& d) {
         d.m_tSequencer.StartSequence(APP_ACTIVE_SEQUENCE, -1);
         d.vStoreSequenceState(true);
       }},
      // What a save returns is not looked at here: the file and the boxes are.
      {"a page's save", [](MdimoraAppData& d) { (void)d.bSaveAll(); }},
  };
  vSetMessageBoxHook(RecordPlatformBox);
  for (const auto& c : savers) {
    SCOPED_TRACE(c.name);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    g_vPlatformBoxes.clear();
    const std::string stick = MountStick();
    std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "From the stick");
    ASSERT_TRUE(Data().bSaveAll());
    const std::string backup = Config();
    ASSERT_TRUE(HostWriteFileAtomic(stick + "ConfigData.bin", backup.data(), backup.size()));
    std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Running");
    ASSERT_TRUE(Data().bSaveAll());
    ::chmod(ConfigPath().c_str(), 0644);  // as an older build left it

    SaveBackupDlg dlg;
    TapId(SaveBackupDlg::IDC_LOAD);
    Host()
        .When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Call([this, &c] { c.save(Data()); });
    Answer(MDLG_OK);
    RunPage(dlg, SaveBackupDlg::IDD);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0], "Reboot.");
    EXPECT_TRUE(hosttest::RebootRequested());
    c.save(Data());  // and once more before the process ends
    EXPECT_TRUE(Config() == backup);
    EXPECT_TRUE(g_vPlatformBoxes.empty()) << g_vPlatformBoxes[0];
    struct stat st {};
    ASSERT_EQ(::stat(ConfigPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // What the restart reads.
    const auto loaded = ptLoadedRows(Config());
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->m_au8FriendlyName, "From the stick");
    // The host is named after it already; the running panel keeps its name.
    EXPECT_EQ(FileText(HostPath("/etc/hostname")), "From-the-stick");
    EXPECT_STREQ(Data().m_au8FriendlyName, "Running");
  }
  vSetMessageBoxHook(nullptr);
}

TEST_F(SystemPages, RestoringTheStickCopyKeepsThePanelsPinsAndMailPassword) {
  const std::string stick = MountStick();
  // The stick's copy, written by the panel itself: its secrets are blanked.
  tagMailSettings mail = Data().tGetMailSettings();
  mail.strPassword = "old-secret";
  Data().vSetMailSettings(mail);
  Data().m_u32PanelPin = 1111;
  Data().m_u32ConfigPin = 2222;
  std::snprintf(Data().m_au8BtPIN, sizeof Data().m_au8BtPIN, "9999");
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Backed up");
  {
    SaveBackupDlg dlg;
    TapId(SaveBackupDlg::IDC_SAVE);
    Answer(MDLG_OK);
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    RunPage(dlg, SaveBackupDlg::IDD);
  }
  ASSERT_EQ(FileText(stick + "ConfigData.bin").find("old-secret"), std::string::npos);
  // The panel's secrets change after the backup; its name changes too.
  mail.strPassword = "new-secret";
  Data().vSetMailSettings(mail);
  Data().m_u32PanelPin = 4711;
  Data().m_u32ConfigPin = 815;
  std::snprintf(Data().m_au8BtPIN, sizeof Data().m_au8BtPIN, "1234");
  std::snprintf(Data().m_au8FriendlyName, sizeof Data().m_au8FriendlyName, "Renamed");
  ASSERT_TRUE(Data().bSaveAll());

  SaveBackupDlg dlg;
  TapId(SaveBackupDlg::IDC_LOAD);
  Answer(MDLG_OK);
  RunPage(dlg, SaveBackupDlg::IDD);
  ASSERT_EQ(m_vMessages.size(), 2u);
  EXPECT_EQ(m_vMessages[1], "Reboot.");
  EXPECT_TRUE(hosttest::RebootRequested());
  // The stored file: the stick's settings with the panel's current secrets.
  const auto loaded = ptLoadedRows(Config());
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(loaded->m_au8FriendlyName, "Backed up");
  EXPECT_EQ(loaded->m_u32PanelPin, 4711);
  EXPECT_EQ(loaded->m_u32ConfigPin, 815);
  EXPECT_STREQ(loaded->m_au8BtPIN, "1234");
  EXPECT_EQ(loaded->tGetMailSettings().strPassword, "new-secret");
}

TEST_F(SystemPages, ABadBackupOnTheStickIsRefusedAndTheStoredConfigurationStays) {
  std::string garbage(FLASH_DATASTORE_SIZE, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
  const struct {
    const char* name;
    std::string content;  // empty: a link to a file outside the stick
  } cases[] = {
      {"truncated", m_strStored.substr(0, 1000)},
      {"one byte short", m_strStored.substr(0, m_strStored.size() - 1)},
      {"too long", m_strStored + "x"},
      {"garbage", garbage},
      {"empty", std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    const std::string stick = MountStick();
    std::ofstream(stick + "ConfigData.bin", std::ios::binary | std::ios::trunc) << c.content;
    SaveBackupDlg dlg;
    TapId(SaveBackupDlg::IDC_LOAD);
    Answer(MDLG_OK);
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    EXPECT_EQ(RunPage(dlg, SaveBackupDlg::IDD), MDLG_CANCEL);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0],
              "The file ConfigData.bin on the USB drive is not a valid backup. Nothing was changed.");
    EXPECT_TRUE(Config() == m_strStored);
    EXPECT_FALSE(hosttest::RebootRequested());
  }
}

TEST_F(SystemPages, LinksOnTheStickAreNeverFollowed) {
  const std::string stick = MountStick();
  // A valid configuration outside the stick, reached through a link on it.
  const std::string outside = m_home.Write("outside/ConfigData.bin", m_strStored);
  ASSERT_EQ(::symlink(outside.c_str(), (stick + "ConfigData.bin").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (stick + "ConfigData.bin.new").c_str()), 0);
  SaveBackupDlg dlg;
  TapId(SaveBackupDlg::IDC_LOAD);
  Answer(MDLG_OK);
  TapId(SaveBackupDlg::IDC_SAVE);
  Answer(MDLG_OK);
  TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
  RunPage(dlg, SaveBackupDlg::IDD);
  ASSERT_EQ(m_vMessages.size(), 2u);
  EXPECT_EQ(m_vMessages[0],
            "The file ConfigData.bin on the USB drive is not a regular file (a link, a folder or a device). "
            "Nothing was changed.");
  EXPECT_FALSE(hosttest::RebootRequested());
  // The save replaced the link by a file of its own; the linked file is as it was.
  EXPECT_EQ(m_vMessages[1],
            "The file 'ConfigData.bin' has been written to the USB memory stick successfully.");
  struct stat st {};
  ASSERT_EQ(::lstat((stick + "ConfigData.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_TRUE(FileText(outside) == m_strStored);
}

TEST_F(SystemPages, OnlyAnEmergencyPanelBacksUpItsTestBook) {
  const struct {
    i32 type;
    bool offered;
  } cases[] = {{APPTYPE_BASIC, false}, {APPTYPE_EMERGENCY, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    const std::string stick = MountStick();
    ::unlink((stick + "TestBook.bin").c_str());
    Data().m_u32ApplicationType = c.type;
    const std::string book(FLASH_TESTBOOK_FILE, 'b');
    m_home.Write("TestBook.bin", book);
    SaveBackupDlg dlg;
    bool enabled = false;
    WhenModal(SaveBackupDlg::IDD).Wait(60).Call([&] { enabled = Enabled(SaveBackupDlg::IDC_TEST_BOOK); });
    TapId(SaveBackupDlg::IDC_TEST_BOOK);
    TapId(SaveBackupDlg::IDC_SAVE);
    Answer(MDLG_OK);
    TapIdOf(SaveBackupDlg::IDD, MDLG_CANCEL);
    RunPage(dlg, SaveBackupDlg::IDD);
    EXPECT_EQ(enabled, c.offered);
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(dlg.m_i32File, c.offered ? 1 : 0);
    EXPECT_EQ(Exists(stick + "TestBook.bin"), c.offered);
    if (c.offered) {
      EXPECT_EQ(FileText(stick + "TestBook.bin"), book);
    }
  }
}

// A test book whose newest results wait in memory (TestBook.bin could not be
// replaced) goes to the stick with them: the copy is the book the panel
// shows, not the file behind it.
TEST_F(SystemPages, ATestBookWhoseResultsWaitGoesToTheStickWithThem) {
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  theSystem.SetLanguage(1, false);
  m_vMessages.clear();
  const std::string stick = MountStick();
  ::unlink((stick + "TestBook.bin").c_str());
  const std::string old(FLASH_TESTBOOK_FILE, 'o');
  m_home.Write("TestBook.bin", old);
  ASSERT_NE(FlashFile_Open(1, 1, nullptr), nullptr);
  ASSERT_EQ(::mkdir(m_home.File("TestBook.bin.new").c_str(), 0755), 0);
  const std::string record(64, 'r');
  ASSERT_EQ(FlashFile_BlockWrite(1, 4096, reinterpret_cast<const u8*>(record.data()),
                                 static_cast<u32>(record.size()), false),
            FLASH_WRITE_KEPT);
  BackUpTheTestBook(SaveBackupDlg::IDC_SAVE);
  ASSERT_EQ(m_vMessages.size(), 1u);
  EXPECT_EQ(m_vMessages[0], "The file 'TestBook.bin' has been written to the USB memory stick successfully.");
  std::string shown = old;
  shown.replace(4096, record.size(), record);
  EXPECT_TRUE(FileText(stick + "TestBook.bin") == shown);
  EXPECT_TRUE(FileText(m_home.File("TestBook.bin")) == old);
  ASSERT_EQ(::rmdir(m_home.File("TestBook.bin.new").c_str()), 0);
  EXPECT_EQ(FlashFile_WritePending(1), 1);
}

// A test book comes back from the stick only when the book's own loader takes
// it; the book it replaces is kept beside it as TestBook.bin.bak.
TEST_F(SystemPages, ATestBookIsRestoredOnlyWhenItsLoaderTakesItAndTheReplacedOneIsKept) {
  Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
  const std::string stick = MountStick();
  const std::string local = m_home.Path() + "TestBook.bin";
  auto store = [this](u8 device) {
    TestEntry e;
    e.u8Kind = 2;
    e.u8Device = device;
    ASSERT_TRUE(Data().m_tTestBook.bStore(&e));
  };
  auto tapLoad = [this] {
    hosttest::Reset();
    NewHost();
    theSystem.SetLanguage(1, false);
    m_vMessages.clear();
    BackUpTheTestBook(SaveBackupDlg::IDC_LOAD);
  };

  // The backup: the panel's book with two results, saved by touch.
  store(1);
  store(65);
  BackUpTheTestBook(SaveBackupDlg::IDC_SAVE);
  const std::string backup = FileText(stick + "TestBook.bin");
  ASSERT_EQ(backup.size(), static_cast<size_t>(FLASH_TESTBOOK_FILE));
  // Since then the panel recorded a third result.
  store(2);
  const std::string panels = FileText(local);
  ASSERT_NE(panels, backup);

  const size_t second = MTestBook::kBlockSize + MTestBook::kBlockHeaderSize + sizeof(TestEntry);
  std::string badSize = backup;
  badSize[second + 8] = 45;  // the second result's size
  std::string badLink = backup;
  badLink[second + 4] = 40;  // the second result's link to the first
  std::string badType = backup;
  badType[second + 2] = 0x7F;  // the second result's type
  std::string overGarbage(FLASH_TESTBOOK_FILE, 'n');
  overGarbage.replace(0, MTestBook::kFileHeaderSize, backup, 0, MTestBook::kFileHeaderSize);
  const struct {
    const char* what;
    std::string content;
  } refused[] = {
      {"a book-sized file of junk", std::string(FLASH_TESTBOOK_FILE, 'n')},
      {"100 bytes of junk", std::string(100, 'n')},
      {"one byte short", backup.substr(0, backup.size() - 1)},
      {"one byte too long", backup + "x"},
      {"a record of a broken size", badSize},
      {"a record with a broken link", badLink},
      {"a record of no known type", badType},
      {"junk behind a file header", overGarbage},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    std::ofstream(stick + "TestBook.bin", std::ios::binary | std::ios::trunc) << c.content;
    tapLoad();
    ASSERT_EQ(m_vMessages.size(), 1u);
    EXPECT_EQ(m_vMessages[0],
              "The file TestBook.bin on the USB drive is not a valid backup. Nothing was changed.");
    EXPECT_TRUE(FileText(local) == panels);
    EXPECT_FALSE(Exists(local + ".bak"));
    EXPECT_FALSE(hosttest::RebootRequested());
  }

  std::ofstream(stick + "TestBook.bin", std::ios::binary | std::ios::trunc) << backup;
  tapLoad();
  ASSERT_EQ(m_vMessages.size(), 1u);
  EXPECT_EQ(m_vMessages[0], "Reboot.");
  EXPECT_TRUE(hosttest::RebootRequested());
  EXPECT_TRUE(FileText(local) == backup);
  EXPECT_TRUE(FileText(local + ".bak") == panels);
  // The next start takes the restored book as it is: its two results.
  auto restarted = std::make_unique<MdimoraAppData>();
  restarted->bInit();
  EXPECT_EQ(restarted->m_tTestBook.i32GetNumberOfEntries(TESTBOOK_TESTENTRY), 2);
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "");
  EXPECT_TRUE(FileText(local) == backup);
}

}  // namespace
