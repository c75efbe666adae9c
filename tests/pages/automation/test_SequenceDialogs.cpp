// The event editor, the timeline settings and the sequence chooser, each run
// modally from its compiled template and tapped through the real pen
// messages: what the fields show and what the caller reads back after OK.
#include <gtest/gtest.h>

#include <string>

#include "EventWnd.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "SequencePagesFixture.h"
#include "SequenceSelect.h"
#include "TimelinePage.h"

namespace {

// Each test queues its taps and reads on the host first and then calls RunPage, which opens the
// dialog, lets the queued steps act on it and returns the id that closed it. The queued lambdas
// hold references to the test's locals, so those must outlive the RunPage call.
class SequenceDialogs : public SequencePagesTest {
 protected:
  // The text is read through the control's parent dialog, because GetDlgItemText belongs to the
  // dialog. A control that isn't up yields the same empty string as an empty field, so callers
  // first wait until the dialog is open.
  static std::string Text(int id) {
    MWnd* w = ptModalCtrl(id);
    MDialogTmplWnd* dlg = w ? static_cast<MDialogTmplWnd*>(w->m_pParent) : nullptr;
    const u8* t = dlg ? dlg->GetDlgItemText(id) : nullptr;
    return t ? reinterpret_cast<const char*>(t) : "";
  }
  // Types the digits of v on the numeric pad once it is up and confirms.
  void TypeOnPad(int v) {
    // Without this wait the digit taps would be due before the pad exists. The digits go in from
    // the left, so 16 taps 1 and then 6. v must not be negative, since a minus sign would give an
    // id below MNUMPAD_ID_DIGIT0.
    WhenModal(MNUMPAD_TEMPLATE);
    for (char ch : std::to_string(v)) TapIdOf(MNUMPAD_TEMPLATE, MNUMPAD_ID_DIGIT0 + (ch - '0'));
    TapIdOf(MNUMPAD_TEMPLATE, MDLG_OK);
  }
};

// The arrows clamp to 0 and m_i32MaxTime instead of wrapping. An hour added to 3590 would be 7190
// and ends at 3600; a minute taken from 30 would be -30 and ends at 0, where the second tap leaves
// it.
TEST_F(SequenceDialogs, TheArrowsKeepTheTimeWithinTheSequence) {
  struct {
    const char* what;
    i32 time;
    int button;
    int taps;
    i32 to;
  } cases[] = {
      {"seconds up", 3590, EventWnd::ID_SECONDS_UP, 1, 3591},
      {"hours up stops at the length", 3590, EventWnd::ID_HOURS_UP, 1, 3600},
      {"minutes down stops at 0", 30, EventWnd::ID_MINUTES_DOWN, 2, 0},
      {"minutes up", 0, EventWnd::ID_MINUTES_UP, 3, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewHost();
    EventWnd dlg;
    dlg.m_i32Time = c.time;
    dlg.m_i32MaxTime = 3600;
    for (int i = 0; i < c.taps; ++i) TapId(c.button);
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, EVENTWND_SCENE), MDLG_OK);
    EXPECT_EQ(dlg.m_i32Time, c.to);
  }
}

// The clock fields show time plus offset: 3000 + 25200 = 28200 s, which is 07:50:00. With
// numbering from one, target 4 reads 5. The fade runs from 15 (90 s) through a "-" entry and then
// to 0.
TEST_F(SequenceDialogs, FieldsShowTheTimeTheTargetAndTheFade) {
  Data().m_u32NumberingFromOne = 1;
  EventWnd dlg;
  dlg.m_i32Time = 3000;
  dlg.m_i32TimeOffset = 7 * 3600;  // a time-of-day sequence from 07:00
  dlg.m_i32MaxTime = 3600;
  dlg.m_u32Target = 4;
  dlg.m_u8Fade = 15;
  std::string seen[6];
  // The fields can be read only once the dialog is up, so the first read waits for the fade
  // control to appear.
  Host().When([&] { return ptModalCtrl(EventWnd::ID_FADE) != nullptr; }).Call([&] {
    seen[0] = Text(EventWnd::ID_HOURS) + ":" + Text(EventWnd::ID_MINUTES) + ":" + Text(EventWnd::ID_SECONDS);
    seen[1] = Text(EventWnd::ID_TARGET);
    seen[2] = Text(EventWnd::ID_FADE);
  });
  Host().Wait(60).Call([&] { SaveScreen("scene"); });
  TapId(EventWnd::ID_FADE_UP);
  Host().Call([&] { seen[3] = Text(EventWnd::ID_FADE); });
  TapId(EventWnd::ID_FADE_UP);
  Host().Call([&] { seen[4] = Text(EventWnd::ID_FADE); });
  // The pad takes the number as shown: 5 is target 4 again.
  TapId(EventWnd::ID_TARGET);
  TypeOnPad(5);
  Host().Call([&] { seen[5] = Text(EventWnd::ID_TARGET); });
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(dlg, EVENTWND_SCENE), MDLG_OK);
  EXPECT_EQ(seen[0], "07:50:00");
  EXPECT_EQ(seen[1], "5");
  EXPECT_EQ(seen[2], "90 s");
  EXPECT_EQ(seen[3], "-");
  EXPECT_EQ(seen[4], "0 s");
  EXPECT_EQ(seen[5], "5");
  EXPECT_EQ(dlg.m_u32Target, 4u);
  EXPECT_EQ(dlg.m_u8Fade, 0);
}

// A typed field replaces just its own part of the time, and the sum is then limited. Hour 5 on
// 00:50:00 makes 21000 s, cut to 3600, while minute 10 makes 600. A number outside the field's own
// range changes nothing. Here the typed scene number is the target itself, so 12 gives 12.
TEST_F(SequenceDialogs, TypedTimesAndTargetsStayInRange) {
  struct {
    const char* what;
    int field;
    int typed;
    i32 time;
    u32 target;
  } cases[] = {
      // 00:50:00 of a one-hour sequence: hour 5 would lie beyond the end.
      {"hours beyond the length end at the length", EventWnd::ID_HOURS, 5, 3600, 3},
      {"minutes move within the hour", EventWnd::ID_MINUTES, 10, 600, 3},
      {"an hour of 24 is refused", EventWnd::ID_HOURS, 24, 3000, 3},
      {"a scene above 15 is refused", EventWnd::ID_TARGET, 16, 3000, 3},
      {"a valid scene is taken", EventWnd::ID_TARGET, 12, 3000, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NewHost();
    EventWnd dlg;
    dlg.m_i32Time = 3000;
    dlg.m_i32MaxTime = 3600;
    dlg.m_u32Target = 3;
    TapId(c.field);
    TypeOnPad(c.typed);
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, EVENTWND_SCENE), MDLG_OK);
    EXPECT_EQ(dlg.m_i32Time, c.time);
    EXPECT_EQ(dlg.m_u32Target, c.target);
  }
}

// Slots count from 0 to 98. Up from 98 gives 0, then two steps down go through 98 to 97.
TEST_F(SequenceDialogs, SequenceTargetsCycleOverTheNinetyNineSlots) {
  EventWnd dlg;
  dlg.m_bSequence = 1;
  dlg.m_u32Target = 98;
  dlg.m_i32MaxTime = 60;
  TapId(EventWnd::ID_TARGET_UP);
  Host().Call([&] { EXPECT_EQ(dlg.m_u32Target, 0u); });
  TapId(EventWnd::ID_TARGET_DOWN);
  TapId(EventWnd::ID_TARGET_DOWN);
  Host().Call([&] { SaveScreen("sequence"); });
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(dlg, EVENTWND_SEQUENCE), MDLG_OK);
  EXPECT_EQ(dlg.m_u32Target, 97u);
}

// The start is 23:58. One step up shows 23:59, and the next shows 00:00 while the stored length
// becomes TIMELINE_MIN_LENGTH, not zero. The loops go from 5 to 6 and then to the "Loop" entry,
// and one step down returns to 6.
TEST_F(SequenceDialogs, TheDurationWrapsAroundTheClockAndTheLoopsRoundSeven) {
  TimelinePage dlg;
  dlg.m_i32Length = 23 * 3600 + 58 * 60;
  dlg.m_i32Loops = 5;
  std::string seen[4];
  TapId(TimelinePage::ID_DURATION_UP);
  Host().Call([&] { seen[0] = Text(TimelinePage::ID_DURATION); });
  TapId(TimelinePage::ID_DURATION_UP);
  Host().Call([&] {
    seen[1] = Text(TimelinePage::ID_DURATION);
    EXPECT_EQ(dlg.m_i32Length, TIMELINE_MIN_LENGTH);
  });
  TapId(TimelinePage::ID_LOOPS_UP);
  Host().Call([&] { seen[2] = Text(TimelinePage::ID_LOOPS); });
  TapId(TimelinePage::ID_LOOPS_UP);
  Host().Call([&] {
    seen[3] = Text(TimelinePage::ID_LOOPS);
    SaveScreen();
  });
  TapId(TimelinePage::ID_LOOPS_DOWN);
  TapId(MDLG_OK);
  EXPECT_EQ(RunPage(dlg, TIMELINEPAGE_TEMPLATE), MDLG_OK);
  EXPECT_EQ(seen[0], "23:59");
  EXPECT_EQ(seen[1], "00:00");
  EXPECT_EQ(seen[2], "6");
  EXPECT_EQ(seen[3], "Loop");
  EXPECT_EQ(dlg.m_i32Loops, 6);
  EXPECT_EQ(dlg.m_i32Length, TIMELINE_MIN_LENGTH);
}

TEST_F(SequenceDialogs, TheChooserNumbersTheKindsOnOffer) {
  // Emptied names leave just the number and the line break in the expected texts.
  for (auto& n : Data().m_au8UserSequenceName) n[0] = 0;
  for (auto& n : Data().m_au8WeekdayProgramName) n[0] = 0;
  char text[256];
  // The index counts through the kinds on offer in a fixed order. With sequences offered, 0 to 98
  // are SQ1 to SQ99, 99 to 105 are SDL1 to SDL7, and the plans follow from 106, so 108 is SDLL3.
  // Without sequences the programmes start at 0 and the first plan is 7. An index whose kind isn't
  // offered gives an empty text.
  struct {
    u16 index;
    bool schedules, sequences, plan;
    const char* shown;
  } entries[] = {
      {0, false, true, false, "SQ1:\n"},
      {98, false, true, false, "SQ99:\n"},
      {99, false, true, false, ""},
      {99, true, true, true, "SDL1:\n"},
      {105, true, true, true, "SDL7:\n"},
      {106, true, true, true, "SDLL1 :\nSchedule list (SDLL)"},
      {108, true, true, true, "SDLL3 :\nSchedule list (SDLL)"},
      {0, true, false, false, "SDL1:\n"},
      {7, true, false, true, "SDLL1 :\nSchedule list (SDLL)"},
  };
  for (const auto& e : entries) {
    // The filler tells a text that was written as empty, as for index 99 with sequences alone,
    // from one that was not written.
    std::snprintf(text, sizeof text, "untouched");
    SequenceSelect::GetSequenceString(text, sizeof text, e.index, e.schedules, e.sequences, e.plan);
    EXPECT_EQ(std::string(text), e.shown) << e.index;
  }
  // 65535 leaves the last text as it was.
  SequenceSelect::GetSequenceString(text, sizeof text, 65535, true, true, true);
  EXPECT_EQ(std::string(text), "SDLL1 :\nSchedule list (SDLL)");

  // A tap moves one entry and a repeat tick five, both wrapping at the number of entries. From
  // index 96 the tick reaches 101, and 101 - 99 = 2, which is SQ3. With all kinds there are 99 + 7
  // + 1 = 107 entries, so 106 is the last.
  struct {
    const char* what;
    bool schedules, plan;
    u16 from;
    int button;
    bool repeat;
    u16 to;
  } steps[] = {
      {"SQ99 forward wraps to SQ1", false, false, 98, SequenceSelect::ID_FORWARD, false, 0},
      {"SQ1 back wraps to SQ99", false, false, 0, SequenceSelect::ID_BACK, false, 98},
      {"a repeat tick from SQ97 gives SQ3", false, false, 96, SequenceSelect::ID_FORWARD, true, 2},
      {"all kinds: the plan wraps to SQ1", true, true, 106, SequenceSelect::ID_FORWARD, false, 0},
      {"all kinds: SQ1 back is the plan", true, true, 0, SequenceSelect::ID_BACK, false, 106},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    NewHost();
    SequenceSelect dlg;
    dlg.m_bSchedules = s.schedules;
    dlg.m_bPlan = s.plan;
    dlg.m_u16Index = s.from;
    if (s.repeat) {
      Host().When([] { return ptModalCtrl(SequenceSelect::ID_FORWARD) != nullptr; }).Call([&] {
        // The repeat notification is sent directly, with the button's window as its parameter.
        // That window exists only while the dialog is open, so it is looked up inside the queued
        // call.
        dlg.i64SendMsg(MFWMSG_NOTIFY, NN_BUTTONREPEAT, reinterpret_cast<i64>(ptModalCtrl(s.button)));
      });
    } else {
      TapId(s.button);
    }
    TapId(MDLG_OK);
    EXPECT_EQ(RunPage(dlg, SEQUENCESELECT_TEMPLATE), MDLG_OK);
    EXPECT_EQ(dlg.m_u16Index, s.to);
  }
}

TEST_F(SequenceDialogs, TheChooserShowsItsCaptionAndNames) {
  std::snprintf(Data().m_au8UserSequenceName[4], APP_TEXT_FIELD, "Evening");
  SequenceSelect dlg;
  dlg.m_u8CaptionMode = SequenceSelect::CAPTION_SAVE;
  dlg.m_u16Index = 4;
  std::string shown;
  Host().When([] { return ptModalCtrl(SequenceSelect::ID_TEXT) != nullptr; }).Call([&] {
    shown = Text(SequenceSelect::ID_TEXT);
  });
  Host().Wait(60).Call([&] { SaveScreen(); });
  TapId(MDLG_CANCEL);
  EXPECT_EQ(RunPage(dlg, SEQUENCESELECT_TEMPLATE), MDLG_CANCEL);
  EXPECT_EQ(shown, "SQ5:\nEvening");
  // The caption follows the mode and the schedule flag at the time of the call, so it can be
  // checked after the dialog has closed. An unknown mode such as 7 must give an empty string and
  // not a null pointer, from which std::string can't be built.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dlg.GetCaptionText())), "Save sequence");
  dlg.m_bSchedules = true;
  dlg.m_u8CaptionMode = SequenceSelect::CAPTION_LOAD;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dlg.GetCaptionText())), "Load schedule");
  dlg.m_u8CaptionMode = 7;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dlg.GetCaptionText())), "");
}

}  // namespace
