// A skin: the images of a whole screen page and up to 50 light-weight
// controls (text and image keys, labels, owner-drawn areas) that are records
// of the skin rather than child windows. A skinnable window draws the skin
// and hit-tests its controls itself.
#pragma once
#include "MBitmap.h"
#include "MTypes.h"

class MDC;
class MSkin;
class MSkinableWnd;

// Control style bits.
enum {
  MSKC_BACKGROUND = 0x1,  // background cut out of the skin's images
  MSKC_TEXT = 0x2,
  MSKC_IMAGE = 0x4,
  MSKC_NOFILL = 0x8,  // no fill; an image-only bitmap at double resolution
  MSKC_HIGHLIGHT = 0x100,
  MSKC_TEXTLEFT = 0x200,
  MSKC_TEXTRIGHT = 0x400,
  MSKC_TEXTTOP = 0x800,
  MSKC_DISABLED = 0x10000,
  MSKC_LATCHED = 0x20000,
  MSKC_LABEL = 0x40000,
  MSKC_VISIBLE = 0x80000,
  MSKC_OWNERDRAW = 0x1000000,
  MSKC_NOOVERLAY = 0x2000000,
  MSKC_REPEAT = 0x10000000,
  MSKC_DRAWN = MSKC_BACKGROUND | MSKC_TEXT | MSKC_IMAGE,
  // (style & MSKC_PRESSMASK) == MSKC_VISIBLE: the control can be pressed.
  MSKC_PRESSMASK = MSKC_DISABLED | MSKC_LABEL | MSKC_VISIBLE,
  MSKC_FLAG_PRESSED = 0x1,
  MSKIN_CONTROLS = 50,
  MSKIN_TEXT_SIZE = 200,
  MSKIN_COLORS = 7,
  MSKIN_DEFAULT_FONT = 10,
};

// Colour indexes of a control.
enum {
  MSKC_COL_HIGHLIGHT = 0,
  MSKC_COL_NORMAL = 1,
  MSKC_COL_PRESSED = 2,
  MSKC_COL_DISABLED = 3,
  MSKC_COL_TEXT = 4,
  MSKC_COL_TEXTPRESSED = 5,
  MSKC_COL_TEXTDISABLED = 6,
};

// What an owner-drawn control hands its owner (valid during the call only).
struct tagMSKINDRAW {
  i32 i32Id;
  MDC* pDC;
  i32 left, top, right, bottom;
};

// One control slot of a skin.
class MSkinableCtrl {
 public:
  MSkinableCtrl();

  void DrawTextButton(MDC* dc);
  bool OnDraw(MDC* dc);
  bool OnPenDown(MDC* dc, int x, int y);
  bool OnPenUp(MDC* dc, int x, int y);

  bool bIsUsed() const { return m_i32Id >= 0; }
  bool bCanBePressed() const { return (m_u32Style & MSKC_PRESSMASK) == MSKC_VISIBLE; }
  bool bIsPressed() const { return (m_u32Flags & MSKC_FLAG_PRESSED) != 0; }
  // Pressed or latched, and not disabled.
  bool bPressedLook() const;
  // Edges included.
  bool bContains(int x, int y) const;
  // Draws the control when any of its drawing bits is set.
  void vRedraw(MDC* dc);
  // Back to a free slot.
  void vFree();

  MSkin* m_pSkin;
  i32 m_i32Id;
  u32 m_u32Style;
  MRect m_rcRect;
  MRect m_rcSource;
  u8 m_au8Text[MSKIN_TEXT_SIZE];
  i32 m_i32ImageId;
  MBitmap* m_pNormalBitmap;
  MBitmap* m_pPressedBitmap;
  i32 m_i32RepeatDelay;
  i32 m_i32RepeatCounter;
  u8 m_au8Colors[MSKIN_COLORS];
  i32 m_i32Font;
  u32 m_u32Flags;

 private:
  void vDrawBackground(MDC* dc, bool pressedLook, u8 colour);
  void vDrawImage(MDC* dc, bool pressedLook);
};

class MSkin {
 public:
  MSkin();
  ~MSkin();
  MSkin(const MSkin&) = delete;
  MSkin& operator=(const MSkin&) = delete;

  // Each returns the count of controls added so far (unchanged when full).
  i32 AddControl(int id, u32 style, int x, int y, int w, int h, const u8* text, int imageId, int repeatDelay);
  // textId >= 1: the text from the application's strings, else none.
  i32 AddControl(int id, u32 style, int x, int y, int w, int h, int textId, int imageId, int repeatDelay);
  i32 AddBitmapControl(int id, u32 style, int x, int y, int w, int h, MBitmap* normal, MBitmap* pressed,
                       tagMRECT* src, int repeatDelay);
  i32 AddBitmapControl(int id, u32 style, int x, int y, int w, int h, int imageId, tagMRECT* src,
                       int repeatDelay);
  i32 AddControlInt(int id, u32 style, int x, int y, int w, int h, const u8* text, int imageId,
                    int repeatDelay, int srcX, int srcY, int srcW, int srcH, MBitmap* normal,
                    MBitmap* pressed);

  i32 RemoveAllControls();
  i32 RemoveControlID(int id);
  // Indexes outside 0-49 are ignored.
  i32 RemoveControlIndex(int index);
  i32 GetIndexOfControlID(int id);

  MSkinableCtrl* GetFirstControl();
  MSkinableCtrl* GetNextControl(MSkinableCtrl* c);
  MSkinableCtrl* GetLastControl();
  MSkinableCtrl* GetPreviousControl(MSkinableCtrl* c);
  // The used control with that id (first in slot order), or null.
  MSkinableCtrl* ptFindControl(int id);
  // Whether c is one of this skin's slots.
  bool bIsSlot(const MSkinableCtrl* c) const;

  // Image 1 is cleared, image 0 loaded by MBitmap::LoadFromFile(name, mode).
  bool LoadSkinBackgroundBitmap(const u8* name, u8 mode);

  MSkinableWnd* m_pOwner;
  MBitmap m_Background;
  MBitmap m_BackgroundLayer;
  MBitmap m_Overlay;
  MBitmap m_PressedOverlay;
  u8 m_au8DefaultColors[MSKIN_COLORS];
  i32 m_i32Divisor;
  i32 m_i32Count;
  MSkinableCtrl m_aControls[MSKIN_CONTROLS];

 private:
  int i32IndexOf(const MSkinableCtrl* c) const;
};
