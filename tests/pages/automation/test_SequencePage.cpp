// The sequence editor on the sequence sheet, touched through the real pen
// messages: items dragged from the selector onto the time line, events
// selected, dragged and edited after a long press (on the test's clock),
// the view scrolled and zoomed, and an edited sequence saved and then played
// by the sequencer with the events the page showed, as frames at the
// interface simulator. Leaving the sheet with an edited copy asks to save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "AppSimFixture.h"
#include "LPath.h"
#include "MSystemMgr.h"
#include "SequencePagesFixture.h"
#include "SequenceSelect.h"

namespace {

const char* const kGear = "gear A short=1 type=6\ngear B short=2 type=6\n";

class SequenceEditor : public SequencePagesTest {
 protected:
  // Slot 0-98 (or 99-105) reset, of that length and grid, with scene events.
  Sequence& Slot(int slot, i32 length = 3600, i32 grid = 60, std::initializer_list<i32> scenesAt = {}) {
    Sequence& s = *Data().ptGetSequenceSlot(slot);
    s.vReset();
    s.m_i32Mode = 1;
    s.m_i32Length = length;
    s.m_i32GridStep = grid;
    u8 target = 1;
    for (i32 t : scenesAt) s.bAddEntry(t, target++, 0, EVENT_SCENE, 0, false);
    return s;
  }
  // The page's selected event's time, -1 for none.
  static i32 Selected(SequencePage& p) {
    const EVENT* e = p.m_tWork.tFindEntryAtIndex(p.m_i32Selected);
    return e ? e->m_i32Time : -1;
  }
  bool ConfigSaved() {
    struct stat st;
    return stat((GetHomePath(0) + "ConfigData.bin").c_str(), &st) == 0;
  }
  // What went out on both buses since the last call.
  // What went out since the last call; the events go out paced, and are sent
  // to their end first.
  std::string Sent() {
    SendPacedToTheEnd(Data());
    const std::string a = Frames(0), b = Frames(1);
    Sim().vClearLog();
    return a == b ? a : "A[" + a + "] B[" + b + "]";
  }
};

TEST_F(SequenceEditor, AnEditedSavedSequenceRunsWithTheEventsThePageShowed) {
  StartWithSimulator(kGear);
  Data().m_i32SequenceMode = 1;
  Data().m_u16ActiveSequence = 2;
  std::snprintf(Data().m_au8UserSequenceName[2], APP_TEXT_FIELD, "Hall");
  Slot(2);
  SequencePage& page = Open();
  EXPECT_EQ(page.m_u16Slot, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.GetDlgItemText(SequencePage::ID_TITLE))),
            "SQ3: Hall");
  // Opening previews the selector's scene 0 on both buses.
  EXPECT_EQ(Sent(), "FF10");

  // Two steps on to scene 2 (each step previews), dropped at 30 s.
  TapCtrl(page, SequencePage::ID_SELECT_FORWARD);
  TapCtrl(page, SequencePage::ID_SELECT_FORWARD);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Sent(), "FF11 FF12");
  DropSelectorAt(30);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Selected(page), 30);
  // OFF (scene 16) dropped at 90 s switches everything off as its preview.
  for (int i = 0; i < 14; ++i) TapCtrl(page, SequencePage::ID_SELECT_FORWARD);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.m_tSelector.u16Number, 16);
  Sent();
  DropSelectorAt(90);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Sent(), "FE00 FE00");  // DIRECT ARC POWER 0, broadcast
  EXPECT_EQ(Events(page.m_tWork), "30:0/2 90:0/16");

  // A long press on the event at 30 s opens the editor: three seconds later,
  // fade index 1.
  Host().PenDown(X(30), IconY()).Wait(SequencePage::LONG_PRESS_MS + 100);
  WhenModal(EVENTWND_SCENE);
  for (int i = 0; i < 3; ++i) TapIdOf(EVENTWND_SCENE, EventWnd::ID_SECONDS_UP);
  TapIdOf(EVENTWND_SCENE, EventWnd::ID_FADE_UP);
  Host().Wait(60).Call([&] { SaveScreen("editor"); });
  TapIdOf(EVENTWND_SCENE, MDLG_OK);
  Host().PenUp(X(33), IconY());
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Events(page.m_tWork), "33:0/2 90:0/16");
  EXPECT_EQ(page.m_tWork.tFindEntry(33)->m_u8Value, 1);
  EXPECT_EQ(Selected(page), 33);
  Host().Run(3);
  SaveScreen("edited");
  // Nothing is stored before the page saves.
  EXPECT_EQ(Data().ptGetSequenceSlot(2)->i32GetNumberOfEntries(), 0);

  TapCtrl(page, SequencePage::ID_SAVE);
  WhenModal(SEQUENCESELECT_TEMPLATE);
  Host().Wait(60).Call([&] { SaveScreen("save"); });
  TapIdOf(SEQUENCESELECT_TEMPLATE, MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  Sequence& saved = *Data().ptGetSequenceSlot(2);
  EXPECT_EQ(Events(saved), "33:0/2 90:0/16");
  EXPECT_TRUE(saved == page.m_tWork);
  EXPECT_TRUE(ConfigSaved());

  // The sequencer plays what was saved.
  Sent();
  MTime t0 = g_SystemTime;
  t0.u8Hour = 10, t0.u8Minute = 0, t0.u8Second = 0;
  g_SystemTime = t0;
  Data().vStartSequence(2, -1);
  std::string played;
  for (int s = 0; s <= 95; ++s) {
    g_SystemTime = t0;
    g_SystemTime.u8Minute = static_cast<u8>(s / 60);
    g_SystemTime.u8Second = static_cast<u8>(s % 60);
    Data().m_tSequencer.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0);
    const std::string now = Sent();
    if (!now.empty()) played += "@" + std::to_string(s) + " " + now + "; ";
  }
  // Fade index 1 goes to DTR and is stored (sent twice) before GO TO SCENE
  // 2; OFF is the broadcast OFF command.
  EXPECT_EQ(played, "@33 A301 FF2E FF2E FF12; @90 FF00; ");
}

// Taps on three overlapping icons select the nearest first and then each
// next one; three seconds without a tap start a new hit test.
TEST_F(SequenceEditor, TapsCycleThroughOverlappingIconsUntilThreeSecondsPass) {
  Slot(0, 3600, 60, {30, 36, 39, 240});
  SequencePage& page = Open();
  std::vector<i32> selected;
  auto note = [&] { selected.push_back(Selected(page)); };
  Host().Tap(136, 200).Call(note).Tap(130, 190).Call(note).Tap(130, 190).Call(note).Tap(131, 195).Call(note);
  Host().Wait(SequencePage::CLICKS_MS + 200).Tap(136, 200).Call(note);
  // A tap beside every icon selects nothing.
  Host().Tap(400, 200).Call(note);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(selected, (std::vector<i32>{36, 39, 30, 36, 36, -1}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.GetDlgItemText(SequencePage::ID_ADD_EDIT))),
            " add to\ntimeline");
}

TEST_F(SequenceEditor, DropsAtTheEdgesOfTheSequence) {
  struct {
    const char* what;
    bool drag;  // an event dragged, else the selector's scene dropped
    i32 from, to;
    const char* events;
    i32 selected;
  } cases[] = {
      {"a new scene dropped at the length is added", false, 0, 300, "30:0/1 300:0/0", 300},
      {"a new scene dropped on an event selects it", false, 0, 30, "30:0/1", 30},
      {"an event dragged to the length stays", true, 30, 300, "30:0/1", 30},
      {"an event dragged within the sequence moves", true, 30, 150, "150:0/1", 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewHost();
    Slot(0, 300, 60, {30});
    SequencePage& page = Open();
    if (c.drag)
      DragEvent(c.from, c.to);
    else
      DropSelectorAt(c.to);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Events(page.m_tWork), c.events);
    EXPECT_EQ(Selected(page), c.selected);
    TearDown();
    SetUp();
  }
}

// The selection follows an event dragged past another one.
TEST_F(SequenceEditor, TheSelectionFollowsADraggedEvent) {
  Slot(0, 300, 60, {30, 60, 90});
  SequencePage& page = Open();
  DragEvent(30, 120);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Events(page.m_tWork), "60:0/2 90:0/3 120:0/1");
  EXPECT_EQ(page.m_i32Selected, 2);
  EXPECT_EQ(Selected(page), 120);
  // Delete removes the dragged event, not the one at its old list place.
  TapCtrl(page, SequencePage::ID_DELETE);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Events(page.m_tWork), "60:0/2 90:0/3");
  EXPECT_EQ(page.m_i32Selected, -1);
}

TEST_F(SequenceEditor, AddAndEditPutsTheEventAtTheFirstFreeSecond) {
  Slot(0, 300, 60, {0, 1, 2});
  SequencePage& page = Open();
  TapCtrl(page, SequencePage::ID_SELECT_BACK);  // OFF
  TapCtrl(page, SequencePage::ID_ADD_EDIT);
  WhenModal(EVENTWND_SCENE);
  TapIdOf(EVENTWND_SCENE, MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(Events(page.m_tWork), "0:0/1 1:0/2 2:0/3 3:0/16");
  EXPECT_EQ(Selected(page), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.GetDlgItemText(SequencePage::ID_ADD_EDIT))),
            "edit");
}

// The editor moves an event onto a taken time: it goes to the first free
// of +10, -10, +20 ... seconds; no event is lost.
TEST_F(SequenceEditor, AnEditedTimeThatIsTakenMovesTenSecondsOn) {
  struct {
    const char* what;
    std::initializer_list<i32> events;
    const char* after;
  } cases[] = {
      {"+10 is free", {60, 120}, "120:0/2 130:0/1"},
      {"+10 taken, -10 free", {60, 120, 130}, "110:0/1 120:0/2 130:0/3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewHost();
    Slot(0, 300, 60, c.events);
    SequencePage& page = Open();
    Host().Tap(X(60), IconY());
    TapCtrl(page, SequencePage::ID_ADD_EDIT);
    WhenModal(EVENTWND_SCENE);
    TapIdOf(EVENTWND_SCENE, EventWnd::ID_MINUTES_UP);
    TapIdOf(EVENTWND_SCENE, MDLG_OK);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_EQ(Events(page.m_tWork), c.after);
    EXPECT_EQ(page.m_tWork.tFindEntry(Selected(page))->m_u8Target, 1);
    TearDown();
    SetUp();
  }
}

TEST_F(SequenceEditor, ScrollingAndZoomingStayWithinTheSequence) {
  Slot(0, 3600, 60);
  SequencePage& page = Open();
  auto offset = [&] { return page.m_tView.i32Offset; };
  auto enabled = [&](int id) { return page.GetDlgItem(id)->IsWindowEnabled(); };
  EXPECT_FALSE(enabled(SequencePage::ID_TO_START));
  EXPECT_TRUE(enabled(SequencePage::ID_TO_END));
  TapCtrl(page, SequencePage::ID_TO_END);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(offset(), 3300);
  EXPECT_FALSE(enabled(SequencePage::ID_SCROLL_FORWARD));
  SaveScreen("end");
  // A repeat tick moves two units.
  page.i64SendMsg(MFWMSG_NOTIFY, NN_BUTTONREPEAT,
                  reinterpret_cast<i64>(page.GetDlgItem(SequencePage::ID_SCROLL_BACK)));
  EXPECT_EQ(offset(), 3180);
  page.i64SendMsg(MFWMSG_NOTIFY, NN_BUTTONREPEAT,
                  reinterpret_cast<i64>(page.GetDlgItem(SequencePage::ID_SCROLL_FORWARD)));
  page.i64SendMsg(MFWMSG_NOTIFY, NN_BUTTONREPEAT,
                  reinterpret_cast<i64>(page.GetDlgItem(SequencePage::ID_SCROLL_FORWARD)));
  EXPECT_EQ(offset(), 3300);
  TapCtrl(page, SequencePage::ID_TO_START);
  TapCtrl(page, SequencePage::ID_SCROLL_BACK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(offset(), 0);
  // Zooming: 60 s in to 12 s, twice stays 12 s; out by 60, 300, 600 to 900 s.
  TapCtrl(page, SequencePage::ID_ZOOM_IN);
  TapCtrl(page, SequencePage::ID_ZOOM_IN);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.m_tWork.m_i32GridStep, 12);
  EXPECT_EQ(page.GetDisplayedLength(), 60);
  SaveScreen("zoomed-in");
  for (int i = 0; i < 4; ++i) TapCtrl(page, SequencePage::ID_ZOOM_OUT);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.m_tWork.m_i32GridStep, 900);
}

TEST_F(SequenceEditor, TicksShowTimesOfDayForAProgrammeAndElapsedTimeForASequence) {
  struct {
    bool schedule;
    const char* first;
    const char* last;
  } cases[] = {{true, "12:00", "17:00"}, {false, "12:00", "17:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schedule ? "programme" : "sequence");
    NewHost();
    // The active SQ2 or SDL2 is opened.
    Sequence& s = Slot(c.schedule ? 100 : 1, 86400, 3600);
    s.m_i32Mode = c.schedule ? 0 : 1;
    s.m_i32StartTime = c.schedule ? 0 : 9 * 3600;  // a relative sequence ignores it
    s.m_i32ViewOffset = 43200;
    Data().m_i32SequenceMode = c.schedule ? 2 : 1;
    Data().m_u16ActiveSequence = 1;
    SequencePage& page = Open(c.schedule);
    char label[16];
    page.vTickLabel(0, label, sizeof label);
    EXPECT_STREQ(label, c.first);
    page.vTickLabel(5, label, sizeof label);
    EXPECT_STREQ(label, c.last);
    if (c.schedule) {
      // No timeline settings for a programme.
      EXPECT_FALSE(page.GetDlgItem(SequencePage::ID_SETTINGS)->IsWindowVisible());
      SaveScreen("programme");
    }
    TearDown();
    SetUp();
  }
}

TEST_F(SequenceEditor, TimelineSettingsSetLengthAndLoops) {
  Slot(0, 3600, 60);
  SequencePage& page = Open();
  TapCtrl(page, SequencePage::ID_SETTINGS);
  WhenModal(TIMELINEPAGE_TEMPLATE);
  TapIdOf(TIMELINEPAGE_TEMPLATE, TimelinePage::ID_DURATION_DOWN);
  TapIdOf(TIMELINEPAGE_TEMPLATE, TimelinePage::ID_LOOPS_UP);
  TapIdOf(TIMELINEPAGE_TEMPLATE, TimelinePage::ID_LOOPS_UP);
  TapIdOf(TIMELINEPAGE_TEMPLATE, MDLG_OK);
  ASSERT_TRUE(Host().RunScript());
  EXPECT_EQ(page.m_tWork.m_i32Length, 3540);
  EXPECT_EQ(page.m_tWork.m_i32Loops, 2);
  EXPECT_EQ(Data().ptGetSequenceSlot(0)->m_i32Length, 3600);
}

// Leaving through home or settings: unchanged leaves at once; an edited
// copy asks, and Cancel stays, No leaves without saving, Yes saves into the
// slot chosen.
TEST_F(SequenceEditor, LeavingAnEditedSequenceAsksToSave) {
  struct {
    const char* what;
    bool edit;
    int answer;  // the box's button, 0 no box
    i64 leave;
    const char* stored;
  } cases[] = {
      {"unchanged asks nothing", false, 0, 1, "60:0/1"},
      {"Cancel stays", true, PAGE_ANSWER_CANCEL, 0, "60:0/1"},
      {"No leaves without saving", true, PAGE_ANSWER_NO, 1, "60:0/1"},
      {"Yes saves", true, PAGE_ANSWER_YES, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewHost();
    Slot(0, 300, 60, {60});
    SequencePage& page = Open();
    if (c.edit) {
      Host().Tap(X(60), IconY());
      TapCtrl(page, SequencePage::ID_DELETE);
      ASSERT_TRUE(Host().RunScript());
    }
    bool asked = false;
    if (c.answer) {
      Host().When([] { return ptModalCtrl(PAGE_ANSWER_YES) != nullptr; }).Call([&] { asked = true; });
      Host().Wait(60).Call([&] {
        if (c.answer == PAGE_ANSWER_YES) SaveScreen("question");
      });
      TapId(c.answer);
      if (c.answer == PAGE_ANSWER_YES) {
        WhenModal(SEQUENCESELECT_TEMPLATE);
        TapIdOf(SEQUENCESELECT_TEMPLATE, MDLG_OK);
      }
    }
    Host().SetPassLimit(600);
    EXPECT_EQ(Sheet().i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, 5030), c.leave);
    EXPECT_FALSE(Host().PassLimitHit());
    EXPECT_EQ(asked, c.answer != 0);
    EXPECT_EQ(Events(*Data().ptGetSequenceSlot(0)), c.stored);
    TearDown();
    SetUp();
  }
}

}  // namespace
