#include "MBitmap.h"

#include <cstring>
#include <string>

#include "LPath.h"

namespace {

enum { kMaxPath = 1023 };

// A name below one of the resource directories must stay there: names come
// from user pages and uploads, so an absolute name or a ".." step is refused.
bool bStaysBelow(const char* name) {
  if (name[0] == '/') return false;
  for (const char* p = name; *p;) {
    const char* end = std::strchr(p, '/');
    const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n == 2 && p[0] == '.' && p[1] == '.') return false;
    if (!end) break;
    p = end + 1;
  }
  return true;
}

}  // namespace

bool MBitmap::LoadFromFile(const u8* name, u8 mode) {
  if (!name) {
    m_Image.Destroy();
    return true;
  }
  const char* n = reinterpret_cast<const char*>(name);
  std::string path;
  if (mode == 1 || mode == 2) {
    if (!bStaysBelow(n)) {
      m_Image.Destroy();
      return false;
    }
    path = (mode == 1 ? GetResourcePath() : GetUserResourcePath()) + n;
  } else {
    path = n;
  }
  m_Image.Destroy();
  // A joined path too long for the loader's buffer is refused, not cut (a cut
  // path could name another file).
  if (path.size() > kMaxPath) return false;
  return m_Image.LoadFromFile(reinterpret_cast<const u8*>(path.c_str()));
}
