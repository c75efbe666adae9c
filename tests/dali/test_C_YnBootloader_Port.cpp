// The boot-loader client against the simulated interface's boot loader,
// in-process (the serial road is covered by the end-to-end tests), and
// against a scripted boot loader that reports values that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BootLoader.h"
#include "C_YnBootloader_Port.h"
#include "LHost.h"
#include "LHostTest.h"
#include "TempDir.h"

namespace {

// The path points into the build tree, so the image has to exist there before these tests run; a
// test that hands it to the client fails without it.
const std::string kHex = std::string(VANTOR_BINARY_DIR) + "/resource/DALI_KVX_embedded.hex";

// Transport straight into the simulated boot loader; no answer = false, the
// request left in the answer (as the DALI port does).
struct SimLink {
  CSimBootLoader sim;
  int calls = 0;
  // Static, because the client takes a plain function pointer plus a context pointer. That context
  // must be the address of a SimLink that outlives the client.
  static bool bTxRx(YnFRAME* req, YnFRAME* ans, u32, void* ctx) {
    SimLink* link = static_cast<SimLink*>(ctx);
    link->calls++;
    // The simulator appends its replies here. An empty vector stands for silence, and of several
    // replies just the first reaches the client.
    std::vector<YnFRAME> replies;
    link->sim.bOnFrame(*req, replies);
    *ans = replies.empty() ? *req : replies[0];
    return !replies.empty();
  }
};

class RecordingPort : public C_YnBootloader_Port {
 public:
  using C_YnBootloader_Port::C_YnBootloader_Port;
  std::vector<std::pair<int, int>> progress;
  // Keeps the calls in order so that tests can check the sequence. A done value of -1 marks the
  // start and -2 the end; values between them are bytes handled so far.
  int ProgressFunction(int done, int total) override {
    progress.push_back({done, total});
    return 1;
  }
};

class BootloaderClient : public ::testing::Test {
 protected:
  void SetUp() override { hosttest::Reset(); }
  // Sets up the simulator alone. The client learns the page size, areas and version through its
  // own requests, or the test writes its fields by hand.
  void Configure(const tagSimBootConfig& c) { link.sim.vConfigure(c); }
  // Flash bytes of the image the client programmed (checksums included).
  std::vector<u8> ExpectedFlash() {
    // Call this after the update, once the client holds its image. kSimFlashLast is an inclusive
    // address, hence the + 1 for the end pointer.
    const u8* b = port.tGetImage().pu8GetBytes();
    return std::vector<u8>(b + kSimFlashFirst, b + kSimFlashLast + 1);
  }
  // The result points into the log passed in, so that log must outlive it. Tests therefore keep
  // the log in a variable before they look at entries.
  std::vector<const tagSimBootLogEntry*> Log(u8 cmd, const std::vector<tagSimBootLogEntry>& log) {
    std::vector<const tagSimBootLogEntry*> out;
    for (auto& e : log)
      if (e.u8Cmd == cmd) out.push_back(&e);
    return out;
  }

  // Declared before port, which keeps its address: members are built in this order and destroyed
  // in reverse, so the link outlasts the client.
  SimLink link;
  RecordingPort port{&SimLink::bTxRx, &link};
};

TEST_F(BootloaderClient, UpdatesAnOlderFirmwareAndTheFlashedVersionRuns) {
  // Versions are packed with the major number from bit 16 upwards, so 0x010309 has major 1, then 3
  // and 9.
  Configure(tagSimBootConfig::tFactory(0x010309));
  ASSERT_TRUE(port.bReadVersion());
  EXPECT_EQ(0x010309u, port.u32GetVersion());
  EXPECT_EQ(0, port.m_u8BootloaderRunning);

  ASSERT_TRUE(port.bUpdateAndVerify(kHex.c_str()));
  EXPECT_TRUE(link.sim.bFirmwareRunning());
  EXPECT_EQ(kDaliFirmwareVersion, link.sim.u32Version());
  EXPECT_EQ(kDaliFirmwareVersion, port.u32GetVersion());
  // The flag is 0 again because the update ends by leaving the boot loader and reading the version
  // once more, now from the new firmware.
  EXPECT_EQ(0, port.m_u8BootloaderRunning);
  EXPECT_EQ(ExpectedFlash(), link.sim.tFlash());

  // The enter request is unanswered and so sent twice; then the version,
  // the info block, the erase, the pages, the reads and the leave.
  std::string text = link.sim.tLogText();
  // Position 0 makes this a prefix check. The first 0x14[0] comes from the bReadVersion call
  // above; after the two enter requests come the version, then the info block as items 0, 0x80, 1
  // and 2, the last two being the areas.
  EXPECT_EQ(0u, text.find("0x14[0] 0xff[b0] 0xff[b0] 0x14[0] 0x14[0] 0x14[80] 0x14[1] 0x14[2] 0x0f 0x0e[0]"))
      << text;
  // The closing text "0x0d 0x14[0]" is 12 characters long, so finding it at size - 12 means that
  // the log ends with the leave request and a version read.
  EXPECT_EQ(text.size() - 12, text.rfind("0x0d 0x14[0]"));

  auto log = link.sim.tLog();
  // The blank page at 0x180 is not sent; every page is read once.
  for (auto* e : Log(YN_BL_WRITE_PAGE, log)) EXPECT_NE(3, e->data[0] | e->data[1] << 8);
  EXPECT_EQ((kSimFlashLast + 1) / kSimPageSize, Log(YN_BL_READ, log).size());

  // Progress: start, every page of both phases (blank ones too), end.
  const int total = 2 * (kSimFlashLast + 1);
  ASSERT_EQ(2 + 2 * (kSimFlashLast + 1) / kSimPageSize, port.progress.size());
  EXPECT_EQ(std::make_pair(-1, total), port.progress.front());
  // Entry 0 is the start call, so entry 4 belongs to the fourth page, page 3 at 0x180. That is the
  // blank one: it is counted although it is not sent.
  EXPECT_EQ(std::make_pair(4 * kSimPageSize, total), port.progress[4]);
  EXPECT_EQ(std::make_pair(total, total), port.progress[port.progress.size() - 2]);
  EXPECT_EQ(std::make_pair(-2, total), port.progress.back());
}

TEST_F(BootloaderClient, PageOf130BytesGoesOutAsChunksOf128And2) {
  tagSimBootConfig c = tagSimBootConfig::tFactory(0x010200);
  // A page one chunk cannot hold: 130 bytes split into 128 and a rest of 2.
  c.u16PageSize = 130;
  Configure(c);
  ASSERT_TRUE(port.bUpdateAndVerify(kHex.c_str()));
  EXPECT_EQ(ExpectedFlash(), link.sim.tFlash());
  EXPECT_EQ(kDaliFirmwareVersion, link.sim.u32Version());

  auto log = link.sim.tLog();
  auto chunks = Log(YN_BL_PAGE_DATA, log);
  // Stops the test here if there are fewer than two chunks, since the lines below index both.
  ASSERT_GE(chunks.size(), 2u);
  EXPECT_EQ(0, chunks[0]->data[0]);
  // The first data byte is the chunk index, so 128 bytes of page make a length of 129, and the
  // remaining 2 bytes make 3.
  EXPECT_EQ(129u, chunks[0]->data.size());
  EXPECT_EQ(1, chunks[1]->data[0]);
  EXPECT_EQ(3u, chunks[1]->data.size());
}

TEST_F(BootloaderClient, RunningBootLoaderIsUpdatedWithoutTheEnterRequest) {
  tagSimBootConfig c;
  c.bStartInBootLoader = true;
  Configure(c);
  ASSERT_TRUE(port.bReadVersion());
  EXPECT_EQ(1, port.m_u8BootloaderRunning);
  // A boot loader answers the version request with kBootLoaderNumber as the major number, which
  // tells it apart from a firmware.
  EXPECT_EQ(CSimBootLoader::kBootLoaderNumber, port.m_u8VersionMajor);
  ASSERT_TRUE(port.bUpdateAndVerify(kHex.c_str()));
  // The log may be a temporary here: it lives to the end of the statement, and nothing but empty()
  // is asked of the pointers.
  EXPECT_TRUE(Log(YN_BL_ENTER, link.sim.tLog()).empty());
  EXPECT_EQ(kDaliFirmwareVersion, link.sim.u32Version());
}

TEST_F(BootloaderClient, FailedUpdatesStopWhereTheyFail) {
  struct Case {
    const char* name;
    tagSimBootConfig config;
    // Three meanings: empty takes the generated image, "missing.hex" names a file that is never
    // written, and other text becomes the content of a temporary file.
    std::string hex;  // empty: the generated image
    // The refused page is written a second time before the client gives up, hence 2 in that case.
    int writesOfPage0;
    bool erased;
    // Once the boot loader has been entered, the client holds its number as the major with zeros
    // below. Old hardware stays in its firmware, so 0x010002 remains, and a silent boot loader
    // leaves 0.
    u32 version;  // stored after the failure
  };
  tagSimBootConfig refused = tagSimBootConfig::tFactory(0x010309);
  refused.iRefusePage = 0;
  tagSimBootConfig silent = tagSimBootConfig::tFactory(0x010309);
  silent.bSilentBootLoader = true;
  tagSimBootConfig old = tagSimBootConfig::tFactory(0x010002);
  old.bOldHardware = true;
  // In the bad record the bytes 04 00 10 00 01 02 03 04 add up to 0x1E, which calls for the
  // checksum 0xE2, not E3. Both file cases expect the boot loader's version but no erase: the file
  // is loaded after entering and before the flash is touched, so a bad file costs no firmware.
  Case cases[] = {
      {"page refused twice", refused, "", 2, true, CSimBootLoader::kBootLoaderNumber << 16},
      {"silent boot loader", silent, "", 0, false, 0},
      {"old hardware ignores the enter request", old, "", 0, false, 0x010002},
      {"missing HEX file", tagSimBootConfig::tFactory(0x010309), "missing.hex", 0, false,
       CSimBootLoader::kBootLoaderNumber << 16},
      {"bad HEX checksum", tagSimBootConfig::tFactory(0x010309), ":0400100001020304E3\n", 0, false,
       CSimBootLoader::kBootLoaderNumber << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new simulator and client per case, so that no version, log or flash content carries over
    // from the case before.
    SimLink l;
    l.sim.vConfigure(c.config);
    C_YnBootloader_Port p(&SimLink::bTxRx, &l);
    // Lives to the end of the loop body, so the file is still there while the client reads it.
    TempDir dir;
    std::string path = c.hex.empty()            ? kHex
                       : c.hex == "missing.hex" ? dir.File(c.hex)
                                                : dir.Write("f.hex", c.hex);
    EXPECT_FALSE(p.bUpdateAndVerify(path.c_str()));
    EXPECT_EQ(c.version, p.u32GetVersion());
    auto log = l.sim.tLog();
    int writes = 0;
    // The page number takes the first two data bytes, low byte first; both must be 0 for page 0.
    for (auto* e : Log(YN_BL_WRITE_PAGE, log)) writes += e->data[0] == 0 && e->data[1] == 0;
    EXPECT_EQ(c.writesOfPage0, writes);
    EXPECT_EQ(c.erased, !Log(YN_BL_ERASE_FLASH, log).empty());
    EXPECT_TRUE(Log(YN_BL_READ, log).empty());
    // After a failure the client neither reads back nor sends the leave request, so a half-written
    // flash is not started.
    EXPECT_TRUE(Log(YN_BL_LEAVE, log).empty());
  }
}

TEST_F(BootloaderClient, VerifyFindsAFlashThatDiffersFromTheImage) {
  Configure(tagSimBootConfig::tFactory(0x010309));
  // The enter request carries two guard bytes. It goes straight to the simulator here, past the
  // client, so none of the client's update steps run.
  const u8 enter[2] = {kBootGuard[0], kBootGuard[1]};
  YnFRAME f{YN_BL_ENTER, 2, {}};
  memcpy(f.au8Data, enter, 2);
  std::vector<YnFRAME> r;
  link.sim.bOnFrame(f, r);
  // Has to come before bProgramEntireFlash, which works with the page size, areas and checksum
  // addresses read here.
  ASSERT_TRUE(port.bReadoutInfoBlock());
  C_MemoryBlock image(0x10000);
  ASSERT_TRUE(image.bImportIntelHex(reinterpret_cast<const u8*>(kHex.c_str()), 0, 0, 0xFFFF));
  // With kVerify alone nothing is erased or written, so the factory flash is compared as it stands
  // and differs from the image.
  EXPECT_FALSE(port.bProgramEntireFlash(image.pu8GetBytes(), C_YnBootloader_Port::kVerify));
  // Reading back copies the factory flash into the image.
  EXPECT_TRUE(port.bProgramEntireFlash(image.pu8GetBytes(), C_YnBootloader_Port::kRead));
  EXPECT_EQ(0, memcmp(image.pu8GetBytes(), link.sim.tFlash().data(), kSimFlashLast + 1));
}

TEST_F(BootloaderClient, ChecksumsLeaveTheirOwnAddressesOut) {
  Configure(tagSimBootConfig::tFactory(0x010309));
  port.m_u16PageSize = 128;
  port.m_u8AreaCount = 1;
  // The fields are kind, first and last address, with last inclusive: kind 0 is flash, and this
  // area has 256 bytes.
  port.m_atArea[0] = {0, 0, 0xFF};
  port.m_u32SumAddress = 0x10;
  port.m_u32XorAddress = 0x11;
  port.m_u8SumSeed = 0x01;
  port.m_u8XorSeed = 0x80;
  std::vector<u8> image(0x10000, 0xFF);
  image[0] = 0x02;
  image[1] = 0x40;
  // No phase selected: only the checksums are stored. Twice, the same bytes.
  ASSERT_TRUE(port.bProgramEntireFlash(image.data(), 0));
  u8 sum = image[0x10], xr = image[0x11];
  // Of the 256 bytes, two are checksum addresses and two were set above, which leaves 252 of 0xFF.
  // The total is 64327, or 0x47 in the low byte.
  EXPECT_EQ(static_cast<u8>(0x01 + 0x02 + 0x40 + 252 * 0xFF), sum);
  EXPECT_EQ(0x80 ^ 0x02 ^ 0x40, xr);  // 252 bytes of 0xFF cancel out
  // The image now holds the checksums of the first run. If they were counted, this run would store
  // other values, as 0x47 would replace a 0xFF in the sum.
  ASSERT_TRUE(port.bProgramEntireFlash(image.data(), 0));
  EXPECT_EQ(sum, image[0x10]);
  EXPECT_EQ(xr, image[0x11]);
}

// A boot loader whose answers the test writes.
struct ScriptedBoot {
  // Byte 2 is the number of areas, and bytes 3 and 4 are the page size, low byte first: 128 here.
  std::vector<u8> info = {0, 2, 1, 128, 0};
  // Bytes 2 to 5 are the sum address and 6 to 9 the XOR address, low byte first: 0x1FFE and
  // 0x1FFF, the last two bytes of the flash.
  std::vector<u8> sums = {0, 0, 0xFE, 0x1F, 0, 0, 0xFF, 0x1F, 0, 0, 0, 0};
  // Keyed by the item number in the request. Area 1 is flash from 0 to 0x1FFF; a number that is
  // not in the map gets no answer.
  std::map<int, std::vector<u8>> areas = {{1, {0, 0, 0, 0, 0, 0, 0xFF, 0x1F, 0, 0}}};
  static bool bTxRx(YnFRAME* req, YnFRAME* ans, u32, void* ctx) {
    ScriptedBoot* s = static_cast<ScriptedBoot*>(ctx);
    const std::vector<u8>* a = nullptr;
    if (req->u8Cmd == YN_BL_INFO && req->au8Data[0] == 0)
      a = &s->info;
    else if (req->u8Cmd == YN_BL_INFO && req->au8Data[0] == 0x80)
      a = &s->sums;
    else if (req->u8Cmd == YN_BL_INFO && s->areas.count(req->au8Data[0]))
      a = &s->areas[req->au8Data[0]];
    if (!a) return false;
    ans->u8Cmd = YN_BL_INFO_ANSWER;
    ans->u8Len = static_cast<u8>(a->size());
    memcpy(ans->au8Data, a->data(), a->size());
    return true;
  }
};

// Builds an area answer: the kind in byte 1 (0 flash, 1 EEPROM), the first address from byte 2 and
// the inclusive last address from byte 6, both low byte first.
std::vector<u8> Area(u32 kind, u32 first, u32 last) {
  std::vector<u8> a = {0, static_cast<u8>(kind), 0, 0, 0, 0, 0, 0, 0, 0};
  vPutLe32(&a[2], first);
  vPutLe32(&a[6], last);
  return a;
}

TEST(BootloaderInfo, ValuesThatDoNotFitTheImageAreRefused) {
  struct Case {
    const char* name;
    void (*edit)(ScriptedBoot&);
    bool ok;
  };
  // Each refused row spoils one value of a sound set. Page size 0x8101 is 33025 bytes, more than
  // the 256 chunks of 128 that a one-byte index can number. An area ending at 0x10000 is one byte
  // past the 64 KB image. sums[4] = 1 turns the sum address into 0x11FFE. With two areas
  // announced, the request for area 2 stays unanswered.
  Case cases[] = {
      {"sound values", [](ScriptedBoot&) {}, true},
      {"page size 0", [](ScriptedBoot& s) { s.info[3] = 0; }, false},
      {"page size too large for the chunk index", [](ScriptedBoot& s) { s.info[3] = 1, s.info[4] = 0x81; },
       false},
      {"area past the image", [](ScriptedBoot& s) { s.areas[1] = Area(0, 0, 0x10000); }, false},
      {"area first after last", [](ScriptedBoot& s) { s.areas[1] = Area(0, 0x200, 0x100); }, false},
      {"area of unknown kind", [](ScriptedBoot& s) { s.areas[1] = Area(2, 0, 0xFF); }, false},
      {"EEPROM only", [](ScriptedBoot& s) { s.areas[1] = Area(1, 0, 0xFF); }, false},
      {"sum address past the image", [](ScriptedBoot& s) { s.sums[4] = 1; }, false},
      {"XOR address past the image", [](ScriptedBoot& s) { s.sums[9] = 0x80; }, false},
      {"no areas", [](ScriptedBoot& s) { s.info[2] = 0; }, false},
      {"area answer missing", [](ScriptedBoot& s) { s.info[2] = 2; }, false},
      {"short info answer", [](ScriptedBoot& s) { s.info.pop_back(); }, false},
      {"flash and EEPROM",
       [](ScriptedBoot& s) {
         s.info[2] = 2;
         s.areas[2] = Area(1, 0, 0x1FF);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedBoot boot;
    c.edit(boot);
    C_YnBootloader_Port port(&ScriptedBoot::bTxRx, &boot);
    EXPECT_EQ(c.ok, port.bReadoutInfoBlock());
    EXPECT_EQ(c.ok ? 1 : 0, port.m_u8InfoValid);
    if (c.ok) {
      // This also holds for the row with an EEPROM: its 0x200 bytes are not added to the flash
      // size.
      EXPECT_EQ(0x2000u, port.m_u32FlashSize);
      EXPECT_EQ(0x1FFEu, port.m_u32SumAddress);
    }
  }
}

struct CountingLink {
  int calls = 0, failFirst = 0;
  static bool bTxRx(YnFRAME*, YnFRAME* ans, u32, void* ctx) {
    CountingLink* l = static_cast<CountingLink*>(ctx);
    ans->u8Cmd = YN_BL_ANSWER_OK;
    ans->u8Len = 0;
    // Counts first, then compares: with failFirst 1 the first call gives 1 > 1, a failure, and the
    // second 2 > 1, a success.
    return ++l->calls > l->failFirst;
  }
};

TEST(BootloaderInfo, ProgrammingRefusesHandSetValuesThatDoNotFit) {
  // Exactly 64 KB, so 0xFFFF is the highest address that the client may touch in it.
  std::vector<u8> image(0x10000, 0x00);
  struct {
    u16 pageSize;
    u32 last, sumAddress;
  } cases[] = {{0, 0xFF, 0x10}, {128, 0x10000, 0x10}, {128, 0xFF, 0x10000}};
  for (auto& c : cases) {
    // As the link accepts whatever is sent, a false result can come only from the client's own
    // check of its fields.
    CountingLink link;  // acknowledges everything
    C_YnBootloader_Port port(&CountingLink::bTxRx, &link);
    port.m_u16PageSize = c.pageSize;
    port.m_u8AreaCount = 1;
    port.m_atArea[0] = {0, 0, c.last};
    port.m_u32FlashSize = c.last + 1;
    port.m_u32SumAddress = c.sumAddress;
    EXPECT_FALSE(port.bProgramEntireFlash(image.data(), C_YnBootloader_Port::kProgram));
  }
}

TEST(BootloaderTransport, EachRequestIsTriedTwice) {
  struct {
    int failFirst, calls;
    bool ok;
  } cases[] = {{0, 1, true}, {1, 2, true}, {2, 2, false}};
  // bEraseFlash serves as the probe because it needs one request: a link that fails twice ends it
  // after the second call, with no third attempt.
  for (auto& c : cases) {
    CountingLink link;
    link.failFirst = c.failFirst;
    C_YnBootloader_Port port(&CountingLink::bTxRx, &link);
    EXPECT_EQ(c.ok, port.bEraseFlash());
    EXPECT_EQ(c.calls, link.calls);
  }
  // A client without a transport function must report failure instead of calling through an empty
  // pointer.
  C_YnBootloader_Port none;
  YnFRAME f{};
  EXPECT_FALSE(none.bMyYnTxWaitRx(&f, &f, 100));
  EXPECT_FALSE(none.bReadVersion());
}

// Each operation of the client on its own, against the simulated boot loader:
// what goes over the wire and what ends up in the flash, the EEPROM and the
// image.
TEST(BootloaderOperations, EachOperationSendsItsRequestsAndMovesTheBytes) {
  struct Ctx {
    SimLink& link;
    RecordingPort& port;
    std::vector<u8>& image;
  };
  struct Case {
    const char* name;
    std::function<bool(Ctx&)> op;
    bool ok;
    // A null pointer skips the comparison, while an empty string demands that nothing was sent.
    const char* log;  // the simulator's log afterwards
    std::function<bool(Ctx&)> check;
    // The two defaults stand last so that rows which start in the boot loader with the usual page
    // size can leave them out.
    bool inBootLoader = true;
    u16 pageSize = kSimPageSize;
  };
  auto flash = [](Ctx& c, u32 a, u32 n) {
    // The copy is held in a variable so that the iterators below refer to one and the same vector.
    std::vector<u8> f = c.link.sim.tFlash();
    return std::equal(c.image.begin() + a, c.image.begin() + a + n, f.begin() + a);
  };
  auto eeprom = [](Ctx& c, u32 a, u32 n) {
    std::vector<u8> e = c.link.sim.tEeprom();
    return std::equal(c.image.begin() + a, c.image.begin() + a + n, e.begin() + a);
  };
  auto none = [](Ctx&) { return true; };
  // In the logs the bracket holds the low byte of an address or a page number. Reads take at most
  // 250 bytes, so 256 bytes go out as 0 and 0xfa. EEPROM writes follow the page size up to 246
  // bytes: 512 bytes with 256-byte pages start at 0, 0xf6 and 0x1ec. A read also stops at a page
  // end, so 0x170 with length 0x20 splits at 0x180.
  Case cases[] = {
      {"device query", [](Ctx& c) { return c.port.QueryDevice(50); }, true, "0x0c[2]", none},
      {"device query to the firmware goes unanswered", [](Ctx& c) { return c.port.QueryDevice(50); }, false,
       "0x0c[2] 0x0c[2]", none, false},
      {"enter the boot loader", [](Ctx& c) { return c.port.bGotoBootloader(); }, true, "0xff[b0] 0xff[b0]",
       [](Ctx& c) { return !c.link.sim.bFirmwareRunning(); }, false},
      {"entering from the boot loader changes nothing", [](Ctx& c) { return c.port.bGotoBootloader(); }, true,
       "0xff[b0] 0xff[b0]", [](Ctx& c) { return !c.link.sim.bFirmwareRunning(); }},
      {"checksums alone send nothing", [](Ctx& c) { return c.port.CalculateChecksums(c.image.data()); }, true,
       "",
       [](Ctx& c) {
         // Starts from the simulator's seeds and lets vAddChecksums update both by reference; the
         // result must match what the client stored using the values it read from the info block.
         u8 sum = kSimSumSeed, xr = kSimXorSeed;
         C_YnBootloader_Port::vAddChecksums(c.image.data(), kSimFlashFirst, kSimFlashLast, kSimSumAddress,
                                            kSimXorAddress, sum, xr);
         return c.image[kSimSumAddress] == sum && c.image[kSimXorAddress] == xr;
       }},
      {"program one page",
       [](Ctx& c) { return c.port.bEraseFlash() && c.port.ProgramFlashPage(c.image.data(), 2); }, true,
       "0x0f 0x0e[0] 0x10[2]",
       [&](Ctx& c) {
         // The bytes on either side of the page must still be erased. The image holds 0xF4 at 0xFF
         // and 0x81 at 0x180, so a write that ran over would show.
         return flash(c, 0x100, 0x80) && c.link.sim.tFlash()[0xFF] == 0xFF &&
                c.link.sim.tFlash()[0x180] == 0xFF;
       }},
      {"page of 130 bytes in two chunks",
       [](Ctx& c) { return c.port.bEraseFlash() && c.port.ProgramFlashPage(c.image.data(), 1); }, true,
       "0x0f 0x0e[0] 0x0e[1] 0x10[1]", [&](Ctx& c) { return flash(c, 130, 130); }, true, 130},
      {"page outside the flash area", [](Ctx& c) { return c.port.ProgramFlashPage(c.image.data(), 0x40); },
       false, "", none},
      {"read one page", [](Ctx& c) { return c.port.ReadFlashPage(c.image.data(), 1); }, true, "0x16[80]",
       [&](Ctx& c) { return flash(c, 0x80, 0x80) && c.image[0x7F] == static_cast<u8>(0x7F * 13 + 1); }},
      {"verify a page that matches",
       [](Ctx& c) {
         // Reading first makes the image equal to the flash, so the verify succeeds; it costs a
         // second read request for the same page.
         return c.port.ReadFlashPage(c.image.data(), 3) && c.port.VerifyFlashPage(c.image.data(), 3);
       },
       true, "0x16[80] 0x16[80]", none},
      {"verify a page that differs", [](Ctx& c) { return c.port.VerifyFlashPage(c.image.data(), 2); }, false,
       "0x16[0]", none},
      {"read a range split at the page", [](Ctx& c) { return c.port.ReadFlash(c.image.data(), 0x170, 0x20); },
       true, "0x16[70] 0x16[80]",
       [&](Ctx& c) { return flash(c, 0x170, 0x20) && c.image[0x16F] == static_cast<u8>(0x16F * 13 + 1); }},
      {"pages of 256 bytes are read in two requests",
       [](Ctx& c) { return c.port.ReadFlash(c.image.data(), 0, 256); }, true, "0x16[0] 0x16[fa]",
       [&](Ctx& c) { return flash(c, 0, 256); }, true, 256},
      {"verify the whole flash after reading it",
       [](Ctx& c) {
         return c.port.ReadFlash(c.image.data(), 0, kSimFlashLast + 1) &&
                c.port.VerifyFlash(c.image.data(), 0, kSimFlashLast + 1);
       },
       true, nullptr, none},
      {"empty range", [](Ctx& c) { return c.port.ReadFlash(c.image.data(), 0x100, 0); }, true, "", none},
      {"negative length", [](Ctx& c) { return c.port.VerifyFlash(c.image.data(), 0x100, -1); }, false, "",
       none},
      {"range past the image", [](Ctx& c) { return c.port.ReadFlash(c.image.data(), 0xFFFF, 2); }, false, "",
       none},
      {"write EEPROM in chunks of a page",
       [](Ctx& c) { return c.port.ProgramEEprom(c.image.data(), 0x10, 0x10 + 299); }, true,
       "0x11[10] 0x11[90] 0x11[10]",
       [&](Ctx& c) {
         // 300 bytes from 0x10 end at 0x13B, so 0x0F and 0x13C are the neighbours that must stay
         // erased. The chunks are 128, 128 and 44 bytes, at 0x10, 0x90 and 0x110.
         return eeprom(c, 0x10, 300) && c.link.sim.tEeprom()[0x0F] == 0xFF &&
                c.link.sim.tEeprom()[0x13C] == 0xFF;
       }},
      {"EEPROM chunks stay inside a frame",
       [](Ctx& c) { return c.port.ProgramEEprom(c.image.data(), 0, 0x1FF); }, true,
       "0x11[0] 0x11[f6] 0x11[ec]", [&](Ctx& c) { return eeprom(c, 0, 0x200); }, true, 256},
      {"EEPROM range backwards", [](Ctx& c) { return c.port.ProgramEEprom(c.image.data(), 8, 7); }, false, "",
       none},
      {"EEPROM range past the image",
       [](Ctx& c) { return c.port.ProgramEEprom(c.image.data(), 0xFFF0, 0x10000); }, false, "", none},
      {"EEPROM write past its end is refused",
       [](Ctx& c) { return c.port.ProgramEEprom(c.image.data(), 0x1F0, 0x20F); }, false, "0x11[f0]", none},
      {"read the EEPROM",
       [](Ctx& c) {
         // A fill value that the image does not have at 0x200, where it holds 0x01, so the check
         // can tell that reading stopped after 512 bytes.
         c.link.sim.vSetEeprom(std::vector<u8>(0x200, 0x3C));
         return c.port.ReadEEprom(c.image.data(), 0, 0x200);
       },
       true, "0x16[0] 0x16[fa] 0x16[f4]",
       [&](Ctx& c) { return eeprom(c, 0, 0x200) && c.image[0] == 0x3C && c.image[0x200] != 0x3C; }},
      {"verify the EEPROM", [](Ctx& c) { return c.port.VerifyEEprom(c.image.data(), 0, 16); }, false,
       "0x16[0]", none},
      {"EEPROM kept over a flash erase",
       [](Ctx& c) {
         // The two calls cover the same 16 bytes: ProgramEEprom takes the first and last address,
         // VerifyEEprom a start and a length.
         return c.port.ProgramEEprom(c.image.data(), 0, 15) && c.port.bEraseFlash() &&
                c.port.VerifyEEprom(c.image.data(), 0, 16);
       },
       true, "0x11[0] 0x0f 0x16[0]", none},
      {"whole EEPROM programmed and verified",
       [](Ctx& c) { return c.port.ProgramEntireEEprom(c.image.data(), 3); }, true,
       "0x11[0] 0x11[80] 0x11[0] 0x11[80] 0x16[0] 0x16[fa] 0x16[f4]",
       [&](Ctx& c) {
         // 3 selects programming and verifying, so the total is 2 * 512. Progress moves once per
         // phase here, not once per page as for the flash.
         std::vector<std::pair<int, int>> want = {{-1, 1024}, {512, 1024}, {1024, 1024}, {-2, 1024}};
         return eeprom(c, 0, 0x200) && c.port.progress == want;
       }},
      {"whole EEPROM read back",
       [](Ctx& c) {
         c.link.sim.vSetEeprom(std::vector<u8>(0x200, 0x11));
         return c.port.ProgramEntireEEprom(c.image.data(), 4);
       },
       true, "0x16[0] 0x16[fa] 0x16[f4]",
       [&](Ctx& c) { return c.image[0x1FF] == 0x11 && c.image[0x200] != 0x11; }},
      {"no EEPROM phase", [](Ctx& c) { return c.port.ProgramEntireEEprom(c.image.data(), 0); }, true, "",
       [](Ctx& c) { return c.port.progress.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::Reset();
    SimLink link;
    tagSimBootConfig config = tagSimBootConfig::tFactory(0x010309);
    config.u16PageSize = c.pageSize;
    link.sim.vConfigure(config);
    RecordingPort port(&SimLink::bTxRx, &link);
    if (c.inBootLoader) {
      ASSERT_TRUE(port.bGotoBootloader());
      // Must follow the enter request, since the boot loader is what reports the areas. The
      // operations in the table check their ranges against them.
      ASSERT_TRUE(port.bReadoutInfoBlock());
    }
    // Drops the requests of the preparation, so the log compared below holds the operation's own
    // traffic.
    link.sim.vClearLog();
    std::vector<u8> image(0x10000);
    // 13 is odd, so 256 bytes in a row all differ, and data moved to an address less than 256
    // bytes off is noticed.
    for (size_t i = 0; i < image.size(); i++) image[i] = static_cast<u8>(i * 13 + 1);
    Ctx ctx{link, port, image};
    if (!c.inBootLoader) {
      // The firmware knows nothing of areas: the page size alone lets the
      // calls run.
      port.m_u16PageSize = c.pageSize;
    }
    EXPECT_EQ(c.ok, c.op(ctx));
    if (c.log) {
      EXPECT_EQ(c.log, link.sim.tLogText());
    }
    EXPECT_TRUE(c.check(ctx));
  }
}

// An interface whose flash area does not start on a page: every page that
// holds a byte of the area is programmed from the page's start, where the
// boot loader writes it.
TEST(BootloaderOperations, AreaNotOnAPageStillProgramsEveryPageAtItsAddress) {
  // Acknowledges everything and keeps the page numbers written.
  struct Capture {
    // Just the low byte of the page number is kept, which is enough for pages 0 and 1.
    std::vector<int> pages;
    static bool bTxRx(YnFRAME* req, YnFRAME* ans, u32, void* ctx) {
      if (req->u8Cmd == YN_BL_WRITE_PAGE) static_cast<Capture*>(ctx)->pages.push_back(req->au8Data[0]);
      ans->u8Cmd = YN_BL_ANSWER_OK;
      ans->u8Len = 0;
      return true;
    }
  } capture;
  RecordingPort port(&Capture::bTxRx, &capture);
  port.m_u16PageSize = 0x80;
  port.m_u8AreaCount = 1;
  // 0x40 to 0xBF is 128 bytes, the size of one page, yet it lies half in page 0 and half in page
  // 1. Dividing the size by the page size would miss one of them.
  port.m_atArea[0] = {0, 0x40, 0xBF};
  port.m_u32FlashSize = 0x80;
  port.m_u32SumAddress = 0x40;
  port.m_u32XorAddress = 0x41;
  // Zeros instead of the 0xFF of erased flash, so neither page counts as blank and gets left out.
  std::vector<u8> image(0x10000, 0x00);
  ASSERT_TRUE(port.bProgramEntireFlash(image.data(), C_YnBootloader_Port::kProgram));
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<int>{0, 1}), capture.pages);
  // Progress counts the area's bytes: 0x40 in each page.
  ASSERT_EQ(4u, port.progress.size());
  EXPECT_EQ(std::make_pair(0x40, 0x80), port.progress[1]);
  EXPECT_EQ(std::make_pair(0x80, 0x80), port.progress[2]);
}

}  // namespace
