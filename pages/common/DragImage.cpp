#include "DragImage.h"

#include "LDisplay.h"

void vBeginDragImage(int centreX, int centreY, const MRect& tile, const DRAGIMAGEDRAW& draw) {
  g_iTrackX = centreX;
  g_iTrackY = centreY;
  g_bDoDragDrop = true;
  g_bDrawToDragDC = true;
  ClearDragImage();
  // The drag surface is a canvas of its own: no window lies over it.
  MDC dc;
  dc.SetDCMode(1);
  dc.m_rcClip = MRect{0, 0, DRAG_IMAGE_SIZE - 1, DRAG_IMAGE_SIZE - 1};
  if (draw) draw(&dc, tile.right - tile.left, tile.bottom - tile.top);
  g_bDrawToDragDC = false;
}
