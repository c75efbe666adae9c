// The test machine running tests against simulated emergency gear: the frames
// of a start and of an evaluation, the coding of the answers, the retries,
// pending tests, communication tests, stops, the mail condition and the
// faulty flags restored from the whole book.
#include <cstdio>
#include <cstring>
#include <vector>

#include "EmergencyFixture.h"
#include "MTestTick.h"

// A start sends the reset of the done flag, a status query and the start command, each block led
// by C101, which enables device type 1 for the next command. The short address 5 becomes the
// command byte 5 * 2 + 1 = 0x0B. The evaluation then asks for mode, status and failure status on
// tick 41.
TEST_F(EmergencyTest, AFunctionTestIsStartedAndEvaluatedOnThe41stSecond) {
  host.Unit(0, 5, 1 << 10);
  // Frames() hands over what a bus has logged since the last call, so this call drops the earlier
  // frames and the next comparison sees those of the start alone.
  host.Frames(0);
  // The last two arguments name the target: kind 3 with a device number, kind 2 with a group
  // number, kind 255 for all units.
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 5));
  EXPECT_EQ(host.Frames(0), "C101 0BE6 0BE6 C101 0BFD C101 0BE3 0BE3");
  EXPECT_EQ(host.Frames(1), "");
  EXPECT_EQ(host.dirty, 1);
  EXPECT_TRUE(machine.IsTestRunning(3, 5));

  // The countdown leaves the bus quiet: a query on one of these 40 ticks would show as frames, an
  // early result as an entry.
  Seconds(40);
  EXPECT_EQ(host.Frames(0), "");
  EXPECT_TRUE(Entries().empty());
  Seconds(1);
  EXPECT_EQ(host.Frames(0), "C101 0BFA C101 0BFD C101 0BFC");
  const std::vector<TestEntry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].u8Kind, 2);
  EXPECT_EQ(e[0].u8Device, 5);
  EXPECT_EQ(e[0].u16GroupMask, 1 << 10);
  EXPECT_EQ(e[0].u32Result, 0u);
  const tagSimGear& g = host.Gear(0, 0);
  // The raw word packs the answers: status in bits 0-7, failure status in bits 8-15, mode in bits
  // 16-23 and the duration in bits 24-31, which stays 0 for a function test.
  EXPECT_EQ(e[0].u32Raw & 0xFF, g.u8EmStatus);
  // Bit 1 of the status is the unit's own report that the function test is done; without it the
  // evaluation would go to a retry instead of storing a result.
  EXPECT_EQ(e[0].u32Raw & 0x02, 0x02u);
  EXPECT_EQ((e[0].u32Raw >> 16) & 0xFF, g.u8EmMode);
  EXPECT_EQ(e[0].u32Raw >> 24, 0u);
  EXPECT_EQ(machine.m_atDevice[5].m_u8Faulty, 0);
  EXPECT_FALSE(machine.IsTestRunning(3, 5));
  EXPECT_EQ(machine.m_bResultChanged, 1);
}

// Failure bits 0 and 3 pass into the result as they are (0x09 gives 9), while bits 1 and 2 both
// mean 2. Bit 6 gives 16 when no cause stands beside it; 0x82 gives only the 2 of its cause. Bit 4
// alone, the delay, is no fault. A silent unit gives 4.
TEST_F(EmergencyTest, TheAnswersAreCodedIntoResultsAndFaultyFlags) {
  struct Case {
    const char* what;
    // Chooses how many ticks the case runs and which kind number its entry must carry.
    int type;
    int failure;  // failure status the unit shows (-1: the scenario's own)
    bool silent;
    // 0xFFFFFFFF matches no query, so in those rows the gear answers all it is asked unless it is
    // silent.
    u32 failQuery;  // a query the bus never answers
    u32 result;
    u8 faulty;
    u32 durationByte;
  };
  const Case cases[] = {
      {"test failed, no cause", TEST_FUNCTION, 0x40, false, 0xFFFFFFFF, 16, 1, 0},
      {"delay exceeded only", TEST_FUNCTION, 0x10, false, 0xFFFFFFFF, 0, 0, 0},
      {"lamp and charger", TEST_FUNCTION, 0x09, false, 0xFFFFFFFF, 9, 1, 0},
      {"battery", TEST_FUNCTION, 0x06, false, 0xFFFFFFFF, 2, 1, 0},
      {"duration test failed with battery", TEST_DURATION, 0x82, false, 0xFFFFFFFF, 2, 1, 0},
      {"silent unit", TEST_FUNCTION, -1, true, 0xFFFFFFFF, 4, 1, 0},
      {"silent unit, communication test", TEST_COMMUNICATION, -1, true, 0xFFFFFFFF, 4, 1, 0},
      // A mode or duration that is never answered is stored as 0, not as the
      // low byte of the error.
      {"mode unanswered", TEST_FUNCTION, 0, false, DALI_DT1_QUERY_EMERGENCY_MODE, 0, 0, 0},
      {"duration unanswered", TEST_DURATION, 0, false, DALI_DT1_QUERY_DURATION_TEST_RESULT, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The book is shared by the cases; without the erase the count of one entry below would hold
    // for the first case only.
    book.vEraseTestBook();
    EmHost h;
    h.book = &book;
    h.failQuery = c.failQuery;
    h.Unit(1, 7, 0);
    h.Gear(1, 0).bSilent = c.silent;
    MTestMachine m;
    m.vSetHost(&h);
    m.Init();
    // Device numbers run through both buses: bus 1 begins at 64, so its short address 7 is device
    // 71. The faulty flag starts cleared, so a 1 at the end comes from this evaluation.
    m.InitDeviceTestStatus(64 + 7, false);
    ASSERT_TRUE(m.StartTest(c.type, 3, 64 + 7));
    // The failure bits are set after the start and before the first tick, so the evaluation finds
    // them; -1 leaves the gear's own value.
    if (c.failure >= 0) h.Gear(1, 0).u8EmFailure = static_cast<u8>(c.failure);
    // One tick more than the wait where a result is due: 12600 + 1 for a duration test and 40 + 1
    // for a function test. The communication test has its answer within 4.
    const int seconds = c.type == TEST_DURATION ? 12601 : c.type == TEST_FUNCTION ? 41 : 4;
    for (int i = 0; i < seconds; ++i) m.CheckTests(false);
    const std::vector<TestEntry> e = Entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].u8Device, 71);
    EXPECT_EQ(e[0].u8Kind, c.type == TEST_DURATION ? 1 : c.type == TEST_FUNCTION ? 2 : 3);
    EXPECT_EQ(e[0].u32Result, c.result);
    EXPECT_EQ(m.m_atDevice[71].m_u8Faulty, c.faulty);
    // A silent unit leaves no answers to keep, so the whole raw word is 0 and only the result
    // tells of the fault.
    if (c.silent) {
      EXPECT_EQ(e[0].u32Raw, 0u);
    } else {
      // The failure status is stored as it was read, also the bits that the result leaves out:
      // 0x10 gives result 0 but stays visible here.
      EXPECT_EQ((e[0].u32Raw >> 8) & 0xFF, static_cast<u32>(c.failure));
    }
    if (c.failQuery == DALI_DT1_QUERY_EMERGENCY_MODE) {
      EXPECT_EQ((e[0].u32Raw >> 16) & 0xFF, 0u);
    }
    if (c.failQuery == DALI_DT1_QUERY_DURATION_TEST_RESULT) {
      EXPECT_EQ(e[0].u32Raw >> 24, 0u);
    }
  }
}

// The duration answer goes into the top byte of the raw word. An answer of 0 is stored as 1, which
// keeps it apart from the 0 that stands for no answer.
TEST_F(EmergencyTest, ADurationTestStoresItsDurationAndAnAnswerOfZeroAsOne) {
  host.Unit(0, 5, 0);
  host.Unit(0, 6, 0);
  host.Gear(0, 0).u8RatedDuration = 45;
  host.Gear(0, 1).u8RatedDuration = 0;
  // Kind 255 starts both units together, so both countdowns end on the same tick and the
  // evaluations have to queue.
  ASSERT_TRUE(machine.StartTest(TEST_DURATION, 255, 255));
  host.Frames(0);
  Seconds(12600);
  EXPECT_TRUE(Entries().empty());
  // Tick 12601 evaluates unit 5 alone, as the address byte 0B in all its queries shows. The fourth
  // query, F3, is asked for a duration test only; unit 6 has its turn on the next tick.
  Seconds(1);
  EXPECT_EQ(host.Frames(0), "C101 0BFA C101 0BFD C101 0BFC C101 0BF3");
  Seconds(1);
  const std::vector<TestEntry> e = Entries();
  // Entries() gives the newest entry first, so the unit evaluated first is at index 1.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].u8Device, 5);  // one unit per second, in device order
  EXPECT_EQ(e[1].u8Kind, 1);
  EXPECT_EQ(e[1].u32Raw >> 24, 45u);
  EXPECT_EQ(e[0].u8Device, 6);
  EXPECT_EQ(e[0].u32Raw >> 24, 1u);
}

// A test that is not done is tried again after 3600 seconds. Cycle 0 sees the first start and the
// first retry, cycles 1 to 23 one retry each, and the evaluation in cycle 24 stores the result: 25
// starts in all.
TEST_F(EmergencyTest, AFunctionTestNeverReportedDoneIsRetriedHourlyThenEndsNeverCompleted) {
  host.Unit(0, 5, 0);
  host.Gear(0, 0).u32EmFunctionTestMs = kSimEmergencyNever;
  // The flag is set before the test so that the end can tell "kept" from "cleared": a test that
  // never completed says nothing about the unit's health.
  machine.InitDeviceTestStatus(5, true);
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 5));
  int starts = 0;
  // The limit of 26 cycles lies just above the 25 needed, so a machine that retried without end
  // would fail the count instead of hanging the test.
  for (int cycle = 0; cycle < 26 && Entries().empty(); ++cycle) {
    Seconds(41);
    // The last evaluation restarts nothing, so the loop leaves before it waits another hour.
    if (!Entries().empty()) break;
    Seconds(3600);
    std::string f = host.Frames(0);
    // A start command goes out twice, so the pair is searched for as one string and counts as one
    // start.
    for (size_t p = f.find("0BE3 0BE3"); p != std::string::npos; p = f.find("0BE3 0BE3", p + 1)) ++starts;
  }
  const std::vector<TestEntry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].u32Result, (u32)TESTRESULT_NEVERDONE);
  EXPECT_EQ(machine.m_atDevice[5].m_u8Faulty, 1) << "the faulty flag keeps its value";
  EXPECT_EQ(starts, 1 + 24);  // the first start, then 24 restarts
}

// A duration test that is not done is restarted without the hour's wait of the function test. The
// first start and 7 restarts make 8 evaluations, and the eighth stores the result, within the
// loop's 9 rounds.
TEST_F(EmergencyTest, ADurationTestNeverReportedDoneIsRestartedSevenTimes) {
  host.Unit(0, 5, 0);
  host.Gear(0, 0).u32EmDurationTestMs = kSimEmergencyNever;
  ASSERT_TRUE(machine.StartTest(TEST_DURATION, 3, 5));
  // Drops the frames of the first start, so that the loop counts restarts alone.
  host.Frames(0);
  int restarts = 0;
  for (int i = 0; i < 9 && Entries().empty(); ++i) {
    Seconds(12601);
    Seconds(1);
    const std::string f = host.Frames(0);
    if (f.find("0BE4 0BE4") != std::string::npos) ++restarts;
  }
  const std::vector<TestEntry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].u32Result, (u32)TESTRESULT_NEVERDONE);
  EXPECT_EQ(restarts, 7);
}

TEST_F(EmergencyTest, ARetryTakesTheResultOfAFunctionTestThatEndedMeanwhile) {
  // The unit needs a minute: not done at the first evaluation, done by the
  // retry an hour later, which must not reset its done flag.
  host.Unit(0, 5, 0);
  host.Gear(0, 0).u32EmFunctionTestMs = 60000;
  // The failure the unit reports once its test has ended; the retry must find it and store it as a
  // lamp fault.
  host.Gear(0, 0).u8TestResultFailure = 0x08;
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 5));
  Seconds(41);
  EXPECT_TRUE(Entries().empty());
  // A unit that is not done gets no entry and no fault, only the retry state with its own
  // countdown.
  EXPECT_EQ(machine.m_atDevice[5].m_i32State, TESTSTATE_RETRY);
  host.Frames(0);
  Seconds(3601);
  const std::string f = host.Frames(0);
  // Neither the reset (E6) nor the start (E3) may go out: the retry first asks for the status and
  // takes a finished result from there.
  EXPECT_EQ(f.find("0BE6"), std::string::npos) << f;
  EXPECT_EQ(f.find("0BE3"), std::string::npos) << f;
  const std::vector<TestEntry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].u32Result, (u32)TESTRESULT_LAMP);
  EXPECT_EQ(machine.m_atDevice[5].m_u8Faulty, 1);
}

// Each unit runs one test at a time. A duration test that meets a running function test is kept as
// a flag on that unit and started on the tick after the function test's result.
TEST_F(EmergencyTest, ADurationTestAskedForDuringAFunctionTestStartsAfterItsResult) {
  host.Unit(0, 1, 1 << 10);
  host.Unit(0, 2, 1 << 10);
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 1));
  host.Frames(0);
  // True because at least one unit of the group started; a request that was only queued returns
  // false. The start uses unit 2's own address 05 and not the group's 95, which would reach the
  // busy unit 1 as well.
  ASSERT_TRUE(machine.StartTest(TEST_DURATION, 2, 10));
  // Only the idle unit is started, on its own address.
  EXPECT_EQ(host.Frames(0), "C101 05E7 05E7 C101 05FD C101 05E4 05E4");
  EXPECT_EQ(machine.m_atDevice[1].m_u8DurationTestPending, 1);
  // The running test keeps its type while the other one waits; changing it here would evaluate the
  // function test as a duration test.
  EXPECT_EQ(machine.m_atDevice[1].m_i32Type, TEST_FUNCTION);
  EXPECT_EQ(machine.m_atDevice[2].m_i32Type, TEST_DURATION);
  Seconds(41);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(machine.m_atDevice[1].m_i32State, TESTSTATE_IDLE);
  host.Frames(0);
  // The pending test needs a tick of its own after the evaluation, so the two never share one
  // tick's frames.
  Seconds(1);
  EXPECT_EQ(host.Frames(0), "C101 03E7 03E7 C101 03FD C101 03E4 03E4");
  EXPECT_EQ(machine.m_atDevice[1].m_i32Type, TEST_DURATION);
  EXPECT_EQ(machine.m_atDevice[1].m_u8DurationTestPending, 0);
}

// Group 10 has the command byte 0x80 + 10 * 2 + 1 = 0x95. Commands go to the whole group, but the
// status is asked from each unit by its own address (03 on bus 0, 05 on bus 1), because answers of
// several units at once would collide.
TEST_F(EmergencyTest, GroupAndBroadcastStartsStopsAndCommunicationTests) {
  host.Unit(0, 1, 1 << 10);
  host.Unit(1, 2, 1 << 10);
  host.Unit(1, 3, 1 << 11);
  host.Frames(0);
  host.Frames(1);
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 2, 10));
  EXPECT_EQ(host.Frames(0), "C101 95E6 95E6 C101 03FD C101 95E3 95E3");
  EXPECT_EQ(host.Frames(1), "C101 95E6 95E6 C101 05FD C101 95E3 95E3");
  EXPECT_TRUE(machine.IsTestRunning(2, 10));
  // Unit 3 is in group 11 only, so the start on group 10 must leave it idle.
  EXPECT_FALSE(machine.IsTestRunning(2, 11));
  EXPECT_EQ(machine.GetCurrentTestType(2, 10), TEST_FUNCTION);

  // A communication test where a unit is busy starts nothing.
  EXPECT_FALSE(machine.StartTest(TEST_COMMUNICATION, 255, 255));
  EXPECT_EQ(host.Frames(0) + host.Frames(1), "");
  // An unknown address kind starts nothing and saves nothing.
  std::remove((dir.Path() + "TestStatus.bin").c_str());
  EXPECT_FALSE(machine.StartTest(TEST_FUNCTION, 1, 10));
  EXPECT_FALSE(dir.Exists("TestStatus.bin"));
  // Device numbers beyond 127 are nobody's.
  EXPECT_FALSE(machine.IsTestRunning(3, 200));
  // For a number without a device this is the value returned, not a running test; IsTestRunning
  // has to be asked first.
  EXPECT_EQ(machine.GetCurrentTestType(3, 200), TEST_COMMUNICATION);
  EXPECT_FALSE(machine.StartTest(TEST_FUNCTION, 3, 200));

  // The stop takes the same kind and number as the start and goes out as a pair on each bus that
  // holds units of the group.
  EXPECT_TRUE(machine.StopTest(false, 2, 10));
  EXPECT_EQ(host.Frames(0), "C101 95E5 95E5");
  EXPECT_EQ(host.Frames(1), "C101 95E5 95E5");
  EXPECT_FALSE(machine.IsTestRunning(255, 255));
  // The file removed above is there again after the stop, so a restart does not bring the stopped
  // test back.
  EXPECT_TRUE(dir.Exists("TestStatus.bin"));
  // Well beyond the 41 ticks of a function test, so a countdown left running would have stored its
  // result by now.
  Seconds(100);
  EXPECT_TRUE(Entries().empty()) << "a stopped test stores nothing";

  // A communication test of all units: answered units store nothing.
  host.Gear(1, 1).bSilent = true;
  ASSERT_TRUE(machine.StartTest(TEST_COMMUNICATION, 255, 255));
  EXPECT_EQ(host.Frames(0) + host.Frames(1), "") << "a communication test starts nothing on the bus";
  Seconds(8);
  const std::vector<TestEntry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  // Gear(1, 1) is the second unit on bus 1, short address 3, so its device number is 64 + 3 = 67.
  EXPECT_EQ(e[0].u8Device, 64 + 3);
  EXPECT_EQ(e[0].u8Kind, 3);
  EXPECT_EQ(e[0].u32Result, (u32)TESTRESULT_COMMUNICATION);
  EXPECT_EQ(machine.GetNoOfFaultyBallasts(), 1);
}

// Bit 0 of the flags asks for a mail when all went well, bit 1 for one when a unit is faulty. One
// faulty unit is enough to make the run a faulty one: with flags 1 and a fault in unit 1 no mail
// goes out, although unit 2 passed.
TEST_F(EmergencyTest, TheResultMailIsSentWhenNoTestRunsAndTheFlagsAskForIt) {
  struct Case {
    u32 flags;
    bool faulty;
    int mails;
  };
  const Case cases[] = {{0, false, 0}, {3, false, 1}, {1, true, 0},
                        {2, true, 1},  {2, false, 0}, {1, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " faulty " << c.faulty);
    EmHost h;
    h.book = &book;
    h.mailFlags = c.flags;
    h.Unit(0, 1, 1 << 10);
    h.Unit(0, 2, 1 << 10);
    // Only the first unit fails, so the faulty cases also cover a group with mixed results.
    if (c.faulty) h.Gear(0, 0).u8TestResultFailure = 0x08;
    MTestMachine m;
    m.vSetHost(&h);
    m.Init();
    ASSERT_TRUE(m.StartTest(TEST_FUNCTION, 2, 10));
    // Tick 41 evaluates unit 1 and tick 42 unit 2. A mail after the first result would report an
    // unfinished run.
    for (int i = 0; i < 41; ++i) m.CheckTests(false);
    EXPECT_EQ(h.mails, 0) << "unit 2 still runs";
    // More ticks than unit 2 needs, so a mail sent again on each idle tick would show in the
    // count.
    for (int i = 0; i < 5; ++i) m.CheckTests(false);
    EXPECT_EQ(h.mails, c.mails);
  }
}

// The book is walked backwards from its newest entry, and the first entry met for a device decides
// its flag. Device 64 has 2 and then 0, so it is fine; device 2 has 0 and then 4, so it is faulty.
TEST_F(EmergencyTest, FaultyFlagsComeBackFromTheWholeBookNewestEntryFirst) {
  host.Unit(0, 1, 0);
  host.Unit(0, 2, 0);
  host.Unit(1, 0, 0);
  // Block 1 (older) and block 2 (newest), written as the book writes them.
  std::string img(MTestBook::kImageSize, '\xFF');
  auto word = [&](u32 off, u32 v) { std::memcpy(&img[off], &v, 4); };
  // A record begins with its type, the distance back to the record before it, and its own size,
  // then ten bytes set to 0 here. The backward distance is what makes a walk from the newest entry
  // to the oldest possible.
  auto header = [&](u32 off, u32 type, u32 back, u32 size) {
    word(off, type);
    word(off + 4, back);
    word(off + 8, size);
    for (u32 i = 12; i < 22; ++i) img[off + i] = 0;
  };
  u32 off = 0, prev = 0;
  // An entry takes 44 bytes: the kind at 22, the device at 32, the result at 36. off and prev move
  // on together, so each entry points to the one written before it; the first points 28 bytes back
  // to its block header.
  auto entry = [&](u8 device, u32 result) {
    header(off, TESTBOOK_TESTENTRY, off - prev, 44);
    for (u32 i = 22; i < 44; ++i) img[off + i] = 0;
    img[off + 22] = 2;
    img[off + 32] = static_cast<char>(device);
    word(off + 36, result);
    prev = off;
    off += 44;
  };
  header(0, TESTBOOK_FILEHEADER, 0, 24);
  header(0x10000, TESTBOOK_BLOCKHEADER, 0, 28);
  word(0x10000 + 24, 0);
  prev = 0x10000;
  off = prev + 28;
  entry(1, 1);  // device 1 faulty, in the older block
  entry(2, 0);  // device 2 was fine ...
  // The filler takes up the rest of the block. With two entries it begins at 0x10000 + 28 + 88 =
  // 0x10074 and is 0xFF8C bytes long.
  header(off, TESTBOOK_FILLER, off - prev, 0x20000 - off);
  const u32 filler = 0x20000 - off;
  // The distance back is the filler's size, so the walk steps from block 2 onto the filler and
  // from there to the older entries. With 0 here it would end at the block border and miss device
  // 1.
  header(0x20000, TESTBOOK_BLOCKHEADER, filler, 28);
  // The number after the header is 0 in the older block and 1 in the newer one.
  word(0x20000 + 24, 1);
  prev = 0x20000;
  off = prev + 28;
  entry(2, 4);  // ... and then faulty
  entry(64, 2);
  entry(64, 0);  // device 64 fine again
  entry(30, 1);  // not installed
  dir.Write("TestBook.bin", img);
  book.Init();
  MTestMachine m;
  m.vSetHost(&host);
  m.Init();
  m.vRestoreFaultyFlags(book);
  EXPECT_EQ(m.m_atDevice[1].m_u8Faulty, 1) << "an entry of an older block counts too";
  EXPECT_EQ(m.m_atDevice[2].m_u8Faulty, 1);
  EXPECT_EQ(m.m_atDevice[64].m_u8Faulty, 0);
  // Device 30 has a faulty entry but no unit on the bus; counting it would show a fault that
  // nobody could clear by a test.
  EXPECT_EQ(m.m_atDevice[30].m_u8Faulty, 0);
  EXPECT_EQ(m.GetNoOfFaultyBallasts(), 2);
}

// The file holds 128 records of 28 bytes, 3584 in all, so device 5 begins at byte 140. Its fields
// are compared at fixed offsets because files already on a panel have to stay readable after a
// change of the structure.
TEST_F(EmergencyTest, TheStatusFileIsWrittenFieldByFieldAndRunningTestsAreReArmed) {
  host.Unit(0, 5, 0);
  host.Unit(1, 6, 0);
  host.Gear(0, 0).u32EmDurationTestMs = kSimEmergencyNever;
  SetNow(2026, 6, 7, 8, 9);
  ASSERT_TRUE(machine.StartTest(TEST_DURATION, 3, 5));
  ASSERT_TRUE(machine.StartTest(TEST_COMMUNICATION, 3, 70));
  const std::string file = dir.Read("TestStatus.bin");
  ASSERT_EQ(file.size(), 3584u);
  const u8* r = reinterpret_cast<const u8*>(file.data()) + 5 * 28;
  EXPECT_EQ(r[0], TESTSTATE_RUNNING);
  EXPECT_EQ(r[4], TEST_DURATION);
  // The countdown is stored with the low byte first: 12600 is 0x3138, so byte 8 is 0x38 and byte 9
  // is 0x31.
  EXPECT_EQ(r[8] | r[9] << 8, 12600);
  // The start time begins at byte 14 with the minute in its second byte, and the year follows at
  // byte 20, low byte first.
  EXPECT_EQ(r[14 + 1], 9);  // minute of the start
  EXPECT_EQ(r[20] | r[21] << 8, 2026);
  MTestMachine again;
  again.vSetHost(&host);
  again.Init();
  EXPECT_EQ(again.m_atDevice[5].m_i32State, TESTSTATE_RUNNING);
  EXPECT_EQ(again.m_atDevice[5].m_i32Countdown, 12600);
  EXPECT_EQ(again.m_atDevice[5].m_tStart.u8Month, 6);
  EXPECT_EQ(again.m_atDevice[70].m_i32State, TESTSTATE_IDLE) << "a communication test is forgotten";
}

// A group is due on the weekday and time of its entry; the date itself does not count, as an entry
// from January also starts tests in June. The duration test belongs to the first such weekday of a
// due month and goes before the function test, which gets the other weeks.
TEST_F(EmergencyTest, TheScheduleStartsDurationOrFunctionTestsByDateAndInterval) {
  // G1 (group 10) on Monday 08:00; the communication test at 00:00.
  host.Unit(0, 1, 1 << 10);
  host.Unit(0, 2, 1 << 11);
  host.schedule.atGroupTime[0] = Time(2026, 1, 5, 8, 0);  // a Monday
  // The other five groups are put on a Tuesday at 23:00, a time that none of the cases reaches.
  for (int i = 1; i < 6; ++i) host.schedule.atGroupTime[i] = Time(2026, 1, 6, 23, 0);
  struct Case {
    const char* what;
    // Intervals as the rows use them: ft 1 is weekly, 2 every second week, 8 monthly; dt 1 is
    // monthly, 2 quarterly, 4 half-yearly, 8 yearly; 0 is never.
    u32 ft, dt;
    u16 year;
    u8 month, day, hour;
    int type;  // started on unit 1; -1 none
  };
  const Case cases[] = {
      {"first Monday, monthly DT", 1, 1, 2026, 6, 1, 8, TEST_DURATION},
      {"second Monday, weekly FT", 1, 1, 2026, 6, 8, 8, TEST_FUNCTION},
      {"a Monday at another hour", 1, 1, 2026, 6, 8, 9, -1},
      {"a Tuesday", 1, 1, 2026, 6, 9, 8, -1},
      {"quarterly DT in April", 1, 2, 2026, 4, 6, 8, TEST_DURATION},
      {"quarterly DT not in May", 1, 2, 2026, 5, 4, 8, TEST_FUNCTION},
      {"6-monthly DT in July", 0, 4, 2026, 7, 6, 8, TEST_DURATION},
      {"6-monthly DT not in April", 0, 4, 2026, 4, 6, 8, -1},
      {"yearly DT in January", 0, 8, 2026, 1, 5, 8, TEST_DURATION},
      {"every 2nd week, day 15", 2, 0, 2026, 6, 15, 8, TEST_FUNCTION},
      {"every 2nd week, day 8", 2, 0, 2026, 6, 8, 8, -1},
      {"every 2nd week, day 22", 2, 0, 2026, 6, 22, 8, -1},
      {"monthly FT, first week", 8, 0, 2026, 6, 1, 8, TEST_FUNCTION},
      {"monthly FT, second week", 8, 0, 2026, 6, 8, 8, -1},
      {"manual", 0, 0, 2026, 6, 1, 8, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine.StopTest(false, 255, 255);
    // Each case on a new panel whose first tick came the minute before.
    std::remove((dir.Path() + "TestStatus.bin").c_str());
    machine.Init();
    host.schedule.u32FunctionTestInterval = c.ft;
    host.schedule.u32DurationTestInterval = c.dt;
    host.schedule.tCommTestTime = Time(2026, 1, 1, 0, 30);
    // The first tick comes one minute early and gives the machine its last checked minute, so the
    // second tick has just the minute under test to look at.
    SetNow(c.year, c.month, c.day, static_cast<u8>(c.hour - 1), 59);
    machine.CheckTests(false);
    SetNow(c.year, c.month, c.day, c.hour, 0);
    machine.CheckTests(true);
    EXPECT_EQ(machine.IsTestRunning(3, 1), c.type >= 0);
    if (c.type >= 0) {
      EXPECT_EQ(machine.m_atDevice[1].m_i32Type, c.type);
    }
    EXPECT_FALSE(machine.IsTestRunning(3, 2)) << "G2 is not due";
    MTestMachine again;  // a scheduled test survives a restart
    again.vSetHost(&host);
    again.Init();
    EXPECT_EQ(again.m_atDevice[1].m_i32State != TESTSTATE_IDLE, c.type >= 0);
  }
  // Every day at its time, all units get a communication test.
  machine.StopTest(false, 255, 255);
  // With both intervals at 0 no group test can start, so whatever runs below is the communication
  // test.
  host.schedule.u32FunctionTestInterval = host.schedule.u32DurationTestInterval = 0;
  host.schedule.tCommTestTime = Time(2026, 1, 1, 0, 0);
  SetNow(2026, 6, 9, 23, 59);
  machine.CheckTests(true);
  EXPECT_FALSE(machine.IsTestRunning(255, 255)) << "only at its minute";
  // A new minute is the machine's to see, whatever the tick says (a clock
  // stepped by whole hours or days changes no minute field).
  SetNow(2026, 6, 10, 0, 0);
  machine.CheckTests(false);
  EXPECT_EQ(machine.GetCurrentTestType(255, 255), TEST_COMMUNICATION);
  EXPECT_TRUE(machine.IsTestRunning(3, 1) && machine.IsTestRunning(3, 2));
}

// Mode 0 keeps the frame light off, mode 1 shows red for a fault and nothing otherwise, mode 2
// shows green or red. The lamps at 62 and 63 show the same state as a pair: 62 is lit when all is
// well, 63 when a unit is faulty.
TEST_F(EmergencyTest, TheTickSetsTheFrameLightAndRefreshesTheIndicatorLamps) {
  host.Unit(0, 1, 0);
  // The lamps are added to the simulator behind the emergency unit, so they are Gear(0, 1) and
  // Gear(0, 2) below.
  tagSimGear lamp;
  lamp.u8DeviceType = 6;
  lamp.u8Short = 62;
  host.simA.m_atGear.push_back(lamp);
  lamp.u8Short = 63;
  host.simA.m_atGear.push_back(lamp);
  tagEmergencyTickSettings s;
  // The lamps' counter belongs to the caller and lives on between the ticks; a new one on each
  // tick would lose the refresh interval.
  i32 lampTick = 0;
  auto tick = [&] { i32EmergencyTick(machine, host, s, lampTick, false); };

  struct Case {
    u32 mode;
    bool faulty;
    u32 colour;
  };
  const Case cases[] = {{0, false, 0},       {0, true, 0},         {1, false, 0},
                        {1, true, 0xFF0000}, {2, false, 0x00FF00}, {2, true, 0xFF0000}};
  for (const Case& c : cases) {
    s.u32FrameLightMode = c.mode;
    machine.InitDeviceTestStatus(1, c.faulty);
    host.frameLight.clear();
    tick();
    EXPECT_EQ(host.frameLight, std::vector<u32>{c.colour}) << c.mode << " " << c.faulty;
  }

  // Lamps off: nothing goes to them.
  machine.InitDeviceTestStatus(1, false);
  host.Frames(0);
  // Longer than the refresh interval of 61 ticks, so a refresh that ignored the switch would have
  // shown.
  for (int i = 0; i < 70; ++i) tick();
  EXPECT_EQ(host.Frames(0), "");
  // Switched on: refreshed a second later, then every 61 seconds.
  s.u8IndicatorLampsOn = 1;
  tick();
  // 62 * 2 + 1 = 0x7D with command 05, the maximum level, and 63 * 2 + 1 = 0x7F with command 00,
  // off.
  EXPECT_EQ(host.Frames(0), "7D05 7F00");
  EXPECT_EQ(host.Gear(0, 1).u8Level, 254);
  EXPECT_EQ(host.Gear(0, 2).u8Level, 0);
  for (int i = 0; i < 60; ++i) tick();
  EXPECT_EQ(host.Frames(0), "");
  machine.InitDeviceTestStatus(1, true);
  tick();
  EXPECT_EQ(host.Frames(0), "7D00 7F05");
  EXPECT_EQ(host.Gear(0, 1).u8Level, 0);
  EXPECT_EQ(host.Gear(0, 2).u8Level, 254);
}

// The cancel has to clear the pending flag as well as the running test. If it stayed, the duration
// test would start on the next tick, since a unit that becomes idle takes up its pending test.
TEST_F(EmergencyTest, CancellingTheTestsDropsTheQueuedTestOfTheOtherKind) {
  host.Unit(0, 1, 1 << 10);
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 1));
  // False, because the group's only unit is busy and nothing started at once; the request is still
  // kept.
  EXPECT_FALSE(machine.StartTest(TEST_DURATION, 2, 10));  // queued behind the function test
  ASSERT_EQ(machine.m_atDevice[1].m_u8DurationTestPending, 1);
  ASSERT_TRUE(machine.StopTest(false, 255, 0));
  host.Frames(0);
  Seconds(3);
  EXPECT_EQ(host.Frames(0), "") << "nothing starts behind the cancel";
  EXPECT_FALSE(machine.IsTestRunning(255, 0));
  EXPECT_EQ(machine.m_atDevice[1].m_u8DurationTestPending, 0);
}

TEST_F(EmergencyTest, ADoneFlagThatTheResetLeftSetIsNeverTakenForAPassedTest) {
  // The unit takes its control commands only as pairs, as the standard says.
  host.Unit(0, 5, 1 << 10);
  host.Frames(0);
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 5));
  // The reset goes out twice like the start; the unit reports the flag gone.
  EXPECT_EQ(host.Frames(0), "C101 0BE6 0BE6 C101 0BFD C101 0BE3 0BE3");
  Seconds(41);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].u32Result, TESTRESULT_OK);

  // The next function test never starts on the unit, and the first copy of
  // its reset is lost on the wire: the unit still shows the old test done.
  host.Gear(0, 0).u32EmFunctionTestMs = kSimEmergencyNever;
  // Counted from here the frames are C101 and then the first 0BE6, so the second frame is the lost
  // one. The single copy that arrives is no pair, and the unit ignores it.
  host.simA.m_u32LoseFrameIn = 2;
  ASSERT_TRUE(machine.StartTest(TEST_FUNCTION, 3, 5));
  // Makes sure that the old flag is really still set; otherwise the rest would only repeat the
  // case of a test that is never done.
  ASSERT_EQ(host.Gear(0, 0).u8EmStatus & 0x02, 0x02);
  Seconds(41);
  EXPECT_EQ(Entries().size(), 1u) << "no result stored for a test that never ran";
  // The flag read at the evaluation cannot count, as it was already set after the reset. The
  // machine treats the test as not done and tries again.
  EXPECT_EQ(machine.m_atDevice[5].m_i32State, TESTSTATE_RETRY);
  // The retry an hour later resets the flag (both copies arrive now) and
  // starts the test again.
  host.Gear(0, 0).u32EmFunctionTestMs = 0;
  host.Frames(0);
  Seconds(MTestMachine::kFunctionTestRetrySeconds);
  EXPECT_NE(host.Frames(0).find("C101 0BE6 0BE6"), std::string::npos);
  Seconds(41);
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_EQ(Entries()[0].u32Result, TESTRESULT_OK);
}

// A check looks at the minutes since the last one, not just at the current one, as long as the gap
// is no longer than a day. From the 7th at 09:00 to the 8th at 08:30 are 23.5 hours, so 08:00 is
// made up for; from the 6th at 07:00 are 49.5 hours, so it is not.
TEST_F(EmergencyTest, MinutesTheTickMissedAreCaughtUpOnceWithinADay) {
  host.Unit(0, 1, 1 << 10);
  host.schedule.u32FunctionTestInterval = 1;              // weekly
  host.schedule.atGroupTime[0] = Time(2026, 6, 8, 8, 0);  // G1 on Mondays at 08:00
  for (int i = 1; i < 6; ++i) host.schedule.atGroupTime[i] = Time(2026, 6, 9, 23, 0);
  host.schedule.tCommTestTime = Time(2026, 6, 8, 8, 45);  // outside every gap below
  const struct {
    const char* what;
    u8 day, hour, minute;  // the last check, on a day of June 2026
    u8 nowDay, nowHour, nowMinute;
    bool started;
  } cases[] = {
      {"a pass blocked over the minute", 8, 7, 59, 8, 8, 3, true},
      {"the clock set forward within a day", 7, 9, 0, 8, 8, 30, true},
      {"the clock set forward by more than a day", 6, 7, 0, 8, 8, 30, false},
      {"the clock set back", 8, 8, 30, 8, 7, 59, false},
      {"no gap", 8, 7, 58, 8, 7, 59, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine.StopTest(false, 255, 0);
    // The file carries the last checked minute over to the next case; without it the first check
    // below only sets a new starting point.
    std::remove((dir.Path() + "TestStatus.bin").c_str());  // a new panel
    machine.Init();
    SetNow(2026, 6, c.day, c.hour, c.minute);
    machine.CheckTests(true);
    ASSERT_FALSE(machine.IsTestRunning(3, 1));
    SetNow(2026, 6, c.nowDay, c.nowHour, c.nowMinute);
    machine.CheckTests(true);
    EXPECT_EQ(machine.IsTestRunning(3, 1), c.started);
    if (c.started) {
      EXPECT_EQ(machine.m_atDevice[1].m_i32Type, TEST_FUNCTION);
      // Once: the next minute starts nothing more.
      machine.StopTest(false, 255, 0);
      SetNow(2026, 6, c.nowDay, c.nowHour, static_cast<u8>(c.nowMinute + 1));
      machine.CheckTests(true);
      EXPECT_FALSE(machine.IsTestRunning(3, 1));
    }
  }
}

// A communication test that the same catch-up started first never keeps a
// unit from its function or duration test, nor does one still running: the
// test of the later minute takes the units over with its group's commands.
TEST_F(EmergencyTest, ACommunicationTestNeverHidesAFunctionOrDurationTestOfTheSameGap) {
  // Missed minutes are taken in order, so midnight's communication test occupies the units before
  // the group's minute at 10:17 comes. From 10:19 to 10:17 the next day are 23 hours 58 minutes,
  // just inside the one day that is caught up.
  host.Unit(0, 1, 1 << 10);
  host.Unit(0, 2, 1 << 11);
  host.schedule.u32FunctionTestInterval = 1;
  host.schedule.u32DurationTestInterval = 2;                // quarterly
  host.schedule.atGroupTime[0] = Time(2026, 7, 6, 10, 17);  // G1 on Mondays at 10:17
  for (int i = 1; i < 6; ++i) host.schedule.atGroupTime[i] = Time(2026, 7, 7, 23, 0);
  host.schedule.tCommTestTime = Time(2026, 7, 6, 0, 0);
  const struct {
    const char* what;
    u8 day, hour, minute;  // the last check before
    u8 nowDay, nowHour, nowMinute;
    int type;  // started on unit 1
  } cases[] = {
      {"over midnight onto a first week's Monday", 5, 10, 19, 6, 10, 17, TEST_DURATION},
      {"over midnight onto a second week's Monday", 12, 10, 19, 13, 10, 17, TEST_FUNCTION},
      {"the communication test still running", 6, 10, 16, 6, 10, 17, TEST_DURATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine.StopTest(false, 255, 0);
    std::remove((dir.Path() + "TestStatus.bin").c_str());
    machine.Init();
    SetNow(2026, 7, c.day, c.hour, c.minute);
    machine.CheckTests(true);
    // Picks out the third case: 17 - 16 is 1, while the other two give 17 - 19 = -2.
    if (c.nowMinute - c.minute == 1) {
      // A communication test started by hand a second before.
      ASSERT_TRUE(machine.StartTest(TEST_COMMUNICATION, 255, 0));
    }
    host.Frames(0);
    SetNow(2026, 7, c.nowDay, c.nowHour, c.nowMinute);
    machine.CheckTests(true);
    EXPECT_EQ(machine.m_atDevice[1].m_i32State, TESTSTATE_RUNNING);
    EXPECT_EQ(machine.m_atDevice[1].m_i32Type, c.type);
    EXPECT_EQ(machine.m_atDevice[2].m_i32Type, TEST_COMMUNICATION) << "G2 keeps its communication test";
    const std::string a = host.Frames(0);
    // The start goes out on the group address 95, E4 for a duration and E3 for a function test,
    // although the unit was busy with its communication test.
    EXPECT_NE(a.find(c.type == TEST_DURATION ? "95E4 95E4" : "95E3 95E3"), std::string::npos) << a;
  }
}

TEST_F(EmergencyTest, AScheduledMinuteStartsItsTestOnceWhateverTheClockAndRestartsDo) {
  // G1 on Mondays at 08:10; each step sets the clock and runs one tick, or
  // restarts the machine (a new object on the same TestStatus.bin).
  host.Unit(0, 1, 1 << 10);
  // Weekly with no duration interval set, so a start on unit 1 in these cases can only be the
  // function test.
  host.schedule.u32FunctionTestInterval = 1;
  host.schedule.atGroupTime[0] = Time(2026, 6, 8, 8, 10);
  for (int i = 1; i < 6; ++i) host.schedule.atGroupTime[i] = Time(2026, 6, 9, 23, 0);
  host.schedule.tCommTestTime = Time(2026, 6, 8, 3, 0);
  struct Step {
    int restart;  // 1: restart first
    u8 day, hour, minute;
    // Whether unit 1 runs a test after this step's tick, not whether one had started in an earlier
    // step.
    bool starts;
  };
  // The minute checked last has to survive both a restart and a clock set back. After a start at
  // 08:10, going back to 07:00 and on to 08:30 passes 08:10 again without a second start; going
  // back to June 1st is more than a day, and that Monday's 08:10 counts anew.
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"in time", {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {0, 8, 8, 11, false}}},
      {"a restart inside the minute", {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {1, 8, 8, 10, false}}},
      {"a restart, then the clock set back onto it",
       {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {1, 8, 8, 12, false}, {0, 8, 8, 10, false}}},
      {"a restart with the clock set back, then the minute again",
       {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {1, 8, 8, 9, false}, {0, 8, 8, 10, false}}},
      {"the clock set back onto it", {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {0, 8, 8, 10, false}}},
      {"set back, then forward over it again",
       {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {0, 8, 7, 0, false}, {0, 8, 8, 30, false}}},
      {"set back more than a day: a new week's minute still starts",
       {{0, 8, 8, 9, false}, {0, 8, 8, 10, true}, {0, 1, 8, 9, false}, {0, 1, 8, 10, true}}},
      {"a restart just before the minute", {{0, 8, 8, 8, false}, {1, 8, 8, 9, false}, {0, 8, 8, 10, true}}},
      {"off over the minute: started at the next start, once",
       {{0, 8, 8, 9, false}, {1, 8, 8, 40, true}, {0, 8, 8, 41, false}, {1, 8, 8, 42, false}}},
      {"off over the minute for a day and more: not started",
       {{0, 8, 8, 9, false}, {1, 9, 8, 12, false}, {0, 9, 8, 13, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine.StopTest(false, 255, 0);
    std::remove((dir.Path() + "TestStatus.bin").c_str());
    machine.Init();
    int n = 0;
    for (const Step& st : c.steps) {
      SCOPED_TRACE(n++);
      if (st.restart) {
        // The stop must come before Init, which takes running tests back from the file; a test
        // left over from the step before would look like a new start.
        machine.StopTest(false, 255, 0);  // the test was cancelled before
        machine.Init();
      }
      SetNow(2026, 6, st.day, st.hour, st.minute);
      machine.CheckTests(true);
      EXPECT_EQ(machine.IsTestRunning(3, 1), st.starts);
      // Ends the step's test, so that the next step sees only what its own tick starts.
      machine.StopTest(false, 255, 0);
    }
  }
}
