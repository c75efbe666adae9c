// The sequencer's start, pause and rewind of sequences and linked children,
// the selection by slot number, and the execution of single events, on a
// recording stand-in of the data model and a clock the test sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MSequencer.h"
#include "SequencerScript.h"

namespace {

void vSetNow(const MTime& t) { g_SystemTime = t; }

// The data model as the sequencer sees it: 107 slots and a log of the light
// commands asked for.
class FakeModel : public MSequencerHost {
 public:
  Sequence slot[SEQSLOT_COUNT];
  i32 mode = 1;
  u16 active = 0;
  u32 appType = 1;
  std::vector<std::string> calls;
  std::vector<std::pair<u16, std::string>> strings;  // the resources' texts

  FakeModel() {
    for (Sequence& s : slot) {
      s.vReset();
      s.vResetRunState();
    }
  }
  Sequence* ptGetSequence(u16 n) override { return n < SEQSLOT_COUNT ? &slot[n] : nullptr; }
  Sequence* ptGetActiveSequence() override {
    if (active == 65535) return nullptr;
    if (mode == 1) return active < 99 ? &slot[active] : nullptr;
    return active < 7 ? &slot[99 + active] : nullptr;
  }
  i32 i32GetSequenceMode() override { return mode; }
  u16 u16GetActiveSequence() override { return active; }
  bool bColourEvents() override { return appType != 0; }
  i32 i32RecallSceneSequencer(int scene, int fade, int group) override {
    calls.push_back("recall " + std::to_string(scene) + " " + std::to_string(fade) + " " +
                    std::to_string(group));
    return 0;
  }
  u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 kind, u8 addr, u32) override {
    calls.push_back("send " + std::to_string(bus) + " " + std::to_string(cmd) + " " + std::to_string(value) +
                    " " + std::to_string(kind) + " " + std::to_string(addr));
    return 0;
  }
  const u8* pu8LoadString(u16 id) override {
    for (const auto& t : strings)
      if (t.first == id) return reinterpret_cast<const u8*>(t.second.c_str());
    return nullptr;
  }
  i32 i32SetRGBLevel(u32 color, int zone, int fade, bool rgbw) override {
    char b[64];
    std::snprintf(b, sizeof b, "rgb %08X %d %d %d", color, zone, fade, rgbw ? 1 : 0);
    calls.push_back(b);
    return 0;
  }
};

class Sequencer : public ::testing::Test {
 protected:
  void SetUp() override {
    vSetNow(tAt(2026, 3, 10, 14, 0, 0));
    seq.vSetHost(&model);
  }
  Sequence& S(u16 n) { return model.slot[n]; }

  FakeModel model;
  MSequencer seq;
};

const char* Name(u8 state) { return state == SEQSTATE_IDLE ? "I" : state == SEQSTATE_RUNNING ? "R" : "P"; }

}  // namespace

// Slot 0 has started slot 5 (its child), which has started slot 6.
TEST_F(Sequencer, StartStopAndResetOverAChainOfLinkedSequences) {
  enum Op { START, STOP, RESET };
  const u8 I = SEQSTATE_IDLE, R = SEQSTATE_RUNNING, P = SEQSTATE_PAUSED;
  const u16 none = SEQ_NO_CHILD;
  struct Row {
    Op op;
    u8 before[3];
    u8 after[3];
    u16 parentChild, childChild;
  };
  const Row rows[] = {
      {START, {I, I, I}, {R, I, I}, none, 6},  // a start unlinks, never stops a child
      {START, {R, R, R}, {R, R, R}, none, 6},
      {START, {P, P, P}, {R, P, P}, none, 6},
      {STOP, {R, R, R}, {P, P, P}, 5, 6},  // pausing runs down the chain
      {STOP, {R, R, P}, {P, P, P}, 5, 6},
      {STOP, {P, R, R}, {P, R, R}, 5, 6},  // only a running sequence passes it on
      {STOP, {I, R, R}, {I, R, R}, 5, 6},
      {RESET, {P, P, P}, {I, I, I}, none, none},  // rewinding a paused one runs down the chain
      {RESET, {R, P, P}, {R, P, P}, none, 6},     // a running one stays running
      {RESET, {P, R, P}, {I, R, P}, none, none},  // the running child is rewound, still running
      {RESET, {I, P, P}, {I, P, P}, none, 6},
  };
  const u16 chain[3] = {0, 5, 6};
  for (const Row& r : rows) {
    FakeModel m;
    MSequencer q;
    q.vSetHost(&m);
    for (int i = 0; i < 3; ++i) {
      Sequence& s = m.slot[chain[i]];
      s.m_i32Mode = 1;
      s.m_u8State = r.before[i];
      s.m_i32NextEvent = 3;
      s.m_i32Pass = 2;
      s.m_i32SceneGroup = 4;
    }
    m.slot[0].m_u16Child = 5;
    m.slot[5].m_u16Child = 6;
    vSetNow(tAt(2026, 3, 10, 9, 30, 0));
    if (r.op == START) q.StartSequence((u16)0, -1);
    if (r.op == STOP) q.StopSequence((u16)0);
    if (r.op == RESET) q.ResetSequence((u16)0);
    const std::string where = std::string(r.op == START  ? "start "
                                          : r.op == STOP ? "stop "
                                                         : "reset ") +
                              Name(r.before[0]) + Name(r.before[1]) + Name(r.before[2]);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(m.slot[chain[i]].m_u8State, r.after[i]) << where << " slot " << chain[i];
    EXPECT_EQ(m.slot[0].m_u16Child, r.parentChild) << where;
    EXPECT_EQ(m.slot[5].m_u16Child, r.childChild) << where;
    if (r.op == STOP) {
      EXPECT_TRUE(m.slot[0].m_tStop == g_SystemTime) << where;
    }
    if (r.op == RESET) {
      EXPECT_EQ(m.slot[0].m_i32NextEvent, 0) << where;
      EXPECT_EQ(m.slot[0].m_i32Pass, 0) << where;
      EXPECT_TRUE(m.slot[0].m_tStart == g_SystemTime) << where;
      EXPECT_EQ(m.slot[0].m_i32SceneGroup, r.before[0] == P ? 255 : 4) << where;
    }
  }
}

TEST_F(Sequencer, AStartFromIdleSetsUpTheFirstPass) {
  struct Case {
    i32 mode, startTime, start;
    MTime expected;
  };
  const Case cases[] = {
      {1, 0, -1, tAt(2026, 3, 10, 14, 0, 0)},    // relative, now
      {1, 0, 600, tAt(2026, 3, 10, 0, 10, 0)},   // relative, from a time of day (a sequence event's)
      {1, 0, -5, tAt(2026, 3, 10, 23, 59, 55)},  // a negative time of day is taken modulo one day
      {0, 82800, -1, tAt(0, 0, 0, 23, 0, 0)},    // time of day: not yet dated
      {0, 86400 + 61, 600, tAt(0, 0, 0, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    Sequence& s = S(3);
    s.vResetRunState();
    s.m_i32Mode = c.mode;
    s.m_i32StartTime = c.startTime;
    s.m_i32NextEvent = 4;
    seq.m_u32InhibitTime = 600;
    seq.StartSequence((u16)3, c.start);
    EXPECT_EQ(s.m_u8State, SEQSTATE_RUNNING);
    EXPECT_EQ(s.m_i32Pass, 1);
    EXPECT_EQ(s.m_i32NextEvent, 0);
    EXPECT_EQ(seq.m_u32InhibitTime, 0u);
    EXPECT_TRUE(s.m_tLastTick == g_SystemTime);
    const MTime& t = s.m_tStart;
    EXPECT_EQ(t.u16Year, c.expected.u16Year) << c.mode << " " << c.start;
    EXPECT_EQ(t.u8Month, c.expected.u8Month);
    EXPECT_EQ(t.u8Day, c.expected.u8Day);
    EXPECT_EQ(t.u8Hour, c.expected.u8Hour) << c.mode << " " << c.start;
    EXPECT_EQ(t.u8Minute, c.expected.u8Minute);
    EXPECT_EQ(t.u8Second, c.expected.u8Second);
    if (c.mode == 0) {
      EXPECT_EQ(t.u8WeekDay, 1);
    }
    EXPECT_TRUE(model.calls.empty());
  }
}

TEST_F(Sequencer, AResumedSequenceContinuesWhereItWasAndResendsItsCurrentEvent) {
  Sequence& s = S(2);
  s.bAddEntry(0, 1, 16, EVENT_SCENE, 0, false);
  s.bAddEntry(10, 2, 3, EVENT_SCENE, 0, false);
  s.bAddEntry(20, 3, 16, EVENT_SCENE, 0, false);
  s.m_i32SceneGroup = 7;
  const MTime t0 = g_SystemTime;
  seq.StartSequence((u16)2, -1);
  s.m_i32NextEvent = 2;  // the ticks fired the events at 0 and 10 s
  vSetNow(t0 + dSeconds(12));
  seq.StopSequence((u16)2);
  EXPECT_EQ(s.m_u8State, SEQSTATE_PAUSED);
  vSetNow(t0 + dSeconds(12 + 300));
  seq.StartSequence((u16)2, -1);
  EXPECT_EQ(s.m_u8State, SEQSTATE_RUNNING);
  EXPECT_TRUE(s.m_tStart == t0 + dSeconds(300));  // the pause does not count
  EXPECT_EQ(s.m_i32NextEvent, 2);
  EXPECT_EQ(model.calls, (std::vector<std::string>{"recall 2 3 7"}));

  // A time-of-day sequence keeps its start: it resumes at the clock's position.
  Sequence& d = S(100);
  d.m_i32Mode = 0;
  d.m_i32StartTime = 0;
  seq.StartSequence(&d, -1);
  const MTime dated = tAt(2026, 3, 10, 0, 0, 0);
  d.m_tStart = dated;
  seq.StopSequence(&d);
  vSetNow(g_SystemTime + dSeconds(600));
  seq.StartSequence(&d, -1);
  EXPECT_TRUE(d.m_tStart == dated);
}

TEST_F(Sequencer, AtMostOneWeekdayProgrammeRunsAndARunningSequenceOnlyResendsItsState) {
  S(99).m_u8State = SEQSTATE_RUNNING;
  S(100).m_u8State = SEQSTATE_PAUSED;
  S(104).m_u8State = SEQSTATE_RUNNING;
  S(5).m_u8State = SEQSTATE_RUNNING;  // a user sequence is not a programme
  seq.StartSequence((u16)101, -1);
  EXPECT_EQ(S(99).m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(S(100).m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(S(104).m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(S(101).m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(S(5).m_u8State, SEQSTATE_RUNNING);

  // Starting the running programme again starts it from its beginning.
  S(101).m_i32NextEvent = 3;
  S(101).m_i32Pass = 2;
  seq.StartSequence((u16)101, -1);
  EXPECT_EQ(S(101).m_i32NextEvent, 0);
  EXPECT_EQ(S(101).m_i32Pass, 1);

  // Through the record, other programmes are left alone.
  seq.StartSequence(&S(102), -1);
  EXPECT_EQ(S(101).m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(S(102).m_u8State, SEQSTATE_RUNNING);

  // A running user sequence keeps its pass and re-sends its current event.
  Sequence& u = S(5);
  u.bAddEntry(0, 4, 1, EVENT_SCENE, 0, false);
  u.bAddEntry(30, 16, 1, EVENT_SCENE, 0, false);
  u.m_i32NextEvent = 1;
  u.m_i32Pass = 3;
  seq.StartSequence((u16)5, -1);
  EXPECT_EQ(u.m_i32Pass, 3);
  EXPECT_EQ(model.calls, (std::vector<std::string>{"recall 4 1 255"}));
}

TEST_F(Sequencer, SlotNumbersSelectTheSlotTheActiveSequenceOrNothing) {
  model.mode = 2;
  model.active = 3;
  seq.StartSequence((u16)SEQSLOT_ACTIVE, -1);
  EXPECT_EQ(S(102).m_u8State, SEQSTATE_RUNNING);
  seq.StartSequence((u16)98, -1);
  EXPECT_EQ(S(98).m_u8State, SEQSTATE_RUNNING);

  for (u16 n : {(u16)107, (u16)1000, (u16)65534}) {
    seq.StartSequence(n, -1);
    seq.StopSequence(n);
    seq.ResetSequence(n);
    EXPECT_EQ(seq.ptGetSequence(n), nullptr) << n;
  }
  int running = 0;
  for (const Sequence& s : model.slot) running += s.m_u8State == SEQSTATE_RUNNING;
  EXPECT_EQ(running, 2);

  model.active = 65535;  // no active sequence: nothing happens
  seq.StopSequence((u16)SEQSLOT_ACTIVE);
  EXPECT_EQ(S(102).m_u8State, SEQSTATE_RUNNING);

  MSequencer alone;  // without a data model every operation does nothing
  alone.StartSequence((u16)1, -1);
  alone.StopSequence((u16)1);
  alone.ResetSequence((u16)1);
  alone.DoEvent(S(1).tFindEntryAtIndex(0), (u16)1);
  EXPECT_EQ(alone.ptGetSequence(1), nullptr);
}

TEST_F(Sequencer, EventsBecomeSceneRecallsOffColoursOrChildSequences) {
  struct Case {
    const char* what;
    u8 kind, target, value;
    u32 color;
    bool rgbw;
    u32 inhibit, appType;
    i32 sceneGroup;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"scene, broadcast", EVENT_SCENE, 3, 2, 0, false, 0, 0, 255, {"recall 3 2 255"}},
      {"scene on the key's group", EVENT_SCENE, 15, 16, 0, false, 0, 0, 4, {"recall 15 16 4"}},
      {"all off", EVENT_SCENE, 16, 2, 0, false, 0, 0, 4, {"send 255 0 0 255 255"}},
      {"scene inhibited", EVENT_SCENE, 20, 2, 0, false, 600, 0, 255, {}},
      {"colour zones 1 and 3",
       EVENT_COLOR,
       0x5,
       4,
       0xFF112233,
       true,
       0,
       1,
       255,
       {"rgb FF112233 0 4 1", "rgb FF112233 2 4 1"}},
      {"colour in the basic edition", EVENT_COLOR, 0xF, 4, 0x112233, false, 0, 0, 255, {}},
      {"colour inhibited", EVENT_COLOR, 0xF, 4, 0x112233, false, 30, 2, 255, {}},
      {"unknown kind", 7, 1, 1, 0, false, 0, 1, 255, {}},
  };
  for (const Case& c : cases) {
    FakeModel m;
    MSequencer q;
    q.vSetHost(&m);
    m.appType = c.appType;
    q.m_u32InhibitTime = c.inhibit;
    Sequence& parent = m.slot[0];
    parent.m_i32SceneGroup = c.sceneGroup;
    parent.m_u16Child = 5;
    m.slot[5].m_u8State = SEQSTATE_RUNNING;
    EVENT ev;
    ev.m_u8Type = c.kind;
    ev.m_u8Target = c.target;
    ev.m_u8Value = c.value;
    ev.m_u32Color = c.color;
    ev.m_bRGBW = c.rgbw;
    q.DoEvent(&ev, (u16)0);
    EXPECT_EQ(m.calls, c.calls) << c.what;
    // A scene event, sent or inhibited, takes the light over from the child.
    const bool takesOver = c.kind == EVENT_SCENE;
    EXPECT_EQ(m.slot[5].m_u8State, takesOver ? SEQSTATE_IDLE : SEQSTATE_RUNNING) << c.what;
    EXPECT_EQ(parent.m_u16Child, takesOver ? SEQ_NO_CHILD : 5) << c.what;
  }
}

TEST_F(Sequencer, ASequenceEventStartsItsTargetAsChildButNeverItself) {
  vSetNow(tAt(2026, 3, 10, 0, 12, 0));
  Sequence& parent = S(99);
  parent.m_u8State = SEQSTATE_RUNNING;
  Sequence& child = S(8);
  child.m_u8State = SEQSTATE_RUNNING;
  child.m_i32NextEvent = 2;
  EVENT ev;
  ev.m_u8Type = EVENT_SEQUENCE;
  ev.m_u8Target = 8;
  ev.m_i32Time = 600;
  seq.DoEvent(&ev, &parent);
  EXPECT_EQ(parent.m_u16Child, 8);
  EXPECT_EQ(child.m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(child.m_i32NextEvent, 0);  // stopped, rewound and started afresh
  EXPECT_EQ(child.m_tStart.u8Hour, 0);
  EXPECT_EQ(child.m_tStart.u8Minute, 10);  // elapsed time counts from the event's time of day
  EXPECT_EQ(child.m_tStart.u8Day, 10);

  Sequence& self = S(9);
  self.m_u8State = SEQSTATE_RUNNING;
  self.m_i32NextEvent = 3;
  ev.m_u8Target = 9;
  seq.DoEvent(&ev, &self);
  EXPECT_EQ(self.m_u16Child, SEQ_NO_CHILD);
  EXPECT_EQ(self.m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(self.m_i32NextEvent, 0);

  ev.m_u8Target = 200;  // no such slot
  parent.m_u16Child = SEQ_NO_CHILD;
  seq.DoEvent(&ev, &parent);
  EXPECT_EQ(parent.m_u16Child, SEQ_NO_CHILD);
  EXPECT_TRUE(model.calls.empty());
}

// A scripted run of slot 1: started at second 0 of the test's clock, then
// each step sets the clock to its second and ticks, pauses, starts, rewinds
// or sets the inhibit time. The model's log gets "@second" before each call.
TEST_F(Sequencer, TheTickSendsTheLastDueEventOfEachPassOnTheSecondItFalls) {
  const u32 rgb = 0xFF102030;
  struct Row {
    const char* what;
    std::vector<Ev> events;
    i32 loops, length, sceneGroup;
    std::vector<Step> script;
    std::vector<std::string> calls;
    u8 stateAfter;
    i32 groupAfter;
  };
  const Row rows[] = {
      {"events at 0, 10 and 20 s, a tick every second",
       {{0, 1, 16, EVENT_SCENE, 0}, {10, 2, 3, EVENT_SCENE, 0}, {20, 3, 16, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       Ticks(0, 25),
       {"@0 recall 1 16 255", "@10 recall 2 3 255", "@20 recall 3 16 255"},
       SEQSTATE_RUNNING,
       255},
      {"ticks stopped for 25 s after the first event: only the last due one",
       {{0, 1, 16, EVENT_SCENE, 0}, {10, 2, 3, EVENT_SCENE, 0}, {20, 3, 16, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       {{0, 't'}, {26, 't'}, {27, 't'}},
       {"@0 recall 1 16 255", "@26 recall 3 16 255"},
       SEQSTATE_RUNNING,
       255},
      {"a jump of 40 s keeps the elapsed time and re-sends the current event",
       {{0, 1, 16, EVENT_SCENE, 0}, {10, 2, 3, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       {{0, 't'}, {5, 't'}, {45, 't'}, {49, 't'}, {50, 't'}},
       {"@0 recall 1 16 255", "@45 recall 1 16 255", "@50 recall 2 3 255"},
       SEQSTATE_RUNNING,
       255},
      {"two passes of 60 s on the key's group, then the last event once more and idle",
       {{0, 1, 16, EVENT_SCENE, 0}, {30, 2, 16, EVENT_SCENE, 0}},
       2,
       60,
       4,
       {{0, 't'},
        {15, 't'},
        {30, 't'},
        {45, 't'},
        {61, 't'},
        {62, 't'},
        {77, 't'},
        {92, 't'},
        {110, 't'},
        {123, 't'},
        {124, 't'},
        {150, 't'}},
       {"@0 recall 1 16 4", "@30 recall 2 16 4", "@62 recall 1 16 4", "@92 recall 2 16 4",
        "@123 recall 2 16 4"},
       SEQSTATE_IDLE,
       255},
      {"endless passes repeat",
       {{0, 1, 16, EVENT_SCENE, 0}},
       0,
       10,
       255,
       Ticks(0, 24),
       {"@0 recall 1 16 255", "@12 recall 1 16 255", "@23 recall 1 16 255"},
       SEQSTATE_RUNNING,
       255},
      {"paused for 5 minutes: the pause does not count, the current event is re-sent",
       {{0, 1, 16, EVENT_SCENE, 0}, {10, 2, 3, EVENT_SCENE, 0}, {20, 3, 16, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       {{0, 't'}, {5, 't'}, {8, 'p'}, {300, 't'}, {308, 's'}, {309, 't'}, {310, 't'}, {318, 't'}},
       {"@0 recall 1 16 255", "@308 recall 1 16 255", "@310 recall 2 3 255"},
       SEQSTATE_RUNNING,
       255},
      {"rewound while running: a new pass from now",
       {{0, 1, 16, EVENT_SCENE, 0}, {10, 2, 3, EVENT_SCENE, 0}},
       0,
       3600,
       255,
       {{0, 't'}, {10, 't'}, {15, 'r'}, {15, 't'}, {24, 't'}, {25, 't'}},
       {"@0 recall 1 16 255", "@10 recall 2 3 255", "@15 recall 1 16 255", "@25 recall 2 3 255"},
       SEQSTATE_RUNNING,
       255},
      {"all off and zone colours",
       {{0, 16, 2, EVENT_SCENE, 0}, {5, 0x6, 3, EVENT_COLOR, rgb}},
       0,
       3600,
       4,
       Ticks(0, 6),
       {"@0 send 255 0 0 255 255", "@5 rgb FF102030 1 3 0", "@5 rgb FF102030 2 3 0"},
       SEQSTATE_RUNNING,
       4},
      {"inhibited: scenes and colours skipped, a child sequence still starts and clears it",
       {{0, 1, 16, EVENT_SCENE, 0},
        {10, 2, 16, EVENT_SCENE, 0},
        {12, 0xF, 16, EVENT_COLOR, rgb},
        {20, 7, 0, EVENT_SEQUENCE, 0}},
       0,
       3600,
       255,
       Ticks(0, 0) + std::vector<Step>{{1, 'i'}} + Ticks(1, 22),
       {"@0 recall 1 16 255", "@20 recall 9 5 255"},
       SEQSTATE_RUNNING,
       255},
  };
  for (const Row& r : rows) {
    FakeModel m;
    MSequencer q;
    q.vSetHost(&m);
    Sequence& s = m.slot[1];
    for (const Ev& e : r.events) s.bAddEntry(e.time, e.target, e.value, e.kind, e.color, false);
    s.m_i32Loops = r.loops;
    s.m_i32Length = r.length;
    s.m_i32SceneGroup = r.sceneGroup;
    m.slot[7].bAddEntry(0, 9, 5, EVENT_SCENE, 0, false);  // the child of the sequence event
    // From midnight, so the sequence event's time is also its time of day.
    const MTime t0 = tAt(2026, 3, 10, 0, 0, 0);
    vSetNow(t0);
    q.StartSequence((u16)1, -1);
    size_t logged = 0;
    for (const Step& st : r.script) {
      vSetNow(t0 + dSeconds((u32)st.at));
      switch (st.op) {
        case 't':
          q.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0);
          break;
        case 'p':
          q.StopSequence((u16)1);
          break;
        case 's':
          q.StartSequence((u16)1, -1);
          break;
        case 'r':
          q.ResetSequence((u16)1);
          break;
        case 'i':
          q.m_u32InhibitTime = 600;
          break;
      }
      for (; logged < m.calls.size(); ++logged)
        m.calls[logged] = "@" + std::to_string(st.at) + " " + m.calls[logged];
    }
    EXPECT_EQ(m.calls, r.calls) << r.what;
    EXPECT_EQ(s.m_u8State, r.stateAfter) << r.what;
    EXPECT_EQ(s.m_i32SceneGroup, r.groupAfter) << r.what;
  }
}

TEST_F(Sequencer, TheInhibitTimeCountsClockSecondsWhileASequenceRuns) {
  S(2).bAddEntry(0, 1, 16, EVENT_SCENE, 0, false);
  const MTime t0 = g_SystemTime;
  seq.StartSequence((u16)2, -1);
  seq.m_u32InhibitTime = 600;
  // Five ticks per clock second: only a new second counts.
  for (u32 s = 1; s <= 600; ++s) {
    vSetNow(t0 + dSeconds(s));
    for (int i = 0; i < 5; ++i) seq.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0);
    if (s == 300) {
      EXPECT_EQ(seq.m_u32InhibitTime, 300u);
    }
  }
  EXPECT_EQ(seq.m_u32InhibitTime, 0u);
  EXPECT_TRUE(model.calls.empty());  // the event at 0 s fell inside the inhibit time

  // No running sequence, no count.
  seq.StopSequence((u16)2);
  seq.m_u32InhibitTime = 10;
  vSetNow(t0 + dSeconds(700));
  seq.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0);
  EXPECT_EQ(seq.m_u32InhibitTime, 10u);
  EXPECT_EQ(seq.i64OnMessage(MFWMSG_REDRAW, 0, 0), 0);
}

// A time-of-day sequence from 23:00 for 7200 s, with events at 0, 3600 and 5400 s.
TEST_F(Sequencer, ATimeOfDayPassIsDatedTodayOrYesterdayOrWaitsForItsTime) {
  struct Case {
    MTime startAt;
    MTime datedTo;                   // year 0: not dated
    std::vector<std::string> calls;  // in the tick after the dating
  };
  const Case cases[] = {
      {tAt(2026, 3, 11, 0, 30, 0), tAt(2026, 3, 10, 23, 0, 0), {"recall 2 16 255"}},
      {tAt(2026, 3, 10, 23, 30, 0), tAt(2026, 3, 10, 23, 0, 0), {"recall 1 16 255"}},
      {tAt(2026, 3, 11, 0, 59, 59), tAt(2026, 3, 10, 23, 0, 0), {"recall 3 16 255"}},
      {tAt(2026, 3, 11, 2, 0, 0), tAt(0, 0, 0, 23, 0, 0), {}},
      {tAt(2026, 3, 10, 23, 0, 0), tAt(0, 0, 0, 23, 0, 0), {}},  // at the very second: not yet
  };
  for (const Case& c : cases) {
    FakeModel m;
    MSequencer q;
    q.vSetHost(&m);
    Sequence& s = m.slot[100];
    s.m_i32Mode = 0;
    s.m_i32StartTime = 23 * 3600;
    s.m_i32Length = 7200;
    s.bAddEntry(0, 1, 16, EVENT_SCENE, 0, false);
    s.bAddEntry(3600, 2, 16, EVENT_SCENE, 0, false);
    s.bAddEntry(6000, 3, 16, EVENT_SCENE, 0, false);
    vSetNow(c.startAt);
    q.StartSequence(&s, -1);
    q.i64OnMessage(MFWMSG_TIMER, 1, 0);
    EXPECT_TRUE(m.calls.empty());  // the dating tick fires nothing of a positive time
    EXPECT_EQ(s.m_tStart.u16Year, c.datedTo.u16Year);
    EXPECT_EQ(s.m_tStart.u8Day, c.datedTo.u8Day);
    EXPECT_EQ(s.m_tStart.u8Hour, 23);
    q.i64OnMessage(MFWMSG_TIMER, 1, 0);
    EXPECT_EQ(m.calls, c.calls) << (int)c.startAt.u8Hour << ":" << (int)c.startAt.u8Minute;
  }

  // Started at 02:00 it shows that it waits until 23:00:01, then that it started.
  Sequence& s = S(100);
  s.m_i32Mode = 0;
  s.m_i32StartTime = 23 * 3600;
  s.m_i32Length = 7200;
  model.mode = 2;
  model.active = 1;
  vSetNow(tAt(2026, 3, 11, 2, 0, 0));
  seq.StartSequence((u16)SEQSLOT_ACTIVE, -1);
  const std::string waiting = "\n waiting for start\nLoop";
  for (const MTime& t :
       {tAt(2026, 3, 11, 2, 0, 1), tAt(2026, 3, 11, 22, 59, 59), tAt(2026, 3, 11, 23, 0, 0)}) {
    vSetNow(t);
    seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(seq.GetSequenceText(-1, 6)), waiting);
  }
  vSetNow(tAt(2026, 3, 11, 23, 0, 1));
  seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(seq.GetSequenceText(-1, 6)), "\nstarted\nLoop");
}

// A weekday programme (00:00 for 86399 s) fires the event at 0 s at about
// 00:00:01 each day, and at its start the last event that is already due.
TEST_F(Sequencer, AWeekdayProgrammeRunsOverTheChangeOfDay) {
  Sequence& p = S(101);
  p.m_i32Mode = 0;
  p.m_i32StartTime = 0;
  p.m_i32Length = 86399;
  p.bAddEntry(0, 1, 16, EVENT_SCENE, 0, false);
  p.bAddEntry(8 * 3600, 2, 16, EVENT_SCENE, 0, false);
  p.bAddEntry(50400, 3, 16, EVENT_SCENE, 0, false);
  p.bAddEntry(86000, 4, 16, EVENT_SCENE, 0, false);
  const MTime t0 = tAt(2026, 3, 10, 14, 0, 0);
  vSetNow(t0);
  seq.StartSequence((u16)101, -1);
  std::vector<std::string> at;
  // Two ticks per clock second, from 14:00 over midnight until 08:00:01.
  for (u32 s = 0; s <= 18 * 3600 + 1; ++s) {
    vSetNow(t0 + dSeconds(s));
    for (int i = 0; i < 2; ++i) {
      const size_t before = model.calls.size();
      seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
      if (model.calls.size() != before) {
        char b[16];
        const MTime& n = g_SystemTime;
        std::snprintf(b, sizeof b, "%02d:%02d:%02d ", n.u8Hour, n.u8Minute, n.u8Second);
        at.push_back(b + model.calls.back());
      }
    }
  }
  EXPECT_EQ(at, (std::vector<std::string>{"14:00:00 recall 3 16 255", "23:53:20 recall 4 16 255",
                                          "00:00:01 recall 1 16 255", "08:00:00 recall 2 16 255"}));
  EXPECT_EQ(p.m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(p.m_tStart.u8Day, 11);

  // The clock set on to 09:30: the pass is dated afresh and the event that
  // is due at that time of day is sent again.
  model.calls.clear();
  vSetNow(tAt(2026, 3, 11, 9, 30, 0));
  seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
  seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
  EXPECT_EQ(model.calls, (std::vector<std::string>{"recall 2 16 255"}));
  EXPECT_EQ(p.m_tStart.u8Hour, 0);
  EXPECT_EQ(p.m_tStart.u8Day, 11);
}

TEST_F(Sequencer, TheWalkTicksRunningSlotsIncludingTheOffProgrammeAndRefreshesAfterEach) {
  struct Ctx {
    int n = 0;
  } ctx;
  seq.vSetTickHook([](void* c) { ++static_cast<Ctx*>(c)->n; }, &ctx);
  Sequence& off = S(SEQSLOT_OFF);
  off.m_i32Mode = 0;
  off.m_i32Length = 86399;
  off.bAddEntry(0, 16, 0, EVENT_SCENE, 0, false);
  vSetNow(tAt(2026, 3, 10, 0, 0, 0));
  seq.StartSequence((u16)SEQSLOT_OFF, -1);
  seq.StartSequence((u16)4, -1);
  for (u8 s : {1, 1, 2}) {
    g_SystemTime.u8Second = s;
    seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
  }
  EXPECT_EQ(model.calls, (std::vector<std::string>{"send 255 0 0 255 255"}));
  EXPECT_EQ(ctx.n, 6);  // two running slots, three ticks
  seq.OnTimer_(9);      // not running: the status is refreshed all the same
  seq.OnTimer_(500);
  EXPECT_EQ(ctx.n, 8);

  // A weekday programme's start stops the OFF programme, and the other way round.
  seq.StartSequence((u16)103, -1);
  EXPECT_EQ(off.m_u8State, SEQSTATE_IDLE);
  seq.StartSequence((u16)SEQSLOT_OFF, -1);
  EXPECT_EQ(S(103).m_u8State, SEQSTATE_IDLE);
  EXPECT_EQ(S(4).m_u8State, SEQSTATE_RUNNING);
}

// Links that form a cycle (a damaged state, or sequences that start each
// other) and a programme that starts itself end every call.
TEST_F(Sequencer, ChildCyclesAndSelfStartsEndEveryCall) {
  for (u16 s : {(u16)0, (u16)1, (u16)2}) {
    S(s).m_u8State = SEQSTATE_RUNNING;
    S(s).m_tLastTick = g_SystemTime;
    S(s).m_tStart = g_SystemTime;
  }
  auto link = [&] {
    S(0).m_u16Child = 1;
    S(1).m_u16Child = 2;
    S(2).m_u16Child = 0;
  };
  link();
  seq.StopSequence((u16)0);
  for (u16 s : {(u16)0, (u16)1, (u16)2}) EXPECT_EQ(S(s).m_u8State, SEQSTATE_PAUSED) << s;
  seq.ResetSequence((u16)0);
  for (u16 s : {(u16)0, (u16)1, (u16)2}) EXPECT_EQ(S(s).m_u8State, SEQSTATE_IDLE) << s;

  // The tick follows the links down to its depth bound and fires once.
  for (u16 s : {(u16)0, (u16)1, (u16)2}) S(s).m_u8State = SEQSTATE_RUNNING;
  link();
  S(2).bAddEntry(0, 5, 16, EVENT_SCENE, 0, false);
  seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
  EXPECT_EQ(model.calls, (std::vector<std::string>{"recall 5 16 255"}));

  // Two sequences that start each other at 0 s take turns, one at a time.
  S(10).bAddEntry(0, 11, 0, EVENT_SEQUENCE, 0, false);
  S(11).bAddEntry(0, 10, 0, EVENT_SEQUENCE, 0, false);
  const MTime t0 = tAt(2026, 3, 10, 0, 0, 0);
  vSetNow(t0);
  seq.StartSequence((u16)10, -1);
  for (u32 i = 0; i < 20; ++i) {
    vSetNow(t0 + dSeconds(i));
    seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
    int running = (S(10).m_u8State == SEQSTATE_RUNNING) + (S(11).m_u8State == SEQSTATE_RUNNING);
    EXPECT_GE(running, 1);
  }

  // A weekday programme whose due event starts itself restarts again and again.
  Sequence& p = S(99);
  p.m_i32Mode = 0;
  p.m_i32Length = 86399;
  p.bAddEntry(0, 99, 0, EVENT_SEQUENCE, 0, false);
  p.bAddEntry(-1, 3, 16, EVENT_SCENE, 0, false);
  seq.StartSequence((u16)99, -1);
  for (u32 i = 0; i < 20; ++i) {
    vSetNow(t0 + dSeconds(20 + i));
    seq.i64OnMessage(MFWMSG_TIMER, 1, 0);
  }
  EXPECT_EQ(p.m_u8State, SEQSTATE_RUNNING);
  EXPECT_EQ(p.m_u16Child, SEQ_NO_CHILD);
}

TEST_F(Sequencer, StatusTextsByStateModeAndFlags) {
  Sequence& s = S(3);
  model.active = 3;
  const MTime t0 = g_SystemTime;
  struct Case {
    u8 state;
    i32 mode, loops, pass;
    bool dated;
    u8 flags;
    const char* text;
  };
  const Case cases[] = {
      {SEQSTATE_RUNNING, 1, 0, 1, true, 6, "\n(01:02:03)\nLoop"},
      {SEQSTATE_RUNNING, 1, 5, 2, true, 6, "\n(01:02:03)\n2 / 5"},
      {SEQSTATE_RUNNING, 1, 5, 2, true, 2, "\n(01:02:03)\n"},
      {SEQSTATE_RUNNING, 1, 5, 2, true, 4, "2 / 5"},
      {SEQSTATE_RUNNING, 1, 5, 2, true, 0, ""},
      {SEQSTATE_RUNNING, 0, 0, 1, true, 6, "\nstarted\nLoop"},
      {SEQSTATE_RUNNING, 0, 0, 1, false, 6, "\n waiting for start\nLoop"},
      {SEQSTATE_PAUSED, 0, 0, 1, true, 6, "\n(paused)\nLoop"},
      {SEQSTATE_PAUSED, 1, 0, 1, true, 6, "\n(00:10:00 - paused)\nLoop"},
      {SEQSTATE_IDLE, 1, 0, 0, true, 6, ""},
  };
  for (const Case& c : cases) {
    s.m_u8State = c.state;
    s.m_i32Mode = c.mode;
    s.m_i32Loops = c.loops;
    s.m_i32Pass = c.pass;
    s.m_tStart = t0 - dSeconds(3723);
    if (!c.dated) s.m_tStart = MTime(tagMTIME{0, 0, 23, 0, 1, 0, 0});
    s.m_tStop = s.m_tStart + dSeconds(600);
    EXPECT_STREQ(reinterpret_cast<const char*>(seq.GetSequenceText(3, c.flags)), c.text);
    EXPECT_STREQ(reinterpret_cast<const char*>(seq.GetSequenceText(-1, c.flags)), c.text);
  }
  for (i32 n : {107, -2, 65535})
    EXPECT_STREQ(reinterpret_cast<const char*>(seq.GetSequenceText(n, 6)), "") << n;

  // Texts of the resources are used when their conversions fit the
  // arguments; any other text gives way to the built-in one.
  s.m_u8State = SEQSTATE_RUNNING;
  s.m_i32Mode = 1;
  s.m_i32Loops = 5;
  s.m_i32Pass = 1;
  s.m_tStart = t0 - dSeconds(3723);
  model.strings = {{702, "%s\nLauf %02d:%02d:%02d\n%s"}, {708, "%d von %d"}};
  EXPECT_STREQ(reinterpret_cast<const char*>(seq.GetSequenceText(3, 6)), "\nLauf 01:02:03\n1 von 5");
  model.strings = {{702, "%s %s %s %s %s"}, {708, "%d %s"}};
  EXPECT_STREQ(reinterpret_cast<const char*>(seq.GetSequenceText(3, 6)), "\n(01:02:03)\n1 / 5");
}
