// The system loop: time message, timers, pen routing, idle timeout, nested
// passes, registration and what a destroyed target leaves behind.
#include <cstdlib>
#include <ctime>
#include <memory>

#include "LHostTest.h"
#include "MfwProbe.h"

namespace {

// Drives the system manager pass by pass on a simulated clock and checks what its loop delivers,
// to whom and in which order. Probe windows and targets write their deliveries into a shared log,
// which the tests read back with LogOf and CountOf. A typical test sets up its state, drains the
// queue, clears the log, then posts a message or moves the clock and runs passes. Pass moves the
// clock 20 ms before each loop pass, while Drain delivers what is waiting without moving it. The
// fixture starts each test with one main window and an empty log.
time_t Utc(int y, int mo, int d, int h, int mi, int s) {
  struct tm tm = {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return timegm(&tm);
}

class SystemLoop : public MfwTest {
 protected:
  void SetUp() override {
    // Local time has to agree with Utc(), whose timegm knows no zone; otherwise the hour and day
    // borders in the mask cases would fall elsewhere. tzset makes the C library take over the new
    // value.
    setenv("TZ", "UTC", 1);
    tzset();
    MfwTest::SetUp();
    Make(m_main, &m_app, 0, 0, 799, 479);
    m_app.m_pMainWnd = &m_main;
    // Registering the main window leaves messages in the queue. They are delivered and forgotten
    // here, so the exact log sizes asserted later count only what the test itself causes.
    Drain();
    Log().clear();
  }
  ProbeWnd m_main;
};

TEST_F(SystemLoop, TheFirstPassSendsTheTimeMessageWithANonZeroMask) {
  theSystem.vResetForTest();
  theSystem.m_pApp = &m_app;
  Make(m_main, &m_app, 0, 0, 799, 479);
  hosttest::SetWallClock(Utc(2024, 6, 2, 12, 59, 59));
  Pass();
  std::vector<Delivery> t = LogOf(MFWMSG_TIMECHANGED);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].target, &m_main);
  EXPECT_NE(t[0].lParam, 0);
}

TEST_F(SystemLoop, TheTimeMaskNamesEveryUnitThatRolledOver) {
  struct Case {
    time_t before;
    i64 mask;
  };
  const Case cases[] = {
      {Utc(2024, 6, 2, 12, 30, 10), 0x01},  {Utc(2024, 6, 2, 12, 59, 59), 0x07},
      {Utc(2024, 6, 2, 23, 59, 59), 0x1F},  // Sunday to Monday
      {Utc(2024, 6, 30, 23, 59, 59), 0x3F}, {Utc(2024, 12, 31, 23, 59, 59), 0x7F},
  };
  // The pass at c.before makes that second the last one the loop has seen, and its own time
  // message is cleared away. One second later the mask shows the changes: 12:59:59 to 13:00:00
  // changes second, minute and hour, 1 + 2 + 4 = 0x07. Midnight adds 0x18, a new month 0x20 and a
  // new year 0x40.
  for (const Case& c : cases) {
    hosttest::SetWallClock(c.before);
    Pass();
    Log().clear();
    hosttest::SetWallClock(c.before + 1);
    Pass();
    std::vector<Delivery> t = LogOf(MFWMSG_TIMECHANGED);
    ASSERT_EQ(t.size(), 1u) << c.before;
    EXPECT_EQ(t[0].lParam, c.mask) << c.before;
  }
}

TEST_F(SystemLoop, TheTimeMessageComesOncePerSecond) {
  // This pass takes a time message that may still be due. The 150 passes then cover 3000 ms, which
  // crosses exactly three second borders wherever the clock stood.
  Pass();
  Log().clear();
  Pass(150);  // 3 s
  EXPECT_EQ(LogOf(MFWMSG_TIMECHANGED).size(), 3u);
}

TEST_F(SystemLoop, TimersFireInTheFirstPassAtOrAfterTheirDueTime) {
  ProbeTarget t;
  ASSERT_TRUE(t.bSetTimer(7, 50));
  ASSERT_TRUE(t.bSetTimer(8, 0));
  std::vector<int> fired7, fired8;
  // Passes run at 20, 40, 60 ms and so on. Timer 7 is due at 50 and fires at 60; its next period
  // counts from that pass, so it is due at 110 and fires at 120, then at 180. Counting from the
  // due time instead would give passes 3, 5 and 8. A period of 0 fires in each pass.
  for (int pass = 1; pass <= 9; ++pass) {
    Log().clear();
    Pass();
    for (const Delivery& d : LogOf(MFWMSG_TIMER)) (d.wParam == 7 ? fired7 : fired8).push_back(pass);
  }
  EXPECT_EQ(fired7, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(fired8, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Setting a running timer again restarts it; killing stops it.
  Pass(2);
  // Timer 7 last fired at 180 ms and now, at 220, would be due at 230. Setting it again moves that
  // to 270, so the passes at 240 and 260 bring only timer 8.
  ASSERT_TRUE(t.bSetTimer(7, 50));
  Log().clear();
  Pass(2);
  EXPECT_EQ(CountOf(&t, MFWMSG_TIMER), 2);  // only timer 8
  EXPECT_TRUE(t.bKillTimer(8));
  EXPECT_FALSE(t.bKillTimer(8));
  Log().clear();
  // This pass, at 280 ms, is the first one past the restarted due time of 270 ms.
  Pass();
  ASSERT_EQ(LogOf(MFWMSG_TIMER).size(), 1u);
  EXPECT_EQ(LogOf(MFWMSG_TIMER)[0].wParam, 7);
}

// How long the loop may sleep after a pass: until the first deadline, or a
// little later when more deadlines follow within 20 ms, so one pass serves
// them all.
TEST_F(SystemLoop, TheLoopSleepsUntilTheNextPassHasWork) {
  struct Case {
    const char* what;
    std::vector<u32> timers;  // periods, set right after a pass
    u32 idleTimeout;          // 0: off
    u32 msIntoSecond;         // where the wall clock stands in its second
    u32 maxMs;
    u32 want;
  };
  // The 20 ms count from the earliest deadline, not from one deadline to the next: 50, 60, 70, 80
  // gives 70, because 80 is 30 ms after the first. At 400 ms into a second the next one is 600 ms
  // away, and a timer at 610 still shares its pass. The idle time-out has to be exceeded, so 30
  // gives 31.
  const Case cases[] = {
      {"one timer", {50}, 0, 0, 1000, 50},
      {"the earliest timer", {250, 50, 100}, 0, 0, 1000, 50},
      {"timers 15 ms apart share a pass", {50, 65}, 0, 0, 1000, 65},
      {"timers 25 ms apart do not", {50, 75}, 0, 0, 1000, 50},
      {"a chain is served up to 20 ms after the first", {50, 60, 70, 80}, 0, 0, 1000, 70},
      {"a period of 0 fires in the next pass", {0, 50}, 0, 0, 1000, 0},
      {"the clock's next second", {}, 0, 400, 1000, 600},
      {"the second shares the pass of a timer due after it", {610}, 0, 400, 1000, 610},
      {"the idle time-out", {}, 30, 0, 1000, 31},
      {"at most the host's limit", {50}, 0, 0, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh manager, or the idle time-out and the last seen second of the
    // previous one would shift its result.
    theSystem.vResetForTest();
    theSystem.m_pApp = &m_app;
    hosttest::SetWallClock(Utc(2024, 6, 2, 12, 0, 0));
    hosttest::AdvanceMs(c.msIntoSecond);
    // Without this pass the time message would still be due and the answer would be 0. No time
    // passes between it and the question below, so the timer periods come out in full.
    Drain();  // the first pass: the time message
    ProbeTarget t;
    u16 id = 1;
    for (u32 period : c.timers) ASSERT_TRUE(t.bSetTimer(id++, period));
    if (c.idleTimeout) theSystem.SetIdleTimeOut(static_cast<int>(c.idleTimeout));
    EXPECT_EQ(theSystem.u32MsToNextPass(c.maxMs), c.want);
  }
}

TEST_F(SystemLoop, NoSleepWhileMessagesWaitOrTheSecondHasChanged) {
  ProbeTarget t;
  ASSERT_TRUE(t.bSetTimer(1, 50));
  Pass();
  EXPECT_GT(theSystem.u32MsToNextPass(1000), 0u);
  t.vPostMsg(1000, 0, 0);
  // A waiting message outranks the deadlines: the answer stays 0 until a pass has delivered it,
  // then counts towards the timer again.
  EXPECT_EQ(theSystem.u32MsToNextPass(1000), 0u);
  Drain();
  EXPECT_GT(theSystem.u32MsToNextPass(1000), 0u);
  // The wall clock moved on (set, or the pass came late): the time message is due.
  hosttest::SetWallClock(Utc(2024, 6, 2, 12, 0, 5));
  EXPECT_EQ(theSystem.u32MsToNextPass(1000), 0u);
  Drain();
  EXPECT_GT(theSystem.u32MsToNextPass(1000), 0u);
  t.bKillTimer(1);
}

// A host that sleeps for what the loop asks and then runs one pass: the
// timers keep their periods and the time message its second, with far fewer
// passes than one every 20 ms.
TEST_F(SystemLoop, PassesRunOnlyWhenDueKeepTimersAndTheClockOnTime) {
  hosttest::SetWallClock(Utc(2024, 6, 2, 12, 0, 0));
  hosttest::AdvanceMs(310);  // the clock's seconds come at 690 and 1690 ms
  Drain();
  Log().clear();
  ProbeTarget t;
  ASSERT_TRUE(t.bSetTimer(1, 50));
  ASSERT_TRUE(t.bSetTimer(2, 250));
  const u32 start = SysGetTicks();
  std::vector<u32> fired1, fired2, seconds;
  int passes = 0;
  while (SysGetTickDiff(start) < 2000) {
    // At 650 ms the next deadlines are the clock's second at 690 and timer 1 at 700. They lie
    // within 20 ms, so the answer is 50 and one pass at 700 serves both.
    const u32 ms = theSystem.u32MsToNextPass(1000);
    // With an answer of 0 the clock would stand still and this loop would not end, so the test
    // stops here instead.
    ASSERT_GT(ms, 0u);
    hosttest::AdvanceMs(ms);
    Log().clear();
    theSystem.DoSystemLoop();
    ++passes;
    const u32 now = SysGetTickDiff(start);
    for (const Delivery& d : LogOf(MFWMSG_TIMER)) (d.wParam == 1 ? fired1 : fired2).push_back(now);
    if (!LogOf(MFWMSG_TIMECHANGED).empty()) seconds.push_back(now);
  }
  // The seconds are served 10 ms late by the pass of the 50 ms timer.
  std::vector<u32> want1;
  for (u32 at = 50; at <= 2000; at += 50) want1.push_back(at);
  EXPECT_EQ(fired1, want1);
  EXPECT_EQ(fired2, (std::vector<u32>{250, 500, 750, 1000, 1250, 1500, 1750, 2000}));
  EXPECT_EQ(seconds, (std::vector<u32>{700, 1700}));
  // Timer 2's deadlines are multiples of 50 ms too and the seconds join timer 1's passes, so 2000
  // / 50 = 40 passes are enough.
  EXPECT_EQ(passes, 40);
  t.bKillTimer(1);
  t.bKillTimer(2);
}

TEST_F(SystemLoop, TheTimerTableHoldsSixtyFiveEntries) {
  ProbeTarget t, u;
  // An entry belongs to a target and an id together. Once t fills the table, u cannot set its
  // timer 1 although t's id 1 exists, while t may still change its own id 64. Killing one entry
  // makes room for u. An unknown timer reports the period 0xFFFFFFFF, which cannot be confused
  // with a valid 0.
  for (u16 id = 0; id < 65; ++id) ASSERT_TRUE(t.bSetTimer(id, 100)) << id;
  EXPECT_FALSE(u.bSetTimer(1, 100));
  EXPECT_TRUE(t.bSetTimer(64, 30));  // an existing entry is reused
  EXPECT_EQ(t.u32GetTimerPeriod(64), 30u);
  EXPECT_EQ(t.u32GetTimerPeriod(99), 0xFFFFFFFFu);
  EXPECT_TRUE(t.bKillTimer(3));
  EXPECT_TRUE(u.bSetTimer(1, 100));
}

struct PenCase {
  const char* name;
  bool modal;    // a dialog over the main window is system-modal
  bool capture;  // the list window has the capture
  bool handled;  // the hit window answers the press
  // Bit 1 keeps the press silent and bit 2 leaves the backlight alone, so 3 does both. 64, the
  // value of MFW_PEN_TOUCH, does neither.
  u16 wParam;
  int x, y;
  int receiver;  // 0 none, 1 main, 2 dialog, 3 list
  // The expected click sounds: 1 when the window handles the press, 2 when it does not, and none
  // when no window is hit or the click is suppressed.
  std::vector<int> sounds;
  int backlightOns;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of PenCase. Failures then show the case name instead of raw bytes.
void PrintTo(const PenCase& c, std::ostream* os) { *os << c.name; }

class PenRouting : public SystemLoop, public ::testing::WithParamInterface<PenCase> {};

TEST_P(PenRouting, PressGoesToTheRightWindowAndClicksAsHandled) {
  const PenCase& c = GetParam();
  ProbeWnd dialog, list;
  Make(dialog, &m_main, 100, 100, 200, 200);
  Make(list, &m_main, 600, 300, 100, 100);
  // The main window lies under everything; an empty strip at the bottom
  // stays outside every window.
  m_main.MoveWindow(0, 0, 799, 400, false);
  // The order matches the numbers in PenCase::receiver; index 0 stands for no window and is
  // skipped below.
  ProbeWnd* windows[] = {nullptr, &m_main, &dialog, &list};
  for (ProbeWnd* w : windows)
    if (w) w->m_bHandlePen = c.handled;
  if (c.modal) theSystem.SetSysModal(&dialog);
  if (c.capture) theSystem.m_pCaptureWnd = &list;
  Drain();
  Log().clear();
  MfwPostMessage(MFWMSG_PENDOWN, c.wParam, Pos(c.x, c.y));
  Drain();
  std::vector<Delivery> downs = LogOf(MFWMSG_PENDOWN);
  if (c.receiver == 0) {
    EXPECT_TRUE(downs.empty());
  } else {
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].target, windows[c.receiver]);
    EXPECT_EQ(theSystem.GetFocus(), windows[c.receiver]);
  }
  EXPECT_EQ(m_clicks.m_sounds, c.sounds);
  // Only zero or non-zero counts in backlightOns, since the probe tells whether the backlight was
  // woken, not how often.
  EXPECT_EQ(BacklightWoken(), c.backlightOns != 0);
}

// The dialog spans 100 to 300 both ways and its right and bottom edges count as inside, so (300,
// 300) hits it. (150, 150) lies in the dialog too, yet the capture sends it to the list. With a
// modal dialog a press beside it reaches nobody and makes no sound, but still wakes the backlight.
// The last argument builds the test names, which must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, PenRouting,
    ::testing::Values(PenCase{"NoWindowHit", false, false, true, 64, 400, 450, 0, {}, 1},
                      PenCase{"MainUnhandled", false, false, false, 64, 50, 50, 1, {2}, 1},
                      PenCase{"MainHandled", false, false, true, 64, 50, 50, 1, {1}, 1},
                      PenCase{"DialogEdgeIsInside", false, false, true, 64, 300, 300, 2, {1}, 1},
                      PenCase{"ModalBesideTheDialog", true, false, true, 64, 50, 50, 0, {}, 1},
                      PenCase{"ModalInsideTheDialog", true, false, true, 64, 150, 150, 2, {1}, 1},
                      PenCase{"NoClickNoWake", false, false, true, 3, 50, 50, 1, {}, 0},
                      PenCase{"NoClickOnly", false, false, true, 1, 50, 50, 1, {}, 1},
                      PenCase{"NoWakeOnly", false, false, false, 2, 50, 50, 1, {2}, 0},
                      PenCase{"CaptureOutsideItsRectangle", false, true, true, 64, 150, 150, 3, {1}, 1}),
    [](const ::testing::TestParamInfo<PenCase>& i) { return std::string(i.param.name); });

TEST_F(SystemLoop, APressOnNoWindowTakesTheFocusAway) {
  ProbeWnd child;
  Make(child, &m_main, 10, 10, 50, 50);
  m_main.MoveWindow(0, 0, 799, 400, false);
  theSystem.SetFocus(&child);
  Drain();
  Log().clear();
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(400, 450));
  Drain();
  // Exactly one entry proves that no window saw the press itself. The last field of the focus
  // message is 0 because no window gains the focus.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], (Delivery{&child, MFWMSG_KILLFOCUS, 0, 0}));
  EXPECT_EQ(theSystem.GetFocus(), nullptr);
}

TEST_F(SystemLoop, FocusMessagesNameTheOtherWindow) {
  ProbeWnd a, b;
  Make(a, &m_main, 10, 10, 50, 50);
  Make(b, &m_main, 100, 10, 50, 50);
  theSystem.SetFocus(&a);
  Drain();
  Log().clear();
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(120, 20));
  MfwPostMessage(MFWMSG_PENMOVE, MFW_PEN_TOUCH, Pos(121, 21));
  MfwPostMessage(MFWMSG_PENUP, MFW_PEN_TOUCH, Pos(122, 22));
  MfwPostMessage(MFWMSG_CHAR, 1, 'x');
  Drain();
  // The last field of each focus message holds the other window: the one gaining the focus for
  // KILLFOCUS, the one losing it for SETFOCUS. Both arrive before the press that caused them.
  const std::vector<Delivery> want = {
      {&a, MFWMSG_KILLFOCUS, 0, reinterpret_cast<i64>(&b)},
      {&b, MFWMSG_SETFOCUS, 0, reinterpret_cast<i64>(&a)},
      {&b, MFWMSG_PENDOWN, 64, Pos(120, 20)},
      {&b, MFWMSG_PENMOVE, 64, Pos(121, 21)},
      {&b, MFWMSG_PENUP, 64, Pos(122, 22)},
      {&b, MFWMSG_CHAR, 1, 'x'},
      // A window that does not take the key hands it to the window holding it.
      {&m_main, MFWMSG_CHAR, 1, 'x'},
  };
  std::vector<Delivery> got;
  for (const Delivery& d : Log())
    if (d.code != MFWMSG_NOTIFY) got.push_back(d);
  EXPECT_EQ(got, want);
}

TEST_F(SystemLoop, TheIdleTimeoutComesOncePerIdlePeriod) {
  theSystem.SetIdleTimeOut(120000);
  auto idles = [&] { return CountOf(&m_app, MFWMSG_IDLETIMEOUT); };
  Pass(6000);  // 120,000 ms: not yet more than the timeout
  EXPECT_EQ(idles(), 0);
  Pass();
  EXPECT_EQ(idles(), 1);
  Pass(10000);
  EXPECT_EQ(idles(), 1);
  MfwPostMessage(MFWMSG_CHAR, 1, 'a');  // input re-arms it
  // The first of these passes delivers the key and restarts the idle period. The other 6000 make
  // exactly 120,000 ms, which is not yet more than the time-out; the next pass is.
  Pass(6001);
  EXPECT_EQ(idles(), 1);
  Pass();
  EXPECT_EQ(idles(), 2);
}

TEST_F(SystemLoop, TheIdleTimeoutSurvivesTheTickWrap) {
  // The tick reaches its maximum after 3000 passes and wraps in the next one. Idle time has to be
  // an unsigned difference: a deadline kept as start + 120000 would wrap to 59999 and look long
  // past at once.
  hosttest::SetTickMs(0xFFFFFFFFu - 60000);
  theSystem.SetIdleTimeOut(120000);
  Pass(3000);
  EXPECT_EQ(CountOf(&m_app, MFWMSG_IDLETIMEOUT), 0);
  Pass(3001);
  EXPECT_EQ(CountOf(&m_app, MFWMSG_IDLETIMEOUT), 1);
}

// A window that runs nested passes on message 1000 until message 1001 arrives.
class ModalWnd : public ProbeWnd {
 public:
  bool m_bDone = false;
  i64 OnUserMessage(u16 msg, u16, i64) override {
    if (msg == 1000) {
      vPostMsg(1001, 0, 0);
      // The limit of 100 passes ends the test with a failure, not a hang, should message 1001 not
      // arrive.
      for (int i = 0; i < 100 && !m_bDone; ++i) theSystem.DoSystemLoop();
      Log().push_back({this, 1999, 0, 0});  // nested loop ended
    } else if (msg == 1001) {
      m_bDone = true;
    }
    return 0;
  }
};

TEST_F(SystemLoop, NestedPassesDeliverWhatIsPostedAndTheOuterPassGoesOnWithTheRest) {
  ModalWnd w;
  ProbeTarget other;
  Make(w, &m_main, 10, 10, 50, 50);
  Drain();
  Log().clear();
  w.vPostMsg(1000, 0, 0);
  other.vPostMsg(1002, 0, 0);
  Pass();
  std::vector<u16> order;
  for (const Delivery& d : Log())
    if (d.code >= 1000) order.push_back(d.code);
  // 1002 was waiting before the nested loop began: the inner passes take it.
  EXPECT_EQ(order, (std::vector<u16>{1000, 1002, 1001, 1999}));
  EXPECT_TRUE(w.m_bDone);
}

TEST_F(SystemLoop, DestroyingADialogWhoseControlHasTheFocusGivesItToTheDialogsParent) {
  ProbeWnd dialog, control;
  Make(dialog, &m_main, 100, 100, 200, 200);
  Make(control, &dialog, 110, 110, 50, 20);
  theSystem.SetFocus(&control);
  // The control goes down with its dialog, so the focus must skip both and land on the main
  // window.
  dialog.DestroyWindow();
  EXPECT_EQ(theSystem.GetFocus(), &m_main);
  EXPECT_FALSE(theSystem.m_WndList.IsWindowInList(&control));
}

TEST_F(SystemLoop, ADestroyedTargetsTimersAndMessagesAreNeverDelivered) {
  {
    ProbeTarget t;
    // With a period of 0 an entry left behind would fire in the very next pass, so the three
    // passes below would show it.
    t.bSetTimer(1, 0);
    t.vPostMsg(1000, 0, 0);
    ProbeWnd w;  // dies without DestroyWindow: taken out quietly
    Make(w, &m_main, 10, 10, 50, 50);
    w.bSetTimer(2, 0);
    w.vPostMsg(1000, 0, 0);
    theSystem.SetFocus(&w);
  }
  EXPECT_EQ(theSystem.GetFocus(), nullptr);
  Log().clear();
  Pass(3);
  for (const Delivery& d : Log()) EXPECT_TRUE(d.target == &m_main || d.target == &m_app) << d.code;
  // The hit test no longer finds the dead window.
  MfwPostMessage(MFWMSG_PENDOWN, MFW_PEN_TOUCH, Pos(20, 20));
  Drain();
  EXPECT_EQ(CountOf(&m_main, MFWMSG_PENDOWN), 1);
  // Both destructors must have freed their slots; a pointer left in the table would point to a
  // dead object.
  for (const tagMTIMER& e : m_Timer) EXPECT_EQ(e.pTarget, nullptr);
}

TEST_F(SystemLoop, TimersOutliveDestroyAndCreateOfALiveWindow) {
  ProbeWnd w;
  Make(w, &m_main, 10, 10, 50, 50);
  w.bSetTimer(5, 0);
  w.DestroyWindow();
  Log().clear();
  // DestroyWindow leaves the timer entry in place. Only delivery stops while the window is out of
  // the tree, which is why the timer fires again after Make without another bSetTimer.
  Pass();
  EXPECT_EQ(CountOf(&w, MFWMSG_TIMER), 0);  // out of the tree: dropped
  Make(w, &m_main, 10, 10, 50, 50);
  Log().clear();
  Pass();
  EXPECT_EQ(CountOf(&w, MFWMSG_TIMER), 1);
}

TEST_F(SystemLoop, RegistrationQueuesShowAndSendsCreate) {
  ProbeWnd w;
  Make(w, &m_main, 10, 10, 50, 50);
  // CREATE is in the log before any pass has run, so it was sent directly, while SHOW waits in the
  // queue for Drain. An application's CREATE and DESTROY are both posted.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].code, MFWMSG_CREATE);
  Drain();
  EXPECT_EQ(CountOf(&w, MFWMSG_SHOW), 1);
  TestApp app;
  Log().clear();
  app.bInitApplication(nullptr);
  EXPECT_TRUE(Log().empty());  // posted, not sent
  Drain();
  EXPECT_EQ(CountOf(&app, MFWMSG_CREATE), 1);
  app.bExitApplication();
  Drain();
  EXPECT_EQ(CountOf(&app, MFWMSG_DESTROY), 1);
}

TEST_F(SystemLoop, TheSystemModalStackHoldsTwentyWindows) {
  ProbeWnd w[21];
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(theSystem.SetSysModal(&w[i])) << i;
  // A refused window leaves the stack as it was: w[19] stays on top, and the releases below
  // uncover the windows in reverse order until none is left.
  EXPECT_FALSE(theSystem.SetSysModal(&w[20]));
  EXPECT_EQ(theSystem.GetSysModalWnd(), &w[19]);
  for (int i = 19; i >= 0; --i) {
    EXPECT_EQ(theSystem.GetSysModalWnd(), &w[i]);
    theSystem.ReleaseSysModal();
  }
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);
}

TEST_F(SystemLoop, UnknownSystemMessagesGoToTheMainWindowAndTheLoopCallsTheAppsIdle) {
  MfwPostMessage(1234, 5, 6);
  MfwPostMessage(MFWMSG_CLIPRESET, 0, 0);
  const int before = m_app.m_iIdleCalls;
  Drain();
  // The single entry also shows that CLIPRESET is not passed on to the main window as the unknown
  // 1234 is.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], (Delivery{&m_main, 1234, 5, 6}));
  EXPECT_EQ(m_app.m_iIdleCalls, before + 1);
}

int g_idleResult = 1;
int FakeIdle() { return g_idleResult; }

TEST_F(SystemLoop, AClosedWindowStopsTheLoopAfterTheLastDrain) {
  // An idle hook returning 0 makes DoSystemLoop return false, but the message posted before is
  // still delivered in that same pass.
  vSetHWOnIdleHook(&FakeIdle);
  m_main.vPostMsg(1000, 0, 0);
  g_idleResult = 0;
  EXPECT_FALSE(theSystem.DoSystemLoop());
  EXPECT_EQ(CountOf(&m_main, 1000), 1);
  // The hook is global and would stop the loop in later tests, so it is taken out again.
  vSetHWOnIdleHook(nullptr);
  g_idleResult = 1;
}

}  // namespace
