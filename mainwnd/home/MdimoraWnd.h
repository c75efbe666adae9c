// The main window of the application modes 0 to 2 (the home screen): one
// skin of light-weight keys over generated images, the home bar, up to ten
// footer buttons and, on the configuration layouts, one embedded page of
// 800 x 405 at the top. It steps through the home layouts, carries out the
// keys, guards the settings with the configuration lock, runs the power-up
// action and the running indicator, polls the bus monitor's mailbox every
// 50 ms and ticks the data model once a second.
#pragma once
#include "BusMonitorReactions.h"
#include "CombinedLamp.h"
#include "MButton.h"
#include "MSkinableWnd.h"
#include "SequenceStatus.h"

class MdimoraAppData;
class MdimoraWnd;

// Creates the embedded page of a layout as a child of the main window at
// 0, 0, 800 x 405 and returns it (null: the layout shows its frame only).
// The page object lives as long as the program; the window destroys its
// window when the layout changes.
typedef MWnd* (*EMBEDDEDPAGECREATOR)(MdimoraWnd& wnd, u32 layout);
struct tagEMBEDDEDPAGE {
  u32 u32Layout;
  EMBEDDEDPAGECREATOR pfnCreate;
};
// The composition of the configuration layouts 66-76, one row each.
extern const tagEMBEDDEDPAGE g_atEmbeddedPages[];
extern const int g_iEmbeddedPageCount;

class MdimoraWnd : public MSkinableWnd, public MHomeScreenHost {
 public:
  enum {
    TIMER_BUS_MONITOR = 1235,
    BUS_MONITOR_PERIOD_MS = 50,
    TIMER_STATUS = 1236,
    STATUS_PERIOD_MS = 250,
    FOOTER_BUTTONS = 10,
    PIN_CAPTION = 5242,
  };

  MdimoraWnd();
  ~MdimoraWnd() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  void OnTimeChanged(i64 units) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  i64 OnUserMessage(u16, u16, i64) override { return 0; }

  // ---- layouts and composition ------------------------------------------------
  u32 u32GetNextLayout(u32 layout);
  u32 u32GetPrevLayout(u32 layout);
  // The start layout: the lowest position in the cycle, ties to the lower
  // layout, 0 when no layout has a position.
  u32 u32GetStartLayout() const;
  // Composes the page of layout (the caller has set m_u32CurLayout to it).
  void vSetPageContent(u32 layout, bool redraw);
  void vSetPageContentNewDesign(u32 layout, bool redraw) { vSetPageContent(layout, redraw); }
  void vDrawDateAndTimeField();
  void vSetSceneButtonText(int id, bool redraw);
  // The text of a scene key by its record (the key keeps its text for an
  // action without one: null).
  static const char* pszSceneKeyText(const MdimoraAppData& d, int key, char* buf, int size);

  // ---- keys ---------------------------------------------------------------------
  // 0 = open, non-zero = still locked (asks for the PIN when the lock is on).
  u8 bTestConfigLock();
  // Press-code translation of the key families handed to other handlers:
  // 300 -> -1, 301 after 300 -> 300, 301 after 301 -> 334, 302 after 300 ->
  // 333, other 302 -> 302.
  static int i32TranslateCode(u16& last, u16 code);
  // The frame-light colour for minute-of-day now.
  static u32 u32FrameLightColour(const MdimoraAppData& d, int now);

  // Shows the active sequence in the home screen's sequence selector.
  void vRedrawSequenceComboBox(bool redraw);
  // One frame taken from the mailbox: the bus-monitor reactions repeat it,
  // start or stop the sequence and update the status flags and lit keys.
  virtual void vDALICommandHandler(i32 bus, i32 code, u32 frame, u8 forward);

  // The home screen as the bus-monitor reactions and the sequence status see it.
  MSkinableWnd* ptGetHomeWnd() override { return this; }
  u32 u32GetCurLayout() override { return m_u32CurLayout; }
  void vRecomposeLayout() override { vSetPageContent(m_u32CurLayout, true); }
  // The status text of the sequence field 5198 (the sequence status display
  // installs the real one; without it the field keeps its text).
  typedef void (*SEQUENCETEXT)(MdimoraWnd& wnd, bool redraw);
  static void vSetSequenceTextHook(SEQUENCETEXT fn);
  void vSetSequenceText(bool redraw);

  void vPowerUpDALICommands();
  void vDrawStatusFieldAndUpdateUI();
  // The combined-lamp addressing page (layout 74): its composition, its keys
  // with the translated press codes, and its texts.
  void vComposeCombinedLampAddrPage(MdimoraAppData* data);
  void vExecuteKeyPressOverPageCombinedLampAddressing(MdimoraAppData* data, int id, short pressCode);
  void vRefreshTextsCombinedLampPage(MdimoraAppData* data);
  MCombinedLamp m_tCombinedLamp;

  // The reordering mode: the page-number field (translated press codes) and,
  // while the mode is on, the previous and next keys (code 300) move the page
  // shown within the page cycle.
  void vExecuteKeyPressOverLayoutOrderDigit(MdimoraAppData* data, int id, short code);

  MWnd* m_pActivePage;
  MSkin m_tHomeSkin;
  u32 m_u32CurLayout;
  u8 m_u8LayoutDirection;
  u8 m_u8ReorderState;
  u8 m_u8ReorderLayout;
  u8 m_u8ReorderCounter;  // blinks the page number while reordering
  u8 m_u8Locked;
  u8 m_u8RunBlink;
  u8 m_u8RunIndicatorShown;
  u8 m_u8StatusFieldHold;
  i32 m_i32PowerUpTicks;
  u8 m_u8AllUpLit, m_u8AllDownLit;
  i32 m_i32StatusDivider;
  u8 m_u8KeyWasLit;
  i32 m_i32LastRunImage;
  i32 m_i32ColorWheelValue;
  char m_szBackground[24];
  u8 m_u8FooterButtonCount;
  MButton m_atFooterButton[FOOTER_BUTTONS];
  // The scene each scene-steps key recalls next (not stored, 0 after start).
  i32 m_ai32StepScene[16];
  // Background style and diagnostic field of the composition.
  u32 m_u32BackgroundStyle;
  u8 m_u8DiagnosticField;
  // The sequence status display and the reactions to frames heard on the buses.
  MSequenceStatus m_tSequenceStatus{*this};
  MBusMonitorReactions m_tBusMonitor{*this, m_tSequenceStatus};

 private:
  MdimoraAppData* ptData();
  // The page-number text of a layout: its position plus 1, "1" off the cycle.
  static void vPageNumberText(const MdimoraAppData& d, u32 layout, char* text, int size);
  void vComposeFrame(u32 layout);
  void vComposeContent(u32 layout, bool& showRunKey);
  void vComposeHomePage(u32 layout);
  void vComposeEmbedded(u32 layout);
  void vComposeHomeBar(u32 layout, bool showRunKey);
  void vReleaseFooterButtons();
  void vAddFooterButton(int id, int x, const char* passive, const char* pressed, int passiveId,
                        int pressedId);
  void vRestoreLitKey();
  void vLight(int id, bool lit);
  void vUnlightLitKey();
  bool bLeaveAllowed(int id);
  void vGoTo(u32 layout);
  void vOffAction();
  void vGroupOff(int g, bool send);
  void vSceneKeyAction(int k);
  void vSceneKeyHeld(int k);
  void vFooterSwitch();
  bool bGroupKeys(u16 code, int id);
  void vDimSend(u32 cmd);
};
