// The bus's device tables: look-ups and filters, the cursor walks, and the
// tables' archive with its older record versions and truncated input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HexBytes.h"
#include "MARMDALIBus.h"
#include "MArchive.h"

namespace {

// Each address becomes a record with second address 255, meaning none. A refused add is reported
// as a test failure, but the bus is still returned. An empty list gives an empty table, which the
// search tests use as their no-match case.
std::unique_ptr<MARMDALIBus> BusWith(std::vector<int> shortAddresses, u8 type = 0) {
  auto bus = std::make_unique<MARMDALIBus>();
  for (int a : shortAddresses) EXPECT_NE(bus->AddDevice(255, (u8)a, type, 0), nullptr);
  return bus;
}

// The archive's third argument is false for storing and true for loading. The buffer is cut to the
// size the archive reports, so callers can compare whole vectors and count back from the end to
// reach the Ostra records.
std::vector<u8> StoreTables(MARMDALIBus& bus, bool older = false) {
  std::vector<u8> buf(128 * 1024);
  MArchive ar(buf.data(), buf.size(), false);
  EXPECT_TRUE(bus.bSerialize(ar, older));
  buf.resize((size_t)ar.u64GetDataSize());
  return buf;
}

// Bytes of 64 default Ostra records, the end of a bus archive.
size_t OstraTableSize() {
  // The size is measured by storing, so it follows the record format. It fits an archive whose
  // Ostra slots are all in their default state, as in BusVersionsAndInvalidInput, where the source
  // bus gets no Ostra device.
  std::vector<u8> buf(64 * 1024);
  MArchive ar(buf.data(), buf.size(), false);
  OstraDevice d;
  for (int i = 0; i < 64; ++i) d.Serialize(ar);
  return (size_t)ar.u64GetDataSize();
}

// -1 lies outside the u8 range, so a missing record can't be mistaken for an address, not even for
// 255.
int Addr(const DALIBallast* b) { return b ? b->m_u8ShortAddress : -1; }

}  // namespace

TEST(DeviceTables, FreshTableHasNothing) {
  MARMDALIBus bus;
  DEVPOS pos{};
  // On an empty table the lowest address, 0, is free. A full table answers 255 instead, as
  // FiltersAndFullTables checks.
  EXPECT_EQ(bus.u8GetNextAvailableDALIAddress(), 0);
  EXPECT_EQ(bus.u32GetNoOfInstalledDevices(255, false), 0u);
  EXPECT_EQ(bus.ptGetFirstDevice(&pos, 2, 255), nullptr);
  EXPECT_EQ(bus.u32GetNoOfInstalledOstraDevices(5, 0xFF), 0u);
  EXPECT_EQ(bus.u8GetNextAvailableOstraAddress(5), 0);
  // 255 marks a free slot: it is never an installed device.
  EXPECT_FALSE(bus.bIsDeviceInstalled(255, 3, 255));
  EXPECT_FALSE(bus.bIsDeviceInstalled(255, 4, 255));
  EXPECT_FALSE(bus.bIsOstraDeviceInstalled(5, 255, 0xFF));
}

// Flag 2 selects cursor index 1 and flag 8 lets a forward walk wrap. The two directions differ:
// without flag 8, next stops at the end of the table, while previous still goes round. With
// records 5 and 20, "FNPP" gives 5, 20, 5 and then 20 again. A lone record is found again only
// with flag 8. Walks on index 0 pass over address 63, and those on index 1 include it.
TEST(DeviceTables, CursorWalks) {
  struct {
    const char* what;
    std::vector<int> records;
    u32 flags;
    const char* ops;          // F first, N next, P previous
    std::vector<int> expect;  // short address found, -1 for none
  } cases[] = {
      {"index 1 no wrap", {5, 20}, 2, "FNN", {5, 20, -1}},
      {"index 1 wrap", {5, 20}, 2 | 8, "FNN", {5, 20, 5}},
      {"previous back", {5, 20}, 2, "FNPP", {5, 20, 5, 20}},
      {"previous from first goes round without wrap", {5, 20}, 2, "FP", {5, 20}},
      {"lone record with wrap finds itself", {5}, 2 | 8, "FNP", {5, 5, 5}},
      {"lone record without wrap", {5}, 2, "FNP", {5, -1, -1}},
      {"index 0 never reaches 63", {63}, 0, "FNP", {-1, -1, -1}},
      {"index 0 skips 63", {5, 63}, 8, "FNP", {5, 5, 5}},
      {"index 1 reaches 63", {5, 63}, 2, "FNN", {5, 63, -1}},
      {"previous wrap from 63", {0, 63}, 2 | 8, "FPP", {0, 63, 0}},
  };
  for (auto& c : cases) {
    auto bus = BusWith(c.records);
    // One cursor serves the whole string of operations, so each step starts where the one before
    // left it. The order of the letters is therefore part of the case.
    DEVPOS pos{};
    std::vector<int> got;
    for (const char* op = c.ops; *op; ++op) {
      // A letter other than F or N counts as previous, so a mistyped operation runs as a backward
      // step without being reported.
      DALIBallast* b = *op == 'F'   ? bus->ptGetFirstDevice(&pos, c.flags, 255)
                       : *op == 'N' ? bus->ptGetNextDevice(&pos, c.flags, 255)
                                    : bus->ptGetPreviousDevice(&pos, c.flags, 255);
      got.push_back(Addr(b));
    }
    EXPECT_EQ(got, c.expect) << c.what;
  }
}

TEST(DeviceTables, CursorStateAndGarbageCursorsEnd) {
  auto bus = BusWith({5, 20});
  DEVPOS pos{};
  EXPECT_EQ(Addr(bus->ptGetFirstDevice(&pos, 2, 255)), 5);
  // Flag 2 works on element 1 of both arrays. Finding the first device sets the cursor and the
  // start of the walk to the same address.
  EXPECT_EQ(pos.cur[1], 5);
  EXPECT_EQ(pos.start[1], 5);
  EXPECT_EQ(Addr(bus->ptGetNextDevice(&pos, 2, 255)), 20);
  EXPECT_EQ(bus->u32GetCurrentAddress(&pos, 2), 20u);
  EXPECT_EQ(Addr(bus->ptGetCurrentDevice(&pos, 2)), 20);
  EXPECT_EQ(bus->ptGetNextDevice(&pos, 2, 255), nullptr);
  EXPECT_EQ(pos.cur[1], 20);  // nothing found: the cursor stays
  EXPECT_EQ(pos.cur[0], 0);   // the other index is untouched

  // Cursors holding values no walk writes still end.
  DEVPOS wild{{-77, 5000}, {-3, 9999}};
  EXPECT_EQ(Addr(bus->ptGetNextDevice(&wild, 2, 255)), 5);
  DEVPOS wild2{{900, -900}, {1234, 77}};
  // The bus holds gear of type 0, so filter 8 matches nothing. These walks can't end on a hit and
  // have to stop through their own bound, even from cursors far outside 0 to 63.
  EXPECT_EQ(bus->ptGetNextDevice(&wild2, 0, 8), nullptr);
  EXPECT_EQ(bus->ptGetPreviousDevice(&wild2, 0, 8), nullptr);
  EXPECT_EQ(bus->ptGetPreviousDevice(&wild2, 2, 8), nullptr);

  // A null cursor is tolerated and yields null or 0. Since 0 is also a valid address, the two
  // address calls don't tell their caller that the cursor was missing.
  EXPECT_EQ(bus->ptGetFirstDevice(nullptr, 2, 255), nullptr);
  EXPECT_EQ(bus->u32GetCurrentAddress(nullptr, 2), 0u);
  EXPECT_EQ(bus->u32SetCurrentAddress(nullptr, 2, 5, 255), 0u);
}

// A record at the requested address counts as a hit, so 5 gives 5, while 6 moves up to 20. From 21
// the search passes the end and comes round to 5, with or without flag 8. A request for 0 returns
// 0 although no record is there.
TEST(DeviceTables, SetCurrentAddressSearchesFromTheAddress) {
  auto bus = BusWith({5, 20});
  struct {
    u32 flags, a, expect;
  } cases[] = {
      {2, 0, 0}, {2, 5, 5}, {2, 6, 20}, {2, 21, 5}, {2 | 8, 21, 5}, {2, 20, 20},
  };
  for (auto& c : cases) {
    DEVPOS pos{};
    EXPECT_EQ(bus->u32SetCurrentAddress(&pos, c.flags, c.a, 255), c.expect) << c.flags << " " << c.a;
  }
  auto empty = BusWith({});
  DEVPOS pos{};
  EXPECT_EQ(empty->u32SetCurrentAddress(&pos, 2, 10, 255), 9u);  // none: a - 1

  // Flag 16 looks for an address no emergency gear uses as its second address.
  MARMDALIBus em;
  // Second addresses 3 and 4 are taken by emergency gear, type 1. A search from 3 therefore gives
  // 5, and one from 2 stays at 2. Address 9 counts as free because its holder is type 6, and 70 is
  // out of range and gives -1.
  em.AddDevice(3, 7, 1, 0);
  em.AddDevice(4, 8, 1, 0);
  em.AddDevice(9, 10, 6, 0);  // not emergency gear
  struct {
    u32 a, expect;
  } frees[] = {{3, 5}, {2, 2}, {9, 9}, {63, 63}, {70, (u32)-1}};
  for (auto& c : frees) {
    DEVPOS p{};
    EXPECT_EQ(em.u32SetCurrentAddress(&p, 16, c.a, 255), c.expect) << c.a;
  }
  DEVPOS p{};
  // The flags choose which cursor the search starts from: 2 uses index 1, still 0 here, and 0 uses
  // index 0. From 3, next passes the taken 3 and 4 and gives 5, and previous gives 2.
  EXPECT_EQ(em.u32GetNextAvailableAddress(&p, 2), 0u);
  p.cur[0] = 3;
  EXPECT_EQ(em.u32GetNextAvailableAddress(&p, 0), 5u);
  EXPECT_EQ(em.u32GetPreviousAvailableAddress(&p, 0), 2u);
}

TEST(DeviceTables, FiltersAndFullTables) {
  MARMDALIBus bus;
  bus.AddDevice(3, 7, 6, 0);
  bus.AddDevice(255, 9, 8, 0);
  // The second argument picks the key: 3 looks up by short address and 4 by second address. The
  // third is the type filter, where 255 accepts the type 6 record, and so does 300 further down.
  EXPECT_EQ(bus.ptGetDeviceAt(7, 3, 8), nullptr);
  EXPECT_EQ(Addr(bus.ptGetDeviceAt(7, 3, 255)), 7);
  EXPECT_EQ(Addr(bus.ptGetDeviceAt(7, 3, 6)), 7);
  EXPECT_EQ(Addr(bus.ptGetDeviceAt(3, 4, 300)), 7);  // by second address
  EXPECT_EQ(bus.u32GetNoOfInstalledDevices(255, false), 2u);
  EXPECT_EQ(bus.u32GetNoOfInstalledDevices(8, false), 1u);
  EXPECT_EQ(bus.u32GetNoOfInstalledDevices(255, true), 1u);
  EXPECT_EQ(bus.u8GetNextAvailableDALIAddress(), 0);

  // Walk flags: 4 skips gear with a second address, 1 walks by second address,
  // and the type filter applies.
  DEVPOS pos{};
  EXPECT_EQ(Addr(bus.ptGetFirstDevice(&pos, 2 | 4, 255)), 9);
  EXPECT_EQ(Addr(bus.ptGetFirstDevice(&pos, 2 | 1, 255)), 7);
  // With flag 1 the cursor holds the second address, 3, and not the short address, 7, of the
  // record found. A cursor from such a walk can't be read as a short address.
  EXPECT_EQ(pos.cur[1], 3);
  EXPECT_EQ(Addr(bus.ptGetFirstDevice(&pos, 2, 8)), 9);

  // Ostra type bits must lie within the mask; only class 5 has a table.
  ASSERT_NE(bus.ptAddOstraDevice(5, 12, 0x06), nullptr);
  // Sharing a bit with the mask is not enough. Type bits 0x06 against mask 0x03 have 0x02 in
  // common, but 0x04 falls outside, so the record is rejected. Mask 0x0F covers both bits.
  EXPECT_EQ(bus.ptGetOstraDeviceAt(5, 12, 0x03), nullptr);
  EXPECT_NE(bus.ptGetOstraDeviceAt(5, 12, 0x0F), nullptr);
  EXPECT_EQ(bus.ptGetOstraDeviceAt(4, 12, 0x0F), nullptr);
  EXPECT_EQ(bus.u32GetNoOfInstalledOstraDevices(5, 0x0F), 1u);
  EXPECT_EQ(bus.u32GetNoOfInstalledOstraDevices(5, 0x02), 0u);
  EXPECT_EQ(bus.u32GetNoOfInstalledOstraDevices(4, 0xFF), 0u);
  EXPECT_EQ(bus.ptAddOstraDevice(4, 13, 1), nullptr);
  EXPECT_EQ(bus.ptGetOstraDeviceFromClass(4), nullptr);
  EXPECT_EQ(bus.ptGetOstraDeviceFromClass(5), &bus.m_aOstraDevice[0]);
  EXPECT_EQ(bus.u8GetNextAvailableOstraAddress(5), 0);
  DEVPOS op{};
  EXPECT_NE(bus.ptGetFirstOstraDevice(&op, 2, 5, 0x0F), nullptr);
  EXPECT_EQ(op.cur[1], 12);
  EXPECT_EQ(bus.ptGetFirstOstraDevice(&op, 2, 4, 0x0F), nullptr);
  // Address 12 is the sole record, so next has to wrap to find it again. The search from 13 below
  // also comes round to 12, there without flag 8.
  EXPECT_NE(bus.ptGetNextOstraDevice(&op, 2 | 8, 5, 0x0F), nullptr);
  EXPECT_EQ(bus.u32SetCurrenteAddress(&op, 2, 5, 13, 0x0F), 12u);
  EXPECT_NE(bus.ptGetCurrentOstraDevice(&op, 2, 5), nullptr);
  OstraDevice other;
  other.m_u8Class = 4;
  EXPECT_EQ(bus.ptAddOstraDevice(&other), nullptr);

  EXPECT_TRUE(bus.bDeleteOstraDevicesFromList(5, 12));
  EXPECT_FALSE(bus.bDeleteOstraDevicesFromList(5, 12));
  // Key 4 deletes by second address, so the gear at short address 7 goes, which the next check
  // confirms by its other key. The emptied slot has "-" as its third text, not an empty string.
  EXPECT_TRUE(bus.bDeleteDeviceFromList(3, 4));
  EXPECT_FALSE(bus.bIsDeviceInstalled(7, 3, 255));
  EXPECT_STREQ(bus.m_aDALIBallast[0].m_szText3, "-");

  // The 65th device finds no slot.
  MARMDALIBus full;
  for (int a = 0; a < 64; ++a) ASSERT_NE(full.AddDevice(255, (u8)a, 0, 0), nullptr);
  // Short address 1 is already in the table, yet its record isn't reused or overwritten: a full
  // table refuses the add.
  EXPECT_EQ(full.AddDevice(255, 1, 0, 0), nullptr);
  DALIBallast extra;
  extra.m_u8ShortAddress = 3;
  EXPECT_EQ(full.ptAddDevice(&extra), nullptr);
  EXPECT_EQ(full.ptAddDevice(nullptr), nullptr);
  EXPECT_EQ(full.u8GetNextAvailableDALIAddress(), 255);
  for (int a = 0; a < 64; ++a) ASSERT_NE(full.ptAddOstraDevice(5, (u8)a, 1), nullptr);
  EXPECT_EQ(full.ptAddOstraDevice(5, 1, 1), nullptr);
  EXPECT_EQ(full.u8GetNextAvailableOstraAddress(5), 255);
  EXPECT_TRUE(full.bDeleteAllDevicesFromList());
  EXPECT_EQ(full.u32GetNoOfInstalledDevices(255, false), 0u);
}

TEST(DeviceTables, EmergencyParameters) {
  MARMDALIBus bus;
  DALIBallast* em = bus.AddDevice(3, 7, 1, 0);
  // AddDevice returns a pointer to the record inside the bus, so changes made later through the
  // bus show up through this pointer.
  em->m_u8SwitchAddress = 4;
  bus.AddDevice(5, 8, 1, 0)->m_u8SwitchAddress = 4;
  bus.AddDevice(6, 9, 8, 0)->m_u8SwitchAddress = 4;
  // Three records have switch address 4, but the type 8 one is not counted, leaving two.
  EXPECT_EQ(bus.u32GetNoOfDevicesWithSwitchAddr(4, 0), 2u);
  EXPECT_FALSE(bus.bDeleteParams(9, 3));  // not emergency gear
  // The second argument selects what is cleared: 2 resets the switch address to 0 and leaves the
  // second address alone, and 1 resets the second address to 255.
  EXPECT_TRUE(bus.bDeleteParams(7, 2));
  EXPECT_EQ(em->m_u8SwitchAddress, 0);
  EXPECT_EQ(em->m_u8SecondAddress, 3);
  EXPECT_TRUE(bus.bDeleteParams(7, 1));
  EXPECT_EQ(em->m_u8SecondAddress, 255);
  // The false result doesn't mean that nothing was done. The gear at address 8 still had switch
  // address 4, and the count below drops to 0.
  EXPECT_FALSE(bus.bDeleteAllParams(3));  // most addresses have no emergency gear
  EXPECT_EQ(bus.u32GetNoOfDevicesWithSwitchAddr(4, 0), 0u);
}

TEST(DeviceArchive, GoldenRecordAndRoundTripOfBothTables) {
  DALIBallast b;
  b.m_u8SecondAddress = 3;
  b.m_u8ShortAddress = 7;
  b.m_u8SwitchAddress = 2;
  b.m_u8DeviceType = 1;
  strcpy(b.m_szText1, "A");
  strcpy(b.m_szText2, "B");
  strcpy(b.m_szText3, "C");
  b.m_u32Flags = 0xFFFFFFFF;
  b.m_bOption1 = true;
  b.m_u16GroupMask = 0x8001;
  b.m_u8ColourFeatures = 0x11;
  u8 buf[1024];
  MArchive st(buf, sizeof buf, false);
  EXPECT_TRUE(b.Serialize(st));
  // The record takes 30 bytes and starts with its version, 0x18 or 24. Multi-byte values are
  // little-endian: group mask 0x8001 is stored as 01 80. The flags go in as 0xFFFFFFFF and come
  // out as FF AB FF B7, or 0xB7FFABFF, because the bits in 0x48005400 are dropped.
  EXPECT_EQ(HexText(buf, (size_t)st.u64GetDataSize()),
            "18 03 07 02 01 41 00 42 00 43 00 46 05 FF AB FF B7 02 01 01 00 00 00 00 00 00 00 01 80 11");

  MARMDALIBus bus;
  bus.m_u8Line = 3;
  bus.ptAddDevice(&b);
  bus.AddDevice(255, 20, 8, 0x22)->m_u32Flags = 0x4000;  // a flag bit that is never stored
  OstraDevice o;
  o.m_u8Class = 5;
  o.m_u8TypeBits = 0x03;
  o.m_u8Address = 12;
  o.m_u16Word = 0x1234;
  o.m_au8Bytes[3] = 9;
  strcpy(o.m_szName, "sensor hall");
  bus.ptAddOstraDevice(&o);
  std::vector<u8> bytes = StoreTables(bus);
  // The bus header is a four-byte version, 0x03EA or 1002, followed by the line number. The first
  // gear record therefore starts at offset 5, which the tests of damaged input rely on.
  EXPECT_EQ(HexText(bytes.data(), 5), "EA 03 00 00 03");

  MARMDALIBus copy;
  MArchive ld(bytes.data(), bytes.size(), true);
  ASSERT_TRUE(copy.bSerialize(ld, false));
  EXPECT_EQ(ld.u64GetDataSize(), bytes.size());
  // Storing the loaded copy again must give identical bytes, which covers stored fields that are
  // not compared one by one here.
  EXPECT_EQ(StoreTables(copy), bytes);
  EXPECT_EQ(copy.m_u8Line, 3);
  EXPECT_EQ(Addr(copy.ptGetDeviceAt(7, 3, 1)), 7);  // installed devices survive a restart
  EXPECT_EQ(copy.ptGetDeviceAt(3, 4, 1), copy.ptGetDeviceAt(7, 3, 1));
  EXPECT_EQ(copy.ptGetDeviceAt(20, 3, 255)->m_u32Flags, 0u);
  EXPECT_STREQ(copy.ptGetOstraDeviceAt(5, 12, 0xFF)->m_szName, "sensor hall");

  // The older format holds only the control gear.
  std::vector<u8> older = StoreTables(bus, true);
  MARMDALIBus copy2;
  MArchive ld2(older.data(), older.size(), true);
  // Loading gets the same flag as storing, so the caller has to know which of the two formats the
  // data is in.
  EXPECT_TRUE(copy2.bSerialize(ld2, true));
  EXPECT_EQ(Addr(copy2.ptGetDeviceAt(20, 3, 8)), 20);
  EXPECT_EQ(copy2.u32GetNoOfInstalledOstraDevices(5, 0xFF), 0u);
}

TEST(DeviceArchive, OlderRecordVersions) {
  // The first byte of each record is its version, and fields a version lacks keep their prepared
  // value or are reset. With three equal address bytes, 09 09 09, only the second address is taken
  // and short 40 and switch 6 stay, whereas 09 0B 0C sets all three. In v16 the stored flags still
  // decide option 1, although the flags themselves are reset to 0x10000000.
  struct {
    const char* what;
    const char* bytes;
    size_t consumed;
    u8 second, shortAddress, switchAddress;
    u32 flags;
    bool option1;
    u16 groupMask;
    u8 param3;
  } cases[] = {
      // The prepared record: short 40, switch 6, param 3 = 1, group mask 0x00F0.
      {"v15 reads nothing more", "0F 09 09 09", 1, 255, 40, 6, 0x10000000, false, 0x00F0, 1},
      {"v18 masks flags, derives option 1, keeps the group mask",
       "12 09 09 09 01 78 00 79 00 7A 00 0A 14 FF FF FF FF", 17, 9, 40, 6, 0xB7FFABFF, true, 0x00F0, 1},
      {"v16 two address bytes, flags reset", "10 09 09 01 78 00 79 00 7A 00 0A 14 FF FF FF FF", 16, 9, 40, 6,
       0x10000000, true, 0x00F0, 1},
      {"v19 reads params 3 and 4", "13 09 09 09 01 78 00 79 00 7A 00 0A 14 00 00 00 00 05 06", 19, 9, 40, 6,
       0, false, 0x00F0, 5},
      {"v22 reads the group mask",
       "16 09 09 09 01 00 00 00 0A 14 00 00 00 00 02 01 00 00 00 00 01 00 00 00 34 12", 26, 9, 40, 6, 0,
       false, 0x1234, 2},
      {"v23 with differing address bytes",
       "17 09 0B 0C 01 00 00 00 0A 14 00 00 00 00 02 01 00 00 00 00 01 00 00 00 34 12 05", 27, 9, 11, 12, 0,
       false, 0x1234, 2},
  };
  for (auto& c : cases) {
    DALIBallast b;
    // The prepared values differ from what the records carry, so a field that was kept can be told
    // from one that was read.
    b.m_u8ShortAddress = 40;
    b.m_u8SwitchAddress = 6;
    b.m_u8Param3 = 1;
    b.m_u16GroupMask = 0x00F0;
    std::vector<u8> bytes = HexBytes(c.bytes);
    MArchive ar(bytes.data(), bytes.size(), true);
    EXPECT_TRUE(b.Serialize(ar)) << c.what;
    // Records follow one another without a gap in the bus archive, so reading a byte too many or
    // too few would shift all later ones.
    EXPECT_EQ(ar.u64GetDataSize(), c.consumed) << c.what;
    EXPECT_EQ(b.m_u8SecondAddress, c.second) << c.what;
    EXPECT_EQ(b.m_u8ShortAddress, c.shortAddress) << c.what;
    EXPECT_EQ(b.m_u8SwitchAddress, c.switchAddress) << c.what;
    EXPECT_EQ(b.m_u32Flags, c.flags) << c.what;
    EXPECT_EQ(b.m_bOption1, c.option1) << c.what;
    EXPECT_EQ(b.m_u16GroupMask, c.groupMask) << c.what;
    EXPECT_EQ(b.m_u8Param3, c.param3) << c.what;
  }
}

TEST(DeviceArchive, BusVersionsAndInvalidInput) {
  MARMDALIBus src;
  src.AddDevice(255, 4, 0, 0);
  src.m_u8Line = 2;
  std::vector<u8> full = StoreTables(src);

  // 1001: line and control gear, no Ostra table.
  std::vector<u8> v1001(full.begin(), full.end() - OstraTableSize());
  // 1001 is 0x03E9 and the stored 1002 is 0x03EA, so changing the low byte is enough. The Ostra
  // device added below must survive the load, because this version brings no table to replace it.
  v1001[0] = 0xE9;
  MARMDALIBus a;
  a.ptAddOstraDevice(5, 30, 1);
  MArchive ar(v1001.data(), v1001.size(), true);
  EXPECT_TRUE(a.bSerialize(ar, false));
  EXPECT_EQ(ar.u64GetDataSize(), v1001.size());
  EXPECT_EQ(a.m_u8Line, 2);
  EXPECT_TRUE(a.bIsDeviceInstalled(4, 3, 255));
  EXPECT_TRUE(a.bIsOstraDeviceInstalled(5, 30, 0xFF));

  // Below 1000 nothing after the version is read.
  std::vector<u8> v999 = full;
  // 999 is 0x03E7. Only the four version bytes are consumed and the load still reports success, so
  // a true result doesn't prove that devices were read.
  v999[0] = 0xE7;
  MARMDALIBus b;
  MArchive ar2(v999.data(), v999.size(), true);
  EXPECT_TRUE(b.bSerialize(ar2, false));
  EXPECT_EQ(ar2.u64GetDataSize(), 4u);
  EXPECT_FALSE(b.bIsDeviceInstalled(4, 3, 255));

  // Cut anywhere, the load reports invalid data and never reads past the end;
  // the record it stopped in is left as it was.
  for (size_t cut : {(size_t)0, (size_t)3, (size_t)4, (size_t)5, (size_t)6, (size_t)20, full.size() / 2,
                     full.size() - 1}) {
    std::unique_ptr<u8[]> part(new u8[cut + 1]);
    memcpy(part.get(), full.data(), cut);
    MARMDALIBus c;
    // The archive is told the cut length, not the allocated cut + 1, so the failure has to come
    // from its own bounds check. The extra byte also keeps the block non-empty when the cut is 0.
    MArchive ar3(part.get(), cut, true);
    EXPECT_FALSE(c.bSerialize(ar3, false)) << cut;
    EXPECT_TRUE(ar3.bFailed());
    // The header takes 5 bytes and the first record 30, so the device appears from a cut of 35 on.
    // Cuts up to 20 end before or inside that record and leave none, while half the archive and
    // all but its last byte contain it whole.
    EXPECT_EQ(c.u32GetNoOfInstalledDevices(255, false), cut >= 5 + 30 ? 1u : 0u) << cut;
  }

  // A record version this reader does not know makes the data invalid.
  std::vector<u8> future = full;
  // Offset 5 is the version byte of the first gear record, and 25 is one above the version 24 that
  // is written now.
  future[5] = 25;
  MARMDALIBus d;
  MArchive ar4(future.data(), future.size(), true);
  EXPECT_FALSE(d.bSerialize(ar4, false));
  std::vector<u8> futureOstra = full;
  // This is the first byte of the first Ostra record, found by counting back from the end. An
  // unknown version there makes the load fail even though the gear records before it are valid.
  futureOstra[full.size() - OstraTableSize()] = 2;
  MArchive ar5(futureOstra.data(), futureOstra.size(), true);
  EXPECT_FALSE(d.bSerialize(ar5, false));
}
