// The emergency main window's key rectangles: the settings menu and the five
// footer keys. The window places its keys from these tables and the image
// generator draws the key faces of its overlays from the same ones, so a key
// and its face cannot drift apart. Header only and free of GUI code.
#pragma once

namespace varnixlayout {

struct tagVARNIXKEY {
  int iId, x, y, w, h;
};

constexpr int kPageHeight = 446;
constexpr int kMenuKeyHeight = 37;
constexpr int kFooterY = 450, kFooterW = 156, kFooterH = 30;
constexpr int kFooterX[5] = {0, 161, 322, 483, 644};

// The settings menu; the ids are also the keys' string ids (the
// identification tool's text has an id of its own).
constexpr tagVARNIXKEY kSettingsMenu[] = {
    {5026, 0, 0, 398, kMenuKeyHeight},   {858, 404, 0, 396, kMenuKeyHeight},
    {5303, 0, 41, 800, kMenuKeyHeight},  {859, 0, 82, 398, kMenuKeyHeight},
    {860, 404, 82, 396, kMenuKeyHeight}, {5028, 0, 123, 800, kMenuKeyHeight},
    {5029, 0, 164, 800, kMenuKeyHeight},
};

}  // namespace varnixlayout
