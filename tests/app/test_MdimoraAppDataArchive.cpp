// The data model's archive: the byte layout of a fresh model, a populated
// model that comes back whole, files of older versions (built here field by
// field) with their migrations, the older emergency archive, and damaged
// archives that stop the load without reading past the data.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppDataFixture.h"
#include "MArchive.h"
#include "StoredFilesContent.h"

namespace {

using Bytes = std::vector<u8>;

// Stores the model into a 64 KiB buffer and cuts the result to the size the archive reports, so
// tests can compare lengths and count offsets from the end. A model that needs more than 65536
// bytes would need a larger buffer here.
Bytes Store(MdimoraAppData& d) {
  Bytes out(65536);
  MArchive ar(out.data(), out.size(), false);
  EXPECT_TRUE(d.bSerialize(ar));
  out.resize(static_cast<size_t>(ar.u64GetDataSize()));
  return out;
}

// Takes the bytes by value, so the archive works on its own copy and the caller's vector stays
// usable for further loads or comparisons. The result is returned unchecked, because the damage
// tests expect false.
bool Load(MdimoraAppData& d, Bytes bytes) {
  MArchive ar(bytes.data(), bytes.size(), true);
  return d.bSerialize(ar);
}

// Reads four bytes with the lowest first, so the bytes 85 04 00 00 give 0x485 = 1157. There is no
// bounds check: at + 3 must lie inside the vector.
u32 Rd32(const Bytes& b, size_t at) {
  return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8 | static_cast<u32>(b[at + 2]) << 16 |
         static_cast<u32>(b[at + 3]) << 24;
}

// Writes archives of older versions field by field, as the writers of those
// versions did: the rows a version has, in file order.
struct OldFile {
  // The default is one version below the current 1157, so a case that sets no version gets every
  // row except the combined lamps' one.
  int v = 1156;
  i32 active = 0;
  i32 mode = 1;
  // Goes to one of two places: straight after the mode for versions 1141 to 1146, and as a row of
  // its own from 1147 on. Older files do not carry it.
  i32 state = 0;
  u32 features = 0;
  u16 oldPageMask = 0;
  u8 lampA = 62, lampB = 63;
  u32 rgb0 = 0x445566;  // slot 0 of every scene
  u32 display0 = 0x112233;
  u32 displaySlots = 0x778899;  // slots 1-16

  Bytes b;
  void U8(u8 x) { b.push_back(x); }
  void U16(u16 x) { U8(x & 0xFF), U8(x >> 8); }
  void I32(u32 x) { U16(x & 0xFFFF), U16(x >> 16); }
  // A flag takes four bytes in the file, not one. Writing a single byte would shift everything
  // after it.
  void Bool(bool x) { I32(x ? 1 : 0); }
  // Texts are stored at their own length plus a zero byte, without padding, so the offset of each
  // later row depends on the texts before it.
  void Str(const std::string& s) { b.insert(b.end(), s.begin(), s.end()), U8(0); }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
  // A sequence record of version 67 with one event at the given time.
  void Seq(i32 time) {
    // The head is 9 x 4 = 36 bytes: version, event count and seven zero words. The event adds 4 +
    // 3 + 4 + 4 = 15 bytes, and the count of 1 must match the one event written.
    I32(67), I32(1);
    for (int i = 0; i < 7; i++) I32(0);
    I32(time), U8(0), U8(50), U8(0), I32(0), Bool(false);
  }
  // A device table whose records are all of a version that stores nothing more.
  void Table() {
    I32(1002), U8(0);
    Zeros(128);
  }

  Bytes Build() {
    b.clear();
    I32(v);
    // Such a file is only its four version bytes, so a load has nothing to take and the model's
    // defaults must survive.
    if (v <= 63) return b;
    I32(0), I32(0);
    for (int i = 0; i < 256; i++) U8(40);
    // Version 66 raised the number of user sequences from 2 to 99. Each gets its own event time,
    // 1000 + s, which keeps the records distinguishable.
    for (int s = 0; s < (v >= 66 ? 99 : 2); s++) Seq(1000 + s);
    if (v >= 68)
      for (int p = 0; p < 7; p++) Seq(2000 + p);
    if (v >= 66) I32(static_cast<u32>(active));
    if (v >= 68) I32(static_cast<u32>(mode));
    if (v >= 1141 && v <= 1146) I32(static_cast<u32>(state));
    // Writes a row if the version has it and returns the same condition, so the && chain ends at
    // the first row that is too new. The rows must therefore stay in ascending version order: at v
    // = 1138 the row of 1139 returns false and nothing behind it is evaluated.
    auto row = [&](int since, std::function<void()> f) {
      if (v >= since) f();
      return v >= since;
    };
    // Each row only when the earlier ones were there.
    row(65,
        [&] {
          for (int i = 0; i < 34; i++) Str("old " + std::to_string(i));
        }) &&
        row(67, [&] { Zeros(8); }) && row(69, [&] { Bool(true); }) && row(70, [&] { I32(features); }) &&
        row(71, [&] { Bool(true), Bool(false); }) && row(72, [&] { Zeros(8); }) &&
        row(73, [&] { Zeros(12); }) && row(74, [&] { Zeros(24); }) &&
        row(75,
            [&] {
              for (int e = 0; e < 6; e++) Bool(false), I32(0x010203), I32(e), U8(7), U8(1), U8(0);
              for (int z = 0; z < 4; z++) Str("");
            }) &&
        row(76, [&] { I32(0); }) && row(77, [&] { Str("Old panel"); }) && row(78, [&] { Str("1234"); }) &&
        row(79,
            [&] {
              for (int d = 0; d < 7; d++) U8(static_cast<u8>(d));
            }) &&
        row(1117, [&] { U16(3), I32(1); }) && row(1118, [&] { I32(0); }) && row(1119, [&] { Bool(false); }) &&
        row(1120,
            [&] {
              for (int i = 0; i < 104; i++) Str("");
            }) &&
        row(1121, [&] { U16(3), I32(1); }) && row(1122, [&] { I32(0), I32(1111), I32(2222), I32(0); }) &&
        row(1123,
            [&] {
              for (int i = 0; i < 8; i++) Str("");
              Zeros(320);
            }) &&
        row(1124, [&] { Zeros(64); }) && row(1125, [&] { Zeros(48); }) && row(1126, [&] { Zeros(8); }) &&
        row(1127, [&] { Zeros(324); }) && row(1128, [&] { I32(0); }) && row(1129, [&] { Zeros(1024); }) &&
        row(1130,
            [&] {
              // The four words, 48 zeros and the flag make 16 + 48 + 4 = 68 bytes, so the lamp
              // addresses sit at offsets 68 and 69 of this row and the first device table at 70.
              // The fresh model's test checks the same offsets.
              I32(3), I32(0), I32(1), I32(2);
              Zeros(48);
              Bool(false), U8(lampA), U8(lampB);
              Table();
              Table();
            }) &&
        row(1131, [&] { Zeros(8); }) &&
        row(1132,
            [&] {
              I32(0);
              for (int i = 0; i < 4; i++) Str("");
            }) &&
        row(1133, [&] { Str(""); }) && row(1134, [&] { I32(0); }) && row(1135, [&] { Bool(false); }) &&
        row(1136,
            [&] {
              // Adding s gives each scene its own colour, so a colour that lands in the wrong
              // scene is noticed: scene 5 gets 0x44556B.
              for (int s = 0; s < 16; s++) I32(rgb0 + s), I32(display0);
            }) &&
        row(1137, [&] { Zeros(12); }) && row(1138, [&] { Zeros(16); }) &&
        row(1139,
            [&] {
              // 256 pairs are 16 scenes with 16 slots each, slots 1 to 16. Slot 0 came with the
              // row of version 1136.
              for (int i = 0; i < 256; i++) I32(0x000100), I32(displaySlots);
            }) &&
        row(1140, [&] { I32(0xFFFFFFFF); }) && row(1141, [&] { U16(oldPageMask); }) &&
        row(1143, [&] { I32(0); }) &&
        row(1144,
            [&] {
              for (int i = 0; i < 272; i++) I32(0xFFFFFF);
            }) &&
        row(1145, [&] { Zeros(16); }) && row(1146, [&] { I32(0xFFFFFFFF), I32(0xFFFFFF); }) &&
        row(1147, [&] { I32(static_cast<u32>(state)); }) && row(1148, [&] { Zeros(64); }) &&
        row(1149, [&] { Zeros(8); }) && row(1150, [&] { U16(0); }) &&
        row(1151,
            [&] {
              for (int k = 0; k < 64; k++) U8(k < 2 ? static_cast<u8>(k) : 255);
            }) &&
        row(1152, [&] { Zeros(256); }) && row(1153, [&] { Bool(true); }) && row(1154, [&] { Bool(false); }) &&
        row(1155,
            [&] {
              // All the words carry one value, so a check of the default xy does not depend on its
              // position in the row.
              for (int i = 0; i < 273; i++) I32(0x12345678);
            }) &&
        row(1156, [&] { Zeros(312); }) && row(1157, [&] {
          for (int i = 0; i < 12; i++) U8(i == 0 ? 3 : 255);
        });
    return b;
  }
};

class Archive : public AppDataTest {
 protected:
  // Gives a second, initialised model beside the fixture's own, so that a load cannot appear to
  // succeed because the target already held the stored values.
  std::unique_ptr<MdimoraAppData> Fresh() {
    auto d = std::make_unique<MdimoraAppData>();
    d->bInit();
    return d;
  }
};

TEST_F(Archive, FreshModelHasTheLayoutOfTheFormat) {
  // The application's name, as the running program gives it to the model.
  std::strcpy(data->m_au8FriendlyName, "Vantor");
  const Bytes b = Store(*data);
  EXPECT_EQ(Rd32(b, 0), 1157u);
  // Row 3 (scene levels, 255 each), then the first user sequence at 268.
  EXPECT_EQ(b[12], 255);
  EXPECT_EQ(Rd32(b, 268), 67u);
  EXPECT_EQ(Rd32(b, 272), 0u);
  // An empty sequence record is 36 bytes, so 99 of them from 268 end at 3832, and seven daily
  // programs more end at 4084.
  EXPECT_EQ(Rd32(b, 3832), 67u);  // the first daily program
  EXPECT_EQ(Rd32(b, 4084), 0u);   // active sequence
  // The names follow the active sequence and the mode, four bytes each: 4084 + 8 = 4092.
  // "Sequence1" with its zero byte takes ten, which puts the next names at + 10 and + 20.
  const char* names = reinterpret_cast<const char*>(&b[4092]);
  EXPECT_STREQ(names, "Sequence1");
  EXPECT_STREQ(names + 10, "Sequence2");
  EXPECT_STREQ(names + 20, "Scene A");
  EXPECT_EQ(Rd32(b, 4380), 0xFFCFu);  // feature flags
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[4558]), "Vantor");
  // The name above has six letters and a zero byte, so the next text starts at 4558 + 7 = 4565.
  // Another name would move this and the later offsets.
  EXPECT_EQ(b[4565], 0);            // empty Bluetooth PIN
  EXPECT_EQ(Rd32(b, 5734), 3941u);  // panel PIN
  EXPECT_EQ(Rd32(b, 5738), 7395u);  // configuration PIN
  // Row 37: emergency option 3, then the two device tables at their empty size.
  EXPECT_EQ(Rd32(b, 7658), 3u);
  EXPECT_EQ(b[7658 + 68], 62);
  EXPECT_EQ(b[7658 + 69], 63);
  EXPECT_EQ(Rd32(b, 7658 + 70), 1002u);
  EXPECT_EQ(Rd32(b, 7658 + 70 + 4613), 1002u);
  // Row 39 begins after the status check time; 22,110 bytes besides the mail texts.
  EXPECT_EQ(Rd32(b, 16962), 0u);
  size_t mail = 0;
  // The mail texts are measured in the model, each with its zero byte, so the total size holds
  // whatever their defaults are.
  for (const char* t : {data->m_au8MailRecipient, data->m_au8MailServer, data->m_au8MailUser,
                        data->m_au8MailPassword, data->m_au8MailSender})
    mail += std::strlen(t) + 1;
  EXPECT_EQ(b.size(), 22122u + mail);
  // The last row: the combined lamps' channels, none assigned.
  for (size_t i = b.size() - 12; i < b.size(); i++) EXPECT_EQ(b[i], 255) << i;
}

TEST_F(Archive, PopulatedModelComesBackWhole) {
  MdimoraAppData& m = *data;
  m.m_u32ApplicationType = APPTYPE_BASIC;
  m.m_u32FeatureFlags = 0xFFFFFF7F;  // every bit a basic panel keeps
  m.m_i32ReservedA = -5;
  m.m_u8ConfigLock = m.m_u8PanelLock = 1;
  m.m_u8ScreenSaverOn = 0;
  m.m_atUserSequence[7].bAddEntry(3600, 2, 80, 0, 0x102030, true);
  m.m_atUserSequence[98].bAddEntry(10, 16, 0, 1, 0, false);
  m.m_atWeekdayProgram[6].bAddEntry(7200, 1, 20, 2, 0xABCDEF, false);
  // A load resets run settings, as the v63 case below shows, so the model has to hold the loaded
  // values before it is stored. Otherwise the byte comparison could fail on a difference that is
  // intended.
  storedfiles::vSetLoadedRunSettings(m);
  m.m_u16ActiveSequence = 5;
  m.m_i32SequenceMode = 2;
  m.m_u32ActiveSequenceState = 1;
  std::strcpy(m.m_au8UserSequenceName[50], "Evening");
  std::strcpy(m.m_au8GroupName[15], "Hall");
  std::strcpy(m.m_au8MailPassword, "s3cret");
  std::strcpy(m.m_au8FriendlyName, "Lobby panel");
  std::strcpy(m.m_au8BtPIN, "0123456789ABCDEF");  // 16 characters: the file keeps 15
  m.m_atScene[3].au8Level[0] = 70;
  m.m_atScene[3].au32XY[16] = 0x01020304;
  m.m_atScene[9].au8ColorMode[4] = COLORMODE_TC | COLORCAP_TC;
  m.m_atSceneKeyConfig[2].ai32Param[5] = 99;
  m.m_atColorKeyEvent[30].m_u32Color = 0x00FF00;
  m.m_u8IndicatorLampAddrA = 10;
  m.m_tDALIMonitorMailbox.m_u16DALIRouting = 0x0102;
  m.m_au8LayoutOrder[40] = 14;
  m.m_au32RgbPlusMinusTable[47] = 0x123456;
  m.m_au8CombinedLampBlue[3] = 130;
  m.m_u32PanelPin = 1234;
  Gear(0, 5, 0x0003, 8, 0x10);
  DALIBallast* em = Gear(1, 20, 0x8000, 1);
  em->m_u8SecondAddress = 7;
  std::strcpy(em->m_szText1, "Exit sign");
  data->m_tDALIBusB.ptAddOstraDevice(5, 12, 0x03);

  const Bytes once = Store(m);
  // The target starts from the defaults, so a stored member that the load dropped would be written
  // back with its default and change the bytes.
  auto back = Fresh();
  ASSERT_TRUE(Load(*back, once));
  // Stored again, the same bytes: every stored member came back.
  const Bytes again = Store(*back);
  // The sizes must agree first, as the loop indexes both vectors with one length. It stops at the
  // first difference, since one text of another length would shift all later bytes.
  ASSERT_EQ(again.size(), once.size());
  for (size_t i = 0; i < once.size(); i++) ASSERT_EQ(again[i], once[i]) << "first difference at " << i;
  // The byte comparison cannot show this cut, because both archives hold the same 15 characters.
  // The same goes for any member that is never written, hence the direct checks from here on.
  EXPECT_STREQ(back->m_au8BtPIN, "0123456789ABCDE");
  EXPECT_EQ(back->m_u32FeatureFlags, 0xFFFFFF7Fu);
  EXPECT_EQ(back->m_atUserSequence[7].i32GetNumberOfEntries(), 1);
  EXPECT_EQ(back->m_atWeekdayProgram[6].tFindEntryAtIndex(0)->m_u32Color, 0xABCDEFu);
  DALIBallast* got = back->m_tDALIBusB.ptGetDeviceAt(20, 3, 1);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->m_u8SecondAddress, 7);
  EXPECT_STREQ(got->m_szText1, "Exit sign");
  // The saved members were not set above: 5 and 1 are the active sequence and its state, copied by
  // the load.
  EXPECT_EQ(back->m_u16SavedActiveSequence, 5);
  EXPECT_EQ(back->m_u32SavedSequenceState, 1);
  // Bit 40 belongs to entry 40 of the layout order, which was given a place above. The 64-bit one
  // is needed, as shifting a 32-bit value by 40 is undefined.
  EXPECT_NE(back->m_u64PageMask & (u64(1) << 40), 0u);
  EXPECT_EQ(back->m_au8CombinedLampBlue[3], 130);
}

TEST_F(Archive, OlderVersionsLoadWithTheirMigrations) {
  struct Case {
    const char* what;
    std::function<void(OldFile&)> make;
    std::function<void(MdimoraAppData&)> check;
  };
  const Case cases[] = {
      {"v63: nothing read, run settings reset, page mask rebuilt", [](OldFile& f) { f.v = 63; },
       [](MdimoraAppData& d) {
         EXPECT_STREQ(d.m_au8SceneName[0], "Scene A");
         EXPECT_EQ(d.m_atUserSequence[4].m_i32Mode, 1);
         EXPECT_EQ(d.m_atWeekdayProgram[2].m_i32Length, 86399);
         EXPECT_EQ(d.m_atWeekdayProgram[2].m_i32GridStep, 3600);
         // 0xFFCF has bits 4 and 5 clear and equals the feature flags of a fresh model.
         EXPECT_EQ(d.m_u64PageMask, 0xFFCFu);
       }},
      {"v64: two user sequences only", [](OldFile& f) { f.v = 64; },
       [](MdimoraAppData& d) {
         EXPECT_EQ(d.m_atUserSequence[1].i32GetNumberOfEntries(), 1);
         // The file ends before a third sequence and before the name row of version 65, so
         // sequence 2 stays empty and the default names remain.
         EXPECT_EQ(d.m_atUserSequence[2].i32GetNumberOfEntries(), 0);
         EXPECT_STREQ(d.m_au8UserSequenceName[0], "Sequence1");
       }},
      {"v1138: group colours filled from the scene's own colour", [](OldFile& f) { f.v = 1138; },
       [](MdimoraAppData& d) {
         // This version has colours for slot 0 only, so the load copies them to slots 1 to 16 of
         // the same scene: 0x445566 + 5 for scene 5.
         EXPECT_EQ(d.m_atScene[5].au32RGB[16], 0x445566u + 5);
         EXPECT_EQ(d.m_atScene[5].au32DisplayColor[1], 0x112233u);
       }},
      {"v1139: group colours are the file's", [](OldFile& f) { f.v = 1139; },
       [](MdimoraAppData& d) { EXPECT_EQ(d.m_atScene[5].au32RGB[16], 0x000100u); }},
      {"v1146: the state of row 8 and the saved triple",
       [](OldFile& f) {
         f.v = 1146;
         f.active = 4, f.mode = 1, f.state = 2;
       },
       [](MdimoraAppData& d) {
         // At 1146 the state stands only behind the mode, as the separate row starts with 1147. A
         // load that looked in the later place alone would miss the 2.
         EXPECT_EQ(d.m_u32ActiveSequenceState, 2);
         EXPECT_EQ(d.m_u16SavedActiveSequence, 4);
         EXPECT_EQ(d.m_i32SavedSequenceMode, 1);
         EXPECT_EQ(d.m_u32SavedSequenceState, 2);
       }},
      {"v1150: layout from the feature bits and the old page mask, default xy and circadian",
       [](OldFile& f) {
         f.v = 1150;
         f.features = 0x000A;  // bits 1 and 3
         f.oldPageMask = 0x0005;
       },
       [](MdimoraAppData& d) {
         // The four set bits take the numbers 0 to 3 in turn, at entries 0, 2, 32 and 34. Entry 1
         // keeps its default 1 even though entry 2 now holds 1 as well.
         EXPECT_EQ(d.m_au8LayoutOrder[0], 0);
         EXPECT_EQ(d.m_au8LayoutOrder[2], 1);
         EXPECT_EQ(d.m_au8LayoutOrder[32], 2);
         EXPECT_EQ(d.m_au8LayoutOrder[34], 3);
         EXPECT_EQ(d.m_au8LayoutOrder[1], 1);  // unset bit: the default kept
         EXPECT_EQ(d.m_u32DefaultXY, 0xFFFFFFFFu);
         EXPECT_EQ(d.m_au32CircadianCurve[0], 2700u);
         EXPECT_NE(d.m_u64PageMask & (u64(1) << 34), 0u);
       }},
      {"active 65535 becomes 98", [](OldFile& f) { f.active = 65535; },
       [](MdimoraAppData& d) { EXPECT_EQ(d.m_u16ActiveSequence, 98); }},
      {"mode 2 limits the active sequence to 6",
       [](OldFile& f) {
         f.active = 65535;
         f.mode = 2;
       },
       [](MdimoraAppData& d) {
         EXPECT_EQ(d.m_u16ActiveSequence, 6);
         EXPECT_EQ(d.m_i32SequenceMode, 2);
       }},
      {"mode 3 starts at 0, an unknown mode becomes 1",
       [](OldFile& f) {
         f.active = 9;
         f.mode = 3;
       },
       [](MdimoraAppData& d) { EXPECT_EQ(d.m_u16ActiveSequence, 0); }},
      {"unknown mode", [](OldFile& f) { f.mode = 7; },
       [](MdimoraAppData& d) { EXPECT_EQ(d.m_i32SequenceMode, 1); }},
      {"old white swatch colour", [](OldFile& f) { f.display0 = f.displaySlots = 0xFFFFFF; },
       [](MdimoraAppData& d) {
         // Slot 0 and slot 16 are checked because their colours come from two different rows, and
         // the replacement must cover both.
         EXPECT_EQ(d.m_atScene[0].au32DisplayColor[0], 0x9191AAu);
         EXPECT_EQ(d.m_atScene[15].au32DisplayColor[16], 0x9191AAu);
       }},
      {"indicator lamps 255", [](OldFile& f) { f.lampA = f.lampB = 255; },
       [](MdimoraAppData& d) {
         EXPECT_EQ(d.m_u8IndicatorLampAddrA, 62);
         EXPECT_EQ(d.m_u8IndicatorLampAddrB, 63);
       }},
      {"v1156: no combined-lamp row, no channel assigned", [](OldFile&) {},
       [](MdimoraAppData& d) {
         // The AND of two bytes is 255 only when both are 255, so one comparison checks both
         // channels.
         for (int l = 0; l < 4; l++) EXPECT_EQ(d.m_au8CombinedLampRed[l] & d.m_au8CombinedLampBlue[l], 255);
       }},
      {"a newer version is read as the current one", [](OldFile& f) { f.v = 2000; },
       [](MdimoraAppData& d) {
         EXPECT_EQ(d.m_u32DefaultXY, 0x12345678u);
         EXPECT_STREQ(d.m_au8FriendlyName, "Old panel");
         EXPECT_EQ(d.m_u32PanelPin, 1111);
         EXPECT_EQ(d.m_au8CombinedLampRed[0], 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OldFile f;
    c.make(f);
    // Each case gets a new model, so no migration result carries over into the next one.
    auto d = Fresh();
    // Run settings and page bits that the load must reset or add to.
    d->m_atUserSequence[4].m_i32Mode = 5;
    d->m_atWeekdayProgram[2].m_i32Length = 5;
    d->m_atWeekdayProgram[2].m_i32GridStep = 5;
    ASSERT_TRUE(Load(*d, f.Build()));
    c.check(*d);
  }
}

TEST_F(Archive, OlderEmergencyArchive) {
  auto build = [](int e) {
    OldFile f;
    f.I32(static_cast<u32>(e));
    // Below 67 the archive is only its version word. The load still returns true and leaves the
    // model as it was.
    if (e < 67) return f.b;
    f.Bool(true), f.Bool(true), f.Bool(false);
    f.Zeros(16 + 24);
    f.I32(1), f.I32(2), f.I32(3);
    f.I32(4), f.I32(5);  // test schedules
    f.Zeros(48);
    for (int g = 0; g < 6; g++) f.Str("EM group " + std::to_string(g));
    f.I32(1002), f.U8(1);
    f.U8(24), f.U8(255), f.U8(9), f.U8(0), f.U8(1), f.Str("Stairs"), f.Str("?"), f.Str("-");
    f.U8(70), f.U8(5), f.I32(0), f.U8(2), f.U8(1), f.Bool(false), f.Bool(false), f.U16(1), f.U8(0);
    // An empty table has 128 zero bytes. The one device record above takes the place of one of
    // them, so 127 remain.
    f.Zeros(63 + 64);
    f.I32(7);  // emergency option
    if (e >= 68) {
      f.Table();
      f.Str("EM panel");
      f.Str("4321");
    }
    if (e >= 69) f.I32(1);
    if (e >= 70) f.Bool(true);
    if (e >= 71) f.Bool(true);
    if (e >= 108) f.U8(255), f.U8(255);
    return f.b;
  };
  // 66 has no content, 67 is the first version with any, 68 adds the second table and two texts,
  // and 108 has every row.
  for (int e : {66, 67, 68, 108}) {
    SCOPED_TRACE(e);
    auto d = Fresh();
    Bytes b = build(e);
    MArchive ar(b.data(), b.size(), true);
    ASSERT_TRUE(d->bSerializeEM(ar));
    EXPECT_EQ(ar.u64GetDataSize(), b.size());
    if (e == 66) {
      EXPECT_EQ(d->m_u32ApplicationType, APPTYPE_BASIC);
      EXPECT_STREQ(d->m_au8GroupName[0], "Group A");
      continue;
    }
    EXPECT_EQ(d->m_u32ApplicationType, APPTYPE_EMERGENCY);
    EXPECT_EQ(d->m_u8ConfigLock, 1);
    EXPECT_EQ(d->m_u32FunctionTestSchedule, 4u);
    EXPECT_STREQ(d->m_au8GroupName[5], "EM group 5");
    // The archive names six groups, indices 0 to 5, so the seventh must keep its default.
    EXPECT_STREQ(d->m_au8GroupName[6], "Group G");
    ASSERT_NE(d->m_tDALIBusA.ptGetDeviceAt(9, 3, 1), nullptr);
    EXPECT_EQ(d->m_i32EmergencyOption, 7);
    if (e >= 68) {
      EXPECT_STREQ(d->m_au8FriendlyName, "EM panel");
    }
    // Holds for two reasons: versions 67 and 68 carry no lamp addresses, so the defaults stay,
    // while 108 carries 255 twice and the load replaces them.
    EXPECT_EQ(d->m_u8IndicatorLampAddrA, 62);
    EXPECT_EQ(d->m_u8IndicatorLampAddrB, 63);
    EXPECT_EQ(d->m_bIndicatorLampsOn, e >= 71 ? 1 : 0);
  }
  // The emergency format is only read: with a storing archive the call must fail.
  Bytes none(4);
  MArchive st(none.data(), none.size(), false);
  EXPECT_FALSE(data->bSerializeEM(st));
}

TEST_F(Archive, DamagedArchivesStopInsideTheirData) {
  MdimoraAppData& m = *data;
  m.m_atUserSequence[0].bAddEntry(5, 1, 2, 0, 0, false);
  Gear(0, 3, 1);
  const Bytes good = Store(m);
  auto d = Fresh();
  // Every cut of the archive (a buffer of exactly the cut size, so a read past
  // it is caught) fails; the whole archive loads.
  for (size_t n = 0; n < good.size(); n += (n < 300 ? 1 : 97)) {
    Bytes cut(good.begin(), good.begin() + n);
    // The same model takes all the broken loads, so an event that an earlier cut left behind is
    // removed before the next.
    d->m_atUserSequence[0].vReset();
    EXPECT_FALSE(Load(*d, cut)) << n;
  }
  // The model that went through all the failed loads must still accept a whole archive.
  EXPECT_TRUE(Load(*d, good));
  // A huge event count of the first sequence.
  Bytes bad = good;
  // The count follows the record's version at 268. Lowest byte first, these bytes are 0x7FFFFFFF,
  // the largest positive 32-bit value, so a test for negative counts alone would let it pass.
  bad[272] = 0xFF, bad[273] = 0xFF, bad[274] = 0xFF, bad[275] = 0x7F;
  EXPECT_FALSE(Load(*Fresh(), bad));
}

}  // namespace
