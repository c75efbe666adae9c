// Arbitrary bytes as the records of a window's own resource blob: a template
// window is created from the first record's id (in the two languages of the
// first record and of English), gets a language switch, has its controls
// reached by id and is destroyed. Whatever the records hold, it builds what
// fits, reads nothing outside the blob and leaks no control.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "LHost.h"
#include "MDialogTmplWnd.h"
#include "MResource.h"
#include "MSystemMgr.h"

namespace {

u16 Rd16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

void Run(const u8* data, size_t size) {
  // The blob: its size field, then exactly the bytes given.
  std::vector<u8> blob(4 + size);
  for (int i = 0; i < 4; ++i) blob[i] = static_cast<u8>(size >> (8 * i));
  if (size) std::memcpy(blob.data() + 4, data, size);
  const int id = size >= 2 ? Rd16(data) : 0;
  const int lang = size >= 5 ? data[4] : 1;

  theSystem.vResetForTest();
  MfwSetLanguageIndex(lang);
  MDialogTmplWnd w;
  w.m_pu8ResourceBlob = blob.data();
  w.m_u32PlacementFlags = size >= 6 ? data[5] : 0;
  w.Create(nullptr, static_cast<u16>(id), 0, 0, 100, 100, nullptr, size >= 7 && (data[6] & 1) ? 11 : 3);
  if (const tagMDLGRSC* t = w.ptGetTemplate()) {
    for (i64 i = 0; i < t->i64NoOfControls; ++i) {
      const int ctrl = t->atEntries[i].u16Id;
      w.GetDlgItemText(ctrl);
      w.SetDlgItemText(ctrl, reinterpret_cast<const u8*>("x"), false);
      w.GetDlgItemCheck(ctrl);
    }
  }
  theSystem.SetLanguage(lang == 1 ? 0 : 1, false);
  w.OnSysSettingsChanged(1);
  w.DestroyWindow();
  theSystem.vResetForTest();
}

}  // namespace

#ifndef VANTOR_FUZZ_SEEDS
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  Run(data, size);
  return 0;
}
#else
// Seeds: every template record of the framework's blob, alone.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const u8* blob = g_au8MfwResource;
  const u32 n = static_cast<u32>(blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<u32>(blob[3]) << 24);
  int k = 0;
  for (u32 at = 4; at + 9 <= n + 4;) {
    const u8* rec = blob + at;
    const u32 len = static_cast<u32>(rec[5] | rec[6] << 8 | rec[7] << 16 | static_cast<u32>(rec[8]) << 24);
    if (len < 9) break;
    if (Rd16(rec + 2) == MRT_DIALOG && !bWriteFuzzSeed(argv[1], "template" + std::to_string(k++), rec, len))
      return 1;
    at += len;
  }
  Run(nullptr, 0);
  return 0;
}
#endif
