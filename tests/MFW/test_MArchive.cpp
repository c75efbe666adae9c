// The binary archive: exact bytes of every value type, string truncation rules, round
// trips, and the bounded buffer with its sticky failure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "MArchive.h"
#include "MTimeFixture.h"

namespace {

// Checks the archive in both directions: exact stored bytes, loads from hand-written bytes, a full
// round trip, and what happens when the buffer runs out. The constructor's third argument picks
// loading or storing for the whole life of an archive. The stream carries no type tags, so values
// must be loaded in the order they were stored. One helper turns the bytes of a store callback
// into hex text for comparison, and another lets one table row serve both directions.
std::string Stored(const std::function<void(MArchive&)>& store) {
  u8 buf[64];
  // The filler shows up as CC in the hex text if the archive counts a byte it did not write.
  memset(buf, 0xCC, sizeof buf);
  MArchive ar(buf, sizeof buf, false);
  store(ar);
  EXPECT_FALSE(ar.bFailed());
  return HexText(buf, (size_t)ar.u64GetDataSize());
}

MTime T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int wd = 0) {
  return MakeTime(y, mo, d, h, mi, s, wd);
}

// Stores v, or loads into a variable holding v and expects the zero a failed load gives.
template <typename V>
void StoreOrLoad(MArchive& a, V v, void (MArchive::*store)(V), void (MArchive::*load)(V&)) {
  if (!a.bIsLoading()) {
    (a.*store)(v);
    return;
  }
  // Starting from the non-zero v proves that a failed load writes zero instead of leaving the
  // variable alone.
  V got = v;
  (a.*load)(got);
  EXPECT_EQ(got, V{});
}

}  // namespace

TEST(MArchive, StoresLittleEndianBytes) {
  struct {
    const char* what;
    std::function<void(MArchive&)> store;
    const char* bytes;
  } cases[] = {
      {"u8", [](MArchive& a) { a.vStoreU8(0xAB); }, "AB"},
      {"i8", [](MArchive& a) { a.vStoreI8(-1); }, "FF"},
      {"u16", [](MArchive& a) { a.vStoreU16(0x1234); }, "34 12"},
      {"i16", [](MArchive& a) { a.vStoreI16(-2); }, "FE FF"},
      {"u32", [](MArchive& a) { a.vStoreU32(258); }, "02 01 00 00"},
      {"i32", [](MArchive& a) { a.vStoreI32(-3); }, "FD FF FF FF"},
      {"u64", [](MArchive& a) { a.vStoreU64(258); }, "02 01 00 00 00 00 00 00"},
      {"i64", [](MArchive& a) { a.vStoreI64(-2); }, "FE FF FF FF FF FF FF FF"},
      {"bool true", [](MArchive& a) { a.vStoreB(true); }, "01 00 00 00"},
      {"bool false", [](MArchive& a) { a.vStoreB(false); }, "00 00 00 00"},
      {"time", [](MArchive& a) { a.vStoreMTime(T(2024, 6, 4, 3, 2, 1, 5)); }, "04 05 06 E8 07 03 02 01"},
      {"u8 u16 u32",
       [](MArchive& a) {
         // Values are packed without padding: the u16 starts at offset 1 and the u32 at offset 3,
         // 7 bytes in all.
         a.vStoreU8(1);
         a.vStoreU16(2);
         a.vStoreU32(3);
       },
       "01 02 00 03 00 00 00"},
  };
  for (auto& c : cases) EXPECT_EQ(Stored(c.store), c.bytes) << c.what;
}

TEST(MArchive, LoadsBoolFromAnyNonZeroByteAndSignedValues) {
  struct {
    std::vector<u8> bytes;
    bool value;
  } bools[] = {{{0, 0, 1, 0}, true}, {{0, 0, 0, 0}, false}, {{0, 0, 0, 0x80}, true}, {{2, 0, 0, 0}, true}};
  for (auto& c : bools) {
    MArchive ar(c.bytes.data(), c.bytes.size(), true);
    // Starting from the opposite value makes a load that leaves b untouched fail the check.
    bool b = !c.value;
    ar.vLoadB(b);
    EXPECT_EQ(b, c.value) << HexText(c.bytes.data(), 4);
    EXPECT_EQ(ar.u64GetDataSize(), 4u);
  }
  // Read without alignment: FE FF is -2, the four bytes from offset 2 are -3, and the last FF is
  // -1.
  u8 bytes[] = {0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF};
  MArchive ar(bytes, sizeof bytes, true);
  i16 s16;
  i32 s32;
  i8 s8;
  ar.vLoadI16(s16);
  ar.vLoadI32(s32);
  ar.vLoadI8(s8);
  EXPECT_EQ(s16, -2);
  EXPECT_EQ(s32, -3);
  EXPECT_EQ(s8, -1);
  EXPECT_FALSE(ar.bFailed());
}

TEST(MArchive, StringStoreAndLoadRules) {
  // maxLen counts the terminating 0, so "abc" with 3 keeps two characters and the 0. The return
  // value counts the 0 too, and is 0 when nothing is written, as for a null pointer or a maxLen of
  // 0.
  struct {
    const char* s;
    u32 maxLen;
    u32 ret;
    const char* bytes;
  } stores[] = {
      {"abc", 10, 4, "61 62 63 00"},
      {"abc", 3, 3, "61 62 00"},
      {"abc", 4, 4, "61 62 63 00"},
      {"", 5, 1, "00"},
      {"abc", 0, 0, ""},
      {nullptr, 5, 0, ""},
  };
  for (auto& c : stores) {
    // 99 is no expected result, so the check below proves that the callback ran and set it.
    u32 ret = 99;
    EXPECT_EQ(Stored([&](MArchive& a) { ret = a.u32StoreString((const u8*)c.s, c.maxLen); }), c.bytes)
        << (c.s ? c.s : "null") << "/" << c.maxLen;
    EXPECT_EQ(ret, c.ret);
  }

  struct {
    std::vector<u8> bytes;
    u32 maxLen;
    u32 ret;
    const char* text;
  } loads[] = {
      {{'a', 'b', 'c', 0, 'x'}, 10, 4, "abc"},
      {{'a', 'b', 'c', 0, 'x'}, 3, 3, "ab"},  // the rest, "c" and 0, stays in the stream
      {{'a', 'b', 'c', 0, 'x'}, 4, 4, "abc"},
      {{0, 'x'}, 5, 1, ""},
  };
  for (auto& c : loads) {
    MArchive ar(c.bytes.data(), c.bytes.size(), true);
    u8 s[16];
    // With no 0 in the filler, the terminator that the text comparison needs can only come from
    // the load.
    memset(s, 'z', sizeof s);
    EXPECT_EQ(ar.u32LoadString(s, c.maxLen), c.ret) << c.text;
    EXPECT_STREQ((const char*)s, c.text);
    EXPECT_EQ(ar.u64GetDataSize(), c.ret);
    EXPECT_FALSE(ar.bFailed());
  }
}

TEST(MArchive, RoundTripOfEveryTypeGivesIdenticalValuesAndSizes) {
  u8 buf[128] = {};
  MArchive st(buf, sizeof buf, false);
  EXPECT_FALSE(st.bIsLoading());
  st.vStoreU8(200);
  st.vStoreI8(-100);
  st.vStoreU16(65535);
  st.vStoreI16(-32768);
  st.vStoreU32(0xDEADBEEF);
  st.vStoreI32(INT32_MIN);
  st.vStoreU64(0x0102030405060708ULL);
  st.vStoreI64(INT64_MIN);
  st.vStoreB(true);
  // 16 characters and the 0 take 17 bytes, which brings the whole stream to 59 of the 128 bytes
  // once the 8-byte time follows.
  st.u32StoreString((const u8*)"unknown location", 50);
  st.vStoreMTime(T(2099, 12, 31, 23, 59, 58, 5));
  ASSERT_FALSE(st.bFailed());

  MArchive ld(buf, sizeof buf, true);
  EXPECT_TRUE(ld.bIsLoading());
  u8 a;
  i8 b;
  u16 c;
  i16 d;
  u32 e;
  i32 f;
  u64 g;
  i64 h;
  bool i;
  u8 s[50];
  MTime t;
  // The loads repeat the order of the stores above; swapping two of different size would shift
  // every value after them.
  ld.vLoadU8(a);
  ld.vLoadI8(b);
  ld.vLoadU16(c);
  ld.vLoadI16(d);
  ld.vLoadU32(e);
  ld.vLoadI32(f);
  ld.vLoadU64(g);
  ld.vLoadI64(h);
  ld.vLoadB(i);
  ld.u32LoadString(s, 50);
  ld.vLoadMTime(t);
  EXPECT_EQ(a, 200);
  EXPECT_EQ(b, -100);
  EXPECT_EQ(c, 65535);
  EXPECT_EQ(d, -32768);
  EXPECT_EQ(e, 0xDEADBEEFu);
  EXPECT_EQ(f, INT32_MIN);
  EXPECT_EQ(g, 0x0102030405060708ULL);
  EXPECT_EQ(h, INT64_MIN);
  EXPECT_TRUE(i);
  EXPECT_STREQ((const char*)s, "unknown location");
  // The stored weekday was 5 and this one is 0, so the comparison ignores the weekday and the next
  // line checks it separately.
  EXPECT_TRUE(t == T(2099, 12, 31, 23, 59, 58, 0));
  EXPECT_EQ(t.u8WeekDay, 5);
  EXPECT_EQ(ld.u64GetDataSize(), st.u64GetDataSize());
  EXPECT_FALSE(ld.bFailed());
}

// Each case runs over a heap buffer of exactly the given capacity, so a read or write
// past it is caught by the address sanitizer.
TEST(MArchive, BoundedBufferFailsStickyAndNeverPassesTheEnd) {
  // Each capacity is one byte short of what the value needs, so these are the tightest failing
  // cases. A bool takes 4 bytes, and a string its characters plus the 0.
  struct {
    const char* what;
    size_t capacity;
    std::function<void(MArchive&)> op;
  } cases[] = {
      {"u8 into 0", 0, [](MArchive& a) { StoreOrLoad<u8>(a, 7, &MArchive::vStoreU8, &MArchive::vLoadU8); }},
      {"u16 into 1", 1,
       [](MArchive& a) { StoreOrLoad<u16>(a, 7, &MArchive::vStoreU16, &MArchive::vLoadU16); }},
      {"u32 into 3", 3,
       [](MArchive& a) { StoreOrLoad<u32>(a, 7, &MArchive::vStoreU32, &MArchive::vLoadU32); }},
      {"i64 into 7", 7,
       [](MArchive& a) { StoreOrLoad<i64>(a, 7, &MArchive::vStoreI64, &MArchive::vLoadI64); }},
      {"bool into 3", 3,
       [](MArchive& a) { StoreOrLoad<bool>(a, true, &MArchive::vStoreB, &MArchive::vLoadB); }},
      {"time into 7", 7,
       [](MArchive& a) {
         MTime t = T(2024, 6, 4, 3, 2, 1, 5);
         if (a.bIsLoading()) {
           a.vLoadMTime(t);
           EXPECT_TRUE(t.bIsEmpty());
         } else {
           a.vStoreMTime(t);
         }
       }},
      {"string into 3", 3,
       [](MArchive& a) {
         u8 s[10] = "abc";
         // "abc" needs 4 bytes with its 0 and only 3 are there. When loading, the buffer ends
         // before any 0 is found, which also counts as a failure and returns 0.
         EXPECT_EQ(a.bIsLoading() ? a.u32LoadString(s, 10) : a.u32StoreString(s, 10), 0u);
         if (a.bIsLoading()) {
           EXPECT_STREQ((const char*)s, "");
         }
       }},
      {"cut string into 2", 2,
       [](MArchive& a) {
         // Cut to maxLen 3 this is "ab" and a 0, still one byte more than the buffer holds.
         u8 s[10] = "abcdef";
         EXPECT_EQ(a.bIsLoading() ? a.u32LoadString(s, 3) : a.u32StoreString(s, 3), 0u);
       }},
  };
  for (auto& c : cases) {
    for (bool loading : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (loading ? " load" : " store"));
      // A filled buffer without a 0 byte: a string load must not run past it.
      std::unique_ptr<u8[]> buf(new u8[c.capacity + 1]);
      memset(buf.get(), 'q', c.capacity);
      MArchive ar(buf.get(), c.capacity, loading);
      c.op(ar);
      EXPECT_TRUE(ar.bFailed());
      // A value that does not fit moves the position not at all, and the loop below shows that no
      // part of it was written.
      EXPECT_EQ(ar.u64GetDataSize(), 0u);
      for (size_t k = 0; k < c.capacity; ++k) EXPECT_EQ(buf[k], 'q') << k;
    }
  }
}

TEST(MArchive, FailureIsStickyForLaterValuesThatWouldFit) {
  // Six bytes hold the first u32 and leave two: too few for the second, enough for the u8. Those
  // two must keep their 0x55.
  u8 buf[6];
  memset(buf, 0x55, sizeof buf);
  MArchive st(buf, sizeof buf, false);
  st.vStoreU32(1);
  st.vStoreU32(2);  // does not fit
  st.vStoreU8(3);   // would fit, but the archive has failed
  EXPECT_TRUE(st.bFailed());
  EXPECT_EQ(st.u64GetDataSize(), 4u);
  EXPECT_EQ(HexText(buf, 6), "01 00 00 00 55 55");

  // The same layout when loading: b and c become 0, although c could have read a 0x55 that is
  // still in the buffer.
  MArchive ld(buf, sizeof buf, true);
  u32 a = 9, b = 9;
  u8 c = 9;
  ld.vLoadU32(a);
  ld.vLoadU32(b);
  ld.vLoadU8(c);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(c, 0);
  EXPECT_TRUE(ld.bFailed());

  // A default-constructed archive has no buffer, so its first load already fails and gives 0.
  MArchive none;
  u16 v = 5;
  none.vLoadU16(v);
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(none.bFailed());
}
