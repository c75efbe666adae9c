// Arbitrary bytes as ConfigData.xml through the start-up import into a data
// model: the file never stays under its name (read and removed, or refused
// and kept aside), and the solstice times and the curve
// stay within their ranges whatever the file holds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSeeds.h"
#include "LPath.h"
#include "LTypes.h"
#include "MdimoraAppData.h"
#include "XmlConfigData.h"

namespace {
// Joins n numbers with commas, none before the first: List(3, 2700, 100) gives "2700,2800,2900". A
// step of 0 repeats the first number n times.
std::string List(int n, u32 first, u32 step) {
  std::string s;
  for (int i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(first + step * i);
  return s;
}

// The first seed is complete: a curve of 24 values from 2700 to 5000, four times and four colour
// tables of 48 values each. The second has times only, with a midwinter day longer than the
// midsummer one and an hour of one digit. The third has a single colour table, so the import also
// meets a file with parts left out.
const std::string kSeeds[] = {
    "<?xml version=\"1.0\"?>\n<Configuration><CircadianDayLight><Table>" + List(24, 2700, 100) +
        "</Table><MidwinterSunrise>07:43</MidwinterSunrise><MidwinterSunset>16:03</MidwinterSunset>"
        "<MidsummerSunrise>04:54</MidsummerSunrise><MidsummerSunset>20:59</MidsummerSunset></"
        "CircadianDayLight>"
        "<RgbButton><Table><R>" +
        List(48, 0, 5) + "</R><G>" + List(48, 10, 1) + "</G><B>" + List(48, 200, 1) + "</B><W>" +
        List(48, 0, 0) + "</W></Table></RgbButton></Configuration>\n",
    "<Configuration><CircadianDayLight><MidwinterSunrise>04:00</MidwinterSunrise><MidwinterSunset>22:00"
    "</MidwinterSunset><MidsummerSunrise>8:00</MidsummerSunrise><MidsummerSunset>16:00</MidsummerSunset>"
    "</CircadianDayLight></Configuration>",
    "<Configuration><RgbButton><Table><R>" + List(48, 1, 1) + "</R></Table></RgbButton></Configuration>",
};
}  // namespace

#ifdef VANTOR_FUZZ_SEEDS
int main(int argc, char** argv) { return iFuzzSeedMain(argc, argv, kSeeds); }
#else
extern "C" int LLVMFuzzerTestOneInput(const u8* bytes, size_t size) {
  // Runs once, on the first input. The process id in the directory name keeps fuzzers running side
  // by side from overwriting each other's ConfigData.xml. The home path is set here, before the
  // data model below is made and before the first import.
  static const std::string home = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string h = (base / ("vantor-fuzz-xml-" + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(h, ec);
    vSetHomePath(h);
    vSetConfigDataXmlReporter([](const char*) {});
    // A handler for atexit can't capture, so the path needs static storage; home itself is still
    // being initialised here. As this string is built before the handler is registered, it is
    // destroyed only after the handler has run.
    static std::string removeAtExit = h;
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(removeAtExit, e);
    });
    return h;
  }();
  // One model serves all inputs, so an import starts from what earlier ones left in it. The
  // solstice times are set up before the first import, since the range checks below run even when
  // a file brings no times.
  static MdimoraAppData* data = [] {
    MdimoraAppData* d = new MdimoraAppData;
    d->bInitSolstice(true);
    return d;
  }();

  const std::string path = home + "ConfigData.xml";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(bytes, 1, size, f);
  std::fclose(f);

  (void)bConfigDataXml(*data, [] { return true; });  // the target looks for a crash, not the outcome

  // Checked whatever the import returned: a file still under this name would be met again by the
  // next start.
  if (::access(path.c_str(), F_OK) == 0) abort();
  const MdimoraAppData& d = *data;
  // Times count minutes of the day, so 1439 is 23:59 (23 * 60 + 59). Each sunrise must lie after
  // minute 0 and strictly before its own sunset; midwinter and midsummer are not compared with
  // each other.
  if (!(d.m_u32MidwinterSunrise < d.m_u32MidwinterSunset && d.m_u32MidwinterSunset <= 1439 &&
        d.m_u32MidsummerSunrise < d.m_u32MidsummerSunset && d.m_u32MidsummerSunset <= 1439 &&
        d.m_u32MidwinterSunrise > 0 && d.m_u32MidsummerSunrise > 0))
    abort();
  // An entry of 0 is accepted beside the range 1000-20000, both ends included.
  for (u32 k : d.m_au32CircadianCurve)
    if (k != 0 && (k < 1000 || k > 20000)) abort();
  return 0;
}
#endif
