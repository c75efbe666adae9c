#include "MdimoraApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HTTPCallback.h"
#include "HTTPServer.h"
#include "LDALI.h"
#include "LDevice.h"
#include "LFlashFile.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "LPath.h"
#include "LTrace.h"
#include "MConfigData.h"
#include "MDeviceSearch.h"
#include "MMessageBox.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTime.h"
#include "ScreenSaverDlg.h"
#include "UserPage.h"
#include "UserResourceFile.h"
#include "XmlConfigData.h"

namespace {
MdimoraApp dimoraApp;
// The reason a pages.xml that is there was refused at the start (its string
// id), 0 when it was taken or is missing.
int g_i32PagesRefused = 0;
// The last device search was cut off (its mark was left in the home).
bool g_bSearchCutOff = false;

int i32PagesXmlRefusal() {
  TiXmlDocument doc;
  switch (i32LoadUserResourceXml(GetUserResourcePath(), "pages.xml", USER_PAGE_MAX_BYTES, doc)) {
    case XMLFILE_OK:
      return doc.FirstChildElement("Configuration") ? 0 : MdimoraApp::IDS_XML_NO_ROOT;
    case XMLFILE_MISSING:
      return 0;
    case XMLFILE_TOO_LARGE:
      return MdimoraApp::IDS_XML_TOO_LARGE;
    case XMLFILE_TOO_DEEP:
      return MdimoraApp::IDS_XML_TOO_DEEP;
    case XMLFILE_PARSE_ERROR:
      return MdimoraApp::IDS_XML_NOT_XML;
    default:
      return MdimoraApp::IDS_XML_UNREADABLE;
  }
}
MdimoraApp::SCREENSAVERRUNNER g_pfnScreenSaver = ScreenSaverDlg::i32Run;
bool g_bExitHookInstalled = false;
}  // namespace

MdimoraApp* GetApp() { return &dimoraApp; }
MApplication* MfwAppEntry() { return &dimoraApp; }

void vAppCleanUpAtExit() { dimoraApp.m_tAppData.bCleanUp(); }

// A reboot ends the panel's program without its orderly end: the test status
// and results that wait for their files are written before it.
void vWritePendingAtReboot() { dimoraApp.m_tAppData.m_tTestMachine.bWritePending(); }

MdimoraApp::MdimoraApp() {
  // The framework's base builds a help window for applications without one;
  // this application holds its own, so the base's is given back.
  delete m_pHelpWnd;
  m_pHelpWnd = &m_tHelpWnd;
  vSetAppData(&m_tAppData);
  vSetUserPageInitHook(vInitUserPage);
  vSetRebootHook(vWritePendingAtReboot);
}

MdimoraApp::~MdimoraApp() {
  // The member goes before the base: take it out of the window tree while the
  // framework still runs, and keep the base from deleting it.
  if (MfwSystemAlive()) m_tHelpWnd.DestroyWindow();
  m_pHelpWnd = nullptr;
}

void MdimoraApp::vSetScreenSaverRunner(SCREENSAVERRUNNER run) { g_pfnScreenSaver = run; }

bool MdimoraApp::bOnInitApplication() {
  m_pu8AppBlob = g_au8AppResource;
  vSetAppName(LoadStringResource(10));
  // English until a stored configuration names the language. The default
  // names are made in it too, also in a run with --language: that run's
  // saves store them, and the next plain start shows the stored language.
  theSystem.SetLanguage(1, false);
  theSystem.m_bRoundButtons = false;

  // The reader thread calls into the data model: stop it before static
  // destruction, as the process ends by leaving the GTK main loop.
  if (!g_bExitHookInstalled) {
    g_bExitHookInstalled = true;
    std::atexit(vAppCleanUpAtExit);
  }

  m_tAppData.bInit();
  // The installer's service code, if the installation has one.
  m_tAppData.vLoadServiceCode(GetHomePath(0) + "service.code");
  const bool loaded = bSerialize(false);
  if (!loaded) debugmsg("Startup: no stored configuration loaded\n");
  bConfigDataXml();
  // The name the panel gave itself (stored with the device name, the factory
  // one on a fresh home) counts as its own for remote actions from the start,
  // beside the kernel's, which may still be another after a restart.
  m_tAppData.vHoldOwnHostName();
  m_tAppData.vHoldSequenceStateForRecovery();
  // --application-mode and --language hold for this run only: the stored
  // mode and language stay what every save writes, unless a page chooses
  // another during the run. A language the mode does not offer falls back
  // as a stored one would.
  const i32 storedMode = static_cast<i32>(m_tAppData.m_u32ApplicationType);
  // Without a stored configuration the language is English until a page
  // chooses one (the option only named the defaults' language).
  const i32 storedLanguage = loaded ? theSystem.GetLanguage() : 1;
  i32 runMode = -1, runLanguage = -1;
  if (tGetHostOptions().i32ApplicationMode >= 0) {
    runMode = tGetHostOptions().i32ApplicationMode;
    m_tAppData.m_u32ApplicationType = static_cast<u32>(runMode);
  }
  if (tGetHostOptions().i32Language >= 0) {
    runLanguage = MConfigData::i32MapLanguage(static_cast<int>(m_tAppData.m_u32ApplicationType),
                                              tGetHostOptions().i32Language);
    theSystem.SetLanguage(runLanguage, false);
  }
  MConfigData::vHoldForThisRun(runMode, storedMode, runLanguage, storedLanguage);
  m_tAppData.vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();

  MWnd* main = ptMainWindowOfMode();
  main->Create(this, MAIN_WINDOW_ID, 0, 0, 800, 480, MfwText(""), MWS_VISIBLE | MWS_ENABLED);
  m_pMainWnd = main;
  m_pHelpWnd = &m_tHelpWnd;
  m_i32HelpWndId = HELP_WINDOW_ID;
  g_i32PagesRefused = i32PagesXmlRefusal();
  g_bSearchCutOff = MDeviceSearchAppHost::bTakeCutOffMark();
  if (*FlashFile_GetKeptAside(2) || *FlashFile_GetKeptAside(1) ||
      !m_tAppData.m_tTestMachine.strStatusKeptAside().empty() ||
      !tGetConfigDataXmlRefusal().strKeptAs.empty() || g_i32PagesRefused || g_bSearchCutOff)
    vPostMsg(MSG_TELL_KEPT_ASIDE, 0, 0);

  const std::string docs = GetHomePath(0) + "HttpServerRes/";
  HTTPServerConfigure(strHTTPBindSetting().c_str(), i32HTTPPortSetting());
  if (!StartHTTPServer(docs.c_str(), i32HTTPServerCallback)) {
    debugmsg("Startup: the HTTP server did not start\n");
  } else {
    // Where the server listens, as a client reaches it (the port it took
    // when the setting left the choice to it).
    const std::string& bind = strHTTPBindSetting();
    std::printf("%s: HTTP server at http://%s:%d/\n", reinterpret_cast<const char*>(tGetAppName()),
                bind.empty() ? "<any address of the panel>" : bind.c_str(), HTTPServerPort());
  }
  theSystem.SetIdleTimeOut(IDLE_TIMEOUT_MS);
  // A bus counts as open here only when its frames can reach the interface.
  const bool link = DALIPort.m_u8PortOpen && DALIPort.bInterfacePresent();
  std::printf("%s: DALI bus A %s, bus B %s; data model initialised (application mode %d); main window %s\n",
              reinterpret_cast<const char*>(tGetAppName()),
              link && m_tAppData.m_tDALIBusA.m_u8Open ? "open" : "closed",
              link && m_tAppData.m_tDALIBusB.m_u8Open ? "open" : "closed",
              static_cast<int>(m_tAppData.m_u32ApplicationType),
              main == &m_tVarnixWnd ? "of the emergency edition" : "of the home screen");
  std::fflush(stdout);
  return true;
}

bool MdimoraApp::bSerialize(bool bStore) {
  if (bStore) return MConfigData::bStore(m_tAppData);
  return MConfigData::tLoad(m_tAppData) == MConfigData::LOADED;
}

void MdimoraApp::vTellKeptAside() {
  // The configuration first: it says why the panel runs on factory settings.
  const struct {
    int area;
    int text;
  } files[] = {{2, IDS_CONFIG_KEPT_ASIDE}, {1, IDS_TEST_BOOK_KEPT_ASIDE}};
  auto tell = [this](int message, const char* name) {
    const u8* format = LoadStringResource(message);
    char text[300];
    std::snprintf(text, sizeof text, format ? reinterpret_cast<const char*>(format) : "%s", name);
    theSystem.ShowMessageBox(nullptr, reinterpret_cast<const u8*>(text),
                             MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
  };
  for (const auto& f : files) {
    const char* name = FlashFile_GetKeptAside(f.area);
    if (*name) tell(f.text, name);
  }
  // The test machine's status, whose loss leaves the minutes the panel was
  // off unknown.
  const std::string& status = m_tAppData.m_tTestMachine.strStatusKeptAside();
  if (!status.empty()) tell(IDS_TEST_STATUS_KEPT_ASIDE, status.c_str());
  // Then an import file that was refused, and a user page file, with why.
  const tagXMLREFUSAL& xml = tGetConfigDataXmlRefusal();
  if (!xml.strKeptAs.empty()) {
    int reason = IDS_XML_UNREADABLE;
    if (xml.i32State == XmlConfigData::LOAD_TOO_LARGE) reason = IDS_XML_TOO_LARGE;
    if (xml.i32State == XmlConfigData::LOAD_PARSE_ERROR) reason = IDS_XML_NOT_XML;
    if (xml.i32State == XmlConfigData::LOAD_NO_ROOT) reason = IDS_XML_NO_ROOT;
    if (xml.i32State == XmlConfigData::LOAD_VALUES_REFUSED) reason = IDS_XML_VALUES_REFUSED;
    vTellRefused(reason == IDS_XML_VALUES_REFUSED ? IDS_XML_PART_REFUSED : IDS_XML_REFUSED, reason,
                 xml.strKeptAs.c_str());
  }
  if (g_i32PagesRefused) vTellRefused(IDS_PAGES_REFUSED, g_i32PagesRefused, "");
  // A device search cut off by a power cut: the device list holds what it
  // had stored, which is what the gear hold.
  if (g_bSearchCutOff) {
    g_bSearchCutOff = false;
    const u8* text = LoadStringResource(IDS_SEARCH_CUT_OFF);
    if (text) theSystem.ShowMessageBox(nullptr, text, MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
  }
}

void MdimoraApp::vTellRefused(int message, int reason, const char* keptAs) {
  const u8* format = LoadStringResource(message);
  const u8* why = LoadStringResource(reason);
  char text[400];
  std::snprintf(text, sizeof text, format ? reinterpret_cast<const char*>(format) : "%s %s",
                why ? reinterpret_cast<const char*>(why) : "", keptAs);
  theSystem.ShowMessageBox(nullptr, reinterpret_cast<const u8*>(text),
                           MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION);
}

MWnd* MdimoraApp::ptMainWindowOfMode() {
  if (m_tAppData.m_u32ApplicationType == APPTYPE_EMERGENCY) return &m_tVarnixWnd;
  return &m_tMainWnd;
}

bool MdimoraApp::bConfigDataXml() {
  return ::bConfigDataXml(m_tAppData, [this] { return bSerialize(true); });
}

bool MdimoraApp::bOnExitApplication() {
  m_tAppData.bCleanUp();
  if (m_pMainWnd) m_pMainWnd->DestroyWindow();
  m_pMainWnd = nullptr;
  return true;
}

i64 MdimoraApp::i64OnMessage(u16 code, u16 wParam, i64 lParam) {
  if (code == MFWMSG_IDLETIMEOUT) {
    if (theSystem.GetSysModalWnd()) {
      theSystem.SetIdleTimeOut(IDLE_TIMEOUT_MS);
    } else if (m_tAppData.m_u8ScreenSaverOn) {
      m_tAppData.m_u8ScreenSaverShown = 1;
      if (g_pfnScreenSaver) g_pfnScreenSaver(this);
      m_tAppData.m_u8ScreenSaverShown = 0;
    }
  } else if (code == MSG_TELL_KEPT_ASIDE) {
    vTellKeptAside();
  } else if (code == MSG_START_TODAYS_PROGRAM && m_tAppData.m_u32ApplicationType != APPTYPE_EMERGENCY) {
    MTime now;
    now.vGetSystemTime();
    const u8 d = now.u8GetDayOfWeek();
    for (int p = 0; p < APP_NO_OF_WEEKDAY_PROGRAMS; p++) {
      if (d < 1 || d > 7 || !(m_tAppData.m_atWeekdayProgram[p].m_u32WeekdayMask & (1u << (d - 1)))) continue;
      m_tAppData.vStopSequence(APP_ACTIVE_SEQUENCE);
      m_tAppData.vResetSequence(APP_ACTIVE_SEQUENCE);
      m_tAppData.m_i32SequenceMode = 2;
      m_tAppData.m_u16ActiveSequence = static_cast<u16>(p);
      m_tAppData.vStartSequence(APP_ACTIVE_SEQUENCE, -1);
      m_tMainWnd.vRedrawSequenceComboBox(true);
      break;
    }
  }
  return MApplication::i64OnMessage(code, wParam, lParam);
}
