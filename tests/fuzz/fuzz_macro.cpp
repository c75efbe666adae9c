// Arbitrary bytes as a macro file through the macro reader, command by
// command as the macro's steps read them: the class keeps four bits and a
// command is either none or 0-32767.
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzScratchHome.h"
#include "FuzzSeeds.h"
#include "LTypes.h"
#include "UserResourceFile.h"
#include "classMacro.h"

#ifdef VANTOR_FUZZ_SEEDS
namespace {
const char* const kSeeds[] = {
    "<macro><macro-cmds><macro-cmd><type>DALI</type><cmd>5</cmd><net>1</net><data>0</data>"
    "<address>G3</address><repeat>Yes</repeat><delay>500</delay></macro-cmd><macro-cmd><type>Ostra</type>"
    "<cmd>50</cmd><class>3</class><address>xqA7</address></macro-cmd></macro-cmds></macro>",
};
}  // namespace

int main(int argc, char** argv) { return iFuzzSeedMain(argc, argv, kSeeds); }
#else
extern "C" int LLVMFuzzerTestOneInput(const u8* bytes, size_t size) {
  static const std::string dir = [] {
    std::string d = FuzzScratchHome("macro") + "user_resource/";
    std::filesystem::create_directories(d);
    vSetMacroReporter([](const char*) {});
    return d;
  }();
  FILE* f = std::fopen((dir + "m.xml").c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(bytes, 1, size, f);
  std::fclose(f);
  TiXmlDocument doc;
  if (i32LoadUserResourceXml(dir, "m.xml", MACRO_MAX_FILE_BYTES, doc) != XMLFILE_OK) return 0;
  classMacro m(10001, reinterpret_cast<const u8*>("m.xml"));
  for (int k = 1; k <= 64 && bReadMacroCmd(doc, k, m); k++) {
    if (m.m_u8Class > 15 || m.m_i16Cmd < -1 || m.m_u32Delay > MACRO_MAX_DELAY_MS) abort();
    if (m.m_u8CmdType != 1 && m.m_u8CmdType != 2) abort();
  }
  return 0;
}
#endif
