// Loads arbitrary bytes through the archive's readers. The first byte gives how many
// of the following bytes are a script of value kinds to load; the rest is the archive,
// copied into a buffer of exactly its size so a read past it is caught. What was loaded
// without failure is stored again and must load back to the same values.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "MArchive.h"

namespace {

struct Value {
  int kind;
  u64 number;
  u8 text[64];
  u32 textLen;
  MTime time;
};

void vLoadAll(MArchive& ar, const u8* script, size_t n, std::vector<Value>& values) {
  for (size_t i = 0; i < n; ++i) {
    Value v{};
    v.kind = script[i] % 14;
    {
      switch (v.kind) {
        case 0: {
          u8 x;
          ar.vLoadU8(x);
          v.number = x;
          break;
        }
        case 1: {
          i8 x;
          ar.vLoadI8(x);
          v.number = (u64)x;
          break;
        }
        case 2: {
          u16 x;
          ar.vLoadU16(x);
          v.number = x;
          break;
        }
        case 3: {
          i16 x;
          ar.vLoadI16(x);
          v.number = (u64)x;
          break;
        }
        case 4: {
          u32 x;
          ar.vLoadU32(x);
          v.number = x;
          break;
        }
        case 5: {
          i32 x;
          ar.vLoadI32(x);
          v.number = (u64)x;
          break;
        }
        case 6: {
          u64 x;
          ar.vLoadU64(x);
          v.number = x;
          break;
        }
        case 7: {
          i64 x;
          ar.vLoadI64(x);
          v.number = (u64)x;
          break;
        }
        case 8: {
          bool x;
          ar.vLoadB(x);
          v.number = x;
          break;
        }
        case 9:
          ar.vLoadMTime(v.time);
          break;
        default: {
          // String of a maximum length 1..64, picked from the script byte.
          u32 maxLen = 1 + (script[i] / 14) % 64;
          v.number = maxLen;
          v.textLen = ar.u32LoadString(v.text, maxLen);
          if (v.textLen > maxLen || (v.textLen && v.text[v.textLen - 1] != 0) ||
              strlen((char*)v.text) >= maxLen)
            abort();
          break;
        }
      }
      values.push_back(v);
    }
  }
}

void vStore(MArchive& ar, const Value& v) {
  switch (v.kind) {
    case 0:
      ar.vStoreU8((u8)v.number);
      break;
    case 1:
      ar.vStoreI8((i8)v.number);
      break;
    case 2:
      ar.vStoreU16((u16)v.number);
      break;
    case 3:
      ar.vStoreI16((i16)v.number);
      break;
    case 4:
      ar.vStoreU32((u32)v.number);
      break;
    case 5:
      ar.vStoreI32((i32)v.number);
      break;
    case 6:
      ar.vStoreU64(v.number);
      break;
    case 7:
      ar.vStoreI64((i64)v.number);
      break;
    case 8:
      ar.vStoreB(v.number != 0);
      break;
    case 9:
      ar.vStoreMTime(v.time);
      break;
    default:
      ar.u32StoreString(v.text, (u32)v.number);
      break;
  }
}

bool bSame(const Value& a, const Value& b) {
  if (a.kind != b.kind || a.number != b.number) return false;
  if (a.kind == 9) return memcmp(&a.time, &b.time, sizeof(tagMTIME)) == 0;
  if (a.kind >= 10) return strcmp((const char*)a.text, (const char*)b.text) == 0;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  size_t n = data[0] % 33;
  if (n > size - 1) n = size - 1;
  const u8* script = data + 1;
  size_t cap = size - 1 - n;
  std::unique_ptr<u8[]> buf(new u8[cap ? cap : 1]);
  memcpy(buf.get(), data + 1 + n, cap);

  std::vector<Value> loaded;
  MArchive ld(buf.get(), cap, true);
  vLoadAll(ld, script, n, loaded);
  if (ld.u64GetDataSize() > cap) abort();
  if (ld.bFailed()) return 0;

  // Stored again, the same values take the same bytes and load back unchanged.
  std::unique_ptr<u8[]> out(new u8[cap ? cap : 1]);
  MArchive st(out.get(), cap, false);
  for (const Value& v : loaded) vStore(st, v);
  if (st.bFailed() || st.u64GetDataSize() > ld.u64GetDataSize()) abort();
  std::vector<Value> again;
  MArchive ld2(out.get(), (size_t)st.u64GetDataSize(), true);
  vLoadAll(ld2, script, n, again);
  if (ld2.bFailed() || again.size() != loaded.size()) abort();
  for (size_t i = 0; i < loaded.size(); ++i)
    if (!bSame(loaded[i], again[i])) abort();
  return 0;
}
