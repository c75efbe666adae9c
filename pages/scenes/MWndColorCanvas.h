// The colour strip canvas: the touch area on which the colour-scene editors
// pick an RGB colour. Three strip images side by side make one virtual strip
// 2400 columns wide and 163 rows high; a touch turns its position into the
// formula colour sent to the DT8 gear and into the image colour shown on the
// editors' buttons, and a release sends the colour live to the edited group.
#pragma once
#include "LBitmap.h"
#include "MColorFormulas.h"
#include "MWnd.h"

// Notifications of the canvas to its owner (message 9).
enum {
  NN_TICK = 5,        // every 500 ms while shown and enabled
  NN_PENMOVED = 102,  // the marker moved with the pen
};

// The group that receives the live colour (0-15, 255 = all groups).
extern u8 cur_ColorScene_addr;

// The virtual point whose formula colour is nearest to the colour: 1 with
// (X, Y) when found, 0 when not (a channel of 255, black, or too far).
int calculate_coordinate_from_color(u32 colour, u16& X, u16& Y);

class MWndColorCanvas : public MWnd {
 public:
  enum { CANVAS_ID = 113, CANVAS_X = 0, CANVAS_Y = 140, CANVAS_W = 800, CANVAS_H = 164, STRIP_W = 800 };
  enum { TICK_TIMER = 1, TICK_MS = 500 };

  MWndColorCanvas();
  ~MWndColorCanvas() override;

  // Creates the canvas at its place in the owner (id 113, style 3).
  bool bCreateIn(MWnd* owner);

  bool OnDraw(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // Updates the display and formula colours for a screen point; with send
  // the formula colour goes live to cur_ColorScene_addr.
  void SetColor(int x, int y, bool send);
  // The display colour of the current strip image at a screen point
  // (0x9191AA outside the image).
  u32 u32GetPixelColorFromCoordinates(short x, short y);
  // Puts the marker on the colour when it is found on the strip (strip and
  // marker strip follow it) and returns 1; 0 leaves everything unchanged.
  int i32PlaceMarkerOnColor(u32 rgb, bool redraw);
  // Removes the marker and shows strip 0.
  void vClearMarker(bool redraw);

  i32 m_i32PenX = -1;
  i32 m_i32PenY = -1;
  u8 m_u8Strip = 0;
  u8 m_u8PenDownStrip = 0;
  u32 m_u32PixelColor = 0x9191AA;
  u32 m_u32Color = 0xFFFFFF;
  u32 m_u32LWAF = 0xFFFFFF;

 private:
  // The decoded strip image (decoded once per canvas, not at every event).
  const LBITMAP* ptStrip();
  // Mean of the 11 x 11 square of image pixels around (x, row); false
  // outside the image.
  bool bMeanAt(int x, int row, u32* rgb);
  int i32ClampY(int y) const;

  LBITMAP m_atStrip[3];
  bool m_abTried[3] = {false, false, false};
};
