// The framework's and the panel's images, drawn with cairo at build time.
// Each image is one table entry: its path below the resource directory, its
// size and the function that draws it. The images come in families, one
// file each with its own table; adding an image means adding a draw
// function and one entry to its family's table.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

struct tagARTIMAGE {
  const char* pszPath;  // below the resource directory, e.g. "System/check.png"
  int iWidth;
  int iHeight;
  // Draws into a cleared (fully transparent) ARGB32 surface of that size.
  void (*pfnDraw)(cairo_t* cr, int w, int h);
};

// Every image the build makes, family by family, each in its table's order.
const std::vector<tagARTIMAGE>& ArtImages();

// The framework's images below System/ and its fading layer.
const std::vector<tagARTIMAGE>& FrameworkArtImages();
// The settings' images: the Ethernet page, the screen saver, the application
// modes and home layout previews, the display page.
const std::vector<tagARTIMAGE>& SystemArtImages();
// The group and zone pages' images and the device search picture.
const std::vector<tagARTIMAGE>& DeviceArtImages();
// The colour pages' and dialogs' images: the colour strips, the DT8 colour
// page with its wheel, the scene editors' keys.
const std::vector<tagARTIMAGE>& ColourArtImages();

// The home screen's images (backgrounds, key faces at rest and lit, the home
// bar, footer buttons, the running indicator), drawn from its layout tables.
const std::vector<tagARTIMAGE>& HomeArtImages();
// The home bar with its keys (lit or at rest) as the home pages show it, for
// full-screen pages that carry it themselves.
void DrawHomeBar(cairo_t* cr, bool lit);

// The emergency edition's images (footer keys, error icons, address display,
// the identification tool's lamps).
const std::vector<tagARTIMAGE>& EmergencyArtImages();
// The emergency main window's background and key overlays, drawn from its
// key table.
const std::vector<tagARTIMAGE>& EmergencyThemeImages();

// The sequence editor's event icons and buttons and the daylight graph.
const std::vector<tagARTIMAGE>& SequenceArtImages();

// Starts a new sub-path: the rectangle with corners rounded by r.
void ArtRoundedPath(cairo_t* cr, double x, double y, double w, double h, double r);

// Draws one image into a new ARGB32 surface (the caller destroys it).
cairo_surface_t* ArtRender(const tagARTIMAGE& img);

// Writes every image below dir (directories are made as needed). Returns the
// number of images that could not be written; err names the first of them.
int ArtWriteAll(const std::string& dir, std::string* err);
