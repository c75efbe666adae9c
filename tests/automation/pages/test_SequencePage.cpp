// The sequence editor on the sequence sheet, touched through the real pen
// messages: items dragged from the selector onto the time line, events
// selected, dragged and edited after a long press (on the test's clock),
// the view scrolled and zoomed, and an edited sequence saved and then played
// by the sequencer with the events the page showed, as frames at the
// interface simulator. Leaving the sheet with an edited copy asks to save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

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
  std::string Sent() {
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

}  // namespace
