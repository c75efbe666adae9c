// The main window of the emergency edition (application mode 3): the system
// status (page 0), the test protocol (page 1), the settings menu (page 2),
// the configuration sheet (page 3), the emergency groups (page 5) and the
// indicator lamps (page 6), above a footer of five keys. It runs the
// once-a-second test tick, blinks the running indicator while tests run,
// repeats the DALI identification while it is switched on and guards the
// settings menu with the configuration password. It does not poll the bus
// monitor's mailbox and runs no sequences.
#pragma once
#include "FailAddrSelPage.h"
#include "MSkinableWnd.h"
#include "StatusWnd.h"
#include "SystemWnd.h"
#include "eZonePage.h"

class MdimoraAppData;

class MVarnixWnd : public MSkinableWnd {
 public:
  enum {
    WINDOW_ID = 123,
    TIMER_STATUS = 11223,
    TIMER_STATUS_MS = 500,
    IDENT_TICKS = 6,  // 3 s in ticks of 500 ms
    PAGE_STATUS = 0,
    PAGE_PROTOCOL = 1,
    PAGE_SETTINGS = 2,
    PAGE_CONFIGURATION = 3,
    PAGE_GROUPS = 5,
    PAGE_LAMPS = 6,
    PAGE_SEARCH = 76,  // the device search (5028)
    PAGE_HEIGHT = 446,
    // Posted to the window by the device search's "Edit Groups".
    NN_SHOW_GROUPS = 32002,
    // Page 0.
    ID_DATE_TIME = 285,
    ID_SYSTEM_NAME = 5151,
    ID_SYSTEM_STATUS = 5152,
    ID_UNITS = 386,
    // Page 2, the settings menu (the ids are also the texts' string ids).
    ID_TEST_TIMES = 5026,
    ID_COMMISSIONING_TEST = 858,
    ID_IDENT_TOOL = 5303,
    ID_IDENT_A = 859,
    ID_IDENT_B = 860,
    ID_ADDRESSING = 5028,
    ID_CONFIGURATION = 5029,
    // The footer.
    ID_INFO = 5030,
    ID_PROTOCOL = 5110,
    ID_SETTINGS = 5032,
    ID_CLOCK = 1121,
    ID_RUNNING = 5039,
    FOOTER_Y = 450,
    FOOTER_W = 156,
    FOOTER_H = 30,
    FOOTER_STYLE = 0x104,
    RUNNING_STYLE = 0x102,
    IMAGE_INFO = 5401,
    IMAGE_PROTOCOL = 5402,
    IMAGE_SETTINGS = 5403,
    IMAGE_CLOCK = 5404,
    IMAGE_RUNNING = 369,
    IMAGE_RUNNING1 = 370,
    // Strings.
    STR_OK = 5153,
    STR_IDENT_TOOL = 19009,  // the key's own text (string 5303 is another one)
    STR_ERROR = 5154,
    STR_UNITS = 5271,
    STR_PASSWORD = 5280,
    STR_CANCEL_TESTS = 5265,
    CANCEL_TESTS_STYLE = 0x254,
    TIME_FLAGS = 127,
  };

  MVarnixWnd();
  ~MVarnixWnd() override;

  bool OnEraseBkGnd(MDC* dc) override;
  // The skin, and the running indicator with its text while it is shown
  // (so that the window drawn dimmed behind a dialog keeps them).
  bool OnDraw(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  void OnTimeChanged(i64 units) override;
  i64 OnUserMessage(u16, u16, i64) override { return 0; }

  // Builds the page (0, 1, 2, 3, 5, 6 or 76; another number shows the
  // footer only) and its footer, and installs the skin.
  void SetPageContent(int page, bool redraw);
  // The date and time text of page 0 (drawn only while page 0 is shown).
  void DisplayTime(bool redraw);
  bool bDrawsNow();
  // "OK" or "ERROR" and the number of units on page 0, in the status colour.
  void UpdateMainStatus();
  // The running indicator and the test text in the footer (pages 0-2).
  void DrawStatusField();
  // Paints the window's background and its skin controls again over the
  // running field and the running-test text, which are drawn without a
  // background of their own, so that the old image and text are gone.
  void vEraseStatusText();

  // The status text of the running tests: the test groups ("G1,3") and the
  // test types running in them ("FT, DT"); both empty when none runs in a
  // test group.
  static void vRunningTestTexts(MdimoraAppData& d, char* groups, size_t groupsSize, char* types,
                                size_t typesSize);

  StatusWnd m_tStatusWnd;
  eZonePage m_tZonePage;
  FailAddrSelPage m_tFailAddrSelPage;
  MWnd* m_pActivePage;
  MSkin m_tSkin;
  i32 m_i32Page;
  u8 m_u8Locked;
  i32 m_i32IdentTickA;
  i32 m_i32IdentTickB;
  u8 m_u8RunBlink;
  u8 m_u8RunIndicatorShown;
  // Where the running-test text was drawn last (left < 0: nothing drawn).
  MRect m_rcStatusText{-1, -1, -1, -1};
  // The running-test text on the screen (see vRunningTestTexts).
  char m_szRunGroups[40] = "";
  char m_szRunTypes[40] = "";
  // Identification switched on for bus A and bus B: cleared at start-up and
  // never stored.
  u8 m_bIdentifyBusA;
  u8 m_bIdentifyBusB;

 private:
  MdimoraAppData* ptData();
  void vComposeStatusPage();
  void vComposeSettingsMenu();
  void vComposeFooter(int page);
  void vAddExtButton(int slot, int x);
  // Creates the embedded page of a page number as a child of this window.
  void vCreateEmbeddedPage(int page);
  // Shows a dialog page on the dark of the background, its texts light.
  bool bEmbedThemed(MPageDlg& page, u16 id);
  // The configuration sheet of page 3 showing its first card, null when it
  // cannot be created.
  MWnd* ptCreateConfigurationSheet();
  // The device search sheet of page 76, made for the page and deleted with
  // it; its "Edit Groups" leads to the emergency groups (page 5).
  MWnd* ptCreateSearchSheet();
  void vDeleteSearchSheet();
  static void vEditGroups();
  // Sends the key's release to the embedded page: its answer (1 when none is shown).
  i64 i64AskActivePage(int id);
  void vIdentify(u8 bus, u8 on, i32& tick);
  void vSettingsKey();
  // A released key that shows another page: true when it was one (the
  // embedded page does not hear of it then).
  bool bPageKey(int id);
  // A released key of the settings menu or the footer that opens a dialog
  // or switches something; the embedded page hears of it after.
  void vToolKey(int id);
  // The running indicator's image of this blink and the running-test text.
  void vDrawRunningField(MDC* dc);
  // The two lines of the running-test text in the footer.
  void vDrawRunningTexts(MDC* dc);
};
