// The start of the platform's drag image for a page that drags a tile with
// the pen: the image is drawn once onto the drag surface and the platform
// shows it centred on g_iTrackX, g_iTrackY (which the page moves with the
// pen) while g_bDoDragDrop is set; the pen's release clears it.
#pragma once
#include <functional>

#include "MDC.h"

enum {
  DRAG_IMAGE_SIZE = 100,  // the drag surface: 100 x 100 pixels
};

// Draws the image of a tile width x height onto the drag surface at its origin.
typedef std::function<void(MDC* dc, int width, int height)> DRAGIMAGEDRAW;

// Starts the drag image centred on (centreX, centreY): the surface cleared,
// the tile drawn onto it by draw, the drawing back on the screen afterwards.
void vBeginDragImage(int centreX, int centreY, const MRect& tile, const DRAGIMAGEDRAW& draw);
