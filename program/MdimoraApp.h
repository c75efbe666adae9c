// The panel's application object: the one object the window framework asks
// for at start. It holds the main windows and the data model by value and
// brings the panel from an empty process to a running main window with both
// DALI buses open, the configuration loaded and the HTTP server listening.
#pragma once
#include "MApplication.h"
#include "MHelpWnd.h"
#include "MVarnixWnd.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"

class MdimoraApp : public MApplication {
 public:
  enum {
    MAIN_WINDOW_ID = 123,
    HELP_WINDOW_ID = 5176,
    IDLE_TIMEOUT_MS = 120000,
    MSG_START_TODAYS_PROGRAM = 1501,
    // Posted at start when a stored file was found damaged and kept aside:
    // the installer is told in the first pass, over the main window.
    MSG_TELL_KEPT_ASIDE = 1502,
    SCREEN_SAVER_ID = 1,
    IDS_CONFIG_KEPT_ASIDE = 7330,
    IDS_TEST_BOOK_KEPT_ASIDE = 7331,
    IDS_TEST_STATUS_KEPT_ASIDE = 7340,
    // The last device search was cut off before it ended.
    IDS_SEARCH_CUT_OFF = 7218,
    // A refused ConfigData.xml: the message, and its reasons by load state.
    IDS_XML_REFUSED = 19162,
    IDS_XML_TOO_LARGE = 19163,
    IDS_XML_UNREADABLE = 19164,
    IDS_XML_NOT_XML = 19165,
    IDS_XML_NO_ROOT = 19166,
    // A refused pages.xml, and the reason only it has.
    IDS_PAGES_REFUSED = 19167,
    IDS_XML_TOO_DEEP = 19168,
    // A ConfigData.xml imported in part (some of its values refused), and why.
    IDS_XML_PART_REFUSED = 19176,
    IDS_XML_VALUES_REFUSED = 19177,
  };

  MdimoraApp();
  ~MdimoraApp() override;

  i64 i64OnMessage(u16 code, u16 wParam, i64 lParam) override;
  bool bOnInitApplication() override;
  bool bOnExitApplication() override;
  // Saves (true) or loads (false) ConfigData.bin; true when it was saved or a
  // stored configuration was loaded.
  bool bSerialize(bool bStore) override;
  void vOnIdle() override { m_tAppData.vOnIdle(); }
  // The orderly end: the sequence state, and the test results and test status
  // that still wait for their files.
  void vOnShutdown() override {
    m_tAppData.vStoreSequenceState(true);
    m_tAppData.m_tTestMachine.bWritePending();
  }

  // One message box (OK) per stored file the start found damaged and kept
  // aside, naming the copy.
  void vTellKeptAside();
  // One box for a refused file: message's text with the reason's text and
  // the name the file was kept aside as.
  void vTellRefused(int message, int reason, const char* keptAs);

  // The main window of the data model's application mode: the emergency
  // edition's in mode 3, the home screen in every other.
  MWnd* ptMainWindowOfMode();

  // The one-shot import of ConfigData.xml from the home folder (saves the
  // configuration when the file was one, deletes the file in every case).
  bool bConfigDataXml();

  // The screen saver runs modally through this runner (the configuration
  // pages install theirs); it returns when the user has tapped it away.
  typedef int (*SCREENSAVERRUNNER)(MApplication* owner);
  static void vSetScreenSaverRunner(SCREENSAVERRUNNER run);

  MdimoraWnd m_tMainWnd;
  MVarnixWnd m_tVarnixWnd;
  MdimoraAppData m_tAppData;
  // The help window the property sheets' help buttons open (bShowHelpPage).
  MHelpWnd m_tHelpWnd;
};

MdimoraApp* GetApp();
// Closes the buses and stops the serial reader before the process ends.
void vAppCleanUpAtExit();
