/*
 * Looks up a string of the running application and checks number formats before printf-style use.
 */
#include "MAppText.h"

#include <cstring>

#include "MApplication.h"
#include "MSystemMgr.h"

const char* pszAppText(int id, const char* fallback, tagEMPTYTEXT empty) {
  MApplication* app = theSystem.GetApp();
  const u8* s = app && id >= 0 && id <= 0xFFFF ? app->LoadStringResource(static_cast<u16>(id)) : nullptr;
  if (s && *s == 0 && empty == EMPTY_TEXT_MISSING) s = nullptr;
  return s ? reinterpret_cast<const char*>(s) : fallback;
}

const char* pszAppNumberFormat(int id, const char* fallback) {
  const char* f = pszAppText(id, fallback);
  const char* c = std::strchr(f, '%');
  // "S%d" passes, while "%5d", "%%" or a second '%' gives the fallback.
  if (!c || c[1] != 'd' || std::strchr(c + 2, '%')) return fallback;
  return f;
}
