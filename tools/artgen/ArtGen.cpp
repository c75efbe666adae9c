/*
 * Turns the image tables into PNG files. ArtWriteAll takes each entry through ArtRender, makes the
 * directories its path needs, writes the surface and renames the result into place; a failure is
 * counted and the loop goes on.
 */
#include "ArtGen.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {

// Makes every directory of path up to its last '/'.
bool bMakeParents(const std::string& path) {
  // Starting at 1 skips a leading '/', which would give an empty name; "a/b/c.png" makes "a", then
  // "a/b".
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const std::string dir = path.substr(0, i);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

void ArtRoundedPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without this a line would join an earlier current point to the first arc; the arcs add the
  // straight edges themselves.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

cairo_surface_t* ArtRender(const tagARTIMAGE& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.iWidth, img.iHeight);
  cairo_t* cr = cairo_create(s);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  img.pfnDraw(cr, img.iWidth, img.iHeight);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

int ArtWriteAll(const std::string& dir, std::string* err) {
  int failed = 0;
  for (const tagARTIMAGE& img : ArtImages()) {
    const std::string path = dir + "/" + img.pszPath;
    // Written beside the target and renamed, so a reader never sees half a file.
    const std::string tmp = path + ".tmp";
    cairo_surface_t* s = ArtRender(img);
    const bool ok = bMakeParents(path) &&
                    cairo_surface_write_to_png(s, tmp.c_str()) == CAIRO_STATUS_SUCCESS &&
                    std::rename(tmp.c_str(), path.c_str()) == 0;
    cairo_surface_destroy(s);
    if (!ok) {
      std::remove(tmp.c_str());
      // The count is still zero only at the first failure, so later ones leave err alone; err may
      // be null.
      if (!failed && err) *err = path;
      ++failed;
    }
  }
  return failed;
}
