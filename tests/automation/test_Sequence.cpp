// Sequences: the ordered event list, copying and comparing, and the record in
// the configuration archive with its older versions and damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MArchive.h"
#include "Sequence.h"

namespace {

// Little-endian record bytes built by hand.
struct Bytes {
  std::vector<u8> v;
  // Shifting the unsigned value keeps negative numbers well defined: -5 becomes FB FF FF FF.
  // Returning the object lets a record be written as one chain.
  Bytes& i32(i32 x) {
    for (int i = 0; i < 4; ++i) v.push_back((u8)((u32)x >> (8 * i)));
    return *this;
  }
  Bytes& u8_(u8 x) {
    v.push_back(x);
    return *this;
  }
};

// Serializes into a roomy buffer and cuts it to the size the archive reports. The largest record
// here, 20 events, takes 336 of the 4096 bytes. The last constructor argument selects the
// direction: false stores, true loads.
std::vector<u8> Store(Sequence& s) {
  std::vector<u8> buf(4096);
  MArchive ar(buf.data(), buf.size(), false);
  EXPECT_TRUE(s.bSerialize(ar));
  buf.resize((size_t)ar.u64GetDataSize());
  return buf;
}

// The bytes are passed by value, so the archive works on a private copy and the caller's record
// stays as it was. While loading, the data size reported by the archive is the number of bytes
// consumed, which lets callers check where reading stopped.
bool Load(Sequence& s, std::vector<u8> bytes, size_t* used = nullptr) {
  MArchive ar(bytes.data(), bytes.size(), true);
  bool ok = s.bSerialize(ar);
  if (used) *used = (size_t)ar.u64GetDataSize();
  return ok;
}

// Walks the list by index until the lookup returns nullptr, so the result shows the stored order
// and not a sorted one.
std::vector<i32> Times(const Sequence& s) {
  std::vector<i32> t;
  for (i32 i = 0; const EVENT* e = s.tFindEntryAtIndex(i); ++i) t.push_back(e->m_i32Time);
  return t;
}

// A sequence whose header differs from the reset values everywhere.
void vSetHeader(Sequence& s) {
  s.m_i32Mode = 0;
  s.m_i32StartTime = 3600;
  s.m_i32Length = 7200;
  s.m_i32GridStep = 300;
  s.m_i32Loops = 4;
  s.m_u32WeekdayMask = 0x15;
  s.m_i32ViewOffset = 600;
}

}  // namespace

TEST(Sequence, ConstructedEmptyWithRunTimesAtTheYear2000AndResetGivesTheFactoryHeader) {
  Sequence s;
  EXPECT_EQ(s.i32GetNumberOfEntries(), 0);
  EXPECT_EQ(s.m_i32Mode, 0);
  EXPECT_EQ(s.m_i32Length, 0);
  EXPECT_EQ(s.m_u16Child, SEQ_NO_CHILD);
  for (const MTime* t : {&s.m_tStart, &s.m_tStop, &s.m_tLastTick}) {
    EXPECT_EQ(t->u16Year, 2000);
    EXPECT_EQ(t->u8Month, 1);
    EXPECT_EQ(t->u8Day, 1);
    EXPECT_EQ(t->u8WeekDay, 1);
    // The fields are unsigned, so the sum is zero only if hour, minute and second each are.
    EXPECT_EQ(t->u8Hour + t->u8Minute + t->u8Second, 0);
  }
  // The sequence needs an event and a changed header first, otherwise a reset that did nothing
  // could pass some of these checks.
  s.bAddEntry(5, 1, 2, EVENT_SCENE, 0, false);
  vSetHeader(s);
  s.m_u8State = SEQSTATE_RUNNING;
  s.vReset();
  EXPECT_EQ(s.i32GetNumberOfEntries(), 0);
  EXPECT_EQ(s.m_i32Mode, 1);
  EXPECT_EQ(s.m_i32StartTime, 0);
  EXPECT_EQ(s.m_i32ViewOffset, 0);
  EXPECT_EQ(s.m_i32Length, 3600);
  EXPECT_EQ(s.m_i32GridStep, 60);
  EXPECT_EQ(s.m_i32Loops, 0);
  EXPECT_EQ(s.m_u32WeekdayMask, 0u);
  EXPECT_EQ(s.m_u8State, SEQSTATE_RUNNING);  // run fields are the sequencer's
}

TEST(Sequence, EntriesStayInAscendingTimeAndATakenTimeIsRefused) {
  Sequence s;
  // The times arrive unsorted and include negatives, so insertion at the front, in the middle and
  // at the end is exercised.
  for (i32 t : {30, -5, 10, 0, -60, 20}) EXPECT_TRUE(s.bAddEntry(t, 1, 2, EVENT_SCENE, 0, false)) << t;
  EXPECT_EQ(Times(s), (std::vector<i32>{-60, -5, 0, 10, 20, 30}));

  // Value comes before kind in the argument list.
  EXPECT_FALSE(s.bAddEntry(10, 9, 9, EVENT_COLOR, 0x12345678, true));
  const EVENT* e = s.tFindEntry(10);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_u8Target, 1);
  EXPECT_EQ(e->m_u8Value, 2);
  EXPECT_EQ(e->m_u8Type, EVENT_SCENE);
  EXPECT_EQ(s.i32GetNumberOfEntries(), 6);
  EXPECT_FALSE(s.bAddEntry(nullptr));

  EXPECT_EQ(s.i32GetEntryIndex(-5), 1);
  EXPECT_EQ(s.i32GetEntryIndex(11), -1);
  // With six entries the valid indexes are 0 to 5. The index just past the end and a negative one
  // both give nullptr.
  EXPECT_EQ(s.tFindEntryAtIndex(6), nullptr);
  EXPECT_EQ(s.tFindEntryAtIndex(-1), nullptr);
  // Only the time of the probe is set, because the lookup by event compares nothing else. Time 20
  // is fifth in the list, hence index 4.
  EVENT probe;
  probe.m_i32Time = 20;
  EXPECT_EQ(s.tFindEntry(&probe), s.tFindEntryAtIndex(4));
  // The argument is a time and not an index: the event at 0 goes, while -60, which is at index 0,
  // stays. Deleting the same time again reports false.
  EXPECT_TRUE(s.bDeleteEntry(0));
  EXPECT_FALSE(s.bDeleteEntry(0));
  EXPECT_EQ(Times(s), (std::vector<i32>{-60, -5, 10, 20, 30}));
}

TEST(Sequence, CopyKeepsTheTargetModeUnlessTheSourceModeIsValidAndComparesEveryHeaderField) {
  Sequence src;
  vSetHeader(src);
  src.bAddEntry(0, 3, 1, EVENT_SCENE, 0, false);
  src.bAddEntry(60, 0x5, 2, EVENT_COLOR, 0xFF102030, true);
  src.m_u8State = SEQSTATE_RUNNING;

  Sequence dst;
  dst.vReset();
  // This event exists only in the target, so its absence afterwards shows that copying replaces
  // the list and does not merge into it.
  dst.bAddEntry(99, 1, 1, EVENT_SCENE, 0, false);
  ASSERT_TRUE(dst.bCopyFrom(&src));
  // Equality holds although the source is running and the target idle, so the run state is neither
  // copied nor compared.
  EXPECT_TRUE(dst == src);
  EXPECT_EQ(dst.m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(dst.tFindEntry(99), nullptr);
  EXPECT_FALSE(dst.bCopyFrom(nullptr));
  // Copying onto itself must leave the list intact. Clearing the target before reading the source
  // would lose both events here.
  EXPECT_TRUE(dst.bCopyFrom(&dst));
  EXPECT_EQ(dst.i32GetNumberOfEntries(), 2);

  // Mode 2 is not a valid mode, so the target keeps its own 1. In the first copy mode 0 was valid
  // and replaced the 1 left by the reset.
  src.m_i32Mode = 2;
  dst.m_i32Mode = 1;
  dst.bCopyFrom(&src);
  EXPECT_EQ(dst.m_i32Mode, 1);
  EXPECT_EQ(dst.m_i32Length, 7200);

  // Each header field and each event field makes two sequences differ.
  struct Change {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*apply)(Sequence&);
  };
  const Change changes[] = {
      {"mode", [](Sequence& s) { s.m_i32Mode = 1; }},
      {"start", [](Sequence& s) { s.m_i32StartTime += 1; }},
      {"view", [](Sequence& s) { s.m_i32ViewOffset += 60; }},
      {"length", [](Sequence& s) { s.m_i32Length += 1; }},
      {"grid", [](Sequence& s) { s.m_i32GridStep = 60; }},
      {"loops", [](Sequence& s) { s.m_i32Loops = 0; }},
      {"weekdays", [](Sequence& s) { s.m_u32WeekdayMask = 0; }},
      {"event count", [](Sequence& s) { s.bAddEntry(120, 1, 1, EVENT_SCENE, 0, false); }},
      {"event colour", [](Sequence& s) { s.tFindEntry(60)->m_u32Color = 0; }},
      {"event rgbw", [](Sequence& s) { s.tFindEntry(60)->m_bRGBW = false; }},
      {"event value", [](Sequence& s) { s.tFindEntry(0)->m_u8Value = 7; }},
  };
  for (const Change& c : changes) {
    // Both sequences are rebuilt for each change, so exactly one difference is tested at a time.
    Sequence a, b;
    vSetHeader(a);
    a.bAddEntry(0, 3, 1, EVENT_SCENE, 0, false);
    a.bAddEntry(60, 0x5, 2, EVENT_COLOR, 0xFF102030, true);
    b.bCopyFrom(&a);
    // Set explicitly so that the starting equality does not depend on how the copy treats the
    // mode.
    b.m_i32Mode = a.m_i32Mode;
    // Equality is asserted before the change. Without that, a pair that already differed would
    // pass the check after it.
    ASSERT_TRUE(a == b) << c.what;
    c.apply(b);
    EXPECT_TRUE(a != b) << c.what;
  }
}

TEST(Sequence, RecordBytesOfVersion67AndTheRoundTrip) {
  Sequence s;
  s.vReset();
  vSetHeader(s);
  // The events are added as 10, -5, 0 but the record must hold them as -5, 0, 10.
  s.bAddEntry(10, 0x3, 4, EVENT_COLOR, 0x11223344, true);
  s.bAddEntry(-5, 3, 2, EVENT_SCENE, 0, false);
  s.bAddEntry(0, 7, 16, EVENT_SEQUENCE, 0, false);

  // Nine header words come first: version, count, mode, start, length, grid, loops, weekday mask
  // and view offset. Each event then holds its time, one byte each for target, value and kind, the
  // colour word, and the RGBW flag widened to a full word.
  const std::vector<u8> expected = Bytes()
                                       .i32(67)
                                       .i32(3)
                                       .i32(0)
                                       .i32(3600)
                                       .i32(7200)
                                       .i32(300)
                                       .i32(4)
                                       .i32(0x15)
                                       .i32(600)
                                       .i32(-5)
                                       .u8_(3)
                                       .u8_(2)
                                       .u8_(EVENT_SCENE)
                                       .i32(0)
                                       .i32(0)
                                       .i32(0)
                                       .u8_(7)
                                       .u8_(16)
                                       .u8_(EVENT_SEQUENCE)
                                       .i32(0)
                                       .i32(0)
                                       .i32(10)
                                       .u8_(3)
                                       .u8_(4)
                                       .u8_(EVENT_COLOR)
                                       .i32(0x11223344)
                                       .i32(1)
                                       .v;
  const std::vector<u8> bytes = Store(s);
  // 9 header words are 36 bytes and 3 events of 15 bytes are 45, together 81.
  ASSERT_EQ(bytes.size(), 81u);
  EXPECT_EQ(bytes, expected);

  Sequence back;
  // The reset gives a header that differs from the stored one, so equality after loading proves
  // that the fields were read.
  back.vReset();
  size_t used = 0;
  EXPECT_TRUE(Load(back, bytes, &used));
  EXPECT_EQ(used, 81u);
  EXPECT_TRUE(back == s);

  Sequence empty;
  empty.vReset();
  // Without events just the header remains: 9 words of 4 bytes.
  EXPECT_EQ(Store(empty).size(), 36u);
}

TEST(Sequence, OlderRecordsReadWhatTheirVersionHoldsAndKeepTheRest) {
  struct Case {
    i32 version;
    std::vector<u8> record;  // after the version word
    // Written as version word + remaining header + one event. The event grows from 6 bytes (time,
    // target, value) to 7 with the kind in version 65 and to 15 with colour and RGBW flag.
    size_t used;             // bytes the load consumes, version included
    // These flags tell which fields the version holds. Where one is false, the mask and view keep
    // their earlier values, while event fields get a default.
    bool maskRead, viewRead, kindRead, colourRead;
  };
  // Header words in file order: count, mode, start, length, grid, loops[, mask[, view]].
  const Case cases[] = {
      {63, Bytes().i32(1).i32(0).v, 4, false, false, false, false},
      {64, Bytes().i32(1).i32(0).i32(100).i32(200).i32(12).i32(2).i32(40).u8_(5).u8_(3).v, 4 + 24 + 6, false,
       false, false, false},
      {65,
       Bytes()
           .i32(1)
           .i32(0)
           .i32(100)
           .i32(200)
           .i32(12)
           .i32(2)
           .i32(0x7F)
           .i32(40)
           .u8_(5)
           .u8_(3)
           .u8_(EVENT_SEQUENCE)
           .v,
       4 + 28 + 7, true, false, true, false},
      {66,
       Bytes()
           .i32(1)
           .i32(0)
           .i32(100)
           .i32(200)
           .i32(12)
           .i32(2)
           .i32(0x7F)
           .i32(36)
           .i32(40)
           .u8_(5)
           .u8_(3)
           .u8_(EVENT_SEQUENCE)
           .v,
       4 + 32 + 7, true, true, true, false},
      {68,  // newer versions are read as the current one
       Bytes()
           .i32(1)
           .i32(0)
           .i32(100)
           .i32(200)
           .i32(12)
           .i32(2)
           .i32(0x7F)
           .i32(36)
           .i32(40)
           .u8_(5)
           .u8_(3)
           .u8_(EVENT_COLOR)
           .i32(0x01020304)
           .i32(1)
           .v,
       4 + 32 + 15, true, true, true, true},
  };
  for (const Case& c : cases) {
    Sequence s;
    s.vReset();
    // Neither the reset values nor those in the records, so a field the version lacks can be told
    // from one that was read or reset.
    s.m_u32WeekdayMask = 0x41;
    s.m_i32ViewOffset = 900;

    std::vector<u8> bytes = Bytes().i32(c.version).v;
    bytes.insert(bytes.end(), c.record.begin(), c.record.end());
    // The padding means that the end of the data cannot stop the load; it must stop by the layout
    // of its version. For version 64 that is 34 of 50 bytes.
    bytes.resize(bytes.size() + 16, 0xEE);  // what follows in the archive stays unread
    size_t used = 0;
    EXPECT_TRUE(Load(s, bytes, &used)) << c.version;
    EXPECT_EQ(used, c.used) << c.version;
    // Nothing after the version is taken from such a record, so the list stays empty and the
    // header keeps its reset values, although the bytes hold a count of 1 and mode 0.
    if (c.version <= 63) {
      EXPECT_EQ(s.i32GetNumberOfEntries(), 0);
      EXPECT_EQ(s.m_i32Mode, 1);
      EXPECT_EQ(s.m_i32Length, 3600);
      continue;
    }
    EXPECT_EQ(s.m_i32Mode, 0) << c.version;
    EXPECT_EQ(s.m_i32StartTime, 100);
    EXPECT_EQ(s.m_i32Length, 200);
    EXPECT_EQ(s.m_i32GridStep, 12);
    EXPECT_EQ(s.m_i32Loops, 2);
    EXPECT_EQ(s.m_u32WeekdayMask, c.maskRead ? 0x7Fu : 0x41u) << c.version;
    EXPECT_EQ(s.m_i32ViewOffset, c.viewRead ? 36 : 900) << c.version;
    const EVENT* e = s.tFindEntry(40);
    ASSERT_NE(e, nullptr) << c.version;
    EXPECT_EQ(e->m_u8Target, 5);
    EXPECT_EQ(e->m_u8Value, 3);
    // Version 64 has no kind byte, so its events load as scenes. Colour and RGBW likewise become 0
    // and false when the record has none.
    EXPECT_EQ(e->m_u8Type, c.kindRead ? (c.colourRead ? EVENT_COLOR : EVENT_SEQUENCE) : EVENT_SCENE)
        << c.version;
    EXPECT_EQ(e->m_u32Color, c.colourRead ? 0x01020304u : 0u) << c.version;
    EXPECT_EQ(e->m_bRGBW, c.colourRead) << c.version;
  }
}

TEST(Sequence, LoadingAppendsAndKeepsTheFirstOfARepeatedTime) {
  Sequence s;
  s.vReset();
  s.bAddEntry(5, 1, 1, EVENT_SCENE, 0, false);
  // The three events have times 20, 20 and 5 with targets 1, 2 and 3, so the target shows which
  // one was kept.
  const std::vector<u8> bytes = Bytes()
                                    .i32(67)
                                    .i32(3)
                                    .i32(1)
                                    .i32(0)
                                    .i32(3600)
                                    .i32(60)
                                    .i32(0)
                                    .i32(0)
                                    .i32(0)
                                    .i32(20)
                                    .u8_(1)
                                    .u8_(0)
                                    .u8_(0)
                                    .i32(0)
                                    .i32(0)
                                    .i32(20)
                                    .u8_(2)
                                    .u8_(0)
                                    .u8_(0)
                                    .i32(0)
                                    .i32(0)
                                    .i32(5)
                                    .u8_(3)
                                    .u8_(0)
                                    .u8_(0)
                                    .i32(0)
                                    .i32(0)
                                    .v;
  // Repeated times are skipped without failing the load.
  EXPECT_TRUE(Load(s, bytes));
  EXPECT_EQ(Times(s), (std::vector<i32>{5, 20}));
  EXPECT_EQ(s.tFindEntry(20)->m_u8Target, 1);
  EXPECT_EQ(s.tFindEntry(5)->m_u8Target, 1);  // the event already there stays
}

TEST(Sequence, DamagedRecordsStopAtTheEndOfTheDataAndMarkTheArchiveFailed) {
  Sequence full;
  full.vReset();
  // Times 0 to 190 are distinct, so all 20 events are stored and the record is 36 + 20 * 15 = 336
  // bytes.
  for (i32 t = 0; t < 20; ++t) full.bAddEntry(t * 10, (u8)t, 1, EVENT_SCENE, 0, false);
  const std::vector<u8> good = Store(full);

  // Every cut of a valid record.
  for (size_t n = 0; n < good.size(); ++n) {
    // The cut lengths run from 0, where not even the version can be read, to 335, one byte short
    // of complete.
    Sequence s;
    s.vReset();
    std::vector<u8> cut(good.begin(), good.begin() + n);
    MArchive ar(cut.data(), cut.size(), true);
    EXPECT_FALSE(s.bSerialize(ar)) << n;
    EXPECT_TRUE(ar.bFailed()) << n;
    // No more events may appear than are present in full: a cut at 50 bytes allows none, 51 allows
    // one and 335 allows 19. The test for n > 36 keeps the unsigned subtraction from wrapping.
    EXPECT_LE(s.i32GetNumberOfEntries(), (i32)((n > 36 ? n - 36 : 0) / 15)) << n;
  }

  // Counts the data cannot hold: the load ends with the bytes, at once.
  struct Case {
    i32 count;
    // Number of whole events placed after the header, whatever the count claims.
    size_t eventsPresent;
  };
  // Two counts are far too large and two are negative, including both limits of the 32-bit range.
  for (const Case& c : {Case{0x7FFFFFFF, 2}, Case{1000000, 0}, Case{-1, 2}, Case{(i32)0x80000000, 0}}) {
    std::vector<u8> bytes =
        Bytes().i32(67).i32(c.count).i32(1).i32(0).i32(3600).i32(60).i32(0).i32(0).i32(0).v;
    // Copies whole 15-byte events out of the valid record, starting after its 36-byte header.
    for (size_t i = 0; i < c.eventsPresent; ++i)
      bytes.insert(bytes.end(), good.begin() + 36 + 15 * i, good.begin() + 36 + 15 * (i + 1));
    Sequence s;
    s.vReset();
    MArchive ar(bytes.data(), bytes.size(), true);
    EXPECT_FALSE(s.bSerialize(ar)) << c.count;
    EXPECT_TRUE(ar.bFailed()) << c.count;
    // With an oversized count the complete events are kept and the load then fails. A negative
    // count fails too but adds nothing, even for -1, where two readable events follow.
    EXPECT_EQ((size_t)s.i32GetNumberOfEntries(), c.count < 0 ? 0 : c.eventsPresent) << c.count;
  }
}
