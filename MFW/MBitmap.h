// The framework's bitmap holder: the bitmap resource it came from (id and
// image name) and the platform image.
#pragma once
#include "LBitmap.h"
#include "LTypes.h"

enum { MBITMAP_PATH_SIZE = 258 };

class MBitmap {
 public:
  u16 m_u16Id = 0;
  char m_szPath[MBITMAP_PATH_SIZE] = {};
  LBITMAP m_Image;

  // The drawing context treats a bitmap whose image name begins with '0' as
  // empty (such resource records stand for "no image").
  bool bIsEmpty() const { return m_szPath[0] == '0'; }

  // Loads a PNG into the image: mode 1 below the resource directory, 2 below
  // the user resource directory, anything else the name as given. A null
  // name frees the image (true). Id and path are left as they are.
  bool LoadFromFile(const u8* name, u8 mode);
};
