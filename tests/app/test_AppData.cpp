// The data model's construction, factory defaults, the adjustment after a
// load, the sequence slots and the automatic save of the sequence state.
#include "AppDataFixture.h"
#include "LDevice.h"
#include "LHostTest.h"
#include "MApplication.h"
#include "MSystemMgr.h"

namespace {

// The weekday is compared as a stored value of 1 and is not worked out from the date.
bool bIsEpoch(const MTime& t) {
  return t.u16Year == 2000 && t.u8Month == 1 && t.u8Day == 1 && t.u8WeekDay == 1 && t.u8Hour == 0 &&
         t.u8Minute == 0 && t.u8Second == 0;
}

TEST(AppDataConstruction, TimesAreTheEpochAndRuntimeStateIsClear) {
  auto data = std::make_unique<MdimoraAppData>();
  const MTime* times[] = {&data->m_tDaylightTime,         &data->m_tFrameLightDayStart,
                          &data->m_tFrameLightNightStart, &data->m_tReservedTimeA,
                          &data->m_tReservedTimeB,        &data->m_tStatusCheckTime};
  for (const MTime* t : times) EXPECT_TRUE(bIsEpoch(*t));
  for (const MTime& t : data->m_atTestScheduleTime) EXPECT_TRUE(bIsEpoch(t));
  // The values are joined with OR, which gives 0 only if each of them is 0; the same trick is used
  // further down.
  EXPECT_EQ(data->m_i32ReservedA | data->m_i32ReservedB | data->m_i32ReservedC | data->m_i32ReservedD, 0);
  EXPECT_EQ(data->m_bStatusFlagsChanged, 0);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
  tagDALIMONITORFRAME f = data->m_tDALIMonitorMailbox.tLast();
  EXPECT_EQ(f.i32Bus | f.i32Code | static_cast<i32>(f.u32Frame) | f.u8Forward, 0);
}

class AppData : public AppDataTest {};

TEST_F(AppData, FactoryDefaults) {
  const MdimoraAppData& m = *data;
  // Layouts 0-3 and 6-15 in this order, nothing else.
  for (int k = 0; k < 64; k++) {
    // The array is indexed by layout and holds its position: layout 3 is at 3, layouts 4 and 5
    // have none (255), layout 6 follows at 4 and layout 15 ends at 13.
    const int want = k < 4 ? k : (k < 6 ? 255 : (k < 16 ? k - 2 : 255));
    EXPECT_EQ(m.m_au8LayoutOrder[k], want) << k;
  }
  EXPECT_EQ(m.m_u32FeatureFlags, 0xFFCFu);
  EXPECT_EQ(m.m_u8ScreenSaverOn, 1);
  EXPECT_EQ(m.m_u8ConfigLock | m.m_u8PanelLock | m.m_u8ScreenSaverShown, 0);
  EXPECT_EQ(m.m_u32PanelPin, 3941);
  EXPECT_EQ(m.m_u32ConfigPin, 7395);
  EXPECT_TRUE(m.bPinOpensLock(3941, m.m_u32PanelPin));
  // No service code is built in: without the installation's file none opens.
  EXPECT_EQ(m.m_u32ServiceCode, 0u);
  // The service code is 0 at this point, so a plain comparison would let pin 0 match it. An unset
  // code must not open the lock.
  for (u32 pin : {0u, 3857u}) EXPECT_FALSE(m.bPinOpensLock(pin, m.m_u32PanelPin)) << pin;
  // The two pins are separate: the configuration pin does not open the panel lock.
  EXPECT_FALSE(m.bPinOpensLock(7395, m.m_u32PanelPin));

  const struct {
    int i;
    u32 colour;
  } ring[] = {{0, 0xFFFE0000},  {1, 0xFFF0000F},  {16, 0xFF0000FE},
              {17, 0xFF000FF3}, {32, 0xFF00FE03}, {47, 0xFFF01200}};
  for (const auto& r : ring) EXPECT_EQ(m.m_au32RgbPlusMinusTable[r.i], r.colour) << r.i;
  EXPECT_EQ(m.m_u32RgbPlusMinusIndex, 0u);

  EXPECT_EQ(m.m_au32CircadianCurve[0], 2700u);
  EXPECT_EQ(m.m_au32CircadianCurve[12], 5800u);
  EXPECT_EQ(m.m_au32CircadianCurve[23], 2700u);
  // Sunrise and sunset are minutes of the day: 463 is 7:43 and 963 is 16:03.
  EXPECT_EQ(m.m_u32MidwinterSunrise, 463u);
  EXPECT_EQ(m.m_u32MidwinterSunset, 963u);
  EXPECT_EQ(m.m_u32MidsummerSunrise, 234u);
  EXPECT_EQ(m.m_u32MidsummerSunset, 1199u);
  EXPECT_EQ(m.m_bCircadianNorth, 1);

  // Names count from one while the arrays count from zero, so index 98 is number 99. Scenes take
  // letters instead, and index 15 gives P.
  EXPECT_STREQ(m.m_au8UserSequenceName[0], "Sequence1");
  EXPECT_STREQ(m.m_au8UserSequenceName[98], "Sequence99");
  EXPECT_STREQ(m.m_au8WeekdayProgramName[6], "Schedule 7");
  EXPECT_STREQ(m.m_au8SceneName[15], "Scene P");
  EXPECT_STREQ(m.m_au8GroupName[0], "Group A");
  EXPECT_STREQ(m.m_au8ZoneName[3], "Zone 4");
  EXPECT_STREQ(m.m_au8ColorSceneName[7], "Colour Scene 8");
  EXPECT_EQ(m.m_au8MailPassword[0], 0);

  // The day without program: one event that switches everything off.
  ASSERT_EQ(m.m_tOffSequence.i32GetNumberOfEntries(), 1);
  const EVENT* e = m.m_tOffSequence.tFindEntryAtIndex(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_i32Time, 0);
  EXPECT_EQ(e->m_u8Target, 16);
  EXPECT_EQ(e->m_u8Type | e->m_u8Value, 0);
  EXPECT_EQ(e->m_u32Color, 0u);
  EXPECT_FALSE(e->m_bRGBW);
  for (const Sequence& s : m.m_atUserSequence) EXPECT_EQ(s.m_i32Mode, 1);
  for (const Sequence& s : m.m_atWeekdayProgram) {
    EXPECT_EQ(s.m_i32Mode, 0);
    // 86399 is the last second of a day, 24 * 3600 - 1.
    EXPECT_EQ(s.m_i32Length, 86399);
  }

  EXPECT_EQ(m.m_atSceneKeyConfig[7].i32Scene, 7);
  EXPECT_EQ(m.m_atSceneKeyConfig[7].ai32Param[3], 7);
  EXPECT_EQ(m.m_atSceneKeyConfig[7].ai32Param[4], 0);
  // The defaults change between keys 5 and 6. The first six keys are also the ones whose RGBW mark
  // is checked after a load.
  EXPECT_EQ(m.m_atColorKeyEvent[5].m_u8Target, 1);
  EXPECT_EQ(m.m_atColorKeyEvent[6].m_u8Target, 0);
  EXPECT_EQ(m.m_atColorKeyEvent[37].m_u32Color, 0xFFFFFFFFu);
  EXPECT_EQ(m.m_atScene[9].au32Tc[4], 6000u);
  EXPECT_EQ(m.m_au32StatusFlagsGroup[4], 2u);
}

TEST_F(AppData, VersionTextKeepsEachWholeToken) {
  // Each command gets this same text as its output, so each part of the version has to find its
  // own line by its marker and ignore the others. The boot loader's token ends before "-rc2".
  hosttest::SetCommandOutput(
      "U-Boot 2013.07-rc2 (Jan 01)\n"
      "X-Loader 1.51 ready\n"
      "#17 SMP PREEMPT\n"
      "image 20140115_v03\n");
  // Commands run while the fixture was set up must not count towards the four lines expected
  // below.
  hosttest::ClearJournal();
  data->bInitBooloaderVersion(true);
  EXPECT_STREQ(data->m_au8VersionText, "U2013.07 X1.51 K#17 F20140115_v03");
  const auto lines = hosttest::JournalLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "strings /dev/mtd1");
  EXPECT_EQ(lines[2], "uname -v");

  // Without a match the letters stay and the values are empty; nothing is left over from the call
  // before.
  hosttest::SetCommandOutput("nothing of interest\n");
  data->bInitBooloaderVersion(true);
  EXPECT_STREQ(data->m_au8VersionText, "U X K F");
}

TEST_F(AppData, AdjustmentAfterALoadByApplicationMode) {
  struct {
    i32 mode;
    u32 flagsBefore, flagsAfter;
    i32 backlight, powerUp;
    i32 wantBacklightFeature, wantPowerUp, wantNumbering;
    // The low 16 flag bits all start set, so the result shows which ones a mode clears: 0xFF7F
    // lacks only bit 7, while 0x1840 keeps just bits 6, 11 and 12.
    bool eventsRGBW;
  } cases[] = {
      {APPTYPE_BASIC, 0xFFFF, 0xFF7F, 1, 4, 1, 4, 1, false},
      {APPTYPE_COLOR, 0xFFFF, 0xB8FF, 0, 4, 0, 4, 1, false},
      {APPTYPE_DORVEX, 0xFFFF, 0x1840, 1, 4, 1, 4, 1, true},
      {APPTYPE_EMERGENCY, 0xFFFF, 0xFF7F, 1, 4, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each row starts from fresh defaults. Otherwise the RGBW marks set in the APPTYPE_DORVEX row
    // could still be there in the APPTYPE_EMERGENCY row, which expects them off.
    data->bInit();
    data->m_u32ApplicationType = c.mode;
    data->m_u32FeatureFlags = c.flagsBefore;
    data->m_u32BacklightMode = c.backlight;
    data->m_u32PowerUpAction = c.powerUp;
    data->m_u32NumberingFromOne = 1;
    data->vDoAppSpecificInitialization();
    EXPECT_EQ(data->m_u32FeatureFlags, c.flagsAfter);
    EXPECT_EQ(i32GetStoredBacklightFeature(1), c.wantBacklightFeature);
    EXPECT_EQ(data->m_u32PowerUpAction, c.wantPowerUp);
    EXPECT_EQ(data->m_u32NumberingFromOne, c.wantNumbering);
    for (int i = 0; i < 6; i++) EXPECT_EQ(data->m_atColorKeyEvent[i].m_bRGBW, c.eventsRGBW) << i;
  }
}

// The index runs over 99 user sequences (0 to 98), 7 weekday programs (99 to 105) and the off
// sequence (106). Other numbers give null, so callers have to check the result.
TEST_F(AppData, OneIndexOverTheSequenceSlots) {
  struct {
    int slot;
    Sequence* want;
  } cases[] = {
      {0, &data->m_atUserSequence[0]},
      {98, &data->m_atUserSequence[98]},
      {99, &data->m_atWeekdayProgram[0]},
      {105, &data->m_atWeekdayProgram[6]},
      {106, &data->m_tOffSequence},
      {107, nullptr},
      {-1, nullptr},
      {65535, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(data->ptGetSequenceSlot(c.slot), c.want) << c.slot;

  // The active sequence by mode; numbers outside the mode's slots give none.
  struct {
    i32 mode;
    u16 active;
    Sequence* want;
  } active[] = {
      {1, 5, &data->m_atUserSequence[5]},
      {1, 99, nullptr},
      {2, 6, &data->m_atWeekdayProgram[6]},
      {2, 7, nullptr},
      {1, 65535, nullptr},
  };
  // The active number counts within its mode and is not an index over all slots: 99 in mode 1
  // gives null although slot 99 exists, and 6 in mode 2 is the program at slot 105.
  for (const auto& c : active) {
    data->m_i32SequenceMode = c.mode;
    data->m_u16ActiveSequence = c.active;
    EXPECT_EQ(data->ptGetActiveSequence(), c.want) << c.mode << "/" << c.active;
  }
}

TEST_F(AppData, CircadianPairsAreTakenOnlyWhenValid) {
  struct {
    u32 rise, set, wantRise, wantSet;
  } cases[] = {
      {600, 500, 463, 963},                                                  // sunset before sunrise
      {0, 1440, 463, 963},                                                   // outside the day
      {1500, 1600, 463, 963}, {300, 1000, 300, 1000}, {0, 1100, 300, 1100},  // 0 keeps the stored sunrise
  };
  // The order of the rows matters because the stored pair carries over. The first three are
  // refused as a whole and leave the defaults 463 and 963; 300 and 1000 are taken; the last row
  // then keeps that 300 and changes only the sunset.
  for (const auto& c : cases) {
    data->vSetCircadianMidwinter(c.rise, c.set);
    EXPECT_EQ(data->vGetCircadianMidwinterSunrise(), c.wantRise) << c.rise << "-" << c.set;
    EXPECT_EQ(data->vGetCircadianMidwinterSunset(), c.wantSet) << c.rise << "-" << c.set;
  }
  data->vSetCircadianMidsummer(59, 1000);
  // Despite its name this call changes the stored pair, moving it back by an hour. A sunrise at 59
  // would become negative and stays as it is, while 60 and 1000 become 0 and 940.
  data->vGetCircadianMidsummerSetWinterTime();
  EXPECT_EQ(data->vGetCircadianMidsummerSunrise(), 59u);
  data->vSetCircadianMidsummer(60, 1000);
  data->vGetCircadianMidsummerSetWinterTime();
  EXPECT_EQ(data->vGetCircadianMidsummerSunrise(), 0u);
  EXPECT_EQ(data->vGetCircadianMidsummerSunset(), 940u);
}

// An application that counts the saves of the configuration.
class CountingApp : public MApplication {
 public:
  // Only stores are counted, not loads. Returning true reports the save as successful.
  bool bSerialize(bool store) override {
    if (store) ++m_iSaves;
    return true;
  }
  int m_iSaves = 0;
};

// The once-a-second look stores a changed state when two looks in a row
// find it: a state an action only passed through (stopped, then rewound) is
// never stored.
TEST_F(AppData, TheConfigurationIsSavedOnceWhenTheSequenceStateChanges) {
  CountingApp app;
  // The model saves through the registered application. The pointer refers to a local object and
  // has to be cleared before the test ends.
  theSystem.m_pApp = &app;
  // One look is one second of simulated time followed by one call, the pace at which the state is
  // checked.
  auto look = [&] {
    hosttest::AdvanceMs(1000);
    data->vStoreSequenceState(false);
  };
  data->m_i32SequenceMode = 1;
  data->m_u16ActiveSequence = 3;
  Sequence& s = data->m_atUserSequence[3];
  s.m_u8State = SEQSTATE_RUNNING;
  EXPECT_TRUE(data->bIsSequenceRunning());
  EXPECT_EQ(app.m_iSaves, 0) << "a look at the sequencer stores nothing";
  look();
  EXPECT_EQ(app.m_iSaves, 0) << "found once";
  look();
  EXPECT_EQ(app.m_iSaves, 1);
  EXPECT_EQ(data->m_u32SavedSequenceState, SEQSTATE_RUNNING);
  look();
  EXPECT_EQ(app.m_iSaves, 1);
  // Paused for one look, then rewound: only the idle state is stored, once
  // the interval since the last store has passed.
  s.m_u8State = SEQSTATE_PAUSED;
  // The paused state is seen once and replaced before a second look could confirm it. The idle
  // state is then seen twice, but only four seconds have passed since the first save, which is
  // less than the interval.
  look();
  s.m_u8State = SEQSTATE_IDLE;
  look();
  look();
  EXPECT_EQ(app.m_iSaves, 1) << "held back by the interval";
  hosttest::AdvanceMs(MdimoraAppData::SEQUENCE_STORE_INTERVAL_MS);
  look();
  EXPECT_EQ(app.m_iSaves, 2);
  EXPECT_EQ(data->m_u32SavedSequenceState, SEQSTATE_IDLE);
  theSystem.m_pApp = nullptr;
}

}  // namespace

namespace {

// Emergency tests are re-armed from the test book after a load: only the
// newest result of each device counts, and only for a device still installed.
TEST_F(AppData, FaultsAreReArmedFromTheNewestResultOfEachInstalledDevice) {
  // Bus B's short addresses are numbered from 64 on, so its short 7 is device 64 + 7 = 71.
  for (u8 a : {5, 7, 9}) Gear(0, a, 0, 1);
  Gear(1, 7, 0, 1);  // bus B short 7 is device 71, not 70
  struct {
    u8 device;
    // Devices 9 and 7 end up faulty, as any result other than 0 counts. Device 70 is not installed
    // and 130 is beyond the 128 devices. Device 5 failed first, but its newer result 0 clears it.
    u32 result;
  } book[] = {{9, 1}, {70, 1}, {7, 2}, {130, 1}, {5, 4}, {5, 0}};  // oldest first
  for (const auto& b : book) {
    TestEntry e;
    e.u8Device = b.device;
    e.u32Result = b.result;
    ASSERT_TRUE(data->m_tTestBook.bStore(&e));
  }
  // The flags are wiped first, so one that is set afterwards can only come from the adjustment
  // reading the test book.
  for (int d = 0; d < 128; d++) data->m_tTestMachine.m_atDevice[d].m_u8Faulty = 0;
  data->vDoAppSpecificInitialization();
  for (int d = 0; d < 128; d++) {
    const bool want = d == 7 || d == 9;
    EXPECT_EQ(data->m_tTestMachine.m_atDevice[d].m_u8Faulty != 0, want) << d;
  }
}

}  // namespace
