// Arbitrary bytes as pages.xml and as page1.xml through the site readers of
// the user-page card: only sites 1-16 are taken, each into its own record,
// and every name stays within its 21 bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzScratchHome.h"
#include "LTypes.h"
#include "UserPagesOnOff.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* bytes, size_t size) {
  static const std::string home = FuzzScratchHome("site-info");
  static const bool made = [] {
    std::filesystem::create_directories(home + "user_resource");
    return true;
  }();
  (void)made;
  for (const char* name : {"pages.xml", "page1.xml"}) {
    FILE* f = std::fopen((home + "user_resource/" + name).c_str(), "wb");
    if (!f) abort();
    if (size) std::fwrite(bytes, 1, size, f);
    std::fclose(f);
  }
  UserPagesOnOff page;
  const int found = page.ExtractSiteInfo("pages.xml");
  bool any = false;
  for (int k = 0; k < USERPAGES_SITES; ++k) {
    const UserPagesOnOff::tagSITE& s = page.m_atSite[k];
    if (s.u8Number != 0 && s.u8Number != k + 1) abort();
    if (std::memchr(s.acName, 0, sizeof s.acName) == nullptr) abort();
    any = any || s.u8Number != 0;
  }
  if (found != (any ? 1 : 0)) abort();
  const int single = page.ExtractSiteInfo(0);
  if (page.m_atSite[0].u8Number != (single ? 1 : 0)) abort();
  if (std::memchr(page.m_atSite[0].acName, 0, sizeof page.m_atSite[0].acName) == nullptr) abort();
  return 0;
}
