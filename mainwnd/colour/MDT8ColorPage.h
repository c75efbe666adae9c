// The DT8 colour page (home layout 14): a colour wheel that sends its RGB
// colour to all colour gear or to one group with RGB gear, the on/off key of
// that target showing its name, keys that step through the targets, the key
// of the RGBWAF dialog and, with the layout option, two dimming keys. The
// page is a child of the main window over the whole screen; its skin keys
// are turned into the home screen's press codes and carried out here.
#pragma once
#include "MColorFormulas.h"
#include "MSkin.h"
#include "MSkinableWnd.h"

class MdimoraAppData;

class MDT8ColorPage : public MSkinableWnd {
 public:
  enum {
    PAGE_ID = 5300,
    ID_ALL_OFF = 1024,
    ID_DIM_UP = 5306,
    ID_DIM_DOWN = 5307,
    ID_PREV = 5305,
    ID_NEXT = 5304,
    ID_WHEEL = 5309,
    ID_RGBWAF = 1355,
    ID_ON_OFF = 5308,
    WHEEL_CX = 239 + 177,
    WHEEL_CY = 45 + 177,
    WHEEL_GREY = 85,
  };
  // The home screen's press codes.
  enum { PRESS_DOWN = -1, PRESS_HELD = 300, PRESS_HELD_ON = 334, PRESS_CLICK = 333, PRESS_RELEASED = 302 };

  MDT8ColorPage();
  ~MDT8ColorPage() override;

  // Creates the page as a child of the main window and composes it.
  bool bCreateIn(MWnd* owner);

  // Builds the page's keys and resets the target to all.
  void vComposePageDT8ColorCtrl(MdimoraAppData* data);
  // Carries out a key with a press code (-1 does nothing).
  void vExecuteKeyPressOverPageDT8ColorCtrl(MdimoraAppData* data, int id, short pressCode);
  // The next (previous) group with RGB gear as target, or all (255).
  u8 u8SetNextAddressPageDT8ColorCtrl(MdimoraAppData* data);
  u8 u8SetPrevAddressPageDT8ColorCtrl(MdimoraAppData* data);
  // The on/off key shows the status of the target chosen, without drawing
  // (a status heard on the bus); a key the pen holds keeps its look.
  void vShowTargetState(MdimoraAppData* data);
  // The target's name ("All", a group name cut to 13 characters and ".",
  // "A%d"/"B%d", "Combined Lamp %d").
  void vGenerateAddressTextPageDT8ColorCtrl(char* text, int size, unsigned char offset);

  bool OnPenDown(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnPenUp(int x, int y) override;
  i64 OnNotify(u16 code, i64 lParam) override;

  // The page's skin (the main window adds its frame fields and home bar).
  MSkin& tSkin() { return m_tSkin; }
  // When set, the skin's key codes 300-302 are posted to this target (the
  // main window, which translates them and calls
  // vExecuteKeyPressOverPageDT8ColorCtrl) instead of being carried out here.
  MCmdTarget* m_pKeyOwner = nullptr;

  i32 m_i32ColorWheelValue = -1;
  i32 m_i32Dt8LastColour = -1;
  u8 m_u8Dt8TargetKind = 255;
  u8 m_u8Dt8TargetAddr = 255;
  u8 m_u8Dt8TargetBus = 255;
  u8 m_u8CombinedLampMode = 0;
  u8 m_u8CombinedLamp = 0;
  // The home screen's layout options (bit 0: the dimming keys are shown).
  u32 m_u32LayoutOptions = 0;

 private:
  // The target: a group (255 all), or a combined lamp driven by direct levels.
  void vSetGroupTarget(u8 g);
  void vSetLampTarget(int lamp);
  // The dimming, on/off and wheel keys on a combined lamp (false: another key).
  bool bCombinedLampKey(MdimoraAppData& data, int id, short pressCode);
  bool bCombinedLampOn(MdimoraAppData& data) const;
  void vRefreshOnOffKey(MdimoraAppData* data, bool redraw = true);
  void vDim(MdimoraAppData* data, u32 command);
  void vWheelAt(int x, int y);

  MSkin m_tSkin;
  int m_iHeldId = -1;
  int m_iRepeats = 0;
};

// Creates the DT8 colour page as a child of the main window (the main
// window's page table entry for layout 14) with the home screen's layout
// options; the caller owns the window.
MWnd* ptCreateDT8ColorPage(MWnd* parent, u32 layoutOptions);
