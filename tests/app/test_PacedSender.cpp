// The panel's own bursts of commands against the interface simulator, one
// command a step as the loop's passes send them: a user's scene key (whose
// fade time loads DTR) sent between two of the circadian update's commands,
// after which the burst puts back what its next command needs, so the gear
// still take the right colour temperature; a sequencer event that goes
// before a circadian burst in its middle; a newer circadian value that
// replaces one still waiting and a queue that stays bounded; a device search
// that holds every burst.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AppSimFixture.h"

namespace {

std::string Hex2(u32 v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X", v & 0xFF);
  return b;
}

// Replaces each "{x}" of the pattern.
std::string Fill(std::string s, const std::string& key, const std::string& value) {
  for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), value);
  return s;
}

class PacedSender : public AppSimTest {
 protected:
  void SetUp() override {
    AppSimTest::SetUp();
    TablesFromInstallation();
    data->m_bDaylightOn = 1;
    data->m_Daylight_controlled_Group = 0x7FFFFFFF;
  }
  MPacedSender& Sender() { return data->m_tPacedSender; }
  // The circadian update with a curve of one colour temperature all day.
  void Update(u32 kelvin) {
    u32 curve[24];
    for (u32& c : curve) c = kelvin;
    data->vSetCircadianUserCurve(curve, 24);
    data->vUpdateDayLight(true);
  }
  // The mirek value of the colour gear A4 (the installation's only one).
  u16 GearMirek() { return sim.tGear(0, 2).tColour.u16Mirek; }
};

TEST_F(PacedSender, AUserCommandBetweenTwoCommandsOfABurstLeavesTheGearWithTheBurstsValue) {
  // {U}: the scene key's frames (its fade time loads DTR); {1} and {0}: the
  // burst's DTR1 and DTR of the mirek value.
  struct {
    int steps;  // the burst's commands sent before the user's
    const char* frames;
  } rows[] = {
      {0, "{U} {1} {0} C108 85E7 C108 85E2"},
      // DTR1 no longer known: loaded again before the temperature, and the
      // ENABLE DEVICE TYPE again right before it.
      {1, "{1} {U} {0} C108 {1} C108 85E7 C108 85E2"},
      {2, "{1} {0} {U} C108 {1} {0} C108 85E7 C108 85E2"},
      {3, "{1} {0} C108 {U} {1} {0} C108 85E7 C108 85E2"},
      // ACTIVATE needs no DTR, only its ENABLE DEVICE TYPE right before it.
      {4, "{1} {0} C108 85E7 {U} C108 85E2"},
      {5, "{1} {0} C108 85E7 C108 {U} C108 85E2"},
  };
  int fade = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE("user after " + std::to_string(r.steps) + " commands");
    const u32 kelvin = 2500 + 100 * static_cast<u32>(fade);
    const u32 mirek = 1000000 / kelvin;
    sim.vClearLog();
    Update(kelvin);
    for (int i = 0; i < r.steps; ++i) ASSERT_TRUE(Sender().bStep());
    // A fade time the bus has not had yet: its DTR goes out.
    const std::string user = "A3" + Hex2(static_cast<u32>(fade)) + " FF2E FF2E FF10";
    (void)data->i32RecallScene(0, fade, 255);
    SendPaced();
    std::string want =
        Fill(Fill(Fill(r.frames, "{U}", user), "{1}", "C3" + Hex2(mirek >> 8)), "{0}", "A3" + Hex2(mirek));
    EXPECT_EQ(Frames(0), want);
    EXPECT_EQ(Frames(1), user) << "bus B holds no colour-temperature gear";
    EXPECT_EQ(GearMirek(), mirek);
    EXPECT_EQ(sim.tGear(0, 2).u8FadeTime, fade) << "the user's fade time stays";
    ++fade;
  }
}

TEST_F(PacedSender, ASequencerEventGoesBeforeACircadianBurstThatThenEndsWithItsOwnValue) {
  Sequence& s = *data->ptGetSequenceSlot(1);
  s.vReset();
  s.bAddEntry(0, 3, 2, EVENT_SCENE, 0, false);
  s.m_i32Length = 3600;
  Update(3200);  // 312 mirek
  ASSERT_TRUE(Sender().bStep());
  ASSERT_TRUE(Sender().bStep());
  // The event fires with the sequence's start (its first tick).
  data->vStartSequence(1, -1);
  data->m_tSequencer.i64OnMessage(MFWMSG_TIMER, MSequencer::TIMER_TICK, 0);
  ASSERT_EQ(Sender().nBursts(), 2u);
  SendPaced();
  EXPECT_EQ(Frames(0), "C301 A338 A302 FF2E FF2E FF13 C108 C301 A338 C108 85E7 C108 85E2");
  EXPECT_EQ(Frames(1), "A302 FF2E FF2E FF13");
  EXPECT_EQ(Order(), "AAAAAABBBBAAAAAAA");
  EXPECT_EQ(GearMirek(), 312);
  data->vStopSequence(1);
}

TEST_F(PacedSender, ANewerValueReplacesAWaitingOneAndTheQueueStaysBounded) {
  Update(2000);
  Update(3000);
  Update(4000);
  EXPECT_EQ(Sender().nBursts(), 1u);
  EXPECT_EQ(Sender().u32GivenUp(), 2u);
  SendPaced();
  EXPECT_EQ(Frames(0), "C300 A3FA C108 85E7 C108 85E2");
  EXPECT_EQ(GearMirek(), 250);

  // Scene events faster than the buses carry them: the oldest that have not
  // begun give way, the newest goes out last.
  sim.vClearLog();
  for (int i = 0; i < 400; ++i)
    data->vQueueBurst(MPacedSender::BURST_SEQUENCER, nullptr,
                      [&] { (void)data->i32RecallSceneSequencer(i % 16, 2, 255); });
  EXPECT_LE(Sender().nWaiting(), static_cast<size_t>(MPacedSender::MAX_WAITING));
  SendPaced();
  const std::string a = Frames(0);
  ASSERT_GE(a.size(), 4u);
  EXPECT_EQ(a.substr(a.size() - 4), "FF1F") << "scene 15, the last event";
  size_t recalls = 0;
  for (size_t p = 0; (p = a.find("FF1", p)) != std::string::npos; p += 4) ++recalls;
  EXPECT_GT(recalls, 100u);
  EXPECT_LT(recalls, 400u) << "the oldest were given up";
}

TEST_F(PacedSender, ADeviceSearchHoldsEveryBurst) {
  data->m_bDeviceSearchActive = 1;
  Update(3200);
  for (int i = 0; i < 20; ++i) Sender().bStep();
  EXPECT_EQ(Order(), "");
  EXPECT_EQ(Sender().nWaiting(), 6u);
  data->m_bDeviceSearchActive = 0;
  SendPaced();
  EXPECT_EQ(Frames(0), "C301 A338 C108 85E7 C108 85E2");
}

}  // namespace
