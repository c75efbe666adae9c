// The main window of the application modes 0 to 2 (the home screen): one
// skin of light-weight keys over generated images, the home bar, up to ten
// footer buttons and, on the configuration layouts, one embedded page of
// 800 x 405 at the top. It steps through the home layouts, carries out the
// keys, guards the settings with the configuration lock, runs the power-up
// action and the running indicator, reacts to the frames heard on the buses
// as the reader hands them over, and ticks the data model once a second.
#pragma once
#include <memory>

#include "BusMonitorReactions.h"
#include "CombinedLamp.h"
#include "MButton.h"
#include "MSkinableWnd.h"
#include "SequenceStatus.h"
#include "UserKeys.h"

class MdimoraAppData;
class MdimoraWnd;
class MDT8ColorPage;

// Creates the embedded page of a layout as a child of the main window at
// 0, 0, 800 x 405 and returns it (null: the layout shows its frame only).
// The window destroys the page's window when the layout changes; a page
// handed to ptAdoptPage is also deleted then, any other lives on. A creator
// reports the page's footer slots with vTakeFooterSlots.
typedef MWnd* (*EMBEDDEDPAGECREATOR)(MdimoraWnd& wnd, u32 layout);
struct tagEMBEDDEDPAGE {
  u32 u32Layout;
  EMBEDDEDPAGECREATOR pfnCreate;
};
// The composition of the configuration layouts 66-76, one row each.
extern const tagEMBEDDEDPAGE g_atEmbeddedPages[];
extern const int g_iEmbeddedPageCount;

class MdimoraWnd : public MSkinableWnd, public MHomeScreenHost, public MUserPageHost {
 public:
  enum {
    TIMER_STATUS = 1236,
    STATUS_PERIOD_MS = 250,
    FOOTER_BUTTONS = 10,
    FOOTER_SLOTS = 3,
    PIN_CAPTION = 5242,
    // Posted to the window itself: show the layout in lParam in the next
    // pass (a page that asks for another layout must not be destroyed
    // while its own handler still runs).
    NN_SHOW_LAYOUT = 32001,
    // Posted to the window itself: carry out the action of the scene key in
    // lParam, as its release does.
    NN_SCENE_KEY_ACTION = 32002,
    // Posted to the window itself by the mailbox's taker hook: a frame heard
    // on a bus waits in the bus monitor's mailbox.
    NN_BUS_MONITOR_WAKE = 32003,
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
  // The date and time field's place at 520, 2, 280 x 30 of the layouts; a
  // text wider than that moves its left edge (a few pixels of margin).
  enum { kDateTimeRight = 800, kDateTimeWidth = 280, kDateTimeMargin = 4 };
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
  virtual void vDALICommandHandler(const tagDALIMONITORFRAME& frame);
  // The mailbox's taker hook (GUI thread, at the start of the pass after the
  // reader posted a frame): posts the window its NN_BUS_MONITOR_WAKE, so the
  // frame is taken in turn with the messages already queued.
  static void vOnBusMonitorPost(void* wnd);
  // Takes the frame waiting in the mailbox, if any, and hands it over.
  void vTakeBusMonitorFrame();

  // The home screen as the bus-monitor reactions and the sequence status see it.
  MSkinableWnd* ptGetHomeWnd() override { return this; }
  u32 u32GetCurLayout() override { return m_u32CurLayout; }
  // The home page composed for the layout shown takes the status in place:
  // lit keys, texts, images and the scheduler's and user keys' status, each
  // control drawn when its look changed. Only a page that is not the one
  // composed for the layout and the settings shown is composed anew (never
  // under a held key). Under a dialog of the DT8 colour page nothing is drawn.
  // What it leaves out (a held key's look, anything under a dialog) marks
  // the page as behind, for vCatchUpPage.
  void vRefreshLayout() override;
  // A page left behind by a heard frame (a key was held, a dialog was open)
  // takes the state in place once no key is held and no dialog is open: run
  // after every key of the window and on the status tick, so a release or a
  // dialog's end shows what was heard meanwhile, and the next tap acts on it.
  void vCatchUpPage();
  void vRunSceneKeyActionLater(int id) override { vPostMsg(MFWMSG_NOTIFY, NN_SCENE_KEY_ACTION, id); }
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

  // ---- the user pages -------------------------------------------------------------
  MSkinableWnd& tUserPageWnd() override { return *this; }
  // Every skin control released, the layout made current and composed.
  void vShowLayout(u32 layout) override;
  void vSequenceKeysChanged() override;

  // ---- embedded pages ---------------------------------------------------------------
  // The window takes the page (deleted when the layout changes) and returns it.
  MWnd* ptAdoptPage(MWnd* page);
  // A page's footer slots 0-2 (its ExtButtons) replace the default slots of
  // the composition; a slot with an id above 0 becomes a footer button.
  template <class PAGE>
  void vTakeFooterSlots(const PAGE& page) {
    for (int i = 0; i < FOOTER_SLOTS; i++) {
      u32 id = 0, image = 0, pressed = 0;
      i32 x = 0;
      if (!page.ExtButtons(i, &id, nullptr, nullptr, &image, &pressed, &x)) id = 0;
      m_atFooterSlot[i] = {id, image, pressed, x};
    }
    m_bFooterSlotsTaken = true;
  }
  // The DT8 colour page while layout 14 is shown, else null.
  MDT8ColorPage* ptDT8Page() const { return m_pDT8Page; }
  // The window whose skin holds the frame and the home bar of the page shown
  // (the DT8 colour page covers the main window and carries them itself).
  MSkinableWnd& tFrameWnd();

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
  struct tagSLOT {
    u32 u32Id, u32Image, u32PressedImage;
    i32 i32X;
  };
  tagSLOT m_atFooterSlot[FOOTER_SLOTS];
  bool m_bFooterSlotsTaken;
  std::unique_ptr<MWnd> m_pOwnedPage;
  MDT8ColorPage* m_pDT8Page;
  std::unique_ptr<MDT8ColorPage> m_pOwnedDT8Page;
  // The press-code memory of the DT8 colour page's keys.
  u16 m_u16DT8Code;
  // ... of the combined-lamp page's keys and of the page-number field.
  u16 m_u16CombinedLampCode = 0, m_u16PageNumberCode = 0;
  // Hold state of a hold family (the group keys, dimming up, dimming down):
  // the first dimming command went out, and the repeats counted before it.
  struct tagHOLD {
    bool bActive = false;
    int iCount = 0;
  };
  tagHOLD m_tHoldGroup, m_tHoldUp, m_tHoldDown;

  MdimoraAppData* ptData();
  i64 i64OnKeyNotify(u16 code, i64 lParam);
  // A key held (its repeat) or released: true when the window carried it out.
  bool bOnKeyHeld(int id);
  bool bOnKeyReleased(int id);
  bool bMenuKey(int id);
  void vOnSelectorKey();
  void vOnOffKeyHeld();
  // A key of the page shown (the main window's skin or the DT8 colour page's)
  // is pressed and not yet released.
  bool bPageKeyHeld() const;
  // What decides the controls of a home page besides its layout: the footer
  // bar, the page number, the dimming keys, the background and the
  // diagnostic field. Taken when a home page is composed.
  struct tagFRAME {
    u32 u32Layout;
    bool bFooterBar, bPageNumber, bDimKeys, bDiagnostic;
    i32 i32Display;
    bool operator==(const tagFRAME& o) const {
      return u32Layout == o.u32Layout && bFooterBar == o.bFooterBar && bPageNumber == o.bPageNumber &&
             bDimKeys == o.bDimKeys && bDiagnostic == o.bDiagnostic && i32Display == o.i32Display;
    }
  };
  tagFRAME tFrameNow(u32 layout);
  // The home page composed last; layout 0xFFFFFFFF while none is shown.
  tagFRAME m_tComposed{0xFFFFFFFFu, false, false, false, false, 0};
  // A heard frame's state was not all shown (see vCatchUpPage).
  bool m_bPageBehind = false;
  // What each key of a home page shows in the state now, without drawing:
  // the one statement of those keys' looks, which the composition ends with
  // and the in-place refresh repeats.
  void vRefreshHomeKeys(u32 layout);
  // The state of the page's controls as the composition gives it, without
  // drawing: the home pages' keys, the DT8 page's target key, the user keys.
  void vRefreshPageState();
  // The page-number text of a layout: its position plus 1, "1" off the cycle.
  static void vPageNumberText(const MdimoraAppData& d, u32 layout, char* text, int size);
  void vDestroyPages();
  void vComposeDT8Page();
  bool bComposeUserPage(u32 layout);
  bool bDT8Keys(u16 code, int id);
  static void vEditGroups();
  void vFitDateAndTimeField(MSkinableWnd& w, const u8* text);
  void vComposeFrame(u32 layout);
  void vComposeContent(u32 layout, bool& showRunKey);
  void vComposeHomePage(u32 layout);
  void vComposeEmbedded(u32 layout);
  void vComposeHomeBar(u32 layout, bool showRunKey, MSkin& s);
  void vReleaseFooterButtons();
  void vAddFooterButton(int id, int x, const char* passive, const char* pressed, int passiveId,
                        int pressedId);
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
