// The device search against simulated buses: the binary search finds the
// lowest random address with the frames it needs, the addressing gives every
// gear a unique short address and questions it into the device table, the
// state machine sends what each method asks for, and every fault ends with a
// clear result.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "MARMDALIBus.h"
#include "MDeviceSearch.h"
#include "SimCommission.h"

namespace {

class RecordingHost : public MDeviceSearchHost {
 public:
  void vSetText(u16 id, const char* text, int) override {
    if (id == SEARCH_TEXT_STATUS) status.push_back(text);
    if (id == SEARCH_TEXT_FOUND) found = text;
    if (id == SEARCH_TEXT_HEADING) heading = text;
  }
  void vSetSearchActive(bool on) override { active = on; }
  void vResetScene(u8) override { ++scenesReset; }
  void vRunEnded() override { ended = true; }
  std::vector<std::string> status;
  std::string found, heading;
  bool active = false, ended = false;
  int scenesReset = 0;
};

struct SearchRig {
  CSimBus simA, simB;
  CSimDirectBus busA{&simA, 0, tagSimTiming::tZero()};
  CSimDirectBus busB{&simB, 1, tagSimTiming::tZero()};
  RecordingHost host;
  MDeviceSearch search{&busA, &busB, &host};

  // A whole run; false when it did not end within the tick limit.
  bool Run(u8 method) {
    search.vStart(method);
    for (int i = 0; i < 200 && search.m_bRunning; ++i) search.vTick();
    return !search.m_bRunning;
  }
};

// Gear without short address at these random addresses (RANDOMISE keeps them).
void AddAt(CSimBus& bus, const std::vector<u32>& randoms, u8 type = 6) {
  for (u32 r : randoms) {
    tagSimGear g;
    g.u8DeviceType = type;
    g.u32Random = r;
    g.u8KeepRandom = 255;
    bus.m_atGear.push_back(g);
  }
}

void AddAddressed(CSimBus& bus, u8 shortAddress, u8 type = 6, u16 groups = 0) {
  tagSimGear g;
  g.u8Short = shortAddress;
  g.u8DeviceType = type;
  g.u16Groups = groups;
  g.u32RandomSeed = 1000u + shortAddress;
  bus.m_atGear.push_back(g);
}

// The search-address frames a FindDevice that finds R needs, with its
// confirmation: the last probe is at an odd address, so an odd R ends on a
// "yes" at R and asks R - 1 (one byte there and one back), an even R ends on
// a "no" at R - 1 and asks R.
size_t ExpectedSearchAddrFrames(u32 r) {
  if (r == 0) return 32;
  if (r == 1) return 33;
  const u32 m = r - 1;
  size_t n = 29 + (((m >> 16) & 1) == 0) + (((m >> 8) & 1) == 0);
  if ((r & 1) == 0) n += 1 + (r % 256 == 0) + (r % 65536 == 0);
  if (r & 1) n += 2;
  return n;
}

size_t Count(const CSimDirectBus& b, std::initializer_list<u8> highs, size_t from = 0) {
  size_t n = 0;
  for (u8 h : highs) n += b.nFramesWith(h, from);
  return n;
}

// Every gear of the bus has a short address, no two the same.
::testing::AssertionResult UniqueAddresses(const CSimBus& bus) {
  std::set<int> seen;
  for (size_t i = 0; i < bus.m_atGear.size(); ++i) {
    const u8 a = bus.m_atGear[i].u8Short;
    if (a > 63) return ::testing::AssertionFailure() << "gear " << i << " has no short address";
    if (!seen.insert(a).second)
      return ::testing::AssertionFailure() << "short address " << int(a) << " twice";
  }
  return ::testing::AssertionSuccess();
}

// Every gear has a record at its short address with its device type.
::testing::AssertionResult TableMatches(MARMDALIBus& table, const CSimBus& bus) {
  size_t records = 0;
  for (const DALIBallast& b : table.m_aDALIBallast)
    if (b.m_u8ShortAddress != 255) ++records;
  if (records != bus.m_atGear.size())
    return ::testing::AssertionFailure() << records << " records for " << bus.m_atGear.size() << " gear";
  for (const tagSimGear& g : bus.m_atGear) {
    DALIBallast* r = table.ptGetDeviceAt(g.u8Short, 3, 255);
    if (!r) return ::testing::AssertionFailure() << "no record at " << int(g.u8Short);
    if (r->m_u8DeviceType != g.u8DeviceType)
      return ::testing::AssertionFailure()
             << "record " << int(g.u8Short) << " type " << int(r->m_u8DeviceType);
  }
  return ::testing::AssertionSuccess();
}

TEST(FindDevice, FindsTheLowestRandomAddressWithTheFramesItNeeds) {
  const u32 cases[] = {0, 1, 2, 0xFF, 0x100, 0x010000, 0x7FFFFF, 0x800000, 0xFFFFFF, 0x7F007F, 0x545354};
  for (u32 r : cases) {
    SCOPED_TRACE(r);
    SearchRig rig;
    AddAt(rig.simA, {r, 0xFFFFFF});  // a second gear above it must not disturb
    for (tagSimGear& g : rig.simA.m_atGear) g.bInitialise = true;
    u32 found = 0;
    bool err = true;
    ASSERT_TRUE(rig.search.FindDevice(&found, &err));
    EXPECT_FALSE(err);
    EXPECT_EQ(found, r);
    // The first COMPARE, 24 probes and one that confirms (for 0 and 1 the
    // probe at 0 is that one).
    EXPECT_EQ(rig.busA.nFramesWith(0xA9), 26u);
    EXPECT_EQ(Count(rig.busA, {0xB1, 0xB3, 0xB5}), ExpectedSearchAddrFrames(r));
    // The search address is left on the gear found, so PROGRAM reaches it alone.
    EXPECT_EQ(rig.simA.m_atGear[0].u32Search, r);
  }
}

TEST(FindDevice, NothingLeftCostsFourFramesAndErrorsAreNeverAYes) {
  SearchRig rig;
  u32 found = 0;
  bool err = true;
  EXPECT_FALSE(rig.search.FindDevice(&found, &err));
  EXPECT_FALSE(err);
  EXPECT_EQ(rig.busA.tFrames(), "B5FF B3FF B1FF A900");

  // -1, -4, -5, -6, -7 are errors; only an answer or a collision is a yes.
  const struct {
    i32 r;
    bool yes;
  } results[] = {{255, true}, {0, true},   {-3, true},  {-1, false}, {-2, false},
                 {-4, false}, {-5, false}, {-6, false}, {-7, false}};
  for (auto c : results) EXPECT_EQ(MDeviceSearch::bIsCompareYes(c.r), c.yes) << c.r;

  // A closed bus invents no device: it counts as a lost interface, the loop
  // ends, nothing programmed, nothing recorded.
  AddAt(rig.simA, {0x123456});
  rig.busA.m_u8Open = 0;
  rig.search.SearchForBallasts();
  EXPECT_EQ(rig.busA.u8GetNextAvailableDALIAddress(), 0);
  EXPECT_EQ(rig.search.m_i32Found, 0);
  EXPECT_TRUE(rig.search.m_bLinkLost);
}

// End to end over sets of gear: both buses, method 4, overlap and collision mode.
struct tagSEARCHCASE {
  const char* name;
  std::vector<u32> randoms;   // new gear at fixed random addresses
  size_t seeded;              // plus this many seeded gear
  std::vector<u8> addressed;  // gear already addressed (short addresses)
};

TEST(DeviceSearchRun, EveryGearEndsWithAUniqueAddressAndARecord) {
  const tagSEARCHCASE cases[] = {
      {"one", {}, 1, {}},
      {"two", {}, 2, {}},
      {"eight", {}, 8, {}},
      {"sixty-four", {}, 64, {}},
      {"extremes", {0x000000, 0xFFFFFF}, 0, {}},
      {"adjacent", {0x123456, 0x123457, 0x123455}, 0, {}},
      {"carries", {0x123456, 0x000001, 0xFFFFFF, 0x010000, 0x000000}, 0, {}},
      {"already addressed", {}, 3, {0, 2, 5}},
  };
  for (bool collide : {false, true}) {
    for (const tagSEARCHCASE& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (collide ? " collision" : " overlap"));
      SearchRig rig;
      rig.simA.m_bCollideIdentical = rig.simB.m_bCollideIdentical = collide;
      for (u8 a : c.addressed) AddAddressed(rig.simA, a, 6, static_cast<u16>(1u << a));
      AddAt(rig.simA, c.randoms);
      vSimAddSearchGear(rig.simA, c.seeded, 42, {6, 8, 1, 0});
      vSimAddSearchGear(rig.simB, 1, 7);
      for (u8 a : c.addressed) {
        DALIBallast b;
        b.m_u8ShortAddress = a;
        b.m_u8DeviceType = 6;
        std::snprintf(b.m_szText1, sizeof b.m_szText1, "kept %d", a);
        rig.busA.ptAddDevice(&b);
      }
      ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
      EXPECT_TRUE(UniqueAddresses(rig.simA));
      EXPECT_TRUE(UniqueAddresses(rig.simB));
      EXPECT_TRUE(TableMatches(rig.busA, rig.simA));
      EXPECT_TRUE(TableMatches(rig.busB, rig.simB));
      // What was addressed keeps its address, record, name and groups.
      for (size_t i = 0; i < c.addressed.size(); ++i) {
        EXPECT_EQ(rig.simA.m_atGear[i].u8Short, c.addressed[i]);
        DALIBallast* r = rig.busA.ptGetDeviceAt(c.addressed[i], 3, 255);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->m_szText1), "kept " + std::to_string(c.addressed[i]));
        EXPECT_EQ(r->m_u16GroupMask, 1u << c.addressed[i]);
      }
      const size_t fresh = c.randoms.size() + c.seeded;
      EXPECT_EQ(rig.search.m_i32AddedA, static_cast<i32>(fresh));
      EXPECT_EQ(rig.search.m_i32AddedB, 1);
      EXPECT_EQ(rig.host.heading, "Search completed");
      EXPECT_EQ(rig.host.status.back(), "");
      EXPECT_TRUE(rig.host.ended);
      // Colour gear have their features read, emergency gear their own tests off.
      for (const tagSimGear& g : rig.simA.m_atGear) {
        if (g.u8DeviceType == 8) {
          EXPECT_EQ(rig.busA.ptGetDeviceAt(g.u8Short, 3, 255)->m_u8ColourFeatures, 0x02);
        }
        if (g.u8DeviceType == 1) {
          EXPECT_EQ(g.au8EmTiming[4] | g.au8EmTiming[5], 0);
        }
      }
    }
  }
}

TEST(DeviceSearchRun, NewGearGetAddressesInAscendingRandomOrder) {
  SearchRig rig;
  AddAt(rig.simA, {0x123456, 0x000001, 0xFFFFFF, 0x010000, 0x000000});
  ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
  const u8 expected[] = {3, 1, 4, 2, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rig.simA.m_atGear[i].u8Short, expected[i]) << i;
  EXPECT_EQ(rig.host.found, "5 device(s) found");
}

TEST(DeviceSearchRun, EmptyBusSendsExactlyTheFixedFrames) {
  SearchRig rig;
  ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
  std::string expect;
  for (int a = 0; a < 64; ++a) {
    char b[16];
    std::snprintf(b, sizeof b, "%02X91 %02X91 ", 2 * a + 1, 2 * a + 1);
    expect += b;
  }
  expect += "A5FF A5FF C101 FFFB FF06 A700 A700";
  for (int i = 0; i < 11; ++i) expect += " B5FF B3FF B1FF A900";
  expect += " A100";
  EXPECT_EQ(rig.busA.tFrames(), expect);
  EXPECT_EQ(rig.busB.tFrames(), expect);
  std::vector<std::string> retries;
  for (const std::string& s : rig.host.status)
    if (s.rfind("Retries", 0) == 0) retries.push_back(s);
  ASSERT_EQ(retries.size(), 20u);  // 1..10 on each bus
  EXPECT_EQ(retries[0], "Retries: 1");
  EXPECT_EQ(retries[9], "Retries: 10");
  EXPECT_TRUE(rig.host.active);  // cleared when the page resets after the run
  rig.search.vReset();
  EXPECT_FALSE(rig.host.active);
}

TEST(DeviceSearchRun, MethodsSendOnlyTheirFrames) {
  // Method 0: no INITIALISE, RANDOMISE, COMPARE, SEARCHADDR or PROGRAM anywhere.
  {
    SearchRig rig;
    AddAddressed(rig.simA, 4, 8);
    AddAt(rig.simA, {0x100});
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_GROUPING_ONLY));
    for (CSimDirectBus* b : {&rig.busA, &rig.busB})
      EXPECT_EQ(Count(*b, {0xA5, 0xA7, 0xA9, 0xB1, 0xB3, 0xB5, 0xB7}), 0u);
    EXPECT_EQ(rig.simA.m_atGear[1].u8Short, 255);
    EXPECT_NE(rig.busA.ptGetDeviceAt(4, 3, 255), nullptr);
    EXPECT_EQ(rig.busB.tFrames().substr(rig.busB.tFrames().size() - 4), "A100");
  }
  // Method 3: everything deleted, every gear readdressed from 0.
  {
    SearchRig rig;
    AddAddressed(rig.simA, 40, 6, 0x0003);
    AddAddressed(rig.simA, 41, 6, 0x0100);
    DALIBallast b;
    b.m_u8ShortAddress = 40;
    rig.busA.ptAddDevice(&b);
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_REINIT));
    const std::string f = rig.busA.tFrames();
    // QUERY CONTROL GEAR by broadcast first: nothing is deleted on a bus
    // whose answers cannot be read.
    std::string reset = "FF91 A100 A3FF FF80 FF80";
    for (int g = 0; g < 16; ++g) {
      char x[16];
      std::snprintf(x, sizeof x, " FF%02X FF%02X", 0x70 + g, 0x70 + g);
      reset += x;
    }
    EXPECT_EQ(f.substr(0, reset.size()), reset);  // no pre-search traffic besides it
    EXPECT_NE(f.find(reset + " A500 A500"), std::string::npos);
    std::set<int> got;
    for (const tagSimGear& g : rig.simA.m_atGear) {
      got.insert(g.u8Short);
      EXPECT_EQ(g.u16Groups, 0);
    }
    EXPECT_EQ(got, (std::set<int>{0, 1}));
    EXPECT_EQ(rig.busA.ptGetDeviceAt(40, 3, 255), nullptr);
    EXPECT_EQ(rig.host.scenesReset, 32);
    EXPECT_EQ(rig.host.found, "2 devices found\n    (DALI A: 2, DALI B: 0)");
  }
}

TEST(DeviceSearchRun, PreSearchReconcilesTheTable) {
  // Table {3, 7}; on the bus 3 and 9 answer, 7 is silent, two gear are new.
  SearchRig rig;
  AddAddressed(rig.simA, 3, 8, 0x0010);
  AddAddressed(rig.simA, 9, 6, 0x0200);
  AddAt(rig.simA, {0x500000, 0x200000});
  for (u8 a : {3, 7}) {
    DALIBallast b;
    b.m_u8ShortAddress = a;
    b.m_u8DeviceType = 6;
    b.m_u16GroupMask = 0x8000;
    rig.busA.ptAddDevice(&b);
  }
  ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
  DALIBallast* r3 = rig.busA.ptGetDeviceAt(3, 3, 255);
  ASSERT_NE(r3, nullptr);
  EXPECT_EQ(r3->m_u8DeviceType, 8);  // refreshed from the gear
  EXPECT_EQ(r3->m_u16GroupMask, 0x0010);
  ASSERT_NE(rig.busA.ptGetDeviceAt(9, 3, 255), nullptr);
  // The silent known device is kept and reported.
  DALIBallast* r7 = rig.busA.ptGetDeviceAt(7, 3, 255);
  ASSERT_NE(r7, nullptr);
  EXPECT_EQ(r7->m_u16GroupMask, 0x8000);
  EXPECT_EQ(rig.search.m_au64Silent[0], 1ull << 7);
  EXPECT_EQ(rig.host.status.back(), "ATTENTION: 1 known device(s) not answering");
  // New gear take the lowest free addresses, in random order.
  EXPECT_EQ(rig.simA.m_atGear[2].u8Short, 1);
  EXPECT_EQ(rig.simA.m_atGear[3].u8Short, 0);
  EXPECT_EQ(rig.host.found, "4 devices found\n    (new: DALI A: 2, DALI B: 0)");
}

TEST(DeviceSearchRun, FaultsEndWithAClearResult) {
  // Two gear with equal random addresses: in collision mode the verification
  // collides, a new RANDOMISE separates them and both get addresses.
  {
    SearchRig rig;
    rig.simA.m_bCollideIdentical = true;
    AddAt(rig.simA, {0x345678, 0x345678});
    for (tagSimGear& g : rig.simA.m_atGear) g.u8KeepRandom = 1;
    rig.simA.m_atGear[1].u32RandomSeed = 99;
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
    EXPECT_TRUE(UniqueAddresses(rig.simA));
    EXPECT_TRUE(TableMatches(rig.busA, rig.simA));
  }
  // All 64 addresses taken: the new gear stays unaddressed, nothing programmed.
  {
    SearchRig rig;
    for (u8 a = 0; a < 64; ++a) AddAddressed(rig.simA, a);
    AddAt(rig.simA, {0x111111});
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
    EXPECT_EQ(rig.busA.nFramesWith(0xB7), 0u);
    EXPECT_EQ(rig.simA.m_atGear[64].u8Short, 255);
    EXPECT_EQ(rig.host.status.back(), "ATTENTION: not all devices could be addressed");
  }
  // A gear that ignores PROGRAM at address 63: its "no address" answer 0xFF
  // is no verification; after three tries it is given up (withdrawn) and
  // reported, and it gets no record.
  {
    SearchRig rig;
    for (u8 a = 0; a < 63; ++a) AddAddressed(rig.simA, a);
    for (u8 a = 0; a < 63; ++a) {
      DALIBallast b;
      b.m_u8ShortAddress = a;
      rig.busA.ptAddDevice(&b);
    }
    AddAt(rig.simA, {0x222222});
    rig.simA.m_atGear[63].bIgnoreProgram = true;
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
    EXPECT_EQ(rig.busA.ptGetDeviceAt(63, 3, 255), nullptr);
    EXPECT_NE(std::find(rig.host.status.begin(), rig.host.status.end(), "Prog. retries: 2"),
              rig.host.status.end());
    EXPECT_EQ(std::find(rig.host.status.begin(), rig.host.status.end(), "Prog. retries: 3"),
              rig.host.status.end());
    EXPECT_TRUE(rig.simA.m_atGear[63].bWithdrawn || !rig.simA.m_atGear[63].bInitialise);
    EXPECT_EQ(rig.host.status.back(), "ATTENTION: 1 device(s) on DALI A could not be addressed");
  }
  // A gear that stops answering once found, and a frame lost on the wire: the
  // others are still addressed.
  for (u32 lose : {0u, 150u, 200u, 230u}) {
    SCOPED_TRACE(lose);
    SearchRig rig;
    AddAt(rig.simA, {0x100000, 0x200000, 0x300000});
    rig.simA.m_u32LoseFrameIn = lose;
    if (!lose) rig.simA.m_atGear[0].bSilent = true;
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
    if (!lose) rig.simA.m_atGear.erase(rig.simA.m_atGear.begin());  // the silent one
    EXPECT_TRUE(UniqueAddresses(rig.simA));
    EXPECT_TRUE(TableMatches(rig.busA, rig.simA));
  }
}

// Two gear of a kind on short address 5 whose equal answers do not overlap:
// every answer from there arrives invalid, as from a gear whose backward
// frames cannot be read. Beside a gear that answers readably the address
// counts as a device and keeps its gear and record: invalid answers alone are
// no sign of an address used twice. Alone on the bus, nothing the run met
// could be read: it stops as unreadable and changes nothing.
TEST(DeviceSearchRun, InvalidAnswersAloneNeverGiveAnAddressBack) {
  const struct {
    const char* name;
    bool beside;
    const char* heading;
    const char* status;
    const char* found;
  } cases[] = {
      {"beside a readable gear", true, "Search completed", "", "2 device(s) found"},
      {"alone on the bus", false, "Search stopped",
       "ATTENTION: the answers of the DALI interface cannot be read", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SearchRig rig;
    rig.simA.m_bCollideIdentical = true;
    if (c.beside) AddAddressed(rig.simA, 0);
    AddAddressed(rig.simA, 5, 6, 0x0002);
    AddAddressed(rig.simA, 5, 6, 0x0002);
    DALIBallast b;
    b.m_u8ShortAddress = 5;
    b.m_u8DeviceType = 6;
    b.m_u16GroupMask = 0x0002;
    std::snprintf(b.m_szText1, sizeof b.m_szText1, "kept");
    rig.busA.ptAddDevice(&b);
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
    EXPECT_EQ(rig.host.heading, c.heading);
    EXPECT_EQ(rig.host.status.back(), c.status);
    EXPECT_EQ(rig.host.found, c.found);
    EXPECT_EQ(rig.search.m_au64Twin[0], 0u);
    EXPECT_EQ(rig.simA.m_atGear[c.beside ? 1 : 0].u8Short, 5);
    EXPECT_EQ(rig.simA.m_atGear[c.beside ? 2 : 1].u8Short, 5);
    // No STORE DTR AS SHORT ADDRESS to 5.
    EXPECT_EQ(rig.busA.tFrames().find("0B80"), std::string::npos) << rig.busA.tFrames();
    const DALIBallast* r = rig.busA.ptGetDeviceAt(5, 3, 255);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->m_szText1), "kept");
    EXPECT_EQ(r->m_u16GroupMask, 0x0002);
  }
}

TEST(DeviceSearchRun, MultiTypeGearAreRecordedByTheirMainType) {
  const struct {
    u16 types;
    u8 expect;
    u8 features;
  } cases[] = {{1u << 1 | 1u << 6, 1, 0}, {1u << 6 | 1u << 8, 8, 0x03}};
  for (auto c : cases) {
    SearchRig rig;
    AddAt(rig.simA, {0x400000});
    rig.simA.m_atGear[0].u16TypeSet = c.types;
    rig.simA.m_atGear[0].u8ColourFeatures = 0x03;
    ASSERT_TRUE(rig.Run(SEARCHMETHOD_EXTEND));
    DALIBallast* r = rig.busA.ptGetDeviceAt(0, 3, 255);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_u8DeviceType, c.expect);
    EXPECT_EQ(r->m_u8ColourFeatures, c.features);
  }
}

TEST(DeviceSearchRun, AFailedQueryWritesNothingIntoARecord) {
  SearchRig rig;
  AddAddressed(rig.simA, 5, 6, 0x0001);
  rig.simA.m_atGear[0].bSilent = true;
  DALIBallast b;
  b.m_u8ShortAddress = 5;
  b.m_u16GroupMask = 0x0401;
  const u32 got = rig.search.GetDeviceInformation(&b);
  EXPECT_EQ(got & (MDeviceSearch::INFO_TYPE | MDeviceSearch::INFO_GROUPS), 0u);
  EXPECT_EQ(b.m_u16GroupMask, 0x0401);
  EXPECT_EQ(b.m_u8DeviceType, 255);
}

TEST(DeviceSearchRun, CancelInThePreSearchTerminatesOnceAndTheNextRunStartsOnBusA) {
  SearchRig rig;
  rig.search.vStart(SEARCHMETHOD_EXTEND);
  for (int i = 0; i < 8; ++i) rig.search.vTick();
  ASSERT_EQ(rig.search.m_u8State, SEARCHSTATE_PRESEARCH);
  EXPECT_TRUE(rig.host.active);
  const size_t before = rig.busA.m_atLog.size();
  rig.search.vStop();
  rig.search.vReset();
  EXPECT_EQ(rig.busA.tFrames(before), "A100");
  rig.search.vStop();  // a second close sends nothing more
  EXPECT_EQ(rig.busA.m_atLog.size(), before + 1);
  EXPECT_FALSE(rig.host.active);
  EXPECT_EQ(rig.search.m_pBus, &rig.busA);
  EXPECT_EQ(rig.search.m_u8State, SEARCHSTATE_START);
  EXPECT_TRUE(rig.busB.m_atLog.empty());
}

TEST(DeviceSearchRun, CommunicationTestAlternatesMinAndMaxEverySeventhTick) {
  SearchRig rig;
  rig.search.vSetTestMode(2);
  for (int i = 0; i < 28; ++i) rig.search.vTick();
  EXPECT_EQ(rig.busB.tFrames(), "FF06 FF05 FF06 FF05");
  EXPECT_TRUE(rig.busA.m_atLog.empty());
}

}  // namespace
