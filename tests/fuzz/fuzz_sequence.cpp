// Loads arbitrary bytes as a sequence record, from a buffer of exactly their
// size so a read past it is caught. The load ends with the data, the events
// come out unique and in ascending time, and a sequence that loaded stores
// and loads back equal.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSeeds.h"
#include "MArchive.h"
#include "Sequence.h"

namespace {

[[maybe_unused]] std::vector<u8> Store(Sequence& s) {
  std::vector<u8> out(36 + 15 * (size_t)s.i32GetNumberOfEntries());
  MArchive ar(out.data(), out.size(), false);
  if (!s.bSerialize(ar) || ar.u64GetDataSize() != out.size()) abort();
  return out;
}

}  // namespace

#ifdef VANTOR_FUZZ_SEEDS
#include <cstdio>
#include <string>

// Seeds: records of the current and the older versions.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  Sequence s;
  s.vReset();
  s.bAddEntry(-5, 3, 2, EVENT_SCENE, 0, false);
  s.bAddEntry(0, 7, 16, EVENT_SEQUENCE, 0, false);
  s.bAddEntry(10, 3, 4, EVENT_COLOR, 0x11223344, true);
  std::vector<u8> bytes = Store(s);
  for (i32 version : {67, 66, 65, 64}) {
    std::memcpy(bytes.data(), &version, 4);
    if (!bWriteFuzzSeed(argv[1], "v" + std::to_string(version), bytes)) return 1;
  }
  return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  std::unique_ptr<u8[]> buf(new u8[size ? size : 1]);
  std::memcpy(buf.get(), data, size);
  Sequence s;
  s.vReset();
  MArchive ar(buf.get(), size, true);
  const bool ok = s.bSerialize(ar);
  if (ar.u64GetDataSize() > size || ok == ar.bFailed()) abort();
  for (i32 i = 1; i < s.i32GetNumberOfEntries(); ++i)
    if (s.tFindEntryAtIndex(i - 1)->m_i32Time >= s.tFindEntryAtIndex(i)->m_i32Time) abort();
  if (ok) {
    std::vector<u8> again = Store(s);
    Sequence back;
    back.vReset();
    MArchive in(again.data(), again.size(), true);
    if (!back.bSerialize(in) || !(back == s)) abort();
  }
  return 0;
}
#endif
