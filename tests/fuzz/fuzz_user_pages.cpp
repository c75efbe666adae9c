// Arbitrary bytes as pages.xml through the user page reader for every layout
// of the user pages: it never reads past a field, every key it fills has the
// id of its position, and names stay within their fields.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzScratchHome.h"
#include "FuzzSeeds.h"
#include "LTypes.h"
#include "MdimoraAppData.h"
#include "UserPage.h"

#ifdef VANTOR_FUZZ_SEEDS
namespace {
// The first seed has two sites: 10107 with nothing but its number, and 1 with a button that fills
// nearly every kind of field: name, macro, coordinates, function, link, command and the
// destination G3. The second covers what the first leaves out, a Relative block and a destination
// beginning with B.
const char* const kSeeds[] = {
    "<Configuration><Site><SiteNumber>10107</SiteNumber></Site><Site><SiteNumber>1</SiteNumber>"
    "<Imagea>a.png</Imagea><ShowClock>Yes</ShowClock><AddressSelector><UpperLeftX>200</UpperLeftX>"
    "</AddressSelector><Button><Name>Hall</Name><MacroName>m1.xml</MacroName><Coordinates><UpperLeftX>89"
    "</UpperLeftX><BottomRightX>441</BottomRightX></Coordinates><Function><Type>3</Type><Number>ALL</Number>"
    "<Mode>3</Mode></Function><Link><Action>Long</Action><UserPage>2</UserPage></Link>"
    "<OnCmd><Cmd>5</Cmd><FadeTime>3</FadeTime></OnCmd><Destination><Address>G3</Address></Destination>"
    "</Button></Site></Configuration>",
    "<Configuration><Site><SiteNumber>2</SiteNumber><Button><Function><Type>7</Type></Function>"
    "<Relative><Cooler>2</Cooler><Warmer>3</Warmer></Relative><Destination><Address>B5</Address>"
    "</Destination></Button></Site></Configuration>",
};
}  // namespace

int main(int argc, char** argv) { return iFuzzSeedMain(argc, argv, kSeeds); }
#else
extern "C" int LLVMFuzzerTestOneInput(const u8* bytes, size_t size) {
  static const std::string home = FuzzScratchHome("user-pages");
  // Built on the first input and kept for the whole run. It has to come after home, because its
  // initialiser creates the directory below that path, and without the directory the fopen further
  // down fails and aborts.
  static MdimoraAppData* data = [] {
    vSetUserPageReporter([](const char*) {});
    std::string dir = home + "user_resource";
    std::filesystem::create_directories(dir);
    return new MdimoraAppData;
  }();
  const std::string path = home + "user_resource/pages.xml";
  // Mode "wb" truncates, so nothing of a longer previous input stays behind a shorter one; an
  // empty input leaves an empty file.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(bytes, 1, size, f);
  std::fclose(f);
  // The same file is read once per layout, and the checks look at the shared key table right after
  // each read, before the next layout is loaded. A layout that bUserSite turns down is skipped,
  // not counted as an error.
  for (int layout = 32; layout <= 34; layout++) {
    if (!bUserSite(data, reinterpret_cast<const u8*>("pages.xml"), layout)) continue;
    for (int i = 0; i < USER_PAGE_KEYS; i++) {
      const structKey& k = asUserKeys[i];
      // Id 0 passes as a key that was not filled. Otherwise the id must follow from the position:
      // entry 4 may hold only USER_KEY_FIRST_ID + 4.
      if (k.id != 0 && k.id != static_cast<u32>(USER_KEY_FIRST_ID + i)) abort();
      if (std::strlen(k.name) >= sizeof k.name || std::strlen(k.macro_name) > 20) abort();
      if (std::strchr(k.macro_name, '/')) abort();
      // 255 is let through as a value outside the range; all other groups must be 0-15 and, in the
      // next check, all other dest_a values 0-63.
      if (k.dest_group != 255 && k.dest_group > 15) abort();
      if (k.dest_a != 255 && k.dest_a > 63) abort();
    }
    if (std::strchr(img_user_page_bgnd, '/') || std::strlen(img_unactive_keys) > 29) abort();
  }
  return 0;
}
#endif
