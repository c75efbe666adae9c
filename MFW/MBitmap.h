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
};
