// Answers every request of the boot-loader client with frames taken from the
// input, as a broken or hostile interface might: info blocks, areas, page
// sizes, checksum addresses and read-backs of any value. Nothing the answers
// say may make the client index outside its image, divide by zero or loop
// without end (the sanitizers and libFuzzer's time-out watch that).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "C_YnBootloader_Port.h"
#include "FuzzSeeds.h"
#include "LHost.h"
#include "LHostTest.h"

namespace {
struct Script {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool bTake(u8& v) {
    if (pos >= size) return false;
    v = data[pos++];
    return true;
  }
};

// One answer: a flag byte (bit 0: answered), the command, the length, the data.
bool bTxRx(YnFRAME* req, YnFRAME* ans, u32, void* ctx) {
  Script* s = static_cast<Script*>(ctx);
  *ans = *req;
  u8 flag, cmd, len;
  if (!s->bTake(flag) || !s->bTake(cmd) || !s->bTake(len)) return false;
  if (len > YN_MAX_DATA) len = YN_MAX_DATA;
  ans->u8Cmd = cmd;
  ans->u8Len = len;
  for (u32 i = 0; i < len; i++)
    if (!s->bTake(ans->au8Data[i])) ans->au8Data[i] = 0;
  return flag & 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hosttest::Reset();
  Script script{data, size};
  C_YnBootloader_Port port(&bTxRx, &script);
  (void)port.bReadVersion();  // any answer will do: the target looks for a crash or a read past the frame
  if (port.bReadoutInfoBlock()) {
    port.bEraseFlash();
    u8* image = port.tGetImage().pu8GetBytes();
    port.bProgramEntireFlash(
        image, C_YnBootloader_Port::kProgram | C_YnBootloader_Port::kVerify | C_YnBootloader_Port::kRead);
    port.ProgramEntireEEprom(
        image, C_YnBootloader_Port::kProgram | C_YnBootloader_Port::kVerify | C_YnBootloader_Port::kRead);
    port.ReadFlash(image, port.m_atArea[0].u32First, 300);
    port.QueryDevice(100);
  }
  port.bExit();
  return 0;
}

#ifdef VANTOR_FUZZ_SEEDS
// Seed: the answers of a sound boot loader (version, info block, one flash
// area of eight 128-byte pages, acknowledgements, blank read-backs).
namespace {
void vAdd(std::vector<u8>& s, u8 cmd, const std::vector<u8>& data) {
  s.push_back(1);
  s.push_back(cmd);
  s.push_back(static_cast<u8>(data.size()));
  s.insert(s.end(), data.begin(), data.end());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::vector<u8> s;
  vAdd(s, YN_FW_VERSION_ANSWER, {1, 3, 9});
  vAdd(s, YN_BL_INFO_ANSWER, {0, 2, 1, 128, 0});
  vAdd(s, YN_BL_INFO_ANSWER, {0, 0, 0xFE, 0x03, 0, 0, 0xFF, 0x03, 0, 0, 0x5A, 0xC3});
  vAdd(s, YN_BL_INFO_ANSWER, {0, 0, 0, 0, 0, 0, 0xFF, 0x03, 0, 0});
  for (int i = 0; i < 21; i++) vAdd(s, YN_BL_ANSWER_OK, {});
  for (int i = 0; i < 8; i++) vAdd(s, YN_BL_READ_ANSWER, std::vector<u8>(128, 0xFF));
  return bWriteFuzzSeed(argv[1], "sound", s) ? 0 : 1;
}
#endif
