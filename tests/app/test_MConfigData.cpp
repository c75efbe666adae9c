// ConfigData.bin: the file a save writes, the device settings and the model
// it brings back, the header versions of older files, a restart of the data
// model, and files that are damaged, too large or cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AppDataFixture.h"
#include "LDevice.h"
#include "LHost.h"
#include "LHostTest.h"
#include "MArchive.h"
#include "MConfigData.h"
#include "MResource.h"
#include "MSystemMgr.h"

namespace {

using Bytes = std::vector<u8>;

// A path that cannot be opened gives an empty vector, just like an empty file. Comparing the
// result with empty contents therefore does not prove that the file exists.
Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Truncates first, so a short test file leaves no tail of a longer one written before it.
void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// An empty path counts as absent, because stat fails on it. The tests rely on this when they pass
// the empty name that Damaged() returns.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A 65,536-byte block: header words, then an archive of version 63 (nothing
// more read), then 0xFF.
Bytes Block(std::vector<i32> header, i32 archiveVersion = 63) {
  // The header words fill the block from byte 0, four bytes each, and the archive version follows
  // directly. A header of 20 words puts the archive at byte 80, one of 19 words at byte 76.
  Bytes b(65536, 0xFF);
  MArchive ar(b.data(), b.size(), false);
  for (i32 w : header) ar.vStoreI32(w);
  ar.vStoreI32(archiveVersion);
  return b;
}

// Fixture for tests that save, build a new data model and load into it. Language, sound, clock,
// date and time zone live in globals outside the model, so SetUp gives them known values before
// each test and a test can tell what a load changed.
class ConfigData : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    vResetBacklightFeatures();
    theSystem.SetLanguage(1, false);
    EnableSystemSound(0);
    SetClockVisibility(0);
    SetDateVisibility(0);
    g_SystemTimeZone = 0;
  }
  std::string File() { return strDataStoreFile.getString(); }
  // The copy the last load kept aside; empty when it kept none.
  std::string Damaged() {
    const std::string name = FlashFile_GetKeptAside(2);
    return name.empty() ? name : home.Path() + name;
  }
  // Stands for a restart of the program: the old model is destroyed, then a new one is built and
  // initialised, but nothing is loaded yet. Afterwards `data` is null, so a test must go on with
  // the returned model.
  std::unique_ptr<MdimoraAppData> Restart() {
    data.reset();
    auto d = std::make_unique<MdimoraAppData>();
    d->bInit();
    return d;
  }
};

TEST_F(ConfigData, SaveWritesTheWholeBlockAndLoadBringsTheSettingsBack) {
  theSystem.SetLanguage(9, false);
  EnableSystemSound(1);
  SetClockVisibility(1);
  SetDateVisibility(1);
  ASSERT_EQ(theSystem.SetSystemTimeZone(4), 4);
  // 77 is deliberately not the 100 that feature 2 must show after the load, so a stored value
  // coming back would fail the check at the end.
  LCDBacklightSetFeature(2, 77);
  std::strcpy(data->m_au8FriendlyName, "Lobby");
  ASSERT_TRUE(data->bSaveAll());

  const Bytes f = ReadFile(File());
  ASSERT_EQ(f.size(), 65536u);
  // The version word 0x00010400 with its lowest byte first.
  const u8 version[4] = {0x00, 0x04, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(f.data(), version, 4), 0);
  EXPECT_EQ(f[60], 9);     // language
  EXPECT_EQ(f[68], 4);     // time zone
  EXPECT_EQ(f[80], 0x85);  // the archive, version 1157
  EXPECT_EQ(f[81], 0x04);
  // The archive's own size, then erased bytes to the end.
  MArchive probe(const_cast<u8*>(f.data()) + 80, 65536 - 80, false);
  // A second model is serialised over the bytes just read, only to learn how long the archive is.
  // The checks of bytes 80 and 81 must come before this, since the bytes from 80 on are
  // overwritten; those behind the archive still come from the file.
  auto fresh = std::make_unique<MdimoraAppData>();
  fresh->bInit();
  // The name must be the saved one, because the length of the archive depends on it.
  std::strcpy(fresh->m_au8FriendlyName, "Lobby");
  ASSERT_TRUE(fresh->bSerialize(probe));
  const size_t end = 80 + static_cast<size_t>(probe.u64GetDataSize());
  for (size_t i = end; i < f.size(); i++) ASSERT_EQ(f[i], 0xFF) << i;
  struct stat st;
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Each global is moved away from its saved value, so the values expected below can only come
  // from the load.
  theSystem.SetLanguage(0, false);
  EnableSystemSound(0);
  SetClockVisibility(0);
  SetDateVisibility(0);
  g_SystemTimeZone = 0;
  auto d = Restart();
  EXPECT_EQ(MConfigData::tLoad(*d), MConfigData::LOADED);
  EXPECT_EQ(theSystem.GetLanguage(), 9);
  EXPECT_EQ(GetSystemSoundMode(), 1);
  EXPECT_EQ(GetClockVisibility(), 1);
  EXPECT_EQ(GetDateVisibility(), 1);
  EXPECT_EQ(g_SystemTimeZone, 4);
  EXPECT_STREQ(d->m_au8FriendlyName, "Lobby");
  // The backlight features 1-6 never survive a load; 1 follows the backlight mode.
  const int forced[6] = {0, 100, 45, 500, 5000, 60};
  // Index i holds feature i + 1, so the loop checks features 2 to 6. Feature 1 is left out because
  // it depends on the backlight mode.
  for (int i = 1; i < 6; i++) EXPECT_EQ(i32GetStoredBacklightFeature(i + 1), forced[i]) << i + 1;
}

// A stored time zone whose file the host cannot replace at start stays the
// panel's own: the next save stores it again rather than the zone before.
TEST_F(ConfigData, AStoredZoneTheHostDidNotTakeAtStartIsKept) {
  ASSERT_EQ(theSystem.SetSystemTimeZone(4), 4);
  ASSERT_TRUE(data->bSaveAll());
  ASSERT_EQ(::unlink(HostPath("/etc/timezone").c_str()), 0);
  // A directory takes the place of the time zone file, and the file inside keeps it from being
  // removed as an empty one or replaced by a rename.
  ASSERT_EQ(::mkdir(HostPath("/etc/timezone").c_str(), 0755), 0);
  std::ofstream(HostPath("/etc/timezone/keep")) << "x";
  // Cleared so that the 4 expected after the load must come from the saved file.
  g_SystemTimeZone = 0;
  auto d = Restart();
  EXPECT_EQ(MConfigData::tLoad(*d), MConfigData::LOADED);
  EXPECT_EQ(g_SystemTimeZone, 4);
  ASSERT_TRUE(d->bSaveAll());
  EXPECT_EQ(ReadFile(File())[68], 4);
  ::unlink(HostPath("/etc/timezone/keep").c_str());
  ::rmdir(HostPath("/etc/timezone").c_str());
}

TEST_F(ConfigData, RestartBringsBackDevicesScenesAndSettings) {
  // The first argument picks the bus: the gear made with 0 is looked up on bus A after the
  // restart, the one made with 1 on bus B.
  DALIBallast* a = Gear(0, 5, 0x0003, 8, 0x10);
  std::strcpy(a->m_szText1, "Desk");
  DALIBallast* em = Gear(1, 40, 0x0100, 1);
  em->m_u8SecondAddress = 12;
  em->m_u8SwitchAddress = 3;
  data->m_atScene[2].au32RGB[2] = 0x336699;
  data->m_atScene[2].au8Level[2] = 55;
  data->m_u32ApplicationType = APPTYPE_COLOR;
  data->m_u32PanelPin = 2468;
  data->m_u8PanelLock = 1;
  std::strcpy(data->m_au8SceneName[2], "Dinner");
  data->m_au8WeekPlan[3] = 5;
  data->m_atUserSequence[10].bAddEntry(60, 2, 0, 0, 0, false);
  ASSERT_TRUE(data->bSaveAll());

  auto d = Restart();
  ASSERT_EQ(MConfigData::tLoad(*d), MConfigData::LOADED);
  DALIBallast* ga = d->m_tDALIBusA.ptGetDeviceAt(5, 3, 255);
  ASSERT_NE(ga, nullptr);
  EXPECT_EQ(ga->m_u8ShortAddress, 5);
  EXPECT_EQ(ga->m_u16GroupMask, 0x0003);
  EXPECT_STREQ(ga->m_szText1, "Desk");
  DALIBallast* gb = d->m_tDALIBusB.ptGetDeviceAt(40, 3, 255);
  ASSERT_NE(gb, nullptr);
  EXPECT_EQ(gb->m_u8ShortAddress, 40);
  EXPECT_EQ(gb->m_u8SecondAddress, 12);
  EXPECT_EQ(gb->m_u8SwitchAddress, 3);
  EXPECT_EQ(d->m_atScene[2].au32RGB[2], 0x336699u);
  EXPECT_EQ(d->m_atScene[2].au8Level[2], 55);
  EXPECT_EQ(d->m_u32ApplicationType, APPTYPE_COLOR);
  EXPECT_EQ(d->m_u32PanelPin, 2468);
  EXPECT_EQ(d->m_u8PanelLock, 1);
  EXPECT_STREQ(d->m_au8SceneName[2], "Dinner");
  EXPECT_EQ(d->m_au8WeekPlan[3], 5);
  EXPECT_EQ(d->m_atUserSequence[10].i32GetNumberOfEntries(), 1);
}

TEST_F(ConfigData, HeaderVersionsOfOlderFiles) {
  struct Case {
    const char* what;
    Bytes file;
    MConfigData::Result result;
    std::function<void(MdimoraAppData&)> check;
  };
  // Layouts after the version word, with contrast 0 and touch 1-4.
  const Case cases[] = {
      {"0x10300: no time zone, clock and date at 68 and 72",
       Block({0x10300, 0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 2, 3, 4, 8, 1, 1, 1}), MConfigData::LOADED,
       [](MdimoraAppData&) {
         // Language is word 15 (byte 60) and sound word 16, with clock and date right behind. With
         // no zone word to read, the zone keeps the 0 from SetUp.
         EXPECT_EQ(theSystem.GetLanguage(), 8);
         EXPECT_EQ(GetSystemSoundMode(), 1);
         EXPECT_EQ(GetClockVisibility(), 1);
         EXPECT_EQ(GetDateVisibility(), 1);
         EXPECT_EQ(g_SystemTimeZone, 0);
         for (const std::string& line : hosttest::JournalLines())  // the time-zone script never ran
           EXPECT_EQ(line.find("timezone"), std::string::npos) << line;
       }},
      {"0x10150: two ignored words, touch from byte 16", Block({0x10150, 0, 7, 7, 1, 2, 3, 4, 9, 1, 0, 1}),
       MConfigData::LOADED,
       [](MdimoraAppData&) {
         // Here the language is word 8 (byte 32), followed by sound, clock and date. Clock 0
         // beside date 1 shows that the two are not swapped.
         EXPECT_EQ(theSystem.GetLanguage(), 9);
         EXPECT_EQ(GetSystemSoundMode(), 1);
         EXPECT_EQ(GetClockVisibility(), 0);
         EXPECT_EQ(GetDateVisibility(), 1);
       }},
      {"0x10200: features without 50-54", Block({0x10200, 0, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 3, 0, 1, 1}),
       MConfigData::LOADED,
       [](MdimoraAppData&) {
         // Four touch words from byte 32 put the language at word 12, byte 48.
         EXPECT_EQ(theSystem.GetLanguage(), 3);
         EXPECT_EQ(GetClockVisibility(), 1);
       }},
      {"0x10400 with a language the mode lacks",
       Block({0x10400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 0, 2, 0, 0}), MConfigData::LOADED,
       [](MdimoraAppData&) {
         // The stored language is 5, which i32MapLanguage turns into 0 for mode 0. The zone is
         // read from word 17, byte 68.
         EXPECT_EQ(theSystem.GetLanguage(), 0);
         EXPECT_EQ(g_SystemTimeZone, 2);
       }},
      {"0x20100: the older emergency product",
       Block({0x20100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 1}, 66), MConfigData::LOADED,
       [](MdimoraAppData& d) {
         // The header ends after the sound word, so the archive starts at byte 68. The stored
         // language 5 becomes 1 here, not 0 as in the case before.
         EXPECT_EQ(d.m_u32ApplicationType, APPTYPE_EMERGENCY);
         EXPECT_EQ(theSystem.GetLanguage(), 1);
         EXPECT_EQ(GetSystemSoundMode(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework also runs SetUp before the body and TearDown after it, so the first SetUp
    // and the last TearDown happen twice in a row. The fixture has to bear that.
    SetUp();
    WriteFile(File(), c.file);
    // Cleared before the restart, so the journal lines a check reads belong to this case alone.
    hosttest::ClearJournal();
    auto d = Restart();
    EXPECT_EQ(MConfigData::tLoad(*d), c.result);
    c.check(*d);
    EXPECT_FALSE(Exists(Damaged()));
    TearDown();
  }
}

TEST_F(ConfigData, LanguageOfTheLoadedMode) {
  // An index the mode has is kept, as 32 in mode 0 or 9 in mode 3. Otherwise mode 3 falls back to
  // 1, while modes 0 and 2 fall back to 0.
  const struct {
    int mode, index, want;
  } cases[] = {{0, 5, 0}, {3, 5, 1}, {0, 32, 32}, {3, 2, 1}, {3, 9, 9}, {1, 29, 29}, {2, 7, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(MConfigData::i32MapLanguage(c.mode, c.index), c.want) << c.mode << " " << c.index;
}

// A damaged file changes nothing, is kept aside, and the next save writes a
// new file beside it.
TEST_F(ConfigData, DamagedFilesAreKeptAsideAndLeaveTheDefaults) {
  // Differs from the default expected in the loop, so a value taken over from a damaged file would
  // show.
  data->m_u32PanelPin = 1111;
  std::strcpy(data->m_au8FriendlyName, "Vantor");  // the archive offsets below count with it
  ASSERT_TRUE(data->bSaveAll());
  const Bytes good = ReadFile(File());
  Bytes garbled = good;
  // These are the lowest and highest byte of a 32-bit count, making it at least 0x7F0000FF. It
  // stays positive, so a check for negative counts alone would not stop it.
  garbled[80 + 272] = 0xFF, garbled[80 + 275] = 0x7F;  // first sequence: a huge event count
  Bytes cut = good;
  cut.resize(30000);
  Bytes longer = good;
  // The first 65,536 bytes stay valid, so only the length can give this file away.
  longer.resize(70000, 0);
  Bytes badRecord = good;
  // This is byte 7813 of the file. A change to the size of anything stored before it moves the
  // record, and the offset must follow.
  badRecord[80 + 7658 + 70 + 5] = 200;  // bus A's first control gear: a record version no reader knows
  Bytes unknown = Block({0x30000});
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"huge event count", garbled},        {"cut short", cut},          {"too long", longer},
      {"all zeros", Bytes(65536, 0)},       {"unknown family", unknown}, {"header only", Bytes(40, 0x01)},
      {"unknown device record", badRecord}, {"empty", Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    theSystem.SetLanguage(1, false);
    WriteFile(File(), c.file);
    auto d = Restart();
    EXPECT_EQ(MConfigData::tLoad(*d), MConfigData::DAMAGED);
    EXPECT_EQ(d->m_u32PanelPin, 3941);  // the default
    EXPECT_EQ(theSystem.GetLanguage(), 1);
    EXPECT_EQ(ReadFile(Damaged()), c.file);
    // The save must create a new file and leave the copy kept aside byte for byte as it was, hence
    // the second comparison.
    EXPECT_TRUE(d->bSaveAll());
    EXPECT_EQ(ReadFile(Damaged()), c.file);
    EXPECT_EQ(ReadFile(File()).size(), 65536u);
    TearDown();
  }
}

// A missing file has its own result, apart from a damaged one, and leaves no copy aside.
TEST_F(ConfigData, MissingFileLeavesTheDefaultsQuietly) {
  auto d = Restart();
  EXPECT_EQ(MConfigData::tLoad(*d), MConfigData::MISSING);
  EXPECT_EQ(d->m_u32PanelPin, 3941);
  EXPECT_FALSE(Exists(Damaged()));
}

TEST_F(ConfigData, SaveThatCannotBeWrittenWhole) {
  ASSERT_TRUE(data->bSaveAll());
  const Bytes before = ReadFile(File());
  // Every text of every device at its longest: the archive would not fit.
  for (MDALIBusEx* bus : {&data->m_tDALIBusA, &data->m_tDALIBusB})
    for (u8 a = 0; a < 64; a++) {
      // Two buses with 64 gear and three texts of 254 characters make 97,536 characters, more than
      // the whole 65,536-byte block.
      DALIBallast* g = bus->AddDevice(255, a, 6, 0);
      ASSERT_NE(g, nullptr);
      for (char* t : {g->m_szText1, g->m_szText2, g->m_szText3}) {
        std::memset(t, 'x', 254);
        t[254] = 0;
      }
    }
  EXPECT_FALSE(data->bSaveAll());
  // A failed save must leave the previous file untouched, not cut short or half replaced.
  EXPECT_EQ(ReadFile(File()), before);

  // A file that cannot be created: reported, nothing written.
  data = std::make_unique<MdimoraAppData>();
  // A new model that fits the block again, so the missing folder is the only reason left for the
  // next save to fail.
  data->bInit();
  const LString kept = strDataStoreFile;
  strDataStoreFile = (home.Path() + "no-such-folder/ConfigData.bin").c_str();
  EXPECT_FALSE(data->bSaveAll());
  // The path is put back before the last check, because File() reads this same global.
  strDataStoreFile = kept;
  EXPECT_EQ(ReadFile(File()), before);
}

}  // namespace
